#pragma once

// A triangle mesh built once and drawn many times: positions in the mesh's own
// frame, one colour per position, and three indices per triangle.
//
// A mesh whose `outline` names its outer edge (a closed loop of positions) is
// drawn with the same feathered edge as the canvas's fills; find_outline()
// works it out for a mesh that covers one simple shape.

#include <cstdint>
#include <vector>

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

struct Mesh {
    std::vector<Vec2f> positions;
    // One per position; a missing colour draws white.
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    // Positions along the outer edge, in order; empty draws hard edges.
    std::vector<uint32_t> outline;

    // True when every index names a position and the indices make whole triangles.
    bool is_valid() const;
    // Sets `outline` to the loop of edges that belong to one triangle only;
    // false (outline left empty) when those edges are not one closed loop.
    bool find_outline();
};

}  // namespace zivolo
