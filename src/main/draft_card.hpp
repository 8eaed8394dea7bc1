#pragma once

// One upgrade card as the draft screen gets it: the battle's UpgradeInfo of
// the card, copied so the screen keeps it whatever the battle does next, with
// "id" holding the card's UpgradeId.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "platform/value.hpp"

namespace zivolo {

class DraftCard {
public:
    // The card `id` of `sim`; empty when the battle knows no such card.
    static Dict make(const BattleSimulation& sim, std::string_view id);
    // One card per id, in the order given; unknown ids are left out.
    static std::vector<Dict> make_all(const BattleSimulation& sim,
                                      std::span<const std::string> ids);
};

}  // namespace zivolo
