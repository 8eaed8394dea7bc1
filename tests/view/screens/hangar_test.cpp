// The hangar shell and its home tab on a headless host: the numbers, the
// texts of each battle choice, the signals from real presses, swipes and
// keys, the tabs and the back stack, and the wallet targets.

#include "view/screens/hangar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/profile/progression.hpp"
#include "platform/image.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/neon_arena.hpp"
#include "view/screens/support/hangar_app.hpp"

namespace zivolo {
namespace {

using testing::centre;
using testing::HangarApp;
using testing::UiAudioListener;

// Runs the hangar inside a headless app and records what it emits: launches and changes keep the
// selections in order, continues and resets count. Tests press, swipe or type through the driver,
// let it pump or step, then compare the recordings with the hangar's controls. The hangar, the
// audio listener and the profile live for one test, so stages won in one test do not leak into the
// next.
class HangarTest : public ::testing::Test {
protected:
    // The tree gets its canvas and size before the hangar joins it, and the closing step runs a
    // frame, so that centre() has laid-out controls to measure when a test makes its first click.
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        hangar = app.tree.root().add_child(std::make_unique<Hangar>());
        app.hangar = hangar;
        // The hangar receives a pointer to the profile. Tests therefore edit the profile in place,
        // and the hangar sees the new values at its next refresh, press or frame.
        hangar->setup(&profile);
        // Connected after setup(), so whatever the hangar might emit while it is being filled is
        // not recorded, and tests can start from empty lists.
        hangar->launch_requested.connect([this](BattleSelection s) { launches.push_back(s); });
        hangar->selection_changed.connect([this](BattleSelection s) { changes.push_back(s); });
        hangar->continue_requested.connect([this] { ++continues; });
        hangar->reset_requested.connect([this] { ++resets; });
        driver.step();
    }

    // Presses the middle of the control as laid out now. After a change that shows or moves
    // controls, pump the driver first, or the click may aim at an old place.
    void click(const Control& c) { testing::click_at(driver, centre(c)); }
    void drag(Vec2 from, Vec2 to) { testing::drag(driver, from, to); }
    // Every normal stage up to `stages` won with `stars`.
    void win_normal(int stages, int stars = 3) {
        // Stages above the given count keep the stars they had; nothing is cleared. The count must
        // not exceed the stages in the profile's array, because the index is not checked.
        for (int i = 0; i < stages; ++i)
            profile.campaign_stars_normal[static_cast<size_t>(i)] = stars;
        // Writing stars straight into the profile notifies nobody, so the hangar is told to read
        // it again.
        hangar->refresh();
    }

    // Declared ahead of the app, so it is destroyed after the app's tree and outlives the hangar
    // that points to it.
    Progression profile;
    HangarApp app;
    // The driver is built on the app, so it has to stay below it in this list: members are
    // constructed from top to bottom and destroyed in reverse.
    HeadlessDriver driver{app, 360, 640};
    UiAudioListener audio;
    // Borrowed: the tree owns the hangar through the unique_ptr handed to add_child.
    Hangar* hangar = nullptr;
    std::vector<BattleSelection> launches;
    std::vector<BattleSelection> changes;
    int continues = 0;
    int resets = 0;
};

TEST(HangarNumbers, NumberBands) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // Each band is tested at its edges. Up to 9999 the digits stand as they are. From 10000 one
    // decimal is shown, so 12345 gives 12.3, and from 100000 none. Digits are cut off rather than
    // rounded: 999999 reads 999к, not 1000к. Millions, milliards and trillions start again with
    // one decimal.
    const Case cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "10.0к"},
        {12345, "12.3к"},
        {100000, "100к"},
        {999999, "999к"},
        {1000000, "1.0м"},
        {2500000, "2.5м"},
        {1000000000, "1.0млд"},
        {1000000000000, "1.0т"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hangar::number(c.value), c.text) << c.value;
}

TEST(HangarNumbers, CostAndDuration) {
    struct CostCase {
        const char* name;
        ResourceAmounts cost;
        const char* text;
    };
    // The amounts are given as details, cores, sparks, yet the text puts sparks first. Parts that
    // are zero or negative are left out, and if no part remains the text says it is free. Amounts
    // go through the same bands as number(): 15000 sparks become 15.0к.
    const CostCase costs[] = {
        {"nothing", {0, 0, 0}, "Бесплатно"},
        {"details and a core", {120, 1, 0}, "120 дет. · 1 яд."},
        {"all three, sparks first", {40, 2, 15000}, "15.0к искр · 40 дет. · 2 яд."},
        {"negatives count as nothing", {-5, 0, -1}, "Бесплатно"},
    };
    for (const CostCase& c : costs) EXPECT_EQ(Hangar::cost_text(c.cost), c.text) << c.name;

    struct DurationCase {
        double seconds;
        const char* text;
    };
    // Seconds are rounded before they are split into minutes, so 59.4 stays 0:59 while 59.5
    // carries over to 1:00. There is no hour field: 3600 reads 60:00. Negative values and NaN both
    // count as zero.
    const DurationCase durations[] = {
        {-5.0, "0:00"},  {0.0, "0:00"},     {59.4, "0:59"},         {59.5, "1:00"},
        {150.0, "2:30"}, {3600.0, "60:00"}, {std::nan(""), "0:00"},
    };
    for (const DurationCase& c : durations) {
        EXPECT_EQ(Hangar::duration_text(c.seconds), c.text) << c.seconds;
    }
}

TEST(HangarUnbuilt, StoresValuesAndHasNoTargets) {
    // This hangar never enters a tree, so its controls are not built. The calls below must still
    // store plain values and must not reach for a control.
    Hangar hangar;
    EXPECT_TRUE(hangar.wallet_targets().empty());
    // The value is normalised even without controls: stage 15 is brought down to 10, the last
    // stage.
    hangar.set_selection("campaign", 15, true);
    EXPECT_EQ(hangar.selection(), (BattleSelection{"campaign", 10, true}));
    EXPECT_FALSE(hangar.close_top_panel());
    // Overlays and tab content wait for the controls.
    hangar.show_stage_list();
    hangar.show_stage_details();
    // The index is remembered although no detail view can be shown for it yet.
    hangar.select_weapon(4);
    // No expectation follows for the caption; what counts is that the call returns while there is
    // no button to write on.
    hangar.set_continue_caption(3);
    EXPECT_FALSE(hangar.stage_list_open());
    EXPECT_FALSE(hangar.stage_details_open());
    EXPECT_EQ(hangar.selected_index, 4);
    EXPECT_EQ(hangar.upgrade_button, nullptr);
}

TEST_F(HangarTest, HomeTextsFollowTheSelection) {
    // One row is a battle choice with the texts it should produce. The flags for the start button,
    // the mode buttons and the stage controls are derived from the row inside the loop.
    struct Case {
        const char* name;
        const char* mode;
        int stage;
        bool hard;
        const char* title;
        const char* subtitle;
        bool hard_line;
        const char* reward_title;
        const char* reward_text;  // null: the stage's own reward
        const char* start;
    };
    // The profile is fresh, so only normal stage 1 is open. Stage 2 waits for stage 1, and the
    // hard campaign waits for normal stage 10, which is why the two locked rows give different
    // reasons in the reward text.
    const Case cases[] = {
        {"endless", "endless", 4, false, "БЕСКОНЕЧНАЯ ОБОРОНА",
         "Новая сборка · Без ограничения волн", false, "РЕСУРСЫ И РЕКОРД", "Искры · Детали · Ядра",
         "В БОЙ  ›"},
        {"first stage", "campaign", 1, false, "СЕКТОР 01 · СТРАЖ",
         "Обычный · 2:30 · Сложность 7.0/10", false, "НАГРАДА ЗА 3 ЗВЕЗДЫ  ·  УСЛОВИЯ ›", nullptr,
         "В БОЙ  ›"},
        {"locked stage", "campaign", 2, false, "СЕКТОР 02 · МАТКА",
         "Обычный · 2:30 · Сложность 8.0/10", false, "ЭТАП ЗАКРЫТ", "Заверши предыдущий этап",
         "ЭТАП ЗАКРЫТ"},
        {"hard campaign closed", "campaign", 10, true, "СЕКТОР 10 · ДИРИЖЁР",
         "Сложный · 2:30 · Сложность 10.0/10", true, "ЭТАП ЗАКРЫТ", "Пройди обычный этап 10",
         "ЭТАП ЗАКРЫТ"},
    };
    for (const Case& c : cases) {
        // Rows run on the same hangar, one after another, so each also proves that nothing of the
        // previous choice is left behind, such as the endless line after the first row.
        hangar->set_selection(c.mode, c.stage, c.hard);
        driver.pump();
        EXPECT_EQ(hangar->stage_title->text(), c.title) << c.name;
        EXPECT_EQ(hangar->stage_subtitle->text(), c.subtitle) << c.name;
        EXPECT_EQ(hangar->hard_line->is_visible(), c.hard_line) << c.name;
        EXPECT_EQ(hangar->reward_title->text(), c.reward_title) << c.name;
        // Asked for the endless row as well, where stage 4 is merely the remembered stage; its
        // rewards are used only when the row gives no text of its own.
        const auto info = profile.campaign_info(c.stage, c.hard);
        ASSERT_TRUE(info) << c.name;
        const std::string reward = c.reward_text ? c.reward_text : Hangar::cost_text(info->rewards);
        EXPECT_EQ(hangar->reward_text->text(), reward) << c.name;
        EXPECT_EQ(hangar->start_button->text(), c.start) << c.name;
        // The expected lock is read from the expected caption, so caption and disabled state
        // cannot drift apart in the table.
        const bool locked = std::string(c.start) == "ЭТАП ЗАКРЫТ";
        EXPECT_EQ(hangar->start_button->is_disabled(), locked) << c.name;
        const bool endless = std::string(c.mode) == "endless";
        EXPECT_EQ(hangar->stage_list_button->is_visible(), !endless) << c.name;
        EXPECT_EQ(hangar->next_stage_button->is_visible(), !endless) << c.name;
        EXPECT_EQ(hangar->endless_line->is_visible(), endless) << c.name;
        // Exactly one of the three mode buttons is selected in each row: normal, hard or endless.
        EXPECT_EQ(hangar->mode_buttons[0]->selected, !endless && !c.hard) << c.name;
        EXPECT_EQ(hangar->mode_buttons[1]->selected, c.hard) << c.name;
        EXPECT_EQ(hangar->mode_buttons[2]->selected, endless) << c.name;
    }
    EXPECT_TRUE(changes.empty()) << "set_selection emits nothing";
    // The last row left stage 10 selected, hence 10 of 10.
    EXPECT_EQ(hangar->stage_list_button->text(), "СПИСОК ЭТАПОВ  ·  10 / 10");
    EXPECT_FALSE(hangar->reward_text->text().empty());
    // Guards the first stage row: its expected reward is computed with the same cost_text, so a
    // reward of nothing would match there without being noticed.
    EXPECT_NE(Hangar::cost_text(profile.campaign_info(1)->rewards), "Бесплатно");
}

TEST_F(HangarTest, SetSelectionNormalisesItsValues) {
    // An unknown mode falls back to the campaign and stage 15 to 10, while the hard flag is kept.
    hangar->set_selection("whatever", 15, true);
    EXPECT_EQ(hangar->selection(), (BattleSelection{"campaign", 10, true}));
    // Endless has no difficulty, so the flag is dropped from the selection; the hangar still
    // remembers that the last campaign was hard.
    hangar->set_selection("endless", 3, true);
    EXPECT_EQ(hangar->selection(), (BattleSelection{"endless", 3, false}));
    // The last campaign was hard, so "СЛОЖНАЯ" keeps the stage.
    click(*hangar->mode_buttons[1]);
    EXPECT_EQ(hangar->selection(), (BattleSelection{"campaign", 3, true}));
    // Below the range the stage goes up to 1, and leaving out the third argument means normal
    // difficulty.
    hangar->set_selection("campaign", 0);
    EXPECT_EQ(hangar->selection(), (BattleSelection{"campaign", 1, false}));
}

TEST_F(HangarTest, ContinueAndLaunchComeFromTheirButtons) {
    EXPECT_FALSE(hangar->continue_button->is_visible());
    hangar->show_continue(true);
    // The button has only just been made visible; the pump comes before the click so that it has a
    // place in the layout.
    driver.pump();
    ASSERT_TRUE(hangar->continue_button->is_visible_in_tree());
    click(*hangar->continue_button);
    EXPECT_EQ(continues, 1);

    click(*hangar->start_button);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0], (BattleSelection{"campaign", 1, false}));

    hangar->set_selection("campaign", 2);
    driver.pump();
    click(*hangar->start_button);
    // The count is still 1 from the launch of stage 1, so the press on the disabled button added
    // nothing.
    EXPECT_EQ(launches.size(), 1u) << "a locked stage cannot be launched";

    click(*hangar->reset_button);
    EXPECT_EQ(resets, 1);

    // Its two captions; the glyph stays.
    hangar->set_continue_caption(12);
    EXPECT_EQ(hangar->continue_button->text(), "ПОВТОРИТЬ ВОЛНУ 12");
    // Showing the button again must not put back the default caption: caption and visibility are
    // set independently.
    hangar->show_continue(true);
    EXPECT_EQ(hangar->continue_button->text(), "ПОВТОРИТЬ ВОЛНУ 12");
    EXPECT_EQ(hangar->continue_button->glyph, "play");
    // Wave 0 stands for no wave to repeat and brings the ordinary caption back.
    hangar->set_continue_caption(0);
    EXPECT_EQ(hangar->continue_button->text(), "ПРОДОЛЖИТЬ БОЙ");
    EXPECT_EQ(app.game_presses, 0) << "the hangar takes every press";
}

TEST_F(HangarTest, ModeButtonsMoveTheStageByDifficulty) {
    // Hard still closed: "СЛОЖНАЯ" goes to stage 1, locked, and still says so.
    click(*hangar->mode_buttons[1]);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), (BattleSelection{"campaign", 1, true}));
    EXPECT_EQ(hangar->reward_text->text(), "Пройди обычный этап 10");
    EXPECT_EQ(hangar->start_button->text(), "ЭТАП ЗАКРЫТ");

    // Back to normal: the first unlocked stage without stars.
    profile.campaign_stars_normal[0] = 3;
    profile.campaign_stars_normal[1] = 2;
    click(*hangar->mode_buttons[0]);
    EXPECT_EQ(changes.back(), (BattleSelection{"campaign", 3, false}));

    // Endless and back keeps the stage.
    click(*hangar->mode_buttons[2]);
    EXPECT_EQ(changes.back(), (BattleSelection{"endless", 3, false}));
    click(*hangar->mode_buttons[0]);
    EXPECT_EQ(changes.back(), (BattleSelection{"campaign", 3, false}));
    // Hard, normal, endless, campaign: one signal for each of the four presses so far.
    EXPECT_EQ(changes.size(), 4u);

    // Every unlocked stage won: the last unlocked one.
    profile.campaign_stars_normal[2] = 1;
    // The detour through hard is needed because the stage is picked only when the difficulty
    // changes.
    click(*hangar->mode_buttons[1]);
    click(*hangar->mode_buttons[0]);
    EXPECT_EQ(changes.back(), (BattleSelection{"campaign", 4, false}));
    // Now all ten stages have a star, so no stage without stars is left to find and the choice
    // ends at stage 10.
    win_normal(10, 1);
    click(*hangar->mode_buttons[1]);
    click(*hangar->mode_buttons[0]);
    EXPECT_EQ(changes.back(), (BattleSelection{"campaign", 10, false}));
}

TEST_F(HangarTest, SwipesStepTheStage) {
    const Vec2 p = centre(*hangar->stage_title);
    struct Case {
        const char* name;
        Vec2 travel;
        int stage_after;
    };
    // The rows build on one another: stage 1 goes to 2, stays at 2, returns to 1 and stays there.
    // With 42 px of travel to the side, 32 px of height still counts as a swipe and 33 px no
    // longer does. Travel of 30 px is too short even when level.
    const Case cases[] = {
        {"left, 32 px up: next", {-42, -32}, 2}, {"left, 33 px up: too steep", {-42, -33}, 2},
        {"right: previous", {60, 0}, 1},         {"right at stage 1: nothing", {60, 0}, 1},
        {"30 px: too short", {-30, 0}, 1},
    };
    int clicks = 0;
    for (const Case& c : cases) {
        const size_t before = changes.size();
        // Compared with the expected stage to tell whether this row should emit a signal and play
        // a click, so a refused swipe must be silent as well.
        const int stage_before = hangar->selected_stage;
        drag(p, {p.x + c.travel.x, p.y + c.travel.y});
        EXPECT_EQ(hangar->selected_stage, c.stage_after) << c.name;
        const bool changed = c.stage_after != stage_before;
        EXPECT_EQ(changes.size(), before + (changed ? 1u : 0u)) << c.name;
        clicks += changed ? 1 : 0;
        // The listener counts from the start of the test, so the expected number is a running
        // total.
        EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), clicks) << c.name;
        EXPECT_FALSE(hangar->stage_gesture_running()) << c.name;
    }

    // A touch swipe on the reward panel; a second finger meanwhile lands nowhere.
    const Vec2 r = centre(*hangar->reward_panel);
    driver.touch_press(7, r);
    driver.pump();
    // Finger 8 taps the start button while finger 7 holds the panel. Stage 1 is open, so a press
    // that got through would show up in launches.
    driver.touch_press(8, centre(*hangar->start_button));
    driver.touch_release(8, centre(*hangar->start_button));
    // Finger 7 sends no move at all: the 80 px between its press and its release are enough to
    // step from 1 to 2.
    driver.touch_release(7, {r.x - 80, r.y});
    driver.pump();
    EXPECT_EQ(hangar->selected_stage, 2);
    EXPECT_TRUE(launches.empty());

    // Hiding the hangar ends the gesture: the release afterwards steps nothing.
    driver.mouse_press(p);
    driver.pump();
    ASSERT_TRUE(hangar->stage_gesture_running());
    hangar->hide();
    EXPECT_FALSE(hangar->stage_gesture_running());
    // Shown again before the release, so the hangar could receive it; with the gesture still
    // alive, 80 px to the left would have led to stage 3.
    hangar->show();
    driver.mouse_release({p.x - 80, p.y});
    driver.pump();
    EXPECT_EQ(hangar->selected_stage, 2);

    // Endless: swipes do nothing.
    hangar->set_selection("endless", 2);
    driver.pump();
    const size_t before = changes.size();
    drag(p, {p.x - 80, p.y});
    EXPECT_EQ(changes.size(), before);
    EXPECT_EQ(hangar->selected_stage, 2);
}

TEST_F(HangarTest, ArrowKeysAndButtonsStepTheStage) {
    // A refused step is silent too: neither a signal nor a click sound.
    driver.key_press(KeyCode::Left);
    driver.pump();
    EXPECT_TRUE(changes.empty()) << "stage 1 has no previous";
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 0);

    driver.key_press(KeyCode::Right);
    driver.pump();
    EXPECT_EQ(hangar->selected_stage, 2);
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 1);
    EXPECT_EQ(hangar->start_button->text(), "ЭТАП ЗАКРЫТ");

    EXPECT_TRUE(hangar->previous_stage_button->is_visible());
    EXPECT_FALSE(hangar->next_stage_button->is_disabled()) << "locked stages can be browsed";
    // Stage 2 is locked as well, so the step to 3 shows that browsing does not stop at the first
    // closed stage.
    click(*hangar->next_stage_button);
    EXPECT_EQ(hangar->selected_stage, 3);
    // Stage 10 is the upper end, where the next button is disabled.
    hangar->set_selection("campaign", 10);
    driver.pump();
    EXPECT_TRUE(hangar->next_stage_button->is_disabled());

    // The stage is 10 here, so Left would have a stage to go to; only the other tab keeps it from
    // stepping.
    hangar->select_tab(1);
    driver.pump();
    const size_t before = changes.size();
    driver.key_press(KeyCode::Left);
    driver.pump();
    EXPECT_EQ(changes.size(), before) << "keys step the stage only on the home tab";
}

TEST_F(HangarTest, TabsAndTheBackStack) {
    click(*hangar->tab_buttons[1]);
    EXPECT_EQ(hangar->current_tab, 1);
    EXPECT_TRUE(hangar->tab_buttons[1]->selected);
    EXPECT_FALSE(hangar->tab_buttons[0]->selected);
    EXPECT_FALSE(hangar->home->is_visible());
    EXPECT_FALSE(hangar->preview->is_visible_in_tree());
    EXPECT_EQ(hangar->title_label->text(), "АРСЕНАЛ");
    EXPECT_EQ(hangar->subtitle_label->text(), "ИССЛЕДУЙ. СОБИРАЙ. УСИЛИВАЙ.");
    EXPECT_FALSE(hangar->back_button->is_visible());

    // 40 is past the end and becomes 12, the last weapon index. An open weapon is also what makes
    // the back button appear on this tab.
    hangar->select_weapon(40);
    driver.pump();
    EXPECT_EQ(hangar->selected_index, 12);
    EXPECT_TRUE(hangar->back_button->is_visible_in_tree());
    click(*hangar->back_button);
    // -1 means that no weapon is open.
    EXPECT_EQ(hangar->selected_index, -1);

    hangar->select_weapon(3);
    // Each call closes one layer and says whether there was one: first the weapon, then the tab,
    // which leads home. On the home tab with nothing open it returns false.
    EXPECT_TRUE(hangar->close_top_panel());
    EXPECT_EQ(hangar->selected_index, -1);
    EXPECT_EQ(hangar->current_tab, 1);
    EXPECT_TRUE(hangar->close_top_panel());
    EXPECT_EQ(hangar->current_tab, 0);
    EXPECT_TRUE(hangar->home->is_visible());
    EXPECT_EQ(hangar->title_label->text(), "REZEZA");
    EXPECT_FALSE(hangar->close_top_panel());

    // Tab numbers are limited as well: 7 becomes 2, the last tab.
    hangar->select_tab(7);
    EXPECT_EQ(hangar->current_tab, 2);
    EXPECT_EQ(hangar->subtitle_label->text(), "ПОСТОЯННОЕ РАЗВИТИЕ");
    EXPECT_TRUE(hangar->close_top_panel());
    EXPECT_EQ(hangar->current_tab, 0);
}

TEST_F(HangarTest, ThePreviewsStillGlowIsKeptWithTheBackdropAndLooksTheSame) {
    // Whole and shown, the glow is painted into the cached backdrop.
    driver.steps(30);
    // A step of zero seconds draws a frame without moving time on, so the two pictures compared
    // below show the same moment.
    driver.step(0.0);
    EXPECT_TRUE(hangar->preview->glow_in_backdrop);
    const Image kept = driver.frame_image();

    // A preview that is not quite whole draws its glow itself, as every
    // frame did before; the picture is the same but for rounding.
    hangar->preview->set_opacity(0.999f);
    driver.step(0.0);
    EXPECT_FALSE(hangar->preview->glow_in_backdrop);
    const Image drawn = driver.frame_image();
    ASSERT_EQ(kept.width(), drawn.width());
    ASSERT_EQ(kept.height(), drawn.height());
    int differing = 0;
    int largest = 0;
    for (int y = 0; y < kept.height(); ++y) {
        for (int x = 0; x < kept.width(); ++x) {
            const Rgba a = kept.pixel(x, y), b = drawn.pixel(x, y);
            // The largest difference of the three colour channels; alpha is not compared.
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d > 0) ++differing;
            largest = std::max(largest, d);
        }
    }
    EXPECT_LE(largest, 8);
    // At most one pixel in fifty may differ; for a frame of 360 by 640 that means fewer than 4608
    // of 230400.
    EXPECT_LT(differing, kept.width() * kept.height() / 50) << differing;

    // Another tab hides the preview: nothing of it is kept.
    hangar->preview->set_opacity(1.0f);
    click(*hangar->tab_buttons[1]);
    driver.step(0.0);
    EXPECT_FALSE(hangar->preview->glow_in_backdrop);
}

TEST_F(HangarTest, AffordabilityBadgesFollowTheWallet) {
    // A new profile cannot pay for anything on either tab.
    EXPECT_FALSE(hangar->tab_buttons[1]->affordable);
    EXPECT_FALSE(hangar->tab_buttons[2]->affordable);
    profile.sparks = Progression::MAX_AMOUNT;
    profile.details = Progression::MAX_AMOUNT;
    profile.cores = Progression::MAX_AMOUNT;
    driver.step();  // the per-frame pass sees the new wallet
    EXPECT_TRUE(hangar->tab_buttons[1]->affordable);
    EXPECT_TRUE(hangar->tab_buttons[2]->affordable);
    // Without a profile the badges and amounts fall back at once; no frame is run in between.
    hangar->setup(nullptr);
    EXPECT_FALSE(hangar->tab_buttons[1]->affordable);
    EXPECT_EQ(hangar->wallet_amounts[0]->text(), "0");
}

TEST_F(HangarTest, WalletShowsAmountsAndTargetsTheCards) {
    profile.sparks = 12345;
    profile.details = 999999;
    profile.cores = 7;
    hangar->refresh();
    driver.step();
    EXPECT_EQ(hangar->wallet_amounts[0]->text(), "12.3к");
    EXPECT_EQ(hangar->wallet_amounts[1]->text(), "999к");
    EXPECT_EQ(hangar->wallet_amounts[2]->text(), "7");

    // A target lies on the middle of its card, 8 px lower. The keys of() accepts are listed in the
    // order of the wallet cards.
    const WalletTargets targets = hangar->wallet_targets();
    const char* keys[] = {"sparks", "details", "cores"};
    for (size_t i = 0; i < 3; ++i) {
        const auto point = targets.of(keys[i]);
        ASSERT_TRUE(point) << keys[i];
        const Vec2 c = centre(*hangar->wallet_cards[i]);
        EXPECT_DOUBLE_EQ(point->x, c.x) << keys[i];
        EXPECT_DOUBLE_EQ(point->y, c.y + 8.0) << keys[i];
    }
    EXPECT_LT(targets.sparks->x, targets.details->x);
    EXPECT_LT(targets.details->x, targets.cores->x);

    // During the animation the amount is made transparent; afterwards its full opacity has to come
    // back.
    hangar->set_wallet_animating(true);
    EXPECT_FLOAT_EQ(hangar->wallet_amounts[1]->opacity(), 0.0f);
    hangar->set_wallet_animating(false);
    EXPECT_FLOAT_EQ(hangar->wallet_amounts[1]->opacity(), 1.0f);
}

TEST_F(HangarTest, UnchangedBuildLeavesThePreviewTurning) {
    TowerBuild build;
    build.module_levels[0] = 2;
    build.module_slots[0] = 0;
    build.ring_angle = 1.25;
    hangar->setup_build(build);
    EXPECT_DOUBLE_EQ(hangar->preview->angle, 1.25);
    // setup_build must compare with the build it was last given, not with the preview's present
    // angle. Otherwise every repeated call would throw the turning ring back to 1.25.
    hangar->preview->angle = 2.0;  // as if it had turned
    hangar->setup_build(build);
    EXPECT_DOUBLE_EQ(hangar->preview->angle, 2.0);
    // A different angle makes it a different build, so this time the preview takes it over.
    build.ring_angle = 0.5;
    hangar->setup_build(build);
    EXPECT_DOUBLE_EQ(hangar->preview->angle, 0.5);
}

}  // namespace
}  // namespace zivolo
