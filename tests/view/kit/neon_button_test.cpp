// The kit's neon button driven through real pointer events on a headless
// host: hover, press feedback, the interface click, disabled and hidden
// buttons, the caption's fit and the affordability badge.

#include "view/kit/neon_button.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/margin_container.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

using testing::KitTreeApp;
using testing::UiAudioListener;

// Puts one neon button into the tree of a small test app and drives it with pointer events,
// running frames in between so that press feedback and hover have time to change. Results are read
// in three places: the button's own getters, the presses counter fed by its signal, and a listener
// that records what the button asks of the audio group. The badge test stands apart: it draws its
// own tree to an offscreen canvas and reads a pixel back.
class NeonButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a working host.
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        button = app.tree.root().add_child(SharedUI::button("В БОЙ"));
        // Covers x 100 to 260 and y 100 to 152. The tests press at its centre, {180, 126}, and use
        // {20, 20} as a point outside.
        button->set_rect({100, 100, 160, 52});
        button->pressed.connect([this] { ++presses; });
        driver.step();
    }

    // Press and release each get a frame of their own, so a click costs two frames of animation
    // time.
    void click(Vec2 p) {
        driver.mouse_press(p);
        driver.step();
        driver.mouse_release(p);
        driver.step();
    }

    KitTreeApp app;
    // Holds a reference to app, so app must be declared first: members are built in this order and
    // destroyed in reverse.
    HeadlessDriver driver{app, 360, 640};
    // Joins the shared audio group when built and leaves it when destroyed, so each test counts
    // from zero.
    UiAudioListener audio;
    // Not owned: add_child took the unique_ptr and the tree keeps the button.
    NeonButton* button = nullptr;
    int presses = 0;
};

TEST_F(NeonButtonTest, HoverBrightensTheOutline) {
    EXPECT_FLOAT_EQ(button->brightness(), 0.44f);
    driver.mouse_move({180, 126});
    driver.step();
    EXPECT_TRUE(button->is_hovered());
    EXPECT_FLOAT_EQ(button->brightness(), 0.74f);
    EXPECT_EQ(app.tree.cursor(), CursorShape::pointing_hand);
    driver.mouse_move({20, 20});
    driver.step();
    EXPECT_FLOAT_EQ(button->brightness(), 0.44f);

    button->selected = true;
    // No frame runs after selected is set, so brightness() has to follow the flag at once, even
    // with the pointer elsewhere.
    EXPECT_FLOAT_EQ(button->brightness(), 1.0f);
}

TEST_F(NeonButtonTest, APressClicksOnceAndSpringsBack) {
    driver.mouse_press({180, 126});
    driver.step();
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 1)
        << "the click comes with the press going down";
    EXPECT_EQ(presses, 0) << "the action waits for the release";
    driver.steps(6);  // 0.1 s: past the 0.055 s press-in
    EXPECT_FLOAT_EQ(button->press_amount(), 1.0f);
    EXPECT_FLOAT_EQ(button->feedback_brightness(), 1.22f);

    driver.mouse_release({180, 126});
    driver.step();
    EXPECT_EQ(presses, 1);
    // The app counts mouse presses that get past the controls, so zero means the button consumed
    // this one.
    EXPECT_EQ(app.game_presses, 0);
    // One frame is about 0.017 s of the 0.24 s spring-back, enough to leave the full value.
    EXPECT_LT(button->press_amount(), 1.0f);
    driver.steps(18);  // 0.3 s: past the 0.24 s spring-back
    EXPECT_FLOAT_EQ(button->press_amount(), 0.0f);
    EXPECT_FLOAT_EQ(button->feedback_brightness(), 1.0f);
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 1) << "a release does not click again";
}

TEST_F(NeonButtonTest, ATouchClicksOnce) {
    driver.touch_press(3, {180, 126});
    driver.step();
    driver.touch_release(3, {180, 126});
    driver.step();
    EXPECT_EQ(presses, 1);
    // A touch that reached the button twice, once as a touch and once as a mouse press, would give
    // 2 here.
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 1);
}

TEST_F(NeonButtonTest, ADisabledButtonGivesNeitherFeedbackNorClick) {
    button->set_disabled(true);
    click({180, 126});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), 0);
    EXPECT_FLOAT_EQ(button->press_amount(), 0.0f);
    EXPECT_EQ(button->edge_color(), Color::from_hex(0x52617d));

    driver.mouse_move({180, 126});
    driver.step();
    EXPECT_FLOAT_EQ(button->brightness(), 0.44f) << "no hover light on a disabled button";
}

TEST_F(NeonButtonTest, HidingDropsTheFeedbackAtOnce) {
    driver.mouse_press({180, 126});
    // Three frames are 0.05 s, just short of the 0.055 s press-in, so the button is hidden while
    // its feedback is still moving.
    driver.steps(3);
    ASSERT_GT(button->press_amount(), 0.5f);
    button->hide();
    // Read with no frame in between: hide() itself must reset the feedback, not the next process
    // step.
    EXPECT_FLOAT_EQ(button->press_amount(), 0.0f);
    EXPECT_FLOAT_EQ(button->feedback_brightness(), 1.0f);
    driver.mouse_release({180, 126});
    driver.steps(3);
    EXPECT_EQ(presses, 0) << "a release after hiding presses nothing";
    EXPECT_FLOAT_EQ(button->press_amount(), 0.0f);
}

TEST_F(NeonButtonTest, FramesSetOnItAreDroppedWhenItEnters) {
    auto loose = std::make_unique<NeonButton>("ГОТОВО");
    StyleBox frame;
    frame.fill = Color::from_hex(0xff0000);
    loose->set_style(Button::State::normal, frame);
    NeonButton* b = app.tree.root().add_child(std::move(loose));
    EXPECT_FALSE(b->style(Button::State::normal).has_value());
    // A fully transparent colour keeps the base button's own caption from showing.
    EXPECT_EQ(b->text_color(Button::State::normal).a, 0.0f);
}

TEST_F(NeonButtonTest, CaptionsShrinkToFitDownToTen) {
    struct Case {
        const char* name;
        const char* text;
        Vec2 size;
        bool glyph;
        float expected;
    };
    // 17 is the size the factory gives a button and 10 is the floor. The second case is limited by
    // width, the third by height, since its letters are narrow.
    const Case cases[] = {
        {"short caption on a wide plate", "ОК", {200, 52}, false, 17.0f},
        {"long two lines on a small plate",
         "ПОЛУЧИТЬ НАГРАДУ ЗА ЭТАП\nИ ВЕРНУТЬСЯ В АНГАР",
         {120, 40},
         false,
         10.0f},
        {"two lines too tall for a low plate", "А\nБ", {200, 30}, false, 10.0f},
    };
    for (const Case& c : cases) {
        button->set_text(c.text);
        button->glyph = c.glyph ? "play" : "";
        button->set_size(c.size);
        EXPECT_EQ(button->fitted_font_size(), c.expected) << c.name;
    }

    // A caption that fits at some size in between: wider than the room at 17,
    // within it a few steps down, and a glyph takes 28 px more.
    button->set_text("ПРОДОЛЖИТЬ");
    button->glyph = "";
    const float w17 = app.tree.text_width("ПРОДОЛЖИТЬ", 17.0f);
    const float w14 = app.tree.text_width("ПРОДОЛЖИТЬ", 14.0f);
    // The 24 px are the caption's side room. What remains is midway between the two widths: with
    // widths of 84 and 102 the button is 117 wide and leaves 93, too little for 17 and enough for
    // 14.
    button->set_size({24.0 + 0.5 * (w14 + w17), 52});
    const float plain = button->fitted_font_size();
    EXPECT_LT(plain, 17.0f);
    EXPECT_GE(plain, 14.0f);
    EXPECT_LE(app.tree.text_width("ПРОДОЛЖИТЬ", plain), button->size().x - 24.0);
    button->glyph = "play";
    EXPECT_LT(button->fitted_font_size(), plain);
}

// The badge's mint disc shows only on an enabled, affordable button.
TEST(NeonButtonDrawTest, TheBadgeShowsOnlyWhenAffordableAndEnabled) {
    struct Case {
        const char* name;
        bool affordable;
        bool disabled;
        bool mint;
    };
    const Case cases[] = {
        {"affordable", true, false, true},
        {"not affordable", false, false, false},
        {"affordable but disabled", true, true, false},
    };
    // Declared outside the loop, so it outlives each button that is given it.
    FakeClock clock;
    for (const Case& c : cases) {
        OffscreenCanvas screen(200, 80);
        ASSERT_TRUE(screen.ok());
        ControlTree tree;
        tree.set_canvas(&screen.canvas());
        tree.set_size({200, 80});
        NeonButton* b = tree.root().add_child(SharedUI::button("КУПИТЬ"));
        b->set_clock(clock);
        b->set_rect({0, 0, 200, 80});
        b->affordable = c.affordable;
        b->set_disabled(c.disabled);
        screen.canvas().begin_frame(1.0f);
        screen.canvas().clear(Color::from_hex(0x000000));
        tree.draw(screen.canvas());
        screen.canvas().end_frame();
        // This is pixel (187, 18), slightly right of and below the point 17 px in from the right
        // edge and 15 px down.
        const Rgba p = screen.pixel(200 - 17 + 4, 15 + 3);
        // Wide thresholds accept a blended mint, while the black backdrop and a dark plate fail
        // them.
        const bool mint = p.g > 200 && p.r > 100 && p.b > 150;
        EXPECT_EQ(mint, c.mint) << c.name;
    }
}

// A capsule grows to hold what a screen lays over it; a plate keeps to its caption.
TEST_F(NeonButtonTest, CapsuleTakesTheHeightOfItsContent) {
    auto* card = app.tree.root().add_child(std::make_unique<NeonButton>());
    card->capsule = true;
    card->set_custom_minimum_size({0.0, 60.0});
    auto* frame = card->make_child<MarginContainer>();
    frame->set_fill_parent(true);
    // Ten on each side: a card 120 wide leaves 100 for the text, and the text's height grows by
    // 20.
    frame->set_margins(10.0);
    auto* text = frame->add_child(SharedUI::label(
        "Открытые технологии — в начале. Выбери орудие, чтобы увидеть свойства и следующий шаг.",
        14.0f, SharedUI::INK, true));
    const double wide = card->height_for_width(600.0);
    const double narrow = card->height_for_width(120.0);
    EXPECT_DOUBLE_EQ(wide, 60.0) << "the minimum holds while the text is short enough";
    EXPECT_DOUBLE_EQ(narrow, text->height_for_width(100.0) + 20.0);
    frame->hide();
    EXPECT_DOUBLE_EQ(card->height_for_width(120.0), 60.0) << "hidden content takes no room";
    card->capsule = false;
    // The content is shown again first, so the 60 below can only come from the capsule flag and
    // not from a hidden child.
    frame->show();
    EXPECT_DOUBLE_EQ(card->height_for_width(120.0), 60.0) << "a plate ignores its children";
}

}  // namespace
}  // namespace zivolo
