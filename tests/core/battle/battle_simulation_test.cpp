/*
 * Drives a BattleSimulation directly to check its rhythm clock, ring rotation, event queue, weapon
 * slots, run set-up and reset. A typical test builds a battle, sets public fields or reaches
 * internal state through Access, makes a few calls and compares the outcome with numbers worked
 * out by hand. Many tests share two ideas: a rhythm clock, which resume_on_beat places and step
 * advances, and counters that remember the last beat and quarter beat that ran. Refusals get as
 * much attention as successes, since bad input has to leave the battle as it was. Campaign set-up
 * and permanent bonuses have to come before the first step.
 */
#include "core/battle/battle_simulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/catalog/research_catalog.hpp"
#include "support/battle_simulation_access.hpp"

namespace zivolo {
namespace {

using Access = BattleSimulationTestAccess;
// Beat length in seconds. Clock times are written as multiples of it, but fixed offsets such as
// 0.2 or 0.6 s also rely on a beat of about 0.63 s (3.2 s is beat 5.07), so a different tempo
// would move those cases into other parts of the beat.
constexpr double B = BattleSimulation::BEAT_INTERVAL;
constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double NAN_TIME = std::numeric_limits<double>::quiet_NaN();
constexpr double INF_TIME = std::numeric_limits<double>::infinity();

// The ring's auto-rotation shows the motion time a step gained.
double ring_turn_over(BattleSimulation& battle, double start, double step, int steps) {
    // The start angle is read after the resume and before the first step, so the difference covers
    // the steps alone.
    battle.resume_on_beat(start);
    const double a0 = battle.ring_angle;
    for (int i = 0; i < steps; ++i) battle.step(step);
    double turned = battle.ring_angle - a0;
    // The ring angle wraps at a full turn, so a negative difference means it passed zero. One
    // correction is enough as long as the steps turn the ring by less than a full circle.
    if (turned < 0.0) turned += TAU;
    // Dividing the angle by the turn speed gives back seconds of motion, which lets the cases
    // state times instead of angles.
    return turned / BattleSimulation::RING_TURN_SPEED;
}

// Motion runs 2.5 times as fast as the clock during the first 0.4 of a beat and stands still for
// the rest. Since 0.4 * 2.5 is 1, a whole beat still yields exactly one beat of motion and the
// average speed is unchanged.
TEST(BattleMotionTime, StepsAdvanceMotionOnlyInTheFirstPartOfEachBeat) {
    struct Case {
        const char* name;
        double start;  // rhythm clock before the first step
        double step;
        int steps;
        double motion;
    };
    // With a beat near 0.63 s the moving part ends about 0.253 s in. A 0.1 s step from 0.2
    // therefore moves for 0.053 s and gains about 0.13 s. From 0.6 the step crosses into the next
    // beat, and the 0.068 s after the boundary count. The whole beat is cut into 19 steps because
    // one step may not exceed 0.1 s.
    const Case cases[] = {
        {"beat phase 0 to 0.1 s", 10 * B, 0.1, 1, 0.25},
        {"wholly in the still part", 10 * B + 0.3, 0.1, 1, 0.0},
        {"across the end of the moving part", 10 * B + 0.2, 0.1, 1, (0.4 * B - 0.2) * 2.5},
        {"one whole beat", 10 * B, B / 19.0, 19, B},
        {"across a beat boundary", 10 * B + 0.6, 0.1, 1, (10 * B + 0.7 - 11 * B) * 2.5},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        EXPECT_NEAR(ring_turn_over(battle, c.start, c.step, c.steps), c.motion, 1e-9) << c.name;
    }
}

// A long frame is cut to 0.1 s, so a delta of 0.5 advances elapsed by 0.1 and the remaining 0.4 s
// is dropped, not caught up later. Zero, negative and non-finite deltas leave elapsed at exactly
// zero.
TEST(BattleStep, ClampsTheStepAndRefusesInvalidDeltas) {
    BattleSimulation battle;
    battle.step(0.5);
    EXPECT_DOUBLE_EQ(battle.elapsed, 0.1);

    const double refused[] = {0.0, -0.01, NAN_TIME, INF_TIME, -INF_TIME};
    for (double delta : refused) {
        BattleSimulation b;
        b.step(delta);
        EXPECT_EQ(b.elapsed, 0.0) << "delta " << delta;
    }
}

// Both end states stop the clock itself, so a caller may keep calling step after the run has ended
// without elapsed moving on.
TEST(BattleStep, DoesNothingOnceOverOrWon) {
    BattleSimulation over;
    over.game_over = true;
    over.step(1.0 / 30.0);
    EXPECT_EQ(over.elapsed, 0.0);

    BattleSimulation won;
    won.campaign_complete = true;
    won.step(1.0 / 30.0);
    EXPECT_EQ(won.elapsed, 0.0);
}

// A timer with less time left than the step ends at exactly zero: 0.05 minus 0.1 gives 0, not
// -0.05, and the mark time of 0.02 does the same. The third timer has enough left and loses the
// full 0.1.
TEST(BattleStep, CountsDownComboTimersNotBelowZero) {
    BattleSimulation battle;
    Access::combo_timers(battle)[4] = 0.05f;
    Access::combo_timers(battle)[7] = 1.0f;
    Access::combo_mark_time(battle) = 0.02;
    battle.step(0.1);
    EXPECT_EQ(Access::combo_timers(battle)[4], 0.0f);
    EXPECT_NEAR(Access::combo_timers(battle)[7], 0.9f, 1e-6);
    EXPECT_EQ(Access::combo_mark_time(battle), 0.0);
}

// A refused resume keeps the offset at zero, and a refused release keeps the aim active, so an
// absurd time cannot end the player's aim as a side effect.
TEST(BattleClock, RefusesTimesThatOverflowTheBeatCounters) {
    // Finite but far beyond any music time: the beat index would not fit.
    const double huge[] = {1e300, 1e30, BattleSimulation::MAX_CLOCK_SECONDS * 2};
    for (double t : huge) {
        BattleSimulation battle;
        battle.resume_on_beat(t);
        EXPECT_EQ(battle.rhythm_offset, 0.0) << "resume at " << t;

        battle.set_manual_angle(1.0);
        battle.release_manual_aim(t);
        EXPECT_TRUE(battle.is_manual_aim_active()) << "release at " << t;
    }

    // A start just under the limit is not enough: the step would carry the clock 0.05 s past it,
    // so the step is refused as a whole and elapsed stays at zero.
    BattleSimulation near_limit;
    near_limit.resume_on_beat(BattleSimulation::MAX_CLOCK_SECONDS - 0.05);
    near_limit.step(0.1);
    EXPECT_EQ(near_limit.elapsed, 0.0);
}

// The battle takes one step first, so the refusal is checked on a running clock. Neither the
// offset nor the attack beat counter may change, because a half-applied resume would leave the two
// disagreeing.
TEST(BattleClock, RefusesNegativeAndNonFiniteResumes) {
    const double refused[] = {-0.5, NAN_TIME, INF_TIME};
    for (double t : refused) {
        BattleSimulation battle;
        battle.step(0.1);
        battle.resume_on_beat(t);
        EXPECT_EQ(battle.rhythm_offset, 0.0) << "resume at " << t;
        EXPECT_EQ(Access::last_attack_beat(battle), 0) << "resume at " << t;
    }
}

// Phase is the fraction of the current beat, from 0 up to but not including 1. For a clock at
// -0.25 beats a plain remainder would give -0.25; the phase has to wrap to 0.75.
TEST(BattleClock, BeatPhaseIsNeverNegative) {
    BattleSimulation battle;
    battle.resume_on_beat(3 * B + 0.25 * B);
    EXPECT_NEAR(battle.beat_phase(), 0.25, 1e-9);
    battle.rhythm_offset = -0.25 * B;  // a clock just before zero
    EXPECT_NEAR(battle.beat_phase(), 0.75, 1e-9);
}

// Resuming exactly on a beat marks the beat before it as the last one done. For beat 10 the
// counters become 9 and 39 (10 * 4 - 1), so the next step sees beat 10 and quarter 40 as new and
// runs them. Setting them to 10 and 40 would skip that beat's actions.
TEST(BattleResume, OnABeatTheNextStepRunsThatBeat) {
    BattleSimulation battle;
    battle.step(0.1);
    battle.resume_on_beat(10 * B);
    // The battle has already run for 0.1 s, so this also shows that the resume time is the new
    // clock reading and is not added to the elapsed time.
    EXPECT_NEAR(battle.rhythm_time(), 10 * B, 1e-12);
    EXPECT_EQ(Access::last_attack_beat(battle), 9);
    EXPECT_EQ(Access::last_core_subdivision(battle), 39);

    battle.step(1.0 / 30.0);
    EXPECT_EQ(Access::last_attack_beat(battle), 10);       // beat 10's actions ran
    EXPECT_EQ(Access::last_core_subdivision(battle), 40);  // its first quarter fired
}

// A resume in mid-beat counts the beat and quarter it lands in as done, so nothing fires late. A
// quarter lasts about 0.158 s, so 0.2 s into beat 10 lies in quarter 40 + 1 = 41. The step after
// it reaches 0.233 s, which is still before quarter 42 at 0.316 s.
TEST(BattleResume, InsideABeatWaitsForTheNextQuarterAndBeat) {
    BattleSimulation battle;
    battle.resume_on_beat(10 * B + 0.2);
    EXPECT_EQ(Access::last_attack_beat(battle), 10);
    EXPECT_EQ(Access::last_core_subdivision(battle), 41);

    battle.step(1.0 / 30.0);  // still inside quarter 41
    EXPECT_EQ(Access::last_attack_beat(battle), 10);
    EXPECT_EQ(Access::last_core_subdivision(battle), 41);

    while (battle.rhythm_time() < 11 * B) battle.step(1.0 / 30.0);
    EXPECT_EQ(Access::last_attack_beat(battle), 11);
    EXPECT_EQ(Access::last_core_subdivision(battle), 44);
}

// A release books the ring's restart as a beat number. When the clock is then moved, that number
// belongs to the old time: left at 41, the ring would stand still for about 31 beats after a
// resume at beat 10. The booking moves to the resume beat itself when exactly on it, otherwise to
// the following beat.
TEST(BattleResume, MovesAPendingRotationResumeToTheResumeBeat) {
    struct Case {
        const char* name;
        double p;
        int64_t expected;
    };
    const Case cases[] = {{"on beat 10", 10 * B, 10}, {"inside beat 10", 10 * B + 0.2, 11}};
    for (const Case& c : cases) {
        BattleSimulation battle;
        battle.set_manual_angle(1.0);
        battle.release_manual_aim(40 * B + 0.1);
        ASSERT_EQ(Access::rotation_resume_beat(battle), 41) << c.name;
        battle.resume_on_beat(c.p);
        EXPECT_EQ(Access::rotation_resume_beat(battle), c.expected) << c.name;
    }
    // With no restart pending the value stays at -1; a resume must not book one by itself.
    BattleSimulation none;
    none.resume_on_beat(10 * B);
    EXPECT_EQ(Access::rotation_resume_beat(none), -1);
}

// Beat 30 lies ahead of the new clock at beat 12. If the old counters stayed, beats 13 to 30 would
// look already tapped. The last tapped beat drops to 12, and the streak and last hit beat are
// cleared with it.
TEST(BattleResume, AnEarlierClockForgetsTapsCountedAhead) {
    BattleSimulation battle;
    Access::rhythm_pulse_last_beat(battle) = 30;
    Access::rhythm_pulse_last_hit_beat(battle) = 30;
    battle.pulse_streak = 4;
    battle.resume_on_beat(12 * B);
    EXPECT_EQ(Access::rhythm_pulse_last_beat(battle), 12);
    EXPECT_EQ(battle.pulse_streak, 0);
    EXPECT_EQ(Access::rhythm_pulse_last_hit_beat(battle), -1);
}

// The release comes at beat 5.07, so the restart is booked for beat 6. Until then the ring must
// hold the aimed angle exactly, even through steps that fall in the moving part of beat 5.
TEST(BattleRing, ReleasedAimRestartsExactlyOnTheNextBeat) {
    BattleSimulation battle;
    battle.resume_on_beat(3.2);
    battle.set_manual_angle(1.0);
    battle.release_manual_aim(3.2);  // beat 5.07
    EXPECT_FALSE(battle.is_manual_aim_active());
    ASSERT_EQ(Access::rotation_resume_beat(battle), 6);

    const double boundary = 6 * B;
    double before = battle.rhythm_time();
    // Looks one step ahead and stops short of the boundary, so the single step after the loop is
    // the one that crosses it.
    while (battle.rhythm_time() + 1.0 / 30.0 < boundary) {
        battle.step(1.0 / 30.0);
        EXPECT_DOUBLE_EQ(battle.ring_angle, 1.0) << "at clock " << battle.rhythm_time();
        before = battle.rhythm_time();
    }
    battle.step(1.0 / 30.0);  // crosses the boundary
    const double clock = battle.rhythm_time();
    // These two guard the set-up: the expected angle below is valid only if that step began before
    // the boundary and ended after it.
    ASSERT_LT(before, boundary);
    ASSERT_GT(clock, boundary);
    // Only the time past the boundary turns the ring: turn speed 0.32, clock time since beat 6,
    // and the factor 2.5 of the moving part. Counting the whole step would turn it too far.
    EXPECT_NEAR(battle.ring_angle, 1.0 + 0.32 * (clock - boundary) * 2.5, 1e-9);
    EXPECT_EQ(Access::rotation_resume_beat(battle), -1);
}

// An aim that is not released ends by itself. After 89 steps of 1/30 s the clock is at 2.97 s and
// the aim still holds; 40 further steps reach 4.3 s, more than two beats later, which leaves room
// for the ring to restart and turn.
TEST(BattleRing, AnUnreleasedAimRunsOutAfterThreeSeconds) {
    BattleSimulation battle;
    battle.set_manual_angle(2.0);
    for (int i = 0; i < 89; ++i) battle.step(1.0 / 30.0);
    EXPECT_TRUE(battle.is_manual_aim_active());
    EXPECT_DOUBLE_EQ(battle.ring_angle, 2.0);
    for (int i = 0; i < 40; ++i) battle.step(1.0 / 30.0);
    EXPECT_FALSE(battle.is_manual_aim_active());
    EXPECT_GT(battle.ring_angle, 2.0);
    EXPECT_EQ(Access::rotation_resume_beat(battle), -1);
}

TEST(BattleRing, ManualAngleWrapsAndIsRefusedWhenInvalid) {
    struct Case {
        const char* name;
        double angle;
        double expected;
    };
    const Case cases[] = {
        {"inside the circle", 1.5, 1.5},
        {"negative", -0.5, TAU - 0.5},
        {"beyond a turn", 7.0, 7.0 - TAU},
        {"a full turn", TAU, 0.0},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        battle.set_manual_angle(c.angle);
        EXPECT_NEAR(battle.ring_angle, c.expected, 1e-12) << c.name;
        EXPECT_GE(battle.ring_angle, 0.0) << c.name;
        EXPECT_LT(battle.ring_angle, TAU) << c.name;
        EXPECT_TRUE(battle.is_manual_aim_active()) << c.name;
    }

    BattleSimulation nan_angle;
    nan_angle.set_manual_angle(NAN_TIME);
    EXPECT_FALSE(nan_angle.is_manual_aim_active());

    BattleSimulation over;
    over.game_over = true;
    over.set_manual_angle(1.0);
    EXPECT_FALSE(over.is_manual_aim_active());
    EXPECT_EQ(over.ring_angle, 0.0);
}

// Without this rule a stray release would book a restart beat for a ring that is not being held.
TEST(BattleRing, ReleaseIsIgnoredWithoutAnAim) {
    BattleSimulation battle;
    battle.release_manual_aim(3.2);
    EXPECT_EQ(Access::rotation_resume_beat(battle), -1);
}

// The booked restart has to go when the player aims again, or the ring would start turning under
// the new aim at the next beat.
TEST(BattleRing, RenewingTheAimCancelsAPendingResume) {
    BattleSimulation battle;
    battle.set_manual_angle(1.0);
    battle.release_manual_aim(3.2);
    battle.set_manual_angle(1.2);
    EXPECT_EQ(Access::rotation_resume_beat(battle), -1);
    EXPECT_TRUE(battle.is_manual_aim_active());
}

// Builds a hit with the keys the queue may inspect. The module number and the boss flag are what
// the cases vary; the other values are fixed so that events can be compared.
BattleEvent hit_event(int module, bool boss) {
    return BattleEvent::make(BattleEventType::hit, {1, 2}, {1, 2}, module, 5.0)
        .with(EventKey::enemy_id, 7)
        .with(EventKey::critical, false)
        .with(EventKey::boss, boss);
}

// When the queue is full, an event either pushes out the oldest entry or is dropped, depending on
// its type. Waves, completed waves and the campaign victory push in. A hit does so only if it
// comes from module 12 and is marked as on a boss; a missing boss key counts as no boss.
TEST(BattleEvents, AFullQueueDropsAllButTheEvictingTypes) {
    struct Case {
        const char* name;
        BattleEvent event;
        bool appended;
    };
    const Vec2 c = {270, 452};
    const Case cases[] = {
        {"weapon hit", hit_event(0, false), false},
        {"weapon hit on a boss", hit_event(0, true), false},
        {"pulse hit on an ordinary enemy", hit_event(12, false), false},
        {"pulse hit on a boss", hit_event(12, true), true},
        {"pulse hit without the boss key", BattleEvent::make(BattleEventType::hit, c, c, 12, 1),
         false},
        {"wave", BattleEvent::make(BattleEventType::wave, c, c, -1, 2), true},
        {"wave complete", BattleEvent::make(BattleEventType::wave_complete, c, c, -1, 2), true},
        {"campaign victory", BattleEvent::make(BattleEventType::campaign_victory, c, c, -1, 3),
         true},
        {"draft", BattleEvent::make(BattleEventType::draft, c, c, -1, 1), false},
        {"burst", BattleEvent::make(BattleEventType::burst, c, c, 0, 18), false},
    };
    for (const Case& k : cases) {
        BattleSimulation battle;
        // Starts from an empty queue, so that the loop fills it exactly and each shot's value
        // equals its place, 0 to 319. The value at the front then tells whether the oldest event
        // was pushed out.
        battle.drain_events();
        for (int i = 0; i < BattleSimulation::MAX_EVENTS; ++i) {
            ASSERT_TRUE(Access::emit(battle, BattleEvent::make(BattleEventType::shot, c, c, 0, i)));
        }
        EXPECT_EQ(Access::emit(battle, k.event), k.appended) << k.name;
        const auto& queue = Access::events(battle);
        ASSERT_EQ(queue.size(), 320u) << k.name;
        if (k.appended) {
            EXPECT_EQ(queue[0].value, 1.0) << k.name << ": the oldest event goes";
            EXPECT_EQ(queue.back(), k.event) << k.name;
        } else {
            EXPECT_EQ(queue[0].value, 0.0) << k.name << ": the queue stays as it was";
            EXPECT_EQ(queue.back().value, 319.0) << k.name;
        }
    }
}

// The receiving vector already holds three events, while two are queued. A size of two afterwards
// shows that draining replaces the old content and does not append to it.
TEST(BattleEvents, DrainHandsOverInOrderAndEmpties) {
    BattleSimulation battle;
    battle.drain_events();
    const Vec2 c = battle.center;
    Access::emit(battle, BattleEvent::make(BattleEventType::draft, c, c, -1, 1));
    Access::emit(battle, hit_event(3, false));
    std::vector<BattleEvent> out = {hit_event(1, false), hit_event(1, false), hit_event(1, false)};
    battle.drain_events(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, BattleEventType::draft);
    EXPECT_EQ(out[1].type, BattleEventType::hit);
    EXPECT_TRUE(battle.drain_events().empty());
}

// Moving an equipped weapon onto another swaps the two, so both stay in use. A weapon from storage
// has no slot to give in return, so the displaced one leaves the ring but keeps its level. A
// refused call must not touch the slots.
TEST(BattleSlots, EquipSwapsAndStores) {
    struct Case {
        const char* name;
        int module;
        int slot;
        bool result;
        std::array<int32_t, 6> slots;  // after the call
    };
    // Start: cannon in slot 2, laser in slot 4; cannon, laser and sonic owned.
    const Case cases[] = {
        {"into its own slot", 0, 2, true, {-1, -1, 0, -1, 1, -1}},
        {"from slot 2 to empty slot 5", 0, 5, true, {-1, -1, -1, -1, 1, 0}},
        {"from slot 2 onto the laser", 0, 4, true, {-1, -1, 1, -1, 0, -1}},
        {"stored weapon into an empty slot", 10, 0, true, {10, -1, 0, -1, 1, -1}},
        {"stored weapon onto the laser", 10, 4, true, {-1, -1, 0, -1, 10, -1}},
        {"weapon not owned", 7, 0, false, {-1, -1, 0, -1, 1, -1}},
        {"slot 6", 10, 6, false, {-1, -1, 0, -1, 1, -1}},
        {"slot -1", 10, -1, false, {-1, -1, 0, -1, 1, -1}},
        {"module 12", 12, 0, false, {-1, -1, 0, -1, 1, -1}},
        {"module -1", -1, 0, false, {-1, -1, 0, -1, 1, -1}},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        // A level above zero means owned. Module 7 is left at its starting level, which is why
        // equipping it fails although its number is valid.
        battle.module_levels[0] = 2;
        battle.module_levels[1] = 1;
        battle.module_levels[10] = 3;
        battle.module_slots = {-1, -1, 0, -1, 1, -1};
        EXPECT_EQ(battle.equip_module(c.module, c.slot), c.result) << c.name;
        EXPECT_EQ(battle.module_slots, c.slots) << c.name;
        EXPECT_EQ(battle.module_levels[1], 1) << c.name << ": a displaced weapon stays owned";
    }
}

// Unequipping takes a slot number, not a module, and fails on an empty slot or one beyond 5.
// Swapping a slot with itself also reports false, but swapping with an empty slot moves the
// weapon. Ownership survives unequipping.
TEST(BattleSlots, UnequipAndSwapRefusals) {
    BattleSimulation battle;
    battle.module_levels[0] = 1;
    battle.module_slots = {0, -1, -1, -1, -1, -1};
    EXPECT_FALSE(battle.unequip_module(1));
    EXPECT_FALSE(battle.unequip_module(6));
    EXPECT_FALSE(battle.swap_slots(2, 2));
    EXPECT_FALSE(battle.swap_slots(0, 6));
    EXPECT_TRUE(battle.swap_slots(0, 3));
    EXPECT_EQ(battle.module_slots[3], 0);
    EXPECT_TRUE(battle.unequip_module(3));
    EXPECT_FALSE(battle.is_equipped(0));
    EXPECT_EQ(battle.module_levels[0], 1);

    // The layout is set anew so that the calls below have a weapon to work on, and the finished
    // run is the reason left for refusing them.
    battle.module_slots = {0, -1, -1, -1, -1, -1};
    battle.game_over = true;
    EXPECT_FALSE(battle.swap_slots(0, 1));
    EXPECT_FALSE(battle.unequip_module(0));
    EXPECT_FALSE(battle.equip_module(0, 1));
    EXPECT_EQ(battle.module_slots[0], 0);
}

// Slots sit a sixth of a turn apart on a circle of radius 54 around the centre, counted from the
// ring angle. Slot 3 is therefore half a turn on: 0.25 + pi, about 3.39.
TEST(BattleSlots, WeaponPlaceOnTheRing) {
    BattleSimulation battle;
    battle.module_levels[6] = 4;
    battle.module_slots = {-1, -1, -1, 6, -1, -1};
    battle.set_manual_angle(0.25);
    const double a = 0.25 + 3 * TAU / 6;
    EXPECT_NEAR(battle.module_forward_angle(6), a, 1e-12);
    const Vec2 p = battle.module_position(6);
    EXPECT_NEAR(p.x, battle.center.x + 54 * std::cos(a), 1e-9);
    EXPECT_NEAR(p.y, battle.center.y + 54 * std::sin(a), 1e-9);
    EXPECT_EQ(battle.field_level(), 4);

    // A weapon without a slot gets the ring angle and the arena centre as defaults. A slotted
    // weapon with level 0 is also placed at the centre, so a position alone does not show that it
    // is mounted.
    EXPECT_NEAR(battle.module_forward_angle(2), 0.25, 1e-12);  // in no slot
    EXPECT_EQ(battle.module_position(2), battle.center);
    battle.module_levels[6] = 0;  // in a slot but not owned
    EXPECT_EQ(battle.module_position(6), battle.center);
    EXPECT_EQ(battle.field_level(), 0);
}

// Entry 0 is not a weapon and is set to 1 throughout; entries 1 to open are the weapons. The value
// of open must stay within the array, so 12 is the highest for 13 entries.
void set_open_weapon_tracks(BattleSimulation& battle, int open) {
    battle.research_levels.fill(0);
    battle.research_levels[0] = 1;
    for (int i = 1; i <= open; ++i) battle.research_levels[static_cast<size_t>(i)] = 1;
}

// Campaign set-up is accepted on an untouched endless run with a stage from 1 to 10 and enough
// researched weapons. Each case breaks one condition.
TEST(BattleCampaign, RefusesAnythingButAFreshEndlessRun) {
    struct Case {
        const char* name;
        int64_t stage;
        void (*prepare)(BattleSimulation&);
    };
    const Case cases[] = {
        {"after a first step", 3, [](BattleSimulation& b) { b.step(1.0 / 30.0); }},
        {"stage 0", 0, [](BattleSimulation&) {}},
        {"stage 11", 11, [](BattleSimulation&) {}},
        {"a huge stage", int64_t{1} << 40, [](BattleSimulation&) {}},
        {"already a campaign", 3, [](BattleSimulation& b) { b.mode = BattleMode::campaign; }},
        {"after a kill", 3, [](BattleSimulation& b) { b.kills = 1; }},
        {"cards on offer", 3,
         [](BattleSimulation& b) {
             b.pending_choices = {"core:damage", "pulse:damage", "cannon:damage"};
         }},
        {"three researched weapons", 3, [](BattleSimulation& b) { set_open_weapon_tracks(b, 3); }},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        c.prepare(battle);
        // Taken after prepare, because that may itself change the mode, draw random numbers or
        // queue events. The comparison then shows the effect of the refused call alone.
        const BattleMode mode = battle.mode;
        const int64_t state = Access::rng(battle).state();
        const size_t events = Access::events(battle).size();
        EXPECT_FALSE(battle.configure_campaign(c.stage)) << c.name;
        EXPECT_EQ(battle.mode, mode) << c.name;
        EXPECT_EQ(battle.wave, 1) << c.name;
        EXPECT_EQ(battle.campaign_stage, 1) << c.name;
        EXPECT_EQ(Access::rng(battle).state(), state) << c.name;
        EXPECT_EQ(Access::events(battle).size(), events) << c.name;
    }
}

// Gives the endless run an enemy and a queued wave event first, to show that the change of mode
// discards what was there before. The four open weapons meet the campaign's minimum.
TEST(BattleCampaign, TurnsAFreshRunIntoTheStage) {
    BattleSimulation battle;
    battle.reset(1841);
    set_open_weapon_tracks(battle, 4);
    Access::add_enemy(battle, {100, 300});
    Access::emit(battle,
                 BattleEvent::make(BattleEventType::wave, battle.center, battle.center, -1, 1));
    ASSERT_TRUE(battle.configure_campaign(3, true));
    EXPECT_TRUE(battle.is_campaign());
    EXPECT_EQ(battle.wave, 3);
    EXPECT_EQ(battle.campaign_stage, 3);
    EXPECT_TRUE(battle.campaign_hard);
    // With enemies still waiting in the wave queue exactly one may stand on the field; with an
    // empty queue there must be none.
    EXPECT_EQ(battle.enemies.size(), static_cast<int>(Access::wave_queue(battle).empty() ? 0 : 1));
    // Only the stage's own start is queued; the endless wave 1 is gone.
    const auto& events = Access::events(battle);
    EXPECT_LE(events.size(), 1u);
    for (const BattleEvent& e : events) EXPECT_EQ(e.type, BattleEventType::wave);
    EXPECT_EQ(Access::rng(battle).seed(), 1841);
}

TEST(BattleCampaign, OneSeedBuildsOneStage) {
    BattleSimulation a;
    BattleSimulation b;
    a.reset(20240101);
    b.reset(20240101);
    // Draws made before the set-up must not matter: the stream restarts.
    Access::rng(a).randf();
    Access::rng(a).randi_range(0, 9);
    ASSERT_TRUE(a.configure_campaign(5));
    ASSERT_TRUE(b.configure_campaign(5));
    // Equal generators after the set-up mean that both battles also drew the same count of
    // numbers, so later waves continue alike.
    EXPECT_EQ(Access::rng(a), Access::rng(b));
    EXPECT_EQ(Access::wave_queue(a), Access::wave_queue(b));
    EXPECT_EQ(Access::wave_chain_ids(a), Access::wave_chain_ids(b));
    EXPECT_EQ(Access::wave_chain_orders(a), Access::wave_chain_orders(b));
    EXPECT_EQ(Access::wave_spawn_times(a), Access::wave_spawn_times(b));
    EXPECT_EQ(a.enemies, b.enemies);
    EXPECT_EQ(a.wave_total, b.wave_total);
}

// Health starts at 220 and gains 20 per level, so level 2 gives 260. Damage gains 0.05 per level,
// so level 4 gives 1.2. Weapon research follows the same step: 3 gives 1.15 and 20 gives 2.0,
// while the negative level counts as none.
TEST(BattleSetup, PermanentBonusesApplyOncePerRunBeforeTheFirstStep) {
    BattleSimulation battle;
    const std::array<int32_t, 3> values = {2, 4, 10};
    std::array<int32_t, 13> research{};
    research[0] = 3;
    research[5] = -2;
    research[12] = 20;
    battle.apply_permanent_upgrades(values, research);
    EXPECT_DOUBLE_EQ(battle.health, 260.0);
    EXPECT_DOUBLE_EQ(battle.max_health, 260.0);
    EXPECT_DOUBLE_EQ(Access::damage_multiplier(battle), 1.2);
    EXPECT_DOUBLE_EQ(battle.pulse_interval, 6.0);
    EXPECT_FLOAT_EQ(Access::weapon_multipliers(battle)[0], 1.15f);
    EXPECT_FLOAT_EQ(Access::weapon_multipliers(battle)[5], 1.0f);
    EXPECT_FLOAT_EQ(Access::weapon_multipliers(battle)[12], 2.0f);

    // The bonuses are added to the current state, so a repeated call has to be ignored or health
    // would rise to 300.
    battle.apply_permanent_upgrades(values, research);  // a second call
    EXPECT_DOUBLE_EQ(battle.health, 260.0);
    EXPECT_DOUBLE_EQ(Access::damage_multiplier(battle), 1.2);
}

// Exactly three values are required, and the weapon list must be empty or complete. A refused call
// leaves the applied flag unset.
TEST(BattleSetup, PermanentBonusesRefusals) {
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        std::vector<int32_t> weapons;
        bool step_first;
    };
    const Case cases[] = {
        {"after the first step", {1, 1, 1}, {}, true},
        {"two values", {1, 1}, {}, false},
        {"four values", {1, 1, 1, 1}, {}, false},
        {"twelve weapon levels", {1, 1, 1}, std::vector<int32_t>(12, 1), false},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        if (c.step_first) battle.step(1.0 / 30.0);
        battle.apply_permanent_upgrades(c.values, c.weapons);
        EXPECT_DOUBLE_EQ(battle.health, 220.0) << c.name;
        EXPECT_FALSE(Access::meta_applied(battle)) << c.name;
    }
    // Leaving out the weapon list is allowed. A negative level adds nothing, yet the call still
    // counts as the one application for this run.
    BattleSimulation no_weapons;
    const std::array<int32_t, 3> negative = {-5, 0, 0};
    no_weapons.apply_permanent_upgrades(negative);
    EXPECT_DOUBLE_EQ(no_weapons.health, 220.0);
    EXPECT_TRUE(Access::meta_applied(no_weapons));
}

// Moving the arena shifts objects by the distance between the old and new centre, so their offsets
// from it survive. Both ends of a projectile's path and of a beam must move together, or they
// would be drawn across the field.
TEST(BattleSetup, ArenaMovesEverythingWithItsCentre) {
    BattleSimulation battle;
    const Vec2 c0 = battle.center;
    const int e = Access::add_enemy(battle, {c0.x + 30, c0.y - 40});
    Projectile shell;
    shell.position = {c0.x + 5, c0.y + 6};
    shell.previous = {c0.x + 1, c0.y + 2};
    battle.projectiles.push_back(shell);
    FocusBeam beam;
    beam.from = c0;
    beam.to = {c0.x - 70, c0.y};
    battle.focus_beams.push_back(beam);

    battle.configure_arena({0, 100, 800, 1000});
    // The new centre is 0 + 800 / 2 and 100 + 1000 / 2.
    const Vec2 c1 = {400, 600};
    EXPECT_EQ(battle.center, c1);
    EXPECT_NEAR(battle.enemies.enemy_positions[e].x, c1.x + 30, 1e-3);
    EXPECT_NEAR(battle.enemies.enemy_positions[e].y, c1.y - 40, 1e-3);
    EXPECT_NEAR(battle.projectiles[0].position.x, c1.x + 5, 1e-9);
    EXPECT_NEAR(battle.projectiles[0].previous.y, c1.y + 2, 1e-9);
    EXPECT_EQ(battle.focus_beams[0].from, c1);
    EXPECT_NEAR(battle.focus_beams[0].to.x, c1.x - 70, 1e-9);
}

// Too small, non-finite and enormous rectangles are refused, and the old arena and centre stay in
// force together.
TEST(BattleSetup, ArenaRefusals) {
    struct Case {
        const char* name;
        Rect2 arena;
    };
    const Case cases[] = {
        {"179 wide", {0, 0, 179, 600}},          {"219 high", {0, 0, 400, 219}},
        {"not finite", {NAN_TIME, 0, 400, 600}}, {"infinite size", {0, 0, INF_TIME, 600}},
        {"1e30 across", {0, 0, 1e30, 1e30}},     {"1e30 away", {1e30, 0, 400, 600}},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        const Rect2 before = battle.arena;
        battle.configure_arena(c.arena);
        EXPECT_EQ(battle.arena, before) << c.name;
        EXPECT_EQ(battle.center.x, before.x + before.w / 2) << c.name;
    }
}

// Dirties many kinds of state before the reset. The arena describes the screen and not the run, so
// it survives, with its centre at 10 + 300 / 2 and 20 + 400 / 2.
TEST(BattleReset, PutsTheRunBackAndKeepsTheArena) {
    BattleSimulation battle;
    battle.configure_arena({10, 20, 300, 400});
    battle.module_levels[0] = 3;
    battle.module_slots[0] = 0;
    battle.health = 5;
    battle.kills = 40;
    battle.set_manual_angle(1.0);
    battle.step(0.1);
    battle.pending_choices = {"a", "b", "c"};
    Access::weapon_multipliers(battle)[3] = 2.0f;
    set_open_weapon_tracks(battle, 2);

    battle.reset(99);
    EXPECT_EQ(battle.arena, (Rect2{10, 20, 300, 400}));
    EXPECT_EQ(battle.center, (Vec2{160, 220}));
    EXPECT_EQ(battle.elapsed, 0.0);
    EXPECT_EQ(battle.health, 220.0);
    EXPECT_EQ(battle.kills, 0);
    EXPECT_EQ(battle.module_levels[0], 0);
    EXPECT_EQ(battle.module_slots[0], -1);
    EXPECT_FALSE(battle.is_manual_aim_active());
    EXPECT_EQ(battle.ring_angle, 0.0);
    EXPECT_TRUE(battle.pending_choices.empty());
    EXPECT_EQ(Access::weapon_multipliers(battle)[3], 1.0f);
    EXPECT_EQ(Access::last_attack_beat(battle), 0);
    // Minus one marks that no quarter has run yet, so quarter 0 still counts as new.
    EXPECT_EQ(Access::last_core_subdivision(battle), -1);
    EXPECT_EQ(Access::rng(battle).seed(), 99);
    const Int32Array open = ResearchCatalog::default_unlocked();
    EXPECT_EQ(Int32Array(battle.research_levels.begin(), battle.research_levels.end()), open);
}

// An endless run needs one researched weapon and a campaign four. Entry 0 does not count, levels
// above 1 count once, and a list without 13 entries is refused.
TEST(BattleReset, ResearchCapacity) {
    struct Case {
        const char* name;
        std::vector<int32_t> levels;
        bool campaign;
        bool expected;
    };
    const Case cases[] = {
        {"one weapon, endless", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, true},
        {"no weapon, endless", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false},
        {"three weapons, campaign", {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, false},
        {"four weapons, campaign", {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, true, true},
        {"twelve entries", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Access::research_has_draft_capacity(c.levels, c.campaign), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zivolo
