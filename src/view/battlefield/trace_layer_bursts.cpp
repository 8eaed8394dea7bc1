// The traces drawn around a point: impacts, combo sparks, bounces, death and
// explosion blasts, boss and enemy warnings, boss casts and prism shifts.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/trace_layer.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float THIRD = 2.0f * PI / 3.0f;
constexpr float SIXTH = PI / 3.0f;
constexpr std::array<Vec2f, 4> RHOMBUS = {{{1, 0}, {0, 0.82f}, {-1, 0}, {0, -0.82f}}};

// A point at radius r and angle a around c; as y grows downward, increasing angles run clockwise
// on screen.
Vec2f polar(Vec2f c, float r, float a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Falls back to +x when the points nearly coincide, so callers get a unit vector without dividing
// by zero.
Vec2f direction(Vec2f from, Vec2f to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::hypot(dx, dy);
    return d > 0.0001f ? Vec2f{dx / d, dy / d} : Vec2f{1.0f, 0.0f};
}

void glow(const EffectContext& ctx, Canvas& canvas, Vec2f at, float radius, Color tint,
          float opacity) {
    if (ctx.shapes) ctx.shapes->draw_glow(canvas, at, radius, tint, opacity);
}

// Sizes that are tiny, negative or NaN are dropped here, so callers can shrink a rhombus with f
// without testing it themselves.
void rhombus(Canvas& canvas, Vec2f at, float angle, float along, float across, Color color) {
    if (!(along > 0.01f) || !(across > 0.01f)) return;
    BattlefieldShapes::draw_polygon_at(canvas, RHOMBUS, at, angle, {along, across}, color);
}

}  // namespace

// Two motions run against each other: the central cross shrinks with f while arcs and shards move
// outward with p. The mark sits at t.end, where the hit landed, and is turned by t.angle.
void TraceLayer::_impact(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    const float sigma = t.scale_value;
    const float r = sigma * f;
    const float th = t.angle;
    const Vec2f at = ctx.shaken(t.end);
    const Color light = t.tint.lightened(0.7f);
    glow(ctx, canvas, at, 3.5f * sigma, t.tint, 0.6f * f);
    for (int k = 0; k < 3; ++k) {
        const float a = th + static_cast<float>(k) * THIRD;
        // The radius goes from 0.45 to 1.8 sigma; sigma 10 at half-life gives 10 * (0.45 + 0.675)
        // = 11.25.
        canvas.stroke_arc(at, sigma * (0.45f + 1.35f * p), a, a + 0.28f, 5, 1.25f,
                          t.tint.with_alpha(0.65f * f));
    }
    rhombus(canvas, at, th, 0.8f * r, 0.38f * r, light.with_alpha(0.8f * f));
    const Vec2f d{std::cos(th), std::sin(th)};
    const Vec2f n{-d.y, d.x};
    const bool critical = t.kind == TraceKind::critical_impact;
    // Draws through the centre to both sides, so the stroke is twice `reach` long.
    const auto slash = [&](float reach, float width, float opacity) {
        canvas.stroke_line({at.x - d.x * reach, at.y - d.y * reach},
                           {at.x + d.x * reach, at.y + d.y * reach}, width,
                           t.tint.with_alpha(opacity));
    };
    slash(r, 1.4f, 0.85f * f);
    // A critical hit lays a longer, stronger slash over the ordinary one, along the same line.
    if (critical) slash(1.4f * r, 1.6f, f);
    canvas.stroke_line({at.x - n.x * 0.55f * r, at.y - n.y * 0.55f * r},
                       {at.x + n.x * 0.55f * r, at.y + n.y * 0.55f * r}, 1.0f, light.with_alpha(f));
    canvas.fill_disc(at, 1.8f * f, CREAM.with_alpha(f));
    const Color shard = t.tint.lightened(0.55f).with_alpha(f);
    for (int k = 0; k < 3; ++k) {
        const float a = th + static_cast<float>(k) * THIRD;
        // The shards fly from 0.5 to 2.4 sigma, overtaking the arcs, and shrink on the way. Using
        // the angle a twice makes them point outward.
        rhombus(canvas, polar(at, sigma * (0.5f + 1.9f * p), a), a, 3.4f * f, 1.1f * f, shard);
    }
    if (critical) {
        canvas.stroke_circle(at, sigma * (0.6f + p), 1.0f, CRITICAL_RING.with_alpha(0.7f * f), 28);
    }
}

// Three sparks drift from 0.35 to 0.85 of scale_value and swing by 0.3 radians over their life,
// which sets them apart from the straight flight of impact shards.
void TraceLayer::_combo(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.end);
    glow(ctx, canvas, at, 1.35f * t.scale_value, t.tint, 0.22f * f);
    const Color light = t.tint.lightened(0.65f).with_alpha(f);
    for (int k = 0; k < 3; ++k) {
        const float a = t.angle + static_cast<float>(k) * THIRD + 0.3f * p;
        rhombus(canvas, polar(at, t.scale_value * (0.35f + 0.5f * p), a), a, 4.0f * f, 1.7f * f,
                light);
    }
}

void TraceLayer::_bounce(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.start);
    glow(ctx, canvas, at, 18.0f, t.tint, 0.25f * f);
    const Color light = t.tint.lightened(0.5f).with_alpha(0.7f * f);
    // Two arcs on opposite sides, 0.9 radians wide, open along t.angle while the radius grows from
    // 3 to 12.
    for (float a : {t.angle, t.angle + PI}) {
        canvas.stroke_arc(at, 3.0f + 9.0f * p, a - 0.45f, a + 0.45f, 8, 1.1f, light);
    }
}

void TraceLayer::_blast(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    // The same floor of 8 that blast_radius applies; keep the two equal, or the glow and the ring
    // stop matching for small blasts.
    const float B = std::max(8.0f, t.scale_value);
    const float rho = blast_radius(t.scale_value, p);
    const Vec2f at = ctx.shaken(t.end);
    glow(ctx, canvas, at, 2.0f * B, t.tint, 0.38f * f);
    // The shards need an outline from ctx.shapes, so without it the blast is ring and spark alone.
    if (ctx.shapes) {
        const std::span<const Vec2f> triangle = ctx.shapes->outline(0);
        const Color shard = t.tint.lightened(0.5f).with_alpha(f);
        for (int k = 0; k < 6; ++k) {
            const float a = t.angle + static_cast<float>(k) * SIXTH;
            // At 0.82 of the ring's radius the shards follow just inside it, and 2 * p spins them
            // by two radians over the whole life.
            BattlefieldShapes::draw_polygon_at(canvas, triangle, polar(at, 0.82f * rho, a),
                                               a + 2.0f * p, {3.5f * f, 2.0f * f}, shard);
        }
    }
    // A broad faint stroke under a thin bright one softens the ring; both use rho and so stay
    // concentric.
    canvas.stroke_circle(at, rho, 7.0f * f + 1.0f, t.tint.with_alpha(0.1f * f), 40);
    canvas.stroke_circle(at, rho, 1.3f, t.tint.lightened(0.25f).with_alpha(0.7f * f), 40);
    // The spark lives for the first 30 % of life. The test also keeps radius and opacity above
    // zero: p = 0.15 gives radius 2.5 and opacity 0.3.
    if (p < 0.3f) {
        canvas.fill_disc(at, 5.0f * (1.0f - p / 0.3f),
                         CREAM.with_alpha(std::min(1.0f, 2.0f * (0.3f - p))));
    }
}

void TraceLayer::_boss_marks(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                             float f) {
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.start);
    // The plain boss mark spreads from 40 to 62, turns by p radians and fades out; the warning
    // below does the reverse.
    if (t.kind == TraceKind::boss) {
        if (!(f > 0.0f)) return;
        const Color c = t.tint.with_alpha(0.7f * f);
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * SIXTH + p;
            canvas.stroke_arc(at, 40.0f + 22.0f * p, a, a + 0.45f, 8, 2.0f, c);
        }
        return;
    }
    // A boss winding up: the arcs close in and brighten as the strike nears.
    const Color c = t.tint.with_alpha(std::min(1.0f, 0.3f + 0.6f * p));
    for (int k = 0; k < 3; ++k) {
        const float a = static_cast<float>(k) * THIRD + ctx.turn(0.7);
        // The arcs tighten from 43 to 37 and lengthen from 0.25 to 0.9 radians. They are spaced
        // about 2.09 apart, so they never join into a ring.
        canvas.stroke_arc(at, 43.0f - 6.0f * p, a, a + 0.25f + 0.65f * p, 10, 2.0f, c);
    }
    const Vec2f d = direction(t.start, t.end);
    // A pointer towards t.end from 46 to 60 units out, clear of the arcs, whose radius is at most
    // 43.
    canvas.stroke_line({at.x + d.x * 46.0f, at.y + d.y * 46.0f},
                       {at.x + d.x * 60.0f, at.y + d.y * 60.0f}, 1.3f,
                       t.tint.with_alpha(std::min(1.0f, 0.35f + 0.5f * p)));
}

void TraceLayer::_enemy_marks(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                              float f) {
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.start);
    const Vec2f d = direction(t.start, t.end);
    const Vec2f n{-d.y, d.x};
    // Maps distances along and across the heading to canvas points, so the marks below can be laid
    // out as if the enemy faced +x.
    const auto out = [&](float along, float side) {
        return Vec2f{at.x + d.x * along + n.x * side, at.y + d.y * along + n.y * side};
    };
    if (t.kind == TraceKind::enemy_dash) {
        std::array<Vec2f, 6> dashes{};
        for (int k = 0; k < 3; ++k) {
            // Dashes 7 long with gaps of 6: 20 to 27, 33 to 40 and 46 to 53.
            const float from = 20.0f + 13.0f * static_cast<float>(k);
            dashes[static_cast<size_t>(2 * k)] = out(from, 0.0f);
            dashes[static_cast<size_t>(2 * k + 1)] = out(from + 7.0f, 0.0f);
        }
        canvas.stroke_segments(dashes, 1.4f, t.tint.with_alpha(std::min(1.0f, 0.2f + 0.5f * p)));
        return;
    }
    // The two side rails start at 16 and stretch from 6 to 18 units long as the attack nears,
    // brightening from 0.25 to 0.75.
    const float reach = 22.0f + 12.0f * p;
    const std::array<Vec2f, 4> rails = {out(16.0f, 7.0f), out(reach, 7.0f), out(16.0f, -7.0f),
                                        out(reach, -7.0f)};
    canvas.stroke_segments(rails, 1.2f, t.tint.with_alpha(std::min(1.0f, 0.25f + 0.5f * p)));
}

void TraceLayer::_boss_cast(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                            float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.start);
    glow(ctx, canvas, at, 64.0f, t.tint, 0.35f * f);
    const Color light = t.tint.lightened(0.6f).with_alpha(f);
    // Six darts leave in even steps of 60 degrees, from 20 to 58 units out, shrinking as they
    // fade.
    for (int k = 0; k < 6; ++k) {
        const float a = t.angle + static_cast<float>(k) * SIXTH;
        rhombus(canvas, polar(at, 20.0f + 38.0f * p, a), a, 7.0f * f, 2.0f * f, light);
    }
}

void TraceLayer::_prism_shift(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                              float f) {
    if (!(f > 0.0f)) return;
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.end);
    for (int k = 0; k < 3; ++k) {
        // The starting angles are fixed and t.angle is not used; the trio turns by 0.4 radians
        // while moving from 0.7 to 1.2 of scale_value.
        const float a = static_cast<float>(k) * THIRD + 0.4f * p;
        const Vec2f q = polar(at, t.scale_value * (0.7f + 0.5f * p), a);
        glow(ctx, canvas, q, 17.0f, t.tint, 0.25f * f);
        rhombus(canvas, q, a, 6.0f * f, 3.0f * f, t.tint.with_alpha(0.8f * f));
    }
}

}  // namespace zivolo
