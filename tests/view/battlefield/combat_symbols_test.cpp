/*
 * Checks colour and geometry tables by value, then draws glyphs, icons and tower cores on an
 * offscreen canvas and judges them by triangle counts, pixel colours and the transform left
 * behind. Kinds 0 to 11 index the weapon tables, while negative kinds stand for other pictures,
 * such as the core at -1. The drawing tests run on a fixture with a 120 by 120 canvas, and they
 * end a frame before reading its statistics or pixels. The last test writes a PNG for viewing by
 * eye and asserts no more than a working canvas and a successful save.
 */
#include "view/battlefield/combat_symbols.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "platform/text_style.hpp"
#include "view/battlefield/tower_visual.hpp"
#include "view/kit/ability_icon.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
const Color BACKGROUND = Color::from_hex(0x050b16);
// Indexed by weapon kind, so the order must match the colour tables. The names serve as failure
// messages and screenshot captions, and loops up to WEAPON_COUNT read this array without a bounds
// check.
const char* const WEAPONS[] = {"cannon", "laser",  "lightning", "blades",  "ricochet", "shield",
                               "field",  "homing", "focus",     "healing", "sonic",    "mines"};

TEST(CombatSymbols, WeaponColours) {
    // Written out as literals so that a change to a colour in the code fails here. The order is
    // that of the weapon kinds.
    const uint32_t expected[] = {0xffb454, 0x4de3ff, 0xffda64, 0xffecc4, 0xaf82ff, 0x4be3c4,
                                 0x68adff, 0xff946f, 0xf48cdd, 0x83e7a1, 0x86d2ff, 0xcfe88a};
    for (int k = 0; k < CombatSymbols::WEAPON_COUNT; ++k) {
        EXPECT_EQ(CombatSymbols::COLORS[k], Color::from_hex(expected[k])) << WEAPONS[k];
        EXPECT_EQ(CombatSymbols::color(k), Color::from_hex(expected[k])) << WEAPONS[k];
        // The icon table has to agree with the symbol table, so a recoloured weapon must change in
        // both.
        EXPECT_EQ(AbilityIcon::COLORS[k], Color::from_hex(expected[k])) << WEAPONS[k];
    }
    // An index off either end takes the nearest entry: -1 gives the cannon's colour and 40 the
    // colour of the mines at 11.
    EXPECT_EQ(CombatSymbols::color(-1), CombatSymbols::COLORS[0]) << "clamped";
    EXPECT_EQ(CombatSymbols::color(40), CombatSymbols::COLORS[11]) << "clamped";
}

TEST(CombatSymbols, IconInks) {
    // Inactive wins over the kind: shield 5 and core -1 both give the grey 0x354457. An active
    // kind past the table clamps, so 15 takes the ink of 11.
    struct Case {
        const char* name;
        int kind;
        bool active;
        Color ink;
    } cases[] = {
        {"active cannon", 0, true, Color::from_hex(0xffb454)},
        {"active mines", 11, true, Color::from_hex(0xcfe88a)},
        {"inactive shield is grey", 5, false, Color::from_hex(0x354457)},
        {"active core", -1, true, Color::from_hex(0xc5eee9)},
        {"inactive core, an empty slot", -1, false, Color::from_hex(0x354457)},
        {"active pulse", -3, true, Color::from_hex(0x7fddd7)},
        {"combo card frame", -2, true, Color::from_hex(0xc5eee9)},
        {"kind beyond the table", 15, true, Color::from_hex(0xcfe88a)},
    };
    for (const Case& c : cases) EXPECT_EQ(AbilityIcon::ink_for(c.kind, c.active), c.ink) << c.name;
}

TEST(TowerVisual, TargetMarks) {
    // The number of marks is the number of targets held between 1 and 10. Directions start
    // straight up and go clockwise in equal steps, with y growing downwards: four targets are 90
    // degrees apart, so index 1 is (1, 0) and index 2 is (0, 1).
    struct Case {
        const char* name;
        int targets, count, index;
        Vec2f direction;
    } cases[] = {
        {"no target still shows one mark, straight up", 0, 1, 0, {0, -1}},
        {"one target straight up", 1, 1, 0, {0, -1}},
        {"four: the second on the right", 4, 4, 1, {1, 0}},
        {"four: the third at the bottom", 4, 4, 2, {0, 1}},
        {"four: the fourth on the left", 4, 4, 3, {-1, 0}},
        {"fourteen show ten", 14, 10, 0, {0, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TowerVisual::target_mark_count(c.targets), c.count) << c.name;
        // This takes the raw target count, not the capped one: the last row passes 14 although ten
        // marks are shown.
        Vec2f d = TowerVisual::target_mark_direction(c.index, c.targets);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5) << c.name;
        EXPECT_NEAR(d.y, c.direction.y, 1e-5) << c.name;
    }
}

// ---- Drawing ----------------------------------------------------------------------

class GlyphDrawing : public ::testing::Test {
protected:
    // Runs once before the tests of this fixture, because SDL_ttf must be initialised before a
    // font can be opened and the screenshot test draws captions.
    static void SetUpTestSuite() { TTF_Init(); }
    // Wraps draw in a complete frame of its own and reads the counter after end_frame. Nothing
    // else is drawn in between, so 0 means that draw submitted no triangles.
    int triangles(const std::function<void(Canvas&)>& draw) {
        Canvas& c = screen.canvas();
        c.begin_frame(1);
        draw(c);
        c.end_frame();
        return c.stats().triangles;
    }
    // Pixels that differ from the background inside and outside a box.
    std::pair<int, int> ink_inside_outside(int x0, int y0, int x1, int y1) {
        int inside = 0, outside = 0;
        // The limits repeat the size of the fixture's canvas and must change together with it.
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 120; ++x) {
                Rgba p = screen.pixel(x, y);
                // Sums the channel differences, so slight rounding still counts as background. The
                // background is (5, 11, 22): a pixel of (7, 12, 24) differs by 5 and is skipped,
                // while (7, 13, 24) differs by 6 and counts as ink.
                bool bg = std::abs(p.r - BACKGROUND.r8()) + std::abs(p.g - BACKGROUND.g8()) +
                              std::abs(p.b - BACKGROUND.b8()) <
                          6;
                if (bg) continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
            }
        }
        return {inside, outside};
    }
    // GoogleTest builds a new fixture object for each test, so no canvas contents carry over from
    // one test to the next.
    OffscreenCanvas screen{120, 120};
};

TEST_F(GlyphDrawing, OnlyTheCoreAndTheTwelveWeaponsHaveGlyphs) {
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    // Drawing does not clamp as color() does: 12 must draw nothing rather than repeat the mines.
    // Kinds -2 and -3 have an icon ink but no glyph here.
    for (int kind : {12, -2, -3, -4, 100}) {
        EXPECT_EQ(triangles([&](Canvas& c) {
                      CombatSymbols::draw_symbol(c, kind, Color{1, 1, 1, 1});
                  }),
                  0)
            << "kind " << kind;
    }
}

// Each glyph draws something and stays inside its 36-unit frame (plus the
// drop shadow and halo), here at scale 2 around (60, 60).
TEST_F(GlyphDrawing, EveryGlyphStaysInItsFrame) {
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    for (int kind = -1; kind < CombatSymbols::WEAPON_COUNT; ++kind) {
        Canvas& c = screen.canvas();
        c.begin_frame(1);
        c.clear(BACKGROUND);
        c.save();
        // Moving first and scaling second puts the glyph's origin at the canvas centre with two
        // pixels to a unit: the glyph point (11, 0) lands on pixel (82, 60).
        c.translate(60, 60);
        c.scale(2);
        CombatSymbols::draw_symbol(
            c, kind, kind < 0 ? Color::from_hex(0xc5eee9) : CombatSymbols::COLORS[kind]);
        c.restore();
        c.end_frame();
        // The box allows 22 units from the centre, which is half the frame plus 4, and 23 units
        // downwards. In pixels that is x from 16 to 103 and y from 16 to 105, since the upper
        // bounds are exclusive.
        auto [inside, outside] =
            ink_inside_outside(60 - 2 * 22, 60 - 2 * 22, 60 + 2 * 22, 60 + 2 * 23);
        std::string name = kind < 0 ? "core" : WEAPONS[kind];
        // The box holds 88 by 90 pixels, 7920 in all, so this floor catches a blank or nearly
        // blank glyph without fixing its exact shape.
        EXPECT_GT(inside, 400) << name;
        EXPECT_EQ(outside, 0) << name;
    }
}

TEST_F(GlyphDrawing, PhaseTurnsOnlyBladesAndField) {
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    // Ink, position and scale are the same in every call, so two pictures of one kind can differ
    // through the phase alone.
    auto picture = [&](int kind, float phase) {
        Canvas& c = screen.canvas();
        c.begin_frame(1);
        c.clear(BACKGROUND);
        c.save();
        c.translate(60, 60);
        c.scale(2);
        CombatSymbols::draw_symbol(c, kind, Color::from_hex(0xffecc4), phase);
        c.restore();
        c.end_frame();
        return screen.image().rgba();
    };
    for (int kind = -1; kind < CombatSymbols::WEAPON_COUNT; ++kind) {
        // Kinds 3 and 6 are the blades and the field. The comparison works both ways: these two
        // must change with the phase, and the others must match to the last pixel.
        bool turns = kind == 3 || kind == 6;
        EXPECT_EQ(picture(kind, 0) != picture(kind, 1.0f), turns) << "kind " << kind;
    }
}

TEST_F(GlyphDrawing, CoreAndPreviewLeaveTheTransformAlone) {
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    Canvas& c = screen.canvas();
    c.begin_frame(1);
    // Starts from a transform that is not the identity, so a function that resets the transform
    // instead of restoring it is caught too.
    c.translate(10, 20);
    c.scale(0.5f);
    Transform2D before = c.current_transform();
    TowerVisual::draw_core(c, {50, 50}, 1.2f, Color::from_hex(0xc5eee9), 0.5f, 1, 3, true);
    EXPECT_EQ(c.current_transform(), before);
    // Slots hold weapon kinds, with -1 for an empty slot, while levels are indexed by kind: kind 3
    // in the second slot has level 2. The entries of levels not written out are zero.
    const int slots[] = {0, 3, -1, 6};
    const int levels[12] = {1, 0, 0, 2, 0, 0, 1};
    TowerVisual::draw_preview(c, {50, 50}, 1, 0.3f, slots, levels, 2.0, false, 1);
    EXPECT_EQ(c.current_transform(), before);
    AbilityIcon::draw_icon(c, {20, 20}, 1, 4, true);
    EXPECT_EQ(c.current_transform(), before);
    c.end_frame();
}

// The icon sits centred in its own rectangle, lets presses through, and a
// combo card (-2) shows only the round frame.
TEST_F(GlyphDrawing, IconDrawsCentredInItsRectangle) {
    ASSERT_TRUE(screen.ok()) << SDL_GetError();
    ControlTree tree;
    tree.set_size({120, 120});
    AbilityIcon* icon = tree.root().make_child<AbilityIcon>();
    icon->set_rect({50, 10, 66, 44});  // 44 high: scale 1, centre (83, 32)
    EXPECT_EQ(icon->mouse_filter(), MouseFilter::ignore);
    // Redraws the same icon with another kind and returns the triangle count. The clear removes
    // the previous picture, and layout runs before draw so that the rectangle is in effect.
    auto frame = [&](int kind) {
        icon->kind = kind;
        Canvas& c = screen.canvas();
        c.begin_frame(1);
        c.clear(BACKGROUND);
        tree.layout();
        tree.draw(c);
        c.end_frame();
        return c.stats().triangles;
    };
    int with_glyph = frame(-1);
    // Must be read before the next call of frame, which overwrites the same canvas.
    Rgba centre = screen.pixel(83, 32);
    EXPECT_GT(centre.g, 150) << "the core glyph's bright centre";
    // Pixel (58, 32) is inside the rectangle, which starts at x 50, but 25 pixels from the centre
    // and so beyond the round frame. Pixel (2, 2) is outside the rectangle and gives the
    // background to compare with.
    EXPECT_EQ(screen.pixel(58, 32), screen.pixel(2, 2)) << "left of the frame is background";
    EXPECT_NE(screen.pixel(83, 12), screen.pixel(2, 2)) << "the ring near the top";
    int frame_only = frame(-2);
    EXPECT_LT(frame_only, with_glyph);
    Rgba empty = screen.pixel(83, 32);
    // The bare background sums to 38, so the limit leaves room for a dim fill inside the frame but
    // not for a bright glyph.
    EXPECT_LT(empty.r + empty.g + empty.b, 150) << "no glyph inside the frame";
}

// The twelve glyphs and the core, in colour and at battlefield size; cores in
// their states; icons; two tower previews.
TEST_F(GlyphDrawing, ScreenshotOfGlyphsAndCore) {
    constexpr int W = 540, H = 680;
    OffscreenCanvas big(W, H);
    ASSERT_TRUE(big.ok()) << SDL_GetError();
    Canvas& c = big.canvas();
    c.begin_frame(1);
    c.clear(BACKGROUND);
    TextStyle label;
    label.size = 10;
    label.align = TextAlign::center;
    label.color = Color::from_hex(0x9fb6c8);
    for (int i = 0; i < 13; ++i) {
        // The core comes first, then weapons 0 to 11, seven to a row. For example, i = 8 is kind 7
        // in the second column of the second row, at (112, 160).
        int kind = i - 1;
        Color ink = kind < 0 ? Color::from_hex(0xc5eee9) : CombatSymbols::COLORS[kind];
        Vec2f p{36.0f + 76.0f * (i % 7), 50.0f + 110.0f * (i / 7)};
        c.save();
        c.translate(p.x, p.y);
        c.scale(2);
        CombatSymbols::draw_symbol(c, kind, ink, 0.0f);
        c.restore();
        // The battlefield size, turned to an aim.
        c.save();
        c.translate(p.x + 26, p.y + 36);
        c.rotate(-PI / 4);
        c.scale(0.61f);
        CombatSymbols::draw_symbol(c, kind, ink, 0.0f);
        c.restore();
        c.draw_text({p.x - 8, p.y + 52}, kind < 0 ? "core" : WEAPONS[kind], label);
    }
    // Cores: plain, charged and flashing, many targets, broken.
    const float y = 300;
    TowerVisual::draw_core(c, {60, y}, 1.6f, Color::from_hex(0xc5eee9));
    TowerVisual::draw_core(c, {165, y}, 1.6f, Color::from_hex(0xc5eee9), 0.0f, PI / 3, 4, false,
                           Color::from_hex(0xa4c2ff), 0.9f);
    TowerVisual::draw_core(c, {270, y}, 1.6f, Color::from_hex(0xc5eee9), 0.8f, -PI / 2, 10);
    TowerVisual::draw_core(c, {375, y}, 1.6f, Color::from_hex(0xc5eee9), 0.0f, 0, 1, true);
    TowerVisual::draw_core(c, {480, y}, 1.0f, Color::from_hex(0xc5eee9), 0.0f, PI, 2);
    // Icons: the twelve, the core, the pulse, an inactive shield, an empty slot.
    for (int i = 0; i < 16; ++i) {
        // Positions 0 to 11 are the weapons. The shield appears twice, active at 5 and inactive at
        // 14, and -1 also appears twice, as the active core at 12 and the empty slot at 15.
        int kind = i < 12 ? i : (i == 12 ? -1 : (i == 13 ? -3 : (i == 14 ? 5 : -1)));
        bool active = i < 14;
        AbilityIcon::draw_icon(c, {34.0f + 67.0f * (i % 8), 390.0f + 58.0f * (i / 8)}, 1.15f, kind,
                               active);
    }
    // Tower previews, whole and fallen.
    const int slots[] = {0, 3, 6, 1, -1, 10};
    const int levels[12] = {1, 1, 0, 2, 0, 0, 1, 0, 0, 0, 3, 0};
    // The two previews differ in position and in the fallen flag alone, so they can be compared
    // side by side.
    TowerVisual::draw_preview(c, {140, 580}, 1.3f, 0.2f, slots, levels, 1.0, false, 0.8f);
    TowerVisual::draw_preview(c, {400, 580}, 1.3f, 0.2f, slots, levels, 1.0, true, 0.8f);
    c.end_frame();
    EXPECT_TRUE(big.save_png(std::string(ZIVOLO_BINARY_DIR) + "/combat_glyphs.png"));
}

}  // namespace
}  // namespace zivolo
