// Run flow: a lost battle shows the defeat screen, from which the lost wave is
// replayed from its checkpoint or the next run begins.

#include <cmath>
#include <cstdio>
#include <memory>

#include "core/profile/resource_rewards.hpp"
#include "main/main.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/defeat_summary.hpp"

namespace zivolo {

DefeatSummary Main::_defeat_summary() {
    DefeatSummary s;
    s.mode = std::string(battle_mode_name(sim.mode));
    s.stage = sim.campaign_stage;
    s.wave = sim.wave;
    s.elapsed = sim.elapsed;
    s.kills = sim.kills;
    s.rewards = profile.resource_credits(run_id);
    s.build = _build_for_menu();
    s.can_retry = !sim.get_wave_checkpoint().empty();
    return s;
}

DefeatResult& Main::_defeat_screen() {
    if (!_defeat_result) {
        _defeat_result = _defeat_layer->make_child<DefeatResult>(_clocks);
        _defeat_result->retry_requested.connect([this] { _retry_from_defeat(); });
        _defeat_result->menu_requested.connect([this] { _close_defeat(); });
    }
    return *_defeat_result;
}

void Main::_hide_defeat() {
    if (_defeat_result) _defeat_result->close();
    if (_defeat_layer) _defeat_layer->hide();
}

bool Main::_show_defeat() {
    if (!sim.game_over || modal_kind == "defeat" || !_defeat_layer) return false;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    // The frame loop asks again on the next frame while the bank fails.
    if (!_claim_defeat()) return false;
    ++selection_epoch;
    draft_confirming = false;
    _clear_action_feedback();
    _cancel_pointer();
    _cancel_slot_press();
    _close_draft();
    if (_campaign_result_layer) _campaign_result_layer->hide();
    if (_hangar_layer) _hangar_layer->hide();
    if (_modal_layer) _modal_layer->hide();
    modal_kind = "defeat";
    haptics.play("defeat");
    _defeat_layer->show();
    _defeat_screen().open(_defeat_summary());
    return true;
}

bool Main::_retry_failed_wave() {
    if (!sim.game_over || sim.get_wave_checkpoint().empty()) return false;
    if (!_settle_offline_rewards() || !_claim_defeat()) return false;
    const RunRecord rollback = _run_record();
    if (!sim.retry_wave()) return false;

    sim.release_manual_aim(music.transport_time());
    // The replayed wave earns again, but no first-time record bonus.
    resource_baseline = ResourceRewards::counters(sim);
    boss_rewards_seen = sim.bosses_killed;
    reward_claimed = false;
    defeat_presented = false;
    offline_summary.clear();
    offline_anchor = 0.0;
    offline_saved_at = _clocks.unix_time();
    ++selection_epoch;
    _enable_endless_background();
    draft_confirming = false;
    if (!_save_run()) {
        _restore_run_record(rollback);
        return false;
    }

    _hide_defeat();
    _clear_action_feedback();
    if (field) field->clear_effects();
    if (_hangar_layer) _hangar_layer->hide();
    if (_modal_layer) _modal_layer->hide();
    modal_kind = "";
    _forget_draft_key();
    _layout();
    _request_resume();
    char text[128];
    std::snprintf(text, sizeof text, "Повтор волны %lld · обычная награда без бонуса рекорда.",
                  static_cast<long long>(sim.wave));
    notify(text, 4.0);
    return true;
}

void Main::_retry_from_defeat() {
    _retry_failed_wave();
    if (sim.game_over && _defeat_result) _defeat_result->set_busy(false);
}

void Main::_close_defeat() {
    defeat_presented = true;
    if (!_save_run()) {
        defeat_presented = false;
        if (_defeat_result) _defeat_result->set_busy(false);
        return;
    }
    _hide_defeat();
    // Until the hangar is in the game, leaving the defeat starts the next
    // endless run straight away, as a fresh start of the game does.
    _initialize_run();
    sim.refresh_wave_checkpoint();
    _reset_resource_tracking();
    battle_started = true;
    _enable_endless_background();
    _save_run();
    _update_hud();
    _request_resume();
}

void Main::_initialize_run() {
    if (battle_started) _capture_build();
    _clear_action_feedback();
    _hide_defeat();
    defeat_presented = false;
    _close_draft();
    if (_campaign_result_layer) _campaign_result_layer->hide();
    campaign_result_presented = false;
    _cancel_pointer();
    _cancel_slot_press();
    ++selection_epoch;

    _reset_offline_state();

    sim.reset(test_mode ? TEST_SEED : static_cast<int64_t>(std::floor(_clocks.unix_time())));
    resume_pending = false;
    const Int32Array weapon_levels = profile.weapon_effective_levels();
    sim.apply_permanent_upgrades(profile.levels, weapon_levels);
    sim.configure_research(profile.research_levels);
    run_id = _new_run_id();
    battle_started = false;

    _reset_resource_tracking();
    reward_claimed = false;
    boss_rewards_seen = 0;
    boss_reward_retry = 0.0;
    draft_confirming = false;

    if (field) field->clear_effects();
    paused = false;
    auto_build = false;
    accumulator = 0.0;
    if (_modal_layer) _modal_layer->hide();
    modal_kind = "";
    _forget_draft_key();
    _layout();
    sim.refresh_wave_checkpoint();
    _update_hud();
}

}  // namespace zivolo
