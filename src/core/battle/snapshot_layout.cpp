/*
 * Lists, as compile-time tables, the keys of a saved battle with the value type each must hold,
 * and hands them out as read-only spans. The plain list of state names is derived from the state
 * table, so the two can't drift apart. The tables have static storage, so a span or key taken from
 * them stays valid for the whole run. They describe the present shape of a record;
 * SnapshotMigrations brings older ones there by adding keys such as "mode" and "_draft_queue".
 */
#include "core/battle/snapshot_layout.hpp"

#include <array>

namespace zivolo {

namespace {

using T = Value::Type;

// beat_seconds and spawn_seconds keep the timing the battle was saved under; the migrations use
// them to fit beats and the spawn window to the present constants. Both must be reals: a whole
// number stored as an integer has another type.
constexpr std::array<SnapshotLayout::Entry, SnapshotLayout::HEADER_COUNT> HEADER = {{
    {"version", T::Int},
    {"beat_seconds", T::Real},
    {"spawn_seconds", T::Real},
    {"core_charges_per_beat", T::Int},
    {"rng_seed", T::Int},
    {"rng_state", T::Int},
}};

// The array has STATE_COUNT entries whatever is written here: one line too many doesn't compile,
// while one too few leaves a last entry with an empty key, so change the count along with the
// table. Position matters as well, since state_names() repeats it by index. The enemy arrays, such
// as enemy_ids and enemy_stun, run in parallel with one element per enemy.
constexpr std::array<SnapshotLayout::Entry, SnapshotLayout::STATE_COUNT> STATE = {{
    {"arena", T::Rect2},
    {"center", T::Vec2},
    {"elapsed", T::Real},
    {"rhythm_offset", T::Real},
    {"wave_started_at", T::Real},
    {"wave_spawn_delay", T::Real},
    {"core_shot_cooldown", T::Real},
    {"health", T::Real},
    {"max_health", T::Real},
    {"kills", T::Int},
    {"bosses_killed", T::Int},
    {"game_over", T::Bool},
    {"ring_angle", T::Real},
    {"level", T::Int},
    {"xp", T::Int},
    {"xp_goal", T::Int},
    {"wave", T::Int},
    {"wave_kills", T::Int},
    {"wave_total", T::Int},
    {"wave_kind", T::Text},
    {"pending_choices", T::List},
    {"module_levels", T::Int32Array},
    {"damage_levels", T::Int32Array},
    {"rate_levels", T::Int32Array},
    {"crit_levels", T::Int32Array},
    {"pierce_levels", T::Int32Array},
    {"ricochet_levels", T::Int32Array},
    {"module_slots", T::Int32Array},
    {"core_mechanic_level", T::Int},
    {"core_damage_level", T::Int},
    {"core_rate_level", T::Int},
    {"core_crit_level", T::Int},
    {"core_pierce_level", T::Int},
    {"battle_energy", T::Int},
    {"combos", T::List},
    {"shield_charge", T::Real},
    {"pulse_interval", T::Real},
    {"pulse_cooldown", T::Real},
    {"pulse_chain_active", T::Bool},
    {"pulse_suspended", T::Bool},
    {"pulse_charge", T::Int},
    {"pulse_upgrade_level", T::Int},
    {"pulse_expected_beat", T::Real},
    {"last_pulse_grade", T::Text},
    {"last_pulse_multiplier", T::Real},
    {"enemy_positions", T::Vec2Array},
    {"enemy_hp", T::Float32Array},
    {"enemy_max_hp", T::Float32Array},
    {"enemy_radii", T::Float32Array},
    {"enemy_kinds", T::Int32Array},
    {"enemy_ids", T::Int32Array},
    {"enemy_phase", T::Float32Array},
    {"projectiles", T::List},
    {"focus_beams", T::List},
    {"_enemy_speeds", T::Float32Array},
    {"_enemy_cooldowns", T::Float32Array},
    {"_enemy_quota", T::Bytes},
    {"_module_cooldowns", T::Float32Array},
    {"_core_cooldown", T::Real},
    {"_spawn_cooldown", T::Real},
    {"_wave_queue", T::Int32Array},
    {"_wave_spawn_index", T::Int},
    {"_wave_reward_flags", T::Int},
    {"_queued_drafts", T::Int},
    {"_reward_count", T::Int},
    {"_wave_strength", T::Real},
    {"_next_enemy_id", T::Int},
    {"_next_projectile_id", T::Int},
    {"_aim_time", T::Real},
    {"_damage_multiplier", T::Real},
    {"_weapon_multipliers", T::Float32Array},
    {"_meta_applied", T::Bool},
    {"_pulse_last_beat", T::Int},
    {"_combo_timers", T::Float32Array},
    {"_combo_heal_bank", T::Real},
    {"_last_attack_beat", T::Int},
    {"_events", T::List},
    {"unlocked_combos", T::List},
    {"enemy_chain_ids", T::Int32Array},
    {"enemy_chain_orders", T::Int32Array},
    {"enemy_leader_ids", T::Int32Array},
    {"_wave_chain_ids", T::Int32Array},
    {"_wave_chain_orders", T::Int32Array},
    {"_next_chain_id", T::Int},
    {"_chain_tail_ids", T::Dict},
    {"_chain_history", T::Dict},
    {"_combo_mark_id", T::Int},
    {"_combo_mark_time", T::Real},
    {"_combo_cannon_charges", T::Int},
    {"_combo_barrier_pending", T::Bool},
    {"pulse_quality", T::Real},
    {"pulse_streak", T::Int},
    {"pulse_last_damage", T::Real},
    {"pulse_last_radius", T::Real},
    {"pulse_damage_level", T::Int},
    {"pulse_radius_level", T::Int},
    {"_rhythm_pulse_last_beat", T::Int},
    {"_rhythm_pulse_last_hit_beat", T::Int},
    {"_rotation_resume_beat", T::Int},
    {"_last_core_subdivision", T::Int},
    {"core_ricochet_level", T::Int},
    {"advanced_levels", T::Dict},
    {"research_levels", T::Int32Array},
    {"_research_configured", T::Bool},
    {"pulse_energy", T::Real},
    {"enemy_stun", T::Float32Array},
    {"_reflected_hits", T::List},
    {"mode", T::Text},
    {"campaign_stage", T::Int},
    {"campaign_hard", T::Bool},
    {"campaign_spawn_seconds", T::Real},
    {"campaign_complete", T::Bool},
    {"campaign_reward_stars", T::Int},
    {"campaign_boss_spawned", T::Bool},
    {"campaign_boss_defeated", T::Bool},
    {"_campaign_boss_id", T::Int},
    {"_boss_actions", T::Int},
    {"_wave_spawn_times", T::Float32Array},
    {"draft_required_count", T::Int},
    {"draft_kind", T::Text},
    {"draft_source_stage", T::Int},
    {"_draft_queue", T::List},
}};

// Copies key i to place i, so entry 0 is "arena" and the last one, 121, is "_draft_queue".
constexpr std::array<std::string_view, SnapshotLayout::STATE_COUNT> names_of_state() {
    std::array<std::string_view, SnapshotLayout::STATE_COUNT> names{};
    for (size_t i = 0; i < names.size(); ++i) names[i] = STATE[i].key;
    return names;
}

// A constant of its own, because a span of names needs them side by side, and in STATE the types
// lie between them.
constexpr std::array<std::string_view, SnapshotLayout::STATE_COUNT> STATE_NAMES = names_of_state();

}  // namespace

// The span refers to HEADER itself; nothing is copied, and its size is HEADER_COUNT.
std::span<const SnapshotLayout::Entry> SnapshotLayout::header() {
    return HEADER;
}

std::span<const SnapshotLayout::Entry> SnapshotLayout::state() {
    return STATE;
}

// Entry i is the same key here and in state(), so an index found in one can be used in the other.
std::span<const std::string_view> SnapshotLayout::state_names() {
    return STATE_NAMES;
}

}  // namespace zivolo
