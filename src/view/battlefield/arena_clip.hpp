#pragma once

// Cutting battlefield drawings at the arena's edge, so rings, cones, grid lines
// and beams that reach past the arena never spill over the interface around it.
// Pure geometry, no drawing: the pulse fronts and the layers that draw with them
// turn the results into strokes and sprites.
//
// Segments. A segment from `start` to `end` is kept as the fractions (t0, t1)
// of its length that lie inside a rectangle; edges count as inside.
//
// Arcs. An arc is sampled at evenly spaced points and every chord is cut on its
// own; the kept pieces that touch join into runs, one polyline each.
//
// Units. Battlefield pixels, angles in radians clockwise on screen.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "platform/value.hpp"

namespace zivolo {

// The kept part of a segment as fractions of it, 0 <= t0 <= t1 <= 1, or
// (-1, -1) when nothing of it is inside.
struct SegmentRange {
    float t0 = -1.0f;
    float t1 = -1.0f;

    bool empty() const { return t0 < 0.0f; }
    friend bool operator==(const SegmentRange&, const SegmentRange&) = default;
};

// Where a glow sprite lands once its square is cut to the arena: the part of
// the screen it covers and the matching texels of the sprite.
struct GlowCut {
    Rect2 dest;
    Rect2 source;
};

class ArenaClip {
public:
    // Along an axis that moves less than this a segment is treated as flat.
    static constexpr double FLAT_AXIS = 0.00001;
    // A kept chord that starts farther than this from the run's end opens a new run.
    static constexpr float RUN_JOIN = 0.1f;
    // Arcs are sampled at no more points than this.
    static constexpr int MAX_ARC_POINTS = 160;

    // The part of the segment inside `rect`; (-1, -1) when none, when the
    // rectangle is empty or a coordinate is not finite.
    static SegmentRange pulse_segment_range(Vec2f start, Vec2f end, const Rect2& rect);
    // The point at fraction t of the segment.
    static Vec2f point_at(Vec2f start, Vec2f end, float t) {
        return {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t};
    }
    // `rect` moved in by `by` on every side; its size may come out negative,
    // which keeps nothing.
    static Rect2 shrunk(const Rect2& rect, double by) {
        return {rect.x + by, rect.y + by, rect.w - 2.0 * by, rect.h - 2.0 * by};
    }
    // The rectangle drawings of this stroke width are cut to: the arena moved in
    // by half the width and one pixel more, so the stroke's edge stays inside.
    static Rect2 stroke_clip(const Rect2& arena, float width) {
        return shrunk(arena, 0.5 * width + 1.0);
    }
    // Whether the circle's bounding square lies wholly inside `rect`.
    static bool contains_circle(const Rect2& rect, Vec2f centre, float radius);
    static bool contains_point(const Rect2& rect, Vec2f p) {
        return p.x >= rect.x && p.x <= rect.x + rect.w && p.y >= rect.y && p.y <= rect.y + rect.h;
    }

    // Samples the arc at `points` points evenly from `from` to `to` (at most
    // MAX_ARC_POINTS), cuts every chord to `rect` and hands each run of joined
    // pieces with at least two points to `sink` (std::span<const Vec2f>). A full
    // circle whose first and last runs meet hands them over as one run.
    template <class Sink>
    static void for_each_arc_run(Vec2f centre, float radius, float from, float to, int points,
                                 const Rect2& rect, Sink&& sink);

    // The glow square of `radius` around `point` cut to the arena (not moved
    // in), with the matching texels of a square sprite of `sprite_size` texels;
    // nothing when no part of the square is inside.
    static std::optional<GlowCut> glow_cut(Vec2f point, float radius, const Rect2& arena,
                                           float sprite_size);

    // A beam's far end pulled back along the beam onto the arena's border when
    // it lies outside (left and top edges inside, right and bottom outside).
    static Vec2f beam_end(const Rect2& arena, Vec2f start, Vec2f end);
};

template <class Sink>
void ArenaClip::for_each_arc_run(Vec2f centre, float radius, float from, float to, int points,
                                 const Rect2& rect, Sink&& sink) {
    const int n = std::min(points, MAX_ARC_POINTS);
    if (n < 2 || !(radius > 0.0f) || !std::isfinite(from) || !std::isfinite(to)) return;
    const int chords = n - 1;
    std::array<Vec2f, MAX_ARC_POINTS> samples{};
    const double step = (static_cast<double>(to) - from) / chords;
    for (int i = 0; i < n; ++i) {
        const double angle = from + step * i;
        samples[static_cast<size_t>(i)] = {centre.x + radius * static_cast<float>(std::cos(angle)),
                                           centre.y + radius * static_cast<float>(std::sin(angle))};
    }
    std::array<SegmentRange, MAX_ARC_POINTS> kept{};
    for (int i = 0; i < chords; ++i) {
        kept[static_cast<size_t>(i)] = pulse_segment_range(
            samples[static_cast<size_t>(i)], samples[static_cast<size_t>(i + 1)], rect);
    }

    // A full circle has no first chord: it is walked from a chord where a run
    // cannot come in from the one before, so the run across the seam stays whole.
    int first = 0;
    const bool full = std::fabs(static_cast<double>(to) - from) >= 2.0 * 3.14159265358979 - 0.0001;
    if (full) {
        first = -1;
        for (int i = 0; i < chords && first < 0; ++i) {
            const SegmentRange& before = kept[static_cast<size_t>((i + chords - 1) % chords)];
            const SegmentRange& here = kept[static_cast<size_t>(i)];
            if (before.empty() || before.t1 < 1.0f || here.empty() || here.t0 > 0.0f) first = i;
        }
        if (first < 0) {  // wholly inside
            sink(std::span<const Vec2f>(samples.data(), static_cast<size_t>(n)));
            return;
        }
    }

    std::array<Vec2f, MAX_ARC_POINTS + 1> run{};
    size_t count = 0;
    const auto flush = [&] {
        if (count >= 2) sink(std::span<const Vec2f>(run.data(), count));
        count = 0;
    };
    for (int k = 0; k < chords; ++k) {
        const auto i = static_cast<size_t>((first + k) % chords);
        const SegmentRange& r = kept[i];
        if (r.empty()) {
            flush();
            continue;
        }
        const Vec2f a = samples[i], b = samples[i + 1];
        const Vec2f p0 = point_at(a, b, r.t0), p1 = point_at(a, b, r.t1);
        const bool joins =
            count > 0 && std::hypot(p0.x - run[count - 1].x, p0.y - run[count - 1].y) <= RUN_JOIN;
        if (!joins) {
            flush();
            run[count++] = p0;
        }
        run[count++] = p1;
    }
    flush();
}

}  // namespace zivolo
