/*
 * Runs made-up stereo signals through HardLimiter, which overwrites the buffer it is given, and
 * measures the result: loud input must stay under the ceiling, quiet input must come out
 * unaltered, and the gain must climb back after a burst. The output lags the input by
 * latency_frames(), so comparisons of the two shift by that many frames.
 */
#include "platform/hard_limiter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zivolo {
namespace {

constexpr int RATE = 48000;
constexpr double PI = 3.14159265358979323846;

// Interleaves left and right, with the right channel weaker and inverted so that the two differ. f
// is called twice per frame, so a signal with state, such as the noise, gives each channel its own
// values.
std::vector<float> stereo(int frames, const std::function<double(int)>& f) {
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<float>(f(i));
        out[2 * i + 1] = static_cast<float>(-0.7 * f(i));
    }
    return out;
}

double peak(const std::vector<float>& s, size_t from = 0) {
    double p = 0.0;
    // from counts frames, and a frame is two samples.
    for (size_t i = 2 * from; i < s.size(); ++i) p = std::max(p, std::fabs(double{s[i]}));
    return p;
}

TEST(HardLimiterTest, LoudSignalsNeverPassTheCeiling) {
    struct Case {
        const char* name;
        double pre_gain_db;
        std::function<double(int)> signal;
    };
    uint32_t seed = 1;
    // The seed wraps at 32 bits and is scaled to -1 up to but not including 1. It starts at a
    // fixed value, so each run gets the same noise.
    auto noise = [&seed](int) {
        seed = seed * 1664525u + 1013904223u;
        return 2.0 * (seed / 4294967296.0) - 1.0;
    };
    const Case cases[] = {
        {"full-scale sine", 0.0, [](int i) { return std::sin(2 * PI * 1000.0 * i / RATE); }},
        {"sine with pre-gain", 6.0,
         [](int i) { return 0.8 * std::sin(2 * PI * 220.0 * i / RATE); }},
        {"bursts of square wave", 0.0,
         [](int i) { return (i / 300) % 3 == 0 ? ((i / 24) % 2 ? 1.5 : -1.5) : 0.01; }},
        {"one spike in silence", 0.0, [](int i) { return i == 5000 ? 4.0 : 0.0; }},
        {"white noise twice full scale", 0.0, [&](int i) { return 2.0 * noise(i); }},
    };
    for (const Case& c : cases) {
        HardLimiter limiter({-15.0, c.pre_gain_db, 0.045}, RATE);
        std::vector<float> s = stereo(12000, c.signal);
        // In uneven blocks, as a device asks.
        for (size_t at = 0, n = 1; at < s.size() / 2; at += n, n = n * 3 % 700 + 1) {
            // Block sizes run 1, 4, 13, 40, 121, 364, 393 and so on, up to 700 at most, and the
            // last is cut to what is left.
            const size_t frames = std::min(n, s.size() / 2 - at);
            limiter.process(s.data() + 2 * at, static_cast<int>(frames));
        }
        // The ceiling is about 0.178; the small extra allows for float rounding.
        EXPECT_LE(peak(s), std::pow(10.0, -15.0 / 20.0) + 1e-7) << c.name;
    }
}

TEST(HardLimiterTest, QuietSignalPassesUnchangedOnlyDelayed) {
    HardLimiter limiter({-15.0, 0.0, 0.045}, RATE);
    auto tone = [](int i) { return 0.1 * std::sin(2 * PI * 440.0 * i / RATE); };  // -20 dB
    std::vector<float> in = stereo(4000, tone);
    std::vector<float> out = in;
    limiter.process(out.data(), 4000);
    const int lag = limiter.latency_frames();
    EXPECT_EQ(lag, 72) << "1.5 ms at 48 kHz";
    for (int i = 0; i + lag < 4000; ++i) {
        // Exact equality, because below the ceiling the gain has to be exactly 1.
        ASSERT_EQ(out[2 * (i + lag)], in[2 * i]) << "frame " << i;
    }
}

TEST(HardLimiterTest, GainRecoversWithTheRelease) {
    HardLimiter limiter({-15.0, 0.0, 0.045}, RATE);
    const int burst = 2400;
    auto signal = [](int i) {
        const double a = i < burst ? 1.0 : 0.1;
        return a * std::sin(2 * PI * 500.0 * i / RATE);
    };
    std::vector<float> s = stereo(RATE, signal);
    limiter.process(s.data(), RATE);
    const int lag = limiter.latency_frames();
    auto gain_near = [&](int at) {
        // Ratio of output to input peaks over one period of the tone.
        double in = 0.0, out = 0.0;
        // 96 frames are one period of 500 Hz at 48 kHz, so the window holds a full peak of both
        // signals.
        for (int i = at; i < at + 96; ++i) {
            in = std::max(in, std::fabs(signal(i)));
            out = std::max(out, std::fabs(double{s[2 * (i + lag)]}));
        }
        return out / in;
    };
    const double ceiling = std::pow(10.0, -15.0 / 20.0);
    EXPECT_NEAR(gain_near(1000), ceiling, 0.01) << "inside the burst";
    // The tone after the burst, at 0.1, is below the ceiling, so any gain under 1 is left over
    // from the burst.
    EXPECT_LT(gain_near(burst + 240), 0.9) << "5 ms after: still recovering";
    EXPECT_GT(gain_near(burst + 24000), 0.99) << "0.5 s after: recovered";
}

}  // namespace
}  // namespace zivolo
