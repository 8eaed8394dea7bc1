// The defeat screen on a headless host: its texts for a table of summaries,
// the buttons refused for 400 ms of the monotonic clock, the busy lock after a
// press, the signals through real pointer events, the screen swallowing every
// press, and pictures at two phone sizes.

#include "view/screens/defeat_result.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/profile/resource_amounts.hpp"
#include "platform/clock.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/support/kit_tree_app.hpp"
#include "view/screens/defeat_summary.hpp"
#include "view/screens/neon_arena.hpp"

namespace zivolo {
namespace {

using testing::KitTreeApp;

// Sets five fields and leaves can_retry, rewards and build at their defaults. Several tests press
// retry without touching can_retry, so they rely on its default permitting one; a test that needs
// another value changes the returned copy before opening the screen.
DefeatSummary summary(const char* mode, int stage, int wave, double elapsed, int kills) {
    DefeatSummary s;
    s.mode = mode;
    s.stage = stage;
    s.wave = wave;
    s.elapsed = elapsed;
    s.kills = kills;
    return s;
}

Vec2 center_of(const Control& c) {
    const Rect2 r = c.global_rect();
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}

class DefeatResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        // Added before the defeat screen and as large as the 360 by 640 host, so it lies beneath
        // it everywhere. A press the screen lets through therefore shows up in behind_presses
        // wherever it lands.
        behind = app.tree.root().add_child(SharedUI::button("В БОЙ"));
        behind->set_rect({0, 0, 360, 640});
        behind->pressed.connect([this] { ++behind_presses; });
        screen = app.tree.root().make_child<DefeatResult>(clock);
        screen->retry_requested.connect([this] { ++retries; });
        screen->menu_requested.connect([this] { ++menus; });
        driver.step();
    }

    // Press and release get a frame apiece, so one click runs two frames. It does not move the
    // fake clock, which lets a test click at a fixed moment of the 400 ms guard.
    void click(Vec2 p) {
        driver.mouse_press(p);
        driver.step();
        driver.mouse_release(p);
        driver.step();
    }
    void click_retry() { click(center_of(*screen->retry_button)); }
    void click_menu() { click(center_of(*screen->menu_button)); }
    // Opens and lets the guard run out on the monotonic clock.
    void open_ready(const DefeatSummary& s) {
        screen->open(s);
        // The clock moves first and the frame follows, since the buttons are re-evaluated during a
        // frame; in the other order they would still be disabled on return.
        clock.advance_usec(400'000);
        driver.step();
    }

    // Declaration order matters: members are destroyed in reverse, so the driver goes before the
    // app it refers to, and the clock outlives the screen that was handed it.
    FakeClock clock;
    KitTreeApp app;
    HeadlessDriver driver{app, 360, 640};
    NeonButton* behind = nullptr;
    DefeatResult* screen = nullptr;
    int behind_presses = 0;
    int retries = 0;
    int menus = 0;
};

// One screen is reopened for every row without closing, so text left over from the row before
// would fail the next one. Rows travel as Dict because that form can carry missing keys and wrong
// types.
TEST_F(DefeatResultTest, TextsFollowTheSummary) {
    struct Case {
        const char* name;
        Dict info;
        const char* subtitle;
        const char* stats;
        const char* retry;
        const char* amounts[3];  // sparks, details, cores
    };
    DefeatSummary rich = summary("endless", 4, 12, 3725.2, 1234);
    // 15000 sparks shorten to 15.0к while small amounts stay whole. The initialisers follow the
    // struct's order, yet the screen shows sparks first, hence "15.0к", "40", "2". The 3725.2
    // seconds give 62 minutes and 5 seconds, with no hours field.
    rich.rewards = {.details = 40, .cores = 2, .sparks = 15000};
    Dict odd_mode = summary("Campaign", 3, 7, 0.0, 0).to_dict();
    // No mode or wave here, so the endless text with wave 1 applies. Negative time and kills are
    // shown as 0, and a string in place of the rewards counts as no rewards.
    Dict broken;
    broken.set("elapsed", -30.0);
    broken.set("kills", -5);
    broken.set("rewards", "ничего");
    Dict whole_seconds;
    whole_seconds.set("mode", "campaign");
    whole_seconds.set("elapsed", 90);
    // Time is rounded to whole seconds before it is split into minutes: 59.5 becomes 60 and prints
    // 1:00, whereas 0.4 prints 0:00. Campaign rows ignore the wave and endless rows ignore the
    // stage.
    const Case cases[] = {
        {"every key missing",
         Dict{},
         "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 1",
         "0:00 В БОЮ    ·    0 ВРАГОВ",
         "ПОВТОРИТЬ ВОЛНУ",
         {"0", "0", "0"}},
        {"campaign after 59.5 s",
         summary("campaign", 3, 9, 59.5, 87).to_dict(),
         "КАМПАНИЯ · СЕКТОР 03",
         "1:00 В БОЮ    ·    87 ВРАГОВ",
         "ПОВТОРИТЬ ЭТАП",
         {"0", "0", "0"}},
        {"endless after 0.4 s",
         summary("endless", 3, 9, 0.4, 1).to_dict(),
         "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 9",
         "0:00 В БОЮ    ·    1 ВРАГОВ",
         "ПОВТОРИТЬ ВОЛНУ",
         {"0", "0", "0"}},
        {"long endless run with rewards",
         rich.to_dict(),
         "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 12",
         "62:05 В БОЮ    ·    1234 ВРАГОВ",
         "ПОВТОРИТЬ ВОЛНУ",
         {"15.0к", "40", "2"}},
        {"only exact \"campaign\" is a campaign",
         odd_mode,
         "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 7",
         "0:00 В БОЮ    ·    0 ВРАГОВ",
         "ПОВТОРИТЬ ВОЛНУ",
         {"0", "0", "0"}},
        {"negative time and kills",
         broken,
         "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 1",
         "0:00 В БОЮ    ·    0 ВРАГОВ",
         "ПОВТОРИТЬ ВОЛНУ",
         {"0", "0", "0"}},
        {"time as an integer",
         whole_seconds,
         "КАМПАНИЯ · СЕКТОР 01",
         "1:30 В БОЮ    ·    0 ВРАГОВ",
         "ПОВТОРИТЬ ЭТАП",
         {"0", "0", "0"}},
    };
    for (const Case& c : cases) {
        screen->open(c.info);
        EXPECT_EQ(screen->title_text(), "БАШНЯ РАЗРУШЕНА") << c.name;
        EXPECT_EQ(screen->subtitle_text(), c.subtitle) << c.name;
        EXPECT_EQ(screen->stats_text(), c.stats) << c.name;
        EXPECT_EQ(screen->retry_button->text(), c.retry) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->amount_text(i), c.amounts[i]) << c.name;
    }
}

TEST_F(DefeatResultTest, TheTowerShowsTheLostBuildBroken) {
    DefeatSummary s = summary("endless", 1, 5, 10.0, 3);
    TowerBuild build;
    // The index is the slot and the value the module in it, with -1 for an empty slot;
    // module_levels is indexed by module instead. Slot 1 holds module 2, whose level is set
    // through module_levels[2].
    build.module_slots = {0, 2, -1, -1, -1, -1};
    build.module_levels[0] = 3;
    build.module_levels[2] = 1;
    build.ring_angle = 1.25;
    s.build = build;
    screen->open(s);
    ASSERT_NE(screen->tower, nullptr);
    EXPECT_TRUE(screen->tower->broken);
    EXPECT_FALSE(screen->tower->interactive);
    EXPECT_EQ(screen->tower->module_slots[1], 2);
    EXPECT_DOUBLE_EQ(screen->tower->angle, 1.25);

    // Slot 0 held module 0 a moment ago, so -1 proves that opening without a build clears the
    // previous tower rather than keeping it.
    screen->open(summary("endless", 1, 5, 10.0, 3));
    EXPECT_EQ(screen->tower->module_slots[0], -1) << "no build shows an empty tower";
}

TEST_F(DefeatResultTest, ButtonsWait400MillisecondsOfTheMonotonicClock) {
    screen->open(summary("campaign", 2, 4, 30.0, 10));
    EXPECT_TRUE(screen->retry_button->is_disabled());
    EXPECT_TRUE(screen->menu_button->is_disabled());
    driver.step(2.0);  // frame time does not count
    EXPECT_TRUE(screen->menu_button->is_disabled());
    // One millisecond short of the limit. The click runs two frames but leaves the clock at 399
    // ms, so it is refused; the next 1 ms reaches exactly 400, which already counts as elapsed.
    clock.advance_usec(399'000);
    click_menu();
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(screen->menu_button->is_disabled());

    clock.advance_usec(1'000);
    driver.step();
    EXPECT_FALSE(screen->retry_button->is_disabled());
    EXPECT_FALSE(screen->menu_button->is_disabled());
    click_retry();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(behind_presses, 0);
}

TEST_F(DefeatResultTest, APressLocksBothButtonsUntilSetBusyFalse) {
    open_ready(summary("endless", 1, 6, 30.0, 10));
    click_menu();
    ASSERT_EQ(menus, 1);
    EXPECT_TRUE(screen->busy());
    clock.advance_usec(5'000'000);
    driver.steps(3);
    EXPECT_TRUE(screen->retry_button->is_disabled());
    EXPECT_TRUE(screen->menu_button->is_disabled());
    click_menu();
    click_retry();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(retries, 0);

    // No frame runs between this call and the check, so set_busy itself has to update the buttons.
    // The guard expired long ago and does not hold them back.
    screen->set_busy(false);
    EXPECT_FALSE(screen->retry_button->is_disabled()) << "re-evaluated at once";
    click_retry();
    EXPECT_EQ(retries, 1);

    screen->open(summary("endless", 1, 6, 30.0, 10));
    EXPECT_FALSE(screen->busy()) << "a new open clears the lock";
    EXPECT_TRUE(screen->menu_button->is_disabled()) << "and starts the guard over";
}

TEST_F(DefeatResultTest, WithoutACheckpointRetryNeverWorks) {
    DefeatSummary s = summary("campaign", 5, 3, 20.0, 7);
    s.can_retry = false;
    open_ready(s);
    clock.advance_usec(10'000'000);
    driver.step();
    EXPECT_TRUE(screen->retry_button->is_disabled());
    click_retry();
    EXPECT_EQ(retries, 0);
    EXPECT_FALSE(screen->busy()) << "a refused retry locks nothing";
    // Releasing the lock re-evaluates the buttons, and that must not bring back a retry the
    // summary forbids. The menu press comes last because it locks both buttons.
    screen->set_busy(false);
    EXPECT_TRUE(screen->retry_button->is_disabled());
    click_menu();
    EXPECT_EQ(menus, 1);
}

TEST_F(DefeatResultTest, FadesInAndTakesEveryPressWhileShown) {
    open_ready(summary("endless", 1, 2, 5.0, 1));
    EXPECT_LT(screen->opacity(), 1.0f) << "still fading after one frame";
    // The fade follows frame time, unlike the guard: the fake clock stands still during this step,
    // yet 0.3 s is enough to finish it.
    driver.step(0.3);
    EXPECT_FLOAT_EQ(screen->opacity(), 1.0f);

    click(center_of(*screen->tower));
    click({10, 10});
    driver.touch_press(2, {180, 200});
    driver.step();
    driver.touch_release(2, {180, 200});
    driver.step();
    EXPECT_EQ(behind_presses, 0);
    EXPECT_EQ(app.game_presses, 0);
    EXPECT_EQ(menus + retries, 0);

    // The same point that was swallowed a moment ago now reaches the button beneath, which shows
    // the earlier zero came from the screen and not from a missed click.
    screen->close();
    EXPECT_FALSE(screen->is_visible());
    click({10, 10});
    EXPECT_EQ(behind_presses, 1);
}

TEST_F(DefeatResultTest, NothingRunsWhileHidden) {
    open_ready(summary("endless", 1, 2, 5.0, 1));
    const double t = screen->time();
    screen->close();
    driver.step(1.0);
    EXPECT_DOUBLE_EQ(screen->time(), t);
}

TEST_F(DefeatResultTest, LaysOutAgainOnResize) {
    open_ready(summary("endless", 1, 2, 5.0, 1));
    app.tree.set_size({540, 960});
    driver.step();
    const Rect2 menu = screen->menu_button->rect();
    EXPECT_LE(menu.y + menu.h, 960.0);
    EXPECT_GT(menu.w, 250.0);
    EXPECT_GE(screen->menu_button->rect().y,
              screen->retry_button->rect().y + screen->retry_button->rect().h)
        << "the menu button sits under the retry button";
}

class DefeatResultScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DefeatResultScreenshot, FitsAndIsWrittenForALook) {
    const auto [w, h] = GetParam();
    FakeClock clock;
    KitTreeApp app;
    HeadlessDriver driver{app, w, h};
    ASSERT_TRUE(driver.ok());
    app.tree.set_canvas(driver.host().canvas());
    app.tree.set_size(driver.host().interface_size());
    auto* screen = app.tree.root().make_child<DefeatResult>(clock);
    DefeatSummary s = summary("campaign", 7, 14, 754.6, 18342);
    s.rewards = {.details = 3210, .cores = 15, .sparks = 1234567};
    TowerBuild build;
    build.module_slots = {0, 1, 2, 7, -1, 10};
    for (int k : {0, 1, 2, 7, 10}) build.module_levels[k] = 4;
    s.build = build;
    screen->open(s);
    // Both steps are needed for a finished picture: the clock passes the 400 ms guard and the
    // one-second frame completes the fade.
    clock.advance_usec(500'000);
    driver.step(1.0);
    const Vec2 window{double(w), double(h)};
    for (size_t i = 0; i < screen->child_count(); ++i) {
        const Control* c = screen->child(i);
        const Rect2 r = c->rect();
        EXPECT_GE(r.y, 0.0) << i;
        EXPECT_LE(r.y + r.h, window.y + 0.01) << i;
        EXPECT_LE(r.x + r.w, window.x + 0.01) << i;
        if (const auto* label = dynamic_cast<const Label*>(c)) {
            for (const std::string& line : label->lines_for_width(r.w)) {
                EXPECT_LE(app.tree.text_width(line, label->font_size()), r.w + 0.5) << line;
            }
        }
    }
    const Rect2 tower = screen->tower->rect();
    const Rect2 retry = screen->retry_button->rect();
    EXPECT_GT(retry.y, tower.y + tower.h) << "the buttons stay clear of the tower";
    EXPECT_GE(screen->retry_button->fitted_font_size(), 0.9f * screen->retry_button->font_size());
    // The test checks that the picture was written, not what it shows; the size in the name keeps
    // the two runs from overwriting each other.
    EXPECT_TRUE(driver.save_png(std::string(ZIVOLO_BINARY_DIR) + "/defeat_result_" +
                                std::to_string(w) + "x" + std::to_string(h) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Phones, DefeatResultScreenshot,
                         ::testing::Values(std::pair{360, 640}, std::pair{540, 960}));

}  // namespace
}  // namespace zivolo
