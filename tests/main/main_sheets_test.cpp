/*
 * Tests the menu sheets that Main lays over a battle, such as pause, help, slot and combo sheets.
 * The tests call Main through MainTestAccess, find buttons by caption and emit their pressed
 * signal, then read the outcome from modal_kind, paused, resume_pending and menu_buttons. Opening
 * a sheet over a running battle pauses it, and closing the sheet schedules a resume on the next
 * beat. Captions are matched letter for letter, so a changed label in Main breaks the lookups
 * here. The last two tests check the sheet's rectangle and save images of three sheets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/catalog/combo_catalog.hpp"
#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "view/kit/neon_button.hpp"

namespace zivolo {
namespace {

using A = MainTestAccess;

// A battle that has reached its first beat and runs.
struct RunningRig : MainRig {
    RunningRig() {
        // A new Main starts paused and waits for a beat, so a frame given before this would run no
        // step.
        run_to_resume();
        // 0.05 s is one fixed step of 1/30 s with about 0.017 s left over, so the battle has moved
        // off zero before a test touches it.
        frame(0.05);
    }
    Main& m() { return *main; }
};

// Keeps the order of menu_buttons, so comparing the result with a list checks order and count as
// well as wording.
std::vector<std::string> captions(const Main& m) {
    std::vector<std::string> out;
    for (const NeonButton* b : m.menu_buttons) out.push_back(b->text());
    return out;
}

// Takes the first button whose caption equals the text exactly, line breaks and arrows included.
// With no match it records a failure and returns null without ending the test.
NeonButton* button(Main& m, std::string_view text) {
    for (NeonButton* b : m.menu_buttons) {
        if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// Emitting the signal goes around the button's own input handling, so the disabled state is
// asserted first. A failed assertion leaves only this helper; the calling test carries on.
void press(Main& m, std::string_view text) {
    NeonButton* b = button(m, text);
    if (!b) return;
    ASSERT_FALSE(b->is_disabled()) << text;
    b->pressed.emit();
}

// ---- Pause routing ------------------------------------------------------------------------

TEST(MainSheets, ThePauseActionFromEachScreen) {
    struct Case {
        const char* name;
        std::function<void(RunningRig&)> setup;
        // Empty where the action closes the sheet and leaves none open.
        std::string kind_after;
        bool paused_after;
        // True where closing a sheet schedules the battle's return. The battle is still paused
        // until that beat, so both flags hold together.
        bool resume_pending_after;
        const char* subtitle = "Бой на паузе. Можно вернуться позже.";
    };
    const Case cases[] = {
        {"the running battle", [](RunningRig&) {}, "pause", true, false},
        {"the resume wait",
         [](RunningRig& r) {
             // The first call opens the pause sheet and the second closes it, which leaves a beat
             // scheduled. The action under test then has to cancel that schedule and bring the
             // sheet back.
             A::toggle_pause(r.m());
             A::toggle_pause(r.m());
             ASSERT_TRUE(r.m().resume_pending);
         },
         "pause", true, false},
        {"the pause sheet", [](RunningRig& r) { A::toggle_pause(r.m()); }, "", true, true},
        {"help", [](RunningRig& r) { A::show_auto_help(r.m()); }, "", true, true},
        {"credits",
         [](RunningRig& r) {
             A::show_auto_help(r.m());
             press(r.m(), "МУЗЫКА");
         },
         "", true, true},
        {"a slot", [](RunningRig& r) { A::show_slot_menu(r.m(), 2); }, "", true, true},
        {"a slot's storage",
         [](RunningRig& r) {
             A::show_slot_menu(r.m(), 2);
             press(r.m(), "УСТАНОВИТЬ ОРУЖИЕ");
         },
         "", true, true},
        {"a slot opened behind a plain pause",
         [](RunningRig& r) {
             // Paused already, with no sheet and no beat scheduled. Closing the slot sheet leaves
             // things as it found them, so resume_pending stays false, unlike in the slot case
             // above.
             r.m().paused = true;
             A::show_slot_menu(r.m(), 2);
         },
         "", true, false},
        {"the defeat screen", [](RunningRig& r) { r.m().modal_kind = "defeat"; }, "defeat", false,
         false},
        {"the campaign result", [](RunningRig& r) { r.m().modal_kind = "campaign_result"; },
         "campaign_result", false, false},
        {"the offline result", [](RunningRig& r) { r.m().modal_kind = "offline_result"; },
         "offline_result", false, false},
        {"the draft", [](RunningRig& r) { r.m().modal_kind = "draft"; }, "draft", false, false},
        // Its defeat not banked yet: the sheet keeps the way to the hangar open.
        {"the lost battle",
         [](RunningRig& r) {
             r.m().paused = true;
             r.m().sim.game_over = true;
         },
         "pause", true, false, "Итог боя ещё не сохранён. Повторим автоматически."},
        {"the pause sheet over the lost battle",
         [](RunningRig& r) {
             r.m().paused = true;
             // A lost battle gets no beat when the sheet closes; the same toggle over a live
             // battle sets resume_pending.
             r.m().sim.game_over = true;
             A::toggle_pause(r.m());
         },
         "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, because the setups write straight into modal_kind, paused and
        // the simulation.
        RunningRig rig;
        Main& m = rig.m();
        c.setup(rig);
        A::toggle_pause(m);
        EXPECT_EQ(m.modal_kind, c.kind_after);
        EXPECT_EQ(m.paused, c.paused_after);
        EXPECT_EQ(m.resume_pending, c.resume_pending_after);
        const bool sheet = c.kind_after == "pause";
        // The result and draft rows set modal_kind by hand and open no layer, so the layer is
        // expected to show for the pause sheet alone.
        EXPECT_EQ(A::modal_layer(m)->is_visible(), sheet);
        if (sheet) {
            EXPECT_EQ(A::sheet_title(m)->text(), "ПАУЗА");
            EXPECT_EQ(A::sheet_subtitle(m)->text(), c.subtitle);
            EXPECT_EQ(captions(m),
                      (std::vector<std::string>{"ПРОДОЛЖИТЬ", "МАСТЕРСКАЯ", "ЗВУК: ВКЛ",
                                                "ВИБРАЦИЯ: ВКЛ", "ТЕСТ: СБРОСИТЬ ПРОГРЕСС"}));
        }
    }
}

TEST(MainSheets, ASheetPausesAndItsCloseResumesOnTheNextBeat) {
    RunningRig rig;
    Main& m = rig.m();
    A::show_auto_help(m);
    ASSERT_EQ(m.modal_kind, "help");
    EXPECT_TRUE(m.paused);
    EXPECT_EQ(A::sheet_title(m)->text(), "КАК ИГРАТЬ");
    EXPECT_EQ(captions(m), (std::vector<std::string>{"ПОНЯТНО", "МУЗЫКА"}));
    const double elapsed = m.sim.elapsed;
    rig.frame(0.3);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed) << "the battle waits behind the sheet";

    // To the credits and back: the help sheet again, still paused.
    press(m, "МУЗЫКА");
    ASSERT_EQ(m.modal_kind, "credits");
    EXPECT_EQ(A::sheet_title(m)->text(), "МУЗЫКА");
    EXPECT_TRUE(
        A::sheet_subtitle(m)->text().starts_with("Vuzavov Adaraviri\nHelvaro · CC-BY-3.0\n\n"));
    press(m, "НАЗАД К ПОДСКАЗКАМ");
    ASSERT_EQ(m.modal_kind, "help");
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);

    press(m, "ПОНЯТНО");
    EXPECT_TRUE(m.modal_kind.empty());
    EXPECT_FALSE(A::modal_layer(m)->is_visible());
    ASSERT_TRUE(m.resume_pending);
    // The deadline is a time on the music's clock, so it is compared with transport_time. It must
    // lie ahead, by one beat of 0.631578 s at most.
    const double deadline = m.resume_deadline;
    EXPECT_GT(deadline, m.music.transport_time());
    EXPECT_LE(deadline - m.music.transport_time(), 0.631578 + 1e-6) << "the next beat";
    // Reaching the deadline exactly makes the resume zero seconds late, so no catch-up step runs
    // and the battle's rhythm time equals the deadline.
    rig.frame_to_transport(deadline);
    EXPECT_FALSE(m.paused);
    EXPECT_NEAR(m.sim.rhythm_time(), deadline, 1e-6);
}

TEST(MainSheets, HelpWaitsForAnotherSheetOrAConfirmingDraft) {
    RunningRig rig;
    Main& m = rig.m();
    A::show_slot_menu(m, 0);
    A::show_auto_help(m);
    EXPECT_EQ(m.modal_kind, "slot");
    // Closes the slot sheet, so that draft_confirming alone holds the help back in the second
    // half.
    A::toggle_pause(m);
    m.draft_confirming = true;
    A::show_auto_help(m);
    EXPECT_TRUE(m.modal_kind.empty());
}

// ---- Switches ----------------------------------------------------------------------------------

TEST(MainSheets, TheSwitchesChangeTheSettingsAndTheRunRecord) {
    struct Case {
        const char* caption;
        const char* rewritten;
        const char* key;
        // The value in the run record after the first press. Turning the sound off stores muted as
        // true, while turning vibration off stores haptics_enabled as false.
        bool stored;
    };
    const Case cases[] = {
        {"ЗВУК: ВКЛ", "ЗВУК: ВЫКЛ", "muted", true},
        {"ВИБРАЦИЯ: ВКЛ", "ВИБРАЦИЯ: ВЫКЛ", "haptics_enabled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        RunningRig rig;
        Main& m = rig.m();
        A::toggle_pause(m);
        const bool before = A::run_record(m).get(Key(c.key)).as_bool();
        // Shows that the press has something to change; a record that already held the value would
        // let the later check pass for nothing.
        EXPECT_NE(before, c.stored);
        press(m, c.caption);
        EXPECT_NE(button(m, c.rewritten), nullptr);
        EXPECT_EQ(A::run_record(m).get(Key(c.key)).as_bool(), c.stored);
        // The switch is now found under its new caption, and a second press must restore the first
        // value.
        press(m, c.rewritten);
        EXPECT_NE(button(m, c.caption), nullptr);
        EXPECT_EQ(A::run_record(m).get(Key(c.key)).as_bool(), before);
        EXPECT_EQ(m.modal_kind, "pause") << "the sheet stays";
    }
    RunningRig rig;
    Main& m = rig.m();
    // Muted before the sheet opens, so the caption has to come from the sound's state and not from
    // a press.
    m.sound.set_muted(true);
    A::toggle_pause(m);
    EXPECT_NE(button(m, "ЗВУК: ВЫКЛ"), nullptr) << "the switch opens as it stands";

    // Vibration plays once it is back on.
    m.haptics.enabled = false;
    // The sheet is still open from the check above: the first call closes it and the second opens
    // it with a caption for the new vibration state.
    A::toggle_pause(m);
    A::toggle_pause(m);
    const size_t buzzes = rig.vibrator.pulses().size();
    press(m, "ВИБРАЦИЯ: ВЫКЛ");
    EXPECT_GT(rig.vibrator.pulses().size(), buzzes);
}

TEST(MainSheets, TheMusicButtonMutesTheMusicAndKeepsTheClock) {
    RunningRig rig;
    Main& m = rig.m();
    // The battle follows the music's clock, so muting must not stop time: a 0.1 s frame still
    // moves the transport by 0.1 s.
    const double transport = m.music.transport_time();
    A::toggle_music(m);
    EXPECT_TRUE(m.music.muted());
    EXPECT_TRUE(A::run_record(m).get(Key("music_muted")).as_bool());
    EXPECT_EQ(m.notice_text(), "Музыка выключена");
    rig.frame(0.1);
    EXPECT_NEAR(m.music.transport_time(), transport + 0.1, 1e-6);
    A::toggle_music(m);
    EXPECT_FALSE(A::run_record(m).get(Key("music_muted")).as_bool());
    EXPECT_EQ(m.notice_text(), "Музыка включена");
}

// ---- Slot sheets ------------------------------------------------------------------------------

TEST(MainSheets, TheSlotSheetsActOnTheirSlot) {
    RunningRig rig;
    Main& m = rig.m();
    // Modules 0 and 4 are owned at levels 3 and 2, which return as "ур. 3" and "ур. 2" in the
    // storage captions. equip_module takes the module first and the slot second, so module 0 lands
    // in slot 1.
    m.sim.module_levels[0] = 3;
    m.sim.module_levels[4] = 2;
    ASSERT_TRUE(m.sim.equip_module(0, 1));

    A::show_slot_menu(m, 1);
    ASSERT_EQ(m.modal_kind, "slot");
    // Slots count from 0 in the code and from 1 in the titles, so slot 1 reads as 2.
    EXPECT_EQ(A::sheet_title(m)->text(), "2 · ПУШКА");
    EXPECT_EQ(captions(m),
              (std::vector<std::string>{"СМЕНИТЬ ОРУЖИЕ", "КОМБО", "СНЯТЬ НА СКЛАД", "ГОТОВО"}));

    press(m, "СНЯТЬ НА СКЛАД");
    // -1 marks an empty slot. The module keeps its level and turns up in the storage list below.
    EXPECT_EQ(m.sim.module_slots[1], -1);
    EXPECT_EQ(m.modal_kind, "slot");
    EXPECT_EQ(A::sheet_title(m)->text(), "2 · СВОБОДНЫЙ СЛОТ");
    EXPECT_NE(button(m, "УСТАНОВИТЬ ОРУЖИЕ"), nullptr);
    // An empty slot has nothing to combine or remove, so both buttons stay on the sheet but are
    // disabled.
    EXPECT_TRUE(button(m, "КОМБО")->is_disabled());
    EXPECT_TRUE(button(m, "СНЯТЬ НА СКЛАД")->is_disabled());

    press(m, "УСТАНОВИТЬ ОРУЖИЕ");
    ASSERT_EQ(m.modal_kind, "slot_inventory");
    EXPECT_EQ(A::sheet_title(m)->text(), "ОРУЖИЕ ДЛЯ СЛОТА 2");
    // The stored weapons come first, here in the order of their module numbers, and the three
    // navigation buttons follow.
    EXPECT_EQ(captions(m),
              (std::vector<std::string>{"ПУШКА · ур. 3\nУСТАНОВИТЬ", "РИКОШЕТ · ур. 2\nУСТАНОВИТЬ",
                                        "← НАЗАД", "ДАЛЬШЕ →", "К СЛОТУ"}));
    press(m, "РИКОШЕТ · ур. 2\nУСТАНОВИТЬ");
    EXPECT_EQ(m.sim.module_slots[1], 4);
    EXPECT_EQ(m.modal_kind, "slot");
    EXPECT_EQ(A::sheet_title(m)->text(), "2 · РИКОШЕТ");
    EXPECT_EQ(A::action_feedback(m)->flights.size(), 1u) << "the weapon flies to the core";

    press(m, "ГОТОВО");
    EXPECT_TRUE(m.modal_kind.empty());
    EXPECT_TRUE(m.resume_pending);
}

TEST(MainSheets, SevenStoredWeaponsFillTwoStoragePages) {
    RunningRig rig;
    Main& m = rig.m();
    for (int k = 0; k < 7; ++k) m.sim.module_levels[static_cast<size_t>(k)] = 1;
    A::show_slot_menu(m, 0);
    press(m, "УСТАНОВИТЬ ОРУЖИЕ");
    struct Page {
        size_t weapons;
        bool back_disabled;
        bool forward_disabled;
        const char* page;
    };
    const Page pages[] = {{6, true, false, "страница 1/2"}, {1, false, true, "страница 2/2"}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.page);
        // A page takes six weapons, so seven give 6 + 3 = 9 buttons on the first page and 1 + 3 =
        // 4 on the second.
        EXPECT_EQ(m.menu_buttons.size(), p.weapons + 3);
        EXPECT_EQ(button(m, "← НАЗАД")->is_disabled(), p.back_disabled);
        EXPECT_EQ(button(m, "ДАЛЬШЕ →")->is_disabled(), p.forward_disabled);
        EXPECT_NE(A::sheet_subtitle(m)->text().find(p.page), std::string::npos);
        // Opens the page that the next pass checks. On the last page the forward button is
        // disabled and press would fail on it.
        if (!p.forward_disabled) press(m, "ДАЛЬШЕ →");
    }
    press(m, "К СЛОТУ");
    EXPECT_EQ(m.modal_kind, "slot");
}

TEST(MainSheets, AComboWaitsForItsPartnerOnTheRing) {
    RunningRig rig;
    Main& m = rig.m();
    // The name, the two modules and the title are read from the catalogue under this one index, so
    // they belong to the same recipe.
    const int r = 0;
    const std::string id(ComboCatalog::IDS[r]);
    const int own = ComboCatalog::PAIRS[r][0];
    const int partner = ComboCatalog::PAIRS[r][1];
    m.sim.research_levels.fill(10);
    m.sim.module_levels[static_cast<size_t>(own)] = 2;
    m.sim.module_levels[static_cast<size_t>(partner)] = 2;
    // One half of the pair is on the ring. The partner is owned but not installed, and that is
    // what the row must ask for.
    ASSERT_TRUE(m.sim.equip_module(own, 0));
    m.sim.unlocked_combos.push_back(id);

    A::show_slot_menu(m, 0);
    press(m, "КОМБО");
    ASSERT_EQ(m.modal_kind, "slot_combos");
    ASSERT_FALSE(m.slot_combo_ids.empty());
    EXPECT_EQ(m.slot_combo_ids.front(), id);
    const std::string title(ComboCatalog::TITLES[r]);
    const std::string partner_name(Main::MODULE_NAMES[static_cast<size_t>(partner)]);
    NeonButton* row = m.menu_buttons.front();
    EXPECT_TRUE(row->is_disabled());
    // The row's wording is read from its first child, a Label, and not from the button's own text.
    EXPECT_EQ(dynamic_cast<Label*>(row->child(0))->text(), title + " · УСТАНОВИ " + partner_name);

    // With the partner installed, the recipe switches on for free.
    ASSERT_TRUE(m.sim.equip_module(partner, 3));
    press(m, "К СЛОТУ");
    press(m, "КОМБО ГОТОВО ✦");
    ASSERT_EQ(m.modal_kind, "slot_combos");
    // Fetched again, because menu_buttons describes the sheet now open and the earlier pointer
    // came from the one that was left.
    row = m.menu_buttons.front();
    EXPECT_EQ(dynamic_cast<Label*>(row->child(0))->text(), title + " · ВКЛЮЧИТЬ");
    ASSERT_FALSE(row->is_disabled());
    row->pressed.emit();
    EXPECT_EQ(m.modal_kind, "slot_combos");
    EXPECT_EQ(dynamic_cast<Label*>(m.menu_buttons.front()->child(0))->text(), title + " · АКТИВНО");
    EXPECT_EQ(m.notice_text(), "Комбо включено");
}

// ---- Credits links ----------------------------------------------------------------------------

TEST(MainSheets, TheCreditsLinksOpenTheirAddresses) {
    RunningRig rig;
    Main& m = rig.m();
    std::vector<std::string> opened;
    bool accept = true;
    // Stands in for the real opener, so the test only records addresses. It captures by reference,
    // so changing accept later changes the answer of the opener already installed.
    A::set_open_url(m, [&](std::string_view url) {
        opened.emplace_back(url);
        return accept;
    });
    A::show_auto_help(m);
    press(m, "МУЗЫКА");
    press(m, "СТРАНИЦА ТРЕКА ↗");
    press(m, "АВТОР ↗");
    press(m, "ЛИЦЕНЗИЯ CC BY 3.0 ↗");
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(Music::SOURCE_URL),
                                                std::string(Music::AUTHOR_URL),
                                                std::string(Music::LICENSE_URL)}));
    EXPECT_EQ(m.modal_kind, "credits") << "the sheet stays";
    // Success brings no notice: the line is either empty or has faded out.
    EXPECT_TRUE(m.notice_text().empty() || m.notice_opacity() == 0.0);

    accept = false;
    press(m, "АВТОР ↗");
    EXPECT_EQ(m.notice_text(), "Не удалось открыть ссылку.");
}

// ---- Layout and screenshots ---------------------------------------------------------------------

TEST(MainSheets, ASheetSitsAtTheBottomAndNeverAboveItsTopMargin) {
    RunningRig rig;
    Main& m = rig.m();
    A::toggle_pause(m);
    Rect2 r = A::sheet(m)->rect();
    // In a window of 540 by 960 the sheet leaves 20 px at each side and 28 px below.
    EXPECT_DOUBLE_EQ(r.x, 20.0);
    EXPECT_DOUBLE_EQ(r.w, 500.0);
    EXPECT_DOUBLE_EQ(r.y + r.h, 960.0 - 28.0);
    const double height = r.h;
    // At 300 px high, keeping the 28 px below would put the top at 272 minus the sheet's height.
    // The top stops at 32 instead and the height is not cut, so a tall sheet runs past the bottom
    // margin.
    m.on_resize({540.0, 300.0});
    r = A::sheet(m)->rect();
    EXPECT_DOUBLE_EQ(r.y, 32.0);
    EXPECT_DOUBLE_EQ(r.h, height);
}

// The images are for looking at: the test checks that each file was written, not what it shows.
TEST(MainSheetsScreenshot, ThePauseAndSlotSheets) {
    const std::filesystem::path dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::function<void(Main&)> open;
    };
    const Case cases[] = {
        {"sheet_pause", [](Main& m) { A::toggle_pause(m); }},
        {"sheet_help", [](Main& m) { A::show_auto_help(m); }},
        {"sheet_slot_inventory",
         [](Main& m) {
             A::show_slot_menu(m, 0);
             press(m, "СМЕНИТЬ ОРУЖИЕ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain rig, because the driver and the window size are set up before the battle runs.
        MainRig rig;
        Main& m = *rig.main;
        HeadlessDriver driver(m, 540, 960);
        ASSERT_TRUE(driver.ok());
        m.on_resize({540.0, 960.0});
        for (int k : {0, 3, 6, 7, 9}) m.sim.module_levels[static_cast<size_t>(k)] = 2;
        // Slot 0 must hold a weapon, or its sheet would offer "УСТАНОВИТЬ ОРУЖИЕ" and the
        // inventory case would not find its button.
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        rig.run_to_resume();
        // Two seconds of battle before the sheet opens over it.
        for (int i = 0; i < 60; ++i) rig.frame(1.0 / 30.0);
        c.open(m);
        // Past the fade-in.
        for (int i = 0; i < 8; ++i) driver.step(1.0 / 30.0);
        const std::string path = (dir / (std::string(c.name) + ".png")).string();
        ASSERT_TRUE(driver.save_png(path));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

}  // namespace
}  // namespace zivolo
