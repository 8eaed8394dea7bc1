/*
 * Plays back the time a player spent away from a running battle and checks the summary, the
 * payment, the sheets and the saved run that follow. A test leaves the battle, moves the rig's
 * fake clock, then either restarts the game or gives focus back, and draws frames until the
 * catch-up ends. The expected numbers come from a second worker run on its own battle from the
 * same record, so they have to be worked out while offline_origin_record is still filled, before
 * the last catch-up frame. The fake clock also sets the pace: standing still it lets one frame
 * finish a catch-up, while a cost per reading spreads it over many.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/offline_progress.hpp"
#include "main/main.hpp"
#include "main/support/away_steps.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/atomic_file.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "platform/value_codec.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {
namespace {

using A = MainTestAccess;

const std::vector<std::string> NORMAL_START = {};
constexpr double HOUR = 3600.0;
constexpr double DAY = 24.0 * HOUR;
constexpr double FRAME = 1.0 / 60.0;
// Subtitle of the pause sheet when an endless run is left in the background; compared as a whole
// string, so it has to match the game's text to the letter.
constexpr const char* ENDLESS_AWAY = "Бесконечная оборона продолжается в фоне.";

// Keeps the order of menu_buttons, so comparisons against it check the placing of the buttons as
// well as their texts.
std::vector<std::string> captions(const Main& m) {
    std::vector<std::string> out;
    for (const NeonButton* b : m.menu_buttons) out.push_back(b->text());
    return out;
}

// Emits the signal directly, with no pointer or hit test involved. It returns straight after the
// emit because the handler may clear or refill menu_buttons, which would leave the loop walking a
// changed vector. A text that matches no button is a test failure, not a silent no-op.
void press(Main& m, std::string_view text) {
    for (NeonButton* b : m.menu_buttons) {
        if (b->text() == text) {
            b->pressed.emit();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text;
}

// What the worker alone makes of `seconds` away from the run in `record`, the
// record a catch-up begins from.
Dict worker_summary(const RunRecord& record, double seconds) {
    // A battle of its own, so the prediction leaves the game's sim untouched and can be made while
    // the real catch-up is still waiting for its first frame.
    BattleSimulation battle;
    const Dict* snapshot = record.get("battle").dict();
    EXPECT_TRUE(snapshot && battle.restore(*snapshot));
    // The checkpoint is optional here: without it the worker cannot replay a lost wave, which one
    // of the defeat tests relies on.
    if (const Dict* checkpoint = record.get("wave_checkpoint").dict()) {
        battle.restore_wave_checkpoint(*checkpoint);
    }
    // A clock that stands still never uses up the worker's time slice, so the single advance()
    // below has to reach the end; the check on finished proves that it did.
    FakeClock still;
    OfflineProgress worker(still);
    EXPECT_TRUE(worker.begin(&battle, seconds, record.get("resource_highest_wave").as_int(),
                             record.get("resource_highest_boss").as_int(), true));
    worker.advance();
    EXPECT_TRUE(worker.finished);
    return worker.summary;
}

// The worker's own summary has no away_seconds; the game adds it when the catch-up finishes.
// Adding it here lets whole summaries be compared with one equality instead of key by key.
Dict with_away(Dict summary, double away) {
    summary.set("away_seconds", away);
    return summary;
}

// The three currencies of a profile at one moment. Tests copy them before a catch-up and compare
// afterwards, so a reward that is missing or paid twice shows up as a plain inequality.
struct Wallet {
    int64_t sparks = 0, details = 0, cores = 0;
    explicit Wallet(const Progression& p) : sparks(p.sparks), details(p.details), cores(p.cores) {}
    Wallet(int64_t s, int64_t d, int64_t c) : sparks(s), details(d), cores(c) {}
    // Each sum stops at MAX_AMOUNT, as a full profile would: with sparks at MAX_AMOUNT - 5, a
    // summary of 12 sparks gives MAX_AMOUNT. It returns a new Wallet, so several absences can be
    // chained.
    Wallet plus(const Dict& summary) const {
        const auto add = [](int64_t a, int64_t b) {
            return std::min(a + b, Progression::MAX_AMOUNT);
        };
        return {add(sparks, summary.get("sparks").as_int()),
                add(details, summary.get("details").as_int()),
                add(cores, summary.get("cores").as_int())};
    }
    friend bool operator==(const Wallet&, const Wallet&) = default;
};

// The subtitle expected on the result sheet, built from the same summary. The duration goes
// through the game's own clock formatter, so only the wording and the choice of keys are checked
// here.
std::string result_subtitle(const Dict& s) {
    return "Прошло " + A::clock(s.get("away_seconds").as_number()) +
           " · волн: " + std::to_string(s.get("waves_completed").as_int()) +
           " · новых: " + std::to_string(s.get("first_waves").as_int());
}

// Frames until the running catch-up is done; false if it never ends.
bool run_catchup(MainRig& rig, int max_frames = 20000) {
    // The bound turns a catch-up that never ends into a failed check instead of a hanging test. If
    // nothing is being calculated the loop does not run at all and the answer is true.
    for (int i = 0; i < max_frames && rig.main->offline_calculating; ++i) rig.frame(FRAME);
    return !rig.main->offline_calculating;
}

// The battle left, the game started again `away` seconds later and its
// catch-up played to the end.
Main& start_after_absence(MainRig& rig, double away) {
    // The order matters: leaving writes the run with its departure time, the clock then moves, and
    // only the restart compares the two. The returned reference is taken after the restart; tests
    // that restart once more go through rig.main again.
    leave_battle(rig);
    rig.clock.advance_seconds(away);
    rig.restart();
    EXPECT_TRUE(run_catchup(rig));
    return *rig.main;
}

// The game started again `later` seconds on finds no absence to play.
void expect_a_later_start_plays_nothing(MainRig& rig, double later) {
    // Copied before the restart, to be compared with the battle loaded from disk. Equality shows
    // that not one step was played, which a check of the summary alone would not.
    const Dict battle = rig.main->sim.snapshot();
    rig.clock.advance_seconds(later);
    rig.restart();
    EXPECT_FALSE(rig.main->offline_calculating);
    EXPECT_TRUE(rig.main->offline_summary.empty());
    EXPECT_EQ(rig.main->sim.snapshot(), battle);
}

// The state between the start of a catch-up and its first frame. Call it before drawing: with a
// clock that stands still, one frame already replaces this sheet with the result.
void expect_loading_sheet(Main& m) {
    EXPECT_TRUE(m.offline_calculating);
    EXPECT_EQ(m.modal_kind, "offline_loading");
    EXPECT_TRUE(A::modal_layer(m)->is_visible());
    EXPECT_EQ(A::sheet_title(m)->text(), "БАШНЯ ДЕРЖАЛА ОБОРОНУ");
    EXPECT_TRUE(m.menu_buttons.empty()) << "the loading sheet has no buttons";
    // The normal battle has to stand still while the worker plays, and no resume may be waiting
    // that would start it under the sheet.
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
}

// ---- Absences at start-up -----------------------------------------------------------------

TEST(MainOffline, EachStartAfterAnAbsenceShowsTheLoadingSheetThenTheResult) {
    struct Case {
        const char* name;
        double away;
        int64_t steps;  // 0: no catch-up
    };
    // Steps are the seconds away times 30: 600 s gives 18,000, and 8 h, or 28,800 s, gives
    // 864,000. The first two rows close in on the shortest absence that counts: 1.5 s is ignored,
    // 2 s is played.
    const Case cases[] = {
        {"1.5 s", 1.5, 0},
        {"2 s", 2.0, 60},
        {"10 min", 600.0, 18'000},
        {"8 h", 8 * HOUR, 864'000},
        {"30 days", 30 * DAY, 77'760'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        leave_battle(rig);
        const Dict left = read_run(rig.data.path());
        const double departure = left.get("saved_at").as_real();
        ASSERT_DOUBLE_EQ(departure, rig.clock.unix_time());
        const Dict left_battle = *left.get("battle").dict();

        rig.clock.advance_seconds(c.away);
        rig.restart();
        Main& m = *rig.main;
        // Taken as the same difference of two clock values that the game works with, not from the
        // table. The summary is later compared exactly, and a rounded figure could differ in its
        // last bits.
        const double away = rig.clock.unix_time() - departure;
        if (c.steps == 0) {
            EXPECT_FALSE(m.offline_calculating);
            EXPECT_TRUE(m.offline_summary.empty());
            EXPECT_NE(m.modal_kind, "offline_loading");
            EXPECT_EQ(m.sim.snapshot(), left_battle) << "nothing was played";
            EXPECT_DOUBLE_EQ(m.offline_saved_at, rig.clock.unix_time())
                << "a short absence moves the departure to now";
            continue;
        }

        expect_loading_sheet(m);
        EXPECT_EQ(A::sheet_subtitle(m)->text(), "Рассчитываем бой…");
        // A copy, not a reference: the game empties its origin record once the catch-up is done,
        // and the prediction below needs the record as it was.
        const RunRecord origin = m.offline_origin_record;
        EXPECT_DOUBLE_EQ(origin.get("saved_at").as_real(), departure);
        EXPECT_EQ(origin.get("battle"), left.get("battle")) << "the battle as it was left";
        EXPECT_EQ(m.offline_worker->target_steps(), c.steps);
        const Dict expected = worker_summary(origin, away);
        // Multiplying seconds by 30 may land just beside a whole number, so the product is rounded
        // before it is compared with the step count.
        EXPECT_EQ(std::llround(expected.get("simulated_seconds").as_real() * 30.0), c.steps)
            << "every step played or counted";
        // Both starting amounts have to be read before the next frame, because that frame finishes
        // the catch-up and pays the rewards.
        const Wallet wallet(m.profile);
        const int64_t details = m.resource_details;

        // One frame is enough even for 30 days, since the clock does not move during the slice.
        rig.frame(FRAME);
        ASSERT_FALSE(m.offline_calculating);
        EXPECT_FALSE(m.offline_worker);
        EXPECT_TRUE(m.offline_origin_record.empty());
        const Dict summary = with_away(expected, away);
        EXPECT_EQ(m.offline_summary, summary);
        // The run keeps its own count of details next to the profile's, and the absence has to be
        // added to both.
        EXPECT_EQ(m.resource_details, details + expected.get("details").as_int());
        EXPECT_FALSE(m.offline_needs_rewards) << "banked at once";
        EXPECT_EQ(Wallet(m.profile), wallet.plus(expected));

        EXPECT_EQ(m.modal_kind, "offline_result");
        EXPECT_EQ(A::sheet_title(m)->text(), "ОБОРОНА ПРОДОЛЖАЛАСЬ");
        EXPECT_EQ(A::sheet_subtitle(m)->text(), result_subtitle(summary));
        const auto& amounts = A::offline_amounts(m);
        EXPECT_EQ(amounts[0]->text(),
                  "+" + std::to_string(expected.get("sparks").as_int()) + "\nИСКР");
        EXPECT_EQ(amounts[1]->text(),
                  "+" + std::to_string(expected.get("details").as_int()) + "\nДЕТАЛЕЙ");
        EXPECT_EQ(amounts[2]->text(),
                  "+" + std::to_string(expected.get("cores").as_int()) + "\nЯДЕР");
        EXPECT_TRUE(A::offline_detail(m)->is_visible());
        // Whether the tower survives depends on the battle played, so the worker's verdict picks
        // the first button: a fallen tower offers the outcome, a standing one the way back to the
        // fight.
        const bool over = expected.get("defeated").as_bool();
        EXPECT_EQ(m.sim.game_over, over);
        EXPECT_EQ(captions(m),
                  (std::vector<std::string>{over ? "ИТОГ БОЯ" : "ПРОДОЛЖИТЬ БОЙ", "В МАСТЕРСКУЮ"}));

        // The result and the new departure time reach the disk together. If saved_at stayed at the
        // old departure, the next start would play the same absence again.
        const Dict saved = read_run(rig.data.path());
        EXPECT_EQ(*saved.get("offline_summary").dict(), summary);
        EXPECT_FALSE(saved.get("offline_needs_rewards").as_bool());
        EXPECT_DOUBLE_EQ(saved.get("saved_at").as_real(), rig.clock.unix_time());

        // The battle waits under the sheet.
        const double elapsed = m.sim.elapsed;
        // Half a second of frames, enough for a battle that was wrongly let loose to move its
        // elapsed time.
        for (int i = 0; i < 30; ++i) rig.frame(FRAME);
        EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed);
        EXPECT_EQ(m.modal_kind, "offline_result");
    }
}

TEST(MainOffline, ThePendingResultAndItsWaitingRewardsComeBackAtTheNextStart) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    rig.clock.advance_seconds(600.0);
    rig.restart();
    ASSERT_TRUE(run_catchup(rig));
    // Copied, because the restart below replaces what rig.main holds and the same summary has to
    // come back from disk.
    Dict summary = rig.main->offline_summary;
    ASSERT_FALSE(summary.empty());
    const Wallet banked(rig.main->profile);

    // A summary whose rewards never reached the profile, as after a failed bank.
    Dict record = read_run(rig.data.path());
    // The profile already holds this payment; only the flag in the run file says otherwise. The
    // start must therefore try the claim again and find it already settled, leaving the wallet as
    // it was.
    record.set("offline_needs_rewards", true);
    write_run(rig.data.path(), record);
    rig.clock.advance_seconds(1.0);
    rig.restart();
    Main& m = *rig.main;
    EXPECT_FALSE(m.offline_calculating) << "1 s away is no absence";
    EXPECT_FALSE(m.offline_needs_rewards) << "settled at start-up";
    EXPECT_EQ(Wallet(m.profile), banked) << "a claim repeated pays nothing twice";
    EXPECT_EQ(m.offline_summary, summary);
    EXPECT_EQ(m.modal_kind, "offline_result");
    EXPECT_TRUE(A::modal_layer(m)->is_visible());
}

// ---- Acknowledging ------------------------------------------------------------------------

TEST(MainOffline, ContinueGoesBackToTheBattleOnTheBeat) {
    MainRig rig(NORMAL_START);
    // A minute is short enough for the tower to be still standing, and the ASSERT stops the test
    // if it is not, as the button pressed below would then have another text.
    Main& m = start_after_absence(rig, 60.0);
    ASSERT_FALSE(m.sim.game_over);
    const Wallet wallet(m.profile);

    press(m, "ПРОДОЛЖИТЬ БОЙ");
    EXPECT_TRUE(m.offline_summary.empty());
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(A::modal_layer(m)->is_visible());
    EXPECT_TRUE(m.menu_buttons.empty());
    // The press only asks for the battle to go on. The pause ends later, in run_to_resume(), so
    // elapsed is read before that call and compared after it.
    EXPECT_TRUE(m.resume_pending);
    EXPECT_TRUE(m.battle_started);
    EXPECT_TRUE(m.offline_endless_started) << "the battle goes on in the background";
    EXPECT_EQ(Wallet(m.profile), wallet) << "banked when the catch-up finished";
    const Dict saved = read_run(rig.data.path());
    // The acknowledged summary is written as an empty dictionary, not left out, so reading it
    // through dict() is valid here.
    EXPECT_TRUE(saved.get("offline_summary").dict()->empty());
    EXPECT_DOUBLE_EQ(m.offline_saved_at, rig.clock.unix_time());

    const double elapsed = m.sim.elapsed;
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(FRAME);
    EXPECT_FALSE(m.paused);
    // Thirty frames make 0.5 s of play. Asking for more than 0.4 s leaves room for time not yet
    // turned into whole simulation steps.
    EXPECT_GT(m.sim.elapsed, elapsed + 0.4);
}

// Choosing the workshop closes the run for good even if the tower never fell: it is stored as not
// started, with its defeat shown and its reward claimed. These flags are what keeps a later start
// from offering to continue it or from playing an absence for it.
TEST(MainOffline, ToTheWorkshopEndsTheRun) {
    MainRig rig(NORMAL_START);
    Main& m = start_after_absence(rig, 600.0);
    ASSERT_TRUE(m.battle_started);

    press(m, "В МАСТЕРСКУЮ");
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(A::hangar_layer(m)->is_visible());
    EXPECT_FALSE(A::modal_layer(m)->is_visible());
    EXPECT_FALSE(A::hangar(m)->has_continue) << "an ended run cannot be continued";
    EXPECT_TRUE(m.offline_summary.empty());
    EXPECT_FALSE(m.battle_started);
    EXPECT_FALSE(m.offline_endless_started);
    EXPECT_TRUE(m.defeat_presented);
    EXPECT_FALSE(A::endless_background_allowed(m));
    const Dict saved = read_run(rig.data.path());
    EXPECT_FALSE(saved.get("battle_started").as_bool());
    EXPECT_FALSE(saved.get("offline_endless_started").as_bool());
    EXPECT_TRUE(saved.get("defeat_presented").as_bool());
    EXPECT_TRUE(saved.get("reward_claimed").as_bool());

    // An ended run stays where it was, however long the game is away.
    expect_a_later_start_plays_nothing(rig, 8 * HOUR);
}

// With 1 health the core falls early in the absence, and without a checkpoint the worker cannot
// retry the wave. It stops there and reports both a defeat and an error, instead of counting a
// retry and playing on.
TEST(MainOffline, AResultAfterADefeatWithoutACheckpointLeadsToTheDefeatScreen) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    // An old saved battle that cannot replay its wave, and a core about to fall.
    Dict record = read_run(rig.data.path());
    record.erase("wave_checkpoint");
    // The battle is copied out, changed and set again, because dict() gives read-only access to
    // the one inside the record.
    Dict battle = *record.get("battle").dict();
    battle.set("health", 1.0);
    record.set("battle", battle);
    write_run(rig.data.path(), record);

    rig.clock.advance_seconds(600.0);
    rig.restart();
    Main& m = *rig.main;
    ASSERT_TRUE(m.offline_calculating);
    ASSERT_TRUE(run_catchup(rig));
    EXPECT_EQ(m.offline_summary.get("error").as_text(), "missing_wave_checkpoint");
    EXPECT_TRUE(m.offline_summary.get("defeated").as_bool());
    EXPECT_TRUE(m.sim.game_over);
    const std::string detail = A::offline_detail(m)->text();
    // The detail text is checked in pieces: the counters first, the wave and the remaining
    // strength in the middle, the error as the last line. The wave number itself is left open.
    EXPECT_TRUE(detail.ends_with("\nУ старого боя нет точки повтора.")) << detail;
    EXPECT_TRUE(detail.starts_with("Боссов: 0 · повторов: 0\nВолна: ")) << detail;
    EXPECT_NE(detail.find(" · прочность: 0%\n"), std::string::npos) << detail;
    EXPECT_EQ(captions(m), (std::vector<std::string>{"ИТОГ БОЯ", "В МАСТЕРСКУЮ"}));

    // Unlike the workshop button, this one acknowledges the summary and keeps the run: the defeat
    // screen opens with battle_started still true.
    press(m, "ИТОГ БОЯ");
    EXPECT_TRUE(m.offline_summary.empty());
    EXPECT_EQ(m.modal_kind, "defeat");
    EXPECT_TRUE(A::defeat_layer(m)->is_visible());
    EXPECT_FALSE(A::modal_layer(m)->is_visible());
    EXPECT_TRUE(m.reward_claimed) << "the defeat was banked";
    EXPECT_TRUE(m.battle_started) << "continuing keeps the run";
}

// An acknowledgement counts only once it is saved. When the write fails, the summary, the flags,
// the battle and the sheet have to return to what they were, so the player can press again.
TEST(MainOffline, AFailedSaveAtTheAcknowledgementKeepsTheResult) {
    MainRig rig(NORMAL_START);
    Main& m = start_after_absence(rig, 60.0);
    const Dict summary = m.offline_summary;
    const Dict battle = m.sim.snapshot();

    // Failing at the rename step leaves the previous file in place. The hook is shared by every
    // AtomicFile write, so it surrounds the press alone and is cleared at once; left set, it would
    // make later saves fail too.
    AtomicFile::set_fault_hook(
        [](AtomicFile::Step step, size_t) { return step == AtomicFile::Step::Rename; });
    press(m, "В МАСТЕРСКУЮ");
    AtomicFile::set_fault_hook({});
    EXPECT_EQ(m.notice_text(), "Не удалось сохранить бой.");
    EXPECT_EQ(m.offline_summary, summary) << "restored from the rollback image";
    EXPECT_TRUE(m.battle_started);
    EXPECT_TRUE(m.offline_endless_started);
    EXPECT_EQ(m.sim.snapshot(), battle);
    EXPECT_EQ(m.modal_kind, "offline_result");
    EXPECT_EQ(captions(m), (std::vector<std::string>{"ПРОДОЛЖИТЬ БОЙ", "В МАСТЕРСКУЮ"}));
    EXPECT_EQ(*read_run(rig.data.path()).get("offline_summary").dict(), summary)
        << "the file as it was";
}

// ---- Absences in the background -------------------------------------------------------------

TEST(MainOffline, TwoAbsencesBeforeOneAcknowledgementAddUp) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    Main& m = *rig.main;
    // Read before the clock moves and before focus returns, since finishing the catch-up sets a
    // new departure.
    const double departure = m.offline_saved_at;
    const Wallet wallet(m.profile);

    rig.clock.advance_seconds(300.0);
    m.on_focus_gained();
    expect_loading_sheet(m);
    // Predicted before the frame is drawn, while the origin record still holds the battle as it
    // was left.
    const Dict first = worker_summary(m.offline_origin_record, rig.clock.unix_time() - departure);
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "offline_result");
    const Dict after_first = m.offline_summary;

    // Away again with the result still up: it stays on top.
    m.on_focus_lost();
    EXPECT_EQ(m.modal_kind, "offline_result");
    // The second absence starts when focus is lost again, not at the first departure; otherwise
    // the first 300 s would be counted twice.
    const double second_departure = m.offline_saved_at;
    rig.clock.advance_seconds(600.0);
    m.on_focus_gained();
    expect_loading_sheet(m);
    // The origin record carries the waiting result along, so the second catch-up has something to
    // add to, and a catch-up cut short can put it back.
    EXPECT_EQ(m.offline_origin_record.get("offline_summary"), Value(after_first));
    const double second_away = rig.clock.unix_time() - second_departure;
    const Dict second = worker_summary(m.offline_origin_record, second_away);
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "offline_result");

    const Dict& s = m.offline_summary;
    // 300 s and 600 s make 900 s, shown as 15:00. Only the start of the text is compared, as the
    // wave counts follow it.
    EXPECT_TRUE(A::sheet_subtitle(m)->text().starts_with("Прошло 15:00"))
        << A::sheet_subtitle(m)->text();
    // Totals of what was earned or happened are summed over both absences.
    for (const char* key : {"waves_completed", "bosses_killed", "kills", "details", "cores",
                            "sparks", "first_waves", "retries", "defeats"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(s.get(key).as_int(), first.get(key).as_int() + second.get(key).as_int());
    }
    // These describe how the last catch-up went or where it stopped, so a sum would mean nothing
    // and the second value replaces the first.
    for (const char* key : {"choices_made", "skipped_cycles", "stopped_wave", "highest_wave"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(s.get(key), second.get(key)) << "the latest absence's";
    }
    // The first share is read from requested_seconds because a bare worker summary has no
    // away_seconds.
    EXPECT_DOUBLE_EQ(s.get("away_seconds").as_real(),
                     first.get("requested_seconds").as_real() + second_away);
    EXPECT_EQ(Wallet(m.profile), wallet.plus(first).plus(second));
}

// Campaign battles wait for the player. Neither regaining focus after 8 hours nor a start 30 days
// later may change the battle, and the ordinary pause sheet comes up instead of the loading one.
TEST(MainOffline, ACampaignBattleNeverRunsInTheBackground) {
    MainRig rig(NORMAL_START);
    leave_battle(rig, true);
    Main& m = *rig.main;
    EXPECT_FALSE(m.offline_endless_started);
    const Dict battle = m.sim.snapshot();

    rig.clock.advance_seconds(8 * HOUR);
    m.on_focus_gained();
    EXPECT_FALSE(m.offline_calculating);
    EXPECT_EQ(m.modal_kind, "pause");
    EXPECT_EQ(m.sim.snapshot(), battle);

    expect_a_later_start_plays_nothing(rig, 30 * DAY);
}

// A catch-up cut short is thrown away as a whole. The battle goes back to its state before it and
// the old departure stays, so the next return plays 600 s and the 30 s added since in one go, with
// nothing lost or played twice.
TEST(MainOffline, LosingFocusDuringACatchUpPlaysTheWholeAbsenceAgainLater) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    Main& m = *rig.main;
    const double departure = m.offline_saved_at;
    rig.clock.advance_seconds(600.0);
    rig.clock.usec_per_read = 100;  // a slice ends after about 60 readings
    m.on_focus_gained();
    expect_loading_sheet(m);
    // The battle as it was left, copied before any frame, to compare with the state after the
    // interruption and with the start of the second attempt.
    const Dict before = *m.offline_origin_record.get("battle").dict();
    for (int i = 0; i < 3; ++i) rig.frame(FRAME);
    ASSERT_TRUE(m.offline_calculating) << "still playing";
    EXPECT_TRUE(A::sheet_subtitle(m)->text().starts_with("Рассчитываем бой…\nВолна 1 · прошло 00:"))
        << A::sheet_subtitle(m)->text();
    EXPECT_GT(m.offline_worker->simulated_seconds, 0.0);

    m.on_focus_lost();
    EXPECT_FALSE(m.offline_calculating);
    EXPECT_FALSE(m.offline_worker);
    EXPECT_EQ(m.sim.snapshot(), before) << "the battle as it was before the catch-up";
    // The anchor remembers the first departure while the game is in the background. Had the
    // departure moved to now, the 600 s not yet paid would be gone.
    EXPECT_DOUBLE_EQ(m.offline_anchor, departure);
    EXPECT_EQ(m.modal_kind, "pause");
    EXPECT_EQ(A::sheet_subtitle(m)->text(), ENDLESS_AWAY);
    // The file keeps the old departure too, so a game killed at this point would still find the
    // whole absence at its next start.
    EXPECT_DOUBLE_EQ(read_run(rig.data.path()).get("saved_at").as_real(), departure);

    rig.clock.advance_seconds(30.0);
    m.on_focus_gained();
    expect_loading_sheet(m);
    EXPECT_EQ(*m.offline_origin_record.get("battle").dict(), before);
    const double away = rig.clock.unix_time() - departure;
    const Dict expected = worker_summary(m.offline_origin_record, away);
    // The clock still charges for each reading, so this attempt takes many frames. It has to give
    // the same summary as the worker that ran in a single slice.
    ASSERT_TRUE(run_catchup(rig));
    EXPECT_EQ(m.offline_summary, with_away(expected, away));
    EXPECT_NEAR(away, 630.0, 1.0);
}

// Two ways to end halfway. A killed game writes nothing, so the file from the departure is still
// there; a closed one saves, and must write the run from before the catch-up and not the
// half-played one. Both have to lead the next start to the same absence.
TEST(MainOffline, AGameKilledOrClosedDuringACatchUpPlaysTheSameAbsenceOnce) {
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "killed");
        MainRig rig(NORMAL_START);
        leave_battle(rig);
        const double departure = rig.main->offline_saved_at;
        const Dict left = read_run(rig.data.path());
        rig.clock.advance_seconds(600.0);
        // Set before the restart, so that the catch-up begun at start-up is still running after
        // three frames.
        rig.clock.usec_per_read = 100;
        rig.restart();
        expect_loading_sheet(*rig.main);
        // Read while the first catch-up is unfinished. The later check against it shows that the
        // part already played had paid nothing.
        const Wallet wallet(rig.main->profile);
        for (int i = 0; i < 3; ++i) rig.frame(FRAME);
        ASSERT_TRUE(rig.main->offline_calculating);
        if (closed) {
            rig.main->on_close_requested();
            EXPECT_EQ(rig.quits, 1);
            const Dict written = read_run(rig.data.path());
            EXPECT_DOUBLE_EQ(written.get("saved_at").as_real(), departure);
            EXPECT_EQ(written.get("battle"), left.get("battle")) << "the run before the catch-up";
        }

        rig.restart();
        Main& m = *rig.main;
        expect_loading_sheet(m);
        EXPECT_DOUBLE_EQ(m.offline_origin_record.get("saved_at").as_real(), departure);
        EXPECT_EQ(m.offline_origin_record.get("battle"), left.get("battle"));
        const double away = rig.clock.unix_time() - departure;
        const Dict expected = worker_summary(m.offline_origin_record, away);
        ASSERT_TRUE(run_catchup(rig));
        const Dict summary = with_away(expected, away);
        EXPECT_EQ(m.offline_summary, summary);
        EXPECT_EQ(Wallet(m.profile), wallet.plus(expected));

        // Once: the next start finds the result waiting and plays nothing more.
        rig.clock.advance_seconds(1.0);
        rig.restart();
        EXPECT_FALSE(rig.main->offline_calculating);
        EXPECT_EQ(rig.main->offline_summary, summary);
        EXPECT_EQ(rig.main->modal_kind, "offline_result");
        EXPECT_EQ(Wallet(rig.main->profile), wallet.plus(expected));
    }
}

// ---- Mended faults ----------------------------------------------------------------------------

TEST(MainOffline, ThePauseKeyLeavesAPendingResultOnTop) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    Main& m = *rig.main;
    rig.clock.advance_seconds(120.0);
    m.on_focus_gained();
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "offline_result");
    const std::vector<std::string> buttons = captions(m);
    // Both ways to the pause menu are tried, the pause key and the back action; neither may
    // replace a result that has not been acknowledged.
    A::toggle_pause(m);
    m.on_back();
    EXPECT_EQ(m.modal_kind, "offline_result");
    EXPECT_EQ(A::sheet_title(m)->text(), "ОБОРОНА ПРОДОЛЖАЛАСЬ");
    EXPECT_EQ(captions(m), buttons);

    // A second catch-up over the waiting result, cut short: the result comes
    // back, not the pause sheet, and the pause key still leaves it alone.
    const Dict summary = m.offline_summary;
    m.on_focus_lost();
    rig.clock.advance_seconds(600.0);
    rig.clock.usec_per_read = 100;
    m.on_focus_gained();
    ASSERT_TRUE(m.offline_calculating);
    // A single frame with a costly clock leaves the second catch-up unfinished, so losing focus
    // has to drop it and bring back the first result unchanged.
    rig.frame(FRAME);
    m.on_focus_lost();
    EXPECT_EQ(m.modal_kind, "offline_result");
    EXPECT_EQ(m.offline_summary, summary);
    A::toggle_pause(m);
    EXPECT_EQ(m.modal_kind, "offline_result");
    EXPECT_EQ(captions(m), buttons);
}

TEST(MainOffline, ASummaryReadBackIsCheckedAndARefusedOneIsDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A summary that passes every check. Each case changes or adds one key, so a refusal can only
    // come from that key. The two durations show that seconds may be stored as a real or as an
    // integer.
    const Dict good{{"sparks", 12},
                    {"details", 3},
                    {"defeated", false},
                    {"mode", "endless"},
                    {"error", "automatic_choice_failed"},
                    {"simulated_seconds", 600.0},
                    {"away_seconds", 600}};
    struct Case {
        const char* name;
        const char* key;
        Value value;
        bool kept;
    };
    // Types count as well as values: 12.0 is refused as a count though it is whole, and 1 is
    // refused as a flag. Durations have to be finite and not negative, and unknown names are
    // refused.
    const Case cases[] = {
        {"as the game writes it", "kills", 40, true},
        {"a negative count", "kills", -1, false},
        {"a count with a fraction", "kills", 2.5, false},
        {"a count as a real", "sparks", 12.0, false},
        {"a count as text", "cores", "5", false},
        {"seconds not finite", "away_seconds", nan, false},
        {"negative seconds", "requested_seconds", -3.0, false},
        {"a flag as int", "defeated", 1, false},
        {"an unknown mode", "mode", "arena", false},
        {"an unknown error", "error", "boom", false},
        {"a key no summary holds", "bonus", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dict summary = good;
        summary.set(c.key, c.value);
        // A refused summary comes back as an empty one, so emptiness has to be the opposite of
        // kept.
        EXPECT_EQ(A::validated_offline_summary(Value(summary)).empty(), !c.kept);
    }

    // The rest of the run loads all the same.
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // The smallest record used here: a schema, a battle and the keys under test. One bad count
    // drops the whole summary and the flag for its rewards, as there is nothing left to pay from,
    // while run_id still loads.
    RunRecord record{{"schema", 1}, {"battle", m.sim.snapshot()}};
    Dict bad = good;
    bad.set("kills", -1);
    record.set("offline_summary", bad);
    record.set("offline_needs_rewards", true);
    record.set("run_id", "1700000000000-1-2");
    ASSERT_TRUE(A::restore_run_record(m, record));
    EXPECT_TRUE(m.offline_summary.empty());
    EXPECT_FALSE(m.offline_needs_rewards);
    EXPECT_EQ(m.run_id, "1700000000000-1-2");
    // The same record with a valid summary keeps the waiting flag, so the flag was cleared above
    // because of the summary and not because it is ignored.
    record.set("offline_summary", good);
    ASSERT_TRUE(A::restore_run_record(m, record));
    EXPECT_EQ(m.offline_summary, good);
    EXPECT_TRUE(m.offline_needs_rewards);
}

// The difference between the clock and the departure may be negative. Both cases move the
// departure to now; if a clock set back 100 s kept the old one, later absences would come out 100
// s too short.
TEST(MainOffline, AClockThatWentBackOrAShortAbsencePlaysNothing) {
    for (const double away : {-100.0, 1.5}) {
        SCOPED_TRACE(away);
        MainRig rig(NORMAL_START);
        leave_battle(rig);
        Main& m = *rig.main;
        const Dict battle = m.sim.snapshot();
        rig.clock.set_unix_time(m.offline_saved_at + away);
        m.on_focus_gained();
        EXPECT_FALSE(m.offline_calculating);
        EXPECT_DOUBLE_EQ(m.offline_saved_at, rig.clock.unix_time()) << "the departure moves to now";
        // Zero means that no earlier departure is being held for a later catch-up.
        EXPECT_DOUBLE_EQ(m.offline_anchor, 0.0);
        EXPECT_EQ(m.modal_kind, "pause") << "the battle waits behind the pause sheet";
        EXPECT_EQ(m.sim.snapshot(), battle);
    }
}

// Three times the limit is played as one limit. Both durations in the summary show the cut figure,
// and the last line of the detail text tells the player that only part of the absence was counted.
TEST(MainOffline, AnAbsenceBeyondTheWorkersLimitIsCutToItAndSaysSo) {
    MainRig rig(NORMAL_START);
    leave_battle(rig);
    Main& m = *rig.main;
    rig.clock.set_unix_time(m.offline_saved_at + 3.0 * OfflineProgress::MAX_SECONDS);
    m.on_focus_gained();
    ASSERT_TRUE(m.offline_calculating);
    ASSERT_TRUE(run_catchup(rig));
    EXPECT_DOUBLE_EQ(m.offline_summary.get("requested_seconds").as_real(),
                     OfflineProgress::MAX_SECONDS);
    EXPECT_DOUBLE_EQ(m.offline_summary.get("away_seconds").as_real(), OfflineProgress::MAX_SECONDS);
    EXPECT_TRUE(A::offline_detail(m)->text().ends_with(
        "\nОтлучка длиннее предела расчёта: учтена лишь её часть."));
}

// ---- Screenshots --------------------------------------------------------------------------------

TEST(MainOfflineScreenshot, TheLoadingAndResultSheets) {
    const std::filesystem::path dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    for (const auto& [w, h] : {std::pair{360, 640}, std::pair{540, 960}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        HeadlessDriver driver(m, w, h);
        ASSERT_TRUE(driver.ok());
        // The game is given the same size as the driver's surface, so the rectangles measured
        // below match the saved picture.
        m.on_resize({static_cast<double>(w), static_cast<double>(h)});
        // The modules are set up before the battle is left, so the record and the catch-up made
        // from it contain them.
        for (int k : {0, 2, 6}) m.sim.module_levels[static_cast<size_t>(k)] = 3;
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        ASSERT_TRUE(m.sim.equip_module(2, 2));
        ASSERT_TRUE(m.sim.equip_module(6, 4));
        leave_battle(rig);

        rig.clock.advance_seconds(8 * HOUR);
        // Keeps the loading sheet up through the eight steps before the picture; the check after
        // them makes sure it is not the result that gets saved.
        rig.clock.usec_per_read = 100;
        m.on_focus_gained();
        ASSERT_TRUE(m.offline_calculating);
        for (int i = 0; i < 8; ++i) driver.step(1.0 / 30.0);
        ASSERT_TRUE(m.offline_calculating);
        ASSERT_TRUE(driver.save_png((dir / ("offline_loading_" + size + ".png")).string()));

        // With readings free again, the next step plays all that remains and opens the result
        // sheet.
        rig.clock.usec_per_read = 0;
        driver.step(1.0 / 30.0);
        ASSERT_EQ(m.modal_kind, "offline_result");
        for (int i = 0; i < 8; ++i) driver.step(1.0 / 30.0);
        const Rect2 sheet = A::sheet(m)->global_rect();
        // The sheet keeps at least 32 units clear at the top, and its height leaves 64 free in
        // all: at a height of 640 it may be at most 576 high.
        EXPECT_GE(sheet.y, 32.0);
        EXPECT_LE(sheet.h, h - 64.0);
        // Everything on the sheet stays inside it.
        const Rect2 detail = A::offline_detail(m)->global_rect();
        // The detail text has to end above the first button, and the last button above the lower
        // edge of the sheet; the small window is where long texts would break this first.
        EXPECT_LE(detail.y + detail.h, m.menu_buttons.front()->global_rect().y);
        EXPECT_LE(m.menu_buttons.back()->global_rect().y + m.menu_buttons.back()->global_rect().h,
                  sheet.y + sheet.h);
        ASSERT_TRUE(driver.save_png((dir / ("offline_result_" + size + ".png")).string()));
    }
}

}  // namespace
}  // namespace zivolo
