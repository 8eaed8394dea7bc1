// Projectile ribbons, beams, the electric field and the combat traces: the
// trail sampling and bounce rules as tables, fades by trace kind on a headless
// canvas, and pictures of every weapon firing at level 10 in a real battle,
// written into the build tree for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/battlefield/electric_field.hpp"
#include "view/battlefield/focus_beam_layer.hpp"
#include "view/battlefield/projectile_layer.hpp"
#include "view/battlefield/ribbon_tracker.hpp"
#include "view/battlefield/support/battlefield_access.hpp"
#include "view/battlefield/tower_layer.hpp"
#include "view/battlefield/trace_layer.hpp"

namespace zivolo {
namespace {

// Builds a shot at rest in the tables' sense: previous equals position, so a caller that wants
// movement between frames must set one of the two itself. The velocity is stored but nothing here
// moves the shot.
Projectile shot(int64_t id, Vec2 at, Vec2 velocity, ProjectileKind kind = ProjectileKind::cannon,
                int module = 0) {
    Projectile p;
    p.id = id;
    p.kind = kind;
    p.module = module;
    p.position = at;
    p.previous = at;
    p.velocity = velocity;
    p.radius = 3.0;
    return p;
}

// ---- Ribbons -----------------------------------------------------------------------

struct SamplingCase {
    const char* name;
    double step;  // px moved per frame, along x
    int frames;
    // Counts points, not segments, so a trail of nine points spans eight steps.
    int points;      // trail points afterwards
    float oldest_x;  // x of the oldest point kept
};

// The steps of 1.0 and 1.5 px bracket the distance a shot must cover from the newest point before
// another is kept. At 1 px the trail starts at -1, skips 0, takes 1, skips 2, and ends as -1, 1,
// 3, 5: four points after six frames.
TEST(RibbonTracker, SamplesTheTrailOncePerFrameWhenTheShotHasMoved) {
    const SamplingCase cases[] = {
        // The first point is where the shot was before its last step.
        {"fast shot fills and keeps nine points", 10.0, 20, 9, 110.0f},
        {"a step of 1.5 px adds a point each frame", 1.5, 4, 5, -1.5f},
        {"a step of 1 px adds every second frame", 1.0, 6, 4, -1.0f},
        {"a resting shot keeps one point", 0.0, 5, 1, 0.0f},
    };
    for (const SamplingCase& c : cases) {
        RibbonTable table;
        for (int i = 0; i < c.frames; ++i) {
            Projectile p = shot(7, {c.step * i, 0.0}, {300.0, 0.0});
            // In the first frame this is one step behind the start, and that is where the trail
            // begins. For the fast shot the points run from -10 to 190, and the newest nine of
            // them start at 110.
            p.previous = {c.step * (i - 1), 0.0};
            RibbonTracker::sync(table, std::span<const Projectile>(&p, 1), 1.0f / 60.0f);
        }
        ASSERT_EQ(table.size(), 1u) << c.name;
        const ProjectileRibbon& r = table.front().second;
        EXPECT_EQ(r.point_count, c.points) << c.name;
        EXPECT_FLOAT_EQ(r.points().front().x, c.oldest_x) << c.name;
        // The head follows the shot itself, whether or not this frame added a point.
        EXPECT_FLOAT_EQ(r.head.x, static_cast<float>(c.step * (c.frames - 1))) << c.name;
    }
}

// One shot's flight as a list of velocities. A bounce is judged from the change between two
// consecutive entries, so a case needs at least two of them to produce one.
struct BounceCase {
    const char* name;
    ProjectileKind kind;
    int module;
    // No entry may be zero, because the loop divides by the length to get the direction.
    std::vector<Vec2> velocities;  // one per frame; the shot moves 10 px along it
    int bounces;
};

// The cases fix both conditions for a flash: the velocity must turn back rather than merely
// sideways, and the kind must be one that bounces. Homing rockets and core charges reverse without
// a flash, and a shot seen for the first time has no earlier velocity to compare with.
TEST(RibbonTracker, AReversalBetweenFramesIsOneBounce) {
    const std::vector<BounceCase> cases = {
        {"ricochet off the right wall",
         ProjectileKind::ricochet,
         4,
         {{300, 0}, {300, 0}, {-300, 40}, {-300, 40}},
         1},
        {"cannon shell thrown back by an enemy",
         ProjectileKind::cannon,
         0,
         {{0, 300}, {0, 300}, {0, -300}},
         1},
        {"two walls, two bounces",
         ProjectileKind::ricochet,
         4,
         {{300, 0}, {300, 0}, {-300, 0}, {-300, 0}, {300, 0}},
         2},
        {"a right-angle turn is no bounce",
         ProjectileKind::ricochet,
         4,
         {{300, 0}, {300, 0}, {0, 300}},
         0},
        {"homing rocket turning back",
         ProjectileKind::homing,
         7,
         {{300, 0}, {300, 0}, {-300, 0}},
         0},
        {"core charge", ProjectileKind::core_charge, -1, {{300, 0}, {300, 0}, {-300, 0}}, 0},
        {"reversal in the first frame", ProjectileKind::ricochet, 4, {{-300, 0}}, 0},
    };
    for (const BounceCase& c : cases) {
        RibbonTable table;
        std::vector<Vec2f> flashes;
        Vec2 at{100, 100};
        for (const Vec2 v : c.velocities) {
            const double len = std::hypot(v.x, v.y);
            Projectile p = shot(3, at, v, c.kind, c.module);
            // Previous takes the old place before the 10 px step is added, so the trail sees the
            // same path a moving shot would leave.
            p.previous = at;
            at = {at.x + 10.0 * v.x / len, at.y + 10.0 * v.y / len};
            p.position = at;
            RibbonTracker::sync(table, std::span<const Projectile>(&p, 1), 1.0f / 60.0f,
                                [&](Vec2f where, int module) {
                                    EXPECT_EQ(module, c.module) << c.name;
                                    flashes.push_back(where);
                                });
        }
        EXPECT_EQ(static_cast<int>(flashes.size()), c.bounces) << c.name;
        if (!flashes.empty()) {
            // The flash is where the shot is now, which is also the trail's newest point.
            const ProjectileRibbon& r = table.front().second;
            // The flash may be one frame older than the newest point. In the ricochet case the
            // bounce comes in the third frame and the fourth moves the shot 10 px further, so the
            // limit is one step plus half a pixel.
            EXPECT_LE(std::hypot(flashes.back().x - r.points().back().x,
                                 flashes.back().y - r.points().back().y),
                      10.5f)
                << c.name;
        }
    }
}

TEST(RibbonTracker, ASpentTrailFadesOverASixthOfASecondAndFreezesWhilePaused) {
    RibbonTable table;
    std::vector<Projectile> flying = {shot(1, {10, 10}, {100, 0}), shot(2, {20, 20}, {100, 0})};
    RibbonTracker::sync(table, flying, 0.016f);
    flying.pop_back();  // shot 2 has hit something

    // A zero time step still notices that shot 2 is gone, but takes nothing off its life. Inactive
    // with full life is therefore a valid state.
    RibbonTracker::sync(table, flying, 0.0f);  // paused
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FALSE(table[1].second.active);
    EXPECT_FLOAT_EQ(table[1].second.life, ProjectileRibbon::RIBBON_LIFE);

    RibbonTracker::sync(table, flying, 0.1f);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_NEAR(table[1].second.life, 0.06f, 1e-5f);
    // The trail of a shot still in flight does not age.
    EXPECT_FLOAT_EQ(table[0].second.life, ProjectileRibbon::RIBBON_LIFE);

    RibbonTracker::sync(table, flying, 0.07f);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].first, 1);
}

// Expiring trails count against the limit, so a new shot waits for a free place instead of pushing
// out an older trail. The shot itself is unaffected; it merely has no entry, and find returns null
// for it.
TEST(RibbonTracker, AFullTableLeavesANewShotWithoutATrailUntilOneExpires) {
    RibbonTable table;
    std::vector<Projectile> flying;
    for (int i = 0; i < RibbonTracker::MAX_RIBBONS; ++i) {
        flying.push_back(shot(i + 1, {1.0 * i, 5}, {100, 0}));
    }
    RibbonTracker::sync(table, flying, 0.016f);
    flying.erase(flying.begin());  // shot 1 is gone: its trail fades but still holds a place
    flying.push_back(shot(500, {5, 50}, {100, 0}));
    // Shot 1's trail drops from 0.16 to 0.06 s here and still fills the last of the 128 places, so
    // shot 500 is turned away.
    RibbonTracker::sync(table, flying, 0.1f);
    EXPECT_EQ(table.size(), 128u);
    EXPECT_EQ(RibbonTracker::find(table, 500), nullptr);

    RibbonTracker::sync(table, flying, 0.1f);  // shot 1's trail is gone now
    EXPECT_EQ(RibbonTracker::find(table, 1), nullptr);
    // One more sync is allowed before shot 500 must have its trail. The test does not settle
    // whether a place freed during a sync can be taken in that same call.
    RibbonTracker::sync(table, flying, 0.016f);
    EXPECT_NE(RibbonTracker::find(table, 500), nullptr);
}

// The mine comes first in the list, so the single entry also shows that a skipped shot leaves no
// gap in the table. Kind, module and generation are copied to the ribbon, which lets the trail be
// drawn after the shot has gone.
TEST(RibbonTracker, MinesGetNoTrailAndSplitPiecesKeepTheirGeneration) {
    RibbonTable table;
    std::vector<Projectile> flying = {shot(1, {10, 10}, {0, 0}, ProjectileKind::mine, 11),
                                      shot(2, {10, 10}, {50, 0}, ProjectileKind::homing, 7)};
    flying[1].generation = 1;
    RibbonTracker::sync(table, flying, 0.016f);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].first, 2);
    EXPECT_EQ(table[0].second.generation, 1);
    EXPECT_EQ(table[0].second.kind, ProjectileKind::homing);
    EXPECT_EQ(table[0].second.module, 7);
}

// ---- Trail drawing geometry ------------------------------------------------------------

ProjectileRibbon straight_trail(ProjectileKind kind, float spacing, int points, float x0 = 0.0f) {
    ProjectileRibbon r;
    r.kind = kind;
    for (int i = 0; i < points; ++i) {
        r.point_storage[static_cast<size_t>(i)] = {x0 + spacing * static_cast<float>(i), 100.0f};
    }
    r.point_count = points;
    r.head = r.point_storage[static_cast<size_t>(points - 1)];
    return r;
}

struct TrailCase {
    const char* name;
    ProjectileKind kind;
    float spacing;
    int points;
    float x0;
    float life;
    int segments;
    float drawn_length;
    // Zero means the value is not checked, as for the trail whose head lies outside the arena.
    float newest_head_fade;
};

// Nine points 10 px apart give 80 px of trail. The shell's limit of 58 px takes five whole steps
// and 8 px of a sixth, hence six segments; the core charge's 34 px takes three steps and 4 px of a
// fourth.
TEST(ProjectileLayer, TrailsAreCutToTheirLengthAndAtTheArenaEdge) {
    const Rect2 arena{0, 0, 400, 400};
    const TrailCase cases[] = {
        {"shell trail stops at 58 px", ProjectileKind::cannon, 10.0f, 9, 100.0f, 0.16f, 6, 58.0f,
         1.0f},
        {"core charge trail stops at 34 px", ProjectileKind::core_charge, 10.0f, 9, 100.0f, 0.16f,
         4, 34.0f, 1.0f},
        {"homing trail runs the whole 80 px", ProjectileKind::homing, 10.0f, 9, 100.0f, 0.16f, 8,
         80.0f, 1.0f},
        {"a fading trail dims from its head", ProjectileKind::cannon, 5.0f, 5, 100.0f, 0.08f, 4,
         20.0f, 0.5f},
        // Points at x = 370 .. 450: only 370..400 lies inside.
        {"a trail crossing the right edge is cut there", ProjectileKind::homing, 10.0f, 9, 370.0f,
         0.16f, 3, 30.0f, 0.0f},
    };
    for (const TrailCase& c : cases) {
        ProjectileRibbon r = straight_trail(c.kind, c.spacing, c.points, c.x0);
        // Life also scales the fade: 0.08 s left of 0.16 s halves the brightness at the head.
        r.life = c.life;
        std::array<RibbonSegment, 9> out{};
        const int n = ProjectileLayer::trail_segments(r, arena, out);
        EXPECT_EQ(n, c.segments) << c.name;
        float total = 0.0f;
        for (int i = 0; i < n; ++i) {
            const RibbonSegment& s = out[static_cast<size_t>(i)];
            total += std::hypot(s.head.x - s.tail.x, s.head.y - s.tail.y);
            EXPECT_LE(s.head.x, 400.0f) << c.name;
            EXPECT_LE(s.tail.x, 400.0f) << c.name;
            // Brightness may fall or stay level from head to tail within a segment, but never
            // rise.
            EXPECT_GE(s.head_fade, s.tail_fade) << c.name;
        }
        EXPECT_NEAR(total, c.drawn_length, 0.01f) << c.name;
        if (c.newest_head_fade > 0.0f) {
            // Segments are written from the head backwards, so the first one holds the newest end
            // of the trail.
            EXPECT_NEAR(out[0].head_fade, c.newest_head_fade, 1e-5f) << c.name;
        }
    }
}

// The glow fades in proportion once the wall is nearer than the glow's radius: 9.5 px from the
// wall with a radius of 19 gives half of 0.55. On the wall or outside it the result is zero, never
// negative. Arming runs down from 0.45 s, so 0.225 s left is half armed, and a timer below zero
// stays at fully armed.
TEST(ProjectileLayer, HeadGlowDimsAtTheWallAndMinesArmInAFewBeats) {
    const Rect2 arena{0, 0, 400, 400};
    EXPECT_FLOAT_EQ(ProjectileLayer::head_glow_opacity({200, 200}, arena, 19.0f), 0.55f);
    EXPECT_NEAR(ProjectileLayer::head_glow_opacity({9.5f, 200}, arena, 19.0f), 0.275f, 1e-5f);
    EXPECT_FLOAT_EQ(ProjectileLayer::head_glow_opacity({400, 200}, arena, 19.0f), 0.0f);
    EXPECT_FLOAT_EQ(ProjectileLayer::head_glow_opacity({420, 200}, arena, 19.0f), 0.0f);

    EXPECT_FLOAT_EQ(ProjectileLayer::mine_arming_share(0.45), 0.0f);
    EXPECT_FLOAT_EQ(ProjectileLayer::mine_arming_share(0.225), 0.5f);
    EXPECT_FLOAT_EQ(ProjectileLayer::mine_arming_share(0.0), 1.0f);
    EXPECT_FLOAT_EQ(ProjectileLayer::mine_arming_share(-3.0), 1.0f);
}

// The trail runs from x = 60 to 108 and lies wholly to the left of its head, so a pixel 4 px to
// the right is lit by the head or by nothing.
TEST(ProjectileLayer, ASpentTrailShowsNoHead) {
    OffscreenCanvas screen(240, 240);
    ASSERT_TRUE(screen.ok());
    BattlefieldShapes shapes;
    ProjectileRibbon r = straight_trail(ProjectileKind::cannon, 6.0f, 9, 60.0f);
    const Vec2f head = r.head;
    const auto brightness_ahead = [&](bool active) {
        // The table takes a copy of the ribbon, so the flag has to be set before the table is
        // built.
        r.active = active;
        RibbonTable table = {{1, r}};
        Canvas& c = screen.canvas();
        c.begin_frame(1.0f);
        c.clear({0, 0, 0, 1});
        shapes.make_glow_texture(c);
        const EffectContext ctx{&shapes, {0, 0, 240, 240}, {0, 0}, 0.0};
        // The projectile list is empty, so any head that appears is drawn from the ribbon alone.
        ProjectileLayer::draw(c, ctx, table, {});
        c.end_frame();
        // Just ahead of the head only the shell and its glow can light the screen.
        const Rgba p = screen.image().pixel(static_cast<int>(head.x) + 4, static_cast<int>(head.y));
        return p.r + p.g + p.b;
    };
    EXPECT_GT(brightness_ahead(true), 60);
    EXPECT_LT(brightness_ahead(false), 20);
}

// Age is duration minus time left. A beam starts at 0.375, is full at an age of 0.05 s and falls
// to zero over its last 0.1 s. The short beam shows the minimum duration at work: counted as 0.1 s
// long it is already 0.05 s old and past the swell, so the fade alone gives 0.5. A NaN must come
// out as zero rather than reach the renderer.
TEST(FocusBeamLayer, BeamsSwellInAndFadeOut) {
    struct Case {
        const char* name;
        double ttl, duration;
        float opacity;
    };
    const Case cases[] = {
        {"just fired", 1.0, 1.0, 0.375f},
        {"full after 0.05 s", 0.95, 1.0, 1.0f},
        {"half gone in its last 0.1 s", 0.05, 1.0, 0.5f},
        {"a 0.05 s beam is treated as lasting 0.1 s", 0.05, 0.05, 0.5f},
        {"spent", 0.0, 1.0, 0.0f},
        {"corrupt", std::nan(""), 1.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FocusBeamLayer::beam_opacity(c.ttl, c.duration), c.opacity, 1e-5f) << c.name;
    }
}

// A line starts on the ring and ends at the enemy. With radius 100 the enemies at distances 60 and
// 80 are struck and the one at 200 is passed over without leaving an empty slot in the output.
TEST(ElectricField, StrikeLinesReachOnlyEnemiesInsideTheRingAndAreCapped) {
    const Vec2f c{200, 200};
    std::vector<Vec2f> enemies = {{260, 200}, {400, 200}, {200, 120}};
    std::array<FieldStrike, ElectricField::MAX_STRIKES> out{};
    ASSERT_EQ(ElectricField::strike_lines(c, 100.0f, enemies, out), 2);
    EXPECT_NEAR(out[0].from.x, 300.0f, 1e-3f);  // on the ring toward the enemy
    EXPECT_EQ(out[0].to, (Vec2f{260, 200}));
    EXPECT_NEAR(out[1].from.y, 100.0f, 1e-3f);

    // Two separate limits: how many enemies are looked at and how many lines are written. The
    // enemy at index 225 is 10 px from the centre but too far down the list to be seen; with all
    // 230 inside the ring the count stops at 12.
    std::vector<Vec2f> crowd(230, Vec2f{900, 900});
    crowd[225] = {210, 200};  // beyond the scan
    EXPECT_EQ(ElectricField::strike_lines(c, 100.0f, crowd, out), 0);
    std::fill(crowd.begin(), crowd.end(), Vec2f{220, 210});
    EXPECT_EQ(ElectricField::strike_lines(c, 100.0f, crowd, out), 12);

    EXPECT_NEAR(ElectricField::arc_opacity(0, 0.0f, 0.0f), 0.34f, 1e-6f);
    EXPECT_NEAR(ElectricField::arc_opacity(10, 1.0f, 0.0f), 0.77f, 1e-6f);
    // A full third argument adds just 0.07 here, from 0.77 to 0.84.
    EXPECT_FLOAT_EQ(ElectricField::arc_opacity(10, 1.0f, 1.0f), 0.84f);
}

// ---- Traces by kind -----------------------------------------------------------------------

constexpr int SMALL = 240;

// Compares the sum of the three colour channels, which runs to 765, so the threshold must sit
// above whatever backdrop the caller cleared to. The default suits a black one.
int lit_pixels(const OffscreenCanvas& screen, int threshold = 45) {
    const Image img = screen.image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Rgba p = img.pixel(x, y);
            n += p.r + p.g + p.b > threshold ? 1 : 0;
        }
    }
    return n;
}

// The second argument is the share of life left, not the share elapsed: 0.85 is a fresh trace with
// 0.34 s of its 0.4 s to go, and 0.005 is one about to end.
CombatTrace trace_of(TraceKind kind, float f) {
    CombatTrace t;
    t.kind = kind;
    t.start = {120, 120};
    t.end = {180, 90};
    t.duration = 0.4f;
    t.life = 0.4f * f;
    t.tint = Color::from_hex(0x7fe4ff);
    t.angle = 0.4f;
    t.scale_value = 20.0f;
    t.collision_width = 12.0f;
    if (kind == TraceKind::chain) {
        for (int i = 0; i <= 6; ++i) {
            const float k = static_cast<float>(i) / 6.0f;
            // Seven points from start to end, with every odd one pushed 6 px down to make a
            // zigzag. The second point is at (130, 121) where the straight line would pass through
            // (130, 115).
            t.point_storage[static_cast<size_t>(i)] = {120 + 60 * k, 120 - 30 * k + (i % 2) * 6.0f};
        }
        t.point_count = 7;
    }
    if (kind == TraceKind::sonic) t.scale_value = 100.0f;
    if (kind == TraceKind::pulse_tap) t.scale_value = 27.0f;
    return t;
}

// Draws a single trace on black in one of the two passes, so the count returned is light from that
// trace alone. The glow texture is made after the frame begins and before the layer draws.
int draw_one(OffscreenCanvas& screen, BattlefieldShapes& shapes, const CombatTrace& t, bool under) {
    Canvas& c = screen.canvas();
    c.begin_frame(1.0f);
    c.clear({0, 0, 0, 1});
    shapes.make_glow_texture(c);
    const EffectContext ctx{&shapes, {0, 0, SMALL, SMALL}, {0, 0}, 1.25f};
    TraceLayer::draw(c, ctx, std::deque<CombatTrace>{t}, under);
    c.end_frame();
    return lit_pixels(screen);
}

// Checks three things for a kind: it shows in the pass that is_under_trace names, it draws nothing
// at all in the other pass, and it is gone or still plain at its end. The table is written by
// hand, so a new kind must be added to it; pulse and music_gain are not in it, and the gallery
// skips the same two.
TEST(TraceLayer, EveryKindShowsWhenNewAndFadesUnlessItWarnsOfABlow) {
    struct Case {
        TraceKind kind;
        bool visible_at_end;  // warnings are plainest just before the blow
    };
    const Case cases[] = {
        {TraceKind::core_muzzle, false},
        {TraceKind::muzzle, false},
        {TraceKind::laser, false},
        {TraceKind::bounce, false},
        {TraceKind::chain, false},
        {TraceKind::combo, false},
        {TraceKind::death, false},
        {TraceKind::shield_hit, false},
        {TraceKind::reflect, false},
        {TraceKind::heal, false},
        {TraceKind::sonic, false},
        {TraceKind::explosion, false},
        {TraceKind::pulse_tap, false},
        {TraceKind::impact, false},
        {TraceKind::critical_impact, false},
        {TraceKind::hostile, false},
        {TraceKind::prism_shift, false},
        {TraceKind::upgrade, false},
        {TraceKind::boss, false},
        {TraceKind::boss_warning, true},
        {TraceKind::enemy_dash, true},
        {TraceKind::enemy_warning, true},
        {TraceKind::boss_cast, false},
    };
    OffscreenCanvas screen(SMALL, SMALL);
    ASSERT_TRUE(screen.ok());
    BattlefieldShapes shapes;
    for (const Case& c : cases) {
        const std::string name(trace_kind_name(c.kind));
        const bool under = is_under_trace(c.kind);
        const int fresh = draw_one(screen, shapes, trace_of(c.kind, 0.85f), under);
        const int ending = draw_one(screen, shapes, trace_of(c.kind, 0.005f), under);
        const int other_layer = draw_one(screen, shapes, trace_of(c.kind, 0.85f), !under);
        EXPECT_GT(fresh, 15) << name;
        EXPECT_EQ(other_layer, 0) << name;
        if (c.visible_at_end) {
            EXPECT_GT(ending, 15) << name;
        } else {
            // A couple of faint pixels are tolerated, since 0.002 s of life is still left.
            EXPECT_LT(ending, 3) << name;
        }
    }
}

TEST(TraceLayer, ALaserIsCutAtTheArenaEdge) {
    OffscreenCanvas screen(SMALL, SMALL);
    ASSERT_TRUE(screen.ok());
    BattlefieldShapes shapes;
    CombatTrace t = trace_of(TraceKind::laser, 1.0f);
    t.start = {40, 120};
    t.end = {400, 120};
    Canvas& c = screen.canvas();
    c.begin_frame(1.0f);
    c.clear({0, 0, 0, 1});
    shapes.make_glow_texture(c);
    // The arena is half as wide as the screen, so the dark pixel at x = 150 proves a cut at the
    // arena's edge at 120 and not at the edge of the canvas.
    const EffectContext ctx{&shapes, {0, 0, 120, SMALL}, {0, 0}, 0.0f};
    TraceLayer::draw(c, ctx, std::deque<CombatTrace>{t}, false);
    c.end_frame();
    const Image img = screen.image();
    const Rgba inside = img.pixel(100, 120), beyond = img.pixel(150, 120);
    EXPECT_GT(inside.r + inside.g + inside.b, 300);
    EXPECT_LT(beyond.r + beyond.g + beyond.b, 45);
}

// ---- Pictures of a real battle -------------------------------------------------------------

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
const Color NIGHT = Color::from_hex(0x050b14);
const Color ARENA = Color::from_hex(0x0a1524);

// One battle with all that is needed to draw it. After arm the view holds a pointer to the battle
// in the same struct, so a Scene must stay where it is: a copy or move would leave the view
// looking at the old battle.
struct Scene {
    BattleSimulation battle;
    Battlefield view;
    RibbonTable ribbons;
    // Jumps to 1 when the field strikes and falls by 5 per second, reaching zero after 0.2 s.
    float field_flash = 0.0f;
    std::vector<BattleEvent> events;
};

// Level 10 weapons in the ring and a crowd of sturdy enemies to shoot at.
void arm(Scene& s, const std::array<int, 6>& weapons, int64_t seed) {
    BattleSimulation& b = s.battle;
    b.reset(seed);
    for (size_t slot = 0; slot < weapons.size(); ++slot) {
        b.module_levels[static_cast<size_t>(weapons[slot])] = 10;
        ASSERT_TRUE(b.equip_module(weapons[slot], static_cast<int>(slot)));
    }
    for (int i = 0; i < 34; ++i) {
        // Turning by the golden angle while the radius grows from 90 to 255 px spreads the crowd
        // evenly with no spokes. The factors 0.9 and 1.2 stretch it to suit the tall arena.
        const double a = 2.39996 * i;
        const double r = 90.0 + 5.0 * i;
        const Vec2 at{b.center.x + std::cos(a) * r * 0.9, b.center.y + std::sin(a) * r * 1.2};
        // Steps of 5 modulo 18 visit every kind once in 18 enemies, with kind 4 replaced by kind
        // 0. For example i = 8 gives 40 % 18 = 4, so a 0 is added.
        const int k =
            BattleSimulationTestAccess::add_enemy(b, at, (i * 5) % 18 == 4 ? 0 : (i * 5) % 18);
        // No index means no enemy was added, so the arrays below must not be touched.
        if (k < 0) break;
        const auto e = static_cast<size_t>(k);
        // Current and maximum health are set together, which keeps the enemy at full health.
        b.enemies.enemy_hp[e] = b.enemies.enemy_max_hp[e] = 900.0f;
        b.enemies.enemy_radii[e] = 11.0f;
    }
    s.view.sim = &b;
}

// Advances battle and visuals together at 30 frames a second. The events of a step reach the view
// before its visuals are updated, and the ribbons are synced last so that they follow the
// positions the step has just produced.
void run(Scene& s, int frames) {
    for (int i = 0; i < frames; ++i) {
        const float dt = 1.0f / 30.0f;
        s.battle.step(dt);
        s.battle.drain_events(s.events);
        for (const BattleEvent& e : s.events) {
            if (e.type == BattleEventType::field) s.field_flash = 1.0f;
        }
        s.view.set_pulse_clear_ready(s.battle.pulse_clear_ready());
        s.view.consume_events(s.events);
        s.view.update_visuals(dt);
        // The decay runs in the same frame as the strike, so a caller sees at most 1 - 5/30, about
        // 0.83, and never a full 1.
        s.field_flash = std::max(0.0f, s.field_flash - 5.0f * dt);
        // Bounces are reported to a callback that does nothing, so the ribbons add no flashes to
        // the pictures.
        RibbonTracker::sync(
            s.ribbons,
            std::span<const Projectile>(s.battle.projectiles.data(), s.battle.projectiles.size()),
            dt, [&](Vec2f at, int module) {
                (void)at;
                (void)module;
            });
    }
}

// The layers in the battlefield's order; enemies and sparks are drawn plainly
// here, they have layers of their own.
void draw_scene(OffscreenCanvas& screen, Scene& s, float zoom = 1.0f, Vec2f focus = {}) {
    const BattleSimulation& b = s.battle;
    Canvas& c = screen.canvas();
    c.begin_frame(zoom);
    c.clear(NIGHT);
    if (zoom != 1.0f) {
        // The shift is in scene units, before enlargement, and puts the focus in the middle. At
        // 2.2 the screen shows about 245 by 436 units, so the focus moves to (122.7, 218.2).
        c.translate(WIDTH / (2.0f * zoom) - focus.x, HEIGHT / (2.0f * zoom) - focus.y);
    }
    BattlefieldShapes& shapes = s.view.shapes();
    shapes.make_glow_texture(c);
    c.fill_rect(b.arena, ARENA);
    c.stroke_rect(b.arena, 1.0f, Color::from_hex(0x1d3346));
    const Vec2f shake = BattlefieldTestAccess::shake_offset(s.view);
    // Arena, shake and time are shared by the effect layers below, so that they move together when
    // the screen shakes.
    const EffectContext ctx{&shapes, b.arena, shake, BattlefieldTestAccess::visual_time(s.view)};

    // Traces are drawn in two passes with the same list: these lie beneath the enemies and the
    // tower, the later ones on top of shots and beams.
    TraceLayer::draw(c, ctx, s.view.trails(), true);
    for (int i = 0; i < b.enemies.size(); ++i) {
        const auto e = static_cast<size_t>(i);
        const Vec2f p = ctx.shaken(b.enemies.enemy_positions[e]);
        const float facing =
            std::atan2(static_cast<float>(b.center.y) - p.y, static_cast<float>(b.center.x) - p.x);
        const int kind = b.enemies.enemy_kinds[e];
        shapes.draw_flat_enemy(c, kind, p, facing, b.enemies.enemy_radii[e],
                               BattlefieldShapes::enemy_color(kind), 0.0f);
    }
    TowerLayer::draw_structure(c, s.view);
    // Drawn just for a ring that holds module 6, which of the two battles here is the second.
    if (s.view.is_module_visible(6)) {
        ElectricField::draw(c, ctx, ctx.shaken(b.center), static_cast<float>(b.field_radius()),
                            b.module_levels[6], BattlefieldShapes::beat_accent(&b), s.field_flash,
                            std::span<const Vec2f>(b.enemies.enemy_positions.data(),
                                                   static_cast<size_t>(b.enemies.size())));
    }
    ProjectileLayer::draw(c, ctx, s.ribbons,
                          std::span<const Projectile>(b.projectiles.data(), b.projectiles.size()));
    FocusBeamLayer::draw(c, ctx,
                         std::span<const FocusBeam>(b.focus_beams.data(), b.focus_beams.size()));
    TraceLayer::draw(c, ctx, s.view.trails(), false);
    for (const Spark& k : s.view.particles()) {
        // Sparks fade all the way out but stop shrinking at a quarter of their size. With a tenth
        // of its life left a spark has alpha 0.085 and a quarter of its radius.
        const float f = std::clamp(k.life / k.duration, 0.0f, 1.0f);
        c.fill_disc(ctx.shaken(k.point), k.size * std::max(0.25f, f), k.tint.with_alpha(0.85f * f));
    }
    c.end_frame();
}

void save(const OffscreenCanvas& screen, const std::string& name) {
    EXPECT_TRUE(
        screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/combat_effects_" + name + ".png"))
        << name;
}

// A trace of the kind with at least `life` of its duration left.
bool has_trace(const Scene& s, TraceKind kind, float life = 0.6f) {
    return std::any_of(s.view.trails().begin(), s.view.trails().end(), [&](const CombatTrace& t) {
        return t.kind == kind && t.life > life * t.duration;
    });
}

// Runs frame by frame until the moment comes, for at most five seconds.
template <class Moment>
bool run_until(Scene& s, Moment&& moment) {
    for (int i = 0; i < 150; ++i) {
        run(s, 1);
        if (moment(s)) return true;
    }
    return false;
}

TEST(CombatEffectsScreenshots, EveryWeaponFiringAtLevelTen) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    // A missed moment is reported but the picture is still drawn and saved, which helps to see
    // what happened instead.
    const auto moment = [&](Scene& s, const std::string& name, auto&& when) {
        EXPECT_TRUE(run_until(s, when)) << name;
        draw_scene(screen, s);
        save(screen, name);
        // The backdrop's channels add up to 36, the arena's to 67 and its border's to 150, so with
        // a strict limit of 150 none of them count as lit. This must come before the close-up,
        // which draws over the same canvas.
        EXPECT_GT(lit_pixels(screen, 150), 400) << name;
        const Vec2f c{static_cast<float>(s.battle.center.x), static_cast<float>(s.battle.center.y)};
        draw_scene(screen, s, 2.2f, {c.x, c.y - 40.0f});
        save(screen, name + "_closeup");
    };

    // Cannon, laser, lightning, ricochet, homing and focus.
    Scene shooters;
    arm(shooters, std::array{0, 1, 2, 4, 7, 8}, 1841);
    // A second and a half for the weapons to start firing and the trails to fill. The two moments
    // that follow share this battle, the second carrying on from where the first stopped.
    run(shooters, 45);
    moment(shooters, "laser_and_lightning", [](const Scene& s) {
        return has_trace(s, TraceKind::laser) && has_trace(s, TraceKind::chain);
    });
    moment(shooters, "shells_rockets_and_beams", [](const Scene& s) {
        return s.battle.projectiles.size() >= 6 && !s.battle.focus_beams.empty();
    });

    // Blades, shield, field, healing, sonic and mines.
    Scene guards;
    arm(guards, std::array{3, 5, 6, 9, 10, 11}, 1841);
    run(guards, 45);
    // A limit of 0.8 catches the frame of the strike itself: the flash is 0.83 then and 0.67 one
    // frame later.
    moment(guards, "field_strike_and_mines",
           [](const Scene& s) { return s.field_flash > 0.8f && s.battle.projectiles.size() >= 2; });
    moment(guards, "sonic_and_heal", [](const Scene& s) {
        return has_trace(s, TraceKind::sonic, 0.5f) && has_trace(s, TraceKind::heal, 0.0f);
    });
}

// Every trace kind a third into its life, the heads of every projectile kind
// and a mine arming and armed, laid out on a grid and enlarged.
TEST(CombatEffectsScreenshots, GalleryOfTracesAndHeads) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattlefieldShapes shapes;
    Canvas& c = screen.canvas();
    c.begin_frame(2.0f);
    c.clear(NIGHT);
    shapes.make_glow_texture(c);
    const Rect2 arena{4, 4, WIDTH / 2.0 - 8, HEIGHT / 2.0 - 8};
    c.fill_rect(arena, ARENA);
    const EffectContext ctx{&shapes, arena, {0, 0}, 0.9f};

    std::deque<CombatTrace> traces;
    for (int k = 0; k < TRACE_KIND_COUNT; ++k) {
        const auto kind = static_cast<TraceKind>(k);
        if (kind == TraceKind::pulse || kind == TraceKind::music_gain) continue;
        // The slot comes from the traces placed so far, not from the kind, so skipped kinds leave
        // no hole. Slot 7 is column 2 of row 1, at (132, 80).
        const int slot = static_cast<int>(traces.size());
        CombatTrace t = trace_of(kind, 0.66f);
        const Vec2f at{28.0f + 52.0f * static_cast<float>(slot % 5),
                       30.0f + 50.0f * static_cast<float>(slot / 5)};
        t.scale_value = kind == TraceKind::sonic ? 44.0f : 9.0f;
        if (kind == TraceKind::pulse_tap) t.scale_value = 14.0f;
        t.start = at;
        t.end = {at.x + 22.0f, at.y - 8.0f};
        t.tint = CombatSymbols::color(k % 12);
        t.angle = kind == TraceKind::sonic ? -0.3f : 0.5f;
        t.half_angle = 0.5f;
        t.collision_width = 10.0f;
        // The points from trace_of lie around (120, 120), so a chain needs its own set laid out
        // inside its cell.
        if (kind == TraceKind::chain) {
            t.point_count = 5;
            for (int i = 0; i < 5; ++i) {
                const float q = static_cast<float>(i) / 4.0f;
                t.point_storage[static_cast<size_t>(i)] = {at.x + 22.0f * q,
                                                           at.y - 8.0f * q + (i % 2 ? 4.0f : 0.0f)};
            }
        }
        traces.push_back(t);
    }
    // Both passes run over the full list, and each trace appears in the one it belongs to.
    TraceLayer::draw(c, ctx, traces, true);
    TraceLayer::draw(c, ctx, traces, false);

    RibbonTable ribbons;
    const std::pair<ProjectileKind, int> heads[] = {{ProjectileKind::core_charge, -1},
                                                    {ProjectileKind::cannon, 0},
                                                    {ProjectileKind::ricochet, 4},
                                                    {ProjectileKind::homing, 7}};
    for (int i = 0; i < 4; ++i) {
        ProjectileRibbon r = straight_trail(heads[i].first, 6.0f, 9, 20.0f + 60.0f * i);
        // Tilts the trail upwards by 1.5 px a point. The head was set from the level trail, so it
        // must be taken again from the last point, and the velocity is given the same slope.
        for (int j = 0; j < 9; ++j) r.point_storage[static_cast<size_t>(j)].y = 300.0f - 1.5f * j;
        r.head = r.point_storage[8];
        r.velocity = {6.0f, -1.5f};
        r.module = heads[i].second;
        r.radius = 4.0f;
        ribbons.emplace_back(i + 1, r);
    }
    // Mines have no ribbon, so they are handed over as projectiles, whereas the four heads above
    // come from ribbons. By the arming rule, 0.2 s left of 0.45 s is about 56 per cent armed.
    std::vector<Projectile> mines = {shot(20, {60, 350}, {0, 0}, ProjectileKind::mine, 11),
                                     shot(21, {110, 350}, {0, 0}, ProjectileKind::mine, 11)};
    mines[0].timer = 0.2;
    ProjectileLayer::draw(c, ctx, ribbons, mines);
    FocusBeam beam;
    beam.from = {180, 350};
    beam.to = {230, 320};
    // An age of 0.2 s is past the swell and well before the last 0.1 s, so the beam shows at full
    // strength.
    beam.ttl = 0.8;
    beam.duration = 1.0;
    beam.radius = 16.0;
    FocusBeamLayer::draw(c, ctx, std::span<const FocusBeam>(&beam, 1));
    // With no enemies given there is nobody to strike, which leaves the field itself to look at.
    ElectricField::draw(c, ctx, {135, 420}, 36.0f, 10, 0.6f, 0.5f, {});
    c.end_frame();
    save(screen, "gallery");
    EXPECT_GT(lit_pixels(screen, 150), 2000);
}

}  // namespace
}  // namespace zivolo
