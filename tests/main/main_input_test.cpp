/*
 * Checks what a press, a move and a release on the battle screen turn into: a rhythm tap, a turn
 * of the ring, a slot sheet or a weapon carried to another slot. Where the press lands decides
 * which gesture can follow, and distance and hold time decide how it ends. Some tests build events
 * by hand and pass them to `Host::dispatch`; those on `DrivenRig` queue them in a headless driver,
 * and they reach Main on `pump()`. The rig's clock sets what "now" is, so it has to move before an
 * event is stamped with a time.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/catalog/rhythm.hpp"
#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/host.hpp"

namespace zivolo {
namespace {

using A = MainTestAccess;
constexpr double B = Rhythm::BEAT_SECONDS;
constexpr double DEG = std::numbers::pi / 180.0;

// The mouse is pointer -1 on device 0, which keeps it apart from fingers, numbered from 0 on
// device 1. A motion names no button but still carries the held one in its mask; a release is sent
// with the mask already empty.
InputEvent mouse(InputKind kind, Vec2 p, bool held) {
    InputEvent e;
    e.kind = kind;
    e.pointer = -1;
    e.device = 0;
    e.position = p;
    e.button = kind == InputKind::Motion ? MOUSE_NONE : MOUSE_LEFT;
    e.buttons = held ? mouse_mask(MOUSE_LEFT) : 0;
    return e;
}

InputEvent touch(InputKind kind, int finger, Vec2 p) {
    InputEvent e;
    e.kind = kind;
    e.pointer = finger;
    e.device = 1;
    e.position = p;
    return e;
}

// Offers an event to the three passes, as the host does; true when one took it.
bool send(Main& m, InputEvent e) {
    // Works on a copy of the event, so the accepted mark is read here and the caller's event stays
    // as it was.
    Host::dispatch(m, e);
    return e.accepted;
}

void mouse_down(Main& m, Vec2 p) {
    send(m, mouse(InputKind::Press, p, true));
}
void mouse_drag(Main& m, Vec2 p) {
    send(m, mouse(InputKind::Motion, p, true));
}
void mouse_up(Main& m, Vec2 p) {
    send(m, mouse(InputKind::Release, p, false));
}

// A point on a circle around the ring's center: 0 degrees is `radius` to the right, and 90 degrees
// adds `radius` to y.
Vec2 around(const Main& m, double degrees, double radius = 100.0) {
    return {m.sim.center.x + radius * std::cos(degrees * DEG),
            m.sim.center.y + radius * std::sin(degrees * DEG)};
}

Vec2 slot_center(Main& m, int slot) {
    const Rect2 r = A::slot_rect(m, slot);
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}

// A test-mode battle that has just begun on its first beat.
struct RunningRig : MainRig {
    // The battle turns its ring by itself while it runs up to the resume. Setting the angle back
    // to 0 lets tests read ring_angle as the amount a drag has turned it.
    RunningRig() {
        run_to_resume();
        main->sim.ring_angle = 0.0;
    }
    Main& m() { return *main; }
};

// ---- Ring drag -------------------------------------------------------------------------------

TEST(MainInputRing, APressTapsAndOnlyAMoveBeyondTheDeadZoneTurns) {
    // The press counts as a tap whether or not a drag follows. The move is measured from the
    // press: 7.9 px is still inside the dead zone, 9 px is beyond it. Once beyond, the whole move
    // counts: 9 px across at 100 px out turns the ring by atan(0.09), about 5.14 degrees, with no
    // dead zone taken off.
    struct Case {
        const char* name;
        Vec2 move;
        bool engaged;
        double turn_degrees;
    };
    const Case cases[] = {
        {"7 px never turns", {0, 7}, false, 0.0},
        {"7.9 px never turns", {0, 7.9}, false, 0.0},
        {"9 px turns", {0, 9}, true, std::atan2(9.0, 100.0) / DEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningRig rig;
        Main& m = rig.m();
        const Vec2 start = around(m, 0.0);
        mouse_down(m, start);
        EXPECT_TRUE(m.dragging);
        EXPECT_GT(m.sim.pulse_energy, 0.0) << "the press is a tap";
        const Vec2 to = {start.x + c.move.x, start.y + c.move.y};
        mouse_drag(m, to);
        EXPECT_EQ(m.drag_engaged, c.engaged);
        EXPECT_EQ(m.sim.is_manual_aim_active(), c.engaged);
        mouse_up(m, to);
        EXPECT_FALSE(m.dragging);
        EXPECT_FALSE(m.sim.is_manual_aim_active()) << "the ring turns by itself again";
        // No frame has run since the press, so the ring's own turning cannot blur this angle.
        EXPECT_NEAR(m.sim.ring_angle / DEG, c.turn_degrees, 1e-9);
    }
}

// Near the center a small move would swing the angle widely, so a move that ends in the core
// circle or passes through it turns nothing. The tick counts fit sectors of 30 degrees rounded
// down: 100 degrees reaches sector 3, while -100 reaches sector -4 and so ticks four times.
TEST(MainInputRing, TheCoreCircleGivesNoRotationAndSectorsTick) {
    struct Case {
        const char* name;
        // Angles and radii of the moves after the press at 0 degrees, 100 px out.
        std::vector<std::pair<double, double>> moves;
        double drag_degrees;
        int64_t ticks;
        double ring_degrees;
    };
    // In the third case the drag goes in at 20 px and comes out at 90 degrees without turning; the
    // way on to 180 gives 90 degrees and 3 ticks. In the fourth both ends lie 100 px out, but the
    // straight line between them passes about 4 px from the center. The line of the first case
    // stays about 64 px away and does turn.
    const Case cases[] = {
        {"0 to 100 degrees in one move: three ticks", {{100, 100}}, 100, 3, 100},
        {"back by 100 degrees: down four sectors", {{-100, 100}}, -100, 4, 260},
        {"into the circle, out, then on", {{0, 20}, {90, 100}, {180, 100}}, 90, 3, 90},
        {"a move whose segment crosses the circle", {{175, 100}}, 0, 0, 0},
        {"more than a turn keeps counting",
         {{60, 100}, {120, 100}, {180, 100}, {240, 100}, {300, 100}, {360, 100}, {420, 100}},
         420,
         14,
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningRig rig;
        Main& m = rig.m();
        mouse_down(m, around(m, 0.0));
        // Counted from after the press, so just the moves and the release are measured.
        const int64_t before = A::drag_ticks(m);
        Vec2 last = around(m, 0.0);
        for (const auto& [degrees, radius] : c.moves) {
            last = around(m, degrees, radius);
            mouse_drag(m, last);
        }
        // The drag angle keeps a running total that can be negative or exceed a turn, while the
        // ring angle wraps: -100 shows as 260 and 420 as 60.
        EXPECT_NEAR(m.drag_angle / DEG, c.drag_degrees, 1e-6);
        EXPECT_EQ(A::drag_ticks(m) - before, c.ticks);
        EXPECT_NEAR(m.sim.ring_angle / DEG, c.ring_degrees, 1e-6);
        mouse_up(m, last);
        EXPECT_EQ(A::drag_ticks(m) - before, c.ticks) << "a release where the last move ended";
    }
}

TEST(MainInputRing, APressOutsideTheArenaIsATapAndNothingElse) {
    RunningRig rig;
    Main& m = rig.m();
    // The press is not accepted, yet the energy grows: a tap outside the arena counts without
    // claiming the event.
    EXPECT_FALSE(send(m, mouse(InputKind::Press, {10, 150}, true)));
    EXPECT_GT(m.sim.pulse_energy, 0.0);
    EXPECT_FALSE(m.dragging);
}

// ---- Slot presses ------------------------------------------------------------------------------

TEST(MainInputSlots, HoldTimeAndTapSlopDecideTapOrDrag) {
    // The cases sit close to both limits. Holding 0.34 s is a tap and 0.36 s a drag; moving 13 px
    // is still a tap and 15 px is not. Moving too far before the hold time is up rules out the
    // drag as well, even after 0.5 s.
    struct Case {
        const char* name;
        int slot;  // slot 0 holds the cannon, slot 1 is empty
        Vec2 move;
        double held;
        bool dragging;
        bool sheet;
    };
    const Case cases[] = {
        {"a short tap opens the sheet", 0, {0, 0}, 0.2, false, true},
        {"held 0.34 s is still a tap", 0, {0, 0}, 0.34, false, true},
        {"held 0.36 s drags", 0, {0, 0}, 0.36, true, false},
        {"moved 13 px is still a tap", 0, {13, 0}, 0.2, false, true},
        {"moved 15 px is neither tap nor drag", 0, {15, 0}, 0.5, false, false},
        {"an empty slot never drags", 1, {0, 0}, 0.5, false, true},
        {"a short tap on an empty slot opens its sheet", 1, {0, 0}, 0.1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningRig rig;
        Main& m = rig.m();
        // The weapon gets a level before it is equipped, since level 0 means it is not owned.
        m.sim.module_levels[0] = 1;
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        const Vec2 at = slot_center(m, c.slot);
        const Vec2 to = {at.x + c.move.x, at.y + c.move.y};
        const double energy = m.sim.pulse_energy;

        mouse_down(m, at);
        EXPECT_EQ(m.slot_press_index, c.slot);
        EXPECT_FALSE(m.dragging);
        EXPECT_DOUBLE_EQ(m.sim.pulse_energy, energy) << "a slot press is no rhythm tap";
        // The move comes before the wait, so a finger that slides too far has already done so when
        // the hold time is reached.
        mouse_drag(m, to);
        // Held over short frames, none long enough to pause the battle.
        const int frames = static_cast<int>(std::ceil(c.held / 0.1));
        for (int i = 0; i < frames; ++i) rig.frame(c.held / frames);
        EXPECT_EQ(m.slot_drag_active, c.dragging);
        EXPECT_EQ(A::drag_preview(m)->is_visible(), c.dragging);
        mouse_up(m, to);

        EXPECT_EQ(m.slot_press_index, -1);
        EXPECT_FALSE(A::drag_preview(m)->is_visible());
        EXPECT_EQ(m.modal_kind == "slot", c.sheet);
        EXPECT_EQ(m.slot_menu_index, c.sheet ? c.slot : -1);
        EXPECT_EQ(m.paused, c.sheet) << "only the sheet pauses the battle";
        // The drag case is released over its own slot, so the cannon stays in slot 0 in every
        // case.
        EXPECT_EQ(m.sim.module_slots[0], 0);
    }
}

TEST(MainInputSlots, ATapOpensTheSlotSheetAndTheBackActionClosesIt) {
    RunningRig rig;
    Main& m = rig.m();
    mouse_down(m, slot_center(m, 3));
    mouse_up(m, slot_center(m, 3));
    ASSERT_EQ(m.modal_kind, "slot");
    EXPECT_EQ(m.slot_menu_index, 3);
    EXPECT_TRUE(A::modal_layer(m)->is_visible());
    // Read with the sheet already open; neither the presses on the dimmer nor the back action may
    // add to it.
    const double energy = m.sim.pulse_energy;

    // The dimmer takes the press: no tap, no slot press beneath it.
    EXPECT_TRUE(send(m, mouse(InputKind::Press, slot_center(m, 3), true)));
    EXPECT_EQ(m.slot_press_index, -1);
    EXPECT_TRUE(send(m, mouse(InputKind::Release, slot_center(m, 3), false)));
    EXPECT_TRUE(A::modal_layer(m)->is_visible())
        << "the sheet ends by its buttons or the back action";
    EXPECT_EQ(m.modal_kind, "slot");
    m.on_back();
    EXPECT_FALSE(A::modal_layer(m)->is_visible());
    EXPECT_TRUE(m.modal_kind.empty());
    EXPECT_EQ(m.slot_menu_index, -1);
    EXPECT_TRUE(m.resume_pending) << "the battle goes on from the next beat";
    EXPECT_DOUBLE_EQ(m.sim.pulse_energy, energy);
}

TEST(MainInputSlots, ATapOpensTheSlotSheetsOnTheirFirstPages) {
    RunningRig rig;
    Main& m = rig.m();
    // Left on later pages by an earlier visit to the sheets.
    m.inventory_page = 1;
    // Both pages start away from 0, so the zeros expected below can come only from the tap that
    // opens the sheet.
    m.slot_combo_page = 2;
    mouse_down(m, slot_center(m, 2));
    mouse_up(m, slot_center(m, 2));
    ASSERT_EQ(m.modal_kind, "slot");
    EXPECT_EQ(m.inventory_page, 0);
    EXPECT_EQ(m.slot_combo_page, 0);
}

// The ring starts as {0, -1, 1, -1, -1, -1}: the cannon in slot 0 and the prism in slot 2.
// Dropping the cannon on a slot exchanges the two contents, and an empty slot's -1 travels back
// the same way: onto slot 5 gives {-1, -1, 1, -1, -1, 0}.
TEST(MainInputSlots, ADropSwapsOnlyOnAnotherPanel) {
    struct Case {
        const char* name;
        int drop_slot;  // -1: dropped over the arena
        // The drop slot's frame while the weapon hovers over it.
        const char* drop_key;
        std::array<int32_t, 6> slots;
    };
    const Case cases[] = {
        {"onto the prism: the two change places", 2, "1:false:true:false", {1, -1, 0, -1, -1, -1}},
        {"onto an empty slot: it moves there", 5, "-1:false:true:false", {-1, -1, 1, -1, -1, 0}},
        {"back onto its own slot: nothing", 0, "0:false:true:true", {0, -1, 1, -1, -1, -1}},
        {"outside the panels: nothing", -1, "", {0, -1, 1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningRig rig;
        Main& m = rig.m();
        m.sim.module_levels[0] = 1;
        m.sim.module_levels[1] = 1;
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        ASSERT_TRUE(m.sim.equip_module(1, 2));
        const size_t pulses = rig.vibrator.pulses().size();

        mouse_down(m, slot_center(m, 0));
        // Two frames of 0.2 s make 0.4 s, past the hold time, so the drag is active before the
        // pointer moves. Moving first would go beyond the tap slop and no drag would start.
        rig.frame(0.2);
        rig.frame(0.2);
        ASSERT_TRUE(m.slot_drag_active);
        const Vec2 drop = c.drop_slot >= 0 ? slot_center(m, c.drop_slot) : m.sim.center;
        mouse_drag(m, drop);
        // Follows the pointer while it hovers, and is -1 away from the panels; the preview is
        // fainter there too.
        EXPECT_EQ(m.slot_drop_index, c.drop_slot);
        EXPECT_FLOAT_EQ(A::drag_preview(m)->opacity(), c.drop_slot >= 0 ? 1.0f : 0.65f);
        if (c.drop_slot >= 0) {
            // The key starts with the weapon now in the drop slot, -1 for none, and its last part
            // is true when that slot is the one the drag came from.
            EXPECT_EQ(A::slot_panel(m, c.drop_slot).style_key, c.drop_key)
                << "the drop slot is highlighted";
            EXPECT_FLOAT_EQ(A::slot_panel(m, 0).frame->opacity(), 0.4f);
        }
        mouse_up(m, drop);

        EXPECT_EQ(m.sim.module_slots, c.slots);
        // The cannon leaves slot 0 in exactly those cases where the drop changed something, so the
        // expected slots also tell whether the device should vibrate.
        const bool swapped = c.slots[0] != 0;
        EXPECT_EQ(rig.vibrator.pulses().size() > pulses, swapped);
        EXPECT_TRUE(m.modal_kind.empty()) << "a drag opens no sheet";
        EXPECT_FALSE(m.paused);
        // The source panel was dimmed to 0.4 during the drag; it must come back whether or not the
        // weapon moved.
        EXPECT_FLOAT_EQ(A::slot_panel(m, 0).frame->opacity(), 1.0f);
    }
}

TEST(MainInputSlots, AHeldSlotEndsARingDragAndNoSlotPressStartsDuringOne) {
    RunningRig rig;
    Main& m = rig.m();
    m.sim.module_levels[0] = 1;
    ASSERT_TRUE(m.sim.equip_module(0, 0));
    // A finger turning the ring: a second finger on a slot is swallowed.
    send(m, touch(InputKind::Press, 0, around(m, 0.0)));
    ASSERT_TRUE(m.dragging);
    // The second finger's press is accepted so nothing else reacts to it, but it starts no slot
    // press and does not take over the drag from finger 0.
    EXPECT_TRUE(send(m, touch(InputKind::Press, 1, slot_center(m, 0))));
    EXPECT_EQ(m.slot_press_index, -1);
    EXPECT_EQ(m.drag_touch_id, 0);
    send(m, touch(InputKind::Release, 0, around(m, 0.0)));
    EXPECT_FALSE(m.dragging);
}

// ---- Taps at their own moment ----------------------------------------------------------------

constexpr double FRAME = 1.0 / 60.0;
// A sixtieth of a second in whole microseconds. The frame below is given this same value in
// seconds, so the clock and the battle advance by equal amounts.
constexpr uint64_t FRAME_USEC = 16'667;

// What the host does for one frame whose input arrived during the last one:
// the clock moves on by a frame, the event is handed over, then the frame runs.
// `age_usec` says how long before the hand-over the press happened (none: an
// event without a time).
void press_in_next_frame(MainRig& rig, std::optional<int64_t> age_usec) {
    // The clock moves first, because the press time is counted back from the moment of the
    // hand-over.
    rig.clock.advance_usec(FRAME_USEC);
    InputEvent e = mouse(InputKind::Press, {10, 150}, true);
    if (age_usec) {
        // The subtraction is signed because the age may be negative: -5'000 gives a stamp 5 ms in
        // the future, which one case needs.
        e.time_usec =
            static_cast<uint64_t>(static_cast<int64_t>(rig.clock.ticks_usec()) - *age_usec);
    }
    send(*rig.main, e);
    // Let go before the frame runs, so no gesture carries over into the next press.
    send(*rig.main, mouse(InputKind::Release, {10, 150}, false));
    rig.main->frame(static_cast<double>(FRAME_USEC) / 1e6);
}

// How far from its beat the last tap was graded, from its quality.
double graded_error(const Main& m) {
    // Undoes the grading, in which quality falls in a straight line from 1 on the beat to 0 half a
    // beat away. A quality of 1 gives 0 s and a quality of 0 gives half a beat.
    return (1.0 - m.sim.pulse_quality) * B / 2.0;
}

// A press is graded by its own stamp, limited to the span between the previous frame and this one.
// With the hand-over at 20 ms past the beat, 12 ms of age gives 8 ms of error. An age of 40 ms is
// cut to 16.667 ms and gives about 3.3 ms, and a stamp in the future counts as the hand-over
// itself.
TEST(MainInputTiming, APressIsGradedWhenItHappenedNotWhenTheFrameTookIt) {
    struct Case {
        const char* name;
        std::optional<int64_t> age_usec;
        double error;  // the frame hands the press over 20 ms after the beat
    };
    const Case cases[] = {
        {"no time known: the frame's", std::nullopt, 0.020},
        {"12 ms before the frame: 12 ms earlier", 12'000, 0.008},
        {"16 ms before the frame: 4 ms after the beat", 16'000, 0.004},
        // The frame before came 16.667 ms earlier; nothing can be older.
        {"older than the frame before: that frame's", 40'000, 0.020 - FRAME_USEC / 1e6},
        {"after the frame (a broken stamp): the frame's", -5'000, 0.020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningRig rig;
        // Stops one frame early, about 3.3 ms past the third beat; press_in_next_frame then adds
        // the missing 16.667 ms and lands at 20 ms.
        rig.frame_to_transport(3.0 * B + 0.020 - FRAME_USEC / 1e6);
        press_in_next_frame(rig, c.age_usec);
        EXPECT_NEAR(rig.m().music.transport_time() - 3.0 * B, 0.020, 2e-6);
        EXPECT_NEAR(graded_error(rig.m()), c.error, 2e-6);
    }
}

TEST(MainInputTiming, OnBeatPressesGradeExactWhereverTheFrameFalls) {
    RunningRig rig;
    Main& m = rig.m();
    int beat = 2;
    // The frame that takes the press comes 0 to 16 ms after the beat.
    for (int64_t late_usec = 0; late_usec <= 16'000; late_usec += 2'000, ++beat) {
        SCOPED_TRACE(::testing::Message() << late_usec << " us late");
        const double beat_time = beat * B;
        // The press is as old as its frame is late, which puts it on the beat: at 6 ms late the
        // frame runs 6 ms after the beat and the stamp points 6 ms back.
        rig.frame_to_transport(beat_time + late_usec / 1e6 - FRAME_USEC / 1e6);
        press_in_next_frame(rig, late_usec);
        EXPECT_EQ(m.sim.last_pulse_grade, PulseGrade::perfect);
        EXPECT_LT(graded_error(m), 2e-6);
        EXPECT_EQ(A::rhythm_readout(m)->grade_text(), "ТОЧНО");
    }
    // `beat` ends at 11, so this expects 9: no press broke the streak.
    EXPECT_EQ(m.sim.pulse_streak, beat - 2);
}

TEST(MainInputTiming, ASlotHoldCountsFromThePress) {
    RunningRig rig;
    Main& m = rig.m();
    m.sim.module_levels[0] = 1;
    ASSERT_TRUE(m.sim.equip_module(0, 0));
    // The clock moves a full frame first, so a press 10 ms old lies after the previous frame and
    // keeps its stamp.
    rig.clock.advance_usec(FRAME_USEC);
    InputEvent press = mouse(InputKind::Press, slot_center(m, 0), true);
    press.time_usec = rig.clock.ticks_usec() - 10'000;
    send(m, press);
    ASSERT_EQ(m.slot_press_index, 0);
    // No frame has run yet; the 10 ms come from the stamp alone. Starting from 0 would make the
    // hold up to a frame longer than the player held it.
    EXPECT_NEAR(m.slot_press_elapsed, 0.010, 1e-9);
}

// ---- Real events through the host -------------------------------------------------------------

struct DrivenRig : RunningRig {
    // The base rig is built before the driver, so Main exists when the driver takes its reference,
    // and it is destroyed after the driver.
    DrivenRig() : driver(*main, 540, 960) {}
    HeadlessDriver driver;
};

TEST(MainInputEvents, ASecondFingerAndSynthesisedMouseAreIgnored) {
    DrivenRig rig;
    Main& m = rig.m();
    ASSERT_TRUE(rig.driver.ok());
    const Vec2 in_arena = {370, 485};
    const Vec2 outside = {10, 150};

    // The driver's finger id 77 reaches Main as pointer 0, as the drag's touch id shows below.
    rig.driver.touch_press(77, in_arena);
    rig.driver.mouse_press(in_arena, MOUSE_LEFT, true);  // what the system makes of it
    rig.driver.pump();
    ASSERT_TRUE(m.dragging);
    EXPECT_EQ(m.drag_touch_id, 0);
    const double after_first = m.sim.pulse_energy;
    EXPECT_GT(after_first, 0.0);

    // On the next beat a second finger lands: swallowed, no tap.
    rig.frame_to_transport(2.0 * B);
    // Moved to the next beat so that a tap, if one were counted, would be a good one and raise the
    // energy.
    rig.driver.touch_press(78, outside);
    rig.driver.mouse_press(outside, MOUSE_LEFT, true);
    rig.driver.pump();
    EXPECT_DOUBLE_EQ(m.sim.pulse_energy, after_first);
    EXPECT_EQ(m.drag_touch_id, 0);
    // The extra finger leaves first and must not end the drag; the first finger's own release does
    // that.
    rig.driver.touch_release(78, outside);
    rig.driver.touch_release(77, in_arena);
    rig.driver.mouse_release(in_arena, MOUSE_LEFT, true);
    rig.driver.pump();
    EXPECT_FALSE(m.dragging);

    // A synthesised press alone counts nothing; the real mouse does.
    rig.frame_to_transport(3.0 * B);
    // Sent on the same beat as the real click below, so the mark for a synthesised event is what
    // separates one that counts from one that does not.
    rig.driver.mouse_press(outside, MOUSE_LEFT, true);
    rig.driver.pump();
    EXPECT_DOUBLE_EQ(m.sim.pulse_energy, after_first);
    rig.driver.mouse_press(outside);
    rig.driver.mouse_release(outside);
    rig.driver.pump();
    EXPECT_GT(m.sim.pulse_energy, after_first);
}

// The key is a tap while the battle itself is in front. An open hangar or sheet must keep it from
// charging energy out of sight.
TEST(MainInputEvents, ThePulseKeyTapsOnlyOnTheOpenBattle) {
    struct Case {
        const char* name;
        bool hangar;
        bool paused;
        bool counts;
    };
    const Case cases[] = {
        {"the battle", false, false, true},
        {"the hangar open", true, false, false},
        {"a sheet open", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenRig rig;
        Main& m = rig.m();
        ASSERT_TRUE(rig.driver.ok());
        if (c.hangar) A::hangar_layer(m)->show();
        // On a running battle the back action opens the pause sheet.
        if (c.paused) m.on_back();
        rig.driver.key_press(KeyCode::Space);
        rig.driver.pump();
        // A fresh battle holds no energy, so any amount above 0 means the key was counted.
        EXPECT_EQ(m.sim.pulse_energy > 0.0, c.counts);
    }
}

// Plays one battle through real driver events, each part building on the last: taps store energy,
// a drag turns the ring, a held weapon changes slots, and the button finally spends what the taps
// stored.
TEST(MainInputEvents, AScriptedBattleWithThePointer) {
    DrivenRig rig;
    Main& m = rig.m();
    ASSERT_TRUE(rig.driver.ok());
    m.sim.module_levels[0] = 1;
    m.sim.module_levels[1] = 1;
    ASSERT_TRUE(m.sim.equip_module(0, 0));
    ASSERT_TRUE(m.sim.equip_module(1, 1));
    // Press and release are delivered in one pump, with no frame between them, so a click cannot
    // turn into a hold.
    auto click = [&](Vec2 p) {
        rig.driver.mouse_press(p);
        rig.driver.mouse_release(p);
        rig.driver.pump();
    };

    // Taps on eight beats charge energy, each graded exact.
    const Vec2 empty_screen = {10, 150};
    for (int beat = 1; beat <= 8; ++beat) {
        rig.frame_to_transport(beat * B);
        click(empty_screen);
        EXPECT_EQ(m.sim.last_pulse_grade, PulseGrade::perfect) << beat;
    }
    EXPECT_EQ(m.sim.pulse_streak, 8);
    const double stored = m.sim.pulse_energy;
    EXPECT_GT(stored, 0.0);

    // A drag inside the arena turns the ring a quarter turn.
    const Vec2 c = m.sim.center;
    const double before = m.sim.ring_angle;
    rig.driver.mouse_press({c.x + 120, std::round(c.y)});
    // The middle point lies at 45 degrees and about 120 px out, so the path follows the ring from
    // 0 to 90 degrees. The center's y is rounded, which can shift the start by a fraction of a
    // degree; the check below allows one.
    rig.driver.mouse_move({c.x + 85, std::round(c.y) + 85}, mouse_mask(MOUSE_LEFT));
    rig.driver.mouse_move({c.x, std::round(c.y) + 120}, mouse_mask(MOUSE_LEFT));
    rig.driver.pump();
    EXPECT_TRUE(m.sim.is_manual_aim_active());
    rig.frame(1.0 / 60.0);
    // Brings the difference into half a turn either way, so a ring that wraps during the drag
    // still reads right: from 350 to 80 degrees is -270 before this and 90 after it.
    const double turned = std::remainder(m.sim.ring_angle - before, 2.0 * std::numbers::pi);
    EXPECT_NEAR(turned / DEG, 90.0, 1.0);
    rig.driver.mouse_release({c.x, std::round(c.y) + 120});
    rig.driver.pump();
    EXPECT_FALSE(m.dragging);
    // Asks for at least two ticks rather than three, since the rounded start may leave the turn
    // just short of the last sector.
    EXPECT_GE(A::drag_ticks(m), 2);

    // Held on the cannon and dropped on slot 4: the cannon moves there.
    rig.driver.mouse_press(slot_center(m, 0));
    rig.driver.pump();
    // 24 frames make 0.4 s, past the hold time, so the cannon is lifted before the pointer moves
    // away.
    for (int i = 0; i < 24; ++i) rig.frame(1.0 / 60.0);
    ASSERT_TRUE(m.slot_drag_active);
    rig.driver.mouse_move(slot_center(m, 4), mouse_mask(MOUSE_LEFT));
    rig.driver.mouse_release(slot_center(m, 4));
    rig.driver.pump();
    EXPECT_EQ(m.sim.module_slots[4], 0);
    // Slot 4 was empty, so its -1 comes back to slot 0; the weapon in slot 1 must not notice.
    EXPECT_EQ(m.sim.module_slots[0], -1);
    EXPECT_EQ(m.sim.module_slots[1], 1);

    // The energy button spends everything stored, and is no tap itself.
    rig.frame(1.0 / 60.0);
    ASSERT_GT(m.sim.pulse_energy, 0.0);
    // Read before the click: a press on the button must reach the button and not be graded as a
    // tap, which would change the streak.
    const int64_t streak = m.sim.pulse_streak;
    const Rect2 button = A::pulse_button(m)->rect();
    click({std::round(button.x + button.w / 2), std::round(button.y + button.h / 2)});
    EXPECT_DOUBLE_EQ(m.sim.pulse_energy, 0.0);
    EXPECT_GT(m.sim.pulse_last_damage, 0.0);
    EXPECT_EQ(m.sim.pulse_streak, streak);
    EXPECT_TRUE(A::pulse_button(m)->is_disabled());
}

}  // namespace
}  // namespace zivolo
