/*
 * Feeds shapes to the tessellator and checks the triangles it writes into a Geometry, along with
 * the mesh outlines, colours, gradients and transforms used beside it. Shape sizes are judged by
 * coverage(), which weighs triangle area by alpha, so those checks hold for any fringe that lays
 * down the right amount of paint. Other tests pin vertex counts, alpha values and indices where
 * the layout itself matters. A drawing test makes the Geometry first, hands it to a Tessellator,
 * and sets the transform or fringe before it draws.
 */
#include "platform/tessellator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/gradient.hpp"
#include "platform/mesh.hpp"
#include "platform/transform2d.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Gives 2 * tips points that alternate between the outer and inner radius. The first tip is at
// -PI/2, straight up when y points down, and each step turns by PI / tips, so 5 tips give 10
// points 36 degrees apart.
std::vector<Vec2f> star(Vec2f c, float outer, float inner, int tips) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = -PI / 2 + PI * static_cast<float>(i) / static_cast<float>(tips);
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

// Half the cross product of two sides. The sign tells the winding and zero means the points lie on
// one line: {0,0}, {10,0}, {0,10} gives +50, and swapping the last two gives -50.
float signed_area(Vec2f a, Vec2f b, Vec2f c) {
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// The shoelace sum, with the modulo joining the last point to the first. The absolute value makes
// both windings give the same area. The outline must not cross itself, because parts with opposite
// winding would cancel out.
float polygon_area(const std::vector<Vec2f>& p) {
    float s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2f& a = p[i];
        const Vec2f& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return 0.5f * std::fabs(s);
}

// How much paint the triangles lay down: the integral of the vertex alpha
// (interpolated linearly) over every triangle, in device pixels. A correct
// antialiased shape covers exactly its own area, whatever its fringe.
float coverage(const Geometry& g) {
    float total = 0;
    // Written as i + 2 < size so that an empty list ends at once, with no unsigned subtraction to
    // wrap around.
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const CanvasVertex& a = g.vertices[static_cast<size_t>(g.indices[i])];
        const CanvasVertex& b = g.vertices[static_cast<size_t>(g.indices[i + 1])];
        const CanvasVertex& c = g.vertices[static_cast<size_t>(g.indices[i + 2])];
        float area = std::fabs(signed_area({a.x, a.y}, {b.x, b.y}, {c.x, c.y}));
        // Alpha varies linearly, so its mean over the triangle is the mean of the three corners. A
        // triangle of area 6 with alphas 255, 255 and 0 counts as 4.
        total += area * (a.a + b.a + c.a) / (3.0f * 255.0f);
    }
    return total;
}

// The checks work together: triangles that all turn the same way and whose areas add up to the
// polygon's own leave no room for an overlap without a matching gap. An overlap alone would raise
// the sum, and a gap would lower it.
TEST(Triangulate, SimplePolygonsAreCoveredExactlyOnceWithoutFlippedTriangles) {
    struct Case {
        std::string name;
        std::vector<Vec2f> points;
    };
    std::vector<Case> cases = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"square reversed", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {"five-point star", star({50, 50}, 40, 16, 5)},
        {"eight-point star", star({0, 0}, 10, 6.9f, 8)},
        {"notched arrowhead", {{1.3f, 0}, {-0.8f, 0.58f}, {-0.3f, 0}, {-0.8f, -0.58f}}},
        {"comb",
         {{0, 0},
          {9, 0},
          {9, 9},
          {7, 9},
          {7, 2},
          {5, 2},
          {5, 9},
          {3, 9},
          {3, 2},
          {1, 2},
          {1, 9},
          {0, 9}}},
        {"collinear side points", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<int> idx;
        ASSERT_TRUE(Tessellator::triangulate(c.points, idx)) << c.name;
        // A simple polygon of n points splits into n - 2 triangles, so the 12-point comb needs 10
        // triangles, or 30 indices. The square with an extra point on one side must reach its
        // count too, so that point may not be dropped.
        EXPECT_EQ(idx.size(), 3 * (c.points.size() - 2)) << c.name;
        float sum = 0, orientation = 0;
        bool flipped = false;
        for (size_t i = 0; i < idx.size(); i += 3) {
            float a = signed_area(c.points[static_cast<size_t>(idx[i])],
                                  c.points[static_cast<size_t>(idx[i + 1])],
                                  c.points[static_cast<size_t>(idx[i + 2])]);
            // Slivers, which points on one line can produce, have no dependable sign, so they
            // neither set the orientation nor count as flipped.
            if (std::fabs(a) < 1e-6f) continue;
            // The first real triangle sets the direction and a negative product marks one that
            // turns the other way. Neither direction is preferred, as the two squares are wound
            // oppositely.
            if (orientation == 0) orientation = a;
            if (a * orientation < 0) flipped = true;
            sum += std::fabs(a);
        }
        EXPECT_FALSE(flipped) << c.name;
        EXPECT_NEAR(sum, polygon_area(c.points), 1e-3f * polygon_area(c.points)) << c.name;
    }
}

TEST(Triangulate, RefusesShapesWithoutArea) {
    // Starts with old indices in it, so the first refusal has to empty the vector and not merely
    // leave it alone.
    std::vector<int> idx{1, 2, 3};
    std::vector<Vec2f> two = {{0, 0}, {1, 1}};
    std::vector<Vec2f> line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_FALSE(Tessellator::triangulate(two, idx));
    EXPECT_TRUE(idx.empty());
    EXPECT_FALSE(Tessellator::triangulate(line, idx));
    EXPECT_TRUE(idx.empty());
}

TEST(Triangulate, SelfCrossingOutlineStillEnds) {
    // A crossing outline has no single right answer, so the return value is not checked. The call
    // only has to come back with no more than n - 2 triangles: 12 indices for these six points.
    std::vector<Vec2f> bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, -3}, {-2, 4}};
    std::vector<int> idx;
    Tessellator::triangulate(bowtie, idx);
    EXPECT_LE(idx.size(), 3 * (bowtie.size() - 2));
}

// Paint laid down by each shape, compared with its true area in device pixels.
TEST(Tessellator, AntialiasedShapesCoverTheirTrueArea) {
    struct Case {
        std::string name;
        Transform2D transform;
        std::function<void(Tessellator&)> draw;
        // Measured in square device pixels, so a scaling transform multiplies the shape's local
        // area.
        float expected;
        float tolerance;
    };
    Transform2D id;
    std::vector<Case> cases = {
        {"rect 40x20", id,
         [](Tessellator& t) {
             t.fill_rect(10, 10, 40, 20, {1, 0, 0, 1});
         },
         800, 2},
        {"disc r 20", id,
         [](Tessellator& t) {
             t.fill_disc({50, 50}, 20, {1, 1, 1, 1});
         },
         PI * 400, 8},
        {"dot 0.8 px", id,
         [](Tessellator& t) {
             // Smaller than a pixel, with an area of about 0.5. The tolerance of 0.08 means it may
             // neither vanish nor swell to a full pixel.
             t.fill_disc({5, 5}, 0.4f, {1, 1, 1, 1});
         },
         PI * 0.16f, 0.08f},
        {"star", id,
         [](Tessellator& t) {
             t.fill_polygon(star({50, 50}, 40, 16, 5), {1, 1, 0, 1});
         },
         polygon_area(star({50, 50}, 40, 16, 5)), 10},
        {"line 3 px x 100", id,
         [](Tessellator& t) {
             t.stroke_line({0, 0}, {100, 0}, 3, {1, 1, 1, 1});
         },
         300, 3},
        {"line 0.5 px x 100", id,
         [](Tessellator& t) {
             t.stroke_line({0, 0}, {100, 0}, 0.5f, {1, 1, 1, 1});
         },
         50, 1.5f},
        {"diagonal 1 px", id,
         [](Tessellator& t) {
             // The offsets 60 and 80 make a length of exactly 100, so a slanted line of width 1
             // should cover 100.
             t.stroke_line({0, 0}, {60, 80}, 1, {1, 1, 1, 1});
         },
         100, 2},
        {"line 2 px under scale 2", Transform2D::scaling(2, 2),
         [](Tessellator& t) {
             // The scale doubles both length and width: 50 x 2 becomes 100 x 4.
             t.stroke_line({0, 0}, {50, 0}, 2, {1, 1, 1, 1});
         },
         400, 5},
        {"rect under rotation and scale 2 x 0.5",
         Transform2D::rotation(0.7f) * Transform2D::scaling(2, 0.5f),
         [](Tessellator& t) {
             // Rotation leaves area alone and the scales multiply to 2 * 0.5 = 1, so 40 x 40 stays
             // 1600 although the shape is distorted.
             t.fill_rect(-20, -20, 40, 40, {1, 1, 1, 1});
         },
         1600, 20},
        {"ring 10..14 full", id,
         [](Tessellator& t) {
             // The arc is built from straight pieces and covers slightly less than the true ring
             // of about 301.6, which the tolerance takes in.
             t.fill_ring({0, 0}, 10, 14, 0, 2 * PI, 64, {1, 1, 1, 1});
         },
         PI * (196 - 100), 3},
        {"two-colour stroke 2 px x 50", id,
         [](Tessellator& t) {
             std::vector<Vec2f> pts = {{0, 0}, {25, 0}, {50, 0}};
             std::vector<Color> cs = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
             t.stroke_polyline(pts, cs, 2, false);
         },
         100, 2},
        {"half alpha rect", id,
         [](Tessellator& t) {
             // Alpha counts as strength, so 100 pixels at half alpha lay down 50.
             t.fill_rect(0, 0, 10, 10, {1, 1, 1, 0.5f});
         },
         50, 1},
        {"closed square outline 2 px", id,
         [](Tessellator& t) {
             // The stroke lies half on either side of the outline: 22 x 22 outside less 18 x 18
             // inside is 484 - 324 = 160.
             t.stroke_rect(0, 0, 20, 20, 2, {1, 1, 1, 1});
         },
         160, 3},
    };
    for (const Case& c : cases) {
        Geometry g;
        Tessellator t(g);
        t.set_transform(c.transform);
        c.draw(t);
        EXPECT_NEAR(coverage(g), c.expected, c.tolerance) << c.name;
    }
}

TEST(Tessellator, ThinLineStaysVisibleAtReducedStrength) {
    Geometry g;
    Tessellator t(g);
    // Below one pixel the stroke gives up alpha instead of width. A peak of 0.5 falling to 0 one
    // pixel away on both sides covers 2 * 0.5 / 2 = 0.5 per unit of length, the same as the line
    // asked for.
    t.stroke_line({0, 10}, {100, 10}, 0.5f, {1, 1, 1, 1});
    int peak = 0;
    float top = 1e9f, bottom = -1e9f;
    for (const CanvasVertex& v : g.vertices) {
        peak = std::max<int>(peak, v.a);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    EXPECT_NEAR(peak, 128, 2);               // half coverage at its centre
    EXPECT_NEAR(bottom - top, 2.0f, 1e-3f);  // a one-pixel ramp to either side
}

TEST(Tessellator, FringeOuterEdgeIsTransparentAndCoreOpaque) {
    Geometry g;
    Tessellator t(g);
    t.fill_rect(10, 10, 20, 20, {0.2f, 0.4f, 0.6f, 1});
    int opaque = 0, clear = 0;
    for (const CanvasVertex& v : g.vertices) {
        // A vertex exactly on the edge belongs to the core, so only the outer ring of the fringe
        // counts as outside.
        bool outside = v.x < 10 || v.x > 30 || v.y < 10 || v.y > 30;
        if (outside) {
            EXPECT_EQ(v.a, 0) << v.x << "," << v.y;
            ++clear;
        } else {
            EXPECT_EQ(v.a, 255) << v.x << "," << v.y;
            ++opaque;
        }
        // The transparent ring keeps the fill colour, so the interpolated edge fades without
        // shifting toward black. The values are 0.2, 0.4 and 0.6 times 255.
        EXPECT_EQ(v.r, 51);
        EXPECT_EQ(v.g, 102);
        EXPECT_EQ(v.b, 153);
    }
    EXPECT_EQ(opaque, 4);
    EXPECT_EQ(clear, 4);
}

TEST(Tessellator, NoFringeWhenAntialiasingIsOff) {
    Geometry g;
    Tessellator t(g);
    // Without a fringe the rectangle is a bare quad of 4 corners and 2 triangles. Its coverage is
    // then the plain area, hence the much tighter tolerance than above.
    t.set_fringe(0);
    t.fill_rect(0, 0, 10, 10, {1, 1, 1, 1});
    EXPECT_EQ(g.vertices.size(), 4u);
    EXPECT_EQ(g.indices.size(), 6u);
    EXPECT_NEAR(coverage(g), 100, 1e-3f);
}

// Both lists must stay empty. Vertices without indices would be invisible on screen, but they
// would show that a call had begun writing before it had finished checking its input.
TEST(Tessellator, InvalidInputDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Vec2f> with_nan = {{0, 0}, {10, 0}, {nan, 5}};
    std::vector<Vec2f> tri = {{0, 0}, {10, 0}, {5, 5}};
    std::vector<Color> two_colors = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    Mesh bad;
    bad.positions = {{0, 0}, {1, 0}, {0, 1}};
    // Index 3 is one past the last of the three positions.
    bad.indices = {0, 1, 3};
    struct Case {
        std::string name;
        std::function<void(Tessellator&)> draw;
    };
    std::vector<Case> cases = {
        {"polygon with NaN",
         [&](Tessellator& t) {
             t.fill_polygon(with_nan, {1, 1, 1, 1});
         }},
        {"colours not matching points", [&](Tessellator& t) { t.fill_polygon(tri, two_colors); }},
        {"zero-width stroke",
         [&](Tessellator& t) {
             t.stroke_line({0, 0}, {5, 5}, 0, {1, 1, 1, 1});
         }},
        {"NaN width",
         [&](Tessellator& t) {
             t.stroke_line({0, 0}, {5, 5}, nan, {1, 1, 1, 1});
         }},
        {"one-point polyline",
         [&](Tessellator& t) {
             t.stroke_polyline(std::span(tri).first(1), 2, {1, 1, 1, 1});
         }},
        {"negative radius",
         [&](Tessellator& t) {
             t.fill_disc({0, 0}, -3, {1, 1, 1, 1});
         }},
        {"ring with inner beyond outer",
         [&](Tessellator& t) {
             t.fill_ring({0, 0}, 9, 4, 0, 1, 8, {1, 1, 1, 1});
         }},
        {"mesh index out of range",
         [&](Tessellator& t) {
             t.mesh(bad, {}, {1, 1, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        Geometry g;
        Tessellator t(g);
        c.draw(t);
        EXPECT_TRUE(g.indices.empty()) << c.name;
        EXPECT_TRUE(g.vertices.empty()) << c.name;
    }
}

TEST(Tessellator, MeshInstancesArePlacedAndTinted) {
    Mesh m;
    m.positions = {{0, 0}, {1, 0}, {0, 1}};
    m.colors = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 0.5f}};
    m.indices = {0, 1, 2};
    std::vector<Transform2D> placed;
    std::vector<Color> tints;
    for (int i = 0; i < 512; ++i) {
        // scaled() acts inside the translated frame, so x = 1 of instance i lands at i + 10. In
        // the other order it would land at 10 * (i + 1).
        placed.push_back(Transform2D::translation(static_cast<float>(i), 0).scaled(10, 10));
        tints.push_back({1, 0, 0, 1});
    }
    Geometry g;
    Tessellator t(g);
    t.set_transform(Transform2D::translation(100, 50));
    t.mesh_instances(m, placed, tints);
    ASSERT_EQ(g.vertices.size(), 3u * 512u);
    ASSERT_EQ(g.indices.size(), 3u * 512u);
    // Instance 7, vertex 1: (7 + 10, 0) inside the canvas translation.
    const CanvasVertex& v = g.vertices[7 * 3 + 1];
    EXPECT_FLOAT_EQ(v.x, 117);
    EXPECT_FLOAT_EQ(v.y, 50);
    // Vertex colour and tint are multiplied: red is 0.5 * 1 * 255 = 127.5, stored as 128, and
    // green is 0.5 * 0. Vertex 2 gets its alpha of 128 in the same way.
    EXPECT_EQ(v.r, 128);
    EXPECT_EQ(v.g, 0);
    EXPECT_EQ(g.vertices[7 * 3 + 2].a, 128);
    // Indices are shifted by 3 for each earlier instance, so local index 2 of instance 7 becomes
    // 23.
    EXPECT_EQ(g.indices[7 * 3 + 2], 7 * 3 + 2);
}

TEST(Mesh, FindsTheOuterEdgeOfOneShapeOnly) {
    Mesh square;
    square.positions = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    square.indices = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};  // a fan round the centre
    // Each spoke to point 4 is shared by two triangles, while each side of the square belongs to
    // just one. The outline therefore has the four corners and not the centre.
    ASSERT_TRUE(square.find_outline());
    std::vector<uint32_t> loop = square.outline;
    // The loop may start at any corner and run either way, so only its set of points is compared.
    std::sort(loop.begin(), loop.end());
    EXPECT_EQ(loop, (std::vector<uint32_t>{0, 1, 2, 3}));

    Mesh ring;  // a square band with a square hole: two outer loops
    ring.positions = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {3, 3}, {6, 3}, {6, 6}, {3, 6}};
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t a = k, b = (k + 1) % 4, c = 4 + k, d = 4 + (k + 1) % 4;
        // Each side of the band is two triangles between outer corners a, b and inner corners c,
        // d. At k = 3 the modulo closes the band with b = 0 and d = 4.
        ring.indices.insert(ring.indices.end(), {a, b, d, a, d, c});
    }
    EXPECT_FALSE(ring.find_outline());
    EXPECT_TRUE(ring.outline.empty());

    Mesh broken = square;
    // With five positions, 9 is out of range, and the list now has 13 indices, which is not a
    // multiple of three. The copy also brings along the outline already found for the square.
    broken.indices.push_back(9);
    EXPECT_FALSE(broken.find_outline());
}

TEST(Tessellator, MeshWithOutlineHasAFeatheredEdgeAndKeepsItsArea) {
    Mesh m;
    m.positions = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    Geometry hard, soft;
    Tessellator t1(hard), t2(soft);
    Transform2D big = Transform2D::scaling(10, 10);
    // Has to be drawn before find_outline, because the outline is kept in the mesh and its
    // presence is what adds the soft edge to the second drawing.
    t1.mesh(m, big, {1, 1, 1, 1});
    ASSERT_TRUE(m.find_outline());
    t2.mesh(m, big, {1, 1, 1, 1});
    EXPECT_EQ(hard.vertices.size(), 4u);
    // The four corners plus one transparent vertex for each of the four outline points. The area
    // stays near 20 x 20 = 400, so the soft edge may not make the shape grow.
    EXPECT_EQ(soft.vertices.size(), 8u);
    EXPECT_NEAR(coverage(hard), 400, 1e-3f);
    EXPECT_NEAR(coverage(soft), 400, 2);
    int clear = 0;
    for (const CanvasVertex& v : soft.vertices) clear += v.a == 0 ? 1 : 0;
    EXPECT_EQ(clear, 4);
}

TEST(Tessellator, ArcPointCountIsHonoured) {
    Geometry g;
    Tessellator t(g);
    std::vector<Vec2f> pts;
    // Both ends are included, so five points over half a turn are PI / 4 apart: pts[2] is the
    // quarter turn and pts[4] the far end.
    Tessellator::arc_points({0, 0}, 10, 0, PI, 5, pts);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_NEAR(pts[2].x, 0, 1e-4f);
    EXPECT_NEAR(pts[2].y, 10, 1e-4f);  // clockwise on screen: a quarter turn points down
    EXPECT_NEAR(pts[4].x, -10, 1e-4f);
    // A wide stroke of 5 points: 4 sections of 4 vertices plus two end caps.
    t.stroke_arc({0, 0}, 10, 0, PI, 5, 4, {1, 1, 1, 1});
    EXPECT_EQ(g.vertices.size(), 4u * (5 + 2));
}

TEST(Color, Operations) {
    Color c{0.2f, 0.4f, 0.8f, 0.6f};
    struct Case {
        std::string name;
        Color got;
        Color want;
    };
    // Lightening moves a channel toward 1, so 0.2 + 0.8 * 0.5 = 0.6, and darkening scales it, so
    // 0.2 * 0.75 = 0.15; both keep alpha. Blending mixes alpha as well: halfway from 0.6 to 1 is
    // 0.8.
    std::vector<Case> cases = {
        {"lightened 0.5", c.lightened(0.5f), {0.6f, 0.7f, 0.9f, 0.6f}},
        {"darkened 0.25", c.darkened(0.25f), {0.15f, 0.3f, 0.6f, 0.6f}},
        {"blend 0.5 to white", c.blend({1, 1, 1, 1}, 0.5f), {0.6f, 0.7f, 0.9f, 0.8f}},
        {"with alpha", c.with_alpha(0.1f), {0.2f, 0.4f, 0.8f, 0.1f}},
        {"hex 65e5f2", Color::from_hex(0x65e5f2), {101 / 255.f, 229 / 255.f, 242 / 255.f, 1}},
        {"parse #ff454c", *Color::parse_hex("#ff454c"), {1, 69 / 255.f, 76 / 255.f, 1}},
        {"parse with alpha", *Color::parse_hex("00ff0080"), {0, 1, 0, 128 / 255.f}},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(k.got.r, k.want.r, 1e-5f) << k.name;
        EXPECT_NEAR(k.got.g, k.want.g, 1e-5f) << k.name;
        EXPECT_NEAR(k.got.b, k.want.b, 1e-5f) << k.name;
        EXPECT_NEAR(k.got.a, k.want.a, 1e-5f) << k.name;
    }
    // Covers wrong lengths, among them seven digits, between the accepted six and eight, as well
    // as characters that are not hex and a hash with nothing after it.
    for (const char* bad : {"", "#12345", "zz0000", "1234567", "#"}) {
        EXPECT_FALSE(Color::parse_hex(bad).has_value()) << bad;
    }
}

TEST(Gradient, SamplesAndRasterises) {
    Gradient g;
    // The stops are listed out of order, so sampling has to go by position: 0.25 lies halfway
    // between red at 0 and green at 0.5 and gives an equal mix.
    g.stops = {{1.0f, {0, 0, 1, 1}}, {0.0f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}};
    EXPECT_EQ(g.sample(0.0f), (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.sample(0.25f), (Color{0.5f, 0.5f, 0, 1}));
    EXPECT_EQ(g.sample(1.0f), (Color{0, 0, 1, 1}));
    std::vector<uint8_t> px = g.rasterize(4, 1);
    // Four texels of 4 bytes each. The last one starts at byte 12, so its blue is at 12 + 2.
    ASSERT_EQ(px.size(), 16u);
    EXPECT_GT(px[0], 150);       // left texel mostly red
    EXPECT_GT(px[12 + 2], 150);  // right texel mostly blue

    Gradient radial;
    radial.kind = Gradient::Kind::radial;
    // The gradient runs from the centre to the middle of the right side, a radius of half the
    // width. The corners lie farther out than that, so they take the last stop, whose alpha is 0.
    radial.from = {0.5f, 0.5f};
    radial.to = {1.0f, 0.5f};
    radial.stops = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    std::vector<uint8_t> r = radial.rasterize(8, 8);
    EXPECT_GT(r[(3 * 8 + 3) * 4 + 3], 200);  // next to the centre: opaque
    EXPECT_EQ(r[3], 0);                      // corner beyond the radius: clear
    // A side of zero or one that is too large gives an empty result, so a caller has to check for
    // that before using the pixels.
    EXPECT_TRUE(g.rasterize(0, 4).empty());
    EXPECT_TRUE(g.rasterize(5000, 1).empty());
}

TEST(Transform2D, ComposesInLocalFrame) {
    Transform2D t = Transform2D::translation(10, 20).rotated(PI / 2).scaled(2, 3);
    Vec2f p = t.apply({1, 1});
    // scale -> (2, 3); quarter turn clockwise on screen -> (-3, 2); move -> (7, 22)
    EXPECT_NEAR(p.x, 7, 1e-5f);
    EXPECT_NEAR(p.y, 22, 1e-5f);
    Vec2f back = t.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5f);
    EXPECT_NEAR(back.y, 1, 1e-5f);
    // The arithmetic mean of the scales 2 and 3; a geometric mean would be about 2.45 and fail
    // here.
    EXPECT_NEAR(t.average_scale(), 2.5f, 1e-5f);
    // A transform that flattens everything to a point cannot be undone, and the identity is
    // returned in place of infinite or NaN values.
    EXPECT_EQ(Transform2D::scaling(0, 0).inverse(), Transform2D::identity());
}

}  // namespace
}  // namespace zivolo
