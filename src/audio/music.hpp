#pragma once

// The game's one music track, looping for ever, and the transport clock the
// whole game keeps time with.
//
// The transport is a virtual clock on the monotonic microsecond clock, pulled
// to the audible position of the track whenever that lies within MAX_DRIFT of
// it, so the beat the player hears and the beat the game counts agree. It is
// 0 before setup, frozen while suspended, and never runs backwards. Transport
// time 0 is the start of the loop, LOOP_OFFSET_SECONDS into the file; the
// lead-in before it is never heard.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/catalog/rhythm.hpp"
#include "platform/audio_host.hpp"
#include "platform/clock.hpp"

namespace zivolo {

// The music's transport time in seconds, for screens that move on the beat.
using MusicClock = std::function<double()>;

class Music {
public:
    static constexpr std::string_view TRACK_PATH = "audio/music/vuzavov-adaraviri-d-95bpm.ogg";
    static constexpr double BPM = Rhythm::BPM;
    static constexpr int BEATS = 64;
    static constexpr int PREROLL_BEATS = 4;
    static constexpr int STREAM_BEATS = PREROLL_BEATS + BEATS;
    static constexpr double LOOP_OFFSET_SECONDS = PREROLL_BEATS * Rhythm::BEAT_SECONDS;
    static constexpr double LOOP_SECONDS = BEATS * Rhythm::BEAT_SECONDS;
    static constexpr double VOLUME_DB = -4.0;
    static constexpr double CHECK_INTERVAL = 2.0;
    static constexpr double MAX_DRIFT = 0.25;
    // Least time after a start before the audible position is trusted.
    static constexpr double SETTLE_SECONDS = 0.12;

    static constexpr std::string_view TITLE = "Vuzavov Adaraviri";
    static constexpr std::string_view AUTHOR = "Helvaro";
    static constexpr std::string_view LICENSE = "CC-BY-3.0";
    static constexpr std::string_view AUTHOR_URL = "https://helvaro.example.org/";
    static constexpr std::string_view SOURCE_URL =
        "https://helvaro.example.org/music/vuzavov-adaraviri";
    static constexpr std::string_view LICENSE_URL = "https://creativecommons.org/licenses/by/3.0/";
    static constexpr std::string_view EDIT_DESCRIPTION =
        "Ритмичный вариант вступления D: приглушённый фон раскрывается короткими акцентами. "
        "16 тактов в собственном темпе трека, 95 BPM.";

    explicit Music(const Clock& clock = Clock::system());
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
    ~Music();

    // Once at start-up: loads the track, creates its player on the main bus
    // and starts the clock. Without the track the clock runs alone. A second
    // call does nothing.
    void setup(AudioHost& audio);
    // First thing every frame, also while the application is inactive.
    void update();

    // Seconds of transport time; see the class comment.
    double transport_time();
    // transport_time() as a function for the screens; valid while this lives.
    MusicClock music_clock() {
        return [this] { return transport_time(); };
    }
    // Position within the beat, in [0, 1).
    double beat_phase();
    // The first beat strictly after the one the transport is on.
    double next_beat_time();

    // Freezes the clock and stops playback while the application is away.
    void suspend(bool value);
    bool suspended() const { return _suspended; }

    // Playback off while muted; the clock runs on without a jump.
    void set_muted(bool value);
    bool muted() const { return _muted; }

    // No display: no playback, the clock runs.
    void set_headless(bool value) { _headless = value; }
    // Where the one warning line goes; standard error by default.
    void set_log(std::function<void(const std::string&)> log) { _log = std::move(log); }

    // Where in the loop the track is heard now, in [0, LOOP_SECONDS); 0 when
    // nothing plays.
    double audible_position() const;
    // Signed distance from `second` to `first` on the loop circle.
    static double wrapped_difference(double first, double second);
    // The first beat strictly after the beat `position` lies on; a position a
    // rounding error below a beat counts as on it.
    static double next_beat_after(double position);

    bool has_player() const { return _player != nullptr; }
    bool running() const { return _running; }

private:
    void _start_at(double elapsed);
    void _stop();
    double _read_latency() const;
    uint64_t _now() const { return _clock.ticks_usec(); }

    const Clock& _clock;
    AudioHost* _audio = nullptr;
    std::unique_ptr<AudioPlayer> _player;
    std::function<void(const std::string&)> _log;
    bool _headless = false;

    bool _muted = false;
    uint64_t _last_check_usec = 0;
    bool _running = false;
    double _output_latency = 0.0;
    bool _started = false;
    bool _suspended = false;
    double _transport_base = 0.0;
    uint64_t _transport_anchor_usec = 0;
    double _last_transport = 0.0;
    uint64_t _audio_ready_usec = 0;
};

}  // namespace zivolo
