// The enemy grid narrows the search for contacts: a box must visit every enemy
// whose centre lies in it, each once, wherever the enemy stands (on a bucket's
// edge, outside the arena, far beyond it), and the largest radius must be the
// table's.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/battle/enemy_grid.hpp"

namespace zivolo {
namespace {

constexpr Rect2 AREA = {24.0, 145.0, 492.0, 615.0};
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

struct Placed {
    Vec2f at;
    float radius;
};

EnemyTable table_of(const std::vector<Placed>& placed) {
    EnemyTable t;
    for (size_t i = 0; i < placed.size(); ++i) {
        const size_t k = static_cast<size_t>(t.append(static_cast<int32_t>(100 + i)));
        t.enemy_positions[k] = placed[i].at;
        t.enemy_radii[k] = placed[i].radius;
    }
    return t;
}

// Every slot a box visits, by table index, counted.
std::vector<int> visits(const EnemyGrid& g, int n, double x0, double y0, double x1, double y1) {
    std::vector<int> seen(static_cast<size_t>(n), 0);
    g.visit_box(x0, y0, x1, y1,
                [&](const EnemyGrid::Entry& e) { ++seen[static_cast<size_t>(e.index)]; });
    return seen;
}

TEST(EnemyGridTest, EveryEnemyInABoxIsVisitedOnceWithItsOwnValues) {
    // A crowd on a lattice that runs past every edge, plus odd places: bucket
    // edges, the arena's corners, far away on each side.
    std::vector<Placed> placed;
    for (int i = 0; i < 200; ++i) {
        placed.push_back({{static_cast<float>(-30.0 + (i % 20) * 31.0),
                           static_cast<float>(100.0 + (i / 20) * 73.0)},
                          static_cast<float>(5 + i % 13)});
    }
    const std::vector<Placed> odd = {
        {{24.0f, 145.0f}, 10.0f},   {{516.0f, 760.0f}, 12.0f}, {{24.75f, 176.75f}, 1.0f},
        {{-5000.0f, 300.0f}, 3.0f}, {{5000.0f, 300.0f}, 3.0f}, {{300.0f, -5000.0f}, 3.0f},
        {{300.0f, 5000.0f}, 3.0f},  {{270.0f, 452.5f}, 0.0f},  {{270.0f, 452.5f}, 7.0f},
        {{1e30f, -1e30f}, 2.0f},    {{55.75f, 145.0f}, 4.0f},  {{100.0f, 200.0f}, -3.0f},
        {{101.0f, 201.0f}, NAN_F},  {{102.0f, 202.0f}, 40.5f}, {{103.0f, 203.0f}, 9.0f},
    };
    placed.insert(placed.end(), odd.begin(), odd.end());
    const EnemyTable t = table_of(placed);
    EnemyGrid g;
    g.build(t, AREA, {t.size(), 0, 0});

    EXPECT_EQ(g.max_radius(), 40.5);
    struct Box {
        double x0, y0, x1, y1;
    };
    const Box boxes[] = {
        {0.0, 0.0, 600.0, 900.0},   {200.0, 400.0, 260.0, 460.0}, {24.0, 145.0, 24.0, 145.0},
        {-1e9, -1e9, -100.0, 1e9},  {400.0, 700.0, 1e9, 1e9},     {55.75, 100.0, 56.0, 150.0},
        {-1e38, -1e38, 1e38, 1e38}, {269.0, 452.0, 271.0, 453.0}, {90.0, 190.0, 110.0, 210.0},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(testing::Message()
                     << "box " << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1);
        const std::vector<int> seen = visits(g, t.size(), b.x0, b.y0, b.x1, b.y1);
        for (int i = 0; i < t.size(); ++i) {
            const Vec2f p = t.enemy_positions[static_cast<size_t>(i)];
            const bool inside = p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
            EXPECT_LE(seen[static_cast<size_t>(i)], 1) << "enemy " << i;
            if (inside) {
                EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "enemy " << i;
            }
        }
    }
    // What a slot holds is the table's enemy, widened exactly.
    g.visit_box(-1e38, -1e38, 1e38, 1e38, [&](const EnemyGrid::Entry& e) {
        const size_t k = static_cast<size_t>(e.index);
        EXPECT_EQ(e.x, double{t.enemy_positions[k].x});
        EXPECT_EQ(e.y, double{t.enemy_positions[k].y});
        EXPECT_EQ(e.id, t.enemy_ids[k]);
        if (!std::isnan(t.enemy_radii[k])) {
            EXPECT_EQ(e.radius, double{t.enemy_radii[k]});
        }
    });
}

TEST(EnemyGridTest, LargestRadiusIgnoresWhatCannotCount) {
    struct Case {
        const char* name;
        std::vector<float> radii;
        double largest;
    };
    const Case cases[] = {
        {"empty", {}, 0.0},
        {"one", {7.5f}, 7.5},
        {"all below zero", {-4.0f, -1.0f, -9.0f}, 0.0},
        {"not a number first", {NAN_F, 3.0f, 2.0f, 1.0f, 5.0f}, 5.0},
        {"largest last of nine", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9.0},
        {"largest in the tail", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25f}, 2.25},
        {"infinite", {3.0f, std::numeric_limits<float>::infinity(), 1.0f}, INFINITY},
    };
    for (const Case& c : cases) {
        std::vector<Placed> placed;
        for (float r : c.radii) placed.push_back({{100.0f, 300.0f}, r});
        const EnemyTable t = table_of(placed);
        EnemyGrid g;
        g.build(t, AREA, {t.size(), 0, 0});
        EXPECT_EQ(g.max_radius(), c.largest) << c.name;
    }
}

}  // namespace
}  // namespace zivolo
