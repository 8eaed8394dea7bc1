// A won campaign stage: its pending cards first, then the run banked and the
// win claimed in the profile, both saved, then the result screen with the
// stars, and from it the hangar with the next stage chosen.

#include <algorithm>

#include "main/main.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

constexpr double FINISH_NOTICE_SECONDS = 4.0;

}  // namespace

bool Main::_finish_campaign() {
    if (!sim.campaign_complete) return false;
    // The stage was cleared before the core fell: the battle is won and not
    // also lost, so it is saved as a battle that loads again.
    sim.game_over = false;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    _cancel_pointer();
    _cancel_slot_press();

    // The cards still on offer are taken before the stage is closed.
    while (!sim.pending_choices.empty()) {
        // Without AUTO, or with a choice AUTO cannot make, the player picks;
        // the end of the draft's flight comes back here.
        if (!auto_build || !_auto_choose_draft()) {
            _forget_draft_key();
            _show_draft();
            return false;
        }
    }

    const std::optional<CampaignReceipt> receipt = _claim_campaign_win();
    if (!receipt) {
        // Tried again a little later, not on every frame.
        _outcome_retry = SAVE_RETRY_SECONDS;
        return false;
    }
    if (campaign_result_presented) {
        _show_hangar();
        return true;
    }

    _close_draft();
    _clear_modal_buttons();
    if (_modal_layer) _modal_layer->hide();
    if (_hangar_layer) _hangar_layer->hide();
    modal_kind = "campaign_result";

    Dict info = receipt->to_dict();
    const std::optional<CampaignInfo> stage =
        profile.campaign_info(static_cast<int>(sim.campaign_stage), sim.campaign_hard);
    if (stage) info.set("title", stage->title);
    // Only what no burst has shown yet; the hangar's burst shows it next.
    const ResourceAmounts credited = profile.resource_credits(run_id);
    const ResourceAmounts rewards{
        std::max<int64_t>(0, credited.details - resource_presented_details),
        std::max<int64_t>(0, credited.cores - resource_presented_cores),
        std::max<int64_t>(0, credited.sparks - resource_presented_sparks)};
    info.set("rewards", rewards.to_dict());
    if (_campaign_result_layer) _campaign_result_layer->show();
    if (_campaign_result) _campaign_result->open(info);
    return true;
}

std::optional<CampaignReceipt> Main::_claim_campaign_win() {
    if (!_claim_resources()) return std::nullopt;
    const Progression rollback = profile;
    // A run that was claimed already gets its stored receipt back.
    const std::optional<CampaignReceipt> receipt =
        profile.claim_campaign(run_id, static_cast<int>(sim.campaign_stage), sim.campaign_hard,
                               static_cast<int>(sim.campaign_reward_stars));
    if (!receipt) {
        notify("Не удалось учесть победу. Результат сохранён.", FINISH_NOTICE_SECONDS);
        return std::nullopt;
    }
    if (!_save_profile()) {
        profile = rollback;
        notify("Награда ждёт сохранения. Повторим автоматически.", FINISH_NOTICE_SECONDS);
        return std::nullopt;
    }
    // The run's totals now hold the stage reward the profile recorded.
    const ResourceAmounts totals = profile.resource_totals(run_id);
    resource_details = totals.details;
    resource_cores = totals.cores;
    resource_sparks = totals.sparks;
    _save_run();
    return receipt;
}

void Main::_hide_campaign_result() {
    if (_campaign_result) _campaign_result->hide();
    if (_campaign_result_layer) _campaign_result_layer->hide();
}

void Main::_close_campaign_result() {
    if (!sim.campaign_complete) return;
    const BattleSelection before{selected_mode, selected_stage, selected_hard};
    campaign_result_presented = true;
    // The next stage of the same difficulty is chosen in the same save.
    selected_mode = "campaign";
    selected_stage =
        static_cast<int>(std::min<int64_t>(Hangar::STAGE_COUNT, sim.campaign_stage + 1));
    selected_hard = sim.campaign_hard;
    if (!_save_run()) {
        campaign_result_presented = false;
        selected_mode = before.mode;
        selected_stage = before.stage;
        selected_hard = before.hard;
        // Shown again as it was: its guard has run out, so it closes at once.
        if (_campaign_result_layer) _campaign_result_layer->show();
        if (_campaign_result) _campaign_result->show();
        return;
    }
    if (_hangar) _hangar->set_selection(selected_mode, selected_stage, selected_hard);
    _show_hangar();
    _present_resources();
}

}  // namespace zivolo
