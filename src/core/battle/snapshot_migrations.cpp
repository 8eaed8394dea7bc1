/*
 * Brings a saved battle of an older version up to the form the present battle reads, or refuses
 * it. prepare reads the version, runs the migrate steps it calls for in rising order, fills in
 * missing defaults, then fits the core cadence, the spawn window and the beat to the present
 * constants. The migrate steps edit a record in place, while the normalize steps work through a
 * Draft; both kinds return false for a record they can't convert. The order counts, because later
 * steps rely on keys that earlier ones have set.
 */
#include "core/battle/snapshot_migrations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/campaign_catalog.hpp"
#include "core/catalog/research_catalog.hpp"

namespace zivolo {

namespace {

using B = BattleSimulation;

// Used in two units: in grid_index it is a fraction of a step, in comparisons of clock times it is
// seconds.
constexpr double EPS = B::RHYTHM_EPSILON;
constexpr double BEAT = B::BEAT_INTERVAL;
constexpr double QUARTER = B::BEAT_INTERVAL / 4.0;
// Beat and quarter-beat counts are computed in reals and must stay well inside
// the integers; a record whose clock would leave them is refused.
constexpr double MAX_GRID_INDEX = 9.0e15;

const Value* find(const Dict& d, std::string_view key) {
    return d.find(Key(key));
}

std::optional<int64_t> int_of(const Dict& d, std::string_view key) {
    const Value* v = find(d, key);
    // A missing key and a wrong type look the same to the caller; a real such as 3.0 is not taken
    // for an integer.
    if (v == nullptr || !v->is_int()) return std::nullopt;
    return v->as_int();
}

// A finite real; nothing for any other type.
std::optional<double> real_of(const Dict& d, std::string_view key) {
    const Value* v = find(d, key);
    if (v == nullptr || !v->is_real() || !std::isfinite(v->as_real())) return std::nullopt;
    return v->as_real();
}

// A clock reading the battle can still step from.
std::optional<double> clock_of(const Dict& d, std::string_view key) {
    // Negative readings pass, since wave_started_at can come out below zero in migrate_v3; callers
    // that need more check the sign themselves.
    const std::optional<double> r = real_of(d, key);
    if (!r || std::fabs(*r) > B::MAX_CLOCK_SECONDS) return std::nullopt;
    return r;
}

template <class T>
const T* array_of(const Dict& d, std::string_view key) {
    // The pointer leads into the record, so it is good only until the record gains a key.
    const Value* v = find(d, key);
    return v == nullptr ? nullptr : v->get<T>();
}

template <class T>
T* array_of(Dict& d, std::string_view key) {
    Value* v = d.find(Key(key));
    return v == nullptr ? nullptr : v->get<T>();
}

// floor(t / len + 1e-6) as an integer, nothing when it would not fit.
std::optional<int64_t> grid_index(double t, double len) {
    // The tolerance catches a time just short of a step: with t / len at 2.9999995 the index is 3,
    // not 2.
    const double x = std::floor(t / len + EPS);
    // isfinite comes first because NaN would pass the comparison. The bound lies just under 2^53,
    // about 9.007e15, up to which a double holds every whole number.
    if (!std::isfinite(x) || std::fabs(x) > MAX_GRID_INDEX) return std::nullopt;
    return static_cast<int64_t>(x);
}

// Replaces the value or adds the key. Adding can move the entries, so take what is needed out of a
// record before the first set on it.
void set(Dict& d, std::string_view key, Value v) {
    d.set(Key(key), std::move(v));
}

Int32Array filled_ints(size_t n, int32_t v) {
    return Int32Array(n, v);
}

// The record of a fresh battle: reset with seed 42, no enemies, its wave-1
// queue waiting to be spawned from the start.
Dict fresh_base() {
    const auto fresh = std::make_unique<BattleSimulation>();
    Dict base = fresh->snapshot();
    // The per-enemy arrays are emptied together so that they keep one common length, here zero.
    for (std::string_view key : {"enemy_positions"}) set(base, key, Vec2Array());
    for (std::string_view key : {"enemy_hp", "enemy_max_hp", "enemy_radii", "enemy_phase",
                                 "enemy_stun", "_enemy_speeds", "_enemy_cooldowns"}) {
        set(base, key, Float32Array());
    }
    for (std::string_view key : {"enemy_kinds", "enemy_ids", "enemy_chain_ids",
                                 "enemy_chain_orders", "enemy_leader_ids"}) {
        set(base, key, Int32Array());
    }
    set(base, "_enemy_quota", Bytes());
    set(base, "_chain_tail_ids", Dict());
    set(base, "_chain_history", Dict());
    set(base, "_wave_spawn_index", 0);
    return base;
}

}  // namespace

// Version 1 is rebuilt rather than patched: a fresh battle's record supplies the keys and the old
// values are laid over it. The version key comes from the fresh record too, and prepare goes by it
// when deciding on migrate_v3 and migrate_v4. The old record is replaced only at the very end, so
// a refusal leaves it as it was.
bool SnapshotMigrations::migrate_v1(Dict& record) {
    const Int32Array* old_levels = array_of<Int32Array>(record, "module_levels");
    if (old_levels == nullptr || old_levels->size() != 6) return false;

    // Without saved slots, weapon i sits in slot i.
    Int32Array old_slots = {0, 1, 2, 3, 4, 5};
    if (const Value* v = find(record, "module_slots")) {
        const Int32Array* a = v->get<Int32Array>();
        if (a == nullptr || a->size() != 6) return false;
        old_slots = *a;
    }
    // The slots index old_levels below, so a value outside 0 to 5 would read past its end.
    for (int32_t s : old_slots) {
        if (s < 0 || s > 5) return false;
    }
    int64_t field = 0;
    if (const Value* v = find(record, "field_level")) {
        if (!v->is_int()) return false;
        // Clamped rather than refused: a level of 9 becomes 4, and -2 becomes 0, which gets no
        // slot.
        field = std::clamp<int64_t>(v->as_int(), 0, 4);
    }
    const Value* choices = find(record, "pending_choices");
    // Only whether cards were on offer is kept; the cards themselves are dropped and one queued
    // draft stands in for them.
    const bool had_cards = choices != nullptr && choices->is_list() && !choices->list()->empty();

    Dict out = fresh_base();
    for (std::string_view key :
         {"arena",         "center",        "elapsed",         "health",      "max_health",
          "kills",         "bosses_killed", "game_over",       "ring_angle",  "level",
          "rng_seed",      "rng_state",     "enemy_positions", "enemy_hp",    "enemy_max_hp",
          "enemy_radii",   "enemy_kinds",   "enemy_ids",       "enemy_phase", "pulse_interval",
          "pulse_cooldown"}) {
        // An absent key keeps the fresh battle's value.
        if (const Value* v = find(record, key)) set(out, key, *v);
    }
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> RENAMED = {{
        {"enemy_speeds", "_enemy_speeds"},
        {"enemy_cooldowns", "_enemy_cooldowns"},
        {"spawn_cooldown", "_spawn_cooldown"},
        {"next_enemy_id", "_next_enemy_id"},
        {"damage_multiplier", "_damage_multiplier"},
        {"meta_applied", "_meta_applied"},
        {"core_cooldown", "_core_cooldown"},
    }};
    for (const auto& [from, to] : RENAMED) {
        if (const Value* v = find(record, from)) set(out, to, *v);
    }

    Int32Array levels = filled_ints(B::MODULE_COUNT, 0);
    for (size_t i = 0; i < 6; ++i) levels[i] = (*old_levels)[i];
    levels[WeaponCatalog::FIELD] = static_cast<int32_t>(field);
    Int32Array slots = filled_ints(B::SLOT_COUNT, -1);
    for (size_t i = 0; i < 6; ++i) {
        const int32_t w = old_slots[i];
        // A weapon keeps its slot only if it has a level. With levels {2, 0, 1, 0, 0, 0} and the
        // default slots the result starts 0, -1, 2 and the rest are -1.
        if ((*old_levels)[static_cast<size_t>(w)] > 0) slots[i] = w;
    }
    // The field weapon has no old slot and takes the first free one, slot 1 in that example.
    if (field > 0) {
        for (int32_t& s : slots) {
            if (s < 0) {
                s = WeaponCatalog::FIELD;
                break;
            }
        }
    }
    set(out, "module_levels", std::move(levels));
    set(out, "module_slots", std::move(slots));

    // Taken from out, not from record: a record without enemy_ids then counts as having no
    // enemies.
    const Int32Array* ids = array_of<Int32Array>(out, "enemy_ids");
    if (ids == nullptr) return false;
    const size_t n = ids->size();
    if (n > static_cast<size_t>(B::MAX_ENEMIES)) return false;
    if (find(record, "next_enemy_id") == nullptr) {
        // New spawns must not repeat the ids of the enemies brought along.
        int64_t next = int_of(out, "_next_enemy_id").value_or(1);
        // Ids 4 and 9 give at least 10. The sum is done in 64 bits, so the largest int32 id can't
        // overflow it.
        for (int32_t id : *ids) next = std::max<int64_t>(next, int64_t{id} + 1);
        set(out, "_next_enemy_id", static_cast<long long>(next));
    }
    set(out, "enemy_chain_ids", filled_ints(n, 0));
    set(out, "enemy_chain_orders", filled_ints(n, -1));
    set(out, "enemy_leader_ids", filled_ints(n, -1));
    // The fresh array is empty; enemies brought along need one phase each.
    if (find(record, "enemy_phase") == nullptr) set(out, "enemy_phase", Float32Array(n, 0.0f));
    set(out, "_enemy_quota", Bytes(n, 1));
    // With no enemies the fresh wave-1 queue stays in place and is spawned from its first entry.
    if (n > 0) {
        // The wave is the enemies that are there.
        set(out, "wave_total", static_cast<long long>(n));
        set(out, "_wave_queue", Int32Array());
        set(out, "_wave_chain_ids", Int32Array());
        set(out, "_wave_chain_orders", Int32Array());
        set(out, "_wave_spawn_index", 0);
    }

    set(out, "pending_choices", List());
    set(out, "_queued_drafts", had_cards ? 1 : 0);
    set(out, "_events", List());
    const std::optional<double> elapsed = clock_of(out, "elapsed");
    if (!elapsed) return false;
    // The beat under way is stored as the last one attacked on.
    const std::optional<int64_t> beat = grid_index(*elapsed, BEAT);
    if (!beat) return false;
    set(out, "_last_attack_beat", static_cast<long long>(*beat));
    // old_levels points into record, so the replacement must follow its last use.
    record = std::move(out);
    return true;
}

// Reward flags 0 to 3 shrink to a yes or no: 0 stays 0, while 1, 2 and 3 become 1. The old beat
// length is written down here so that normalize_saved_rhythm can later convert from it.
bool SnapshotMigrations::migrate_v2(Dict& record) {
    const std::optional<int64_t> flags = int_of(record, "_wave_reward_flags");
    if (!flags || *flags < 0 || *flags > 3) return false;
    set(record, "version", 3);
    set(record, "beat_seconds", OLD_BEAT_SECONDS);
    set(record, "_weapon_multipliers", Float32Array(B::RESEARCH_COUNT, 1.0f));
    set(record, "_wave_reward_flags", *flags != 0 ? 1 : 0);
    return true;
}

// Introduces wave_started_at, worked out backwards from how much of the queue has been spawned.
bool SnapshotMigrations::migrate_v3(Dict& record) {
    const std::optional<double> elapsed = clock_of(record, "elapsed");
    const std::optional<int64_t> index = int_of(record, "_wave_spawn_index");
    const Int32Array* queue = array_of<Int32Array>(record, "_wave_queue");
    if (!elapsed || !index || queue == nullptr) return false;
    // The spawns so far were spread evenly over a 60 s window.
    const double spread = std::max(1.0, static_cast<double>(queue->size()) - 1.0);
    // The spread is one less than the queue's size because n spawns have n - 1 gaps. For a queue
    // of 31, index 10 and elapsed 100: 10 * 60 / 30 = 20, so the wave began at 80. The floor of 1
    // keeps a queue of one or none from dividing by zero or less.
    const double started = *elapsed - static_cast<double>(*index) * 60.0 / spread;
    set(record, "version", 4);
    set(record, "rhythm_offset", 0.0);
    set(record, "core_shot_cooldown", 0.0);
    set(record, "pulse_suspended", false);
    set(record, "wave_started_at", started);
    return true;
}

// The new chain arrays must match what they run beside: the enemy ones take the length of
// enemy_ids, the wave ones that of the queue. The time since the wave began shrinks by a third to
// fit the shorter window: with elapsed 100 and a start of 70, 30 s become 20 and the start moves
// to 80.
bool SnapshotMigrations::migrate_v4(Dict& record) {
    const Int32Array* ids = array_of<Int32Array>(record, "enemy_ids");
    const Int32Array* queue = array_of<Int32Array>(record, "_wave_queue");
    const Value* combos = find(record, "combos");
    const Float32Array* timers = array_of<Float32Array>(record, "_combo_timers");
    if (ids == nullptr || queue == nullptr || combos == nullptr || !combos->is_list() ||
        timers == nullptr || timers->size() != 4) {
        return false;
    }
    const std::optional<double> started = clock_of(record, "wave_started_at");
    const std::optional<double> elapsed = clock_of(record, "elapsed");
    if (!started || !elapsed) return false;

    // Everything read before the record grows: new keys move its entries.
    const size_t n = ids->size();
    const size_t q = queue->size();
    Float32Array longer = *timers;
    // The four old timers keep their places and the added ones start at zero.
    longer.resize(B::COMBO_COUNT, 0.0f);
    // The same list serves as unlocked_combos. It is taken now because combos points into the
    // record.
    Value unlocked = *combos;

    set(record, "version", 5);
    set(record, "unlocked_combos", std::move(unlocked));
    set(record, "enemy_chain_ids", filled_ints(n, 0));
    set(record, "enemy_chain_orders", filled_ints(n, -1));
    set(record, "enemy_leader_ids", filled_ints(n, -1));
    set(record, "_wave_chain_ids", filled_ints(q, 0));
    set(record, "_wave_chain_orders", filled_ints(q, -1));
    set(record, "_next_chain_id", 1);
    set(record, "_chain_tail_ids", Dict());
    set(record, "_chain_history", Dict());
    set(record, "_combo_timers", std::move(longer));
    set(record, "_combo_mark_id", -1);
    set(record, "_combo_mark_time", 0.0);
    set(record, "_combo_cannon_charges", 0);
    set(record, "_combo_barrier_pending", false);
    set(record, "pulse_quality", 0.0);
    set(record, "pulse_streak", 0);
    set(record, "pulse_last_damage", 0.0);
    set(record, "pulse_last_radius", 0.0);
    set(record, "pulse_damage_level", 0);
    set(record, "pulse_radius_level", 0);
    set(record, "_rhythm_pulse_last_beat", -1);
    set(record, "_rhythm_pulse_last_hit_beat", -1);
    // A 60 s spawn window becomes 40 s.
    set(record, "wave_started_at", *elapsed - (*elapsed - *started) * 40.0 / 60.0);
    return true;
}

// Checks everything first, then edits the radii and projectiles apart from the record and puts
// them back last, so a refusal changes nothing. It runs for source versions 1 to 5, so bosses
// brought over by migrate_v1 grow here as well.
bool SnapshotMigrations::migrate_v5(Dict& record) {
    if (record.empty()) return false;
    const Int32Array* ids = array_of<Int32Array>(record, "enemy_ids");
    const Int32Array* kinds = array_of<Int32Array>(record, "enemy_kinds");
    const Float32Array* radii = array_of<Float32Array>(record, "enemy_radii");
    const Value* shots = find(record, "projectiles");
    if (ids == nullptr || kinds == nullptr || radii == nullptr || radii->size() != kinds->size() ||
        shots == nullptr || !shots->is_list()) {
        return false;
    }
    // Guarantees the record, rank and kind that the second loop dereferences without asking.
    for (const Value& p : *shots->list()) {
        const Dict* d = p.dict();
        if (d == nullptr || !int_of(*d, "rank") || !find(*d, "kind") ||
            !find(*d, "kind")->is_text()) {
            return false;
        }
    }

    const size_t n = kinds->size();
    Float32Array bodies = *radii;
    for (size_t i = 0; i < n; ++i) {
        // Bosses grew by 40 % when they were reworked.
        if (CampaignCatalog::is_boss((*kinds)[i])) bodies[i] *= 1.4f;
    }
    List projectiles = *shots->list();
    for (Value& p : projectiles) {
        Dict& d = *p.dict();
        const double rank = static_cast<double>(*int_of(d, "rank"));
        // Read before the set calls, which may move the entries of d. A homing rocket of rank 2
        // gets an explosion radius of 32 + 3 * 2 = 38; other kinds get 0.
        const bool homing = find(d, "kind")->as_text() == "homing";
        set(d, "generation", 0);
        set(d, "split_done", false);
        set(d, "payload_done", false);
        set(d, "chain_triggered", false);
        set(d, "explosion_radius", homing ? 32.0 + 3.0 * rank : 0.0);
    }

    set(record, "version", B::SAVE_VERSION);
    set(record, "core_ricochet_level", 0);
    set(record, "advanced_levels", Dict());
    set(record, "research_levels", ResearchCatalog::default_unlocked());
    set(record, "_research_configured", false);
    set(record, "pulse_energy", 0.0);
    set(record, "enemy_stun", Float32Array(n, 0.0f));
    set(record, "_reflected_hits", List());
    set(record, "enemy_radii", std::move(bodies));
    set(record, "projectiles", std::move(projectiles));
    return true;
}

// Turns the bare count of queued drafts into a queue of contexts: a count of 3 gives three equal
// regular drafts that name the saved wave as their source. A pulse energy of 10 becomes 2.5.
bool SnapshotMigrations::migrate_v6(Dict& record) {
    if (record.empty()) return false;
    const std::optional<double> energy = real_of(record, "pulse_energy");
    const std::optional<int64_t> queued = int_of(record, "_queued_drafts");
    if (!energy || *energy < 0.0 || !queued || *queued < 0) return false;
    // Bounds the count before it sizes the reserve and the loop.
    if (*queued > MAX_MIGRATED_DRAFTS) return false;
    // Stays 1 when the record has no wave.
    int64_t source = 1;
    if (const Value* v = find(record, "wave")) {
        if (!v->is_int()) return false;
        source = v->as_int();
    }

    set(record, "version", B::SAVE_VERSION);
    // Old records knew only endless battles.
    set(record, "mode", battle_mode_name(BattleMode::endless));
    set(record, "campaign_stage", 1);
    set(record, "campaign_hard", false);
    set(record, "campaign_complete", false);
    set(record, "campaign_reward_stars", 0);
    set(record, "campaign_boss_spawned", false);
    set(record, "campaign_boss_defeated", false);
    set(record, "_campaign_boss_id", -1);
    set(record, "_boss_actions", 0);
    set(record, "_wave_spawn_times", Float32Array());

    set(record, "draft_required_count", 1);
    set(record, "draft_kind", draft_kind_name(DraftKind::regular));
    set(record, "draft_source_stage", static_cast<long long>(source));
    List queue;
    queue.reserve(static_cast<size_t>(*queued));
    const DraftContext regular{DraftKind::regular, 1, source};
    for (int64_t i = 0; i < *queued; ++i) queue.emplace_back(regular.to_dict());
    set(record, "_draft_queue", std::move(queue));
    // Energy was counted four times finer.
    set(record, "pulse_energy", *energy / 4.0);
    return true;
}

// Adds the spawn window a campaign battle runs with; other battles get the catalog's number. The
// streak and the last hit beat are checked although both are then reset, so a record with a
// negative streak is still refused.
bool SnapshotMigrations::migrate_v7(Dict& record) {
    if (record.empty()) return false;
    const std::optional<int64_t> streak = int_of(record, "pulse_streak");
    if (!streak || *streak < 0 || !int_of(record, "_rhythm_pulse_last_hit_beat")) return false;
    const Value* mode = find(record, "mode");
    const bool campaign = mode != nullptr && mode->is_text() &&
                          mode->as_text() == battle_mode_name(BattleMode::campaign);
    Value window = CampaignCatalog::SPAWN_SECONDS;
    if (campaign) {
        const Value* saved = find(record, "spawn_seconds");
        // Taken over whatever its type; normalize_spawn_window later demands a finite real above
        // zero that equals spawn_seconds.
        window = saved != nullptr ? *saved : Value(V7_CAMPAIGN_SPAWN_SECONDS);
    }
    set(record, "version", B::SAVE_VERSION);
    set(record, "campaign_spawn_seconds", std::move(window));
    set(record, "pulse_streak", 0);
    set(record, "_rhythm_pulse_last_hit_beat", -1);
    return true;
}

// Must run before normalize_saved_rhythm, which refuses a record whose _rotation_resume_beat is
// not an integer and leaves a -1 there alone.
void SnapshotMigrations::apply_defaults(Draft& draft) {
    const Dict& record = draft.record();
    if (!record.contains("_rotation_resume_beat")) set(draft.edit(), "_rotation_resume_beat", -1);
    if (!record.contains("wave_spawn_delay")) set(draft.edit(), "wave_spawn_delay", 0.0);
}

// Moves the index of the last core volley from the saved grid, of 4 or 8 steps a beat, to the
// quarter-beat grid. It must run before normalize_saved_rhythm, because it measures the old grid
// with the saved beat_seconds, which that method overwrites.
bool SnapshotMigrations::normalize_saved_core_cadence(Draft& draft) {
    const Dict& record = draft.record();
    const Value* saved_n = find(record, "core_charges_per_beat");
    // A record without the key is taken to have 8 steps a beat.
    int64_t n = 8;
    if (saved_n != nullptr) {
        if (!saved_n->is_int()) return false;
        n = saved_n->as_int();
    }
    if (n != 4 && n != 8) return false;
    const std::optional<double> elapsed = clock_of(record, "elapsed");
    const std::optional<double> offset = clock_of(record, "rhythm_offset");
    const std::optional<double> beat = real_of(record, "beat_seconds");
    if (!elapsed || !offset || !beat || *beat <= 0.0) return false;
    const double clock = *elapsed + *offset;
    if (!std::isfinite(clock) || clock < 0.0 || clock > B::MAX_CLOCK_SECONDS) return false;

    const std::optional<int64_t> old_current = grid_index(clock, *beat / static_cast<double>(n));
    if (!old_current) return false;
    const Value* saved = find(record, "_last_core_subdivision");
    if (saved != nullptr) {
        // The last volley can't lie in a step the clock has not reached; -1 is the lowest value
        // and stands before step 0.
        if (!saved->is_int() || saved->as_int() < -1 || saved->as_int() > *old_current)
            return false;
        // Already on a grid of 4 with a valid index, so there is nothing to write.
        if (n == 4 && saved_n != nullptr) return true;
    }

    const std::optional<int64_t> now = grid_index(clock, QUARTER);
    if (!now) return false;
    int64_t index = *now;
    // A volley due exactly now and not yet fired on the old grid still fires.
    const bool on_start = std::fabs(clock - static_cast<double>(*now) * QUARTER) <= EPS;
    // With both beat lengths at 0.5 s and n at 8, a clock of 1.0 is old step 16 and quarter 8. A
    // saved index of 15 means step 16 is still due, so 7 is stored and quarter 8 can fire; with 16
    // saved, 8 is stored. Once the clock is past the quarter's start, or when no index was saved,
    // the quarter counts as fired.
    if (on_start && saved != nullptr && saved->as_int() < *old_current) index -= 1;
    Dict& out = draft.edit();
    set(out, "core_charges_per_beat", B::CORE_CHARGES_PER_BEAT);
    set(out, "_last_core_subdivision", static_cast<long long>(index));
    return true;
}

// source_version is the version the record came with, since the migrations have by now written a
// newer one into it. For versions 1 to 4 the present window replaces whatever was there: the
// earlier steps have settled their wave_started_at, which must not be rescaled twice.
bool SnapshotMigrations::normalize_spawn_window(Draft& draft, int64_t source_version) {
    if (!draft.record().contains("spawn_seconds") || (source_version >= 1 && source_version <= 4)) {
        set(draft.edit(), "spawn_seconds",
            source_version == 5 ? V5_SPAWN_SECONDS : B::WAVE_SPAWN_SECONDS);
    }
    // Fetched after the edit so that it shows the window just set.
    const Dict& record = draft.record();
    const std::optional<double> spawn = real_of(record, "spawn_seconds");
    if (!spawn || *spawn <= 0.0) return false;
    const Value* mode = find(record, "mode");
    const bool campaign = mode != nullptr && mode->is_text() &&
                          mode->as_text() == battle_mode_name(BattleMode::campaign);
    double target = B::WAVE_SPAWN_SECONDS;
    if (campaign) {
        const Value* window = find(record, "campaign_spawn_seconds");
        // Compared exactly, because migrate_v7 copies one from the other; a difference means the
        // record contradicts itself.
        if (window == nullptr || !window->is_real() || window->as_real() != *spawn) return false;
        // A campaign wave keeps its own window and so returns at the next test.
        target = *spawn;
    }
    if (approx_equal(*spawn, target)) return true;

    // Say the saved window is 50 s, the present one 40, elapsed 100 and the start 75: 25 s have
    // passed, half the window, so the start moves to 80, which is half of 40 ago.
    const std::optional<double> elapsed = clock_of(record, "elapsed");
    const std::optional<double> started = clock_of(record, "wave_started_at");
    if (!elapsed || !started) return false;
    // The same share of the wave's schedule has passed.
    const double spawn_seconds = *spawn;
    Dict& out = draft.edit();
    set(out, "wave_started_at", *elapsed - (*elapsed - *started) * target / spawn_seconds);
    set(out, "spawn_seconds", target);
    return true;
}

// Carries a battle saved under another beat length over to the present one. The clock itself
// stays; beat numbers and the times tied to the next beat change. Checks and reads come before
// draft.edit(), so a refusal here leaves the draft as it was given.
bool SnapshotMigrations::normalize_saved_rhythm(Draft& draft) {
    const Dict& record = draft.record();
    const std::optional<double> old = real_of(record, "beat_seconds");
    if (!old || *old <= 0.0) return false;
    if (approx_equal(*old, BEAT)) return true;

    const std::optional<double> elapsed = clock_of(record, "elapsed");
    const std::optional<double> offset = clock_of(record, "rhythm_offset");
    const std::optional<double> expected = clock_of(record, "pulse_expected_beat");
    const Value* chain_active = find(record, "pulse_chain_active");
    const Value* beams = record.find("focus_beams");
    if (!elapsed || *elapsed < 0.0 || !offset || !expected || chain_active == nullptr ||
        !chain_active->is_bool() || !int_of(record, "_last_attack_beat") ||
        !int_of(record, "_pulse_last_beat") || !int_of(record, "_rotation_resume_beat") ||
        beams == nullptr || !beams->is_list()) {
        return false;
    }
    const double clock = *elapsed + *offset;
    if (clock < 0.0 || clock > B::MAX_CLOCK_SECONDS) return false;
    const std::optional<int64_t> old_beat = grid_index(clock, *old);
    const std::optional<int64_t> c = grid_index(clock, BEAT);
    const std::optional<int64_t> quarter = grid_index(clock, QUARTER);
    if (!old_beat || !c || !quarter) return false;
    // Seconds to the next beat on each grid. For an old beat of 0.6 s, a new one of 0.5 and a
    // clock of 10, the old beat is 16 and the new one 20, so d_old is 17 * 0.6 - 10 = 0.2 and
    // d_new is 21 * 0.5 - 10 = 0.5.
    const double d_old = static_cast<double>(*old_beat + 1) * *old - clock;
    const double d_new = static_cast<double>(*c + 1) * BEAT - clock;

    const std::optional<int64_t> tap_beat = int_of(record, "_rhythm_pulse_last_beat");
    const std::optional<int64_t> hit_beat = int_of(record, "_rhythm_pulse_last_hit_beat");
    const std::optional<int64_t> streak = int_of(record, "pulse_streak");
    if (!tap_beat || *tap_beat < -1 || !hit_beat || *hit_beat < -1 || !streak || *streak < 0) {
        return false;
    }

    // Check every beam before writing anything.
    for (const Value& v : *beams->list()) {
        const Dict* beam = v.dict();
        if (beam == nullptr) return false;
        const std::optional<double> ttl = clock_of(*beam, "ttl");
        const std::optional<double> duration = clock_of(*beam, "duration");
        if (!ttl || *ttl < 0.0 || !duration || *duration <= 0.0) return false;
        // A tiny old beat could push the scaled duration to infinity.
        if (!std::isfinite(*duration * BEAT / *old)) return false;
    }

    const bool chain_was_active = chain_active->as_bool();
    const int64_t resume = *int_of(record, "_rotation_resume_beat");
    Dict& out = draft.edit();
    set(out, "beat_seconds", BEAT);
    // The current beat counts as already fired.
    set(out, "_last_attack_beat", static_cast<long long>(*c));
    set(out, "_last_core_subdivision", static_cast<long long>(*quarter));
    // A -1, no tap so far, stays as it is.
    if (*tap_beat >= 0) {
        // No further tap counts on the beat nearest to the clock.
        set(out, "_rhythm_pulse_last_beat", static_cast<long long>(std::round(clock / BEAT)));
    }
    set(out, "_rhythm_pulse_last_hit_beat", -1);
    set(out, "pulse_streak", 0);
    // A pending resume moves to the next new beat, 21 in the example above.
    if (resume >= 0) set(out, "_rotation_resume_beat", static_cast<long long>(*c + 1));

    for (Value& v : *out.find("focus_beams")->list()) {
        Dict& beam = *v.dict();
        double ttl = *real_of(beam, "ttl");
        // When written back, duration is raised to ttl if need be, so a beam never has more time
        // left than its whole length.
        const double duration = *real_of(beam, "duration");
        // Strikes left on the old grid; the beam keeps exactly as many.
        const double h = std::max(0.0, std::ceil((ttl - d_old - EPS) / *old));
        // In the same example a ttl of 0.9 leaves strikes after 0.2 and 0.8 s, so h = ceil(0.7 /
        // 0.6) = 2. The new ttl is 0.5 + 1.25 * 0.5 = 1.125, which covers the strikes at 0.5 and
        // 1.0 but not the one at 1.5. The extra quarter beat keeps rounding from cutting off the
        // last strike.
        if (h > 0.0) {
            ttl = d_new + (h - 1.0 + 0.25) * BEAT;
        } else {
            // No strike was left, so the beam must end before the next beat; half of d_new caps
            // it.
            ttl = std::min(ttl * BEAT / *old, d_new * 0.5);
        }
        set(beam, "ttl", ttl);
        set(beam, "duration", std::max(ttl, duration * BEAT / *old));
    }
    // A running chain goes on with the next new beat as the expected one; without a chain both
    // keys keep their old values.
    if (chain_was_active) {
        set(out, "_pulse_last_beat", static_cast<long long>(*c));
        set(out, "pulse_expected_beat", static_cast<double>(*c + 1) * BEAT);
    }
    return true;
}

// A version equal to SAVE_VERSION skips the migrations but still gets the defaults and the three
// normalize steps. On false the draft may already hold some of the changes, so its record is not
// to be used.
bool SnapshotMigrations::prepare(Draft& draft) {
    const Value* v = draft.record().find("version");
    // A version that is not an integer is no version at all.
    if (v == nullptr || !v->is_int()) return false;
    const int64_t version = v->as_int();
    if (version < OLDEST_VERSION || version > B::SAVE_VERSION) return false;

    if (version < B::SAVE_VERSION) {
        Dict& record = draft.edit();
        bool ok = true;
        if (version == 1) {
            ok = migrate_v1(record);
        } else if (version == 2) {
            ok = migrate_v2(record);
        }
        // Asks the record, not the source: migrate_v2, migrate_v3 and migrate_v4 each write the
        // next version, so a version 2 record passes through 3, 4 and 5.
        const auto now = [&record]() { return int_of(record, "version").value_or(0); };
        if (ok && now() == 3) ok = migrate_v3(record);
        if (ok && now() == 4) ok = migrate_v4(record);
        // From here on the source version decides, because migrate_v5 writes SAVE_VERSION at once
        // and the record no longer tells which steps remain.
        if (ok && version <= 5) ok = migrate_v5(record);
        if (ok && version <= 6) ok = migrate_v6(record);
        if (ok && version <= 7) ok = migrate_v7(record);
        if (!ok) return false;
    }
    apply_defaults(draft);
    return normalize_saved_core_cadence(draft) && normalize_spawn_window(draft, version) &&
           normalize_saved_rhythm(draft);
}

// For callers with a plain record: a refusal becomes nothing, and source, being const, is only
// read.
std::optional<Dict> SnapshotMigrations::prepare(const Dict& source) {
    Draft draft(source);
    if (!prepare(draft)) return std::nullopt;
    return draft.record();
}

}  // namespace zivolo
