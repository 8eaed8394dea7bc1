#pragma once

// The automatic policy of the offline worker, for long battles in tests and
// benchmarks: the best cards as one batch, a new weapon into the suggested
// slot, every available recipe switched on.

#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

// Cards taken (0 when no draft was open), or -1 when the battle refused the
// choice.
inline int choose_automatically(BattleSimulation& b) {
    int taken = 0;
    if (!b.pending_choices.empty()) {
        const std::vector<std::string> ids = b.choose_best_upgrade_batch();
        if (ids.empty() || !b.choose_upgrade_batch(ids)) return -1;
        taken = static_cast<int>(ids.size());
        for (const std::string& id : ids) {
            const int64_t m = b.get_upgrade_info(id).get("module").as_int(-1);
            if (m >= 0 && !b.is_equipped(static_cast<int>(m))) {
                b.equip_module(static_cast<int>(m), b.suggested_replacement_slot(id));
            }
        }
    }
    for (const Dict& row : b.combo_catalog()) {
        if (row.get("available").as_bool()) b.activate_combo(row.get("id").as_text());
    }
    return taken;
}

}  // namespace zivolo
