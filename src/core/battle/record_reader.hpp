#pragma once

// Reads typed keys out of a keyed record and remembers the first failure, so a
// record is taken whole or not at all: read every key, then ask ok().
//
// A required key fails when it is missing or of another type (an integer is
// never taken for a real, nor the reverse); reals and points must be finite.
// An optional key falls back when absent but still fails on a wrong type.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

class RecordReader {
public:
    explicit RecordReader(const Dict& record)
        : _record(record), _entries(record.begin()), _size(record.size()) {}

    bool ok() const { return _ok; }
    void fail() { _ok = false; }

    double real(std::string_view key);
    int64_t integer(std::string_view key);
    bool flag(std::string_view key);
    Vec2 point(std::string_view key);
    // The text, or "" on failure; it points into the record.
    std::string_view text(std::string_view key);
    // The packed array, or an empty one on failure.
    const Int32Array& ints(std::string_view key);
    const Float32Array& floats(std::string_view key);
    const Vec2Array& points(std::string_view key);

    double real_or(std::string_view key, double fallback);
    int64_t integer_or(std::string_view key, int64_t fallback);
    bool flag_or(std::string_view key, bool fallback);

    // The value under key, null when absent; a failure of nothing.
    const Value* find(std::string_view key) {
        if (_next < _size && _entries[_next].key.is_text(key)) return &_entries[_next++].value;
        return _find_elsewhere(key);
    }

private:
    // Out of order: the record's own look-up, then on from there.
    const Value* _find_elsewhere(std::string_view key);
    const Value* _find(std::string_view key, Value::Type type);
    // v when it has the type, else null and a failure.
    const Value* _typed(const Value* v, Value::Type type);
    // The finite real of v, else 0 and (for a value) a failure.
    double _real(const Value* v);

    const Dict& _record;
    const DictEntry* _entries;
    size_t _size;
    // Records the battle wrote list their keys in the order they are read
    // back, so the entry after the last one found is tried first.
    size_t _next = 0;
    bool _ok = true;
};

// The scalar reads are inline: a restored battle reads thousands of them.
inline const Value* RecordReader::_find(std::string_view key, Value::Type type) {
    return _typed(find(key), type);
}

inline const Value* RecordReader::_typed(const Value* v, Value::Type type) {
    if (v == nullptr || !v->is(type)) {
        _ok = false;
        return nullptr;
    }
    return v;
}

inline double RecordReader::_real(const Value* v) {
    if (v == nullptr) return 0.0;
    const double r = v->as_real();
    if (!std::isfinite(r)) {
        _ok = false;
        return 0.0;
    }
    return r;
}

inline double RecordReader::real(std::string_view key) {
    return _real(_find(key, Value::Type::Real));
}

inline int64_t RecordReader::integer(std::string_view key) {
    const Value* v = _find(key, Value::Type::Int);
    return v == nullptr ? 0 : v->as_int();
}

inline bool RecordReader::flag(std::string_view key) {
    const Value* v = _find(key, Value::Type::Bool);
    return v != nullptr && v->as_bool();
}

inline Vec2 RecordReader::point(std::string_view key) {
    const Value* v = _find(key, Value::Type::Vec2);
    if (v == nullptr) return {};
    const Vec2 p = *v->get<Vec2>();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        _ok = false;
        return {};
    }
    return p;
}

inline double RecordReader::real_or(std::string_view key, double fallback) {
    const Value* v = find(key);
    return v != nullptr ? _real(_typed(v, Value::Type::Real)) : fallback;
}

inline int64_t RecordReader::integer_or(std::string_view key, int64_t fallback) {
    const Value* v = find(key);
    if (v == nullptr) return fallback;
    v = _typed(v, Value::Type::Int);
    return v == nullptr ? 0 : v->as_int();
}

inline bool RecordReader::flag_or(std::string_view key, bool fallback) {
    const Value* v = find(key);
    if (v == nullptr) return fallback;
    v = _typed(v, Value::Type::Bool);
    return v != nullptr && v->as_bool();
}

}  // namespace zivolo
