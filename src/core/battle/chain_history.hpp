#pragma once

// Where a chained enemy has been lately: up to eight samples of its position,
// oldest first, so the members behind it can follow its path with a delay.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/value.hpp"

namespace zivolo {

struct ChainHistory {
    static constexpr int CAPACITY = 8;

    std::array<Vec2f, CAPACITY> positions{};
    std::array<float, CAPACITY> times{};
    int count = 0;

    bool empty() const { return count == 0; }
    void clear() { *this = ChainHistory(); }
    // Appends a sample, dropping the oldest when all eight are taken.
    void push(Vec2f position, float time) {
        if (count == CAPACITY) {
            for (int i = 1; i < CAPACITY; ++i) {
                positions[i - 1] = positions[i];
                times[i - 1] = times[i];
            }
            --count;
        }
        positions[count] = position;
        times[count] = time;
        ++count;
    }

    // {"positions": packed points, "times": packed 32-bit reals}.
    Dict to_dict() const;
    // Nothing unless both arrays are present, of equal length 1..8, finite,
    // with times never decreasing.
    static std::optional<ChainHistory> from_dict(const Dict& record);

    friend bool operator==(const ChainHistory& a, const ChainHistory& b) {
        if (a.count != b.count) return false;
        for (int i = 0; i < a.count; ++i) {
            if (!(a.positions[i] == b.positions[i]) || a.times[i] != b.times[i]) return false;
        }
        return true;
    }
};

}  // namespace zivolo
