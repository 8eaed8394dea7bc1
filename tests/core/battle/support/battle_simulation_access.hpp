/*
 * Opens a battle's clocks, beat counters, spawn plan and id counters to tests, mostly as
 * references into the battle itself. A write takes effect at once and passes through no check, so
 * a test must leave values that the next step can work with. The snapshot fixtures build on
 * add_enemy and the chain accessors here to set up whole chains.
 */
#pragma once

// Reaches into a battle's private state for tests: they set up situations and
// read counters that no public operation shows.

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleSimulationTestAccess {
    using B = BattleSimulation;

    static bool emit(B& b, const BattleEvent& e) { return b._emit(e); }
    // Static: the answer depends on the levels and the campaign flag passed in, not on a running
    // battle.
    static bool research_has_draft_capacity(std::span<const int32_t> levels, bool campaign) {
        return B::_research_has_draft_capacity(levels, campaign);
    }
    static const BattleEventQueue<B::MAX_EVENTS>& events(const B& b) { return b._events; }

    static double& aim_time(B& b) { return b._aim_time; }
    static int64_t& rotation_resume_beat(B& b) { return b._rotation_resume_beat; }
    static int64_t& last_attack_beat(B& b) { return b._last_attack_beat; }
    static int64_t& last_core_subdivision(B& b) { return b._last_core_subdivision; }
    static int64_t& rhythm_pulse_last_beat(B& b) { return b._rhythm_pulse_last_beat; }
    static int64_t& rhythm_pulse_last_hit_beat(B& b) { return b._rhythm_pulse_last_hit_beat; }

    static RandomStream& rng(B& b) { return b._rng; }
    static double& damage_multiplier(B& b) { return b._damage_multiplier; }
    static std::array<float, B::RESEARCH_COUNT>& weapon_multipliers(B& b) {
        return b._weapon_multipliers;
    }
    static bool& meta_applied(B& b) { return b._meta_applied; }
    static std::array<float, B::COMBO_COUNT>& combo_timers(B& b) { return b._combo_timers; }
    static double& combo_mark_time(B& b) { return b._combo_mark_time; }

    // The spawn plan is spread over this queue, the chain ids, the chain orders and the spawn
    // times, so a test that empties one should empty all four.
    static Int32Array& wave_queue(B& b) { return b._wave_queue; }
    static Int32Array& wave_chain_ids(B& b) { return b._wave_chain_ids; }
    static Int32Array& wave_chain_orders(B& b) { return b._wave_chain_orders; }
    static Float32Array& wave_spawn_times(B& b) { return b._wave_spawn_times; }
    static int64_t& next_enemy_id(B& b) { return b._next_enemy_id; }
    static int64_t& next_chain_id(B& b) { return b._next_chain_id; }
    // Maps a chain to the id of its last enemy. When add_chain builds three enemies with ids 10,
    // 11 and 12, it sets the entry after each one, and it ends at 12.
    static FixedIdMap& chain_tail_ids(B& b) { return b._chain_tail_ids; }
    static int64_t& queued_drafts(B& b) { return b._queued_drafts; }

    // Puts an enemy into the table at a point, as a spawn would.
    static int add_enemy(B& b, Vec2 at, int kind = 0) {
        // The id comes from the battle's own counter, so enemies spawned later do not reuse it.
        const int i = b.enemies.append(static_cast<int32_t>(b._next_enemy_id++));
        if (i < 0) return i;
        b.enemies.enemy_positions[static_cast<size_t>(i)] = {static_cast<float>(at.x),
                                                             static_cast<float>(at.y)};
        b.enemies.enemy_kinds[static_cast<size_t>(i)] = kind;
        // Health and maximum are both 10, so the enemy is unhurt. Columns not set here keep what
        // append gave them, and a caller such as add_chain fills in speed, quota and chain links
        // itself.
        b.enemies.enemy_hp[static_cast<size_t>(i)] = 10.0f;
        b.enemies.enemy_max_hp[static_cast<size_t>(i)] = 10.0f;
        b.enemies.enemy_radii[static_cast<size_t>(i)] = 10.0f;
        return i;
    }
};

}  // namespace zivolo
