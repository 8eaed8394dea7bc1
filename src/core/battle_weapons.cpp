// Weapon modules: per-beat volleys, focus beams, the shield and healing.

#include "core/battle_simulation.hpp"

namespace zivolo {

double BattleSimulation::field_radius() const {
    return 0.0;
}

double BattleSimulation::shield_arc() const {
    return 0.0;
}

double BattleSimulation::shield_capacity() const {
    return 0.0;
}

double BattleSimulation::shield_recovery() const {
    return 0.0;
}

int BattleSimulation::module_target_index(int module) const {
    (void)module;
    return -1;
}

int BattleSimulation::parallel_projectile_count(int module) const {
    (void)module;
    return 1;
}

int BattleSimulation::healing_beat_stride() const {
    return 4;
}

SonicProperties BattleSimulation::sonic_properties() const {
    return {};
}

BladeState BattleSimulation::blade_state(double time) const {
    (void)time;
    return {};
}

// Deals the blows the shield queued back at their attackers.
void BattleSimulation::_flush_reflections() {}

// Moves and ages the focus beams.
void BattleSimulation::_update_focus(double dt) {
    (void)dt;
}

void BattleSimulation::_tick_focus_beams() {}

// One volley of weapon module.
void BattleSimulation::_fire_module(int module) {
    (void)module;
}

void BattleSimulation::_fire_blades(double damage) {
    (void)damage;
}

void BattleSimulation::_fire_laser_ray(Vec2 origin, Vec2 direction, double damage, int64_t rank,
                                       bool fan) {
    (void)origin;
    (void)direction;
    (void)damage;
    (void)rank;
    (void)fan;
}

void BattleSimulation::_try_paralysis(int index) {
    (void)index;
}

double BattleSimulation::_heal_core(double amount) {
    (void)amount;
    return 0.0;
}

}  // namespace zivolo
