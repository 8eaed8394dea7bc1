#include "core/battle/battle_event.hpp"

#include <cmath>

namespace zivolo {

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

const std::array<std::string_view, BattleEvent::KEY_COUNT> BattleEvent::KEY_NAMES = {
    "kind",       "total",      "mode",           "stars",    "hard",        "projectile_id",
    "manual",     "projectile", "scheduled_time", "fan",      "reflected",   "half_width",
    "recipe",     "enemy_id",   "radius",         "tier",     "duration",    "angle",
    "half_angle", "count",      "damage",         "critical", "boss",        "kill",
    "name",       "ability",    "quality",        "repeat",   "energy",      "streak",
    "grade",      "multiplier", "base_gain",      "rhythm",   "clear_ready",
};

namespace {

using event_fields::bool_field;
using event_fields::int_field;
using event_fields::real_field;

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
    _bytes.fill('\0');
    for (size_t i = 0; i < text.size(); ++i) _bytes[i] = text[i];
    _length = static_cast<uint8_t>(text.size());
    return true;
}

BattleEvent& BattleEvent::with(EventKey key, std::string_view v) {
    EventText* field = text_field(*this, key);
    if (field == nullptr || v.size() > EventText::CAPACITY) return *this;
    if (_mark(key)) field->assign(v);
    return *this;
}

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
    for (size_t i = 0; i < TYPE_NAMES.size(); ++i) {
        if (TYPE_NAMES[i] == text) return static_cast<BattleEventType>(i);
    }
    return std::nullopt;
}

std::string_view BattleEvent::key_name(EventKey key) {
    const size_t i = static_cast<size_t>(key);
    return i < KEY_NAMES.size() ? KEY_NAMES[i] : std::string_view();
}

std::optional<EventKey> BattleEvent::parse_key(std::string_view text) {
    for (size_t i = 0; i < KEY_NAMES.size(); ++i) {
        if (KEY_NAMES[i] == text) return static_cast<EventKey>(i);
    }
    return std::nullopt;
}

Value::Type BattleEvent::key_type(EventKey key) {
    BattleEvent probe;
    if (real_field(probe, key)) return Value::Type::Real;
    if (int_field(probe, key)) return Value::Type::Int;
    if (bool_field(probe, key)) return Value::Type::Bool;
    return Value::Type::Text;
}

Dict BattleEvent::to_dict() const {
    Dict d;
    d.reserve(6 + _extra_count);
    d.set("type", type_name());
    d.set("from", from);
    d.set("to", to);
    d.set("module", module);
    d.set("color", color);
    d.set("value", value);
    for (int i = 0; i < _extra_count; ++i) {
        const EventKey key = _order[static_cast<size_t>(i)];
        const std::string_view k = key_name(key);
        if (const double* r = real_field(*this, key)) {
            d.set(k, *r);
        } else if (const int64_t* n = int_field(*this, key)) {
            d.set(k, static_cast<long long>(*n));
        } else if (const bool* b = bool_field(*this, key)) {
            d.set(k, *b);
        } else if (const EventText* t = text_field(*this, key)) {
            d.set(k, t->view());
        }
    }
    return d;
}

std::optional<BattleEvent> BattleEvent::from_dict(const Dict& record) {
    const Value* type = record.find("type");
    const Value* from = record.find("from");
    const Value* to = record.find("to");
    const Value* module = record.find("module");
    const Value* color = record.find("color");
    const Value* value = record.find("value");
    if (!type || !from || !to || !module || !color || !value) return std::nullopt;
    if (!type->is_text() || !from->is(Value::Type::Vec2) || !to->is(Value::Type::Vec2) ||
        !module->is_int() || !color->is_int() || !value->is_real()) {
        return std::nullopt;
    }
    const std::optional<BattleEventType> t = parse_type(type->as_text());
    if (!t) return std::nullopt;
    const Vec2 a = *from->get<Vec2>();
    const Vec2 b = *to->get<Vec2>();
    const double v = value->as_real();
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y) ||
        !std::isfinite(v)) {
        return std::nullopt;
    }
    const int64_t m = module->as_int();
    const int64_t c = color->as_int();
    if (m < INT32_MIN || m > INT32_MAX || c < INT32_MIN || c > INT32_MAX) return std::nullopt;

    BattleEvent e = make(*t, a, b, static_cast<int>(m), v);
    e.color = static_cast<int32_t>(c);
    for (const DictEntry& entry : record) {
        if (!entry.key.is_text()) continue;
        const std::optional<EventKey> key = parse_key(entry.key.as_text());
        if (!key) continue;
        const Value& x = entry.value;
        switch (key_type(*key)) {
            case Value::Type::Real:
                if (!x.is_real()) break;
                if (!std::isfinite(x.as_real())) return std::nullopt;
                e.with(*key, x.as_real());
                break;
            case Value::Type::Int:
                if (x.is_int()) e.with(*key, x.as_int());
                break;
            case Value::Type::Bool:
                if (x.is_bool()) e.with(*key, x.as_bool());
                break;
            default:
                if (x.is_text()) e.with(*key, std::string_view(x.as_text()));
                break;
        }
    }
    return e;
}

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
