/*
 * Draws a turning ring of arcs, decorates the gaps between them and, in the flash of a strike,
 * adds lines to enemies inside it. One opacity, made from level, accent and flash, sets the base
 * brightness of arcs, bolts and spark paths. Angles come from the context's view clock, so nothing
 * is kept between frames. The centre arrives with the shake in it but enemy positions do not, so
 * the strike lines are found without shake and shaken when drawn.
 */
#include "view/battlefield/electric_field.hpp"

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
constexpr int FIELD = 6;
constexpr int ARC_POINTS = 7;
// A four-point bolt, 14 px wide and 10 px tall.
constexpr std::array<Vec2f, 4> BOLT = {{{-7, -5}, {-1.5f, 1.5f}, {1.5f, -1.5f}, {7, 5}}};

Vec2f polar(Vec2f c, float r, float a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

}  // namespace

float ElectricField::arc_opacity(int level, float accent, float flash) {
    const float L = static_cast<float>(std::clamp(level, 0, 10));
    return std::min(0.84f, 0.34f + 0.035f * L + 0.08f * accent + 0.22f * flash);
}

int ElectricField::strike_lines(Vec2f centre, float radius, std::span<const Vec2f> enemies,
                                std::span<FieldStrike> out) {
    const int cap = std::min(MAX_STRIKES, static_cast<int>(out.size()));
    // Enemies past the scan limit are ignored even when fewer lines than the cap were found, which
    // bounds the work in a crowd.
    const size_t scan = std::min(enemies.size(), static_cast<size_t>(STRIKE_SCAN));
    int n = 0;
    for (size_t i = 0; i < scan && n < cap; ++i) {
        const Vec2f e = enemies[i];
        const float dx = e.x - centre.x, dy = e.y - centre.y;
        const float d = std::hypot(dx, dy);
        // The negated tests also drop NaN distances. An enemy on the centre has no direction, and
        // the division below needs a distance above zero.
        if (!(d < radius) || !(d > 0.001f)) continue;
        // With centre (0, 0), radius 100 and an enemy at (30, 40), the distance is 50 and the line
        // runs from (60, 80) inward to the enemy.
        out[static_cast<size_t>(n++)] = {{centre.x + dx / d * radius, centre.y + dy / d * radius},
                                         e};
    }
    return n;
}

void ElectricField::draw(Canvas& canvas, const EffectContext& ctx, Vec2f centre, float R, int level,
                         float b, float F, std::span<const Vec2f> enemies) {
    if (!(R > 0.0f) || !std::isfinite(R)) return;
    b = std::clamp(b, 0.0f, 1.0f);
    F = std::clamp(F, 0.0f, 1.0f);
    const Color color = CombatSymbols::color(FIELD).lightened(0.07f * b);
    const Color spark = color.lightened(0.6f);
    const float a = arc_opacity(level, b, F);
    const float crackle = ctx.turn(7.0);

    for (int k = 0; k < ARC_COUNT; ++k) {
        // Arcs start 45 degrees apart and span about 11, so a wide gap follows each one.
        const float start = static_cast<float>(k) * PI / 4.0f + ctx.turn(TURN_SPEED);
        canvas.stroke_arc(centre, R, start, start + ARC_SPAN, ARC_POINTS, 6.0f * (1.0f + 0.03f * b),
                          color.with_alpha(0.2f * a + 0.018f * b));
        canvas.stroke_arc(centre, R, start, start + ARC_SPAN, ARC_POINTS,
                          1.2f + 0.15f * b + 0.5f * F, color.with_alpha(a));
        if (k % 2 == 0) {
            // Past the arc's end at 0.19, so the bolt sits in the gap.
            const float at = start + 0.32f;
            const Vec2f p = polar(centre, R, at);
            if (ctx.shapes) {
                ctx.shapes->draw_glow(canvas, p, 11.0f, color, 0.025f + 0.055f * b + 0.14f * F);
            }
            // The bolt lies along the ring, its long side on the tangent.
            const float s = 0.65f * (1.0f + 0.022f * b);
            const float tangent = at + PI / 2.0f;
            const float c = std::cos(tangent), sn = std::sin(tangent);
            std::array<Vec2f, 4> bolt{};
            for (size_t j = 0; j < bolt.size(); ++j) {
                const Vec2f q{BOLT[j].x * s, BOLT[j].y * s};
                bolt[j] = {p.x + c * q.x - sn * q.y, p.y + sn * q.x + c * q.y};
            }
            canvas.stroke_polyline(bolt, 1.6f, spark.with_alpha(std::min(1.0f, a + 0.12f)));
        } else {
            std::array<Vec2f, 5> knots{};
            for (size_t j = 0; j < knots.size(); ++j) {
                const float fj = static_cast<float>(j);
                // The path wavers within 3 px of the ring. Adding k shifts the phase, so the spark
                // paths do not move alike.
                const float r = R + 3.0f * std::sin(crackle + static_cast<float>(k) + 2.6f * fj);
                knots[j] = polar(centre, r, start + 0.23f + 0.055f * fj);
            }
            canvas.stroke_polyline(knots, 7.0f, color.with_alpha(0.16f * a));
            canvas.stroke_polyline(knots, 1.1f, spark.with_alpha(0.85f * a));
        }
    }

    if (F > STRIKE_FLASH) {
        // Enemies are drawn shaken; the ring already is.
        const Vec2f model_centre{centre.x - ctx.shake.x, centre.y - ctx.shake.y};
        std::array<FieldStrike, MAX_STRIKES> lines{};
        const int n = strike_lines(model_centre, R, enemies, lines);
        for (int i = 0; i < n; ++i) {
            const FieldStrike& s = lines[static_cast<size_t>(i)];
            canvas.stroke_line(ctx.shaken(s.from), ctx.shaken(s.to), 1.0f,
                               spark.with_alpha(0.18f * F));
        }
    }
}

}  // namespace zivolo
