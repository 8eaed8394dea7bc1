/*
 * Steps Tween and Animator by fixed amounts of time and checks the values their setters receive. A
 * tween advances its own clock, feeds eased values to its tracks, fires timed calls that fell due
 * and then the end calls; step() returns whether it is still running. The animator creates tweens,
 * steps them together and drops the finished ones. Killing a tween or losing its bound owner ends
 * it without further setters.
 */
#include "platform/tween.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.hpp"

namespace zivolo {
namespace {

TEST(TweenTest, EasingValuesAtChosenTimes) {
    struct Case {
        const char* name;
        Ease ease;
        float t;
        float expected;
    };
    // The expected numbers follow from the curves: cubic out at 0.2 is 1 - 0.8^3 = 0.488, and quad
    // in-out at 0.75 is 1 - 2 * 0.25^2 = 0.875. Back out rises above 1 before settling, so the
    // result must not be clamped, only the time. Without that clamp, quad in at 1.5 would give
    // 2.25.
    const Case cases[] = {
        {"linear at a quarter", Ease::linear, 0.25f, 0.25f},
        {"quad in at half", Ease::quad_in, 0.5f, 0.25f},
        {"quad out at half", Ease::quad_out, 0.5f, 0.75f},
        {"quad in-out at a quarter", Ease::quad_in_out, 0.25f, 0.125f},
        {"quad in-out at three quarters", Ease::quad_in_out, 0.75f, 0.875f},
        {"cubic out at half", Ease::cubic_out, 0.5f, 0.875f},
        {"cubic out at a fifth", Ease::cubic_out, 0.2f, 0.488f},
        {"back out overshoots at half", Ease::back_out, 0.5f, 1.0876975f},
        {"back out at start", Ease::back_out, 0.0f, 0.0f},
        {"back out at end", Ease::back_out, 1.0f, 1.0f},
        {"before the start clamps", Ease::cubic_out, -0.5f, 0.0f},
        {"past the end clamps", Ease::quad_in, 1.5f, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Tween::ease(c.ease, c.t), c.expected, 1e-5f) << c.name;
    }
}

TEST(TweenTest, TrackEasesAndEndsOnItsExactEndValue) {
    // A fade-in from 0.16 to 1 over 0.22 s with a cubic ease-out.
    float opacity = 0.16f;
    Tween tween;
    tween.track(0.16f, 1.0f, 0.22, Ease::cubic_out, [&](float v) { opacity = v; });
    // Half of 0.22 s eases to 0.875, so the opacity is 0.16 + 0.84 * 0.875 = 0.895.
    EXPECT_TRUE(tween.step(0.11));
    EXPECT_NEAR(opacity, 0.16f + 0.84f * 0.875f, 1e-5f);
    EXPECT_FALSE(tween.step(0.2));
    // Compared exactly: the last step must hand over the end value itself, not an interpolated
    // number that is merely close to it.
    EXPECT_EQ(opacity, 1.0f);
    EXPECT_FALSE(tween.is_running());
}

TEST(TweenTest, ParallelTracksRunSideBySideWithTheirOwnDelays) {
    // -1 lies outside the range of both tracks, so an untouched variable cannot be mistaken for a
    // start or end value.
    float a = -1.0f, b = -1.0f;
    Tween tween;
    tween.track(0.0f, 10.0f, 1.0, Ease::linear, [&](float v) { a = v; })
        .track(
            100.0f, 0.0f, 0.5, Ease::quad_out, [&](float v) { b = v; }, 0.25);
    // The tween lasts as long as its latest track: the first ends at 1.0 s and the second at 0.25
    // + 0.5 = 0.75 s, so the lengths are not added up.
    EXPECT_DOUBLE_EQ(tween.duration(), 1.0);

    tween.step(0.2);
    EXPECT_NEAR(a, 2.0f, 1e-5f);
    EXPECT_EQ(b, -1.0f) << "a delayed track applies nothing before it starts";

    tween.step(0.3);  // 0.5 s: the second track is halfway
    EXPECT_NEAR(a, 5.0f, 1e-5f);
    // (0.5 - 0.25) / 0.5 is half of the track, quad out turns that into 0.75, and going from 100
    // to 0 leaves 25.
    EXPECT_NEAR(b, 25.0f, 1e-4f);

    tween.step(0.3);  // 0.8 s: the second track is done, the first runs on
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(tween.is_running());
    tween.step(0.2);
    EXPECT_EQ(a, 10.0f);
    EXPECT_FALSE(tween.is_running());
}

TEST(TweenTest, TimedCallsFireInTimeOrderThenTheEndCalls) {
    std::vector<std::string> log;
    Tween tween;
    // The track does nothing but give the tween a length of 0.3 s. The calls are added latest
    // first, so the log shows that they fire by time and not by the order of adding.
    tween.track(0.0f, 1.0f, 0.3, Ease::linear, [](float) {})
        .call_at(0.2, [&] { log.push_back("at 0.2"); })
        .call_at(0.1, [&] { log.push_back("at 0.1"); })
        .on_finished([&] { log.push_back("finished"); });
    tween.step(0.15);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0.1"}));
    // One long frame fires everything that fell due, in order.
    tween.step(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0.1", "at 0.2", "finished"}));
    tween.step(1.0);
    EXPECT_EQ(log.size(), 3u) << "nothing fires twice";
}

TEST(TweenTest, KillStopsAtOnceWithoutTheEndCalls) {
    float value = 0.0f;
    bool finished = false;
    Tween tween;
    tween.track(0.0f, 1.0f, 1.0, Ease::linear, [&](float v) { value = v; }).on_finished([&] {
        finished = true;
    });
    tween.step(0.5);
    tween.kill();
    // A killed tween reports false and ignores the time given, so the value stays at the 0.5 it
    // had reached.
    EXPECT_FALSE(tween.step(1.0));
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    EXPECT_FALSE(finished);
}

TEST(TweenTest, KilledFromItsOwnSetterAppliesNothingMore) {
    std::vector<float> seen;
    Tween tween;
    tween.track(0.0f, 1.0f, 1.0, Ease::linear, [&](float v) {
        seen.push_back(v);
        tween.kill();
    });
    // Adding 10 would mark values from this second track. The kill comes from the first setter in
    // the middle of a step, so the step has to notice it before moving on to the next track.
    tween.track(0.0f, 1.0f, 1.0, Ease::linear, [&](float v) { seen.push_back(v + 10.0f); });
    tween.step(0.5);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(TweenTest, BoundTweenStopsQuietlyOnceItsOwnerIsGone) {
    auto owner = std::make_shared<int>(0);
    int steps = 0;
    Tween tween;
    tween.track(0.0f, 1.0f, 1.0, Ease::linear, [&](float) { ++steps; }).bind(owner);
    tween.step(0.1);
    owner.reset();
    // The step finds the owner gone before applying anything, which is why the counter stays at 1.
    EXPECT_FALSE(tween.step(0.1));
    EXPECT_EQ(steps, 1);
}

TEST(TweenTest, BadFrameTimesDoNotMoveTheClock) {
    Tween tween;
    tween.track(0.0f, 1.0f, 1.0, Ease::linear, [](float) {});
    tween.step(-1.0);
    // A single NaN added to the clock would stay there for good, and no later comparison with an
    // end time would be true.
    tween.step(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(tween.elapsed(), 0.0);
}

TEST(AnimatorTest, TweensMadeDuringAStepStartOnTheNextStep) {
    Animator animator;
    std::vector<float> inner;
    auto outer = animator.create();
    outer->call_at(0.0, [&] {
        // The returned handle is discarded at the end of the statement, yet the tween must go on
        // living and run on the next step.
        animator.create()->track(0.0f, 1.0f, 1.0, Ease::linear,
                                 [&](float v) { inner.push_back(v); });
    });
    animator.step(0.5);
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(animator.running_count(), 1u) << "the outer tween is done and dropped";
    animator.step(0.25);
    ASSERT_EQ(inner.size(), 1u);
    // Only the second step counts: 0.25 s of 1 s. Had the 0.5 s step counted too, the value would
    // be 0.75.
    EXPECT_NEAR(inner[0], 0.25f, 1e-5f);
}

TEST(AnimatorTest, KillAllStopsEveryTween) {
    Animator animator;
    int applied = 0;
    for (int i = 0; i < 3; ++i) {
        animator.create()->track(0.0f, 1.0f, 1.0, Ease::linear, [&](float) { ++applied; });
    }
    animator.kill_all();
    animator.step(0.1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(animator.running_count(), 0u);
}

}  // namespace
}  // namespace zivolo
