#include "core/battle/random_stream.hpp"

namespace zivolo {

uint64_t RandomStream::next_u64() {
    _state += 0x9E3779B97F4A7C15ull;
    uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double RandomStream::randf() {
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(next_u64() >> 11) * 0x1.0p-53;
}

double RandomStream::randf_range(double lo, double hi) {
    if (!(hi > lo)) return lo;
    const double r = lo + (hi - lo) * randf();
    return r < hi ? r : lo;
}

int64_t RandomStream::randi_range(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;
    if (span == 0) return static_cast<int64_t>(next_u64());  // the whole 64-bit range
    // Reject the top sliver that would favour small results.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1u) % span;
    uint64_t x = next_u64();
    while (x > limit) x = next_u64();
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + x % span);
}

}  // namespace zivolo
