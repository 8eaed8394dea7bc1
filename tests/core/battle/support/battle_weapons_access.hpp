#pragma once

// Reaches into a battle's weapons and projectiles for tests: fires single
// volleys and updates, and sets up queues no public operation fills.

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleWeaponsTestAccess {
    using B = BattleSimulation;

    static void fire(B& b, int module) { b._fire_module(module); }
    static void fire_laser_ray(B& b, Vec2 origin, Vec2 direction, double damage, int64_t rank,
                               bool fan) {
        b._fire_laser_ray(origin, direction, damage, rank, fan);
    }
    static void flush_reflections(B& b) { b._flush_reflections(); }
    // Contacts searched two slots at a time, as on a processor without AVX.
    static void search_contacts_by_pairs(B& b) { b._wide_contacts = false; }
    static void update_focus(B& b, double dt) { b._update_focus(dt); }
    static void tick_focus(B& b) { b._tick_focus_beams(); }
    static double heal_core(B& b, double amount) { return b._heal_core(amount); }
    static int nearest_on_grid(const B& b, Vec2 point, double radius,
                               std::span<const int32_t> excluded) {
        return b._nearest_to(point, radius, excluded);
    }
    static int nearest_to(const B& b, Vec2 point, double radius,
                          std::span<const int32_t> excluded) {
        return b._nearest_in_table(point, radius, excluded);
    }
    // True while the enemy grid pictures the table, so searches may use it.
    static bool grid_current(const B& b) {
        return b._enemy_grid_live &&
               b._enemy_grid.stamp() ==
                   EnemyGrid::Stamp{b.enemies.size(), b.kills, b._next_enemy_id};
    }
    static double volley_damage(const B& b, int module) { return b._volley_damage(module); }

    static Projectile* launch(B& b, ProjectileKind kind, int module, Vec2 position, Vec2 velocity,
                              int64_t target_id, double damage, int64_t rank,
                              bool secondary = false, const BattleEvent* extra = nullptr) {
        return b._launch(kind, module, position, velocity, target_id, damage, rank, secondary,
                         extra);
    }
    static void update_projectiles(B& b, double dt) { b._update_projectiles(dt); }

    static FixedVector<ReflectedHit, B::MAX_ENEMIES>& reflected_hits(B& b) {
        return b._reflected_hits;
    }
    static int64_t& next_projectile_id(B& b) { return b._next_projectile_id; }
    static int64_t& next_enemy_id(B& b) { return b._next_enemy_id; }
    static RandomStream& rng(B& b) { return b._rng; }
    static BattleEventQueue<B::MAX_EVENTS>& events(B& b) { return b._events; }
    static bool is_boss(int kind) { return B::_is_boss(kind); }
};

}  // namespace zivolo
