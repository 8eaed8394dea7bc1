/*
 * Checks the worker that plays a battle forward for the time the game was away. A test builds a
 * battle, arms a worker with begin, drives it with advance until finished is set, then compares
 * the summary with the battle's own fields or snapshot. The worker reads the clock to end a slice
 * and changes the battle it was handed, so both have to outlive it and are declared before it.
 * With a clock that moves by 1 per reading, advance(1) runs a single pass, which lets a test stop
 * at an exact step, defeat or retry.
 */
#include "core/profile/offline_progress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "core/profile/resource_rewards.hpp"
#include "platform/clock.hpp"

namespace zivolo {
namespace {

using Battle = std::unique_ptr<BattleSimulation>;

// A monotonic clock that moves on by a fixed tick every time it is read, so a
// slice of the worker gets a known number of passes: one read to set the
// deadline, one after every pass.
class TickingClock : public Clock {
public:
    // The tick is in microseconds. With a tick of 1000 and a budget of 6000, the reading after the
    // sixth pass is the one that reaches the deadline.
    explicit TickingClock(uint64_t tick) : _tick(tick) {}
    double unix_time() const override { return 1'700'000'000.0; }
    // Goes through ticks_usec, so a millisecond reading moves the time and counts as a read too.
    uint64_t ticks_msec() const override { return ticks_usec() / 1000; }
    uint64_t ticks_usec() const override {
        ++_reads;
        _now += _tick;
        return _now;
    }
    int64_t reads() const { return _reads; }

private:
    uint64_t _tick;
    // Mutable because the Clock readings are const while this clock has to change with them.
    mutable uint64_t _now = 0;
    mutable int64_t _reads = 0;
};

// A run as the controller sets it up: reset, then the first wave checkpoint.
Battle endless_battle(int64_t seed) {
    // The checkpoint holds the state a lost wave goes back to, so it is taken after the reset. The
    // reset also leaves its wave-1 event in the queue, which begin drops.
    Battle b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    EXPECT_TRUE(b->refresh_wave_checkpoint());
    return b;
}

// A core with 1 health point, checkpointed that way: it loses wave 1 on the
// first hit, and so does every replay.
Battle fragile_battle(int64_t seed = 7) {
    Battle b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    // Has to come before the checkpoint, which then holds the weak core. Lowered afterwards, it
    // would cost one defeat and the replay would start at full health.
    b->health = 1.0;
    EXPECT_TRUE(b->refresh_wave_checkpoint());
    return b;
}

// Slices until the worker finishes; false when max_slices were not enough.
bool run_to_end(OfflineProgress& w, int64_t budget = OfflineProgress::DEFAULT_BUDGET_USEC,
                int max_slices = 200000) {
    // The limit turns a worker that makes no headway into a failed test instead of an endless
    // loop.
    for (int i = 0; i < max_slices; ++i) {
        if (w.advance(budget)) return true;
    }
    return false;
}

// The fallback of -1 keeps a missing count from passing as an expected 0.
int64_t key(const Dict& summary, const char* name) {
    return summary.get(name).as_int(-1);
}

// The battle's events that reached nobody yet.
size_t queued_events(BattleSimulation& b) {
    // Counting empties the queue, so a call shows what was raised since the previous drain.
    return b.drain_events().size();
}

// ---- Arming ------------------------------------------------------------------

TEST(OfflineProgressBegin, RefusesWithoutChangingAnything) {
    struct Case {
        const char* name;
        double seconds;
        bool endless_started;
        bool has_battle;
        bool campaign;
    };
    // Each row breaks a single condition and keeps the others valid, so a refusal can be put down
    // to that condition. The row above the limit asks for about 100 s too many, far more than the
    // spacing of doubles at that size (1/64 s), so the excess is not rounded away.
    const Case cases[] = {
        {"endless background not started", 10.0, false, true, false},
        {"no battle", 10.0, true, false, false},
        {"negative absence", -1.0, true, true, false},
        {"absence not a number", std::nan(""), true, true, false},
        {"infinite absence", INFINITY, true, true, false},
        {"absence above 10^14 s", 1.0e14 * (1.0 + 1e-12), true, true, false},
        {"campaign battle", 10.0, true, true, true},
    };
    for (const Case& c : cases) {
        TickingClock clock(1);
        Battle b = endless_battle(3);
        if (c.campaign) {
            // Done before the snapshot, so that campaign mode is part of the state the refusal
            // must leave alone.
            ASSERT_TRUE(b->configure_campaign(2)) << c.name;
        }
        const Dict before = b->snapshot();
        OfflineProgress w(clock);
        // The records 4 and 2 are not zero, so highest_wave staying 0 below shows that a refused
        // begin stored nothing.
        EXPECT_FALSE(w.begin(c.has_battle ? b.get() : nullptr, c.seconds, 4, 2, c.endless_started))
            << c.name;
        EXPECT_TRUE(w.finished) << c.name;
        EXPECT_TRUE(w.summary.empty()) << c.name;
        EXPECT_EQ(w.requested_seconds, 0.0) << c.name;
        EXPECT_EQ(w.highest_wave, 0) << c.name;
        EXPECT_EQ(b->snapshot(), before) << c.name;
    }
}

TEST(OfflineProgressBegin, RefusesWhileACatchUpRuns) {
    TickingClock clock(1);
    Battle b = endless_battle(3);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 10.0, 0, 0, true));
    // One pass out of 300 steps (10 s at 30 steps a second), so the catch-up is certain to be open
    // when begin is called again.
    ASSERT_FALSE(w.advance(1));
    const Dict running = w.summary;
    const int64_t steps = w.steps_done();

    // The length and both records differ from the first call, so a value taken over by the refused
    // begin would show in the checks below.
    EXPECT_FALSE(w.begin(b.get(), 60.0, 9, 9, true));
    EXPECT_FALSE(w.finished);
    EXPECT_EQ(w.requested_seconds, 10.0);
    EXPECT_EQ(w.steps_done(), steps);
    EXPECT_EQ(w.summary, running);

    ASSERT_TRUE(run_to_end(w));
    EXPECT_TRUE(w.begin(b.get(), 1.0, 0, 0, true)) << "a finished worker can be armed again";
}

TEST(OfflineProgressBegin, CountsWholeStepsOfTheAbsence) {
    struct Case {
        const char* name;
        double seconds;
        int64_t steps;
    };
    const Case cases[] = {
        {"no absence", 0.0, 0},
        {"shorter than a step", 0.02, 0},
        {"one step", 1.0 / 30.0, 1},
        {"one second", 1.0, 30},
        {"two seconds", 2.0, 60},
        {"a step and a half", 0.05, 1},
        {"ten hours", 36000.0, 1'080'000},
        {"the longest absence", 1.0e14, 3'000'000'000'000'000},
    };
    for (const Case& c : cases) {
        TickingClock clock(1);
        Battle b = endless_battle(3);
        OfflineProgress w(clock);
        ASSERT_TRUE(w.begin(b.get(), c.seconds, 0, 0, true)) << c.name;
        EXPECT_EQ(w.target_steps(), c.steps) << c.name;
        // Without a whole step there is nothing to play and begin itself finishes the worker. That
        // includes 0.02 s, although its remaining seconds are not 0.
        EXPECT_EQ(w.finished, c.steps == 0) << c.name;
        EXPECT_EQ(w.summary.get("requested_seconds").as_real(), c.seconds) << c.name;
        EXPECT_EQ(w.summary.get("remaining_seconds").as_real(), c.seconds) << c.name;
        EXPECT_EQ(key(w.summary, "kills"), 0) << c.name;
    }
}

TEST(OfflineProgressBegin, NoAbsenceIsFinishedAtOnce) {
    TickingClock clock(1);
    Battle b = endless_battle(3);
    const Dict before = b->snapshot();
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 0.0, 0, 0, true));
    EXPECT_TRUE(w.finished);
    // On a finished worker advance reports true and plays nothing, so a caller need not test
    // finished first.
    EXPECT_TRUE(w.advance());
    EXPECT_EQ(w.steps_done(), 0);
    EXPECT_EQ(b->elapsed, 0.0);
    EXPECT_EQ(b->wave, before.get("wave").as_int());
}

// The two-second floor belongs to the controller: handed one second, the
// worker plays it.
TEST(OfflineProgressBegin, PlaysAShortAbsenceItIsHanded) {
    TickingClock clock(1);
    Battle b = endless_battle(3);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 1.0, 0, 0, true));
    ASSERT_TRUE(run_to_end(w));
    EXPECT_EQ(w.steps_done(), 30);
    // Thirty additions of 1/30 s may be off in the last digits, hence the tolerance; the step
    // count above is exact.
    EXPECT_NEAR(b->elapsed, 1.0, 1e-9);
    EXPECT_NEAR(w.simulated_seconds, 1.0, 1e-9);
}

TEST(OfflineProgressBegin, SeedsTheRecordsNeverBelowZero) {
    TickingClock clock(1);
    Battle b = endless_battle(3);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 1.0, -5, -1, true));
    EXPECT_EQ(w.highest_wave, 0);
    EXPECT_EQ(w.highest_boss_wave, 0);
    OfflineProgress v(clock);
    // The second worker is armed on the same battle while the first is still open: the refusal of
    // a running catch-up depends on the worker's own state, not on the battle.
    ASSERT_TRUE(v.begin(b.get(), 1.0, 12, 10, true));
    EXPECT_EQ(key(v.summary, "highest_wave"), 12);
    EXPECT_EQ(key(v.summary, "highest_boss_wave"), 10);
}

TEST(OfflineProgressBegin, LetsGoOfTheRing) {
    TickingClock clock(1);
    Battle b = endless_battle(3);
    b->set_manual_angle(1.0);
    // Without this check the one after begin could pass although begin had done nothing.
    ASSERT_TRUE(b->is_manual_aim_active());
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 5.0, 0, 0, true));
    EXPECT_FALSE(b->is_manual_aim_active()) << "nobody holds the ring while the game is away";
}

// ---- Slices ------------------------------------------------------------------

TEST(OfflineProgressSlice, WorksWithinTheBudget) {
    struct Case {
        const char* name;
        uint64_t tick;   // microseconds a clock reading moves on
        int64_t budget;  // handed to advance
        int64_t passes;  // expected passes in every slice but the last
    };
    // Passes are the budget divided by the tick: 6000 / 1000 = 6 and 6000 / 500 = 12. The deadline
    // is compared after a pass, not before it, so a slice makes progress even with a tick of 10000
    // or a budget of 0 or less.
    const Case cases[] = {
        {"a frame's budget, 1 ms passes", 1000, 6000, 6},
        {"a frame's budget, 0.5 ms passes", 500, 6000, 12},
        {"a pass longer than the budget still runs once", 10000, 6000, 1},
        {"no budget still runs one pass", 1000, 0, 1},
        {"a negative budget still runs one pass", 1000, -50, 1},
    };
    for (const Case& c : cases) {
        TickingClock clock(c.tick);
        Battle b = endless_battle(7);
        OfflineProgress w(clock);
        ASSERT_TRUE(w.begin(b.get(), 30.0, 0, 0, true)) << c.name;
        int64_t slices = 0;
        bool finished = false;
        while (!finished && slices < 10000) {
            const int64_t reads = clock.reads();
            const int64_t steps = w.steps_done();
            finished = w.advance(c.budget);
            ++slices;
            // One reading per slice sets the deadline, hence the 1 taken off; the others are one
            // per pass.
            const int64_t passes = clock.reads() - reads - 1;
            if (!finished) {
                ASSERT_EQ(passes, c.passes) << c.name << ", slice " << slices;
            } else {
                // The last slice may end before its deadline because the steps ran out, so just an
                // upper bound holds.
                ASSERT_LE(passes, c.passes) << c.name << ", last slice";
            }
            // A choice or a retry uses up a pass without a step, so the steps can fall behind the
            // passes but not exceed them.
            ASSERT_LE(w.steps_done() - steps, passes) << c.name << ", slice " << slices;
        }
        ASSERT_TRUE(finished) << c.name;
        EXPECT_EQ(w.steps_done(), 900) << c.name;
    }
}

TEST(OfflineProgressSlice, DrainsAndDiscardsEveryEvent) {
    TickingClock clock(1000);
    Battle b = endless_battle(7);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 40.0, 0, 0, true));
    EXPECT_EQ(queued_events(*b), 0u) << "the wave-1 event of the reset is dropped by begin";
    for (int slice = 0; slice < 10000 && !w.finished; ++slice) {
        w.advance();
        // The previous round emptied the queue, so anything found here was raised and left behind
        // by this slice.
        ASSERT_EQ(queued_events(*b), 0u) << "slice " << slice;
    }
    ASSERT_TRUE(w.finished);
    EXPECT_GT(b->kills, 0) << "the battle raised events worth draining";
}

// ---- Summary -----------------------------------------------------------------

TEST(OfflineProgressSummary, HoldsEveryKeyInOrder) {
    TickingClock clock(1000);
    Battle b = endless_battle(7);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 45.0, 0, 0, true));
    ASSERT_TRUE(run_to_end(w));
    // A retry sets the battle's kills back while the summary keeps adding, and the comparisons
    // with b->kills below would no longer hold.
    ASSERT_EQ(key(w.summary, "retries"), 0);

    const char* const names[] = {
        "sparks",
        "details",
        "cores",
        "kills",
        "bosses_killed",
        "waves_completed",
        "first_waves",
        "defeated",
        "stopped_wave",
        "simulated_seconds",
        "requested_seconds",
        "remaining_seconds",
        "choices_made",
        "retries",
        "defeats",
        "skipped_cycles",
        "highest_wave",
        "highest_boss_wave",
        "mode",
        "campaign_stage",
        "campaign_hard",
        "campaign_complete",
        "campaign_reward_stars",
    };
    // The size goes first because the loop reads by position. It also rules out an error key,
    // which a failed catch-up puts behind the others.
    ASSERT_EQ(w.summary.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(w.summary.at(i).key.as_text(), names[i]) << "key " << i;
    }
    const Dict& s = w.summary;
    EXPECT_EQ(s.get("defeated").as_bool(true), b->game_over);
    EXPECT_EQ(key(s, "stopped_wave"), b->wave);
    EXPECT_EQ(s.get("mode").as_text(), "endless");
    EXPECT_EQ(key(s, "campaign_stage"), b->campaign_stage);
    // The fallback is the opposite of the expected value, so a missing key fails here; the -1.0
    // two lines down does the same for the seconds.
    EXPECT_EQ(s.get("campaign_complete").as_bool(true), false);
    EXPECT_NEAR(s.get("simulated_seconds").as_real(), 45.0, 1e-9);
    EXPECT_EQ(s.get("remaining_seconds").as_real(-1.0), 0.0);
    EXPECT_EQ(key(s, "kills"), b->kills) << "no retry: the battle's own count";
    EXPECT_EQ(key(s, "sparks"), b->kills);
    // The battle started on wave 1, so standing on wave n means that n - 1 waves were cleared.
    EXPECT_EQ(key(s, "waves_completed"), b->wave - 1);
}

// The controller sums the summaries of absences it has not shown yet; two
// absences in a row must earn what one absence of both lengths earns.
TEST(OfflineProgressSummary, AbsencesInARowAddUpToOne) {
    TickingClock clock(1000);
    Battle whole = endless_battle(7);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(whole.get(), 90.0, 0, 0, true));
    ASSERT_TRUE(run_to_end(w));
    ASSERT_EQ(key(w.summary, "defeats"), 0) << "the span must stay free of replays";
    ASSERT_GT(key(w.summary, "waves_completed"), 0);

    Battle split = endless_battle(7);
    OfflineProgress first(clock);
    // 40 s and 50 s are 1200 and 1500 steps, together the 2700 of 90 s, so no part of a step is
    // lost at the seam.
    ASSERT_TRUE(first.begin(split.get(), 40.0, 0, 0, true));
    ASSERT_TRUE(run_to_end(first));
    OfflineProgress second(clock);
    // The records of the first absence are handed on. Starting again from 0 would let waves
    // already beaten count as first waves a second time.
    ASSERT_TRUE(second.begin(split.get(), 50.0, first.highest_wave, first.highest_boss_wave, true));
    ASSERT_TRUE(run_to_end(second));

    for (const char* name : {"sparks", "details", "cores", "kills", "bosses_killed",
                             "waves_completed", "first_waves", "choices_made", "defeats"}) {
        EXPECT_EQ(key(first.summary, name) + key(second.summary, name), key(w.summary, name))
            << name;
    }
    EXPECT_EQ(second.highest_wave, w.highest_wave);
    EXPECT_EQ(split->snapshot(), whole->snapshot());
}

// ---- Automatic choices -------------------------------------------------------

TEST(OfflineProgressPolicy, TakesEveryDraftAndFillsTheRing) {
    TickingClock clock(1000);
    Battle b = endless_battle(7);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 90.0, 0, 0, true));
    ASSERT_TRUE(run_to_end(w));
    ASSERT_EQ(key(w.summary, "retries"), 0);

    EXPECT_GE(key(w.summary, "choices_made"), key(w.summary, "waves_completed"))
        << "every cleared wave deals a draft";
    // The level starts at 1 and a card raises it by 1. The comparison needs a run without retries,
    // since a retry sets the battle back but not the summary's count.
    EXPECT_EQ(b->level - 1, key(w.summary, "choices_made")) << "one card per choice";
    EXPECT_TRUE(b->pending_choices.empty());
    EXPECT_EQ(b->pending_upgrade_count(), 0);
    int equipped = 0;
    for (int32_t m : b->module_slots) equipped += m >= 0 ? 1 : 0;
    EXPECT_GT(equipped, 0);
}

TEST(OfflineProgressPolicy, EquipsAWonWeaponWhenTheRingIsFull) {
    TickingClock clock(1);
    Battle b = endless_battle(7);
    // Cannon, lightning, ricochet, homing, focus, shield: no weapon of the
    // laser's group, so the mines card is the best one.
    const int ring[] = {0, 2, 4, 7, 8, 5};
    // Fills all six slots with weapons of level 1, so a seventh weapon fits in only by pushing one
    // out.
    for (int slot = 0; slot < 6; ++slot) {
        b->module_levels[static_cast<size_t>(ring[slot])] = 1;
        ASSERT_TRUE(b->equip_module(ring[slot], slot));
    }
    b->pending_choices = {"core:damage", "mines", "pulse:damage"};
    b->draft_required_count = 1;

    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 1.0, 0, 0, true));
    w.advance(1);  // one pass: the choice
    EXPECT_TRUE(b->pending_choices.empty());
    EXPECT_EQ(key(w.summary, "choices_made"), 1);
    EXPECT_EQ(w.steps_done(), 0) << "the choice comes before any step";
    EXPECT_TRUE(b->is_equipped(11)) << "mines put into the ring";
    int stored = 0;
    for (int m : ring) {
        EXPECT_EQ(b->module_levels[static_cast<size_t>(m)], 1) << "weapon " << m << " kept";
        // Counts the weapons that lost their slot. The level is checked apart from that, because
        // giving up the slot must not give up the weapon.
        stored += b->is_equipped(m) ? 0 : 1;
    }
    EXPECT_EQ(stored, 1) << "one weapon went to storage";
}

TEST(OfflineProgressPolicy, SwitchesOnEveryAvailableCombo) {
    TickingClock clock(1);
    Battle b = endless_battle(7);
    // prism_shards pairs the cannon with the laser; ion_hunt's field and
    // homing stay out of the ring.
    b->module_levels[0] = 1;
    b->module_levels[1] = 1;
    ASSERT_TRUE(b->equip_module(0, 0));
    ASSERT_TRUE(b->equip_module(1, 1));
    // Both combos are unlocked, but a combo also needs its two weapons in the ring to be
    // available. The one that lacks them comes first, so giving up at the first combo would fail
    // the test.
    b->unlocked_combos = {"ion_hunt", "prism_shards"};

    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 1.0, 0, 0, true));
    w.advance(1);  // one pass: no draft open, the combos alone
    EXPECT_EQ(b->combos, std::vector<std::string>{"prism_shards"});
    EXPECT_EQ(key(w.summary, "choices_made"), 0);
}

TEST(OfflineProgressPolicy, StopsWhenTheChoiceFails) {
    TickingClock clock(1000);
    Battle b = endless_battle(7);
    b->pending_choices = {"no_such_card"};
    b->draft_required_count = 1;
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 10.0, 0, 0, true));
    // True at once with 300 steps still to play: a failed choice ends the catch-up instead of
    // running into the same open draft pass after pass.
    EXPECT_TRUE(w.advance());
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.summary.get("error").as_text(), "automatic_choice_failed");
    EXPECT_EQ(b->pending_choices, std::vector<std::string>{"no_such_card"})
        << "the draft stays open";
    EXPECT_EQ(w.steps_done(), 0);
    EXPECT_EQ(key(w.summary, "choices_made"), 0);
    EXPECT_EQ(w.summary.at(w.summary.size() - 1).key.as_text(), "error") << "the error comes last";

    ASSERT_TRUE(w.begin(b.get(), 10.0, 0, 0, true));
    EXPECT_FALSE(w.summary.contains("error")) << "a new catch-up forgets the old error";
}

// ---- Lost waves --------------------------------------------------------------

TEST(OfflineProgressRetry, ReplaysALostWaveFromItsCheckpoint) {
    TickingClock clock(1);
    Battle b = endless_battle(7);
    b->health = 1.0;  // the checkpoint keeps the full core
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 120.0, 0, 0, true));
    // The loop goes pass by pass so that it stops right after the defeat, before the retry, which
    // is a pass of its own. The guard bounds it.
    int guard = 0;
    while (!b->game_over && !w.finished && guard++ < 100000) w.advance(1);
    ASSERT_TRUE(b->game_over) << "the weakened core falls";
    const int64_t lost_at = w.steps_done();
    // The defeat is counted in the pass in which the core falls and the retry in the next one, so
    // in between the two counts differ by 1.
    EXPECT_EQ(key(w.summary, "defeats"), 1);
    EXPECT_EQ(key(w.summary, "retries"), 0);
    EXPECT_TRUE(w.summary.get("defeated").as_bool());

    w.advance(1);  // one pass: the retry
    EXPECT_FALSE(b->game_over);
    EXPECT_EQ(w.steps_done(), lost_at) << "a retry is not a step";
    EXPECT_EQ(b->health, BattleSimulation::START_HEALTH);
    EXPECT_EQ(b->wave, 1);
    // The kills of the lost attempt are undone in the battle; the summary adds up over all
    // attempts and does not go back.
    EXPECT_EQ(b->kills, 0);
    EXPECT_EQ(b->elapsed, b->wave_started_at);
    EXPECT_EQ(key(w.summary, "retries"), 1);
    EXPECT_FALSE(w.summary.get("defeated").as_bool(true));
    EXPECT_EQ(queued_events(*b), 0u);
}

TEST(OfflineProgressRetry, StopsWithoutACheckpoint) {
    TickingClock clock(1000);
    Battle source = endless_battle(7);
    Battle b = std::make_unique<BattleSimulation>();
    ASSERT_TRUE(b->restore(source->snapshot()));  // a restore drops the checkpoint
    b->health = 0.0;
    b->game_over = true;

    OfflineProgress w(clock);
    // begin accepts a battle that is already over. The trouble shows in the first pass, which has
    // to retry and finds nothing to go back to.
    ASSERT_TRUE(w.begin(b.get(), 60.0, 0, 0, true));
    EXPECT_FALSE(w.finished);
    EXPECT_TRUE(w.advance());
    EXPECT_EQ(w.summary.get("error").as_text(), "missing_wave_checkpoint");
    EXPECT_TRUE(w.summary.get("defeated").as_bool());
    EXPECT_TRUE(b->game_over) << "the battle stays over";
    for (const char* name :
         {"sparks", "details", "cores", "kills", "bosses_killed", "waves_completed", "first_waves",
          "choices_made", "retries", "defeats", "skipped_cycles"}) {
        // defeats stays 0 although defeated is true: the core fell before this catch-up, and the
        // counts cover what happens during it.
        EXPECT_EQ(key(w.summary, name), 0) << name;
    }
    EXPECT_EQ(w.summary.get("simulated_seconds").as_real(-1.0), 0.0);
    EXPECT_EQ(w.summary.get("remaining_seconds").as_real(), 60.0);
    EXPECT_EQ(key(w.summary, "stopped_wave"), 1);
}

// Plays one lost wave of the fragile battle twice, a pass at a time, and
// reads the two defeats.
struct TwoDefeats {
    int64_t first = 0;         // step of the first defeat, where the cycle begins
    int64_t second = 0;        // step of the second defeat
    int64_t kills_first = 0;   // kills of the first attempt
    int64_t kills_replay = 0;  // kills of one replay
};

TwoDefeats measure_two_defeats() {
    TickingClock clock(1);
    Battle b = fragile_battle();
    OfflineProgress w(clock);
    TwoDefeats d;
    // An hour is 108000 steps, ample room for two defeats. Going pass by pass, the loop reads
    // steps_done() in the very pass of a defeat and not somewhere behind it.
    EXPECT_TRUE(w.begin(b.get(), 3600.0, 0, 0, true));
    for (int guard = 0; guard < 1000000 && key(w.summary, "defeats") < 2; ++guard) {
        w.advance(1);
        if (d.first == 0 && key(w.summary, "defeats") == 1) {
            d.first = w.steps_done();
            d.kills_first = key(w.summary, "kills");
        }
    }
    d.second = w.steps_done();
    // The summary's kills run on across attempts, so the difference belongs to the replay alone.
    d.kills_replay = key(w.summary, "kills") - d.kills_first;
    return d;
}

TEST(OfflineProgressCycles, CountsTheReplaysThatOnlyRepeat) {
    const TwoDefeats d = measure_two_defeats();
    ASSERT_GT(d.first, 0);
    // A retry takes no step, so the steps between two defeats are exactly one replay.
    const int64_t cycle = d.second - d.first;
    ASSERT_GT(cycle, 2) << "a replay lasts some steps";
    ASSERT_LE(d.second, 30 * 600) << "the fragile core falls within minutes";

    struct Case {
        const char* name;
        int64_t whole;    // whole cycles after the second defeat
        int64_t rest;     // steps beyond them
        int64_t skipped;  // expected counts of the summary
        int64_t retries;
        int64_t defeats;
        bool defeated;
    };
    // Two defeats and one retry are played for real. A whole cycle after them is counted and adds
    // 1 to skipped, retries and defeats; a rest is played and begins with one more retry. For 3
    // cycles and 1 step that gives skipped 3, retries 1 + 3 + 1 = 5 and defeats 2 + 3 = 5. In 22
    // cycles less one step, 21 fit whole and the rest is cycle - 1 steps: retries 1 + 21 + 1 = 23,
    // defeats 2 + 21 = 23, and the battle is not over.
    const Case cases[] = {
        {"ends on the second defeat", 0, 0, 0, 1, 2, true},
        {"less than a cycle after it: played", 0, 5, 0, 2, 2, false},
        {"ends exactly on a counted cycle", 3, 0, 3, 4, 5, true},
        {"one step past a counted cycle", 3, 1, 3, 5, 5, false},
        {"one step short of a cycle more", 22, -1, 21, 23, 23, false},
        {"a longer absence", 23, 7, 23, 25, 25, false},
    };
    for (const Case& c : cases) {
        TickingClock clock(1000);
        Battle b = fragile_battle();
        OfflineProgress w(clock);
        const int64_t target = d.second + c.whole * cycle + c.rest;
        // begin takes seconds, so the step count goes through a division by 30 and back; the next
        // check makes sure that no step got lost in rounding.
        ASSERT_TRUE(w.begin(b.get(), static_cast<double>(target) / 30.0, 0, 0, true)) << c.name;
        ASSERT_EQ(w.target_steps(), target) << c.name;
        ASSERT_TRUE(run_to_end(w)) << c.name;
        EXPECT_EQ(w.steps_done(), target) << c.name;
        EXPECT_EQ(key(w.summary, "skipped_cycles"), c.skipped) << c.name;
        EXPECT_EQ(key(w.summary, "retries"), c.retries) << c.name;
        EXPECT_EQ(key(w.summary, "defeats"), c.defeats) << c.name;
        EXPECT_EQ(w.summary.get("defeated").as_bool(!c.defeated), c.defeated) << c.name;
        EXPECT_EQ(b->game_over, c.defeated) << c.name;
        // With a rest the last attempt is cut short, and its kills do not follow from the two
        // measured numbers.
        if (c.rest == 0) {
            // Every attempt ran to its defeat: the first, the replay and the
            // counted ones.
            EXPECT_EQ(key(w.summary, "kills"), d.kills_first + (1 + c.whole) * d.kills_replay)
                << c.name;
        }
        EXPECT_EQ(key(w.summary, "sparks"), key(w.summary, "kills")) << c.name;
        EXPECT_NEAR(w.summary.get("remaining_seconds").as_real(-1.0), 0.0, 1e-6) << c.name;
    }
}

// The extrapolation is worth only as much as the replays really repeat: the
// same absence played replay by replay must end in the very same battle.
TEST(OfflineProgressCycles, CountedReplaysMatchPlayingThemAll) {
    FakeClock clock;  // never moves: one slice does the whole absence
    const double seconds = 300.0;
    Battle counted = endless_battle(7);
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(counted.get(), seconds, 0, 0, true));
    ASSERT_TRUE(w.advance());
    ASSERT_GT(key(w.summary, "skipped_cycles"), 0)
        << "the battle must lose one wave again and again";
    ASSERT_GT(key(w.summary, "choices_made"), key(w.summary, "waves_completed"))
        << "the lost wave's replays retake its draft";

    // Every replay played for real, with the same automatic choices.
    Battle played = endless_battle(7);
    BattleSimulation& b = *played;
    int64_t best_wave = 0;
    int64_t best_boss = 0;
    int64_t kills = 0;
    int64_t details = 0;
    int64_t choices = 0;
    int64_t defeats = 0;
    // Tells that choices and combos have to be handled before the next step. It is set at the
    // start, after a retry, which brings back the wave's draft, and when a step leaves a draft
    // open.
    bool due = true;
    for (int64_t steps = 0; steps < w.target_steps();) {
        // A lost battle is dealt with first, then a due choice, then a step; the first two take a
        // turn of the loop without counting a step. In another order this battle could part from
        // the worker's, and the snapshots at the end would differ.
        if (b.game_over) {
            ASSERT_TRUE(b.retry_wave());
            due = true;
        } else if (due) {
            if (!b.pending_choices.empty()) {
                const std::vector<std::string> ids = b.choose_best_upgrade_batch();
                ASSERT_TRUE(b.choose_upgrade_batch(ids));
                choices += static_cast<int64_t>(ids.size());
                for (const std::string& id : ids) {
                    // A card that brings no weapon gives a negative number and has nothing to
                    // equip.
                    const int m = static_cast<int>(b.get_upgrade_info(id).get("module").as_int());
                    if (m >= 0 && !b.is_equipped(m)) {
                        b.equip_module(m, b.suggested_replacement_slot(id));
                    }
                }
            }
            // Comes after the equipping, because the weapons in the ring decide which combos are
            // available.
            for (const Dict& row : b.combo_catalog()) {
                if (row.get("available").as_bool()) b.activate_combo(row.get("id").as_text());
            }
            due = !b.pending_choices.empty();
        } else {
            const RewardCounters before = ResourceRewards::counters(b);
            b.step(OfflineProgress::STEP_SECONDS);
            ++steps;
            // The gains are the difference between two readings around one step. The records are
            // handed in and taken back, so a record beaten once is not beaten again when a retry
            // has set the battle to an earlier state.
            const ResourceGains g = ResourceRewards::between(before, ResourceRewards::counters(b),
                                                             best_wave, best_boss);
            kills += g.kills;
            details += g.details;
            best_wave = g.highest_wave;
            best_boss = g.highest_boss_wave;
            defeats += b.game_over ? 1 : 0;
            due = !b.pending_choices.empty();
        }
        b.drain_events();
    }

    EXPECT_EQ(key(w.summary, "kills"), kills);
    EXPECT_EQ(key(w.summary, "details"), details);
    EXPECT_EQ(key(w.summary, "choices_made"), choices);
    EXPECT_EQ(key(w.summary, "defeats"), defeats);
    EXPECT_EQ(w.highest_wave, best_wave);
    // The worker's battle left whole replays out, so equal snapshots mean that skipping them
    // changed nothing in the state the battle ends in.
    EXPECT_EQ(counted->snapshot(), played->snapshot());
}

TEST(OfflineProgressCycles, AWaveWonEndsTheCycle) {
    TickingClock clock(1);
    Battle b = endless_battle(7);
    b->health = 1.0;  // loses wave 1 once; its replay has the full core
    OfflineProgress w(clock);
    // Records far above the waves played: winning a wave raises none, so only
    // the new wave can end the cycle.
    ASSERT_TRUE(w.begin(b.get(), 1800.0, 1000, 1000, true));

    int64_t retries = 0;
    std::vector<int64_t> skipped_at_retry;
    std::vector<int64_t> wave_at_retry;
    for (int guard = 0; guard < 2000000 && !w.finished && skipped_at_retry.size() < 3; ++guard) {
        w.advance(1);
        // Looks for a change, not a rise by 1, because counted cycles are added to retries in one
        // go. Entry 0 is the lost wave 1, entry 1 the first loss of a later wave and entry 2 its
        // second loss.
        if (key(w.summary, "retries") != retries) {
            retries = key(w.summary, "retries");
            skipped_at_retry.push_back(key(w.summary, "skipped_cycles"));
            wave_at_retry.push_back(b->wave);
        }
    }
    ASSERT_EQ(skipped_at_retry.size(), 3u) << "wave 1 lost, a later wave lost twice";
    EXPECT_EQ(wave_at_retry[0], 1);
    EXPECT_GT(wave_at_retry[1], 1) << "the replay of wave 1 won it";
    // The loss of wave 1 must not serve as the start of this cycle: the steps since then contain a
    // won wave, and counting them again would pay for that wave repeatedly.
    EXPECT_EQ(skipped_at_retry[1], 0) << "the first loss of the new wave is replayed, not counted";
    EXPECT_GT(skipped_at_retry[2], 0) << "its second loss repeats the first";
}

TEST(OfflineProgressCycles, ARecordRaisedInAReplayKeepsItFromBeingCounted) {
    TickingClock clock(1);
    Battle b = fragile_battle();
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 3600.0, 0, 0, true));
    // Reports false if the worker or the guard ends before n retries. It asks for at least n,
    // since counted replays can lift the count past n in one pass.
    const auto until_retries = [&](int64_t n) {
        for (int guard = 0; guard < 1000000 && !w.finished && key(w.summary, "retries") < n;
             ++guard) {
            w.advance(1);
        }
        return key(w.summary, "retries") >= n;
    };
    ASSERT_TRUE(until_retries(1));
    // Moves a few passes into the replay, so the boss joins an attempt under way and is not part
    // of the checkpoint that later replays start from.
    for (int i = 0; i < 5; ++i) w.advance(1);
    ASSERT_FALSE(b->game_over);
    // A boss at its last breath beside the core falls in this replay, beyond
    // the boss-wave record: the record rises, so the next replay will not
    // earn the same.
    const int boss = BattleSimulationTestAccess::add_enemy(
        *b, Vec2{b->center.x, b->center.y - 60.0}, EnemyRoster::BROODMOTHER);
    ASSERT_GE(boss, 0);
    b->enemies.enemy_hp[static_cast<size_t>(boss)] = 0.01f;
    for (int guard = 0; guard < 300 && b->bosses_killed == 0; ++guard) w.advance(1);
    ASSERT_EQ(b->bosses_killed, 1);
    ASSERT_EQ(w.highest_boss_wave, 1);
    // One core for the boss itself, plus the bonus because boss wave 1 is above the record of 0.
    ASSERT_EQ(key(w.summary, "cores"), 1 + ResourceRewards::BOSS_WAVE_BONUS);

    ASSERT_TRUE(until_retries(2));
    // Counting this replay as a cycle would multiply a bonus that is earned once.
    EXPECT_EQ(key(w.summary, "skipped_cycles"), 0) << "the replay with the record is not repeated";
    ASSERT_TRUE(until_retries(3));
    EXPECT_GT(key(w.summary, "skipped_cycles"), 0) << "the replays after it are";
    EXPECT_EQ(key(w.summary, "cores"), 1 + ResourceRewards::BOSS_WAVE_BONUS)
        << "no boss falls in them";
}

TEST(OfflineProgressCycles, TheLongestAbsenceCostsAFewReplays) {
    TickingClock clock(1);
    Battle b = fragile_battle();
    OfflineProgress w(clock);
    ASSERT_TRUE(w.begin(b.get(), 1.0e14, 0, 0, true));
    // A tick of 1 and a budget of 100000 allow 100000 passes a slice, so ten slices make at most a
    // million passes for 3 * 10^15 steps. That works only if nearly all steps are counted and not
    // played.
    ASSERT_TRUE(run_to_end(w, 100000, 10)) << "two real replays, then counted ones";
    EXPECT_EQ(w.steps_done(), 3'000'000'000'000'000);
    // More than 10^12 cycles in 3 * 10^15 steps means that a replay is shorter than 3000 steps, or
    // 100 s.
    EXPECT_GT(key(w.summary, "skipped_cycles"), 1'000'000'000'000);
    // The first attempt and the real replay fell, then every counted one.
    EXPECT_EQ(key(w.summary, "defeats"), key(w.summary, "skipped_cycles") + 2);
    EXPECT_GT(key(w.summary, "kills"), key(w.summary, "skipped_cycles"));
    // Doubles near 10^14 lie 1/64 s apart, so the 1e-9 of the shorter tests would demand exact
    // equality here.
    EXPECT_NEAR(w.simulated_seconds, 1.0e14, 1.0);
}

// ---- Determinism -------------------------------------------------------------

TEST(OfflineProgressDeterminism, SameSeedAndAbsenceGiveTheSameSummary) {
    struct Run {
        const char* name;
        uint64_t tick;  // 0: a clock that never moves, one slice
        int64_t budget;
    };
    const Run runs[] = {
        {"one slice", 0, 6000},
        {"a frame's slices", 1000, 6000},
        {"a pass per slice", 1, 1},
    };
    Dict reference_summary;
    Dict reference_battle;
    for (const Run& r : runs) {
        FakeClock still;
        TickingClock ticking(r.tick);
        // The cast lets both branches meet in the type Clock. The reference binds to one of the
        // two locals, which live as long as the worker of this round.
        const Clock& clock = r.tick == 0 ? static_cast<const Clock&>(still) : ticking;
        Battle b = endless_battle(11);
        OfflineProgress w(clock);
        ASSERT_TRUE(w.begin(b.get(), 240.0, 2, 0, true)) << r.name;
        ASSERT_TRUE(run_to_end(w, r.budget, 1000000)) << r.name;
        // The summary is filled by the first run, which becomes the reference for the other two.
        if (reference_summary.empty()) {
            reference_summary = w.summary;
            reference_battle = b->snapshot();
            EXPECT_GT(key(w.summary, "kills"), 0) << r.name;
            continue;
        }
        EXPECT_EQ(w.summary, reference_summary) << r.name;
        EXPECT_EQ(b->snapshot(), reference_battle) << r.name;
    }
}

}  // namespace
}  // namespace zivolo
