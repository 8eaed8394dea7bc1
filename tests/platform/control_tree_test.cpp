// Visibility, opacity, hit testing, buttons, scrolling, tooltips and the
// frame services of the control tree, driven by input events in interface
// pixels. No font is needed: nothing here measures text.

#include "platform/sdl/control_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/button.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/overlay.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "platform/sdl/v_box.hpp"

namespace zivolo {
namespace {

// Builds an event of the mouse, whose pointer index is -1. The mask tells which buttons are down
// after the event, so a release carries 0, and a motion with 0 is a hover while one with a button
// set is a drag.
InputEvent mouse(InputKind kind, Vec2 at, uint32_t buttons = 0) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.position = at;
    e.buttons = buttons;
    if (kind == InputKind::Press || kind == InputKind::Release) e.button = MOUSE_LEFT;
    return e;
}

// Fingers use indices from 0 up, which keeps them apart from the mouse's -1, so tree.holder and
// the holds of several pointers never mix them up.
InputEvent finger(InputKind kind, int index, Vec2 at) {
    InputEvent e;
    e.kind = kind;
    e.pointer = index;
    e.position = at;
    return e;
}

// Sends the event and tells whether the controls took it.
bool send(ControlTree& tree, InputEvent e) {
    // The tree marks the local copy as accepted, so a caller can send one event object many times,
    // as the wheel test does.
    tree.input(e);
    return e.accepted;
}

// A mouse click: press and release at the same point.
void click(ControlTree& tree, Vec2 at) {
    send(tree, mouse(InputKind::Press, at, mouse_mask(MOUSE_LEFT)));
    send(tree, mouse(InputKind::Release, at));
}

// Counts a button's three signals. The handlers keep a pointer to this log, so it must not be
// copied or moved once it watches a button; the fixtures hold it as a member for that reason. One
// log may watch several buttons, and the counts are then their sums.
struct ButtonLog {
    int pressed = 0, down = 0, up = 0;
    void watch(Button& b) {
        b.pressed.connect([this] { ++pressed; });
        b.button_down.connect([this] { ++down; });
        b.button_up.connect([this] { ++up; });
    }
};

// A window of 400 x 400 with one button at (100, 100), 100 x 50.
struct ButtonFixture {
    ControlTree tree;
    Button* button;
    ButtonLog log;
    ButtonFixture() {
        tree.set_size({400, 400});
        button = tree.root().make_child<Button>("ОК");
        button->set_rect({100, 100, 100, 50});
        log.watch(*button);
    }
};

// The centre of the fixture's button, which covers x 100 to 200 and y 100 to 150. OFF_BUTTON lies
// in the window but outside the button.
constexpr Vec2 ON_BUTTON{150, 125};
constexpr Vec2 OFF_BUTTON{300, 300};

TEST(ControlTreeTest, VisibilityChangesReachTheWholeVisibleSubtree) {
    ControlTree tree;
    Control* parent = tree.root().make_child<Control>();
    Control* child = parent->make_child<Control>();
    Control* grandchild = child->make_child<Control>();
    Control* hidden = parent->make_child<Control>();
    // Hidden before its handler is connected, so this change is not counted and later calls could
    // come only from the parent's changes.
    hidden->hide();
    std::map<std::string, int> calls;
    parent->visibility_changed.connect([&] { ++calls["parent"]; });
    child->visibility_changed.connect([&] { ++calls["child"]; });
    grandchild->visibility_changed.connect([&] { ++calls["grandchild"]; });
    hidden->visibility_changed.connect([&] { ++calls["hidden"]; });

    parent->hide();
    // Comparing the whole map also proves that the hidden child got no signal, since its key would
    // appear. Reading calls["hidden"] anywhere would insert a zero entry and break the comparison.
    EXPECT_EQ(calls, (std::map<std::string, int>{{"parent", 1}, {"child", 1}, {"grandchild", 1}}));
    EXPECT_FALSE(grandchild->is_visible_in_tree());
    EXPECT_TRUE(grandchild->is_visible()) << "its own flag is untouched";

    // Hiding under a hidden parent changes nothing that can be seen.
    child->hide();
    // Shown again so that only the parent's flag keeps the branch hidden. If the child stayed
    // hidden, parent->show() would not bring back the grandchild.
    child->show();
    EXPECT_EQ(calls["child"], 1);

    parent->show();
    EXPECT_EQ(calls, (std::map<std::string, int>{{"parent", 2}, {"child", 2}, {"grandchild", 2}}));
    EXPECT_TRUE(grandchild->is_visible_in_tree());
    EXPECT_FALSE(hidden->is_visible_in_tree());
}

TEST(ControlTreeTest, OpacityAndModulateMultiplyDownTheTree) {
    Control parent;
    Control* child = parent.make_child<Control>();
    Control* grandchild = child->make_child<Control>();
    parent.set_opacity(0.5f);
    child->set_modulate({1.0f, 0.5f, 0.25f, 0.5f});
    EXPECT_FLOAT_EQ(parent.effective_opacity(), 0.5f);
    // The parent's 0.5 times the alpha 0.5 of the child's own modulate. The grandchild adds no
    // factor and so inherits the same 0.25.
    EXPECT_FLOAT_EQ(child->effective_opacity(), 0.25f);
    EXPECT_FLOAT_EQ(grandchild->effective_opacity(), 0.25f);
    // Each colour channel is multiplied by the child's modulate: 0.8 * 0.5 = 0.4 for green and 0.8
    // * 0.25 = 0.2 for blue. Alpha stays at 0.9, because applying the opacity here as well as in
    // the canvas would fade the drawing twice.
    const Color ink = grandchild->ink({0.8f, 0.8f, 0.8f, 0.9f});
    EXPECT_FLOAT_EQ(ink.r, 0.8f);
    EXPECT_FLOAT_EQ(ink.g, 0.4f);
    EXPECT_FLOAT_EQ(ink.b, 0.2f);
    EXPECT_FLOAT_EQ(ink.a, 0.9f) << "opacity is the canvas's part, not the colour's";
    // Values above 1 are clamped when set, so the getter returns 1 and not 7.
    parent.set_opacity(7.0f);
    EXPECT_FLOAT_EQ(parent.opacity(), 1.0f);
}

// Two overlapping siblings are pressed at a point inside both, and only the filter of the front
// one changes. A passing control offers the press to its ancestors and not to the sibling behind
// it, which is why "pass" ends with no holder although back would have taken the press.
TEST(ControlTreeTest, PointerFiltersDecideWhoTakesAPress) {
    struct Case {
        const char* name;
        MouseFilter front;
        const char* hit;     // what hit testing finds at the point
        bool accepted;       // whether the controls took the press
        const char* holder;  // who holds the pointer afterwards
    };
    const Case cases[] = {
        {"stop takes the press", MouseFilter::stop, "front", true, "front"},
        {"pass offers it up, and nothing above takes it", MouseFilter::pass, "front", false, ""},
        {"ignore lets it through to the control beneath", MouseFilter::ignore, "back", true,
         "back"},
    };
    for (const auto& c : cases) {
        ControlTree tree;
        tree.set_size({400, 400});
        Control* back = tree.root().make_child<Control>();
        back->set_rect({0, 0, 200, 200});
        // Added after back, so it lies on top and is tested first.
        Control* front = tree.root().make_child<Control>();
        front->set_rect({50, 50, 100, 100});
        front->set_mouse_filter(c.front);
        // A null control is not in the map, so looking it up gives an empty string. That is how
        // the table's "" stands for nobody holding the pointer.
        std::map<const Control*, std::string> names{{back, "back"}, {front, "front"}};

        EXPECT_EQ(names[tree.hit_test({100, 100})], c.hit) << c.name;
        EXPECT_EQ(send(tree, mouse(InputKind::Press, {100, 100}, 1)), c.accepted) << c.name;
        EXPECT_EQ(names[tree.holder(-1)], c.holder) << c.name;
    }
}

TEST(ControlTreeTest, PassingChildHandsThePressToItsStoppingParent) {
    ControlTree tree;
    Control* panel = tree.root().make_child<Control>();
    panel->set_rect({0, 0, 100, 100});
    Control* row = panel->make_child<Control>();
    row->set_rect({10, 10, 50, 50});
    row->set_mouse_filter(MouseFilter::pass);
    std::vector<std::string> seen;
    // Returning false leaves the press free to climb to the panel. The local x is 30 - 10 = 20,
    // measured from the row's left edge.
    row->input_handler = [&](const InputEvent&, Vec2 local) {
        seen.push_back("row at " + std::to_string(static_cast<int>(local.x)));
        return false;
    };
    EXPECT_TRUE(send(tree, mouse(InputKind::Press, {30, 30}, 1)));
    EXPECT_EQ(seen, (std::vector<std::string>{"row at 20"})) << "handlers get local coordinates";
    // The panel holds the mouse, not the row that was hit: the hold goes to the control that took
    // the press.
    EXPECT_EQ(tree.holder(-1), panel);
}

TEST(ControlTreeTest, ClippingParentHidesItsOverflowFromThePointer) {
    ControlTree tree;
    Control* parent = tree.root().make_child<Control>();
    parent->set_rect({0, 0, 100, 100});
    // The parent ignores the pointer itself, yet its child can still be found: the filter applies
    // to one control and not to its subtree.
    parent->set_mouse_filter(MouseFilter::ignore);
    Control* overflow = parent->make_child<Control>();
    overflow->set_rect({50, 50, 100, 100});
    // The point lies outside the parent, which ends at 100, but inside the child, which reaches
    // 150. Only clipping takes it away, while (60, 60) is inside both and stays reachable.
    EXPECT_EQ(tree.hit_test({120, 120}), overflow);
    parent->set_clip_contents(true);
    EXPECT_EQ(tree.hit_test({120, 120}), nullptr);
    EXPECT_EQ(tree.hit_test({60, 60}), overflow);
}

TEST(ControlTreeTest, NothingUnderThePointerLeavesThePressToTheGame) {
    ButtonFixture f;
    EXPECT_EQ(f.tree.hit_test(OFF_BUTTON), nullptr);
    // The press decides who owns the gesture until its release. A refused press means that the
    // following motion and release stay with the game, even right over the button.
    EXPECT_FALSE(send(f.tree, mouse(InputKind::Press, OFF_BUTTON, 1)));
    // Its release over the button belongs to the game's gesture too.
    EXPECT_FALSE(send(f.tree, mouse(InputKind::Motion, ON_BUTTON, 1)));
    EXPECT_FALSE(send(f.tree, mouse(InputKind::Release, ON_BUTTON)));
    EXPECT_EQ(f.log.pressed, 0);
    EXPECT_EQ(f.log.down, 0);
}

TEST(ControlTreeTest, ButtonPressesOnReleaseOverItself) {
    ButtonFixture f;
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Press, ON_BUTTON, 1)));
    EXPECT_EQ(f.log.down, 1);
    EXPECT_TRUE(f.button->is_pressed_down());
    EXPECT_EQ(f.log.pressed, 0) << "nothing presses before the release";
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Release, ON_BUTTON)));
    EXPECT_EQ(f.log.pressed, 1);
    EXPECT_EQ(f.log.up, 1);
    EXPECT_FALSE(f.button->is_held());
}

TEST(ControlTreeTest, ReleaseOutsideTheButtonDoesNotPress) {
    ButtonFixture f;
    send(f.tree, mouse(InputKind::Press, ON_BUTTON, 1));
    // The button holds the pointer, so the controls keep taking its events wherever it goes.
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Motion, OFF_BUTTON, 1)));
    // is_held tells that the button still owns the pointer, is_pressed_down that the pointer is
    // also over it. Only a release in the second state presses.
    EXPECT_TRUE(f.button->is_held());
    EXPECT_FALSE(f.button->is_pressed_down()) << "away from the button it shows unpressed";
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Release, OFF_BUTTON)));
    EXPECT_EQ(f.log.pressed, 0);
    // button_up comes at the end of every hold in this test, pressed or not, so it can be paired
    // with button_down.
    EXPECT_EQ(f.log.up, 1);

    // Sliding back onto it before letting go presses after all.
    send(f.tree, mouse(InputKind::Press, ON_BUTTON, 1));
    send(f.tree, mouse(InputKind::Motion, OFF_BUTTON, 1));
    send(f.tree, mouse(InputKind::Motion, ON_BUTTON, 1));
    EXPECT_TRUE(f.button->is_pressed_down());
    send(f.tree, mouse(InputKind::Release, ON_BUTTON));
    EXPECT_EQ(f.log.pressed, 1);
}

TEST(ControlTreeTest, HoverAndCursorFollowTheMouse) {
    ButtonFixture f;
    f.button->set_cursor(CursorShape::pointing_hand);
    // The motion carries no held button and is left unaccepted, so the game can still follow the
    // mouse while it is over a control.
    EXPECT_FALSE(send(f.tree, mouse(InputKind::Motion, ON_BUTTON))) << "hover takes nothing";
    EXPECT_TRUE(f.button->is_hovered());
    EXPECT_EQ(f.button->state(), Button::State::hover);
    EXPECT_EQ(f.tree.cursor(), CursorShape::pointing_hand);
    // Leaving the button must also give back its cursor, or the hand would stay over empty space.
    send(f.tree, mouse(InputKind::Motion, OFF_BUTTON));
    EXPECT_FALSE(f.button->is_hovered());
    EXPECT_EQ(f.tree.cursor(), CursorShape::arrow);

    // A finger never hovers.
    send(f.tree, finger(InputKind::Motion, 0, ON_BUTTON));
    EXPECT_FALSE(f.button->is_hovered());
}

TEST(ControlTreeTest, DisabledButtonSwallowsPressesAndDoesNothing) {
    ButtonFixture f;
    f.button->set_disabled(true);
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Press, ON_BUTTON, 1)))
        << "a press on a disabled button is no press of the game";
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Release, ON_BUTTON)));
    // The counts only grow, so a sum of zero proves that none of the three signals was sent.
    EXPECT_EQ(f.log.down + f.log.pressed + f.log.up, 0);
    EXPECT_EQ(f.button->state(), Button::State::disabled);
}

TEST(ControlTreeTest, FingersPressAndMadeUpMouseEventsAreLeftAlone) {
    ButtonFixture f;
    EXPECT_TRUE(send(f.tree, finger(InputKind::Press, 0, ON_BUTTON)));
    InputEvent made_up = mouse(InputKind::Press, ON_BUTTON, 1);
    // A made-up event is refused even over a button that a finger holds. Taking it would start a
    // second press from the same touch.
    made_up.from_touch = true;
    made_up.device = -1;
    EXPECT_FALSE(send(f.tree, made_up));
    // A second finger on the held button is swallowed without a second press.
    EXPECT_TRUE(send(f.tree, finger(InputKind::Press, 1, ON_BUTTON)));
    // Finger 1 does not hold the button, so lifting it neither presses nor ends the hold of finger
    // 0, whose own release below makes the single press.
    EXPECT_TRUE(send(f.tree, finger(InputKind::Release, 1, ON_BUTTON)));
    EXPECT_EQ(f.log.pressed, 0);
    EXPECT_TRUE(send(f.tree, finger(InputKind::Release, 0, ON_BUTTON)));
    EXPECT_EQ(f.log.down, 1);
    EXPECT_EQ(f.log.pressed, 1);
}

TEST(ControlTreeTest, OnlyTheLeftMouseButtonPresses) {
    ButtonFixture f;
    InputEvent right = mouse(InputKind::Press, ON_BUTTON, mouse_mask(MOUSE_RIGHT));
    right.button = MOUSE_RIGHT;
    // The button still stops the event, so a right click on it does not fall through to the game,
    // but no hold starts.
    EXPECT_TRUE(send(f.tree, right));
    right.kind = InputKind::Release;
    right.buttons = 0;
    send(f.tree, right);
    EXPECT_EQ(f.log.down + f.log.pressed, 0);
}

TEST(ControlTreeTest, CancelOrHidingEndsAHoldWithoutAPress) {
    ButtonFixture f;
    send(f.tree, finger(InputKind::Press, 0, ON_BUTTON));
    // Cancel ends the hold as a release outside would: button_up is sent and pressed is not.
    EXPECT_TRUE(send(f.tree, finger(InputKind::Cancel, 0, ON_BUTTON)));
    EXPECT_EQ(f.log.up, 1);

    send(f.tree, finger(InputKind::Press, 0, ON_BUTTON));
    // The hold ends inside hide() itself, before any other event, so up goes from 1 to 2 here and
    // the late release finds nothing to press.
    f.button->hide();
    EXPECT_EQ(f.log.up, 2);
    EXPECT_FALSE(f.button->is_held());
    EXPECT_TRUE(send(f.tree, finger(InputKind::Release, 0, ON_BUTTON)))
        << "the rest of that touch still belongs to the controls";
    EXPECT_EQ(f.log.pressed, 0);
}

TEST(ControlTreeTest, ButtonMayBeDestroyedByItsOwnPress) {
    ButtonFixture f;
    bool pressed = false;
    // The handler destroys the button while the button is still sending the signal. Neither the
    // button nor the tree may touch it after the handlers return, and f.button dangles from here
    // on.
    f.button->pressed.connect([&] {
        pressed = true;
        f.tree.root().remove_child(f.button);  // dropped at once
    });
    click(f.tree, ON_BUTTON);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(f.tree.root().child_count(), 0u);
    // The hover must be dropped along with the button, or the tree would keep a pointer to a
    // destroyed control and the click below would use it.
    EXPECT_EQ(f.tree.hovered(), nullptr);
    click(f.tree, ON_BUTTON);  // nothing left to reach
}

TEST(ControlTreeTest, QueueFreeRemovesAtTheEndOfTheFrame) {
    ButtonFixture f;
    f.button->pressed.connect([&] { f.button->queue_free(); });
    click(f.tree, ON_BUTTON);
    // The button is still a child after its handler has run; run_deferred does the removal, once
    // the event has been dealt with.
    EXPECT_EQ(f.tree.root().child_count(), 1u);
    f.tree.run_deferred();
    EXPECT_EQ(f.tree.root().child_count(), 0u);
}

TEST(ControlTreeTest, FullWindowOverlayStopsEverythingBeneath) {
    ButtonFixture f;
    // Added last, so it lies over the button, and it covers the window without being given a
    // rectangle. Even a press away from the button is taken.
    auto* overlay = f.tree.root().make_child<Overlay>(Color{0.015f, 0.025f, 0.05f, 0.73f});
    EXPECT_TRUE(send(f.tree, mouse(InputKind::Press, OFF_BUTTON, 1)));
    send(f.tree, mouse(InputKind::Release, OFF_BUTTON));
    click(f.tree, ON_BUTTON);
    EXPECT_EQ(f.log.down, 0);
    overlay->hide();
    click(f.tree, ON_BUTTON);
    EXPECT_EQ(f.log.pressed, 1);
}

TEST(ControlTreeTest, KeysAreNeverTaken) {
    ButtonFixture f;
    InputEvent key;
    key.kind = InputKind::Key;
    key.key = KeyCode::Space;
    key.pressed = true;
    // Placed over the button so that the key is refused for its kind and not for want of a control
    // under it.
    key.position = ON_BUTTON;
    EXPECT_FALSE(send(f.tree, key));
}

TEST(ControlTreeTest, TooltipShowsAfterTheMouseRests) {
    ButtonFixture f;
    f.button->set_tooltip("Выпустить накопленную энергию");
    send(f.tree, mouse(InputKind::Motion, ON_BUTTON));
    // The rest time adds up over frames: 0.3 s is too short, and 0.3 + 0.2 = 0.5 s is enough.
    f.tree.process(0.3);
    EXPECT_FALSE(f.tree.tooltip_visible());
    f.tree.process(0.2);
    EXPECT_TRUE(f.tree.tooltip_visible());
    EXPECT_EQ(f.tree.tooltip_text(), "Выпустить накопленную энергию");
    send(f.tree, mouse(InputKind::Press, ON_BUTTON, 1));
    EXPECT_FALSE(f.tree.tooltip_visible()) << "a press puts the tooltip away";
    send(f.tree, mouse(InputKind::Release, ON_BUTTON));
    send(f.tree, mouse(InputKind::Motion, OFF_BUTTON));
    f.tree.process(1.0);
    EXPECT_FALSE(f.tree.tooltip_visible());
}

TEST(ControlTreeTest, LayerOpeningUnderARestingMouseTakesTheHover) {
    ButtonFixture f;
    f.button->set_tooltip("Сбросить прогресс");
    send(f.tree, mouse(InputKind::Motion, ON_BUTTON));
    f.tree.process(0.2);
    // No mouse event follows, so process has to look again at what lies under the resting pointer.
    // In all the mouse rests for 0.2 + 0.4 = 0.6 s, long enough for the button's tooltip if the
    // hover had not been taken away.
    f.tree.root().make_child<Overlay>();
    f.tree.process(0.4);
    EXPECT_FALSE(f.button->is_hovered());
    EXPECT_FALSE(f.tree.tooltip_visible()) << "no tooltip for a button under a dimmer";
}

TEST(ControlTreeTest, TooltipOfALabelInsideComesFromTheButton) {
    ButtonFixture f;
    f.button->set_tooltip("Как работает автовыбор");
    auto* caption = f.button->make_child<Label>("?");
    // Relative to the button, so the label covers all of it and the pointer is over both.
    caption->set_rect({0, 0, 100, 50});
    send(f.tree, mouse(InputKind::Motion, ON_BUTTON));
    EXPECT_EQ(f.tree.hovered(), f.button) << "labels let the pointer through";
    f.tree.process(0.5);
    EXPECT_EQ(f.tree.tooltip_text(), "Как работает автовыбор");
}

// A 100 x 100 scroll area holding a column of five buttons of 50 px.
struct ScrollFixture {
    ControlTree tree;
    ScrollContainer* scroll;
    std::vector<Button*> buttons;
    ButtonLog log;
    // The buttons ask for no width and are stretched to the area's 100. With no separation they
    // start at 0, 50, 100, 150 and 200.
    ScrollFixture() {
        tree.set_size({400, 400});
        scroll = tree.root().make_child<ScrollContainer>();
        scroll->set_rect({0, 0, 100, 100});
        auto* column = scroll->make_child<VBox>();
        column->set_separation(0);
        for (int i = 0; i < 5; ++i) {
            Button* b = column->make_child<Button>();
            b->set_custom_minimum_size({0, 50});
            log.watch(*b);
            buttons.push_back(b);
        }
        // The tests send input before any frame runs, so the positions and the content height have
        // to be worked out here.
        tree.layout();
    }
};

TEST(ControlTreeTest, ScrollAreaOffsetsAndClipsItsContent) {
    ScrollFixture f;
    EXPECT_EQ(f.scroll->content_height(), 250);
    // The content height less the height of the area: 250 - 100 = 150.
    EXPECT_EQ(f.scroll->max_scroll(), 150);
    EXPECT_EQ(f.tree.hit_test({50, 120}), nullptr) << "the third button lies below the area";

    InputEvent wheel;
    wheel.kind = InputKind::Wheel;
    wheel.position = {50, 50};
    wheel.wheel = {0, -1};  // toward the player: further down the list
    EXPECT_TRUE(send(f.tree, wheel));
    EXPECT_EQ(f.scroll->scroll(), ScrollContainer::WHEEL_STEP);
    // One step moves the content up by 40, so the second button goes from y 50 to 10. The third
    // then spans 60 to 110, which puts (50, 95) on its visible part.
    EXPECT_EQ(f.buttons[1]->global_rect(), (Rect2{0, 10, 100, 50}));
    EXPECT_EQ(f.tree.hit_test({50, 95}), f.buttons[2]);

    // Eleven steps of 40 would make 440, but the offset stops at 150. The last button then spans
    // 50 to 100 and is found at 75.
    for (int i = 0; i < 10; ++i) send(f.tree, wheel);
    EXPECT_EQ(f.scroll->scroll(), 150) << "kept at the end of the content";
    EXPECT_EQ(f.tree.hit_test({50, 75}), f.buttons[4]);
}

// The press starts on the second button, and the scroll area takes the pointer over once the
// finger has moved far enough. The button loses its hold with a button_up and no press.
TEST(ControlTreeTest, DragOnAButtonScrollsInsteadOfPressing) {
    ScrollFixture f;
    send(f.tree, finger(InputKind::Press, 0, {50, 60}));
    send(f.tree, finger(InputKind::Motion, 0, {50, 55}));
    EXPECT_TRUE(f.buttons[1]->is_held()) << "a few pixels are still a tap";
    EXPECT_EQ(f.scroll->scroll(), 0);

    EXPECT_TRUE(send(f.tree, finger(InputKind::Motion, 0, {50, 30})));
    EXPECT_FALSE(f.buttons[1]->is_held());
    EXPECT_EQ(f.log.up, 1);
    // Measured from the press and not from the last motion: 60 - 30 = 30, where counting from 55
    // would give 25. The next motion gives 60 - 0 = 60.
    EXPECT_EQ(f.scroll->scroll(), 30);
    send(f.tree, finger(InputKind::Motion, 0, {50, 0}));
    EXPECT_EQ(f.scroll->scroll(), 60);
    send(f.tree, finger(InputKind::Release, 0, {50, 0}));
    EXPECT_EQ(f.log.pressed, 0);
    EXPECT_FALSE(f.scroll->is_dragging());

    // A tap still presses the button under it.
    send(f.tree, finger(InputKind::Press, 0, {50, 20}));
    send(f.tree, finger(InputKind::Release, 0, {50, 20}));
    EXPECT_EQ(f.log.pressed, 1);
}

TEST(ControlTreeTest, ControlsRunTheirFrameOnlyWhileVisible) {
    ControlTree tree;
    Control* screen = tree.root().make_child<Control>();
    Control* inner = screen->make_child<Control>();
    double seconds = 0.0;
    inner->process_handler = [&](double dt) { seconds += dt; };
    tree.process(0.25);
    screen->hide();
    // Only the parent is hidden, yet the inner control gets none of this half second. The total
    // stays at 0.25.
    tree.process(0.5);
    EXPECT_DOUBLE_EQ(seconds, 0.25);
}

TEST(ControlTreeTest, AnimationSlotsReplaceTheirTweenAndNeedTheTree) {
    Control loose;
    // Tweens run on the tree's frames, so a control outside a tree gets null and callers have to
    // check for it.
    EXPECT_EQ(loose.animate("reveal"), nullptr);

    ControlTree tree;
    Control* c = tree.root().make_child<Control>();
    auto first = c->animate("reveal");
    ASSERT_NE(first, nullptr);
    first->track(0.16f, 1.0f, 0.22, Ease::cubic_out, [c](float v) { c->set_opacity(v); });
    // Stops halfway through the fade, so the first tween is still running when the second takes
    // its slot. Left running, both would set the opacity in each frame.
    tree.process(0.11);
    auto second = c->animate("reveal");
    EXPECT_FALSE(first->is_running()) << "a second reveal restarts the fade";
    c->set_opacity(0.16f);
    second->track(0.16f, 1.0f, 0.22, Ease::cubic_out, [c](float v) { c->set_opacity(v); });
    // A step of no time applies the start value without moving on. The 0.3 s after it overshoots
    // the 0.22 s fade, which must still end exactly at 1.
    tree.process(0.0);
    EXPECT_FLOAT_EQ(c->opacity(), 0.16f);
    tree.process(0.3);
    EXPECT_FLOAT_EQ(c->opacity(), 1.0f);

    // A tween of a destroyed control never reaches it.
    auto orphan = c->animate("press");
    orphan->track(0.0f, 1.0f, 1.0, Ease::linear, [c](float v) { c->set_opacity(v); });
    // Destroys the control whose raw pointer the setter captured, so one more call would write to
    // freed memory. The tween lasts 1 s and only 0.5 s pass, so it can have stopped only because
    // its control is gone.
    tree.root().clear_children();
    tree.process(0.5);
    EXPECT_FALSE(orphan->is_running());
}

TEST(ControlTreeTest, TimersAndDeferredCallsRunOnTheTreesFrames) {
    ControlTree tree;
    std::vector<std::string> log;
    tree.timers().after(0.1, [&] { log.push_back("timer"); });
    tree.deferred().defer([&] { log.push_back("deferred"); });
    // The timer is due exactly at its delay and fires inside process. The deferred call waits for
    // run_deferred even though it was queued before the frame.
    tree.process(0.1);
    log.push_back("frame work");
    tree.run_deferred();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "frame work", "deferred"}));
}

// Each case changes one thing in a scene where an opaque screen hides the control beneath it.
// Skipping that control is right only while the screen is visible, covers the whole window and has
// full opacity through all its parents.
TEST(ControlTreeTest, AnOpaqueScreenOverTheWindowHidesWhatLiesBeneath) {
    struct Case {
        const char* name;
        std::function<void(Control& screen, Control& holder)> set_up;
        bool beneath_drawn;
    };
    const Case cases[] = {
        {"opaque over the whole window", [](Control&, Control&) {}, false},
        {"not marked opaque", [](Control& s, Control&) { s.set_opaque(false); }, true},
        {"fading in", [](Control& s, Control&) { s.set_opacity(0.8f); }, true},
        {"in a faded holder", [](Control&, Control& h) { h.set_opacity(0.5f); }, true},
        {"hidden", [](Control& s, Control&) { s.hide(); }, true},
        {"smaller than the window",
         [](Control& s, Control&) {
             // Filling is switched off first so that the control's own rectangle counts. It leaves
             // the lowest 100 pixels of the window uncovered.
             s.set_fill_parent(false);
             s.set_rect({0, 0, 400, 300});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlTree tree;
        tree.set_size({400, 400});
        std::vector<std::string> drawn;
        // Makes a draw handler that only notes its name, so the list shows which controls were
        // drawn and in what order.
        auto probe = [&drawn](const char* name) {
            return [&drawn, name](Canvas&, const Control&) { drawn.push_back(name); };
        };
        Control* beneath = tree.root().make_child<Control>();
        beneath->set_fill_parent(true);
        beneath->draw_handler = probe("beneath");
        Control* holder = tree.root().make_child<Control>();
        holder->set_fill_parent(true);
        Control* screen = holder->make_child<Control>();
        screen->set_fill_parent(true);
        screen->set_opaque(true);
        screen->draw_handler = probe("screen");
        // Comes after the opaque screen and so must be drawn in each case, whatever is skipped
        // below.
        Control* over = tree.root().make_child<Control>();
        over->draw_handler = probe("over");
        c.set_up(*screen, *holder);

        // There is nothing to paint on here; the test only needs the handlers to be called.
        Canvas canvas(nullptr);
        tree.draw(canvas);
        const bool beneath_drawn = std::count(drawn.begin(), drawn.end(), "beneath") == 1;
        EXPECT_EQ(beneath_drawn, c.beneath_drawn);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "over"), 1);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "screen"), screen->is_visible() ? 1 : 0);
    }
}

}  // namespace
}  // namespace zivolo
