#pragma once

// The battle's sound effects, the interface click and the ring's rotation
// ticks, all on the effects bus with its limiter, from a small fixed pool of
// voices.
//
// Attack events of one batch are gathered into one start per attack type, a
// little louder when there were several (a volley). Other cues may be gapped:
// a repeat sooner than the cue's gap is dropped. Gaps and the tick spacing run
// on the monotonic clock, not on battle time, so the steps of one frame count
// as one instant.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/battle/battle_event.hpp"
#include "platform/audio_host.hpp"
#include "platform/clock.hpp"

namespace zivolo {

// The text key of a sound effect: the type of the event that plays it, or "ui".
using SoundCue = std::string_view;

class Sound {
public:
    static constexpr int VOICE_COUNT = 8;
    static constexpr int TICK_VOICE_COUNT = 3;
    static constexpr double TICK_SPACING = 0.032;
    static constexpr int MAX_QUEUED_TICKS = 24;
    static constexpr std::string_view BUS_NAME = "ZivoloSFX";
    static constexpr double BUS_VOLUME_DB = -4.0;
    static constexpr double TICK_VOLUME_DB = -15.0;
    static constexpr HardLimiter::Settings BUS_LIMITER = {-15.0, 0.0, 0.045};
    static constexpr std::string_view TICK_CLIP = "audio/new/rotation_tick.ogg";
    // Loudest boost of a volley over a single start.
    static constexpr double MAX_VOLLEY_BOOST_DB = 3.0;

    struct CueInfo {
        SoundCue cue;
        std::string_view clip;
        double volume_db;
        int gap_ms;  // 0: never gapped
        bool volley;
    };
    static constexpr int CUE_COUNT = 17;
    static const std::array<CueInfo, CUE_COUNT> CLIPS;
    // The twelve attack types, whose events of one batch play as one volley.
    static const std::array<std::string_view, 12> ATTACK_TYPES;

    // Index of a cue in CLIPS, or -1.
    static int cue_index(SoundCue cue);

    explicit Sound(const Clock& clock = Clock::system());

    // Once: the effects bus (an existing one is used as it is), the voices and
    // the tick timer. Until then nothing plays.
    void setup(AudioHost& audio);

    // Plays the cues of one drained batch of battle events.
    void consume_events(std::span<const BattleEvent> events);
    // The interface click, never gapped.
    void play_ui();
    // Asks for one ring tick; ticks leave at least TICK_SPACING apart.
    void play_rotation_tick();
    // Runs the tick timer; called every frame.
    void update();

    // Muting stops every voice and drops the waiting ticks.
    void set_muted(bool value);
    bool muted() const { return _muted; }

    // For the battle interface's checks and for tests.
    const AudioPlayer* voice(int i) const;
    const AudioPlayer* tick_voice(int i) const;
    int queued_rotation_ticks() const { return _queued_rotation_ticks; }
    bool tick_timer_running() const { return _tick_timer_running; }

private:
    void _play(int cue, bool gapped, double boost_db);
    void _drain_ticks();
    void _poll_tick_timer();
    int64_t _now_msec() const { return static_cast<int64_t>(_clock.ticks_msec()); }

    const Clock& _clock;
    bool _muted = false;
    std::array<std::unique_ptr<AudioPlayer>, VOICE_COUNT> _voices;
    std::array<std::unique_ptr<AudioPlayer>, TICK_VOICE_COUNT> _tick_voices;
    std::array<int64_t, CUE_COUNT> _last_play_msec;
    int _index = 0;
    int _tick_index = 0;
    int _queued_rotation_ticks = 0;
    bool _tick_timer_running = false;
    uint64_t _tick_deadline_usec = 0;

    std::array<AudioClip, CUE_COUNT> _clips;
    AudioClip _tick_clip;
    bool _ready = false;
};

}  // namespace zivolo
