/*
 * Runs an AudioGraph without a sound device and checks the samples it mixes, the voice positions
 * and the mix timing. The usual path is to add a voice to a bus, give it a clip, start it, pull
 * interleaved stereo frames through mix and compare them with values worked out beforehand. Clips
 * are computed from the frame index, so the right output at a given frame is known. Positions and
 * times refer to the start of the last mix, so what a test reads depends on the blocks mixed
 * before it.
 */
#include "platform/audio_graph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace zivolo {
namespace {

constexpr int RATE = 48000;
constexpr double PI = 3.14159265358979323846;

// Writes the same value to the left and right sample of each frame, so the vector holds twice as
// many floats as frames. The rate is only recorded on the clip; nothing is resampled here.
AudioClip make_clip(size_t frames, const std::function<double(size_t)>& f, int rate = RATE) {
    auto s = std::make_shared<std::vector<float>>(2 * frames);
    for (size_t i = 0; i < frames; ++i) (*s)[2 * i] = (*s)[2 * i + 1] = static_cast<float>(f(i));
    AudioClip clip;
    clip.name = "test";
    clip.samples = s;
    clip.sample_rate = rate;
    return clip;
}

// The buffer is filled with 7 first, so a sample that mix leaves unwritten shows up as 7 instead
// of passing for silence.
std::vector<float> render(AudioGraph& g, int frames, uint64_t now_usec = 0) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 7.0f);
    g.mix(out.data(), frames, now_usec);
    return out;
}

// Turns decibels into an amplitude factor: 0 gives 1 and -6 gives about 0.501. Adding decibels
// multiplies factors, so a bus at -6 under a main at -4 scales by db(-10).
double db(double d) {
    return std::pow(10.0, d / 20.0);
}

TEST(AudioGraphTest, VoicesSumThroughTheirBusIntoMain) {
    struct Case {
        const char* name;
        double voice_gain, bus_db, main_db;
        double expected;
    };
    const Case cases[] = {
        {"unity", 1.0, 0.0, 0.0, 0.5},
        {"voice at half", 0.5, 0.0, 0.0, 0.25},
        {"bus at -6 dB", 1.0, -6.0, 0.0, 0.5 * db(-6.0)},
        {"bus and main", 0.5, -6.0, -4.0, 0.25 * db(-10.0)},
        {"silent bus", 1.0, -INFINITY, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        AudioGraph g(RATE);
        ASSERT_TRUE(g.add_bus("fx", c.bus_db, std::nullopt)) << c.name;
        ASSERT_TRUE(g.set_bus_volume_db(AudioGraph::MAIN_BUS, c.main_db));
        const int v = g.add_voice("fx");
        g.set_voice_clip(v, make_clip(4000, [](size_t) { return 0.5; }));
        g.set_voice_gain(v, c.voice_gain);
        g.play_voice(v, 0.0);
        render(g, 512);  // let the main volume settle
        const std::vector<float> out = render(g, 256);
        // Indices 100 and 101 are the left and right samples of frame 50.
        EXPECT_NEAR(out[100], c.expected, 1e-6) << c.name;
        EXPECT_NEAR(out[101], c.expected, 1e-6) << c.name;
    }
}

TEST(AudioGraphTest, AVoiceStopsAtTheEndOfItsClip) {
    AudioGraph g(RATE);
    const int v = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(v, make_clip(1000, [](size_t) { return 0.25; }));
    g.play_voice(v, 0.0);
    EXPECT_TRUE(g.voice_playing(v));
    const std::vector<float> out = render(g, 1500);
    // The clip ends at frame 1000; the samples are taken ten frames to either side of that edge.
    EXPECT_NEAR(out[2 * 990], 0.25, 1e-6);
    EXPECT_EQ(out[2 * 1010], 0.0f);
    EXPECT_EQ(out[2 * 1499], 0.0f);
    EXPECT_FALSE(g.voice_playing(v));
    // A voice that has run out reports position 0, not the end of its clip.
    EXPECT_EQ(g.voice_position(v), 0.0);
}

TEST(AudioGraphTest, PitchAndSampleRateSetTheSpeed) {
    struct Case {
        const char* name;
        double pitch;
        int clip_rate;
        double frames_per_output_frame;
    };
    const Case cases[] = {
        {"pitch 2", 2.0, RATE, 2.0},
        {"pitch 0.5", 0.5, RATE, 0.5},
        {"clip at half the rate", 1.0, RATE / 2, 0.5},
        {"clip at 44.1 kHz", 1.0, 44100, 44100.0 / RATE},
    };
    for (const Case& c : cases) {
        AudioGraph g(RATE);
        const int v = g.add_voice(AudioGraph::MAIN_BUS);
        // A ramp: the value read tells the position.
        g.set_voice_clip(v, make_clip(
                                20000, [](size_t i) { return i / 20000.0; }, c.clip_rate));
        g.set_voice_pitch(v, c.pitch);
        g.play_voice(v, 0.0);
        const std::vector<float> out = render(g, 4000);
        for (int i : {500, 1500, 3000}) {
            // At pitch 2, output frame 500 reads clip frame 1000, which holds 0.05. At 44.1 kHz it
            // reads position 459.375, between two frames, so the voice has to interpolate. The
            // fastest case covers 8000 of the 20000 frames, so no case reaches the end of the
            // clip.
            EXPECT_NEAR(out[2 * i], i * c.frames_per_output_frame / 20000.0, 1e-5)
                << c.name << " at " << i;
        }
    }
}

TEST(AudioGraphTest, LoopOfFractionalLengthStaysSeamless) {
    // A sine whose period is 80.3 frames loops after five periods: 401.5 frames.
    const double period = 80.3;
    const double start = 1000.0;
    AudioClip clip = make_clip(2000, [&](size_t i) { return 0.5 * std::sin(2 * PI * i / period); });
    clip.loop = true;
    clip.loop_start = start / RATE;
    // The loop runs from frame 1000 to 1401.5, so its end lies between two samples. The jump back
    // spans five whole periods and therefore keeps the phase of the sine.
    clip.loop_end = (start + 5 * period) / RATE;
    AudioGraph g(RATE);
    const int v = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(v, clip);
    g.play_voice(v, 0.0);
    const std::vector<float> out = render(g, 6000);
    double worst = 0.0;
    for (int i = 1; i < 6000; ++i) {
        // The output is compared with a sine that never wraps. Rounding the loop to whole frames
        // would slip by half a frame at a wrap, an error of up to about 0.02, some hundred times
        // the limit below.
        worst = std::max(worst, std::fabs(out[2 * i] - 0.5 * std::sin(2 * PI * i / period)));
    }
    EXPECT_LT(worst, 2e-4) << "through ten wraps";
    EXPECT_TRUE(g.voice_playing(v));
}

TEST(AudioGraphTest, TimingReadsComeFromTheLastMix) {
    AudioGraph g(RATE);
    EXPECT_EQ(g.time_since_last_mix(5'000'000), 0.0) << "before any mix";
    EXPECT_EQ(g.time_to_next_mix(5'000'000), 0.0);
    const int v = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(v, make_clip(RATE, [](size_t) { return 0.1; }));
    g.play_voice(v, 0.25);
    EXPECT_NEAR(g.voice_position(v), 0.25, 1e-12) << "where it starts, before a mix";
    render(g, 480, 1'000'000);
    EXPECT_NEAR(g.voice_position(v), 0.25, 1e-12) << "the start of the last mix";
    // The first block of 480 frames lasts 10 ms at 48000 Hz, so the second one starts at position
    // 0.26.
    render(g, 480, 1'010'000);
    EXPECT_NEAR(g.voice_position(v), 0.26, 1e-12);
    // The last mix was at 1'010'000: 4 ms have passed at 1'014'000, and 6 ms of its 10 ms block
    // remain.
    EXPECT_NEAR(g.time_since_last_mix(1'014'000), 0.004, 1e-12);
    EXPECT_NEAR(g.time_to_next_mix(1'014'000), 0.006, 1e-12);
    EXPECT_EQ(g.time_to_next_mix(1'030'000), 0.0) << "a late mix is due now, not in the past";
    // A negative latency is stored as 0.
    g.set_output_latency(-1.0);
    EXPECT_EQ(g.output_latency(), 0.0);
}

TEST(AudioGraphTest, WithoutADeviceTheGraphMovesOnWithItsClock) {
    FakeClock clock{1.7e9, 2'000'000};
    AudioGraph g(RATE);
    // No mix call follows in this test: from here the graph works through blocks of 480 frames as
    // the clock moves.
    g.run_idle(&clock, 480);
    const int once = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(once, make_clip(RATE / 2, [](size_t) { return 0.1; }));
    g.play_voice(once, 0.0);
    AudioClip loop = make_clip(RATE, [](size_t) { return 0.1; });
    loop.loop = true;
    const int looping = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(looping, loop);
    g.play_voice(looping, 0.0);

    clock.advance_usec(305'000);
    // Blocks of 10 ms: the last one started 300 ms after the start.
    EXPECT_NEAR(g.voice_position(once), 0.29, 1e-9);
    EXPECT_NEAR(g.time_since_last_mix(clock.ticks_usec()), 0.005, 1e-9);
    EXPECT_NEAR(g.time_to_next_mix(clock.ticks_usec()), 0.005, 1e-9);
    EXPECT_TRUE(g.voice_playing(once));

    clock.advance_usec(2'400'000);
    EXPECT_FALSE(g.voice_playing(once)) << "its half second is over";
    EXPECT_TRUE(g.voice_playing(looping));
    // The clock stands at 2.705 s, so the last block started at 2.7 s. The voice is one block
    // behind, as in the first reading, which gives 2.69 s, or 0.69 s into the loop.
    EXPECT_NEAR(g.voice_position(looping), 0.69, 1e-9) << "2.7 s into a 1 s loop";
}

TEST(AudioGraphTest, ACutOffSoundFadesOutInsteadOfClicking) {
    AudioGraph g(RATE);
    const int v = g.add_voice(AudioGraph::MAIN_BUS);
    g.set_voice_clip(v, make_clip(RATE, [](size_t) { return 0.5; }));
    g.play_voice(v, 0.0);
    render(g, 100);
    g.stop_voice(v);
    const std::vector<float> out = render(g, 200);
    // The fade starts from the level the sound had when it was stopped, so there is no step at the
    // cut.
    EXPECT_NEAR(out[0], 0.5, 1e-6);
    // The 200 frames rendered above must stay more than DECLICK_FRAMES, or the last read of this
    // test runs past the buffer.
    for (int i = 1; i < AudioVoice::DECLICK_FRAMES; ++i) {
        ASSERT_LE(out[2 * i], out[2 * (i - 1)]) << "frame " << i;
        ASSERT_LT(out[2 * (i - 1)] - out[2 * i], 0.01) << "frame " << i;
    }
    EXPECT_EQ(out[2 * AudioVoice::DECLICK_FRAMES], 0.0f);
}

TEST(AudioGraphTest, BadRequestsChangeNothing) {
    AudioGraph g(RATE);
    EXPECT_EQ(g.add_voice("nowhere"), -1);
    EXPECT_FALSE(g.add_bus("", 0.0, std::nullopt));
    EXPECT_TRUE(g.add_bus("fx", -3.0, std::nullopt));
    EXPECT_FALSE(g.add_bus("fx", 0.0, std::nullopt));
    EXPECT_FALSE(g.add_bus(AudioGraph::MAIN_BUS, 0.0, std::nullopt));
    // The second add asked for 0 dB, so -3 shows that the refused duplicate left the first bus
    // alone.
    EXPECT_EQ(g.bus_volume_db("fx"), -3.0);
    EXPECT_FALSE(g.set_bus_volume_db("fx", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(g.bus_volume_db("fx"), -3.0);
    EXPECT_FALSE(g.bus_volume_db("nowhere").has_value());
    // Unknown voices are ignored.
    g.play_voice(42, 0.0);
    g.stop_voice(-1);
    EXPECT_FALSE(g.voice_playing(42));
    // A start at no number starts at the beginning; an empty clip never plays.
    const int v = g.add_voice("fx");
    g.set_voice_clip(v, make_clip(100, [](size_t) { return 0.1; }));
    g.play_voice(v, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(g.voice_position(v), 0.0);
    EXPECT_TRUE(g.voice_playing(v));
    // The voice is still playing when its clip is replaced by an empty one.
    g.set_voice_clip(v, AudioClip{});
    g.play_voice(v, 0.0);
    EXPECT_FALSE(g.voice_playing(v));
    const std::vector<float> out = render(g, 64);
    // A NaN taken over from the volume or the start position would spread into the mixed samples.
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace zivolo
