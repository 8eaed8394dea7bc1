// The tower preview: its beat steps on the music clock, the drag with one
// pointer, the rotation ticks, the broken build of the defeat screen, the
// defensive reading of a build, the build's record, and a picture of both
// variants for a person to look at.

#include "view/screens/neon_arena.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/ui_audio.hpp"
#include "core/catalog/rhythm.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/kit/support/kit_tree_app.hpp"
#include "view/screens/tower_build.hpp"

namespace zivolo {
namespace {

using testing::KitTreeApp;
using testing::UiAudioListener;

constexpr double B = Rhythm::BEAT_SECONDS;
constexpr double PI = 3.14159265358979323846;
// What the idle ring turns over one beat.
constexpr double BEAT_STEP = 0.20210496;
// Stands in for a clock, a level and an angle that give no usable number.
const double NOT_FINITE = std::numeric_limits<double>::quiet_NaN();

// The preview's size in these tests puts the tower's centre at (180, 150).
const Rect2 ARENA_RECT{0, 0, 360, 324};
// The middle of the width, but 12 px above the middle of the 324 px height: an intact tower keeps
// room for its caption. The broken tower sits at 162.
const Vec2 CENTER{180, 150};

// A point 100 px from the centre in that direction (clockwise on screen).
Vec2 at(double direction) {
    // Screen y grows downwards, so PI / 2 is the point below the centre and growing directions run
    // clockwise.
    return {CENTER.x + 100.0 * std::cos(direction), CENTER.y + 100.0 * std::sin(direction)};
}

// ---- Beat steps on the music clock ---------------------------------------------------------

class NeonArenaClockTest : public ::testing::Test {
protected:
    // No canvas is set: these tests only process frames and read numbers, and the tree is not
    // drawn.
    void SetUp() override {
        tree.set_size({360, 640});
        arena = tree.root().make_child<NeonArena>();
        arena->set_rect(ARENA_RECT);
    }
    // The clock now reads `t`, and one frame runs.
    void frame_at(double t) {
        // The frame time is a fixed sixtieth whatever the clock does. A ring that added up frame
        // times instead of following the clock would miss the expected angles.
        now = t;
        tree.process(1.0 / 60.0);
    }
    void follow_clock_from(double t) {
        // The time is set before the clock is handed over, because the arena takes its anchor from
        // the clock at that point.
        now = t;
        arena->setup_music_clock([this] { return now; });
    }

    ControlTree tree;
    NeonArena* arena = nullptr;
    double now = 0.0;
};

TEST_F(NeonArenaClockTest, TheIdleRingStepsOnTheBeats) {
    struct Case {
        const char* name;
        double anchor;
        std::vector<double> frames;
        double angle;
    };
    // With a beat of about 0.6316 s the anchor 0.3 lies before the first beat. In the jump rows
    // the clock leaps from B + 0.1 to B + 0.7, past the second beat; 1.8 is still before the third
    // at about 1.895, so the angle rests at 0.08. At 3 * B + 0.1 another 0.1 s of turning makes
    // 0.16.
    const Case cases[] = {
        {"rests until the next beat", 0.3, {0.5, 0.6}, 0.0},
        {"turns at 0.8 rad/s early in the beat", 0.3, {B, B + 0.1}, 0.08},
        {"a whole step after 40 % of the beat", 0.3, {B, B + 0.2526312}, BEAT_STEP},
        {"still for the rest of the beat", 0.3, {B, B + 0.2526312, B + 0.6}, BEAT_STEP},
        {"the next beat adds to it", 0.3, {B, B + 0.3, 2 * B, 2 * B + 0.1}, BEAT_STEP + 0.08},
        {"a clock step of 0.4 s advances", 0.3, {B, B + 0.4}, BEAT_STEP},
        {"a clock step of 0.6 s moves nothing", 0.3, {B, B + 0.6}, 0.0},
        {"after a jump it waits for the next beat", 0.3, {B, B + 0.1, B + 0.7, 1.8}, 0.08},
        {"and then resumes", 0.3, {B, B + 0.1, B + 0.7, 1.8, 3 * B + 0.1}, 0.16},
        {"a clock that runs back moves nothing", 0.3, {B, B + 0.1, 0.2, 0.4}, 0.08},
        {"anchored on a beat waits for the following one", 2 * B, {2 * B + 0.1}, 0.0},
        {"a rounding error below a beat counts as on it", 2 * B - 5e-7, {2 * B + 0.1}, 0.0},
    };
    for (const Case& c : cases) {
        // Puts the angle back to 0 for the row; the clock is then anchored afresh, so no row
        // inherits the beat of the one before.
        arena->setup_build(TowerBuild{});
        follow_clock_from(c.anchor);
        for (double t : c.frames) frame_at(t);
        EXPECT_NEAR(arena->angle, c.angle, 1e-7) << c.name;
    }
}

TEST_F(NeonArenaClockTest, TheCoreSwellsOnTheBeat) {
    struct Case {
        const char* name;
        double t;
        bool broken;
        double strength;
    };
    // The strength falls from 1 on the beat to 0 at 40 % of it. A fifth into the beat is halfway
    // there, and the value 0.25 is the remaining half squared.
    const Case cases[] = {
        {"on the beat", 3 * B, false, 1.0},
        {"a fifth into the beat", 3.2 * B, false, 0.25},
        {"past 40 % of the beat", 3.5 * B, false, 0.0},
        {"broken, on the beat", 3 * B, true, 0.0},
    };
    for (const Case& c : cases) {
        // Set before the frame runs, since a broken tower reports no strength even exactly on a
        // beat.
        arena->broken = c.broken;
        follow_clock_from(c.t);
        frame_at(c.t);
        EXPECT_NEAR(arena->beat_strength(), c.strength, 1e-6) << c.name;
    }
}

TEST_F(NeonArenaClockTest, WithoutAClockItFollowsItsOwnFrameTime) {
    tree.process(0.3);  // the first frame anchors: rest until 1 beat
    // Together with the first 0.3 s this lands exactly on beat 1. The next 0.1 s then turn 0.8 *
    // 0.1 = 0.08 rad.
    tree.process(B - 0.3);
    tree.process(0.1);
    EXPECT_NEAR(arena->angle, 0.08, 1e-7);

    // A clock that gives no number falls back to the same time.
    follow_clock_from(NOT_FINITE);
    EXPECT_NEAR(arena->clock_time(), B + 0.1, 1e-9);
    follow_clock_from(-4.0);
    EXPECT_EQ(arena->clock_time(), 0.0) << "a negative clock counts as 0";
}

TEST_F(NeonArenaClockTest, AHiddenPreviewStandsStill) {
    follow_clock_from(0.3);
    arena->hide();
    // Shown, the ring would have turned 0.2 s at 0.8 rad/s, or 0.16 rad, by the second of these
    // frames.
    frame_at(B);
    frame_at(B + 0.2);
    EXPECT_EQ(arena->angle, 0.0);
}

TEST_F(NeonArenaClockTest, BeatWarpedTime) {
    struct Case {
        const char* name;
        double t;
        double r;
    };
    // The motion of a beat is squeezed into its first 40 %, so warped time runs 2.5 times as fast
    // there: 0.1 s becomes 0.25 s, and at 0.4 beats a whole beat has passed. It then stands until
    // the next beat, where 0.1 beats more add 0.25.
    const Case cases[] = {
        {"start", 0.0, 0.0},
        {"running fast", 0.1, 0.25},
        {"end of the motion share", 0.4 * B, B},
        {"standing still", 0.9 * B, B},
        {"a whole beat later", 1.1 * B, B + 0.25 * B},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NeonArena::rhythm_time(c.t), c.r, 1e-9) << c.name;
    }
}

TEST(NeonArenaLifeTest, LeavingTheInterfaceReadsNoClock) {
    // The music that owns the clock may be gone by the time the interface is torn down.
    int reads = 0;
    {
        // The inner block destroys the tree, and the preview with it, before the count is checked.
        // The counter lives outside, so the clock's reference to it stays valid during the
        // teardown.
        ControlTree tree;
        NeonArena* arena = tree.root().make_child<NeonArena>();
        arena->setup_music_clock([&reads] {
            ++reads;
            return 1.0;
        });
        // Handing over the clock may read it, so counting starts again here and covers only the
        // teardown.
        reads = 0;
    }
    EXPECT_EQ(reads, 0);
}

// ---- Pointer -------------------------------------------------------------------------------

// The hangar hands the preview every event from its pass before the controls.
// These tests read no pixels, so frames are not drawn (the software renderer
// is slow at the tower's large discs).
struct PreviewApp : KitTreeApp {
    // Borrowed from the tree and null until SetUp has made the preview. A test that removes the
    // preview has to clear this first.
    NeonArena* arena = nullptr;
    void input_before(InputEvent& event) override {
        // The preview may mark the event as taken here, before the tree's controls get to see it.
        if (arena) arena->input_before(event);
    }
    void draw(Canvas&) override {}
};

class NeonArenaPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        below = app.tree.root().make_child<Control>();
        // Below the preview, which ends at y 324, and only in the left half. That leaves a free
        // area on the right for presses that meet no control.
        below->set_rect({0, 340, 180, 80});
        // Counts presses only, but takes every event by returning true, so nothing that lands here
        // goes on to the game.
        below->input_handler = [this](const InputEvent& e, Vec2) {
            if (e.kind == InputKind::Press) ++below_presses;
            return true;
        };
        arena = app.tree.root().make_child<NeonArena>();
        arena->set_rect(ARENA_RECT);
        app.arena = arena;
        // Between two beats: the idle ring rests through these tests.
        arena->setup_music_clock([this] { return now; });
        // One frame at clock time 0.3 before the first press. The next beat is at about 0.63, so
        // the ring has no reason to move unless a test changes the time.
        driver.step();
    }

    // The three helpers play the same gesture with finger 1 or with the mouse, and each runs a
    // frame so the arena has dealt with the event on return.
    void press(bool touch, Vec2 p) {
        touch ? driver.touch_press(1, p) : driver.mouse_press(p);
        driver.step();
    }
    void move(bool touch, Vec2 p) {
        // The held button travels with the move. Without it the arena takes the release for lost
        // and ends the drag.
        touch ? driver.touch_move(1, p) : driver.mouse_move(p, mouse_mask(MOUSE_LEFT));
        driver.step();
    }
    void release(bool touch, Vec2 p) {
        touch ? driver.touch_release(1, p) : driver.mouse_release(p);
        driver.step();
    }
    // A total since the test began; tests with several rows compare it before and after.
    int ticks() const { return audio.count(UiAudio::PLAY_ROTATION_FEEDBACK); }

    PreviewApp app;
    HeadlessDriver driver{app, 360, 420};
    UiAudioListener audio;
    NeonArena* arena = nullptr;
    Control* below = nullptr;
    int below_presses = 0;
    // The clock reads this variable on each call, so a test moves time by assigning to it and
    // stepping the driver.
    double now = 0.3;
};

TEST_F(NeonArenaPointerTest, OnePointerTurnsTheRingOneToOne) {
    for (bool touch : {false, true}) {
        const char* name = touch ? "touch" : "mouse";
        // Off the sector boundaries, so half a turn crosses exactly six.
        TowerBuild build;
        // Sectors are PI / 6, about 0.524 rad, wide. From 0.1 to 0.1 + PI the ring passes 0.524,
        // 1.047, 1.571, 2.094, 2.618 and 3.142. Starting on 0 would put both ends on a boundary
        // and leave the count to rounding.
        build.ring_angle = 0.1;
        arena->setup_build(build);
        press(touch, at(0.0));
        EXPECT_TRUE(arena->dragging()) << name;
        // The driver's finger 1 arrives as pointer 0; the mouse has an id of its own, so it cannot
        // be mixed up with a finger.
        EXPECT_EQ(arena->pointer_id(), touch ? 0 : NeonArena::MOUSE_POINTER) << name;
        move(touch, at(PI / 2));
        EXPECT_NEAR(arena->angle, 0.1 + PI / 2, 1e-4) << name;
        // This point lies at three eighths of a turn, about 42 px from the centre instead of 100.
        // Only the direction may count.
        move(touch, {CENTER.x - 30, CENTER.y + 30});
        EXPECT_NEAR(arena->angle, 0.1 + 0.75 * PI, 1e-4)
            << name << ": the distance does not matter";
        // The jump from 0.75 PI to PI comes with the release alone, without a move before it.
        release(touch, at(PI));
        EXPECT_NEAR(arena->angle, 0.1 + PI, 1e-4) << name << ": the release is a last move";
        EXPECT_FALSE(arena->dragging()) << name;
        move(touch, at(-PI / 2));
        EXPECT_NEAR(arena->angle, 0.1 + PI, 1e-4) << name << ": nothing turns after the release";
        EXPECT_EQ(app.game_presses, 0) << name << ": the preview took the press";
    }
    EXPECT_EQ(ticks(), 12) << "half a turn twice: six sectors each";
}

TEST_F(NeonArenaPointerTest, ASecondPointerAndSynthesisedMouseAreIgnored) {
    // Finger 1 keeps the ring for the whole first part; every event until its release must leave
    // it in charge.
    driver.touch_press(1, at(0.0));
    driver.step();
    ASSERT_EQ(arena->pointer_id(), 0);

    // A second finger on the preview, elsewhere, and on a control below.
    driver.touch_press(2, at(PI / 2));
    driver.touch_move(2, at(PI));
    // Finger 3 lands on the control below and finger 4 on the empty area beside it. Neither the
    // control nor the game may hear of them while the drag lasts.
    driver.touch_press(3, {20, 400});
    driver.touch_press(4, {270, 380});
    driver.step();
    // What the system makes up from the touches.
    driver.mouse_press(at(PI / 2), MOUSE_LEFT, true);
    driver.mouse_move(at(PI), mouse_mask(MOUSE_LEFT), true);
    driver.mouse_release(at(PI), MOUSE_LEFT, true);
    driver.step();
    EXPECT_EQ(arena->angle, 0.0);
    EXPECT_EQ(arena->pointer_id(), 0);
    EXPECT_EQ(app.game_presses, 0) << "a second finger lands nowhere";
    EXPECT_EQ(below_presses, 0);

    // The release of a finger that does not own the drag must not end it, as the next move of
    // finger 1 shows.
    driver.touch_release(2, at(PI));
    driver.touch_move(1, at(PI / 4));
    driver.step();
    EXPECT_NEAR(arena->angle, PI / 4, 1e-4) << "the first finger still turns the ring";
    driver.touch_release(1, at(PI / 4));
    driver.touch_release(3, {20, 400});
    driver.touch_release(4, {270, 380});
    driver.step();
    EXPECT_FALSE(arena->dragging());

    // Synthesised mouse never starts a drag, and a real mouse drag ignores fingers.
    driver.mouse_press(at(0.0), MOUSE_LEFT, true);
    driver.step();
    EXPECT_FALSE(arena->dragging());
    driver.mouse_release(at(0.0), MOUSE_LEFT, true);
    // The angle is still PI / 4 from the finger's drag. The mouse presses without moving, so that
    // value must survive what finger 5 does.
    press(false, at(0.0));
    driver.touch_press(5, at(PI / 2));
    driver.touch_move(5, at(PI));
    driver.step();
    EXPECT_EQ(arena->pointer_id(), NeonArena::MOUSE_POINTER);
    EXPECT_NEAR(arena->angle, PI / 4, 1e-4);
    driver.touch_release(5, at(PI));
    release(false, at(0.0));
}

TEST_F(NeonArenaPointerTest, ATickPerSectorBoundaryCrossed) {
    struct Case {
        const char* name;
        double start;
        double turn;
        int ticks;
    };
    // Boundaries are multiples of PI / 6, about 0.524. From 0.1 to 1.7 one move passes 0.524,
    // 1.047 and 1.571, so it must tick three times, not once. Going from 0.2 to -0.2 passes 0, and
    // from 100.2 to 100.8 passes 100.53. Turns stay under PI, because a longer one would look like
    // the shorter way round.
    const Case cases[] = {
        {"within one sector", 0.1, 0.3, 0},
        {"over one boundary", 0.5, 0.1, 1},
        {"from 0.1 to 1.7 rad in one move", 0.1, 1.6, 3},
        {"nearly half a turn", 0.05, 3.0, 5},
        {"backwards over two", 1.2, -0.8, 2},
        {"backwards through zero", 0.2, -0.4, 1},
        {"far from zero", 100.2, 0.6, 1},
    };
    for (const Case& c : cases) {
        Dict build;
        // The build may come as a loose record too; modules that are not named stay empty.
        build.set("ring_angle", c.start);
        arena->setup_build(Value(build));
        press(true, at(0.0));
        // The listener is not reset between rows, so only the difference belongs to this one.
        const int before = ticks();
        move(true, at(c.turn));
        EXPECT_NEAR(arena->angle, c.start + c.turn, 1e-4) << c.name;
        EXPECT_EQ(ticks() - before, c.ticks) << c.name;
        release(true, at(c.turn));
    }
}

TEST_F(NeonArenaPointerTest, TheCentreTurnsNothingAndCausesNoJump) {
    press(true, at(0.0));
    move(true, at(PI / 2));
    // About 7 px from the centre, where a tiny move would mean a large change of direction. Moves
    // in here leave the angle alone.
    move(true, {CENTER.x + 5, CENTER.y + 5});
    EXPECT_NEAR(arena->angle, PI / 2, 1e-4);
    // The first point outside only sets a new direction to measure from. The next move, from PI to
    // 1.5 PI, adds its quarter turn again.
    move(true, at(PI));
    EXPECT_NEAR(arena->angle, PI / 2, 1e-4) << "the way out of the centre gives no jump";
    move(true, at(1.5 * PI));
    EXPECT_NEAR(arena->angle, PI, 1e-4);
    release(true, at(1.5 * PI));

    // A press on the centre has no direction until the pointer leaves it.
    press(false, {CENTER.x, CENTER.y + 3});
    move(false, at(0.0));
    move(false, {CENTER.x + 100, CENTER.y + 100});
    EXPECT_NEAR(arena->angle, 1.25 * PI, 1e-4);
    release(false, at(0.0));
}

TEST_F(NeonArenaPointerTest, ADragStopsTheIdleRingUntilTheNextBeat) {
    press(true, at(0.0));
    // The beat passes while the finger rests on the preview. Left idle, the ring would be turning
    // at both of these times.
    now = B + 0.1;
    driver.step();
    now = B + 0.2;
    driver.step();
    EXPECT_EQ(arena->angle, 0.0) << "no idle turning under a finger";
    release(true, at(0.0));
    // At the release 0.0526 s of this beat's motion were still to come. A ring that resumed at
    // once would have moved about 0.042 rad.
    now = B + 0.3;
    driver.step();
    EXPECT_EQ(arena->angle, 0.0) << "resting until the next beat";
    now = 2 * B + 0.1;
    driver.step();
    EXPECT_NEAR(arena->angle, 0.08, 1e-7);
}

TEST_F(NeonArenaPointerTest, IdleStepsTickToo) {
    Dict build;
    // The idle step leads from 0.5 to about 0.702 and so passes one boundary, at 0.524.
    build.set("ring_angle", 0.5);
    arena->setup_build(Value(build));
    // The clock stops on the beat first. Going from 0.3 to B + 0.3 in one frame would be a step of
    // more than 0.6 s, which counts as a jump and moves nothing.
    now = B;
    driver.step();
    now = B + 0.3;
    driver.step();
    EXPECT_NEAR(arena->angle, 0.5 + BEAT_STEP, 1e-7);
    EXPECT_EQ(ticks(), 1);
}

TEST_F(NeonArenaPointerTest, HidingOrTurningOffInputEndsTheDrag) {
    press(true, at(0.0));
    arena->hide();
    // The drag ends with the hide() call itself, before another frame or event. The finger's later
    // move and release must not pick it up again.
    EXPECT_FALSE(arena->dragging());
    driver.touch_move(1, at(PI / 2));
    driver.touch_release(1, at(PI / 2));
    arena->show();
    driver.step();
    EXPECT_EQ(arena->angle, 0.0);

    // A mouse that moves without its button has lost its release somewhere.
    press(false, at(0.0));
    // The move carries no button mask. It must end the drag without turning the ring, although it
    // lies a quarter turn away.
    driver.mouse_move(at(PI / 2));
    driver.step();
    EXPECT_FALSE(arena->dragging());
    EXPECT_EQ(arena->angle, 0.0);
    release(false, at(PI / 2));

    press(false, at(0.0));
    // Input goes off in the middle of a drag; the next move finds that out, ends the drag and
    // turns nothing.
    arena->interactive = false;
    move(false, at(PI / 2));
    EXPECT_FALSE(arena->dragging());
    EXPECT_EQ(arena->angle, 0.0);
    release(false, at(PI / 2));
}

TEST_F(NeonArenaPointerTest, TheBrokenTowerNeverMovesAndLetsPressesThrough) {
    // The app forwards events through this raw pointer, so it is cleared before the preview leaves
    // the tree and set again once the new one is in place.
    app.arena = nullptr;
    app.tree.root().remove_child(arena);
    auto broken = std::make_unique<NeonArena>();
    // Both flags are needed: broken stops the idle turning and the swell, while interactive
    // decides whether presses are taken.
    broken->interactive = false;
    broken->broken = true;
    arena = app.tree.root().add_child(std::move(broken));
    arena->set_rect(ARENA_RECT);
    app.arena = arena;
    Dict build;
    build.set("ring_angle", 0.5);
    arena->setup_build(Value(build));
    arena->setup_music_clock([this] { return now; });

    // The times include exact beats and moments when an intact ring would turn, each a step of the
    // clock small enough not to count as a jump.
    for (double t : {B, B + 0.2, 2 * B + 0.1, 3 * B}) {
        now = t;
        driver.step();
        EXPECT_EQ(arena->beat_strength(), 0.0) << "no swell at " << t;
    }
    press(false, at(0.0));
    move(false, at(PI / 2));
    release(false, at(PI / 2));
    press(true, at(0.0));
    move(true, at(PI / 2));
    release(true, at(PI / 2));
    // Compared exactly: the angle from the build must not have been touched, not even by a
    // rounding error.
    EXPECT_EQ(arena->angle, 0.5);
    EXPECT_FALSE(arena->dragging());
    // One press from the mouse and one from the finger.
    EXPECT_EQ(app.game_presses, 2) << "presses reach what lies behind it";
    EXPECT_EQ(ticks(), 0);
    EXPECT_EQ(arena->tower_center().y, 162.0) << "no room kept for a caption";
}

// ---- Builds --------------------------------------------------------------------------------

Value ints(std::vector<int32_t> v) {
    // Makes a typed integer array, the form to_dict() writes and the only one
    // TowerBuild::from_dict accepts for slots and levels.
    return Value(Int32Array(v.begin(), v.end()));
}

TEST(NeonArenaBuildTest, ABuildShowsOnlyItsSoundParts) {
    struct Case {
        const char* name;
        Dict build;
        std::array<int, 6> slots;
        std::array<int, 12> levels;
        double angle;
    };
    // -1 is an empty socket. A level of 0, as in NONE, means the module is not owned and cannot
    // sit in one.
    const std::array<int, 6> EMPTY{-1, -1, -1, -1, -1, -1};
    const std::array<int, 12> NONE{};
    // In the second row the second 2 is a duplicate and modules 7 and 0 have level 0, so only 2
    // and 5 remain. In the generic lists 3.7 is cut to 3, -4 rises to 0, five milliards are held
    // at one, and NaN and text give 0. Of those slots only module 0 fits: module 1 has level 0,
    // 2.0 and "3" are no integers, and 12 is out of range.
    const Case cases[] = {
        {"an empty record", Dict{}, EMPTY, NONE, 0.0},
        {"duplicates, unowned and empty slots",
         Dict{{"module_slots", ints({2, 2, 5, -1, 7, 0})},
              {"module_levels", ints({0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
              {"ring_angle", 1.25}},
         {2, -1, 5, -1, -1, -1},
         {0, 0, 4, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         1.25},
        {"levels and slots as generic lists",
         Dict{{"module_slots", List{Value(1), Value(2.0), Value("3"), Value(0), Value(12)}},
              {"module_levels", List{Value(3.7), Value(-4.0), Value(5), Value(5'000'000'000LL),
                                     Value(NOT_FINITE), Value("9")}},
              {"ring_angle", 3}},
         {-1, -1, -1, 0, -1, -1},
         {3, 0, 5, 1'000'000'000, 0, 0, 0, 0, 0, 0, 0, 0},
         3.0},
        {"entries past the lengths are ignored",
         Dict{{"module_slots", ints({-1, -1, -1, -1, -1, -1, 4})},
              {"module_levels", ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})}},
         EMPTY,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         0.0},
        {"wrong types and a non-finite angle",
         Dict{{"module_slots", Value("0,1")},
              {"module_levels", Value(Float32Array{1.0f, 1.0f})},
              {"ring_angle", NOT_FINITE}},
         EMPTY, NONE, 0.0},
        {"an angle of another type", Dict{{"ring_angle", Value("1.5")}}, EMPTY, NONE, 0.0},
    };
    NeonArena arena;
    for (const Case& c : cases) {
        // A value no row expects, so an angle of 0 must come from setup_build and not from the row
        // before.
        arena.angle = 9.0;
        arena.setup_build(Value(c.build));
        EXPECT_EQ(arena.module_slots, c.slots) << c.name;
        EXPECT_EQ(arena.module_levels, c.levels) << c.name;
        EXPECT_EQ(arena.angle, c.angle) << c.name;
    }

    arena.setup_build(Value(List{}));
    EXPECT_EQ(arena.module_slots, EMPTY) << "not a record";
}

TEST(TowerBuildTest, TheRecordRoundTrips) {
    TowerBuild build;
    build.module_slots = {3, -1, 0, 11, -1, 7};
    // Every module placed above has a level here, and 40 shows that the record does not cut high
    // levels.
    build.module_levels = {2, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 40};
    build.ring_angle = -12.75;
    const Dict d = build.to_dict();
    // The array types matter: a generic list of the same numbers would be turned down on the way
    // back.
    EXPECT_NE(d.get("module_slots").get<Int32Array>(), nullptr);
    EXPECT_NE(d.get("module_levels").get<Int32Array>(), nullptr);
    EXPECT_TRUE(d.get("ring_angle").is_real());
    // from_dict gives an optional, so a refused record would fail this comparison too.
    EXPECT_EQ(TowerBuild::from_dict(Value(d)), build);
    EXPECT_EQ(TowerBuild::from_dict(Value(TowerBuild{}.to_dict())), TowerBuild{});
}

// The strict counterpart of setup_build: where the preview drops single bad entries, from_dict
// refuses the whole record.
TEST(TowerBuildTest, AnyBadPartDropsTheWholeBuild) {
    const Value slots = ints({0, -1, -1, -1, -1, 1});
    const Value levels = ints({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        Value record;
        bool kept;
        double angle;
    };
    // Each refused row spoils one part of a sound record, so the reason for the refusal is clear.
    // A missing angle is allowed and means 0, but an angle that is present must be a finite
    // number.
    const Case cases[] = {
        {"complete", Dict{{"module_slots", slots}, {"module_levels", levels}, {"ring_angle", 2.5}},
         true, 2.5},
        {"no angle is 0", Dict{{"module_slots", slots}, {"module_levels", levels}}, true, 0.0},
        {"an integer angle",
         Dict{{"module_slots", slots}, {"module_levels", levels}, {"ring_angle", 4}}, true, 4.0},
        {"five slots", Dict{{"module_slots", ints({0, -1, -1, -1, 1})}, {"module_levels", levels}},
         false, 0.0},
        {"a slot of 12",
         Dict{{"module_slots", ints({12, -1, -1, -1, -1, 1})}, {"module_levels", levels}}, false,
         0.0},
        {"a slot of -2",
         Dict{{"module_slots", ints({-2, -1, -1, -1, -1, 1})}, {"module_levels", levels}}, false,
         0.0},
        {"a negative level",
         Dict{{"module_slots", slots},
              {"module_levels", ints({1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}},
         false, 0.0},
        {"levels as a generic list",
         Dict{{"module_slots", slots}, {"module_levels", List(12, Value(1))}}, false, 0.0},
        {"a non-finite angle",
         Dict{{"module_slots", slots}, {"module_levels", levels}, {"ring_angle", NOT_FINITE}},
         false, 0.0},
        {"a text angle",
         Dict{{"module_slots", slots}, {"module_levels", levels}, {"ring_angle", "1"}}, false, 0.0},
        {"not a record", Value(List{slots, levels}), false, 0.0},
    };
    for (const Case& c : cases) {
        const auto build = TowerBuild::from_dict(c.record);
        ASSERT_EQ(build.has_value(), c.kept) << c.name;
        // A refused record has nothing further to compare.
        if (!build) continue;
        EXPECT_EQ(build->ring_angle, c.angle) << c.name;
        EXPECT_EQ(build->module_slots[5], 1) << c.name;
        EXPECT_EQ(build->module_levels[1], 1) << c.name;
    }
}

// ---- Picture -------------------------------------------------------------------------------

TEST(NeonArenaScreenshotTest, AFullBuildAndABrokenOne) {
    constexpr int W = 360, H = 640;
    OffscreenCanvas offscreen(W, H);
    ASSERT_TRUE(offscreen.ok());
    ControlTree tree;
    tree.set_canvas(&offscreen.canvas());
    tree.set_size({W, H});

    TowerBuild build;
    build.module_slots = {0, 1, 2, 3, 4, 5};
    // The six placed modules all have a level, so each of the six sockets is filled in the
    // picture.
    build.module_levels = {3, 2, 1, 4, 1, 2, 0, 0, 0, 0, 0, 0};
    build.ring_angle = 0.3;
    NeonArena* intact = tree.root().make_child<NeonArena>();
    intact->set_rect({0, 0, W, 324});
    intact->setup_build(build);
    // A clock that stands exactly on a beat gives the intact core its full swell, and the picture
    // does not depend on when the test runs.
    const double beat = 8 * B;
    intact->setup_music_clock([beat] { return beat; });

    auto made = std::make_unique<NeonArena>();
    // Both flags are set before the tower joins the tree, so it is processed and drawn only as a
    // broken one.
    made->interactive = false;
    made->broken = true;
    NeonArena* broken = tree.root().add_child(std::move(made));
    broken->set_rect({0, 330, W, 300});
    broken->setup_build(build);
    // One frame lets both towers take in the clock before the drawing; the exact strength checked
    // next proves that it landed on the beat.
    tree.process(1.0 / 60.0);
    ASSERT_EQ(intact->beat_strength(), 1.0);

    Canvas& canvas = offscreen.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(Color::from_hex(0x050b14));
    tree.draw(canvas);
    canvas.end_frame();
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    EXPECT_TRUE(offscreen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/neon_arena_360x640.png"));

    // Both rings drawn between two sockets; the caption only under the intact tower.
    EXPECT_GT(offscreen.pixel(255, 230).g, 40);
    EXPECT_GT(offscreen.pixel(255, 330 + 230).g, 40);
    // Counts pixels with green above 60 in the middle 120 columns, from row y0 up to but not
    // including y1.
    auto lit_in_row_band = [&](int y0, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 120; x < 240; ++x) lit += offscreen.pixel(x, y).g > 60 ? 1 : 0;
        }
        return lit;
    };
    EXPECT_GT(lit_in_row_band(308, 320), 20) << "the caption under the intact tower";
    // The last 15 rows of the broken tower's rectangle, which ends at 630. With its centre in the
    // true middle, no strip is set aside for text there.
    EXPECT_EQ(lit_in_row_band(615, 630), 0) << "no caption under the broken one";
}

}  // namespace
}  // namespace zivolo
