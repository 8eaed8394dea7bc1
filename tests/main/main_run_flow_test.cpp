// The run flow between the hangar and the battle: launches, the rules sheet
// of the first launch, Continue and its captions, a lost battle with its
// defeat screen and the replay of the lost wave.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/battle/support/battle_waves_access.hpp"
#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "support/saved_files.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;
using Waves = BattleWavesTestAccess;

// Lets the rig save to its data folder and open in the hangar. Without it the rig starts in test
// mode, with a battle already waiting for its beat and no files written.
const std::vector<std::string> NORMAL_START = {};

// The core of a running battle falls.
void lose(MainRig& rig) {
    rig.main->sim.health = 0.0;
    rig.main->sim.game_over = true;
    // Main notices the loss in its own frame, so one has to run before the defeat screen can be
    // up.
    rig.frame(1.0 / 60.0);
}

// A running test-mode battle whose core has just fallen.
void lose_running(MainRig& rig) {
    // No launch comes first, so this relies on the battle that a test-mode rig has waiting from
    // the start.
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 60.0);
    lose(rig);
}

// The stage cleared as the battle itself would leave it.
void win_outright(BattleSimulation& b, int stars) {
    Waves::clear_enemies(b);
    // With the index at the end of the queue and the kills equal to the total, nothing of the wave
    // is left to spawn or to kill, so the counters agree with the flags set below.
    Waves::wave_spawn_index(b) = static_cast<int64_t>(Waves::wave_queue(b).size());
    b.wave_kills = b.wave_total;
    b.campaign_boss_spawned = true;
    b.campaign_boss_defeated = true;
    b.campaign_complete = true;
    b.campaign_reward_stars = stars;
}

// Every normal stage won once, so the hard ones open.
void win_every_normal_stage(Progression& p) {
    // A single star counts as a win; the number of stars does not matter for opening stages.
    p.campaign_stars_normal.fill(1);
}

// ---- Defeat --------------------------------------------------------------------------------

TEST(MainRunFlow, ALostBattleShowsTheDefeatScreenAndStops) {
    MainRig rig;
    lose_running(rig);
    Main& m = *rig.main;
    EXPECT_EQ(m.modal_kind, "defeat");
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    ASSERT_NE(Access::defeat_result(m), nullptr);
    EXPECT_TRUE(Access::defeat_layer(m)->is_visible());
    EXPECT_TRUE(Access::defeat_result(m)->can_retry());
    const double elapsed = m.sim.elapsed;
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 60.0);
    // Half a second of frames has passed, and the comparison is exact because not even one step
    // may run.
    EXPECT_EQ(m.sim.elapsed, elapsed) << "nothing steps behind the defeat screen";
}

TEST(MainRunFlow, RetryReplaysTheLostWaveOnTheNextBeat) {
    MainRig rig;
    lose_running(rig);
    Main& m = *rig.main;
    // Read before the retry, which rewinds the battle, so the check below compares with the wave
    // that was lost.
    const int64_t wave = m.sim.wave;
    Access::retry_from_defeat(m);
    EXPECT_FALSE(m.sim.game_over);
    EXPECT_EQ(m.sim.wave, wave);
    // An empty modal_kind means the battle screen with no sheet, hangar or result over it.
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(Access::defeat_layer(m)->is_visible());
    EXPECT_TRUE(m.resume_pending);
    EXPECT_EQ(m.notice_text(),
              "Повтор волны " + std::to_string(wave) + " · обычная награда без бонуса рекорда.");
    EXPECT_DOUBLE_EQ(m.toast_remaining, 4.0);
    rig.run_to_resume();
    EXPECT_FALSE(m.paused);
}

TEST(MainRunFlow, WithoutACheckpointTheRetryDoesNothing) {
    MainRig rig;
    rig.run_to_resume();
    Main& m = *rig.main;
    ASSERT_TRUE(m.sim.restore(m.sim.snapshot()));  // a restored battle holds no checkpoint
    lose(rig);
    ASSERT_EQ(m.modal_kind, "defeat");
    ASSERT_FALSE(Access::defeat_result(m)->can_retry());
    Access::retry_from_defeat(m);
    // The call has to refuse by itself, since the test goes round the button: without a checkpoint
    // there is no wave to go back to, and the lost battle stays as it is.
    EXPECT_TRUE(m.sim.game_over);
    EXPECT_EQ(m.modal_kind, "defeat");
}

TEST(MainRunFlow, LeavingTheDefeatOpensTheHangarWhereContinueReplaysTheWave) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // A normal start opens in the hangar, so a battle has to be launched before one can be lost.
    Access::launch_endless(m);
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 60.0);
    // Gives the defeat 25 sparks, so the burst checked below has something to show.
    m.sim.kills += 25;
    lose(rig);
    ASSERT_EQ(m.modal_kind, "defeat");
    const std::string run = m.run_id;

    Access::close_defeat(m);
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(Access::hangar_layer(m)->is_visible());
    EXPECT_FALSE(Access::defeat_layer(m)->is_visible());
    // The mark goes into the run file too, which is why a restart after this point leads to the
    // hangar and not to the defeat screen again.
    EXPECT_TRUE(m.defeat_presented);
    EXPECT_EQ(m.run_id, run) << "the lost run waits in the hangar";
    EXPECT_TRUE(Access::reward_burst(m)->playing) << "the defeat's sparks fly into the wallet";
    // The same reader is asked again after the replay further down, and then has to see the newer
    // run file.
    const SavedFiles disk(rig.data.path());
    EXPECT_TRUE(disk.run()->get("defeat_presented").as_bool());

    Hangar& hangar = *Access::hangar(m);
    ASSERT_TRUE(hangar.has_continue);
    EXPECT_EQ(hangar.continue_button->text(), "ПОВТОРИТЬ ВОЛНУ 1");
    hangar.continue_requested.emit();
    EXPECT_FALSE(m.sim.game_over);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
    EXPECT_TRUE(m.resume_pending);
    // Cleared with the replay, so losing this wave once more can bring up its defeat screen.
    EXPECT_FALSE(m.defeat_presented);
    EXPECT_FALSE(disk.battle()->game_over) << "the replayed wave is what the run file holds";
}

TEST(MainRunFlow, TheBackKeyDoesNothingOnTheDefeatScreen) {
    MainRig rig;
    lose_running(rig);
    Main& m = *rig.main;
    m.on_back();
    EXPECT_EQ(m.modal_kind, "defeat");
    // The modal layer carries the pause and reset sheets and is separate from the defeat layer, so
    // a pause sheet opened by mistake would show up here.
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());
}

TEST(MainRunFlow, AStageWonInTheStepTheCoreFellStaysWon) {
    MainRig rig;
    Main& m = *rig.main;
    Access::launch(m, "campaign", 1);
    rig.run_to_resume();
    rig.frame(0.1);
    // Win and loss are set together with no frame between them, as when one step of the battle
    // brings both. The win has to take precedence.
    m.sim.campaign_complete = true;
    m.sim.campaign_reward_stars = 1;
    m.sim.health = 0.0;
    m.sim.game_over = true;
    // Several frames, because a defeat screen that came up a frame or two after the result would
    // be just as wrong.
    for (int i = 0; i < 10; ++i) rig.frame(1.0 / 60.0);
    EXPECT_EQ(m.modal_kind, "campaign_result");
    EXPECT_FALSE(Access::defeat_layer(m)->is_visible());
    EXPECT_EQ(m.profile.campaign_best_stars(1), 1);

    Access::close_campaign_result(m);
    for (int i = 0; i < 10; ++i) rig.frame(1.0 / 60.0);
    EXPECT_EQ(m.modal_kind, "hangar") << "no defeat screen after the result";
    // A won stage has nothing to go on with, even though game_over is set as well.
    EXPECT_FALSE(Access::hangar(m)->has_continue);
}

// The game closed and opened again on the same data folder.
void restart(MainRig& rig) {
    // The close request comes first so that the old Main can save a state the new one then loads.
    rig.main->on_close_requested();
    // The old Main is destroyed before the new one is built, as both use the same clock, mixer and
    // data folder.
    rig.main.reset();
    MainOptions options;
    options.headless = true;
    rig.main = std::make_unique<Main>(rig.clock, rig.mixer, rig.data.path(),
                                      CommandLine(NORMAL_START), options);
    rig.main->start({540.0, 960.0});
}

// Launches a stage, leaves it in one of five states, closes the game and opens it again. A state
// that the player has already been shown leads to the hangar with Continue; a defeat or a result
// not yet seen is shown first.
TEST(MainRunFlow, ARestoredRunOpensTheHangarThatLeadsBackToIt) {
    struct Case {
        const char* name;
        // Brings the running battle into the state in which the game is then closed.
        std::function<void(MainRig&)> leave;
        const char* kind_after;
        bool shown;
        const char* caption;
    };
    const Case cases[] = {
        {"a battle under way", [](MainRig&) {}, "hangar", true, "ПРОДОЛЖИТЬ БОЙ"},
        {"a lost battle whose defeat was seen",
         [](MainRig& r) {
             lose(r);
             Access::close_defeat(*r.main);
         },
         "hangar", true, "ПОВТОРИТЬ ВОЛНУ 1"},
        {"a lost battle whose defeat was not seen",
         [](MainRig& r) {
             // No frame follows, so Main has not reacted to the loss when the game closes, and the
             // restarted game has to present the defeat itself.
             r.main->sim.health = 0.0;
             r.main->sim.game_over = true;
         },
         "defeat", false, ""},
        {"a won stage whose result was not seen",
         [](MainRig& r) {
             win_outright(r.main->sim, 2);
             r.frame(1.0 / 60.0);
         },
         "campaign_result", false, ""},
        // Cleared in the step the core fell: it is saved won, and loads so.
        {"a stage won as the core fell",
         [](MainRig& r) {
             win_outright(r.main->sim, 1);
             r.main->sim.health = 0.0;
             r.main->sim.game_over = true;
             r.frame(1.0 / 60.0);
         },
         "campaign_result", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        // With the rules still unread the launch would stop at their sheet and the battle would
        // not begin.
        rig.main->profile.onboarding_seen = true;
        Access::launch(*rig.main, "campaign", 1);
        rig.run_to_resume();
        for (int i = 0; i < 30; ++i) rig.frame(1.0 / 30.0);
        c.leave(rig);
        // Taken after leave, just before the close, so it is exactly the battle that the restart
        // has to bring back.
        const Dict battle = rig.main->sim.snapshot();
        restart(rig);
        Main& m = *rig.main;
        EXPECT_EQ(m.modal_kind, c.kind_after);
        EXPECT_TRUE(m.paused) << "never straight into battle";
        EXPECT_FALSE(m.resume_pending);
        EXPECT_EQ(Access::hangar(m)->has_continue, c.shown);
        EXPECT_FALSE(m.sim.campaign_complete && m.sim.game_over) << "won, not also lost";
        // The cases left out here open on the defeat or the result, so there is no Continue to
        // check or press.
        if (!c.shown) continue;
        EXPECT_EQ(Access::hangar(m)->continue_button->text(), c.caption);
        EXPECT_EQ(m.sim.snapshot(), battle);
        Access::hangar(m)->continue_requested.emit();
        EXPECT_EQ(m.modal_kind, "");
        EXPECT_TRUE(m.resume_pending);
        EXPECT_FALSE(m.sim.game_over);
    }
}

// ---- Launch ----------------------------------------------------------------------------------

TEST(MainRunFlow, ALaunchStartsTheChosenBattleOnTheNextBeat) {
    struct Case {
        const char* name;
        std::string mode;
        int stage;
        bool hard;
        bool every_normal_stage_won;
        bool launched;
        const char* notice;
    };
    const Case cases[] = {
        {"campaign stage 1", "campaign", 1, false, false, true, "Кампания · этап 01"},
        {"hard stage 1", "campaign", 1, true, true, true, "Кампания · этап 01 · ХАРД"},
        {"stage 10, every normal stage won", "campaign", 10, false, true, true,
         "Кампания · этап 10"},
        {"endless", "endless", 4, false, false, true, "Бесконечная оборона · новая сборка"},
        {"a locked stage", "campaign", 2, false, false, false, ""},
        {"a locked hard stage", "campaign", 1, true, false, false, ""},
        {"an unknown mode", "arena", 1, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        m.profile.onboarding_seen = true;
        // In a fresh profile both stage 2 and hard stage 1 are refused, so the table can launch
        // stage 10 or a hard stage only with these wins in place.
        if (c.every_normal_stage_won) win_every_normal_stage(m.profile);
        const std::string old_run = m.run_id;
        Access::launch(m, c.mode, c.stage, c.hard);
        EXPECT_EQ(m.notice_text(), c.notice);
        if (!c.launched) {
            EXPECT_EQ(m.run_id, old_run);
            EXPECT_EQ(m.modal_kind, "hangar");
            EXPECT_FALSE(m.battle_started);
            EXPECT_EQ(rig.data.entry_count(), 0) << "nothing is banked or saved";
            continue;
        }
        EXPECT_NE(m.run_id, old_run);
        EXPECT_TRUE(m.battle_started);
        EXPECT_EQ(m.modal_kind, "");
        EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
        EXPECT_TRUE(m.resume_pending);
        EXPECT_DOUBLE_EQ(m.toast_remaining, 3.0);
        EXPECT_EQ(m.sim.is_campaign(), c.mode == "campaign");
        if (c.mode == "campaign") {
            EXPECT_EQ(m.sim.campaign_stage, c.stage);
            EXPECT_EQ(m.sim.campaign_hard, c.hard);
        }
        EXPECT_EQ(m.selected_mode, c.mode);
        // Holds for endless too: its stage 4 is kept as the selection, although the battle itself
        // has no use for a campaign stage.
        EXPECT_EQ(m.selected_stage, c.stage);
        EXPECT_EQ(m.selected_hard, c.hard);
        // The checkpoint is there from the launch on, so a battle lost in its very first wave can
        // already be replayed.
        EXPECT_FALSE(m.sim.get_wave_checkpoint().empty());

        const SavedFiles disk(rig.data.path());
        // Fatal, because the lines below dereference the record and would have nothing to read if
        // the launch had not saved.
        ASSERT_TRUE(disk.run().has_value());
        EXPECT_EQ(disk.run()->get("run_id").as_text(), m.run_id);
        EXPECT_TRUE(disk.run()->get("battle_started").as_bool());
        EXPECT_EQ(disk.run()->get("selected_mode").as_text(), c.mode);
        EXPECT_EQ(disk.battle()->is_campaign(), c.mode == "campaign");
        rig.run_to_resume();
        EXPECT_FALSE(m.paused);
    }
}

TEST(MainRunFlow, TheFirstLaunchShowsTheRulesOnce) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    ASSERT_FALSE(m.profile.onboarding_seen);
    Access::launch(m, "campaign", 1);
    EXPECT_EQ(m.modal_kind, "onboarding");
    EXPECT_TRUE(m.paused);
    // The launched battle is held back while the rules are up; closing them is what sets it
    // pending.
    EXPECT_FALSE(m.resume_pending);
    EXPECT_EQ(Access::sheet_title(m)->text(), "ПЕРВЫЙ ВИТОК");
    const std::string& rules = Access::sheet_subtitle(m)->text();
    for (const char* heading : {"КОПИ ЭНЕРГИЮ", "СОБИРАЙ ОРУЖИЕ", "МАСТЕРСКАЯ И ФОН"}) {
        EXPECT_NE(rules.find(heading), std::string::npos) << heading;
    }
    ASSERT_EQ(m.menu_buttons.size(), 1u);
    EXPECT_EQ(m.menu_buttons[0]->text(), "ПОНЯТНО");
    // The launch has its notice ready, but it is held until the rules are closed, where the test
    // then finds its text.
    EXPECT_DOUBLE_EQ(m.notice_opacity(), 0.0) << "no notice over the rules";

    // The back button reads the rules as well.
    m.on_back();
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(m.resume_pending) << "the launched battle starts on the next beat";
    EXPECT_EQ(m.notice_text(), "Кампания · этап 01") << "the launch's notice comes now";
    EXPECT_TRUE(m.profile.onboarding_seen);
    // The mark has to be on disk as well, or the rules would come back with the next start of the
    // game.
    EXPECT_TRUE(SavedFiles(rig.data.path()).profile()->onboarding_seen);

    // Back in the hangar, the next launch goes straight into battle.
    Access::open_hangar_from_battle(m);
    ASSERT_EQ(m.modal_kind, "hangar");
    Access::launch(m, "endless", 1);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(m.resume_pending);
}

TEST(MainRunFlow, TestModeShowsNoRulesAndWritesNothing) {
    MainRig rig;
    Main& m = *rig.main;
    ASSERT_FALSE(m.profile.onboarding_seen);
    Access::launch(m, "campaign", 1);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(m.resume_pending);
    // The whole round of launch, defeat, hangar and reset is played, since each of these steps
    // writes files in a normal start.
    lose_running(rig);
    Access::close_defeat(m);
    ASSERT_EQ(m.modal_kind, "hangar");
    Access::show_reset_confirmation(m);
    Access::reset_all_progress(m);
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_EQ(rig.data.entry_count(), 0);
}

TEST(MainRunFlow, ACampaignTheResearchCannotArmRestoresTheOldRun) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    m.profile.onboarding_seen = true;
    Access::launch_endless(m);
    rig.run_to_resume();
    for (int i = 0; i < 20; ++i) rig.frame(1.0 / 30.0);
    Access::open_hangar_from_battle(m);
    ASSERT_EQ(m.modal_kind, "hangar");
    // The state and the run_id are kept from before the attempt, to show that the refused launch
    // puts back the same battle and not a similar one.
    const Dict battle = m.sim.snapshot();
    const std::string run = m.run_id;
    // Only the core and one weapon researched: a campaign needs four weapons.
    m.profile.research_levels.assign(13, 0);
    // Index 0 is the core and index 1 the one weapon, so three weapons are missing for a campaign.
    m.profile.research_levels[0] = 1;
    m.profile.research_levels[1] = 1;

    Access::launch(m, "campaign", 1);
    EXPECT_EQ(m.notice_text(), "Недостаточно открытых орудий для кампании.");
    EXPECT_DOUBLE_EQ(m.toast_remaining, 4.0);
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(Access::hangar_layer(m)->is_visible());
    EXPECT_EQ(m.run_id, run);
    // The full snapshot is compared, so a battle that was only partly replaced by the attempt
    // would be found.
    EXPECT_EQ(m.sim.snapshot(), battle);
    EXPECT_TRUE(m.battle_started);
    EXPECT_EQ(m.selected_mode, "endless") << "the old selection comes back with the run";
    EXPECT_TRUE(Access::hangar(m)->has_continue);
    // The run file still names the old run, so closing the game now would not lose it either.
    EXPECT_EQ(SavedFiles(rig.data.path()).run()->get("run_id").as_text(), run);
}

TEST(MainRunFlow, TheSelectionIsSavedAndComesBackToTheHangar) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Hangar& hangar = *Access::hangar(m);
    hangar.selection_changed.emit(BattleSelection{"endless", 3, false});
    EXPECT_EQ(m.selected_mode, "endless");
    EXPECT_EQ(m.selected_stage, 3);
    const SavedFiles disk(rig.data.path());
    EXPECT_EQ(disk.run()->get("selected_mode").as_text(), "endless");
    EXPECT_EQ(disk.run()->get("selected_stage").as_int(), 3);

    // Changes what the hangar shows but not what was saved, so the selection checked below can
    // only have come from the file through load_run.
    hangar.set_selection("campaign");
    ASSERT_TRUE(Access::load_run(m));
    EXPECT_EQ(hangar.selection(), (BattleSelection{"endless", 3, false}));
}

// ---- Continue ----------------------------------------------------------------------------------

TEST(MainRunFlow, ContinueShowsForABattleThatCanGoOn) {
    struct Case {
        const char* name;
        bool started;
        bool over;
        bool checkpoint;
        bool won;
        bool shown;
        const char* caption;
    };
    const Case cases[] = {
        {"no battle launched", false, false, true, false, false, "ПРОДОЛЖИТЬ БОЙ"},
        {"a battle under way", true, false, true, false, true, "ПРОДОЛЖИТЬ БОЙ"},
        {"a lost wave to replay", true, true, true, false, true, "ПОВТОРИТЬ ВОЛНУ 3"},
        {"a lost battle without a checkpoint", true, true, false, false, false,
         "ПОВТОРИТЬ ВОЛНУ 3"},
        {"a won stage", true, false, true, true, false, "ПРОДОЛЖИТЬ БОЙ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        // Any wave but the first will do; it shows that the replay caption names the battle's own
        // wave.
        m.sim.wave = 3;
        if (!c.checkpoint) {
            // Restoring a battle from its own snapshot changes nothing but the checkpoint, which a
            // restored battle does not have.
            ASSERT_TRUE(m.sim.restore(m.sim.snapshot()));
        }
        m.battle_started = c.started;
        m.sim.game_over = c.over;
        m.sim.campaign_complete = c.won;
        // Marks the result of the won stage as seen, so it is not still due when the hangar opens.
        m.campaign_result_presented = c.won;
        Access::open_hangar_from_battle(m);
        ASSERT_EQ(m.modal_kind, "hangar");
        const Hangar& hangar = *Access::hangar(m);
        EXPECT_EQ(hangar.has_continue, c.shown);
        EXPECT_EQ(hangar.continue_button->is_visible(), c.shown);
        // The caption follows game_over alone and is set even where the button is hidden: the lost
        // battle without a checkpoint still reads as a replay of wave 3.
        EXPECT_EQ(hangar.continue_button->text(), c.caption);
    }
}

TEST(MainRunFlow, ContinueGoesBackIntoTheBattleOnTheNextBeat) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Access::launch_endless(m);
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 30.0);
    const double elapsed = m.sim.elapsed;
    Access::toggle_pause(m);
    ASSERT_EQ(m.modal_kind, "pause");
    Access::open_hangar_from_battle(m);
    ASSERT_EQ(m.modal_kind, "hangar");
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed) << "the battle waits behind the hangar";

    Access::hangar(m)->continue_requested.emit();
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());
    EXPECT_TRUE(m.resume_pending);
    rig.run_to_resume();
    // run_to_resume stops where the battle resumes, so one more frame is needed before elapsed can
    // grow.
    rig.frame(0.1);
    EXPECT_GT(m.sim.elapsed, elapsed);
}

TEST(MainRunFlow, TheHangarTakesThePauseKeyAndTheArrows) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Hangar& hangar = *Access::hangar(m);
    hangar.select_tab(2);
    m.on_back();
    // The back button has a panel to close here, so it goes back to tab 0 and opens no pause sheet
    // over the hangar.
    EXPECT_EQ(hangar.current_tab, 0) << "the back button closes the hangar's top panel";
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());

    InputEvent right;
    right.kind = InputKind::Key;
    right.pressed = true;
    right.key = KeyCode::Right;
    // The event is passed by reference, and accepted is how the hangar reports that it has used
    // the key.
    m.input_before(right);
    EXPECT_TRUE(right.accepted);
    // The selection starts at stage 1 and one step makes it 2. Stage 2 is still locked in this
    // fresh profile, so a stage can be selected before it can be launched.
    EXPECT_EQ(m.selected_stage, 2) << "the arrow steps the stage and the selection follows";
}

}  // namespace
}  // namespace zivolo
