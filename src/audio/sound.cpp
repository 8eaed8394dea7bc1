/*
 * Turns batches of battle events, interface clicks and ring ticks into starts on two small pools
 * of players. Until setup has loaded the clips and created the players, the playing methods return
 * without effect. Battle cues and the click end in _play, which applies the gap and hands out
 * voices in turn. Ticks have their own clip, voices and queue, released one at a time by a
 * deadline that update polls, so a queued tick waits for the next poll. Muting blocks both paths.
 */
#include "audio/sound.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

// A row's position is also its index in _clips and _last_play_msec. consume_events goes by the
// volley flag, and volley starts skip the gap test, so a gap_ms on such a row would have no
// effect.
const std::array<Sound::CueInfo, Sound::CUE_COUNT> Sound::CLIPS = {{
    {"shot", "audio/auto_01.ogg", -16.0, 0, true},
    {"core_shot", "audio/auto_01.ogg", -21.0, 0, true},
    {"laser", "audio/nitrogen_01.ogg", -18.0, 0, true},
    {"chain", "audio/ice_impact_01.ogg", -18.0, 0, true},
    {"blade", "audio/ability_overdrive.ogg", -23.0, 0, true},
    {"field", "audio/ice_impact_01.ogg", -23.0, 0, true},
    {"homing", "audio/new/rocket_launch.ogg", -23.0, 0, true},
    {"ricochet", "audio/new/homing.ogg", -20.0, 0, true},
    {"focus", "audio/new/beam.ogg", -18.0, 0, true},
    {"heal", "audio/new/heal.ogg", -18.0, 0, true},
    {"sonic", "audio/new/sonic.ogg", -19.0, 0, true},
    {"mine", "audio/new/mine_arm.ogg", -17.0, 0, true},
    {"boss_warning", "audio/nitrogen_01.ogg", -19.0, 800, false},
    {"pulse", "audio/ability_overdrive.ogg", -16.0, 400, false},
    {"upgrade", "audio/build_complete.ogg", -16.0, 400, false},
    {"combo", "audio/new/combo.ogg", -18.0, 650, false},
    {"ui", "audio/ui_01.ogg", -14.0, 0, false},
}};

const std::array<std::string_view, 12> Sound::ATTACK_TYPES = {
    "shot",   "core_shot", "laser", "chain", "blade", "field",
    "homing", "ricochet",  "focus", "heal",  "sonic", "mine",
};

int Sound::cue_index(SoundCue cue) {
    for (int i = 0; i < CUE_COUNT; ++i) {
        if (CLIPS[i].cue == cue) return i;
    }
    return -1;
}

Sound::Sound(const Clock& clock) : _clock(clock) {
    // Far enough back that a first gapped cue passes even with the clock at 0: 0 - (-10000) =
    // 10000 ms, above the longest gap of 800.
    _last_play_msec.fill(-10000);
}

void Sound::setup(AudioHost& audio) {
    if (_ready) return;
    if (!audio.has_bus(BUS_NAME)) audio.add_bus(BUS_NAME, BUS_VOLUME_DB, BUS_LIMITER);
    for (int i = 0; i < CUE_COUNT; ++i) _clips[i] = audio.load_clip(CLIPS[i].clip);
    _tick_clip = audio.load_clip(TICK_CLIP);
    for (auto& v : _voices) {
        v = audio.create_player(BUS_NAME);
        if (v) v->set_pitch(1.0);
    }
    for (auto& v : _tick_voices) {
        v = audio.create_player(BUS_NAME);
        // A slot without a player stays empty and is tested for at each use. Tick voices get clip
        // and volume once here, as _drain_ticks only calls play.
        if (!v) continue;
        v->set_clip(_tick_clip);
        v->set_volume_db(TICK_VOLUME_DB);
        v->set_pitch(1.0);
    }
    _ready = true;
}

void Sound::consume_events(std::span<const BattleEvent> events) {
    if (!_ready || _muted) return;
    // Attack types in order of first appearance, with their counts.
    std::array<int, CUE_COUNT> order{};
    std::array<int, CUE_COUNT> counts{};
    int kinds = 0;
    for (const BattleEvent& e : events) {
        const int cue = cue_index(e.type_name());
        if (cue < 0 || CLIPS[cue].cue == "ui") continue;
        if (!CLIPS[cue].volley) {
            // Starts at once, so within a batch these cues come before the volleys, which wait for
            // the full count.
            _play(cue, true, 0.0);
            continue;
        }
        // Events shot, laser, shot give the order shot, laser with counts 2 and 1.
        if (counts[cue] == 0) order[kinds++] = cue;
        ++counts[cue];
    }
    for (int k = 0; k < kinds; ++k) {
        const int cue = order[k];
        // One event gives 0 dB. Two already give 3.01, cut to 3.0, so a larger volley is no
        // louder: a shot volley plays at -13 dB instead of -16.
        const double boost = std::min(MAX_VOLLEY_BOOST_DB, 10.0 * std::log10(counts[cue]));
        _play(cue, false, boost);
    }
}

void Sound::play_ui() {
    _play(cue_index("ui"), false, 0.0);
}

void Sound::_play(int cue, bool gapped, double boost_db) {
    if (_muted || !_ready || cue < 0) return;
    const AudioClip& clip = _clips[cue];
    // A clip that could not be read plays nothing and takes no voice.
    if (clip.empty()) return;
    const int64_t now = _now_msec();
    const int gap = CLIPS[cue].gap_ms;
    // A dropped repeat leaves the stamp alone, so the gap runs from the last accepted start:
    // boss_warning at 0, 500 and 900 ms plays at 0 and 900.
    if (gapped && gap > 0 && now - _last_play_msec[cue] < gap) return;
    _last_play_msec[cue] = now;

    // With every voice busy the choice stays at _index, and that voice is restarted. With _index
    // 6, voices 6 and 7 playing and 0 free, voice 0 is taken and _index becomes 1.
    int chosen = _index;
    for (int k = 0; k < VOICE_COUNT; ++k) {
        const int i = (_index + k) % VOICE_COUNT;
        if (_voices[i] && !_voices[i]->is_playing()) {
            chosen = i;
            break;
        }
    }
    _index = (chosen + 1) % VOICE_COUNT;
    AudioPlayer* voice = _voices[chosen].get();
    if (!voice) return;
    if (voice->clip().samples != clip.samples || voice->clip().name != clip.name) {
        voice->set_clip(clip);
    }
    voice->set_volume_db(CLIPS[cue].volume_db + boost_db);
    voice->set_pitch(1.0);
    voice->play(0.0);
}

void Sound::play_rotation_tick() {
    if (_muted || !_ready) return;
    // Polled first, so a deadline that has already passed does not hold this tick back. Ticks
    // queued earlier still go first.
    _poll_tick_timer();
    _queued_rotation_ticks = std::min(_queued_rotation_ticks + 1, MAX_QUEUED_TICKS);
    if (!_tick_timer_running) _drain_ticks();
}

// Starts at most one tick and arms the timer for the next. With an empty queue the timer stays
// off, so the next request sounds at once.
void Sound::_drain_ticks() {
    if (_muted) {
        _queued_rotation_ticks = 0;
        return;
    }
    if (_queued_rotation_ticks == 0) return;
    --_queued_rotation_ticks;
    if (AudioPlayer* v = _tick_voices[_tick_index].get()) v->play(0.0);
    _tick_index = (_tick_index + 1) % TICK_VOICE_COUNT;
    _tick_timer_running = true;
    // Counted from now, not from the old deadline: after a 100 ms frame one tick is released, not
    // three in a burst.
    _tick_deadline_usec = _clock.ticks_usec() + static_cast<uint64_t>(TICK_SPACING * 1e6);
}

void Sound::_poll_tick_timer() {
    if (!_tick_timer_running || _clock.ticks_usec() < _tick_deadline_usec) return;
    _tick_timer_running = false;
    _drain_ticks();
}

void Sound::update() {
    _poll_tick_timer();
}

void Sound::set_muted(bool value) {
    _muted = value;
    if (!value) return;
    for (auto& v : _voices) {
        if (v) v->stop();
    }
    for (auto& v : _tick_voices) {
        if (v) v->stop();
    }
    // Clearing the timer along with the queue lets the first tick after unmuting start without a
    // wait.
    _tick_timer_running = false;
    _queued_rotation_ticks = 0;
}

const AudioPlayer* Sound::voice(int i) const {
    return i >= 0 && i < VOICE_COUNT ? _voices[i].get() : nullptr;
}

const AudioPlayer* Sound::tick_voice(int i) const {
    return i >= 0 && i < TICK_VOICE_COUNT ? _tick_voices[i].get() : nullptr;
}

}  // namespace zivolo
