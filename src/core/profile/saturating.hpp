#pragma once

// 64-bit integer arithmetic that sticks at the ends of the range instead of
// wrapping. A profile or a run carried by a save may hold counters right up to
// their caps, and reward sums over such counters must stay ordered.

#include <cstdint>
#include <limits>

namespace zivolo {

struct Saturating {
    static constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    static constexpr int64_t MIN = std::numeric_limits<int64_t>::min();

    static int64_t add(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) return b > 0 ? MAX : MIN;
        return r;
    }
    static int64_t sub(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? MAX : MIN;
        return r;
    }
    static int64_t mul(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) return (a < 0) == (b < 0) ? MAX : MIN;
        return r;
    }
    // a + b, but never above cap (for a, b at or below cap).
    static int64_t add_capped(int64_t a, int64_t b, int64_t cap) {
        const int64_t r = add(a, b);
        return r > cap ? cap : r;
    }
};

}  // namespace zivolo
