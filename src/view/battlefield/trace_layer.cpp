// The dispatch by kind, and the traces drawn along a line: muzzle flashes,
// laser rays, reflections, hostile shots, lightning links, heals and sonic
// cones.

#include "view/battlefield/trace_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/pulse_fronts.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// The longer half-axis lies along +x, so turning the shape by a direction's angle points its tip
// that way.
constexpr std::array<Vec2f, 4> RHOMBUS = {{{1, 0}, {0, 0.82f}, {-1, 0}, {0, -0.82f}}};

Vec2f add(Vec2f p, Vec2f d, float k = 1.0f) {
    return {p.x + d.x * k, p.y + d.y * k};
}

Vec2f lerp(Vec2f a, Vec2f b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Points that almost coincide have no usable direction; +x stands in for it and avoids a division
// by zero.
Vec2f unit(Vec2f from, Vec2f to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float d = std::hypot(dx, dy);
    return d > 0.0001f ? Vec2f{dx / d, dy / d} : Vec2f{1.0f, 0.0f};
}

// Needs a and b to differ. Over 0 to 0.65, x = 0.1625 gives t = 0.25 and a result of about 0.16, a
// slow start; the midpoint gives exactly one half.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Glows are optional: without ctx.shapes the trace keeps its strokes and discs and loses just the
// halo.
void glow(const EffectContext& ctx, Canvas& canvas, Vec2f at, float radius, Color tint,
          float opacity) {
    if (ctx.shapes) ctx.shapes->draw_glow(canvas, at, radius, tint, opacity);
}

}  // namespace

const Color TraceLayer::CHAIN_CORE{1.0f, 0.97f, 0.78f, 1.0f};
const Color TraceLayer::CREAM = Color::from_hex(0xfff1d8);
const Color TraceLayer::CRITICAL_RING = Color::from_hex(0xffe6a3);
const Color TraceLayer::SONIC_EDGE = Color::from_hex(0xe6f8ff);

// Life is what remains, so 0.3 left of 0.4 gives 0.75. A zero, negative or NaN duration counts as
// finished, which also avoids the division.
float TraceLayer::fade(const CombatTrace& trace) {
    if (!(trace.duration > 0.0f)) return 0.0f;
    return std::clamp(trace.life / trace.duration, 0.0f, 1.0f);
}

float TraceLayer::blast_radius(float sigma, float p) {
    const float B = std::max(8.0f, sigma);
    const float q = 1.0f - p;
    return 4.0f + B * (1.0f - q * q);
}

// Grows evenly from 12 % of sigma to the whole of it; sigma 100 gives 56 at half-life.
float TraceLayer::sonic_front_radius(float sigma, float p) {
    return sigma * (0.12f + 0.88f * p);
}

// A call draws one side of the split, so a frame needs one call with `under` true and another with
// it false to show all traces. The deque is walked from front to back, which puts later entries on
// top within the layer.
void TraceLayer::draw(Canvas& canvas, const EffectContext& ctx,
                      const std::deque<CombatTrace>& traces, bool under) {
    const TextureId sprite = ctx.shapes ? ctx.shapes->glow_texture() : NO_TEXTURE;
    PulseFronts pen(canvas, ctx.arena, sprite);
    for (const CombatTrace& t : traces) {
        if (is_under_trace(t.kind) == under) draw_trace(canvas, ctx, pen, t);
    }
}

// Computes f and p once for all kinds. There is no default case, so a new TraceKind draws nothing
// until it gets a branch here, and it must also be sorted into a layer by is_under_trace.
void TraceLayer::draw_trace(Canvas& canvas, const EffectContext& ctx, PulseFronts& pen,
                            const CombatTrace& t) {
    const float f = fade(t);
    const float p = 1.0f - f;
    switch (t.kind) {
        case TraceKind::core_muzzle:
            return _core_muzzle(canvas, ctx, t, f);
        case TraceKind::muzzle:
            return _muzzle(canvas, ctx, t, f);
        case TraceKind::laser:
            return _laser(canvas, ctx, t, f);
        case TraceKind::reflect: {
            // Clipped in arena coordinates first and shaken afterwards, so the shake does not
            // alter where the beam is cut.
            const Vec2f end = BattlefieldShapes::clip_beam_end(ctx.arena, t.start, t.end);
            BattlefieldShapes::draw_luminous_line(canvas, ctx.shaken(t.start), ctx.shaken(end),
                                                  t.tint, 1.4f, 0.8f * f);
            return;
        }
        case TraceKind::hostile:
            BattlefieldShapes::draw_luminous_line(canvas, ctx.shaken(t.start), ctx.shaken(t.end),
                                                  t.tint, 1.1f, 0.65f * f);
            return;
        case TraceKind::chain:
            return _chain(canvas, ctx, t, f);
        // Shield hits and plain impacts share one drawing and differ by what the trace carries;
        // _impact tests for the critical kind alone.
        case TraceKind::impact:
        case TraceKind::critical_impact:
        case TraceKind::shield_hit:
            return _impact(canvas, ctx, t, f);
        case TraceKind::combo:
            return _combo(canvas, ctx, t, f);
        case TraceKind::bounce:
            return _bounce(canvas, ctx, t, f);
        case TraceKind::death:
        case TraceKind::explosion:
            return _blast(canvas, ctx, t, f);
        case TraceKind::heal:
            return _heal(canvas, ctx, t, f);
        case TraceKind::sonic:
            return _sonic(ctx, pen, t, f);
        case TraceKind::pulse:
            return pen.draw_pulse_front(t, ctx.shaken(t.start), p, f);
        case TraceKind::music_gain:
            return pen.draw_music_gain(t, ctx.shaken(t.start), p, f);
        // The ring starts at the trace's own scale_value and widens by 5 over its life.
        case TraceKind::pulse_tap:
            canvas.stroke_circle(ctx.shaken(t.start), t.scale_value + 5.0f * p, 0.8f,
                                 t.tint.with_alpha(0.23f * f), 32);
            return;
        case TraceKind::upgrade:
            canvas.stroke_circle(ctx.shaken(t.start), 26.0f + 65.0f * p, 1.5f,
                                 t.tint.with_alpha(0.42f * f), 48);
            return;
        case TraceKind::boss:
        case TraceKind::boss_warning:
            return _boss_marks(canvas, ctx, t, f);
        case TraceKind::enemy_dash:
        case TraceKind::enemy_warning:
            return _enemy_marks(canvas, ctx, t, f);
        case TraceKind::boss_cast:
            return _boss_cast(canvas, ctx, t, f);
        case TraceKind::prism_shift:
            return _prism_shift(canvas, ctx, t, f);
    }
}

void TraceLayer::_core_muzzle(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                              float f) {
    const Vec2f at = ctx.shaken(t.start);
    glow(ctx, canvas, at, 12.0f, t.tint, 0.3f * f);
    if (f > 0.0f) canvas.fill_disc(at, 2.1f * f, t.tint.with_alpha(0.85f * f));
}

void TraceLayer::_muzzle(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const Vec2f at = ctx.shaken(t.start);
    // Taken from the unshaken points, so the screen shake moves the flash without turning it.
    const Vec2f d = unit(t.start, t.end);
    const float angle = std::atan2(d.y, d.x);
    glow(ctx, canvas, at, 29.0f, t.tint, 0.65f * f);
    BattlefieldShapes::draw_polygon_at(canvas, RHOMBUS, at, angle, {12.0f * f, 4.0f * f},
                                       t.tint.with_alpha(f));
    BattlefieldShapes::draw_polygon_at(canvas, RHOMBUS, at, angle, {7.0f * f, 2.0f * f},
                                       t.tint.lightened(0.85f).with_alpha(f));
    // The direction turned by a quarter, used for a cross-stroke that reaches 8 * f to both sides
    // of the muzzle.
    const Vec2f n{-d.y, d.x};
    canvas.stroke_line(add(at, n, -8.0f * f), add(at, n, 8.0f * f), 1.0f,
                       t.tint.lightened(0.4f).with_alpha(0.6f * f));
}

void TraceLayer::_laser(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    const Vec2f start = ctx.shaken(t.start);
    // The cut is made before the shake, as for reflections.
    const Vec2f end = ctx.shaken(BattlefieldShapes::clip_beam_end(ctx.arena, t.start, t.end));
    const float cw = std::max(0.0f, t.collision_width);
    // The band and the halo are wider than the ray; keep them off the interface.
    canvas.save();
    canvas.clip_rect(ctx.arena);
    // A faint band as wide as the collision width, so the visible ray hints at the area it covers.
    if (cw > 0.5f) canvas.stroke_line(start, end, cw, t.tint.with_alpha(0.065f * f));
    // The ray takes 16 % of the collision width, held between 1.5 and 7, and thins with f. A width
    // of 20 gives 3.2 + 0.6 = 3.8 when new and nears 0.6 at the end.
    const float width = std::clamp(0.16f * cw, 1.5f, 7.0f) * f + 0.6f;
    BattlefieldShapes::draw_luminous_line(canvas, start, end, t.tint, width, f);
    canvas.restore();
    // A glint runs down the ray in its first 45 % of life.
    const float sweep = std::min(1.0f, 2.2f * (1.0f - f));
    glow(ctx, canvas, lerp(start, end, sweep), 21.0f, t.tint, 0.25f * f);
    glow(ctx, canvas, start, 22.0f, t.tint, 0.42f * f);
}

void TraceLayer::_chain(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    if (!(f > 0.0f)) return;
    std::array<Vec2f, CombatTrace::MAX_POINTS> path{};
    size_t n = 0;
    // The copy has no bounds test of its own: it relies on points() yielding no more than
    // MAX_POINTS entries.
    for (Vec2f q : t.points()) path[n++] = ctx.shaken(q);
    // A trace without a usable path becomes a straight link from start to end, so the code below
    // can count on at least two points.
    if (n < 2) {
        path[0] = ctx.shaken(t.start);
        path[1] = ctx.shaken(t.end);
        n = 2;
    }
    const std::span<const Vec2f> line(path.data(), n);
    // Four strokes over the same path, from wide and faint to thin and bright, build the glow; the
    // order keeps the pale core on top.
    canvas.stroke_polyline(line, 16.0f, t.tint.with_alpha(0.08f * f));
    canvas.stroke_polyline(line, 7.0f, t.tint.with_alpha(0.2f * f));
    canvas.stroke_polyline(line, 2.5f, t.tint.with_alpha(f));
    canvas.stroke_polyline(line, 0.8f, CHAIN_CORE.with_alpha(f));

    // Short side branches, fixed by their place on the path so they hold still.
    for (size_t i : {size_t{2}, size_t{8}, size_t{14}}) {
        // A branch needs a neighbour on both sides. The indices ascend, so once one is too far
        // along the rest are too: with n = 9, index 2 forks and index 8 stops the loop.
        if (i + 1 >= n) break;
        const Vec2f p = path[i];
        const Vec2f d = unit(path[i - 1], path[i + 1]);
        const float side = i % 4 == 0 ? 1.0f : -1.0f;
        const Vec2f s{-d.y * side, d.x * side};
        // Side and length come from the index alone, with no random numbers. Indices 2, 8 and 14
        // give lengths 14, 12 and 18, with 8 on the opposite side from the other two.
        const float reach = 12.0f + static_cast<float>((i * 5) % 8);
        // The middle point lies further along the path than the tip (0.35 against 0.2 of reach),
        // which gives the branch its kink.
        const std::array<Vec2f, 3> fork = {p, add(add(p, s, 0.5f * reach), d, 0.35f * reach),
                                           add(add(p, s, reach), d, 0.2f * reach)};
        canvas.stroke_polyline(fork, 1.0f, t.tint.lightened(0.3f).with_alpha(0.48f * f));
    }
    glow(ctx, canvas, path[n - 1], 18.0f, t.tint, 0.35f * f);
}

void TraceLayer::_heal(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f) {
    const float p = 1.0f - f;
    const Vec2f start = ctx.shaken(t.start), end = ctx.shaken(t.end);
    // The bead arrives at p = 0.65 and rests at the target for the remaining life.
    const Vec2f bead = lerp(start, end, smoothstep(0.0f, 0.65f, p));
    // Zero at both ends of life and 1 halfway, so the trail and the plus sign fade in as well as
    // out.
    const float swell = std::sin(PI * p);
    glow(ctx, canvas, bead, 23.0f, t.tint, 0.4f * f);
    BattlefieldShapes::draw_luminous_line(canvas, start, bead, t.tint, 0.8f, 0.5f * swell);
    if (f > 0.0f) canvas.fill_disc(bead, 2.3f, t.tint.lightened(0.3f).with_alpha(f));
    if (swell > 0.005f) {
        // Smaller y is higher on screen: the plus climbs from 7 to 19 units above the target.
        const Vec2f plus{end.x, end.y - (7.0f + 12.0f * p)};
        const std::array<Vec2f, 4> arms = {{{plus.x - 4.0f, plus.y},
                                            {plus.x + 4.0f, plus.y},
                                            {plus.x, plus.y - 4.0f},
                                            {plus.x, plus.y + 4.0f}}};
        canvas.stroke_segments(arms, 1.8f, t.tint.lightened(0.35f).with_alpha(swell));
    }
}

void TraceLayer::_sonic(const EffectContext& ctx, PulseFronts& pen, const CombatTrace& t, float f) {
    const float p = 1.0f - f;
    const Vec2f at = ctx.shaken(t.start);
    const float from = t.angle - t.half_angle, to = t.angle + t.half_angle;
    const float front = sonic_front_radius(t.scale_value, p);
    for (int k = 0; k < 3; ++k) {
        const float r = front - 13.0f * static_cast<float>(k);
        // Rear fronts wait until they have left the origin. With scale_value 100 at p = 0 the
        // front is at 12, so the second would be at -1 and is skipped.
        if (r <= 2.0f) continue;
        // The three fronts start at 0.7, 0.52 and 0.34, so the trailing ones look weaker.
        const float alpha = f * (0.7f - 0.18f * static_cast<float>(k));
        pen.draw_pulse_arc(at, r, from, to, 36, t.tint.with_alpha(0.2f * alpha), 10.0f);
        pen.draw_pulse_arc(at, r, from, to, 36, t.tint.with_alpha(alpha), 2.2f);
        // The leading front alone gets the pale edge and a glow at both corners of the cone.
        if (k == 0) {
            pen.draw_pulse_arc(at, r, from, to, 36, SONIC_EDGE.with_alpha(0.65f * alpha), 0.7f);
            for (float a : {from, to}) {
                const Vec2f tip{at.x + r * std::cos(a), at.y + r * std::sin(a)};
                pen.draw_pulse_glow(tip, 12.0f, t.tint, 0.3f * alpha);
            }
        }
    }
}

}  // namespace zivolo
