/*
 * Lays children out in cells, child i going to column i % columns and row i / columns. Widths are
 * settled before heights, because a child's height may depend on the width of its column.
 * Measuring and placing share column_widths() and row_items(), so both follow the same rules, and
 * BoxLayout splits the space. Changing the column count or a gap queues a new layout.
 */
#include "platform/sdl/grid.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

// Negative, infinite and NaN gaps become 0, since they would otherwise spread into each later cell
// position.
double separation_or_zero(double v) {
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
}

}  // namespace

// At least one column keeps the divisions and remainders by _columns defined.
Grid::Grid(int columns) : _columns(std::max(1, columns)) {
    set_mouse_filter(MouseFilter::pass);
}

void Grid::set_columns(int columns) {
    _columns = std::max(1, columns);
    queue_layout();
}

void Grid::set_h_separation(double separation) {
    _h_separation = separation_or_zero(separation);
    queue_layout();
}

void Grid::set_v_separation(double separation) {
    _v_separation = separation_or_zero(separation);
    queue_layout();
}

std::vector<double> Grid::column_widths(const std::vector<Control*>& children, double width) const {
    // A short first row makes no empty columns: 2 children in a 4-column grid give 2 widths. The
    // remainder i % _columns still stays within them, because i is then below the number of
    // children.
    const size_t cols = std::min<size_t>(static_cast<size_t>(_columns), children.size());
    std::vector<BoxItem> items(cols);
    for (size_t i = 0; i < children.size(); ++i) {
        BoxItem& item = items[i % static_cast<size_t>(_columns)];
        item.minimum = std::max(item.minimum, children[i]->minimum_size().x);
        item.expand = item.expand || (children[i]->h_size_flags() & SIZE_EXPAND);
    }
    return BoxLayout::distribute(items, width, _h_separation);
}

std::vector<BoxItem> Grid::row_items(const std::vector<Control*>& children,
                                     const std::vector<double>& widths) const {
    const size_t cols = static_cast<size_t>(_columns);
    // Rounds up so a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    std::vector<BoxItem> rows((children.size() + cols - 1) / cols);
    for (size_t i = 0; i < children.size(); ++i) {
        const Control& c = *children[i];
        const double w = widths[i % cols];
        // A filling child is measured at the whole column width, others at their minimum width if
        // that is smaller.
        const double cell_w = (c.h_size_flags() & SIZE_FILL) ? w : std::min(w, c.minimum_size().x);
        BoxItem& row = rows[i / cols];
        row.minimum = std::max(row.minimum, c.height_for_width(cell_w));
        row.expand = row.expand || (c.v_size_flags() & SIZE_EXPAND);
    }
    return rows;
}

Vec2 Grid::content_minimum_size() const {
    const auto children = visible_children();
    if (children.empty()) return {};
    const auto widths = column_widths(children, 0.0);
    std::vector<double> heights;
    const size_t cols = static_cast<size_t>(_columns);
    heights.assign((children.size() + cols - 1) / cols, 0.0);
    for (size_t i = 0; i < children.size(); ++i) {
        // Uses the plain minimum height, not height_for_width() as row_items() does, since no real
        // width is known at this point.
        heights[i / cols] = std::max(heights[i / cols], children[i]->minimum_size().y);
    }
    return {BoxLayout::total(widths, _h_separation), BoxLayout::total(heights, _v_separation)};
}

double Grid::height_for_width(double width) const {
    const auto children = visible_children();
    // Leaving here also guarantees at least one row below, where rows.size() - 1 would wrap around
    // for an empty list.
    if (children.empty()) return custom_minimum_size().y;
    const auto widths = column_widths(children, width);
    double height = 0.0;
    const auto rows = row_items(children, widths);
    for (const auto& row : rows) height += row.minimum;
    // Gaps lie between rows only: rows of 20 and 30 with a gap of 4 make 54.
    height += _v_separation * static_cast<double>(rows.size() - 1);
    return std::max(custom_minimum_size().y, height);
}

void Grid::layout_children() {
    const auto children = visible_children();
    if (children.empty()) return;
    const auto widths = column_widths(children, size().x);
    // Needs the final widths from the line above, so the two steps cannot be swapped.
    const auto heights =
        BoxLayout::distribute(row_items(children, widths), size().y, _v_separation);
    const size_t cols = static_cast<size_t>(_columns);
    std::vector<double> xs(widths.size()), ys(heights.size());
    double x = 0.0;
    for (size_t c = 0; c < widths.size(); ++c) {
        xs[c] = x;
        // Each start is the sum of the widths and gaps before it: widths 50 and 70 with a gap of 4
        // start at 0 and 54.
        x += widths[c] + _h_separation;
    }
    double y = 0.0;
    for (size_t r = 0; r < heights.size(); ++r) {
        ys[r] = y;
        y += heights[r] + _v_separation;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const size_t c = i % cols, r = i / cols;
        fit_child(*children[i], {xs[c], ys[r], widths[c], heights[r]});
    }
}

}  // namespace zivolo
