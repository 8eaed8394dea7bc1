/*
 * Puts a battle screen from MainRig into a chosen window size or battle state and checks the
 * rectangles, texts and colours that come out. The layout tests call on_resize and then read
 * control rectangles and hit tests, while the HUD tests write simulation fields directly and call
 * update_hud before they read the controls. Tables of cases drive most tests. Where one rig serves
 * a whole table, state carries over between rows, so each row sets every field it varies. The last
 * test plays a battle at three sizes, saves a picture of each and measures the texts against their
 * controls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/kit/ability_icon.hpp"
#include "view/kit/neon_button.hpp"

namespace zivolo {
namespace {

using A = MainTestAccess;

// Compares each field separately, so a failure shows which of the four is off. The tolerance is
// needed because expected values such as 277.0 / 6 have no exact binary form. A failure is
// reported at these lines, so callers in a loop need SCOPED_TRACE to show which case it came from.
void expect_rect(const Rect2& got, const Rect2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
    EXPECT_NEAR(got.w, want.w, 1e-6);
    EXPECT_NEAR(got.h, want.h, 1e-6);
}

// ---- Layout from the window -----------------------------------------------------------

TEST(MainLayout, ArenaAndSlotPanelsFollowTheWindow) {
    // The expected numbers are written out by hand so that they do not repeat the code under test.
    // For a width of 320 a slot is (320 - 83) / 6 = 39.5 wide and the last one starts at 24 + 5 *
    // 46.5 = 256.5. At a height of 600 the arena is 240 high and ends at 442, past the slot top at
    // 418, so this table pins positions and does not promise that the rows stay apart.
    struct Case {
        const char* name;
        Vec2 window;
        Rect2 arena;
        Rect2 first_slot;
        Rect2 last_slot;
    };
    // Slots are (w - 83) / 6 wide, 7 apart, 24 from each side, 182 above the bottom.
    const Case cases[] = {
        {"320x600", {320, 600}, {20, 202, 280, 240}, {24, 418, 39.5, 76}, {256.5, 418, 39.5, 76}},
        {"320x700", {320, 700}, {20, 202, 280, 307}, {24, 518, 39.5, 76}, {256.5, 518, 39.5, 76}},
        {"360x600",
         {360, 600},
         {20, 202, 320, 240},
         {24, 418, 277.0 / 6, 76},
         {24 + 5 * (277.0 / 6 + 7), 418, 277.0 / 6, 76}},
        {"360x700",
         {360, 700},
         {20, 202, 320, 307},
         {24, 518, 277.0 / 6, 76},
         {24 + 5 * (277.0 / 6 + 7), 518, 277.0 / 6, 76}},
        {"540x600",
         {540, 600},
         {20, 202, 500, 240},
         {24, 418, 457.0 / 6, 76},
         {24 + 5 * (457.0 / 6 + 7), 418, 457.0 / 6, 76}},
        {"540x700",
         {540, 700},
         {20, 202, 500, 307},
         {24, 518, 457.0 / 6, 76},
         {24 + 5 * (457.0 / 6 + 7), 518, 457.0 / 6, 76}},
        {"1080x600",
         {1080, 600},
         {20, 202, 1040, 240},
         {24, 418, 997.0 / 6, 76},
         {24 + 5 * (997.0 / 6 + 7), 418, 997.0 / 6, 76}},
        {"1080x700",
         {1080, 700},
         {20, 202, 1040, 307},
         {24, 518, 997.0 / 6, 76},
         {24 + 5 * (997.0 / 6 + 7), 518, 997.0 / 6, 76}},
    };
    // One rig goes through all the sizes, so a rectangle left over from the previous size would
    // fail the next row.
    MainRig rig;
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.on_resize(c.window);
        expect_rect(m.sim.arena, c.arena);
        expect_rect(A::slot_rect(m, 0), c.first_slot);
        expect_rect(A::slot_rect(m, 5), c.last_slot);
        // The panels drawn are the panels hit.
        expect_rect(A::slot_panel(m, 0).frame->rect(), c.first_slot);
        expect_rect(A::slot_panel(m, 5).frame->rect(), c.last_slot);
        // Checks the table against itself: the right margin must equal the left one, as in 256.5 +
        // 39.5 = 296 = 320 - 24.
        EXPECT_NEAR(c.last_slot.x + c.last_slot.w, c.window.x - 24.0, 1e-6);

        // Half of the 76 slot height, so the three probes along this line can only miss sideways.
        const double mid_y = c.first_slot.y + 38.0;
        EXPECT_EQ(A::slot_at_point(m, {c.first_slot.x + 1.0, mid_y}), 0);
        EXPECT_EQ(A::slot_at_point(m, {c.last_slot.x + c.last_slot.w - 1.0, mid_y}), 5);
        // 3.5 is the middle of the 7 wide gap. A point there must give -1 and not the nearer slot.
        EXPECT_EQ(A::slot_at_point(m, {c.first_slot.x + c.first_slot.w + 3.5, mid_y}), -1)
            << "the gap between two panels";
        EXPECT_EQ(A::slot_at_point(m, {c.first_slot.x + 1.0, c.first_slot.y - 1.0}), -1);
        // The panel is 76 high, so 77 is one unit past its lower edge, matching the probe one unit
        // above the top.
        EXPECT_EQ(A::slot_at_point(m, {c.first_slot.x + 1.0, c.first_slot.y + 77.0}), -1);
    }
}

TEST(MainLayout, TheBottomRowStaysInsideTheWindowAndApart) {
    struct Case {
        const char* name;
        Vec2 window;
    };
    const Case cases[] = {{"320x600", {320, 600}},
                          {"360x640", {360, 640}},
                          {"540x960", {540, 960}},
                          {"1080x1920", {1080, 1920}}};
    MainRig rig;
    // The reference stays valid through the loop because the rig that holds the Main outlives it.
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.on_resize(c.window);
        const Rect2 pulse = A::pulse_button(m)->rect();
        const Rect2 readout = A::rhythm_readout(m)->rect();
        const Rect2 auto_button = A::auto_button(m)->rect();
        // Slot 0 stands for the whole row here, since only its vertical extent is used and the
        // slots share it.
        const Rect2 slots = A::slot_rect(m, 0);
        EXPECT_GE(pulse.y, slots.y + slots.h) << "below the slot row";
        EXPECT_LE(pulse.y + pulse.h, c.window.y);
        // The slot row ends 24 from the right edge; this bound lets the button reach one unit
        // further.
        EXPECT_LE(pulse.x + pulse.w, c.window.x - 23.0);
        // Together with the next check this fixes the order from left to right: auto button,
        // readout, pulse button. Touching edges are allowed, overlap is not.
        EXPECT_LE(auto_button.x + auto_button.w, readout.x);
        EXPECT_LE(readout.x + readout.w, pulse.x);
        // The order checks alone would also accept a readout squeezed to nothing, so it needs a
        // minimum width of its own.
        EXPECT_GT(readout.w, 40.0);
    }
}

TEST(MainLayout, TheSmallestWindowKeepsEveryRowApart) {
    struct Case {
        const char* name;
        Vec2 window;
        bool apart;
    };
    // Taken from Main and not copied, so a change to the limit is tested at once. The limit has to
    // satisfy the checks below in each direction separately, which is why each of its sides is
    // also paired with a roomier one.
    const Vec2 least = Main::MIN_WINDOW_SIZE;
    const Case cases[] = {
        {"the smallest window", least, true},
        {"the smallest width, tall", {least.x, 960}, true},
        {"the smallest height, wide", {540, least.y}, true},
        // Shorter than the window can be made: the arena reaches the slot row.
        {"540x400", {540, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so an arena left by an earlier size cannot pass for the one
        // expected here.
        MainRig rig;
        Main& m = *rig.main;
        m.on_resize(c.window);
        const Rect2 arena = m.sim.arena;
        const Rect2 slots = A::slot_rect(m, 0);
        const Rect2 combo = A::combo_line(m)->rect();
        const Rect2 pulse = A::pulse_button(m)->rect();
        const Rect2 status = A::status(m)->rect();
        // Both gaps must hold: status above the arena and the arena above the slots. In the
        // 540x400 window the slots start at 400 - 182 = 218, which leaves only 16 units below an
        // arena top of 202.
        const bool arena_clear = arena.y + arena.h <= slots.y && status.y + status.h <= arena.y;
        EXPECT_EQ(arena_clear, c.apart);
        // The remaining checks describe rows that fit, so the case that is expected to overlap
        // stops here.
        if (!c.apart) continue;
        EXPECT_DOUBLE_EQ(arena.w, c.window.x - 40.0) << "the arena took this window";
        EXPECT_LE(slots.y + slots.h, combo.y);
        EXPECT_LE(combo.y + combo.h, pulse.y);
        EXPECT_LE(pulse.y + pulse.h, c.window.y);
        // With (w - 83) / 6 this needs a window at least 323 wide; a width of 320 would give 39.5
        // and fail. Lowering the minimum width can therefore break this line first.
        EXPECT_GE(slots.w, 40.0) << "a weapon's name still has room";
    }
}

TEST(MainLayout, AResizeThatMovesTheCentreEndsTheGestures) {
    struct Case {
        const char* name;
        Vec2 window;
        bool ends;
    };
    // The first row relies on the rig starting out at 540x960. If that starting size changes, the
    // row no longer describes an unchanged window.
    const Case cases[] = {
        {"same size keeps them", {540, 960}, false},
        {"wider moves the centre sideways", {600, 960}, true},
        {"taller moves the centre", {540, 1000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        // A drag and a slot press are set together by hand, so one resize shows that both are kept
        // or both are dropped. A slot_press_index of -1 means no slot is held.
        m.dragging = true;
        m.slot_press_index = 2;
        m.on_resize(c.window);
        EXPECT_EQ(m.dragging, !c.ends);
        EXPECT_EQ(m.slot_press_index, c.ends ? -1 : 2);
    }
}

// ---- Refresh ---------------------------------------------------------------------------------

TEST(MainHud, CoreHealthTurnsRedBelowThirtyPercent) {
    struct Case {
        const char* name;
        double health;
        double max_health;
        const char* text;
        bool tinted;
    };
    // The limit is strict: exactly 30 percent stays cyan. 299 of 1000 is 29.9 percent and prints
    // as 29, so the text is cut and not rounded. With health and maximum both zero the text reads
    // 0% but stays cyan, so the colour cannot be derived from the printed percentage alone.
    const Case cases[] = {
        {"full", 100, 100, "ЯДРО 100%", false},
        {"30 percent", 30, 100, "ЯДРО 30%", false},
        {"29 percent", 29, 100, "ЯДРО 29%", true},
        {"a fraction is cut off", 299, 1000, "ЯДРО 29%", true},
        {"no maximum divides by one", 0, 0, "ЯДРО 0%", false},
    };
    // The rig is shared, so the last row, which follows a red one, also proves that the colour
    // goes back to cyan.
    MainRig rig;
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.sim.health = c.health;
        m.sim.max_health = c.max_health;
        A::update_hud(m);
        EXPECT_EQ(A::core_health(m)->text(), c.text);
        // The text itself turns red; a tint over the cyan would read grey.
        const Color shown = A::core_health(m)->color();
        const Color expected = Color::from_hex(c.tinted ? Main::LOW_HEALTH_TINT : Main::CYAN);
        EXPECT_EQ(shown, expected);
        // White is the neutral tint. Any other value would be multiplied into the text colour
        // checked above.
        EXPECT_EQ(A::core_health(m)->modulate(), (Color{1, 1, 1, 1}));
        if (c.tinted) {
            EXPECT_GT(shown.r, 2.0f * shown.g) << "reads as red";
        }
    }
}

TEST(MainHud, StatusAndControlsTellTheBattle) {
    MainRig rig;
    Main& m = *rig.main;
    // The mode, the auto switch and the music are left as the rig starts them, so the first half
    // also pins those defaults: wave mode, auto off and sound on.
    m.sim.wave = 4;
    m.sim.wave_kills = 12;
    m.sim.wave_total = 150;
    A::update_hud(m);
    EXPECT_EQ(A::status(m)->text(), "ВОЛНА 4 · 12/150");
    EXPECT_EQ(A::auto_button(m)->text(), "АВТО: ВЫКЛ");
    EXPECT_EQ(A::music_button(m)->text(), "♫");
    // The target count is read from the simulation, so this pins the wording and not a particular
    // number of targets.
    EXPECT_EQ(A::combo_line(m)->text(),
              "ЦЕЛЕЙ " + std::to_string(m.sim.core_target_count()) + " · КОМБО 0");

    // The kill counters are not touched again, so only the first part of the status may change.
    // The stage is padded to two digits, 3 becoming 03.
    m.sim.mode = BattleMode::campaign;
    m.sim.campaign_stage = 3;
    m.auto_build = true;
    m.music.set_muted(true);
    A::update_hud(m);
    EXPECT_EQ(A::status(m)->text(), "ЭТАП 03 · 12/150");
    EXPECT_EQ(A::auto_button(m)->text(), "АВТО: ВКЛ");
    EXPECT_EQ(A::music_button(m)->text(), "♪×");
}

TEST(MainHud, TheEnergyButtonWorksOnlyWithEnergyInARunningBattle) {
    struct Case {
        const char* name;
        double energy;
        bool paused;
        bool over;
        bool enabled;
    };
    // Each row after the first spoils exactly one condition of the working row, so a failure names
    // the condition that was ignored.
    const Case cases[] = {
        {"energy in a running battle", 5, false, false, true},
        {"no energy", 0, false, false, false},
        {"paused", 5, true, false, false},
        {"lost", 5, false, true, false},
    };
    MainRig rig;
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.sim.pulse_energy = c.energy;
        m.paused = c.paused;
        m.sim.game_over = c.over;
        A::update_hud(m);
        EXPECT_EQ(!A::pulse_button(m)->is_disabled(), c.enabled);
        // The stored amount must reach the button even while it is disabled, as in the paused and
        // lost rows.
        EXPECT_DOUBLE_EQ(A::pulse_button(m)->stored_energy, c.energy);
    }
}

TEST(MainHud, SlotPanelsShowTheirWeaponsAndArrivalsShowEmpty) {
    MainRig rig;
    Main& m = *rig.main;
    m.sim.module_levels[0] = 2;  // cannon
    m.sim.module_levels[4] = 1;  // ricochet
    // The first argument is the module and the second the slot, so module 4 goes to slot 3. ASSERT
    // stops the test if the module is refused, as every later check depends on it.
    ASSERT_TRUE(m.sim.equip_module(0, 0));
    ASSERT_TRUE(m.sim.equip_module(4, 3));
    // Slot 3 is already filled in the simulation, but while it is listed here its panel has to
    // look empty.
    m.pending_arrival_slots = {3};
    A::update_hud(m);

    struct Case {
        int slot;
        const char* name;
        const char* level;
        int icon;
    };
    // An icon kind of -1 marks an empty panel. Slot 1 is really empty and slot 3 only awaits its
    // weapon, and the two must look the same.
    const Case cases[] = {
        {0, "ПУШКА", "УР. 2", 0},
        {1, "ПУСТО", "—", -1},
        {3, "ПУСТО", "—", -1},  // the ricochet is still flying in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const auto& p = A::slot_panel(m, c.slot);
        EXPECT_EQ(p.name->text(), c.name);
        EXPECT_EQ(p.level->text(), c.level);
        EXPECT_EQ(p.icon->kind, c.icon);
        EXPECT_FALSE(p.badge->is_visible());
    }
    // The key starts with the module shown, or -1 for none, followed by the ready combo flag. An
    // awaited weapon must not show in the key either, hence -1 for slot 3.
    EXPECT_EQ(A::slot_panel(m, 0).style_key, "0:false:false:false");
    EXPECT_EQ(A::slot_panel(m, 3).style_key, "-1:false:false:false");

    // Clearing the list is the only change made, so the name and level that now appear were held
    // back by it alone.
    m.pending_arrival_slots.clear();
    A::update_hud(m);
    EXPECT_EQ(A::slot_panel(m, 3).name->text(), "РИКОШЕТ");
    EXPECT_EQ(A::slot_panel(m, 3).level->text(), "УР. 1");
}

TEST(MainHud, AReadyComboLightsBothPartnerSlots) {
    MainRig rig;
    Main& m = *rig.main;
    m.sim.research_levels.fill(100);
    m.sim.module_levels[0] = 1;  // cannon
    m.sim.module_levels[1] = 1;  // prism: the cannon's partner in "prism_shards"
    ASSERT_TRUE(m.sim.equip_module(0, 0));
    // Module 1 goes to slot 4 on purpose: slot 1 stays empty, so code that mixes up module and
    // slot numbers lights the wrong panel.
    ASSERT_TRUE(m.sim.equip_module(1, 4));
    m.sim.unlocked_combos = {"prism_shards"};
    A::update_hud(m);

    struct Case {
        int slot;
        bool ready;
    };
    // -1 and 6 lie just outside the six slots and must answer false instead of being used as an
    // index.
    const Case cases[] = {{0, true}, {4, true}, {1, false}, {-1, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(A::slot_has_ready_combo(m, c.slot), c.ready);
        // Panels exist for slots 0 to 5 only, so the badge is looked up just for those.
        if (c.slot >= 0 && c.slot < 6) {
            EXPECT_EQ(A::slot_panel(m, c.slot).badge->is_visible(), c.ready);
        }
    }
    EXPECT_EQ(A::slot_panel(m, 0).style_key, "0:true:false:false");
    // Two slots are lit but they share one combo, so the count is 1. The ready message takes the
    // place of the target and combo counters.
    EXPECT_EQ(A::combo_line(m)->text(), "КОМБО ГОТОВО: 1");
}

// ---- Screenshots ------------------------------------------------------------------------------

TEST(MainScreenshot, TheBattleScreenAtThreeSizes) {
    struct Case {
        int w;
        int h;
    };
    const Case cases[] = {{360, 640}, {540, 960}, {1080, 1920}};
    const std::filesystem::path dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "screenshots";
    // Does nothing when the directory is already there, so repeated runs work; a real failure
    // throws and fails the test.
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        const std::string name = "battle_" + std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(name);
        MainRig rig;
        Main& m = *rig.main;
        HeadlessDriver driver(m, c.w, c.h);
        ASSERT_TRUE(driver.ok());
        // The casts are required, because brace initialisation rejects the narrowing from an int
        // variable to a floating point member.
        m.on_resize({static_cast<double>(c.w), static_cast<double>(c.h)});
        // A battle under way: weapons in the ring, enemies closing in, energy stored.
        // The two longest short names among them.
        m.sim.module_levels[0] = 3;
        m.sim.module_levels[4] = 1;
        m.sim.module_levels[6] = 2;
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        ASSERT_TRUE(m.sim.equip_module(4, 1));
        ASSERT_TRUE(m.sim.equip_module(6, 4));
        rig.run_to_resume();
        // 240 frames of 1/30 second make 8 seconds of battle.
        for (int i = 0; i < 240; ++i) rig.frame(1.0 / 30.0);
        m.sim.trigger_rhythm_pulse(m.music.transport_time());
        m.notify("Удерживай оружие, чтобы переставить его.");
        // Brings the controls up to date after the pulse and the notice, before the zero-length
        // step that precedes the saved picture.
        A::update_hud(m);
        driver.step(0.0);
        const std::string path = (dir / (name + ".png")).string();
        ASSERT_TRUE(driver.save_png(path));
        EXPECT_TRUE(std::filesystem::exists(path));

        // Measured with the fonts just drawn: the names and levels fit their panels.
        const ControlTree& tree = A::tree(m);
        // All six panels are measured, including slots that were given no weapon, since the text
        // for an empty slot has to fit as well.
        for (int slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE(slot);
            const auto& panel = A::slot_panel(m, slot);
            for (const Label* text : {panel.name, panel.level}) {
                EXPECT_LE(tree.text_width(text->text(), text->font_size()), text->size().x)
                    << text->text();
            }
        }
        const auto& auto_button = *A::auto_button(m);
        // Measures the longer of the two captions whatever the button shows now, so switching to
        // it cannot overflow the button at this font size.
        EXPECT_LE(tree.text_width("АВТО: ВЫКЛ", auto_button.fitted_font_size()),
                  auto_button.size().x);
    }
}

}  // namespace
}  // namespace zivolo
