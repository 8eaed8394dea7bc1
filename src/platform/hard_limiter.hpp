#pragma once

// A look-ahead peak limiter for one stereo bus. The signal is delayed by the
// attack time, and the gain starts falling that long before a peak arrives, so
// no output sample ever goes above the ceiling and the gain moves without
// clicks. After a peak the gain recovers with the release time.

#include <array>
#include <cstdint>

namespace zivolo {

class HardLimiter {
public:
    struct Settings {
        double ceiling_db = -0.1;
        double pre_gain_db = 0.0;
        double release_seconds = 0.1;
    };

    static constexpr int MAX_LOOKAHEAD = 256;
    static constexpr double ATTACK_SECONDS = 0.0015;

    HardLimiter(const Settings& settings, int sample_rate);

    const Settings& settings() const { return _settings; }
    // Frames by which the limited signal trails its input.
    int latency_frames() const { return _lookahead; }

    // Limits interleaved stereo samples in place.
    void process(float* stereo, int frames);
    void reset();

private:
    Settings _settings;
    int _lookahead;
    double _ceiling;
    double _pre_gain;
    double _release_coefficient;

    // Delay line of the input, and of the smoothed gains for the attack ramp.
    std::array<float, 2 * (MAX_LOOKAHEAD + 1)> _delay{};
    std::array<double, MAX_LOOKAHEAD + 1> _gains{};
    // Sliding minimum of the required gains: a ring of (time, gain) pairs.
    std::array<double, MAX_LOOKAHEAD + 1> _min_gain{};
    std::array<int64_t, MAX_LOOKAHEAD + 1> _min_time{};
    int _min_head = 0;
    int _min_count = 0;
    int64_t _time = 0;
    int _cursor = 0;
    double _gain_sum = 0.0;
    double _release_gain = 1.0;
};

}  // namespace zivolo
