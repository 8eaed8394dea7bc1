#pragma once

// A grid of the visible children, filled row by row, `columns` to a row. A
// column is as wide as its widest child's minimum and a row as tall as its
// tallest child at its column's width; columns holding a child that expands
// across share the spare width equally, rows holding one that expands down
// share the spare height equally. Children sit in their cells by their size
// flags. Grids hand the pointer on to what lies around them.

#include <vector>

#include "platform/sdl/control.hpp"

namespace zivolo {

class Grid : public Control {
public:
    explicit Grid(int columns = 1);

    // At least 1.
    void set_columns(int columns);
    int columns() const { return _columns; }
    void set_h_separation(double separation);
    void set_v_separation(double separation);
    double h_separation() const { return _h_separation; }
    double v_separation() const { return _v_separation; }

    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;

private:
    std::vector<double> column_widths(const std::vector<Control*>& children, double width) const;
    std::vector<BoxItem> row_items(const std::vector<Control*>& children,
                                   const std::vector<double>& widths) const;

    int _columns;
    double _h_separation = 4.0;
    double _v_separation = 4.0;
};

}  // namespace zivolo
