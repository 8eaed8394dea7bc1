// The audio files the build synthesises: every one the game plays is there,
// decodes, and fits its use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/vorbis_decoder.hpp"

namespace zivolo {
namespace {

// Takes a path relative to the build directory, since the clips are build products and not part of
// the source tree.
AudioClip load(const std::string& path) {
    return VorbisDecoder::decode_file(std::string(ZIVOLO_BINARY_DIR) + "/" + path);
}

// Takes a range in frames, not samples. Doubling both ends reads the left and right samples of
// interleaved stereo, so frames 0 to 4 cover samples 0 to 7. An empty range gives 0.
double peak_of(const AudioClip& clip, size_t from, size_t to) {
    double p = 0.0;
    for (size_t i = 2 * from; i < 2 * to; ++i)
        p = std::max(p, std::fabs(double{(*clip.samples)[i]}));
    return p;
}

// Averages both channels together to find a constant offset. The clip must hold samples, as an
// empty one would divide 0 by 0.
double mean_of(const AudioClip& clip) {
    double m = 0.0;
    for (float x : *clip.samples) m += x;
    return m / static_cast<double>(clip.samples->size());
}

TEST(AudioFilesTest, EveryEffectIsShortSoftEdgedAndNearFullScale) {
    struct Case {
        const char* path;
        double min_seconds, max_seconds;
    };
    // Attack cues play many times a second; ticks come 32 ms apart; a gapped
    // cue ends within its gap.
    const Case cases[] = {
        {"audio/auto_01.ogg", 0.15, 0.25},
        {"audio/nitrogen_01.ogg", 0.15, 0.25},
        {"audio/ice_impact_01.ogg", 0.15, 0.25},
        {"audio/ability_overdrive.ogg", 0.15, 0.25},
        {"audio/new/rocket_launch.ogg", 0.15, 0.25},
        {"audio/new/homing.ogg", 0.15, 0.25},
        {"audio/new/beam.ogg", 0.15, 0.25},
        {"audio/new/heal.ogg", 0.15, 0.25},
        {"audio/new/sonic.ogg", 0.15, 0.25},
        {"audio/new/mine_arm.ogg", 0.15, 0.25},
        {"audio/build_complete.ogg", 0.15, 0.40},
        {"audio/new/combo.ogg", 0.15, 0.65},
        {"audio/ui_01.ogg", 0.02, 0.09},
        {"audio/new/rotation_tick.ogg", 0.015, 0.09},
    };
    for (const Case& c : cases) {
        const AudioClip clip = load(c.path);
        // Stops the test here on a failed decode, because the checks below read through the sample
        // pointer.
        ASSERT_FALSE(clip.empty()) << c.path;
        EXPECT_EQ(clip.sample_rate, 48000) << c.path;
        EXPECT_GE(clip.length_seconds(), c.min_seconds) << c.path;
        EXPECT_LE(clip.length_seconds(), c.max_seconds) << c.path;
        const size_t n = clip.frames();
        const double peak = peak_of(clip, 0, n);
        // Two decibels below full scale is 10^(-0.1), about 0.794.
        EXPECT_GT(peak, std::pow(10.0, -2.0 / 20.0)) << c.path;
        EXPECT_LT(peak, 1.0) << c.path;
        EXPECT_LT(std::fabs(mean_of(clip)), 0.002) << c.path << ": offset";
        EXPECT_LT(peak_of(clip, 0, 4), 0.05) << c.path << ": starts softly";
        // The last 96 frames are 2 ms at 48 kHz. The subtraction is unsigned, so a clip needs at
        // least 96 frames; the lowest minimum in the table, 0.015 s, is 720.
        EXPECT_LT(peak_of(clip, n - 96, n), 0.02) << c.path << ": ends in silence";
    }
}

TEST(AudioFilesTest, MusicHasItsLeadInAndAnEvenLoop) {
    const AudioClip music = load("audio/music/vuzavov-adaraviri-d-95bpm.ogg");
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.sample_rate, 48000);
    // 68 beats of 0.631578 s: four of lead-in and the 64 of the loop.
    EXPECT_GE(music.length_seconds(), 42.947304);
    const double peak = peak_of(music, 0, music.frames());
    EXPECT_GT(peak, 0.7);
    EXPECT_LT(peak, 1.0);
    EXPECT_LT(std::fabs(mean_of(music)), 0.001);

    // No beat of the loop drops out or stands out: every one within 6 dB of
    // the typical beat, left and right alike.
    const double beat = 0.631578, start = 4 * beat;
    std::vector<double> left, right;
    for (int b = 0; b < 64; ++b) {
        // Both ends are worked out from the beat number instead of being added up, so rounding
        // does not build up and each beat starts on the frame where the last one ended.
        const size_t from = static_cast<size_t>((start + b * beat) * music.sample_rate);
        const size_t to = static_cast<size_t>((start + (b + 1) * beat) * music.sample_rate);
        double l = 0.0, r = 0.0;
        for (size_t i = from; i < to; ++i) {
            l += std::pow((*music.samples)[2 * i], 2);
            r += std::pow((*music.samples)[2 * i + 1], 2);
        }
        // Mean power in decibels. A silent beat gives minus infinity, which fails the comparison
        // below.
        left.push_back(10.0 * std::log10(l / (to - from)));
        right.push_back(10.0 * std::log10(r / (to - from)));
    }
    // Sorts a copy, because the loop below still needs the levels in beat order.
    std::vector<double> sorted = left;
    std::sort(sorted.begin(), sorted.end());
    const double typical = sorted[32];
    for (int b = 0; b < 64; ++b) {
        EXPECT_NEAR(left[b], typical, 6.0) << "beat " << b;
        EXPECT_NEAR(right[b], left[b], 3.0) << "beat " << b;
    }
}

}  // namespace
}  // namespace zivolo
