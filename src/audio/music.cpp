/*
 * Plays one looping recording and keeps a musical time that the rest of the game can read, with or
 * without sound. The time runs on the clock from a base and an anchor, and follows the audible
 * playback position while the two agree within MAX_DRIFT. Repeated calls to update start the
 * player, compare it with that time and restart it when it has strayed. Suspending freezes the
 * time, while muting only silences the player.
 */
#include "audio/music.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zivolo {

namespace {

// Non-negative remainder of x / m.
double wrap(double x, double m) {
    double r = std::fmod(x, m);
    if (r < 0.0) r += m;
    // Adding m to a tiny negative remainder can round to m itself; returning 0 then keeps the
    // result in [0, m).
    return r >= m ? 0.0 : r;
}

}  // namespace

Music::Music(const Clock& clock) : _clock(clock) {
    _log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

Music::~Music() = default;

void Music::setup(AudioHost& audio) {
    // Once a player exists, further calls do nothing. After a failed load or player creation, a
    // later call tries again.
    if (_player) return;
    _audio = &audio;
    AudioClip track = audio.load_clip(TRACK_PATH);
    if (track.empty()) {
        _log("Music recording could not be loaded: " + std::string(TRACK_PATH));
    } else {
        // This player's own copy loops at the end of the last beat, whatever
        // follows in the file.
        track.loop = true;
        track.loop_start = LOOP_OFFSET_SECONDS;
        track.loop_end = STREAM_BEATS * Rhythm::BEAT_SECONDS;
        _player = audio.create_player(AudioHost::MAIN_BUS);
        if (_player) {
            _player->set_clip(track);
            _player->set_volume_db(VOLUME_DB);
            _output_latency = _read_latency();
            _last_check_usec = _now();
        }
    }
    // The time starts even when there is no player, so beats go on without sound. A repeated setup
    // keeps the first origin.
    if (!_started) {
        _transport_anchor_usec = _now();
        _started = true;
    }
    update();
}

double Music::_read_latency() const {
    if (!_audio) return 0.0;
    const double latency = _audio->output_latency();
    return std::isfinite(latency) && latency > 0.0 ? latency : 0.0;
}

// Returns the time since the start, not wrapped to the loop.
double Music::transport_time() {
    if (!_started) return 0.0;
    if (_suspended) return _transport_base;
    const uint64_t now = _now();
    // The times are unsigned, so a clock reading before the anchor must count as 0 instead of
    // wrapping to a huge number.
    const uint64_t since = now > _transport_anchor_usec ? now - _transport_anchor_usec : 0;
    const double virtual_time = _transport_base + static_cast<double>(since) / 1e6;
    double position = virtual_time;
    if (_running && _player && _player->is_playing() && !_muted && now >= _audio_ready_usec) {
        const double audible = audible_position();
        // The audible position counts within one loop; add the whole loops
        // that the virtual clock has run.
        const double k = std::round((virtual_time - audible) / LOOP_SECONDS);
        const double unwrapped = audible + k * LOOP_SECONDS;
        if (std::fabs(unwrapped - virtual_time) <= MAX_DRIFT) position = unwrapped;
    }
    // Switching between the clock and the audio could step back slightly; the maximum keeps the
    // time from ever decreasing.
    _last_transport = std::max(_last_transport, position);
    return _last_transport;
}

double Music::beat_phase() {
    const double b = Rhythm::BEAT_SECONDS;
    const double p = wrap(transport_time(), b) / b;
    return p >= 1.0 ? 0.0 : p;
}

double Music::next_beat_time() {
    return next_beat_after(transport_time());
}

double Music::next_beat_after(double position) {
    const double b = Rhythm::BEAT_SECONDS;
    // The result lies strictly after a position on a beat: with 0.5 s beats, 1.0 gives 1.5. The
    // small term counts a position a rounding error short of a beat as on it, so that beat is not
    // returned again.
    return (std::floor(position / b + 1e-9) + 1.0) * b;
}

void Music::update() {
    if (!_player) return;
    if (_muted || _suspended || _headless) {
        _stop();
        return;
    }
    const double position = transport_time();
    if (!_running || !_player->is_playing()) {
        _start_at(position);
        return;
    }
    const uint64_t now = _now();
    if (now < _last_check_usec + static_cast<uint64_t>(CHECK_INTERVAL * 1e6)) return;
    // A very late output can still be settling after two seconds; judging
    // its untrusted position would restart it over and over.
    if (now < _audio_ready_usec) return;
    _last_check_usec = now;
    _output_latency = _read_latency();
    const double drift = wrapped_difference(audible_position(), position);
    if (std::fabs(drift) > MAX_DRIFT) {
        _start_at(position);
    } else {
        // Moving the base to the agreed position lets the clock follow the audio, so small
        // differences in rate do not add up between checks.
        _transport_base = position;
        _transport_anchor_usec = now;
    }
}

// Starts ahead by the time sound needs to get out: with elapsed 3.0, latency 0.10 and 0.02 to the
// next mix, playback begins 3.12 into the loop. The base and anchor stay untouched, so a restart
// does not shift the musical time.
void Music::_start_at(double elapsed) {
    _output_latency = _read_latency();
    const double until_mix = _audio ? _audio->time_to_next_mix() : 0.0;
    const double delay =
        _output_latency + (std::isfinite(until_mix) ? std::max(0.0, until_mix) : 0.0);
    // What leaves the speakers after `delay` is the music of elapsed + delay.
    _player->play(LOOP_OFFSET_SECONDS + wrap(elapsed + delay, LOOP_SECONDS));
    _running = true;
    const uint64_t now = _now();
    _last_check_usec = now;
    // Until this moment the playback position is ignored and the clock alone gives the time.
    _audio_ready_usec = now + static_cast<uint64_t>(std::max(SETTLE_SECONDS, 2.0 * delay) * 1e6);
}

void Music::_stop() {
    if (_player && (_running || _player->is_playing())) _player->stop();
    _running = false;
}

void Music::suspend(bool value) {
    if (value == _suspended) return;
    if (value) {
        // Must be read before the flag is set, since transport_time returns the old base once
        // suspended.
        _transport_base = transport_time();
        _suspended = true;
        _stop();
    } else {
        // A fresh anchor leaves the suspended span out of the musical time, and update needs it in
        // place to start at the right position.
        _transport_anchor_usec = _now();
        _suspended = false;
        update();
    }
}

void Music::set_muted(bool value) {
    // Read before the mute flag changes, while the audio correction still applies, so the time
    // continues from what was heard.
    const double t = transport_time();
    if (_started && !_suspended) {
        _transport_base = t;
        _transport_anchor_usec = _now();
    }
    _muted = value;
    if (value) {
        _stop();
    } else {
        update();
    }
}

double Music::audible_position() const {
    if (!_player || !_player->is_playing()) return 0.0;
    const double since = _audio ? std::max(0.0, _audio->time_since_last_mix()) : 0.0;
    const double p = _player->playback_position();
    // Just after a start the sum can be negative, as nothing new has been heard yet; it then wraps
    // to the end of the loop.
    return wrap(p - LOOP_OFFSET_SECONDS + since - _output_latency, LOOP_SECONDS);
}

// Signed shortest way round the loop, from -half up to but not including half. With a 10 s loop,
// 0.1 against 9.9 gives 0.2, not -9.8. Either argument may span many loops.
double Music::wrapped_difference(double first, double second) {
    const double half = LOOP_SECONDS / 2.0;
    return wrap(first - second + half, LOOP_SECONDS) - half;
}

}  // namespace zivolo
