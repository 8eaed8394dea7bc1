// The enemy grid narrows the search for contacts: a box must visit every enemy
// whose centre lies in it, each once, wherever the enemy stands (on a bucket's
// edge, outside the arena, far beyond it), the largest radius must be the
// table's, and a sweep must find exactly what the closest-point rule finds,
// with the same keys, in both of its forms.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/battle/enemy_grid.hpp"

namespace zivolo {
namespace {

// The arena spans x 24 to 516 and y 145 to 760. Split into 16 columns and 20 rows, as the bucket
// loop further down does, each cell is 30.75 by 30.75.
constexpr Rect2 AREA = {24.0, 145.0, 492.0, 615.0};
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Floats, as the table stores them, so that the values a test places are the ones the grid later
// widens to double.
struct Placed {
    Vec2f at;
    float radius;
};

// Builds a table with ids 100, 101, 102 and so on. Ids differ from indices on purpose: a grid that
// swapped one for the other would fail the id checks instead of passing by chance.
EnemyTable table_of(const std::vector<Placed>& placed) {
    EnemyTable t;
    for (size_t i = 0; i < placed.size(); ++i) {
        // The index that append returns says where the enemy's columns are, so position and radius
        // are written there and not at i.
        const size_t k = static_cast<size_t>(t.append(static_cast<int32_t>(100 + i)));
        t.enemy_positions[k] = placed[i].at;
        t.enemy_radii[k] = placed[i].radius;
    }
    return t;
}

// Every slot a box visits, by table index, counted.
std::vector<int> visits(const EnemyGrid& g, int n, double x0, double y0, double x1, double y1) {
    // Counts instead of flags, so that an enemy visited twice shows up as 2.
    std::vector<int> seen(static_cast<size_t>(n), 0);
    g.visit_box(x0, y0, x1, y1,
                [&](const EnemyGrid::Entry& e) { ++seen[static_cast<size_t>(e.index)]; });
    return seen;
}

TEST(EnemyGridTest, EveryEnemyInABoxIsVisitedOnceWithItsOwnValues) {
    // A crowd on a lattice that runs past every edge, plus odd places: bucket
    // edges, the arena's corners, far away on each side.
    std::vector<Placed> placed;
    // Twenty columns and ten rows: x runs from -30 to 559 in steps of 31, y from 100 to 757 in
    // steps of 73, with radii from 5 to 17.
    for (int i = 0; i < 200; ++i) {
        placed.push_back({{static_cast<float>(-30.0 + (i % 20) * 31.0),
                           static_cast<float>(100.0 + (i / 20) * 73.0)},
                          static_cast<float>(5 + i % 13)});
    }
    // Two enemies share the centre (270, 452.5), so a grid that merged equal positions would lose
    // one. The radii -3, not a number and 40.5 follow each other to test the largest radius as
    // well.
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

    // The lattice's radii end at 17, so 40.5 must come from the odd places, and the not-a-number
    // radius just before it must not stick.
    EXPECT_EQ(g.max_radius(), 40.5);
    struct Box {
        double x0, y0, x1, y1;
    };
    // The third box is a single point, exactly on the enemy at (24, 145), so bounds must count as
    // inside. The fourth lies wholly left of the arena and still has to reach the enemy at x =
    // -5000; the 1e38 box takes in the one at 1e30.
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
            // Both bounds are inclusive. Buckets are coarser than boxes, so a visit may also bring
            // enemies from outside the box: those may appear once or not at all, while the ones
            // inside must appear exactly once.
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
        // Not a number never equals itself, so this radius can't be compared with EXPECT_EQ. The
        // other values can be compared exactly, since every float has an exact double.
        if (!std::isnan(t.enemy_radii[k])) {
            EXPECT_EQ(e.radius, double{t.enemy_radii[k]});
        }
    });
}

// The largest radius starts from zero, so an empty table and one with negative radii both give 0.
// A not-a-number radius is passed over even in first place, where a plain running maximum could
// keep it to the end. Lists of nine and seventeen put the largest value one past a whole number of
// groups of four, where a loop over groups alone would miss it.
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

TEST(EnemyGridTest, BothBuildFormsGiveTheSameBucketsInIndexOrder) {
    // Odd places (bucket edges, far away, not a number, infinite) among a
    // crowd, in every size that leaves a different tail past the last four.
    std::vector<Placed> placed = {
        {{24.0f, 145.0f}, 10.0f},    {{516.0f, 760.0f}, 12.0f},   {{55.75f, 176.75f}, 1.0f},
        {{-5000.0f, 300.0f}, 3.0f},  {{5000.0f, 300.0f}, 3.0f},   {{300.0f, -5000.0f}, 3.0f},
        {{NAN_F, 300.0f}, 2.0f},     {{300.0f, NAN_F}, 2.0f},     {{1e30f, -1e30f}, 2.0f},
        {{INFINITY, 200.0f}, 40.5f}, {{200.0f, -INFINITY}, 9.0f}, {{515.9f, 759.9f}, NAN_F},
    };
    // Fills the table to its capacity with x from 20 to 519 and y from 140 to 764, so some of the
    // crowd may lie just outside the arena too. The odd places come first and are therefore part
    // of each of the large sizes below.
    for (int i = 0; static_cast<int>(placed.size()) < EnemyTable::CAPACITY; ++i) {
        placed.push_back({{static_cast<float>(20.0 + (i * 37) % 500),
                           static_cast<float>(140.0 + (i * 53) % 625)},
                          static_cast<float>(1 + i % 17)});
    }
    // Four sizes in a row give each remainder of a division by four once. Size 3 is a table
    // smaller than one group of four.
    for (int n : {EnemyTable::CAPACITY - 3, EnemyTable::CAPACITY - 2, EnemyTable::CAPACITY - 1,
                  EnemyTable::CAPACITY, 3}) {
        SCOPED_TRACE(testing::Message() << n << " enemies");
        const EnemyTable t = table_of(std::vector<Placed>(placed.begin(), placed.begin() + n));
        EnemyGrid wide, pairs;
        wide.build(t, AREA, {t.size(), 0, 0});
        pairs.build_pairs(t, AREA, {t.size(), 0, 0});
        EXPECT_EQ(wide.max_radius(), pairs.max_radius());
        for (int k = 0; k < n; ++k) {
            // Stops the test at the first slot that differs, because the comparisons below mean
            // little once the two grids hold different enemies in the same slot.
            ASSERT_EQ(wide.index()[k], pairs.index()[k]) << "slot " << k;
            EXPECT_EQ(wide.id()[k], pairs.id()[k]) << "slot " << k;
            // Compared as bits because some positions and one radius are not a number, which would
            // fail an ordinary equality even when both grids agree. Bits also tell 0.0 from -0.0.
            EXPECT_EQ(std::bit_cast<uint64_t>(wide.x()[k]), std::bit_cast<uint64_t>(pairs.x()[k]));
            EXPECT_EQ(std::bit_cast<uint64_t>(wide.y()[k]), std::bit_cast<uint64_t>(pairs.y()[k]));
            EXPECT_EQ(std::bit_cast<uint64_t>(wide.radius()[k]),
                      std::bit_cast<uint64_t>(pairs.radius()[k]));
        }
        // Bucket by bucket the same run, its enemies by index.
        for (int row = 0; row < 20; ++row) {
            for (int column = 0; column < 16; ++column) {
                // The middle of a cell, away from its edges: column 0 and row 0 give (39.375,
                // 160.375). A box shrunk to that point asks for one bucket, so the first run is
                // the one to compare.
                const double x = AREA.x + (column + 0.5) * AREA.w / 16.0;
                const double y = AREA.y + (row + 0.5) * AREA.h / 20.0;
                const EnemyGrid::Runs a = wide.runs(x, y, x, y), b = pairs.runs(x, y, x, y);
                ASSERT_EQ(a.first[0], b.first[0]) << row << "," << column;
                ASSERT_EQ(a.last[0], b.last[0]) << row << "," << column;
                // Starts at the second slot, so a run that is empty or holds one enemy compares
                // nothing.
                for (int k = a.first[0] + 1; k < a.last[0]; ++k) {
                    EXPECT_LT(wide.index()[k - 1], wide.index()[k]) << row << "," << column;
                }
            }
        }
    }
}

// The key is the squared distance from the segment's start to its closest point. The slot is a
// position in the grid's order, not an index into the table.
struct Touch {
    double key;
    int slot;
};

// What a sweep must find, slot by slot in the runs' order: the closest point of
// the segment to each centre, touching when it lies within both radii.
std::vector<Touch> touches_by_rule(const EnemyGrid& g, const EnemyGrid::Runs& runs,
                                   const EnemyGrid::Sweep& s) {
    std::vector<Touch> found;
    for (int i = 0; i < runs.count; ++i) {
        // The bounds of run i sit at i times the stride, not at i. Each run is half open: last is
        // one past its final slot.
        const size_t at = static_cast<size_t>(i * runs.stride);
        for (int k = runs.first[at]; k < runs.last[at]; ++k) {
            const double cx = g.x()[k], cy = g.y()[k];
            const double reach = g.radius()[k] + s.own;
            // Projects the centre onto the segment as a fraction of its length. From (0, 0) with d
            // = (10, 0) the inverse is 0.01; a centre at (4, 3) gives t = 0.4, closest point (4,
            // 0), squared distance 9 and key 16.
            double t = ((cx - s.a.x) * s.d.x + (cy - s.a.y) * s.d.y) * s.inverse;
            // Clamps t to 0 to 1: -0.3 becomes 0 and 1.7 becomes 1. Written with these
            // comparisons, a t that is not a number fails both and passes through unchanged, and
            // the sweeps have to match that as well.
            t = 1.0 < (0.0 > t ? 0.0 : t) ? 1.0 : (0.0 > t ? 0.0 : t);
            const double lx = s.d.x * t, ly = s.d.y * t;
            const double ox = (s.a.x + lx) - cx, oy = (s.a.y + ly) - cy;
            // A negative or not-a-number reach fails the first test. The second is negated, so
            // exact contact counts (distance 7 with reach 7), and so does a distance that is not a
            // number. Turning it into <= would change that last case.
            if (reach >= 0.0 && !(ox * ox + oy * oy > reach * reach)) {
                found.push_back({lx * lx + ly * ly, k});
            }
        }
    }
    return found;
}

// The slots in order, each with its own id and its key to the bit.
void expect_same(const EnemyGrid& g, const std::vector<Touch>& want, const EnemyGrid::Touches& got,
                 int n, const char* form) {
    // The sizes must agree before the loop, which reads got by the positions of want.
    ASSERT_EQ(n, static_cast<int>(want.size())) << form;
    for (size_t i = 0; i < want.size(); ++i) {
        const int slot = got.slot[i];
        ASSERT_EQ(slot, want[i].slot) << form << " touch " << i;
        EXPECT_EQ(got.id[i], g.id()[slot]) << form << " touch " << i;
        // Ids and slots are packed in touch order, but keys are stored under the slot itself,
        // hence the different index.
        EXPECT_EQ(std::bit_cast<uint64_t>(got.key[static_cast<size_t>(slot)]),
                  std::bit_cast<uint64_t>(want[i].key))
            << form << " touch " << i;
    }
}

TEST(EnemyGridTest, BothSweepFormsFindWhatTheClosestPointRuleFinds) {
    // A full table crowded over the arena and its edges, with radii that
    // cannot touch (negative, not a number), one that always does, and a
    // centre at infinity.
    std::vector<Placed> placed;
    // A fixed seed makes the crowd and the random sweeps the same on each run. Unsigned
    // multiplication wraps by definition; the shift keeps the upper 53 bits, and the factor, 2 to
    // the power -53, brings them into 0 up to but not including 1.
    uint64_t r = 12345;
    const auto next = [&r] {
        r = r * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
    };
    for (int i = 0; i < EnemyTable::CAPACITY; ++i) {
        placed.push_back(
            {{static_cast<float>(4.0 + next() * 532.0), static_cast<float>(125.0 + next() * 655.0)},
             static_cast<float>(4.0 + next() * 12.0)});
    }
    placed[3].radius = -2.0f;
    placed[4].radius = NAN_F;
    placed[5].radius = std::numeric_limits<float>::infinity();
    placed[6].at.x = std::numeric_limits<float>::infinity();
    const EnemyTable t = table_of(placed);
    EnemyGrid g;
    g.build(t, AREA, {t.size(), 0, 0});

    struct Case {
        const char* name;
        Vec2 a, b;
        double own;
    };
    // Besides ordinary movement, these reach the branches of the rule: no length at all, a start
    // that is not a number, and an own radius of -5, which makes the reach negative for enemies
    // with a radius below 5.
    std::vector<Case> cases = {
        {"still", {270.0, 450.0}, {270.0, 450.0}, 3.0},
        {"across the arena", {30.0, 150.0}, {510.0, 755.0}, 7.0},
        {"own radius below zero", {100.0, 300.0}, {112.0, 309.0}, -5.0},
        {"from far away", {-1e6, 400.0}, {300.0, 400.0}, 3.0},
        {"not a number", {NAN, 400.0}, {300.0, 400.0}, 3.0},
        {"straight down", {200.0, 300.0}, {200.0, 315.0}, 3.0},
    };
    // Short sweeps, under 25 long, that may begin outside the arena. Braced lists evaluate from
    // left to right, so the order in which next() is drawn is fixed.
    for (int i = 0; i < 300; ++i) {
        const Vec2 a = {next() * 560.0, 120.0 + next() * 660.0};
        const double angle = next() * 6.283185307179586;
        const double length = next() * 25.0;
        cases.push_back({"random",
                         a,
                         {a.x + length * std::cos(angle), a.y + length * std::sin(angle)},
                         next() < 0.5 ? 3.0 : 7.0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.a.x << "," << c.a.y);
        const Vec2 d = {c.b.x - c.a.x, c.b.y - c.a.y};
        const double dd = d.x * d.x + d.y * d.y;
        // A segment without length gets an inverse of 0 instead of a division by zero, which keeps
        // t at 0 for finite centres. A dd that is not a number fails the comparison and gets 0
        // too.
        const EnemyGrid::Sweep s = {c.a, d, dd > 0.0 ? 1.0 / dd : 0.0, c.own};
        // A negative own radius must not shrink the box, so it adds nothing here; the reach of
        // each enemy still takes it into account.
        const double pad = std::max(0.0, c.own) + g.max_radius();
        // The box a projectile searches, and the whole grid.
        const EnemyGrid::Runs boxes[] = {
            g.runs(std::min(c.a.x, c.b.x) - pad, std::min(c.a.y, c.b.y) - pad,
                   std::max(c.a.x, c.b.x) + pad, std::max(c.a.y, c.b.y) + pad),
            g.runs(-1e38, -1e38, 1e38, 1e38)};
        for (const EnemyGrid::Runs& runs : boxes) {
            const std::vector<Touch> want = touches_by_rule(g, runs, s);
            // A fresh result for each form, so that one form can't pass on what another left
            // behind.
            auto got = std::make_unique<EnemyGrid::Touches>();
            expect_same(g, want, *got, g.sweep_pairs(runs, s, *got), "pairs");
#if defined(ZIVOLO_SWEEP_QUADS)
            // The sweep in fours is built only under the macro, and even then runs only if the
            // grid says at run time that it may.
            if (EnemyGrid::wide_sweep()) {
                got = std::make_unique<EnemyGrid::Touches>();
                expect_same(g, want, *got, g.sweep_quads(runs, s, *got), "fours");
                // Slots left out by their ids leave the others in order.
                std::vector<Touch> odd;
                for (const Touch& t : want) {
                    if (g.id()[t.slot] % 2 != 0) odd.push_back(t);
                }
                got = std::make_unique<EnemyGrid::Touches>();
                // The filter gets four ids and returns four bits, a set bit keeping that lane. For
                // ids 100, 101, 102, 103 the even lanes give 0101, and inverting within 15 leaves
                // 1010: lanes 1 and 3.
                const int n = g.sweep_quads(runs, s, *got, [](__m128i ids) {
                    const __m128i even =
                        _mm_cmpeq_epi32(_mm_and_si128(ids, _mm_set1_epi32(1)), _mm_setzero_si128());
                    return ~_mm_movemask_ps(_mm_castsi128_ps(even)) & 15;
                });
                expect_same(g, odd, *got, n, "fours, odd ids");
            }
#endif
        }
    }
}

}  // namespace
}  // namespace zivolo
