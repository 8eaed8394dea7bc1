/*
 * Draws each focus beam as a line with running hot spots, a glow and cross at the target and an
 * arc for its area. The beam's time left gives one opacity that scales all of these parts, while
 * the view clock moves the spots and turns the arc. Drawing is clipped to the arena for the whole
 * group.
 */
#include "view/battlefield/focus_beam_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr int FOCUS = 8;

}  // namespace

// Two ramps multiplied, one per end of life. With duration 1 a new beam starts at 0.03 / 0.08 =
// 0.375, is full 0.05 s later, and is back to 0.5 with 0.05 s left.
float FocusBeamLayer::beam_opacity(double ttl, double duration) {
    if (!std::isfinite(ttl) || !std::isfinite(duration) || ttl <= 0.0) return 0.0f;
    const double d = std::max(static_cast<double>(MIN_DURATION), duration);
    const double o = std::min(1.0, ttl / 0.1) * std::min(1.0, (d - ttl + 0.03) / 0.08);
    return static_cast<float>(std::clamp(o, 0.0, 1.0));
}

void FocusBeamLayer::draw(Canvas& canvas, const EffectContext& ctx,
                          std::span<const FocusBeam> beams) {
    if (beams.empty()) return;
    // A strike's arc near the wall stays inside the arena.
    canvas.save();
    canvas.clip_rect(ctx.arena);
    for (const FocusBeam& beam : beams) _draw_beam(canvas, ctx, beam);
    // Ends the clip, which would otherwise cut whatever is drawn next.
    canvas.restore();
}

void FocusBeamLayer::_draw_beam(Canvas& canvas, const EffectContext& ctx, const FocusBeam& beam) {
    const float o = beam_opacity(beam.ttl, beam.duration);
    if (!(o > 0.005f)) return;
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all four.
    if (!std::isfinite(beam.from.x + beam.from.y + beam.to.x + beam.to.y)) return;
    const Color color = CombatSymbols::color(FOCUS);
    const Vec2f a = ctx.shaken(beam.from), b = ctx.shaken(beam.to);
    BattlefieldShapes::draw_luminous_line(canvas, a, b, color, 2.5f, 0.8f * o);

    if (ctx.shapes) {
        for (int k = 0; k < 3; ++k) {
            // Three spots a third of the beam apart. Dropping the whole part sends a spot past the
            // target back to the weapon: 0.8 + 2/3 becomes about 0.47.
            float t = ctx.cycle(1.8) + static_cast<float>(k) / 3.0f;
            t -= std::floor(t);
            const Vec2f spot{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            ctx.shapes->draw_glow(canvas, spot, 10.0f, color.lightened(0.3f), 0.22f * o);
        }
        ctx.shapes->draw_glow(canvas, b, 28.0f, color, 0.4f * o);
    }

    const float r = std::isfinite(beam.radius) ? static_cast<float>(beam.radius) : 0.0f;
    if (r > 1.0f) {
        const float from = ctx.turn(2.5);
        // The arc covers 261 degrees; its open part is what makes the turning visible.
        canvas.stroke_arc(b, r, from, from + 1.45f * PI, 40, 1.2f, color.with_alpha(0.8f * o));
    }
    const Color white{1, 1, 1, std::min(1.0f, o)};
    const std::array<Vec2f, 4> cross = {
        {{b.x - 4.0f, b.y}, {b.x + 4.0f, b.y}, {b.x, b.y - 4.0f}, {b.x, b.y + 4.0f}}};
    canvas.stroke_segments(cross, 1.3f, white);
}

}  // namespace zivolo
