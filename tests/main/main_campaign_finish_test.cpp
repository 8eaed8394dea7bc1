// A won campaign stage: its pending cards, the win banked and claimed in the
// profile, the result screen, and the hangar with the next stage chosen and
// the rewards flying into its wallet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/battle/support/battle_drafts_access.hpp"
#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "support/saved_files.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"
#include "view/screens/upgrade_draft.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;
using Drafts = BattleDraftsTestAccess;

// An empty argument list, passed in place of the rig's default. The two tests that read the saved
// files back start with it.
const std::vector<std::string> NORMAL_START = {};
constexpr double FRAME = 1.0 / 60.0;

// Runs whole frames until their sum reaches `seconds`, so the last one may overshoot by up to a
// frame and zero seconds run none. Callers waiting for a guard or an animation add a margin for
// this reason.
void frames(MainRig& rig, double seconds) {
    for (double t = 0.0; t < seconds; t += FRAME) rig.frame(FRAME);
}

// A campaign stage launched from the hangar and fighting.
void launch_stage(MainRig& rig, int stage, bool hard = false) {
    Main& m = *rig.main;
    m.profile.onboarding_seen = true;
    // Every earlier stage won once, so this one is open.
    for (int s = 0; s < stage - 1; ++s) m.profile.campaign_stars_hard[static_cast<size_t>(s)] = 1;
    // A normal run of stage 1 skips this and the loop above, so its profile holds no stars. The
    // tests rely on that when they expect 0 previous stars, or 0 best stars before the claim.
    if (stage > 1 || hard) m.profile.campaign_stars_normal.fill(1);
    Access::launch(m, "campaign", stage, hard);
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(m.sim.is_campaign());
    rig.run_to_resume();
    frames(rig, 0.2);
}

// The battle clears its stage with `stars`; the next frame sees it.
void win(MainRig& rig, int stars) {
    // Clears the stage by its result fields, without a fight. The flag and the stars are both set
    // before the frame runs, because that frame already finishes the stage and claims the stars.
    rig.main->sim.campaign_complete = true;
    rig.main->sim.campaign_reward_stars = stars;
    rig.frame(FRAME);
}

// Same order as the other ResourceAmounts lists here: details, cores, sparks.
ResourceAmounts wallet_of(const Progression& p) {
    return {p.details, p.cores, p.sparks};
}

// Follows one win through its four holders: the profile's credits, the counters in Main, the saved
// files and the screens. Part of the run is shown early in the hangar, so what was credited and
// what is still new differ.
TEST(MainCampaignFinish, AWonStageShowsItsResultThenTheHangarWithTheNextStage) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    launch_stage(rig, 1);
    // Sparks shown on a visit to the hangar are not shown again by the result.
    m.sim.kills += 30;
    // The visit credits the run so far and marks it as presented: 30 kills leave
    // resource_presented_sparks at 30. The 12 kills added later are still new when the stage is
    // won.
    Access::open_hangar_from_battle(m);
    ASSERT_EQ(m.resource_presented_sparks, 30);
    Access::hangar(m)->continue_requested.emit();
    rig.run_to_resume();
    m.sim.kills += 12;
    win(rig, 2);

    ASSERT_EQ(m.modal_kind, "campaign_result");
    EXPECT_TRUE(m.paused);
    EXPECT_TRUE(Access::campaign_result_layer(m)->is_visible());
    EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
    const CampaignResult& result = *Access::campaign_result(m);
    EXPECT_TRUE(result.is_visible());
    const Dict& info = result.info();
    EXPECT_EQ(info.get("title").as_text(), "Сектор 01 · Страж");
    EXPECT_EQ(info.get("stage").as_int(), 1);
    EXPECT_EQ(info.get("stars").as_int(), 2);
    EXPECT_EQ(info.get("previous_stars").as_int(), 0);
    const ResourceAmounts credited = m.profile.resource_credits(m.run_id);
    const ResourceAmounts shown = ResourceAmounts::from_dict(*info.get("rewards").dict());
    // The profile's credit covers the whole run, so the 30 sparks already presented are taken off.
    // Details and cores had nothing presented before the win and match in full.
    EXPECT_EQ(shown.sparks, credited.sparks - 30);
    EXPECT_EQ(shown.details, credited.details);
    EXPECT_EQ(shown.cores, credited.cores);
    EXPECT_GT(shown.details, 0) << "the stage reward is in";
    EXPECT_EQ(result.record_text(), "НОВЫЙ РЕКОРД");

    // On disk: the stars and the receipt, and run totals that hold the reward.
    const SavedFiles disk(rig.data.path());
    // The same SavedFiles object is asked again after the screen closes and must then give new
    // values, so do not keep its first answer for the later checks.
    const Progression saved = disk.profile().value();
    EXPECT_EQ(saved.campaign_best_stars(1), 2);
    EXPECT_TRUE(saved.campaign_receipt(m.run_id).has_value());
    // The profile's totals for this run, the counters in Main and the run file must agree once the
    // reward is in.
    EXPECT_EQ(saved.resource_totals(m.run_id),
              (ResourceAmounts{m.resource_details, m.resource_cores, m.resource_sparks}));
    EXPECT_EQ(disk.run()->get("resource_details").as_int(), m.resource_details);
    // Still false while the result is on the screen. Once it is true, finishing the stage goes
    // straight to the hangar, so it must not be saved as true before the player has closed the
    // result.
    EXPECT_FALSE(disk.run()->get("campaign_result_presented").as_bool());

    // The close button works once the guard has passed.
    frames(rig, 0.5);
    // emit() raises the signal without a pointer press, so the button's state has to be checked
    // separately.
    ASSERT_FALSE(result.close_button->is_disabled());
    result.close_button->pressed.emit();
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(m.campaign_result_presented);
    EXPECT_EQ(m.selected_stage, 2);
    EXPECT_EQ(Access::hangar(m)->selection(), (BattleSelection{"campaign", 2, false}));
    EXPECT_FALSE(Access::hangar(m)->has_continue) << "a won stage cannot be continued";
    EXPECT_TRUE(disk.run()->get("campaign_result_presented").as_bool());
    EXPECT_EQ(disk.run()->get("selected_stage").as_int(), 2);

    // The rewards fly into the hangar's own wallet, whose numbers step aside.
    const RewardBurst& burst = *Access::reward_burst(m);
    ASSERT_TRUE(burst.playing);
    // The burst carries what the result showed, not the whole wallet.
    EXPECT_EQ(burst.totals(), shown);
    EXPECT_EQ(burst.wallet_targets(), Access::hangar(m)->wallet_targets());
    EXPECT_FALSE(burst.wallet_targets().empty());
    EXPECT_EQ(Access::hangar(m)->wallet_amounts[0]->opacity(), 0.0f);
    // Saved while the burst is still flying, so the presented amounts do not depend on the
    // animation reaching its end.
    EXPECT_EQ(disk.run()->get("resource_presented_details").as_int(), credited.details);
    frames(rig, RewardBurst::DURATION + 0.1);
    EXPECT_FALSE(burst.playing);
    EXPECT_EQ(Access::hangar(m)->wallet_amounts[0]->opacity(), 1.0f);
    // The first wallet number is the sparks, although ResourceAmounts starts with the details.
    EXPECT_EQ(Access::hangar(m)->wallet_amounts[0]->text(), Hangar::number(m.profile.sparks));
}

// The stage chosen next is one higher, held at 10: 3 gives 4, 9 gives 10, and 10 stays 10. The
// difficulty of the won run is kept.
TEST(MainCampaignFinish, TheNextStageStopsAtTen) {
    struct Case {
        int stage;
        bool hard;
        int next;
    };
    for (const Case c : {Case{10, false, 10}, Case{3, true, 4}, Case{9, false, 10}}) {
        SCOPED_TRACE(c.stage);
        MainRig rig;
        Main& m = *rig.main;
        launch_stage(rig, c.stage, c.hard);
        win(rig, 3);
        ASSERT_EQ(m.modal_kind, "campaign_result");
        // Closes the result directly, so no frames are needed to pass the button's guard.
        Access::close_campaign_result(m);
        EXPECT_EQ(m.selected_mode, "campaign");
        EXPECT_EQ(m.selected_stage, c.next);
        EXPECT_EQ(m.selected_hard, c.hard);
    }
}

// With the presented flag set beforehand, the finish skips the result screen but not the claim.
// The finish is called directly, without a frame in between.
TEST(MainCampaignFinish, AResultAlreadySeenLeadsStraightToTheHangar) {
    MainRig rig;
    Main& m = *rig.main;
    launch_stage(rig, 1);
    m.campaign_result_presented = true;
    m.sim.campaign_complete = true;
    m.sim.campaign_reward_stars = 1;
    EXPECT_TRUE(Access::finish_campaign(m));
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_FALSE(Access::campaign_result_layer(m)->is_visible());
    EXPECT_EQ(m.profile.campaign_best_stars(1), 1) << "the win is claimed all the same";
}

// Cards still on offer hold the finish back: it returns false and claims nothing while the player
// has to pick. `kind_after` therefore decides the expected return value and stars as well as the
// screen.
TEST(MainCampaignFinish, PendingCardsAreTakenFirst) {
    struct Case {
        const char* name;
        bool auto_build;
        bool refused_card;
        const char* kind_after;
    };
    const Case cases[] = {
        {"the player picks", false, false, "draft"},
        {"AUTO picks", true, false, "campaign_result"},
        // It would loop for good trying again; the player picks instead.
        {"a card AUTO cannot take", true, true, "draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        launch_stage(rig, 1);
        m.auto_build = c.auto_build;
        Drafts::queue_draft(m.sim, DraftKind::regular, 1);
        Drafts::open_draft(m.sim);
        // Replaces the cards after the deal, since opening the draft is what fills
        // pending_choices.
        if (c.refused_card) m.sim.pending_choices = {"no-such-card"};
        m.sim.campaign_complete = true;
        m.sim.campaign_reward_stars = 3;
        // One side is made a std::string so that the text is compared; two C strings would compare
        // their addresses.
        EXPECT_EQ(Access::finish_campaign(m), c.kind_after == std::string("campaign_result"));
        EXPECT_EQ(m.modal_kind, c.kind_after);
        EXPECT_EQ(m.profile.campaign_best_stars(1), c.kind_after == std::string("draft") ? 0 : 3);
        // Only the first case goes on: AUTO has already finished the stage in the second, and the
        // third offers no card that could be taken.
        if (std::string(c.kind_after) != "draft" || c.refused_card) continue;

        // The pick's flight ends in the finish.
        UpgradeDraft* draft = Access::upgrade_draft(m);
        frames(rig, 0.5);
        ASSERT_TRUE(draft->input_ready());
        draft->card_buttons()[0]->pressed.emit();
        draft->confirm_button()->pressed.emit();
        frames(rig, 1.5);
        EXPECT_EQ(m.modal_kind, "campaign_result");
        EXPECT_EQ(m.profile.campaign_best_stars(1), 3);
    }
}

// The win, an unpicked draft and a pause sheet overlap here. Asking for the hangar must lead back
// to the draft, and the claim follows once the card is taken.
TEST(MainCampaignFinish, AStageWonBehindThePauseSheetIsFinishedBeforeTheHangar) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    launch_stage(rig, 1);
    Drafts::queue_draft(m.sim, DraftKind::regular, 1);
    Drafts::open_draft(m.sim);
    m.sim.campaign_complete = true;
    m.sim.campaign_reward_stars = 3;
    // This frame sees both the won stage and the cards, and the draft comes first.
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "draft");
    m.on_focus_lost();
    // Regaining focus does not lift the pause sheet, which the next line checks.
    m.on_focus_gained();
    ASSERT_EQ(m.modal_kind, "pause");

    // The hangar could start another run and drop the win unclaimed.
    Access::open_hangar_from_battle(m);
    EXPECT_EQ(m.modal_kind, "draft");
    EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
    UpgradeDraft* draft = Access::upgrade_draft(m);
    frames(rig, 0.5);
    draft->card_buttons()[0]->pressed.emit();
    draft->confirm_button()->pressed.emit();
    // Long enough for the card's icon to land and the held-back finish to run.
    frames(rig, 1.5);
    EXPECT_EQ(m.modal_kind, "campaign_result");
    EXPECT_EQ(SavedFiles(rig.data.path()).profile()->campaign_best_stars(1), 3);
}

// The 40 sparks were already presented in the hangar. The defeat still lists all 40, while a won
// stage's result would leave them out; the wallet holds 40, so the second credit of the run adds
// nothing.
TEST(MainCampaignFinish, TheDefeatShowsTheWholeRunWhereTheResultShowsWhatIsNew) {
    MainRig rig;
    Main& m = *rig.main;
    launch_stage(rig, 1);
    m.sim.kills += 40;
    Access::open_hangar_from_battle(m);
    ASSERT_EQ(m.resource_presented_sparks, 40);
    Access::hangar(m)->continue_requested.emit();
    rig.run_to_resume();
    m.sim.health = 0.0;
    m.sim.game_over = true;
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "defeat");
    EXPECT_EQ(Access::defeat_result(m)->info().get("rewards").dict()->get("sparks").as_int(), 40);
    EXPECT_EQ(wallet_of(m.profile).sparks, 40);
}

}  // namespace
}  // namespace zivolo
