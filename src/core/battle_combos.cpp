// Combo recipes: the extra effects of two linked weapons.

#include "core/battle_simulation.hpp"

namespace zivolo {

std::vector<Dict> BattleSimulation::combo_catalog() const {
    return {};
}

bool BattleSimulation::activate_combo(std::string_view id) {
    (void)id;
    return false;
}

// Answers false for every recipe number, with no range check, so an effect gated on this test
// stays off.
bool BattleSimulation::_combo_active(int recipe) const {
    (void)recipe;
    return false;
}

// Returns false whatever the recipe and cooldown, and starts no timer, so asking twice in one step
// gives the same answer as asking once.
bool BattleSimulation::_combo_ready(int recipe, double cooldown) {
    (void)recipe;
    (void)cooldown;
    return false;
}

void BattleSimulation::_combo_chain(Vec2 origin, int count, double radius, double damage,
                                    int module, std::string_view recipe,
                                    std::span<const int32_t> excluded) {
    (void)origin;
    (void)count;
    (void)radius;
    (void)damage;
    (void)module;
    (void)recipe;
    (void)excluded;
}

void BattleSimulation::_fire_static_barrier() {}

}  // namespace zivolo
