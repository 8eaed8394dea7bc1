/*
 * Checks how raw SDL events turn into the input events a game receives: their position, pointer
 * index, buttons, action and time. Events are queued on a headless driver, pump() translates and
 * delivers them in order, and the recording application keeps each event with the pass in which it
 * saw it. Translation has memory, since held fingers and buttons decide which later events are
 * dropped and which need a cancel, so the order of the calls in a test matters. The action map and
 * the event clock are tested without a driver, the latter on a bare translator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/action_map.hpp"
#include "platform/clock.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/input_translator.hpp"
#include "platform/support/recording_app.hpp"

using namespace zivolo;
using zivolo::testing::RecordingApp;

namespace {

// Options with `layout_scale` window coordinates per interface pixel.
HostOptions scaled(double layout_scale) {
    HostOptions options;
    options.layout_scale = layout_scale;
    return options;
}

// SDL_Event is a union, so the coordinates must go into the member that matches the type. Any type
// other than motion is filled in as a left button event. The rest stays zero, including the
// timestamp, which means "no time" to the translator.
SDL_Event raw_mouse(uint32_t type, int x, int y, uint32_t which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event raw_finger(uint32_t type, int64_t finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace

TEST(Input, PositionsAreInInterfacePixels) {
    struct Case {
        const char* name;
        double layout_scale;
        SDL_Event event;
        Vec2 position;
    };
    // Mouse positions are divided by the layout scale: 300 / 2 = 150. Touch fractions are first
    // multiplied by the window size and then divided: 0.5 * 540 = 270, and 135 at scale 2.
    const Case cases[] = {
        {"mouse at scale 1", 1.0, raw_mouse(SDL_MOUSEBUTTONDOWN, 300, 500), {300, 500}},
        {"mouse at scale 2", 2.0, raw_mouse(SDL_MOUSEBUTTONDOWN, 300, 500), {150, 250}},
        {"motion at scale 2", 2.0, raw_mouse(SDL_MOUSEMOTION, 10, 20), {5, 10}},
        {"touch at scale 1", 1.0, raw_finger(SDL_FINGERDOWN, 9, 0.5f, 0.25f), {270, 240}},
        {"touch at scale 2", 2.0, raw_finger(SDL_FINGERDOWN, 9, 0.5f, 0.25f), {135, 120}},
    };
    for (const auto& c : cases) {
        RecordingApp app;
        HeadlessDriver driver(app, 540, 960, scaled(c.layout_scale));
        ASSERT_TRUE(driver.ok()) << c.name;
        driver.push(c.event);
        driver.pump();
        const auto events = app.events();
        ASSERT_EQ(events.size(), 1u) << c.name;
        // Touch positions pass through float fractions, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(events[0].position.x, c.position.x, 1e-3) << c.name;
        EXPECT_NEAR(events[0].position.y, c.position.y, 1e-3) << c.name;
    }
}

TEST(Input, FingersGetTheSmallestFreeIndex) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    // SDL's finger ids are arbitrary numbers, while the game sees small indices that are used
    // again after a release.
    driver.touch_press(1001, {10, 10});  // 0
    driver.touch_press(77, {20, 20});    // 1
    driver.touch_press(5, {30, 30});     // 2
    driver.touch_release(77, {20, 20});  // frees 1
    driver.touch_press(4242, {40, 40});  // takes 1 again
    driver.touch_move(5, {33, 36});      // still 2
    driver.touch_move(999, {1, 1});      // never landed: dropped
    driver.touch_release(999, {1, 1});   // dropped
    driver.pump();
    struct Want {
        InputKind kind;
        int pointer;
    };
    const Want want[] = {
        {InputKind::Press, 0},   {InputKind::Press, 1}, {InputKind::Press, 2},
        {InputKind::Release, 1}, {InputKind::Press, 1}, {InputKind::Motion, 2},
    };
    const auto events = app.events();
    // Eight calls give six events because finger 999 has no index. The size is asserted first,
    // since the loop indexes the expected list with the event's position.
    ASSERT_EQ(events.size(), std::size(want));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, want[i].kind) << "event " << i;
        EXPECT_EQ(events[i].pointer, want[i].pointer) << "event " << i;
        EXPECT_TRUE(events[i].is_touch()) << "event " << i;
        EXPECT_FALSE(events[i].from_touch) << "event " << i;
    }
    // Relative motion is measured from the finger's last position, here its landing point: (33,
    // 36) - (30, 30) = (3, 6).
    EXPECT_NEAR(events[5].relative.x, 3.0, 1e-3);
    EXPECT_NEAR(events[5].relative.y, 6.0, 1e-3);
}

TEST(Input, MouseMadeUpFromTouchIsMarked) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.mouse_press({5, 5}, MOUSE_LEFT, /*from_touch=*/true);
    driver.mouse_move({6, 6}, mouse_mask(MOUSE_LEFT), true);
    driver.mouse_release({6, 6}, MOUSE_LEFT, true);
    driver.mouse_press({7, 7}, MOUSE_LEFT, false);
    driver.pump();
    const auto events = app.events();
    ASSERT_EQ(events.size(), 4u);
    // Mouse events made up from a touch carry -1 as both device and pointer, so a game that
    // handles the touch itself can skip them. The fourth event is a plain press for contrast.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(events[i].from_touch) << i;
        EXPECT_EQ(events[i].device, -1) << i;
        EXPECT_EQ(events[i].pointer, -1) << i;
        EXPECT_FALSE(events[i].is_real_mouse()) << i;
    }
    EXPECT_FALSE(events[3].from_touch);
    EXPECT_GE(events[3].device, 0);
    EXPECT_TRUE(events[3].is_left_mouse());
}

TEST(Input, MouseMotionReportsOnlyButtonsPressedHere) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.mouse_move({1, 1}, mouse_mask(MOUSE_LEFT));  // held from before: not ours
    driver.mouse_press({1, 1}, MOUSE_LEFT);
    driver.mouse_move({2, 2}, mouse_mask(MOUSE_LEFT));
    driver.mouse_release({2, 2}, MOUSE_LEFT);
    driver.mouse_release({2, 2}, MOUSE_RIGHT);  // never pressed: dropped
    driver.pump();
    const auto events = app.events();
    ASSERT_EQ(events.size(), 4u);
    // SDL's mask says that the left button is down, but no press was seen here, so the motion
    // reports none.
    EXPECT_EQ(events[0].buttons, 0u);
    EXPECT_EQ(events[1].buttons, mouse_mask(MOUSE_LEFT));
    EXPECT_EQ(events[2].buttons, mouse_mask(MOUSE_LEFT));
    EXPECT_EQ(events[3].kind, InputKind::Release);
    // The mask shows the state after the event: a press includes its own button and a release no
    // longer does.
    EXPECT_EQ(events[3].buttons, 0u);
}

TEST(Input, FocusLossCancelsHeldPointersFirst) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    // Finger 50 gets index 0 and finger 51 index 1. Finger 50 is lifted before the focus loss, so
    // it needs no cancel, and finger 51 keeps its index although 0 is free again.
    driver.touch_press(50, {100, 200});
    driver.touch_press(51, {300, 400});
    driver.touch_release(50, {100, 200});
    driver.mouse_press({40, 60}, MOUSE_LEFT);
    driver.focus_lost();
    // What the cancelled pointers do afterwards never reaches the game.
    driver.touch_move(51, {310, 410});
    driver.touch_release(51, {310, 410});
    driver.mouse_release({40, 60}, MOUSE_LEFT);
    driver.pump();

    const auto events = app.events();
    // Two presses, a release, a mouse press, then one cancel per held pointer.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[4].kind, InputKind::Cancel);
    EXPECT_EQ(events[4].pointer, 1);
    // A cancel carries the last position known before the focus loss. The later move to (310, 410)
    // has no effect on it.
    EXPECT_NEAR(events[4].position.x, 300, 1e-3);
    EXPECT_NEAR(events[4].position.y, 400, 1e-3);
    EXPECT_EQ(events[5].kind, InputKind::Cancel);
    EXPECT_EQ(events[5].pointer, -1);
    EXPECT_EQ(events[5].button, MOUSE_LEFT);
    EXPECT_EQ(events[5].position, (Vec2{40, 60}));

    // The cancels come before the application hears of the focus loss.
    const auto focus = std::find(app.calls.begin(), app.calls.end(), "focus_lost");
    // If the call were missing, the count below would run over an empty range and pass without
    // proving anything.
    ASSERT_NE(focus, app.calls.end());
    // Starting at the focus loss, this also shows that the later move and releases brought no
    // further input.
    EXPECT_EQ(std::count(focus, app.calls.end(), "input_before"), 0);

    // A new press after the cancel starts from index 0 again.
    driver.touch_press(52, {1, 1});
    driver.pump();
    EXPECT_EQ(app.events().back().pointer, 0);
}

TEST(Input, GoingToTheBackgroundCancelsHeldFingers) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.touch_press(8, {50, 50});
    driver.background();
    driver.pump();
    const auto events = app.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, InputKind::Cancel);
    EXPECT_EQ(events[1].pointer, 0);
    // As with a focus loss, the cancel is delivered first and the application hears of the
    // background last.
    EXPECT_EQ(app.calls.back(), "background");
}

TEST(Input, KeysCarryTheirActionAndRepeatsAreDropped) {
    struct Case {
        const char* name;
        KeyCode key;
        const char* action;
    };
    const Case cases[] = {
        {"escape pauses", KeyCode::Escape, "pause_battle"},
        {"p pauses", KeyCode::P, "pause_battle"},
        {"space pulses", KeyCode::Space, "pulse"},
        {"a is no action", KeyCode::A, ""},
        {"left arrow is no action", KeyCode::Left, ""},
    };
    for (const auto& c : cases) {
        RecordingApp app;
        HeadlessDriver driver(app);
        ASSERT_TRUE(driver.ok()) << c.name;
        driver.key_press(c.key);
        // The repeat adds no event, so each key gives exactly one press and one release.
        driver.key_press(c.key, /*repeat=*/true);
        driver.key_release(c.key);
        driver.pump();
        const auto events = app.events();
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[0].kind, InputKind::Key) << c.name;
        EXPECT_EQ(events[0].key, c.key) << c.name;
        EXPECT_TRUE(events[0].pressed) << c.name;
        EXPECT_EQ(events[0].action, c.action) << c.name;
        EXPECT_FALSE(events[1].pressed) << c.name;
        EXPECT_EQ(events[1].action, c.action) << c.name;
        // Keys without an action still arrive as key events with an empty action name, so there is
        // no action to query for them.
        if (*c.action != '\0') {
            EXPECT_TRUE(events[0].is_action_pressed(c.action)) << c.name;
            EXPECT_TRUE(events[1].is_action_released(c.action)) << c.name;
        }
    }
}

TEST(Input, RebindingMovesAKeyToAnotherAction) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    // P pauses by default. Binding it to another action replaces the old one, since a key leads to
    // a single action, and the change applies to keys translated afterwards.
    ASSERT_TRUE(driver.host().actions().bind("pulse", KeyCode::P));
    driver.key_press(KeyCode::P);
    driver.pump();
    ASSERT_EQ(app.events().size(), 1u);
    EXPECT_EQ(app.events()[0].action, "pulse");
}

TEST(Input, EventsPassBeforeControlsAfterUntilTaken) {
    struct Case {
        const char* name;
        const char* accepting;
        std::vector<std::string> passes;
    };
    // The first and last rows list the same passes, because an event taken in the final pass has
    // already been through all of them. Only the accepted flag tells the two apart.
    const Case cases[] = {
        {"nobody takes it", "", {"before", "controls", "after"}},
        {"taken before the controls", "before", {"before"}},
        {"taken by a control", "controls", {"before", "controls"}},
        {"taken after the controls", "after", {"before", "controls", "after"}},
    };
    for (const auto& c : cases) {
        RecordingApp app;
        app.accepting_pass = c.accepting;
        HeadlessDriver driver(app);
        ASSERT_TRUE(driver.ok()) << c.name;
        driver.mouse_press({10, 10});
        driver.pump();
        std::vector<std::string> passes;
        for (const auto& s : app.seen) passes.push_back(s.pass);
        EXPECT_EQ(passes, c.passes) << c.name;
        EXPECT_EQ(app.seen.back().event.accepted, *c.accepting != '\0') << c.name;
    }
}

TEST(ActionMap, DefaultsAndBindings) {
    ActionMap map = ActionMap::defaults();
    EXPECT_EQ(map.keys_of("pause_battle"), (std::vector<KeyCode>{KeyCode::Escape, KeyCode::P}));
    EXPECT_EQ(map.keys_of("pulse"), (std::vector<KeyCode>{KeyCode::Space}));
    // An empty action name and the unknown key are both refused, and the refused bind leaves Q
    // without an action.
    EXPECT_FALSE(map.bind("", KeyCode::Q));
    EXPECT_FALSE(map.bind("pulse", KeyCode::Unknown));
    EXPECT_EQ(map.action_for(KeyCode::Q), "");
    // Clearing removes the keys of this action and leaves the bindings of the others alone.
    map.clear("pause_battle");
    EXPECT_EQ(map.action_for(KeyCode::Escape), "");
    EXPECT_EQ(map.action_for(KeyCode::Space), "pulse");
}

TEST(Input, EventsCarryWhenTheyHappenedOnTheGamesClock) {
    // The fake clock stands still at 50,000,000 microseconds, so an event's time depends only on
    // the age of its SDL stamp.
    FakeClock clock(1'700'000'000.0, 50'000'000);
    InputTranslator translator;
    translator.set_clock(&clock);
    // SDL's clock starts at its first reading; stamps of 0 mean none.
    if (SDL_GetTicks() < 40) SDL_Delay(40);
    const Uint32 now_ms = SDL_GetTicks();
    struct Case {
        const char* name;
        Uint32 timestamp;
        uint64_t expected;  // microseconds on the fake clock
        uint64_t tolerance;
    };
    // An event's time is the clock's reading minus the stamp's age: 30 ms ago gives 50,000,000 -
    // 30,000 = 49,970,000. A stamp ahead of SDL's clock has no usable age and counts as now, so an
    // event never lies in the future.
    const Case cases[] = {
        // SDL's milliseconds may tick over between the stamp and the reading.
        {"pressed 30 ms ago", now_ms - 30, 50'000'000 - 30'000, 1'000},
        {"pressed just now", now_ms, 50'000'000, 1'000},
        {"without a timestamp", 0, 0, 0},
        {"stamped after now (another clock)", now_ms + 5, 50'000'000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e = raw_mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
        e.common.timestamp = c.timestamp;
        std::vector<InputEvent> out;
        translator.translate(e, out);
        ASSERT_EQ(out.size(), 1u);
        // The times are unsigned, so a result earlier than expected would wrap to a huge
        // difference; the subtraction is done on signed values.
        const auto got = static_cast<int64_t>(out[0].time_usec);
        EXPECT_LE(std::llabs(got - static_cast<int64_t>(c.expected)),
                  static_cast<int64_t>(c.tolerance));
    }
    // A cancel happens when the translator makes it.
    std::vector<InputEvent> out;
    translator.cancel_all(out);
    // The rows above pressed the same left button on one translator and never released it, so one
    // button is held and one cancel comes out.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time_usec, clock.ticks_usec());

    InputTranslator unclocked;
    SDL_Event e = raw_mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    e.common.timestamp = now_ms;
    // The vector still holds the cancel and is emptied so that the size check counts only the new
    // event.
    out.clear();
    unclocked.translate(e, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time_usec, 0u) << "no clock, no time";
}
