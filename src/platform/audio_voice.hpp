#pragma once

// One voice of the mixer: a clip, a read position and a gain. Not locked: the
// graph that owns it serialises every access.
//
// Positions are in frames of the clip, fractional, so a loop of a length that
// is no whole number of frames stays in time. Reads between frames use cubic
// interpolation, which also converts the clip's rate to the output rate.

#include "platform/audio_clip.hpp"

namespace zivolo {

class AudioVoice {
public:
    // Frames over which a cut-off sound fades out, and a sound started inside
    // its clip fades in, so neither clicks.
    static constexpr int DECLICK_FRAMES = 96;

    explicit AudioVoice(int output_rate) : _output_rate(output_rate) {}

    void set_clip(const AudioClip& clip);
    const AudioClip& clip() const { return _clip; }
    void set_gain(double gain) { _gain = gain; }
    void set_pitch(double pitch) { _pitch = pitch; }
    int bus() const { return _bus; }
    void set_bus(int bus) { _bus = bus; }

    void play(double from_seconds);
    void stop();
    bool playing() const { return _playing; }
    // Seconds into the clip at the start of the last mix, or where playback
    // was started if it has not been mixed since.
    double mix_position() const;

    // Adds `frames` of output into `stereo`.
    void mix(float* stereo, int frames);
    // Moves on as mixing would, without producing sound.
    void advance(int frames);

private:
    struct Reader {
        AudioClip clip;
        double position = 0.0;
        double gain = 0.0;
    };
    double _step() const;
    static double _wrap(const AudioClip& clip, double position);
    static double _wrap_point(const AudioClip& clip);
    static void _read(const AudioClip& clip, double position, float& l, float& r);

    int _output_rate;
    AudioClip _clip;
    double _gain = 1.0;
    double _current_gain = 1.0;
    double _pitch = 1.0;
    int _bus = 0;
    bool _playing = false;
    double _position = 0.0;
    double _mix_position = 0.0;
    int _fade_in = 0;
    // The sound that was cut off, fading out.
    Reader _tail;
    double _tail_step = 1.0;
    int _tail_left = 0;
};

}  // namespace zivolo
