// The energy-release button: what it shows for each amount and state, how a
// release and a gain light it, its ripples, and its round hit area under real
// pointer events.

#include "view/hud/pulse_button.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/sdl/headless_driver.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

// Drives PulseButton in two ways. The first tests build a bare button and feed it frames through
// update_visuals, whose arguments are the frame time, the beat phase and the stored energy; the
// flash and the ripples age by that frame time, so a frame of 0 s applies new energy and phase
// without ageing them. The pointer tests put the button into a KitTreeApp tree run by a headless
// driver, and step the driver after the input before they read a result. GREY is the ink expected
// of a disabled button once no flare is left.
const Color GREY = Color::from_hex(0x53677a);

TEST(PulseButtonTest, ShowsTheStoredEnergy) {
    struct Case {
        const char* name;
        double energy;
        bool disabled;
        Color ink;
        bool ring;  // the energy ring shows while the strength is above 0
        const char* amount;
    };
    // Ink and ring are separate: 40 stored while disabled gives grey ink, yet the strength is
    // above 0 and the ring stays. A negative, NaN or infinite amount counts as 0 for the ring and
    // the text.
    const Case cases[] = {
        {"empty and disabled", 0.0, true, GREY, false, "0"},
        {"a little", 0.5, false, EnergyPalette::release_tint(0.5), true, "0.5"},
        {"some", 12.0, false, EnergyPalette::release_tint(12.0), true, "12"},
        {"much", 25000.0, false, EnergyPalette::release_tint(25000.0), true, "25.0к"},
        {"stored but paused", 40.0, true, GREY, true, "40"},
        {"negative", -3.0, true, GREY, false, "0"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), true, GREY, false, "0"},
        {"infinite", std::numeric_limits<double>::infinity(), true, GREY, false, "0"},
    };
    for (const Case& c : cases) {
        PulseButton b;
        b.set_disabled(c.disabled);
        b.update_visuals(1.0 / 60.0, 0.3, c.energy);
        EXPECT_EQ(b.ink_color(), c.ink) << c.name;
        EXPECT_EQ(b.strength() > 0.0, c.ring) << c.name;
        EXPECT_EQ(b.amount_text(), c.amount) << c.name;
    }
}

TEST(PulseButtonTest, AReleaseFlaresInItsColourAndFadesToGrey) {
    PulseButton b;
    b.set_release_mode(true);
    b.set_energy(40.0);
    b.flash_release(40.0);
    b.set_disabled(true);  // nothing left to release
    // A frame of 0 s brings the stored energy to 0 but leaves the flash at its full 1, so the ink
    // is the pure release colour although the button is disabled.
    b.update_visuals(0.0, 0.0, 0.0);
    EXPECT_EQ(b.ink_color(), EnergyPalette::release_tint(40.0));
    EXPECT_EQ(b.amount_text(), "0") << "the amount is what is still stored";
    EXPECT_GT(b.strength(), 0.0) << "the released amount lights it while it flares";
    ASSERT_EQ(b.ripples().size(), 1u);

    // The flash falls by 3.5 a second: 1 - 0.15 * 3.5 = 0.475, so the ink is part way from the
    // release colour to grey. A second 0.15 s would give -0.05, and the flash stops at 0.
    b.update_visuals(0.15, 0.0, 0.0);
    const Color midway = b.ink_color();
    EXPECT_NE(midway, GREY);
    EXPECT_NE(midway, EnergyPalette::release_tint(40.0));

    b.update_visuals(0.15, 0.0, 0.0);  // 0.3 s in all, past 1 / 3.5 s
    EXPECT_EQ(b.flash(), 0.0);
    EXPECT_EQ(b.ink_color(), GREY);
    EXPECT_EQ(b.strength(), 0.0);
}

TEST(PulseButtonTest, AGainDuringAFlareForgetsTheRelease) {
    PulseButton b;
    b.flash_release(40.0);
    b.update_visuals(0.25, 0.0, 0.0);  // flash down to 0.125
    // A gain lifts the flash to at least 0.24, so 0.125 goes up here, while the full flash further
    // down keeps its 1.
    b.animate_press();
    EXPECT_EQ(b.released_energy(), 0.0);
    EXPECT_DOUBLE_EQ(b.flash(), 0.24);

    b.flash_release(10.0);
    b.animate_press();
    EXPECT_DOUBLE_EQ(b.flash(), 1.0) << "a gain never dims a brighter flash";
}

TEST(PulseButtonTest, KeepsTheNewestEightRipplesForTheirLife) {
    PulseButton b;
    // Each release starts a ripple, which ages by 2.1 a second, so 0.01 s adds 0.021. The ninth
    // pushes out the first, which leaves ages from 8 * 0.021 = 0.168 at the front down to 0.021 at
    // the back.
    for (int i = 0; i < 9; ++i) {
        b.flash_release(5.0);
        b.update_visuals(0.01, 0.0, 0.0);
    }
    ASSERT_EQ(b.ripples().size(), 8u);
    EXPECT_NEAR(b.ripples().front(), 8 * 0.021, 1e-9) << "the oldest of the nine is gone";
    EXPECT_NEAR(b.ripples().back(), 0.021, 1e-9);

    b.update_visuals(0.0, 0.0, 0.0);
    EXPECT_EQ(b.ripples().size(), 8u) << "a frozen battle freezes the ripples";
    // A ripple goes when its age reaches 1. This frame adds 0.8341: the front one gets to 1.0021
    // and goes, the next stops at 0.9811. The 0.1 s after it adds 0.21, which takes even the
    // youngest from 0.8551 past 1.
    b.update_visuals(1.0 / 2.1 - 8 * 0.01 + 0.001, 0.0, 0.0);
    EXPECT_EQ(b.ripples().size(), 7u);
    b.update_visuals(0.1, 0.0, 0.0);
    EXPECT_TRUE(b.ripples().empty());
}

TEST(PulseButtonTest, BeatsPulseOnlyNearTheBeat) {
    struct Case {
        double phase;
        double pulse;
    };
    // With d the distance to the nearest beat, the pulse is (1 - 6d) squared, and 0 from d = 1/6
    // on. Phases 0.05 and 0.95 both have d = 0.05, which gives 0.7 * 0.7 = 0.49.
    const Case cases[] = {{0.0, 1.0},       {0.05, 0.49}, {0.95, 0.49},
                          {1.0 / 6.0, 0.0}, {0.5, 0.0},   {1.25, 0.0}};
    for (const Case& c : cases) {
        PulseButton b;
        b.update_visuals(0.0, c.phase, 0.0);
        EXPECT_NEAR(b.beat_pulse(), c.pulse, 1e-9) << c.phase;
    }
}

TEST(PulseButtonTest, TheHaloImageFadesFromTheCentre) {
    const auto pixels = PulseButton::glow_pixels();
    ASSERT_EQ(pixels.size(), 48u * 48u * 4u);
    // Four bytes a pixel, row by row, alpha last. The middle of the image lies between pixels 23
    // and 24, so pixel (23, 23) is 0.707 px from it; over a radius of 23.5 that is the 0.0301
    // below, and 0.935 * 255 gives 238.
    auto alpha = [&](int x, int y) { return pixels[(y * 48 + x) * 4 + 3]; };
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(0, 23), 0) << "the edge of the circle";
    EXPECT_NEAR(alpha(23, 23), 238, 1);  // (1 - 0.0301)^2.2
    EXPECT_EQ(alpha(23, 23), alpha(24, 24));
    EXPECT_GT(alpha(23, 12), alpha(23, 6));
}

class PulseButtonPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        button = app.tree.root().make_child<PulseButton>();
        button->set_release_mode(true);
        // The circle inscribed in this rectangle has its centre at (246, 446) and a radius of 46;
        // the points used in the tests follow from that.
        button->set_rect({200, 400, 92, 92});
        button->pressed.connect([this] { ++presses; });
        driver.step();
    }

    void click(Vec2 p) {
        driver.mouse_press(p);
        driver.step();
        driver.mouse_release(p);
        driver.step();
    }

    testing::KitTreeApp app;
    // Must stay below app, which it is built from: members are built in this order and destroyed
    // in reverse.
    HeadlessDriver driver{app, 360, 640};
    PulseButton* button = nullptr;
    int presses = 0;
};

TEST_F(PulseButtonPointerTest, OnlyTheDiscIsTheButton) {
    button->set_energy(10.0);
    click({246, 446});
    EXPECT_EQ(presses, 1) << "the centre";
    // 45 px above the centre, just inside the radius of 46. The corner point (204, 404) is 42 px
    // off on both axes, about 59.4 px away, so that press goes on to the game.
    click({246, 401});
    EXPECT_EQ(presses, 2) << "the top of the disc";
    click({204, 404});
    EXPECT_EQ(presses, 2) << "a corner of the rectangle, outside the disc";
    EXPECT_EQ(app.game_presses, 1) << "that press is a rhythm tap";
    EXPECT_EQ(app.tree.cursor(), CursorShape::arrow);
    driver.mouse_move({246, 446});
    driver.step();
    EXPECT_EQ(app.tree.cursor(), CursorShape::pointing_hand);
}

TEST_F(PulseButtonPointerTest, ADisabledButtonReleasesNothing) {
    button->set_disabled(true);
    click({246, 446});
    EXPECT_EQ(presses, 0);
    button->set_disabled(false);
    driver.touch_press(1, {246, 446});
    driver.step();
    driver.touch_release(1, {246, 446});
    driver.step();
    EXPECT_EQ(presses, 1);
}

TEST_F(PulseButtonPointerTest, DrawsNoFrameOfItsOwn) {
    // A corner of the rectangle stays the backdrop in every state.
    const double scale = driver.host().pixel_scale();
    // Pixels are interface units times the pixel scale. The point (201, 401) is about 63.6 px from
    // the centre, well off the disc. The reading comes from the frame already drawn, so a change
    // needs a step first.
    auto corner = [&] {
        return driver.pixel(static_cast<int>(201 * scale), static_cast<int>(401 * scale));
    };
    const Rgba backdrop = corner();
    button->set_energy(50.0);
    driver.mouse_move({246, 446});
    driver.mouse_press({246, 446});
    driver.step();
    EXPECT_EQ(corner(), backdrop) << "hovered and pressed";
    driver.mouse_release({246, 446});
    button->set_disabled(true);
    driver.step();
    EXPECT_EQ(corner(), backdrop) << "disabled";
    const Rgba body = driver.pixel(static_cast<int>(246 * scale), static_cast<int>(420 * scale));
    EXPECT_NE(body, backdrop) << "the disc itself is drawn";
}

}  // namespace
}  // namespace zivolo
