/*
 * Insets the control by four margins and fits each visible child into the same remaining area, so
 * children overlap instead of queueing. The four fields serve measuring and placing alike: the
 * minimum adds them, while the height query and the layout subtract them.
 */
#include "platform/sdl/margin_container.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

double margin(double v) {
    // NaN, infinite and negative margins become 0, so a bad value cannot spread into the sizes
    // computed below.
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
}

}  // namespace

MarginContainer::MarginContainer() {
    set_mouse_filter(MouseFilter::pass);
}

void MarginContainer::set_margins(double left, double top, double right, double bottom) {
    _left = margin(left);
    _top = margin(top);
    _right = margin(right);
    _bottom = margin(bottom);
    queue_layout();
}

Vec2 MarginContainer::content_minimum_size() const {
    Vec2 widest;
    for (Control* child : visible_children()) {
        const Vec2 m = child->minimum_size();
        widest = {std::max(widest.x, m.x), std::max(widest.y, m.y)};
    }
    return {widest.x + _left + _right, widest.y + _top + _bottom};
}

double MarginContainer::height_for_width(double width) const {
    const double inner = std::max(0.0, width - _left - _right);
    double tallest = 0.0;
    for (Control* child : visible_children()) {
        // A child without SIZE_FILL is measured no wider than its minimum: at width 200 with side
        // margins of 10, a minimum of 50 is asked at 50, a filling child at 180.
        const double w =
            (child->h_size_flags() & SIZE_FILL) ? inner : std::min(inner, child->minimum_size().x);
        tallest = std::max(tallest, child->height_for_width(w));
    }
    return std::max(custom_minimum_size().y, tallest + _top + _bottom);
}

void MarginContainer::layout_children() {
    const Rect2 inner{_left, _top, std::max(0.0, size().x - _left - _right),
                      std::max(0.0, size().y - _top - _bottom)};
    for (Control* child : visible_children()) fit_child(*child, inner);
}

}  // namespace zivolo
