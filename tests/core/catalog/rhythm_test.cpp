/*
 * Checks the clock arithmetic that ties game time to the beat of the music: counting beats, the
 * phase inside a beat, the next beat, the stop-and-go motion time and the grading of taps. Times
 * are written as multiples of the beat length, so most expected values follow the tempo if it
 * changes. A small tolerance counts a time just below a beat as on it, and the counters, the next
 * beat and the motion time must agree on that. The last test feeds in times too large for the
 * counters.
 */
#include "core/catalog/rhythm.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zivolo {
namespace {

constexpr double B = Rhythm::BEAT_SECONDS;

TEST(Rhythm, Constants) {
    // A quarter beat of 0.1578945 s makes a beat of 0.631578 s, and 60 / 0.631578 is about
    // 95.00014.
    EXPECT_NEAR(Rhythm::BPM, 95.00014, 0.000005);
    EXPECT_DOUBLE_EQ(Rhythm::QUARTER_BEAT_SECONDS, 0.1578945);
}

TEST(Rhythm, BeatIndexAllowsTheGridTolerance) {
    struct Case {
        const char* name;
        double t;
        int64_t beat;
    };
    // An error of 1e-7 s below a beat counts as reaching it, while 1e-4 s does not. Negative times
    // round down, so -0.01 lies in beat -1 and not in beat 0.
    const Case cases[] = {
        {"start", 0.0, 0},
        {"inside first beat", 0.5, 0},
        {"on beat 1", B, 1},
        {"rounding error below beat 1", B - 1e-7, 1},
        {"clearly before beat 1", B - 1e-4, 0},
        {"on beat 5", 5 * B, 5},
        {"just before start", -0.01, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rhythm::beat_index(c.t), c.beat) << c.name;
    }
}

TEST(Rhythm, BeatPhaseStaysInUnitRange) {
    struct Case {
        const char* name;
        double t;
        double phase;
    };
    const Case cases[] = {
        {"start", 0.0, 0.0},
        {"quarter", B / 4, 0.25},
        {"half of beat 3", 3.5 * B, 0.5},
        {"negative time wraps", -B / 4, 0.75},
    };
    for (const Case& c : cases) {
        const double p = Rhythm::beat_phase(c.t);
        EXPECT_NEAR(p, c.phase, 1e-9) << c.name;
        EXPECT_GE(p, 0.0) << c.name;
        // The upper bound is strict: a full beat has to wrap to phase 0 of the next one.
        EXPECT_LT(p, 1.0) << c.name;
    }
}

TEST(Rhythm, NextBeatIsStrictlyAfterTheCurrentBeat) {
    EXPECT_DOUBLE_EQ(Rhythm::next_beat_after(0.0), B);
    EXPECT_DOUBLE_EQ(Rhythm::next_beat_after(0.3), B);
    EXPECT_DOUBLE_EQ(Rhythm::next_beat_after(B), 2 * B);
    // This time already counts as beat 1, so the answer is beat 2. Returning B would name the
    // current beat again.
    EXPECT_DOUBLE_EQ(Rhythm::next_beat_after(B - 1e-8), 2 * B);
}

TEST(Rhythm, MotionTimeRunsFastEarlyInTheBeatThenStands) {
    struct Case {
        const char* name;
        double t;
        double motion;
    };
    // Motion runs at 2.5 times the clock for the first 0.4 of a beat and then stands, so each beat
    // still advances by exactly one beat. For 3.2 s, five beats take 3.15789 s, and the remaining
    // 0.04211 s count as 0.10528 s.
    const Case cases[] = {
        {"start", 0.0, 0.0},
        {"a tenth into the beat", 0.1 * B, 0.25 * B},
        {"end of the moving share", 0.4 * B, B},
        {"standing share", 0.7 * B, B},
        {"a rounding error before beat 1", B - 1e-7, B},
        {"beat 1", B, B},
        {"half of beat 1", 1.5 * B, 2 * B},
        {"beat 10", 10 * B, 10 * B},
        {"3.2 s", 3.2, 5 * B + std::fmin(3.2 - 5 * B, 0.4 * B) * 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Rhythm::motion_time(c.t), c.motion, 1e-9) << c.name;
    }
    // Motion stands at 0.5 B at the first time and at B at the second, so the difference is 0.5 B.
    EXPECT_NEAR(Rhythm::motion_between(0.2 * B, 0.6 * B), 0.5 * B, 1e-9);
}

TEST(Rhythm, TapGrades) {
    struct Case {
        const char* name;
        double t;
        int64_t beat;
        double quality;
        std::string_view grade;
    };
    // Quality falls evenly from 1 on the beat to 0 half a beat away: 0.05 s off gives 1 - 0.05 /
    // 0.315789, about 0.84. The grade depends on the distance in seconds, early or late alike.
    const Case cases[] = {
        {"on beat 4", 4 * B, 4, 1.0, "perfect"},
        {"0.05 s late", 4 * B + 0.05, 4, 1.0 - 0.05 / (B / 2), "perfect"},
        {"0.05 s early", 4 * B - 0.05, 4, 1.0 - 0.05 / (B / 2), "perfect"},
        {"0.06 s late", 4 * B + 0.06, 4, 1.0 - 0.06 / (B / 2), "good"},
        {"0.1 s early", 4 * B - 0.1, 4, 1.0 - 0.1 / (B / 2), "good"},
        {"0.11 s late", 4 * B + 0.11, 4, 1.0 - 0.11 / (B / 2), "normal"},
        {"halfway counts for the later beat", 4.5 * B, 5, 0.0, "normal"},
        {"before the first beat", -0.02, 0, 1.0 - 0.02 / (B / 2), "perfect"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rhythm::nearest_beat(c.t), c.beat) << c.name;
        EXPECT_NEAR(Rhythm::tap_quality(c.t), c.quality, 1e-9) << c.name;
        EXPECT_EQ(Rhythm::grade(c.t), c.grade) << c.name;
    }
}

TEST(Rhythm, HugeTimesNeverOverflowTheBeatCounters) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double t;
        bool valid;
    };
    const Case cases[] = {
        {"zero", 0.0, true},           {"a long session", 1e6, true},
        {"the limit", 1e9, true},      {"past the limit", 1.0001e9, false},
        {"1e300", 1e300, false},       {"-1e300", -1e300, false},
        {"infinite", INFINITY, false}, {"not a number", nan, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rhythm::is_valid_clock(c.t), c.valid) << c.name;
        // Must neither trap under the sanitizers nor wrap around.
        const int64_t b = Rhythm::beat_index(c.t);
        // NaN fails both sign tests, so its beat index is checked on its own after the loop.
        if (c.t > 0) {
            EXPECT_GE(b, 0) << c.name;
        }
        if (c.t < 0) {
            EXPECT_LE(b, 0) << c.name;
        }
        (void)Rhythm::quarter_index(c.t);
        (void)Rhythm::nearest_beat(c.t);
    }
    EXPECT_EQ(Rhythm::beat_index(nan), 0);
}

}  // namespace
}  // namespace zivolo
