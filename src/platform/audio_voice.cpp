/*
 * Renders a clip into a stereo buffer by adding to what is there, stepping a fractional read
 * position by the clip's rate over the output rate, times the pitch. play() and stop() only set up
 * state; mix() reads the samples, and advance() moves the position without reading. A sound that
 * is cut off moves into a tail with its own clip, step and gain, which mix() fades out alongside
 * whatever plays next.
 */
#include "platform/audio_voice.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

void AudioVoice::set_clip(const AudioClip& clip) {
    // Must come before the assignment: the tail copies the old clip and its step, and would
    // otherwise read the new clip at the old position.
    stop();
    _clip = clip;
}

double AudioVoice::_step() const {
    if (_clip.empty() || _output_rate <= 0) return 1.0;
    // A 22050 Hz clip on a 44100 Hz output at pitch 2 steps 0.5 * 2 = 1 clip frame per output
    // frame.
    return static_cast<double>(_clip.sample_rate) / _output_rate * _pitch;
}

double AudioVoice::_wrap_point(const AudioClip& clip) {
    const double frames = static_cast<double>(clip.frames());
    const double end = clip.loop_end * clip.sample_rate;
    // The negated test also sends a NaN end to the clip's length, as happens for zero and for an
    // end past the last frame.
    return !(end > 0.0) || end > frames ? frames : end;
}

double AudioVoice::_wrap(const AudioClip& clip, double position) {
    if (!clip.loop) return position;
    const double end = _wrap_point(clip);
    double start = std::clamp(clip.loop_start * clip.sample_rate, 0.0, end);
    // An empty loop would make fmod divide by zero, so it falls back to looping from the clip's
    // first frame.
    if (!(end > start)) start = 0.0;
    if (position < end) return position;
    // With a loop from 100 to 400, position 450 becomes 100 + fmod(350, 300) = 150; keeping the
    // overshoot keeps the loop in time.
    return start + std::fmod(position - start, end - start);
}

void AudioVoice::_read(const AudioClip& clip, double position, float& l, float& r) {
    const float* s = clip.samples->data();
    const int64_t frames = static_cast<int64_t>(clip.frames());
    const double base = std::floor(position);
    const int64_t i = static_cast<int64_t>(base);
    const float f = static_cast<float>(position - base);
    float x[4][2];
    if (i >= 1 && i + 2 < frames) {
        const float* p = s + 2 * (i - 1);
        for (int k = 0; k < 4; ++k) {
            x[k][0] = p[2 * k];
            x[k][1] = p[2 * k + 1];
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            const int64_t j = i - 1 + k;
            if (j < 0 || j >= frames) {
                // Neighbours outside the clip count as silence, so its edges can be read without
                // leaving the buffer.
                x[k][0] = x[k][1] = 0.0f;
            } else {
                x[k][0] = s[2 * j];
                x[k][1] = s[2 * j + 1];
            }
        }
    }
    float out[2];
    for (int c = 0; c < 2; ++c) {
        // Catmull-Rom through the four frames around the position.
        const float xm = x[0][c], x0 = x[1][c], x1 = x[2][c], x2 = x[3][c];
        const float c1 = 0.5f * (x1 - xm);
        const float c2 = xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm) + 1.5f * (x0 - x1);
        out[c] = ((c3 * f + c2) * f + c1) * f + x0;
    }
    l = out[0];
    r = out[1];
}

void AudioVoice::play(double from_seconds) {
    stop();
    if (_clip.empty()) return;
    if (!std::isfinite(from_seconds) || from_seconds < 0.0) from_seconds = 0.0;
    _position = _wrap(_clip, from_seconds * _clip.sample_rate);
    _mix_position = _position;
    _playing = true;
    // A start at frame 0 skips the fade, which would soften the clip's own attack.
    _fade_in = _position > 0.0 ? DECLICK_FRAMES : 0;
    _current_gain = _gain;
}

void AudioVoice::stop() {
    // A second stop() finds _playing false and leaves a running tail alone, as when set_clip() is
    // followed by play().
    if (_playing && _current_gain > 0.0) {
        _tail.clip = _clip;
        _tail.position = _position;
        _tail.gain = _current_gain;
        _tail_step = _step();
        _tail_left = DECLICK_FRAMES;
    }
    _playing = false;
    _position = 0.0;
    _mix_position = 0.0;
}

double AudioVoice::mix_position() const {
    if (_clip.empty()) return 0.0;
    return _mix_position / _clip.sample_rate;
}

void AudioVoice::mix(float* stereo, int frames) {
    if (_tail_left > 0) {
        const int n = std::min(frames, _tail_left);
        const double frames_total = static_cast<double>(_tail.clip.frames());
        for (int i = 0; i < n; ++i) {
            if (!_tail.clip.loop && _tail.position >= frames_total) break;
            float l, r;
            _read(_tail.clip, _tail.position, l, r);
            // Falls from 96/96 to 1/96 of the tail's gain; _tail_left carries the fade across
            // calls.
            const float g =
                static_cast<float>(_tail.gain * (_tail_left - i) / double{DECLICK_FRAMES});
            stereo[2 * i] += l * g;
            stereo[2 * i + 1] += r * g;
            _tail.position += _tail_step;
            _tail.position = _wrap(_tail.clip, _tail.position);
        }
        _tail_left -= n;
        if (_tail_left == 0) _tail.clip = AudioClip{};
    }
    if (!_playing) return;

    _mix_position = _position;
    const double step = _step();
    const double length = static_cast<double>(_clip.frames());
    const double from_gain = _current_gain;
    // Past this position a looping clip wraps; others never do.
    const double loop_end = _clip.loop ? _wrap_point(_clip) : INFINITY;
    // Reaches _gain on the block's last frame: from 0 to 1 over 4 frames gives 0.25, 0.5, 0.75, 1.
    const double gain_step = (_gain - _current_gain) / std::max(frames, 1);
    for (int i = 0; i < frames; ++i) {
        if (!_clip.loop && _position >= length) {
            _playing = false;
            _position = 0.0;
            break;
        }
        float l, r;
        _read(_clip, _position, l, r);
        double g = from_gain + gain_step * (i + 1);
        if (_fade_in > 0) {
            g *= static_cast<double>(DECLICK_FRAMES - _fade_in) / DECLICK_FRAMES;
            --_fade_in;
        }
        stereo[2 * i] += static_cast<float>(l * g);
        stereo[2 * i + 1] += static_cast<float>(r * g);
        _position += step;
        if (_position >= loop_end) _position = _wrap(_clip, _position);
    }
    _current_gain = _gain;
}

void AudioVoice::advance(int frames) {
    _tail_left = std::max(0, _tail_left - frames);
    if (!_playing) return;
    _mix_position = _position;
    _fade_in = std::max(0, _fade_in - frames);
    _current_gain = _gain;
    // One jump covers the whole block, since _wrap() takes off several laps of a loop at once.
    _position = _wrap(_clip, _position + frames * _step());
    if (!_clip.loop && _position >= static_cast<double>(_clip.frames())) {
        _playing = false;
        _position = 0.0;
    }
}

}  // namespace zivolo
