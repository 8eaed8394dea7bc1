/*
 * Tests Main as a whole: start-up, fixed steps, resuming on the beat, event dispatch, focus
 * changes and notices. Time reaches Main as frame lengths, and the tests follow how these turn
 * into steps of 1/30 s with a remainder in accumulator, and how the battle's rhythm time stays
 * tied to the music's transport time. A paused battle comes back through resume_pending and
 * resume_deadline, which start-up, long frames, the pause sheet and direct requests share. A
 * two-minute played battle at the end checks that these parts hold together.
 */
#include "main/main.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/ui_audio.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "core/catalog/rhythm.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/broadcast_groups.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"

namespace zivolo {
namespace {

constexpr double B = Rhythm::BEAT_SECONDS;
constexpr double STEP = Main::STEP;
// With no arguments the game opens in its hangar. A rig built without an argument list starts in
// test mode instead, with a battle waiting for the first beat.
const std::vector<std::string> NORMAL_START = {};

// elapsed is a sum of many small steps, so the quotient may land just beside a whole number.
// Rounding turns 2.9999999 into 3, where a plain cast would give 2.
int steps_between(double elapsed_before, double elapsed_after) {
    return static_cast<int>(std::lround((elapsed_after - elapsed_before) / STEP));
}

// ---- Start-up -------------------------------------------------------------------

TEST(MainStartUp, SeedAndModeFollowTheCommandLine) {
    struct Case {
        const char* name;
        // The flag counts with or without the "--" separator before it; an unknown argument leaves
        // the start normal.
        std::vector<std::string> args;
        bool test_mode;
        int64_t seed;
    };
    // Test mode fights at once; a normal start waits in the hangar.
    const Case cases[] = {
        {"user argument --qa", {"--", "--qa"}, true, 1841},
        {"plain --qa", {"--qa"}, true, 1841},
        {"no arguments", {}, false, 1'700'000'000},
        {"other user argument", {"--", "--fast"}, false, 1'700'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(c.args);
        Main& m = *rig.main;
        EXPECT_EQ(m.test_mode, c.test_mode);
        EXPECT_EQ(BattleSimulationTestAccess::rng(m.sim).seed(), c.seed);
        EXPECT_FALSE(m.run_id.empty());
        EXPECT_FALSE(m.music.muted());
        // Both kinds of start are paused. The difference is that test mode already has a beat to
        // resume on, one beat length after the music clock's zero.
        EXPECT_TRUE(m.paused);
        EXPECT_EQ(m.resume_pending, c.test_mode);
        if (c.test_mode) {
            EXPECT_NEAR(m.resume_deadline, B, 1e-9);
        }
        EXPECT_EQ(MainTestAccess::hangar_layer(m)->is_visible(), !c.test_mode);
        EXPECT_EQ(m.modal_kind, c.test_mode ? "" : "hangar");
    }
}

TEST(MainStartUp, TestModeFightsFromTheFirstBeatAndWritesNothing) {
    MainRig rig;
    Main& m = *rig.main;
    ASSERT_FALSE(MainTestAccess::hangar_layer(m)->is_visible());

    // Stops 0.01 s short of the first beat, to show that the wait lasts right up to it.
    rig.frame_to_transport(B - 0.01);
    EXPECT_TRUE(m.paused) << "a battle in test mode waits for the first beat";
    EXPECT_DOUBLE_EQ(m.sim.elapsed, 0.0);

    rig.run_to_resume();
    EXPECT_FALSE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    // Rhythm time takes over the beat the battle resumed on, one beat length, while elapsed counts
    // from zero.
    EXPECT_NEAR(m.sim.rhythm_time(), 0.631578, 1e-6);

    // 120 frames of 1/60 s make 2 s. Part of a step may still sit in the accumulator, so elapsed
    // can end near 1.97.
    for (int i = 0; i < 120; ++i) rig.frame(1.0 / 60.0);
    EXPECT_GT(m.sim.elapsed, 1.9);

    // Focus changes do nothing in test mode.
    m.on_focus_lost();
    EXPECT_FALSE(m.application_inactive);
    EXPECT_FALSE(m.paused);
    // A focus loss in a campaign battle raises this by one; here it stays at zero.
    EXPECT_EQ(m.selection_epoch, 0);
    m.on_focus_gained();

    m.on_close_requested();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.data.entry_count(), 0) << "test mode writes nothing into the data folder";
}

TEST(MainStartUp, TheMusicPlaysFromTheStart) {
    MainRig rig(NORMAL_START, true);
    Main& m = *rig.main;
    // The message calls front(), which needs a non-empty log. It is evaluated only when the check
    // fails, and then the log has an entry.
    EXPECT_TRUE(rig.log.empty()) << rig.log.front();
    EXPECT_TRUE(m.music.has_player());
    EXPECT_FALSE(m.music.muted());
    EXPECT_TRUE(m.music.running());
    rig.frame(0.5);
    EXPECT_TRUE(m.music.running());
}

TEST(MainStartUp, LayersStackFromTheBattlefieldToTheNotice) {
    MainRig rig;
    Main& m = *rig.main;
    Control& root = MainTestAccess::tree(m).root();
    ASSERT_GE(root.child_count(), 3u);
    // Children are kept from back to front, so child 0 lies under the others and the last child
    // over them.
    EXPECT_EQ(root.child(0), m.field);
    // The notice line is the topmost layer, over the hangar and every sheet.
    EXPECT_EQ(root.child(root.child_count() - 1), MainTestAccess::notice(m)->parent());
    EXPECT_FALSE(MainTestAccess::modal_layer(m)->is_visible());
}

TEST(MainStartUp, TheArenaFollowsTheWindow) {
    struct Case {
        const char* name;
        Vec2 window;
        Rect2 arena;
    };
    // The arena is 40 narrower and 393 lower than the window, but at least 240 high: 960 gives
    // 567, 700 gives 307, 633 gives exactly 240, and 600 would give 207. The order of the rows
    // matters because they share one rig: at a width of 200 the arena does not change, so the last
    // row expects the arena of the row before it.
    const Case cases[] = {
        {"the start-up window", {540, 960}, {20, 202, 500, 567}},
        {"narrow and short: the least height", {360, 600}, {20, 202, 320, 240}},
        {"633 high is still the least", {360, 633}, {20, 202, 320, 240}},
        {"700 high", {360, 700}, {20, 202, 320, 307}},
        {"too narrow: the battle keeps its arena", {200, 700}, {20, 202, 320, 307}},
    };
    MainRig rig;
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.on_resize(c.window);
        EXPECT_DOUBLE_EQ(m.sim.arena.x, c.arena.x);
        EXPECT_DOUBLE_EQ(m.sim.arena.y, c.arena.y);
        EXPECT_DOUBLE_EQ(m.sim.arena.w, c.arena.w);
        EXPECT_DOUBLE_EQ(m.sim.arena.h, c.arena.h);
    }
}

TEST(MainStartUp, ClockTextsCountWholeMinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded, so 59.9 reads 00:59. Minutes run on past 99 with no hours, and
    // a negative time reads as zero.
    const Case cases[] = {
        {0.0, "00:00"}, {59.9, "00:59"}, {61.0, "01:01"}, {6005.0, "100:05"}, {-3.0, "00:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MainTestAccess::clock(c.seconds), c.text);
    }
}

// ---- Fixed steps and the hitch guard -----------------------------------------------

TEST(MainFrame, FrameTimeBecomesFixedSteps) {
    struct Case {
        const char* name;
        double frame;
        int steps;
        double remainder;
        bool paused;
    };
    // 0.19 s holds five steps, 0.1667 s, and leaves 0.0233 s for the next frame. At 0.25 s the
    // frame counts as a hitch: its time is dropped instead of run, the battle pauses and a resume
    // is scheduled.
    const Case cases[] = {
        {"a sixtieth keeps all of it", 1.0 / 60.0, 0, 1.0 / 60.0, false},
        {"0.1 s is three steps", 0.1, 3, 0.0, false},
        {"0.19 s is five steps and the rest", 0.19, 5, 0.19 - 5.0 / 30.0, false},
        {"0.2 s is the six allowed", 0.2, 6, 0.0, false},
        {"0.25 s pauses and runs none", 0.25, 0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        ASSERT_FALSE(m.paused);
        // The remainder is compared as it stands, so the frame under test has to start from an
        // empty accumulator.
        ASSERT_DOUBLE_EQ(m.accumulator, 0.0);
        const double before = m.sim.elapsed;

        rig.frame(c.frame);
        EXPECT_EQ(steps_between(before, m.sim.elapsed), c.steps);
        EXPECT_NEAR(m.accumulator, c.remainder, 1e-6);
        EXPECT_EQ(m.paused, c.paused);
        EXPECT_EQ(m.resume_pending, c.paused);
        if (c.paused) {
            // The beat is the next one on the music's clock as it stands after the long frame.
            EXPECT_NEAR(m.resume_deadline, Music::next_beat_after(m.music.transport_time()), 1e-9);
        }
    }
}

TEST(MainFrame, LeftoverTimeCarriesIntoTheNextFrame) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    const double before = m.sim.elapsed;
    rig.frame(0.19);
    rig.frame(0.02);  // 0.0233 left + 0.02 reaches one more step
    // Five steps come from the first frame. The sixth comes out of 0.0433 s and leaves 0.01 s.
    EXPECT_EQ(steps_between(before, m.sim.elapsed), 6);
    EXPECT_NEAR(m.accumulator, 0.21 - 6.0 / 30.0, 1e-6);
}

// ---- Resume on the beat ----------------------------------------------------------------

TEST(MainResume, FiresOnTheChosenBeatUnlessTooLate) {
    struct Case {
        const char* name;
        // Seconds from the chosen beat to the end of the frame that passes it.
        double late;
        bool resumes;
        int steps;
    };
    // Up to about 0.1 s late, the resume still counts and the missed time is caught up: 0.08 s
    // becomes two steps, 0.0667 s, with 0.0133 s left over. Beyond that the beat is given up and
    // no step runs.
    const Case cases[] = {
        {"on the beat", 0.0, true, 0},     {"0.05 s late", 0.05, true, 1},
        {"0.08 s late", 0.08, true, 2},    {"0.099 s late", 0.099, true, 2},
        {"0.101 s late", 0.101, false, 0}, {"0.15 s late", 0.15, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        rig.frame(0.1);
        rig.frame(0.25);  // the hitch pauses until the next beat
        ASSERT_TRUE(m.resume_pending);
        const double deadline = m.resume_deadline;
        const double before = m.sim.elapsed;

        rig.frame_to_transport(deadline - 0.02, 0.01);
        ASSERT_TRUE(m.paused) << "nothing fires before the beat";

        // The frame covers what is missing to the beat plus the lateness, so the 0.05 s row takes
        // a frame of about 0.07 s. Even the latest row needs only about 0.17 s, which is shorter
        // than a hitch, so the lateness alone decides.
        rig.frame(deadline + c.late - m.music.transport_time());
        EXPECT_EQ(!m.paused, c.resumes);
        EXPECT_EQ(steps_between(before, m.sim.elapsed), c.steps);
        if (c.resumes) {
            EXPECT_FALSE(m.resume_pending);
            // The battle's beat is now the music's beat.
            EXPECT_NEAR(m.sim.rhythm_time(), deadline + c.steps * STEP, 1e-6);
            EXPECT_NEAR(m.accumulator, c.late - c.steps * STEP, 1e-6);
        } else {
            EXPECT_TRUE(m.resume_pending);
            // Exactly one beat after the missed deadline, so the new one lies on the same grid of
            // beats.
            EXPECT_NEAR(m.resume_deadline, deadline + B, 1e-6);
            rig.frame_to_transport(m.resume_deadline);
            EXPECT_FALSE(m.paused) << "the next beat takes it";
            EXPECT_NEAR(m.sim.rhythm_time(), deadline + B, 1e-6);
        }
    }
}

TEST(MainResume, ARequestSchedulesTheBeatOnlyForABattleThatCanGoOn) {
    struct Case {
        const char* name;
        bool game_over;
        bool choices;
        bool auto_build;
        bool scheduled;
    };
    const Case cases[] = {
        {"a running battle", false, false, false, true},
        {"a lost battle stays paused", true, false, false, false},
        {"cards on offer wait for the draft", false, true, false, false},
        {"cards on offer with AUTO go on", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        rig.frame(0.1);
        m.sim.game_over = c.game_over;
        // One card on offer is enough to hold the battle back, unless auto_build is on.
        if (c.choices) m.sim.pending_choices = {"cannon"};
        m.auto_build = c.auto_build;
        // A leftover of less than one step, so the zero below shows that the request drops it.
        // Time from before the pause must not run after it, or the battle would be ahead of the
        // beat.
        m.accumulator = 0.02;

        MainTestAccess::request_resume(m);
        // The battle was running until now, so the request itself pauses it, even where it also
        // schedules the beat.
        EXPECT_TRUE(m.paused);
        EXPECT_DOUBLE_EQ(m.accumulator, 0.0);
        EXPECT_EQ(m.resume_pending, c.scheduled);
        if (c.scheduled) {
            EXPECT_NEAR(m.resume_deadline, Music::next_beat_after(m.music.transport_time()), 1e-9);
        }
    }
}

// ---- Event fan-out ---------------------------------------------------------------------------

TEST(MainEvents, OneListGoesToEveryReaderInOrderBeforeMainReacts) {
    MainRig rig;
    Main& m = *rig.main;
    MainTestAccess::dispatch_events(m);  // whatever the reset queued
    const Vec2 c = m.sim.center;
    // The events are put straight into the simulation's queue, so no wave has to be fought. They
    // lead to a pending wave banner, a boss notice and a vibration that comes too soon after the
    // boss's.
    BattleSimulationTestAccess::emit(
        m.sim, BattleEvent::make(BattleEventType::wave_complete, c, c, -1, 3.0)
                   .with(EventKey::mode, "endless"));
    BattleSimulationTestAccess::emit(m.sim,
                                     BattleEvent::make(BattleEventType::boss, c, c, 18, 0.0));
    BattleSimulationTestAccess::emit(m.sim,
                                     BattleEvent::make(BattleEventType::pulse_gain, c, c, -1, 4.0)
                                         .with(EventKey::quality, 1.0)
                                         .with(EventKey::streak, int64_t{2}));

    std::vector<std::string> readers;
    std::vector<const BattleEvent*> lists;
    std::vector<size_t> sizes;
    // A text that no notice here has, so the check below also fails if the probe is not called for
    // main.
    std::string notice_at_main = "unset";
    MainTestAccess::set_dispatch_probe(
        m, [&](std::string_view reader, std::span<const BattleEvent> events) {
            readers.emplace_back(reader);
            // Counted in the order of readers but not among the lists. That is why lists[i] below
            // belongs to readers[i + 1].
            if (reader == "clear_ready") return;
            // Only the address and the size are kept for comparison; the events are not read
            // through this pointer later.
            lists.push_back(events.data());
            sizes.push_back(events.size());
            // The probe for main runs before Main handles the events, so this holds the notice
            // line as the other readers left it.
            if (reader == "main") notice_at_main = m.notice_text();
        });
    MainTestAccess::dispatch_events(m);

    EXPECT_EQ(readers, (std::vector<std::string>{"clear_ready", "battlefield", "sound", "boss_hud",
                                                 "main"}));
    ASSERT_EQ(lists.size(), 4u);
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(readers[i + 1]);
        EXPECT_EQ(lists[i], lists[0]) << "every reader gets the same list";
        EXPECT_EQ(sizes[i], 3u);
    }
    EXPECT_EQ(notice_at_main, "") << "Main reacts only after the readers";

    // Main's own reactions.
    ASSERT_TRUE(m.wave_transition_pending.has_value());
    // The 3.0 carried by the event arrives as the completed wave; the next one is the simulation's
    // current wave.
    EXPECT_EQ(m.wave_transition_pending->completed, 3);
    EXPECT_EQ(m.wave_transition_pending->next, m.sim.wave);
    const Dict boss = m.sim.boss_info();
    const std::string name = boss.get(Key("name")).as_text();
    EXPECT_EQ(m.notice_text(), "БОСС · " + name);
    EXPECT_DOUBLE_EQ(m.toast_remaining, Main::BOSS_NOTICE_SECONDS);
    // The boss vibrates; the gain a moment later falls inside the motor's gap.
    ASSERT_EQ(rig.vibrator.pulses().size(), 1u);
    EXPECT_EQ(rig.vibrator.pulses()[0].duration_ms, Haptics::pattern("boss").duration_ms);
}

TEST(MainEvents, WaveBannerWaitsForTheBattleToRun) {
    MainRig rig;
    Main& m = *rig.main;
    // Set by hand, so the banner is due while the battle still waits for its first beat.
    m.wave_transition_pending = Main::WaveTransition{1, 2};
    rig.frame(0.01);  // still waiting for the first beat
    EXPECT_TRUE(m.wave_transition_pending.has_value()) << "no banner while paused";

    rig.run_to_resume();
    rig.frame(0.01);
    EXPECT_FALSE(m.wave_transition_pending.has_value());
    ASSERT_FALSE(rig.vibrator.pulses().empty());
    // Looks at the last pulse, because others may have come before the banner's.
    EXPECT_EQ(rig.vibrator.pulses().back().duration_ms, Haptics::pattern("wave").duration_ms);
}

TEST(MainEvents, UiAudioGroupReachesTheController) {
    auto playing_voices = [](const Sound& s) {
        int n = 0;
        // A voice may be null and then counts as not playing.
        for (int i = 0; i < Sound::VOICE_COUNT; ++i) n += s.voice(i) && s.voice(i)->is_playing();
        return n;
    };
    {
        // The inner block destroys the rig before the final count. The group is shared by the
        // whole process, so a controller that stayed in it would also be counted by later tests.
        MainRig rig(NORMAL_START, true);
        Main& m = *rig.main;
        EXPECT_EQ(BroadcastGroups::shared().member_count(Main::UI_AUDIO_GROUP), 1);

        UiAudio::play_ui_feedback();
        EXPECT_EQ(playing_voices(m.sound), 1);
        ASSERT_EQ(rig.vibrator.pulses().size(), 1u);
        EXPECT_EQ(rig.vibrator.pulses()[0].duration_ms, Haptics::pattern("ui").duration_ms);
        UiAudio::play_rotation_feedback();
        // The tick is either still queued or already holds the timer, so the two together make
        // one.
        EXPECT_EQ(m.sound.queued_rotation_ticks() + m.sound.tick_timer_running(), 1);

        // Away: the click still sounds, but nothing vibrates and the ring is silent.
        m.on_focus_lost();
        // A second passes and the sound updates before the count is taken, so a tick from before
        // the focus loss is not mistaken for a new one.
        rig.clock.advance_seconds(1.0);
        m.sound.update();
        const int ticks = m.sound.queued_rotation_ticks();
        UiAudio::play_ui_feedback();
        UiAudio::play_rotation_feedback();
        EXPECT_EQ(rig.vibrator.pulses().size(), 1u);
        EXPECT_EQ(m.sound.queued_rotation_ticks(), ticks);
    }
    EXPECT_EQ(BroadcastGroups::shared().member_count(Main::UI_AUDIO_GROUP), 0)
        << "a controller leaves the group when it goes";
}

// ---- Focus ---------------------------------------------------------------------------------

TEST(MainLifecycle, FocusLossPausesAndFreezesUntilRegained) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // A campaign stage: it waits for the player instead of going on while away.
    m.profile.onboarding_seen = true;
    MainTestAccess::launch(m, "campaign");
    // Read after the launch, so that the comparison below counts the focus loss alone.
    const int64_t epoch = m.selection_epoch;
    rig.run_to_resume();
    rig.frame(0.1);
    // The focus loss treats these three differently: the banner must survive, the notice must stop
    // ageing and the drag must end.
    m.wave_transition_pending = Main::WaveTransition{4, 5};
    m.notify("Проверка");
    m.dragging = m.drag_engaged = true;

    m.on_focus_lost();
    EXPECT_TRUE(m.application_inactive);
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    EXPECT_EQ(m.modal_kind, "pause");
    EXPECT_TRUE(MainTestAccess::modal_layer(m)->is_visible());
    EXPECT_EQ(m.selection_epoch, epoch + 1);
    EXPECT_TRUE(m.music.suspended());
    // Both times come from the unix clock at the moment of the loss, not from the battle or the
    // music, which stand still while away.
    EXPECT_DOUBLE_EQ(m.offline_anchor, rig.clock.unix_time());
    EXPECT_DOUBLE_EQ(m.offline_saved_at, m.offline_anchor);
    EXPECT_FALSE(m.dragging);
    EXPECT_TRUE(m.wave_transition_pending.has_value()) << "a pending banner survives";

    // While away nothing runs: no steps, no fading, the music clock stands.
    const double elapsed = m.sim.elapsed;
    const double transport = m.music.transport_time();
    const double notice = m.toast_remaining;
    // Three seconds of frames would use up a notice of the default length, so an unchanged
    // toast_remaining shows that it is frozen.
    for (int i = 0; i < 3; ++i) rig.frame(1.0);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed);
    EXPECT_DOUBLE_EQ(m.music.transport_time(), transport);
    EXPECT_DOUBLE_EQ(m.toast_remaining, notice);

    m.on_focus_lost();
    EXPECT_EQ(m.selection_epoch, epoch + 1) << "a second loss while away changes nothing";

    // Coming back starts the music clock again but leaves the pause sheet up. The transport goes
    // on from where it stood, without the three seconds spent away.
    m.on_focus_gained();
    EXPECT_FALSE(m.application_inactive);
    EXPECT_FALSE(m.music.suspended());
    rig.frame(0.05);
    EXPECT_TRUE(m.paused) << "the battle waits behind the pause";
    EXPECT_NEAR(m.music.transport_time(), transport + 0.05, 1e-6);

    // The back key resumes, on the next beat.
    m.on_back();
    EXPECT_FALSE(MainTestAccess::modal_layer(m)->is_visible());
    EXPECT_TRUE(m.resume_pending);
    const double deadline = m.resume_deadline;
    rig.frame_to_transport(deadline);
    EXPECT_FALSE(m.paused);
    EXPECT_NEAR(m.sim.rhythm_time(), deadline, 1e-6);
}

TEST(MainLifecycle, ThePauseKeyPausesAndResumesOnTheBeat) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    MainTestAccess::launch_endless(m);
    rig.run_to_resume();
    rig.frame(0.1);
    InputEvent key;
    key.kind = InputKind::Key;
    key.pressed = true;
    key.action = "pause_battle";

    m.input_after(key);
    EXPECT_TRUE(key.accepted);
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    const double elapsed = m.sim.elapsed;
    rig.frame(1.0);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed) << "a long frame while paused runs nothing";

    InputEvent again = key;
    // The first call marked the event as accepted and the copy carries that over. Clearing it
    // makes the copy a new press of the key.
    again.accepted = false;
    m.input_after(again);
    EXPECT_TRUE(m.resume_pending);
    EXPECT_NEAR(m.resume_deadline, Music::next_beat_after(m.music.transport_time()), 1e-9);
}

TEST(MainLifecycle, CloseRequestAsksTheHostToQuit) {
    MainRig rig(NORMAL_START);
    rig.main->on_close_requested();
    EXPECT_EQ(rig.quits, 1);
}

// ---- Notices ------------------------------------------------------------------------------------

TEST(MainNotice, StaysOpaqueThenFadesOverItsLastHalfSecond) {
    struct Point {
        double at;
        double opacity;
    };
    // The notice lasts 3 s, and in the last half second its opacity is the time left divided by
    // 0.5. At 2.75 s that is 0.25 / 0.5 = 0.5, and at 2.9 s it is 0.1 / 0.5 = 0.2.
    const Point points[] = {{0.0, 1.0},  {1.0, 1.0}, {2.5, 1.0},
                            {2.75, 0.5}, {2.9, 0.2}, {3.0, 0.0}};
    MainRig rig;
    Main& m = *rig.main;
    // It fades whatever screen is open, the hangar included.
    MainTestAccess::hangar_layer(m)->show();
    m.notify("Не удалось сохранить бой.");
    Label* line = MainTestAccess::notice(m);
    EXPECT_EQ(m.notice_text(), "Не удалось сохранить бой.");
    double now = 0.0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.at);
        // Walks in frames of 0.05 s and leaves the last stretch to one frame of just the missing
        // length. The 1e-9 margins keep rounding from adding a surplus frame, and setting now to
        // the point's time drops the error the sum has gathered.
        while (now + 0.05 < p.at - 1e-9) {
            rig.frame(0.05);
            now += 0.05;
        }
        if (p.at - now > 1e-9) rig.frame(p.at - now);
        now = p.at;
        EXPECT_NEAR(m.notice_opacity(), p.opacity, 1e-3);
        EXPECT_NEAR(line->opacity(), p.opacity, 1e-3);
        // At zero the line is hidden as well, not merely transparent.
        EXPECT_EQ(line->is_visible(), p.opacity > 0.0);
    }
}

TEST(MainNotice, ANewNoticeReplacesTheOldAtOnce) {
    MainRig rig;
    Main& m = *rig.main;
    m.notify("Первое");
    rig.frame(0.2);
    rig.frame(0.2);
    // The first notice still had 2.6 s to go. If that time carried over, the line would be fully
    // opaque a second from now; with its own length of 1 s the new notice is gone by then.
    m.notify("Второе", 1.0);
    EXPECT_EQ(m.notice_text(), "Второе");
    EXPECT_DOUBLE_EQ(m.notice_opacity(), 1.0);
    for (int i = 0; i < 5; ++i) rig.frame(0.2);
    EXPECT_DOUBLE_EQ(m.notice_opacity(), 0.0);
    // Centred across the window, 262 px above its bottom.
    const Rect2 r = MainTestAccess::notice(m)->rect();
    EXPECT_DOUBLE_EQ(r.x, 28.0);
    EXPECT_DOUBLE_EQ(r.y, 960.0 - 262.0);
    EXPECT_DOUBLE_EQ(r.w, 540.0 - 56.0);
    EXPECT_DOUBLE_EQ(r.h, 45.0);
}

// ---- A played battle
// ------------------------------------------------------------------------------

TEST(MainPlay, TwoMinutesOfTestModeWithTapsOnTheBeatAndReleases) {
    MainRig rig;
    Main& m = *rig.main;
    // AUTO takes the drafts as they come, so the battle never stops for one.
    m.auto_build = true;
    rig.run_to_resume();
    const double start = m.music.transport_time();

    int beats = 0, counted = 0, releases = 0, fired = 0;
    double worst_drift = 0.0;
    // The beat the battle resumed on counts as seen, so the first tap falls on the next one.
    int64_t last_beat = Rhythm::beat_index(start);
    while (m.music.transport_time() < start + 120.0) {
        // Slightly less than a step of 0.0333 s, so the remainder changes from frame to frame and
        // some frames run no step. That puts the drift check below to work on many different
        // remainders.
        rig.frame(0.032);
        const double t = m.music.transport_time();
        // The battle's clock plus what waits in the accumulator is the music's.
        worst_drift = std::max(worst_drift, std::fabs(m.sim.rhythm_time() + m.accumulator - t));
        const int64_t beat = Rhythm::beat_index(t);
        // About twenty frames fall within one beat, and only the first frame of a new beat goes on
        // to tap.
        if (beat == last_beat) continue;
        last_beat = beat;
        // The first frame after a beat is less than 0.032 s late: a perfect tap.
        ++beats;
        counted += m.sim.trigger_rhythm_pulse(t);
        MainTestAccess::dispatch_events(m);
        // The tap comes before the release on these beats, so what it gains is there to be
        // released too.
        if (beat % 8 == 0) {
            ++releases;
            fired += m.sim.release_energy_pulse();
            MainTestAccess::dispatch_events(m);
        }
    }

    // The loop can overrun 120 s by less than one frame of 0.032 s, and the accumulator can hold
    // back less than one step of 0.0333 s. A tolerance of 0.05 covers both.
    EXPECT_NEAR(m.sim.elapsed, 120.0, 0.05);
    EXPECT_LT(worst_drift, 1e-6);
    // 120 s hold 190 beats of about 0.6316 s. One fewer is allowed, because the end of the loop
    // can fall just beside the last beat.
    EXPECT_GE(beats, 189);
    EXPECT_EQ(counted, beats) << "every beat took its tap";
    EXPECT_EQ(m.sim.last_pulse_grade, PulseGrade::perfect);
    EXPECT_EQ(fired, releases) << "eight taps always hold energy to release";
    EXPECT_GT(m.sim.pulse_last_damage, 0.0);
    // The streak equals the number of taps, so the releases in between did not break it.
    EXPECT_EQ(m.sim.pulse_streak, beats) << "a perfect tap on every beat keeps the streak";
    EXPECT_GT(m.sim.kills, 0);
    EXPECT_GT(m.sim.wave, 1);
    EXPECT_FALSE(m.wave_transition_pending.has_value()) << "each cleared wave showed its banner";
    EXPECT_FALSE(m.paused);
    EXPECT_FALSE(rig.vibrator.pulses().empty());
    EXPECT_EQ(rig.data.entry_count(), 0);
}

}  // namespace
}  // namespace zivolo
