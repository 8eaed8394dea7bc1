/*
 * Draws both kinds of ring by layering translucent strokes, wide and faint first, narrow and
 * bright last. The ring functions take their sizes from PulseFrontLayout, derive every width and
 * opacity from a few strengths, and pass arcs, lines and glows to the primitives, which do the
 * cutting. Sparks and spectrum ticks go to the canvas directly, so those two places do their own
 * arena test. Nothing is kept between calls.
 */
#include "view/battlefield/pulse_fronts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "view/battlefield/arena_clip.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/battlefield/pulse_front_layout.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
// The spark of a strong release: a rhombus, tips ahead and behind, 0.82 wide.
constexpr std::array<Vec2f, 4> RHOMBUS = {{{1, 0}, {0, 0.82f}, {-1, 0}, {0, -0.82f}}};

Vec2f polar(Vec2f origin, float radius, float angle) {
    return {origin.x + radius * std::cos(angle), origin.y + radius * std::sin(angle)};
}

Vec2f along(Vec2f p, Vec2f d, float k) {
    return {p.x + d.x * k, p.y + d.y * k};
}

// Eases from 0 at a to 1 at b, flat at both ends; halfway gives 0.5. The bounds must differ, since
// their distance is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

const Color PulseFronts::SHOCK_RAY_CORE = Color::from_hex(0xffd2a6);
// The warm colours belong to traces with clear_ready set, the cold ones to the rest.
const Color PulseFronts::WARM_ACCENT = Color::from_hex(0xffd2b9);
const Color PulseFronts::COLD_ACCENT = Color::from_hex(0xb4f6ff);
const Color PulseFronts::COLD_ACCENT_STREAK = Color::from_hex(0xd5b7ff);
const Color PulseFronts::WARM_ECHO = Color::from_hex(0xff9d67);
const Color PulseFronts::COLD_ECHO = Color::from_hex(0x62dcff);

// ---- Arena-clipped primitives -------------------------------------------------------

void PulseFronts::draw_pulse_arc(Vec2f centre, float radius, float from, float to, int points,
                                 Color colour, float width) {
    // The comparisons are negated so that a NaN radius, width or alpha is rejected too.
    if (!(colour.a > 0.001f) || !(radius > 0.0f) || !(width > 0.0f)) return;
    const Rect2 clip = ArenaClip::stroke_clip(_arena, width);
    // The small tolerance lets a span that lost a little to rounding still count as closed; the
    // sign of the span does not matter.
    const bool full = std::fabs(to - from) >= TAU - 0.0001f;
    // The whole circle is tested even for a short arc, so an arc lying inside the arena still
    // takes the sampled path when the rest of its circle crosses the edge.
    if (ArenaClip::contains_circle(clip, centre, radius)) {
        if (full) {
            _canvas.stroke_circle(centre, radius, width, colour, points);
        } else {
            _canvas.stroke_arc(centre, radius, from, to, points, width, colour);
        }
        return;
    }
    ArenaClip::for_each_arc_run(
        centre, radius, from, to, points, clip,
        [&](std::span<const Vec2f> run) { _canvas.stroke_polyline(run, width, colour); });
}

void PulseFronts::draw_pulse_circle(Vec2f centre, float radius, int points, Color colour,
                                    float width) {
    draw_pulse_arc(centre, radius, 0.0f, TAU, points, colour, width);
}

void PulseFronts::draw_pulse_line(Vec2f start, Vec2f end, Color colour, float width) {
    if (!(colour.a > 0.001f) || !(width > 0.0f)) return;
    // The range is a pair of fractions along start to end, so the kept piece stays on the original
    // line and its slope does not change at the arena's edge.
    const SegmentRange r =
        ArenaClip::pulse_segment_range(start, end, ArenaClip::stroke_clip(_arena, width));
    if (r.empty()) return;
    _canvas.stroke_line(ArenaClip::point_at(start, end, r.t0),
                        ArenaClip::point_at(start, end, r.t1), width, colour);
}

void PulseFronts::draw_pulse_glow(Vec2f point, float radius, Color colour, float opacity) {
    if (_glow == NO_TEXTURE || !(opacity > 0.005f)) return;
    // Only the sprite's width is read, and glow_cut gets that one size for both axes, so the
    // texture is expected to be square.
    const float size = _canvas.texture_size(_glow).x;
    const std::optional<GlowCut> cut = ArenaClip::glow_cut(point, radius, _arena, size);
    if (!cut) return;
    _canvas.draw_texture_region(_glow, cut->dest, cut->source,
                                colour.with_alpha(std::min(opacity, 0.7f)));
}

// ---- Release front --------------------------------------------------------------------

void PulseFronts::draw_pulse_front(const CombatTrace& trace, Vec2f start, float p, float f) {
    const FrontFeatures look = PulseFrontLayout::features(trace.energy, trace.clear_ready);
    // S is the stage, 0 to 8, used for lengths in pixels; s is the same on a 0 to 1 scale, used
    // for opacities and small widths.
    const float S = static_cast<float>(look.stage);
    const float s = S / 8.0f;
    const float R = PulseFrontLayout::pulse_front_radius(trace.scale_value, p);
    const Color tint = trace.tint;
    const Color u = tint.lightened(0.52f);
    // Stage 0 gives a 2 pixel line under a 14 pixel halo; a clearing release gives 2 + 3.36 + 1.4
    // = 6.76 and a halo of about 33.
    const float w = 2.0f + 0.42f * S + (trace.clear_ready ? 1.4f : 0.0f);
    const float o = 0.83f * f;
    const float a = f;
    const float theta = trace.angle;

    // The ring: a wide halo, a glow, the line and a pale core.
    draw_pulse_circle(start, R, FRONT_CIRCLE_POINTS, tint.with_alpha(o * (0.065f + 0.065f * s)),
                      4.0f * w + 6.0f);
    draw_pulse_circle(start, R, FRONT_CIRCLE_POINTS, tint.with_alpha(o * (0.15f + 0.12f * s)),
                      2.1f * w + 2.0f);
    draw_pulse_circle(start, R, FRONT_CIRCLE_POINTS, tint.with_alpha(o), w);
    draw_pulse_circle(start, R, FRONT_CIRCLE_POINTS, u.with_alpha(0.84f * o), 0.7f + 0.65f * s);

    if (look.shock_rays) {
        // Kept at 1 or more because a radius of zero or less would draw nothing.
        draw_pulse_circle(start, std::max(1.0f, R - 14.0f), FRONT_CIRCLE_POINTS,
                          tint.with_alpha(0.3f * o), 2.0f);
        // The rays reach 32 pixels inward at f = 1 and shrink to nothing at f = 0. The floor
        // matters while the ring is small: at R = 22 the inner end would be -10, which polar would
        // place on the opposite side of the core.
        const float inner = std::max(0.0f, R - 32.0f * f);
        for (int k = 0; k < 8; ++k) {
            const float phi = theta + static_cast<float>(k) * PI / 4.0f;
            const Vec2f from = polar(start, inner, phi), to = polar(start, R, phi);
            draw_pulse_line(from, to, tint.with_alpha(0.18f * o), 6.0f);
            draw_pulse_line(from, to, SHOCK_RAY_CORE.with_alpha(0.72f * o), 1.5f);
        }
    }

    const int n = look.segments;
    const float inner_radius = std::max(1.0f, R - 5.0f - 5.0f * s);
    const float inner_span = 0.08f + 0.18f * s;
    const float edge_radius = std::max(0.0f, R - 2.0f);
    // Sparks are filled polygons that no primitive cuts, so each is drawn whole or not at all,
    // judged by its edge point against this smaller rectangle.
    const Rect2 spark_room = ArenaClip::shrunk(_arena, 5.0);
    for (int k = 0; k < n; ++k) {
        // Segments are spaced evenly from the trace's angle, and the whole set turns by 0.14
        // radians over the ring's life.
        const float phi = theta + static_cast<float>(k) * TAU / static_cast<float>(n) + 0.14f * p;
        const Vec2f d{std::cos(phi), std::sin(phi)};
        // The outward direction turned by a quarter. Together with d it forms the local frame in
        // which the forks and sparks are laid out.
        const Vec2f side{-d.y, d.x};
        const Vec2f edge = along(start, d, edge_radius);

        draw_pulse_arc(start, inner_radius, phi, phi + inner_span, 8,
                       u.with_alpha(a * (0.22f + 0.6f * s)), 1.0f + 1.4f * s);
        if (look.rays) {
            draw_pulse_glow(edge, 9.0f + 9.0f * s, tint, a * (0.16f + 0.23f * s));
            // The ray runs inward from the edge, 5.7 pixels long at stage 1 and 17.6 at stage 8.
            draw_pulse_line(along(edge, d, -(4.0f + 1.7f * S)), edge,
                            u.with_alpha(a * (0.25f + 0.55f * s)), 0.8f + 0.65f * s);
        }
        if (look.forks && k % 2 == 0) {
            // A fork is a bent line: at stage 2 it starts 15 pixels inside the edge point, swings
            // 2.75 sideways at 9 pixels, then returns to the edge point.
            const Vec2f tail = along(edge, d, -(13.0f + S));
            const Vec2f knee = along(along(edge, d, -(7.0f + S)), side, 2.0f + 3.0f * s);
            draw_pulse_line(tail, knee, tint.with_alpha(0.67f * a), 1.0f);
            draw_pulse_line(knee, edge, u.with_alpha(0.8f * a), 1.2f);
        }
        if (look.echoes) {
            const float from = phi + 0.1f;
            draw_pulse_arc(start, std::max(1.0f, R - 16.0f - 6.0f * s), from,
                           from + 0.72f * inner_span, 7, tint.with_alpha(a * (0.22f + 0.26f * s)),
                           1.0f);
        }
        if (look.sparks && k % 2 == 1 && ArenaClip::contains_point(spark_room, edge)) {
            const Vec2f at = along(edge, d, -8.0f);
            std::array<Vec2f, 4> rhombus{};
            for (size_t i = 0; i < RHOMBUS.size(); ++i) {
                // Stretches the unit rhombus to 3.8 pixels each way along the ray and about 1.07
                // across it; the next line rotates it into place.
                const float x = 3.8f * RHOMBUS[i].x, y = 1.3f * RHOMBUS[i].y;
                rhombus[i] = {at.x + d.x * x + side.x * y, at.y + d.y * x + side.y * y};
            }
            _canvas.fill_polygon(rhombus, u.with_alpha(0.8f * a));
        }
    }
}

// ---- Gain ring ----------------------------------------------------------------------------

void PulseFronts::draw_music_gain(const CombatTrace& trace, Vec2f start, float p, float f) {
    const float c = static_cast<float>(EnergyPalette::combo_strength(trace.charge));
    const float q = std::clamp(trace.quality, 0.0f, 1.0f);
    const float R = PulseFrontLayout::gain_radius(trace.scale_value, p);
    // Fades in over the first 8% of progress, then out with f. Clamping f at zero keeps pow from a
    // negative base.
    const float e = std::pow(std::max(0.0f, f), 1.25f) * smoothstep(0.0f, 0.08f, p);
    // Quality sets most of the brightness: with q = 0 the factor is 0.24, with q = 1 and no combo
    // 0.77. Everything below scales with o, hence the early return.
    const float o = e * (0.24f + q * (0.53f + 0.23f * c));
    if (!(o > 0.001f)) return;
    const Color tint = trace.tint;
    const float theta = trace.angle;

    draw_pulse_circle(start, R, GAIN_CIRCLE_POINTS, tint.with_alpha(o * (0.13f + 0.08f * c)),
                      7.0f + 2.0f * q + 5.0f * c);
    draw_pulse_circle(start, R, GAIN_CIRCLE_POINTS, tint.with_alpha(0.78f * o),
                      1.0f + 0.5f * q + 1.7f * c);

    // The spectrum: every ring shows another one, since theta is random per trace.
    std::array<Vec2f, 2 * SPECTRUM_TICKS> ticks{};
    // Every fourth tick may add two points, so 48 ticks fill at most 24 places. The tick count
    // must stay a multiple of four, or the accents could overrun this array.
    std::array<Vec2f, SPECTRUM_TICKS / 2> accents{};
    size_t tick_count = 0, accent_count = 0;
    const Rect2 room = ArenaClip::shrunk(_arena, 2.0);
    // The ticks swell and sink once over the ring's life, longest at p = 0.5; there a q of 0 gives
    // 3 pixels and a q of 1 without combo 16.
    const float reach = (3.0f + q * (13.0f + 12.0f * c)) * std::sin(PI * p);
    for (int i = 0; i < SPECTRUM_TICKS; ++i) {
        // Steps of 7.5 degrees make 48 ticks close the circle exactly, so this step and
        // SPECTRUM_TICKS have to change together.
        const float alpha = static_cast<float>(i) * 7.5f * PI / 180.0f;
        // The sum of the two waves, halved, stays within 0 to 1, so v runs from 0.22 to at most 1
        // and no tick vanishes between its neighbours.
        const float v = 0.22f + 0.78f * std::pow(std::fabs(std::sin(3.0f * alpha + theta) +
                                                           std::cos(7.0f * alpha - theta)) /
                                                     2.0f,
                                                 1.5f);
        const float length = reach * v;
        if (!(length > 0.0f)) continue;
        // From the inner end out to the circle, so the outer part is t near 1.
        const Vec2f inner = polar(start, R - length, alpha), outer = polar(start, R, alpha);
        const SegmentRange r = ArenaClip::pulse_segment_range(inner, outer, room);
        if (r.empty()) continue;
        ticks[tick_count++] = ArenaClip::point_at(inner, outer, r.t0);
        ticks[tick_count++] = ArenaClip::point_at(inner, outer, r.t1);
        // An accent covers the outer 30% of its tick, the last 6 pixels of a 20 pixel one. It is
        // left out where the arena has cut that part away.
        if (i % 4 == 0 && r.t1 >= 0.7f) {
            accents[accent_count++] = ArenaClip::point_at(inner, outer, std::max(0.7f, r.t0));
            accents[accent_count++] = ArenaClip::point_at(inner, outer, r.t1);
        }
    }
    if (tick_count > 0) {
        // The points are read in pairs, one pair per tick, which is why both ends are stored
        // together above. One stroke then draws all ticks in a shared width and colour.
        _canvas.stroke_segments(std::span<const Vec2f>(ticks.data(), tick_count),
                                1.2f + 0.5f * q + 0.8f * c, tint.with_alpha(o));
    }
    if (accent_count > 0) {
        const Color accent =
            trace.clear_ready ? WARM_ACCENT : COLD_ACCENT.blend(COLD_ACCENT_STREAK, c);
        _canvas.stroke_segments(std::span<const Vec2f>(accents.data(), accent_count),
                                1.0f + 0.4f * c, accent.with_alpha(0.85f * o));
    }

    if (q > 0.5f) {
        const Color echo = trace.clear_ready ? WARM_ECHO : COLD_ECHO;
        draw_pulse_circle(start, std::max(35.0f, R - 6.0f - 3.0f * c), GAIN_CIRCLE_POINTS,
                          echo.with_alpha(o * (0.2f + 0.16f * c)), 0.8f + 0.7f * c);
    }
    if (c > 0.2f) {
        const Color even = Color::from_hex(trace.clear_ready ? 0xffd098 : 0x6de9ff);
        const Color odd = Color::from_hex(trace.clear_ready ? 0xff727e : 0xb98bff);
        const float radius = std::max(35.0f, R - 3.0f);
        for (int k = 0; k < 6; ++k) {
            // Six short arcs sit 60 degrees apart and drift by 0.1 radians over the ring's life.
            // Their length, width and opacity all grow with c, so they enter faintly just above
            // the 0.2 threshold.
            const float from = static_cast<float>(k) * PI / 3.0f + 0.15f * theta + 0.1f * p;
            draw_pulse_arc(start, radius, from, from + 0.08f + 0.15f * c, 8,
                           (k % 2 == 0 ? even : odd).with_alpha(0.8f * o * c), 1.2f + 1.2f * c);
        }
    }
}

}  // namespace zivolo
