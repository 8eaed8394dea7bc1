#pragma once

// Small vector arithmetic on the battle's 2D points, for the weapons and the
// projectiles. Enemy centres are 32-bit points; they widen to Vec2 before any
// of this runs, so every rule measures in 64-bit reals.

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/value.hpp"

namespace zivolo::plane {

inline Vec2 widen(Vec2f p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}
inline Vec2 add(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 sub(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 scale(Vec2 a, double s) {
    return {a.x * s, a.y * s};
}
inline double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
// Branch-free clamps where the machine has min and max of reals: in the
// contact search and the broad phase the side of a clamp is anybody's guess.
// maxsd a, b gives a > b ? a : b and minsd a, b gives a < b ? a : b, the
// second operand when unordered.

// std::clamp(v, 0.0, 1.0) to the bit, -0.0 and a not-a-number included.
inline double clamp_unit(double v) {
#if defined(__SSE2__)
    const __m128d low = _mm_max_sd(_mm_setzero_pd(), _mm_set_sd(v));
    return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(1.0), low));
#else
    return std::clamp(v, 0.0, 1.0);
#endif
}
// v within [lo, hi], lo for a not-a-number.
inline double clamp_between(double v, double lo, double hi) {
#if defined(__SSE2__)
    const __m128d low = _mm_max_sd(_mm_set_sd(v), _mm_set_sd(lo));
    return _mm_cvtsd_f64(_mm_min_sd(low, _mm_set_sd(hi)));
#else
    return v > lo ? std::min(v, hi) : lo;
#endif
}
inline double length(Vec2 a) {
    return std::sqrt(dot(a, a));
}
inline double distance(Vec2 a, Vec2 b) {
    return length(sub(a, b));
}
// (x, y) -> (y, -x).
inline Vec2 perp(Vec2 a) {
    return {a.y, -a.x};
}
inline Vec2 from_angle(double angle) {
    return {std::cos(angle), std::sin(angle)};
}
inline Vec2 rotated(Vec2 a, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
// The unit vector along a, or fallback when a has no length to give a direction.
inline Vec2 unit_or(Vec2 a, Vec2 fallback) {
    const double l = length(a);
    if (!(l > 0.0) || !std::isfinite(l)) return fallback;
    return {a.x / l, a.y / l};
}
// Angle between two directions, 0..π; 0 when either has no length.
inline double angle_between(Vec2 a, Vec2 b) {
    return std::atan2(std::fabs(cross(a, b)), dot(a, b));
}

// Where the segment a -> b comes closest to point c, as the share 0..1 of the
// way from a.
inline double closest_share(Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 d = sub(b, a);
    const double dd = dot(d, d);
    if (!(dd > 0.0)) return 0.0;
    return std::clamp(dot(sub(c, a), d) / dd, 0.0, 1.0);
}
inline double segment_distance_squared(Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 q = add(a, scale(sub(b, a), closest_share(a, b, c)));
    const Vec2 e = sub(q, c);
    return dot(e, e);
}

}  // namespace zivolo::plane
