/*
 * Finds record keys that are not next in line, and reads text and packed arrays. An array read
 * refers to the array inside the record or, on failure, to a shared empty one, so a result must
 * not outlive the record.
 */
#include "core/battle/record_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zivolo {

namespace {
// Static, since ints() returns a reference that must stay valid after the call.
const Int32Array NO_INTS;

const Float32Array NO_FLOATS;
const Vec2Array NO_POINTS;

}  // namespace

const Value* RecordReader::_find_elsewhere(std::string_view key) {
    const Value* v = _record.find(Key(key));
    if (v != nullptr) {
        // Matching by address gives the entry's index, so the next in-order read hits at once; an
        // absent key leaves the cursor where it was.
        for (size_t i = 0; i < _size; ++i) {
            if (&_entries[i].value == v) {
                _next = i + 1;
                break;
            }
        }
    }
    return v;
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
    // A single infinity or NaN refuses the whole array.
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

}  // namespace zivolo
