/*
 * Drives Haptics with a fake clock and a recording vibrator, so a request is judged by the pulses
 * that reached the motor. Tables of cases cover how a kind and a strength turn into duration and
 * amplitude, and how close two vibrations may come. The last test covers the platform name, the
 * enabled flag and a null motor.
 */
#include "audio/haptics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/recording_vibrator.hpp"

namespace zivolo {
namespace {

// The gain rows fit 14 + 10 * strength ms and 0.18 + 0.24 * strength: at 0.25 that is 16.5,
// rounded to 17 ms, and 0.24.
TEST(HapticsTest, KindsGiveTheirDurationAndAmplitude) {
    struct Case {
        const char* name;
        const char* kind;
        double strength;
        int duration_ms;
        double amplitude;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"weakest gain", "gain", 0.0, 14, 0.18},
        {"quarter gain rounds half up", "gain", 0.25, 17, 0.24},
        {"half gain", "gain", 0.5, 19, 0.30},
        {"full gain", "gain", 1.0, 24, 0.42},
        {"gain over 1 counts as 1", "gain", 1.7, 24, 0.42},
        {"gain below 0 counts as 0", "gain", -0.4, 14, 0.18},
        {"gain of no number counts as 0", "gain", nan, 14, 0.18},
        {"release", "release", 1.0, 42, 0.65},
        {"boss", "boss", 1.0, 65, 0.65},
        {"defeat", "defeat", 1.0, 65, 0.65},
        {"wave", "wave", 1.0, 28, 0.38},
        {"upgrade ignores strength", "upgrade", 0.1, 28, 0.38},
        {"ui", "ui", 1.0, 12, 0.22},
        {"any other text", "sparkle", 1.0, 12, 0.22},
    };
    for (const Case& c : cases) {
        FakeClock clock{1.7e9, 10'000'000};
        RecordingVibrator motor;
        Haptics haptics(clock, "Android", &motor);
        haptics.play(c.kind, c.strength);
        ASSERT_EQ(motor.pulses().size(), 1u) << c.name;
        EXPECT_EQ(motor.pulses()[0].duration_ms, c.duration_ms) << c.name;
        EXPECT_NEAR(motor.pulses()[0].amplitude, c.amplitude, 1e-9) << c.name;
    }
}

TEST(HapticsTest, VibrationsComeAtLeast45MsApart) {
    struct Case {
        const char* name;
        std::vector<int> at_ms;
        size_t given;
    };
    const Case cases[] = {
        {"30 ms apart", {0, 30}, 1},
        {"45 ms apart", {0, 45}, 2},
        {"a dropped request does not count", {0, 30, 50}, 2},
        {"at the very start", {0}, 1},
    };
    for (const Case& c : cases) {
        // Time starts at 0, so a first request at 0 must not be measured against a zero-valued
        // last vibration.
        FakeClock clock{1.7e9, 0};
        RecordingVibrator motor;
        Haptics haptics(clock, "Android", &motor);
        int now = 0;
        for (int at : c.at_ms) {
            // at_ms must not decrease: a negative difference would turn into a huge unsigned
            // advance.
            clock.advance_usec(static_cast<uint64_t>(at - now) * 1000);
            now = at;
            haptics.play(at % 2 ? "boss" : "ui");
        }
        EXPECT_EQ(motor.pulses().size(), c.given) << c.name;
    }
}

TEST(HapticsTest, OnlyAndroidVibratesAndOnlyWhenEnabled) {
    FakeClock clock{1.7e9, 10'000'000};
    RecordingVibrator motor;
    Haptics desktop(clock, "Linux", &motor);
    desktop.play("boss");
    EXPECT_TRUE(motor.pulses().empty());

    Haptics phone(clock, "Android", &motor);
    phone.enabled = false;
    phone.play("boss");
    EXPECT_TRUE(motor.pulses().empty());
    phone.enabled = true;
    // The clock has not moved since the disabled request, so a gap started by it would swallow
    // this one.
    phone.play("boss");
    EXPECT_EQ(motor.pulses().size(), 1u) << "a disabled request does not start the gap";

    Haptics no_motor(clock, "Android", nullptr);
    // Passes by returning: with a null motor there is nothing to observe.
    no_motor.play("boss");
}

}  // namespace
}  // namespace zivolo
