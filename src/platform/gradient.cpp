/*
 * Turns a gradient into RGBA bytes: rasterize() works out an offset for each pixel centre, clamps
 * it to 0..1 and asks sample() for the colour there. Each sample scans the stops afresh, so the
 * cost grows with pixels times stops.
 */
#include "platform/gradient.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

Color Gradient::sample(float t) const {
    if (stops.empty()) return {0, 0, 0, 0};
    const GradientStop* lo = nullptr;
    const GradientStop* hi = nullptr;
    for (const GradientStop& s : stops) {
        if (s.offset <= t && (!lo || s.offset >= lo->offset)) lo = &s;
        if (s.offset >= t && (!hi || s.offset < hi->offset)) hi = &s;
    }
    if (!lo) return hi->color;
    if (!hi) return lo->color;
    float span = hi->offset - lo->offset;
    // With t exactly on a stop, both neighbours share one offset; returning here avoids a division
    // by zero.
    if (span <= 0.0f) return lo->color;
    // Stops at 0.2 and 0.6 with t = 0.3 give a blend weight of 0.1 / 0.4 = 0.25.
    return lo->color.blend(hi->color, (t - lo->offset) / span);
}

std::vector<uint8_t> Gradient::rasterize(int width, int height) const {
    constexpr int MAX_SIDE = 4096;
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float len2 = dx * dx + dy * dy;
    float radius = std::sqrt(len2);
    size_t k = 0;
    for (int y = 0; y < height; ++y) {
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            float t = 0.0f;
            if (kind == Kind::linear) {
                // Projects the pixel onto the from-to line; a line of no length gives the start
                // colour everywhere, a radius of zero the end colour.
                t = len2 > 0.0f ? ((u - from.x) * dx + (v - from.y) * dy) / len2 : 0.0f;
            } else {
                float r = std::hypot(u - from.x, v - from.y);
                t = radius > 0.0f ? r / radius : 1.0f;
            }
            Color c = sample(std::clamp(t, 0.0f, 1.0f));
            pixels[k++] = c.r8();
            pixels[k++] = c.g8();
            pixels[k++] = c.b8();
            pixels[k++] = c.a8();
        }
    }
    return pixels;
}

}  // namespace zivolo
