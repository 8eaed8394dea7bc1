/*
 * Draws a round icon in its own units around the origin, then lets the canvas scale it to the
 * wanted place and size. The static draw_icon does all the work, so other views can paint an icon
 * without a control, and draw only supplies the fitted scale.
 */
#include "view/kit/ability_icon.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"

namespace zivolo {

// A reference, not a copy, so icons and glyphs can't drift apart in colour.
const std::array<Color, CombatSymbols::WEAPON_COUNT>& AbilityIcon::COLORS = CombatSymbols::COLORS;
const Color AbilityIcon::INACTIVE_INK = Color::from_hex(0x354457);
const Color AbilityIcon::CORE_INK = Color::from_hex(0xc5eee9);
const Color AbilityIcon::PULSE_INK = Color::from_hex(0x7fddd7);

namespace {
constexpr float PI = std::numbers::pi_v<float>;
}

AbilityIcon::AbilityIcon() {
    set_mouse_filter(MouseFilter::ignore);
}

Color AbilityIcon::ink_for(int kind, bool active) {
    if (!active) return INACTIVE_INK;
    // The pulse must be tested before the general negative case, which would otherwise give it the
    // core's colour.
    if (kind == -3) return PULSE_INK;
    if (kind < 0) return CORE_INK;
    return CombatSymbols::color(kind);
}

void AbilityIcon::draw_icon(Canvas& c, Vec2f center, float scale, int kind, bool active) {
    // Zero, negative, NaN and infinite scales draw nothing, so a control without an area is
    // skipped.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    const Color ink = ink_for(kind, active);
    const bool on = active;
    // From here on coordinates are icon units; the matching restore gives the caller its transform
    // back.
    c.save();
    c.translate(center.x, center.y);
    c.scale(scale);

    // The round frame.
    c.fill_disc({0, 1.2f}, 21.1f, Color::from_hex(0x02091c, 0.85f));
    c.fill_disc({0, 0}, 21, ink.with_alpha(on ? 0.13f : 0.04f));
    c.fill_disc({0, 0}, 19.8f,
                Color::from_hex(0x122b45).blend(ink.with_alpha(1), on ? 0.07f : 0.0f));
    c.fill_disc({0, 1}, 18.4f, Color::from_hex(0x07152b));
    c.fill_disc({-3, -5}, 12.5f, ink.with_alpha(on ? 0.07f : 0.025f));
    c.stroke_circle({0, 0}, 20.1f, 1.3f, ink.with_alpha(on ? 0.72f : 0.2f));
    c.stroke_arc({0, 0}, 19.8f, -0.95f * PI, -0.4f * PI, 0, 1.1f,
                 ink.lightened(0.55f).with_alpha(on ? 0.9f : 0.12f));
    c.stroke_arc({0, 0}, 18.8f, 0.05f * PI, 0.55f * PI, 0, 1.3f,
                 ink.darkened(0.45f).with_alpha(on ? 0.8f : 0.1f));

    if (kind == -3) {
        // The energy pulse: a charged dot, its ring and two sweeping fronts.
        c.fill_disc({0, 0}, 3.5f, ink);
        c.stroke_circle({0, 0}, 10, 2, ink);
        c.stroke_arc({0, 0}, 17, 0.18f, PI - 0.18f, 0, 1.5f, ink.with_alpha(0.5f));
        c.stroke_arc({0, 0}, 17, PI + 0.18f, 2 * PI - 0.18f, 0, 1.5f, ink.with_alpha(0.5f));
    } else {
        CombatSymbols::draw_symbol(c, kind, ink, 0.0f);
    }
    c.restore();
}

void AbilityIcon::draw(Canvas& canvas) {
    Vec2 s = size();
    // The shorter side decides, so the icon stays round: an 88 by 60 rectangle gives 60 / 44,
    // about 1.36.
    float scale = static_cast<float>(std::min(s.x, s.y)) / UNITS;
    draw_icon(canvas, {static_cast<float>(0.5 * s.x), static_cast<float>(0.5 * s.y)}, scale, kind,
              active);
}

}  // namespace zivolo
