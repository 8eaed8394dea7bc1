/*
 * Drains the battle's events into one shared list and hands it in a fixed order to the
 * battlefield, the sound and the boss display, then reacts to each event with haptics, notices and
 * the pulse readouts. A finished endless wave only leaves a pending transition, which a later call
 * turns into the banner or a clear may drop. The same code runs the timed notice line and answers
 * the interface's broadcast sound calls.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/hud/rhythm_readout.hpp"

namespace zivolo {

// ---- Event fan-out -----------------------------------------------------------------

void Main::_dispatch_events() {
    _collect_battle_resources();
    sim.drain_events(_events);
    // The span borrows _events, so no reader below may dispatch again: another drain could change
    // the list under the loop.
    const std::span<const BattleEvent> events(_events);
    // One list for every reader; none copies it for the others.
    const bool clear_ready = sim.pulse_clear_ready();
    // The probe hears each stage's name just before that stage, even when its reader is null.
    if (_dispatch_probe) _dispatch_probe("clear_ready", {});
    if (field) field->set_pulse_clear_ready(clear_ready);
    if (_dispatch_probe) _dispatch_probe("battlefield", events);
    if (field) field->consume_events(events);
    if (_dispatch_probe) _dispatch_probe("sound", events);
    sound.consume_events(events);
    if (_dispatch_probe) _dispatch_probe("boss_hud", events);
    if (_boss_hud) _boss_hud->consume_events(events, sim);
    if (_dispatch_probe) _dispatch_probe("main", events);
    for (const BattleEvent& event : events) _react(event);
}

void Main::_react(const BattleEvent& event) {
    switch (event.type) {
        case BattleEventType::wave_complete:
            // The battle has already begun the next wave; its banner waits
            // for a moment the battle runs.
            if (event.mode == "endless") {
                // NaN would pass through the clamp and make the cast undefined, so it becomes 0
                // first. A value of 7.0 with sim.wave at 8 stores {7, 8}; -3.0 stores 0. A second
                // completion before the banner shows replaces the first.
                const double completed = std::isfinite(event.value) ? event.value : 0.0;
                wave_transition_pending = WaveTransition{
                    static_cast<int64_t>(std::clamp(completed, 0.0, 1e15)), sim.wave};
            }
            return;
        case BattleEventType::boss: {
            haptics.play("boss");
            const Dict boss = sim.boss_info();
            notify("БОСС · " + boss.get(Key("name")).as_text(), BOSS_NOTICE_SECONDS);
            return;
        }
        case BattleEventType::pulse: {
            const double energy = event.has(EventKey::energy) ? event.energy : 0.0;
            if (_rhythm_readout) _rhythm_readout->show_release(energy);
            haptics.play("release");
            if (_pulse_button) _pulse_button->flash_release(energy);
            return;
        }
        case BattleEventType::pulse_gain: {
            const double quality = event.has(EventKey::quality) ? event.quality : 0.0;
            const int64_t streak = event.has(EventKey::streak) ? event.streak : 0;
            // A missing multiplier counts as 1, which changes nothing, while missing quality and
            // streak count as 0.
            const double multiplier = event.has(EventKey::multiplier) ? event.multiplier : 1.0;
            if (_rhythm_readout) {
                // This is the energy after the whole drain, so two gains in one list both set the
                // same level.
                _rhythm_readout->set_energy(sim.pulse_energy);
                _rhythm_readout->show_gain(event.value, quality, streak, multiplier);
            }
            haptics.play("gain", quality);
            if (_pulse_button) _pulse_button->animate_press();
            // _pulse sets the tap point before it dispatches; a key press has none, so the effect
            // falls on the centre.
            if (field) field->touch_gain(_tap_point.value_or(sim.center), quality, event.value);
            return;
        }
        default:
            return;
    }
}

// ---- Wave banner and flights ----------------------------------------------------------

void Main::_begin_wave_transition() {
    if (!wave_transition_pending) return;
    const WaveTransition transition = *wave_transition_pending;
    const double clearance = field ? field->combo_label_rect().y - 10.0 : 0.0;
    if (_wave_banner) {
        _wave_banner->set_clearance(clearance);
        _wave_banner->show_wave(transition.completed, transition.next);
    }
    haptics.play("wave");
    wave_transition_pending.reset();
}

void Main::_clear_action_feedback(bool clear_pending) {
    // Arrivals end with their flights, or the slots would stay empty for good.
    pending_arrival_slots.clear();
    if (field) field->set_pending_module_slots({});
    if (_storage_label) _storage_label->hide();
    // With clear_pending false, a banner still waiting survives the clear.
    if (clear_pending) wave_transition_pending.reset();
    if (_wave_banner) _wave_banner->clear_effects();
    if (_action_feedback) _action_feedback->clear_effects();
}

// ---- Notices --------------------------------------------------------------------------

void Main::notify(std::string message, double duration) {
    // A zero, negative or non-finite duration hides the notice at once, though its text is still
    // replaced.
    toast_remaining = std::isfinite(duration) && duration > 0.0 ? duration : 0.0;
    if (!_notice) return;
    _notice->set_text(std::move(message));
    _notice->set_opacity(1.0f);
    _notice->set_visible(toast_remaining > 0.0);
}

const std::string& Main::notice_text() const {
    // Static, so the returned reference stays valid without a label.
    static const std::string none;
    return _notice ? _notice->text() : none;
}

double Main::notice_opacity() const {
    // Full until the fade time is reached, then linear: half of it left gives 0.5.
    return std::min(1.0, toast_remaining / NOTICE_FADE_SECONDS);
}

// ---- Broadcast group "ui_audio" ----------------------------------------------------------

void Main::_join_ui_audio() {
    // Zero means not joined; a second membership would play every call twice.
    if (_ui_audio_member != 0) return;
    _ui_audio_member =
        BroadcastGroups::shared().join(UI_AUDIO_GROUP, [this](std::string_view call) {
            if (call == PLAY_UI_FEEDBACK) {
                play_ui_feedback();
            } else if (call == PLAY_ROTATION_FEEDBACK) {
                play_rotation_feedback();
            }
        });
}

void Main::play_ui_feedback() {
    sound.play_ui();
    if (!application_inactive) haptics.play("ui");
}

void Main::play_rotation_feedback() {
    if (!application_inactive) sound.play_rotation_tick();
}

}  // namespace zivolo
