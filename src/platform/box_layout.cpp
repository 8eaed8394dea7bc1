/*
 * Turns minimum sizes and flags into lengths and offsets along one axis, keeping no state between
 * calls. distribute() sets the item lengths, total() adds them up again with their gaps, and
 * align_offset() can place a run of that length in its container. fit() then works inside a single
 * cell.
 */
#include "platform/box_layout.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

std::vector<double> BoxLayout::distribute(std::span<const BoxItem> items, double available,
                                          double separation) {
    std::vector<double> lengths(items.size(), 0.0);
    if (items.empty()) return lengths;
    // Relies on the return above: with no items the unsigned size() - 1 would wrap to a huge
    // count.
    const double gaps = separation * static_cast<double>(items.size() - 1);
    double space = available - gaps;  // what the expanding items may share
    std::vector<bool> sharing(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        lengths[i] = std::max(0.0, items[i].minimum);
        // An expanding item with a zero or negative ratio is treated as fixed and keeps its
        // minimum.
        if (items[i].expand && items[i].ratio > 0.0) {
            sharing[i] = true;
        } else {
            space -= lengths[i];
        }
    }
    // Items whose share is below their minimum drop out at their minimum; the
    // others then share again what is left.
    for (;;) {
        double ratios = 0.0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (sharing[i]) ratios += items[i].ratio;
        }
        if (ratios <= 0.0) break;
        bool dropped = false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!sharing[i]) continue;
            if (space * items[i].ratio / ratios < lengths[i]) {
                sharing[i] = false;
                space -= lengths[i];
                dropped = true;
            }
        }
        // Each repeat has at least one item fewer sharing, so the loop ends.
        if (dropped) continue;
        for (size_t i = 0; i < items.size(); ++i) {
            // A space of 100 with ratios 1 and 3 gives 25 and 75.
            if (sharing[i]) lengths[i] = space * items[i].ratio / ratios;
        }
        break;
    }
    return lengths;
}

double BoxLayout::total(std::span<const double> lengths, double separation) {
    double sum = 0.0;
    for (double l : lengths) sum += l;
    if (!lengths.empty()) sum += separation * static_cast<double>(lengths.size() - 1);
    return sum;
}

double BoxLayout::align_offset(Align align, double available, double used) {
    const double spare = available - used;
    // A run longer than the room starts at 0, not at a negative offset, whatever the alignment.
    if (!(spare > 0.0)) return 0.0;
    switch (align) {
        case Align::begin:
            return 0.0;
        case Align::center:
            return spare * 0.5;
        case Align::end:
            return spare;
    }
    return 0.0;
}

Span1 BoxLayout::fit(Span1 cell, double minimum, uint8_t flags) {
    if (flags & SIZE_FILL) return cell;
    const double length = std::max(0.0, minimum);
    // FILL wins over both shrink flags, and END over CENTER. For a cell at 10 of length 100 and a
    // minimum of 40, the item starts at 70 for END, 40 for CENTER and 10 otherwise.
    if (flags & SIZE_SHRINK_END) return {cell.start + cell.length - length, length};
    if (flags & SIZE_SHRINK_CENTER) return {cell.start + (cell.length - length) * 0.5, length};
    return {cell.start, length};
}

}  // namespace zivolo
