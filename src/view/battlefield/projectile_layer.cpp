/*
 * Draws shots as fading ribbons with a head shaped by their kind, and mines as standing markers.
 * For a ribbon, trail_segments first cuts the sampled path to its length and to the arena;
 * _draw_ribbon then layers haze, tapered body and hot core over those segments and ends with the
 * head. Cutting and arena tests use battle coordinates, and the shake is added only when something
 * is placed on the canvas. Motion comes from the view clock, so the layer keeps no state between
 * frames.
 */
#include "view/battlefield/projectile_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/arena_clip.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
constexpr int MINES = 11;
// Tips ahead and behind, 0.82 to each side.
constexpr std::array<Vec2f, 4> RHOMBUS = {{{1, 0}, {0, 0.82f}, {-1, 0}, {0, -0.82f}}};
const Color CREAM = Color::from_hex(0xfff1d8);
const Color WHITE{1, 1, 1, 1};

Vec2f add(Vec2f p, Vec2f d, float k = 1.0f) {
    return {p.x + d.x * k, p.y + d.y * k};
}

float length(Vec2f a, Vec2f b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Points on the border count as inside; a NaN coordinate does not.
bool inside(const Rect2& r, Vec2f p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// A unit polygon placed with its dark copy a little lower as its shadow.
void stamp(Canvas& canvas, std::span<const Vec2f> polygon, Vec2f at, float angle, Vec2f scale,
           Color color, float drop = 1.1f) {
    // Drawn first so the body covers it. The drop is added to the position, not the polygon, so
    // the shadow falls the same way at any angle.
    BattlefieldShapes::draw_polygon_at(canvas, polygon, {at.x, at.y + drop}, angle, scale,
                                       BattlefieldShapes::SHADOW_COLOR);
    BattlefieldShapes::draw_polygon_at(canvas, polygon, at, angle, scale, color);
}

}  // namespace

const Color ProjectileLayer::CORE_SHOT_COLOR = Color::from_hex(0xc5eee9);

float ProjectileLayer::trail_length(ProjectileKind kind) {
    switch (kind) {
        case ProjectileKind::core_charge:
            return CORE_CHARGE_TRAIL;
        case ProjectileKind::homing:
            return HOMING_TRAIL;
        default:
            return SHELL_TRAIL;
    }
}

// A negative module marks a core shot. Shots of generation 1 and up are a quarter lighter than the
// weapon's own colour.
Color ProjectileLayer::ribbon_color(const ProjectileRibbon& ribbon) {
    const Color c = ribbon.module < 0 ? CORE_SHOT_COLOR : CombatSymbols::color(ribbon.module);
    return ribbon.generation >= 1 ? c.lightened(0.25f) : c;
}

float ProjectileLayer::head_glow_opacity(Vec2f head, const Rect2& arena, float radius) {
    if (!(radius > 0.0f) || !inside(arena, head)) return 0.0f;
    const double edge = std::min({head.x - arena.x, arena.x + arena.w - head.x, head.y - arena.y,
                                  arena.y + arena.h - head.y});
    // The glow weakens once its radius would reach past the nearest wall: at radius 19 and 9.5 px
    // from the wall it is 0.55 * 0.5 = 0.275, and at the wall it is 0.
    return 0.55f * std::clamp(static_cast<float>(edge) / radius, 0.0f, 1.0f);
}

float ProjectileLayer::mine_arming_share(double timer) {
    // A finished or unusable timer counts as fully armed. A timer longer than MINE_ARMING_SECONDS
    // clamps to 0 below.
    if (!std::isfinite(timer) || timer <= 0.0) return 1.0f;
    return std::clamp(1.0f - static_cast<float>(timer) / MINE_ARMING_SECONDS, 0.0f, 1.0f);
}

// Walks back from the last point, the head end, until the length for this kind is used up or out
// is full. With full life, a length of 100 and samples 60 apart, the first piece fades from 1 to
// 0.4 and the second is cut to 40 and fades from 0.4 to 0.
int ProjectileLayer::trail_segments(const ProjectileRibbon& ribbon, const Rect2& arena,
                                    std::span<RibbonSegment> out) {
    // The remaining life dims the whole trail, on top of the fade along its length.
    const float A = std::clamp(ribbon.life / ProjectileRibbon::RIBBON_LIFE, 0.0f, 1.0f);
    const float M = trail_length(ribbon.kind);
    const std::span<const Vec2f> pts = ribbon.points();
    int count = 0;
    float walked = 0.0f;
    // The test reads i before the decrement, so the body sees the last index down to 1 and i - 1
    // is valid. With no points or a single one the body never runs.
    for (size_t i = pts.size(); i-- > 1 && walked < M && count < static_cast<int>(out.size());) {
        const Vec2f a = pts[i];
        Vec2f b = pts[i - 1];
        float len = length(a, b);
        // Skips samples that almost coincide and NaN lengths, so the division by len below is
        // defined.
        if (!(len > 0.01f)) continue;
        if (walked + len > M) {
            b = ArenaClip::point_at(a, b, (M - walked) / len);
            len = M - walked;
        }
        const float h = A * (1.0f - walked / M);
        const float g = A * std::max(0.0f, 1.0f - (walked + len) / M);
        // Counted before the arena cut, so a stretch outside the arena still uses up trail length.
        // The fades likewise belong to the ends of the uncut piece.
        walked += len;
        const SegmentRange kept = ArenaClip::pulse_segment_range(a, b, arena);
        if (kept.empty()) continue;
        const Vec2f head = ArenaClip::point_at(a, b, kept.t0);
        const Vec2f tail = ArenaClip::point_at(a, b, kept.t1);
        // Also keeps zero-length pieces away from _draw_ribbon, which divides by the segment
        // length.
        if (length(head, tail) < 0.1f) continue;
        out[static_cast<size_t>(count++)] = {head, tail, h, g};
    }
    return count;
}

void ProjectileLayer::draw(Canvas& canvas, const EffectContext& ctx, const RibbonTable& ribbons,
                           std::span<const Projectile> projectiles) {
    // Mines go on top of all ribbons. Other projectiles are not drawn from the projectile list,
    // only through their ribbon.
    for (const auto& entry : ribbons) _draw_ribbon(canvas, ctx, entry.second);
    for (const Projectile& p : projectiles) {
        if (p.kind == ProjectileKind::mine) _draw_mine(canvas, ctx, p);
    }
}

void ProjectileLayer::_draw_ribbon(Canvas& canvas, const EffectContext& ctx,
                                   const ProjectileRibbon& ribbon) {
    const Color color = ribbon_color(ribbon);
    const bool charge = ribbon.kind == ProjectileKind::core_charge;
    // Core charges are small and many; their trails are thinner.
    const float lw = charge ? 0.7f : 1.0f;
    const float hw = charge ? 0.66f : 1.0f;
    const Color light = color.lightened(0.24f);
    const Color hot = color.lightened(0.8f);

    std::array<RibbonSegment, ProjectileRibbon::MAX_POINTS> segments{};
    const int n = trail_segments(ribbon, ctx.arena, segments);

    // Haze, glow and the white-hot core run along each unbroken stretch of the
    // trail as one stroke, so the joints between samples do not show as beads.
    std::array<Vec2f, ProjectileRibbon::MAX_POINTS + 1> run{};
    // One entry more than there can be segments, because m joined segments have m + 1 points.
    std::array<float, ProjectileRibbon::MAX_POINTS + 1> fades{};
    std::array<Color, ProjectileRibbon::MAX_POINTS + 1> shades{};
    // Groups segments while each starts exactly where the one before it ended. If the third of
    // three starts elsewhere, say after an arena cut, stroke is called with 3 points and then with
    // 2. The buffers are reused, so a run is valid only during its call.
    const auto for_each_run = [&](auto&& stroke) {
        for (int i = 0; i < n;) {
            size_t m = 0;
            run[m] = ctx.shaken(segments[static_cast<size_t>(i)].head);
            fades[m++] = segments[static_cast<size_t>(i)].head_fade;
            do {
                const RibbonSegment& s = segments[static_cast<size_t>(i)];
                run[m] = ctx.shaken(s.tail);
                fades[m++] = s.tail_fade;
                ++i;
            } while (i < n && segments[static_cast<size_t>(i)].head ==
                                  segments[static_cast<size_t>(i - 1)].tail);
            stroke(std::span<const Vec2f>(run.data(), m), m);
        }
    };
    // Reads the fades of the current run and overwrites shades on each call, so a returned span
    // must be used before the next one is made.
    const auto tones = [&](size_t m, Color c, float k) {
        for (size_t j = 0; j < m; ++j) shades[j] = c.with_alpha(k * fades[j]);
        return std::span<const Color>(shades.data(), m);
    };

    for_each_run([&](std::span<const Vec2f> line, size_t m) {
        // A stroke has one width, taken from the fade at the front of the run; along the line only
        // the opacity falls.
        const float h = fades[0];
        canvas.stroke_polyline(line, tones(m, color, 0.06f), (15.0f + 4.0f * h) * lw);
        canvas.stroke_polyline(line, tones(m, color, 0.2f), (7.0f + 3.0f * h) * lw);
    });
    for (int i = 0; i < n; ++i) {
        const RibbonSegment& s = segments[static_cast<size_t>(i)];
        const Vec2f a = ctx.shaken(s.head), b = ctx.shaken(s.tail);
        const float h = s.head_fade, g = s.tail_fade;
        const float len = length(a, b);
        const Vec2f n_dir{-(b.y - a.y) / len, (b.x - a.x) / len};
        // Joints take the head's width and tone, so the ribbon tapers smoothly
        // and only the far end of a stretch narrows to the tail.
        const bool joined = i + 1 < n && segments[static_cast<size_t>(i + 1)].head == s.tail;
        // Distances from the middle line to each side: at full fade 0.45 + 2.1 = 2.55 px for a
        // normal shot. A joined neighbour begins with this tail's fade, so the same formula gives
        // both sides of the joint one width.
        const float wa = (0.45f + 2.1f * h) * hw;
        const float wb = ((joined ? 0.45f : 0.15f) + 2.1f * g) * hw;
        const std::array<Vec2f, 4> quad = {add(a, n_dir, wa), add(b, n_dir, wb), add(b, n_dir, -wb),
                                           add(a, n_dir, -wa)};
        const Color ca = light.with_alpha(0.85f * h);
        const Color cb = joined ? light.with_alpha(0.85f * g) : color.with_alpha(0.2f * g);
        const std::array<Color, 4> quad_shades = {ca, cb, cb, ca};
        canvas.fill_polygon(quad, quad_shades);
    }
    // Comes after the body so that the bright core lies on top of it.
    for_each_run([&](std::span<const Vec2f> line, size_t m) {
        canvas.stroke_polyline(line, tones(m, hot, 0.82f), std::max(0.65f, 1.1f * fades[0]) * lw);
    });
    // An inactive ribbon has lost its head and only its trail fades out. The arena test uses the
    // unshaken position, so shake at a wall does not make the head flicker.
    if (ribbon.active && inside(ctx.arena, ribbon.head)) _draw_head(canvas, ctx, ribbon, color);
}

void ProjectileLayer::_draw_head(Canvas& canvas, const EffectContext& ctx,
                                 const ProjectileRibbon& ribbon, Color color) {
    const Vec2f p = ctx.shaken(ribbon.head);
    const bool charge = ribbon.kind == ProjectileKind::core_charge;
    const float glow = charge ? 12.0f : 19.0f;
    if (ctx.shapes) {
        ctx.shapes->draw_glow(canvas, p, glow, color,
                              head_glow_opacity(ribbon.head, ctx.arena, glow));
    }
    // A shot at rest has no direction; atan2 of two zeros gives 0, so it faces +x.
    const float angle = std::atan2(ribbon.velocity.y, ribbon.velocity.x);
    const Vec2f d{std::cos(angle), std::sin(angle)};

    switch (ribbon.kind) {
        case ProjectileKind::core_charge: {
            stamp(canvas, RHOMBUS, p, angle, {4.0f, 2.0f}, color.lightened(0.35f), 1.0f);
            canvas.fill_disc(p, 0.9f, WHITE);
            break;
        }
        case ProjectileKind::homing: {
            // Offsets below are written in px for the full dart, and s / 0.36 is 1 for it and 0.73
            // for later generations. The flame's far end at -11 px thus moves to about -8 px on a
            // smaller dart.
            const float s = 0.36f * (ribbon.generation >= 1 ? 0.73f : 1.0f);
            const Color flame = color.lightened(0.35f);
            canvas.stroke_line(add(p, d, -11.0f * s / 0.36f), add(p, d, -3.0f * s / 0.36f),
                               4.5f * s / 0.36f, flame.with_alpha(0.5f));
            canvas.stroke_line(add(p, d, -9.0f * s / 0.36f), add(p, d, -3.0f * s / 0.36f),
                               1.6f * s / 0.36f, CREAM.with_alpha(0.9f));
            stamp(canvas, CombatSymbols::DART, p, angle, {s, s}, color, 1.2f);
            // Here 13 is in glyph units, like the dart's points: 13 * 0.36 is about 4.7 px, just
            // behind the tip at 17 * 0.36, about 6.1 px.
            canvas.fill_disc(add(p, d, 13.0f * s), 1.4f * s / 0.36f, CREAM);
            break;
        }
        case ProjectileKind::ricochet: {
            const float r = std::max(1.5f, ribbon.radius);
            // The spin follows the view clock, not the flight direction, so a bounce does not make
            // it jump.
            const float spin = ctx.turn(3.0);
            stamp(canvas, RHOMBUS, p, spin, {r, r}, color, 1.2f);
            BattlefieldShapes::draw_polygon_at(canvas, RHOMBUS, p, spin, {0.55f * r, 0.55f * r},
                                               color.lightened(0.55f));
            canvas.fill_disc(p, 0.9f, WHITE);
            break;
        }
        default: {
            stamp(canvas, RHOMBUS, p, angle, {4.4f, 2.3f}, color, 1.1f);
            // The streak reaches further forward than back, which marks the nose of the otherwise
            // symmetric rhombus.
            canvas.stroke_line(add(p, d, -1.5f), add(p, d, 3.6f), 1.0f,
                               color.lightened(0.75f).with_alpha(0.95f));
            break;
        }
    }
}

void ProjectileLayer::_draw_mine(Canvas& canvas, const EffectContext& ctx, const Projectile& mine) {
    if (!std::isfinite(mine.position.x) || !std::isfinite(mine.position.y)) return;
    const Color color = CombatSymbols::color(MINES);
    const Vec2f p = ctx.shaken(mine.position);
    // Swings between 0.5 and 0.8. The id shifts the phase so that mines do not pulse together, and
    // the remainder keeps the number small enough for float precision.
    const float w = 0.65f + 0.15f * std::sin(ctx.turn(5.0) + static_cast<float>(mine.id % 1000));
    // A NaN timer counts as armed, in line with mine_arming_share.
    const bool armed = !(mine.timer > 0.0);
    if (ctx.shapes) {
        ctx.shapes->draw_glow(canvas, p, 18.0f, color, 0.18f * w);
        // The hexagon comes from the shape library, so without one a mine is just its disc with
        // lugs or arc.
        const std::span<const Vec2f> hex = ctx.shapes->core_polygon();
        // The dark copy is larger, 6.8 against 5.0, and so shows as a rim around the body.
        BattlefieldShapes::draw_polygon_at(canvas, hex, {p.x, p.y + 1.0f}, 0.0f, {6.8f, 6.8f},
                                           color.darkened(0.78f));
        BattlefieldShapes::draw_polygon_at(canvas, hex, p, 0.0f, {5.0f, 5.0f},
                                           color.with_alpha(0.65f));
    }
    canvas.fill_disc(p, 2.0f, color.lightened(0.55f).with_alpha(armed ? 1.0f : 0.3f));
    if (armed) {
        std::array<Vec2f, 6> lugs{};
        for (int k = 0; k < 3; ++k) {
            // Lugs stand at -90, 30 and 150 degrees. Each takes two neighbouring entries, its
            // inner and outer end, because the canvas strokes the points in pairs.
            const float a = -PI / 2.0f + static_cast<float>(k) * TAU / 3.0f;
            const Vec2f d{std::cos(a), std::sin(a)};
            lugs[static_cast<size_t>(2 * k)] = add(p, d, 6.0f);
            lugs[static_cast<size_t>(2 * k + 1)] = add(p, d, 8.8f);
        }
        canvas.stroke_segments(lugs, 1.3f, color.lightened(0.3f).with_alpha(w));
        // The arc below shows arming progress, which an armed mine no longer has.
        return;
    }
    const float share = mine_arming_share(mine.timer);
    if (share > 0.0f) {
        // The arc grows from -90 degrees: a share of 0.25 reaches 0 degrees, and a full share
        // closes the circle.
        canvas.stroke_arc(p, 9.0f, -PI / 2.0f, -PI / 2.0f + share * TAU, 24, 1.2f,
                          color.lightened(0.3f).with_alpha(0.85f));
    }
}

}  // namespace zivolo
