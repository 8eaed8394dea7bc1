// The metronome strip: the grade of each tap, the streak, gains and releases
// in its two lines of text, how long each lasts, and that taps on it pass
// through to the game.

#include "view/hud/rhythm_readout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/catalog/rhythm.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

// The quality of a tap `error` seconds from its beat.
double quality_at(double error) {
    // 1 right on the beat, falling to 0 at half a beat, which is as far as a tap can be from its
    // nearest beat. The error is a distance, so it is passed without a sign.
    return 1.0 - error / (Rhythm::BEAT_SECONDS / 2.0);
}

TEST(RhythmReadoutTest, TextsByState) {
    enum Event { none, gain, release };
    struct Case {
        const char* name;
        double width;
        bool paused;
        int64_t streak;
        Event event;
        double quality;
        double multiplier;
        const char* label;
        const char* detail;
    };
    // These rows show which label wins. A release covers a streak of 4; a streak of 2 or more
    // replaces the grade of the tap, while a streak of 1 leaves it. When paused, a narrow strip
    // names the pause even with a streak of 5, and a wide one keeps the streak. The printed
    // multiplier has a floor of 1.00.
    const Case cases[] = {
        {"at rest", 220, false, 0, none, 0, 1, "РИТМ", "ЭНЕРГИЯ 12"},
        {"at rest, narrow", 150, false, 0, none, 0, 1, "РИТМ", "ЗАРЯД 12"},
        {"exact tap", 220, false, 1, gain, 1.0, 1, "ТОЧНО", "+2.0 · ЭНЕРГИЯ 12"},
        {"0.05 s off", 220, false, 0, gain, quality_at(0.05), 1, "ТОЧНО", "+2.0 · ЭНЕРГИЯ 12"},
        {"0.1 s off", 220, false, 0, gain, quality_at(0.1), 1, "В ТАКТ", "+2.0 · ЭНЕРГИЯ 12"},
        {"0.2 s off", 220, false, 0, gain, quality_at(0.2), 1, "ЗАРЯД", "+2.0 · ЭНЕРГИЯ 12"},
        {"gain, narrow", 150, false, 0, gain, 1.0, 1, "ТОЧНО", "+2.0 · 12"},
        {"streak of 3", 220, false, 3, gain, 1.0, 1.25, "3 ПОДРЯД · ×1.25", "+2.0 · ЭНЕРГИЯ 12"},
        {"multiplier below 1", 220, false, 2, gain, 1.0, 0.5, "2 ПОДРЯД · ×1.00",
         "+2.0 · ЭНЕРГИЯ 12"},
        {"release", 220, false, 0, release, 0, 1, "РАЗРЯД", "−40 ЭНЕРГИИ"},
        {"release ends the streak label", 220, false, 4, release, 0, 1, "РАЗРЯД", "−40 ЭНЕРГИИ"},
        {"paused, narrow", 150, true, 5, none, 0, 1, "РИТМ · ПАУЗА", "ЗАРЯД 12"},
        {"paused, wide", 220, true, 0, none, 0, 1, "МУЗЫКА ПРОДОЛЖАЕТСЯ", "ЭНЕРГИЯ 12"},
        {"paused with a streak", 220, true, 5, none, 0, 1, "5 ПОДРЯД · ×1.00", "ЭНЕРГИЯ 12"},
    };
    for (const Case& c : cases) {
        RhythmReadout r;
        r.set_energy(12.0);
        if (c.event == gain) r.show_gain(2.0, c.quality, c.streak, c.multiplier);
        if (c.event == release) r.show_release(40.0);
        // Runs after the event and takes 0.1 s off its 0.75 s, so the event's text is still up
        // when it is read. The same call hands over the current streak and the pause.
        r.update_beat(0.1, 0.2, c.streak, c.paused);
        EXPECT_EQ(r.label_text(c.width), c.label) << c.name;
        EXPECT_EQ(r.detail_text(c.width), c.detail) << c.name;
    }
}

TEST(RhythmReadoutTest, GainAndReleaseReplaceEachOther) {
    RhythmReadout r;
    r.set_energy(0.0);
    r.show_release(40.0);
    EXPECT_EQ(r.tint(), EnergyPalette::release_tint(40.0));
    // 0.45 s of the release is left after this, so the zero in release_feedback below comes from
    // the gain and not from time running out.
    r.update_beat(0.3, 0.0, 0, false);
    r.set_energy(1.5);
    r.show_gain(1.5, 1.0, 1);
    EXPECT_EQ(r.label_text(220), "ТОЧНО");
    EXPECT_EQ(r.detail_text(220), "+1.5 · ЭНЕРГИЯ 1.5");
    EXPECT_EQ(r.release_feedback, 0.0);

    // The other way round: a release drops the gain's timer and its amount at once, without
    // waiting for a frame.
    r.show_release(1.5);
    EXPECT_EQ(r.feedback, 0.0);
    EXPECT_EQ(r.last_gain, 0.0);
    r.update_beat(0.76, 0.0, 0, false);
    EXPECT_EQ(r.label_text(220), "РИТМ") << "both feedbacks last 0.75 s";
    EXPECT_EQ(r.tint(), Color::from_hex(0x60deda));
}

TEST(RhythmReadoutTest, FeedbackRunsOutWhilePaused) {
    RhythmReadout r;
    r.show_gain(3.0, 1.0, 0);
    r.update_beat(0.5, 0.0, 0, true);
    EXPECT_DOUBLE_EQ(r.feedback, 0.25);
    // With 0.25 s left, another 0.5 s stops at 0 and does not go on to -0.25.
    r.update_beat(0.5, 0.0, 0, true);
    EXPECT_EQ(r.feedback, 0.0);
}

TEST(RhythmReadoutTest, BadValuesAreHarmless) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RhythmReadout r;
    r.set_energy(nan);
    r.show_gain(nan, nan, 0, nan);
    // A NaN frame time counts as 0, so the full 0.75 s stays. Subtracted as it is, it would turn
    // the timer into NaN, and no later comparison with 0 could end the feedback.
    r.update_beat(nan, nan, 0, false);
    EXPECT_EQ(r.stored_energy, 0.0);
    EXPECT_EQ(r.last_gain, 0.0);
    EXPECT_EQ(r.gain_multiplier, 1.0);
    EXPECT_EQ(r.phase, 0.0);
    EXPECT_DOUBLE_EQ(r.feedback, 0.75);
    // A gain of 0 leaves out the plus part of the line, even though the feedback is still running.
    EXPECT_EQ(r.detail_text(220), "ЭНЕРГИЯ 0");
}

TEST(RhythmReadoutTest, TheCursorCrossesTheCentreOnTheBeat) {
    struct Case {
        double phase;
        double x;
    };
    // A 218 px strip: the line runs from 9 to 209.
    const Case cases[] = {{0.0, 109.0}, {0.25, 159.0}, {0.5, 9.0}, {0.75, 59.0}, {0.999, 108.8}};
    for (const Case& c : cases) {
        RhythmReadout r;
        r.update_beat(0.0, c.phase, 0, false);
        // The place is 9 plus 200 times the fraction of phase + 0.5: phase 0.25 gives 9 + 150 =
        // 159, and 0.5 wraps round to 9. The jump from the right end to the left thus falls midway
        // between two beats.
        EXPECT_NEAR(r.cursor_x(218.0), c.x, 1e-6) << c.phase;
    }
}

TEST(RhythmReadoutTest, TapsOnTheStripPassThrough) {
    testing::KitTreeApp app;
    HeadlessDriver driver(app, 360, 640);
    ASSERT_TRUE(driver.ok());
    app.tree.set_canvas(driver.host().canvas());
    app.tree.set_size(driver.host().interface_size());
    RhythmReadout* r = app.tree.root().make_child<RhythmReadout>();
    r->set_rect({80, 560, 200, 66});
    driver.step();
    // Both points lie inside the strip, which covers 80 to 280 across and 560 to 626 down. One
    // mouse press and one finger make the two game presses.
    driver.mouse_press({180, 594});
    driver.step();
    driver.mouse_release({180, 594});
    driver.touch_press(2, {120, 580});
    driver.step();
    EXPECT_EQ(app.game_presses, 2);
}

}  // namespace
}  // namespace zivolo
