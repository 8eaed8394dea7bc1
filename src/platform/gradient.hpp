#pragma once

// A colour gradient and its rasterisation into RGBA pixels for a texture.
//
// Positions `from` and `to` are fractions of the texture (0..1 on both axes).
// A linear gradient runs from `from` (offset 0) to `to` (offset 1); a radial one
// runs from the centre `from` out to the distance |to - from|. Colours between
// stops are interpolated linearly; beyond the ends they hold the end colour.

#include <cstdint>
#include <vector>

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

struct GradientStop {
    float offset = 0.0f;  // 0..1
    Color color;
};

struct Gradient {
    enum class Kind { linear, radial };

    Kind kind = Kind::linear;
    std::vector<GradientStop> stops;
    Vec2f from{0.0f, 0.5f};
    Vec2f to{1.0f, 0.5f};

    // The colour at offset t (stops need not be sorted). Transparent black with no stops.
    Color sample(float t) const;
    // width * height * 4 bytes, row by row, R G B A; empty for a size below 1 or above 4096.
    std::vector<uint8_t> rasterize(int width, int height) const;
};

}  // namespace zivolo
