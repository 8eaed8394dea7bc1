#pragma once

// The endless battle going on while the game was away. The controller hands
// the live battle and the length of the absence to a worker, which plays the
// battle forward in fixed steps of 1/30 s, a slice of a few milliseconds per
// frame, in place of the player: it takes every draft with the automatic
// choice, equips the weapons it wins, switches on every combo it can and
// replays a lost wave from its checkpoint. What the battle earns is added up
// with the reward formulas into the summary.
//
// The worker changes the battle in place and nothing else: the profile and the
// run file are the controller's, which banks the summary afterwards. Events
// the battle raises are drained and dropped unread. One worker serves one
// catch-up; a finished worker may be armed again.
//
// A lost wave replayed from its checkpoint with the automatic choices runs
// the same course every time, so once a replay has been lost without raising
// either record, the remaining replays are counted instead of played.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/battle/battle_event.hpp"
#include "core/profile/resource_rewards.hpp"
#include "platform/clock.hpp"
#include "platform/value.hpp"

namespace zivolo {

class BattleSimulation;

class OfflineProgress {
public:
    static constexpr int64_t STEPS_PER_SECOND = 30;
    static constexpr double STEP_SECONDS = 1.0 / STEPS_PER_SECOND;
    // Lets an absence of a whole number of steps (2 s = 60 steps) come out whole.
    static constexpr double STEP_EPSILON = 0.000001;
    // Longest absence accepted, in seconds.
    static constexpr double MAX_SECONDS = 1.0e14;
    // One frame's slice, in microseconds of the monotonic clock.
    static constexpr int64_t DEFAULT_BUDGET_USEC = 6000;

    // Values of the summary's "error".
    static constexpr std::string_view ERROR_MISSING_CHECKPOINT = "missing_wave_checkpoint";
    static constexpr std::string_view ERROR_CHOICE_FAILED = "automatic_choice_failed";

    // The slices are measured on the clock's monotonic microseconds.
    explicit OfflineProgress(const Clock& clock);

    // Arms the worker for an absence of seconds on an endless battle, with the
    // endless records so far. False, nothing changed, unless endless_started,
    // the worker is finished, the battle is there and endless, and seconds is
    // finite within 0..MAX_SECONDS. An absence shorter than one step is
    // finished at once.
    bool begin(BattleSimulation* battle, double seconds, int64_t best_wave = 0,
               int64_t best_boss = 0, bool endless_started = false);

    // Works for about budget_usec (at least one pass, and a slice may run over
    // by one pass), refreshes the summary and returns finished.
    bool advance(int64_t budget_usec = DEFAULT_BUDGET_USEC);

    // Steps played or counted so far, and the steps the absence asks for.
    int64_t steps_done() const { return _steps; }
    int64_t target_steps() const { return _target; }

    // ---- Read by the controller ---------------------------------------------

    // No catch-up is running: idle, done, or stopped by an error.
    bool finished = true;
    double requested_seconds = 0.0;
    // Steps done x STEP_SECONDS, counted cycles included.
    double simulated_seconds = 0.0;
    // The running endless records: wave and boss wave.
    int64_t highest_wave = 0;
    int64_t highest_boss_wave = 0;
    // OfflineSummary: {"sparks", "details", "cores", "kills", "bosses_killed",
    // "waves_completed", "first_waves", "defeated", "stopped_wave",
    // "simulated_seconds", "requested_seconds", "remaining_seconds",
    // "choices_made", "retries", "defeats", "skipped_cycles", "highest_wave",
    // "highest_boss_wave", "mode", "campaign_stage", "campaign_hard",
    // "campaign_complete", "campaign_reward_stars"}, and "error" when the
    // catch-up stopped early. Refreshed by begin and every advance.
    Dict summary;

private:
    // What the absence has earned so far.
    struct Totals {
        int64_t sparks = 0;
        int64_t details = 0;
        int64_t cores = 0;
        int64_t kills = 0;
        int64_t bosses_killed = 0;
        int64_t waves_completed = 0;
        int64_t first_waves = 0;

        void add(const ResourceGains& g);
        // Adds (this - start) x times, as if the span since start ran again.
        void repeat_since(const Totals& start, int64_t times);
    };

    // The replays of one lost wave since its latest retry.
    struct Cycle {
        bool active = false;
        int64_t wave = 0;
        int64_t start_step = 0;
        int64_t start_choices = 0;
        Totals start_totals;
        int64_t start_highest_wave = 0;
        int64_t start_highest_boss_wave = 0;
    };

    // One fixed step with its earnings.
    void _step();
    // Brings a lost battle back to its wave's start, counting the replays that
    // would only repeat; false when the catch-up stops (and is finished).
    bool _restart_failed_wave();
    // Takes the open draft, equips its weapons and switches combos on; sets
    // finished when the choice fails.
    void _choose_automatically();
    void _stop(std::string_view error);
    void _discard_events();
    void _refresh_summary();

    const Clock& _clock;
    BattleSimulation* _battle = nullptr;

    int64_t _steps = 0;
    int64_t _target = 0;
    int64_t _choices = 0;
    bool _choice_due = false;
    Totals _totals;
    int64_t _retries = 0;
    int64_t _defeats = 0;
    int64_t _skipped_cycles = 0;
    Cycle _cycle;

    // Reused for every drain, so the steps allocate nothing for events.
    std::vector<BattleEvent> _discarded;
};

}  // namespace zivolo
