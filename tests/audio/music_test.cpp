/*
 * Checks the music clock against a virtual wall clock and a fake audio host whose players never
 * advance on their own. Tests move time with clock, set what the mixer reports with hear, then
 * read transport_time or look at where and how often the player was started. Transport time runs
 * from setup and is corrected by the heard position once the output has settled, while update
 * restarts playback that stopped or drifted too far. Mute, suspend, headless mode and a track that
 * fails to load show when playback and the clock part ways.
 */
#include "audio/music.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/support/fake_audio_host.hpp"

namespace zivolo {
namespace {

constexpr double EPS = 1e-9;
constexpr double OFFSET = Music::LOOP_OFFSET_SECONDS;
constexpr double LOOP = Music::LOOP_SECONDS;

class MusicTest : public testing::Test {
protected:
    MusicTest() {
        music.set_log([this](const std::string& line) { log.push_back(line); });
    }

    FakeAudioPlayer& player() { return *host.players.at(0); }

    // Makes the fake mixer report that transport time `t` is what is heard now.
    void hear(double t) {
        // fmod keeps the sign of t, so a time before the start, such as -0.15, is lifted into the
        // loop by adding its length.
        double in_loop = std::fmod(t, LOOP);
        if (in_loop < 0) in_loop += LOOP;
        // Inverse of the audible position: the latency is added and the time since the mix taken
        // off, so Music's own correction gives t back.
        player().position = OFFSET + in_loop + host.latency - host.since_mix;
    }

    // Sets the music up with a start delay of `delay` and waits out the settling.
    void start_settled(double delay = 0.0) {
        host.latency = delay;
        music.setup(host);
        // Playback settles for the longer of SETTLE_SECONDS and twice the delay; one more
        // millisecond puts the next read past that window.
        clock.advance_seconds(std::max(Music::SETTLE_SECONDS, 2 * delay) + 0.001);
    }

    FakeClock clock{1.7e9, 5'000'000};
    FakeAudioHost host;
    Music music{clock};
    std::vector<std::string> log;
};

TEST_F(MusicTest, BeforeSetupTheClockStandsAtZero) {
    clock.advance_seconds(3.0);
    EXPECT_EQ(music.transport_time(), 0.0);
    EXPECT_EQ(music.beat_phase(), 0.0);
    EXPECT_NEAR(music.next_beat_time(), 0.631578, EPS);
}

TEST_F(MusicTest, SetupStartsTheLoopOnTheMainBusAfterTheStartDelay) {
    host.latency = 0.05;
    host.until_mix = 0.01;
    music.setup(host);
    ASSERT_EQ(host.players.size(), 1u);
    EXPECT_EQ(player().bus, AudioHost::MAIN_BUS);
    EXPECT_EQ(player().volume, -4.0);
    EXPECT_EQ(player().clip().name, Music::TRACK_PATH);
    EXPECT_TRUE(player().clip().loop);
    EXPECT_NEAR(player().clip().loop_start, 2.526312, EPS);
    EXPECT_NEAR(player().clip().loop_end, 42.947304, EPS);
    EXPECT_EQ(player().starts, 1);
    // What is heard after the 0.06 s delay is transport 0.06, never the lead-in.
    EXPECT_NEAR(player().last_from, 2.526312 + 0.06, EPS);
    EXPECT_TRUE(log.empty());

    music.setup(host);
    EXPECT_EQ(host.players.size(), 1u) << "a second setup does nothing";
}

// The start delay is latency plus time to the next mix, so 0.03 + 0.02 starts 0.05 s into the
// loop, at 2.576312.
TEST_F(MusicTest, StartPositionWrapsInsideTheLoop) {
    struct Case {
        const char* name;
        double latency, until_mix;
        double expected_from;
    };
    const Case cases[] = {
        {"no delay", 0.0, 0.0, 2.526312},
        {"negative readings count as zero", -0.5, -0.2, 2.526312},
        {"delay", 0.03, 0.02, 2.576312},
    };
    for (const Case& c : cases) {
        FakeAudioHost h;
        h.latency = c.latency;
        h.until_mix = c.until_mix;
        Music m(clock);
        m.setup(h);
        ASSERT_EQ(h.players.size(), 1u) << c.name;
        EXPECT_NEAR(h.players[0]->last_from, c.expected_from, EPS) << c.name;
    }
    // A restart near the loop's end lands at its beginning.
    start_settled(0.05);
    // start_settled already spent 0.121 s, so this brings the clock to 40.4 s. With the 0.05 s
    // delay the restart aims at 40.45, which wraps past the 40.420992 s loop to about 0.029.
    clock.advance_usec(40'400'000 - 121'000);
    player().playing = false;
    const double t = music.transport_time();
    EXPECT_NEAR(t, 40.4, 1e-6);
    music.update();
    EXPECT_NEAR(player().last_from, OFFSET + std::fmod(t + 0.05, LOOP), 1e-6);
    EXPECT_LT(player().last_from, OFFSET + 0.1);
}

TEST_F(MusicTest, ClockIsPurelyVirtualWhileSettling) {
    host.latency = 0.05;
    host.until_mix = 0.03;  // start delay 0.08 s: settling max(0.12, 0.16) = 0.16 s
    music.setup(host);
    clock.advance_seconds(0.15);
    // The sound is reported 0.2 s ahead, but 0.15 s lies inside the 0.16 s window, so it is
    // ignored; at 0.161 s the same lead is followed.
    hear(0.15 + 0.2);
    EXPECT_NEAR(music.transport_time(), 0.15, EPS);
    clock.advance_seconds(0.011);
    hear(0.161 + 0.2);
    EXPECT_NEAR(music.transport_time(), 0.361, EPS);
}

// Offsets up to 0.249 s move the reported time to what is heard, while at 0.3 s the virtual clock
// is kept.
TEST_F(MusicTest, SnapsToTheAudiblePositionWithinMaxDriftOnly) {
    struct Case {
        const char* name;
        double heard_minus_virtual;
        double expected_minus_virtual;
    };
    const Case cases[] = {
        {"in time", 0.0, 0.0},
        {"ahead 0.2", 0.2, 0.2},
        {"ahead 0.249", 0.249, 0.249},
        {"ahead 0.3", 0.3, 0.0},
        {"behind 0.2 on a first read", -0.2, -0.2},
        {"behind 0.3", -0.3, 0.0},
    };
    for (const Case& c : cases) {
        FakeClock ck{1.7e9, 1'000'000};
        FakeAudioHost h;
        // A fresh Music per row has reported no time yet, so the row 0.2 s behind is not held up
        // by an earlier, higher value.
        Music m(ck);
        m.setup(h);
        ck.advance_seconds(3.5);
        const double virtual_time = 3.5;
        h.players[0]->position = OFFSET + virtual_time + c.heard_minus_virtual;
        EXPECT_NEAR(m.transport_time(), virtual_time + c.expected_minus_virtual, 1e-6) << c.name;
    }
}

// The player only tells a position inside the loop, so the whole loops come from the virtual
// clock: about 85.96 s is two loops of 40.420992 plus 5.121.
TEST_F(MusicTest, AudiblePositionCountsWholeLoopsFromSetup) {
    start_settled();
    clock.advance_seconds(2 * LOOP + 5.0);
    const double v = Music::SETTLE_SECONDS + 0.001 + 2 * LOOP + 5.0;
    hear(v + 0.1);
    EXPECT_NEAR(music.transport_time(), v + 0.1, 1e-5);
}

TEST_F(MusicTest, NeverRunsBackwards) {
    start_settled();
    const double v0 = music.transport_time();
    hear(v0 + 0.2);
    const double first = music.transport_time();
    EXPECT_NEAR(first, v0 + 0.2, 1e-6);

    clock.advance_seconds(0.05);
    hear(v0 + 0.05 - 0.2);  // the sound now trails the virtual clock
    // The heard position is now 0.35 s below the value just reported, so following it would turn
    // the clock back.
    EXPECT_EQ(music.transport_time(), first) << "holds until the clock catches up";
    EXPECT_EQ(music.transport_time(), first);

    clock.advance_seconds(0.3);
    hear(v0 + 0.35);
    EXPECT_NEAR(music.transport_time(), v0 + 0.35, 1e-6);
}

TEST_F(MusicTest, DriftCheckRestartsFarPlaybackWithoutMovingTheClock) {
    // Setup plus 1.121 s is too early for a drift check. At 2.121 s it runs, and 0.3 s is beyond
    // what a snap may correct, so playback restarts at the clock's own time plus the 0.02 s delay.
    start_settled(0.02);
    clock.advance_seconds(1.0);
    hear(music.transport_time() + 0.3);
    music.update();
    EXPECT_EQ(player().starts, 1) << "less than 2 s since the start";

    clock.advance_seconds(1.0);
    const double before = music.transport_time();
    hear(before + 0.3);
    EXPECT_EQ(music.transport_time(), before) << "0.3 s away is not snapped to";
    music.update();
    EXPECT_EQ(player().starts, 2);
    EXPECT_NEAR(player().last_from, OFFSET + before + 0.02, 1e-6);
    EXPECT_EQ(music.transport_time(), before);
}

TEST_F(MusicTest, NoDriftCheckWhileAVeryLateOutputSettles) {
    host.latency = 1.2;  // settling lasts 2.4 s, longer than the check interval
    music.setup(host);
    // At 2.1 s the 2 s check interval has passed but the 2.4 s settling has not; at 2.5 s both
    // have.
    clock.advance_seconds(2.1);
    hear(music.transport_time() + 1.0);
    music.update();
    EXPECT_EQ(player().starts, 1);
    clock.advance_seconds(0.4);
    hear(music.transport_time() + 1.0);
    music.update();
    EXPECT_EQ(player().starts, 2) << "once settled, the far position restarts playback";
}

TEST_F(MusicTest, DriftCheckReanchorsOnTheReportedTime) {
    start_settled();
    clock.advance_seconds(2.0);
    const double v = music.transport_time();
    hear(v + 0.1);
    // A 0.1 s offset needs no restart, but the check moves the anchor of the virtual clock to the
    // snapped time. Without that the later read would fall back to v + 1.0, 0.1 s short.
    music.update();
    EXPECT_EQ(player().starts, 1);
    const double snapped = music.transport_time();
    EXPECT_NEAR(snapped, v + 0.1, 1e-6);

    // The mixer stalls: the heard position stays put while a second passes.
    clock.advance_seconds(1.0);
    EXPECT_NEAR(music.transport_time(), snapped + 1.0, 1e-6)
        << "the virtual clock continues from the snapped time";
}

TEST_F(MusicTest, PlayerFoundStoppedIsRestarted) {
    start_settled();
    player().playing = false;
    // Comes 0.121 s after the start, so a stopped player is restarted without waiting for the 2 s
    // drift interval.
    music.update();
    EXPECT_EQ(player().starts, 2);
    EXPECT_TRUE(player().playing);
}

TEST_F(MusicTest, SuspensionFreezesTheClock) {
    start_settled();
    clock.advance_seconds(1.0);
    const double frozen = music.transport_time();
    music.suspend(true);
    EXPECT_FALSE(player().playing);
    clock.advance_seconds(10.0);
    EXPECT_EQ(music.transport_time(), frozen);
    music.suspend(true);
    clock.advance_seconds(1.0);
    EXPECT_EQ(music.transport_time(), frozen) << "a second suspend keeps the first value";
    // Otherwise update restarts a stopped player, so suspension has to hold it back.
    music.update();
    EXPECT_FALSE(player().playing) << "no playback while suspended";

    music.suspend(false);
    EXPECT_EQ(music.transport_time(), frozen);
    EXPECT_TRUE(player().playing);
    // Resuming starts the sound where the clock froze, so the eleven seconds away open no distance
    // between the two.
    EXPECT_NEAR(player().last_from, OFFSET + frozen, 1e-6);
    clock.advance_seconds(0.5);
    EXPECT_NEAR(music.transport_time(), frozen + 0.5, 1e-6);
}

TEST_F(MusicTest, MutingNeitherJumpsNorStopsTheClock) {
    start_settled(0.04);
    clock.advance_seconds(1.0);
    hear(music.transport_time() + 0.1);
    // t0 includes the 0.1 s snap. Muting takes the heard position away, so the clock must carry on
    // from t0 instead of dropping back to its uncorrected value.
    const double t0 = music.transport_time();
    music.set_muted(true);
    EXPECT_TRUE(music.muted());
    EXPECT_FALSE(player().playing);
    EXPECT_EQ(music.transport_time(), t0);
    clock.advance_seconds(1.5);
    EXPECT_NEAR(music.transport_time(), t0 + 1.5, 1e-6);
    music.update();
    EXPECT_FALSE(player().playing);

    const int starts = player().starts;
    music.set_muted(false);
    EXPECT_EQ(player().starts, starts + 1);
    // Heard after the 0.04 s delay: the transport position of that moment.
    EXPECT_NEAR(player().last_from, OFFSET + t0 + 1.5 + 0.04, 1e-6);
    EXPECT_NEAR(music.transport_time(), t0 + 1.5, 1e-6);
}

TEST_F(MusicTest, MutedBeforeSetupStartsNoPlayback) {
    music.set_muted(true);
    music.setup(host);
    ASSERT_EQ(host.players.size(), 1u);
    EXPECT_EQ(player().starts, 0);
    clock.advance_seconds(1.0);
    EXPECT_NEAR(music.transport_time(), 1.0, EPS);
}

TEST_F(MusicTest, HeadlessRunsTheClockWithoutPlayback) {
    music.set_headless(true);
    music.setup(host);
    music.update();
    EXPECT_EQ(player().starts, 0);
    clock.advance_usec(631'578);
    EXPECT_NEAR(music.transport_time(), 0.631578, EPS);
    EXPECT_NEAR(music.next_beat_time(), 1.263156, EPS);
    const MusicClock screens_clock = music.music_clock();
    clock.advance_usec(1000);
    EXPECT_NEAR(screens_clock(), 0.632578, EPS);
}

TEST_F(MusicTest, MissingTrackLogsOnceAndKeepsTime) {
    host.missing.insert(std::string(Music::TRACK_PATH));
    music.setup(host);
    EXPECT_FALSE(music.has_player());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Music recording could not be loaded: audio/music/vuzavov-adaraviri-d-95bpm.ogg");
    clock.advance_seconds(1.5);
    music.update();
    EXPECT_NEAR(music.transport_time(), 1.5, EPS);
    EXPECT_NEAR(music.next_beat_time(), 3 * 0.631578, EPS);
    music.set_muted(true);
    clock.advance_seconds(0.5);
    EXPECT_NEAR(music.transport_time(), 2.0, EPS);
    music.suspend(true);
    clock.advance_seconds(5.0);
    EXPECT_NEAR(music.transport_time(), 2.0, EPS);
    EXPECT_EQ(log.size(), 1u);
}

// A position a tiny fraction of a beat below a boundary counts as on it, so 0.3e-9 of a beat short
// yields 2b, while a microsecond short still yields b.
TEST_F(MusicTest, BeatMathsAroundBoundaries) {
    struct Case {
        const char* name;
        double position;
        double next_beat;
    };
    const double b = 0.631578;
    const Case cases[] = {
        {"zero", 0.0, b},
        {"inside the first beat", 0.3, b},
        {"on a beat", b, 2 * b},
        {"a rounding error below a beat", b - 0.3e-9 * b, 2 * b},
        {"clearly below a beat", b - 1e-6, b},
        {"on the tenth beat", 10 * b, 11 * b},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Music::next_beat_after(c.position), c.next_beat, EPS) << c.name;
    }
}

TEST_F(MusicTest, BeatPhaseOnTheClock) {
    music.set_headless(true);
    music.setup(host);
    struct Case {
        const char* name;
        uint64_t advance_usec;
        double phase;
    };
    const Case cases[] = {
        {"start", 0, 0.0},
        {"half a beat", 315'789, 0.5},
        {"on the next beat", 315'789, 0.0},
        {"a quarter into the third beat", 631'578 + 157'894, 0.25},
    };
    for (const Case& c : cases) {
        // Advances add up over the rows: the last one ends at 1,421,050 microseconds, 2.25 beats
        // from setup.
        clock.advance_usec(c.advance_usec);
        const double d = std::fabs(music.beat_phase() - c.phase);
        // Phase is circular, so 0.99999 is as close to 0 as 0.00001 is; the shorter way round is
        // compared.
        EXPECT_LT(std::min(d, 1.0 - d), 1e-5) << c.name;
        EXPECT_LT(music.beat_phase(), 1.0) << c.name;
    }
}

// From 0.5 to 40.0 the plain distance is 39.5, more than half the loop, so the short way is taken:
// 39.5 - 40.420992 = -0.920992.
TEST_F(MusicTest, WrappedDifferenceIsTheSignedDistanceOnTheLoop) {
    struct Case {
        const char* name;
        double first, second;
        double expected;
    };
    const Case cases[] = {
        {"across the end", 40.0, 0.5, -0.920992},
        {"across the start", 0.5, 40.0, 0.920992},
        {"same", 7.0, 7.0, 0.0},
        {"plain ahead", 3.0, 1.0, 2.0},
        {"whole loops apart", 1.0 + 2 * LOOP, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Music::wrapped_difference(c.first, c.second), c.expected, 1e-9) << c.name;
    }
}

// Heard time is position plus time since the mix minus latency, counted from the loop start: 1.0 +
// 0.02 - 0.05 = 0.97. Results below 0 or past the end wrap.
TEST_F(MusicTest, AudiblePositionFromTheMixTiming) {
    struct Case {
        const char* name;
        double position, since_mix, latency;
        double expected;
    };
    const Case cases[] = {
        {"one second in", OFFSET + 1.0, 0.02, 0.05, 0.97},
        {"latency reaches back over the loop start", OFFSET + 0.01, 0.0, 0.05, LOOP - 0.04},
        {"near the loop end", OFFSET + LOOP - 0.01, 0.03, 0.0, 0.02},
    };
    for (const Case& c : cases) {
        FakeAudioHost h;
        h.latency = c.latency;
        Music m(clock);
        m.setup(h);
        h.since_mix = c.since_mix;
        h.players[0]->position = c.position;
        EXPECT_NEAR(m.audible_position(), c.expected, 1e-9) << c.name;
    }
    FakeAudioHost h;
    Music m(clock);
    m.set_headless(true);
    m.setup(h);
    EXPECT_EQ(m.audible_position(), 0.0) << "nothing playing";
}

}  // namespace
}  // namespace zivolo
