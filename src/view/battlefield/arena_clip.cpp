/*
 * Cuts segments, glow squares and beams to a rectangle. Segments narrow one range of fractions
 * axis by axis, glows intersect two rectangles, and beams stop at the nearest border they cross.
 * Nothing is remembered between calls.
 */
#include "view/battlefield/arena_clip.hpp"

namespace zivolo {

namespace {

// Narrows [t0, t1] to where p + t d lies between lo and hi on one axis; false
// when nothing is left.
bool clip_axis(double p, double d, double lo, double hi, double& t0, double& t1) {
    // A nearly flat axis would divide by almost zero, so it only asks whether the point is within
    // bounds. Otherwise, going from -50 to 150 against 0 to 100 gives 0.25 and 0.75.
    if (std::fabs(d) < ArenaClip::FLAT_AXIS) return p >= lo && p <= hi;
    double enter = (lo - p) / d, leave = (hi - p) / d;
    // Moving backwards meets the high bound first.
    if (d < 0.0) std::swap(enter, leave);
    t0 = std::max(t0, enter);
    t1 = std::min(t1, leave);
    return t0 <= t1;
}

bool finite(Vec2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

SegmentRange ArenaClip::pulse_segment_range(Vec2f start, Vec2f end, const Rect2& rect) {
    if (!finite(start) || !finite(end) || !(rect.w >= 0.0) || !(rect.h >= 0.0)) return {};
    double t0 = 0.0, t1 = 1.0;
    // The y pass narrows what the x pass left, so both must share t0 and t1.
    if (!clip_axis(start.x, static_cast<double>(end.x) - start.x, rect.x, rect.x + rect.w, t0, t1))
        return {};
    if (!clip_axis(start.y, static_cast<double>(end.y) - start.y, rect.y, rect.y + rect.h, t0, t1))
        return {};
    return {static_cast<float>(t0), static_cast<float>(t1)};
}

bool ArenaClip::contains_circle(const Rect2& rect, Vec2f centre, float radius) {
    return centre.x - radius >= rect.x && centre.x + radius <= rect.x + rect.w &&
           centre.y - radius >= rect.y && centre.y + radius <= rect.y + rect.h;
}

std::optional<GlowCut> ArenaClip::glow_cut(Vec2f point, float radius, const Rect2& arena,
                                           float sprite_size) {
    if (!finite(point) || !(radius > 0.0f) || !(sprite_size > 0.0f)) return std::nullopt;
    const double x0 = std::max<double>(point.x - radius, arena.x);
    const double y0 = std::max<double>(point.y - radius, arena.y);
    const double x1 = std::min<double>(point.x + radius, arena.x + arena.w);
    const double y1 = std::min<double>(point.y + radius, arena.y + arena.h);
    if (!(x1 > x0) || !(y1 > y0)) return std::nullopt;
    // Texels per pixel of the full square.
    const double k = sprite_size / (2.0 * radius);
    const double left = point.x - radius, top = point.y - radius;
    return GlowCut{{x0, y0, x1 - x0, y1 - y0},
                   {(x0 - left) * k, (y0 - top) * k, (x1 - x0) * k, (y1 - y0) * k}};
}

Vec2f ArenaClip::beam_end(const Rect2& arena, Vec2f start, Vec2f end) {
    const double left = arena.x, top = arena.y, right = arena.x + arena.w,
                 bottom = arena.y + arena.h;
    if (end.x >= left && end.x < right && end.y >= top && end.y < bottom) return end;
    const double dx = static_cast<double>(end.x) - start.x,
                 dy = static_cast<double>(end.y) - start.y;
    double f = 1.0;
    // Each test can only lower f, so the first border reached wins: from 100 to 300 with the right
    // edge at 200, f is 0.5.
    if (dx > 0.001) f = std::min(f, (right - start.x) / dx);
    if (dx < -0.001) f = std::min(f, (left - start.x) / dx);
    if (dy > 0.001) f = std::min(f, (bottom - start.y) / dy);
    if (dy < -0.001) f = std::min(f, (top - start.y) / dy);
    // A start already beyond the border can give a negative f, which becomes 0 and returns the
    // start.
    f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 1.0;
    return {static_cast<float>(start.x + dx * f), static_cast<float>(start.y + dy * f)};
}

}  // namespace zivolo
