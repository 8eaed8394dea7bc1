#pragma once

// A row (HBox) or column (VBox) of the visible children, `separation` pixels
// apart. Along the row each child gets its minimum; children that expand
// share the spare length in proportion to their stretch ratios (equal ratios,
// equal shares); when none expands the run is aligned by `alignment`. Across
// the row each child fills the box or sits by its size flags. In a column a
// child's height is its height at the width it gets, so wrapped text pushes
// what follows down. Boxes hand the pointer on to what lies around them.

#include "platform/sdl/control.hpp"

namespace zivolo {

class BoxContainer : public Control {
public:
    explicit BoxContainer(bool vertical);

    bool is_vertical() const { return _vertical; }
    void set_separation(double separation);
    double separation() const { return _separation; }
    void set_alignment(Align alignment);
    Align alignment() const { return _alignment; }

    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;

private:
    // The children's widths in a row of `width`.
    std::vector<double> row_widths(const std::vector<Control*>& children, double width) const;
    // A child's width in a column of `width`.
    static double column_child_width(const Control& child, double width);

    bool _vertical;
    double _separation = 4.0;
    Align _alignment = Align::begin;
};

}  // namespace zivolo
