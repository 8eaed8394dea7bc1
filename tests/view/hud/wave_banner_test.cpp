// The wave ribbon: its 1.5 s life on frame time, its texts, where its band
// sits for a window and a clearance, and how its lines shrink to fit.

#include "view/hud/wave_banner.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace zivolo {
namespace {

// Checks WaveBanner without a window or a canvas, by its numbers alone. show_wave starts the clock
// and update_visuals moves elapsed on to DURATION, which is also its value before the first wave
// and after clear_effects; opacity follows from elapsed. Apart from that clock, the size and the
// clearance decide the band in ribbon_rect, and text_layout fits the two lines into it, so without
// a band there is no text either.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// As a clearance it sets no limit, which leaves the window's own height to bound the band.
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(WaveBannerTest, LivesOneAndAHalfSecondsOfFrameTime) {
    WaveBanner banner;
    EXPECT_FALSE(banner.is_visible()) << "finished at first";
    EXPECT_EQ(banner.elapsed, WaveBanner::DURATION);

    banner.show_wave(4, 5);
    EXPECT_TRUE(banner.is_visible());
    EXPECT_EQ(banner.elapsed, 0.0);
    banner.update_visuals(-1.0);
    banner.update_visuals(NaN);
    EXPECT_EQ(banner.elapsed, 0.0) << "negative and not finite frames count as 0";
    banner.update_visuals(1.0);
    // 1.49 s in all, just short of the end. The next 0.02 s passes 1.5 s, and elapsed is held at
    // DURATION instead of reading 1.51.
    banner.update_visuals(0.49);
    EXPECT_TRUE(banner.is_visible());
    banner.update_visuals(0.02);
    EXPECT_FALSE(banner.is_visible());
    EXPECT_EQ(banner.elapsed, WaveBanner::DURATION);

    // A new wave during a showing restarts it with the new numbers.
    banner.show_wave(5, 6);
    // The 1.2 s before and the 1.2 s after the restart add up to 2.4 s, so the banner can be
    // visible below because the second show_wave put the clock back to 0.
    banner.update_visuals(1.2);
    banner.show_wave(6, 7);
    EXPECT_EQ(banner.elapsed, 0.0);
    EXPECT_EQ(banner.next_wave, 7);
    banner.update_visuals(1.2);
    EXPECT_TRUE(banner.is_visible());

    banner.clear_effects();
    EXPECT_FALSE(banner.is_visible());
    EXPECT_EQ(banner.elapsed, WaveBanner::DURATION);
}

TEST(WaveBannerTest, Texts) {
    struct Case {
        int64_t completed, next;
        const char* first;
        const char* second;
    };
    // Wave numbers below 1 are shown as 1, in both lines.
    const Case cases[] = {
        {0, 0, "ВОЛНА 1 ПРОЙДЕНА", "ВОЛНА 1"},
        {-3, 1, "ВОЛНА 1 ПРОЙДЕНА", "ВОЛНА 1"},
        {4, 5, "ВОЛНА 4 ПРОЙДЕНА", "ВОЛНА 5"},
        {119, 120, "ВОЛНА 119 ПРОЙДЕНА", "ВОЛНА 120"},
    };
    for (const Case& c : cases) {
        WaveBanner banner;
        // The band needs a size to sit in, and text_layout returns nothing without a band.
        banner.set_size({540, 960});
        banner.show_wave(c.completed, c.next);
        const auto t = banner.text_layout();
        ASSERT_TRUE(t.has_value()) << c.first;
        EXPECT_EQ(t->first, c.first);
        EXPECT_EQ(t->second, c.second);
    }
}

TEST(WaveBannerTest, FadesInAndOut) {
    struct Case {
        double elapsed, opacity;
    };
    // Opacity rises over the first 0.18 s, holds at 1 and falls over the last 0.48 s, from 1.02 to
    // 1.5; 1.26 is halfway down and gives 0.5.
    const Case cases[] = {{0.0, 0.0},  {0.09, 0.5}, {0.18, 1.0}, {0.7, 1.0},
                          {1.02, 1.0}, {1.26, 0.5}, {1.5, 0.0}};
    for (const Case& c : cases) {
        WaveBanner banner;
        banner.elapsed = c.elapsed;
        EXPECT_NEAR(banner.opacity(), c.opacity, 1e-9) << c.elapsed;
    }
}

TEST(WaveBannerTest, BandStaysBetweenItsLimits) {
    struct Case {
        const char* name;
        Vec2 size;
        double clearance;
        std::optional<Rect2> band;
    };
    // The full band is 130 px high and starts no higher than 136. A clearance of 200 cuts it to
    // 200 - 136 = 64 px; 188 leaves 52, the least allowed, and 187 leaves 51 and so no band. A
    // window 200 px tall gets none either: its bottom edge takes away more room than a clearance
    // of the same value.
    const Case cases[] = {
        {"tall phone, no limit", {540, 960}, INF, Rect2{0, 223, 540, 130}},
        {"combo plate far down", {540, 960}, 700, Rect2{0, 223, 540, 130}},
        {"combo plate close", {540, 960}, 200, Rect2{0, 136, 540, 64}},
        {"just enough room", {360, 640}, 188, Rect2{0, 136, 360, 52}},
        {"too little room", {540, 960}, 187, std::nullopt},
        {"short window", {360, 300}, INF, Rect2{0, 136, 360, 130}},
        {"tiny window", {360, 200}, INF, std::nullopt},
        {"not a number means no limit", {540, 960}, NaN, Rect2{0, 223, 540, 130}},
    };
    for (const Case& c : cases) {
        WaveBanner banner;
        banner.set_size(c.size);
        banner.set_clearance(c.clearance);
        EXPECT_EQ(banner.ribbon_rect(), c.band) << c.name;
        EXPECT_EQ(banner.text_layout().has_value(), c.band.has_value()) << c.name;
    }
}

TEST(WaveBannerTest, NoRoomStillCountsAsShown) {
    WaveBanner banner;
    banner.set_size({540, 960});
    // 150 - 136 leaves 14 px, far under the 52 px a band needs.
    banner.set_clearance(150);
    banner.show_wave(2, 3);
    EXPECT_FALSE(banner.ribbon_rect().has_value());
    banner.update_visuals(1.4);
    EXPECT_TRUE(banner.is_visible()) << "the transition still runs its 1.5 s";
    // Brings the clock to 1.5 s, and reaching DURATION already ends the showing.
    banner.update_visuals(0.1);
    EXPECT_FALSE(banner.is_visible());
}

TEST(WaveBannerTest, LinesShrinkToFit) {
    // Outside a window the fonts are estimated: lines 1.2 em high, letters 0.55 em wide.
    struct Case {
        const char* name;
        Vec2 size;
        double clearance;
        int64_t next;
        float first, second;
        double gap;
    };
    // The wide case takes 1.2 * (17 + 32) + 22 = 80.8 px in height. That is too much for the 64 px
    // band, so the gap drops to 4 and the fonts shrink: 1.2 * (11 + 26) + 4 = 48.4 px. In the last
    // case width decides: the 15 characters of the second line at size 20 take 15 * 0.55 * 20 =
    // 165 px of the 200.
    const Case cases[] = {
        {"wide", {540, 960}, INF, 5, 17, 32, 22},
        {"narrow", {360, 640}, INF, 5, 15, 27, 22},
        {"low band", {540, 960}, 200, 5, 11, 26, 4},
        {"long number on a narrow window", {200, 640}, INF, 123456789, 12, 20, 22},
    };
    for (const Case& c : cases) {
        WaveBanner banner;
        banner.set_size(c.size);
        banner.set_clearance(c.clearance);
        banner.show_wave(c.next - 1, c.next);
        const auto t = banner.text_layout();
        ASSERT_TRUE(t.has_value()) << c.name;
        EXPECT_EQ(t->first_size, c.first) << c.name;
        EXPECT_EQ(t->second_size, c.second) << c.name;
        EXPECT_EQ(t->gap, c.gap) << c.name;
        // The 22 px gap is the room for the chevron, so the two come and go together.
        EXPECT_EQ(t->chevron, c.gap == 22) << c.name;
        const Rect2 band = *banner.ribbon_rect();
        EXPECT_GT(t->first_baseline, band.y) << c.name;
        EXPECT_LT(t->second_baseline, band.y + band.h) << c.name;
        EXPECT_LT(t->first_baseline, t->second_baseline) << c.name;
    }
}

}  // namespace
}  // namespace zivolo
