/*
 * Forwards to a battle's damage, targeting and pulse methods, and exposes the counters and
 * multipliers they work with. A test usually calls quiet first, places enemies with add_enemy, and
 * then hits them or asks for targets by their row in the enemy table. Targeting runs in two steps:
 * incoming damage feeds a score for the rows, and the scores are then put in order. Two helpers
 * here, core_target_index and core_volley_targets, join those steps, the first for a single target
 * and the second for a whole volley.
 */
#pragma once

// Reaches into a battle's damage rules, the central emitter and the rhythm
// energy for tests: single hits, volleys and the counters behind them.

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleDamageTestAccess {
    using B = BattleSimulation;
    using Incoming = std::array<double, B::MAX_ENEMIES>;
    using Scores = B::CoreTargetScores;

    static void damage_enemy(B& b, int i, double amount, int module) {
        b._damage_enemy(i, amount, module);
    }
    // The battle is const here, so this works out a hit without dealing it; damage_enemy is the
    // call that lands one.
    static double after_protection(const B& b, int i, double amount, int penetration,
                                   bool ignore_flat_armor = false) {
        return b._damage_after_protection(i, amount, penetration, ignore_flat_armor);
    }
    static double damage_factor(const B& b, int module) { return b._damage_factor(module); }
    static std::pair<double, double> attack_profile(const B& b, int module) {
        return b._attack_profile(module);
    }
    static bool fire_core(B& b, double scheduled_time) { return b._fire_core(scheduled_time); }
    static double core_expected_damage(const B& b, int i, double amount) {
        return b._core_expected_damage(i, amount);
    }
    // The array has one entry for each possible row and is not zeroed here, so its contents come
    // from the called method alone. Returning it by value lets a test change entries before
    // passing it on to the scoring.
    static Incoming core_incoming(const B& b) {
        Incoming incoming;
        b._core_incoming_damage(incoming);
        return incoming;
    }
    // Returns a row of the enemy table, not an id, or -1 when no target is left. With ids 5, 6 and
    // 7 in rows 0 to 2 and 5 excluded, row 0 is taken out and the choice falls between rows 1 and
    // 2.
    static int core_target_index(const B& b, std::span<const int32_t> excluded,
                                 const Incoming& incoming) {
        // As a volley chooses: the scores once, each id already taken left out.
        B::CoreTargetScores scores;
        std::array<int, B::MAX_ENEMIES> listed;
        // Asks for as many targets as the table can hold, because the exclusions come afterwards.
        // With a limit of 1, the one target found could be the excluded one, and nothing would be
        // left to choose.
        b._core_target_scores(incoming, B::MAX_ENEMIES, scores, listed);
        for (int i = 0; i < b.enemies.size(); ++i) {
            const int32_t id = b.enemies.enemy_ids[static_cast<size_t>(i)];
            if (std::find(excluded.begin(), excluded.end(), id) != excluded.end()) {
                // Scores are kept by row while the exclusions are ids, hence the lookup above.
                // Clearing the range flag keeps the row in place, so the other indices still match
                // the table.
                scores[static_cast<size_t>(i)].in_range = false;
            }
        }
        // A span of one entry asks for the best target only, and the count returned tells whether
        // it was written.
        int first = -1;
        return b._core_target_order(scores, std::span<int>(&first, 1)) > 0 ? first : -1;
    }
    static int core_target_order(const B& b, const Scores& scores, std::span<int> order) {
        return b._core_target_order(scores, order);
    }
    static int core_target_scores(const B& b, const Incoming& incoming, int most, Scores& out,
                                  std::array<int, B::MAX_ENEMIES>& listed) {
        return b._core_target_scores(incoming, most, out, listed);
    }
    // The first `most` targets of a volley as _fire_core finds them: only
    // the enemies that may be among them scored.
    static std::vector<int> core_volley_targets(const B& b, const Incoming& incoming, int most) {
        Scores scores;
        std::array<int, B::MAX_ENEMIES> listed;
        const int k = b._core_target_scores(incoming, most, scores, listed);
        // A negative limit is raised to 0, since the cast would otherwise ask for an enormous
        // vector.
        std::vector<int> order(static_cast<size_t>(std::max(most, 0)));
        // Only the first k entries of the list were filled by the scoring, so the span stops
        // there.
        const int got = b._core_target_order(
            scores, std::span<const int>(listed.data(), static_cast<size_t>(k)), order);
        // Drops the unused tail: with a limit of 5 and 3 targets found, the result has 3 rows
        // rather than two stray zeros that would read as row 0.
        order.resize(static_cast<size_t>(got));
        return order;
    }
    static int nearest_to(const B& b, Vec2 point, double radius,
                          std::span<const int32_t> excluded = {}) {
        return b._nearest_to(point, radius, excluded);
    }
    static void area_damage(B& b, Vec2 point, double radius, double damage, int module) {
        b._area_damage(point, radius, damage, module);
    }
    static void explode(B& b, Vec2 point, double radius, double damage, int module) {
        b._explode(point, radius, damage, module);
    }
    static void expire_pulse_combo(B& b, double clock) { b._expire_pulse_combo(clock); }
    // Static, so a streak can be checked without building a battle.
    static double pulse_multiplier_for(int64_t streak) { return B::_pulse_multiplier_for(streak); }

    static RandomStream& rng(B& b) { return b._rng; }
    static int64_t& campaign_boss_id(B& b) { return b._campaign_boss_id; }
    static int64_t& rhythm_pulse_last_beat(B& b) { return b._rhythm_pulse_last_beat; }
    static int64_t& rhythm_pulse_last_hit_beat(B& b) { return b._rhythm_pulse_last_hit_beat; }
    static int64_t& last_core_subdivision(B& b) { return b._last_core_subdivision; }
    static int64_t& next_enemy_id(B& b) { return b._next_enemy_id; }
    static Int32Array& wave_queue(B& b) { return b._wave_queue; }
    static const std::vector<DraftContext>& draft_queue(const B& b) { return b._draft_queue; }
    static int64_t queued_drafts(const B& b) { return b._queued_drafts; }
    static double& damage_multiplier(B& b) { return b._damage_multiplier; }
    static std::array<float, B::RESEARCH_COUNT>& weapon_multipliers(B& b) {
        return b._weapon_multipliers;
    }

    // A quiet battle: nothing on the arena and nothing left to spawn, so a
    // test places every enemy itself. The wave cannot end under it.
    static void quiet(B& b) {
        b._clear_enemies();
        // The four arrays of the spawn plan are emptied together and the index goes back to 0, so
        // that no part of the old plan outlasts the rest.
        b._wave_queue.clear();
        b._wave_chain_ids.clear();
        b._wave_chain_orders.clear();
        b._wave_spawn_times.clear();
        b._wave_spawn_index = 0;
        b.wave_total = 1000000;
        // Comes last, so the test starts with an empty queue even if the clearing above emitted
        // something.
        b._events.clear();
    }

    // Puts an enemy into the table, as a spawn would, with the columns a hit
    // reads. Plated enemies start with their three plates.
    static int add_enemy(B& b, int kind, Vec2 at, float hp = 10.0f, float radius = 10.0f) {
        const int i = b.enemies.append(static_cast<int32_t>(b._next_enemy_id++));
        // Stops on a full table before the index is cast; the id has been used up all the same.
        if (i < 0) return i;
        const size_t s = static_cast<size_t>(i);
        b.enemies.enemy_positions[s] = {static_cast<float>(at.x), static_cast<float>(at.y)};
        b.enemies.enemy_kinds[s] = kind;
        b.enemies.enemy_hp[s] = hp;
        b.enemies.enemy_max_hp[s] = hp;
        b.enemies.enemy_radii[s] = radius;
        // For kind 6 the phase column holds the plate count, so it starts at 3. Any other kind
        // starts at 0.
        b.enemies.enemy_phase[s] = kind == 6 ? 3.0f : 0.0f;
        return i;
    }
};

}  // namespace zivolo
