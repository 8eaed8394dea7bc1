#pragma once

// A round icon showing one weapon, the core or the energy pulse, lit when
// active and grey when not. It ignores the pointer, so presses reach what lies
// beneath it. Change `kind` or `active` and it shows the change on the next
// frame.

#include <array>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

class AbilityIcon : public Control {
public:
    // The same weapon colours as the glyphs.
    static const std::array<Color, CombatSymbols::WEAPON_COUNT>& COLORS;
    static const Color INACTIVE_INK;
    static const Color CORE_INK;
    static const Color PULSE_INK;
    // The drawing is this many units across, scaled to fit the rectangle.
    static constexpr float UNITS = 44.0f;

    AbilityIcon();

    // A ModuleKind 0..11, -1 the core, -3 the energy pulse.
    int kind = 0;
    bool active = true;

    // The colour the icon is drawn in for its kind and state.
    static Color ink_for(int kind, bool active);
    // The icon centred at `center`, `scale` times UNITS across.
    static void draw_icon(Canvas& canvas, Vec2f center, float scale, int kind, bool active);

protected:
    void draw(Canvas& canvas) override;
};

}  // namespace zivolo
