#pragma once

// The keys of a saved battle and the value type each must hold: the six header
// keys, then the state keys in the order a restore assigns them. Restore
// checks a record against this table instead of taking a fresh snapshot.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

class SnapshotLayout {
public:
    struct Entry {
        std::string_view key;
        Value::Type type;
    };

    static constexpr size_t HEADER_COUNT = 6;
    static constexpr size_t STATE_COUNT = 122;

    static std::span<const Entry> header();
    static std::span<const Entry> state();
    // The names of state(), in the same order.
    static std::span<const std::string_view> state_names();
};

}  // namespace zivolo
