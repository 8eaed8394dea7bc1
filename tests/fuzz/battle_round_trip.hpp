#pragma once

// The rule the battle's fuzz target checks, shared with the test that replays
// its corpus: bytes read as a run file's battle record either are refused, or
// the battle they restore, played a while, saves into a record that restore
// accepts again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "platform/value_codec.hpp"

namespace zivolo::fuzz {

// Ten seconds of play: every beat tapped, a release every two seconds, the
// best cards of every draft taken.
constexpr int ROUND_TRIP_STEPS = 300;

inline void play_a_while(BattleSimulation& b) {
    for (int i = 0; i < ROUND_TRIP_STEPS && !b.game_over; ++i) {
        if (!b.pending_choices.empty()) {
            const std::vector<std::string> ids = b.choose_best_upgrade_batch();
            if (!ids.empty()) b.choose_upgrade_batch(ids);
        }
        b.trigger_rhythm_pulse();
        if (i % 60 == 59) b.release_energy_pulse();
        b.step(1.0 / 30.0);
        b.drain_events();
    }
}

// False only when the rule breaks: the record loaded, and the battle's own
// record after play did not.
inline bool battle_round_trip_holds(std::span<const uint8_t> bytes) {
    const std::optional<Value> v = ValueCodec::decode(bytes);
    if (!v || !v->is_dict()) return true;
    BattleSimulation b;
    if (!b.restore(*v->dict())) return true;
    play_a_while(b);
    BattleSimulation again;
    return again.restore(b.snapshot());
}

}  // namespace zivolo::fuzz
