// The control tree inside a running headless host: system events through the
// host's input passes into the controls, and the tree drawn on the canvas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/button.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/scroll_container.hpp"

namespace zivolo {
namespace {

// The smallest application: the tree between the game's two input passes.
struct TreeApp : App {
    ControlTree tree;
    int game_presses = 0;

    void on_resize(Vec2 size) override { tree.set_size(size); }
    // The deferred calls come last because work put off while the controls run, such as a
    // queue_free, has to wait until process has finished with the tree.
    void frame(double dt) override {
        tree.process(dt);
        tree.run_deferred();
    }
    void draw(Canvas& canvas) override { tree.draw(canvas); }
    void input_controls(InputEvent& event) override { tree.input(event); }
    // A press marked from_touch is not counted. The controls leave such a press unaccepted even
    // when a button has taken the finger's own press, so without the check one tap on a button
    // would also count as a press of the game.
    void input_after(InputEvent& event) override {
        if (event.kind == InputKind::Press && !event.from_touch) ++game_presses;
    }
};

class ControlHostTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and GoogleTest then skips the test body, so the tests can
    // use button and the canvas without checking them.
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        ASSERT_NE(driver.host().canvas(), nullptr);
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        button = app.tree.root().make_child<Button>("В БОЙ");
        // Covers x 100 to 220 and y 100 to 150, so the tests hit it at (150, 120) and miss it at
        // (300, 500).
        button->set_rect({100, 100, 120, 50});
        button->pressed.connect([this] { ++presses; });
    }

    // Must stay above driver, which is built with a reference to it: members are constructed in
    // this order and destroyed in the reverse one.
    TreeApp app;
    HeadlessDriver driver{app, 360, 640};
    Button* button = nullptr;
    int presses = 0;
};

TEST_F(ControlHostTest, MouseClicksReachTheButtonOrTheGame) {
    driver.mouse_press({150, 120});
    driver.mouse_release({150, 120});
    driver.step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(app.game_presses, 0) << "a press a control took never reaches the game";

    driver.mouse_press({300, 500});
    driver.mouse_release({300, 500});
    driver.step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(app.game_presses, 1);
}

TEST_F(ControlHostTest, ATouchPressesOnceWhateverTheSystemMakesUpFromIt) {
    driver.touch_press(7, {150, 120});
    driver.touch_release(7, {150, 120});
    driver.step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(app.game_presses, 0);
}

// Takes interface coordinates and reads the canvas pixel they fall on. With a scale of 2, (30, 30)
// reads pixel (60, 60).
Rgba at(HeadlessDriver& driver, double x, double y) {
    const double scale = driver.host().pixel_scale();
    return driver.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

TEST_F(ControlHostTest, DrawsWithInheritedOpacityAndClipsScrolledContent) {
    button->hide();
    StyleBox red;
    red.fill = Color::from_hex(0xff0000);
    auto* faded = app.tree.root().make_child<Control>();
    faded->set_rect({0, 0, 100, 100});
    // Set on the parent only, so the red square can come out at 255 * 0.5 = 127.5 only if it
    // inherits the opacity.
    faded->set_opacity(0.5f);
    auto* square = faded->make_child<Panel>(red);
    square->set_rect({10, 10, 50, 50});

    auto* scroll = app.tree.root().make_child<ScrollContainer>();
    scroll->set_rect({200, 0, 100, 100});
    StyleBox green;
    green.fill = Color::from_hex(0x00ff00);
    auto* content = scroll->make_child<Panel>(green);
    content->set_custom_minimum_size({0, 300});
    // The content then spans y -50 to 250, so the point (250, 150) would be green if the area did
    // not clip it at 100.
    scroll->set_scroll(50);

    driver.step();
    const Rgba half_red = at(driver, 30, 30);
    EXPECT_NEAR(half_red.r, 128, 3);
    EXPECT_EQ(half_red.g, 0);
    EXPECT_EQ(at(driver, 250, 50).g, 255) << "the content shows inside the area";
    EXPECT_EQ(at(driver, 250, 150).g, 0) << "and nowhere below it";
}

TEST_F(ControlHostTest, LabelsDrawTheirText) {
    button->hide();
    auto* label = app.tree.root().make_child<Label>("ПАУЗА", 27.0f, Color::from_hex(0xffffff));
    label->set_rect({0, 300, 360, 40});
    label->set_h_align(Align::center);
    driver.step();
    // Counts bright points in the middle 160 x 40 of the label. The bound of 50 out of 6400 is
    // loose, so the test does not depend on exact glyph shapes.
    int lit = 0;
    for (int x = 100; x < 260; ++x) {
        for (int y = 300; y < 340; ++y) lit += at(driver, x, y).r > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(at(driver, 20, 320).r, 0) << "centred text leaves the left end empty";
}

}  // namespace
}  // namespace zivolo
