#include "main/main.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

// ---- Pauses end on the beat ---------------------------------------------------------

void Main::_request_resume() {
    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    _cancel_pointer();
    // A lost battle stays paused; the defeat screen follows from the frame.
    if (_battle_lost()) return;
    // A won stage goes to its finish, which takes pending cards first.
    if (sim.campaign_complete) {
        _finish_campaign();
        return;
    }
    if (application_inactive) {
        _show_menu("ПАУЗА", "Продолжи бой, когда вернёшься.");
        return;
    }
    if (!sim.pending_choices.empty() && !auto_build) {
        _forget_draft_key();
        _show_draft();
        return;
    }
    _begin_wave_transition();
    resume_deadline = music.next_beat_time();
    resume_pending = true;
    _update_hud();
}

void Main::_resume_on_beat() {
    resume_pending = false;
    paused = false;
    // This beat of the music becomes the battle's beat, however long the pause.
    sim.resume_on_beat(resume_deadline);
}

// ---- Lifecycle ------------------------------------------------------------------------

void Main::on_focus_lost() {
    if (!_started || test_mode || application_inactive) return;
    ++selection_epoch;
    _clear_action_feedback(false);
    draft_confirming = false;
    _close_draft();
    _forget_draft_key();
    const bool catchup_interrupted = offline_calculating;
    if (catchup_interrupted) _abandon_offline_catchup();
    application_inactive = true;
    // The departure of an interrupted catch-up stands, so the next return
    // simulates the whole absence again.
    if (!catchup_interrupted) offline_anchor = _clocks.unix_time();
    offline_saved_at = offline_anchor;
    _cancel_slot_press();
    _cancel_pointer();
    if (_hangar) _hangar->cancel_pointer();
    music.suspend(true);
    if (!catchup_interrupted) _claim_resources();
    _save_run();
    if (!offline_summary.empty()) {
        // A result waiting to be acknowledged stays on top, also when a catch-up
        // played over it was cut short.
        if (modal_kind != "offline_result") _show_offline_result();
    } else if (!_hangar_visible() && modal_kind != "campaign_result" && modal_kind != "reset" &&
               !sim.game_over) {
        // The reset sheet stays: it leads back to the hangar whichever way it
        // closes, and a pause sheet in its place could resume a battle that was
        // never launched.
        paused = true;
        resume_pending = false;
        _show_menu("ПАУЗА", _endless_background_allowed()
                                ? "Бесконечная оборона продолжается в фоне."
                                : "Кампания ждёт твоего возвращения.");
    }
}

void Main::on_focus_gained() {
    if (!_started || test_mode) return;
    const bool was_inactive = application_inactive;
    application_inactive = false;
    music.suspend(false);
    // The preview's drag and a stage gesture never outlive a focus change.
    if (_hangar) _hangar->cancel_pointer();
    // The battle stays paused behind whatever screen is open.
    if (was_inactive && !offline_calculating) _start_offline_catchup();
}

void Main::on_close_requested() {
    if (_started) {
        if (!offline_calculating) _claim_resources();
        _save_run();
    }
    if (quit_handler) quit_handler();
}

void Main::on_back() {
    if (!_started) return;
    _toggle_pause();
}

}  // namespace zivolo
