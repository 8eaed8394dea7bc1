/*
 * Feeds hand-made battle events to a Battlefield view and checks the traces, sparks, recoil, aim,
 * shake, flashes and labels that come out, in part through private state opened by
 * BattlefieldTestAccess. Most tests build a Field, feed events, move the view's clock with
 * update_visuals and then compare numbers. Feeding alone passes no time, so values read right
 * after it are the starting values of an effect. Tests about crowds, health bars and leader links
 * also draw into an offscreen canvas and read batch counts, colours or pixels. The last group
 * plays one seeded battle with and without a view and expects identical logs.
 */
#include "view/battlefield/battlefield.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/support/battlefield_access.hpp"

namespace zivolo {
namespace {

using A = BattlefieldTestAccess;
using T = BattleEventType;
constexpr float PI = std::numbers::pi_v<float>;

// The defaults describe an event at the origin with module -1 and value 0, so a test names just
// what matters to it. Optional fields are chained on afterwards with with(), because several tests
// depend on a key being absent, such as a pulse without a radius.
BattleEvent event(T type, Vec2 from = {0, 0}, Vec2 to = {0, 0}, int module = -1,
                  double value = 0.0) {
    return BattleEvent::make(type, from, to, module, value);
}

// A view on a quiet battle: no enemies, nothing in the ring.
struct Field {
    // The view keeps a pointer to this battle, so the battle is declared first and outlives it:
    // members are destroyed in reverse order. Copying a Field would leave the copy's view pointing
    // at the first Field's battle.
    BattleSimulation battle;
    Battlefield view;
    Field() {
        battle.enemies.clear();
        view.sim = &battle;
    }
    // The span covers the caller's single event for the length of this call, so a temporary event
    // can be passed. Feeding one by one runs a separate intake for each event, while the vector
    // overload hands over the whole list at once.
    void feed(const BattleEvent& e) { view.consume_events(std::span<const BattleEvent>(&e, 1)); }
    void feed(const std::vector<BattleEvent>& list) { view.consume_events(list); }
    int count(TraceKind kind) const {
        int n = 0;
        for (const CombatTrace& t : view.trails()) n += t.kind == kind ? 1 : 0;
        return n;
    }
    // Kinds come out in pool order, oldest first, so a comparison with an expected list checks the
    // order in which one event adds its traces as well as the set.
    std::vector<TraceKind> kinds() const {
        std::vector<TraceKind> out;
        for (const CombatTrace& t : view.trails()) out.push_back(t.kind);
        return out;
    }
};

// Traces that bring no sparks, to fill the trace pool.
void add_heals(Field& f, int n) {
    // Each heal adds one trace and no spark, which lets a test set the number of live traces
    // exactly and still count the sparks of the event that follows.
    for (int i = 0; i < n; ++i) f.feed(event(T::heal, {0, 0}, {10, 0}, 9));
}

// ---- Pools and eviction -----------------------------------------------------------------

TEST(BattlefieldPools, TheOldestTraceGivesWayAtEighty) {
    Field f;
    std::vector<BattleEvent> chains;
    // The start x doubles as a serial number. Chains 0 to 80 are 81 traces for 80 places, so
    // number 0 goes, number 1 moves to the front and number 80 is at the back.
    for (int i = 0; i < 81; ++i) {
        chains.push_back(event(T::chain, {double(i), 0}, {double(i), 100}, 2, 1));
    }
    f.feed(chains);
    ASSERT_EQ(f.view.trails().size(), 80u);
    EXPECT_EQ(f.view.trails().front().start.x, 1.0f) << "the first chain made is the one dropped";
    EXPECT_EQ(f.view.trails().back().start.x, 80.0f);
    // 100 px make five zigzag segments, from the start to the end.
    const CombatTrace& t = f.view.trails().back();
    ASSERT_EQ(t.points().size(), 6u);
    EXPECT_EQ(t.points().front(), t.start);
    EXPECT_EQ(t.points().back(), t.end);
    // The chain runs straight down at x = 80, so sideways jitter shows up in x alone. Points 1 to
    // 4 may stray by up to 9 px, while points 0 and 5 were checked above to be exactly the ends.
    for (size_t i = 1; i < 5; ++i) EXPECT_LE(std::abs(t.points()[i].x - 80.0f), 9.0f) << i;
}

TEST(BattlefieldPools, ImpactsYieldFromFiftyFourLiveTraces) {
    struct Case {
        const char* name;
        int live;
        int module;
        size_t traces_after;
        size_t sparks;
    };
    // An impact adds its trace while fewer than 54 are live: 53 become 54, but 54 stay 54. The
    // limit lies well below the pool's 80, so at 79 there is still room and yet no impact is
    // added. Sparks do not depend on it: modules 6 and 12 bring two, the cannon and the core four.
    const Case cases[] = {
        {"53 live, cannon", 53, 0, 54, 4}, {"54 live, cannon", 54, 0, 54, 4},
        {"54 live, field", 54, 6, 54, 2},  {"54 live, pulse", 54, 12, 54, 2},
        {"79 live, core", 79, -1, 79, 4},
    };
    for (const Case& c : cases) {
        Field f;
        add_heals(f, c.live);
        // The enemy_id key ties the flash to enemy 5. The flash is looked up by that id, so it
        // must appear even when the impact's own trace was refused.
        f.feed(event(T::hit, {50, 50}, {50, 50}, c.module, 9).with(EventKey::enemy_id, 5));
        EXPECT_EQ(f.view.trails().size(), c.traces_after) << c.name;
        EXPECT_EQ(f.view.particles().size(), c.sparks) << c.name;
        EXPECT_FLOAT_EQ(A::hit_flash(f.view, 5), 1.0f) << c.name << ": the hit still flashes";
    }
}

TEST(BattlefieldPools, FrontsAndRingsKeepOnlyTheirNewest) {
    Field f;
    add_heals(f, 2);
    // The radii 101 to 105 tell the fronts apart. Four may live at once, so the fifth pushes out
    // 101 and leaves 102 to 105 in their old order.
    for (int i = 1; i <= 5; ++i) {
        f.feed(event(T::pulse, f.battle.center, f.battle.center, -1, 100)
                   .with(EventKey::radius, 100.0 + i)
                   .with(EventKey::energy, 10.0));
    }
    // Heals are added before and after the fronts, so three must survive. An eviction that took
    // the oldest trace of whatever kind would remove one of the first two.
    add_heals(f, 1);
    // Rings have their own limit of three, one less than the fronts. The fourth ring replaces the
    // first ring and leaves the four fronts alone.
    for (int i = 0; i < 4; ++i) {
        f.feed(event(T::pulse_gain, f.battle.center, f.battle.center, -1, 1.0)
                   .with(EventKey::quality, 1.0)
                   .with(EventKey::energy, 3.0)
                   .with(EventKey::streak, 0));
    }
    EXPECT_EQ(f.count(TraceKind::pulse), 4);
    EXPECT_EQ(f.count(TraceKind::music_gain), 3);
    EXPECT_EQ(f.count(TraceKind::heal), 3) << "evicting fronts spares other kinds";
    std::vector<float> radii;
    for (const CombatTrace& t : f.view.trails()) {
        if (t.kind == TraceKind::pulse) radii.push_back(t.scale_value);
    }
    EXPECT_EQ(radii, (std::vector<float>{102, 103, 104, 105}));
}

TEST(BattlefieldPools, SparksAreNeverEvicted) {
    Field f;
    // One core shot makes one spark here, so the loop stops exactly one short of the limit of 300.
    for (int i = 0; i < 299; ++i) f.feed(event(T::core_shot, {1, 1}, {5, 1}, -1, 2));
    ASSERT_EQ(f.view.particles().size(), 299u);
    // Taken as a copy, so the later comparison is with the old values even if the spark's slot is
    // overwritten. No time passes in between, so its life must match exactly as well.
    const Spark first = f.view.particles().front();
    f.feed(event(T::burst, {0, 0}, {200, 300}, 0, 20));
    EXPECT_EQ(f.view.particles().size(), 300u) << "a burst at 299 sparks makes one, not nine";
    f.feed(event(T::burst, {0, 0}, {200, 300}, 0, 20));
    EXPECT_EQ(f.view.particles().size(), 300u);
    EXPECT_EQ(f.view.particles().front().point, first.point) << "no spark gave way";
    EXPECT_EQ(f.view.particles().front().life, first.life);
}

TEST(BattlefieldPools, SparksFollowTheirRanges) {
    Field f;
    f.feed(event(T::explosion, {0, 0}, {100, 100}, 0, 40).with(EventKey::radius, 40.0));
    ASSERT_EQ(f.view.particles().size(), 15u);
    // Speeds lie between 25 and 125, the lower bound being a fifth of the upper, with 0.01 of
    // slack for float rounding. Every third spark starting at 0 is a shard, which gives five
    // shards and ten streaks, and a shard may be 1.8 times larger: 4.14 instead of 2.3.
    for (size_t i = 0; i < 15; ++i) {
        const Spark& s = f.view.particles()[i];
        const float speed = std::hypot(s.velocity.x, s.velocity.y);
        EXPECT_GE(speed, 0.2f * 125.0f - 0.01f) << i;
        EXPECT_LE(speed, 125.0f + 0.01f) << i;
        EXPECT_GE(s.duration, 0.18f) << i;
        EXPECT_LE(s.duration, 0.46f) << i;
        EXPECT_EQ(s.shard, i % 3 == 0) << i;
        EXPECT_EQ(s.streak, i % 3 != 0) << i;
        EXPECT_LE(s.size, s.shard ? 2.3f * 1.8f : 2.3f) << i;
    }
}

// ---- Event intake ----------------------------------------------------------------------------

TEST(BattlefieldEvents, FiringEventsRecoilAndAimTheirModule) {
    // Recoil and aim go together except for the shot of about 1.4 px, which recoils but is too
    // short to give a direction, so the aim stays at 0. A laser marked reflected or fanned and a
    // chain link with value 1 do neither, though they still draw their traces.
    struct Case {
        const char* name;
        BattleEvent e;
        bool recoils;
        float aim;  // of the event's module afterwards
        std::vector<TraceKind> traces;
    };
    // Angles are measured from the positive x axis with y pointing down, as on the screen: a
    // target at (0, 30) gives PI / 2 and one at (0, -40) gives -PI / 2.
    const Case cases[] = {
        {"cannon shot", event(T::shot, {0, 0}, {30, 0}, 0, 5), true, 0.0f, {TraceKind::muzzle}},
        {"first chain link",
         event(T::chain, {0, 0}, {0, 30}, 2, 0),
         true,
         PI / 2,
         {TraceKind::chain}},
        {"later chain link",
         event(T::chain, {0, 0}, {0, 30}, 2, 1),
         false,
         0.0f,
         {TraceKind::chain}},
        {"plain laser",
         event(T::laser, {0, 0}, {0, -40}, 1, 2),
         true,
         -PI / 2,
         {TraceKind::laser, TraceKind::muzzle}},
        {"reflected laser",
         event(T::laser, {0, 0}, {0, -40}, 1, 2).with(EventKey::reflected, true),
         false,
         0.0f,
         {TraceKind::laser, TraceKind::bounce}},
        {"fanned laser",
         event(T::laser, {0, 0}, {0, -40}, 1, 2).with(EventKey::fan, true),
         false,
         0.0f,
         {TraceKind::laser, TraceKind::muzzle}},
        {"sonic wave", event(T::sonic, {0, 0}, {-50, 0}, 10, 150), true, PI, {TraceKind::sonic}},
        {"shot too short to aim",
         event(T::shot, {0, 0}, {-1, 1}, 0, 5),
         true,
         0.0f,
         {TraceKind::muzzle}},
        {"heal", event(T::heal, {0, 0}, {0, 20}, 9, 3), true, PI / 2, {TraceKind::heal}},
    };
    for (const Case& c : cases) {
        Field f;
        f.feed(c.e);
        EXPECT_FLOAT_EQ(A::module_recoil(f.view, c.e.module), c.recoils ? 1.0f : 0.0f) << c.name;
        EXPECT_NEAR(A::module_aim(f.view, c.e.module), c.aim, 1e-5) << c.name;
        // No update has run since the event, so the drawn angle must already equal the aim. Easing
        // applies to idle turning, not to a shot.
        EXPECT_NEAR(A::module_angle(f.view, c.e.module), c.aim, 1e-5)
            << c.name << ": the drawn angle snaps";
        EXPECT_EQ(f.kinds(), c.traces) << c.name;
    }
}

TEST(BattlefieldEvents, LaserWidthFollowsItsRank) {
    Field f;
    f.feed(event(T::laser, {0, 0}, {100, 0}, 1, 3));
    f.feed(event(T::laser, {0, 0}, {100, 0}, 1, 9));
    f.feed(event(T::laser, {0, 0}, {100, 0}, 1, 1).with(EventKey::half_width, 4.0));
    // A plain laser adds a beam and then a muzzle trace, so the beams sit at indices 0, 2 and 4.
    // Without a half_width key the width is 2 x (5 + 3 x rank): rank 3 gives 28, and rank 9 counts
    // as 4 and gives 34. A half_width of 4 overrides the rank and gives 8.
    EXPECT_FLOAT_EQ(f.view.trails()[0].collision_width, 2 * (5 + 3 * 3));
    EXPECT_FLOAT_EQ(f.view.trails()[2].collision_width, 2 * (5 + 3 * 4)) << "rank clamped to 4";
    EXPECT_FLOAT_EQ(f.view.trails()[4].collision_width, 8.0f);
}

TEST(BattlefieldEvents, EventColoursTellTheSourcesApart) {
    struct Case {
        const char* name;
        BattleEvent e;
        Color tint;
    };
    BattleEvent unknown = event(T::upgrade, {0, 0}, {0, 0}, -2, 1);
    BattleEvent recoloured = event(T::hit, {0, 0}, {0, 0}, 9, 1);
    // An explicit colour index takes precedence over the module, so this hit is drawn in the
    // colour of module 4 although its module is 9.
    recoloured.color = 4;
    const Case cases[] = {
        {"pulse hit", event(T::hit, {0, 0}, {0, 0}, 12, 1), Color::from_hex(0xb0eee2)},
        {"core hit of an enemy", event(T::hit, {0, 0}, {0, 0}, -1, 1), Color::from_hex(0xc5eee9)},
        {"cannon hit", event(T::hit, {0, 0}, {0, 0}, 0, 1), Battlefield::MODULE_COLORS[0]},
        {"colour before module", recoloured, Battlefield::MODULE_COLORS[4]},
        {"combo card", unknown, Color::from_hex(0xff8777)},
    };
    for (const Case& c : cases) {
        Field f;
        f.feed(c.e);
        ASSERT_FALSE(f.view.trails().empty()) << c.name;
        EXPECT_EQ(f.view.trails().back().tint, c.tint) << c.name;
    }
}

TEST(BattlefieldEvents, CoreHitsShakeAndOnlyRangedAttackersDrawALine) {
    struct Case {
        const char* name;
        int attacker;
        int hostile_lines;
    };
    // For a core hit the event's module field carries the attacker's kind instead of a module
    // index. The kind decides whether a line is drawn, while sparks and shake are the same for
    // each case here.
    const Case cases[] = {{"Sniper", 17, 1},     {"Shooter", 3, 1}, {"Warden", 4, 1},
                          {"Discharger", 18, 0}, {"Grunt", 0, 0},   {"Rammer", 21, 0}};
    for (const Case& c : cases) {
        Field f;
        f.feed(event(T::core_hit, {100, 100}, f.battle.center, c.attacker, 5));
        EXPECT_EQ(f.count(TraceKind::hostile), c.hostile_lines) << c.name;
        EXPECT_EQ(f.view.particles().size(), 9u) << c.name;
        EXPECT_FLOAT_EQ(A::shake(f.view), 2.6f) << c.name;
    }
    Field f;
    f.feed(event(T::core_hit, {100, 100}, f.battle.center, 0, 5));
    f.view.update_visuals(0.1);
    // The shake fell from 2.6 to 1.4 in 0.1 s, a rate of 12 per second. At that rate 2.6 lasts
    // about 0.217 s, so the further 0.12 s below brings it to exactly zero, with no negative
    // remainder.
    EXPECT_NEAR(A::shake(f.view), 1.4f, 1e-5);
    // The offset is random, so the test checks its bound: neither axis may exceed the current
    // shake strength. Once the strength is zero the offset must be exactly zero, or the picture
    // would keep trembling.
    const Vec2f o = A::shake_offset(f.view);
    EXPECT_LE(std::abs(o.x), 1.4f);
    EXPECT_LE(std::abs(o.y), 1.4f);
    f.view.update_visuals(0.12);
    EXPECT_FLOAT_EQ(A::shake(f.view), 0.0f) << "the shake is over after about 0.22 s";
    EXPECT_EQ(A::shake_offset(f.view), (Vec2f{0, 0}));
}

TEST(BattlefieldEvents, ShieldHitsLandOnTheShieldRing) {
    Field f;
    const Vec2 c = f.battle.center;
    f.feed(event(T::shield_hit, {c.x + 200, c.y}, c, 5, 3));
    ASSERT_EQ(f.view.trails().size(), 1u);
    // The attacker stands 200 px to the right, and the trace starts on the same side but 69 px
    // from the centre. The event's position gives just the direction; the distance comes from the
    // ring.
    EXPECT_NEAR(f.view.trails()[0].start.x, c.x + 69, 1e-3);
    EXPECT_NEAR(f.view.trails()[0].start.y, c.y, 1e-3);
    EXPECT_EQ(f.view.particles().size(), 5u);
}

TEST(BattlefieldEvents, IgnoredTypesLeaveNoTrace) {
    Field f;
    // Each of these carries a valid module, distinct positions and a value, so an empty result
    // comes from the type itself and not from missing data.
    for (T type : {T::wave, T::wave_complete, T::campaign_victory, T::draft, T::stun, T::enemy_heal,
                   T::boss_ram, T::shield_drain, T::enemy_rally}) {
        f.feed(event(type, {1, 2}, {3, 4}, 2, 1));
    }
    EXPECT_TRUE(f.view.trails().empty());
    EXPECT_TRUE(f.view.particles().empty());
}

TEST(BattlefieldEvents, StreaksOfTwoShowTheComboPlate) {
    Field f;
    auto gain = [&](int streak) {
        return event(T::pulse_gain, f.battle.center, f.battle.center, -1, 2.0)
            .with(EventKey::quality, 1.0)
            .with(EventKey::energy, 12.0)
            .with(EventKey::streak, streak);
    };
    // The streak is set in the battle as well as in the event, so the two agree as they would
    // during play. A streak of 1 lights the core but shows no plate.
    f.battle.pulse_streak = 1;
    f.feed(gain(1));
    EXPECT_EQ(f.view.combo_label(), "");
    EXPECT_FLOAT_EQ(A::combo_visible(f.view), 0.0f);
    EXPECT_FLOAT_EQ(A::core_rhythm_glow(f.view), 1.0f);

    f.battle.pulse_streak = 2;
    f.feed(gain(2));
    EXPECT_EQ(f.view.combo_label(), "КОМБО ×2");
    EXPECT_FLOAT_EQ(A::combo_pop(f.view), 1.0f);
    EXPECT_FLOAT_EQ(A::combo_visible(f.view), 1.0f);

    // No event reports the lost streak. With the battle's own count at 0, a single update of a
    // sixtieth of a second takes the plate from fully visible to gone, without a fade.
    f.battle.pulse_streak = 0;
    f.view.update_visuals(1.0 / 60.0);
    EXPECT_EQ(f.view.combo_label(), "");
    EXPECT_FLOAT_EQ(A::combo_visible(f.view), 0.0f);
}

TEST(BattlefieldEvents, ARingGrowsWithQualityAndStreak) {
    Field f;
    f.feed(event(T::pulse_gain, {0, 0}, {0, 0}, -1, 2.0)
               .with(EventKey::quality, 0.5)
               .with(EventKey::energy, 12.0)
               .with(EventKey::streak, 0));
    // This reference points into the view's traces, so it is read before the next feed, which may
    // move or drop them. The ring is centred on the battle although the event was placed at the
    // origin.
    const CombatTrace& ring = f.view.trails().back();
    EXPECT_EQ(ring.kind, TraceKind::music_gain);
    EXPECT_EQ(ring.start, (Vec2f{float(f.battle.center.x), float(f.battle.center.y)}));
    EXPECT_FLOAT_EQ(ring.duration, 0.52f);
    EXPECT_FLOAT_EQ(ring.scale_value, 120.0f);
    EXPECT_FLOAT_EQ(ring.quality, 0.5f);
    f.feed(event(T::pulse_gain, {0, 0}, {0, 0}, -1, 0.0).with(EventKey::streak, 3));
    EXPECT_EQ(f.count(TraceKind::music_gain), 1) << "a tap that gained nothing draws no ring";
}

TEST(BattlefieldEvents, AClearingReleaseIsRedAndEndsClearReady) {
    Field f;
    f.view.set_pulse_clear_ready(true);
    f.feed(event(T::pulse, f.battle.center, f.battle.center, -1, 300)
               .with(EventKey::radius, 300.0)
               .with(EventKey::energy, 5.0)
               .with(EventKey::clear_ready, true));
    ASSERT_EQ(f.view.trails().size(), 1u);
    const CombatTrace& front = f.view.trails()[0];
    EXPECT_EQ(front.tint, Color::from_hex(0xff454c));
    EXPECT_TRUE(front.clear_ready);
    EXPECT_FLOAT_EQ(front.energy, 5.0f);
    EXPECT_FLOAT_EQ(front.scale_value, 300.0f);
    // A clearing release throws 25 sparks at an energy of just 5, more than the 22 that an energy
    // of 1000 gives below without clear_ready.
    ASSERT_EQ(f.view.particles().size(), 25u);
    for (const Spark& s : f.view.particles()) {
        EXPECT_LE(std::hypot(s.velocity.x, s.velocity.y), 116.0f + 0.01f);
    }
    // The event itself ends the ready state: the view is not told through
    // set_pulse_clear_ready(false) here. The light falls to zero in the same call, without waiting
    // for an update.
    EXPECT_FALSE(A::pulse_clear_ready(f.view));
    EXPECT_FLOAT_EQ(A::clear_ready_light(f.view), 0.0f);
    EXPECT_FLOAT_EQ(A::tap_power(f.view), 0.0f);

    Field g;
    g.feed(
        event(T::pulse, g.battle.center, g.battle.center, -1, 300).with(EventKey::energy, 1000.0));
    // 18 x 7/8 is 15.75, which is floored to 15 before the 7 is added. Rounding to the nearest
    // number would give 23.
    EXPECT_EQ(g.view.particles().size(), 22u) << "stage 7 of 8: 7 + floor(18 x 7/8)";
    EXPECT_FLOAT_EQ(g.view.trails()[0].scale_value, 300.0f) << "radius falls back to the value";
}

TEST(BattlefieldState, ClearReadyLightRisesOnceAndDropsAtOnce) {
    Field f;
    f.view.set_pulse_clear_ready(true);
    // Switching the state on starts the light at 0.2, and 0.1 s adds 0.5. The caller may report
    // the state every frame, as run_battle does, so a repeated true must not throw the light back
    // to 0.2.
    EXPECT_FLOAT_EQ(A::clear_ready_light(f.view), 0.2f);
    f.view.update_visuals(0.1);
    EXPECT_FLOAT_EQ(A::clear_ready_light(f.view), 0.7f);
    f.view.set_pulse_clear_ready(true);
    EXPECT_FLOAT_EQ(A::clear_ready_light(f.view), 0.7f) << "a repeated call changes nothing";
    f.view.set_pulse_clear_ready(false);
    EXPECT_FLOAT_EQ(A::clear_ready_light(f.view), 0.0f);
}

TEST(BattlefieldState, PausedEffectsHoldStill) {
    Field f;
    f.feed(event(T::hit, {40, 40}, {40, 40}, 0, 4).with(EventKey::enemy_id, 3));
    const Vec2f spark = f.view.particles()[0].point;
    // A paused game keeps calling update_visuals with a step of zero. A hundred such calls must
    // not age, move or fade anything, so any fixed amount applied per call would show up here.
    for (int i = 0; i < 100; ++i) f.view.update_visuals(0.0);
    ASSERT_EQ(f.view.trails().size(), 1u);
    EXPECT_FLOAT_EQ(f.view.trails()[0].life, 0.19f);
    EXPECT_EQ(f.view.particles()[0].point, spark);
    EXPECT_FLOAT_EQ(A::hit_flash(f.view, 3), 1.0f);
    EXPECT_DOUBLE_EQ(A::visual_time(f.view), 0.0);
    f.view.update_visuals(0.1);
    EXPECT_NEAR(f.view.trails()[0].life, 0.09f, 1e-6);
    // The impact lives 0.19 s: after 0.1 s there is 0.09 s left, and the second 0.1 s overshoots
    // it, so the trace must be removed and not kept with a negative life.
    f.view.update_visuals(0.1);
    EXPECT_TRUE(f.view.trails().empty());
}

TEST(BattlefieldState, AHitFlashOutlivesItsHitByAtMostAFlash) {
    Field f;
    f.feed(event(T::hit, {40, 40}, {40, 40}, 0, 4).with(EventKey::enemy_id, 9));
    f.view.update_visuals(0.07);
    // Half the flash is left after 0.07 s, so the whole flash takes 0.14 s. The next step brings
    // the total to 0.141 s, past the end, and the entry itself must be gone, so that ids of dead
    // enemies do not pile up.
    EXPECT_NEAR(A::hit_flash(f.view, 9), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(A::hit_flash(f.view, 10), 0.0f);
    f.view.update_visuals(0.071);
    EXPECT_EQ(A::flash_entries(f.view), 0u);
}

TEST(BattlefieldState, TapEnvelopeRisesAndFalls) {
    Field f;
    // A tap counts only with a gain above zero. NaN is in the list because every ordered
    // comparison with it is false, so a test for gain <= 0 alone would let it through.
    for (double gain : {0.0, -1.0, std::nan("")}) {
        f.view.touch_gain({0, 0}, 1.0, gain);
        EXPECT_FLOAT_EQ(A::tap_power(f.view), 0.0f) << gain;
    }
    f.view.touch_gain({0, 0}, 2.0, 1.0);
    EXPECT_FLOAT_EQ(A::tap_power(f.view), 1.0f) << "quality clamped to 1";
    // The light starts at full strength while the movement starts at zero and peaks 0.07 s later.
    // Both have ended 0.34 s after the tap. Quality sets the power, with a floor of 0.35 at
    // quality 0.
    EXPECT_FLOAT_EQ(f.view.tower_tap_amount(), 0.0f);
    EXPECT_FLOAT_EQ(f.view.tower_tap_light(), 1.0f);
    f.view.update_visuals(0.07);
    EXPECT_NEAR(f.view.tower_tap_amount(), 1.0f, 1e-4);
    f.view.update_visuals(0.27);
    EXPECT_FLOAT_EQ(f.view.tower_tap_amount(), 0.0f);
    EXPECT_FLOAT_EQ(f.view.tower_tap_light(), 0.0f);
    f.view.touch_gain({0, 0}, 0.0, 1.0);
    EXPECT_FLOAT_EQ(A::tap_power(f.view), 0.35f);
}

TEST(BattlefieldState, PendingSlotsHideTheirModule) {
    Field f;
    f.battle.module_levels[0] = 1;
    ASSERT_TRUE(f.battle.equip_module(0, 2));
    EXPECT_TRUE(f.view.is_module_visible(0));
    // The list is cleaned on the way in: the repeated 2 is stored once, and 7 and -1 are dropped.
    // Slot 2 is the one module 0 sits in, so that module is hidden although the battle still has
    // it equipped.
    const std::vector<int32_t> slots = {2, 2, 7, -1};
    f.view.set_pending_module_slots(slots);
    EXPECT_EQ(A::pending_slots(f.view), (std::vector<int32_t>{2}));
    EXPECT_FALSE(f.view.is_module_visible(0));
    const Vec2 ring = f.battle.module_position(0);
    EXPECT_EQ(f.view.module_visual_position(0), ring);
    f.view.set_pending_module_slots({});
    EXPECT_TRUE(f.view.is_module_visible(0));
    EXPECT_FALSE(f.view.is_module_visible(1)) << "not equipped";

    // A tap pushes an equipped module outward by up to 8 px.
    f.view.touch_gain({0, 0}, 1.0, 1.0);
    // The tap's movement peaks at 0.07 s, so this is the moment at which the push reaches its full
    // 8 px beyond the ring.
    f.view.update_visuals(0.07);
    const Vec2 pushed = f.view.module_visual_position(0);
    const double d = std::hypot(pushed.x - f.battle.center.x, pushed.y - f.battle.center.y);
    EXPECT_NEAR(d, BattleSimulation::RING_RADIUS + 8.0, 1e-3);
}

TEST(BattlefieldState, ClearingEffectsKeepsAimClockAndStream) {
    Field f;
    f.feed(event(T::shot, {0, 0}, {0, 30}, 0, 5));
    f.feed(event(T::core_hit, {9, 9}, {0, 0}, 17, 5));
    f.view.update_visuals(0.05);
    // The state is saved after the events have drawn their random numbers, so the comparison below
    // fails if clear_effects reseeds the stream or draws from it.
    const int64_t stream = A::visual_rng(f.view).state();
    f.view.clear_effects();
    EXPECT_TRUE(f.view.trails().empty());
    EXPECT_TRUE(f.view.particles().empty());
    EXPECT_FLOAT_EQ(A::module_recoil(f.view, 0), 0.0f);
    EXPECT_FLOAT_EQ(A::shake(f.view), 0.0f);
    EXPECT_FLOAT_EQ(A::core_flash(f.view), 0.0f);
    EXPECT_NEAR(A::module_aim(f.view, 0), PI / 2, 1e-5);
    // The expected value is 0.05f and not 0.05: the two differ by about 7e-10, far more than
    // EXPECT_DOUBLE_EQ accepts, so the clock holds a step that was rounded to float.
    EXPECT_DOUBLE_EQ(A::visual_time(f.view), 0.05f);
    EXPECT_EQ(A::visual_rng(f.view).state(), stream);
}

TEST(BattlefieldState, IdleAimFollowsTargetsAfterTheRecoilSettles) {
    Field f;
    f.battle.module_levels[0] = 1;  // cannon: aims at its target
    f.battle.module_levels[5] = 1;  // shield: faces outward
    ASSERT_TRUE(f.battle.equip_module(0, 0));
    ASSERT_TRUE(f.battle.equip_module(5, 3));
    const Vec2 cannon = f.battle.module_position(0);
    // Equal offsets in x and y put the enemy at exactly 45 degrees, the PI / 4 expected below. The
    // shot fed later points straight up instead, so the two directions cannot be confused.
    const Vec2 enemy{cannon.x + 60, cannon.y + 60};
    BattleSimulationTestAccess::add_enemy(f.battle, enemy, 0);
    ASSERT_EQ(f.battle.module_target_index(0), 0);

    f.feed(event(T::shot, cannon, {cannon.x, cannon.y - 30}, 0, 5));
    f.view.update_visuals(0.05);  // the first pass: the cannon has just fired
    EXPECT_NEAR(A::module_aim(f.view, 0), -PI / 2, 1e-5) << "a fresh shot keeps its direction";
    EXPECT_NEAR(A::module_aim(f.view, 5), f.battle.module_forward_angle(5), 1e-5);
    // Idle aim is refreshed in passes, not on every update, and a module that has just fired is
    // skipped. These 0.2 s let the recoil settle and reach a later pass; the aim then jumps to the
    // target, while the drawn angle needs the following 1.5 s to ease there.
    for (int i = 0; i < 4; ++i) f.view.update_visuals(0.05);  // past the next pass
    EXPECT_NEAR(A::module_aim(f.view, 0), PI / 4, 1e-5) << "toward its target";
    for (int i = 0; i < 30; ++i) f.view.update_visuals(0.05);
    EXPECT_NEAR(A::module_angle(f.view, 0), PI / 4, 1e-3) << "the drawn angle eased there";
}

// ---- Beat motion --------------------------------------------------------------------------

TEST(BattlefieldEnemies, TurnStepsByKind) {
    struct Case {
        int kind;
        float degrees;
    };
    // The steps are 0, 15 or 30 degrees. Both turning steps divide the full circle evenly, into 24
    // or 12, and the wrap-around in the next test depends on that.
    const Case cases[] = {{0, 0},   {1, 0},   {2, 15},  {3, 30},  {4, 15},
                          {5, 0},   {7, 0},   {9, 30},  {11, 0},  {14, 0},
                          {15, 30}, {16, 15}, {17, 30}, {18, 15}, {23, 15}};
    for (const Case& c : cases) {
        EXPECT_NEAR(A::turn_step(c.kind), c.degrees * PI / 180.0f, 1e-6) << "kind " << c.kind;
    }
}

TEST(BattlefieldEnemies, SteppedKindsTurnOneStepPerBeatAndCloseTheCircle) {
    const float step30 = PI / 6, step15 = PI / 12;
    struct Case {
        const char* name;
        int kind;
        int32_t id;
        int64_t beat;
        double phase;
        float expected;
    };
    // The turn takes the first 40 % of a beat and then holds, so beat 11 at phase 0.5 stands at 12
    // steps of 30 degrees, a full circle. Beat 12 restarts at 0, which looks the same, so no jump
    // is seen. Beat -1 must wrap to 11 steps; the plain % operator would yield -1.
    const Case cases[] = {
        {"even id at the beat", 3, 2, 0, 0.0, 0.0f},
        {"even id 40 % in", 3, 2, 0, 0.4, step30},
        {"even id holds after 40 %", 3, 2, 0, 0.9, step30},
        {"odd id turns the other way", 3, 3, 0, 0.4, -step30},
        {"halfway through the turn", 3, 2, 0, 0.2, 0.5f * step30},
        {"last beat of 12", 3, 2, 11, 0.5, 12 * step30},
        {"beat 12 starts over", 3, 2, 12, 0.0, 0.0f},
        {"15 degree kind, beat 23", 2, 4, 23, 0.5, 24 * step15},
        {"15 degree kind, beat 24", 2, 4, 24, 0.0, 0.0f},
        {"negative beat", 3, 2, -1, 0.0, 11 * step30},
        {"no step", 0, 2, 5, 0.5, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(A::step_rotation(c.kind, c.id, c.beat, c.phase), c.expected, 1e-5) << c.name;
    }
}

TEST(BattlefieldEnemies, BeatPosesByKind) {
    struct Case {
        const char* name;
        int kind;
        int32_t id;
        double phase;
        float accent;
        std::array<float, 3> pose;
    };
    // A pose is a rocking angle followed by two scale factors. Rocking is checked at phase 0.25
    // with no accent, where both scales stay 1, and scaling at phase 0 with full accent, where the
    // angle is 0. An odd id mirrors the rocking, so neighbours do not sway in step.
    const Case cases[] = {
        {"boss on the beat", 4, 1, 0.0, 1.0f, {0.0f, 1.018f, 0.988f}},
        {"heavy on the beat", 10, 1, 0.0, 1.0f, {0.0f, 1.035f, 0.975f}},
        {"ranged squashes", 17, 1, 0.0, 1.0f, {0.0f, 0.86f, 1.06f}},
        {"sprinter", 15, 1, 0.0, 1.0f, {0.0f, 1.06f, 0.96f}},
        {"artillery rocks", 11, 2, 0.25, 0.0f, {0.11f, 1.0f, 1.0f}},
        {"walker rocks, even id", 0, 2, 0.25, 0.0f, {0.065f, 1.0f, 1.0f}},
        {"walker rocks, odd id", 0, 3, 0.25, 0.0f, {-0.065f, 1.0f, 1.0f}},
        {"walker stretches", 7, 2, 0.0, 1.0f, {0.0f, 1.08f, 0.935f}},
    };
    for (const Case& c : cases) {
        const auto p = A::beat_pose(c.kind, c.id, c.phase, c.accent);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.pose[k], 1e-5) << c.name << " " << k;
    }
}

// ---- Crowd tiers --------------------------------------------------------------------------

void fill_enemies(BattleSimulation& b, int count, int first_kind = 0, int second_kind = 0) {
    b.enemies.clear();
    for (int i = 0; i < count; ++i) {
        const double a = 0.37 * i;
        const double r = 120 + 2.0 * (i % 50);
        const int kind = i == 0 ? first_kind : i == 1 ? second_kind : 0;
        BattleSimulationTestAccess::add_enemy(
            b, {b.center.x + r * std::cos(a), b.center.y + r * std::sin(a)}, kind);
    }
}

TEST(BattlefieldEnemies, CrowdTiersSwitchAt37And76) {
    OffscreenCanvas screen(540, 960);
    ASSERT_TRUE(screen.ok());
    struct Case {
        int enemies;
        bool crowd_mode;
        bool crowd_batch;
    };
    // Each limit is tested from both sides: 36 and 37 for crowd mode, 75 and 76 for batching.
    // Crowd mode stays on when batching joins it.
    const Case cases[] = {{0, false, false}, {36, false, false}, {37, true, false},
                          {75, true, false}, {76, true, true},   {220, true, true}};
    Field f;
    for (const Case& c : cases) {
        fill_enemies(f.battle, c.enemies);
        screen.canvas().begin_frame(1.0f);
        f.view.draw_field(screen.canvas());
        screen.canvas().end_frame();
        EXPECT_EQ(f.view.crowd_mode(), c.crowd_mode) << c.enemies << " enemies";
        EXPECT_EQ(f.view.crowd_batch(), c.crowd_batch) << c.enemies << " enemies";
    }
}

TEST(BattlefieldEnemies, BatchesTakeSplittersAsTwoGruntsAndNeverBosses) {
    OffscreenCanvas screen(540, 960);
    ASSERT_TRUE(screen.ok());
    Field f;
    fill_enemies(f.battle, 76, 5, 4);  // a Splitter, a Warden and 74 Grunts
    screen.canvas().begin_frame(1.0f);
    f.view.draw_field(screen.canvas());
    screen.canvas().end_frame();
    // The 74 Grunts plus two for the Splitter make 76. That this equals the number of enemies is
    // chance: the Warden is left out and the Splitter counts twice.
    EXPECT_EQ(f.view.shapes().crowd_count(0), 76);
    EXPECT_EQ(f.view.shapes().crowd_count(5), 0);
    EXPECT_EQ(f.view.shapes().crowd_count(4), 0) << "a boss is drawn in full";
}

TEST(BattlefieldEnemies, AHitEnemyFlashesInTheBatchesToo) {
    OffscreenCanvas screen(540, 960);
    ASSERT_TRUE(screen.ok());
    Field f;
    fill_enemies(f.battle, 80);
    const int32_t id = f.battle.enemies.enemy_ids[7];
    f.feed(event(T::hit, {0, 0}, {0, 0}, 0, 1).with(EventKey::enemy_id, int64_t{id}));
    screen.canvas().begin_frame(1.0f);
    f.view.draw_field(screen.canvas());
    screen.canvas().end_frame();
    const InstanceBatch& grunts = f.view.shapes().crowd_bodies(0);
    ASSERT_EQ(grunts.count(), 80);
    const Color base = BattlefieldShapes::enemy_color(0);
    const Color white = Color::from_hex(0xfff1d8);
    // All 80 enemies are of kind 0, so batch entry 7 is enemy 7. No time has passed since the hit,
    // so the flash is full and the body colour is blended 75 % toward the flash colour; its
    // neighbour 6 must keep the plain colour.
    EXPECT_EQ(grunts.colors()[7], base.blend(white, 0.75f));
    EXPECT_EQ(grunts.colors()[6], base);
}

// Enemies at fixed places, drawn once on black, for tests that look at pixels.
struct Picture {
    OffscreenCanvas screen{400, 600};
    Field f;
    // Overwrites what add_enemy set, so the picture depends on the arguments alone. The chain
    // order and leader id of -1 mean no links, which keeps stray lines out of the pixels a test
    // reads. The returned index is valid for the battle's parallel enemy arrays.
    int add(Vec2 at, int kind, float hp, float max_hp, float radius = 10.0f) {
        const int i = BattleSimulationTestAccess::add_enemy(f.battle, at, kind);
        f.battle.enemies.enemy_hp[static_cast<size_t>(i)] = hp;
        f.battle.enemies.enemy_max_hp[static_cast<size_t>(i)] = max_hp;
        f.battle.enemies.enemy_radii[static_cast<size_t>(i)] = radius;
        f.battle.enemies.enemy_chain_orders[static_cast<size_t>(i)] = -1;
        f.battle.enemies.enemy_leader_ids[static_cast<size_t>(i)] = -1;
        return i;
    }
    void draw() {
        screen.canvas().begin_frame(1.0f);
        screen.canvas().clear(Color::from_hex(0x000000));
        f.view.draw_field(screen.canvas());
        screen.canvas().end_frame();
    }
    int red(int x, int y) const { return screen.pixel(x, y).r; }
};

TEST(BattlefieldEnemies, HealthBarsShowBelowNinetyFivePercentAndNeverForBosses) {
    struct Case {
        const char* name;
        int kind;
        float hp;
        float radius;
        bool bar;
    };
    const Case cases[] = {
        {"Grunt at 95 %", 0, 95.0f, 10.0f, false},
        {"Grunt just below 95 %", 0, 94.9f, 10.0f, true},
        {"Brute at half health", 2, 50.0f, 16.0f, true},
        {"Warden at a tenth", 4, 10.0f, 28.0f, false},
    };
    for (const Case& c : cases) {
        Picture pic;
        ASSERT_TRUE(pic.screen.ok());
        pic.add({200, 400}, c.kind, c.hp, 100.0f, c.radius);
        pic.draw();
        // The bar's left end, 7 px above the body's top.
        const float w = std::max(16.0f, 1.65f * c.radius);
        // For radius 10 the bar is 16.5 px wide, so the sample is at (194, 383), 3 px inside the
        // left end. The Warden's bar would be 46.2 px wide, and a tenth of it, 4.6 px, would still
        // cover the sample, so a dark pixel there means no bar and not merely an empty part of
        // one.
        const int x = static_cast<int>(200 - w / 2 + 3), y = static_cast<int>(400 - c.radius - 7);
        EXPECT_EQ(pic.red(x, y) > 120, c.bar) << c.name << ": red " << pic.red(x, y);
    }
}

TEST(BattlefieldEnemies, FollowersAreLinkedToALivingLeaderOnly) {
    for (bool leader_alive : {true, false}) {
        Picture pic;
        ASSERT_TRUE(pic.screen.ok());
        const int follower = pic.add({100, 200}, 0, 10, 10);
        int32_t leader_id = 999;  // an enemy that has died
        if (leader_alive) {
            const int leader = pic.add({220, 200}, 0, 10, 10);
            leader_id = pic.f.battle.enemies.enemy_ids[static_cast<size_t>(leader)];
        }
        pic.f.battle.enemies.enemy_leader_ids[static_cast<size_t>(follower)] = leader_id;
        pic.draw();
        int lit = 0;
        // x = 160 is halfway between the two, well clear of bodies with a radius of 10. The
        // brightest of seven rows is taken, so the thin link is found even if it is not exactly on
        // y = 200, and the low threshold of 15 allows for a faint line.
        for (int y = 197; y <= 203; ++y) lit = std::max(lit, pic.red(160, y));
        EXPECT_EQ(lit > 15, leader_alive) << (leader_alive ? "alive" : "gone") << ": red " << lit;
    }
}

// ---- The battle is left alone ---------------------------------------------------------------

std::vector<Dict> run_battle(bool with_view) {
    BattleSimulation b;
    b.reset(20260101);
    b.module_levels[0] = 2;
    b.module_levels[2] = 2;
    b.equip_module(0, 0);
    b.equip_module(2, 3);
    Battlefield view;
    if (with_view) view.sim = &b;
    OffscreenCanvas screen(540, 960);
    std::vector<Dict> log;
    std::vector<BattleEvent> events;
    for (int i = 0; i < 360; ++i) {
        if (i % 19 == 0) b.trigger_rhythm_pulse();
        if (i == 200) b.release_energy_pulse();
        b.step(1.0 / 30.0);
        b.drain_events(events);
        for (const BattleEvent& e : events) log.push_back(e.to_dict());
        if (!with_view) continue;
        // The ready state is passed on before the events, since a clearing pulse among them
        // switches it off by itself.
        view.set_pulse_clear_ready(b.pulse_clear_ready());
        view.consume_events(events);
        view.update_visuals(1.0 / 30.0);
        if (i % 12 == 0 && screen.ok()) {
            screen.canvas().begin_frame(1.0f);
            view.draw_field(screen.canvas());
            screen.canvas().end_frame();
        }
    }
    Dict end;
    end.set("snapshot", Value(b.snapshot()));
    log.push_back(end);
    return log;
}

TEST(BattlefieldIsolation, TheViewNeverChangesTheBattle) {
    const std::vector<Dict> alone = run_battle(false);
    const std::vector<Dict> watched = run_battle(true);
    ASSERT_GT(alone.size(), 20u) << "the battle raised events to show";
    // The lengths must match before the loop, which indexes both logs by the same number. The
    // check above keeps the comparison from passing on two nearly empty logs.
    ASSERT_EQ(alone.size(), watched.size());
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_TRUE(alone[i] == watched[i]) << "entry " << i;
}

TEST(BattlefieldIsolation, DrawingWithoutABattleDrawsOnlyTheBackground) {
    OffscreenCanvas screen(200, 200);
    ASSERT_TRUE(screen.ok());
    // The view's sim is left unset. Drawing, updating and each query below must cope with that,
    // giving an empty label, an empty rectangle and a hidden module, while the visual clock still
    // advances.
    Battlefield view;
    screen.canvas().begin_frame(1.0f);
    view.draw_field(screen.canvas());
    screen.canvas().end_frame();
    view.update_visuals(0.5);
    EXPECT_EQ(view.combo_label(), "");
    EXPECT_EQ(view.combo_label_rect(), (Rect2{}));
    EXPECT_FALSE(view.is_module_visible(0));
    EXPECT_DOUBLE_EQ(A::visual_time(view), 0.5);
}

TEST(BattlefieldState, ComboPlateStaysInsideTheArena) {
    Field f;
    const Rect2 r = f.view.combo_label_rect();
    EXPECT_DOUBLE_EQ(r.w, 190.0);
    EXPECT_DOUBLE_EQ(r.h, 28.0);
    EXPECT_DOUBLE_EQ(r.x + r.w / 2, f.battle.center.x);
    // The plate's middle is 116 px above the centre, so with half its height, 14 px, its top edge
    // is at centre y - 130. The rectangle is available even though no combo is running.
    EXPECT_DOUBLE_EQ(r.y + 14.0, f.battle.center.y - 116.0);
}

}  // namespace
}  // namespace zivolo
