// Pictures of the battle overlays written into the build tree for a person to
// look at: boss plates (hurt with the trailing bar, struck by a pulse, a long
// name on a narrow phone), the wave ribbon at two phone sizes, and icons in
// flight with their landing bursts. Each test also checks a few pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/hud/action_feedback.hpp"
#include "view/hud/boss_hud.hpp"
#include "view/hud/wave_banner.hpp"

namespace zivolo {
namespace {

const Color NIGHT = Color::from_hex(0x050b14);
const Color ARENA = Color::from_hex(0x0a1624);

Dict boss(int64_t id, const char* name, double hp, double max_hp) {
    return Dict{{"id", id},      {"kind", 4},        {"name", name},
                {"hp", hp},      {"max_hp", max_hp}, {"radius", 30.0},
                {"alive", true}, {"spawned", true},  {"stage", 1}};
}

BattleEvent pulse_hit(int64_t id, double value) {
    BattleEvent e = BattleEvent::make(BattleEventType::hit, {}, {}, 12, value);
    e.with(EventKey::enemy_id, id);
    return e;
}

// A stand-in for the battlefield under the overlays: the arena and a grid.
void add_backdrop(ControlTree& tree) {
    Control* back = tree.root().make_child<Control>();
    back->set_fill_parent(true);
    back->set_mouse_filter(MouseFilter::ignore);
    back->draw_handler = [](Canvas& c, const Control& self) {
        const Vec2 s = self.size();
        const Rect2 arena{20, 202, s.x - 40, std::max(240.0, s.y - 393)};
        c.fill_rect(arena, ARENA);
        for (double x = arena.x; x <= arena.x + arena.w; x += 40) {
            c.stroke_line({float(x), float(arena.y)}, {float(x), float(arena.y + arena.h)}, 1.0f,
                          Color::from_hex(0x12253a));
        }
        for (double y = arena.y; y <= arena.y + arena.h; y += 40) {
            c.stroke_line({float(arena.x), float(y)}, {float(arena.x + arena.w), float(y)}, 1.0f,
                          Color::from_hex(0x12253a));
        }
        c.stroke_rect(arena, 1.0f, Color::from_hex(0x1d3346));
    };
}

void render(OffscreenCanvas& screen, ControlTree& tree) {
    Canvas& c = screen.canvas();
    c.begin_frame(1.0f);
    c.clear(NIGHT);
    tree.draw(c);
    c.end_frame();
}

// Pixels (sampled every other one) close to a colour.
int pixels_near(const OffscreenCanvas& screen, const Rect2& area, Color color, int tolerance) {
    const Image img = screen.image();
    int n = 0;
    for (int y = int(area.y); y < int(area.y + area.h); y += 2) {
        for (int x = int(area.x); x < int(area.x + area.w); x += 2) {
            const Rgba p = img.pixel(x, y);
            n += std::abs(p.r - color.r8()) <= tolerance &&
                         std::abs(p.g - color.g8()) <= tolerance &&
                         std::abs(p.b - color.b8()) <= tolerance
                     ? 1
                     : 0;
        }
    }
    return n;
}

TEST(OverlaysScreenshotTest, BossPlates) {
    constexpr int W = 540, H = 420;
    OffscreenCanvas screen(W, H);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({W, H});
    add_backdrop(tree);

    // Hurt from 100 % to 40 %, 0.3 s into the slide of the trailing bar.
    auto* hurt = tree.root().make_child<BossHUD>();
    hurt->set_rect({22, 20, W - 44, 54});
    hurt->update_from_info(boss(1, "Бастион", 20000, 20000), 1.0);
    for (int i = 0; i <= 9; ++i)
        hurt->update_from_info(boss(1, "Бастион", 8000, 20000), 1.0 + i / 30.0);

    // Struck by a pulse this very step.
    auto* struck = tree.root().make_child<BossHUD>();
    struck->set_rect({22, 100, W - 44, 54});
    struck->update_from_info(boss(2, "Дирижёр", 52000, 80000), 1.0);
    const std::vector<BattleEvent> hits = {pulse_hit(2, 3000), pulse_hit(2, 9500)};
    struck->consume_events(hits, boss(2, "Дирижёр", 39500, 80000), 1.0);

    // A long name on a narrow phone, pulse text showing.
    auto* narrow = tree.root().make_child<BossHUD>();
    narrow->set_rect({22, 180, 360 - 44, 54});
    narrow->update_from_info(boss(3, "Регенератор", 1.2e6, 1.5e6), 1.0);
    const std::vector<BattleEvent> big = {pulse_hit(3, 2.5e6 / 10)};
    narrow->consume_events(big, boss(3, "Регенератор", 950000, 1.5e6), 1.0);
    narrow->update_from_info(boss(3, "Регенератор", 950000, 1.5e6), 1.1);

    // A fresh boss at full health.
    auto* fresh = tree.root().make_child<BossHUD>();
    fresh->set_rect({22, 260, W - 44, 54});
    fresh->update_from_info(boss(4, "Страж", 1500, 1500), 1.0);

    render(screen, tree);
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/overlays_boss_plates.png"));

    EXPECT_EQ(struck->value_text(), "ИМПУЛЬС −12,5к");
    EXPECT_EQ(hurt->value_text(), "8000 / 20.0к");
    EXPECT_LT(narrow->title_font_size(), BossHUD::TITLE_FONT_SIZE);
    // The health bar's pink and the trailing part show on the hurt plate.
    const Rect2 bar = hurt->bar_rect();
    EXPECT_GT(pixels_near(screen, {22 + bar.x, 20 + bar.y, bar.w * 0.4, bar.h}, BossHUD::PINK, 60),
              10);
    const double trail_x = 22 + bar.x + bar.w * 0.45;
    const int pale = pixels_near(screen, {trail_x, 20 + bar.y + 3, bar.w * 0.2, bar.h - 6},
                                 Color::from_hex(0x9a6c5e), 40);
    EXPECT_GT(pale, 5) << "trailing part";
}

class WaveRibbonScreenshot : public ::testing::TestWithParam<Vec2> {};

TEST_P(WaveRibbonScreenshot, Ribbon) {
    const int w = int(GetParam().x), h = int(GetParam().y);
    OffscreenCanvas screen(w, h);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({double(w), double(h)});
    add_backdrop(tree);
    auto* plate = tree.root().make_child<BossHUD>();
    plate->set_rect({22, 140, w - 44.0, 54});
    plate->update_from_info(boss(1, "Страж", 600, 1000), 0.0);
    auto* banner = tree.root().make_child<WaveBanner>();
    tree.layout();
    banner->set_clearance(h - 260.0);
    banner->show_wave(11, 12);
    banner->update_visuals(0.3);
    render(screen, tree);
    const std::string name =
        "overlays_wave_banner_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/" + name));

    const auto band = banner->ribbon_rect();
    const auto text = banner->text_layout();
    ASSERT_TRUE(band && text);
    EXPECT_GE(band->y, 136.0);
    EXPECT_LE(band->y + band->h, h - 260.0);
    EXPECT_LE(tree.canvas()->text_width(text->second, text->second_size, FontWeight::bold), w - 32);
    // The big line is near-white, the small one cyan.
    EXPECT_GT(pixels_near(screen, *band, WaveBanner::TEXT_INK, 40), 20);
    EXPECT_GT(pixels_near(screen, *band, WaveBanner::ACCENT, 60), 10);
}

INSTANTIATE_TEST_SUITE_P(Phones, WaveRibbonScreenshot,
                         ::testing::Values(Vec2{540, 960}, Vec2{360, 640}), [](const auto& info) {
                             return std::to_string(int(info.param.x)) + "x" +
                                    std::to_string(int(info.param.y));
                         });

TEST(OverlaysScreenshotTest, IconsInFlight) {
    constexpr int W = 540, H = 600;
    OffscreenCanvas screen(W, H);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({W, H});
    add_backdrop(tree);
    auto* layer = tree.root().make_child<ActionFeedback>();
    tree.layout();
    // Cards flying from the draft to the ring, caught at different moments.
    const int kinds[] = {0, 3, 7, -3, -1, 10};
    for (int i = 0; i < 6; ++i) {
        layer->fly_icon(kinds[i], {60.0 + 84 * i, 80}, {150.0 + 48 * i, 470});
        layer->update_visuals(0.06);
    }
    layer->burst_at({100, 540}, Color::from_hex(0xd7a4ff));
    layer->update_visuals(0.1);
    layer->burst_at({440, 540});
    layer->update_visuals(0.04);
    render(screen, tree);
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/overlays_flights.png"));
    EXPECT_EQ(layer->flights.size(), 6u);
    EXPECT_EQ(layer->sparks.size(), 16u);
    // The cannon's flight is furthest along; its ring shows in its colour.
    const Vec2 at = ActionFeedback::flight_point(layer->flights[0],
                                                 ActionFeedback::progress(layer->flights[0]));
    EXPECT_GT(pixels_near(screen, {at.x - 26, at.y - 26, 52, 52}, CombatSymbols::COLORS[0], 50), 4);
}

}  // namespace
}  // namespace zivolo
