// The battle as one keyed record, and the checkpoint at the start of its wave.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/record_reader.hpp"
#include "core/battle/snapshot_layout.hpp"
#include "core/battle/snapshot_migrations.hpp"

namespace zivolo {

namespace {

// Version of the wrapper around a checkpoint, separate from SAVE_VERSION, which belongs to the
// state inside it. restore_wave_checkpoint accepts only an exact match, so raising this number
// turns away every checkpoint stored before.
constexpr int64_t CHECKPOINT_VERSION = 1;

// Copies the first n entries, the whole array by default. Nothing checks n against N, so a caller
// must keep n within the array; the enemy columns pass the live enemy count.
template <size_t N>
Int32Array ints_of(const std::array<int32_t, N>& a, size_t n = N) {
    return Int32Array(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
}

template <size_t N>
Float32Array floats_of(const std::array<float, N>& a, size_t n = N) {
    return Float32Array(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
}

List texts_of(const std::vector<std::string>& texts) {
    List out;
    out.reserve(texts.size());
    for (const std::string& t : texts) out.emplace_back(t);
    return out;
}

// Turns each item into its own record, in the order the items stand, so records_into can rebuild
// the list in the same order.
template <class Range>
List records_of(const Range& items) {
    List out;
    out.reserve(static_cast<size_t>(items.end() - items.begin()));
    for (const auto& item : items) out.emplace_back(item.to_dict());
    return out;
}

// Copies a packed array of exactly the array's length; false for any other.
template <class T, size_t N>
bool copy_exact(std::array<T, N>& out, const std::vector<T>& in) {
    if (in.size() != N) return false;
    std::copy(in.begin(), in.end(), out.begin());
    return true;
}

// Fills the first n slots of an enemy column. The input must hold exactly n values: with n = 3, a
// column of 2 or 4 is refused. Slots from n on keep what they held.
template <class T, size_t N>
bool copy_column(std::array<T, N>& out, const std::vector<T>& in, size_t n) {
    if (in.size() != n || n > N) return false;
    std::copy(in.begin(), in.end(), out.begin());
    return true;
}

// Clears out first, so a non-text entry in the middle leaves it holding only the texts before it.
// That is harmless to the running battle because loading fills a battle built aside.
bool texts_into(std::vector<std::string>& out, const Value& v) {
    const List* list = v.list();
    if (list == nullptr) return false;
    out.clear();
    for (const Value& t : *list) {
        if (!t.is_text()) return false;
        out.push_back(t.as_text());
    }
    return true;
}

// Builds each item from its record; false when one does not convert or the
// list is longer than out can hold.
template <class Item, class Out>
bool records_into(Out& out, const Value& v) {
    // A value that is not a list fails before out is cleared; a failure further on leaves out
    // partly filled, so the caller must drop the whole battle on false.
    const List* list = v.list();
    if (list == nullptr) return false;
    out.clear();
    for (const Value& item : *list) {
        const Dict* d = item.dict();
        if (d == nullptr) return false;
        // Large items are read straight into their slot.
        if constexpr (requires(Item & slot) { Item::read(*d, slot); }) {
            // The slot is taken before the item is read, and a null slot means out has no room
            // left. A failed read leaves a half-filled item behind, covered by the false result.
            Item* slot = out.emplace_back();
            if (slot == nullptr || !Item::read(*d, *slot)) return false;
            continue;
        }
        std::optional<Item> x = Item::from_dict(*d);
        if (!x) return false;
        // Containers with a full() method have a fixed capacity and report through push_back
        // whether the item went in. The others, such as a vector, grow and have no result to test.
        if constexpr (requires { out.full(); }) {
            if (!out.push_back(*x)) return false;
        } else {
            out.push_back(*x);
        }
    }
    return true;
}

// Works on its own copy of the state. The key stays with an empty list instead of being removed,
// since _assign_state refuses a record whose "_events" is not a list.
Dict without_events(Dict state) {
    state.set("_events", List());
    return state;
}

}  // namespace

std::span<const std::string_view> BattleSimulation::_state_keys() {
    return SnapshotLayout::state_names();
}

// Writes a header with the version, timing constants and random generator, then the state. Each
// key here needs a matching read in _assign_state under the same name and type, or the value is
// lost on load. The stored wave checkpoint is not written, so a checkpoint, which itself holds a
// snapshot, never nests another one.
Dict BattleSimulation::snapshot() const {
    // Live enemies fill the slots from 0 to n - 1, and all enemy columns below are cut to this
    // same n. _assign_state relies on that and refuses columns of differing length.
    const size_t n = static_cast<size_t>(enemies.size());
    Dict d;
    d.reserve(SnapshotLayout::HEADER_COUNT + SnapshotLayout::STATE_COUNT);
    d.append_distinct("version", SAVE_VERSION);
    d.append_distinct("beat_seconds", BEAT_INTERVAL);
    d.append_distinct("spawn_seconds", wave_spawn_seconds());
    d.append_distinct("core_charges_per_beat", CORE_CHARGES_PER_BEAT);
    // Both the seed and the current state are needed: the state lets the sequence go on from this
    // point, and the seed also tells restore_wave_checkpoint whether two records belong to the
    // same run.
    d.append_distinct("rng_seed", _rng.seed());
    d.append_distinct("rng_state", _rng.state());

    d.append_distinct("arena", arena);
    d.append_distinct("center", center);
    d.append_distinct("elapsed", elapsed);
    d.append_distinct("rhythm_offset", rhythm_offset);
    d.append_distinct("wave_started_at", wave_started_at);
    d.append_distinct("wave_spawn_delay", wave_spawn_delay);
    d.append_distinct("core_shot_cooldown", core_shot_cooldown);
    d.append_distinct("health", health);
    d.append_distinct("max_health", max_health);
    d.append_distinct("kills", kills);
    d.append_distinct("bosses_killed", bosses_killed);
    d.append_distinct("game_over", game_over);
    d.append_distinct("ring_angle", ring_angle);
    d.append_distinct("level", level);
    d.append_distinct("xp", xp);
    d.append_distinct("xp_goal", xp_goal);
    d.append_distinct("wave", wave);
    d.append_distinct("wave_kills", wave_kills);
    d.append_distinct("wave_total", wave_total);
    // Kinds, grades and modes are saved by name and read back through the matching parse function.
    // A name the parser does not know fails the load, so renaming one breaks older records unless
    // they are migrated.
    d.append_distinct("wave_kind", wave_kind_name(wave_kind));
    d.append_distinct("pending_choices", texts_of(pending_choices));
    d.append_distinct("module_levels", ints_of(module_levels));
    d.append_distinct("damage_levels", ints_of(damage_levels));
    d.append_distinct("rate_levels", ints_of(rate_levels));
    d.append_distinct("crit_levels", ints_of(crit_levels));
    d.append_distinct("pierce_levels", ints_of(pierce_levels));
    d.append_distinct("ricochet_levels", ints_of(ricochet_levels));
    d.append_distinct("module_slots", ints_of(module_slots));
    d.append_distinct("core_mechanic_level", core_mechanic_level);
    d.append_distinct("core_damage_level", core_damage_level);
    d.append_distinct("core_rate_level", core_rate_level);
    d.append_distinct("core_crit_level", core_crit_level);
    d.append_distinct("core_pierce_level", core_pierce_level);
    d.append_distinct("battle_energy", battle_energy);
    d.append_distinct("combos", texts_of(combos));
    d.append_distinct("shield_charge", shield_charge);
    d.append_distinct("pulse_interval", pulse_interval);
    d.append_distinct("pulse_cooldown", pulse_cooldown);
    d.append_distinct("pulse_chain_active", pulse_chain_active);
    d.append_distinct("pulse_suspended", pulse_suspended);
    d.append_distinct("pulse_charge", pulse_charge);
    d.append_distinct("pulse_upgrade_level", pulse_upgrade_level);
    d.append_distinct("pulse_expected_beat", pulse_expected_beat);
    d.append_distinct("last_pulse_grade", pulse_grade_name(last_pulse_grade));
    d.append_distinct("last_pulse_multiplier", last_pulse_multiplier);
    d.append_distinct("enemy_positions",
                      Vec2Array(enemies.enemy_positions.begin(),
                                enemies.enemy_positions.begin() + static_cast<std::ptrdiff_t>(n)));
    d.append_distinct("enemy_hp", floats_of(enemies.enemy_hp, n));
    d.append_distinct("enemy_max_hp", floats_of(enemies.enemy_max_hp, n));
    d.append_distinct("enemy_radii", floats_of(enemies.enemy_radii, n));
    d.append_distinct("enemy_kinds", ints_of(enemies.enemy_kinds, n));
    d.append_distinct("enemy_ids", ints_of(enemies.enemy_ids, n));
    d.append_distinct("enemy_phase", floats_of(enemies.enemy_phase, n));
    d.append_distinct("projectiles", records_of(projectiles));
    d.append_distinct("focus_beams", records_of(focus_beams));
    d.append_distinct("_enemy_speeds", floats_of(enemies._enemy_speeds, n));
    d.append_distinct("_enemy_cooldowns", floats_of(enemies._enemy_cooldowns, n));
    d.append_distinct("_enemy_quota",
                      Bytes(enemies._enemy_quota.begin(),
                            enemies._enemy_quota.begin() + static_cast<std::ptrdiff_t>(n)));
    d.append_distinct("_module_cooldowns", floats_of(_module_cooldowns));
    d.append_distinct("_core_cooldown", _core_cooldown);
    d.append_distinct("_spawn_cooldown", _spawn_cooldown);
    d.append_distinct("_wave_queue", _wave_queue);
    d.append_distinct("_wave_spawn_index", _wave_spawn_index);
    d.append_distinct("_wave_reward_flags", _wave_reward_flags);
    d.append_distinct("_queued_drafts", _queued_drafts);
    d.append_distinct("_reward_count", _reward_count);
    d.append_distinct("_wave_strength", _wave_strength);
    d.append_distinct("_next_enemy_id", _next_enemy_id);
    d.append_distinct("_next_projectile_id", _next_projectile_id);
    d.append_distinct("_aim_time", _aim_time);
    d.append_distinct("_damage_multiplier", _damage_multiplier);
    d.append_distinct("_weapon_multipliers", floats_of(_weapon_multipliers));
    d.append_distinct("_meta_applied", _meta_applied);
    d.append_distinct("_pulse_last_beat", _pulse_last_beat);
    d.append_distinct("_combo_timers", floats_of(_combo_timers));
    d.append_distinct("_combo_heal_bank", _combo_heal_bank);
    d.append_distinct("_last_attack_beat", _last_attack_beat);
    d.append_distinct("_events", records_of(_events));
    d.append_distinct("unlocked_combos", texts_of(unlocked_combos));
    d.append_distinct("enemy_chain_ids", ints_of(enemies.enemy_chain_ids, n));
    d.append_distinct("enemy_chain_orders", ints_of(enemies.enemy_chain_orders, n));
    d.append_distinct("enemy_leader_ids", ints_of(enemies.enemy_leader_ids, n));
    d.append_distinct("_wave_chain_ids", _wave_chain_ids);
    d.append_distinct("_wave_chain_orders", _wave_chain_orders);
    d.append_distinct("_next_chain_id", _next_chain_id);

    // Record keys here are integers, not text, and the group number is widened to 64 bits to
    // become one. On load, a key or value that is not an integer is refused.
    Dict tails;
    for (const auto& [group, id] : _chain_tail_ids.sorted_entries()) {
        tails.append_distinct(Key(int64_t{group}), id);
    }
    d.append_distinct("_chain_tail_ids", std::move(tails));
    // Kept in the enemy table beside each enemy; saved by enemy id.
    Dict history;
    // Only enemies with a history get an entry. With ids 7 and 9 in slots 0 and 1 and a history
    // only on 9, the record holds the single key 9, and loading finds slot 1 again through
    // index_of.
    for (size_t i = 0; i < n; ++i) {
        const ChainHistory& h = enemies._chain_history[i];
        if (!h.empty()) history.append_distinct(Key(int64_t{enemies.enemy_ids[i]}), h.to_dict());
    }
    d.append_distinct("_chain_history", std::move(history));

    d.append_distinct("_combo_mark_id", _combo_mark_id);
    d.append_distinct("_combo_mark_time", _combo_mark_time);
    d.append_distinct("_combo_cannon_charges", _combo_cannon_charges);
    d.append_distinct("_combo_barrier_pending", _combo_barrier_pending);
    d.append_distinct("pulse_quality", pulse_quality);
    d.append_distinct("pulse_streak", pulse_streak);
    d.append_distinct("pulse_last_damage", pulse_last_damage);
    d.append_distinct("pulse_last_radius", pulse_last_radius);
    d.append_distinct("pulse_damage_level", pulse_damage_level);
    d.append_distinct("pulse_radius_level", pulse_radius_level);
    d.append_distinct("_rhythm_pulse_last_beat", _rhythm_pulse_last_beat);
    d.append_distinct("_rhythm_pulse_last_hit_beat", _rhythm_pulse_last_hit_beat);
    d.append_distinct("_rotation_resume_beat", _rotation_resume_beat);
    d.append_distinct("_last_core_subdivision", _last_core_subdivision);
    d.append_distinct("core_ricochet_level", core_ricochet_level);

    // Only the cards taken at least once.
    Dict advanced;
    // Entry i of advanced_levels belongs to entry i of WeaponCatalog::ADVANCED. Saving under the
    // card's id frees the record from that order, so levels 0, 2, 0 give one entry: the second
    // card's id with 2.
    for (size_t i = 0; i < advanced_levels.size(); ++i) {
        if (advanced_levels[i] != 0) {
            advanced.append_distinct(WeaponCatalog::ADVANCED[i].id, advanced_levels[i]);
        }
    }
    d.append_distinct("advanced_levels", std::move(advanced));
    d.append_distinct("research_levels", ints_of(research_levels));
    d.append_distinct("_research_configured", _research_configured);
    d.append_distinct("pulse_energy", pulse_energy);
    d.append_distinct("enemy_stun", floats_of(enemies.enemy_stun, n));
    d.append_distinct("_reflected_hits", records_of(_reflected_hits));
    d.append_distinct("mode", battle_mode_name(mode));
    d.append_distinct("campaign_stage", campaign_stage);
    d.append_distinct("campaign_hard", campaign_hard);
    d.append_distinct("campaign_spawn_seconds", campaign_spawn_seconds);
    d.append_distinct("campaign_complete", campaign_complete);
    d.append_distinct("campaign_reward_stars", campaign_reward_stars);
    d.append_distinct("campaign_boss_spawned", campaign_boss_spawned);
    d.append_distinct("campaign_boss_defeated", campaign_boss_defeated);
    d.append_distinct("_campaign_boss_id", _campaign_boss_id);
    d.append_distinct("_boss_actions", _boss_actions);
    d.append_distinct("_wave_spawn_times", _wave_spawn_times);
    d.append_distinct("draft_required_count", draft_required_count);
    d.append_distinct("draft_kind", draft_kind_name(draft_kind));
    d.append_distinct("draft_source_stage", draft_source_stage);
    d.append_distinct("_draft_queue", records_of(_draft_queue));
    return d;
}

// Reads the record straight into this battle, and on false leaves it half written. So it must run
// on a battle that can be thrown away, as restore does, and on a record already migrated and
// checked. Failures gather in two places, ok for the conversions tested here and r.ok() for the
// plain reads, and both must hold at the end.
bool BattleSimulation::_assign_state(const Dict& data) {
    RecordReader r(data);
    bool ok = true;
    // Once false, ok stays false. The argument is worked out before the call, so later steps still
    // run after a failure; wherever a later step would be unsafe on bad data, the code tests ok
    // and returns first.
    const auto check = [&ok](bool step) { ok = ok && step; };
    const auto value = [&data](std::string_view key) -> const Value& { return data.get(Key(key)); };

    const Value& arena_value = value("arena");
    check(arena_value.get<Rect2>() != nullptr);
    // The pointer is null when the value is missing or of another type, so it is followed only
    // after the check has passed.
    if (ok) arena = *arena_value.get<Rect2>();
    center = r.point("center");
    elapsed = r.real("elapsed");
    rhythm_offset = r.real("rhythm_offset");
    wave_started_at = r.real("wave_started_at");
    wave_spawn_delay = r.real("wave_spawn_delay");
    core_shot_cooldown = r.real("core_shot_cooldown");
    health = r.real("health");
    max_health = r.real("max_health");
    kills = r.integer("kills");
    bosses_killed = r.integer("bosses_killed");
    game_over = r.flag("game_over");
    ring_angle = r.real("ring_angle");
    level = r.integer("level");
    xp = r.integer("xp");
    xp_goal = r.integer("xp_goal");
    wave = r.integer("wave");
    wave_kills = r.integer("wave_kills");
    wave_total = r.integer("wave_total");
    const std::optional<WaveKind> kind = parse_wave_kind(r.text("wave_kind"));
    check(kind.has_value());
    // The fallback only gives the field something to hold. An unknown name has already cleared ok,
    // so the load fails and no battle goes on with the fallback; the other parsed names below work
    // the same way.
    wave_kind = kind.value_or(WaveKind::easy);
    check(texts_into(pending_choices, value("pending_choices")));
    check(copy_exact(module_levels, r.ints("module_levels")));
    check(copy_exact(damage_levels, r.ints("damage_levels")));
    check(copy_exact(rate_levels, r.ints("rate_levels")));
    check(copy_exact(crit_levels, r.ints("crit_levels")));
    check(copy_exact(pierce_levels, r.ints("pierce_levels")));
    check(copy_exact(ricochet_levels, r.ints("ricochet_levels")));
    check(copy_exact(module_slots, r.ints("module_slots")));
    core_mechanic_level = r.integer("core_mechanic_level");
    core_damage_level = r.integer("core_damage_level");
    core_rate_level = r.integer("core_rate_level");
    core_crit_level = r.integer("core_crit_level");
    core_pierce_level = r.integer("core_pierce_level");
    battle_energy = r.integer("battle_energy");
    check(texts_into(combos, value("combos")));
    shield_charge = r.real("shield_charge");
    pulse_interval = r.real("pulse_interval");
    pulse_cooldown = r.real("pulse_cooldown");
    pulse_chain_active = r.flag("pulse_chain_active");
    pulse_suspended = r.flag("pulse_suspended");
    pulse_charge = r.integer("pulse_charge");
    pulse_upgrade_level = r.integer("pulse_upgrade_level");
    pulse_expected_beat = r.real("pulse_expected_beat");
    const std::optional<PulseGrade> grade = parse_pulse_grade(r.text("last_pulse_grade"));
    check(grade.has_value());
    last_pulse_grade = grade.value_or(PulseGrade::normal);
    last_pulse_multiplier = r.real("last_pulse_multiplier");

    // The enemy table, column by column; every column as long as the first.
    const Vec2Array& positions = r.points("enemy_positions");
    // The number of positions sets the enemy count for the whole load. Every later enemy column,
    // down to enemy_stun, is compared with it.
    const size_t n = positions.size();
    // The limit is tested before the size is narrowed to int, and && keeps set_size from running
    // with a count above MAX_ENEMIES.
    check(n <= static_cast<size_t>(MAX_ENEMIES) && enemies.set_size(static_cast<int>(n)));
    // This return must stay ahead of the copy below, which has no bound of its own and would run
    // past the column if n were too large.
    if (!ok) return false;
    std::copy(positions.begin(), positions.end(), enemies.enemy_positions.begin());
    check(copy_column(enemies.enemy_hp, r.floats("enemy_hp"), n));
    check(copy_column(enemies.enemy_max_hp, r.floats("enemy_max_hp"), n));
    check(copy_column(enemies.enemy_radii, r.floats("enemy_radii"), n));
    check(copy_column(enemies.enemy_kinds, r.ints("enemy_kinds"), n));
    check(copy_column(enemies.enemy_ids, r.ints("enemy_ids"), n));
    check(copy_column(enemies.enemy_phase, r.floats("enemy_phase"), n));
    check(records_into<Projectile>(projectiles, value("projectiles")));
    check(records_into<FocusBeam>(focus_beams, value("focus_beams")));
    check(copy_column(enemies._enemy_speeds, r.floats("_enemy_speeds"), n));
    check(copy_column(enemies._enemy_cooldowns, r.floats("_enemy_cooldowns"), n));
    const Bytes* quota = value("_enemy_quota").get<Bytes>();
    // The null test comes first, so *quota is reached only when the record really holds a byte
    // array.
    check(quota != nullptr && copy_column(enemies._enemy_quota, *quota, n));
    check(copy_exact(_module_cooldowns, r.floats("_module_cooldowns")));
    _core_cooldown = r.real("_core_cooldown");
    _spawn_cooldown = r.real("_spawn_cooldown");
    _wave_queue = r.ints("_wave_queue");
    _wave_spawn_index = r.integer("_wave_spawn_index");
    _wave_reward_flags = r.integer("_wave_reward_flags");
    _queued_drafts = r.integer("_queued_drafts");
    _reward_count = r.integer("_reward_count");
    _wave_strength = r.real("_wave_strength");
    _next_enemy_id = r.integer("_next_enemy_id");
    _next_projectile_id = r.integer("_next_projectile_id");
    _aim_time = r.real("_aim_time");
    _damage_multiplier = r.real("_damage_multiplier");
    check(copy_exact(_weapon_multipliers, r.floats("_weapon_multipliers")));
    _meta_applied = r.flag("_meta_applied");
    _pulse_last_beat = r.integer("_pulse_last_beat");
    check(copy_exact(_combo_timers, r.floats("_combo_timers")));
    _combo_heal_bank = r.real("_combo_heal_bank");
    _last_attack_beat = r.integer("_last_attack_beat");
    check(records_into<BattleEvent>(_events, value("_events")));
    check(texts_into(unlocked_combos, value("unlocked_combos")));
    check(copy_column(enemies.enemy_chain_ids, r.ints("enemy_chain_ids"), n));
    check(copy_column(enemies.enemy_chain_orders, r.ints("enemy_chain_orders"), n));
    check(copy_column(enemies.enemy_leader_ids, r.ints("enemy_leader_ids"), n));
    _wave_chain_ids = r.ints("_wave_chain_ids");
    _wave_chain_orders = r.ints("_wave_chain_orders");
    _next_chain_id = r.integer("_next_chain_id");
    // Ids are in place by now, so the index can be rebuilt, and it has to be before the histories
    // below look enemies up by id. Plain reads are tested here too, so nothing further builds on a
    // failed one.
    if (!ok || !r.ok() || !enemies.rebuild_index()) return false;

    // Entries are added one by one below, so any left from before would otherwise survive beside
    // the loaded ones.
    _chain_tail_ids.clear();
    const Dict* tails = value("_chain_tail_ids").dict();
    check(tails != nullptr);
    if (!ok) return false;
    for (const DictEntry& e : *tails) {
        // The type tests come first in the chain, so set runs only for integer pairs. When set
        // itself returns false, the load fails as well.
        check(e.key.is_int() && e.value.is_int() &&
              _chain_tail_ids.set(static_cast<int32_t>(e.key.as_int()),
                                  static_cast<int32_t>(e.value.as_int())));
    }
    const Dict* history = value("_chain_history").dict();
    check(history != nullptr);
    if (!ok) return false;
    for (const DictEntry& e : *history) {
        // A key that is not an integer gets -1, the same kind of result as an id with no live
        // enemy, so a single test on the index covers both.
        const int index =
            e.key.is_int() ? enemies.index_of(static_cast<int32_t>(e.key.as_int())) : -1;
        const Dict* record = e.value.dict();
        std::optional<ChainHistory> h =
            record != nullptr ? ChainHistory::from_dict(*record) : std::nullopt;
        check(index >= 0 && h.has_value());
        // Returning here keeps a negative index from being cast to a huge slot number and an empty
        // h from being read. Enemies without an entry are not touched, and keep what the fresh
        // battle gave them.
        if (!ok) return false;
        enemies._chain_history[static_cast<size_t>(index)] = *h;
    }

    _combo_mark_id = r.integer("_combo_mark_id");
    _combo_mark_time = r.real("_combo_mark_time");
    _combo_cannon_charges = r.integer("_combo_cannon_charges");
    _combo_barrier_pending = r.flag("_combo_barrier_pending");
    pulse_quality = r.real("pulse_quality");
    pulse_streak = r.integer("pulse_streak");
    pulse_last_damage = r.real("pulse_last_damage");
    pulse_last_radius = r.real("pulse_last_radius");
    pulse_damage_level = r.integer("pulse_damage_level");
    pulse_radius_level = r.integer("pulse_radius_level");
    _rhythm_pulse_last_beat = r.integer("_rhythm_pulse_last_beat");
    _rhythm_pulse_last_hit_beat = r.integer("_rhythm_pulse_last_hit_beat");
    _rotation_resume_beat = r.integer("_rotation_resume_beat");
    _last_core_subdivision = r.integer("_last_core_subdivision");
    core_ricochet_level = r.integer("core_ricochet_level");

    // The record leaves out cards at level 0, so all levels are cleared first and a missing card
    // ends up at 0.
    advanced_levels.fill(0);
    const Dict* advanced = value("advanced_levels").dict();
    check(advanced != nullptr);
    if (!ok) return false;
    for (const DictEntry& e : *advanced) {
        const int i = e.key.is_text() ? WeaponCatalog::advanced_index(e.key.as_text()) : -1;
        // The range is tested on the 64-bit value, before the narrowing cast below could turn an
        // oversized number into one that looks valid.
        check(i >= 0 && e.value.is_int() && e.value.as_int() >= 0 &&
              e.value.as_int() <= WeaponCatalog::ADVANCED_MAX_LEVEL);
        // Must come before the write, since an unknown card id gives a negative index.
        if (!ok) return false;
        advanced_levels[static_cast<size_t>(i)] = static_cast<int32_t>(e.value.as_int());
    }
    check(copy_exact(research_levels, r.ints("research_levels")));
    _research_configured = r.flag("_research_configured");
    pulse_energy = r.real("pulse_energy");
    check(copy_column(enemies.enemy_stun, r.floats("enemy_stun"), n));
    check(records_into<ReflectedHit>(_reflected_hits, value("_reflected_hits")));
    const std::optional<BattleMode> battle_mode = parse_battle_mode(r.text("mode"));
    check(battle_mode.has_value());
    mode = battle_mode.value_or(BattleMode::endless);
    campaign_stage = r.integer("campaign_stage");
    campaign_hard = r.flag("campaign_hard");
    campaign_spawn_seconds = r.real("campaign_spawn_seconds");
    campaign_complete = r.flag("campaign_complete");
    campaign_reward_stars = r.integer("campaign_reward_stars");
    campaign_boss_spawned = r.flag("campaign_boss_spawned");
    campaign_boss_defeated = r.flag("campaign_boss_defeated");
    _campaign_boss_id = r.integer("_campaign_boss_id");
    _boss_actions = r.integer("_boss_actions");
    _wave_spawn_times = r.floats("_wave_spawn_times");
    draft_required_count = r.integer("draft_required_count");
    const std::optional<DraftKind> dkind = parse_draft_kind(r.text("draft_kind"));
    check(dkind.has_value());
    draft_kind = dkind.value_or(DraftKind::regular);
    draft_source_stage = r.integer("draft_source_stage");
    check(records_into<DraftContext>(_draft_queue, value("_draft_queue")));

    // The state is set after the seed, so whatever setting the seed does to the generator, the
    // saved state is the one that stands.
    _rng.set_seed(r.integer("rng_seed"));
    _rng.set_state(r.integer("rng_state"));
    // A record carries no checkpoint, so a loaded battle starts without one. Whoever wants to keep
    // a checkpoint across a load has to put it back, as retry_wave does.
    _wave_checkpoint.clear();
    return ok && r.ok();
}

// Migrates the record in a draft, checks the result, builds a battle from it, then replaces this
// one. Any false result leaves this battle untouched, its wave checkpoint included; success clears
// the checkpoint. The draft must outlive record, which refers into it.
bool BattleSimulation::restore(const Dict& source) {
    SnapshotMigrations::Draft draft(source);
    if (!SnapshotMigrations::prepare(draft)) return false;
    const Dict& record = draft.record();
    // The check sees the migrated record, not the source, so it has to know only the current form.
    // It runs before any battle is built.
    if (!_valid_snapshot(record)) return false;
    // Built aside and moved in whole, so a value that fails to convert leaves
    // this battle as it was.
    BattleSimulation& next = _fresh_scratch(Scratch::aside, this);
    next._reserve_lists();
    if (!next._assign_state(record)) return false;
    *this = std::move(next);
    return true;
}

// Gives a newly built battle in a block kept for reuse, one block per value of Scratch and per
// thread. The reference holds until the next call for the same Scratch on that thread, which
// destroys the battle and builds another in its place.
BattleSimulation& BattleSimulation::_fresh_scratch(Scratch which, const BattleSimulation* target) {
    // Restore moves the battle built aside into its target: some 270 KB
    // copied in a few long runs. A copy whose destination lies just past its
    // source modulo a page (a few bytes to a few dozen) runs up to ten times
    // slower on common processors, loads waiting on stores they only seem to
    // overlap; where the two battles lie is up to the heap. So the block has
    // a page to spare, and the battle aside is built half a page off its
    // target.
    constexpr size_t PAGE = 4096;
    // Owns one block and the battle inside it. The battle was built by placement new, so its
    // destructor has to be called by hand, before the memory is released; this happens when the
    // thread ends.
    struct Kept {
        unsigned char* block = nullptr;
        BattleSimulation* battle = nullptr;
        ~Kept() {
            if (battle != nullptr) battle->~BattleSimulation();
            ::operator delete (block, std::align_val_t{PAGE});
        }
    };
    // A target is aligned for its type, and adding half a page keeps that only if half a page is a
    // multiple of the alignment. The remainder by a whole page then keeps it too.
    static_assert(PAGE / 2 % alignof(BattleSimulation) == 0);
    // Two slots are needed because the calls nest: restore_wave_checkpoint restores into the
    // probe, and that restore builds its own battle aside. With one slot, the inner call would
    // destroy the probe while it was being filled. Scratch values index this array, so they must
    // stay below 2.
    static thread_local std::array<Kept, 2> kept;
    Kept& slot = kept[static_cast<size_t>(which)];
    // The block is allocated once and kept, so later loads on this thread pay only for building
    // the battle, not for the memory.
    if (slot.block == nullptr) {
        slot.block = static_cast<unsigned char*>(
            ::operator new (sizeof(BattleSimulation) + PAGE, std::align_val_t{PAGE}));
    }
    // The earlier battle may have been moved from by restore, but it is still an object and must
    // be destroyed before a new one is built over it.
    if (slot.battle != nullptr) slot.battle->~BattleSimulation();
    // A target 4000 bytes into its page gives (4000 + 2048) % 4096 = 1952. The result is at most
    // 4095, so the battle fits in the spare page. The probe has no target and sits at 0, which
    // puts the battle built aside for it at 2048.
    const size_t offset =
        target != nullptr ? (reinterpret_cast<uintptr_t>(target) + PAGE / 2) % PAGE : 0;
    slot.battle = new (slot.block + offset) BattleSimulation(FreshState{});
    return *slot.battle;
}

// Stores a checkpoint only while the battle stands exactly at the start of its wave: not lost, no
// kills in the wave, no time gone and no spawn beyond the first. Otherwise it returns false and
// any earlier checkpoint stays.
bool BattleSimulation::refresh_wave_checkpoint() {
    if (game_over || wave_kills != 0) return false;
    // Times are floating-point sums, so they are compared within a tolerance instead of for
    // equality.
    if (std::fabs(elapsed - wave_started_at) > RHYTHM_EPSILON) return false;
    // An undelayed wave spawns its first entry as it begins.
    const int64_t start_index = wave_spawn_delay > 0.0 ? 0 : 1;
    // With a delay of 0 the index must already be 1; with a delay of 1.5 it must still be 0. Any
    // other value means the wave is under way or has not begun properly.
    if (_wave_spawn_index != start_index) return false;
    // The wave is stored beside the state so that restore_wave_checkpoint can turn down a
    // checkpoint of another wave before it builds a battle.
    _wave_checkpoint = Dict{{"checkpoint_version", CHECKPOINT_VERSION},
                            {"wave", wave},
                            {"state", without_events(snapshot())}};
    return true;
}

// Empty until refresh_wave_checkpoint or restore_wave_checkpoint has stored one, and again after a
// plain restore.
Dict BattleSimulation::get_wave_checkpoint() const {
    return _wave_checkpoint;
}

// Takes over a stored checkpoint without changing the battle itself; only _wave_checkpoint is
// written, and only on success. The data is measured against the current battle, so after loading
// a saved run, restore must come first.
bool BattleSimulation::restore_wave_checkpoint(const Dict& data) {
    const Value* version = data.find("checkpoint_version");
    const Value* saved_wave = data.find("wave");
    const Value* state = data.find("state");
    if (version == nullptr || !version->is_int() || version->as_int() != CHECKPOINT_VERSION) {
        return false;
    }
    if (saved_wave == nullptr || !saved_wave->is_int() || saved_wave->as_int() != wave) {
        return false;
    }
    if (state == nullptr || !state->is_dict()) return false;

    // The state is loaded into a separate battle, which puts it through the same migration and
    // checks as any record and lets its fields be compared with this one.
    BattleSimulation& probe = _fresh_scratch(Scratch::probe);
    if (!probe.restore(*state->dict())) return false;
    const BattleSimulation& p = probe;
    // It must be the start of this very wave of this run.
    const int64_t start_index = p.wave_spawn_delay > 0.0 ? 0 : 1;
    // Settings that hold for the whole wave must be equal, while time and kill totals may only be
    // the same or lower, as the run has moved on since. With 40 kills now, a checkpoint with 35
    // passes and one with 41 is refused. The generator's seed is compared but not its state, which
    // changes as numbers are drawn.
    if (p.mode != mode || p.campaign_stage != campaign_stage || p.campaign_hard != campaign_hard ||
        p.campaign_spawn_seconds != campaign_spawn_seconds ||
        p.wave_spawn_delay != wave_spawn_delay || p.wave != wave || p.game_over ||
        p.wave_kills != 0 || p._wave_spawn_index != start_index ||
        std::fabs(p.elapsed - p.wave_started_at) > RHYTHM_EPSILON ||
        p.elapsed > elapsed + RHYTHM_EPSILON || p._rng.seed() != _rng.seed() || p.kills > kills ||
        p.bosses_killed > bosses_killed) {
        return false;
    }
    // Saved from the probe and not from the data passed in, so the stored state is in the current
    // form even when the input came from an older one.
    _wave_checkpoint = Dict{{"checkpoint_version", CHECKPOINT_VERSION},
                            {"wave", wave},
                            {"state", without_events(p.snapshot())}};
    return true;
}

// Puts a lost battle back to the start of its wave. It needs both a defeat and a checkpoint, and
// on any failure the lost battle and its checkpoint remain as they were.
bool BattleSimulation::retry_wave() {
    if (!game_over || _wave_checkpoint.empty()) return false;
    // A copy is needed because restore clears _wave_checkpoint along with the rest of the battle,
    // and state below points into this copy while the battle is being replaced.
    const Dict kept = _wave_checkpoint;
    // Has to run before restore, because it compares the checkpoint with the lost battle, whose
    // wave, time and kills are gone afterwards.
    if (!restore_wave_checkpoint(kept)) return false;
    const Dict* state = kept.get("state").dict();
    if (state == nullptr || !restore(*state)) {
        // restore left the battle alone, but the call before it had already rewritten the
        // checkpoint, so the one held at the start is put back.
        _wave_checkpoint = kept;
        return false;
    }
    // The same checkpoint stays, for the next defeat in this wave.
    _wave_checkpoint = kept;
    // The checkpoint was accepted only with game_over false, so the battle is running again and a
    // second call right away returns false.
    return true;
}

}  // namespace zivolo
