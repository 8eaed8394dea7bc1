#pragma once

// One thing that happened in a battle step, queued by the battle and read by the
// controller, the battlefield, the sound player and the boss plate.
//
// Every event has the base keys: its type, "from" and "to" points, "module"
// (the weapon, -1 the core, 12 the energy pulse, or the enemy kind for events an
// enemy raises), "color" (always equal to "module") and a real "value". The
// extra keys of its type are plain fields below; a field counts only when
// has(key) says it was set, and to_dict() writes exactly those keys, in the
// order they were set. The event holds no heap memory, so queueing one never
// allocates.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

// The 38 event types, named as their texts.
enum class BattleEventType : uint8_t {
    wave,
    wave_complete,
    campaign_victory,
    draft,
    upgrade,
    shot,
    core_shot,
    ricochet,
    homing,
    mine,
    laser,
    chain,
    field,
    focus,
    heal,
    sonic,
    blade,
    combo,
    stun,
    reflect,
    explosion,
    hit,
    burst,
    boss,
    enemy_dash,
    boss_warning,
    enemy_warning,
    shield_hit,
    core_hit,
    boss_attack,
    prism_shift,
    enemy_heal,
    boss_ram,
    shield_drain,
    enemy_rally,
    pulse_tap,
    pulse_gain,
    pulse,
};

// The extra keys that event types carry, named as their texts.
enum class EventKey : uint8_t {
    kind,            // text: WaveKind of a "wave"
    total,           // int
    mode,            // text: BattleMode
    stars,           // int
    hard,            // bool
    projectile_id,   // int
    manual,          // bool
    projectile,      // bool
    scheduled_time,  // real
    fan,             // bool
    reflected,       // bool
    half_width,      // real
    recipe,          // text: ComboId
    enemy_id,        // int
    radius,          // real
    tier,            // int
    duration,        // real
    angle,           // real
    half_angle,      // real
    count,           // int
    damage,          // real
    critical,        // bool
    boss,            // bool
    kill,            // bool
    name,            // text: boss name
    ability,         // text: BossAbility
    quality,         // real
    repeat,          // bool
    energy,          // real
    streak,          // int
    grade,           // text: PulseGrade
    multiplier,      // real
    base_gain,       // real
    rhythm,          // bool
    clear_ready,     // bool
};

// A short text held inside the event. Every text an event carries is a catalog
// name of a few dozen bytes at most; a longer one is not stored.
struct EventText {
    static constexpr size_t CAPACITY = 31;

    std::string_view view() const { return std::string_view(_bytes.data(), _length); }
    operator std::string_view() const { return view(); }
    bool empty() const { return _length == 0; }
    // False, and nothing changes, when the text is longer than CAPACITY.
    bool assign(std::string_view text);

    friend bool operator==(const EventText& a, const EventText& b) { return a.view() == b.view(); }
    friend bool operator==(const EventText& a, std::string_view b) { return a.view() == b; }

private:
    std::array<char, CAPACITY> _bytes{};
    uint8_t _length = 0;
};

struct BattleEvent {
    static constexpr int TYPE_COUNT = 38;
    static constexpr int KEY_COUNT = 35;
    // Most extra keys one event carries (the pulse release has eight).
    static constexpr int MAX_EXTRAS = 12;

    static const std::array<std::string_view, TYPE_COUNT> TYPE_NAMES;
    static const std::array<std::string_view, KEY_COUNT> KEY_NAMES;

    BattleEventType type = BattleEventType::hit;
    Vec2 from;
    Vec2 to;
    int32_t module = -1;
    int32_t color = -1;
    double value = 0.0;

private:
    // Which extra keys are set, and in what order.
    uint64_t _present = 0;
    std::array<EventKey, MAX_EXTRAS> _order{};
    uint8_t _extra_count = 0;

public:
    // Extra keys; see EventKey for which type carries which. The extras of
    // hits, bursts, explosions and launches come first: with the base keys
    // and the key order they fill the first LEAD_BYTES.
    bool critical = false, boss = false, kill = false;
    int64_t enemy_id = 0;
    double radius = 0.0, damage = 0.0;
    int64_t projectile_id = 0;
    bool manual = false, projectile = false;
    double scheduled_time = 0.0;
    EventText kind, mode, recipe, name, ability, grade;
    int64_t total = 0, stars = 0, tier = 0, count = 0, streak = 0;
    double half_width = 0.0, duration = 0.0, angle = 0.0, half_angle = 0.0, quality = 0.0,
           energy = 0.0, multiplier = 0.0, base_gain = 0.0;
    bool hard = false, fan = false, reflected = false, repeat = false, rhythm = false,
         clear_ready = false;

    static constexpr size_t LEAD_BYTES = 128;
    // The base keys but "value" fill the first BASE_BYTES with padding only.
    static constexpr size_t BASE_BYTES = 48;
    static constexpr uint64_t LEAD_KEYS = [] {
        uint64_t bits = 0;
        for (EventKey key : {EventKey::critical, EventKey::boss, EventKey::kill, EventKey::enemy_id,
                             EventKey::radius, EventKey::damage, EventKey::projectile_id,
                             EventKey::manual, EventKey::projectile, EventKey::scheduled_time}) {
            bits |= uint64_t{1} << static_cast<unsigned>(key);
        }
        return bits;
    }();
    // True when every extra key set lies in the first LEAD_BYTES.
    constexpr bool lead_only() const { return (_present & ~LEAD_KEYS) == 0; }

    // An event with its base keys and no extras; "color" follows "module".
    static BattleEvent make(BattleEventType type, Vec2 from, Vec2 to, int module, double value);
    // A blank event with these extra keys set, in this order, each to its
    // field's blank value: a mould for events of one type, whose extras are
    // then written straight into their fields.
    static constexpr BattleEvent shape(std::initializer_list<EventKey> keys);

    // Sets an extra key and returns the event, so extras chain after make().
    // A value of the wrong kind for the key (a text for "radius") is ignored;
    // an integer given for a real key is taken as a real.
    BattleEvent& with(EventKey key, double v);
    BattleEvent& with(EventKey key, int v) { return with(key, static_cast<int64_t>(v)); }
    BattleEvent& with(EventKey key, int64_t v);
    BattleEvent& with(EventKey key, bool v);
    BattleEvent& with(EventKey key, std::string_view v);
    BattleEvent& with(EventKey key, const char* v) { return with(key, std::string_view(v)); }

    // Copies every extra key of other into this event, in other's order; a key
    // both carry takes other's value.
    BattleEvent& merge_extras(const BattleEvent& other);

    constexpr bool has(EventKey key) const { return (_present >> static_cast<unsigned>(key)) & 1u; }
    // Extra keys in the order they were set.
    int extra_count() const { return _extra_count; }
    EventKey extra_at(int i) const { return _order[static_cast<size_t>(i)]; }

    std::string_view type_name() const { return type_name_of(type); }
    static std::string_view type_name_of(BattleEventType type);
    static std::optional<BattleEventType> parse_type(std::string_view text);
    static std::string_view key_name(EventKey key);
    static std::optional<EventKey> parse_key(std::string_view text);
    // The value type an extra key holds: Int, Real, Bool or Text.
    static Value::Type key_type(EventKey key);

    // {"type", "from", "to", "module", "color", "value", extras...}.
    Dict to_dict() const;
    // Reads a record written by to_dict. Nothing when a base key is missing or
    // of the wrong type, the type is unknown or a real is not finite. Unknown
    // extra keys, and known ones of the wrong type, are left out.
    static std::optional<BattleEvent> from_dict(const Dict& record);
    // The same into a blank event in place (a new slot of the queue); false,
    // with out left half-written, when from_dict would give nothing.
    static bool read(const Dict& record, BattleEvent& out);

    friend bool operator==(const BattleEvent& a, const BattleEvent& b);

private:
    constexpr bool _mark(EventKey key);
};

// Defined here so that an event built with constant keys, as every one in the
// step is, needs no search for its fields.

// The field an extra key of each value kind is kept in; null for a key of
// another kind.
namespace event_fields {

inline double* real_field(BattleEvent& e, EventKey key) {
    switch (key) {
        case EventKey::scheduled_time:
            return &e.scheduled_time;
        case EventKey::half_width:
            return &e.half_width;
        case EventKey::radius:
            return &e.radius;
        case EventKey::duration:
            return &e.duration;
        case EventKey::angle:
            return &e.angle;
        case EventKey::half_angle:
            return &e.half_angle;
        case EventKey::damage:
            return &e.damage;
        case EventKey::quality:
            return &e.quality;
        case EventKey::energy:
            return &e.energy;
        case EventKey::multiplier:
            return &e.multiplier;
        case EventKey::base_gain:
            return &e.base_gain;
        default:
            return nullptr;
    }
}

inline int64_t* int_field(BattleEvent& e, EventKey key) {
    switch (key) {
        case EventKey::total:
            return &e.total;
        case EventKey::stars:
            return &e.stars;
        case EventKey::projectile_id:
            return &e.projectile_id;
        case EventKey::enemy_id:
            return &e.enemy_id;
        case EventKey::tier:
            return &e.tier;
        case EventKey::count:
            return &e.count;
        case EventKey::streak:
            return &e.streak;
        default:
            return nullptr;
    }
}

inline bool* bool_field(BattleEvent& e, EventKey key) {
    switch (key) {
        case EventKey::hard:
            return &e.hard;
        case EventKey::manual:
            return &e.manual;
        case EventKey::projectile:
            return &e.projectile;
        case EventKey::fan:
            return &e.fan;
        case EventKey::reflected:
            return &e.reflected;
        case EventKey::critical:
            return &e.critical;
        case EventKey::boss:
            return &e.boss;
        case EventKey::kill:
            return &e.kill;
        case EventKey::repeat:
            return &e.repeat;
        case EventKey::rhythm:
            return &e.rhythm;
        case EventKey::clear_ready:
            return &e.clear_ready;
        default:
            return nullptr;
    }
}

}  // namespace event_fields

inline BattleEvent BattleEvent::make(BattleEventType type, Vec2 from, Vec2 to, int module,
                                     double value) {
    // One plain copy of a blank, rather than building each member.
    static const BattleEvent blank{};
    BattleEvent e = blank;
    e.type = type;
    e.from = from;
    e.to = to;
    e.module = module;
    e.color = module;
    e.value = value;
    return e;
}

constexpr BattleEvent BattleEvent::shape(std::initializer_list<EventKey> keys) {
    BattleEvent e;
    for (EventKey key : keys) e._mark(key);
    return e;
}

constexpr bool BattleEvent::_mark(EventKey key) {
    if (has(key)) return true;
    if (_extra_count >= MAX_EXTRAS) return false;
    _present |= uint64_t{1} << static_cast<unsigned>(key);
    _order[_extra_count++] = key;
    return true;
}

inline BattleEvent& BattleEvent::with(EventKey key, double v) {
    double* field = event_fields::real_field(*this, key);
    if (field != nullptr && _mark(key)) *field = v;
    return *this;
}

inline BattleEvent& BattleEvent::with(EventKey key, int64_t v) {
    if (int64_t* field = event_fields::int_field(*this, key)) {
        if (_mark(key)) *field = v;
        return *this;
    }
    return with(key, static_cast<double>(v));
}

inline BattleEvent& BattleEvent::with(EventKey key, bool v) {
    bool* field = event_fields::bool_field(*this, key);
    if (field != nullptr && _mark(key)) *field = v;
    return *this;
}

}  // namespace zivolo
