// The reset of all progress: its sheet from the hangar and from the pause
// sheet, keeping the progress, and a reset that reaches the disk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "support/saved_files.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

// Start arguments for the tests that need real writes to the data folder. A MainRig built without
// them comes up in test mode, where banking, purchases and resets leave the folder empty.
const std::vector<std::string> NORMAL_START = {};

// Keeps the order of menu_buttons, so comparing the result with a list checks both which buttons
// the sheet has and how they are arranged.
std::vector<std::string> captions(Main& m) {
    std::vector<std::string> out;
    for (const NeonButton* b : m.menu_buttons) out.push_back(b->text());
    return out;
}

// Looks a button up by its exact caption among those now in menu_buttons. A missing caption is
// reported with ADD_FAILURE, because the fatal FAIL returns without a value and does not compile
// in a function that has to return one.
NeonButton* sheet_button(Main& m, std::string_view text) {
    for (NeonButton* b : m.menu_buttons) {
        if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// A run with a battle under way, some rewards banked and a weapon researched.
void play_and_bank(MainRig& rig) {
    Main& m = *rig.main;
    Access::launch_endless(m);
    // A launch only leaves the battle pending, so the frames below would not move it before this
    // call has taken it to the beat where it resumes.
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 30.0);
    m.sim.kills += 500;
    m.sim.module_levels[0] = 2;
    // A fatal assertion here leaves only this helper; the calling test is marked as failed but
    // carries on with its next line.
    ASSERT_TRUE(m.sim.equip_module(0, 1));
    ASSERT_TRUE(Access::claim_resources(m));
}

TEST(MainReset, TheSheetFromTheHangarAndKeepingTheProgress) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Access::hangar(m)->reset_requested.emit();
    EXPECT_EQ(m.modal_kind, "reset");
    EXPECT_FALSE(Access::hangar_layer(m)->is_visible());
    EXPECT_TRUE(Access::modal_layer(m)->is_visible());
    EXPECT_EQ(Access::sheet_title(m)->text(), "СБРОС ПРОГРЕССА");
    EXPECT_EQ(Access::sheet_subtitle(m)->text(),
              "Тестовая функция удалит текущий забег, все ресурсы, результаты и постоянные "
              "улучшения.\n\nИгра начнётся с нуля. Отменить сброс нельзя.");
    EXPECT_EQ(captions(m), (std::vector<std::string>{"ОСТАВИТЬ ПРОГРЕСС", "СБРОСИТЬ ВСЁ"}));
    EXPECT_EQ(sheet_button(m, "СБРОСИТЬ ВСЁ")->tint, Color::from_hex(0xef8f96));
    EXPECT_EQ(sheet_button(m, "ОСТАВИТЬ ПРОГРЕСС")->tint, Color::from_hex(Main::CYAN));

    sheet_button(m, "ОСТАВИТЬ ПРОГРЕСС")->pressed.emit();
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(Access::hangar_layer(m)->is_visible());
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());

    // The pause key keeps the progress too.
    Access::show_reset_confirmation(m);
    m.on_back();
    EXPECT_EQ(m.modal_kind, "hangar");
    // Nothing was launched or banked on this rig, so a single entry in the folder could only come
    // from opening or closing the sheet.
    EXPECT_EQ(rig.data.entry_count(), 0) << "looking at the sheet writes nothing";
}

// Takes the focus away and gives it back while the sheet is up, once over an idle hangar and once
// over a paused battle. The sheet has to stay as it is, and neither event may set the battle going
// again.
TEST(MainReset, LosingFocusOnTheSheetKeepsItAndNoBattleStarts) {
    struct Case {
        const char* name;
        bool from_battle;
    };
    for (const Case& c : {Case{"from the hangar", false}, Case{"from the pause sheet", true}}) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        if (c.from_battle) {
            play_and_bank(rig);
            Access::toggle_pause(m);
        }
        Access::show_reset_confirmation(m);
        // Read once the sheet is open, so the battle must not advance at all from here on and the
        // comparison below can be exact.
        const double elapsed = m.sim.elapsed;
        m.on_focus_lost();
        m.on_focus_gained();
        EXPECT_EQ(m.modal_kind, "reset");
        EXPECT_EQ(Access::sheet_title(m)->text(), "СБРОС ПРОГРЕССА");
        // Two seconds of frames, to give a wrongly pending resume time to move the battle.
        for (int i = 0; i < 60; ++i) rig.frame(1.0 / 30.0);
        EXPECT_TRUE(m.paused);
        EXPECT_EQ(m.sim.elapsed, elapsed) << "the battle behind the sheet stands still";
        sheet_button(m, "ОСТАВИТЬ ПРОГРЕСС")->pressed.emit();
        EXPECT_EQ(m.modal_kind, "hangar");
    }
}

TEST(MainReset, FromThePauseSheetKeepingTheProgressLandsInTheHangarWithTheBattlePaused) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_and_bank(rig);
    const double elapsed = m.sim.elapsed;
    Access::toggle_pause(m);
    ASSERT_EQ(m.modal_kind, "pause");
    sheet_button(m, "ТЕСТ: СБРОСИТЬ ПРОГРЕСС")->pressed.emit();
    ASSERT_EQ(m.modal_kind, "reset");
    sheet_button(m, "ОСТАВИТЬ ПРОГРЕСС")->pressed.emit();
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(m.paused);
    // Paused alone is not enough: a resume still pending would start the battle behind the hangar
    // a beat later.
    EXPECT_FALSE(m.resume_pending);
    EXPECT_TRUE(Access::hangar(m)->has_continue);
    EXPECT_EQ(Access::hangar(m)->continue_button->text(), "ПРОДОЛЖИТЬ БОЙ");
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed);
}

TEST(MainReset, AResetStartsAFreshProfileAndAFreshRunOnDisk) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_and_bank(rig);
    // This and the next three lines give the profile and the selection values that differ from a
    // fresh start, on top of the banked sparks. A field that the reset forgets then shows up in
    // the comparisons with Progression() and with stage 1.
    m.profile.onboarding_seen = true;
    m.profile.research_levels[5] = 2;
    m.profile.campaign_stars_normal[0] = 3;
    m.selected_stage = 4;
    Access::open_hangar_from_battle(m);
    ASSERT_TRUE(Access::hangar(m)->has_continue);
    // Copied by value, because the reset gives m.run_id a new one.
    const std::string old_run = m.run_id;

    Access::show_reset_confirmation(m);
    sheet_button(m, "СБРОСИТЬ ВСЁ")->pressed.emit();
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(Access::hangar_layer(m)->is_visible());
    EXPECT_FALSE(Access::hangar(m)->has_continue) << "the new run has no battle yet";
    EXPECT_NE(m.run_id, old_run);
    EXPECT_FALSE(m.battle_started);
    EXPECT_FALSE(m.last_build.has_value()) << "the menus' build is gone";
    EXPECT_EQ(m.profile, Progression());
    EXPECT_EQ(Access::hangar(m)->selection(), (BattleSelection{"campaign", 1, false}));
    EXPECT_EQ(Access::hangar(m)->wallet_amounts[0]->text(), "0");

    const SavedFiles disk(rig.data.path());
    EXPECT_EQ(disk.profile().value(), Progression());
    const RunRecord run = disk.run().value();
    // The file has to name the new run as well; a reset in memory alone would bring the old battle
    // back at the next start.
    EXPECT_EQ(run.get("run_id").as_text(), m.run_id);
    EXPECT_FALSE(run.get("battle_started").as_bool());
    EXPECT_EQ(run.get("last_build").dict()->size(), 0u);
    EXPECT_EQ(run.get("resource_sparks").as_int(), 0);
    EXPECT_DOUBLE_EQ(disk.battle()->elapsed, 0.0);
}

// With draft_confirming set, the request for the sheet is dropped: modal_kind does not change to
// the reset and no layer opens over the draft.
TEST(MainReset, NothingWhileADraftIsBeingConfirmed) {
    MainRig rig;
    Main& m = *rig.main;
    m.draft_confirming = true;
    Access::show_reset_confirmation(m);
    EXPECT_NE(m.modal_kind, "reset");
    EXPECT_FALSE(Access::modal_layer(m)->is_visible());
}

}  // namespace
}  // namespace zivolo
