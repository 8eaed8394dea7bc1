#include "main/main.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/hud/rhythm_readout.hpp"

namespace zivolo {

Main::Main(const Clock& clock, AudioHost& audio, std::string data_dir, CommandLine command_line,
           MainOptions options)
    : sound(clock),
      music(clock),
      haptics(clock, options.os_name, options.vibrator),
      _clocks(clock),
      _audio(audio),
      _data_dir(std::move(data_dir)),
      _command_line(std::move(command_line)) {
    music.set_headless(options.headless);
    _open_url = std::move(options.open_url);
    _events.reserve(BattleSimulation::MAX_EVENTS);
}

Main::~Main() {
    if (_ui_audio_member != 0) BroadcastGroups::shared().leave(_ui_audio_member);
    // The root leaves the application: no music plays on past it.
    if (_started) music.set_muted(true);
}

void Main::start(Vec2 window_size) {
    if (_started) return;
    _tree.set_size(window_size);

    _join_ui_audio();
    test_mode = _command_line.has(TEST_MODE_ARGUMENT);
    // The close request is ours: the host never quits by itself, and
    // on_close_requested banks and saves the run before asking it to.
    // A profile that fails to load stays fresh; its file is kept aside.
    if (!test_mode && !_load_profile()) _unreadable.refused(_profile_path(), _clocks.unix_time());

    sim.reset(test_mode ? TEST_SEED : static_cast<int64_t>(std::floor(_clocks.unix_time())));
    const Int32Array weapon_levels = profile.weapon_effective_levels();
    sim.apply_permanent_upgrades(profile.levels, weapon_levels);
    sim.configure_research(profile.research_levels);
    run_id = _new_run_id();

    _build_layers();
    sound.setup(_audio);
    // Muted until the run is known, so a restored run's setting is the first heard.
    music.set_muted(true);
    music.setup(_audio);
    _build_ui();
    _build_hangar();
    _layout();

    const bool loaded = !test_mode && _load_run();
    if (!test_mode && !loaded) _unreadable.refused(_run_path(), _clocks.unix_time());
    if (loaded) {
        // A restored run never drops straight into a running battle.
        paused = true;
        if (offline_needs_rewards) _settle_offline_rewards();
        if (_start_offline_catchup()) {
        } else if (!offline_summary.empty()) {
            _show_offline_result();
        } else if (sim.campaign_complete && !campaign_result_presented) {
            _finish_campaign();
        } else if (_battle_lost() && !defeat_presented) {
            _show_defeat();
        } else {
            _show_hangar();
            _present_resources();
        }
    } else {
        sim.refresh_wave_checkpoint();
        _reset_resource_tracking();
        music.set_muted(false);
        if (!test_mode) _show_hangar();
    }
    // Told last, so that no other notice of start-up hides it.
    const std::string unreadable = _unreadable.take_notice();
    if (!unreadable.empty()) notify(unreadable, UnreadableSaves::NOTICE_SECONDS);
    _update_hud();
    _started = true;
    // Only a fresh battle with no hangar in front of it gets here unpaused: it
    // starts fighting on the music's next beat.
    if (!paused) _request_resume();
}

std::string Main::_new_run_id() const {
    const auto wall_ms = static_cast<long long>(std::floor(_clocks.unix_time()) * 1000.0);
    const auto usec = static_cast<unsigned long long>(_clocks.ticks_usec());
    const unsigned long random = Host::random_u32();
    char text[80];
    std::snprintf(text, sizeof text, "%lld-%llu-%lu", wall_ms, usec, random);
    return text;
}

// ---- Frame -------------------------------------------------------------------

void Main::frame(double dt) {
    _frame_usec = _clocks.ticks_usec();
    const double delta = std::isfinite(dt) && dt > 0.0 ? dt : 0.0;
    if (_started) {
        _process(delta);
    } else {
        music.update();
    }
    sound.update();
    _tree.process(delta);
    _tree.run_deferred();
}

void Main::_process(double delta) {
    music.update();
    if (application_inactive) return;

    if (_wave_banner) _wave_banner->update_visuals(delta);
    if (_action_feedback) _action_feedback->update_visuals(delta);
    // The notice fades whatever screen is open.
    _fade_notice(delta);
    _update_reset_rollback(delta);

    if (offline_calculating) {
        if (_advance_offline_catchup(OFFLINE_BUDGET_USEC)) {
            _finish_offline_catchup();
        } else {
            _set_sheet_subtitle("Рассчитываем бой…\nВолна " + std::to_string(sim.wave) +
                                " · прошло " + _clock(_offline_simulated_seconds()));
        }
        return;
    }
    if (!offline_summary.empty() || _hangar_visible()) return;

    _update_slot_hold(delta);

    // A hitch would burst through many steps at once; the battle waits for
    // the next beat instead.
    if (_battle_running() && delta > MAX_FRAME_SECONDS) _request_resume();

    const double now = music.transport_time();
    if (resume_pending && now >= resume_deadline) {
        const double overshoot = now - resume_deadline;
        if (overshoot > RESUME_LATE_SECONDS) {
            // Too late to count as this beat: the next one.
            resume_deadline = music.next_beat_time();
        } else {
            _resume_on_beat();
            accumulator = overshoot;
            delta = 0.0;
        }
    }

    if (_battle_running()) {
        if (dragging && drag_engaged) sim.set_manual_angle(sim.ring_angle);
        accumulator += std::min(delta, MAX_FRAME_SECONDS);
        _run_steps();
    } else {
        accumulator = 0.0;
    }

    // A failed finish or defeat banking is tried again once this runs out.
    _outcome_retry = std::max(0.0, _outcome_retry - delta);
    const bool choices = !sim.pending_choices.empty();
    // With AUTO the finish takes the pending cards itself.
    if (sim.campaign_complete && (!choices || auto_build) && !draft_confirming &&
        !campaign_result_presented && modal_kind != "campaign_result" && _outcome_retry <= 0.0) {
        _finish_campaign();
    }
    // A stage won in the step the core fell stays won.
    if (_battle_lost() && modal_kind != "onboarding" && modal_kind != "reset" &&
        modal_kind != "offline_result" && modal_kind != "hangar" && modal_kind != "defeat") {
        if (_outcome_retry <= 0.0) _show_defeat();
    } else if (!paused && choices && !auto_build && (modal_kind.empty() || modal_kind == "draft")) {
        _show_draft();
    }
    if (!paused && wave_transition_pending && !sim.game_over) _begin_wave_transition();

    _update_views(delta);

    boss_reward_retry = std::max(0.0, boss_reward_retry - delta);
    if (sim.bosses_killed > boss_rewards_seen && boss_reward_retry <= 0.0) {
        if (!_sync_boss_rewards()) boss_reward_retry = BOSS_BANK_RETRY_SECONDS;
    }
    _update_timers(delta);
}

void Main::_run_steps() {
    // A frame that is a hair short of a step because of rounding still takes it.
    constexpr double ROUNDING = 1e-9;
    int steps = 0;
    while (accumulator + ROUNDING >= STEP && steps < MAX_STEPS_PER_FRAME && !paused) {
        if (!sim.pending_choices.empty() && auto_build && !_auto_choose_draft()) {
            // A choice AUTO cannot make would leave the cards waiting for
            // good while more pile up: the player picks instead.
            _forget_draft_key();
            _show_draft();
            break;
        }
        const double before = sim.ring_angle;
        sim.step(STEP);
        if (!(dragging && drag_engaged) &&
            std::floor(before / ROTATION_SECTOR) != std::floor(sim.ring_angle / ROTATION_SECTOR)) {
            sound.play_rotation_tick();
        }
        _dispatch_events();
        accumulator = std::max(0.0, accumulator - STEP);
        ++steps;
    }
}

void Main::_update_views(double delta) {
    const bool frozen = paused || sim.game_over;
    const double view_delta = frozen ? 0.0 : delta;
    if (field) field->update_visuals(view_delta);
    if (_boss_hud) _boss_hud->update_from_sim(sim);
    const double phase = music.beat_phase();
    if (_rhythm_readout) {
        _rhythm_readout->update_beat(delta, phase, sim.pulse_streak, paused);
        _rhythm_readout->set_energy(sim.pulse_energy);
    }
    if (_pulse_button) {
        _pulse_button->set_energy(sim.pulse_energy);
        _pulse_button->update_visuals(view_delta, phase, sim.pulse_energy);
    }
}

void Main::_update_timers(double delta) {
    hud_elapsed += delta;
    save_elapsed += delta;
    if (hud_elapsed >= HUD_INTERVAL) {
        hud_elapsed = 0.0;
        _update_hud();
    }
    if (save_elapsed >= BANK_INTERVAL) {
        save_elapsed = 0.0;
        _claim_resources();
    }
}

void Main::_fade_notice(double delta) {
    toast_remaining = std::max(0.0, toast_remaining - delta);
    // What frame times leave of a notice by rounding is gone.
    if (toast_remaining < 1e-9) toast_remaining = 0.0;
    if (!_notice) return;
    const double opacity = std::min(1.0, toast_remaining / NOTICE_FADE_SECONDS);
    _notice->set_opacity(static_cast<float>(opacity));
    _notice->set_visible(toast_remaining > 0.0);
}

void Main::draw(Canvas& canvas) {
    // Labels measure with the fonts they are drawn with.
    if (_tree.canvas() != &canvas) {
        _tree.set_canvas(&canvas);
        // The slot names and the sheet are fitted again with the fonts they are drawn in.
        if (_started) {
            _update_hud();
            _layout_sheet();
        }
    }
    _tree.draw(canvas);
}

std::string Main::_clock(double seconds) {
    const int64_t whole =
        std::isfinite(seconds) && seconds > 0.0 ? static_cast<int64_t>(std::min(seconds, 1e15)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

}  // namespace zivolo
