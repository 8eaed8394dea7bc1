/*
 * Draws a style box and fits each visible child into the area inside its margins, where children
 * may overlap. The style supplies the margins for both measuring and layout, so replacing it
 * queues a layout.
 */
#include "platform/sdl/panel.hpp"

#include <algorithm>

namespace zivolo {

Panel::Panel(const StyleBox& style) : _style(style) {}

void Panel::set_style(const StyleBox& style) {
    _style = style;
    queue_layout();
}

Vec2 Panel::content_minimum_size() const {
    Vec2 widest;
    for (Control* child : visible_children()) {
        const Vec2 m = child->minimum_size();
        widest = {std::max(widest.x, m.x), std::max(widest.y, m.y)};
    }
    const Vec2 margins = _style.margin_size();
    return {widest.x + margins.x, widest.y + margins.y};
}

double Panel::height_for_width(double width) const {
    const Vec2 margins = _style.margin_size();
    const double inner = std::max(0.0, width - margins.x);
    double tallest = 0.0;
    for (Control* child : visible_children()) {
        const double w =
            (child->h_size_flags() & SIZE_FILL) ? inner : std::min(inner, child->minimum_size().x);
        tallest = std::max(tallest, child->height_for_width(w));
    }
    // The custom minimum height is a floor: a tallest child of 30 with margins of 8 above and
    // below gives 46, or 60 if the custom minimum is 60.
    return std::max(custom_minimum_size().y, tallest + margins.y);
}

void Panel::layout_children() {
    const Rect2 inner = _style.content_rect({0.0, 0.0, size().x, size().y});
    for (Control* child : visible_children()) fit_child(*child, inner);
}

void Panel::draw(Canvas& canvas) {
    // The box multiplies this tint into red, green and blue only; its own alpha values stay as
    // they are.
    _style.draw(canvas, {0.0, 0.0, size().x, size().y}, effective_modulate());
}

}  // namespace zivolo
