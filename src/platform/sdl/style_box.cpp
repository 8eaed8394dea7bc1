/*
 * Paints a box from back to front: shadow, fill, a border stroke of the width all sides share,
 * then bands for the wider sides. The margins play no part in drawing; they only feed
 * content_rect() and margin_size(), with which a panel places and measures its children. The tint
 * is applied to shadow, fill and border alike.
 */
#include "platform/sdl/style_box.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/canvas.hpp"

namespace zivolo {

namespace {

// Layers of the shadow's blur; each adds a little of its colour further out.
constexpr int MAX_SHADOW_LAYERS = 8;

// The tint's alpha is dropped, so a translucent tint does not fade the box.
Color tinted(Color c, Color tint) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a};
}

Rect2 grown(const Rect2& r, double by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

float fitting_radius(const Rect2& r, float radius) {
    // A radius may reach half the shorter side at most: a box of 100 by 20 with radius 16 gets 10.
    const double half = std::min(r.w, r.h) * 0.5;
    return static_cast<float>(std::clamp<double>(radius, 0.0, std::max(0.0, half)));
}

void fill_shape(Canvas& canvas, const Rect2& r, float radius, Color color) {
    if (r.w <= 0.0 || r.h <= 0.0 || color.a <= 0.0f) return;
    const float rr = fitting_radius(r, radius);
    if (rr > 0.0f) {
        canvas.fill_rounded_rect(r, rr, color);
    } else {
        canvas.fill_rect(r, color);
    }
}

}  // namespace

StyleBox& StyleBox::set_border_width(float width) {
    border_left = border_top = border_right = border_bottom = width;
    return *this;
}

StyleBox& StyleBox::set_margins(float margin) {
    return set_margins(margin, margin, margin, margin);
}

StyleBox& StyleBox::set_margins(float left, float top, float right, float bottom) {
    margin_left = left;
    margin_top = top;
    margin_right = right;
    margin_bottom = bottom;
    return *this;
}

Rect2 StyleBox::content_rect(const Rect2& rect) const {
    // A rectangle smaller than its margins yields a size of 0, not a negative one, though the
    // origin still moves by the left and top margins.
    const double w = std::max(0.0, rect.w - margin_left - margin_right);
    const double h = std::max(0.0, rect.h - margin_top - margin_bottom);
    return {rect.x + margin_left, rect.y + margin_top, w, h};
}

Vec2 StyleBox::margin_size() const {
    return {static_cast<double>(margin_left + margin_right),
            static_cast<double>(margin_top + margin_bottom)};
}

void StyleBox::draw(Canvas& canvas, const Rect2& rect) const {
    draw(canvas, rect, {1.0f, 1.0f, 1.0f, 1.0f});
}

void StyleBox::draw(Canvas& canvas, const Rect2& rect, Color tint) const {
    if (!(rect.w > 0.0) || !(rect.h > 0.0)) return;

    if (shadow.a > 0.0f && shadow_size > 0.0f) {
        // Stacked translucent frames, growing outward, fake the blur.
        const int layers =
            std::clamp(static_cast<int>(std::ceil(shadow_size)), 1, MAX_SHADOW_LAYERS);
        // Each layer gets an equal part of the alpha. All of them overlap in the middle and fewer
        // reach further out, which makes the edge fade.
        const Color layer = tinted(shadow, tint).with_alpha(shadow.a / static_cast<float>(layers));
        const Rect2 base{rect.x + shadow_offset.x, rect.y + shadow_offset.y, rect.w, rect.h};
        for (int i = layers; i >= 1; --i) {
            // A size of 3.2 gives 4 layers that grow by 3.2, 2.4, 1.6 and 0.8; a size of 12 is
            // capped at 8 layers, 1.5 apart.
            const double by = shadow_size * static_cast<double>(i) / layers;
            fill_shape(canvas, grown(base, by), corner_radius + static_cast<float>(by), layer);
        }
    }

    fill_shape(canvas, rect, corner_radius, tinted(fill, tint));

    // With sides of 1, 1, 1 and 4, the stroke is 1 wide and the last side gets a band of 3. If one
    // side is 0, there is no stroke and the bands alone form the border.
    const float thin =
        std::min(std::min(border_left, border_right), std::min(border_top, border_bottom));
    const float thick =
        std::max(std::max(border_left, border_right), std::max(border_top, border_bottom));
    if (border.a <= 0.0f || thick <= 0.0f) return;
    const Color ink = tinted(border, tint);
    const float radius = fitting_radius(rect, corner_radius);
    if (thin > 0.0f) {
        // The common width as one stroke just inside the edge.
        const double half = thin * 0.5;
        // The path lies half a stroke inside the edge, and the radius shrinks by the same amount
        // to keep the corners concentric: width 2 and radius 8 give an inset of 1 and radius 7.
        const Rect2 inner{rect.x + half, rect.y + half, rect.w - thin, rect.h - thin};
        const float r = std::max(0.0f, radius - static_cast<float>(half));
        if (r > 0.0f) {
            canvas.stroke_rounded_rect(inner, r, thin, ink);
        } else {
            canvas.stroke_rect(inner, thin, ink);
        }
    }
    // Wider sides get a band inside the stroke along their straight part.
    const double straight_x0 = rect.x + radius, straight_x1 = rect.x + rect.w - radius;
    const double straight_y0 = rect.y + radius, straight_y1 = rect.y + rect.h - radius;
    // Bands stop where the corners begin to curve, so they do not stick out of the rounding: in a
    // box 100 wide with radius 8, the top band runs from 8 to 92.
    if (border_top > thin) {
        canvas.fill_rect({straight_x0, rect.y + thin, straight_x1 - straight_x0, border_top - thin},
                         ink);
    }
    if (border_bottom > thin) {
        canvas.fill_rect({straight_x0, rect.y + rect.h - border_bottom, straight_x1 - straight_x0,
                          border_bottom - thin},
                         ink);
    }
    if (border_left > thin) {
        canvas.fill_rect(
            {rect.x + thin, straight_y0, border_left - thin, straight_y1 - straight_y0}, ink);
    }
    // Measured back from the far edge: in a box from 0 to 100, a right side of 5 with a stroke of
    // 2 fills 95 to 98, and the stroke covers the rest.
    if (border_right > thin) {
        canvas.fill_rect({rect.x + rect.w - border_right, straight_y0, border_right - thin,
                          straight_y1 - straight_y0},
                         ink);
    }
}

}  // namespace zivolo
