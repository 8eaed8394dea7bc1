#pragma once

// The battle's one seeded random stream. Seed and state are each one 64-bit
// integer, so a saved battle puts the stream back exactly and a replayed wave
// draws what the live one drew. Setting the seed restarts the stream.
//
// The generator is splitmix64: the state advances by a fixed odd constant and
// every output is a mix of the new state.

#include <cstdint>

namespace zivolo {

class RandomStream {
public:
    explicit RandomStream(int64_t seed = 0) { set_seed(seed); }

    // Restarts the stream from its beginning for this seed.
    void set_seed(int64_t seed) {
        _seed = seed;
        _state = static_cast<uint64_t>(seed);
    }
    int64_t seed() const { return _seed; }
    // The position in the stream; set_state continues from a saved one.
    int64_t state() const { return static_cast<int64_t>(_state); }
    void set_state(int64_t state) { _state = static_cast<uint64_t>(state); }

    uint64_t next_u64();
    // Uniform real in [0, 1).
    double randf();
    // Uniform real in [lo, hi); lo when hi <= lo.
    double randf_range(double lo, double hi);
    // Uniform integer in [lo, hi], both included; lo when hi <= lo. Unbiased.
    int64_t randi_range(int64_t lo, int64_t hi);

    friend bool operator==(const RandomStream&, const RandomStream&) = default;

private:
    int64_t _seed = 0;
    uint64_t _state = 0;
};

}  // namespace zivolo
