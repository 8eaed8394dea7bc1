// The rules a saved battle must pass before a restore changes anything: the
// record's shape, the range of every value, the campaign's schedule and the
// chains. They guarantee that the restored battle steps without an index, a
// count or a cross-reference going wrong.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/record_reader.hpp"
#include "core/battle/snapshot_layout.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/research_catalog.hpp"

namespace zivolo {

namespace {

using B = BattleSimulation;
// Slack for comparing times that were summed or stored as floats, where rounding may move a value
// slightly past its exact bound.
constexpr double EPS = B::RHYTHM_EPSILON;
// Enemy and chain group ids live in 32-bit columns, so no id may exceed this even though the
// record holds the counters as 64-bit integers.
constexpr int64_t MAX_ID = std::numeric_limits<int32_t>::max();
// Counters beyond 2^53 no longer count in reals, and a later increment could
// overflow; no run comes near.
constexpr int64_t MAX_COUNTER = int64_t{1} << 53;
// Points far outside any arena the battle accepts would lose every pixel in
// the 32-bit columns.
constexpr double MAX_COORDINATE = 16.0 * B::MAX_ARENA_EXTENT;
// The last beat index a valid clock reaches, with one beat to spare.
const int64_t MAX_BEAT = Rhythm::beat_index(B::MAX_CLOCK_SECONDS) + 1;

// Typed reads of a record whose types were already checked.
struct View {
    // Borrowed, so a View must not outlive the record it reads.
    const Dict& d;
    const Value& at(std::string_view k) const { return d.get(Key(k)); }
    int64_t i(std::string_view k) const { return at(k).as_int(); }
    double r(std::string_view k) const { return at(k).as_real(); }
    bool b(std::string_view k) const { return at(k).as_bool(); }
    const std::string& t(std::string_view k) const { return at(k).as_text(); }
    // This accessor and the ones below dereference the pointer without a test, so a key of another
    // type would be a null dereference. Build a View only over a record whose keys and types were
    // checked first.
    const List& list(std::string_view k) const { return *at(k).list(); }
    const Dict& dict(std::string_view k) const { return *at(k).dict(); }
    const Int32Array& ints(std::string_view k) const { return *at(k).get<Int32Array>(); }
    const Float32Array& floats(std::string_view k) const { return *at(k).get<Float32Array>(); }
    const Vec2Array& points(std::string_view k) const { return *at(k).get<Vec2Array>(); }
};

// The bound applies to the absolute value, so a coordinate may be negative. NaN and infinities are
// refused as well.
bool finite_coordinate(double v) {
    return std::isfinite(v) && std::fabs(v) <= MAX_COORDINATE;
}
bool finite_point(Vec2 p) {
    return finite_coordinate(p.x) && finite_coordinate(p.y);
}
bool finite_point(Vec2f p) {
    return finite_coordinate(p.x) && finite_coordinate(p.y);
}
// Accepts negative times too, since an offset may lie before zero; callers that need a time from
// zero up test that separately.
bool within_clock(double t) {
    return std::isfinite(t) && std::fabs(t) <= B::MAX_CLOCK_SECONDS;
}
// Both ends are included, so in_range(v, -1, n - 1) accepts the indices of n items plus -1.
bool in_range(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

// Every real and point of an item record is finite.
bool finite_values(const Dict& item) {
    // Looks only at reals and points directly in the record; integers, texts and arrays pass
    // through and are left to the item's own rule.
    for (const DictEntry& e : item) {
        if (const double* r = e.value.get<double>(); r != nullptr && !std::isfinite(*r)) {
            return false;
        }
        if (const Vec2* p = e.value.get<Vec2>(); p != nullptr && !finite_point(*p)) return false;
    }
    return true;
}

bool has(const Dict& d, std::string_view key, Value::Type type) {
    const Value* v = d.find(Key(key));
    return v != nullptr && v->is(type);
}

// The value under key when it has the type, else null; read in the order the
// battle writes the record, so each look-up is one comparison.
const Value* typed(RecordReader& r, std::string_view key, Value::Type type) {
    const Value* v = r.find(key);
    return v != nullptr && v->is(type) ? v : nullptr;
}

// Checks one queued event. The reads follow the order in which the record is written, and the
// reader moves on with each, so new fields belong at their written place. Whether "value" and the
// two points are finite was settled by valid_items before this runs.
bool valid_event(const Dict& e) {
    using T = Value::Type;
    RecordReader r(e);
    const Value* type = typed(r, "type", T::Text);
    if (type == nullptr || !typed(r, "from", T::Vec2) || !typed(r, "to", T::Vec2)) return false;
    const Value* module = typed(r, "module", T::Int);
    const Value* color = typed(r, "color", T::Int);
    if (module == nullptr || color == nullptr || !typed(r, "value", T::Real)) return false;
    // The queue holds only the battle's own event types.
    if (!BattleEvent::parse_type(type->as_text())) return false;
    // The record holds 64-bit integers, but these two must fit in 32 bits; a larger number would
    // change if it were narrowed.
    return in_range(module->as_int(), INT32_MIN, INT32_MAX) &&
           in_range(color->as_int(), INT32_MIN, INT32_MAX);
}

// Checks one projectile in two stages: first that each field is there with its type, read in
// written order, then that the values are in range. The second stage uses the pointers kept by the
// first, so no range test may move above the null test of its field.
bool valid_projectile(const Dict& p) {
    using T = Value::Type;
    RecordReader r(p);
    const Value* id = typed(r, "id", T::Int);
    const Value* kind_text = typed(r, "kind", T::Text);
    const Value* module = typed(r, "module", T::Int);
    if (!id || !kind_text || !module) return false;
    for (std::string_view k : {"position", "previous", "velocity"}) {
        if (!typed(r, k, T::Vec2)) return false;
    }
    const Value* target = typed(r, "target_id", T::Int);
    const Value* ttl = typed(r, "ttl", T::Real);
    const Value* damage = typed(r, "damage", T::Real);
    if (!target || !ttl || !damage || !typed(r, "radius", T::Real)) return false;
    const Value* bounces = typed(r, "bounces", T::Int);
    const Value* timer = typed(r, "timer", T::Real);
    const Value* hits = typed(r, "hit_ids", T::Int32Array);
    const Value* rank = typed(r, "rank", T::Int);
    const Value* pierces = typed(r, "pierces", T::Int);
    const Value* bounce_power = typed(r, "bounce_power", T::Real);
    if (!bounces || !timer || !hits || !rank || !pierces || !bounce_power) return false;
    // The one optional field: a record without it passes, but when present it must be a bool.
    if (const Value* secondary = r.find("secondary"); secondary && !secondary->is(T::Bool)) {
        return false;
    }
    const Value* generation = typed(r, "generation", T::Int);
    if (!generation || !typed(r, "split_done", T::Bool) || !typed(r, "payload_done", T::Bool)) {
        return false;
    }
    const Value* blast_radius = typed(r, "explosion_radius", T::Real);
    if (!blast_radius || !typed(r, "chain_triggered", T::Bool)) return false;
    // The hit list is capped here, so a record cannot bring in a longer one than the battle's own
    // limit.
    if (hits->get<Int32Array>()->size() > Projectile::MAX_HIT_IDS) return false;
    const std::optional<ProjectileKind> kind = parse_projectile_kind(kind_text->as_text());
    if (!kind) return false;
    const int64_t m = module->as_int();
    // A core charge belongs to no module and must carry -1, while the other kinds need a module
    // index from 0 to 11. So a core charge with module 3 is refused, and so is another kind with
    // module 12.
    if (*kind == ProjectileKind::core_charge ? m != -1 : !in_range(m, 0, 11)) return false;
    const double blast = blast_radius->as_real();
    // Written as "not within the limit" rather than "above the limit" because a comparison with
    // NaN is false, so this form refuses NaN too. The absolute value bounds negative amounts in
    // the same way.
    if (!(std::fabs(damage->as_real()) <= B::BODY_DAMAGE_LIMIT) ||
        !(std::fabs(bounce_power->as_real()) <= B::BOUNCE_POWER_LIMIT)) {
        return false;
    }
    return in_range(generation->as_int(), 0, 1) && blast >= 0.0 && blast <= 200.0 &&
           bounces->as_int() <= 8 && in_range(rank->as_int(), 1, 10) && pierces->as_int() <= 6 &&
           within_clock(ttl->as_real()) && within_clock(timer->as_real());
}

// Checks one focus beam, whose module must be the focus weapon itself. The three times are held
// within the clock's limit in either direction, so a negative remainder is no reason to refuse the
// beam.
bool valid_beam(const Dict& f) {
    using T = Value::Type;
    RecordReader r(f);
    if (!typed(r, "from", T::Vec2) || !typed(r, "to", T::Vec2)) return false;
    const Value* ttl = typed(r, "ttl", T::Real);
    const Value* duration = typed(r, "duration", T::Real);
    const Value* timer = typed(r, "timer", T::Real);
    if (!ttl || !duration || !timer || !typed(r, "damage", T::Real)) return false;
    // Fetched without a type test to keep the written order; its presence, type and value are
    // tested together in the return below.
    const Value* module = r.find("module");
    if (!typed(r, "target_id", T::Int) || !typed(r, "radius", T::Real)) return false;
    return module != nullptr && module->is_int() && module->as_int() == WeaponCatalog::FOCUS &&
           within_clock(ttl->as_real()) && within_clock(duration->as_real()) &&
           within_clock(timer->as_real());
}

// What play grows stays within the limits where it stops, so a battle that
// loads saves again however long it runs: counts, card levels, stored energy,
// and the permanent bonuses every damage is multiplied by.
bool within_play_limits(const View& s) {
    // Only the upper limits are tested in this loop and in the two after it. Lower bounds are set
    // by the callers' own rules, so a counter added here needs its minimum checked there.
    for (std::string_view k :
         {"kills", "bosses_killed", "battle_energy", "level", "wave", "_reward_count",
          "_queued_drafts", "pulse_streak", "_boss_actions"}) {
        if (s.i(k) > B::COUNTER_LIMIT) return false;
    }
    for (std::string_view k : {"core_damage_level", "core_crit_level", "core_pierce_level",
                               "core_ricochet_level", "pulse_damage_level"}) {
        if (s.i(k) > B::LEVEL_LIMIT) return false;
    }
    for (std::string_view k :
         {"damage_levels", "crit_levels", "pierce_levels", "ricochet_levels"}) {
        for (int32_t v : s.ints(k)) {
            if (v > B::LEVEL_LIMIT) return false;
        }
    }
    if (s.r("pulse_energy") > B::ENERGY_LIMIT) return false;
    const double m = s.r("_damage_multiplier");
    // Zero is accepted here, whereas the weapon multipliers below must also be at least 1, a bound
    // that _valid_snapshot tests before calling this.
    if (!(m >= 0.0 && m <= B::MULTIPLIER_LIMIT)) return false;
    for (float w : s.floats("_weapon_multipliers")) {
        if (w > B::MULTIPLIER_LIMIT) return false;
    }
    const double strength = s.r("_wave_strength");
    if (!(strength >= 0.0 && strength <= B::STRENGTH_LIMIT)) return false;
    for (float v : s.floats("_enemy_speeds")) {
        if (!(v >= 0.0f && v <= B::SPEED_LIMIT)) return false;
    }
    return true;
}

// A list of keyed records with finite values, each passing its own rule (each
// rule asks for an integer "module").
template <class Rule>
bool valid_items(const List& items, Rule rule) {
    for (const Value& v : items) {
        const Dict* d = v.dict();
        // The order matters: the null test guards the dereference, and the finite test comes
        // before the rule so the rule can compare reals without meeting NaN. An empty list passes.
        if (d == nullptr || !finite_values(*d) || !rule(*d)) return false;
    }
    return true;
}

// Texts of a list naming a value of the catalog, each at most once.
template <class Known>
bool distinct_texts(const List& items, Known known, std::unordered_set<std::string>* seen_out) {
    // Collected locally and moved out only on success, so a refused list leaves the caller's set
    // as it was. Callers that need no set pass null.
    std::unordered_set<std::string> seen;
    for (const Value& v : items) {
        // insert() reports false in its second member when the text is already there, which is how
        // a repeated entry is refused. The type test must come first, as as_text() is then read
        // from a known text.
        if (!v.is_text() || !known(v.as_text()) || !seen.insert(v.as_text()).second) return false;
    }
    if (seen_out != nullptr) *seen_out = std::move(seen);
    return true;
}

}  // namespace

// Decides whether data can be restored, reading it without changing the battle, and stops at the
// first broken rule. The stages build on each other: types first, then finite numbers, then column
// sizes, and only then the rules that index one column by another. A new rule must stand below the
// checks it relies on.
bool BattleSimulation::_valid_snapshot(const Dict& data) const {
    // Shape: every key with exactly its type. A battle's own record lists its
    // keys in the table's order, so each is first looked for where the last
    // one left off.
    std::array<const Value*, SnapshotLayout::STATE_COUNT> state_values{};
    RecordReader keys(data);
    for (const SnapshotLayout::Entry& e : SnapshotLayout::header()) {
        const Value* v = keys.find(e.key);
        if (v == nullptr || !v->is(e.type)) return false;
    }
    for (size_t k = 0; k < SnapshotLayout::STATE_COUNT; ++k) {
        const SnapshotLayout::Entry& e = SnapshotLayout::state()[k];
        const Value* v = keys.find(e.key);
        if (v == nullptr || !v->is(e.type)) return false;
        // Kept in table order so the value pass below needs no second look-up by key.
        state_values[k] = v;
    }
    const View s{data};
    // Can be read only now that the shape is known. A record of another version is refused
    // outright; nothing here converts it.
    if (s.i("version") != SAVE_VERSION) return false;

    // A sweep over the state by type, so later rules can assume finite reals and modest integers.
    // With each integer within 2^53 either way, sums of a few of them stay far below the 64-bit
    // limit. Integer arrays, texts, lists and point arrays fall to default and get their own rules
    // further down.
    for (size_t k = 0; k < SnapshotLayout::STATE_COUNT; ++k) {
        const SnapshotLayout::Entry& e = SnapshotLayout::state()[k];
        const Value& v = *state_values[k];
        switch (e.type) {
            case Value::Type::Real:
                if (!std::isfinite(v.as_real())) return false;
                break;
            case Value::Type::Int:
                if (!in_range(v.as_int(), -MAX_COUNTER, MAX_COUNTER)) return false;
                break;
            case Value::Type::Vec2:
                if (!finite_point(*v.get<Vec2>())) return false;
                break;
            case Value::Type::Float32Array:
                for (float f : *v.get<Float32Array>()) {
                    if (!std::isfinite(f)) return false;
                }
                break;
            default:
                break;
        }
    }
    for (const SnapshotLayout::Entry& e : SnapshotLayout::header()) {
        if (e.type == Value::Type::Real && !std::isfinite(s.r(e.key))) return false;
    }

    // The sweep above has no case for rectangles, so the four numbers are tested for being finite
    // here. Position is bounded in both directions; width and height need only an upper bound here
    // because the next test sets their minimum.
    const Rect2 a = *s.at("arena").get<Rect2>();
    if (!finite_coordinate(a.x) || !finite_coordinate(a.y) || !finite_coordinate(a.w) ||
        !finite_coordinate(a.h) || std::fabs(a.x) > MAX_ARENA_EXTENT ||
        std::fabs(a.y) > MAX_ARENA_EXTENT || a.w > MAX_ARENA_EXTENT || a.h > MAX_ARENA_EXTENT) {
        return false;
    }
    if (a.w < MIN_ARENA_WIDTH || a.h < MIN_ARENA_HEIGHT) return false;
    const Vec2 c = *s.at("center").get<Vec2>();
    // The centre is stored although it follows from the arena, so the two must agree: with x = 10
    // and w = 400, its x has to be about 210. The comparison is approximate to allow for rounding.
    if (!approx_equal(c, Vec2{a.x + a.w / 2.0, a.y + a.h / 2.0})) return false;

    // Values.
    if (s.r("health") < 0.0 || s.r("max_health") <= 0.0 || s.i("wave") < 1 ||
        s.i("wave_total") < 1 || !in_range(s.i("wave_kills"), 0, s.i("wave_total")) ||
        s.i("battle_energy") < 0) {
        return false;
    }
    const double elapsed_s = s.r("elapsed");
    const double offset_s = s.r("rhythm_offset");
    // Beats are counted on elapsed time plus offset. The offset may be negative as long as the sum
    // does not fall below zero by more than EPS: 5 seconds elapsed with an offset of -3 gives a
    // clock of 2 and passes.
    const double clock = elapsed_s + offset_s;
    if (s.r("core_shot_cooldown") < 0.0 || s.r("wave_started_at") > elapsed_s + EPS ||
        clock < -EPS) {
        return false;
    }
    // The clock must stay where the battle can still step and count beats.
    if (elapsed_s < 0.0 || !within_clock(elapsed_s) || !within_clock(offset_s) ||
        !within_clock(clock) || !within_clock(s.r("wave_started_at")) ||
        !within_clock(s.r("pulse_expected_beat")) || !within_clock(s.r("_aim_time")) ||
        !within_clock(s.r("_combo_mark_time"))) {
        return false;
    }
    // -1 lies one below the first beat and is the lowest index accepted. The upper end is fixed by
    // the longest clock, not by this record's own clock.
    for (std::string_view k :
         {"_last_attack_beat", "_rotation_resume_beat", "_rhythm_pulse_last_beat",
          "_rhythm_pulse_last_hit_beat", "_pulse_last_beat"}) {
        if (!in_range(s.i(k), -1, MAX_BEAT)) return false;
    }
    // Any other text counts as not campaign here. An unknown mode is not let through by that:
    // _valid_campaign_state parses the same text and refuses it.
    const bool campaign = s.t("mode") == battle_mode_name(BattleMode::campaign);
    const double delay = s.r("wave_spawn_delay");
    // An endless wave may wait up to two beats between spawns. A campaign wave must store exactly
    // 0, because its entries carry their own times in _wave_spawn_times.
    if (delay < 0.0 || delay > 2.0 * BEAT_INTERVAL + EPS || (campaign && delay != 0.0)) {
        return false;
    }
    if (s.i("_rotation_resume_beat") < -1) return false;
    if (s.r("pulse_energy") < 0.0 || s.i("core_ricochet_level") < 0) return false;

    const Int32Array& research = s.ints("research_levels");
    // The size test comes first because research[0] is read in the same condition. That first
    // level may not drop below 1, while the others may be 0.
    if (research.size() != static_cast<size_t>(RESEARCH_COUNT) || research[0] < 1) return false;
    for (int32_t v : research) {
        if (!in_range(v, 0, ResearchCatalog::MAX_LEVEL)) return false;
    }
    // Holds only the weapons it names, so an empty dictionary passes; each key must be an advanced
    // weapon and each level within that weapon group's cap.
    for (const DictEntry& e : s.dict("advanced_levels")) {
        if (!e.key.is_text() || !WeaponCatalog::is_advanced(e.key.as_text())) return false;
        if (!e.value.is_int() ||
            !in_range(e.value.as_int(), 0, WeaponCatalog::ADVANCED_MAX_LEVEL)) {
            return false;
        }
    }
    for (float v : s.floats("enemy_stun")) {
        if (v < 0.0f) return false;
    }
    const List& reflected = s.list("_reflected_hits");
    if (reflected.size() > static_cast<size_t>(MAX_ENEMIES)) return false;
    for (const Value& v : reflected) {
        const Dict* h = v.dict();
        // These records are not passed through valid_items, so presence, type and finiteness are
        // tested by hand before the damage is used.
        if (h == nullptr || !has(*h, "id", Value::Type::Int) ||
            !has(*h, "damage", Value::Type::Real)) {
            return false;
        }
        const double damage = h->get("damage").as_real();
        if (!std::isfinite(damage) || damage < 0.0) return false;
    }
    // The last quarter handled cannot lie ahead of the clock. A later one would claim quarters
    // that have not happened yet; -1 is the lowest value accepted.
    if (!in_range(s.i("_last_core_subdivision"), -1, Rhythm::quarter_index(clock))) return false;

    const Int32Array& levels = s.ints("module_levels");
    const Int32Array& slots = s.ints("module_slots");
    // Sizes must be settled before the slot loop below, which uses a module number from one array
    // as an index into another.
    if (levels.size() != static_cast<size_t>(MODULE_COUNT) ||
        s.ints("damage_levels").size() != static_cast<size_t>(MODULE_COUNT) ||
        s.ints("rate_levels").size() != static_cast<size_t>(MODULE_COUNT) ||
        s.floats("_module_cooldowns").size() != static_cast<size_t>(MODULE_COUNT) ||
        slots.size() != static_cast<size_t>(SLOT_COUNT)) {
        return false;
    }
    for (int32_t v : levels) {
        if (!in_range(v, 0, MAX_MODULE_LEVEL)) return false;
    }
    for (std::string_view k :
         {"damage_levels", "rate_levels", "crit_levels", "pierce_levels", "ricochet_levels"}) {
        const Int32Array& l = s.ints(k);
        if (l.size() != static_cast<size_t>(MODULE_COUNT)) return false;
        for (int32_t v : l) {
            if (v < 0) return false;
        }
    }
    // Tracks which modules already stand in a slot. A slot of -1 is empty and may repeat, but a
    // module may stand in one slot only and needs level 1 or more: slots starting 2, -1, 2 are
    // refused at the second 2.
    std::array<bool, MODULE_COUNT> placed{};
    for (int32_t m : slots) {
        if (!in_range(m, -1, MODULE_COUNT - 1)) return false;
        if (m < 0) continue;
        if (placed[static_cast<size_t>(m)] || levels[static_cast<size_t>(m)] < 1) return false;
        placed[static_cast<size_t>(m)] = true;
    }

    // The positions set the number of enemies, and every other enemy column must match it, since
    // one index reads the same enemy from all of them. _valid_chains relies on this and does not
    // test these sizes again.
    const size_t n = s.points("enemy_positions").size();
    if (n > static_cast<size_t>(MAX_ENEMIES)) return false;
    for (std::string_view k : {"enemy_hp", "enemy_max_hp", "enemy_radii", "enemy_phase",
                               "enemy_stun", "_enemy_speeds", "_enemy_cooldowns"}) {
        if (s.floats(k).size() != n) return false;
    }
    for (std::string_view k : {"enemy_kinds", "enemy_ids", "enemy_chain_ids", "enemy_chain_orders",
                               "enemy_leader_ids"}) {
        if (s.ints(k).size() != n) return false;
    }
    if (s.at("_enemy_quota").get<Bytes>()->size() != n) return false;
    // Point arrays are not covered by the sweep by type above, so each position is tested here.
    for (Vec2f p : s.points("enemy_positions")) {
        if (!finite_point(p)) return false;
    }
    for (int32_t k : s.ints("enemy_kinds")) {
        if (!in_range(k, 0, ENEMY_COUNT - 1)) return false;
    }
    // A body wider than any arena would push its enemy out of every one.
    for (float r : s.floats("enemy_radii")) {
        if (r < 0.0f || r > MAX_ARENA_EXTENT) return false;
    }
    // The wave's count covers its kills, its quota enemies alive and its
    // entries still to come, so kills never run past it.
    int64_t alive = 0;
    for (uint8_t q : *s.at("_enemy_quota").get<Bytes>()) alive += q == 1 ? 1 : 0;
    // The spawn index has not been checked against the queue yet, so it is clamped first and a
    // negative difference counts as 0 below. With a total of 10, 4 kills, 3 quota enemies alive
    // and 8 of 10 entries spawned, the sum is 4 + 3 + 2 = 9 and passes; with only 6 spawned it is
    // 11 and is refused.
    const int64_t to_come = static_cast<int64_t>(s.ints("_wave_queue").size()) -
                            std::clamp<int64_t>(s.i("_wave_spawn_index"), 0, MAX_COUNTER);
    if (s.i("wave_kills") + alive + std::max<int64_t>(0, to_come) > s.i("wave_total")) {
        return false;
    }
    // Ids already handed out, so a new spawn never repeats one.
    const int64_t next_id = s.i("_next_enemy_id");
    // The next id may be one past MAX_ID, which means the last 32-bit id has just been used. That
    // is why it is compared as a 64-bit number.
    if (!in_range(next_id, 1, MAX_ID + 1)) return false;
    for (int32_t id : s.ints("enemy_ids")) {
        if (id >= next_id) return false;
    }

    // Runs after the research levels were checked for size and range, which it reads without
    // testing again. It also decides whether the mode text is known at all.
    if (!_valid_campaign_state(data)) return false;

    const List& choices = s.list("pending_choices");
    if (choices.size() != 0 && choices.size() != 3 && choices.size() != 6) return false;
    if (s.list("projectiles").size() > static_cast<size_t>(MAX_PROJECTILES) ||
        s.list("focus_beams").size() > static_cast<size_t>(MAX_FOCUS_BEAMS) ||
        s.list("_events").size() > static_cast<size_t>(MAX_EVENTS) || s.i("_queued_drafts") < 0) {
        return false;
    }
    // A card is known when its upgrade info is not empty. The look-up goes through this battle,
    // hence the captured pointer.
    const auto card_known = [this](const std::string& id) { return !get_upgrade_info(id).empty(); };
    if (!distinct_texts(choices, card_known, nullptr)) return false;
    const auto recipe_known = [](const std::string& id) { return ComboCatalog::index_of(id) >= 0; };
    // Filled by the check of the unlocked recipes and then used as the catalog for the active
    // ones, so a combo can be active only if it is also unlocked. The two checks must stay in this
    // order.
    std::unordered_set<std::string> unlocked;
    if (!distinct_texts(s.list("unlocked_combos"), recipe_known, &unlocked)) return false;
    const auto unlocked_recipe = [&unlocked](const std::string& id) {
        return unlocked.count(id) > 0;
    };
    if (!distinct_texts(s.list("combos"), unlocked_recipe, nullptr)) return false;

    const int64_t queue_size = static_cast<int64_t>(s.ints("_wave_queue").size());
    if (s.floats("_combo_timers").size() != static_cast<size_t>(COMBO_COUNT) ||
        !in_range(s.i("_wave_spawn_index"), 0, queue_size) ||
        !in_range(s.i("_wave_reward_flags"), 0, campaign ? 20 : 1)) {
        return false;
    }
    if (s.r("_combo_mark_time") < 0.0 || !in_range(s.i("_combo_cannon_charges"), 0, 3))
        return false;
    if (s.r("pulse_quality") < 0.0 || s.r("pulse_quality") > 1.0 || s.i("pulse_streak") < 0 ||
        s.i("pulse_damage_level") < 0 || !in_range(s.i("pulse_radius_level"), 0, 10) ||
        s.r("pulse_last_damage") < 0.0 || s.r("pulse_last_radius") < 0.0) {
        return false;
    }

    // Must come after the enemy columns were found equal in length, because it walks the ids and
    // reads groups, places and leaders at the same index.
    if (!_valid_chains(data)) return false;

    const Float32Array& multipliers = s.floats("_weapon_multipliers");
    // One multiplier per research entry, not per module. A bonus can only raise damage, so
    // anything below 1 is refused; the upper limit follows in within_play_limits.
    if (multipliers.size() != static_cast<size_t>(RESEARCH_COUNT)) return false;
    for (float m : multipliers) {
        if (m < 1.0f) return false;
    }
    // A queued kind becomes an enemy's kind, so it must pass the same range as the kinds of the
    // living.
    for (int32_t k : s.ints("_wave_queue")) {
        if (!in_range(k, 0, ENEMY_COUNT - 1)) return false;
    }
    if (!in_range(s.i("core_mechanic_level"), 0, MAX_MODULE_LEVEL)) return false;
    for (std::string_view k : {"core_damage_level", "core_rate_level", "core_crit_level",
                               "core_pierce_level", "pulse_upgrade_level", "pulse_charge"}) {
        if (s.i(k) < 0) return false;
    }
    // A running chain needs at least one charge and a beat to wait for. When no chain is active,
    // both values are free within their own ranges.
    if (s.b("pulse_chain_active") &&
        (s.i("pulse_charge") < 1 || s.r("pulse_expected_beat") <= 0.0)) {
        return false;
    }
    // Texts the battle keeps as its own small vocabularies.
    if (!parse_wave_kind(s.t("wave_kind")) || !parse_pulse_grade(s.t("last_pulse_grade"))) {
        return false;
    }
    if (!in_range(s.i("_next_projectile_id"), 1, B::COUNTER_LIMIT)) return false;
    if (!within_play_limits(s)) return false;

    // The list lengths were capped above, so the work here is bounded. All three lists get the
    // same finite test before their own rule.
    return valid_items(s.list("projectiles"), valid_projectile) &&
           valid_items(s.list("focus_beams"), valid_beam) &&
           valid_items(s.list("_events"), valid_event);
}

// Checks mode, drafts and, for a campaign, the spawn schedule. It needs the types, the sweep for
// finite numbers and the research size already checked. Stage and window are tested in both modes;
// an endless battle then leaves early with its own short rule, so everything after that return is
// for campaigns only.
bool BattleSimulation::_valid_campaign_state(const Dict& data) {
    const View s{data};
    const std::optional<BattleMode> mode_value = parse_battle_mode(s.t("mode"));
    if (!mode_value || !in_range(s.i("campaign_stage"), 1, CampaignCatalog::STAGE_COUNT)) {
        return false;
    }
    const bool campaign = *mode_value == BattleMode::campaign;
    const double window = s.r("campaign_spawn_seconds");
    // An exact comparison is right here: both lengths are whole numbers that a double holds
    // without rounding.
    if (window != 150.0 && window != 300.0) return false;
    const Int32Array& research = s.ints("research_levels");
    if (!_research_has_draft_capacity(research, campaign)) return false;
    if (!in_range(s.i("campaign_reward_stars"), 0, 3) || s.i("_boss_actions") < 0 ||
        s.i("_campaign_boss_id") < -1) {
        return false;
    }

    const std::optional<DraftKind> kind = parse_draft_kind(s.t("draft_kind"));
    if (!kind) return false;
    // The count follows from the kind, so the stored one can only confirm it: 3 for a boss draft,
    // 1 for a regular one.
    const int64_t required = *kind == DraftKind::boss ? 3 : 1;
    // A draft's stage or wave, like the wave count itself, stays within the
    // counts' limit; a queued one becomes the open draft's once dealt.
    if (s.i("draft_required_count") != required ||
        !in_range(s.i("draft_source_stage"), 1, B::COUNTER_LIMIT)) {
        return false;
    }
    const size_t offered = s.list("pending_choices").size();
    // No cards means no draft is open. Otherwise the number dealt must fit the kind, 6 for a boss
    // draft and 3 for a regular one, so 6 cards under a regular draft are refused.
    if (offered != 0 && offered != (*kind == DraftKind::boss ? 6u : 3u)) return false;
    const List& queue = s.list("_draft_queue");
    // The count is stored beside the queue and must agree with it; each entry then passes the same
    // rules as the open draft.
    if (static_cast<int64_t>(queue.size()) != s.i("_queued_drafts")) return false;
    for (const Value& v : queue) {
        const Dict* d = v.dict();
        if (d == nullptr || !has(*d, "kind", Value::Type::Text) ||
            !has(*d, "required", Value::Type::Int) || !has(*d, "source_stage", Value::Type::Int)) {
            return false;
        }
        const std::optional<DraftKind> k = parse_draft_kind(d->get("kind").as_text());
        if (!k || d->get("required").as_int() != (*k == DraftKind::boss ? 3 : 1) ||
            !in_range(d->get("source_stage").as_int(), 1, B::COUNTER_LIMIT)) {
            return false;
        }
    }

    const Float32Array& times = s.floats("_wave_spawn_times");
    if (!campaign) {
        // An endless battle must carry no trace of a campaign: all flags down, no stars and no
        // spawn times.
        return !s.b("campaign_complete") && !s.b("campaign_boss_spawned") &&
               !s.b("campaign_boss_defeated") && s.i("campaign_reward_stars") == 0 && times.empty();
    }

    const Int32Array& plan = s.ints("_wave_queue");
    // In a campaign the wave number is the stage number. The plan has one time per entry and its
    // length is the wave's total, so times[i] always belongs to plan[i] below.
    if (s.i("wave") != s.i("campaign_stage") || times.size() != plan.size() ||
        static_cast<int64_t>(plan.size()) != s.i("wave_total")) {
        return false;
    }
    const int boss = CampaignCatalog::boss_kind(static_cast<int>(s.i("campaign_stage")));
    // The plan's size stands for "not found yet", as no entry has that index. In a plan of 5 with
    // the boss at 2, boss_at goes from 5 to 2; another boss at 4 then finds boss_at different from
    // 5 and the record is refused.
    size_t boss_at = plan.size();
    for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i] != boss) continue;
        if (boss_at != plan.size()) return false;
        boss_at = i;
    }
    // Refuses a plan without its boss, and keeps front(), back() and times[boss_at] below from
    // reading outside the list.
    if (boss_at == plan.size() || times.empty()) return false;
    for (size_t i = 0; i < times.size(); ++i) {
        const double t = times[i];
        if (!std::isfinite(t) || t < 0.0 || t > window + EPS) return false;
        // Times may not go backwards, but equal times are fine, so several enemies can enter
        // together.
        if (i > 0 && times[i] < times[i - 1]) return false;
    }
    // The schedule is pinned at three points: the first entry at 0, the last at the end of the
    // window and the boss at 55 percent of it. That puts the boss at 82.5 seconds in a window of
    // 150 and at 165 in one of 300.
    if (std::fabs(double{times.front()}) > EPS || std::fabs(times.back() - window) > EPS ||
        std::fabs(times[boss_at] - 0.55 * window) > EPS) {
        return false;
    }
    // A boss cannot have fallen before it entered.
    if (s.b("campaign_boss_defeated") && !s.b("campaign_boss_spawned")) return false;
    if (s.b("campaign_complete")) {
        // A finished stage has every kill, a fallen boss, no defeat and at least one star. Until
        // then the stars must be 0, so a reward never appears ahead of the win.
        return s.i("wave_kills") == s.i("wave_total") && s.b("campaign_boss_defeated") &&
               !s.b("game_over") && s.i("campaign_reward_stars") >= 1;
    }
    return s.i("campaign_reward_stars") == 0;
}

// Checks the enemy chains from both sides: the living enemies with their leaders, path histories
// and tails, and the groups still planned for the wave. Ids are indexed first because the leader,
// history and tail checks look enemies up by id. The enemy columns must already be equal in
// length.
bool BattleSimulation::_valid_chains(const Dict& data) {
    const View s{data};
    const Int32Array& plan = s.ints("_wave_queue");
    const Int32Array& plan_groups = s.ints("_wave_chain_ids");
    const Int32Array& plan_places = s.ints("_wave_chain_orders");
    const int64_t next_chain = s.i("_next_chain_id");
    // Group ids go into 32-bit columns.
    if (plan_groups.size() != plan.size() || plan_places.size() != plan.size() ||
        !in_range(next_chain, 1, MAX_ID)) {
        return false;
    }

    const Int32Array& ids = s.ints("enemy_ids");
    const Int32Array& groups = s.ints("enemy_chain_ids");
    const Int32Array& places = s.ints("enemy_chain_orders");
    const Int32Array& leaders = s.ints("enemy_leader_ids");
    const Dict& history = s.dict("_chain_history");
    const size_t n = ids.size();

    // Each id with its place, sorted by id: one block rather than a node per
    // enemy. Ids below 1 and repeated ids are refused.
    std::vector<std::pair<int32_t, size_t>> by_id(n);
    for (size_t i = 0; i < n; ++i) {
        if (ids[i] < 1) return false;
        by_id[i] = {ids[i], i};
    }
    std::sort(by_id.begin(), by_id.end());
    // After sorting, equal ids are neighbours, so one comparison with the previous entry finds any
    // repeat.
    for (size_t i = 1; i < n; ++i) {
        if (by_id[i].first == by_id[i - 1].first) return false;
    }
    // The place of an id in the table, or -1.
    const auto index_of = [&by_id](int32_t id) -> long {
        const auto it =
            std::lower_bound(by_id.begin(), by_id.end(), std::pair<int32_t, size_t>{id, 0});
        return it != by_id.end() && it->first == id ? static_cast<long>(it->second) : -1;
    };

    // Per live group: members by place (at most four) and the count.
    struct Group {
        // 0 marks a free place. This works for the living because ids below 1 were refused above.
        std::array<int32_t, 4> member_at{0, 0, 0, 0};
        int count = 0;
    };
    std::unordered_map<int32_t, Group> live;
    // First pass: an enemy without a group must have neither place nor leader, and a chained one
    // needs a path history and a place no other member holds. Leaders wait for a second pass,
    // since a leader may stand anywhere in the table and its own place must be checked first.
    for (size_t i = 0; i < n; ++i) {
        const int32_t g = groups[i];
        const int32_t o = places[i];
        const int32_t l = leaders[i];
        if (g < 0 || g >= next_chain) return false;
        if (g == 0) {
            if (o != -1 || l != -1) return false;
            continue;
        }
        if (!in_range(o, 0, 3) || !history.contains(Key(int64_t{ids[i]}))) return false;
        Group& group = live[g];
        if (group.member_at[static_cast<size_t>(o)] != 0) return false;
        group.member_at[static_cast<size_t>(o)] = ids[i];
        group.count += 1;
    }
    for (size_t i = 0; i < n; ++i) {
        if (groups[i] == 0) continue;
        const int32_t l = leaders[i];
        // Only the head, at place 0, may go without a leader.
        if (l == -1) {
            if (places[i] != 0) return false;
            continue;
        }
        const long found = index_of(l);
        if (found < 0) return false;
        const size_t j = static_cast<size_t>(found);
        // The leader must be in the same group exactly one place ahead, so place 2 follows place
        // 1. As places drop by one at each step, leaders cannot form a loop, and an enemy at place
        // 0 that names a leader is refused.
        if (groups[j] != groups[i] || places[j] != places[i] - 1) return false;
    }

    // The wave's plan: each planned group has 2 to 4 entries at places 0..size-1.
    std::unordered_map<int32_t, Group> planned;
    for (size_t e = 0; e < plan.size(); ++e) {
        const int32_t g = plan_groups[e];
        const int32_t o = plan_places[e];
        // Group 0 and place -1 must come together: an entry has both or neither.
        if (g < 0 || g >= next_chain || !in_range(o, -1, 3) || (g == 0) != (o == -1)) return false;
        if (g == 0) continue;
        Group& group = planned[g];
        if (group.member_at[static_cast<size_t>(o)] != 0) return false;
        // Planned entries have no enemy id yet, so 1 merely marks the place as taken.
        group.member_at[static_cast<size_t>(o)] = 1;
        group.count += 1;
    }
    for (const auto& [g, group] : planned) {
        if (group.count < 2) return false;
        // Places are distinct, so a gap shows up as an empty place below the count. Places 0 and 2
        // give a count of 2 with place 1 empty, and the group is refused.
        for (int k = 0; k < group.count; ++k) {
            if (group.member_at[static_cast<size_t>(k)] == 0) return false;
        }
    }

    for (const DictEntry& e : history) {
        // The range test stands before the cast, so a large key cannot wrap into the id of a
        // living enemy. A history whose enemy is gone is refused.
        if (!e.key.is_int() || !in_range(e.key.as_int(), 1, MAX_ID) ||
            index_of(static_cast<int32_t>(e.key.as_int())) < 0) {
            return false;
        }
        const Dict* h = e.value.dict();
        if (h == nullptr || !has(*h, "positions", Value::Type::Vec2Array) ||
            !has(*h, "times", Value::Type::Float32Array)) {
            return false;
        }
        const Vec2Array& points = *h->get("positions").get<Vec2Array>();
        const Float32Array& times = *h->get("times").get<Float32Array>();
        // Each point has its time, and a history holds at least one pair and no more than its
        // capacity.
        if (points.size() != times.size() || points.empty() ||
            points.size() > static_cast<size_t>(ChainHistory::CAPACITY)) {
            return false;
        }
        for (size_t k = 0; k < points.size(); ++k) {
            if (!finite_point(points[k]) || !std::isfinite(times[k]) ||
                (k > 0 && times[k] < times[k - 1])) {
                return false;
            }
        }
    }

    const Dict& tails = s.dict("_chain_tail_ids");
    // Equal sizes, together with a tail found for every live group below, leave no room for a tail
    // without a group.
    if (tails.size() != live.size()) return false;
    // Unlike a planned group, a live one may be down to a single member, but its places must still
    // run from 0 without a gap. The tail is the member at the last place: with ids 11, 12 and 15
    // at places 0 to 2, the count is 3 and the tail must be 15.
    for (const auto& [g, group] : live) {
        for (int k = 0; k < group.count; ++k) {
            if (group.member_at[static_cast<size_t>(k)] == 0) return false;
        }
        const Value* tail = tails.find(Key(int64_t{g}));
        if (tail == nullptr || !tail->is_int() ||
            tail->as_int() != group.member_at[static_cast<size_t>(group.count - 1)]) {
            return false;
        }
    }
    for (const DictEntry& e : tails) {
        if (!e.key.is_int() || !e.value.is_int()) return false;
        const auto found = live.find(
            static_cast<int32_t>(std::clamp<int64_t>(e.key.as_int(), INT32_MIN, INT32_MAX)));
        if (found == live.end() || !in_range(e.key.as_int(), 1, MAX_ID)) return false;
        const long member = index_of(
            static_cast<int32_t>(std::clamp<int64_t>(e.value.as_int(), INT32_MIN, INT32_MAX)));
        if (member < 0 || !in_range(e.value.as_int(), 1, MAX_ID) ||
            groups[static_cast<size_t>(member)] != e.key.as_int()) {
            // The group is compared with the full 64-bit key, so the tail is confirmed to belong
            // to the group it is stored under.
            return false;
        }
    }
    return true;
}

}  // namespace zivolo
