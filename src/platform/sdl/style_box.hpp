#pragma once

// The look of a frame: a fill, a border whose width may differ per side, round
// corners, a soft shadow and the inner margins that keep content off the edges.
// Panels and buttons draw one over their rectangle; screens may draw one
// straight onto a canvas. All lengths are interface pixels.

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;

struct StyleBox {
    Color fill{0.0f, 0.0f, 0.0f, 0.0f};

    float border_left = 0.0f;
    float border_top = 0.0f;
    float border_right = 0.0f;
    float border_bottom = 0.0f;
    Color border{0.0f, 0.0f, 0.0f, 0.0f};

    float corner_radius = 0.0f;

    // A blur of `shadow_size` around the frame, moved by `shadow_offset`.
    Color shadow{0.0f, 0.0f, 0.0f, 0.0f};
    float shadow_size = 0.0f;
    Vec2 shadow_offset;

    float margin_left = 0.0f;
    float margin_top = 0.0f;
    float margin_right = 0.0f;
    float margin_bottom = 0.0f;

    StyleBox& set_border_width(float width);
    StyleBox& set_margins(float margin);
    StyleBox& set_margins(float left, float top, float right, float bottom);

    // The rectangle left for content inside `rect`.
    Rect2 content_rect(const Rect2& rect) const;
    // Room the margins take: left + right, top + bottom.
    Vec2 margin_size() const;

    // Draws shadow, fill and border over `rect` in the canvas's current frame.
    void draw(Canvas& canvas, const Rect2& rect) const;
    // The same with every colour's RGB multiplied by `tint`'s.
    void draw(Canvas& canvas, const Rect2& rect, Color tint) const;
};

}  // namespace zivolo
