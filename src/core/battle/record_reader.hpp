#pragma once

// Reads typed keys out of a keyed record and remembers the first failure, so a
// record is taken whole or not at all: read every key, then ask ok().
//
// A required key fails when it is missing or of another type (an integer is
// never taken for a real, nor the reverse); reals and points must be finite.
// An optional key falls back when absent but still fails on a wrong type.

#include <cstdint>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

class RecordReader {
public:
    explicit RecordReader(const Dict& record) : _record(record) {}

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

private:
    const Value* _find(std::string_view key, Value::Type type);

    const Dict& _record;
    bool _ok = true;
};

}  // namespace zivolo
