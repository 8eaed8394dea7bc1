/*
 * Lets tests drive a battle's waves by hand: begin one, spawn its entries or single enemies, move
 * them, and settle rewards without running full steps. The accessors expose the plan, the spawn
 * index and the boss state that these calls share. Enemies are named by their row in the table,
 * and a row is only good until an enemy is removed. Use kill for a death that should count, and
 * remove_enemy to call the bare removal.
 */
#pragma once

// Reaches into a battle's waves and enemies for tests: spawn plans, scripted
// fights and the deaths that damage would cause.

#include <optional>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleWavesTestAccess {
    using B = BattleSimulation;

    static void begin_wave(B& b) { b._begin_wave(); }
    static double scheduled_spawn_time(const B& b, int64_t index) {
        return b._scheduled_spawn_time(index);
    }
    static void spawn_wave_entry(B& b, int64_t index) { b._spawn_wave_entry(index); }
    static void resolve(B& b) { b._resolve_rewards_and_wave(); }
    // By default the enemy is outside the wave's quota, has strength 1 and gets no set point. Pass
    // quota as true when its death should count for the wave.
    static int spawn_enemy(B& b, int kind, bool quota = false,
                           std::optional<Vec2> point = std::nullopt, double strength = 1.0) {
        return b._spawn_enemy(kind, quota, point, strength);
    }
    static void record_kill(B& b, bool quota) { b._record_kill(quota); }
    static double early_health(const B& b) { return b._early_wave_health_factor(); }
    static double early_damage(const B& b) { return b._early_wave_damage_factor(); }

    static void record_chain_history(B& b, double t) { b._record_chain_history(t); }
    static void move_enemies(B& b, double dt, double motion) { b._move_enemies(dt, motion); }
    static bool move_chain_follower(B& b, int i, double motion) {
        return b._move_chain_follower(i, motion);
    }
    static void hurt_core(B& b, int i, double base) { b._hurt_core(i, base); }
    static void boss_attack(B& b, int i) { b._boss_attack(i); }
    static void rally(B& b, double distance) { b._rally_escorts(distance); }
    static void remove_enemy(B& b, int i) { b._remove_enemy(i); }
    static void clear_enemies(B& b) { b._clear_enemies(); }

    static Int32Array& wave_queue(B& b) { return b._wave_queue; }
    static Int32Array& wave_chain_ids(B& b) { return b._wave_chain_ids; }
    static Int32Array& wave_chain_orders(B& b) { return b._wave_chain_orders; }
    static Float32Array& wave_spawn_times(B& b) { return b._wave_spawn_times; }
    static int64_t& wave_spawn_index(B& b) { return b._wave_spawn_index; }
    static int64_t& wave_reward_flags(B& b) { return b._wave_reward_flags; }
    static double& wave_strength(B& b) { return b._wave_strength; }
    static int64_t& campaign_boss_id(B& b) { return b._campaign_boss_id; }
    static int64_t& boss_actions(B& b) { return b._boss_actions; }
    static FixedIdMap& chain_tail_ids(B& b) { return b._chain_tail_ids; }
    static RandomStream& rng(B& b) { return b._rng; }
    static const FixedVector<ReflectedHit, B::MAX_ENEMIES>& reflected_hits(const B& b) {
        return b._reflected_hits;
    }
    static const BattleEventQueue<B::MAX_EVENTS>& events(const B& b) { return b._events; }

    // A death as the damage rules deal it: the counters, the stage boss, the
    // removal and the wave's kill count.
    static void kill(B& b, int i) {
        // The row is not checked, so it must belong to a living enemy. After a removal the same
        // index can name another one: the campaign fixture kills row 0 three times to fell three
        // enemies.
        const size_t s = static_cast<size_t>(i);
        // Read before the removal, because the row no longer speaks for this enemy afterwards.
        // Only a value of 1 counts as quota.
        const bool quota = b.enemies._enemy_quota[s] == 1;
        b.kills += 1;
        // The stage boss is known by its id, not its kind, so another enemy of the same kind does
        // not end the hunt. This too has to be read while the row still stands.
        if (b.is_campaign() && b.enemies.enemy_ids[s] == b._campaign_boss_id) {
            b.campaign_boss_defeated = true;
        }
        b._remove_enemy(i);
        // Follows the removal, so the kill is recorded when the enemy has already left the table.
        b._record_kill(quota);
    }
};

}  // namespace zivolo
