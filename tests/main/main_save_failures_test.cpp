// Every save of the run flow and of the banking against a data folder that
// stops taking writes: what the player is told, where the game stands
// afterwards, and the old files left byte for byte where nothing may change.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/data_folder_faults.hpp"
#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "support/saved_files.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

const std::vector<std::string> NORMAL_START = {};
constexpr double FRAME = 1.0 / 60.0;
constexpr const char* RUN_NOT_SAVED = "Не удалось сохранить бой.";
constexpr const char* CLAIM_NOT_SAVED = "Ресурсы ждут сохранения. Повторим автоматически.";

// Steps the game in whole frames, so a duration is rounded up to the next 1/60 s. The 1e-9 slack
// absorbs the rounding error that builds up in t: 0.5 s gives 30 frames and 2.1 s gives 126, where
// a sum landing just under the limit would otherwise add one more.
void frames(MainRig& rig, double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += FRAME) rig.frame(FRAME);
}

// A normal start on a fresh folder, an endless battle launched and fighting,
// both save files written.
struct FailureRig {
    FailureRig() : rig(NORMAL_START), faults(rig.data.path()), disk(rig.data.path()) {
        Access::launch_endless(m());
        rig.run_to_resume();
        frames(rig, 0.3);
        // Kills are what the claim pays for, so the claim on the next line has something to write
        // into both files.
        m().sim.kills += 20;
        // EXPECT and not ASSERT, because a gtest ASSERT returns from the function and cannot be
        // used in a constructor. A claim that fails here does not stop the test that builds the
        // rig.
        EXPECT_TRUE(Access::claim_resources(m()));
        remember();
        // The 5 s bank comes at a known moment, not in the middle of a count.
        m().save_elapsed = 0.0;
    }
    // The reference points into rig, so it must not be kept longer than the FailureRig it came
    // from.
    Main& m() { return *rig.main; }
    // The files as they stand now, to compare with later.
    void remember() {
        // Tests call this again after any step that saves on purpose, such as opening the hangar;
        // otherwise the unchanged checks would compare against an outdated baseline. Two empty
        // reads would compare equal and let those checks pass for nothing, so both files must hold
        // data.
        run_bytes = disk.run_bytes();
        profile_bytes = disk.profile_bytes();
        EXPECT_FALSE(run_bytes.empty());
        EXPECT_FALSE(profile_bytes.empty());
    }
    bool run_unchanged() const { return disk.run_bytes() == run_bytes; }
    bool profile_unchanged() const { return disk.profile_bytes() == profile_bytes; }
    // A notice shown afresh this frame.
    void expect_notice(const std::string& text, double seconds) {
        EXPECT_EQ(m().notice_text(), text);
        // The comparison is with the full duration, so this has to run right after the action or
        // the frame that raised the notice. One more frame counts the time down and fails it,
        // which is how a stale notice is told from a fresh one with the same text.
        EXPECT_DOUBLE_EQ(m().toast_remaining, seconds);
    }

    // Members are built in declaration order, and faults and disk both take their path from
    // rig.data, so rig has to stay first. It is also destroyed last, after the helpers that work
    // on its folder.
    MainRig rig;
    DataFolderFaults faults;
    SavedFiles disk;
    Bytes run_bytes;
    Bytes profile_bytes;
};

// ---- Banking --------------------------------------------------------------------------------

TEST(MainSaveFailures, TheRunFileCannotBeWrittenBeforeAClaim) {
    FailureRig f;
    Main& m = f.m();
    m.sim.kills += 30;
    const Progression before = m.profile;
    f.faults.make_unwritable();
    // A claim saves the run file first and the profile second. With the folder refusing everything
    // it stops at the first save, which is why the notice is about the battle and the profile is
    // never reached.
    EXPECT_FALSE(Access::claim_resources(m));
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_EQ(m.profile, before) << "the profile is not touched";
    EXPECT_TRUE(f.run_unchanged());
    EXPECT_TRUE(f.profile_unchanged());

    f.faults.make_writable();
    ASSERT_TRUE(Access::claim_resources(m));
    // The refused claim must not use up the kills: 30 kills still pay 30 sparks on the later
    // claim, once and in full.
    EXPECT_EQ(f.disk.profile()->sparks, before.sparks + 30) << "paid in full later";
}

TEST(MainSaveFailures, TheProfileDoesNotRecordTheTotals) {
    FailureRig f;
    Main& m = f.m();
    m.sim.kills += 30;
    // An id the profile's ledger cannot key refuses every claim.
    m.run_id = std::string(300, 'x');
    const Progression before = m.profile;
    EXPECT_FALSE(Access::claim_resources(m));
    f.expect_notice("Не удалось учесть ресурсы. Награда сохранена в бою.", 4.0);
    EXPECT_EQ(m.profile, before) << "rolled back";
    EXPECT_TRUE(f.profile_unchanged());
    // The run file is saved before the profile is asked to record the totals, so it already holds
    // them when the profile refuses. That copy is what keeps the reward from being lost.
    EXPECT_EQ(f.disk.run()->get("resource_sparks").as_int(), m.resource_sparks)
        << "the totals stay in the run file";
}

TEST(MainSaveFailures, TheProfileCannotBeSavedAfterAClaim) {
    FailureRig f;
    Main& m = f.m();
    m.sim.kills += 30;
    const Progression before = m.profile;
    // Only the profile is blocked, so the run file save goes through and the claim fails at its
    // second save.
    f.faults.block(Main::PROFILE_FILE);
    EXPECT_FALSE(Access::claim_resources(m));
    f.expect_notice(CLAIM_NOT_SAVED, 4.0);
    EXPECT_EQ(m.profile, before) << "rolled back";
    EXPECT_TRUE(f.profile_unchanged());
    EXPECT_EQ(f.disk.run()->get("resource_sparks").as_int(), m.resource_sparks);

    // Every bank tick tells it again while the wallet stays as it was.
    m.toast_remaining = 0.0;
    // The extra 0.1 s runs about six frames past the bank tick. The time left was set to zero
    // above, so a value over 3.5 can only come from a notice raised again for its full 4 s.
    frames(f.rig, Main::BANK_INTERVAL + 0.1);
    EXPECT_EQ(m.notice_text(), CLAIM_NOT_SAVED);
    EXPECT_GT(m.toast_remaining, 3.5);
    EXPECT_EQ(m.profile.sparks, before.sparks);

    f.faults.unblock_all();
    ASSERT_TRUE(Access::claim_resources(m));
    // The frames run in between may have earned more, so the old wallet gives only a lower bound.
    // The exact check is the next one: on a fresh profile with nothing spent, the wallet equals
    // the total of this run.
    EXPECT_GE(f.disk.profile()->sparks, before.sparks + 30);
    EXPECT_EQ(f.disk.profile()->sparks, m.resource_sparks) << "everything the run earned";
}

TEST(MainSaveFailures, ABossBankIsTriedAgainEveryTwoSeconds) {
    FailureRig f;
    Main& m = f.m();
    f.faults.block(Main::PROFILE_FILE);
    // Raising the counter by hand stands for a boss kill; the next frame notices it and banks at
    // once instead of waiting for the regular tick.
    m.sim.bosses_killed += 1;
    f.rig.frame(FRAME);
    f.expect_notice(CLAIM_NOT_SAVED, 4.0);
    EXPECT_DOUBLE_EQ(m.boss_reward_retry, Main::BOSS_BANK_RETRY_SECONDS);
    // The notice starts at 4 s, so after 1.5 s about 2.5 s are left if nothing was tried. The next
    // 0.6 s bring the total to 2.1 s, past the retry, and a fresh notice then has about 3.9 s
    // left.
    frames(f.rig, 1.5);
    EXPECT_LT(m.toast_remaining, 3.0) << "no new try before the 2 s are up";
    frames(f.rig, 0.6);
    EXPECT_GT(m.toast_remaining, 3.5) << "tried again after 2 s";
    EXPECT_TRUE(f.profile_unchanged());

    f.faults.unblock_all();
    // 2.1 s is longer than one full retry interval, so a try falls inside it wherever the
    // countdown stood when the fault was lifted.
    frames(f.rig, 2.1);
    // Several banks were tried for the same boss, yet it is counted once and the cores on disk
    // match the total of the run.
    EXPECT_EQ(m.boss_rewards_seen, 1);
    EXPECT_EQ(f.disk.profile()->cores, m.resource_cores);
}

TEST(MainSaveFailures, APresentationTheRunFileCannotRecordShowsNothing) {
    FailureRig f;
    Main& m = f.m();
    m.sim.kills += 30;
    Access::hangar_layer(m)->show();
    // The claim before it saves both files; then the folder refuses.
    f.faults.unwritable_after(2);
    // Three saves happen here: the claim writes the run and the profile, then the run is written
    // again with the amounts marked as presented. The third is refused, and the burst must not
    // play before that mark is on disk.
    Access::present_resources(m);
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_FALSE(Access::reward_burst(m)->playing);
    EXPECT_EQ(m.resource_presented_sparks, 0) << "the amounts stay unpresented";
    EXPECT_EQ(f.disk.run()->get("resource_presented_sparks").as_int(), 0);
    // Full opacity shows that the wallet amount was left alone, as no burst is on its way to it.
    EXPECT_EQ(Access::hangar(m)->wallet_amounts[0]->opacity(), 1.0f);

    f.faults.make_writable();
    Access::present_resources(m);
    EXPECT_TRUE(Access::reward_burst(m)->playing) << "shown at the next try";
}

TEST(MainSaveFailures, APurchaseThatCannotBeSavedGivesTheResourcesBack) {
    struct Case {
        const char* name;
        // Emits the hangar's own signal, so each case goes through the handler the game uses and
        // not through a direct call.
        std::function<void(Hangar&)> buy;
        const char* notice;
    };
    const Case cases[] = {
        {"research", [](Hangar& h) { h.weapon_upgrade_requested.emit(6); },
         "Не удалось сохранить исследование."},
        {"a global upgrade", [](Hangar& h) { h.global_upgrade_requested.emit(0); },
         "Не удалось сохранить улучшение."},
        {"the exchange", [](Hangar& h) { h.exchange_requested.emit("details"); },
         "Не удалось сохранить обмен. Ресурсы возвращены."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so neither the write fault nor the profile carries over into
        // the next one.
        FailureRig f;
        Main& m = f.m();
        // Enough of both resources for each of the three purchases, so a refusal for lack of funds
        // cannot be mistaken for the failed save.
        m.profile.details = m.profile.total_details_earned = 5000;
        m.profile.sparks = m.profile.total_sparks_earned = 5000;
        Access::open_hangar_from_battle(m);
        f.remember();
        const Progression before = m.profile;
        // The bank before the purchase goes through; its own save does not.
        f.faults.unwritable_after(2);
        c.buy(*Access::hangar(m));
        f.expect_notice(c.notice, 4.0);
        EXPECT_EQ(m.profile, before) << "rolled back to before the purchase";
        // The bank before the purchase does rewrite the profile file, but with nothing new to pay
        // it writes the same content, so the bytes still match.
        EXPECT_TRUE(f.profile_unchanged());
        EXPECT_TRUE(Access::action_feedback(m)->sparks.empty()) << "no success burst";
    }
}

// ---- Launch -------------------------------------------------------------------------------------

TEST(MainSaveFailures, ALaunchWhoseBankFailsIsIgnored) {
    FailureRig f;
    Main& m = f.m();
    Access::open_hangar_from_battle(m);
    f.remember();
    const std::string run = m.run_id;
    const Dict battle = m.sim.snapshot();
    f.faults.make_unwritable();
    // A launch banks the current run before replacing it. The refused bank ends it there, before a
    // new run id is drawn or the battle is touched, so the checks below compare the whole old
    // state.
    Access::hangar(m)->launch_requested.emit(BattleSelection{"campaign", 1, false});
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_EQ(m.run_id, run);
    EXPECT_EQ(m.sim.snapshot(), battle);
    EXPECT_TRUE(f.run_unchanged());
    EXPECT_TRUE(f.profile_unchanged());
}

TEST(MainSaveFailures, ALaunchWhoseOwnSaveFailsStartsAndSaysSo) {
    FailureRig f;
    Main& m = f.m();
    Access::open_hangar_from_battle(m);
    f.remember();
    // The bank of the old run goes through; the new run's save does not.
    f.faults.unwritable_after(2);
    Access::hangar(m)->launch_requested.emit(BattleSelection{"campaign", 1, false});
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_TRUE(m.sim.is_campaign());
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(m.resume_pending) << "the battle starts all the same";
    // Memory and disk disagree on purpose here: the campaign is running while the file still
    // describes the endless battle, until a later save succeeds.
    EXPECT_FALSE(f.disk.battle()->is_campaign()) << "the old run is what the disk holds";

    f.faults.make_writable();
    f.rig.run_to_resume();
    // Pausing is the save point used to show that the new run reaches the disk without a special
    // retry.
    Access::toggle_pause(m);
    EXPECT_TRUE(f.disk.battle()->is_campaign()) << "the next save point writes it";
}

TEST(MainSaveFailures, ACampaignTheResearchCannotArmKeepsTheOldRun) {
    FailureRig f;
    Main& m = f.m();
    Access::open_hangar_from_battle(m);
    // The core and one weapon researched: a campaign needs four weapons.
    m.profile.research_levels.assign(13, 0);
    m.profile.research_levels[0] = 1;
    m.profile.research_levels[1] = 1;
    const std::string run = m.run_id;
    Access::launch(m, "campaign", 1);
    f.expect_notice("Недостаточно открытых орудий для кампании.", 4.0);
    EXPECT_EQ(m.modal_kind, "hangar");
    // The id must be the old one both in memory and on disk. The weapon count is therefore checked
    // before the new run takes the place of the old one.
    EXPECT_EQ(m.run_id, run);
    EXPECT_EQ(f.disk.run()->get("run_id").as_text(), run);
}

// ---- Campaign finish
// -------------------------------------------------------------------------------

// A campaign stage launched and won on this frame.
void win_stage(FailureRig& f, int stars) {
    // Needs a rig whose battle is still running. It goes through the hangar and a real launch, so
    // the run is a proper campaign with its own id, and then takes a new baseline of the files.
    Main& m = f.m();
    Access::open_hangar_from_battle(m);
    Access::launch(m, "campaign", 1);
    f.rig.run_to_resume();
    frames(f.rig, 0.2);
    f.remember();
    // Keeps the periodic bank away from the frames that follow; its saves would use up the writes
    // that a test allows through unwritable_after.
    m.save_elapsed = 0.0;
    // Only the flags are set here. The win is handled on the next frame, so the caller can first
    // arm a fault and then run that frame.
    m.sim.campaign_complete = true;
    m.sim.campaign_reward_stars = stars;
}

TEST(MainSaveFailures, ACampaignClaimThatReturnsNothingIsTriedEveryTwoSeconds) {
    FailureRig f;
    Main& m = f.m();
    win_stage(f, 0);  // no such star count
    f.rig.frame(FRAME);
    f.expect_notice("Не удалось учесть победу. Результат сохранён.", 4.0);
    EXPECT_TRUE(m.paused);
    EXPECT_NE(m.modal_kind, "campaign_result");
    // After 1 s about 3 s of the notice are left, under the 3.1 limit. A try on each frame would
    // have kept it near 4 s.
    frames(f.rig, 1.0);
    EXPECT_LT(m.toast_remaining, 3.1) << "not tried on every frame";
    frames(f.rig, 1.1);
    EXPECT_GT(m.toast_remaining, 3.5) << "tried again after 2 s";
    EXPECT_EQ(f.disk.profile()->campaign_best_stars(1), 0);

    // The retry reads the star count afresh, so a valid value is enough for the next try to
    // succeed without any other action.
    m.sim.campaign_reward_stars = 2;
    frames(f.rig, 2.1);
    EXPECT_EQ(m.modal_kind, "campaign_result");
    EXPECT_EQ(f.disk.profile()->campaign_best_stars(1), 2);
}

TEST(MainSaveFailures, AProfileThatCannotBeSavedAfterTheWinIsRolledBackAndTriedAgain) {
    FailureRig f;
    Main& m = f.m();
    win_stage(f, 3);
    // The bank saves both files; the profile with the win does not reach the disk.
    f.faults.unwritable_after(2);
    f.rig.frame(FRAME);
    f.expect_notice("Награда ждёт сохранения. Повторим автоматически.", 4.0);
    // Stars and receipt have to go back together. A receipt left in memory would mark the win as
    // already paid while the disk knows nothing of it.
    EXPECT_EQ(m.profile.campaign_best_stars(1), 0) << "rolled back";
    EXPECT_FALSE(m.profile.campaign_receipt(m.run_id).has_value());
    EXPECT_NE(m.modal_kind, "campaign_result");
    EXPECT_EQ(f.disk.profile()->campaign_best_stars(1), 0);
    // Taken now and not from the baseline, because the bank just before the failed save was
    // allowed to write the profile.
    const Bytes profile = f.disk.profile_bytes();

    // The folder still refuses: the next try, 2 s on, stops at the bank.
    const int refused = f.faults.refused();
    frames(f.rig, 1.0);
    EXPECT_EQ(f.faults.refused(), refused) << "no write on every frame";
    frames(f.rig, 1.1);
    // Exactly one refusal for each try: the bank fails on the run file and goes no further, so the
    // profile is not attempted. The notice changes to the one about the battle for the same
    // reason.
    EXPECT_EQ(f.faults.refused(), refused + 1);
    EXPECT_EQ(m.notice_text(), RUN_NOT_SAVED);
    EXPECT_EQ(f.disk.profile_bytes(), profile);

    // The player can still reach the pause sheet.
    Access::toggle_pause(m);
    EXPECT_EQ(m.modal_kind, "pause");
    EXPECT_EQ(Access::sheet_subtitle(m)->text(),
              "Итог боя ещё не сохранён. Повторим автоматически.");

    f.faults.make_writable();
    frames(f.rig, 2.1);
    EXPECT_EQ(m.modal_kind, "campaign_result");
    // The result takes the place of the pause sheet by itself once the save succeeds, so the two
    // are never left on top of each other.
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());
    EXPECT_EQ(f.disk.profile()->campaign_best_stars(1), 3);
}

TEST(MainSaveFailures, AResultWhoseCloseCannotBeSavedShowsAgain) {
    FailureRig f;
    Main& m = f.m();
    win_stage(f, 3);
    f.rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "campaign_result");
    frames(f.rig, 0.5);
    f.remember();
    f.faults.make_unwritable();
    CampaignResult& result = *Access::campaign_result(m);
    result.close_button->pressed.emit();
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    // The flag is put back along with the screen. Left set, it would say that the player is done
    // with a result whose closing was never saved.
    EXPECT_FALSE(m.campaign_result_presented);
    EXPECT_EQ(m.modal_kind, "campaign_result");
    EXPECT_TRUE(result.is_visible_in_tree()) << "the result shows again";
    // No frame runs between this press and the next one, so the button has to be enabled as soon
    // as the failed close returns.
    EXPECT_FALSE(result.close_button->is_disabled()) << "and closes at once next time";
    EXPECT_EQ(m.selected_stage, 1);
    EXPECT_TRUE(f.run_unchanged());
    EXPECT_TRUE(f.profile_unchanged());

    f.faults.make_writable();
    result.close_button->pressed.emit();
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(f.disk.run()->get("campaign_result_presented").as_bool());
}

// ---- Defeat and the wave retry
// ----------------------------------------------------------------------

TEST(MainSaveFailures, ADefeatThatCannotBeBankedWaitsAndIsTriedEveryTwoSeconds) {
    FailureRig f;
    Main& m = f.m();
    f.faults.make_unwritable();
    // The defeat is set by hand, and the next frame picks it up and tries to bank it.
    m.sim.health = 0.0;
    m.sim.game_over = true;
    f.rig.frame(FRAME);
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_TRUE(m.paused);
    EXPECT_NE(m.modal_kind, "defeat");
    EXPECT_FALSE(Access::defeat_layer(m)->is_visible());
    // One refusal, not two: the bank stops at the run file and leaves the profile alone.
    EXPECT_EQ(f.faults.refused(), 1);
    frames(f.rig, 1.0);
    EXPECT_EQ(f.faults.refused(), 1) << "no write on every frame";
    frames(f.rig, 1.1);
    EXPECT_EQ(f.faults.refused(), 2);
    EXPECT_TRUE(f.run_unchanged());
    EXPECT_TRUE(f.profile_unchanged());

    // The pause sheet stays within reach, and its way to the hangar banks first.
    Access::toggle_pause(m);
    ASSERT_EQ(m.modal_kind, "pause");
    // This banks too, so it adds a refusal of its own, outside the 2 s rhythm. The refusal count
    // is not compared after this point.
    Access::open_hangar_from_battle(m);
    EXPECT_EQ(m.modal_kind, "pause") << "the bank failed, so the battle stays";
    EXPECT_EQ(m.notice_text(), RUN_NOT_SAVED);

    f.faults.make_writable();
    // The retry goes on behind the pause sheet. When it succeeds, the defeat screen replaces the
    // sheet without any input from the player.
    frames(f.rig, 2.1);
    EXPECT_EQ(m.modal_kind, "defeat");
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());
    EXPECT_TRUE(f.disk.run()->get("reward_claimed").as_bool());
}

TEST(MainSaveFailures, AWaveRetryThatCannotBeSavedKeepsTheLostBattle) {
    struct Case {
        const char* name;
        bool from_hangar;
        const char* kind_after;
    };
    for (const Case c : {Case{"from the defeat screen", false, "defeat"},
                         Case{"from the hangar's Continue", true, "hangar"}}) {
        SCOPED_TRACE(c.name);
        FailureRig f;
        Main& m = f.m();
        m.sim.health = 0.0;
        m.sim.game_over = true;
        // This frame runs without a fault, so the defeat itself is banked and shown. Only the
        // retry that follows is meant to fail.
        f.rig.frame(FRAME);
        ASSERT_EQ(m.modal_kind, "defeat");
        if (c.from_hangar) {
            Access::close_defeat(m);
            ASSERT_EQ(m.modal_kind, "hangar");
        }
        f.remember();
        const Dict battle = m.sim.snapshot();
        // The defeat's bank goes through (run, profile, run); the retry's save does not.
        f.faults.unwritable_after(3);
        // Both ways in start the same wave retry and must fail alike; they differ only in the
        // screen that stays open, given by kind_after.
        if (c.from_hangar) {
            Access::hangar(m)->continue_requested.emit();
        } else {
            frames(f.rig, 0.5);
            Access::defeat_result(m)->retry_button->pressed.emit();
        }
        f.expect_notice(RUN_NOT_SAVED, 4.0);
        EXPECT_TRUE(m.sim.game_over) << "restored from the copy";
        // The retry has already changed the battle when its save is refused, so the whole snapshot
        // is compared and not just the game_over flag.
        EXPECT_EQ(m.sim.snapshot(), battle);
        EXPECT_EQ(m.modal_kind, c.kind_after);
        // The last save that went through was the lost battle, so disk and memory agree again
        // after the restore.
        EXPECT_TRUE(f.disk.battle()->game_over);
        if (!c.from_hangar) {
            EXPECT_FALSE(Access::defeat_result(m)->busy()) << "its buttons work again";
        }
    }
}

TEST(MainSaveFailures, ADefeatScreenWhoseCloseCannotBeSavedStays) {
    FailureRig f;
    Main& m = f.m();
    m.sim.health = 0.0;
    m.sim.game_over = true;
    f.rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "defeat");
    frames(f.rig, 0.5);
    f.remember();
    f.faults.make_unwritable();
    Access::defeat_result(m)->menu_button->pressed.emit();
    f.expect_notice(RUN_NOT_SAVED, 4.0);
    EXPECT_EQ(m.modal_kind, "defeat");
    EXPECT_FALSE(m.defeat_presented);
    // A screen left busy after the failed close would keep the player from trying again.
    EXPECT_FALSE(Access::defeat_result(m)->busy());
    EXPECT_TRUE(f.run_unchanged());
}

// ---- Reset
// ------------------------------------------------------------------------------------------

TEST(MainSaveFailures, AResetThatCannotBeSavedPutsTheOldProgressBack) {
    struct Case {
        const char* name;
        // Breaks the folder before the reset is confirmed.
        std::function<void(DataFolderFaults&)> fault;
    };
    const Case cases[] = {
        {"the folder refuses everything", [](DataFolderFaults& d) { d.make_unwritable(); }},
        // The reset profile is written, the run is not: the old profile goes back.
        {"only the run file is refused", [](DataFolderFaults& d) { d.block(Main::RUN_FILE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailureRig f;
        Main& m = f.m();
        // Makes the old profile differ from a fresh one in one more field, so a reset that was not
        // undone shows up in the comparison.
        m.profile.onboarding_seen = true;
        Access::open_hangar_from_battle(m);
        f.remember();
        const Progression profile = m.profile;
        const std::string run = m.run_id;
        const Dict battle = m.sim.snapshot();
        Access::hangar(m)->reset_requested.emit();
        c.fault(f.faults);
        // A reset writes the fresh profile first and the run second. In the first case nothing
        // reaches the disk. In the second the fresh profile does, the run is refused, and the old
        // profile has to be written back, so the byte comparison below covers that rollback as
        // well.
        Access::reset_all_progress(m);
        f.expect_notice("Сброс не сохранён. Прежний прогресс восстановлен.", 5.0);
        EXPECT_EQ(m.modal_kind, "reset") << "the sheet opens again";
        EXPECT_TRUE(Access::modal_layer(m)->is_visible());
        EXPECT_TRUE(m.paused);
        EXPECT_EQ(m.profile, profile);
        EXPECT_EQ(m.run_id, run);
        EXPECT_EQ(m.sim.snapshot(), battle);
        EXPECT_TRUE(m.battle_started);
        EXPECT_TRUE(f.run_unchanged());
        EXPECT_TRUE(f.profile_unchanged());
    }
}

TEST(MainSaveFailures, AResetWhoseRollbackCannotBeWrittenSaysSoAndKeepsTrying) {
    FailureRig f;
    Main& m = f.m();
    Access::open_hangar_from_battle(m);
    f.remember();
    const Progression profile = m.profile;
    Access::hangar(m)->reset_requested.emit();
    // The reset profile reaches the disk; from then on the folder refuses.
    f.faults.unwritable_after(1);
    // Three writes are tried: the fresh profile goes through, the run is refused, and so is the
    // old profile on its way back. That last refusal is what brings the longer notice.
    Access::reset_all_progress(m);
    f.expect_notice("Сброс не сохранён. Прежний прогресс ещё не записан, повторим автоматически.",
                    5.0);
    EXPECT_EQ(m.profile, profile) << "the old progress is back in the game";
    EXPECT_EQ(m.modal_kind, "reset");
    // Memory holds the old progress and the disk the fresh one. Until a retry succeeds, the copy
    // in memory is the only one.
    EXPECT_EQ(f.disk.profile().value(), Progression()) << "the disk still has the reset one";
    EXPECT_TRUE(f.run_unchanged());

    // Tried again every 2 s, on any screen.
    Access::cancel_reset(m);
    ASSERT_EQ(m.modal_kind, "hangar");
    const int refused = f.faults.refused();
    // The first second must bring no write, and the next 1.1 s exactly one, as the retry carries
    // only the old profile.
    frames(f.rig, 1.0);
    EXPECT_EQ(f.faults.refused(), refused);
    frames(f.rig, 1.1);
    EXPECT_EQ(f.faults.refused(), refused + 1);

    f.faults.make_writable();
    frames(f.rig, 2.1);
    EXPECT_EQ(m.notice_text(), "Прежний прогресс восстановлен.");
    EXPECT_TRUE(f.profile_unchanged()) << "the old profile, byte for byte";
    const int writes_done = f.faults.refused();
    frames(f.rig, 4.0);
    EXPECT_EQ(f.faults.refused(), writes_done);
}

// ---- The rules sheet
// ----------------------------------------------------------------------------------

TEST(MainSaveFailures, TheRulesSheetStaysWhileItsFlagCannotBeSaved) {
    // A plain rig and not FailureRig, which would already have launched a battle. The rules sheet
    // is expected at the first launch, while onboarding_seen is still false.
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    DataFolderFaults faults(rig.data.path());
    const SavedFiles disk(rig.data.path());
    Access::launch(m, "campaign", 1);
    ASSERT_EQ(m.modal_kind, "onboarding");
    const Bytes profile = disk.profile_bytes();
    faults.make_unwritable();
    // The first button of the sheet accepts the rules. The flag must be saved before the launch
    // goes on, so a refused save leaves the sheet open and no battle pending.
    m.menu_buttons.at(0)->pressed.emit();
    EXPECT_EQ(m.notice_text(), "Не удалось сохранить обучение. Попробуй ещё раз.");
    EXPECT_DOUBLE_EQ(m.toast_remaining, 3.0);
    EXPECT_EQ(m.modal_kind, "onboarding");
    // The flag is taken back in memory too; otherwise the game would treat the rules as seen while
    // the disk says they were not.
    EXPECT_FALSE(m.profile.onboarding_seen);
    EXPECT_FALSE(m.resume_pending);
    EXPECT_EQ(disk.profile_bytes(), profile);

    faults.make_writable();
    // The same button works again on the sheet that stayed open, and this time the held launch
    // goes through.
    m.menu_buttons.at(0)->pressed.emit();
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(disk.profile()->onboarding_seen);
}

}  // namespace
}  // namespace zivolo
