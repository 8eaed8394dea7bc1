#pragma once

// The arithmetic of the interface's containers, apart from the controls: how a
// row, a column or the columns of a grid share their length among their items,
// and where an item sits inside the cell it was given. All lengths are
// interface pixels.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zivolo {

// Where something sits along one axis when it has room to spare.
enum class Align : uint8_t { begin, center, end };

// How a control takes the room its container offers along one axis: FILL
// stretches it over its cell, EXPAND lets its cell grow into the container's
// spare length (in proportion to its stretch ratio); without FILL it keeps its
// minimum and sits at the cell's start, centre or end.
enum SizeFlag : uint8_t {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};

struct BoxItem {
    double minimum = 0.0;
    bool expand = false;
    double ratio = 1.0;
};

// Start and length of something along one axis.
struct Span1 {
    double start = 0.0;
    double length = 0.0;
    friend bool operator==(const Span1&, const Span1&) = default;
};

class BoxLayout {
public:
    // Lengths of the items along `available` with `separation` between
    // neighbours. Every item gets at least its minimum. The expanding items
    // share what the others leave in proportion to their ratios; one whose
    // share would fall below its minimum keeps its minimum and the rest share
    // the remainder. Too little room leaves every item at its minimum.
    static std::vector<double> distribute(std::span<const BoxItem> items, double available,
                                          double separation);
    // Sum of the lengths and the separations between them.
    static double total(std::span<const double> lengths, double separation);
    // Where a run of `used` length starts inside `available` when aligned.
    static double align_offset(Align align, double available, double used);
    // Where an item of minimum length `minimum` sits in the cell, by its size flags.
    static Span1 fit(Span1 cell, double minimum, uint8_t flags);
};

}  // namespace zivolo
