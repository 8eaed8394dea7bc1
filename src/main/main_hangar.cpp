// The hangar between runs: opening it over a paused battle, keeping its
// Continue button true to the run in progress, and leaving it again for the
// battle that waits behind it.

#include <string>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

void Main::_show_hangar() {
    ++selection_epoch;
    draft_confirming = false;
    _capture_build();
    _clear_action_feedback();
    _hide_defeat();
    _cancel_reward_presentation();
    _close_draft();
    _hide_campaign_result();
    _cancel_pointer();
    _cancel_slot_press();

    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind = "hangar";

    if (_hangar_layer) _hangar_layer->show();
    _refresh_hangar();
    _layout();
}

void Main::_refresh_hangar() {
    if (!_hangar) return;
    // After a reset there is no build: the hangar shows the bare tower.
    _hangar->setup_build(_build_for_menu().value_or(TowerBuild{}));
    const bool won = sim.campaign_complete;
    const bool over = sim.game_over && !won;
    const bool replayable = !sim.get_wave_checkpoint().empty();
    _hangar->show_continue(battle_started && !won && (!over || replayable));
    // A lost battle is continued by replaying its wave.
    _hangar->set_continue_caption(battle_started && over ? static_cast<int>(sim.wave) : 0);
    _hangar->refresh();
}

void Main::_open_hangar_from_battle() {
    // The bank's own notice says why the battle stays.
    if (!_claim_resources()) return;
    if (_finish_won_stage_first()) return;
    _show_progression();
}

void Main::_show_progression() {
    _show_hangar();
    _present_resources();
}

bool Main::_finish_won_stage_first() {
    // A stage won behind a sheet is claimed before the hangar can start
    // another run, which would drop the win unclaimed.
    if (!sim.campaign_complete || campaign_result_presented) return false;
    _finish_campaign();
    return true;
}

void Main::_continue_from_hangar() {
    if (!battle_started || sim.campaign_complete) return;
    _cancel_reward_presentation();
    if (sim.game_over) {
        _retry_failed_wave();
        return;
    }
    _enable_endless_background();
    _save_run();
    if (_hangar_layer) _hangar_layer->hide();
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind.clear();
    _request_resume();
}

}  // namespace zivolo
