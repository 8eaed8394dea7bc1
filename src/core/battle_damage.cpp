// Damage resolution and the central emitter.

#include "core/battle_simulation.hpp"

namespace zivolo {

// Grows by one target per mechanic level: level 0 gives CORE_BASE_TARGETS, level 2 gives
// CORE_BASE_TARGETS + 2. No upper cap is applied here, so the result is bounded only by the level
// itself.
int BattleSimulation::core_target_count() const {
    return CORE_BASE_TARGETS + static_cast<int>(core_mechanic_level);
}

// 1.0 is the neutral multiplier: damage scaled by it keeps its value, for any module index.
double BattleSimulation::_damage_factor(int module) const {
    (void)module;
    return 1.0;
}

// The pair's order matters, as both halves are doubles and a swap would still compile:
// BEAT_INTERVAL comes first, the neutral 1.0 second.
std::pair<double, double> BattleSimulation::_attack_profile(int module) const {
    (void)module;
    return {BEAT_INTERVAL, 1.0};
}

void BattleSimulation::_damage_enemy(int index, double amount, int module) {
    (void)index;
    (void)amount;
    (void)module;
}

// Hands the amount back unchanged: 12.5 in gives 12.5 out, whatever the penetration or armor flag.
// The index isn't used to look up an enemy.
double BattleSimulation::_damage_after_protection(int index, double amount, int penetration,
                                                  bool ignore_flat_armor) const {
    (void)index;
    (void)penetration;
    (void)ignore_flat_armor;
    return amount;
}

// One quarter-beat volley of the core; true when a charge left.
bool BattleSimulation::_fire_core(double scheduled_time) {
    (void)scheduled_time;
    return false;
}

double BattleSimulation::_core_expected_damage(int index, double amount) const {
    (void)index;
    return amount;
}

// Overwrites all MAX_ENEMIES entries, so the caller may pass an uninitialized or reused array and
// no sum from an earlier volley carries over.
void BattleSimulation::_core_incoming_damage(std::array<double, MAX_ENEMIES>& incoming) const {
    incoming.fill(0.0);
}

// The result is a signed index and -1 means no target, so test it before indexing or casting to
// size_t, where it would become a huge value.
int BattleSimulation::_core_target_index(std::span<const int32_t> excluded,
                                         const std::array<double, MAX_ENEMIES>& incoming) const {
    (void)excluded;
    (void)incoming;
    return -1;
}

// Uses the same -1 for no match as _core_target_index.
int BattleSimulation::_nearest_to(Vec2 point, double radius,
                                  std::span<const int32_t> excluded) const {
    (void)point;
    (void)radius;
    (void)excluded;
    return -1;
}

void BattleSimulation::_area_damage(Vec2 point, double radius, double damage, int module) {
    (void)point;
    (void)radius;
    (void)damage;
    (void)module;
}

void BattleSimulation::_explode(Vec2 point, double radius, double damage, int module) {
    (void)point;
    (void)radius;
    (void)damage;
    (void)module;
}

}  // namespace zivolo
