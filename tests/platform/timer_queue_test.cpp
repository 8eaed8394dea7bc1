/*
 * Drives TimerQueue and DeferredCalls by hand, with step() or run() standing for a frame, and
 * records what ran in a log or flag. No real clock is involved, so the outcome depends only on the
 * step sizes and the order of calls. Both classes share two rules checked here: work added from
 * inside a callback waits for the next round, and work bound to an owner is dropped once that
 * owner is gone.
 */
#include "platform/timer_queue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/deferred_calls.hpp"

namespace zivolo {
namespace {

using Log = std::vector<std::string>;

TEST(TimerQueueTest, DueTimersRunInDueOrderThenStartOrder) {
    TimerQueue timers;
    Log log;
    timers.after(0.3, [&] { log.push_back("c 0.3"); });
    timers.after(0.1, [&] { log.push_back("a 0.1"); });
    timers.after(0.1, [&] { log.push_back("b 0.1"); });
    timers.after(1.0, [&] { log.push_back("d 1.0"); });
    timers.step(0.05);
    EXPECT_TRUE(log.empty());
    timers.step(0.5);
    EXPECT_EQ(log, (Log{"a 0.1", "b 0.1", "c 0.3"}));
    EXPECT_EQ(timers.pending(), 1u);
}

TEST(TimerQueueTest, RoundDelayRunsOnTheStepThatReachesIt) {
    TimerQueue timers;
    int fired_on = 0;
    timers.after(0.4, [&] { fired_on = 4; });
    // Three steps add up to about 0.3 s and must not fire the timer; the fourth reaches 0.4 s and
    // must, without needing a fifth to make up for rounding.
    for (int i = 1; i <= 3; ++i) {
        timers.step(0.1);
        ASSERT_EQ(fired_on, 0) << "step " << i;
    }
    timers.step(0.1);
    EXPECT_EQ(fired_on, 4);
}

TEST(TimerQueueTest, CancelledTimerNeverRuns) {
    TimerQueue timers;
    bool ran = false;
    const TimerId id = timers.after(0.1, [&] { ran = true; });
    EXPECT_TRUE(timers.cancel(id));
    // The first cancel removed the timer, so the same id now finds nothing and reports false.
    EXPECT_FALSE(timers.cancel(id));
    timers.step(1.0);
    EXPECT_FALSE(ran);
}

TEST(TimerQueueTest, TimerStartedDuringAStepWaitsForTheNextStep) {
    TimerQueue timers;
    Log log;
    // Were the inner timer run in the same step, a zero-delay timer that restarts itself would
    // keep step() from ever returning.
    timers.after(0.0, [&] {
        log.push_back("first");
        timers.after(0.0, [&] { log.push_back("second"); });
    });
    timers.step(0.016);
    EXPECT_EQ(log, (Log{"first"}));
    timers.step(0.016);
    EXPECT_EQ(log, (Log{"first", "second"}));
}

TEST(TimerQueueTest, TimerCanCancelALaterOneDueInTheSameStep) {
    TimerQueue timers;
    Log log;
    // Declared before the first callback, which captures it by reference and reads the id assigned
    // further down. Both timers are due in the single step, so the queue has to honour a cancel
    // made while it is already running callbacks.
    TimerId later = 0;
    timers.after(0.1, [&] {
        log.push_back("first");
        timers.cancel(later);
    });
    later = timers.after(0.2, [&] { log.push_back("later"); });
    timers.step(1.0);
    EXPECT_EQ(log, (Log{"first"}));
}

TEST(TimerQueueTest, BoundTimerIsDroppedOnceItsOwnerIsGone) {
    TimerQueue timers;
    auto owner = std::make_shared<int>(0);
    bool ran = false;
    timers.after(
        0.1, [&] { ran = true; }, owner);
    // This is the last strong reference, so the drop happens only if the queue does not keep the
    // owner alive itself.
    owner.reset();
    timers.step(1.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(timers.pending(), 0u);
}

TEST(DeferredCallsTest, CallsRunInOrderAndThoseDeferredMeanwhileWait) {
    DeferredCalls deferred;
    Log log;
    deferred.defer([&] { log.push_back("a"); });
    deferred.defer([&] {
        log.push_back("b");
        deferred.defer([&] { log.push_back("c"); });
    });
    EXPECT_TRUE(log.empty()) << "nothing runs before the end of the frame";
    deferred.run();
    EXPECT_EQ(log, (Log{"a", "b"}));
    // The one call left is c, deferred while b was running.
    EXPECT_EQ(deferred.pending(), 1u);
    deferred.run();
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
}

TEST(DeferredCallsTest, BoundCallIsDroppedOnceItsOwnerIsGone) {
    DeferredCalls deferred;
    auto owner = std::make_shared<int>(0);
    bool ran = false;
    deferred.defer([&] { ran = true; }, owner);
    owner.reset();
    deferred.run();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zivolo
