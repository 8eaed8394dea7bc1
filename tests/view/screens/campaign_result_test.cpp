// The campaign result on a headless host: its texts and stars for a table of
// receipts, the close button refused for 0.4 s of frame time, the close
// signal through real pointer events, the screen swallowing every press, and
// pictures at two phone sizes.

#include "view/screens/campaign_result.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/profile/resource_amounts.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

using testing::KitTreeApp;

// Drives the campaign result screen from a receipt dictionary to its close signal. Each test
// passes a receipt to open(), then runs frames; the screen adds up their time, and that sum lights
// the stars and releases the close button. The fixture lays the screen over a button as large as
// the window, so a press that leaks through is counted there. The remaining tests check the layout
// at two window sizes and after a resize.
Dict receipt(int stage, bool hard, int stars, int previous, ResourceAmounts rewards) {
    Dict d;
    d.set("title", "СЕКТОР 03 · СТРАЖ");
    d.set("stage", stage);
    d.set("hard", hard);
    d.set("stars", stars);
    d.set("previous_stars", previous);
    d.set("rewards", rewards.to_dict());
    return d;
}

// Uses the global rectangle, since the driver wants points in window coordinates and not in the
// parent's. The control must have been laid out before the call.
Vec2 center_of(const Control& c) {
    const Rect2 r = c.global_rect();
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}

class CampaignResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        // Added before the screen, so the screen lies on top of it and gets the pointer first.
        behind = app.tree.root().add_child(SharedUI::button("В БОЙ"));
        behind->set_rect({0, 0, 360, 640});
        behind->pressed.connect([this] { ++behind_presses; });
        screen = app.tree.root().make_child<CampaignResult>();
        screen->closed.connect([this] {
            ++closes;
            // Taken inside the signal handler, because after the click the order of hiding and
            // signalling could no longer be told.
            hidden_when_closed = !screen->is_visible();
        });
        driver.step();
    }

    // Takes two frames, so each click also adds up to 2/60 s to the screen's time.
    void click(Vec2 p) {
        driver.mouse_press(p);
        driver.step();
        driver.mouse_release(p);
        driver.step();
    }

    KitTreeApp app;
    // Refers to app, which therefore has to be declared before it and outlives it.
    HeadlessDriver driver{app, 360, 640};
    NeonButton* behind = nullptr;
    CampaignResult* screen = nullptr;
    int behind_presses = 0;
    int closes = 0;
    bool hidden_when_closed = false;
};

TEST_F(CampaignResultTest, StartsHiddenAndBuildsOnFirstOpen) {
    EXPECT_FALSE(screen->is_visible());
    // The close button does not exist until the first open(), so code that holds the screen must
    // not touch it earlier.
    EXPECT_EQ(screen->close_button, nullptr);
    screen->open(receipt(1, false, 1, 0, {}));
    EXPECT_TRUE(screen->is_visible());
    ASSERT_NE(screen->close_button, nullptr);
    EXPECT_TRUE(screen->close_button->is_disabled());
    EXPECT_EQ(screen->close_button->text(), "В АНГАР  ›");
}

TEST_F(CampaignResultTest, TextsFollowTheReceipt) {
    struct Case {
        const char* name;
        Dict info;
        const char* title;
        const char* subtitle;
        const char* record;
        const char* amounts[3];  // sparks, details, cores
    };
    Dict missing_all;
    Dict with_text_rewards = receipt(4, false, 1, 3, {});
    // A string where a dictionary belongs: the amounts must fall back to zero instead of failing.
    with_text_rewards.set("rewards", "много");
    Dict untitled = receipt(7, true, 3, 2, {5, 1, 12345});
    untitled.erase("title");
    // A record needs strictly more stars than before: 2 against 1 is new, 2 against 2 is not. The
    // receipt's third amount is shown first, so {40, 2, 1500} reads +1500, +40, +2. Amounts use
    // the compact format, which turns 12345 into 12.3к. A missing stage counts as 1 and a missing
    // hard flag as normal.
    const Case cases[] = {
        {"every key missing",
         missing_all,
         "ЭТАП ЗАВЕРШЁН",
         "ЭТАП 01  ·  ОБЫЧНЫЙ",
         "РЕЗУЛЬТАТ СОХРАНЁН",
         {"+0", "+0", "+0"}},
        {"hard win beating the record",
         receipt(3, true, 2, 1, {40, 2, 1500}),
         "СЕКТОР 03 · СТРАЖ",
         "ЭТАП 03  ·  СЛОЖНЫЙ",
         "НОВЫЙ РЕКОРД",
         {"+1500", "+40", "+2"}},
        {"same stars as before",
         receipt(10, false, 2, 2, {0, 0, 9999}),
         "СЕКТОР 03 · СТРАЖ",
         "ЭТАП 10  ·  ОБЫЧНЫЙ",
         "РЕЗУЛЬТАТ СОХРАНЁН",
         {"+9999", "+0", "+0"}},
        {"fewer stars than the record",
         with_text_rewards,
         "СЕКТОР 03 · СТРАЖ",
         "ЭТАП 04  ·  ОБЫЧНЫЙ",
         "РЕЗУЛЬТАТ СОХРАНЁН",
         {"+0", "+0", "+0"}},
        {"no title given",
         untitled,
         "ЭТАП ЗАВЕРШЁН",
         "ЭТАП 07  ·  СЛОЖНЫЙ",
         "НОВЫЙ РЕКОРД",
         {"+12.3к", "+5", "+1"}},
    };
    // One screen is reused for all cases, so text left over from the previous receipt would show
    // up as a mismatch.
    for (const Case& c : cases) {
        screen->open(c.info);
        EXPECT_EQ(screen->title_text(), c.title) << c.name;
        EXPECT_EQ(screen->subtitle_text(), c.subtitle) << c.name;
        EXPECT_EQ(screen->record_text(), c.record) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->amount_text(i), c.amounts[i]) << c.name;
    }
}

TEST_F(CampaignResultTest, EarnedStarsLightOneByOne) {
    struct Case {
        const char* name;
        int stars;
        double seconds;  // frame time after open
        bool lit[3];
    };
    // The stars come on at separate times: the first by 0.3 s, the second by 0.5 s, the third
    // after 0.58 s. Time lights only earned stars, and a count of 9 lights the three there are.
    const Case cases[] = {
        {"three stars at once after open", 3, 0.0, {false, false, false}},
        {"three stars after 0.3 s", 3, 0.3, {true, false, false}},
        {"three stars after 0.5 s", 3, 0.5, {true, true, false}},
        {"three stars after 0.7 s", 3, 0.7, {true, true, true}},
        {"two stars long after", 2, 2.0, {true, true, false}},
        {"no stars long after", 0, 2.0, {false, false, false}},
        {"out of range stars", 9, 2.0, {true, true, true}},
    };
    for (const Case& c : cases) {
        screen->open(receipt(1, false, c.stars, 0, {}));
        // A zero time runs no frame at all, so that case sees the state open() leaves behind.
        if (c.seconds > 0.0) driver.step(c.seconds);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(screen->star_lit(i), c.lit[i]) << c.name << " star " << i;
    }
}

TEST_F(CampaignResultTest, TheThirdStarWaitsForMoreThan058Seconds) {
    screen->open(receipt(1, false, 3, 0, {}));
    // Doubling is exact in binary floating point, so 0.29 + 0.29 equals the double 0.58 to the
    // last bit. That makes this a true test of the strict comparison.
    driver.step(0.29);
    driver.step(0.29);
    EXPECT_FALSE(screen->star_lit(2)) << "0.58 s exactly is not past the delay";
    driver.step(0.01);
    EXPECT_TRUE(screen->star_lit(2));
}

TEST_F(CampaignResultTest, CloseIsRefusedForTheFirst04SecondsOfFrames) {
    screen->open(receipt(2, false, 3, 0, {}));
    driver.step(0.3);
    ASSERT_TRUE(screen->close_button->is_disabled());
    click(center_of(*screen->close_button));  // two more frames of 1/60 s: 0.33 s
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(screen->is_visible());

    // Brings the total to about 0.43 s, past the 0.4 s guard.
    driver.step(0.1);
    EXPECT_FALSE(screen->close_button->is_disabled());
    click(center_of(*screen->close_button));
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(hidden_when_closed) << "the screen hides itself before it tells";
    EXPECT_EQ(behind_presses, 0);
}

TEST_F(CampaignResultTest, ALongFrameCountsInFull) {
    screen->open(receipt(2, false, 3, 0, {}));
    // A single frame of 1.5 s. If the screen capped its frame time, the button would still be
    // disabled and the third star dark.
    driver.step(1.5);
    EXPECT_FALSE(screen->close_button->is_disabled());
    EXPECT_TRUE(screen->star_lit(2));
}

TEST_F(CampaignResultTest, ShownAgainWithoutOpenKeepsItsTime) {
    screen->open(receipt(2, false, 3, 0, {}));
    driver.step(0.5);
    click(center_of(*screen->close_button));
    ASSERT_EQ(closes, 1);
    driver.step(5.0);  // hidden: nothing runs, not even the release frame
    // Only makes the screen visible again; unlike open() it leaves the elapsed time alone.
    screen->show();
    driver.step();
    // Counted are the 0.5 s, the press frame and the frame after show(), 0.533 s in all. The
    // release frame and the 5 s ran while the screen was hidden.
    EXPECT_NEAR(screen->elapsed(), 0.5 + 2.0 / 60.0, 1e-9);
    EXPECT_FALSE(screen->close_button->is_disabled());

    screen->open(receipt(2, false, 3, 0, {}));
    EXPECT_EQ(screen->elapsed(), 0.0) << "a new open starts the guard over";
    EXPECT_TRUE(screen->close_button->is_disabled());
}

TEST_F(CampaignResultTest, TakesEveryPressWhileShown) {
    screen->open(receipt(2, false, 3, 0, {}));
    // Past the close guard, so the zero closes below show that a tap away from the button does not
    // dismiss the screen.
    driver.step(1.0);
    click({30, 30});
    driver.touch_press(4, {180, 300});
    driver.step();
    driver.touch_release(4, {180, 300});
    driver.step();
    EXPECT_EQ(behind_presses, 0);
    EXPECT_EQ(app.game_presses, 0);
    EXPECT_EQ(closes, 0);

    screen->hide();
    // The same point as before now reaches the button behind, which proves that the earlier zero
    // came from the screen and not from a missed target.
    click({30, 30});
    EXPECT_EQ(behind_presses, 1) << "hidden, it lets everything through";
}

// Everything stays inside the window, top to bottom without overlaps, and
// every text fits its line.
void expect_laid_out(ControlTree& tree, Control& screen, Vec2 window) {
    // Negative means that no child has been seen yet, which keeps the row check from firing on the
    // first one.
    double last_bottom = -1.0;
    double last_top = -1.0;
    for (size_t i = 0; i < screen.child_count(); ++i) {
        const Control* c = screen.child(i);
        const Rect2 r = c->rect();
        EXPECT_GE(r.x, 0.0) << i;
        EXPECT_GE(r.y, 0.0) << i;
        EXPECT_LE(r.x + r.w, window.x + 0.01) << i;
        EXPECT_LE(r.y + r.h, window.y + 0.01) << i;
        if (const auto* label = dynamic_cast<const Label*>(c)) {
            // Checks the lines after wrapping, since a single word wider than the label cannot be
            // broken and would stick out.
            for (const std::string& line : label->lines_for_width(r.w)) {
                EXPECT_LE(tree.text_width(line, label->font_size()), r.w + 0.5) << line;
            }
            EXPECT_LE(label->height_for_width(r.w), r.h + 0.5) << label->text();
        }
        if (const auto* button = dynamic_cast<const NeonButton*>(c)) {
            // A caption may shrink by a tenth at most: from 17 the limit is 15.3, so 16 passes and
            // 15 does not.
            EXPECT_GE(button->fitted_font_size(), 0.9f * button->font_size()) << button->text();
        }
        // Rows that start lower must start below the rows above them.
        if (r.y > last_top + 0.5 && last_top >= 0.0 && dynamic_cast<const NeonButton*>(c)) {
            EXPECT_GE(r.y, last_bottom - 0.5) << "button " << i << " overlaps the row above";
        }
        // Running maxima, because children side by side share a row: the next row is measured
        // against the deepest of them, not just the last.
        last_top = std::max(last_top, r.y);
        last_bottom = std::max(last_bottom, r.y + r.h);
    }
}

// The parameter is the window's width and height.
class CampaignResultScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(CampaignResultScreenshot, FitsAndIsWrittenForALook) {
    const auto [w, h] = GetParam();
    KitTreeApp app;
    HeadlessDriver driver{app, w, h};
    ASSERT_TRUE(driver.ok());
    app.tree.set_canvas(driver.host().canvas());
    app.tree.set_size(driver.host().interface_size());
    auto* screen = app.tree.root().make_child<CampaignResult>();
    // Large amounts and the long title below strain the width of the lines.
    Dict info = receipt(9, true, 2, 1, {123456, 3210, 15});
    info.set("title", "СЕКТОР 09 · ВЛАДЫКА ГРОЗОВОГО ФРОНТА");
    screen->open(info);
    // One second is past the star delays and the close guard, so layout and picture show the
    // settled screen.
    driver.step(1.0);
    expect_laid_out(app.tree, *screen, {double(w), double(h)});
    // The size is part of the name, so the two runs do not overwrite each other. Only the writing
    // is checked here, not what the picture shows.
    EXPECT_TRUE(driver.save_png(std::string(ZIVOLO_BINARY_DIR) + "/campaign_result_" +
                                std::to_string(w) + "x" + std::to_string(h) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Phones, CampaignResultScreenshot,
                         ::testing::Values(std::pair{360, 640}, std::pair{540, 960}));

TEST_F(CampaignResultTest, LaysOutAgainOnResize) {
    screen->open(receipt(2, false, 3, 0, {}));
    driver.step();
    // Resizes the tree directly while the host window stays as it was; the frame that follows lets
    // the screen lay itself out again.
    app.tree.set_size({540, 960});
    driver.step();
    const Rect2 r = screen->close_button->rect();
    EXPECT_GT(r.w, 250.0) << "the button grows with the wider window";
    EXPECT_LE(r.y + r.h, 960.0);
    EXPECT_EQ(screen->size(), (Vec2{540, 960}));
}

}  // namespace
}  // namespace zivolo
