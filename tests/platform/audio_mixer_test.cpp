/*
 * Checks AudioMixer offline and headless, with real Ogg Vorbis clips from the build folder and a
 * FakeClock for time. The offline test of buses pulls samples through render, while the headless
 * mixer leaves render without effect and its players move on with the clock. Players come from the
 * mixer but are owned by the caller, so they can outlive it.
 */
#include "platform/sdl/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zivolo {
namespace {

// The mixer is given a bare pointer to the clock, so each test declares its clock first and the
// clock is destroyed last.
AudioMixer::Options options(AudioMixer::Output output, const Clock* clock) {
    AudioMixer::Options o;
    o.data_root = ZIVOLO_BINARY_DIR;
    o.clock = clock;
    o.output = output;
    return o;
}

TEST(AudioMixerTest, ClipsDecodeOnceAndMissingOnesAreEmpty) {
    FakeClock clock;
    AudioMixer mixer(options(AudioMixer::Output::Offline, &clock));
    EXPECT_EQ(mixer.output(), AudioMixer::Output::Offline);
    const AudioClip a = mixer.load_clip("audio/auto_01.ogg");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.name, "audio/auto_01.ogg");
    EXPECT_EQ(a.sample_rate, 48000);
    EXPECT_NEAR(a.length_seconds(), 0.17, 0.01);
    const AudioClip b = mixer.load_clip("audio/auto_01.ogg");
    // Compares the pointers to the samples, not their values: both clips hold the same decoded
    // buffer.
    EXPECT_EQ(a.samples, b.samples) << "shared, not decoded again";
    EXPECT_TRUE(mixer.load_clip("audio/no_such_sound.ogg").empty());
    EXPECT_TRUE(mixer.load_clip("").empty());
    // A file that is not Ogg Vorbis.
    EXPECT_TRUE(mixer.load_clip(std::string(ZIVOLO_SOURCE_DIR) + "/CMakeLists.txt").empty());
}

TEST(AudioMixerTest, HeadlessRunsSilentAndPlayersStillFinish) {
    FakeClock clock{1.7e9, 1'000'000};
    AudioMixer::Options o = options(AudioMixer::Output::Device, &clock);
    o.headless = true;
    AudioMixer mixer(o);
    EXPECT_EQ(mixer.output(), AudioMixer::Output::Silent);
    auto player = mixer.create_player(AudioHost::MAIN_BUS);
    ASSERT_TRUE(player);
    player->set_clip(mixer.load_clip("audio/auto_01.ogg"));
    player->play();
    EXPECT_TRUE(player->is_playing());
    clock.advance_seconds(0.1);
    EXPECT_TRUE(player->is_playing());
    // The clip lasts about 0.17 s. After 0.1 s the position may lag the clock, since it moves in
    // whole blocks; after 0.3 s in total the clip is over.
    EXPECT_GT(player->playback_position(), 0.07);
    EXPECT_LT(player->playback_position(), 0.1);
    clock.advance_seconds(0.2);
    EXPECT_FALSE(player->is_playing());

    // The value 3 marks the buffer, so an untouched sample can be told from rendered silence.
    std::vector<float> out(64, 3.0f);
    mixer.render(out.data(), 32);
    EXPECT_EQ(out[0], 3.0f) << "render is for offline mixers only";
}

TEST(AudioMixerTest, BusesAndPlayersOnThem) {
    FakeClock clock;
    AudioMixer mixer(options(AudioMixer::Output::Offline, &clock));
    EXPECT_TRUE(mixer.has_bus(AudioHost::MAIN_BUS));
    EXPECT_FALSE(mixer.create_player("fx"));
    EXPECT_TRUE(mixer.add_bus("fx", -4.0, HardLimiter::Settings{-15.0, 0.0, 0.045}));
    EXPECT_FALSE(mixer.add_bus("fx", 0.0, std::nullopt));
    EXPECT_EQ(mixer.bus_volume_db("fx"), -4.0);
    auto player = mixer.create_player("fx");
    ASSERT_TRUE(player);
    player->set_clip(mixer.load_clip("audio/ui_01.ogg"));
    player->set_volume_db(-6.0);
    player->set_pitch(0.0);  // refused: would stall
    EXPECT_EQ(player->pitch(), 1.0);
    player->play();
    std::vector<float> out(2 * 4800);
    mixer.render(out.data(), 4800);
    double peak = 0.0;
    for (float x : out) peak = std::max(peak, std::fabs(double{x}));
    // The lower bound shows that something was heard at all. The upper one is -15 dB as an
    // amplitude, about 0.178, matching the first limiter value given to the bus.
    EXPECT_GT(peak, 0.05);
    EXPECT_LE(peak, std::pow(10.0, -15.0 / 20.0) + 1e-6);
}

TEST(AudioMixerTest, PlayersOutlivingTheMixerStaySilent) {
    FakeClock clock;
    std::unique_ptr<AudioPlayer> player;
    {
        AudioMixer mixer(options(AudioMixer::Output::Offline, &clock));
        player = mixer.create_player(AudioHost::MAIN_BUS);
        player->set_clip(mixer.load_clip("audio/ui_01.ogg"));
    }
    // The mixer was destroyed at the end of the block above, so these calls must work without
    // reaching back into it.
    player->play();
    player->stop();
    EXPECT_FALSE(player->is_playing());
}

}  // namespace
}  // namespace zivolo
