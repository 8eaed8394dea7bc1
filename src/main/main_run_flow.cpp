// Run flow: a run launched from the hangar, the new run it begins with, the
// hangar's battle selection, and a lost battle with its defeat screen, from
// which the lost wave is replayed from its checkpoint or the hangar opens.
//
// Every step that changes the run banks what the battle earned first and
// saves; a save that fails puts back the record taken before and says so.

#include <cmath>
#include <cstdio>
#include <string>

#include "core/profile/resource_rewards.hpp"
#include "main/main.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/defeat_summary.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

constexpr double LAUNCH_REFUSED_SECONDS = 4.0;
constexpr double WAVE_RETRY_NOTICE_SECONDS = 4.0;

}  // namespace

// ---- Launch ----------------------------------------------------------------------------

void Main::_launch(const std::string& mode, int stage, bool hard) {
    const bool campaign = mode == "campaign";
    if (!campaign && mode != "endless") return;
    if (campaign && !profile.campaign_unlocked(stage, hard)) return;
    // The old run is banked before it is left; the bank's notice says why not.
    if (!_claim_resources()) return;

    const RunRecord rollback = _run_record();
    _initialize_run();
    selected_mode = mode;
    selected_stage = stage;
    selected_hard = hard;
    if (campaign && !sim.configure_campaign(stage, hard)) {
        _restore_run_record(rollback);
        _show_hangar();
        notify("Недостаточно открытых орудий для кампании.", LAUNCH_REFUSED_SECONDS);
        return;
    }

    sim.refresh_wave_checkpoint();
    _reset_resource_tracking();
    battle_started = true;
    _enable_endless_background();
    if (_hangar_layer) _hangar_layer->hide();
    // A launch whose save fails still starts; the next save point writes the
    // run, and the save's own notice stays on screen meanwhile.
    const bool saved = _save_run();
    _update_hud();

    if (!profile.onboarding_seen && !test_mode) {
        // The notice waits for the rules, which it would cover.
        _show_onboarding();
        return;
    }
    _request_resume();
    if (saved) _notify_launch();
}

void Main::_notify_launch() {
    if (!sim.is_campaign()) {
        notify("Бесконечная оборона · новая сборка", NOTICE_SECONDS);
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "Кампания · этап %02lld%s",
                  static_cast<long long>(sim.campaign_stage), sim.campaign_hard ? " · ХАРД" : "");
    notify(text, NOTICE_SECONDS);
}

void Main::_select_battle(const std::string& mode, int stage, bool hard) {
    // The hangar has normalised the selection already.
    selected_mode = mode;
    selected_stage = stage;
    selected_hard = hard;
    _save_run();
}

// ---- A new run ---------------------------------------------------------------------------

void Main::_initialize_run() {
    if (battle_started) _capture_build();

    _clear_action_feedback();
    _hide_defeat();
    defeat_presented = false;
    _cancel_reward_presentation();
    _close_draft();
    _hide_campaign_result();
    campaign_result_presented = false;
    _cancel_slot_press();
    _cancel_pointer();
    ++selection_epoch;

    _reset_offline_state();

    sim.reset(test_mode ? TEST_SEED : static_cast<int64_t>(std::floor(_clocks.unix_time())));
    resume_pending = false;
    inventory_page = 0;
    slot_combo_page = 0;
    slot_menu_index = -1;

    const Int32Array weapon_levels = profile.weapon_effective_levels();
    sim.apply_permanent_upgrades(profile.levels, weapon_levels);
    sim.configure_research(profile.research_levels);
    run_id = _new_run_id();
    battle_started = false;

    _reset_resource_tracking();
    reward_claimed = false;
    last_reward = 0;
    boss_rewards_seen = 0;
    boss_reward_retry = 0.0;
    _outcome_retry = 0.0;
    draft_confirming = false;

    if (field) field->clear_effects();
    paused = false;
    auto_build = false;
    accumulator = 0.0;
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind.clear();
    _forget_draft_key();

    _layout();
    sim.refresh_wave_checkpoint();
    _update_hud();
}

// ---- Defeat ------------------------------------------------------------------------------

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

void Main::_hide_defeat() {
    if (_defeat_result) _defeat_result->close();
    if (_defeat_layer) _defeat_layer->hide();
}

bool Main::_show_defeat() {
    if (!_battle_lost() || modal_kind == "defeat" || !_defeat_result) return false;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    // A defeat that cannot be banked waits behind the frozen battle and is
    // tried again a little later, not on every frame.
    if (!_claim_defeat()) {
        _outcome_retry = SAVE_RETRY_SECONDS;
        return false;
    }
    ++selection_epoch;
    draft_confirming = false;
    _clear_action_feedback();
    _cancel_pointer();
    _cancel_slot_press();
    _close_draft();
    _hide_campaign_result();
    if (_hangar_layer) _hangar_layer->hide();
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind = "defeat";
    haptics.play("defeat");
    _defeat_layer->show();
    _defeat_result->open(_defeat_summary());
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
    _show_hangar();
    _present_resources();
}

// ---- Wave retry ----------------------------------------------------------------------------

bool Main::_retry_failed_wave() {
    if (!sim.game_over || sim.get_wave_checkpoint().empty()) return false;
    if (offline_needs_rewards && !_settle_offline_rewards()) return false;
    if (!_claim_defeat()) return false;
    _cancel_reward_presentation();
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
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    modal_kind.clear();
    _forget_draft_key();
    _layout();
    _request_resume();
    char text[128];
    std::snprintf(text, sizeof text, "Повтор волны %lld · обычная награда без бонуса рекорда.",
                  static_cast<long long>(sim.wave));
    notify(text, WAVE_RETRY_NOTICE_SECONDS);
    return true;
}

}  // namespace zivolo
