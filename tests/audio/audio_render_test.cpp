// Listens to the game offline: the real mixer renders the real audio files
// into buffers, with the music and the sound effects driven as the game does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/music.hpp"
#include "audio/sound.hpp"
#include "platform/sdl/audio_mixer.hpp"

namespace zivolo {
namespace {

constexpr int RATE = AudioMixer::SAMPLE_RATE;
constexpr double BEAT = Rhythm::BEAT_SECONDS;

AudioMixer::Options offline(const Clock& clock) {
    AudioMixer::Options o;
    o.data_root = ZIVOLO_BINARY_DIR;
    o.clock = &clock;
    o.output = AudioMixer::Output::Offline;
    return o;
}

// Renders `seconds` of output, as the device would ask for it, summed to mono.
std::vector<float> render_mono(AudioMixer& mixer, double seconds) {
    const int frames = static_cast<int>(std::ceil(seconds * RATE));
    std::vector<float> block(2 * AudioMixer::DEVICE_FRAMES);
    std::vector<float> mono;
    mono.reserve(static_cast<size_t>(frames));
    for (int done = 0; done < frames; done += AudioMixer::DEVICE_FRAMES) {
        const int n = std::min(AudioMixer::DEVICE_FRAMES, frames - done);
        mixer.render(block.data(), n);
        for (int i = 0; i < n; ++i) mono.push_back(block[2 * i] + block[2 * i + 1]);
    }
    return mono;
}

// Onset of the sound that starts near `frame`, in frames from it: the first
// frame where the signal's slope rises well above what came just before.
double onset_near(const std::vector<float>& x, long frame) {
    auto slope = [&](long i) { return std::fabs(double{x[i]} - double{x[i - 1]}); };
    double peak = 0.0, before = 0.0;
    for (long i = frame - 96; i < frame + 288; ++i) peak = std::max(peak, slope(i));
    for (long i = frame - 480; i < frame - 96; ++i) before = std::max(before, slope(i));
    const double threshold = std::max(0.25 * peak, 1.5 * before);
    for (long i = frame - 96; i < frame + 288; ++i) {
        if (slope(i) > threshold) return static_cast<double>(i - frame);
    }
    return 1e9;
}

TEST(AudioRenderTest, MusicBeatsFallOnTheGridThroughTheLoopAndAcrossItsSeam) {
    FakeClock clock;
    AudioMixer mixer(offline(clock));
    Music music(clock);
    music.setup(mixer);
    ASSERT_TRUE(music.has_player());
    // Four beats past the loop's end: the seam and the next loop's first beats.
    const std::vector<float> out = render_mono(mixer, Music::LOOP_SECONDS + 4 * BEAT + 0.05);

    // Transport 0 is the first frame; beat 0 itself starts under the fade-in.
    for (int beat = 1; beat < Music::BEATS + 4; ++beat) {
        const double exact = beat * BEAT * RATE;
        const long frame = std::lround(exact);
        const double offset_ms = (onset_near(out, frame) + frame - exact) * 1000.0 / RATE;
        EXPECT_LT(std::fabs(offset_ms), 1.0) << "beat " << beat;
    }
}

TEST(AudioRenderTest, TheLoopContinuesAsTheFileDoesPastItsEnd) {
    // The same half second across the seam, once looping and once played
    // straight on into the audio the file keeps after the loop's end.
    std::vector<std::vector<float>> takes;
    for (bool loop : {true, false}) {
        FakeClock clock;
        AudioMixer mixer(offline(clock));
        AudioClip track = mixer.load_clip(Music::TRACK_PATH);
        ASSERT_FALSE(track.empty());
        ASSERT_GE(track.length_seconds(), 42.947304 + 0.3);
        track.loop = loop;
        track.loop_start = Music::LOOP_OFFSET_SECONDS;
        track.loop_end = Music::STREAM_BEATS * BEAT;
        auto player = mixer.create_player(AudioHost::MAIN_BUS);
        player->set_clip(track);
        player->play(Music::STREAM_BEATS * BEAT - 0.25);
        takes.push_back(render_mono(mixer, 0.5));
    }
    double diff = 0.0, level = 0.0;
    for (size_t i = RATE / 4; i < takes[0].size(); ++i) {
        diff += std::pow(takes[0][i] - takes[1][i], 2);
        level += std::pow(takes[1][i], 2);
    }
    ASSERT_GT(level, 0.0);
    EXPECT_LT(10.0 * std::log10(diff / level), -30.0) << "dB of difference after the seam";

    // No click at the seam: right after it the looping take strays no further
    // from the straight one than the codec's own noise does anywhere later.
    auto largest_gap = [&](size_t from, size_t to) {
        double g = 0.0;
        for (size_t i = from; i < to; ++i)
            g = std::max(g, double{std::fabs(takes[0][i] - takes[1][i])});
        return g;
    };
    const size_t seam = RATE / 4;
    EXPECT_LT(largest_gap(seam, seam + 96), 1.5 * largest_gap(seam + 96, takes[0].size()));
}

TEST(AudioRenderTest, ABurstOfLoudCuesStaysUnderTheEffectsCeiling) {
    const double ceiling = std::pow(10.0, Sound::BUS_LIMITER.ceiling_db / 20.0);
    using T = BattleEventType;
    std::vector<BattleEvent> burst;
    for (T t : {T::shot, T::shot, T::mine, T::mine, T::laser, T::laser, T::chain, T::chain, T::heal,
                T::heal, T::sonic, T::focus, T::pulse, T::upgrade}) {
        burst.push_back(BattleEvent::make(t, {}, {}, -1, 0.0));
    }
    double limited_peak = 0.0, open_peak = 0.0;
    for (bool limited : {true, false}) {
        FakeClock clock;
        AudioMixer mixer(offline(clock));
        if (!limited) mixer.add_bus(Sound::BUS_NAME, Sound::BUS_VOLUME_DB, std::nullopt);
        Sound sound(clock);
        sound.setup(mixer);
        sound.consume_events(burst);
        sound.play_ui();
        int playing = 0;
        for (int i = 0; i < Sound::VOICE_COUNT; ++i) playing += sound.voice(i)->is_playing();
        EXPECT_EQ(playing, 8);
        double peak = 0.0;
        for (float x : render_mono(mixer, 0.5)) peak = std::max(peak, std::fabs(0.5 * x));
        (limited ? limited_peak : open_peak) = peak;
    }
    EXPECT_GT(open_peak, 1.5 * ceiling) << "the burst is loud enough to need the limiter";
    EXPECT_LE(limited_peak, ceiling * (1.0 + 1e-6));
    EXPECT_GT(limited_peak, 0.8 * ceiling);
}

}  // namespace
}  // namespace zivolo
