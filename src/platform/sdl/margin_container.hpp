#pragma once

// Lays its visible children over its rectangle less a margin on each side,
// each by its size flags; its minimum is the largest child's plus the
// margins. It hands the pointer on to what lies around it.

#include "platform/sdl/control.hpp"

namespace zivolo {

class MarginContainer : public Control {
public:
    MarginContainer();

    void set_margins(double all) { set_margins(all, all, all, all); }
    void set_margins(double left, double top, double right, double bottom);
    double margin_left() const { return _left; }
    double margin_top() const { return _top; }
    double margin_right() const { return _right; }
    double margin_bottom() const { return _bottom; }

    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;

private:
    double _left = 0.0, _top = 0.0, _right = 0.0, _bottom = 0.0;
};

}  // namespace zivolo
