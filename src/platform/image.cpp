/*
 * Stores a picture as one flat byte array and reaches single pixels through bounds-checked
 * coordinates.
 */
#include "platform/image.hpp"

#include <cstddef>

namespace zivolo {

Image::Image(int width, int height, Rgba fill) {
    // Leaving before the size is stored keeps both sides at zero, so the pixel methods reject
    // every coordinate.
    if (width <= 0 || height <= 0) return;
    _width = width;
    _height = height;
    // Widened before multiplying, as the product could overflow an int.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    _rgba.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        _rgba[i * 4 + 0] = fill.r;
        _rgba[i * 4 + 1] = fill.g;
        _rgba[i * 4 + 2] = fill.b;
        _rgba[i * 4 + 3] = fill.a;
    }
}

Rgba Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    // In a picture 10 wide, (3, 2) is pixel 23 and starts at byte 92.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + x) * 4;
    return {_rgba[i], _rgba[i + 1], _rgba[i + 2], _rgba[i + 3]};
}

void Image::set_pixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(_width) + x) * 4;
    _rgba[i] = c.r;
    _rgba[i + 1] = c.g;
    _rgba[i + 2] = c.b;
    _rgba[i + 3] = c.a;
}

}  // namespace zivolo
