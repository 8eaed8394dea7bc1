/*
 * Lays visible children out in a row or column, with one body of code serving both axes. Measuring
 * and placing share the same helpers: row_widths and column_child_width give the widths from which
 * child heights are taken, so the height reported by height_for_width rests on the same widths
 * that layout_children later hands out. BoxLayout does the sharing of length and the alignment.
 * Setters store their value and queue a new layout.
 */
#include "platform/sdl/box_container.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

BoxContainer::BoxContainer(bool vertical) : _vertical(vertical) {
    set_mouse_filter(MouseFilter::pass);
}

void BoxContainer::set_separation(double separation) {
    // A NaN or infinite gap becomes 0 here, since it would spread into each position computed
    // after it; -3 also becomes 0.
    _separation = std::isfinite(separation) ? std::max(0.0, separation) : 0.0;
    queue_layout();
}

void BoxContainer::set_alignment(Align alignment) {
    _alignment = alignment;
    queue_layout();
}

// In a box 200 wide, a child without SIZE_FILL and a minimum of 80 gets 80, and one with a minimum
// of 260 is cut to 200.
double BoxContainer::column_child_width(const Control& child, double width) {
    return (child.h_size_flags() & SIZE_FILL) ? width : std::min(width, child.minimum_size().x);
}

std::vector<double> BoxContainer::row_widths(const std::vector<Control*>& children,
                                             double width) const {
    std::vector<BoxItem> items;
    items.reserve(children.size());
    for (const Control* c : children) {
        items.push_back(
            {c->minimum_size().x, (c->h_size_flags() & SIZE_EXPAND) != 0, c->stretch_ratio()});
    }
    return BoxLayout::distribute(items, width, _separation);
}

Vec2 BoxContainer::content_minimum_size() const {
    const auto children = visible_children();
    double along = 0.0, across = 0.0;
    for (const Control* c : children) {
        const Vec2 m = c->minimum_size();
        along += _vertical ? m.y : m.x;
        across = std::max(across, _vertical ? m.x : m.y);
    }
    // The empty check matters: size() is unsigned, so subtracting 1 from 0 would wrap to a huge
    // gap count. Three children 20, 30 and 40 long with a gap of 4 need 98.
    if (!children.empty()) along += _separation * static_cast<double>(children.size() - 1);
    return _vertical ? Vec2{across, along} : Vec2{along, across};
}

double BoxContainer::height_for_width(double width) const {
    const auto children = visible_children();
    double height = 0.0;
    if (_vertical) {
        for (const Control* c : children)
            height += c->height_for_width(column_child_width(*c, width));
        if (!children.empty()) height += _separation * static_cast<double>(children.size() - 1);
    } else {
        // Widths must be settled first, because wrapped text has a height only once its width is
        // known.
        const auto widths = row_widths(children, width);
        for (size_t i = 0; i < children.size(); ++i) {
            height = std::max(height, children[i]->height_for_width(widths[i]));
        }
    }
    return std::max(custom_minimum_size().y, height);
}

void BoxContainer::layout_children() {
    const auto children = visible_children();
    if (children.empty()) return;
    const Vec2 box = size();

    std::vector<double> lengths;
    bool expands = false;
    if (_vertical) {
        std::vector<BoxItem> items;
        items.reserve(children.size());
        for (const Control* c : children) {
            const bool expand = (c->v_size_flags() & SIZE_EXPAND) != 0;
            expands = expands || expand;
            items.push_back(
                {c->height_for_width(column_child_width(*c, box.x)), expand, c->stretch_ratio()});
        }
        lengths = BoxLayout::distribute(items, box.y, _separation);
    } else {
        for (const Control* c : children) expands = expands || (c->h_size_flags() & SIZE_EXPAND);
        lengths = row_widths(children, box.x);
    }

    const double used = BoxLayout::total(lengths, _separation);
    // Expanding children take up the spare length, so the run starts at the edge and the alignment
    // has no effect.
    double at =
        expands ? 0.0 : BoxLayout::align_offset(_alignment, _vertical ? box.y : box.x, used);
    for (size_t i = 0; i < children.size(); ++i) {
        // The cell spans the whole box across the run; fit_child then places the child within it.
        const Rect2 cell =
            _vertical ? Rect2{0.0, at, box.x, lengths[i]} : Rect2{at, 0.0, lengths[i], box.y};
        fit_child(*children[i], cell);
        at += lengths[i] + _separation;
    }
}

}  // namespace zivolo
