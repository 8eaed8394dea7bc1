// Writes the game's music and sound effects as Ogg Vorbis files.
//
//   zivolo_audio_synth OUTPUT_DIR
//
// Everything is synthesised from fixed numbers, so every build gets the same
// files. The music is one loop of 64 beats at 0.631578 s a beat after four
// beats of lead-in; every instrument is a function of continuous time, summed
// over the neighbouring repetitions of the loop, so the loop is periodic to the
// sample and its seam cannot be heard.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double RATE = 48000.0;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

// ---------------------------------------------------------------------------
// Small signal helpers.

// A sine from a table with linear interpolation: about -130 dB from exact.
class SineTable {
public:
    static constexpr int SIZE = 4096;
    SineTable() {
        for (int i = 0; i <= SIZE; ++i) _t[i] = std::sin(TWO_PI * i / SIZE);
    }
    // Sine of 2 pi x (x in cycles).
    double operator()(double cycles) const {
        double f = cycles - std::floor(cycles);
        const double p = f * SIZE;
        const int i = static_cast<int>(p);
        return _t[i] + (_t[i + 1] - _t[i]) * (p - i);
    }

private:
    std::array<double, SIZE + 1> _t{};
};

const SineTable SIN;

double midi_hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Raised-cosine rise from 0 to 1 over `length` seconds.
double rise(double t, double length) {
    if (t <= 0.0) return 0.0;
    if (t >= length) return 1.0;
    return 0.5 - 0.5 * std::cos(PI * t / length);
}

// 1 until `length - fade`, then a raised-cosine fall to 0 at `length`.
double fall(double t, double length, double fade) {
    if (t >= length) return 0.0;
    if (t <= length - fade) return 1.0;
    return 0.5 + 0.5 * std::cos(PI * (t - (length - fade)) / fade);
}

// Magnitude of a gentle two-pole low-pass at frequency f.
double lowpass_gain(double f, double cutoff) {
    const double x = f / cutoff;
    return 1.0 / std::sqrt(1.0 + x * x * x * x);
}

// Deterministic white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed) : _s(seed ? seed : 0x9e3779b9u) {}
    double next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return static_cast<double>(_s) / 2147483648.0 - 1.0;
    }

private:
    uint32_t _s;
};

// Zero-delay state-variable filter (low, band and high pass from one state).
class Svf {
public:
    void set(double cutoff, double q) {
        const double g = std::tan(PI * std::clamp(cutoff, 10.0, RATE * 0.45) / RATE);
        _g = g;
        _k = 1.0 / q;
        _a1 = 1.0 / (1.0 + g * (g + _k));
    }
    struct Out {
        double low, band, high;
    };
    Out run(double x) {
        const double v3 = x - _ic2;
        const double v1 = _a1 * (_ic1 + _g * v3);
        const double v2 = _ic2 + _g * v1;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        return {v2, v1, x - _k * v1 - v2};
    }

private:
    double _g = 0.0, _k = 1.0, _a1 = 1.0, _ic1 = 0.0, _ic2 = 0.0;
};

// ---------------------------------------------------------------------------
// Ogg Vorbis output.

bool write_ogg(const std::filesystem::path& path, const std::vector<float>& left,
               const std::vector<float>& right, bool stereo, float quality, uint32_t serial) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::filesystem::path tmp = path.string() + ".tmp";
    FILE* out = std::fopen(tmp.string().c_str(), "wb");
    if (!out) return false;

    const int channels = stereo ? 2 : 1;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(RATE), quality) != 0) {
        std::fclose(out);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "zivolo_audio_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    bool ok = true;
    auto flush_pages = [&](bool force) {
        ogg_page og;
        while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            ok = ok && std::fwrite(og.header, 1, og.header_len, out) ==
                           static_cast<size_t>(og.header_len);
            ok =
                ok && std::fwrite(og.body, 1, og.body_len, out) == static_cast<size_t>(og.body_len);
        }
    };
    {
        ogg_packet header, comment, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comment);
        ogg_stream_packetin(&os, &code);
        flush_pages(true);
    }
    const size_t frames = left.size();
    const size_t chunk = 4096;
    for (size_t at = 0;; at += chunk) {
        const size_t n = at < frames ? std::min(chunk, frames - at) : 0;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buf[0][i] = left[at + i];
                if (stereo) buf[1][i] = right[at + i];
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flush_pages(false);
            }
        }
        if (n == 0) break;
    }
    flush_pages(true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

uint32_t name_serial(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Scales a sound so that its largest sample is `peak`, and removes any offset.
void normalise(std::vector<float>& left, std::vector<float>& right, double peak) {
    double mean = 0.0;
    for (size_t i = 0; i < left.size(); ++i) mean += left[i] + right[i];
    mean /= std::max<size_t>(1, 2 * left.size());
    double top = 1e-9;
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] -= static_cast<float>(mean);
        right[i] -= static_cast<float>(mean);
        top = std::max({top, std::fabs(double{left[i]}), std::fabs(double{right[i]})});
    }
    const float g = static_cast<float>(peak / top);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] *= g;
        right[i] *= g;
    }
}

// ---------------------------------------------------------------------------
// The music: a rhythmic figure over a muted pad that opens up in accents.

constexpr double BEAT = 0.631578;
constexpr int LOOP_BEATS = 64;
constexpr int LEAD_IN_BEATS = 4;
constexpr double LOOP_START = LEAD_IN_BEATS * BEAT;    // 2.526312 s
constexpr double LOOP_LENGTH = LOOP_BEATS * BEAT;      // 40.420992 s
constexpr double LOOP_END = LOOP_START + LOOP_LENGTH;  // 42.947304 s
// Some audio after the loop's end, so a player reading across it finds the
// loop's own beginning there.
constexpr double TRACK_SECONDS = LOOP_END + 0.6;

struct Chord {
    double bass;                // MIDI note of the bass
    std::array<double, 3> pad;  // MIDI notes of the pad
    std::array<double, 4> arp;  // MIDI notes of the figure
};

// Two bars each: Dm, Bb, F, C, Dm, Bb, Gm, A.
const std::array<Chord, 8> CHORDS = {{
    {38, {57, 62, 65}, {62, 65, 69, 74}},
    {34, {58, 62, 65}, {62, 65, 70, 74}},
    {41, {57, 60, 65}, {60, 65, 69, 72}},
    {36, {55, 60, 64}, {60, 64, 67, 72}},
    {38, {57, 62, 65}, {62, 65, 69, 74}},
    {34, {58, 62, 65}, {62, 65, 70, 74}},
    {43, {55, 58, 62}, {62, 67, 70, 74}},
    {33, {57, 61, 64}, {61, 64, 69, 73}},
}};

const Chord& chord_at_beat(double beat) {
    const int bar = static_cast<int>(std::floor(beat / 4.0));
    return CHORDS[static_cast<size_t>(((bar / 2) % 8 + 8) % 8)];
}

// One sound of the score: starts at `beat` of the loop, lasts `seconds`, and
// adds itself into a stereo buffer at a given start time.
struct Event {
    double beat;
    double seconds;
    std::function<void(double start, std::vector<float>& l, std::vector<float>& r)> render;
};

// Adds f(tau) for every sample of [start, start + length) inside the buffer.
template <class F>
void add_span(double start, double length, std::vector<float>& l, std::vector<float>& r, F&& f) {
    const long n = static_cast<long>(l.size());
    long first = static_cast<long>(std::ceil(start * RATE));
    long last = static_cast<long>(std::floor((start + length) * RATE));
    first = std::max(first, 0L);
    last = std::min(last, n - 1);
    for (long i = first; i <= last; ++i) {
        const double tau = i / RATE - start;
        double a, b;
        f(tau, a, b);
        l[i] += static_cast<float>(a);
        r[i] += static_cast<float>(b);
    }
}

// Soft kick: a falling sine with a one-and-a-half millisecond attack.
Event kick(double beat, double level) {
    return {beat, 0.42, [level](double start, auto& l, auto& r) {
                add_span(start, 0.42, l, r, [level](double t, double& a, double& b) {
                    // Frequency 46 + 92 e^(-t/0.028) Hz, integrated for the phase.
                    const double phase = 46.0 * t + 92.0 * 0.028 * (1.0 - std::exp(-t / 0.028));
                    const double body = SIN(phase) * std::exp(-t / 0.16);
                    const double knock = SIN(1650.0 * t) * std::exp(-t / 0.004) * 0.18;
                    const double v = level * rise(t, 0.0015) * (body + knock) * fall(t, 0.42, 0.1);
                    a = b = v;
                });
            }};
}

// A muted mallet: harmonics that die away faster the higher they are. An
// accented note rings brighter and longer.
Event pluck(double beat, double note, double level, double bright, double pan) {
    const double f0 = midi_hz(note);
    const double length = 0.25 + 0.45 * bright;
    return {beat, length, [=](double start, auto& l, auto& r) {
                const double gl = std::sqrt(0.5 * (1.0 - pan)), gr = std::sqrt(0.5 * (1.0 + pan));
                // Slightly stretched harmonics, as a struck bar has.
                std::array<double, 6> freq{}, decay{}, amp{};
                int count = 0;
                for (int k = 1; k <= 6; ++k) {
                    const double f = f0 * k * (1.0 + 0.0007 * (k - 1) * (k - 1));
                    if (f > 9000.0) break;
                    freq[count] = f;
                    decay[count] = 6.0 + k * (10.0 - 7.0 * bright);
                    amp[count] = std::pow(k, -1.6 + 0.7 * bright);
                    ++count;
                }
                add_span(start, length, l, r, [&](double t, double& a, double& b) {
                    double v = 0.0;
                    for (int k = 0; k < count; ++k) {
                        v += SIN(freq[k] * t) * std::exp(-t * decay[k]) * amp[k];
                    }
                    v *= level * rise(t, 0.004) * fall(t, length, 0.05);
                    a = v * gl;
                    b = v * gr;
                });
            }};
}

// Round sub bass with a little second harmonic for small speakers.
Event bass(double beat, double beats, double note, double level) {
    const double f0 = midi_hz(note);
    const double length = beats * BEAT;
    return {beat, length, [=](double start, auto& l, auto& r) {
                add_span(start, length, l, r, [&](double t, double& a, double& b) {
                    const double v =
                        SIN(f0 * t) + 0.28 * SIN(2.0 * f0 * t) + 0.08 * SIN(3.0 * f0 * t);
                    const double env = rise(t, 0.006) * fall(t, length, 0.05) *
                                       (0.75 + 0.25 * std::exp(-t / 0.12));
                    a = b = v * env * level;
                });
            }};
}

// Hi-hat: high-passed noise with a short fall. Its noise is counted from its
// own first sample, and it ends well inside the loop.
Event hat(double beat, double level, double length, double pan) {
    return {beat, length, [=](double start, auto& l, auto& r) {
                Noise noise(0x5eedu + static_cast<uint32_t>(beat * 4.0 + 0.5));
                Svf hp;
                hp.set(7200.0, 0.8);
                Svf bp;
                bp.set(10500.0, 1.4);
                const double gl = std::sqrt(0.5 * (1.0 - pan)), gr = std::sqrt(0.5 * (1.0 + pan));
                add_span(start, length, l, r, [&](double t, double& a, double& b) {
                    const double x = noise.next();
                    const double v = 0.6 * hp.run(x).high + 0.5 * bp.run(x).band;
                    const double env = rise(t, 0.001) * std::exp(-t / (length * 0.28)) *
                                       fall(t, length, length * 0.3);
                    a = v * env * level * gl;
                    b = v * env * level * gr;
                });
            }};
}

// Soft clap: three quick bursts of band-passed noise and a short tail.
Event clap(double beat, double level) {
    const double length = 0.2;
    return {beat, length, [=](double start, auto& l, auto& r) {
                Noise nl(0xc1a9u + static_cast<uint32_t>(beat * 4.0 + 0.5));
                Noise nr(0x7a11u + static_cast<uint32_t>(beat * 4.0 + 0.5));
                Svf fl, fr;
                fl.set(1350.0, 1.6);
                fr.set(1500.0, 1.6);
                add_span(start, length, l, r, [&](double t, double& a, double& b) {
                    double env = 0.0;
                    for (int k = 0; k < 3; ++k) {
                        const double s = t - k * 0.009;
                        if (s >= 0.0) env += rise(s, 0.0012) * std::exp(-s / 0.006) * 0.6;
                    }
                    env += rise(t - 0.018, 0.002) * std::exp(-(t - 0.018) / 0.05);
                    env *= fall(t, length, 0.05) * level;
                    a = fl.run(nl.next()).band * env;
                    b = fr.run(nr.next()).band * env;
                });
            }};
}

// Beats of the loop at which the pad opens up, and how far.
struct Accent {
    double beat;
    double depth;
};

std::vector<Accent> accents() {
    std::vector<Accent> out;
    for (int bar = 0; bar < 16; ++bar) {
        const double b = bar * 4.0;
        if (bar % 4 == 0) out.push_back({b, 0.75});
        if (bar >= 12 || bar % 2 == 1) out.push_back({b + 2.5, bar >= 12 ? 0.9 : 0.6});
        if (bar >= 8 && bar % 2 == 0) out.push_back({b + 3.5, 0.45});
    }
    return out;
}

// How open the pad is at a time of the loop, counting accents that rang over
// from the loop before.
double openness(double loop_time, const std::vector<Accent>& list) {
    double a = 0.0;
    for (const Accent& acc : list) {
        for (int k = -1; k <= 0; ++k) {
            const double s = loop_time - (acc.beat * BEAT + k * LOOP_LENGTH);
            if (s < 0.0 || s > 1.5) continue;
            a += acc.depth * rise(s, 0.03) * std::exp(-s / 0.2);
        }
    }
    return std::min(a, 1.2);
}

double loop_time_of(double file_time) {
    const double x = std::fmod(file_time - LOOP_START, LOOP_LENGTH);
    return x < 0.0 ? x + LOOP_LENGTH : x;
}

// The muted pad: two detuned saw-like voices per note through a low-pass that
// the accents open.
Event pad(double beat, double beats, const Chord& chord, double level) {
    const double length = beats * BEAT + 0.8;
    return {
        beat, length, [=](double start, auto& l, auto& r) {
            const std::vector<Accent> list = accents();
            const int block = 32;
            const long n = static_cast<long>(l.size());
            const long first = std::max(0L, static_cast<long>(std::ceil(start * RATE)));
            const long last = std::min(n - 1, static_cast<long>((start + length) * RATE));
            struct Osc {
                double f;
                double pan_l, pan_r;
            };
            std::vector<Osc> osc;
            for (size_t i = 0; i < chord.pad.size(); ++i) {
                for (int d = -1; d <= 1; d += 2) {
                    const double f = midi_hz(chord.pad[i] + d * 0.07);
                    const double pan = 0.35 * d * (i == 1 ? -1.0 : 1.0);
                    osc.push_back({f, std::sqrt(0.5 * (1.0 - pan)), std::sqrt(0.5 * (1.0 + pan))});
                }
            }
            const int harmonics = 12;
            std::vector<double> g0(osc.size() * harmonics), g1(g0.size());
            auto gains = [&](double file_time, std::vector<double>& g, double& amp) {
                const double open = openness(loop_time_of(file_time), list);
                const double cutoff = 320.0 + 3400.0 * open;
                const double t = file_time - start;
                amp = level * rise(t, 0.35) * fall(t, length, 0.8) * (0.8 + 0.55 * open);
                for (size_t o = 0; o < osc.size(); ++o) {
                    for (int k = 1; k <= harmonics; ++k) {
                        const double f = osc[o].f * k;
                        g[o * harmonics + k - 1] = f > 7000.0 ? 0.0 : lowpass_gain(f, cutoff) / k;
                    }
                }
            };
            for (long b0 = first; b0 <= last; b0 += block) {
                const long b1 = std::min(b0 + block, last + 1);
                double a0, a1;
                gains(b0 / RATE, g0, a0);
                gains(b1 / RATE, g1, a1);
                for (long i = b0; i < b1; ++i) {
                    const double w = static_cast<double>(i - b0) / block;
                    const double t = i / RATE - start;
                    const double amp = a0 + (a1 - a0) * w;
                    double sl = 0.0, sr = 0.0;
                    for (size_t o = 0; o < osc.size(); ++o) {
                        // Harmonic k from the fundamental by the recurrence
                        // sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x).
                        const double cycles = osc[o].f * t;
                        const double c1 = 2.0 * SIN(cycles + 0.25);
                        double s_prev = 0.0, s_k = SIN(cycles), v = 0.0;
                        for (int k = 1; k <= harmonics; ++k) {
                            const size_t j = o * harmonics + k - 1;
                            v += (g0[j] + (g1[j] - g0[j]) * w) * s_k;
                            const double s_next = c1 * s_k - s_prev;
                            s_prev = s_k;
                            s_k = s_next;
                        }
                        sl += v * osc[o].pan_l;
                        sr += v * osc[o].pan_r;
                    }
                    l[i] += static_cast<float>(sl * amp);
                    r[i] += static_cast<float>(sr * amp);
                }
            }
        }};
}

std::vector<Event> score() {
    std::vector<Event> ev;
    // Pad: one chord every two bars.
    for (int slot = 0; slot < 8; ++slot) ev.push_back(pad(slot * 8.0, 8.0, CHORDS[slot], 0.05));
    for (int beat = 0; beat < LOOP_BEATS; ++beat) {
        const int bar = beat / 4;
        const int in_bar = beat % 4;
        ev.push_back(kick(beat, bar % 4 == 0 && in_bar == 0 ? 0.9 : 0.8));
        if (bar >= 4) ev.push_back(hat(beat + 0.5, bar >= 12 ? 0.22 : 0.17, 0.07, 0.3));
        if (bar >= 8) {
            ev.push_back(hat(beat + 0.25, 0.06, 0.035, -0.2));
            ev.push_back(hat(beat + 0.75, 0.07, 0.035, 0.1));
            if (in_bar == 1 || in_bar == 3) ev.push_back(clap(beat, bar >= 12 ? 0.5 : 0.38));
        }
    }
    // The figure: sixteenths grouped 3 + 3 + 2, over the chord's tones.
    const std::array<int, 7> steps = {0, 3, 6, 8, 10, 11, 14};
    const std::array<int, 7> tones = {0, 2, 1, 3, 2, 1, 2};
    const std::array<double, 7> accent = {1.0, 0.55, 0.85, 0.6, 0.5, 0.45, 0.7};
    for (int bar = 0; bar < 16; ++bar) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const double b = bar * 4.0 + steps[i] * 0.25;
            const Chord& c = chord_at_beat(b);
            const bool open = (bar >= 12 && (steps[i] == 6 || steps[i] == 10)) ||
                              (bar % 4 == 3 && steps[i] == 10);
            const double bright = open ? 0.9 : 0.15 * accent[i];
            const double level = 0.13 * accent[i] * (bar < 4 ? 0.8 : 1.0);
            const double pan = (i % 2 == 0 ? -0.3 : 0.3);
            ev.push_back(pluck(b, c.arp[tones[i]], level, bright, pan));
            // A quiet echo a dotted eighth later, on the other side.
            ev.push_back(pluck(b + 0.75, c.arp[tones[i]], level * 0.32, bright * 0.5, -pan));
        }
        // The last bar climbs back to the top.
        if (bar == 15) {
            for (int s = 0; s < 4; ++s) {
                const Chord& c = chord_at_beat(bar * 4.0 + 3.0);
                ev.push_back(pluck(bar * 4.0 + 3.0 + s * 0.25, c.arp[s] + 12.0, 0.07, 0.4, 0.2));
            }
        }
    }
    // Bass from the fifth bar: a syncopated figure on the root.
    for (int bar = 4; bar < 16; ++bar) {
        const double b = bar * 4.0;
        const double root = chord_at_beat(b).bass;
        ev.push_back(bass(b, 1.3, root, 0.30));
        ev.push_back(bass(b + 1.5, 0.45, root, 0.24));
        ev.push_back(bass(b + 2.5, 0.45, root + 12.0, 0.2));
        ev.push_back(bass(b + 3.0, 0.85, root, 0.26));
    }
    return ev;
}

void make_music(std::vector<float>& l, std::vector<float>& r) {
    const size_t frames = static_cast<size_t>(std::ceil(TRACK_SECONDS * RATE));
    l.assign(frames, 0.0f);
    r.assign(frames, 0.0f);
    // Each sound at its place in the loop and in the loops before and after,
    // wherever that falls inside the file: the lead-in is the loop's own end.
    for (const Event& e : score()) {
        for (int k = -1; k <= 1; ++k) {
            const double start = LOOP_START + e.beat * BEAT + k * LOOP_LENGTH;
            if (start + e.seconds < 0.0 || start > TRACK_SECONDS) continue;
            e.render(start, l, r);
        }
    }
    // A gentle rise over the first two beats of the lead-in, never played.
    for (size_t i = 0; i < frames; ++i) {
        const double g = rise(i / RATE, 2.0 * BEAT);
        l[i] *= static_cast<float>(g);
        r[i] *= static_cast<float>(g);
    }
}

// ---------------------------------------------------------------------------
// Sound effects, mono.

using Mono = std::vector<float>;

template <class F>
Mono render_mono(double seconds, F&& f) {
    Mono out(static_cast<size_t>(std::ceil(seconds * RATE)));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / RATE;
        out[i] = static_cast<float>(f(t) * fall(t, seconds, std::min(0.03, seconds * 0.25)));
    }
    return out;
}

// A phase that follows a frequency changing exponentially from f0 to f1.
double glide_phase(double t, double f0, double f1, double tau) {
    return f1 * t + (f0 - f1) * tau * (1.0 - std::exp(-t / tau));
}

// Shots of the core and the cannon: a soft wooden knock with a falling pitch.
Mono shot() {
    Noise noise(11);
    Svf bp;
    bp.set(3200.0, 2.0);
    return render_mono(0.17, [&](double t) {
        const double p = glide_phase(t, 900.0, 520.0, 0.025);
        const double body =
            SIN(p) * std::exp(-t / 0.04) + 0.3 * SIN(2.01 * p) * std::exp(-t / 0.015);
        const double air = bp.run(noise.next()).band * std::exp(-t / 0.005) * 0.5;
        return rise(t, 0.003) * (body + air);
    });
}

// Laser and the boss warning: a cool falling zap, two voices apart.
Mono laser() {
    return render_mono(0.22, [&](double t) {
        const double index = 0.3 + 1.7 * std::exp(-t / 0.05);
        double v = 0.0;
        for (int d = 0; d < 2; ++d) {
            const double p = glide_phase(t, 1500.0 + d * 9.0, 700.0 + d * 5.0, 0.06);
            v += SIN(p + index * SIN(1.5 * p) / TWO_PI);
        }
        return 0.5 * v * rise(t, 0.003) * std::exp(-t / 0.08);
    });
}

// Chain lightning and the electric field: a small crystal cluster.
Mono ice() {
    Noise noise(23);
    Svf hp;
    hp.set(5200.0, 0.9);
    const std::array<double, 5> ratio = {1.0, 2.32, 3.86, 5.17, 6.9};
    const std::array<double, 5> amp = {1.0, 0.62, 0.38, 0.22, 0.12};
    const std::array<double, 5> decay = {0.085, 0.06, 0.04, 0.03, 0.02};
    return render_mono(0.2, [&](double t) {
        double v = 0.0;
        for (size_t k = 0; k < ratio.size(); ++k) {
            v += amp[k] * SIN(1320.0 * ratio[k] * t) * std::exp(-t / decay[k]);
        }
        v += hp.run(noise.next()).high * std::exp(-t / 0.012) * 0.6;
        return rise(t, 0.002) * v;
    });
}

// Blades and the energy release: an upward swish around a warm tone.
Mono swish() {
    Noise noise(37);
    Svf bp;
    return render_mono(0.24, [&](double t) {
        bp.set(600.0 * std::pow(3500.0 / 600.0, std::min(t / 0.2, 1.0)), 3.0);
        const double air = bp.run(noise.next()).band * 1.6;
        const double tone = 0.35 * SIN(glide_phase(t, 220.0, 470.0, 0.08));
        const double env = rise(t, 0.02) * std::exp(-t / 0.09);
        return env * (air + tone);
    });
}

// Homing launch: a soft rising whoosh.
Mono rocket() {
    Noise noise(41);
    Svf lp;
    return render_mono(0.22, [&](double t) {
        lp.set(1500.0 + 9000.0 * t, 0.9);
        const double air = lp.run(noise.next()).low * 0.9;
        const double tone = 0.4 * SIN(glide_phase(t, 300.0, 950.0, 0.09));
        return rise(t, 0.008) * std::exp(-t / 0.085) * (air + tone);
    });
}

// Ricochet: a bright ping that bends up as it bounces off.
Mono ping() {
    return render_mono(0.16, [&](double t) {
        const double p = glide_phase(t, 2050.0, 2250.0, 0.012);
        const double v = SIN(p) * std::exp(-t / 0.05) + 0.3 * SIN(2.76 * p) * std::exp(-t / 0.025);
        return rise(t, 0.002) * v;
    });
}

// Focus beam: a short humming chord with a quick vibrato.
Mono beam() {
    return render_mono(0.24, [&](double t) {
        const double vib = 1.0 + 0.01 * SIN(18.0 * t);
        double v = SIN(440.0 * vib * t) + 0.7 * SIN(660.0 * vib * t) + 0.4 * SIN(880.0 * vib * t) +
                   0.15 * SIN(1320.0 * vib * t);
        return 0.5 * v * rise(t, 0.015) * fall(t, 0.24, 0.09);
    });
}

// Healing: two soft chime notes a fifth apart.
Mono heal() {
    return render_mono(0.25, [&](double t) {
        double v = 0.0;
        const std::array<double, 2> f = {880.0, 1318.5};
        for (int n = 0; n < 2; ++n) {
            const double s = t - n * 0.07;
            if (s < 0.0) continue;
            v += (SIN(f[n] * s) + 0.18 * SIN(3.0 * f[n] * s)) * rise(s, 0.003) * std::exp(-s / 0.1);
        }
        return v;
    });
}

// Sonic wave: a falling low wobble.
Mono sonic() {
    return render_mono(0.22, [&](double t) {
        const double p = glide_phase(t, 230.0, 105.0, 0.07);
        const double wobble = 0.65 + 0.35 * SIN(28.0 * t - 0.25);
        const double v = SIN(p) + 0.35 * SIN(2.0 * p) + 0.12 * SIN(3.0 * p);
        return v * wobble * rise(t, 0.005) * std::exp(-t / 0.09);
    });
}

// Mine arming: two small ticks over a low blip.
Mono mine() {
    return render_mono(0.18, [&](double t) {
        double v =
            0.5 * SIN(glide_phase(t, 340.0, 260.0, 0.03)) * rise(t, 0.003) * std::exp(-t / 0.05);
        for (int n = 0; n < 2; ++n) {
            const double s = t - n * 0.07;
            if (s < 0.0) continue;
            v += (SIN(1800.0 * s) + 0.3 * SIN(2700.0 * s)) * rise(s, 0.0015) * std::exp(-s / 0.012);
        }
        return v;
    });
}

// Upgrade taken: a rising major arpeggio of bell tones.
Mono build_complete() {
    return render_mono(0.4, [&](double t) {
        const std::array<double, 4> notes = {74, 78, 81, 86};
        double v = 0.0;
        for (size_t n = 0; n < notes.size(); ++n) {
            const double s = t - n * 0.05;
            if (s < 0.0) continue;
            const double f = midi_hz(notes[n]);
            v += (SIN(f * s) + 0.3 * SIN(2.0 * f * s) * std::exp(-s / 0.05) +
                  0.1 * SIN(3.0 * f * s) * std::exp(-s / 0.03)) *
                 rise(s, 0.003) * std::exp(-s / 0.12) * (0.8 + 0.1 * n);
        }
        return v;
    });
}

// Combo: two shimmering chords and a sprinkle of glitter.
Mono combo() {
    return render_mono(0.6, [&](double t) {
        const std::array<std::array<double, 3>, 2> chords = {{{81, 85, 88}, {86, 90, 93}}};
        double v = 0.0;
        for (int c = 0; c < 2; ++c) {
            const double s = t - c * 0.12;
            if (s < 0.0) continue;
            for (double note : chords[c]) {
                const double f = midi_hz(note);
                v += 0.4 * (SIN(f * s) + SIN(f * 1.004 * s)) * rise(s, 0.004) *
                     std::exp(-s / (c == 0 ? 0.12 : 0.2));
            }
        }
        for (int g = 0; g < 8; ++g) {
            const double s = t - (0.16 + g * 0.032);
            if (s < 0.0) continue;
            const double f = 2100.0 + 260.0 * ((g * 5) % 8);
            v += 0.25 * SIN(f * s) * rise(s, 0.001) * std::exp(-s / 0.03) * (1.0 - g / 10.0);
        }
        return v;
    });
}

// Interface click: a soft, short tap.
Mono ui_click() {
    return render_mono(0.06, [&](double t) {
        const double p = glide_phase(t, 1250.0, 800.0, 0.01);
        return rise(t, 0.0015) *
               (SIN(p) * std::exp(-t / 0.011) + 0.5 * SIN(330.0 * t) * std::exp(-t / 0.008));
    });
}

// Ring rotation: a tiny wooden tick.
Mono rotation_tick() {
    return render_mono(0.035, [&](double t) {
        return rise(t, 0.001) * (SIN(2400.0 * t) + 0.4 * SIN(3720.0 * t)) * std::exp(-t / 0.005);
    });
}

struct Effect {
    const char* path;
    Mono (*make)();
};

const std::array<Effect, 14> EFFECTS = {{
    {"auto_01.ogg", shot},
    {"nitrogen_01.ogg", laser},
    {"ice_impact_01.ogg", ice},
    {"ability_overdrive.ogg", swish},
    {"build_complete.ogg", build_complete},
    {"ui_01.ogg", ui_click},
    {"new/rocket_launch.ogg", rocket},
    {"new/homing.ogg", ping},
    {"new/beam.ogg", beam},
    {"new/heal.ogg", heal},
    {"new/sonic.ogg", sonic},
    {"new/mine_arm.ogg", mine},
    {"new/combo.ogg", combo},
    {"new/rotation_tick.ogg", rotation_tick},
}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    int failures = 0;

    for (const Effect& e : EFFECTS) {
        Mono m = e.make();
        Mono unused = m;
        normalise(m, unused, 0.89);
        if (!write_ogg(root / e.path, m, m, false, 0.7f, name_serial(e.path))) {
            std::fprintf(stderr, "cannot write %s\n", (root / e.path).string().c_str());
            ++failures;
        }
    }

    std::vector<float> l, r;
    make_music(l, r);
    normalise(l, r, 0.89);
    const char* music = "music/vuzavov-adaraviri-d-95bpm.ogg";
    if (!write_ogg(root / music, l, r, true, 0.9f, name_serial(music))) {
        std::fprintf(stderr, "cannot write %s\n", (root / music).string().c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
