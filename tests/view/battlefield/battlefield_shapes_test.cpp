/*
 * Tests the library that supplies the geometry of enemies, the core, blades, lightning marks,
 * glows and beams, and then draws with it. The first half checks the unit-sized outlines and what
 * is built from them: insets, bevels, closed outlines, crowd meshes and the batches that place
 * those meshes. The second half renders to an offscreen canvas and judges by triangle counts, by
 * single pixels or by pictures saved into the build tree. Names and expected outlines are both
 * looked up by enemy kind, so a change in the order of kinds has to be made in both tables.
 */
#include "view/battlefield/battlefield_shapes.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sdl/offscreen_canvas.hpp"
#include "platform/text_style.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Indexed by kind, for failure messages and for the labels in the screenshot.
const char* const NAMES[] = {"Grunt",       "Runner",       "Brute",   "Shooter",     "Warden",
                             "Splitter",    "Plated",       "Dasher",  "Broodmother", "Weaver",
                             "Ironclad",    "Artillery",    "Bastion", "Teleporter",  "TwinGunner",
                             "Sprinter",    "ArmoredChain", "Sniper",  "Discharger",  "Shepherd",
                             "Regenerator", "Rammer",       "Jammer",  "Conductor"};

// Twice the signed area of the triangle o, a, b. Its sign tells on which side of the line from o
// through a the point b lies: for (0,0), (1,0) and (0,1) it is +1. Zero means that the three are
// on one line.
float cross(Vec2f o, Vec2f a, Vec2f b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Proper crossing of segments ab and cd (touching ends do not count).
bool segments_cross(Vec2f a, Vec2f b, Vec2f c, Vec2f d) {
    // The first two values place a and b relative to the line cd, and the other two place c and d
    // relative to ab. The segments cross when both pairs are split. A zero means that an end lies
    // on the other line, which is the touching case left out.
    float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

// The shoelace sum, whose sign gives the winding. The unit square (0,0), (1,0), (1,1), (0,1) gives
// +1, which is clockwise on a screen where y grows downwards.
float signed_area(std::span<const Vec2f> pts) {
    float a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The remainder wraps the last point back to the first, so the closing edge is counted
        // too.
        Vec2f p = pts[i], q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return 0.5f * a;
}

// Measurements of an outline in its own coordinates, before it is scaled to a body's radius. The
// height is the largest distance from the axis on either side, so a vertex at y = -1 counts as 1.
struct OutlineCase {
    int points;
    Vec2f first;
    float max_x, min_x, max_abs_y;
};

// Expected outline of every EnemyKind, in kind order.
const OutlineCase OUTLINES[] = {
    {3, {1, 0}, 1, -0.66f, 0.74f},                        // Grunt
    {4, {1.15f, 0}, 1.15f, -0.85f, 0.58f},                // Runner
    {6, {1, 0}, 1, -1, 0.8660f},                          // Brute
    {4, {1, 0}, 1, -1, 0.82f},                            // Shooter
    {8, {0.9239f, 0.3827f}, 0.9239f, -0.9239f, 0.9239f},  // Warden
    {3, {1, 0}, 1, -0.5f, 0.8660f},                       // Splitter
    {5, {1, 0}, 1, -0.8090f, 0.9511f},                    // Plated
    {4, {1.3f, 0}, 1.3f, -0.8f, 0.58f},                   // Dasher
    {6, {0.8660f, 0.5f}, 0.8660f, -0.8660f, 1},           // Broodmother
    {6, {1, 0}, 1, -0.8f, 0.75f},                         // Weaver
    {8, {1, 0}, 1, -1, 1},                                // Ironclad
    {4, {1.3f, 0}, 1.3f, -1, 0.62f},                      // Artillery
    {4, {0.7071f, 0.7071f}, 0.7071f, -0.7071f, 0.7071f},  // Bastion
    {3, {1, 0}, 1, -0.5f, 0.8660f},                       // Teleporter
    {4, {1.3f, 0}, 1.3f, -0.8f, 0.58f},                   // TwinGunner
    {10, {1, 0}, 1, -0.8090f, 0.9511f},                   // Sprinter
    {6, {0.8660f, 0.5f}, 0.8660f, -0.8660f, 1},           // ArmoredChain
    {4, {1, 0}, 1, -1, 0.82f},                            // Sniper
    {16, {1, 0}, 1, -1, 1},                               // Discharger
    {5, {0, -1}, 0.9511f, -0.9511f, 1},                   // Shepherd
    {6, {1, 0}, 1, -1, 0.8660f},                          // Regenerator
    {6, {1, 0}, 1, -0.78f, 0.86f},                        // Rammer
    {8, {0.9239f, 0.3827f}, 0.9239f, -0.9239f, 0.9239f},  // Jammer
    {10, {1, 0}, 1, -1, 0.9511f},                         // Conductor
};

TEST(BattlefieldShapes, EveryOutlineIsASimplePolygonOfItsShape) {
    BattlefieldShapes shapes;
    for (int k = 0; k < BattlefieldShapes::SHAPE_COUNT; ++k) {
        const OutlineCase& c = OUTLINES[k];
        SCOPED_TRACE(NAMES[k]);
        std::span<const Vec2f> o = shapes.outline(k);
        // A wrong point count ends the test, since the next lines read the first point directly.
        ASSERT_EQ(static_cast<int>(o.size()), c.points);
        EXPECT_NEAR(o[0].x, c.first.x, 1e-3);
        EXPECT_NEAR(o[0].y, c.first.y, 1e-3);
        float max_x = -9, min_x = 9, max_y = 0;
        for (Vec2f p : o) {
            max_x = std::max(max_x, p.x);
            min_x = std::min(min_x, p.x);
            max_y = std::max(max_y, std::fabs(p.y));
        }
        EXPECT_NEAR(max_x, c.max_x, 1e-3);
        EXPECT_NEAR(min_x, c.min_x, 1e-3);
        EXPECT_NEAR(max_y, c.max_abs_y, 1e-3);
        // One winding for all, which the bevels and the shaded mesh rely on.
        EXPECT_GT(signed_area(o), 0.1f);
        const size_t n = o.size();
        for (size_t i = 0; i < n; ++i) {
            // Starts two edges on, because neighbouring edges share a vertex, and visits each pair
            // once. A triangle has no pair left to test, so its area check has to be enough.
            for (size_t j = i + 2; j < n; ++j) {
                if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
                EXPECT_FALSE(segments_cross(o[i], o[(i + 1) % n], o[j], o[(j + 1) % n]))
                    << "edges " << i << " and " << j;
            }
        }
    }
    // A kind below the range or one past its end gives an empty span, so callers can ask without
    // checking first.
    EXPECT_TRUE(shapes.outline(-1).empty());
    EXPECT_TRUE(shapes.outline(24).empty());
}

TEST(BattlefieldShapes, CachesFollowTheOutline) {
    BattlefieldShapes shapes;
    for (int k = 0; k < BattlefieldShapes::SHAPE_COUNT; ++k) {
        SCOPED_TRACE(NAMES[k]);
        std::span<const Vec2f> o = shapes.outline(k);
        const size_t n = o.size();
        std::span<const Vec2f> inset = shapes.inset(k);
        ASSERT_EQ(inset.size(), n);
        // The inset is the outline scaled to 0.76 about its own origin, with its vertices in the
        // same order. The bevels depend on that matching order.
        EXPECT_NEAR(inset[1].x, 0.76f * o[1].x, 1e-6);
        EXPECT_NEAR(inset[1].y, 0.76f * o[1].y, 1e-6);
        std::span<const std::array<Vec2f, 4>> bevels = shapes.bevels(k);
        ASSERT_EQ(bevels.size(), n);
        const std::array<Vec2f, 4>& last = bevels[n - 1];
        // Each bevel is a quad that runs along the outer edge and back along the inner one: outer
        // i, outer i+1, inner i+1, inner i. The last quad is the one that has to wrap round, so it
        // is the one checked.
        EXPECT_EQ(last[0], o[n - 1]);
        EXPECT_EQ(last[1], o[0]) << "the last edge closes the polygon";
        EXPECT_EQ(last[2], inset[0]);
        EXPECT_EQ(last[3], inset[n - 1]);
        std::span<const Vec2f> closed = shapes.closed_outline(k);
        // Repeats the first point at the end, so that stroking it as an open line still draws the
        // closing edge.
        ASSERT_EQ(closed.size(), n + 1);
        EXPECT_EQ(closed.front(), closed.back());

        const Mesh& mesh = shapes.crowd_mesh(k);
        // Compares addresses and not contents. The mesh is built once per outline, and the body
        // and shadow batches refer to that same object.
        EXPECT_EQ(&mesh, &shapes.crowd_mesh(k)) << "the same mesh every time";
        EXPECT_EQ(&mesh, &shapes.crowd_bodies(k).mesh());
        EXPECT_EQ(&mesh, &shapes.crowd_shadows(k).mesh());
        EXPECT_TRUE(mesh.is_valid());
        // An outline with n edges takes 2n triangles for its bevels and n for its face, three
        // indices each. The square Bastion has 12 triangles and so 36 indices.
        EXPECT_EQ(mesh.indices.size(), 3 * (2 * n + n)) << "two per bevel, a fan for the face";
        EXPECT_EQ(mesh.outline.size(), 2 * n);
        for (const Color& c : mesh.colors) {
            // Plain opaque greys carry the shading alone, which lets one mesh serve every tint.
            EXPECT_TRUE(c.r == c.g && c.g == c.b && c.a == 1.0f) << "grey shades only";
        }
    }
}

TEST(BattlefieldShapes, CrowdMeshIsLitFromTheUpperLeft) {
    BattlefieldShapes shapes;
    // The Bastion's bevels: edge 0 faces down (+y), 1 left, 2 up, 3 right.
    const Mesh& m = shapes.crowd_mesh(12);
    // Each bevel has four vertices of its own, so the colours of edge e start at 4 * e. Shared
    // vertices would blend the shades of neighbouring bevels.
    float down = m.colors[0].r, left = m.colors[4].r, up = m.colors[8].r, right = m.colors[12].r;
    EXPECT_GT(up, left);
    EXPECT_GT(left, right);
    EXPECT_GT(right, down);
    // The light values for up and down, 0.915 and 0.085, lie equally far from one half. The curve
    // turns them into greys of about 0.91 and 0.22, so even the darkest side is not black.
    EXPECT_NEAR(up, 0.19f + 0.81f * std::pow(0.915f, 1.3f), 1e-4);
    EXPECT_NEAR(down, 0.19f + 0.81f * std::pow(0.085f, 1.3f), 1e-4);
}

// The limit holds for each outline and not for the whole crowd. A refused body returns false, so
// the caller can tell that it was not queued.
TEST(BattlefieldShapes, CrowdBatchesTakeAtMost512BodiesPerOutline) {
    BattlefieldShapes shapes;
    for (int i = 0; i < 512; ++i) {
        ASSERT_TRUE(shapes.queue_crowd_body(0, {1, 2}, 0, 10, Color{1, 0, 0, 1})) << i;
    }
    EXPECT_FALSE(shapes.queue_crowd_body(0, {1, 2}, 0, 10, Color{1, 0, 0, 1}));
    EXPECT_EQ(shapes.crowd_count(0), 512);
    // Body and shadow are queued together, so both batches must hold the same number, even after a
    // refusal.
    EXPECT_EQ(shapes.crowd_shadows(0).count(), 512);
    EXPECT_TRUE(shapes.queue_crowd_body(1, {1, 2}, 0, 10, Color{1, 0, 0, 1}))
        << "another outline has its own batch";
    EXPECT_EQ(shapes.crowd_count(1), 1);
    EXPECT_FALSE(shapes.queue_crowd_body(24, {1, 2}, 0, 10, Color{1, 0, 0, 1}));
    // Clearing must empty bodies and shadows of every outline, or last frame's crowd would be
    // drawn again.
    shapes.clear_crowd();
    EXPECT_EQ(shapes.crowd_count(0), 0);
    EXPECT_EQ(shapes.crowd_shadows(0).count(), 0);
    EXPECT_EQ(shapes.crowd_count(1), 0);
}

// The pose stretches a body along its heading by x and across it by y. The shadow drops by a depth
// that grows with the radius, from 2.8 at 10 px to 7 at 60 px, plus a fixed 1.8.
TEST(BattlefieldShapes, CrowdBodyAndItsShadow) {
    struct Case {
        const char* name;
        float radius;
        Vec2f pose;
        float shadow_drop;
    } cases[] = {
        {"small body, least depth", 10, {1, 1}, 2.8f + 1.8f},
        {"mid body", 20, {1.1f, 0.9f}, 3.8f + 1.8f},
        {"large body, most depth", 60, {1, 1}, 7 + 1.8f},
    };
    for (const Case& c : cases) {
        // A new library for each case, so that entry 0 of every batch belongs to the body just
        // queued.
        BattlefieldShapes shapes;
        const Color tint = Color::from_hex(0x62c3ff);
        ASSERT_TRUE(shapes.queue_crowd_body(6, {100, 200}, PI / 2, c.radius, tint, c.pose));
        const Transform2D& body = shapes.crowd_bodies(6).transforms()[0];
        const Transform2D& shadow = shapes.crowd_shadows(6).transforms()[0];
        Vec2f tip = body.apply({1, 0});
        EXPECT_NEAR(tip.x, 100, 1e-3) << c.name;
        // With y growing downwards, a quarter turn points the tip straight down. The mid body
        // reaches 200 + 1.1 * 20 = 222.
        EXPECT_NEAR(tip.y, 200 + c.pose.x * c.radius, 1e-3) << c.name << ": turned a quarter";
        Vec2f side = body.apply({0, 1});
        // The body's own side axis ends up pointing left, and for the mid body lies at 100 - 0.9 *
        // 20 = 82. This would catch a pose applied after the turn instead of before it.
        EXPECT_NEAR(side.x, 100 - c.pose.y * c.radius, 1e-3) << c.name;
        Vec2f centre = shadow.apply({0, 0});
        EXPECT_NEAR(centre.x, 100, 1e-3) << c.name;
        EXPECT_NEAR(centre.y, 200 + c.shadow_drop, 1e-3) << c.name;
        // The shadow is 1.5 px larger in radius and takes the same pose: 1.1 * 21.5 = 23.65 for
        // the mid body. Measuring from its own centre keeps the drop out of this check.
        EXPECT_NEAR(shadow.apply({1, 0}).y - centre.y, c.pose.x * (c.radius + 1.5f), 1e-3)
            << c.name;
        EXPECT_EQ(shapes.crowd_bodies(6).colors()[0], tint) << c.name;
        EXPECT_EQ(shapes.crowd_shadows(6).colors()[0], BattlefieldShapes::SHADOW_COLOR) << c.name;
    }
}

TEST(BattlefieldShapes, SmallFixedShapes) {
    BattlefieldShapes shapes;
    // Returns the bounding box as least x, greatest x, least y, greatest y.
    auto extent = [](std::span<const Vec2f> pts) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (Vec2f p : pts) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return std::array<float, 4>{x0, x1, y0, y1};
    };
    auto blade = extent(shapes.blade_polygon());
    EXPECT_NEAR(blade[1] - blade[0], 25, 1e-3);
    EXPECT_NEAR(blade[3] - blade[2], 14, 1e-3);
    EXPECT_EQ(shapes.blade_polygon()[5], (Vec2f{13, -3})) << "the sharp tip";
    // The absolute value is used because this check is about size; it accepts either winding for
    // the blade.
    EXPECT_GT(std::fabs(signed_area(shapes.blade_polygon())), 20.0f);

    std::span<const Vec2f> mark = shapes.lightning_mark();
    ASSERT_EQ(mark.size(), 4u);
    EXPECT_EQ(mark.front(), (Vec2f{-7, -5}));
    EXPECT_EQ(mark.back(), (Vec2f{7, 5}));

    std::span<const Vec2f> core = shapes.core_polygon();
    ASSERT_EQ(core.size(), 6u);
    // The hexagon starts at -30 degrees and goes on in steps of 60, so its sixth vertex is at 270
    // degrees, which is straight up when y grows downwards.
    EXPECT_NEAR(core[0].x, std::cos(-PI / 6), 1e-5);
    EXPECT_NEAR(core[0].y, -0.5f, 1e-5);
    EXPECT_NEAR(core[5].x, 0, 1e-5) << "a vertex straight up";
    EXPECT_NEAR(core[5].y, -1, 1e-5);
}

TEST(BattlefieldShapes, GlowSpriteFallsOffToAClearRim) {
    std::vector<uint8_t> px = BattlefieldShapes::glow_pixels();
    ASSERT_EQ(px.size(), 64u * 64u * 4u);
    // Four bytes per pixel in rows of 64, with the opacity in the last byte.
    auto alpha = [&](int x, int y) { return px[static_cast<size_t>(y * 64 + x) * 4 + 3]; };
    // The centre of an even-sized sprite, 31.5, falls between pixels, so even the middle ones are
    // slightly off it and full opacity is not demanded.
    EXPECT_GE(alpha(31, 31), 250);
    EXPECT_EQ(alpha(0, 0), 0);
    // The middle of the left side is already a full radius from the centre. It must be clear, or
    // the glow would show a straight edge where the sprite ends.
    EXPECT_EQ(alpha(0, 31), 0);
    EXPECT_EQ(px[0], 255) << "white";
    // d = 0.5 at (47.25, 31.5): (1 - 0.25)^3.
    float d = std::hypot(47.0f - 31.5f, 0.5f) / 31.5f;
    // This pixel is 15.5 and 0.5 from the centre, so d is about 0.492 and the expected opacity
    // about 111 of 255.
    EXPECT_NEAR(alpha(47, 31), 255 * std::pow(1 - d * d, 3.0f), 1.0);
    // Columns 20 and 43 both lie 11.5 from the centre.
    EXPECT_EQ(alpha(20, 31), alpha(43, 31)) << "symmetric";
}

TEST(BattlefieldShapes, BeamEndsStopOnTheArenaBorder) {
    const Rect2 arena{0, 0, 540, 960};
    const Vec2f centre{270, 480};
    struct Case {
        const char* name;
        Vec2f start, end, expected;
    } cases[] = {
        {"inside stays", centre, {500, 100}, {500, 100}},
        {"beyond the right edge", centre, {640, 480}, {540, 480}},
        {"beyond the left edge", centre, {-50, 480}, {0, 480}},
        {"straight up out of the top", centre, {270, -100}, {270, 0}},
        {"straight down out of the bottom", centre, {270, 1200}, {270, 960}},
        {"past a corner, the nearer border wins",
         centre,
         {640, 1100},
         {540, 480 + 620 * 270.0f / 370}},
        {"on the left edge is inside", centre, {0, 300}, {0, 300}},
        {"on the right edge is outside", centre, {540, 300}, {540, 300}},
        {"starting outside stays at the start", {600, 480}, {700, 480}, {600, 480}},
    };
    for (const Case& c : cases) {
        Vec2f r = BattlefieldShapes::clip_beam_end(arena, c.start, c.end);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.name;
    }
}

// Full on the beat and gone halfway between beats. The rows fit (2p - 1)^4: at a quarter that is
// 0.5^4 = 1/16. Phases 0 and 1 agree, so the accent does not jump when a beat turns over.
TEST(BattlefieldShapes, BeatAccent) {
    struct Case {
        double phase;
        float accent;
    } cases[] = {{0, 1}, {1, 1}, {0.5, 0}, {0.25, 1.0f / 16}, {0.75, 1.0f / 16}};
    for (const Case& c : cases) {
        EXPECT_NEAR(BattlefieldShapes::beat_accent(c.phase), c.accent, 1e-6) << c.phase;
    }
    // The cast selects the version that takes a battle. Having no battle is allowed and gives no
    // accent.
    EXPECT_EQ(BattlefieldShapes::beat_accent(static_cast<const BattleSimulation*>(nullptr)), 0.0f);
}

// Four strokes laid over each other, from a wide faint haze to a narrow bright core. The third has
// the width asked for, and the others keep a least width so that thin lines still glow. Opacity
// scales all four: 0.045 * 0.5 = 0.0225 for the haze.
TEST(BattlefieldShapes, LuminousLineStrokes) {
    const Color tint = Color::from_hex(0x4de3ff);
    struct Case {
        float width, opacity;
        float widths[4];
        float alphas[4];
    } cases[] = {
        {0.5f, 1, {10, 3, 0.5f, 0.65f}, {0.045f, 0.15f, 0.8f, 1}},
        {10, 0.5f, {48, 22, 10, 2.8f}, {0.0225f, 0.075f, 0.4f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto strokes = BattlefieldShapes::luminous_strokes(tint, c.width, c.opacity);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(strokes[i].width, c.widths[i], 1e-5)
                << "width " << c.width << " stroke " << i;
            EXPECT_NEAR(strokes[i].color.a, c.alphas[i], 1e-5)
                << "width " << c.width << " stroke " << i;
        }
        EXPECT_NEAR(strokes[3].color.r, tint.lightened(0.78f).r, 1e-6) << "a pale core";
    }
}

// ---- Drawing ----------------------------------------------------------------------

int triangles_of(Canvas& c, const std::function<void(Canvas&)>& draw) {
    // Wraps the drawing in a frame of its own and reads the count after the frame has ended. The
    // screen is not cleared, because the count is what matters here and not the picture.
    c.begin_frame(1);
    draw(c);
    c.end_frame();
    return c.stats().triangles;
}

TEST(BattlefieldShapesDrawing, GlowOpacityIsCappedAndFaintGlowsAreSkipped) {
    OffscreenCanvas screen(64, 64);
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    Canvas& c = screen.canvas();
    BattlefieldShapes shapes;
    const Color white{1, 1, 1, 1};
    // Drawing a glow before its texture exists must be harmless and add nothing.
    EXPECT_EQ(triangles_of(c,
                           [&](Canvas& k) {
                               shapes.draw_glow(k, {32, 32}, 30, white, 1);
                           }),
              0)
        << "no sprite yet";
    ASSERT_TRUE(shapes.make_glow_texture(c));
    EXPECT_EQ(triangles_of(c,
                           [&](Canvas& k) {
                               // An opacity this low would not be visible, so the glow must cost
                               // no triangles. The next check asks the same of a radius of 0.1.
                               shapes.draw_glow(k, {32, 32}, 30, white, 0.004f);
                           }),
              0);
    EXPECT_EQ(triangles_of(c,
                           [&](Canvas& k) {
                               shapes.draw_glow(k, {32, 32}, 0.1f, white, 1);
                           }),
              0);
    c.begin_frame(1);
    c.clear(Color{0, 0, 0, 1});
    // Drawn on black with an opacity above 1, so the middle pixel shows the cap directly: 0.7 *
    // 255 is about 178. The tolerance covers the slight fall-off near the centre and rounding.
    shapes.draw_glow(c, {32, 32}, 30, white, 2);
    c.end_frame();
    EXPECT_NEAR(screen.pixel(32, 32).r, 0.7 * 255, 4) << "opacity 2 draws at 0.7";
    // The glow reaches from 2 to 62, so this pixel lies outside it.
    EXPECT_EQ(screen.pixel(1, 1).r, 0);
    EXPECT_EQ(triangles_of(
                  c,
                  [&](Canvas& k) {
                      BattlefieldShapes::draw_luminous_line(k, {0, 0}, {50, 50}, white, 2, 0.004f);
                  }),
              0);
}

TEST(BattlefieldShapesDrawing, CrowdModeSimplifiesAllButBosses) {
    OffscreenCanvas screen(128, 128);
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    Canvas& c = screen.canvas();
    BattlefieldShapes shapes;
    const Color tint = Color::from_hex(0xff6e8b);
    // Place, angle and size are fixed, so a difference in the count can only come from the kind or
    // the crowd setting.
    auto body = [&](int kind, bool crowd) {
        return triangles_of(c, [&](Canvas& k) {
            shapes.draw_flat_enemy(k, kind, {64, 64}, 0.3f, 20, tint, 0, {1, 1}, crowd);
        });
    };
    EXPECT_EQ(body(4, true), body(4, false)) << "a Warden keeps its full body";
    // Builds by hand what a crowd body should consist of: a shadow polygon of radius 20 + 1.5 and
    // the shared mesh scaled to 20. Triangle counts are compared, not pixels.
    int shortcut = triangles_of(c, [&](Canvas& k) {
        BattlefieldShapes::draw_polygon_at(k, shapes.outline(0), {64, 64 + 2.8f + 1.8f}, 0.3f,
                                           {21.5f, 21.5f}, BattlefieldShapes::SHADOW_COLOR);
        // Saved and restored so that the move, turn and scale apply to the mesh alone.
        k.save();
        k.translate(64, 64);
        k.rotate(0.3f);
        k.scale(20);
        k.draw_mesh(shapes.crowd_mesh(0), tint);
        k.restore();
    });
    EXPECT_EQ(body(0, true), shortcut) << "a Grunt is its shadow and its mesh";
    EXPECT_LT(body(0, true), body(0, false));
    // An unknown kind must draw nothing at all, not even a shadow.
    EXPECT_EQ(body(24, false), 0) << "no such outline";
}

// ---- Screenshot ---------------------------------------------------------------------

void draw_arena(Canvas& c, int w, int h) {
    c.clear(Color::from_hex(0x050b16));
    const Color grid = Color::from_hex(0x15304a, 0.35f);
    // The half pixel puts a line one pixel wide squarely on a pixel column. On a whole number it
    // would straddle two and look blurred.
    for (int x = 0; x <= w; x += 30) c.stroke_line({x + 0.5f, 0}, {x + 0.5f, float(h)}, 1, grid);
    for (int y = 0; y <= h; y += 30) c.stroke_line({0, y + 0.5f}, {float(w), y + 0.5f}, 1, grid);
}

// Every outline as a full bevelled body (with its halo and a hit-flashed twin
// for every fourth), then as the crowd mesh and in a batch.
TEST(BattlefieldShapesDrawing, ScreenshotOfEveryEnemyOutline) {
    // The labels need the font library, which has to be started before a font can be opened.
    TTF_Init();
    constexpr int W = 540, H = 900;
    OffscreenCanvas screen(W, H);
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    Canvas& c = screen.canvas();
    BattlefieldShapes shapes;
    // Without this the halos below would be left out without an error.
    ASSERT_TRUE(shapes.make_glow_texture(c));
    c.begin_frame(1);
    draw_arena(c, W, H);
    TextStyle label;
    label.size = 9;
    label.align = TextAlign::center;
    label.color = Color::from_hex(0x9fb6c8);
    for (int k = 0; k < 24; ++k) {
        // Six columns and four rows: kind 7 lands in the second column of the second row, at (135,
        // 150).
        Vec2f p{45.0f + 90.0f * (k % 6), 50.0f + 100.0f * (k / 6)};
        Color tint = BattlefieldShapes::ENEMY_COLORS[k];
        bool boss = BattlefieldShapes::is_boss_kind(k);
        float r = boss ? 25.0f : 18.0f;
        shapes.draw_glow(c, p, (boss ? 1.85f : 1.55f) * r, tint, boss ? 0.16f : 0.07f);
        // Starts from facing up and turns by 0, 0.35 or 0.7 radians, which shows the shading at
        // different angles.
        float angle = -PI / 2 + 0.35f * (k % 3);
        shapes.draw_flat_enemy(c, k, p, angle, r, tint, k % 4 == 3 ? 0.6f : 0.0f);
        c.draw_text({p.x, p.y + 42}, std::to_string(k) + " " + NAMES[k], label);
    }
    // The crowd: meshes one by one, then the same in batches.
    for (int k = 0; k < 24; ++k) {
        // Twelve to a row, with kind 13 second in the second row, at (67, 495).
        Vec2f p{22.0f + 45.0f * (k % 12), 450.0f + 45.0f * (k / 12)};
        shapes.draw_flat_enemy(c, k, p, 0.5f * k, 11, BattlefieldShapes::ENEMY_COLORS[k], 0, {1, 1},
                               true);
    }
    // Starts the batches empty, so that the picture holds just the bodies queued below.
    shapes.clear_crowd();
    // Rows of 21 make eleven rows, the last at y = 860, inside the 900 px picture. Even if all 220
    // were of one kind, they would stay under the limit of 512.
    for (int i = 0; i < 220; ++i) {
        int k = i % 24;
        Vec2f p{20.0f + 25.0f * (i % 21), 580.0f + 28.0f * (i / 21)};
        // Bosses are replaced by Grunts, as they keep their full body in a crowd and so do not
        // belong in a batch. The place was worked out before, so the grid has no gaps.
        if (BattlefieldShapes::is_boss_kind(k)) k = 0;
        // Every seventeenth body is three quarters of the way to the flash colour. In a batch the
        // flash is part of the tint, since the mesh itself is shared.
        float flash = i % 17 == 0 ? 1.0f : 0.0f;
        shapes.queue_crowd_body(k, p, 0.4f * i, 8,
                                BattlefieldShapes::ENEMY_COLORS[k].blend(
                                    BattlefieldShapes::FLASH_COLOR, 0.75f * flash));
    }
    // Queued bodies reach the canvas at this call, so it must come before the frame ends.
    shapes.draw_crowd(c);
    c.end_frame();
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/enemy_outlines.png"));
}

// A few bodies at three real pixels per battlefield pixel, to judge the edges.
TEST(BattlefieldShapesDrawing, ScreenshotCloseUp) {
    OffscreenCanvas screen(540, 360);
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    Canvas& c = screen.canvas();
    BattlefieldShapes shapes;
    ASSERT_TRUE(shapes.make_glow_texture(c));
    // At three real pixels per unit, the 540 by 360 screen shows 180 by 120 units. That is the
    // size given to the grid, and everything below has to fit in it.
    c.begin_frame(3);
    draw_arena(c, 180, 120);
    const int kinds[] = {0, 7, 15, 18, 21, 12};
    for (int i = 0; i < 6; ++i) {
        int k = kinds[i];
        // Six columns 30 units apart, from 16 to 166.
        Vec2f p{16.0f + 30.0f * i, 28};
        Color tint = BattlefieldShapes::ENEMY_COLORS[k];
        shapes.draw_glow(c, p, 20, tint, 0.12f);
        shapes.draw_flat_enemy(c, k, p, -PI / 2 + 0.5f * i, 11, tint, 0);
        // The same body as a crowd mesh, 34 units lower and at the same angle, so the two ways of
        // drawing can be compared one above the other.
        shapes.draw_flat_enemy(c, k, {p.x, p.y + 34}, -PI / 2 + 0.5f * i, 8, tint, 0, {1, 1}, true);
    }
    // The small fixed shapes: blades on their orbit, a lightning mark, a mine plate.
    for (int i = 0; i < 3; ++i) {
        // Three blades a third of a turn apart on a circle of radius 18. Each is turned a further
        // quarter, so that it points along its orbit and not outwards.
        float a = 2 * PI * i / 3;
        Vec2f at{40 + 18 * std::cos(a), 96 + 18 * std::sin(a)};
        BattlefieldShapes::draw_polygon_at(c, shapes.blade_polygon(), at, a + PI / 2, {0.6f, 0.6f},
                                           Color::from_hex(0xffecc4));
    }
    c.save();
    // The mark is defined around its own origin, so the canvas is moved to where it should appear
    // and put back afterwards.
    c.translate(70, 96);
    c.stroke_polyline(shapes.lightning_mark(), 1.2f, Color::from_hex(0x68adff));
    c.restore();
    BattlefieldShapes::draw_polygon_at(c, shapes.core_polygon(), {100, 96}, 0, {8, 8},
                                       Color::from_hex(0xcfe88a));
    BattlefieldShapes::draw_luminous_line(c, {120, 90}, {175, 104}, Color::from_hex(0x4de3ff), 2,
                                          1);
    c.end_frame();
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/enemy_outlines_closeup.png"));
}

}  // namespace
}  // namespace zivolo
