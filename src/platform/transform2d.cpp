/*
 * Builds rotations, measures scale and inverts affine transforms; each result is a new value.
 */
#include "platform/transform2d.hpp"

#include <cmath>

namespace zivolo {

Transform2D Transform2D::rotation(float radians) {
    float s = std::sin(radians);
    float co = std::cos(radians);
    return {co, s, -s, co, 0, 0};
}

float Transform2D::average_scale() const {
    float sx = std::sqrt(a * a + b * b);
    float sy = std::sqrt(c * c + d * d);
    return 0.5f * (sx + sy);
}

// The linear part is inverted first, because the new offset is the old one passed through it and
// negated: scale 2 with e = 10 gives r.e = -5.
Transform2D Transform2D::inverse() const {
    float det = determinant();
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return identity();
    float inv = 1.0f / det;
    Transform2D r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.e = -(r.a * e + r.c * f);
    r.f = -(r.b * e + r.d * f);
    return r;
}

}  // namespace zivolo
