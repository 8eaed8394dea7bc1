// Projectiles: flight, wall bounces, swept hits and the secondary bodies.

#include "core/battle_simulation.hpp"

namespace zivolo {

// The result is a plain pointer that can be null, so check it before setting further fields on the
// projectile. The event pointer isn't followed or kept, so null is fine there too.
Projectile* BattleSimulation::_launch(ProjectileKind kind, int module, Vec2 position, Vec2 velocity,
                                      int64_t target_id, double damage, int64_t rank,
                                      bool secondary, const BattleEvent* extra) {
    (void)kind;
    (void)module;
    (void)position;
    (void)velocity;
    (void)target_id;
    (void)damage;
    (void)rank;
    (void)secondary;
    (void)extra;
    return nullptr;
}

// One update of every projectile.
void BattleSimulation::_update_projectiles(double dt) {
    (void)dt;
}

// Takes the parent by reference and leaves it as it was, so its position, velocity and rank still
// hold after the call.
void BattleSimulation::_split_ricochet(Projectile& parent) {
    (void)parent;
}

void BattleSimulation::_homing_payload(Projectile& parent, Vec2 point, int64_t victim) {
    (void)parent;
    (void)point;
    (void)victim;
}

void BattleSimulation::_trigger_mine_chain(const Projectile& parent) {
    (void)parent;
}

}  // namespace zivolo
