#pragma once

// Interface glyphs: the small line drawings that mark currencies, actions and
// states on every screen outside the battlefield. A UISymbol shows one glyph
// and lets the pointer through; draw_symbol() draws a glyph on any canvas.
//
// A glyph is drawn within radius r of its centre with strokes of
// max(1.4, 0.11 r); every shape scales with r. An unknown id draws nothing.

#include <array>
#include <string>
#include <string_view>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

// The text id of an interface glyph ("sparks", "play", ...); "" for none.
using UiGlyph = std::string;

class UISymbol : public Control {
public:
    static constexpr std::array<std::string_view, 13> GLYPHS = {
        "sparks", "details", "cores",  "play", "arsenal", "upgrades", "lock",
        "chest",  "check",   "stages", "back", "reset",   "sound",
    };

    explicit UISymbol(UiGlyph kind = "sparks", Color tint = Color::from_hex(0x66e6ff));

    void set_kind(UiGlyph kind) { _kind = std::move(kind); }
    const UiGlyph& kind() const { return _kind; }
    void set_tint(Color tint) { _tint = tint; }
    Color tint() const { return _tint; }

    static bool is_glyph(std::string_view id);
    // One glyph centred on `center`; false (nothing drawn) for an unknown id.
    static bool draw_symbol(Canvas& canvas, std::string_view id, Vec2f center, float radius,
                            Color color);
    // "sparks" and "details" have their own colours; anything else is the cores'.
    static Color currency_color(std::string_view id);

protected:
    void draw(Canvas& canvas) override;

private:
    UiGlyph _kind;
    Color _tint;
};

}  // namespace zivolo
