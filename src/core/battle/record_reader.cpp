#include "core/battle/record_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zivolo {

namespace {
const Int32Array NO_INTS;

const Float32Array NO_FLOATS;
const Vec2Array NO_POINTS;

}  // namespace

const Value* RecordReader::_find_elsewhere(std::string_view key) {
    const Value* v = _record.find(Key(key));
    if (v != nullptr) {
        for (size_t i = 0; i < _size; ++i) {
            if (&_entries[i].value == v) {
                _next = i + 1;
                break;
            }
        }
    }
    return v;
}

const Value* RecordReader::_find(std::string_view key, Value::Type type) {
    return _typed(find(key), type);
}

const Value* RecordReader::_typed(const Value* v, Value::Type type) {
    if (v == nullptr || !v->is(type)) {
        _ok = false;
        return nullptr;
    }
    return v;
}

double RecordReader::_real(const Value* v) {
    if (v == nullptr) return 0.0;
    const double r = v->as_real();
    if (!std::isfinite(r)) {
        _ok = false;
        return 0.0;
    }
    return r;
}

double RecordReader::real(std::string_view key) {
    return _real(_find(key, Value::Type::Real));
}

int64_t RecordReader::integer(std::string_view key) {
    const Value* v = _find(key, Value::Type::Int);
    return v == nullptr ? 0 : v->as_int();
}

bool RecordReader::flag(std::string_view key) {
    const Value* v = _find(key, Value::Type::Bool);
    return v != nullptr && v->as_bool();
}

Vec2 RecordReader::point(std::string_view key) {
    const Value* v = _find(key, Value::Type::Vec2);
    if (v == nullptr) return {};
    const Vec2 p = *v->get<Vec2>();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        _ok = false;
        return {};
    }
    return p;
}

std::string_view RecordReader::text(std::string_view key) {
    const Value* v = _find(key, Value::Type::Text);
    return v == nullptr ? std::string_view() : std::string_view(v->as_text());
}

const Int32Array& RecordReader::ints(std::string_view key) {
    const Value* v = _find(key, Value::Type::Int32Array);
    return v == nullptr ? NO_INTS : *v->get<Int32Array>();
}

const Float32Array& RecordReader::floats(std::string_view key) {
    const Value* v = _find(key, Value::Type::Float32Array);
    if (v == nullptr) return NO_FLOATS;
    for (float f : *v->get<Float32Array>()) {
        if (!std::isfinite(f)) {
            _ok = false;
            return NO_FLOATS;
        }
    }
    return *v->get<Float32Array>();
}

const Vec2Array& RecordReader::points(std::string_view key) {
    const Value* v = _find(key, Value::Type::Vec2Array);
    if (v == nullptr) return NO_POINTS;
    for (const Vec2f& p : *v->get<Vec2Array>()) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            _ok = false;
            return NO_POINTS;
        }
    }
    return *v->get<Vec2Array>();
}

double RecordReader::real_or(std::string_view key, double fallback) {
    const Value* v = find(key);
    return v != nullptr ? _real(_typed(v, Value::Type::Real)) : fallback;
}

int64_t RecordReader::integer_or(std::string_view key, int64_t fallback) {
    const Value* v = find(key);
    if (v == nullptr) return fallback;
    v = _typed(v, Value::Type::Int);
    return v == nullptr ? 0 : v->as_int();
}

bool RecordReader::flag_or(std::string_view key, bool fallback) {
    const Value* v = find(key);
    if (v == nullptr) return fallback;
    v = _typed(v, Value::Type::Bool);
    return v != nullptr && v->as_bool();
}

}  // namespace zivolo
