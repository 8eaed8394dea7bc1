/*
 * Checks which effect clips start, on which voice and how loud, by reading the journal of starts
 * that a fake host keeps. Battle events go in as batches through consume_events, and gapped cues
 * and attack volleys come out on the cue voices. Rotation ticks have voices and a queue of their
 * own, emptied over time by update. The fixture runs setup before each test, so tests of other
 * starting states build a second Sound on the same clock.
 */
#include "audio/sound.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/support/fake_audio_host.hpp"

namespace zivolo {
namespace {

using T = BattleEventType;

BattleEvent ev(BattleEventType type) {
    return BattleEvent::make(type, {}, {}, -1, 0.0);
}

std::vector<BattleEvent> batch(std::initializer_list<BattleEventType> types) {
    std::vector<BattleEvent> out;
    for (BattleEventType t : types) out.push_back(ev(t));
    return out;
}

struct Heard {
    std::string clip;
    double volume_db;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// Lets GoogleTest print a failed comparison as clip and volume instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{" << h.clip << ", " << h.volume_db << " dB}";
}

class SoundTest : public testing::Test {
protected:
    SoundTest() { sound.setup(host); }

    // Starts of the cue voices since the last call.
    std::vector<Heard> heard() {
        std::vector<Heard> out;
        // _seen marks how much of the journal earlier calls took; tick starts are left out of the
        // result but are marked as seen too.
        for (size_t i = _seen; i < host.starts.size(); ++i) {
            const FakeStart& s = host.starts[i];
            if (s.player < Sound::VOICE_COUNT) out.push_back({s.clip, s.volume_db});
        }
        _seen = host.starts.size();
        return out;
    }
    // Players created by setup: the eight cue voices, then the three tick voices.
    FakeAudioPlayer& cue_voice(int i) { return *host.players.at(i); }
    // Index order follows creation order in setup, so these helpers break if setup creates the
    // tick voices first.
    FakeAudioPlayer& tick_voice(int i) { return *host.players.at(Sound::VOICE_COUNT + i); }
    int tick_starts() {
        int n = 0;
        for (int i = 0; i < Sound::TICK_VOICE_COUNT; ++i) n += tick_voice(i).starts;
        return n;
    }
    void advance_ms(int ms) { clock.advance_usec(static_cast<uint64_t>(ms) * 1000); }

    FakeClock clock{1.7e9, 100'000'000};
    FakeAudioHost host;
    Sound sound{clock};

private:
    size_t _seen = 0;
};

// The eleven players are eight cue voices and three tick voices; the tick voices already have
// their clip and volume after setup, before a tick is asked for.
TEST_F(SoundTest, SetupMakesTheEffectsBusAndElevenVoicesOnIt) {
    ASSERT_TRUE(host.has_bus("ZivoloSFX"));
    EXPECT_EQ(host.buses["ZivoloSFX"], -4.0);
    ASSERT_EQ(host.limiters.count("ZivoloSFX"), 1u);
    EXPECT_EQ(host.limiters["ZivoloSFX"].ceiling_db, -15.0);
    EXPECT_EQ(host.limiters["ZivoloSFX"].pre_gain_db, 0.0);
    EXPECT_EQ(host.limiters["ZivoloSFX"].release_seconds, 0.045);
    ASSERT_EQ(host.players.size(), 11u);
    for (FakeAudioPlayer* p : host.players) EXPECT_EQ(p->bus, "ZivoloSFX");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tick_voice(i).clip().name, "audio/new/rotation_tick.ogg");
        EXPECT_EQ(tick_voice(i).volume, -15.0);
    }
    sound.setup(host);
    EXPECT_EQ(host.players.size(), 11u) << "a second setup does nothing";
}

// A bus of that name that is already present keeps its volume and gets no limiter; the eleven
// voices are made all the same.
TEST_F(SoundTest, AnExistingBusIsUsedUnchanged) {
    FakeAudioHost h;
    h.add_bus("ZivoloSFX", -10.0, std::nullopt);
    Sound s(clock);
    s.setup(h);
    EXPECT_EQ(h.buses["ZivoloSFX"], -10.0);
    EXPECT_EQ(h.limiters.count("ZivoloSFX"), 0u);
    EXPECT_EQ(h.players.size(), 11u);
}

// Events of one attack type merge into a single start whose volume has a cap: two shots and five
// shots both give -13 dB. Other cues start at once, so pulse and combo come before the shot that
// preceded them in the batch.
TEST_F(SoundTest, BatchesPlayOneVolleyPerAttackTypeAfterTheOtherCues) {
    struct Case {
        const char* name;
        std::vector<BattleEvent> events;
        std::vector<Heard> expected;
    };
    // chain and field use the same clip yet start separately, since volleys are grouped by event
    // type.
    const std::vector<Case> cases = {
        {"five shots and a laser",
         batch({T::shot, T::shot, T::shot, T::shot, T::shot, T::laser}),
         {{"audio/auto_01.ogg", -13.0}, {"audio/nitrogen_01.ogg", -18.0}}},
        {"a single core shot", batch({T::core_shot}), {{"audio/auto_01.ogg", -21.0}}},
        {"two mines reach the cap", batch({T::mine, T::mine}), {{"audio/new/mine_arm.ogg", -14.0}}},
        {"non-attack cues play at once, volleys after",
         batch({T::shot, T::pulse, T::shot, T::combo}),
         {{"audio/ability_overdrive.ogg", -16.0},
          {"audio/new/combo.ogg", -18.0},
          {"audio/auto_01.ogg", -13.0}}},
        {"volleys in order of first appearance",
         batch({T::heal, T::sonic, T::heal, T::focus}),
         {{"audio/new/heal.ogg", -15.0},
          {"audio/new/sonic.ogg", -19.0},
          {"audio/new/beam.ogg", -18.0}}},
        {"every attack clip",
         batch({T::chain, T::blade, T::field, T::homing, T::ricochet}),
         {{"audio/ice_impact_01.ogg", -18.0},
          {"audio/ability_overdrive.ogg", -23.0},
          {"audio/ice_impact_01.ogg", -23.0},
          {"audio/new/rocket_launch.ogg", -23.0},
          {"audio/new/homing.ogg", -20.0}}},
        {"boss warning and upgrade",
         batch({T::boss_warning, T::upgrade}),
         {{"audio/nitrogen_01.ogg", -19.0}, {"audio/build_complete.ogg", -16.0}}},
        {"events without a cue are silent",
         batch({T::hit, T::wave, T::shield_hit, T::pulse_gain, T::boss}),
         {}},
    };
    for (const Case& c : cases) {
        FakeAudioHost h;
        Sound s(clock);
        s.setup(h);
        s.consume_events(c.events);
        std::vector<Heard> got;
        for (const FakeStart& st : h.starts) {
            got.push_back({st.clip, st.volume_db});
            EXPECT_EQ(st.pitch, 1.0) << c.name;
            EXPECT_EQ(st.from, 0.0) << c.name;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// A repeat is heard once the gap has fully passed: for the boss warning, 799 ms is dropped and 800
// ms plays.
TEST_F(SoundTest, GappedCuesDropRepeatsInsideTheirGap) {
    struct Case {
        const char* name;
        BattleEventType type;
        int apart_ms;
        size_t expected_starts;
    };
    const Case cases[] = {
        {"pulse 300 ms apart", T::pulse, 300, 1},
        {"pulse 400 ms apart", T::pulse, 400, 2},
        {"combo 700 ms apart", T::combo, 700, 2},
        {"combo 600 ms apart", T::combo, 600, 1},
        {"boss warning 799 ms apart", T::boss_warning, 799, 1},
        {"boss warning 800 ms apart", T::boss_warning, 800, 2},
        {"upgrade in the same frame", T::upgrade, 0, 1},
        {"shots are never gapped", T::shot, 0, 2},
    };
    for (const Case& c : cases) {
        FakeAudioHost h;
        // A new Sound per row holds no stamp from the row before.
        Sound s(clock);
        s.setup(h);
        s.consume_events(batch({c.type}));
        advance_ms(c.apart_ms);
        s.consume_events(batch({c.type}));
        EXPECT_EQ(h.starts.size(), c.expected_starts) << c.name;
        advance_ms(1000);
    }
}

TEST_F(SoundTest, AttackCuesPlayInEveryStep) {
    // Thirty volleys 33 ms apart, about one second in all, must each start; a gap on attack cues
    // would drop some.
    for (int step = 0; step < 30; ++step) {
        sound.consume_events(batch({T::shot}));
        advance_ms(33);
    }
    EXPECT_EQ(heard().size(), 30u);
}

TEST_F(SoundTest, InterfaceClickIsNeverGapped) {
    sound.play_ui();
    sound.play_ui();
    const std::vector<Heard> expected = {{"audio/ui_01.ogg", -14.0}, {"audio/ui_01.ogg", -14.0}};
    EXPECT_EQ(heard(), expected);
}

TEST_F(SoundTest, VoicesAreTakenIdleFirstThenStolenAtTheRotatingPosition) {
    // Fake players never finish by themselves, so after eight shots no voice is idle and the ninth
    // start has to cut one off.
    for (int i = 0; i < 8; ++i) sound.consume_events(batch({T::shot}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cue_voice(i).starts, 1) << "voice " << i;

    sound.consume_events(batch({T::laser}));  // all eight play: voice 0 is cut off
    EXPECT_EQ(cue_voice(0).starts, 2);
    EXPECT_EQ(cue_voice(0).clip().name, "audio/nitrogen_01.ogg");

    // Next in rotation is voice 1, still playing; the search passes it and leaves it alone.
    cue_voice(5).playing = false;  // one idle voice is taken wherever it is
    sound.consume_events(batch({T::heal}));
    EXPECT_EQ(cue_voice(5).starts, 2);
    EXPECT_EQ(cue_voice(1).starts, 1);

    sound.consume_events(batch({T::sonic}));  // the rotation goes on after voice 5
    EXPECT_EQ(cue_voice(6).starts, 2);
}

TEST_F(SoundTest, TicksLeaveOneAtOnceThenSpacedAndAtMost24Wait) {
    // Of thirty requests one starts, 24 wait and five are dropped.
    for (int i = 0; i < 30; ++i) sound.play_rotation_tick();
    EXPECT_EQ(tick_starts(), 1);
    EXPECT_EQ(tick_voice(0).starts, 1);
    EXPECT_EQ(sound.queued_rotation_ticks(), 24);
    EXPECT_TRUE(sound.tick_timer_running());

    advance_ms(31);
    sound.update();
    EXPECT_EQ(tick_starts(), 1) << "not before 0.032 s";
    for (int k = 1; k <= 24; ++k) {
        // The 31 ms already passed make the first step only 1 ms; the others need the full 32 ms.
        clock.advance_usec(k == 1 ? 1000 : 32'000);
        sound.update();
        EXPECT_EQ(tick_starts(), 1 + k) << "tick " << k;
    }
    // Three voices in turn.
    EXPECT_EQ(tick_voice(0).starts, 9);
    EXPECT_EQ(tick_voice(1).starts, 8);
    EXPECT_EQ(tick_voice(2).starts, 8);
    EXPECT_EQ(sound.queued_rotation_ticks(), 0);

    advance_ms(32);
    sound.update();
    EXPECT_FALSE(sound.tick_timer_running()) << "an empty queue leaves the timer off";
    EXPECT_EQ(tick_starts(), 25);

    sound.play_rotation_tick();
    EXPECT_EQ(tick_starts(), 26) << "with the timer idle a tick leaves at once";
}

TEST_F(SoundTest, MutingStopsEverythingAndKeepsNothing) {
    sound.consume_events(batch({T::shot, T::laser}));
    for (int i = 0; i < 10; ++i) sound.play_rotation_tick();
    // Discards the starts made before muting, so the later call shows only what follows.
    heard();
    const int ticks = tick_starts();

    sound.set_muted(true);
    for (FakeAudioPlayer* p : host.players) EXPECT_FALSE(p->playing);
    EXPECT_EQ(sound.queued_rotation_ticks(), 0);
    EXPECT_FALSE(sound.tick_timer_running());

    sound.play_rotation_tick();
    sound.consume_events(batch({T::pulse, T::shot}));
    sound.play_ui();
    advance_ms(100);
    sound.update();
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(tick_starts(), ticks);
    EXPECT_EQ(sound.queued_rotation_ticks(), 0);

    sound.set_muted(false);
    sound.update();
    EXPECT_EQ(tick_starts(), ticks) << "nothing asked for while muted plays later";
    // The muted pulse was not stamped, so a pulse now is heard.
    sound.consume_events(batch({T::pulse}));
    const std::vector<Heard> expected = {{"audio/ability_overdrive.ogg", -16.0}};
    EXPECT_EQ(heard(), expected);
}

TEST_F(SoundTest, MissingClipPlaysNothing) {
    FakeAudioHost h;
    h.missing.insert("audio/new/combo.ogg");
    Sound s(clock);
    s.setup(h);
    // The combo has no clip and is passed over; the shot behind it in the batch must still play.
    s.consume_events(batch({T::combo, T::shot}));
    ASSERT_EQ(h.starts.size(), 1u);
    EXPECT_EQ(h.starts[0].clip, "audio/auto_01.ogg");
}

// Requests before setup leave nothing behind: no tick is queued and no voice exists.
TEST_F(SoundTest, NothingPlaysBeforeSetup) {
    Sound s(clock);
    s.consume_events(batch({T::shot, T::pulse}));
    s.play_ui();
    s.play_rotation_tick();
    s.update();
    EXPECT_EQ(s.queued_rotation_ticks(), 0);
    EXPECT_EQ(s.voice(0), nullptr);
}

}  // namespace
}  // namespace zivolo
