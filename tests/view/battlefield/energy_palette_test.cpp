/*
 * Pins down how an energy amount becomes a stage, a strength, a colour and a short text, and how a
 * combo streak becomes a strength that shifts the tap wave's tint. The stage is the common scale:
 * it runs continuously from 0 to just under 8, and the expected strengths and tints follow from
 * it. Negative and non-numeric energies must give the same result as zero. The functions are
 * called with plain values, so the tests need no set-up and no order.
 */
#include "view/battlefield/energy_palette.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zivolo {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The tolerance is about half of one 8-bit colour step (1/255 is 0.0039), so it absorbs rounding
// in blends but not a channel that is off by one.
void expect_color(Color actual, Color expected, const std::string& name) {
    EXPECT_NEAR(actual.r, expected.r, 0.002) << name;
    EXPECT_NEAR(actual.g, expected.g, 0.002) << name;
    EXPECT_NEAR(actual.b, expected.b, 0.002) << name;
    EXPECT_NEAR(actual.a, expected.a, 0.002) << name;
}

Color hex(uint32_t rgb) {
    return Color::from_hex(rgb);
}

TEST(EnergyPalette, StagesFollowTheEnergyScale) {
    // Stages are linear between the thresholds 1, 4, 10, 25, 64, 160, 400 and 1000: 4.6 gives 1 +
    // 0.6 / 6 = 1.1, and 700 gives 6 + 300 / 600 = 6.5. Above 1000 the values follow 8 - sqrt(1000
    // / energy), so 4000 gives 7.5.
    struct Case {
        const char* name;
        double energy;
        double stage;
    } cases[] = {
        {"nothing", 0, 0},
        {"negative", -5, 0},
        {"not a number", NaN, 0},
        {"infinite", INF, 0},
        {"minus infinity", -INF, 0},
        {"a fraction of one", 0.5, 0},
        {"one", 1, 0},
        {"halfway to stage 1", 2.5, 0.5},
        {"four", 4, 1},
        {"just above four", 4.6, 1.1},
        {"ten", 10, 2},
        {"four hundred", 400, 6},
        {"seven hundred", 700, 6.5},
        {"a thousand", 1000, 7},
        {"four thousand", 4000, 7.5},
        {"a million", 1e6, 8 - std::sqrt(1e-3)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EnergyPalette::stage(c.energy), c.stage, 1e-9) << c.name;
    }
    // At this size 8 - sqrt(1000 / energy) rounds to exactly 8 in a double, so the strict
    // comparison also demands a cap below 8.
    EXPECT_LT(EnergyPalette::stage(1e300), 8.0) << "never reaches 8";
}

TEST(EnergyPalette, StageRisesWithEnergyWithoutJumps) {
    double last = 0;
    // Grows by one percent a step, about 1300 steps across all the thresholds. On the expected
    // curve a step adds less than 0.02, so the 0.05 limit fails on a jump and not on the normal
    // slope.
    for (double e = 0.01; e < 5000; e *= 1.01) {
        double s = EnergyPalette::stage(e);
        ASSERT_GE(s, last) << e;
        ASSERT_LT(s - last, 0.05) << e;
        last = s;
    }
}

TEST(EnergyPalette, Strengths) {
    // Below one unit the strength is proportional, 0.18 times the energy. From there it is 0.18
    // plus 0.1025 per stage, which would reach 1 at stage 8, so a stage below 8 keeps the strength
    // below 1.
    struct Case {
        const char* name;
        double energy;
        double strength;
    } cases[] = {
        {"nothing", 0, 0},
        {"negative", -2, 0},
        {"not a number", NaN, 0},
        {"half a unit", 0.5, 0.09},
        {"one unit", 1, 0.18},
        {"four", 4, 0.18 + 0.1025},
        {"a thousand", 1000, 0.18 + 7 * 0.1025},
        {"four thousand", 4000, 0.18 + 7.5 * 0.1025},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EnergyPalette::strength(c.energy), c.strength, 1e-9) << c.name;
    }
    EXPECT_LT(EnergyPalette::strength(1e12), 1.0);
}

TEST(EnergyPalette, StoredAndReleasedTints) {
    // Between stages both colours blend by the fraction of the stage: energy 2.5 is stage 0.5, an
    // even mix of the first two. Past stage 7 the stored tint moves on towards one more colour,
    // while the release tint stays where it is.
    struct Case {
        const char* name;
        double energy;
        Color tint;
        Color release;
    } cases[] = {
        {"nothing", 0, hex(0x63eee0), hex(0xffce61)},
        {"negative", -1, hex(0x63eee0), hex(0xffce61)},
        {"not a number", NaN, hex(0x63eee0), hex(0xffce61)},
        {"infinite", INF, hex(0x63eee0), hex(0xffce61)},
        {"stage 1", 4, hex(0x6bd8ff), hex(0xffb04d)},
        {"stage 2", 10, hex(0x62bbff), hex(0xff8547)},
        {"stage 3", 25, hex(0x80aaff), hex(0xff6240)},
        {"stage 4", 64, hex(0x8ca9ff), hex(0xff4234)},
        {"stage 5", 160, hex(0xa4c2ff), hex(0xff342e)},
        {"stage 6", 400, hex(0xa6e0ff), hex(0xff4540)},
        {"stage 7", 1000, hex(0xc0edff), hex(0xff6c5b)},
        {"halfway to stage 1", 2.5, hex(0x63eee0).blend(hex(0x6bd8ff), 0.5f),
         hex(0xffce61).blend(hex(0xffb04d), 0.5f)},
        {"stage 7.5", 4000, hex(0xc0edff).blend(hex(0xd3f7ff), 0.5f), hex(0xff6c5b)},
    };
    for (const Case& c : cases) {
        expect_color(EnergyPalette::tint(c.energy), c.tint, std::string(c.name) + " tint");
        expect_color(EnergyPalette::release_tint(c.energy), c.release,
                     std::string(c.name) + " release");
    }
    expect_color(EnergyPalette::clear_ready_tint(), hex(0xff454c), "clear ready");
}

TEST(EnergyPalette, ComboStrengths) {
    // Up to 200 the values follow 0.9 * ln(streak) / ln(200): a streak of 2 gives 0.1177 and a
    // streak of 1 exactly 0. Beyond that the curve flattens but keeps rising below 1.
    struct Case {
        int streak;
        double strength;
        double tolerance;
    } cases[] = {
        {-3, 0, 0},           {0, 0, 0},           {1, 0, 0},
        {2, 0.1177, 0.0005},  {3, 0.1866, 0.0005}, {4, 0.2354, 0.0005},
        {10, 0.3911, 0.0005}, {200, 0.9, 1e-12},   {40000, 0.96321, 0.0005},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EnergyPalette::combo_strength(c.streak), c.strength, c.tolerance)
            << "streak " << c.streak;
    }
    EXPECT_LT(EnergyPalette::combo_strength(2000000000), 1.0);
    EXPECT_GT(EnergyPalette::combo_strength(201), 0.9) << "continues past 200";
}

TEST(EnergyPalette, TapWaveTints) {
    // A streak of 100 has a combo strength of about 0.782. Times 0.62 that gives a blend of about
    // 0.485 towards the second colour.
    const Color streak100 = hex(0x91eaff).blend(
        hex(0x898dff), static_cast<float>(0.62 * 0.9 * std::log(100) / std::log(200)));
    // Quality is held between 0 and 1, and a quality that is not a number counts as 0. The exact
    // tap stays unmixed at streak 1 because its combo strength is 0.
    struct Case {
        const char* name;
        double quality;
        int streak;
        Color tint;
    } cases[] = {
        {"weak tap", 0, 0, hex(0x4cbcff)},
        {"exact tap", 1, 1, hex(0x91eaff)},
        {"quality above one", 3, 0, hex(0x91eaff)},
        {"negative quality", -1, 0, hex(0x4cbcff)},
        {"quality not a number", NaN, 0, hex(0x4cbcff)},
        {"halfway tap", 0.5, 0, hex(0x4cbcff).blend(hex(0x91eaff), 0.5f)},
        {"long streak", 1, 100, streak100},
    };
    for (const Case& c : cases) {
        expect_color(EnergyPalette::charge_wave_tint(c.quality, c.streak), c.tint, c.name);
    }
}

TEST(EnergyPalette, DisplayTexts) {
    // The unit is chosen before rounding, so 9999.95 becomes 10000 without a suffix and 999999
    // becomes 1000.0к rather than 1.0м. Plain numbers drop a trailing zero decimal, suffixed ones
    // keep it. The suffixes are Cyrillic letters, and a Latin k would not match.
    struct Case {
        double energy;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-3, "0"},
        {NaN, "0"},
        {INF, "0"},
        {12, "12"},
        {3.14, "3.1"},
        {0.5, "0.5"},
        {7.0000001, "7"},
        {9999.95, "10000"},
        {9999.5, "9999.5"},
        {10000, "10.0к"},
        {123456, "123.5к"},
        {999999, "1000.0к"},
        {1000000, "1.0м"},
        {2500000, "2.5м"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnergyPalette::display(c.energy), c.text) << c.energy;
    }
}

}  // namespace
}  // namespace zivolo
