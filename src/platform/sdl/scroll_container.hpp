#pragma once

// A vertical scroll area: its content (the visible children, usually one
// column) is as wide as the area and as tall as it needs at that width, shown
// through the area's rectangle from `scroll()` pixels down. Content outside
// the area is neither drawn nor hit.
//
// The wheel scrolls by WHEEL_STEP pixels a step. A finger or the mouse that
// drags more than DRAG_DEAD_ZONE pixels up or down scrolls with it, also when
// the drag began on a button inside: that button then gets a cancel and does
// not press. A thin bar at the right edge shows where the view is.

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

class ScrollContainer : public Control {
public:
    static constexpr double WHEEL_STEP = 40.0;
    static constexpr double DRAG_DEAD_ZONE = 10.0;

    ScrollContainer();

    // Kept within 0..max_scroll() as of the last layout.
    void set_scroll(double scroll);
    double scroll() const { return _scroll; }
    void scroll_to_top() { set_scroll(0.0); }
    // How far the content reaches below the area.
    double max_scroll() const;
    double content_height() const { return _content_height; }
    bool is_dragging() const { return _drag_pointer != NOT_DRAGGING; }
    void set_bar_color(Color color) { _bar_color = color; }

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;
    void draw_over(Canvas& canvas) override;
    bool gui_input(const InputEvent& event, Vec2 local) override;
    bool steal_drag(const InputEvent& motion, Vec2 press_local, Vec2 local) override;

private:
    static constexpr int NOT_DRAGGING = -1000;

    void place_content();

    double _scroll = 0.0;
    double _content_height = 0.0;
    int _drag_pointer = NOT_DRAGGING;
    bool _drag_moving = false;
    double _drag_start_y = 0.0;
    double _drag_start_scroll = 0.0;
    Color _bar_color{1.0f, 1.0f, 1.0f, 0.16f};
};

}  // namespace zivolo
