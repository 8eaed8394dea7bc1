// The interface kit's shared pieces: compact numbers, the glyph a caption
// earns, the reveal fade, the factories and the reward track's connector.

#include "view/kit/shared_ui.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/kit/ui_reward_track.hpp"

namespace zivolo {
namespace {

// Checks the shared helpers without a host or an event loop. The number and glyph rules are plain
// tables from input to text, and the factories are checked through the controls they return. The
// fade runs in a bare control tree whose time is advanced by hand. The reward track is laid out,
// drawn to an offscreen canvas and judged by single pixels.
TEST(SharedUiTest, CompactNumbersByBand) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // The band is chosen from the raw value, before rounding: 99950 stays in the one-decimal band
    // and shows 100.0к, while 100000 moves to whole thousands, which are cut and not rounded, so
    // 100999 is 100к. In the same way 999999999 shows 1000.0м and not 1.0млд. Negative values are
    // printed in full.
    const Case cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "10.0к"},
        {10250, "10.3к"},  // a tenth halfway rounds up
        {12345, "12.3к"},
        {99949, "99.9к"},
        {99950, "100.0к"},
        {99999, "100.0к"},
        {100000, "100к"},
        {100999, "100к"},
        {999999, "999к"},
        {1000000, "1.0м"},
        {1250000, "1.3м"},
        {999999999, "1000.0м"},
        {1000000000, "1.0млд"},
        {2500000000, "2.5млд"},
        {-20000, "-20000"},
        {-5, "-5"},
    };
    for (const Case& c : cases) EXPECT_EQ(SharedUI::number(c.value), c.text) << c.value;
}

TEST(SharedUiTest, CaptionGlyphs) {
    struct Case {
        const char* text;
        const char* glyph;
    };
    // Matching ignores case for Cyrillic too, which a byte-wise ASCII lowering would not do. An
    // arrow alone earns nothing, and "АРСЕНАЛ" gets the back glyph only with the arrow in front.
    // Of the two captions ending in "ВКЛ" only the sound one has a glyph, so the ending does not
    // decide.
    const Case cases[] = {
        {"В БОЙ  ›", "play"},
        {"ДАЛЬШЕ →", "play"},
        {"продолжить", "play"},
        {"‹", ""},
        {"ОК", ""},
        {"АРСЕНАЛ", ""},
        {"‹ АРСЕНАЛ", "back"},
        {"НАЗАД К КАРТОЧКАМ", "back"},
        {"‹ назад", "back"},
        {"МАСТЕРСКАЯ", "arsenal"},
        {"В АНГАР", "arsenal"},
        {"Сменить модуль", "arsenal"},
        {"КОМБО", "arsenal"},
        {"ГОТОВО", "check"},
        {"ПОНЯТНО", "check"},
        {"применить", "check"},
        {"СБРОСИТЬ ВСЁ", "reset"},
        {"СТРАНИЦА АВТОРА", "stages"},
        {"Лицензия", "stages"},
        {"ЗВУК: ВКЛ", "sound"},
        {"ВИБРАЦИЯ: ВКЛ", ""},
        {"КУПИТЬ", ""},
        // Earlier rules win: a return to the hangar is a back action.
        {"НАЗАД В АНГАР", "back"},
    };
    for (const Case& c : cases) EXPECT_EQ(SharedUI::button_glyph(c.text), c.glyph) << c.text;
}

TEST(SharedUiTest, ButtonFactoryTakesTheCaptionsGlyph) {
    auto plain = SharedUI::button("КУПИТЬ");
    EXPECT_EQ(plain->glyph, "");
    EXPECT_EQ(plain->tint, SharedUI::CYAN);
    EXPECT_FALSE(plain->primary);
    EXPECT_EQ(plain->font_size(), 17.0f);

    auto launch = SharedUI::button("В БОЙ", SharedUI::PINK, true);
    // The words alone earn the glyph; the table above has this caption with a trailing arrow.
    EXPECT_EQ(launch->glyph, "play");
    EXPECT_EQ(launch->tint, SharedUI::PINK);
    EXPECT_TRUE(launch->primary);
    EXPECT_EQ(launch->text(), "В БОЙ");
}

TEST(SharedUiTest, RevealFadesInAndRestarts) {
    Control loose;
    SharedUI::reveal(loose);
    EXPECT_EQ(loose.opacity(), 1.0f) << "a control outside the interface is left alone";

    ControlTree tree;
    tree.set_size({360, 640});
    Control* c = tree.root().make_child<Control>();
    SharedUI::reveal(*c);
    EXPECT_FLOAT_EQ(c->opacity(), 0.16f);
    // Half of the 0.22 s fade. Cubic ease-out gives 1 - 0.5^3 = 0.875 there, so opacity is about
    // 0.16 + 0.84 * 0.875 = 0.895, well over the 0.58 asked for below.
    tree.process(0.11);
    const float halfway = c->opacity();
    EXPECT_GT(halfway, 0.16f + 0.5f * 0.84f) << "cubic ease-out is past half at half time";
    EXPECT_LT(halfway, 1.0f);

    SharedUI::reveal(*c);
    EXPECT_FLOAT_EQ(c->opacity(), 0.16f) << "a second reveal starts the fade again";
    // The restarted fade is at 0.2 of 0.22 s. Had the first one kept running, it would be at 0.31
    // s and would already have set the opacity to 1.
    tree.process(0.2);
    EXPECT_LT(c->opacity(), 1.0f) << "the first fade no longer runs";
    tree.process(0.05);
    EXPECT_FLOAT_EQ(c->opacity(), 1.0f);
}

TEST(SharedUiTest, LabelsAndPanelsLetPressesThrough) {
    ControlTree tree;
    tree.set_size({360, 640});
    Panel* panel = tree.root().add_child(SharedUI::panel(SharedUI::GOLD, 10.0f));
    panel->set_rect({0, 0, 200, 200});
    Label* label = panel->add_child(SharedUI::label("НАГРАДА", 14.0f));
    EXPECT_EQ(label->mouse_filter(), MouseFilter::ignore);
    EXPECT_EQ(panel->style().margin_left, 10.0f);
    EXPECT_EQ(panel->style().corner_radius, 16.0f);

    InputEvent press;
    press.kind = InputKind::Press;
    press.button = MOUSE_LEFT;
    press.position = {50, 50};
    // The point lies inside the panel, so an unaccepted event means the panel let it pass, not
    // that it missed.
    tree.input(press);
    EXPECT_FALSE(press.accepted) << "a tap on a panel is still the game's";
}

// Columns claimed, unclaimed, claimed: only the segment into the third column
// is green, and the first and third rings.
TEST(SharedUiTest, RewardTrackGreensWhatLeadsIntoClaimedColumns) {
    OffscreenCanvas screen(400, 80);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({400, 80});
    RewardTrack* track = tree.root().make_child<RewardTrack>();
    track->set_rect({0, 0, 400, 80});
    // With no gaps, three expanding columns share 400 px equally, which puts their centres near
    // 66.7, 200 and 333.3.
    track->set_separation(0);
    const bool claimed[] = {true, false, true};
    for (bool c : claimed) {
        Control* column = track->make_child<Control>();
        column->set_h_size_flags(SIZE_EXPAND_FILL);
        // The track learns a column's state from this metadata on the child.
        column->set_meta("claimed", Value(c));
    }
    // The centres come from the columns' rectangles, so layout has to run before they are read or
    // drawn.
    tree.layout();
    const auto centers = track->column_centers();
    ASSERT_EQ(centers.size(), 3u);
    EXPECT_FLOAT_EQ(centers[1].x, 200.0f);
    EXPECT_FLOAT_EQ(centers[1].y, 18.0f);

    Canvas& canvas = screen.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(Color::from_hex(0x000000));
    tree.draw(canvas);
    canvas.end_frame();

    // Green must lead blue by more than 10 and red by more than 40, which a grey-blue stroke and
    // the black backdrop both fail.
    auto greenish = [](Rgba p) { return p.g > p.b + 10 && p.g > p.r + 40; };
    const int y = 18;
    // Midway between neighbouring centres, x 133 here and 266 for the next, which is clear of the
    // rings.
    const int into_second = static_cast<int>((centers[0].x + centers[1].x) / 2);
    const int into_third = static_cast<int>((centers[1].x + centers[2].x) / 2);
    EXPECT_FALSE(greenish(screen.pixel(into_second, y))) << "segment into the unclaimed column";
    EXPECT_TRUE(greenish(screen.pixel(into_third, y))) << "segment into the claimed third column";
    // The rings' lowest points: green, grey-blue, green.
    auto ring_bottom = [&](int i) {
        // The brightest pixel across the ring's stroke.
        Rgba best;
        // Scans y 38 to 44 and keeps the brightest pixel, so antialiasing and the cut-off fraction
        // of the centre's x do not matter.
        for (int dy = 20; dy <= 26; ++dy) {
            const Rgba p = screen.pixel(static_cast<int>(centers[i].x), y + dy);
            if (p.r + p.g + p.b > best.r + best.g + best.b) best = p;
        }
        return best;
    };
    EXPECT_TRUE(greenish(ring_bottom(0)));
    EXPECT_FALSE(greenish(ring_bottom(1)));
    // Black would also pass the check for not green, so this proves that a ring was found at all.
    EXPECT_GT(ring_bottom(1).b, 40) << "an open column still has its ring";
    EXPECT_TRUE(greenish(ring_bottom(2)));
}

TEST(SharedUiTest, RewardTrackWithOneColumnDrawsNothing) {
    OffscreenCanvas screen(200, 60);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({200, 60});
    RewardTrack* track = tree.root().make_child<RewardTrack>();
    track->set_rect({0, 0, 200, 60});
    Control* only = track->make_child<Control>();
    only->set_h_size_flags(SIZE_EXPAND_FILL);
    // Claimed on purpose: if a ring were drawn for it, it would be green, the channel sampled
    // below.
    only->set_meta("claimed", Value(true));
    tree.layout();
    Canvas& canvas = screen.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(Color::from_hex(0x000000));
    tree.draw(canvas);
    canvas.end_frame();
    // Samples every fourth pixel in both directions; the assertion stops at the first one that is
    // lit.
    for (int x = 0; x < 200; x += 4) {
        for (int y = 0; y < 60; y += 4) ASSERT_EQ(screen.pixel(x, y).g, 0) << x << "," << y;
    }
}

}  // namespace
}  // namespace zivolo
