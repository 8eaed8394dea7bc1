/*
 * Keeps a vertical offset into content that may be taller than the area and places the children
 * that far up. Layout measures the content at the area's width, clamps the offset to the new limit
 * and places the children; a later scroll only places them again. Wheel steps and drags both go
 * through set_scroll(). A drag belongs to one pointer, from its press or from steal_drag() until
 * its release or cancel.
 */
#include "platform/sdl/scroll_container.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/canvas.hpp"

namespace zivolo {

namespace {

constexpr double BAR_WIDTH = 3.0;
constexpr double BAR_INSET = 2.0;
constexpr double BAR_MIN_LENGTH = 24.0;

}  // namespace

ScrollContainer::ScrollContainer() {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::stop);
}

double ScrollContainer::max_scroll() const {
    return std::max(0.0, _content_height - size().y);
}

void ScrollContainer::set_scroll(double scroll) {
    // std::clamp would let NaN through to the children's positions. Infinity is ignored too, not
    // taken as the end.
    if (!std::isfinite(scroll)) return;
    const double clamped = std::clamp(scroll, 0.0, max_scroll());
    if (clamped == _scroll) return;
    _scroll = clamped;
    place_content();
}

Vec2 ScrollContainer::content_minimum_size() const {
    double widest = 0.0;
    for (Control* child : visible_children()) widest = std::max(widest, child->minimum_size().x);
    // Its height is whatever it is given: that is the point of scrolling.
    return {widest, 0.0};
}

void ScrollContainer::layout_children() {
    const Vec2 area = size();
    _content_height = 0.0;
    for (Control* child : visible_children()) {
        const double w = (child->h_size_flags() & SIZE_FILL)
                             ? area.x
                             : std::min(area.x, child->minimum_size().x);
        const double h = child->height_for_width(w);
        _content_height = std::max(_content_height, h);
    }
    // The limit may have dropped since the last layout: in an area 400 high, content shrinking
    // from 1000 to 700 pulls an offset of 600 back to 300.
    _scroll = std::clamp(_scroll, 0.0, max_scroll());
    place_content();
}

void ScrollContainer::place_content() {
    const Vec2 area = size();
    for (Control* child : visible_children()) {
        const Vec2 m = child->minimum_size();
        const double w = (child->h_size_flags() & SIZE_FILL) ? area.x : std::min(area.x, m.x);
        // A child that fills vertically is stretched to at least the area's height. The stretch is
        // left out of _content_height, since it adds nothing to scroll.
        const double h = std::max(child->height_for_width(w),
                                  (child->v_size_flags() & SIZE_FILL) ? area.y : 0.0);
        const Span1 x = BoxLayout::fit({0.0, area.x}, w, child->h_size_flags());
        child->set_rect({x.start, -_scroll, x.length, h});
    }
}

void ScrollContainer::draw_over(Canvas& canvas) {
    const double limit = max_scroll();
    if (!(limit > 0.0) || _bar_color.a <= 0.0f) return;
    const Vec2 area = size();
    const double track = area.y - 2 * BAR_INSET;
    // The bar takes the visible share of the track. With an area of 204 and content of 800, the
    // track is 200 and the bar 200 * 204 / 800 = 51; halfway down, it starts at 2 + 149 * 0.5 =
    // 76.5.
    const double length = std::clamp(track * area.y / _content_height, BAR_MIN_LENGTH, track);
    const double y = BAR_INSET + (track - length) * (_scroll / limit);
    canvas.fill_rounded_rect({area.x - BAR_INSET - BAR_WIDTH, y, BAR_WIDTH, length},
                             static_cast<float>(BAR_WIDTH * 0.5), ink(_bar_color));
}

bool ScrollContainer::gui_input(const InputEvent& event, Vec2 local) {
    switch (event.kind) {
        case InputKind::Wheel: {
            if (!(max_scroll() > 0.0) || event.wheel.y == 0.0) return false;
            // A positive wheel step moves towards the top. The event counts as handled even when
            // the offset is already at its end.
            set_scroll(_scroll - event.wheel.y * WHEEL_STEP);
            return true;
        }
        case InputKind::Press:
            // A second pointer pressed during a drag is swallowed and does not take the drag over.
            if (is_dragging()) return true;
            _drag_pointer = event.pointer;
            _drag_moving = false;
            _drag_start_y = local.y;
            _drag_start_scroll = _scroll;
            return true;
        case InputKind::Motion: {
            if (event.pointer != _drag_pointer) return false;
            const double dy = local.y - _drag_start_y;
            // Once past the dead zone the drag stays active, even if the pointer comes back near
            // its start.
            if (!_drag_moving && std::abs(dy) > DRAG_DEAD_ZONE) _drag_moving = true;
            // Computed from the drag's start, not from the last event, so clamping at an end
            // builds up no error: from offset 100, moving 30 up gives dy = -30 and offset 130.
            if (_drag_moving) set_scroll(_drag_start_scroll - dy);
            return true;
        }
        case InputKind::Release:
        case InputKind::Cancel:
            if (event.pointer != _drag_pointer) return false;
            _drag_pointer = NOT_DRAGGING;
            _drag_moving = false;
            return true;
        default:
            return false;
    }
}

// Takes over a press that began elsewhere once it has moved far enough vertically, leaving the
// same state as a press here that is already moving.
bool ScrollContainer::steal_drag(const InputEvent& motion, Vec2 press_local, Vec2 local) {
    if (is_dragging() || !(max_scroll() > 0.0)) return false;
    if (std::abs(local.y - press_local.y) <= DRAG_DEAD_ZONE) return false;
    _drag_pointer = motion.pointer;
    _drag_moving = true;
    // Counting from the press point makes the next motion include the distance already covered.
    _drag_start_y = press_local.y;
    _drag_start_scroll = _scroll;
    return true;
}

}  // namespace zivolo
