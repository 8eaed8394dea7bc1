#pragma once

// The look every screen outside the battlefield shares: the palette, the
// factories of buttons, labels, panels and glyphs, a soft glow, the backdrop
// of the full-screen screens and the compact number format. No state.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/color.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/style_box.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/ui_symbol.hpp"

namespace zivolo {

class Canvas;
class Control;

class SharedUI {
public:
    // Default text.
    static const Color INK;
    // Subtitles and descriptions; claimed and locked states.
    static const Color QUIET;
    // Default tint of buttons and panels.
    static const Color CYAN;
    // The cores currency, the arsenal and research, combos.
    static const Color VIOLET;
    // Primary actions, the hard difficulty.
    static const Color PINK;
    // Rewards, stars, the upgrades tab.
    static const Color GOLD;

    static constexpr float BUTTON_FONT_SIZE = 17.0f;
    static constexpr double REVEAL_SECONDS = 0.22;
    static constexpr float REVEAL_START_OPACITY = 0.16f;

    // A plate with that caption, tint and primary flag, its glyph found from the caption.
    static std::unique_ptr<NeonButton> button(std::string text, Color tint = CYAN,
                                              bool primary = false);
    // The glyph a caption earns by its words (any letter case); "" for none
    // and for captions shorter than 4 letters.
    static UiGlyph button_glyph(std::string_view text);
    // A glyph at least extent x extent pixels.
    static std::unique_ptr<UISymbol> symbol(UiGlyph id, Color tint, double extent = 28.0);
    // Fades an attached control in from 0.16 to 1 (cubic ease-out); a second
    // reveal restarts the fade. A control outside the interface is left alone.
    static void reveal(Control& control, double duration = REVEAL_SECONDS);
    // A text that lets the pointer through, with a dark shadow 1 px below.
    static std::unique_ptr<Label> label(std::string text, float font_size, Color tint = INK,
                                        bool wrap = false);
    // The panel look in a tint with `inner_margin` on all sides.
    static StyleBox style(Color tint = CYAN, float inner_margin = 14.0f);
    // A panel in that look; presses on it fall through to what lies beneath.
    static std::unique_ptr<Panel> panel(Color tint = CYAN, float inner_margin = 14.0f);

    // A soft radial glow: 24 concentric discs, strongest at the centre.
    static void glow(Canvas& canvas, Vec2f center, float radius, Color tint, float strength = 1.0f);
    // The backdrop of the full-screen screens at `time` seconds: gradient,
    // two glows, rising dust and two edge rails.
    static void background(Canvas& canvas, Vec2 size, double time);
    // The same with a screen's own still glows: `still` draws them into the
    // backdrop's kept picture, under the dust, and `key` names what they show
    // (places, sizes), so they are painted again only when it changes.
    static void background(Canvas& canvas, Vec2 size, double time, std::span<const double> key,
                           const std::function<void(Canvas&)>& still);

    // Compact amounts: "9999", "12.3к", "100к", "1.0м", "2.5млд".
    static std::string number(int64_t value);
};

}  // namespace zivolo
