// Pictures of the interface kit written into the build tree for a person to
// look at: the neon buttons in every state, capsules, glyphs and a reward
// track, and the energy button and rhythm readout at several energies, at the
// two common phone widths. Each test also checks that the captions fit.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/hud/rhythm_readout.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/support/kit_tree_app.hpp"
#include "view/kit/ui_reward_track.hpp"
#include "view/kit/ui_symbol.hpp"

namespace zivolo {
namespace {

// Builds galleries of controls in a KitTreeApp tree, sets each control to a chosen state, steps
// the headless driver and saves the frame as a PNG. The positions are worked out from the screen
// width while a running y moves down the page, and an assertion stops the test if the gallery runs
// past the bottom. After the picture the same controls are asked for their text and font sizes,
// which are measured against the room they have. The glyph sheet needs no tree and draws straight
// onto an offscreen canvas.
struct Screen {
    int width;
    int height;
};
const Screen SCREENS[] = {{360, 640}, {540, 960}};

// Used both for file names and for test names, so it keeps to letters, digits and underscores,
// which is what GoogleTest accepts in a test name.
std::string name_of(const char* what, const Screen& s) {
    return std::string(what) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height);
}

double scale_of(const Screen& s) {
    // 360 px gives 0.667, just above the lower limit, and 540 px gives 1.
    return std::clamp(s.width / 540.0, 0.66, 1.4);
}

// The backdrop of the full-screen screens under everything.
void add_backdrop(ControlTree& tree) {
    Control* back = tree.root().make_child<Control>();
    back->set_fill_parent(true);
    // The backdrop covers the whole root, so without this it could take the hover and the presses
    // meant for the controls.
    back->set_mouse_filter(MouseFilter::ignore);
    back->draw_handler = [](Canvas& canvas, const Control& c) {
        SharedUI::background(canvas, c.size(), 3.0);
    };
}

Label* add_note(ControlTree& tree, const std::string& text, const Rect2& under) {
    Label* note = tree.root().add_child(SharedUI::label(text, 10.0f, SharedUI::QUIET));
    note->set_h_align(Align::center);
    // The note takes the 15 px below the given rectangle, so a row has to leave at least that much
    // under its controls.
    note->set_rect({under.x, under.y + under.h + 1, under.w, 14});
    return note;
}

class KitScreenshotTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        // The canvas comes before any control is added, so that texts are measured with its fonts.
        // The backdrop is the first child and is drawn beneath the later ones.
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        add_backdrop(app.tree);
    }
    bool save(const char* what) {
        // The screen size in the name keeps the two runs from writing over each other's picture.
        return driver.save_png(std::string(ZIVOLO_BINARY_DIR) + "/" + name_of(what, GetParam()) +
                               ".png");
    }

    testing::KitTreeApp app;
    // Built from app, so it has to be declared after it.
    HeadlessDriver driver{app, GetParam().width, GetParam().height};
};

TEST_P(KitScreenshotTest, ButtonsInEveryState) {
    const Screen screen = GetParam();
    const double s = scale_of(screen);
    const double margin = 16.0;
    const double gap = 12.0;
    const double w = screen.width;
    const double col = (w - 2 * margin - gap) / 2;
    // At 360 px the scale would give 34.7, so the floor of 40 holds and a row is 64 px; at 540 px
    // they are 52 and 76.
    const double plate_h = std::max(40.0, 52.0 * s);
    const double row = plate_h + 24.0;

    Panel* title = app.tree.root().add_child(SharedUI::panel(SharedUI::CYAN, 10.0f));
    title->set_rect({margin, 12, w - 2 * margin, 44});
    Label* heading = title->add_child(SharedUI::label("КНОПКИ", 18.0f));
    heading->set_h_align(Align::center);
    heading->set_v_align(Align::center);

    struct Plate {
        const char* text;
        const char* note;
        Color tint;
        bool primary;
        bool selected;
        bool disabled;
        bool affordable;
    };
    // The order matters: entries 1 and 2 are the ones hovered and held down further on, as their
    // notes say. A new plate belongs after them.
    const Plate plates[] = {
        {"КУПИТЬ", "обычная", SharedUI::CYAN, false, false, false, false},
        {"В БОЙ  ›", "наведение", SharedUI::CYAN, false, false, false, false},
        {"ГОТОВО", "нажата", SharedUI::CYAN, false, false, false, false},
        {"СБРОСИТЬ ВСЁ", "отключена", SharedUI::CYAN, false, false, true, true},
        {"МАСТЕРСКАЯ", "выбрана", SharedUI::VIOLET, false, true, false, false},
        {"В БОЙ  ›", "главная", SharedUI::PINK, true, false, false, false},
        {"ДАЛЬШЕ →", "главная, отключена", SharedUI::PINK, true, false, true, false},
        {"УЛУЧШИТЬ", "по карману", SharedUI::GOLD, false, false, false, true},
        {"‹ НАЗАД", "назад", SharedUI::CYAN, false, false, false, false},
        {"ЗВУК: ВКЛ", "звук", SharedUI::CYAN, false, false, false, false},
    };
    // Borrowed pointers, the tree owns the buttons. The font checks at the end run over this list,
    // and the two buttons with line breaks stay out of it.
    std::vector<NeonButton*> buttons;
    double y = 68;
    for (size_t i = 0; i < std::size(plates); ++i) {
        const Plate& p = plates[i];
        // Two columns filled row by row: i % 2 picks the column and the whole-number i / 2 the
        // row.
        const Rect2 r{margin + (i % 2) * (col + gap), y + (i / 2) * row, col, plate_h};
        NeonButton* b = app.tree.root().add_child(SharedUI::button(p.text, p.tint, p.primary));
        b->selected = p.selected;
        b->affordable = p.affordable;
        b->set_disabled(p.disabled);
        b->set_rect(r);
        add_note(app.tree, p.note, r);
        buttons.push_back(b);
    }
    // The division is done in whole numbers before the multiplication and rounds up, so an odd
    // last plate still gets its full row: 11 / 2 = 5 rows for ten plates.
    y += (std::size(plates) + 1) / 2 * row;

    // A long caption on a small plate is drawn at the floor size.
    const Rect2 long_rect{margin, y, 130, 40};
    NeonButton* long_caption =
        app.tree.root().add_child(SharedUI::button("ПОЛУЧИТЬ НАГРАДУ\nЗА ЭТАП СЕКТОРА"));
    long_caption->set_rect(long_rect);
    add_note(app.tree, "длинная подпись", long_rect);
    const Rect2 two_rect{margin + col + gap, y, col, plate_h};
    NeonButton* two_lines =
        app.tree.root().add_child(SharedUI::button("ПОНЯТНО\nправила боя", SharedUI::CYAN));
    two_lines->set_rect(two_rect);
    add_note(app.tree, "две строки", two_rect);
    y += row;

    // Capsules: plain, selected and rare, with a screen's text laid over them.
    const double cap_w = (w - 2 * margin - 2 * gap) / 3;
    // One state each, in the order of the loop: the first capsule is affordable, the second
    // selected, the third rare and gold.
    const char* capsule_notes[] = {"капсула", "выбрана", "редкая"};
    for (int i = 0; i < 3; ++i) {
        const Rect2 r{margin + i * (cap_w + gap), y, cap_w, plate_h};
        auto capsule = std::make_unique<NeonButton>();
        capsule->capsule = true;
        capsule->tint = i == 2 ? SharedUI::GOLD : SharedUI::CYAN;
        capsule->selected = i == 1;
        capsule->rare = i == 2;
        capsule->affordable = i == 0;
        // The move hands the capsule to the tree, so from here on it is reached through the
        // returned pointer.
        NeonButton* c = app.tree.root().add_child(std::move(capsule));
        c->set_rect(r);
        Label* text = c->add_child(SharedUI::label("ЭТАП " + std::to_string(i + 1), 13.0f));
        text->set_h_align(Align::center);
        text->set_v_align(Align::center);
        // The label has to cover the whole capsule for its alignment to put the text in the
        // middle.
        text->set_fill_parent(true);
        add_note(app.tree, capsule_notes[i], r);
    }
    y += row;

    // Every glyph, in the currency colours first.
    const double extent = std::min(28.0, (w - 2 * margin) / 13.0);
    // The extent is at most a thirteenth of the inner width, so up to 13 glyphs stay inside the
    // margins: at 360 px, 13 * 25.2 = 328. The first three ids are the ones with a currency
    // colour.
    for (size_t i = 0; i < UISymbol::GLYPHS.size(); ++i) {
        const std::string id(UISymbol::GLYPHS[i]);
        const Color tint = i < 3 ? UISymbol::currency_color(id) : SharedUI::CYAN;
        UISymbol* g = app.tree.root().add_child(SharedUI::symbol(id, tint, extent));
        g->set_rect({margin + i * extent, y, extent, extent});
    }
    y += extent + 16;

    // A reward track: two tiers claimed, two still waiting.
    const double track_h = 64;
    RewardTrack* track = app.tree.root().make_child<RewardTrack>();
    track->set_rect({margin, y + 6, w - 2 * margin, track_h});
    track->set_separation(0);
    const char* tiers[] = {"check", "check", "chest", "lock"};
    for (int i = 0; i < 4; ++i) {
        Control* column = track->make_child<Control>();
        // The columns share the track's width evenly, so their size is known after the layout and
        // not here.
        column->set_h_size_flags(SIZE_EXPAND_FILL);
        column->set_meta("claimed", Value(i < 2));
        UISymbol* g = column->add_child(
            SharedUI::symbol(tiers[i], i < 2 ? Color::from_hex(0x75dfac) : SharedUI::GOLD, 26.0));
        // The x here and the width of the amount below are placeholders, replaced once the columns
        // have their size.
        g->set_rect({0, 5, 26, 26});
        Label* amount = column->add_child(
            SharedUI::label(SharedUI::number(12500 * (i + 1)), 12.0f, SharedUI::GOLD));
        amount->set_h_align(Align::center);
        amount->set_rect({0, 44, 10, 16});
        column->draw_handler = nullptr;
    }
    // Has to run before the loop below, which reads the width of each column to centre the symbol
    // (13 is half of its 26 px) and to stretch the amount.
    app.tree.layout();
    for (size_t i = 0; i < track->child_count(); ++i) {
        Control* column = track->child(i);
        column->child(0)->set_position({column->size().x / 2 - 13, 5});
        column->child(1)->set_size({column->size().x, 16});
    }

    // Hover one plate with the mouse, hold another down with a finger.
    const Rect2 hover = buttons[1]->global_rect();
    // Mouse and finger are separate pointers, so one picture can show a hovered and a pressed
    // plate together.
    const Rect2 held = buttons[2]->global_rect();
    driver.mouse_move({hover.x + hover.w / 2, hover.y + hover.h / 2});
    driver.touch_press(4, {held.x + held.w / 2, held.y + held.h / 2});
    driver.step(0.1);  // past the press-in
    ASSERT_TRUE(buttons[1]->is_hovered());
    ASSERT_TRUE(buttons[2]->is_pressed_down());
    // At 360 px, y is about 557 here, and 64 more gives 621 of the 640 px. An extra row would not
    // fit on the small screen.
    ASSERT_LT(y + track_h, screen.height) << "the gallery fits the screen";
    // Saved while the finger is still down; after the release the pressed plate would look like
    // the others.
    EXPECT_TRUE(save("kit_buttons"));

    for (NeonButton* b : buttons) {
        const float size = b->fitted_font_size();
        EXPECT_GE(size, 13.0f) << b->text() << " reads at a comfortable size";
        // The caption has 12 px of padding on each side, and a plate with a glyph gives up another
        // 28 px.
        const double room = b->size().x - 24.0 - (b->glyph.empty() ? 0.0 : 28.0);
        EXPECT_LE(app.tree.text_width(b->text(), size), room) << b->text();
    }
    // Shows that shrinking stops at the floor, even for a caption this long on a 130 px plate.
    EXPECT_EQ(long_caption->fitted_font_size(), NeonButton::MIN_FONT_SIZE);
    // Ends the touch before the fixture is taken down, so no press is left open.
    driver.touch_release(4, {held.x + held.w / 2, held.y + held.h / 2});
    driver.pump();
}

TEST_P(KitScreenshotTest, EnergyButtonAndReadout) {
    const Screen screen = GetParam();
    const double w = screen.width;
    const double size = 92.0;
    const int per_row = w >= 500 ? 4 : 3;
    // Equal gaps between the buttons and at both edges: (540 - 4 * 92) / 5 = 34.4 px, or (360 - 3
    // * 92) / 4 = 21 px.
    const double gap = (w - per_row * size) / (per_row + 1);
    const double pulse_row = size + 30;

    struct Pulse {
        const char* note;
        double energy;
        double phase;
        // The event is applied before the single frame of wait seconds, so wait is the age of the
        // flare in the picture.
        enum { none, release, gain } event;
        double wait;  // seconds of frames after the event
    };
    const Pulse pulses[] = {
        {"пусто", 0, 0.3, Pulse::none, 0},
        {"3, на доле", 3, 0.0, Pulse::none, 0},
        {"40", 40, 0.4, Pulse::none, 0},
        {"400", 400, 0.1, Pulse::none, 0},
        {"12 500", 12500, 0.0, Pulse::none, 0},
        {"1,2 млн", 1234567, 0.5, Pulse::none, 0},
        {"разряд 40", 0, 0.0, Pulse::release, 0.05},
        {"разряд, волна", 0, 0.3, Pulse::release, 0.22},
        {"заряд", 6, 0.0, Pulse::gain, 0.02},
    };
    std::vector<PulseButton*> buttons;
    for (size_t i = 0; i < std::size(pulses); ++i) {
        const Pulse& p = pulses[i];
        const Rect2 r{gap + (i % per_row) * (size + gap), 16 + (i / per_row) * pulse_row, size,
                      size};
        PulseButton* b = app.tree.root().make_child<PulseButton>();
        b->set_release_mode(true);
        b->set_rect(r);
        // The released 40 is passed separately from the stored energy, which is 0 in these rows:
        // the picture shows a flare on an empty button.
        if (p.event == Pulse::release) b->flash_release(40.0);
        if (p.event == Pulse::gain) b->animate_press();
        // One frame sets energy and phase and ages the event. After 0.05 s the flash is at 1 -
        // 0.05 * 3.5 = 0.825; after 0.22 s it is down to 0.23 and the ripple is at 0.22 * 2.1 =
        // 0.462 of its life.
        b->update_visuals(p.wait, p.phase, p.energy);
        b->set_disabled(!(p.energy > 0.0));
        // Shifted so that the note starts 7 px below the button, and 20 px wider than it for the
        // longer words.
        add_note(app.tree, p.note, {r.x - 10, r.y + 6, r.w + 20, r.h});
        buttons.push_back(b);
    }

    // Readouts: at the width the bottom row leaves on this screen, and narrow.
    const double wide = std::max(170.0, w - 2 * 16 - 2 * 60 - size);
    // kind picks the state: 0 at rest on the beat, 1 a gain in a streak, 2 a release, 3 paused, 4
    // a gain a little off the beat.
    struct Strip {
        const char* what;
        double width;
        int kind;
    };
    const Strip strips[] = {
        {"ритм", wide, 0},  {"точно, серия", wide, 1}, {"разряд", wide, 2},
        {"пауза", wide, 3}, {"узкая: в такт", 150, 4}, {"узкая: пауза", 150, 3},
    };
    // Rounds the rows up in whole numbers: nine buttons make three rows with 3 or with 4 in a row,
    // so top is 16 + 3 * 122 + 4 = 386 on both screens.
    const double top = 16 + (std::size(pulses) + per_row - 1) / per_row * pulse_row + 4;
    const int columns = 2;
    const double cell = (w - 16) / columns;
    double y = top;
    std::vector<RhythmReadout*> readouts;
    for (size_t i = 0; i < std::size(strips); ++i) {
        const Strip& st = strips[i];
        // Cut to the cell so that neighbours keep 8 px apart: at 360 px a cell is 172, and the
        // wide strip shrinks from 170 to 164.
        const double width = std::min(st.width, cell - 8);
        const double x = 8 + (i % columns) * cell + (cell - width) / 2;
        y = top + (i / columns) * 72;
        RhythmReadout* r = app.tree.root().make_child<RhythmReadout>();
        r->set_rect({x, y, width, 66});
        r->set_energy(37.5);
        switch (st.kind) {
            case 1:
                r->show_gain(4.8, 1.0, 6, 1.35);
                break;
            case 2:
                r->show_release(120);
                break;
            case 4:
                // A tap 0.08 s off a beat of 0.631578 s: 1 - 0.08 / 0.315789 gives a quality of
                // about 0.75, below an exact tap.
                r->show_gain(2.3, 1.0 - 0.08 / (0.631578 / 2), 0, 1.0);
                break;
            default:
                break;
        }
        // Must follow the event: 0.05 s of the 0.75 s of feedback is used up, so the gain or
        // release still shows. The streak is passed again because this call sets the current one.
        r->update_beat(0.05, st.kind == 0 ? 0.0 : 0.15, st.kind == 1 ? 6 : 0, st.kind == 3);
        readouts.push_back(r);
    }
    // After the loop y is the top of the last row, so this makes it the bottom edge of the
    // gallery: 386 + 2 * 72 + 66 = 596.
    y += 66;
    ASSERT_LT(y, screen.height) << "the gallery fits the screen";

    // A step of 0 s adds no time to the flares and feedback set above.
    driver.step(0.0);
    EXPECT_TRUE(save("kit_energy"));

    for (PulseButton* b : buttons) {
        Canvas& canvas = *driver.host().canvas();
        EXPECT_LE(canvas.text_width(b->amount_text(), 9.0f), 1.55f * b->disc_radius())
            << b->amount_text() << " fits the disc at its smallest size";
    }
    for (RhythmReadout* r : readouts) {
        // 9 px stay free at each end of the strip. Both lines are asked for with the strip's own
        // width, since a narrow strip chooses shorter words.
        const double room = r->size().x - 18.0;
        EXPECT_LE(app.tree.text_width(r->label_text(r->size().x), 7.0f), room);
        EXPECT_LE(app.tree.text_width(r->detail_text(r->size().x), 7.0f), room);
    }
}

// Every glyph large, in three tints, to judge their shapes.
TEST(KitGlyphSheetTest, EveryGlyphLarge) {
    const int cell = 72;
    const int count = static_cast<int>(UISymbol::GLYPHS.size());
    // One column per glyph and one row per tint, so the sheet widens by itself when a glyph is
    // added.
    OffscreenCanvas sheet(cell * count, cell * 3);
    ASSERT_TRUE(sheet.ok());
    Canvas& canvas = sheet.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(Color::from_hex(0x06121f));
    const Color tints[] = {SharedUI::CYAN, SharedUI::GOLD, Color::from_hex(0x52617d)};
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < count; ++i) {
            const Vec2f c{cell * (i + 0.5f), cell * (row + 0.5f)};
            const std::string id(UISymbol::GLYPHS[i]);
            // In the first row the three currency glyphs keep their own colour in place of the
            // row's tint.
            const Color tint = row == 0 && i < 3 ? UISymbol::currency_color(id) : tints[row];
            EXPECT_TRUE(UISymbol::draw_symbol(canvas, id, c, 28.0f, tint)) << id;
        }
    }
    // An id that draw_symbol does not know returns false, so the true expected in the loop shows
    // that each listed glyph can be drawn.
    EXPECT_FALSE(UISymbol::draw_symbol(canvas, "coins", {10, 10}, 28.0f, SharedUI::CYAN));
    canvas.end_frame();
    EXPECT_TRUE(sheet.save_png(std::string(ZIVOLO_BINARY_DIR) + "/kit_glyphs.png"));
}

INSTANTIATE_TEST_SUITE_P(Screens, KitScreenshotTest, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // Gives names such as s_360x640.
                             return name_of("s", info.param);
                         });

}  // namespace
}  // namespace zivolo
