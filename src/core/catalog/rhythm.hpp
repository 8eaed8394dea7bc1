#pragma once

// The beat grid that the battle, the music clock and the views share.
//
// Times are seconds of the rhythm clock. Every comparison of a time against the
// grid allows RHYTHM_EPSILON, so a time a rounding error short of a beat counts
// as on that beat.

#include <cmath>
#include <cstdint>
#include <string_view>

namespace zivolo {

class Rhythm {
public:
    // One beat of the track: 95 beats per minute, rounded to the microsecond.
    static constexpr double BEAT_SECONDS = 0.631578;
    static constexpr double BPM = 60.0 / BEAT_SECONDS;
    static constexpr double QUARTER_BEAT_SECONDS = BEAT_SECONDS / 4.0;
    // Largest tap error still graded "good", and graded "perfect".
    static constexpr double HIT_WINDOW_SECONDS = 0.1;
    static constexpr double PERFECT_WINDOW_SECONDS = 0.05;
    static constexpr double RHYTHM_EPSILON = 0.000001;
    // Enemies and the ring move during the first 40 % of each beat, at 2.5 times
    // real speed, so over a whole beat motion time gains exactly one beat.
    static constexpr double MOTION_SHARE = 0.4;
    static constexpr double MOTION_SPEED = 2.5;
    // Largest clock the grid is trusted with: about 31 years of play. Beyond it
    // a double no longer resolves the grid tolerance and beat counters leave
    // 32 bits; the battle refuses such times.
    static constexpr double MAX_CLOCK_SECONDS = 1e9;

    // Finite and within MAX_CLOCK_SECONDS of zero.
    static bool is_valid_clock(double t) {
        return std::isfinite(t) && std::fabs(t) <= MAX_CLOCK_SECONDS;
    }

    // Index of the beat a time lies on: floor(t / beat + 1e-6). Times outside
    // the valid clock saturate instead of overflowing; not-a-number gives 0.
    static int64_t beat_index(double t) {
        return _to_index(std::floor(t / BEAT_SECONDS + RHYTHM_EPSILON));
    }
    // Index of the quarter-beat a time lies on, with the same tolerance.
    static int64_t quarter_index(double t) {
        return _to_index(std::floor(t / QUARTER_BEAT_SECONDS + RHYTHM_EPSILON));
    }
    // The beat nearest to a tap; a tap exactly between two beats counts for
    // the later one.
    static int64_t nearest_beat(double t) { return _to_index(std::round(t / BEAT_SECONDS)); }
    // Distance of a tap from its nearest beat, in seconds.
    static double beat_error(double t) {
        return std::fabs(t - static_cast<double>(nearest_beat(t)) * BEAT_SECONDS);
    }
    // 1 on the beat, 0 halfway between two beats.
    static double tap_quality(double t) {
        const double q = 1.0 - beat_error(t) / (BEAT_SECONDS / 2.0);
        return q < 0.0 ? 0.0 : (q > 1.0 ? 1.0 : q);
    }
    // PulseGrade of a tap: "perfect", "good" or "normal".
    static std::string_view grade(double t) {
        const double e = beat_error(t);
        if (e <= PERFECT_WINDOW_SECONDS + RHYTHM_EPSILON) return "perfect";
        if (e <= HIT_WINDOW_SECONDS + RHYTHM_EPSILON) return "good";
        return "normal";
    }
    // Position within the beat in [0, 1), never negative.
    static double beat_phase(double t) {
        double r = std::fmod(t, BEAT_SECONDS);
        if (r < 0.0) r += BEAT_SECONDS;
        double p = r / BEAT_SECONDS;
        return p >= 1.0 ? 0.0 : p;
    }
    // Time of the first beat strictly after the beat that t lies on.
    static double next_beat_after(double t) {
        return static_cast<double>(beat_index(t) + 1) * BEAT_SECONDS;
    }
    // Beat-warped motion time M(t) of the rhythm clock.
    static double motion_time(double t) {
        const double b = BEAT_SECONDS;
        const double w = MOTION_SHARE * b;
        const double k = static_cast<double>(beat_index(t));
        double phase = t - k * b;
        if (phase < 0.0) phase = 0.0;
        if (phase > b) phase = b;
        return (k * w + std::fmin(phase, w)) * MOTION_SPEED;
    }
    // Motion time gained between two clock readings.
    static double motion_between(double before, double after) {
        return motion_time(after) - motion_time(before);
    }

private:
    static int64_t _to_index(double beats) {
        constexpr double LIMIT = 4.0e18;
        if (std::isnan(beats)) return 0;
        if (beats > LIMIT) return static_cast<int64_t>(LIMIT);
        if (beats < -LIMIT) return -static_cast<int64_t>(LIMIT);
        return static_cast<int64_t>(beats);
    }
};

}  // namespace zivolo
