// Layout of the interface containers. Children are plain controls with a
// custom minimum size, so no font is involved.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/grid.hpp"
#include "platform/sdl/h_box.hpp"
#include "platform/sdl/margin_container.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/v_box.hpp"

namespace zivolo {
namespace {

// Fields left out of a braced list keep these defaults: the child fills its cell both ways, does
// not ask for spare room and has a share of 1.
struct ChildPlan {
    Vec2 minimum;
    uint8_t h_flags = SIZE_FILL;
    uint8_t v_flags = SIZE_FILL;
    double ratio = 1.0;
};

// Returns the children in the order of the plans, which is the order expect_rects compares them
// in.
std::vector<Control*> add_children(Control& parent, const std::vector<ChildPlan>& plans) {
    std::vector<Control*> out;
    for (const auto& s : plans) {
        Control* c = parent.make_child<Control>();
        c->set_custom_minimum_size(s.minimum);
        c->set_h_size_flags(s.h_flags);
        c->set_v_size_flags(s.v_flags);
        c->set_stretch_ratio(s.ratio);
        out.push_back(c);
    }
    return out;
}

void expect_rects(const std::vector<Control*>& children, const std::vector<Rect2>& expected,
                  const std::string& name) {
    // Guards the indexing below. A fatal failure leaves only this helper, so the calling test goes
    // on to its next case.
    ASSERT_EQ(children.size(), expected.size()) << name;
    for (size_t i = 0; i < children.size(); ++i) {
        const Rect2 r = children[i]->rect();
        const Rect2 e = expected[i];
        // The tolerance is for shares such as 298 / 3, which have no exact value.
        EXPECT_NEAR(r.x, e.x, 1e-9) << name << ", child " << i << " x";
        EXPECT_NEAR(r.y, e.y, 1e-9) << name << ", child " << i << " y";
        EXPECT_NEAR(r.w, e.w, 1e-9) << name << ", child " << i << " width";
        EXPECT_NEAR(r.h, e.h, 1e-9) << name << ", child " << i << " height";
    }
}

TEST(ContainerLayoutTest, RowsAndColumnsShareTheirLength) {
    struct Case {
        const char* name;
        bool vertical;
        Vec2 size;
        double separation;
        Align alignment;
        std::vector<ChildPlan> children;
        std::vector<Rect2> expected;
    };
    // Spare length is what remains after minimums and gaps. In the first row 300 - 50 - 40 - 2 *
    // 10 = 190 goes to the expanding child. In the column with ratios, 300 - 20 - 2 * 4 = 272 is
    // split into one and two thirds. In the centred column the content is 50 + 10 + 50 = 110 long,
    // so it starts at (200 - 110) / 2 = 45.
    const Case cases[] = {
        {"row: fixed, expanding, centred across",
         false,
         {300, 40},
         10,
         Align::begin,
         {{{50, 20}}, {{0, 10}, SIZE_EXPAND_FILL}, {{40, 10}, SIZE_FILL, SIZE_SHRINK_CENTER}},
         {{0, 0, 50, 40}, {60, 0, 190, 40}, {260, 15, 40, 10}}},
        {"row: equal shares of the whole width",
         false,
         {312, 76},
         7,
         Align::begin,
         {{{}, SIZE_EXPAND_FILL}, {{}, SIZE_EXPAND_FILL}, {{}, SIZE_EXPAND_FILL}},
         {{0, 0, 99.333333333333, 76},
          {106.333333333333, 0, 99.333333333333, 76},
          {212.666666666667, 0, 99.333333333333, 76}}},
        {"column: ratios 1 and 2 after a fixed child",
         true,
         {200, 300},
         4,
         Align::begin,
         {{{0, 20}}, {{}, SIZE_FILL, SIZE_EXPAND_FILL, 1}, {{}, SIZE_FILL, SIZE_EXPAND_FILL, 2}},
         {{0, 0, 200, 20}, {0, 24, 200, 272.0 / 3}, {0, 28 + 272.0 / 3, 200, 544.0 / 3}}},
        {"column: nothing expands, centred",
         true,
         {200, 200},
         10,
         Align::center,
         {{{0, 50}}, {{80, 50}, SIZE_SHRINK_END}},
         {{0, 45, 200, 50}, {120, 105, 80, 50}}},
        {"column: expanding child without fill sits at its cell's centre",
         true,
         {100, 100},
         0,
         Align::begin,
         {{{0, 20}, SIZE_FILL, SIZE_EXPAND | SIZE_SHRINK_CENTER}},
         {{0, 40, 100, 20}}},
    };
    for (const auto& c : cases) {
        ControlTree tree;
        tree.set_size({1000, 1000});
        // Both branches are cast because the conditional operator needs one common type.
        BoxContainer* box = c.vertical ? static_cast<BoxContainer*>(tree.root().make_child<VBox>())
                                       : static_cast<BoxContainer*>(tree.root().make_child<HBox>());
        box->set_rect({0, 0, c.size.x, c.size.y});
        box->set_separation(c.separation);
        box->set_alignment(c.alignment);
        const auto children = add_children(*box, c.children);
        // Runs after the box and its children are fully set up, so that their rects reflect every
        // setting.
        tree.layout();
        expect_rects(children, c.expected, c.name);
    }
}

TEST(ContainerLayoutTest, HiddenChildrenTakeNoRoom) {
    ControlTree tree;
    auto* row = tree.root().make_child<HBox>();
    row->set_rect({0, 0, 200, 20});
    row->set_separation(10);
    const auto children = add_children(*row, {{{30, 0}}, {{40, 0}}, {{50, 0}}});
    children[1]->hide();
    tree.layout();
    // The gap beside the hidden child goes too: the third child starts at 30 + 10 = 40, and the
    // minimum is 30 + 10 + 50 = 90.
    EXPECT_EQ(children[2]->position().x, 40);
    EXPECT_EQ(row->minimum_size().x, 90);
}

TEST(ContainerLayoutTest, GridsLayOutColumnsAndRows) {
    struct Case {
        const char* name;
        int columns;
        Vec2 size;
        std::vector<ChildPlan> children;
        std::vector<Rect2> expected;
        Vec2 minimum;
    };
    // Five cards in two columns make three rows. Each column gets (206 - 6) / 2 = 100, and the
    // minimum height is 3 * 30 + 2 * 8 = 106.
    const ChildPlan card{{0, 30}, SIZE_EXPAND_FILL};
    // As in a table, a column grows past its widest child only when a child
    // in it expands.
    const Case cases[] = {
        {"two equal columns, three rows",
         2,
         {206, 200},
         {card, card, card, card, card},
         {{0, 0, 100, 30},
          {106, 0, 100, 30},
          {0, 38, 100, 30},
          {106, 38, 100, 30},
          {0, 76, 100, 30}},
         {6, 106}},
        {"columns as wide as their widest child",
         2,
         {300, 100},
         {{{40, 10}}, {{70, 20}}, {{20, 15}}, {{10, 5}, SIZE_SHRINK_CENTER, SIZE_SHRINK_END}},
         {{0, 0, 40, 20}, {46, 0, 70, 20}, {0, 28, 40, 15}, {76, 38, 10, 5}},
         {116, 43}},
        {"a row that expands takes the spare height",
         1,
         {50, 100},
         {{{0, 10}, SIZE_EXPAND_FILL}, {{0, 10}, SIZE_EXPAND_FILL, SIZE_EXPAND_FILL}},
         {{0, 0, 50, 10}, {0, 18, 50, 82}},
         {0, 28}},
    };
    // In the second case the columns are 40 and 70 wide, so the last child is centred at 46 + (70
    // - 10) / 2 = 76 and ends with its row at 28 + 15 = 43. In the third, only the second row
    // expands and takes 100 - 10 - 8 = 82.
    for (const auto& c : cases) {
        ControlTree tree;
        auto* grid = tree.root().make_child<Grid>(c.columns);
        grid->set_rect({0, 0, c.size.x, c.size.y});
        // The expected rects and minimums have these gaps of 6 and 8 worked in.
        grid->set_h_separation(6);
        grid->set_v_separation(8);
        const auto children = add_children(*grid, c.children);
        tree.layout();
        expect_rects(children, c.expected, c.name);
        EXPECT_EQ(grid->minimum_size(), c.minimum) << c.name;
    }
}

TEST(ContainerLayoutTest, MarginsAndPanelsInsetTheirChildren) {
    ControlTree tree;
    auto* margin = tree.root().make_child<MarginContainer>();
    margin->set_rect({0, 0, 200, 200});
    // The order is left, top, right, bottom. The child gets 200 - 10 - 30 = 160 by 200 - 20 - 40 =
    // 140.
    margin->set_margins(10, 20, 30, 40);
    auto* inner = margin->make_child<Control>();
    inner->set_custom_minimum_size({50, 60});

    StyleBox style;
    style.set_margins(14);
    auto* panel = tree.root().make_child<Panel>(style);
    panel->set_rect({300, 0, 100, 100});
    auto* content = panel->make_child<Control>();
    content->set_custom_minimum_size({20, 20});
    content->set_h_size_flags(SIZE_SHRINK_CENTER);

    tree.layout();
    EXPECT_EQ(inner->rect(), (Rect2{10, 20, 160, 140}));
    EXPECT_EQ(margin->minimum_size(), (Vec2{90, 120}));
    // Rects are relative to the parent, so the panel's x of 300 does not appear. Inside margins of
    // 14 there are 72 px, and a width of 20 is centred at 14 + (72 - 20) / 2 = 40.
    EXPECT_EQ(content->rect(), (Rect2{40, 14, 20, 72}));
    EXPECT_EQ(panel->minimum_size(), (Vec2{48, 48}));
}

TEST(ContainerLayoutTest, NestedContainersReportTheirHeightForAWidth) {
    // A panel holding a column of two rows, as a sheet holds its buttons.
    ControlTree tree;
    StyleBox style;
    style.set_margins(14);
    auto* panel = tree.root().make_child<Panel>(style);
    auto* column = panel->make_child<VBox>();
    column->set_separation(8);
    add_children(*column, {{{0, 44}}, {{0, 44}}});
    // Asked before any layout() has run, so the answer has to come from the children's minimums
    // and not from rects already placed.
    EXPECT_EQ(panel->height_for_width(300), 14 + 44 + 8 + 44 + 14);
    // The children need no width, which leaves just the two side margins, 2 * 14 = 28.
    EXPECT_EQ(panel->minimum_size(), (Vec2{28, 124}));
}

TEST(ContainerLayoutTest, FullWindowLayersFollowTheWindow) {
    ControlTree tree;
    tree.set_size({360, 640});
    auto* layer = tree.root().make_child<Control>();
    // The layer sets no rect of its own; its size comes from the parent at each layout.
    layer->set_fill_parent(true);
    tree.layout();
    EXPECT_EQ(layer->rect(), (Rect2{0, 0, 360, 640}));
    tree.set_size({540, 960});
    // The new window size reaches the layer through this second pass.
    tree.layout();
    EXPECT_EQ(layer->rect(), (Rect2{0, 0, 540, 960}));
}

}  // namespace
}  // namespace zivolo
