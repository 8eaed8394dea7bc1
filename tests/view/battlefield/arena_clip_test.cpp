// The maths that cuts rings, cones, grid lines, glows and beams at the arena's
// edge, and the shape of a release front by energy.

#include "view/battlefield/arena_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/pulse_front_layout.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Given as x, y, width and height, so the right edge is at 100 and the bottom edge at 50.
const Rect2 BOX{0, 0, 100, 50};

// A range holds the fractions of the way from start to end between which the segment is inside.
// Going from x = -50 to 150, it enters at 50/200 = 0.25 and leaves at 150/200 = 0.75. The border
// counts as inside, so a segment along an edge is kept and one that touches a corner keeps a
// single point.
TEST(ArenaClip, SegmentRanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec2f start, end;
        SegmentRange expected;
    } cases[] = {
        {"wholly inside", {10, 10}, {90, 40}, {0, 1}},
        {"out through the right edge", {50, 25}, {150, 25}, {0, 0.5f}},
        {"in through the left edge", {-50, 25}, {50, 25}, {0.5f, 1}},
        {"across both sides", {-50, 25}, {150, 25}, {0.25f, 0.75f}},
        {"reversed, in through the right edge", {150, 25}, {50, 25}, {0.5f, 1}},
        {"wholly beyond the right edge", {150, 0}, {200, 50}, {}},
        {"lying along the top edge", {10, 0}, {90, 0}, {0, 1}},
        {"along the bottom edge and beyond", {50, 50}, {150, 50}, {0, 0.5f}},
        {"along the left edge, past both ends", {0, -25}, {0, 75}, {0.25f, 0.75f}},
        {"a hair above the top edge", {10, -0.001f}, {90, -0.001f}, {}},
        {"in through the top-left corner", {-10, -10}, {10, 10}, {0.5f, 1}},
        {"passing outside the corner", {-10, 5}, {5, -10}, {}},
        {"touching only the corner", {-10, 10}, {10, -10}, {0.5f, 0.5f}},
        {"out through the bottom-right corner", {90, 40}, {110, 60}, {0, 0.5f}},
        {"a point inside", {20, 20}, {20, 20}, {0, 1}},
        {"a point outside", {120, 20}, {120, 20}, {}},
        {"not a number", {nan, 20}, {20, 20}, {}},
    };
    for (const Case& c : cases) {
        const SegmentRange r = ArenaClip::pulse_segment_range(c.start, c.end, BOX);
        // Both ends are compared, so a segment that misses must come back as the default range and
        // not as some other empty one.
        EXPECT_NEAR(r.t0, c.expected.t0, 1e-5) << c.name;
        EXPECT_NEAR(r.t1, c.expected.t1, 1e-5) << c.name;
    }
}

// Moving each side of a 10 px square in by 7 would put its left edge at 7 and its right edge at 3,
// so no point can satisfy both.
TEST(ArenaClip, ARectangleShrunkPastNothingKeepsNothing) {
    const Rect2 tiny = ArenaClip::stroke_clip({0, 0, 10, 10}, 12.0f);  // moved in by 7
    EXPECT_TRUE(ArenaClip::pulse_segment_range({0, 5}, {10, 5}, tiny).empty());
    // A segment of no length has no direction to clip along, so it must be turned down by where
    // its point lies.
    EXPECT_TRUE(ArenaClip::pulse_segment_range({5, 5}, {5, 5}, tiny).empty());
}

TEST(ArenaClip, AWholeCircleNeedsRoomForHalfItsWidthAndAPixel) {
    // Half of the 4 px stroke plus one pixel is 3, which leaves 3 to 97 on both axes. A radius of
    // 47 about 50 reaches exactly those limits and still fits. About x = 40, radius 37 stops at 3
    // while 38 reaches 2 and is refused.
    const Rect2 clip = ArenaClip::stroke_clip({0, 0, 100, 100}, 4.0f);  // 3 px in
    struct Case {
        const char* name;
        Vec2f centre;
        float radius;
        bool whole;
    } cases[] = {
        {"exactly fitting", {50, 50}, 47, true},
        {"a hair too large", {50, 50}, 47.01f, false},
        {"off centre, touching the left", {40, 50}, 37, true},
        {"off centre, past the left", {40, 50}, 38, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArenaClip::contains_circle(clip, c.centre, c.radius), c.whole) << c.name;
    }
}

// The runs of one arc, each as its points.
std::vector<std::vector<Vec2f>> runs_of(Vec2f centre, float radius, float from, float to,
                                        int points, const Rect2& rect) {
    std::vector<std::vector<Vec2f>> runs;
    // A span does not own its points, so each run is copied into a vector that outlives the
    // callback.
    ArenaClip::for_each_arc_run(
        centre, radius, from, to, points, rect,
        [&](std::span<const Vec2f> run) { runs.emplace_back(run.begin(), run.end()); });
    return runs;
}

// The corners of the square are about 141.4 from its middle. Radius 120 therefore passes all four
// edges but stays inside near the corners, giving four runs, while 150 lies beyond even the
// corners.
TEST(ArenaClip, ArcRunsOnePerStretchInside) {
    const Rect2 square{0, 0, 200, 200};
    const Vec2f mid{100, 100};
    struct Case {
        const char* name;
        Vec2f centre;
        float radius;
        size_t runs;
    } cases[] = {
        {"a circle inside is one run", mid, 50, 1},
        {"a circle past every edge keeps the four corners", mid, 120, 4},
        {"a circle beyond the corners keeps nothing", mid, 150, 0},
        {"a circle on the left edge is one run across the seam", {0, 100}, 50, 1},
        {"a circle over the bottom-right corner keeps one quarter", {200, 200}, 60, 1},
        {"a circle wholly outside keeps nothing", {400, 100}, 50, 0},
    };
    for (const Case& c : cases) {
        // The sweep begins and ends at angle 0, to the right of the centre. For the circle on the
        // left edge that point is in the middle of the visible half, so the two pieces must be
        // joined there to make one run.
        const auto runs = runs_of(c.centre, c.radius, 0, 2 * PI, 96, square);
        ASSERT_EQ(runs.size(), c.runs) << c.name;
        for (const auto& run : runs) {
            // A line needs two points, so a run of one would have nothing to stroke.
            EXPECT_GE(run.size(), 2u) << c.name;
            for (Vec2f p : run) {
                // Shrinking by a negative amount grows the square by 0.01, which lets a cut point
                // that rounds to just outside an edge pass.
                EXPECT_TRUE(ArenaClip::contains_point(ArenaClip::shrunk(square, -0.01), p))
                    << c.name << " at " << p.x << ", " << p.y;
            }
        }
    }
}

TEST(ArenaClip, ACircleOnTheEdgeRunsFromItsTopToItsBottom) {
    const auto runs = runs_of({0, 100}, 50, 0, 2 * PI, 96, {0, 0, 200, 200});
    ASSERT_EQ(runs.size(), 1u);
    // Clockwise on screen: from the top of the circle round its right half.
    EXPECT_NEAR(runs[0].front().x, 0, 1e-3);
    // The cut lies on the edge itself, so x is held tightly. The height gets half a pixel, since
    // straight chords stand in for the curve.
    EXPECT_NEAR(runs[0].front().y, 50, 0.5);
    EXPECT_NEAR(runs[0].back().x, 0, 1e-3);
    EXPECT_NEAR(runs[0].back().y, 150, 0.5);
    // The visible half has 48 chords, and 48 chords in a row join 49 points.
    EXPECT_EQ(runs[0].size(), 49u);  // half the 96 chords, both ends cut
}

TEST(ArenaClip, APartArcCrossingAnEdgeSplitsIntoTwoRuns) {
    // From the top, out through the right edge and back in at the bottom.
    const auto runs = runs_of({150, 100}, 80, -PI / 2, PI / 2, 40, {0, 0, 200, 200});
    ASSERT_EQ(runs.size(), 2u);
    // The circle reaches x = 230 but the square ends at 200. It crosses where it is 50 px right of
    // its centre, at heights 100 - 62.4 and 100 + 62.4, or about 37.6 and 162.4.
    EXPECT_NEAR(runs[0].back().x, 200, 1e-3);
    EXPECT_NEAR(runs[1].front().x, 200, 1e-3);
    // The runs come in the order of the sweep, upper one first, because y grows downwards and the
    // sweep starts at the top.
    EXPECT_LT(runs[0].back().y, 100);
    EXPECT_GT(runs[1].front().y, 100);
}

// Cutting the glow must cut its 64 px sprite by the same share, or the glow would be squeezed
// instead of cropped. At the left edge a radius of 10 would span x = -10 to 10. The kept half is 0
// to 10, so the source starts at column 32. A glow that just touches the arena overlaps it by no
// width and is not drawn.
TEST(ArenaClip, GlowCuts) {
    const Rect2 arena{0, 0, 100, 100};
    struct Case {
        const char* name;
        Vec2f point;
        float radius;
        bool drawn;
        Rect2 dest, source;
    } cases[] = {
        {"inside, whole", {50, 50}, 10, true, {40, 40, 20, 20}, {0, 0, 64, 64}},
        {"on the left edge, its inner half", {0, 50}, 10, true, {0, 40, 10, 20}, {32, 0, 32, 64}},
        {"on the bottom edge", {50, 100}, 8, true, {42, 92, 16, 8}, {0, 0, 64, 32}},
        {"on a corner, one quarter", {100, 100}, 10, true, {90, 90, 10, 10}, {0, 0, 32, 32}},
        {"wholly outside", {120, 50}, 10, false, {}, {}},
        {"touching the edge from outside", {110, 50}, 10, false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto cut = ArenaClip::glow_cut(c.point, c.radius, arena, 64);
        ASSERT_EQ(cut.has_value(), c.drawn) << c.name;
        // A glow that is not drawn has no rectangles to compare.
        if (!cut) continue;
        EXPECT_EQ(cut->dest, c.dest) << c.name;
        EXPECT_EQ(cut->source, c.source) << c.name;
    }
}

// The beam stops at whichever border it meets first. Towards (520, -160) it moves by 300 and -500:
// the top is reached after 300/500 = 0.6 of the way and the right edge after 200/300 = 0.67. The
// top wins, at x = 220 + 0.6 * 300 = 400.
TEST(ArenaClip, BeamEndsStopOnTheArenaBorder) {
    const Rect2 arena{20, 40, 400, 600};  // right 420, bottom 640
    const Vec2f centre{220, 340};
    struct Case {
        const char* name;
        Vec2f start, end, expected;
    } cases[] = {
        {"inside stays", centre, {400, 100}, {400, 100}},
        {"100 px beyond the right edge", centre, {520, 340}, {420, 340}},
        {"vertical, out of the top", centre, {220, -80}, {220, 40}},
        {"vertical, out of the bottom", centre, {220, 900}, {220, 640}},
        {"diagonal into the bottom-right corner", centre, {720, 840}, {420, 540}},
        {"diagonal exactly through the top-left corner", centre, {-80, -110}, {20, 40}},
        {"past the top-right corner, the top comes first", centre, {520, -160}, {400, 40}},
        {"on the top-left corner is inside", centre, {20, 40}, {20, 40}},
        {"on the bottom edge is pulled onto it", centre, {220, 640}, {220, 640}},
    };
    for (const Case& c : cases) {
        const Vec2f r = ArenaClip::beam_end(arena, c.start, c.end);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.name;
        // The shape library's clip is the same rule.
        const Vec2f s = BattlefieldShapes::clip_beam_end(arena, c.start, c.end);
        // Compared with the first result and not with the table, so the two functions are held to
        // each other and a change to one has to be made in both.
        EXPECT_NEAR(s.x, r.x, 1e-3) << c.name;
        EXPECT_NEAR(s.y, r.y, 1e-3) << c.name;
    }
}

// Each feature that appears at some energy stays on for the higher ones: rays by 4, forks by 10,
// echoes by 64 and sparks by 400. Being ready to clear the arena overrides the energy, so even 1
// gets fourteen segments and every feature. The shock rays come with that flag alone, as a billion
// without it has none.
TEST(PulseFrontLayout, FeaturesByEnergy) {
    struct Case {
        const char* name;
        double energy;
        bool clear_ready;
        int segments;
        bool rays, forks, echoes, sparks, shock;
    } cases[] = {
        {"nothing stored", 0, false, 4, false, false, false, false, false},
        {"not a number", std::nan(""), false, 4, false, false, false, false, false},
        {"1, a plain ring with four ticks", 1, false, 4, false, false, false, false, false},
        {"4, stage 1", 4, false, 5, true, false, false, false, false},
        {"10, stage 2", 10, false, 6, true, true, false, false, false},
        {"25, stage 3", 25, false, 8, true, true, false, false, false},
        {"64, stage 4", 64, false, 9, true, true, true, false, false},
        {"160, stage 5", 160, false, 10, true, true, true, false, false},
        {"400, stage 6", 400, false, 12, true, true, true, true, false},
        {"1000, stage 7", 1000, false, 13, true, true, true, true, false},
        {"4000, stage 7.5", 4000, false, 14, true, true, true, true, false},
        {"a billion", 1e9, false, 14, true, true, true, true, false},
        {"1 that clears the arena", 1, true, 14, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Comparisons with a NaN energy are false, so that row checks that it ends up as nothing
        // stored and does not reach the segment count.
        const FrontFeatures f = PulseFrontLayout::features(c.energy, c.clear_ready);
        EXPECT_EQ(f.segments, c.segments) << c.name;
        EXPECT_EQ(f.rays, c.rays) << c.name;
        EXPECT_EQ(f.forks, c.forks) << c.name;
        EXPECT_EQ(f.echoes, c.echoes) << c.name;
        EXPECT_EQ(f.sparks, c.sparks) << c.name;
        EXPECT_EQ(f.shock_rays, c.shock) << c.name;
    }
    // Fourteen from stage 7.41 on.
    EXPECT_EQ(PulseFrontLayout::segment_count(7.40), 13);
    EXPECT_EQ(PulseFrontLayout::segment_count(7.41), 14);
}

// At half progress three quarters of the growth is done: 22 + 278 * 0.75 = 230.5 for a final
// radius of 300. A final radius below 22 is used from the start, so a small front does not begin
// larger than it ends.
TEST(PulseFrontLayout, RadiiGrowFastThenSlow) {
    struct Case {
        const char* name;
        float sigma, p, radius;
    } cases[] = {
        {"a front starts at 22 px", 300, 0, 22},
        {"halfway it has covered three quarters", 300, 0.5f, 22 + 278 * 0.75f},
        {"it ends at the pulse radius", 300, 1, 300},
        {"a small front starts at its full radius", 10, 0, 10},
        {"progress beyond the end is held", 300, 1.5f, 300},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PulseFrontLayout::pulse_front_radius(c.sigma, c.p), c.radius, 1e-3) << c.name;
    }
    // This front starts at 38 px instead of 22 and likewise ends at its full radius.
    EXPECT_NEAR(PulseFrontLayout::gain_radius(160, 0), 38, 1e-4);
    EXPECT_NEAR(PulseFrontLayout::gain_radius(160, 1), 160, 1e-4);
    // Slowing down: each tenth of the way covers less than the one before.
    float last = PulseFrontLayout::pulse_front_radius(500, 0), step = 1e9f;
    for (int i = 1; i <= 10; ++i) {
        const float r = PulseFrontLayout::pulse_front_radius(500, 0.1f * static_cast<float>(i));
        // The first step is compared with the huge starting value and so passes; from then on each
        // gain must be strictly smaller than the one before. Linear growth would fail at the
        // second tenth.
        EXPECT_LT(r - last, step) << i;
        step = r - last;
        last = r;
    }
}

}  // namespace
}  // namespace zivolo
