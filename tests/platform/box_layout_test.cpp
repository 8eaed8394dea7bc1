/*
 * Checks the arithmetic of BoxLayout on plain numbers, with no window: sharing a length among
 * items, placing one item in its cell, and shifting a run of items within spare room.
 */
#include "platform/box_layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zivolo {
namespace {

TEST(BoxLayoutTest, DistributesLengthsAmongItems) {
    struct Case {
        const char* name;
        std::vector<BoxItem> items;
        double available;
        double separation;
        std::vector<double> expected;
    };
    // Gaps come off first: 100 with one gap of 10 leaves 90, or 45 for each of two equal items.
    // Six panels in 312 have five gaps of 7, which leaves 277 to share. An equal share of 50 is
    // below a minimum of 70, so that item keeps 70 and the other gets 30. Minimums are never cut,
    // so the lengths may add up to more than the room.
    const Case cases[] = {
        {"nothing expands: minimums only", {{10}, {20}, {30}}, 200, 5, {10, 20, 30}},
        {"two equal shares", {{0, true}, {0, true}}, 100, 10, {45, 45}},
        {"ratios 1 to 3", {{0, true, 1}, {0, true, 3}}, 100, 0, {25, 75}},
        {"fixed item then an expanding one", {{30}, {0, true}}, 100, 10, {30, 60}},
        {"share below a minimum keeps the minimum", {{70, true}, {0, true}}, 100, 0, {70, 30}},
        {"too little room leaves minimums", {{60}, {60, true}}, 100, 0, {60, 60}},
        {"six slot panels of a 360 px window",
         {{0, true}, {0, true}, {0, true}, {0, true}, {0, true}, {0, true}},
         312,
         7,
         {277.0 / 6, 277.0 / 6, 277.0 / 6, 277.0 / 6, 277.0 / 6, 277.0 / 6}},
        {"no items", {}, 100, 10, {}},
    };
    for (const auto& c : cases) {
        const auto lengths = BoxLayout::distribute(c.items, c.available, c.separation);
        ASSERT_EQ(lengths.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < lengths.size(); ++i) {
            EXPECT_NEAR(lengths[i], c.expected[i], 1e-9) << c.name << ", item " << i;
        }
    }
}

TEST(BoxLayoutTest, FitsAnItemIntoItsCellBySizeFlags) {
    struct Case {
        const char* name;
        uint8_t flags;
        Span1 expected;
    };
    // The cell is a start and a length, so it covers 10 to 110. An item of 30 leaves 70 spare:
    // centred it starts at 10 + 35 = 45, at the end at 10 + 70 = 80.
    const Span1 cell{10, 100};
    const Case cases[] = {
        {"fill", SIZE_FILL, {10, 100}},
        {"expand and fill", SIZE_EXPAND_FILL, {10, 100}},
        {"shrink to the start", SIZE_SHRINK_BEGIN, {10, 30}},
        {"expand without fill stays at the start", SIZE_EXPAND, {10, 30}},
        {"shrink to the centre", SIZE_SHRINK_CENTER, {45, 30}},
        {"shrink to the end", SIZE_SHRINK_END, {80, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxLayout::fit(cell, 30, c.flags), c.expected) << c.name;
    }
}

TEST(BoxLayoutTest, AlignsARunWithinSpareRoom) {
    // The spare room is 200 - 110 = 90, of which begin, center and end put 0, 45 and 90 before the
    // run.
    EXPECT_EQ(BoxLayout::align_offset(Align::begin, 200, 110), 0);
    EXPECT_EQ(BoxLayout::align_offset(Align::center, 200, 110), 45);
    EXPECT_EQ(BoxLayout::align_offset(Align::end, 200, 110), 90);
    EXPECT_EQ(BoxLayout::align_offset(Align::end, 100, 110), 0) << "an overfull run starts at 0";
}

}  // namespace
}  // namespace zivolo
