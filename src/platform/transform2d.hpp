#pragma once

// A 2D affine transform: x' = a x + c y + e, y' = b x + d y + f.
//
// Transforms compose like the canvas's transform stack: `t.translated(...)`,
// `t.rotated(...)` and `t.scaled(...)` apply the new step *before* `t`, in the
// local frame of `t`, so a chain of calls reads from the outside in. Angles are
// in radians, clockwise on screen (y points down).

#include "platform/value.hpp"

namespace zivolo {

struct Transform2D {
    float a = 1.0f, b = 0.0f;
    float c = 0.0f, d = 1.0f;
    float e = 0.0f, f = 0.0f;

    static Transform2D identity() { return {}; }
    static Transform2D translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2D rotation(float radians);
    static Transform2D scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    // This transform applied after `inner`: (*this * inner)(p) = this(inner(p)).
    Transform2D operator*(const Transform2D& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
    }

    Transform2D translated(float x, float y) const { return *this * translation(x, y); }
    Transform2D rotated(float radians) const { return *this * rotation(radians); }
    Transform2D scaled(float sx, float sy) const { return *this * scaling(sx, sy); }

    Vec2f apply(Vec2f p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // The linear part only, for directions and offsets.
    Vec2f apply_vector(Vec2f v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    float determinant() const { return a * d - b * c; }
    // Mean length of the two axes: how much a stroke width grows under this transform.
    float average_scale() const;
    // True when the transform only scales and translates (no rotation or shear).
    bool is_axis_aligned() const { return b == 0.0f && c == 0.0f; }
    // The inverse, or identity when the transform collapses the plane.
    Transform2D inverse() const;

    friend bool operator==(const Transform2D&, const Transform2D&) = default;
};

}  // namespace zivolo
