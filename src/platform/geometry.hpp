#pragma once

// Triangles ready for the renderer: device-pixel positions, straight-alpha
// vertex colours and texture coordinates, three indices per triangle.
//
// The vertex layout matches SDL's vertex (two floats, four bytes, two floats)
// so the renderer reads it without a copy.

#include <cstdint>
#include <vector>

namespace zivolo {

struct CanvasVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f;
    float v = 0.0f;
};

struct Geometry {
    std::vector<CanvasVertex> vertices;
    std::vector<int> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

}  // namespace zivolo
