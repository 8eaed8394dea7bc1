/*
 * Turns a battle event into a keyed record and back, and also merges and compares events. The two
 * name tables and the enums must agree in order, because a parsed name's table index is cast
 * straight to its enum value. Saving, merging and comparing walk the extra keys in set order and
 * try the real, int, bool and text lookups until one gives a field. Reading checks the base keys
 * first, then passes each known extra through with(), which also records its place in the order.
 */
#include "core/battle/battle_event.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/battle/record_reader.hpp"

namespace zivolo {

// Entry i names enum value i, so "shot" at index 5 is BattleEventType::shot. A type added or moved
// in the enum needs the same change here, or parse_type() and type_name_of() give the wrong type
// without an error.
const std::array<std::string_view, BattleEvent::TYPE_COUNT> BattleEvent::TYPE_NAMES = {
    "wave",         "wave_complete", "campaign_victory",
    "draft",        "upgrade",       "shot",
    "core_shot",    "ricochet",      "homing",
    "mine",         "laser",         "chain",
    "field",        "focus",         "heal",
    "sonic",        "blade",         "combo",
    "stun",         "reflect",       "explosion",
    "hit",          "burst",         "boss",
    "enemy_dash",   "boss_warning",  "enemy_warning",
    "shield_hit",   "core_hit",      "boss_attack",
    "prism_shift",  "enemy_heal",    "boss_ram",
    "shield_drain", "enemy_rally",   "pulse_tap",
    "pulse_gain",   "pulse",
};

// Indexed by EventKey in the same way: "radius" is entry 14, as in the enum.
const std::array<std::string_view, BattleEvent::KEY_COUNT> BattleEvent::KEY_NAMES = {
    "kind",       "total",      "mode",           "stars",    "hard",        "projectile_id",
    "manual",     "projectile", "scheduled_time", "fan",      "reflected",   "half_width",
    "recipe",     "enemy_id",   "radius",         "tier",     "duration",    "angle",
    "half_angle", "count",      "damage",         "critical", "boss",        "kill",
    "name",       "ability",    "quality",        "repeat",   "energy",      "streak",
    "grade",      "multiplier", "base_gain",      "rhythm",   "clear_ready",
};

// The leading bytes hold the base keys, the key order and every extra of
// LEAD_KEYS (the key order is declared between the base keys and these).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(BattleEvent, critical) > offsetof(BattleEvent, value));
// scheduled_time is the last declared field of the LEAD_KEYS group, so its end bounds them all. A
// lead field declared after it would escape this check, and lead_only() could then be true for an
// event that reaches past LEAD_BYTES.
static_assert(offsetof(BattleEvent, scheduled_time) + sizeof(double) <= BattleEvent::LEAD_BYTES);
static_assert(offsetof(BattleEvent, projectile) < offsetof(BattleEvent, scheduled_time));
#pragma GCC diagnostic pop

namespace {

// Names to their place in a table, by a hash of a packed form: every key and
// type of every event of a restored queue is looked up here. Up to 16 bytes,
// the length with the first and the last eight bytes is the name itself, so
// no bytes are compared one by one.
template <size_t N>
class NameIndex {
public:
    // Keeps views of the names, not copies, so their characters must outlive the index; the tables
    // used here hold string literals. A name whose slot is taken moves to the next free one,
    // wrapping at the end.
    explicit NameIndex(const std::array<std::string_view, N>& names) {
        _slots.fill(-1);
        for (size_t i = 0; i < N; ++i) {
            _packed[i] = pack(names[i]);
            _names[i] = names[i];
            size_t at = slot_of(_packed[i]);
            while (_slots[at] >= 0) at = (at + 1) & (SLOTS - 1);
            _slots[at] = static_cast<int>(i);
        }
    }
    // The place of the name, -1 when it is not in the table.
    int find(std::string_view text) const {
        const Packed p = pack(text);
        // Probes in the same steps as the constructor, so the first empty slot proves the name is
        // absent. The loop ends because the table always has empty slots.
        for (size_t at = slot_of(p);; at = (at + 1) & (SLOTS - 1)) {
            const int i = _slots[at];
            if (i < 0) return -1;
            if (_packed[static_cast<size_t>(i)] == p) {
                // Above 16 bytes the middle is not in the packed form, so the whole text is
                // compared. A mismatch ends the search, so two table names that long must not
                // share length, first eight and last eight bytes.
                return text.size() <= 16 || _names[static_cast<size_t>(i)] == text ? i : -1;
            }
        }
    }

private:
    // For the 38 types, 4 * 38 = 152 rounds up to 256 slots. The power of two lets "& (SLOTS - 1)"
    // stand in for a remainder.
    static constexpr size_t SLOTS = std::bit_ceil(4 * N);  // at most a quarter full
    struct Packed {
        size_t size = 0;
        uint64_t head = 0;
        uint64_t tail = 0;
        friend bool operator==(const Packed&, const Packed&) = default;
    };
    // The slot comes from the upper half of the hash, since the low bits of a product depend only
    // on the low bits of its input, which is too few of the characters.
    static size_t slot_of(const Packed& p) {
        const uint64_t h = (p.head * 0x9e3779b97f4a7c15ull) ^ (p.tail * 0xc2b2ae3d27d4eb4full) ^
                           (p.size * 0x165667b19e3779f9ull);
        return static_cast<size_t>(h >> 32) & (SLOTS - 1);
    }
    // Whole-word loads, overlapping for names shorter than 16 bytes.
    static Packed pack(std::string_view t) {
        Packed p;
        p.size = t.size();
        const char* x = t.data();
        const size_t n = t.size();
        // "wave_complete" has 13 bytes, giving head "wave_com" and tail "complete", which overlap
        // by three. The size is kept too, so the overlap is known and no two names of up to 16
        // bytes pack alike. memcpy is used because the text may start at any alignment.
        if (n >= 8) {
            std::memcpy(&p.head, x, 8);
            std::memcpy(&p.tail, x + n - 8, 8);
        } else if (n >= 4) {
            // "laser" gives "lase" and "aser".
            uint32_t h = 0, l = 0;
            std::memcpy(&h, x, 4);
            std::memcpy(&l, x + n - 4, 4);
            p.head = h;
            p.tail = l;
        } else {
            // Too short for a four-byte load: "hit" becomes 0x686974 and the tail stays zero. An
            // empty name reads no bytes.
            for (size_t i = 0; i < n; ++i) p.head = p.head << 8 | static_cast<uint8_t>(x[i]);
        }
        return p;
    }
    std::array<Packed, N> _packed{};
    std::array<std::string_view, N> _names{};
    std::array<int, SLOTS> _slots{};
};

using event_fields::bool_field;
using event_fields::int_field;
using event_fields::real_field;

// Completes the three lookups of event_fields. Each EventKey must be found by exactly one of the
// four, since operator== uses the text field unchecked once the other three give null.
EventText* text_field(BattleEvent& e, EventKey key) {
    switch (key) {
        case EventKey::kind:
            return &e.kind;
        case EventKey::mode:
            return &e.mode;
        case EventKey::recipe:
            return &e.recipe;
        case EventKey::name:
            return &e.name;
        case EventKey::ability:
            return &e.ability;
        case EventKey::grade:
            return &e.grade;
        default:
            return nullptr;
    }
}

// The fields are only read through these; the casts never write.
const double* real_field(const BattleEvent& e, EventKey key) {
    // Dropping const selects the overload that takes a non-const event; without the cast this
    // function would call itself forever.
    return real_field(const_cast<BattleEvent&>(e), key);
}
const int64_t* int_field(const BattleEvent& e, EventKey key) {
    return int_field(const_cast<BattleEvent&>(e), key);
}
const bool* bool_field(const BattleEvent& e, EventKey key) {
    return bool_field(const_cast<BattleEvent&>(e), key);
}
const EventText* text_field(const BattleEvent& e, EventKey key) {
    return text_field(const_cast<BattleEvent&>(e), key);
}

}  // namespace

bool EventText::assign(std::string_view text) {
    if (text.size() > CAPACITY) return false;
    // Clears what a longer earlier text left behind. The text must not be a view of this same
    // object, as its bytes would be gone before the copy. A 31-byte text fills the array with no
    // closing zero, so reads go by _length.
    _bytes.fill('\0');
    for (size_t i = 0; i < text.size(); ++i) _bytes[i] = text[i];
    _length = static_cast<uint8_t>(text.size());
    return true;
}

BattleEvent& BattleEvent::with(EventKey key, std::string_view v) {
    EventText* field = text_field(*this, key);
    // The length is checked before _mark(), so a text that does not fit leaves an unset key unset
    // and a set key with its old text.
    if (field == nullptr || v.size() > EventText::CAPACITY) return *this;
    if (_mark(key)) field->assign(v);
    return *this;
}

// A shared key keeps its place in this event's order, and new ones go to the end: radius, damage
// merged with damage, kill gives radius, damage, kill. Base keys stay as they are, and new keys
// beyond MAX_EXTRAS are dropped.
BattleEvent& BattleEvent::merge_extras(const BattleEvent& other) {
    for (int i = 0; i < other._extra_count; ++i) {
        const EventKey key = other._order[static_cast<size_t>(i)];
        if (const double* r = real_field(other, key)) {
            with(key, *r);
        } else if (const int64_t* n = int_field(other, key)) {
            with(key, *n);
        } else if (const bool* b = bool_field(other, key)) {
            with(key, *b);
        } else if (const EventText* t = text_field(other, key)) {
            with(key, t->view());
        }
    }
    return *this;
}

std::string_view BattleEvent::type_name_of(BattleEventType type) {
    const size_t i = static_cast<size_t>(type);
    return i < TYPE_NAMES.size() ? TYPE_NAMES[i] : std::string_view();
}

std::optional<BattleEventType> BattleEvent::parse_type(std::string_view text) {
    static const NameIndex<TYPE_COUNT> index(TYPE_NAMES);
    const int i = index.find(text);
    if (i < 0) return std::nullopt;
    return static_cast<BattleEventType>(i);
}

std::string_view BattleEvent::key_name(EventKey key) {
    const size_t i = static_cast<size_t>(key);
    return i < KEY_NAMES.size() ? KEY_NAMES[i] : std::string_view();
}

std::optional<EventKey> BattleEvent::parse_key(std::string_view text) {
    static const NameIndex<KEY_COUNT> index(KEY_NAMES);
    const int i = index.find(text);
    if (i < 0) return std::nullopt;
    return static_cast<EventKey>(i);
}

// Found by asking the field lookups about a blank event, once, so the answer cannot drift from
// where with() stores a value. Text is what remains, also for a number outside the enum.
Value::Type BattleEvent::key_type(EventKey key) {
    static const std::array<Value::Type, KEY_COUNT> types = [] {
        std::array<Value::Type, KEY_COUNT> t{};
        BattleEvent probe;
        for (size_t i = 0; i < t.size(); ++i) {
            const EventKey k = static_cast<EventKey>(i);
            t[i] = real_field(probe, k)   ? Value::Type::Real
                   : int_field(probe, k)  ? Value::Type::Int
                   : bool_field(probe, k) ? Value::Type::Bool
                                          : Value::Type::Text;
        }
        return t;
    }();
    const size_t i = static_cast<size_t>(key);
    return i < types.size() ? types[i] : Value::Type::Text;
}

Dict BattleEvent::to_dict() const {
    Dict d;
    d.reserve(6 + _extra_count);
    // No key can come twice: _mark() lists an extra once, and no extra shares a name with a base
    // key.
    d.append_distinct("type", type_name());
    d.append_distinct("from", from);
    d.append_distinct("to", to);
    d.append_distinct("module", module);
    d.append_distinct("color", color);
    d.append_distinct("value", value);
    for (int i = 0; i < _extra_count; ++i) {
        const EventKey key = _order[static_cast<size_t>(i)];
        const std::string_view k = key_name(key);
        if (const double* r = real_field(*this, key)) {
            d.append_distinct(k, *r);
        } else if (const int64_t* n = int_field(*this, key)) {
            d.append_distinct(k, static_cast<long long>(*n));
        } else if (const bool* b = bool_field(*this, key)) {
            d.append_distinct(k, *b);
        } else if (const EventText* t = text_field(*this, key)) {
            d.append_distinct(k, t->view());
        }
    }
    return d;
}

std::optional<BattleEvent> BattleEvent::from_dict(const Dict& record) {
    BattleEvent e;
    if (!read(record, e)) return std::nullopt;
    return e;
}

// The event must come in blank, as extras already set would stay. Base keys are written only after
// all their checks pass; a failure after that comes from an extra that is not finite.
bool BattleEvent::read(const Dict& record, BattleEvent& e) {
    RecordReader r(record);
    const Value* type = r.find("type");
    const Value* from = r.find("from");
    const Value* to = r.find("to");
    const Value* module = r.find("module");
    const Value* color = r.find("color");
    const Value* value = r.find("value");
    if (!type || !from || !to || !module || !color || !value) return false;
    if (!type->is_text() || !from->is(Value::Type::Vec2) || !to->is(Value::Type::Vec2) ||
        !module->is_int() || !color->is_int() || !value->is_real()) {
        return false;
    }
    const std::optional<BattleEventType> t = parse_type(type->as_text());
    if (!t) return false;
    const Vec2 a = *from->get<Vec2>();
    const Vec2 b = *to->get<Vec2>();
    const double v = value->as_real();
    // A NaN would also make the event unequal to itself.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(v)) {
        return false;
    }
    const int64_t m = module->as_int();
    const int64_t c = color->as_int();
    // Checked before narrowing, where 2147483648 would turn into -2147483648.
    if (m < INT32_MIN || m > INT32_MAX || c < INT32_MIN || c > INT32_MAX) return false;

    e.type = *t;
    e.from = a;
    e.to = b;
    e.module = static_cast<int32_t>(m);
    e.color = static_cast<int32_t>(c);
    e.value = v;
    // Extras are set in the record's order, which restores the order operator== compares.
    for (const DictEntry& entry : record) {
        // The base keys were read above.
        const Value* at = &entry.value;
        // Matched by address, so the key text is not parsed for these entries.
        if (at == type || at == from || at == to || at == module || at == color || at == value) {
            continue;
        }
        if (!entry.key.is_text()) continue;
        const std::optional<EventKey> key = parse_key(entry.key.as_text());
        if (!key) continue;
        const Value& x = entry.value;
        switch (key_type(*key)) {
            case Value::Type::Real:
                // A wrong kind only skips this key, while a real that is not finite rejects the
                // whole record.
                if (!x.is_real()) break;
                if (!std::isfinite(x.as_real())) return false;
                e.with(*key, x.as_real());
                break;
            case Value::Type::Int:
                if (x.is_int()) e.with(*key, x.as_int());
                break;
            case Value::Type::Bool:
                if (x.is_bool()) e.with(*key, x.as_bool());
                break;
            default:
                // with() ignores a text above EventText::CAPACITY, so the event is still read,
                // without that key.
                if (x.is_text()) e.with(*key, std::string_view(x.as_text()));
                break;
        }
    }
    return true;
}

// Order counts: radius then damage differs from damage then radius, though _present is the same.
// Fields of unset keys are not compared, so leftover values there make no difference.
bool operator==(const BattleEvent& a, const BattleEvent& b) {
    if (a.type != b.type || !(a.from == b.from) || !(a.to == b.to) || a.module != b.module ||
        a.color != b.color || a.value != b.value || a._present != b._present ||
        a._extra_count != b._extra_count) {
        return false;
    }
    for (int i = 0; i < a._extra_count; ++i) {
        const EventKey key = a._order[static_cast<size_t>(i)];
        if (key != b._order[static_cast<size_t>(i)]) return false;
        if (const double* r = real_field(a, key)) {
            // Both events hold the same key at this point, and the lookup depends on the key
            // alone, so b's pointer is not null when a's is not.
            if (*r != *real_field(b, key)) return false;
        } else if (const int64_t* n = int_field(a, key)) {
            if (*n != *int_field(b, key)) return false;
        } else if (const bool* f = bool_field(a, key)) {
            if (*f != *bool_field(b, key)) return false;
        } else if (!(*text_field(a, key) == *text_field(b, key))) {
            return false;
        }
    }
    return true;
}

}  // namespace zivolo
