/*
 * Plays a battle forward in time slices and adds up what it earns. begin resets the counters and
 * sets a target in steps; advance then runs passes until the target or the deadline, and one pass
 * either restarts a lost wave, takes a due choice or plays one step. Progress is measured by
 * _steps alone, so restarts and choices take real time but no simulated time. A restart stores a
 * snapshot in _cycle, and the next loss of the same wave uses it to count whole replays at once.
 */
#include "core/profile/offline_progress.hpp"

#include <algorithm>
#include <cmath>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/battle_types.hpp"
#include "core/profile/saturating.hpp"

namespace zivolo {

// ---- Totals ------------------------------------------------------------------

void OfflineProgress::Totals::add(const ResourceGains& g) {
    sparks = Saturating::add(sparks, g.sparks);
    details = Saturating::add(details, g.details);
    cores = Saturating::add(cores, g.cores);
    kills = Saturating::add(kills, g.kills);
    bosses_killed = Saturating::add(bosses_killed, g.bosses_killed);
    waves_completed = Saturating::add(waves_completed, g.waves_completed);
    first_waves = Saturating::add(first_waves, g.first_waves);
}

void OfflineProgress::Totals::repeat_since(const Totals& start, int64_t times) {
    const auto repeat = [times](int64_t& total, int64_t at_start) {
        // The span is taken before the total grows. With 200 at the start, 500 now and 3 times,
        // the span is 300 and the total becomes 1400.
        const int64_t span = Saturating::sub(total, at_start);
        total = Saturating::add(total, Saturating::mul(span, times));
    };
    repeat(sparks, start.sparks);
    repeat(details, start.details);
    repeat(cores, start.cores);
    repeat(kills, start.kills);
    repeat(bosses_killed, start.bosses_killed);
    repeat(waves_completed, start.waves_completed);
    repeat(first_waves, start.first_waves);
}

// ---- Life cycle --------------------------------------------------------------

OfflineProgress::OfflineProgress(const Clock& clock) : _clock(clock) {}

bool OfflineProgress::begin(BattleSimulation* battle, double seconds, int64_t best_wave,
                            int64_t best_boss, bool endless_started) {
    if (!endless_started || !finished || battle == nullptr) return false;
    // NaN needs the isfinite test, since both range comparisons are false for it and would let it
    // through to the integer conversion.
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > MAX_SECONDS) return false;
    if (battle->is_campaign()) return false;

    _battle = battle;
    requested_seconds = seconds;
    simulated_seconds = 0.0;
    highest_wave = std::max<int64_t>(0, best_wave);
    highest_boss_wave = std::max<int64_t>(0, best_boss);
    _steps = 0;
    // Multiplied rather than divided by the step: one rounding, so the longest
    // absence still comes out at exactly 3e15 steps.
    _target = static_cast<int64_t>(
        std::floor((seconds + STEP_EPSILON) * static_cast<double>(STEPS_PER_SECOND)));
    _choices = 0;
    _totals = Totals{};
    _retries = 0;
    _defeats = 0;
    _skipped_cycles = 0;
    _cycle = Cycle{};
    summary.clear();
    finished = _target == 0;
    // Set even when no draft is open, so that the first pass also switches on the available combos
    // before any step is played.
    _choice_due = !battle->game_over;

    // Nobody holds the ring while the game is away.
    _battle->release_manual_aim(_battle->rhythm_time());
    _discard_events();
    _refresh_summary();
    return true;
}

bool OfflineProgress::advance(int64_t budget_usec) {
    if (finished || _battle == nullptr) return true;
    const int64_t budget = std::max<int64_t>(1, budget_usec);
    const uint64_t start = _clock.ticks_usec();
    // Near the top of the clock's range the unsigned sum wraps and comes out below start; the
    // deadline then becomes UINT64_MAX instead of a moment already past.
    const uint64_t deadline = start + static_cast<uint64_t>(budget) < start
                                  ? UINT64_MAX
                                  : start + static_cast<uint64_t>(budget);
    do {
        // Tested before game_over, so a battle lost on its very last step is reported as defeated
        // and not restarted.
        if (_steps >= _target) {
            finished = true;
            break;
        }
        if (_battle->game_over) {
            if (!_restart_failed_wave()) break;
        } else if (_choice_due) {
            _choose_automatically();
            if (finished) break;
        } else {
            _step();
        }
    } while (_clock.ticks_usec() < deadline);
    _refresh_summary();
    return finished;
}

// ---- One pass ----------------------------------------------------------------

void OfflineProgress::_step() {
    BattleSimulation& b = *_battle;
    // Earnings are the difference between the counters before and after the step, so this copy
    // must be taken before step changes the battle.
    const RewardCounters before = ResourceRewards::counters(b);
    b.step(STEP_SECONDS);
    ++_steps;
    const ResourceGains gains =
        ResourceRewards::between(before, ResourceRewards::counters(b), highest_wave,
                                 highest_boss_wave, b.mode, b.campaign_hard);
    _totals.add(gains);
    // The raised records go back in as the input of the next step's rewards, so one record is not
    // counted as new twice.
    highest_wave = gains.highest_wave;
    highest_boss_wave = gains.highest_boss_wave;
    // Counted once per loss: the next pass sees game_over and restarts the wave or ends the
    // catch-up, without another step in between.
    if (b.game_over) ++_defeats;
    // A wave won ends the replays of the one before.
    if (_cycle.active && b.wave != _cycle.wave) _cycle.active = false;
    _discard_events();
    _choice_due = !b.pending_choices.empty();
}

bool OfflineProgress::_restart_failed_wave() {
    BattleSimulation& b = *_battle;
    // A replay may stand for later ones only if it began at a retry of this wave and left both
    // records alone, since the records feed the reward calculation. Requiring _steps to be past
    // start_step also keeps the divisor below at 1 or more.
    const bool same_course = _cycle.active && _steps > _cycle.start_step &&
                             highest_wave == _cycle.start_highest_wave &&
                             highest_boss_wave == _cycle.start_highest_boss_wave;
    if (same_course) {
        const int64_t length = _steps - _cycle.start_step;
        // Only whole replays are counted. With the target at 10000, 4000 steps done and the retry
        // at 3100, a replay is 900 steps long and 6000 / 900 gives 6; _steps becomes 9400 and the
        // last 600 steps are really played.
        const int64_t cycles = (_target - _steps) / length;
        if (cycles > 0) {
            // Totals and choices are extended from the snapshot of the latest retry, so this has
            // to happen before the snapshot is overwritten below.
            _totals.repeat_since(_cycle.start_totals, cycles);
            _choices = Saturating::add(
                _choices, Saturating::mul(Saturating::sub(_choices, _cycle.start_choices), cycles));
            _steps += length * cycles;
            _retries = Saturating::add(_retries, cycles);
            _defeats = Saturating::add(_defeats, cycles);
            _skipped_cycles = Saturating::add(_skipped_cycles, cycles);
        }
        // The last counted replay was lost too: the battle stays over.
        if (_steps >= _target) {
            finished = true;
            return false;
        }
    }

    if (!b.retry_wave()) {
        _stop(ERROR_MISSING_CHECKPOINT);
        return false;
    }
    b.release_manual_aim(b.rhythm_time());
    _discard_events();
    ++_retries;
    // The snapshot is taken after the retry and before its choices, so one span covers a full
    // replay: choices, steps and earnings up to the next loss.
    _cycle.active = true;
    _cycle.wave = b.wave;
    _cycle.start_step = _steps;
    _cycle.start_choices = _choices;
    _cycle.start_totals = _totals;
    _cycle.start_highest_wave = highest_wave;
    _cycle.start_highest_boss_wave = highest_boss_wave;
    _choice_due = true;
    return true;
}

void OfflineProgress::_choose_automatically() {
    BattleSimulation& b = *_battle;
    if (!b.pending_choices.empty()) {
        const std::vector<std::string> ids = b.choose_best_upgrade_batch();
        if (ids.empty() || !b.choose_upgrade_batch(ids)) {
            _stop(ERROR_CHOICE_FAILED);
            return;
        }
        _choices = Saturating::add(_choices, static_cast<int64_t>(ids.size()));
        for (const std::string& id : ids) {
            // Kinds below 0 are the core, combo and pulse cards, which have no weapon to put in a
            // slot. A weapon already on the ring keeps its place.
            const int module = static_cast<int>(b.get_upgrade_info(id).get("module").as_int(-1));
            if (module >= 0 && !b.is_equipped(module)) {
                b.equip_module(module, b.suggested_replacement_slot(id));
            }
        }
    }
    // Read after the equipping above, so a combo's availability is asked of the ring with its new
    // weapons.
    for (const Dict& row : b.combo_catalog()) {
        if (row.get("available").as_bool()) b.activate_combo(row.get("id").as_text());
    }
    _discard_events();
    // If another draft is open, the next pass takes it before any step is played.
    _choice_due = !b.pending_choices.empty();
}

// ---- Bookkeeping -------------------------------------------------------------

void OfflineProgress::_stop(std::string_view error) {
    // Later refreshes leave this key alone; only begin clears it. What was earned before the error
    // is still written, because advance refreshes the summary after its loop.
    summary.set("error", error);
    finished = true;
}

void OfflineProgress::_discard_events() {
    _battle->drain_events(_discarded);
    _discarded.clear();
}

void OfflineProgress::_refresh_summary() {
    if (_battle == nullptr) return;
    const BattleSimulation& b = *_battle;
    // Multiplied from the step count instead of summed step by step, so rounding errors do not
    // pile up over a long absence.
    simulated_seconds = static_cast<double>(_steps) * STEP_SECONDS;
    summary.set("sparks", _totals.sparks);
    summary.set("details", _totals.details);
    summary.set("cores", _totals.cores);
    summary.set("kills", _totals.kills);
    summary.set("bosses_killed", _totals.bosses_killed);
    summary.set("waves_completed", _totals.waves_completed);
    summary.set("first_waves", _totals.first_waves);
    summary.set("defeated", b.game_over);
    summary.set("stopped_wave", b.wave);
    summary.set("simulated_seconds", simulated_seconds);
    summary.set("requested_seconds", requested_seconds);
    // STEP_EPSILON can round the target up past the request: 0.9999995 s gives 30 steps, or 1 s,
    // and the difference would be slightly negative without the max.
    summary.set("remaining_seconds", std::max(0.0, requested_seconds - simulated_seconds));
    summary.set("choices_made", _choices);
    summary.set("retries", _retries);
    summary.set("defeats", _defeats);
    summary.set("skipped_cycles", _skipped_cycles);
    summary.set("highest_wave", highest_wave);
    summary.set("highest_boss_wave", highest_boss_wave);
    summary.set("mode", battle_mode_name(b.mode));
    summary.set("campaign_stage", b.campaign_stage);
    summary.set("campaign_hard", b.campaign_hard);
    summary.set("campaign_complete", b.campaign_complete);
    summary.set("campaign_reward_stars", b.campaign_reward_stars);
}

}  // namespace zivolo
