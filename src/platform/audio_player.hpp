#pragma once

// A single-voice player: one clip at a time, started at a position, stopped,
// with its own volume and pitch. A new start cuts off the sound it was playing.

#include "platform/audio_clip.hpp"

namespace zivolo {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void set_clip(const AudioClip& clip) = 0;  // stops the player
    virtual const AudioClip& clip() const = 0;
    virtual void set_volume_db(double volume_db) = 0;
    virtual double volume_db() const = 0;
    // 1 plays at the clip's own speed and pitch.
    virtual void set_pitch(double pitch) = 0;
    virtual double pitch() const = 0;

    // Starts the clip `from_seconds` into it.
    virtual void play(double from_seconds = 0.0) = 0;
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;
    // Seconds into the clip as of the last mix; 0 while not playing.
    virtual double playback_position() const = 0;
};

}  // namespace zivolo
