/*
 * Static forwarders give tests direct reach to a battle's combo state and combo methods. The
 * accessors that return a mutable reference let a test put a timer, a bank or a mark at a chosen
 * value before it calls an effect and looks at the events. Effects have two ways in: prism_shards,
 * for one, calls `_combo_fire_prism_shards`, while hook_prism_shards calls `_combo_prism_shards`.
 * Nothing is stored here, so what one call changes in the battle is what the next one finds.
 */
#pragma once

// Reaches into a battle's combos for tests: the readiness test, the timers and
// banks, and the effects that weapons and projectiles call at their places.

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleCombosTestAccess {
    using B = BattleSimulation;

    static bool active(const B& b, int recipe) { return b._combo_active(recipe); }
    // Takes the battle as mutable, unlike active, so a test should not count on two calls in a row
    // giving the same answer.
    static bool ready(B& b, int recipe, double cooldown) {
        return b._combo_ready(recipe, cooldown);
    }
    // This is the battle's own array, not a copy. It holds floats while ready takes its cooldown
    // as a double, so a value such as 0.1 comes back slightly off and needs a tolerance when
    // compared.
    static std::array<float, B::COMBO_COUNT>& timers(B& b) { return b._combo_timers; }
    static double& heal_bank(B& b) { return b._combo_heal_bank; }
    static int64_t& mark_id(B& b) { return b._combo_mark_id; }
    static double& mark_time(B& b) { return b._combo_mark_time; }
    static int64_t& cannon_charges(B& b) { return b._combo_cannon_charges; }
    static bool& barrier_pending(B& b) { return b._combo_barrier_pending; }
    static int64_t& next_enemy_id(B& b) { return b._next_enemy_id; }
    // A live view: events that later calls emit show up through the same reference, so keep a
    // count by value when comparing before and after.
    static const BattleEventQueue<B::MAX_EVENTS>& events(const B& b) { return b._events; }
    static double damage_factor(const B& b, int module) { return b._damage_factor(module); }

    // Both the recipe and the excluded list are views, so their storage must outlive the call.
    static void chain(B& b, Vec2 origin, int count, double radius, double damage, int module,
                      std::string_view recipe, std::span<const int32_t> excluded) {
        b._combo_chain(origin, count, radius, damage, module, recipe, excluded);
    }
    static void static_barrier(B& b) { b._fire_static_barrier(); }
    static void prism_shards(B& b, const Projectile& shell, Vec2 point) {
        b._combo_fire_prism_shards(shell, point);
    }
    static void ion_hunt(B& b, const Projectile& rocket, Vec2 point, int64_t victim) {
        b._combo_fire_ion_hunt(rocket, point, victim);
    }
    static void razor_return(B& b, const Projectile& ball) { b._combo_fire_razor_return(ball); }
    static void overload_net(B& b, const Projectile& mine) { b._combo_fire_overload_net(mine); }
    static void shrapnel_garden(B& b, const Projectile& mine) {
        b._combo_fire_shrapnel_garden(mine);
    }
    static void storm_lens(B& b, const FocusBeam& beam) { b._combo_fire_storm_lens(beam); }
    static void resonance(B& b) { b._combo_fire_resonance(); }
    static void echo_cannon(B& b) { b._combo_fire_echo_cannon(); }
    static double take_bulwark_bank(B& b) { return b._combo_take_bulwark_bank(); }
    static void medical_orbit(B& b, double amount) { b._combo_fire_medical_orbit(amount); }
    static void guided_prism_mark(B& b, int index) { b._combo_fire_guided_prism_mark(index); }

    // The hooks as the volleys and the projectile update call them.
    static void hook_prism_shards(B& b, const Projectile& shell, Vec2 point) {
        b._combo_prism_shards(shell, point);
    }
    static void hook_ion_hunt(B& b, const Projectile& rocket, Vec2 point, int64_t victim) {
        b._combo_ion_hunt(rocket, point, victim);
    }
    static void hook_razor_return(B& b, const Projectile& ball) { b._combo_razor_return(ball); }
    static void hook_overload_net(B& b, const Projectile& mine) { b._combo_overload_net(mine); }
    static void hook_shrapnel_garden(B& b, const Projectile& mine) {
        b._combo_shrapnel_garden(mine);
    }
    static void hook_storm_lens(B& b, const FocusBeam& beam) { b._combo_storm_lens(beam); }
    static void hook_resonance(B& b) { b._combo_resonance(); }
    static void hook_echo_cannon(B& b) { b._combo_echo_cannon(); }
    static double hook_bulwark_bonus(B& b) { return b._combo_bulwark_bonus(); }
    static void hook_medical_orbit(B& b, double amount) { b._combo_medical_orbit(amount); }
    static void hook_mark_laser_target(B& b, int index) { b._combo_mark_laser_target(index); }

    // Puts an enemy with plenty of health into the table at a point.
    static int add_enemy(B& b, Vec2 at, float hp = 1000.0f, float radius = 10.0f) {
        // The counter moves on even if the table takes no row. With the counter at 7, the enemy
        // gets id 7 and the next one 8, so ids stay distinct as long as a test does not set the
        // counter back.
        const int i = b.enemies.append(static_cast<int32_t>(b._next_enemy_id++));
        // A negative index means that no row was added. It must leave before the cast below, which
        // would turn -1 into a huge array index.
        if (i < 0) return i;
        const size_t s = static_cast<size_t>(i);
        b.enemies.enemy_positions[s] = {static_cast<float>(at.x), static_cast<float>(at.y)};
        b.enemies.enemy_kinds[s] = 0;
        b.enemies.enemy_hp[s] = hp;
        // Equal to the current health, so the enemy starts at full health whatever hp the test
        // asks for.
        b.enemies.enemy_max_hp[s] = hp;
        b.enemies.enemy_radii[s] = radius;
        return i;
    }
};

}  // namespace zivolo
