/*
 * Drives the battle simulation from set-up tables of enemies and checks movement, attacks, boss
 * abilities, chains and table upkeep against numbers worked out by hand. A test starts from a
 * fresh battle, usually through a helper that empties the table and the event log, seats enemies
 * at exact offsets from the core, then runs either whole steps or one inner routine reached
 * through the test access class. Results are read from the enemy columns, the core's health and
 * the drained events. Draining empties the log, so a drain between set-up and action decides which
 * events a test sees. The last tests play long seeded battles and check the table after every
 * step, or compare whole event logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "support/battle_waves_access.hpp"

namespace zivolo {
namespace {

using Access = BattleWavesTestAccess;
using R = EnemyRoster;
constexpr double STEP = 1.0 / 30.0;
constexpr double B = BattleSimulation::BEAT_INTERVAL;
constexpr double PI = std::numbers::pi;

// A battle with an empty table whose wave spawns nothing more.
void quiet(BattleSimulation& b, int64_t seed = 3) {
    // The order matters: reset comes first because it sets up the battle anew, and the drain comes
    // last so that nothing logged by the reset or the clearing is counted by a test. The wave
    // start lies at 1e6 s, far beyond the time any of these tests plays.
    b.reset(seed);
    Access::clear_enemies(b);
    b.wave_started_at = 1e6;
    b.drain_events();
}

// A campaign stage 1 battle at its start: every hit on the core is 0.32 of its base.
void quiet_stage(BattleSimulation& b) {
    // Health starts at 220 here, which is the figure the damage checks subtract from. A failed
    // assertion in this helper returns from the helper only, not from the test that called it.
    b.reset(3);
    ASSERT_TRUE(b.configure_campaign(1));
    Access::clear_enemies(b);
    Access::wave_spawn_index(b) = b.wave_total;  // nothing more to come
    b.drain_events();
}

// An enemy at an offset from the centre that the core cannot kill.
int place(BattleSimulation& b, int kind, double dx, double dy, float cooldown = 100.0f) {
    // The returned index is the enemy's row in the table, and new enemies go to the end, so the
    // order of placing decides who acts first in a pass. An index holds only until a removal; ids
    // are what last.
    const int i = Access::spawn_enemy(b, kind, true, Vec2{b.center.x + dx, b.center.y + dy});
    const size_t s = static_cast<size_t>(i);
    b.enemies.enemy_hp[s] = b.enemies.enemy_max_hp[s] = 1e9f;
    // The default of 100 s is far longer than the short walks below, so an enemy placed without a
    // cooldown stays silent even when it stands in reach. A test that wants an attack at once
    // passes 0.
    b.enemies._enemy_cooldowns[s] = cooldown;
    return i;
}

// Positions are stored as floats, so a distance read back carries float rounding. That is why the
// checks on positions allow about a thousandth of a pixel.
double distance_to_centre(const BattleSimulation& b, int i) {
    const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(i)];
    return std::hypot(p.x - b.center.x, p.y - b.center.y);
}

Vec2 offset(const BattleSimulation& b, int i) {
    const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(i)];
    return {p.x - b.center.x, p.y - b.center.y};
}

// Keeps the order in which the events were logged, which some tests rely on. The list comes by
// value, so a freshly drained log can be passed straight in; a test that needs two types from one
// drain must keep the drained list and filter it twice.
std::vector<BattleEvent> events_of(std::vector<BattleEvent> all, BattleEventType type) {
    std::vector<BattleEvent> out;
    for (const BattleEvent& e : all) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

TEST(BattleMovement, WalkersMoveOnlyInTheFirstPartOfEachBeat) {
    BattleSimulation b;
    quiet(b);
    const int i = place(b, R::GRUNT, 0, -290);
    // The grunt's base speed of 32 times the factor 1.012 gives 32.384 px per second.
    const double speed = 32 * 1.012;
    // Starting on a beat boundary lets the test keep its own clock next to the simulation's. Both
    // then advance by the same nineteenth of a beat, and the expected motion is asked for the same
    // interval that the step covers.
    b.resume_on_beat(10 * B);
    double clock = 10 * B;
    double total = 0;
    for (int k = 0; k < 19; ++k) {
        const double d0 = distance_to_centre(b, i);
        b.step(B / 19);
        const double motion = Rhythm::motion_between(clock, clock + B / 19);
        clock += B / 19;
        const double moved = d0 - distance_to_centre(b, i);
        EXPECT_NEAR(moved, speed * motion, 1e-3) << "step " << k;
        // Eight nineteenths are 0.42 of the beat, so from step 8 on each step lies wholly in the
        // standing part. The tolerance is much tighter here because a body that is not moved keeps
        // its stored position exactly.
        if (k >= 8) {
            EXPECT_NEAR(moved, 0.0, 1e-9) << "step " << k << " lies in the still part";
        }
        total += moved;
    }
    // Bunching the walk into the start of the beat must not change the pace: over a whole beat the
    // enemy covers as much ground as it would at constant speed.
    EXPECT_NEAR(total, speed * B, 1e-3);
}

// Each enemy starts 3 px outside its stopping distance and gets a motion of 10, which would carry
// a grunt over 300 px. Landing on the stop shows that the step is cut to the ground left. The
// second call starts on the stop and must neither overshoot nor push the enemy back.
TEST(BattleMovement, EachKindStopsAtItsDistance) {
    struct Case {
        const char* name;
        int kind;
        double stop;
    };
    const Case cases[] = {
        {"grunt", R::GRUNT, 40},
        {"brute", R::BRUTE, 45},
        {"shooter", R::SHOOTER, 155},
        {"artillery", R::ARTILLERY, 170},
        {"twin gunner", R::TWIN_GUNNER, 150},
        {"sniper", R::SNIPER, 180},
        {"endless warden", R::WARDEN, 135},
        {"armored chain", R::ARMORED_CHAIN, 48},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        const int i = place(b, c.kind, c.stop + 3, 0);
        // The two numbers are separate clocks: the first is the time that runs cooldowns, stuns
        // and phases, the second is the amount of walking. Tests pass 0 for the second to let time
        // run while everyone stands still.
        Access::move_enemies(b, 0.01, 10.0);
        EXPECT_NEAR(distance_to_centre(b, i), c.stop, 1e-3) << c.name;
        Access::move_enemies(b, 0.01, 10.0);
        EXPECT_NEAR(distance_to_centre(b, i), c.stop, 1e-3) << c.name << ", never past it";
    }
}

// The phase moves on first and the new phase picks the pace for the whole step. From 3.45 a step
// of 0.1 ends at 3.55, already in the stop, so the enemy covers no ground at all and logs its one
// warning. From 4.75 the sum 4.85 wraps at 4.8 to 0.05, and the enemy walks at 0.75 again.
TEST(BattleMovement, DasherCycleWalksStopsAndDashes) {
    struct Case {
        const char* name;
        float phase;
        double dt;
        double factor;
        int warnings;
        float phase_after;
    };
    const Case cases[] = {
        {"walking", 1.0f, 0.1, 0.75, 0, 1.1f},
        {"reaching the stop", 3.45f, 0.1, 0.0, 1, 3.55f},
        {"standing", 3.9f, 0.1, 0.0, 0, 4.0f},
        {"dashing", 4.3f, 0.1, 3.8, 0, 4.4f},
        {"the cycle wraps", 4.75f, 0.1, 0.75, 0, 0.05f},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        const int i = place(b, R::DASHER, 0, 250);
        b.enemies.enemy_phase[static_cast<size_t>(i)] = c.phase;
        const double speed = b.enemies._enemy_speeds[static_cast<size_t>(i)];
        // Motion is 1 while the time step is 0.1, so the distance covered equals speed times
        // factor and does not depend on the time step.
        Access::move_enemies(b, c.dt, 1.0);
        EXPECT_NEAR(250 - distance_to_centre(b, i), speed * c.factor, 1e-3) << c.name;
        EXPECT_NEAR(b.enemies.enemy_phase[static_cast<size_t>(i)], c.phase_after, 1e-5) << c.name;
        const auto dash = events_of(b.drain_events(), BattleEventType::enemy_dash);
        // Standing on in the stop at 3.9 expects no event: the warning belongs to the step that
        // enters the stop, not to each step spent in it.
        ASSERT_EQ(static_cast<int>(dash.size()), c.warnings) << c.name;
        if (c.warnings > 0) {
            EXPECT_EQ(dash[0].module, R::DASHER) << c.name;
            EXPECT_EQ(dash[0].value, 0.7) << c.name;
        }
    }
}

// The cycle is taken without the remainder where it can be; wherever it
// lands, even from phases no battle reaches, it is the remainder to the bit.
TEST(BattleMovement, DasherCycleIsTheRemainderToTheBit) {
    constexpr double CYCLE = 4.8;
    // The sums fall on a multiple of the cycle, a hair below one, several cycles on, or below
    // zero. Just under 4.8 as a double rounds to 4.8f when stored, and that float is slightly more
    // than 4.8, so a stored phase can itself lie past the wrap; hence the case that starts there.
    // For negative sums the remainder keeps the sign: -5 + 0.1 gives about -0.1.
    const std::pair<float, double> cases[] = {
        {0.0f, CYCLE},
        {0.0f, 2 * CYCLE},
        {0.0f, 3 * CYCLE},
        {0.0f, CYCLE - 1e-15},
        {0.0f, 2 * CYCLE - 1e-15},
        {4.8f, CYCLE - 1e-6},
        {4.75f, 0.1},
        {9.0f, 0.5},
        {9.55f, 0.05},
        {-1.0f, 0.1},
        {-5.0f, 0.1},
        {1e7f, 0.1},
    };
    for (const auto& [phase, dt] : cases) {
        BattleSimulation b;
        quiet(b);
        const size_t i = static_cast<size_t>(place(b, R::DASHER, 0, 250));
        b.enemies.enemy_phase[i] = phase;
        Access::move_enemies(b, dt, 1.0);
        // The sum and the remainder are taken in double and rounded to float once, at the end.
        // Adding in float first could round across the wrap and give another value.
        const float expected = static_cast<float>(std::fmod(double{phase} + dt, CYCLE));
        // Comparing bits is stricter than comparing values, since 0.0 and -0.0 compare equal as
        // floats but differ in their bits.
        EXPECT_EQ(std::bit_cast<uint32_t>(b.enemies.enemy_phase[i]),
                  std::bit_cast<uint32_t>(expected))
            << phase << " + " << dt;
    }
}

TEST(BattleMovement, SprintAndFieldSlowScaleTheWalk) {
    struct Case {
        const char* name;
        int kind;
        double distance;
        int field_level;  // 0 = no field in the ring
        double factor;
    };
    // Factors multiply: a sprinter close in and inside a level 3 field walks at 1.45 x 0.85 =
    // 1.2325 of its speed. The cases at 80 and 95 px lie on either side of the field's edge at 90.
    const Case cases[] = {
        {"sprinter far out", R::SPRINTER, 200, 0, 1.0},
        {"sprinter close in", R::SPRINTER, 100, 0, 1.45},
        {"field level 2 does not slow", R::GRUNT, 80, 2, 1.0},
        {"field level 3", R::GRUNT, 80, 3, 0.85},
        {"field level 3, outside its 90 px", R::GRUNT, 95, 3, 1.0},
        {"field level 4", R::GRUNT, 80, 4, 0.75},
        {"field level 8", R::GRUNT, 80, 8, 0.65},
        {"field level 10", R::GRUNT, 80, 10, 0.6},
        {"sprinter in a level 3 field", R::SPRINTER, 80, 3, 1.45 * 0.85},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        if (c.field_level > 0) {
            // The level is set before the module goes into the ring; a case with level 0 skips
            // both and leaves the ring without a field.
            b.module_levels[WeaponCatalog::FIELD] = c.field_level;
            ASSERT_TRUE(b.equip_module(WeaponCatalog::FIELD, 0)) << c.name;
        }
        const int i = place(b, c.kind, -c.distance, 0);
        const double speed = b.enemies._enemy_speeds[static_cast<size_t>(i)];
        // The short motion of 0.1 keeps each enemy in one zone for the whole step. A grunt covers
        // about 3.2 px, so the one starting at 95 ends near 91.8, still outside the field.
        Access::move_enemies(b, 0.01, 0.1);
        EXPECT_NEAR(c.distance - distance_to_centre(b, i), speed * 0.1 * c.factor, 1e-4) << c.name;
    }
}

// The phase runs three times as fast as time: 1.0 + 3 x 0.1 = 1.3. The turn is taken from the new
// phase: 0.75 x sin 1.3 is about 0.72, an angle of about 0.63 rad. Turning changes the direction
// but not the length of the step, so the inward part is the cosine and the sideways part the sine
// of the same 0.5 motion.
TEST(BattleMovement, WeaverSwaysOffTheStraightLine) {
    BattleSimulation b;
    quiet(b);
    const int i = place(b, R::WEAVER, 200, 0);
    b.enemies.enemy_phase[static_cast<size_t>(i)] = 1.0f;
    const double speed = b.enemies._enemy_speeds[static_cast<size_t>(i)];
    Access::move_enemies(b, 0.1, 0.5);
    const Vec2 o = offset(b, i);
    // Phase 1.3: the step turns by atan(0.75 sin 1.3) away from the centre line.
    const double turn = std::atan(0.75 * std::sin(1.3));
    EXPECT_NEAR(b.enemies.enemy_phase[static_cast<size_t>(i)], 1.3f, 1e-6);
    EXPECT_NEAR(o.x, 200 - speed * 0.5 * std::cos(turn), 1e-3);
    // Only the size of the sideways step is fixed here, not the side the weaver turns to.
    EXPECT_NEAR(std::fabs(o.y), speed * 0.5 * std::sin(turn), 1e-3);
}

TEST(BattleMovement, ParalysisFreezesMovementCooldownAndWindUp) {
    BattleSimulation b;
    quiet(b);
    const int grunt = place(b, R::GRUNT, 200, 0, 0.5f);
    const int sniper = place(b, R::SNIPER, -180, 0, 3.0f);
    b.enemies.enemy_stun[static_cast<size_t>(grunt)] = 0.25f;
    b.enemies.enemy_stun[static_cast<size_t>(sniper)] = 0.05f;
    b.enemies.enemy_phase[static_cast<size_t>(sniper)] = 0.35f;  // winding up
    Access::move_enemies(b, 0.1, 1.0);
    EXPECT_NEAR(distance_to_centre(b, grunt), 200, 1e-4);
    EXPECT_NEAR(b.enemies.enemy_stun[static_cast<size_t>(grunt)], 0.15f, 1e-6);
    EXPECT_EQ(b.enemies._enemy_cooldowns[static_cast<size_t>(grunt)], 0.5f);
    EXPECT_EQ(b.enemies.enemy_stun[static_cast<size_t>(sniper)], 0.0f);
    EXPECT_EQ(b.enemies.enemy_phase[static_cast<size_t>(sniper)], 0.35f);
    // Unstunned, the wind-up runs on: 0.35 s later the shot lands.
    for (int k = 0; k < 3; ++k) Access::move_enemies(b, 0.1, 0.0);
    // After three steps of 0.1 s, 0.05 s of the wind-up is left, so no shot may have landed yet.
    // The drain also covers the stunned step before them.
    EXPECT_TRUE(events_of(b.drain_events(), BattleEventType::core_hit).empty());
    Access::move_enemies(b, 0.1, 0.0);
    const auto hits = events_of(b.drain_events(), BattleEventType::core_hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].module, R::SNIPER);
}

// A crowd is walked four at a time; each of its enemies must go bit for bit
// as it goes alone, whatever its kind, its state and its neighbours in a four,
// and whether its four is the last one or has enemies left over after it.
TEST(BattleMovement, ACrowdWalksAsEachOfItsEnemiesWalksAlone) {
    struct Member {
        int kind;
        double dx;
        double dy;
        float cooldown;
        float phase;
        float stun;
    };
    // Kinds outside the roster: 1000, the roster's count itself, the largest int and a negative
    // number. The walk must treat such a row the same way in a crowd as alone, without disturbing
    // its neighbours.
    constexpr int UNKNOWN = 1000;
    const Member crowd[] = {
        {R::GRUNT, 240, 10, 100, 0, 0},
        {R::DASHER, -200, 150, 100, 3.45f, 0},  // about to stop, with a warning
        {R::DASHER, 180, -160, 100, 4.15f, 0},  // about to dash
        {R::WEAVER, 30, 260, 100, 0.5f, 0},
        {R::WEAVER, -250, -40, 100, 1.2f, 0.05f},  // stunned for a step
        {R::SPRINTER, 100, 20, 100, 0, 0},         // within its sprint
        {R::SPRINTER, 300, 200, 100, 0, 0},
        {R::SNIPER, 150, 160, 100, 0.3f, 0},  // winding up
        {R::TWIN_GUNNER, -100, -120, 0, 0, 0},
        {R::ARTILLERY, 0, -171.5, 0, 0, 0},  // cooled down, just at its reach
        {R::GRUNT, 41, 0, 0, 0, 0},          // cooled down and in reach
        {R::RUNNER, -400, 5, 0.05f, 0, 0},   // cools down far away
        {R::BRUTE, 60, -60, 0.1f, 0, 0},
        {R::COUNT, 120, -200, 0, 0, 0},
        {UNKNOWN, -90, 210, 0, 0, 0},
        {std::numeric_limits<int>::max(), 10, 190, 100, 0, 0},
        {-7, -180, -170, 100, 0, 0},
        {R::WEAVER, -60, 45, 0, 2.0f, 0},
    };
    const auto seat = [](BattleSimulation& b, const Member& m) {
        // A kind outside the roster cannot be looked up, so the enemy is spawned as a grunt and
        // its kind is overwritten afterwards. Its other columns therefore hold a grunt's values.
        const bool known = m.kind >= 0 && m.kind < R::COUNT;
        const size_t s =
            static_cast<size_t>(place(b, known ? m.kind : R::GRUNT, m.dx, m.dy, m.cooldown));
        if (!known) b.enemies.enemy_kinds[s] = m.kind;
        b.enemies.enemy_phase[s] = m.phase;
        b.enemies.enemy_stun[s] = m.stun;
    };
    const auto walk = [](BattleSimulation& b) {
        // Several members are in reach and strike during the walk. With this much health no hit
        // can end the battle, which would cut the pass short and leave later members unmoved.
        b.health = b.max_health = 1e12;
        // 45 steps of a thirtieth are 1.5 s, enough for the dashers to pass through their stop
        // into the dash and for stuns and wind-ups to run out.
        for (int k = 0; k < 45; ++k) Access::move_enemies(b, STEP, STEP);
    };
    std::vector<EnemyTable> alone;
    for (const Member& m : crowd) {
        BattleSimulation b;
        quiet(b);
        seat(b, m);
        walk(b);
        alone.push_back(b.enemies);
    }
    // The crowd has 18 members, so the full run has two left over after its fours, while 16, 12
    // and 4 divide evenly. Smaller sizes take the first members only, which puts the same enemy at
    // another distance from the end of the table.
    for (const size_t size : {std::size(crowd), size_t{16}, size_t{12}, size_t{4}}) {
        BattleSimulation together;
        quiet(together);
        for (size_t i = 0; i < size; ++i) seat(together, crowd[i]);
        ASSERT_EQ(together.enemies.size(), static_cast<int>(size));
        walk(together);
        for (size_t i = 0; i < size; ++i) {
            const EnemyTable& one = alone[i];
            const EnemyTable& all = together.enemies;
            // The lone enemy always sits in row 0 of its own battle, so row 0 is compared with row
            // i. The position's two floats are compared as one 64-bit pattern.
            EXPECT_EQ(std::bit_cast<uint64_t>(one.enemy_positions[0]),
                      std::bit_cast<uint64_t>(all.enemy_positions[i]))
                << size << " " << i;
            EXPECT_EQ(one._enemy_cooldowns[0], all._enemy_cooldowns[i]) << size << " " << i;
            EXPECT_EQ(one.enemy_phase[0], all.enemy_phase[i]) << size << " " << i;
            EXPECT_EQ(one.enemy_stun[0], all.enemy_stun[i]) << size << " " << i;
        }
    }
}

TEST(BattleAttacks, HitsOnTheCoreScaleWithWaveAndStage) {
    struct Case {
        const char* name;
        bool campaign;
        bool hard;
        int64_t wave;
        double strength;
        double since_start;
        int kind;
        double base;
        double damage;
    };
    // The factor on the base depends on more than the wave. At wave 20 the warden's 7 becomes
    // about 28, a factor of 4.0, while its escort's 1.7 becomes 3.8, a factor of 2.24. Campaign
    // stage 1 starts at 0.32, so 1.7 x 0.32 = 0.544; on hard, 200 s into the wave, the factor is
    // 4.224.
    const Case cases[] = {
        {"endless wave 1 grunt", false, false, 1, 0.84, 0, R::GRUNT, 1.7, 0.456246},
        {"endless wave 20 warden", false, false, 20, 1.0, 0, R::WARDEN, 7, 27.992584832},
        {"endless wave 20 escort", false, false, 20, 1.0, 0, R::GRUNT, 1.7, 3.806991537},
        {"endless wave 25 grunt", false, false, 25, 1.0, 0, R::GRUNT, 1.7, 8.254901420},
        {"campaign stage 1 at the start", true, false, 1, 1.0, 0, R::GRUNT, 1.7, 0.544},
        {"hard stage 1 after the window", true, true, 1, 1.0, 200, R::GRUNT, 1.7, 7.1808},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(3);
        if (c.campaign) {
            ASSERT_TRUE(b.configure_campaign(1, c.hard)) << c.name;
        }
        b.wave = c.wave;
        Access::clear_enemies(b);
        Access::wave_strength(b) = c.strength;
        // Sets the age of the wave directly, since damage also depends on how long the wave has
        // run.
        b.elapsed = b.wave_started_at + c.since_start;
        b.drain_events();
        const int i = place(b, c.kind, 100, 0);
        // Drained again after placing, so that the hit is the one event left and the count below
        // can be exact.
        b.drain_events();
        Access::hurt_core(b, i, c.base);
        EXPECT_NEAR(b.health, 220 - c.damage, 1e-6) << c.name;
        const auto events = b.drain_events();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].type, BattleEventType::core_hit) << c.name;
        EXPECT_EQ(events[0].module, c.kind) << c.name;
        EXPECT_NEAR(events[0].value, c.damage, 1e-6) << c.name;
        EXPECT_EQ(events[0].to, b.center) << c.name;
    }
}

// All three stand on their stop with a cooldown of 0, so one pass sets off all three attacks. The
// pass runs from the highest index down, which is why the twin at index 1 hits before the grunt at
// index 0. The sniper logs a warning in place of a hit.
TEST(BattleAttacks, EachKindAttacksInItsOwnWay) {
    BattleSimulation b;
    quiet_stage(b);
    const int grunt = place(b, R::GRUNT, 40, 0, 0.0f);
    const int twin = place(b, R::TWIN_GUNNER, 0, 150, 0.0f);
    const int sniper = place(b, R::SNIPER, -180, 0, 0.0f);
    Access::move_enemies(b, 0.1, 0.0);
    auto events = b.drain_events();
    auto hits = events_of(events, BattleEventType::core_hit);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].module, R::TWIN_GUNNER);  // higher index first
    EXPECT_NEAR(hits[0].value, 1.6 * 0.32, 1e-9);
    EXPECT_EQ(hits[1].module, R::GRUNT);
    EXPECT_NEAR(hits[1].value, 1.7 * 0.32, 1e-9);
    const auto warnings = events_of(events, BattleEventType::enemy_warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].module, R::SNIPER);
    EXPECT_EQ(warnings[0].value, 0.65);
    // Each cooldown holds its full interval right after the attack: nothing of the 0.1 s step is
    // taken off it.
    EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(grunt)], 1.7f, 1e-6);
    EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(twin)], 3.4f, 1e-6);
    EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(sniper)], 4.8f, 1e-6);

    // The twin's second shot 0.24 s later, the sniper's shot 0.65 s after its warning.
    std::vector<std::pair<double, int>> later;
    // Steps are 0.1 s long, so a shot shows at the end of the step in which its time runs out:
    // 0.24 s falls in the third step and 0.65 s in the seventh. The loop covers 0.8 s, less than
    // the shortest cooldown of 1.7 s, so no one starts a new attack in it.
    for (int k = 1; k <= 8; ++k) {
        Access::move_enemies(b, 0.1, 0.0);
        for (const BattleEvent& e : events_of(b.drain_events(), BattleEventType::core_hit)) {
            later.push_back({k * 0.1, e.module});
        }
    }
    ASSERT_EQ(later.size(), 2u);
    EXPECT_NEAR(later[0].first, 0.3, 1e-9);
    EXPECT_EQ(later[0].second, R::TWIN_GUNNER);
    EXPECT_NEAR(later[1].first, 0.7, 1e-9);
    EXPECT_EQ(later[1].second, R::SNIPER);
}

// Reach ends one pixel past the stop, inclusive, for walkers of every path:
// one exactly on the edge strikes, one a float step beyond does not.
TEST(BattleAttacks, ReachEndsExactlyOnePixelPastTheStop) {
    BattleSimulation b;
    quiet_stage(b);
    struct Case {
        int kind;
        double edge;  // stop + 1
        bool strikes;
    };
    // Cases come in pairs, on the edge and just beyond it. The even case only places its enemy;
    // the odd one adds the second and runs the pass, so both are judged in the same pass.
    const Case cases[] = {{R::GRUNT, 41.0, true},    {R::GRUNT, 41.0, false},
                          {R::SPRINTER, 43.0, true}, {R::SPRINTER, 43.0, false},
                          {R::SHOOTER, 156.0, true}, {R::SHOOTER, 156.0, false}};
    std::vector<int> placed;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        // Along a ray of its own, so the distance is the edge to the bit.
        const double sign = k % 4 < 2 ? 1.0 : -1.0;
        float at = static_cast<float>(b.center.x + sign * c.edge);
        // Moves to the next float away from the centre, on whichever side the pair stands. That is
        // the smallest distance beyond the edge a stored position can hold.
        if (!c.strikes) at = std::nextafter(at, static_cast<float>(sign * 1e9));
        const int i = place(b, c.kind, static_cast<double>(at) - b.center.x, 0.0, 0.0f);
        // The row must lie exactly level with the centre. Any leftover in y would lengthen the
        // distance past the edge and make the first of the pair miss.
        b.enemies.enemy_positions[static_cast<size_t>(i)].y = static_cast<float>(b.center.y);
        placed.push_back(i);
        if (k % 2 == 1) {
            Access::move_enemies(b, 0.1, 0.0);  // no motion: everyone stays put
            const auto hits = events_of(b.drain_events(), BattleEventType::core_hit);
            ASSERT_EQ(hits.size(), 1u) << c.kind;
            // Just one of the two may strike, and the origin of the hit shows that it is the one
            // on the edge.
            EXPECT_EQ(hits[0].from.x, b.enemies.enemy_positions[static_cast<size_t>(placed[0])].x)
                << c.kind;
            Access::clear_enemies(b);
            placed.clear();
        }
    }
}

// A follower's stop lies further out by its place in the row times the spacing, so that it can
// fire from behind its head instead of waiting to reach 150 px. The head keeps the long default
// cooldown, which leaves the follower as the only possible attacker.
TEST(BattleAttacks, TwinFollowerFiresFromItsPlaceInThePair) {
    struct Case {
        const char* name;
        double distance;
        bool attacks;
    };
    // 150 + 1 x (2 x 13 + 6) = 182, and the extra pixel of reach.
    const Case cases[] = {{"at 183", 183, true}, {"at 184", 184, false}};
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        const int head = place(b, R::TWIN_GUNNER, 0, -150);
        const int follower = place(b, R::TWIN_GUNNER, 0, -c.distance, 0.0f);
        b.enemies.enemy_chain_ids[static_cast<size_t>(head)] = 3;
        b.enemies.enemy_chain_orders[static_cast<size_t>(head)] = 0;
        b.enemies.enemy_chain_ids[static_cast<size_t>(follower)] = 3;
        b.enemies.enemy_chain_orders[static_cast<size_t>(follower)] = 1;
        Access::move_enemies(b, 0.01, 0.0);
        const auto hits = events_of(b.drain_events(), BattleEventType::core_hit);
        EXPECT_EQ(hits.size(), c.attacks ? 1u : 0u) << c.name;
    }
}

// The twin has the higher index, so it acts first and its hit takes the last 0.1 of health. The
// pass ends there, and the grunt, which a motion of 1 would have carried about 32 px, stays at
// 250. Health stops at exactly 0 and does not go negative.
TEST(BattleAttacks, TheKillingBlowEndsThePass) {
    BattleSimulation b;
    quiet(b);
    const int grunt = place(b, R::GRUNT, 0, 250);
    place(b, R::TWIN_GUNNER, 150, 0, 0.0f);
    b.health = 0.1;
    Access::move_enemies(b, 0.1, 1.0);
    EXPECT_TRUE(b.game_over);
    EXPECT_EQ(b.health, 0.0);
    EXPECT_NEAR(distance_to_centre(b, grunt), 250, 1e-4) << "the lower index never moved";
}

// A crowd as wide as the walk takes four at a time: every enemy below the
// one whose hit ends the battle stands, cools down and turns as before, every
// one above it has had its step.
TEST(BattleAttacks, TheKillingBlowLeavesTheWholeCrowdBelowItAsItWas) {
    BattleSimulation b;
    quiet(b);
    constexpr int KINDS[] = {R::GRUNT, R::DASHER, R::WEAVER, R::SPRINTER, R::ARTILLERY};
    // 14 enemies go below the killer and 5 above it. Neither number is a multiple of four, so
    // counted from either end the killer falls inside a group of four and not at its edge.
    for (int i = 0; i < 14; ++i) {
        const double a = 0.4 * i;
        place(b, KINDS[i % 5], 260 * std::cos(a), 260 * std::sin(a));
    }
    // At 35 px the killer stands inside a grunt's stop of 40, so it has no ground left to walk.
    // Its cooldown of 0 makes it strike in its first step.
    const int killer = place(b, R::GRUNT, 0, -35, 0.0f);
    for (int i = 0; i < 5; ++i) place(b, KINDS[i], -270, 20.0 * i);
    for (int i = 0; i < b.enemies.size(); ++i) b.enemies.enemy_phase[static_cast<size_t>(i)] = 0.5f;
    const EnemyTable before = b.enemies;
    b.health = 0.1;
    Access::move_enemies(b, 0.1, 1.0);
    ASSERT_TRUE(b.game_over);
    for (int i = 0; i < b.enemies.size(); ++i) {
        const size_t s = static_cast<size_t>(i);
        // The pass runs downwards, so the killer and everyone above it have had their turn. The
        // killer's cooldown changes because it attacked, but its position does not, which is why
        // the position check leaves it out.
        const bool stepped = i >= killer;
        EXPECT_EQ(std::bit_cast<uint64_t>(b.enemies.enemy_positions[s]) !=
                      std::bit_cast<uint64_t>(before.enemy_positions[s]),
                  stepped && i != killer)
            << i;
        EXPECT_EQ(b.enemies._enemy_cooldowns[s] != before._enemy_cooldowns[s], stepped) << i;
        if (!stepped) {
            EXPECT_EQ(b.enemies.enemy_phase[s], before.enemy_phase[s]) << i;
        }
    }
}

TEST(BattleAttacks, SectorShieldAbsorbsFromItsArc) {
    struct Case {
        const char* name;
        double charge;
        double dx, dy;  // the attacker's offset from the centre
        int reflection;
        double blocked;
        double taken;
    };
    // A base of 31.25 is a hit of 10 at the start of stage 1.
    const Case cases[] = {
        {"holding 4", 4, 100, 0, 0, 4, 6},
        {"holding 20", 20, 100, 0, 0, 7, 3},
        {"empty", 0, 100, 0, 0, 0, 10},
        {"attacker behind the shield", 20, -100, 0, 0, 0, 10},
        {"with reflection 2", 20, 100, 0, 2, 7, 3},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet_stage(b);
        b.module_levels[WeaponCatalog::SHIELD] = 1;
        ASSERT_TRUE(b.equip_module(WeaponCatalog::SHIELD, 0)) << c.name;
        // At angle 0 the first slot faces right, so an attacker at +100 meets the shield and one
        // at -100 comes in behind it.
        b.ring_angle = 0.0;
        b.shield_charge = c.charge;
        b.advanced_levels[static_cast<size_t>(WeaponCatalog::advanced_index("shield:reflection"))] =
            c.reflection;
        const int i = place(b, R::GRUNT, c.dx, c.dy);
        b.drain_events();
        Access::hurt_core(b, i, 31.25);
        const auto events = b.drain_events();
        // A shield that takes nothing logs nothing. When it does take part of a hit, its event
        // comes before the one for the core.
        ASSERT_EQ(events.size(), c.blocked > 0 ? 2u : 1u) << c.name;
        if (c.blocked > 0) {
            EXPECT_EQ(events[0].type, BattleEventType::shield_hit) << c.name;
            EXPECT_EQ(events[0].module, WeaponCatalog::SHIELD) << c.name;
            EXPECT_NEAR(events[0].value, c.blocked, 1e-9) << c.name;
        }
        EXPECT_EQ(events.back().type, BattleEventType::core_hit) << c.name;
        EXPECT_NEAR(events.back().value, c.taken, 1e-9) << c.name;
        EXPECT_NEAR(b.shield_charge, c.charge - c.blocked, 1e-9) << c.name;
        EXPECT_NEAR(b.health, 220 - c.taken, 1e-9) << c.name;
        // A reflected hit is queued under the attacker's id rather than its index. Its size
        // follows from what was blocked, not from the full hit: 7 x 0.15 x 2 = 2.1.
        const auto& reflected = Access::reflected_hits(b);
        ASSERT_EQ(reflected.size(), c.reflection > 0 ? 1u : 0u) << c.name;
        if (c.reflection > 0) {
            EXPECT_EQ(reflected[0].id, b.enemies.enemy_ids[static_cast<size_t>(i)]) << c.name;
            EXPECT_NEAR(reflected[0].damage, c.blocked * 0.15 * c.reflection, 1e-9) << c.name;
        }
    }
}

TEST(BattleAttacks, AShieldOutOfTheRingBlocksNothing) {
    BattleSimulation b;
    quiet_stage(b);
    // Owning the module is not enough. It is never equipped here, so the full hit of 10 lands,
    // health goes from 220 to 210 and the charge of 50 stays untouched.
    b.module_levels[WeaponCatalog::SHIELD] = 4;  // owned, in storage
    b.shield_charge = 50;
    const int i = place(b, R::GRUNT, 100, 0);
    Access::hurt_core(b, i, 31.25);
    EXPECT_NEAR(b.health, 210, 1e-9);
    EXPECT_EQ(b.shield_charge, 50);
}

// A row of an ArmoredChain spawned from the queue, head first, then two loners.
std::vector<int32_t> chain_row(BattleSimulation& b, int members) {
    // The three queue columns run in parallel: entry k has its kind, its group and its place in
    // the row at the same index, so they must be filled to the same length before any entry is
    // spawned.
    Access::wave_queue(b).assign(static_cast<size_t>(members), R::ARMORED_CHAIN);
    Access::wave_chain_ids(b).assign(static_cast<size_t>(members), 5);
    Access::wave_chain_orders(b).clear();
    for (int k = 0; k < members; ++k) Access::wave_chain_orders(b).push_back(k);
    // Marks the whole queue as spawned. The entries are then spawned by hand below, and later
    // steps find nothing left in the queue to spawn again.
    Access::wave_spawn_index(b) = members;
    std::vector<int32_t> ids;
    for (int k = 0; k < members; ++k) {
        Access::spawn_wave_entry(b, k);
        // A new enemy lands in the last row, so its id is read there straight after the spawn. The
        // ids come back head first and stay valid when rows move.
        ids.push_back(b.enemies.enemy_ids[static_cast<size_t>(b.enemies.size() - 1)]);
        b.enemies.enemy_hp[static_cast<size_t>(b.enemies.size() - 1)] = 1e9f;
    }
    return ids;
}

// The id lookup agrees with the table, every chain is numbered 0..n-1 with
// each member following the one ahead, and its tail is its last member.
void expect_table_consistent(BattleSimulation& b, const std::string& name) {
    // Collects the groups while checking each row, then walks each group in order. An enemy with a
    // group id above 0 is a chain member; any other must have -1 for both its place and its
    // leader.
    std::set<int32_t> ids;
    std::map<int32_t, std::map<int32_t, int32_t>> chains;  // group -> place -> id
    for (int i = 0; i < b.enemies.size(); ++i) {
        const size_t s = static_cast<size_t>(i);
        ASSERT_TRUE(ids.insert(b.enemies.enemy_ids[s]).second) << name << ": repeated id";
        ASSERT_EQ(b.enemies.index_of(b.enemies.enemy_ids[s]), i) << name;
        if (b.enemies.enemy_chain_ids[s] > 0) {
            ASSERT_TRUE(chains[b.enemies.enemy_chain_ids[s]]
                            .insert({b.enemies.enemy_chain_orders[s], b.enemies.enemy_ids[s]})
                            .second)
                << name << ": two members share a place";
        } else {
            ASSERT_EQ(b.enemies.enemy_chain_orders[s], -1) << name;
            ASSERT_EQ(b.enemies.enemy_leader_ids[s], -1) << name;
        }
    }
    // The map is sorted by place, so this runs from head to tail. The head must have -1 as its
    // leader and each later member the id just before it; after the loop the last id seen must be
    // the group's recorded tail. A hole in the numbering fails at the first place after it.
    for (const auto& [group, places] : chains) {
        int32_t expected_place = 0;
        int32_t ahead = -1;
        for (const auto& [place_in_row, id] : places) {
            ASSERT_EQ(place_in_row, expected_place++) << name << ": group " << group;
            ASSERT_EQ(b.enemies.enemy_leader_ids[static_cast<size_t>(b.enemies.index_of(id))],
                      ahead)
                << name << ": group " << group;
            ahead = id;
        }
        ASSERT_EQ(Access::chain_tail_ids(b).get(group, -1), ahead) << name << ": group " << group;
    }
}

// The row takes indices 0 to 3 and the loners 4 and 5. Removing the member at place 1 leaves
// places 0, 2 and 3, which must be renumbered 0, 1 and 2, with the old third now following the
// head. Removing a loner must leave the row as it was.
TEST(BattleRemoval, RemovingAMemberMendsItsChainAndTheLookup) {
    struct Case {
        const char* name;
        int removed;                 // place in the row of four; 4 and 5 are the loners
        std::vector<int> survivors;  // places of the row left, in order
    };
    const Case cases[] = {
        {"the head", 0, {1, 2, 3}},
        {"the second", 1, {0, 2, 3}},
        {"the tail", 3, {0, 1, 2}},
        {"a loner in the middle of the table", 4, {0, 1, 2, 3}},
        {"the last index", 5, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        std::vector<int32_t> ids = chain_row(b, 4);
        ids.push_back(b.enemies.enemy_ids[static_cast<size_t>(place(b, R::GRUNT, 90, 90))]);
        ids.push_back(b.enemies.enemy_ids[static_cast<size_t>(place(b, R::GRUNT, -90, 90))]);
        // What every enemy carries, by id, so a move into the gap keeps it whole.
        for (int i = 0; i < b.enemies.size(); ++i) {
            // Gives every row a different health and cooldown, so that a column left behind when a
            // row moves shows up as a mismatch.
            b.enemies.enemy_hp[static_cast<size_t>(i)] = static_cast<float>(100 + i);
            b.enemies._enemy_cooldowns[static_cast<size_t>(i)] = static_cast<float>(i);
        }
        std::map<int32_t, std::tuple<int, float, float, Vec2f>> before;
        for (int i = 0; i < b.enemies.size(); ++i) {
            const size_t s = static_cast<size_t>(i);
            before[b.enemies.enemy_ids[s]] = {b.enemies.enemy_kinds[s], b.enemies.enemy_hp[s],
                                              b.enemies._enemy_cooldowns[s],
                                              b.enemies.enemy_positions[s]};
        }
        const int32_t gone = ids[static_cast<size_t>(c.removed)];
        Access::remove_enemy(b, b.enemies.index_of(gone));
        for (int i = 0; i < b.enemies.size(); ++i) {
            const size_t s = static_cast<size_t>(i);
            // Looked up by id, because the removal may have changed the index under which an enemy
            // is stored.
            const auto expected = before[b.enemies.enemy_ids[s]];
            EXPECT_EQ(b.enemies.enemy_kinds[s], std::get<0>(expected)) << c.name;
            EXPECT_EQ(b.enemies.enemy_hp[s], std::get<1>(expected)) << c.name;
            EXPECT_EQ(b.enemies._enemy_cooldowns[s], std::get<2>(expected)) << c.name;
            EXPECT_EQ(b.enemies.enemy_positions[s], std::get<3>(expected)) << c.name;
        }
        EXPECT_EQ(b.enemies.size(), 5) << c.name;
        EXPECT_EQ(b.enemies.index_of(gone), -1) << c.name << ": the removed id is gone";
        expect_table_consistent(b, c.name);
        for (size_t k = 0; k < c.survivors.size(); ++k) {
            const int at = b.enemies.index_of(ids[static_cast<size_t>(c.survivors[k])]);
            ASSERT_GE(at, 0) << c.name;
            // The survivors are listed in their old order, so k is the place each of them must
            // hold now.
            EXPECT_EQ(b.enemies.enemy_chain_orders[static_cast<size_t>(at)], static_cast<int>(k))
                << c.name;
        }
    }
}

TEST(BattleRemoval, LastMemberGoneForgetsTheGroup) {
    BattleSimulation b;
    quiet(b);
    chain_row(b, 3);
    // Takes the tail away each time, so the recorded tail has to step back to the member ahead.
    // When the head goes too, the group's entry must disappear; the helper cannot see that, since
    // it only visits groups that still have members.
    while (!b.enemies.empty()) {
        Access::remove_enemy(b, b.enemies.size() - 1);
        expect_table_consistent(b, "shrinking row");
    }
    EXPECT_TRUE(Access::chain_tail_ids(b).empty());
}

// The follower aims one gap behind the point where its leader stood 0.18 s ago. At 0.33 s that is
// time 0.15, halfway between the samples at 90 and 80, so it goes to 85 + 26 = 111. Times outside
// the record use the nearest sample: 0.05 s asks for a time before 0 and gets 100, 1.0 s gets 80.
TEST(BattleChains, FollowerAimsAtWhereItsLeaderWasAMomentAgo) {
    struct Case {
        const char* name;
        double elapsed;
        bool history;
        double leader_now;  // x offset of the leader now
        double motion;
        double expected;  // x offset of the follower after the move
    };
    // Leader path: x 100 at t 0, 90 at t 0.1, 80 at t 0.2; gap 10 + 10 + 6 = 26.
    const Case cases[] = {
        {"between two samples", 0.33, true, 75, 10, 85 + 26},
        {"older than the oldest sample", 0.05, true, 75, 10, 100 + 26},
        {"newer than the newest sample", 1.0, true, 75, 10, 80 + 26},
        {"no history follows the leader now", 1.0, false, 75, 10, 75 + 26},
        {"a short step only closes in", 0.33, true, 75, 0.5, 200 - 32 * 1.012 * 0.5 * 1.35},
        {"pushed out of the leader's body", 0.33, true, 105, 10, 105 + 26},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet(b);
        const int leader = place(b, R::GRUNT, c.leader_now, 0);
        const int follower = place(b, R::GRUNT, 200, 0);
        const size_t l = static_cast<size_t>(leader);
        const size_t f = static_cast<size_t>(follower);
        b.enemies.enemy_chain_ids[l] = b.enemies.enemy_chain_ids[f] = 2;
        b.enemies.enemy_chain_orders[l] = 0;
        b.enemies.enemy_chain_orders[f] = 1;
        b.enemies.enemy_leader_ids[f] = b.enemies.enemy_ids[l];
        if (c.history) {
            const float cx = static_cast<float>(b.center.x);
            const float cy = static_cast<float>(b.center.y);
            // Samples go in from oldest to newest, with the times that the search between them
            // relies on.
            b.enemies._chain_history[l].push({cx + 100, cy}, 0.0f);
            b.enemies._chain_history[l].push({cx + 90, cy}, 0.1f);
            b.enemies._chain_history[l].push({cx + 80, cy}, 0.2f);
        }
        b.elapsed = c.elapsed;
        EXPECT_TRUE(Access::move_chain_follower(b, follower, c.motion)) << c.name;
        EXPECT_NEAR(offset(b, follower).x, c.expected, 1e-3) << c.name;
        EXPECT_NEAR(offset(b, follower).y, 0.0, 1e-3) << c.name;
    }

    BattleSimulation b;
    quiet(b);
    const int lone = place(b, R::GRUNT, 200, 0);
    // No enemy has this id. The false result tells the caller that the follower was not moved and
    // has to be walked in some other way.
    b.enemies.enemy_leader_ids[static_cast<size_t>(lone)] = 999;
    EXPECT_FALSE(Access::move_chain_follower(b, lone, 1.0)) << "its leader is gone";
}

TEST(BattleChains, AWalkingRowKeepsItsGapAndItsRecordedPath) {
    BattleSimulation b;
    quiet(b, 17);
    const std::vector<int32_t> ids = chain_row(b, 4);
    // Two radii of 18 and a space of 6 make 42 px between neighbours.
    const double gap = 18 + 18 + 6;
    for (int k = 0; k < 150; ++k) {
        b.step(STEP);
        for (size_t m = 0; m < ids.size(); ++m) {
            const int i = b.enemies.index_of(ids[m]);
            ASSERT_GE(i, 0);
            const ChainHistory& h = b.enemies._chain_history[static_cast<size_t>(i)];
            ASSERT_GE(h.count, 1);
            ASSERT_LE(h.count, 8);
            // The newest sample carries the time before the step advanced the clock. The record
            // thus holds where each member stood when the step began, not where it ended up.
            EXPECT_NEAR(h.times[static_cast<size_t>(h.count - 1)], b.elapsed - STEP, 1e-4)
                << "sampled at the start of the step";
            if (m == 0) continue;
            const int ahead = b.enemies.index_of(ids[m - 1]);
            const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(i)];
            const Vec2f q = b.enemies.enemy_positions[static_cast<size_t>(ahead)];
            const double d = std::hypot(p.x - q.x, p.y - q.y);
            // The lower bound is strict because bodies must not overlap their gap. The upper one
            // allows 16 px of slack, since a follower aims at a past position and trails its
            // leader while that one walks.
            EXPECT_GE(d, gap - 1e-3) << "member " << m << " step " << k;
            EXPECT_LE(d, gap + 16) << "member " << m << " step " << k;
            EXPECT_GT(distance_to_centre(b, i), distance_to_centre(b, ahead)) << "member " << m;
        }
    }
    expect_table_consistent(b, "after the walk");
}

// A cooldown of 0 starts the wind-up, not the blow: the first pass logs the warning alone.
TEST(BattleBosses, WardenWindsUpThenStrikes) {
    BattleSimulation b;
    quiet_stage(b);
    const int boss = place(b, R::WARDEN, 135, 0, 0.0f);
    b.drain_events();
    Access::move_enemies(b, 0.1, 0.0);
    auto events = b.drain_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, BattleEventType::boss_warning);
    EXPECT_EQ(events[0].value, 1.1);
    EXPECT_EQ(events[0].ability, "heavy_strike");
    int steps = 0;
    // Each turn drains before it steps, so the attack is noticed at the start of the turn after
    // it. After four steps of 0.25 s, 1.0 s has passed and 0.1 s is still missing; the fifth step
    // completes the 1.1 s. The 0.1 s of the pass that gave the warning does not count towards it.
    // The limit of 20 keeps the loop from running on if no attack comes.
    while (events_of(b.drain_events(), BattleEventType::boss_attack).empty() && steps < 20) {
        Access::move_enemies(b, 0.25, 0.0);
        ++steps;
    }
    EXPECT_EQ(steps, 5) << "1.1 s of wind-up";
    EXPECT_NEAR(b.health, 220 - 7 * 0.32, 1e-6);
    EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(boss)], 5.5f, 1e-6);
}

struct Summon {
    int kind;
    double dx, dy;  // from the boss
};

TEST(BattleBosses, EveryAbilityOnce) {
    struct Case {
        const char* name;
        int kind;
        int attacks;  // the number of this attack among the run's boss attacks
        double hit;   // core damage of the last attack, before the 0.32 of stage 1
        std::vector<Summon> summons;
        float cooldown;
    };
    // Summons stand evenly spaced on a ring around the boss. For three of them at 23 px the angles
    // are 0, 120 and 240 degrees, so the second and third share x = -11.5 and lie about 19.9 px to
    // either side.
    const double c120 = 23 * std::cos(2 * PI / 3);
    const double s120 = 23 * std::sin(2 * PI / 3);
    const Case cases[] = {
        {"warden", R::WARDEN, 1, 7, {}, 5.5f},
        {"broodmother",
         R::BROODMOTHER,
         1,
         9,
         {{R::RUNNER, 23, 0}, {R::PLATED, c120, s120}, {R::DASHER, c120, -s120}},
         4.0f},
        {"bastion", R::BASTION, 1, 11, {{R::IRONCLAD, 0, -25}, {R::IRONCLAD, 0, 25}}, 4.0f},
        {"teleporter", R::TELEPORTER, 1, 9, {}, 4.0f},
        {"discharger first strike", R::DISCHARGER, 1, 6, {}, 0.3f},
        {"discharger second strike", R::DISCHARGER, 2, 6, {}, 5.5f},
        {"shepherd", R::SHEPHERD, 1, 4, {}, 5.0f},
        {"regenerator", R::REGENERATOR, 1, 4, {}, 5.0f},
        {"rammer ram", R::RAMMER, 1, 12, {}, 2.0f},
        {"rammer back off", R::RAMMER, 2, 2, {}, 2.0f},
        {"jammer", R::JAMMER, 1, 8, {}, 5.0f},
        {"conductor summons",
         R::CONDUCTOR,
         1,
         0,
         {{R::DASHER, 40, 0}, {R::IRONCLAD, 0, 40}, {R::ARTILLERY, -40, 0}, {R::SPRINTER, 0, -40}},
         3.5f},
        {"conductor rallies", R::CONDUCTOR, 2, 0, {}, 3.5f},
        {"conductor strikes", R::CONDUCTOR, 3, 16, {}, 3.5f},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet_stage(b);
        const int boss = place(b, c.kind, 0, -150);
        const size_t s = static_cast<size_t>(boss);
        // The boss and the escort both start well below their full health, so a heal can be seen
        // at its full size.
        b.enemies.enemy_hp[s] = 100;
        b.enemies.enemy_max_hp[s] = 380;
        // An escort to rally and heal, outside every boss's summoning ring.
        const int escort = place(b, R::GRUNT, 200, 0);
        b.enemies.enemy_hp[static_cast<size_t>(escort)] = 50;
        b.enemies.enemy_max_hp[static_cast<size_t>(escort)] = 100;
        // The shield is not in the ring, so this charge softens no hit. It is there for the one
        // boss that drains it, and to show that the others leave it alone.
        b.shield_charge = 13;
        // The campaign bosses' patterns turn on the attacks made so far.
        Access::boss_actions(b) = c.attacks - 1;
        b.drain_events();
        const double health_before = b.health;
        Access::boss_attack(b, boss);
        const std::vector<BattleEvent> events = b.drain_events();
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events[0].type, BattleEventType::boss_attack) << c.name;
        EXPECT_EQ(events[0].module, c.kind) << c.name;
        EXPECT_EQ(events[0].ability, CampaignCatalog::ability(c.kind)) << c.name;
        // This relies on the order of the roster: from the discharger on, the event carries the
        // number of the attack, and the kinds before it carry 1.
        EXPECT_EQ(events[0].value, c.kind >= R::DISCHARGER ? c.attacks : 1.0) << c.name;
        EXPECT_NEAR(health_before - b.health, c.hit * 0.32, 1e-9) << c.name;
        EXPECT_NEAR(b.enemies._enemy_cooldowns[s], c.cooldown, 1e-6) << c.name;

        // The boss is row 0 and the escort row 1, so summons begin at row 2 in the order in which
        // they were made.
        ASSERT_EQ(b.enemies.size(), 2 + static_cast<int>(c.summons.size())) << c.name;
        // Read after the attack, because some bosses move during it.
        const Vec2 at = offset(b, boss);
        for (size_t k = 0; k < c.summons.size(); ++k) {
            const size_t n = 2 + k;
            EXPECT_EQ(b.enemies.enemy_kinds[n], c.summons[k].kind) << c.name << " summon " << k;
            EXPECT_EQ(b.enemies._enemy_quota[n], 0) << c.name << " summon " << k;
            const Vec2 o = offset(b, static_cast<int>(n));
            EXPECT_NEAR(o.x, at.x + c.summons[k].dx, 1e-3) << c.name << " summon " << k;
            EXPECT_NEAR(o.y, at.y + c.summons[k].dy, 1e-3) << c.name << " summon " << k;
        }

        const Vec2 escort_at = offset(b, escort);
        const float escort_hp = b.enemies.enemy_hp[static_cast<size_t>(escort)];
        if (c.kind == R::TELEPORTER) {
            // From straight above the centre, a quarter turn and a little more.
            const double t = -PI / 2 + 0.55 * PI;
            EXPECT_NEAR(at.x, 145 * std::cos(t), 1e-3) << c.name;
            EXPECT_NEAR(at.y, 145 * std::sin(t), 1e-3) << c.name;
            const auto shift = events_of(events, BattleEventType::prism_shift);
            ASSERT_EQ(shift.size(), 1u) << c.name;
            EXPECT_EQ(shift[0].value, 145.0) << c.name;
            EXPECT_EQ(shift[0].from, b.center) << c.name;
        } else if (c.kind == R::SHEPHERD || (c.kind == R::CONDUCTOR && c.attacks == 2)) {
            const double pull = c.kind == R::SHEPHERD ? 45 : 60;
            EXPECT_NEAR(escort_at.x, 200 - pull, 1e-3) << c.name;
            EXPECT_NEAR(at.y, -150, 1e-3) << c.name << ": the boss stays";
            const auto rally = events_of(events, BattleEventType::enemy_rally);
            ASSERT_EQ(rally.size(), 1u) << c.name;
            // The rally event names the shepherd even when the conductor calls it.
            EXPECT_EQ(rally[0].module, R::SHEPHERD) << c.name;
            EXPECT_EQ(rally[0].value, pull) << c.name;
            // A rally also takes 0.8 s off the cooldown: 100 becomes 99.2.
            EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(escort)], 99.2f, 1e-4)
                << c.name;
        } else if (c.kind == R::REGENERATOR) {
            EXPECT_NEAR(escort_hp, 68, 1e-4) << c.name;
            EXPECT_NEAR(b.enemies.enemy_hp[s], 100 + 0.02 * 380, 1e-4) << c.name;
            const auto heals = events_of(events, BattleEventType::enemy_heal);
            ASSERT_EQ(heals.size(), 2u) << c.name;
            EXPECT_NEAR(heals[0].value, 7.6, 1e-4) << c.name << ": itself first, in table order";
            EXPECT_NEAR(heals[1].value, 18, 1e-4) << c.name;
        } else if (c.kind == R::RAMMER) {
            // The ram goes to 70 px and the next attack back out to 170, both along the line on
            // which the boss already stood.
            const double distance = c.attacks == 1 ? 70 : 170;
            EXPECT_NEAR(at.x, 0, 1e-3) << c.name;
            EXPECT_NEAR(at.y, -distance, 1e-3) << c.name;
            const auto ram = events_of(events, BattleEventType::boss_ram);
            ASSERT_EQ(ram.size(), 1u) << c.name;
            EXPECT_EQ(ram[0].value, distance) << c.name;
        } else if (c.kind == R::JAMMER) {
            EXPECT_EQ(b.shield_charge, 0.0) << c.name;
            const auto drain = events_of(events, BattleEventType::shield_drain);
            ASSERT_EQ(drain.size(), 1u) << c.name;
            EXPECT_EQ(drain[0].value, 13.0) << c.name;
        } else {
            EXPECT_NEAR(escort_at.x, 200, 1e-3) << c.name << ": nothing pulls the escort";
            EXPECT_EQ(escort_hp, 50.0f) << c.name;
            EXPECT_EQ(b.shield_charge, 13.0) << c.name;
        }
    }
}

TEST(BattleBosses, RallyNeverPullsInsideMeleeReach) {
    BattleSimulation b;
    quiet(b);
    // A pull of 45 would bring the shooter from 60 to 15 and the grunt from 70 to 25. They are
    // held at 41 and 40 instead. The 0.8 s off the cooldown stops at 0 for the shooter, while the
    // grunt keeps 1.2 of its 2 s.
    const int shooter = place(b, R::SHOOTER, 0, 60, 0.5f);
    const int grunt = place(b, R::GRUNT, 70, 0, 2.0f);
    // A boss in the table is not pulled; it stays at 200 with a rally going on around it.
    const int boss = place(b, R::WARDEN, -200, 0);
    Access::rally(b, 45);
    EXPECT_NEAR(distance_to_centre(b, shooter), 41, 1e-3);
    EXPECT_NEAR(distance_to_centre(b, grunt), 40, 1e-3);
    EXPECT_NEAR(distance_to_centre(b, boss), 200, 1e-3);
    EXPECT_EQ(b.enemies._enemy_cooldowns[static_cast<size_t>(shooter)], 0.0f);
    EXPECT_NEAR(b.enemies._enemy_cooldowns[static_cast<size_t>(grunt)], 1.2f, 1e-6);
}

TEST(BattleBosses, SummonsWithoutRoomAreSkippedButTheAttackLands) {
    BattleSimulation b;
    quiet_stage(b);
    // The stage still has 20 entries to come, so summons stop at 200.
    Access::wave_spawn_index(b) = b.wave_total - 20;
    const int boss = place(b, R::CONDUCTOR, 0, -150);
    while (b.enemies.size() < 198) place(b, R::GRUNT, 100, 100);
    // The boss and 197 grunts make 198 rows, so two of the conductor's four summons fit. They are
    // the first two in its order, the dasher and the ironclad.
    Access::boss_attack(b, boss);
    EXPECT_EQ(b.enemies.size(), 200);
    EXPECT_EQ(b.enemies.enemy_kinds[198], R::DASHER);
    EXPECT_EQ(b.enemies.enemy_kinds[199], R::IRONCLAD);
    EXPECT_EQ(events_of(b.drain_events(), BattleEventType::boss_attack).size(), 1u);
}

TEST(BattleMovement, BodiesOnTheCentreStillGetADirection) {
    struct Case {
        const char* name;
        int kind;
        bool boss_attack;
        double dx, dy;  // expected offset from the centre afterwards
    };
    const Case cases[] = {
        {"grunt", R::GRUNT, false, 0, 0},
        {"weaver", R::WEAVER, false, 0, 0},
        {"rammer rams to the right", R::RAMMER, true, 70, 0},
        {"teleporter jumps from angle 0", R::TELEPORTER, true, 145 * std::cos(0.55 * PI),
         145 * std::sin(0.55 * PI)},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        quiet_stage(b);
        // With a cooldown of 0 the walkers also attack from the centre, so the check on health
        // covers a hit without a direction.
        const int i = place(b, c.kind, 0, 0, 0.0f);
        if (c.boss_attack) {
            Access::boss_attack(b, i);
        } else {
            Access::move_enemies(b, 0.1, 1.0);
        }
        EXPECT_NEAR(offset(b, i).x, c.dx, 1e-3) << c.name;
        EXPECT_NEAR(offset(b, i).y, c.dy, 1e-3) << c.name;
        EXPECT_TRUE(std::isfinite(b.health)) << c.name;
    }

    // A follower on its leader, both on the centre, steps out to the right.
    BattleSimulation b;
    quiet(b);
    const int leader = place(b, R::GRUNT, 0, 0);
    const int follower = place(b, R::GRUNT, 0, 0);
    // The link to the leader is enough here: neither a group nor a place is set, and the leader
    // has no recorded path. The gap is again 10 + 10 + 6.
    b.enemies.enemy_leader_ids[static_cast<size_t>(follower)] =
        b.enemies.enemy_ids[static_cast<size_t>(leader)];
    EXPECT_TRUE(Access::move_chain_follower(b, follower, 10.0));
    EXPECT_NEAR(offset(b, follower).x, 26, 1e-3);
    EXPECT_NEAR(offset(b, follower).y, 0, 1e-3);

    // A row whose head stands on the centre queues its next member to the right.
    BattleSimulation row;
    quiet(row);
    Access::wave_queue(row) = {R::ARMORED_CHAIN, R::ARMORED_CHAIN};
    Access::wave_chain_ids(row) = {4, 4};
    Access::wave_chain_orders(row) = {0, 1};
    Access::spawn_wave_entry(row, 0);
    // The head is moved between the two spawns, because the second member is placed by where the
    // member ahead stands at that moment.
    row.enemies.enemy_positions[0] = {static_cast<float>(row.center.x),
                                      static_cast<float>(row.center.y)};
    Access::spawn_wave_entry(row, 1);
    EXPECT_NEAR(offset(row, 1).x, 18 + 18 + 6, 1e-3);
    EXPECT_NEAR(offset(row, 1).y, 0, 1e-3);

    // A spawn point that is not a number is refused.
    EXPECT_EQ(Access::spawn_enemy(row, R::GRUNT, true, Vec2{std::nan(""), 0.0}), -1);
    EXPECT_EQ(Access::spawn_enemy(row, R::GRUNT, true, Vec2{0.0, 0.0}, std::nan("")), -1);
}

TEST(BattleAttacks, AnAttackerOnTheCentreMeetsTheShield) {
    BattleSimulation b;
    quiet_stage(b);
    b.module_levels[WeaponCatalog::SHIELD] = 1;
    ASSERT_TRUE(b.equip_module(WeaponCatalog::SHIELD, 0));
    b.shield_charge = 20;
    // The attacker has no direction of its own, so the one it is given must fall within the
    // shield's arc. The figures are those of a normal block: 7 of 10 taken from the charge, 3 from
    // health.
    const int i = place(b, R::GRUNT, 0, 0);
    Access::hurt_core(b, i, 31.25);
    EXPECT_NEAR(b.shield_charge, 13, 1e-9);
    EXPECT_NEAR(b.health, 217, 1e-9);
}

// Every real column and the core's health are finite numbers.
void expect_all_finite(const BattleSimulation& b, const std::string& name) {
    ASSERT_TRUE(std::isfinite(b.health)) << name;
    for (int i = 0; i < b.enemies.size(); ++i) {
        const size_t s = static_cast<size_t>(i);
        const float values[] = {b.enemies.enemy_positions[s].x, b.enemies.enemy_positions[s].y,
                                b.enemies.enemy_hp[s],          b.enemies.enemy_max_hp[s],
                                b.enemies.enemy_radii[s],       b.enemies.enemy_phase[s],
                                b.enemies.enemy_stun[s],        b.enemies._enemy_speeds[s],
                                b.enemies._enemy_cooldowns[s]};
        for (float v : values) ASSERT_TRUE(std::isfinite(v)) << name << " enemy " << i;
    }
}

TEST(BattleInvariants, LongRandomisedRunsKeepTheTableWhole) {
    for (int64_t seed = 1; seed <= 6; ++seed) {
        const std::string name = "seed " + std::to_string(seed);
        BattleSimulation b;
        b.reset(seed);
        // Seeds 3 and 6 play campaign stages 6 and 9; the other four play endless from waves 8, 9,
        // 11 and 12.
        if (seed % 3 == 0) {
            ASSERT_TRUE(b.configure_campaign(static_cast<int>(seed) + 3));
        } else {
            // Late enough for pairs, rows and bosses.
            Access::clear_enemies(b);
            b.wave = 7 + seed;
            Access::begin_wave(b);
        }
        b.health = b.max_health = 1e7;
        // The test's choices come from a stream of its own, so drawing a death uses up none of the
        // battle's random numbers.
        RandomStream chance(seed * 7919);
        // On even seeds the core only scratches them, so the table fills up.
        const bool tough = seed % 2 == 0;
        int64_t most = 0;
        // 2400 steps of a thirtieth make 80 s of battle for each seed.
        for (int k = 0; k < 2400; ++k) {
            b.step(STEP);
            b.drain_events();
            // Deaths as damage would deal them, anywhere in the table: now and
            // then while the wave spawns, in a rush once it has spawned.
            const bool spawned =
                Access::wave_spawn_index(b) >= static_cast<int64_t>(Access::wave_queue(b).size());
            const int deaths = spawned ? 5 : (chance.randf() < (tough ? 0.04 : 0.1) ? 1 : 0);
            for (int d = 0; d < deaths && !b.enemies.empty(); ++d) {
                // Any row may go, head, middle or tail, and the size is read again for every death
                // because the one before shrank the table. The upper bound is included, hence the
                // minus one.
                Access::kill(b, static_cast<int>(chance.randi_range(0, b.enemies.size() - 1)));
            }
            if (k % 97 == 0 && !b.enemies.empty()) {
                b.enemies.enemy_stun[0] = 0.5f;
            }
            // Health is filled up again after every step, so damage from the core does not add up.
            // On these seeds enemies leave almost only through the deaths dealt above.
            for (int i = 0; tough && i < b.enemies.size(); ++i) {
                b.enemies.enemy_hp[static_cast<size_t>(i)] = 1e9f;
            }
            most = std::max<int64_t>(most, b.enemies.size());
            ASSERT_LE(b.enemies.size(), BattleSimulation::MAX_ENEMIES) << name;
            expect_table_consistent(b, name + " step " + std::to_string(k));
            expect_all_finite(b, name + " step " + std::to_string(k));
            // A fatal assertion inside a helper ends that helper only. Without this check the loop
            // would go on over a table already known to be broken and repeat the failure at each
            // step.
            if (HasFatalFailure()) return;
        }
        if (tough) {
            EXPECT_GT(most, 100) << name << ": the table filled up";
        }
        if (seed % 3 != 0) {
            // Proves that the run got past its first wave, so that the checks also covered the
            // change from one wave to the next.
            EXPECT_GT(b.wave, 7 + seed) << name << ": waves were settled";
        }
    }
}

TEST(BattleInvariants, TheCoreAloneFallsTheSameWayForTheSameSeed) {
    // Plays until the core falls or 20000 steps, about 667 s, have passed. The end is checked with
    // an expectation, since a fatal assertion cannot be used in a function that returns a value.
    const auto run = [](int64_t seed) {
        BattleSimulation b;
        b.reset(seed);
        std::vector<Dict> log;
        for (int k = 0; k < 20000 && !b.game_over; ++k) {
            b.step(STEP);
            // Events are kept in the order they were logged, so two logs are equal only if the
            // same things happened in the same order.
            for (const BattleEvent& e : b.drain_events()) log.push_back(e.to_dict());
        }
        EXPECT_TRUE(b.game_over) << "seed " << seed;
        return log;
    };
    const std::vector<Dict> a = run(1841);
    const std::vector<Dict> again = run(1841);
    const std::vector<Dict> other = run(1842);
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == again);
    // A different seed must give a different battle; without this, a simulation that ignored its
    // seed would pass the check above.
    EXPECT_FALSE(a == other);
}

}  // namespace
}  // namespace zivolo
