#pragma once

// A picture in memory: 8-bit RGBA, rows from the top, no padding.

#include <cstdint>
#include <vector>

namespace zivolo {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Image {
public:
    Image() = default;
    // A picture of the given size filled with `fill`; a size not above zero
    // gives an empty picture.
    Image(int width, int height, Rgba fill = {});

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width <= 0 || _height <= 0; }

    // The pixel at (x, y); transparent black outside the picture.
    Rgba pixel(int x, int y) const;
    // Changes nothing outside the picture.
    void set_pixel(int x, int y, Rgba c);

    // width x height x 4 bytes.
    const std::vector<uint8_t>& rgba() const { return _rgba; }
    std::vector<uint8_t>& rgba() { return _rgba; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _rgba;
};

}  // namespace zivolo
