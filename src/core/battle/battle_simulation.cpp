/*
 * Advances a battle in small time steps and hands out what happened as queued events. Each step
 * moves the clocks, turns the ring, spawns and moves enemies, then fires weapons and settles
 * rewards, in an order where later stages work on what earlier ones left. Spawning follows the
 * elapsed time, while weapons follow the rhythm clock, which can be shifted after a pause. Marks
 * for the last beat and quarter-beat handled keep the same one from acting twice. The event queue
 * is bounded, so callers have to drain it regularly or lose events.
 */
#include "core/battle/battle_simulation.hpp"

#include <algorithm>
#include <cmath>

#include "core/catalog/research_catalog.hpp"

namespace zivolo {

namespace {

// Slack reserved in the growable lists so a running battle never grows them.
constexpr size_t WAVE_QUEUE_RESERVE = 1024;  // the largest stage plans 840 entries
constexpr size_t DRAFT_QUEUE_RESERVE = 32;
constexpr size_t CHOICE_RESERVE = 6;

}  // namespace

// Sets only the starting research levels and begins no wave. reset assigns from this constructor;
// using the default one there would call reset again without end.
BattleSimulation::BattleSimulation(FreshState) {
    const Int32Array open = ResearchCatalog::default_unlocked();
    for (size_t i = 0; i < research_levels.size() && i < open.size(); ++i) {
        research_levels[i] = open[i];
    }
}

BattleSimulation::BattleSimulation() : BattleSimulation(FreshState{}) {
    reset(42);
}

void BattleSimulation::_reserve_lists() {
    _wave_queue.reserve(WAVE_QUEUE_RESERVE);
    _wave_chain_ids.reserve(WAVE_QUEUE_RESERVE);
    _wave_chain_orders.reserve(WAVE_QUEUE_RESERVE);
    _wave_spawn_times.reserve(WAVE_QUEUE_RESERVE);
    _draft_queue.reserve(DRAFT_QUEUE_RESERVE);
    pending_choices.reserve(CHOICE_RESERVE);
    combos.reserve(COMBO_COUNT);
    unlocked_combos.reserve(COMBO_COUNT);
}

void BattleSimulation::reset(int64_t seed_value) {
    // The assignment below overwrites every member, so the arena has to be saved first and the
    // list capacity reserved again afterwards.
    const Rect2 kept = arena;
    *this = BattleSimulation(FreshState{});
    arena = kept;
    center = {arena.x + arena.w / 2.0, arena.y + arena.h / 2.0};
    // Seeded before the first wave begins, so that whatever the wave draws follows from this seed.
    _rng.set_seed(seed_value);
    _reserve_lists();
    _begin_wave();
}

double BattleSimulation::beat_phase() const {
    return Rhythm::beat_phase(rhythm_time());
}

void BattleSimulation::resume_on_beat(double phase_seconds) {
    const double p = phase_seconds;
    if (!std::isfinite(p) || p < 0.0 || p > MAX_CLOCK_SECONDS) return;

    // Only the offset changes. Elapsed time stays put, so the wave schedule does not jump with the
    // music.
    rhythm_offset = p - elapsed;
    const int64_t b = Rhythm::beat_index(p);
    const bool on_boundary =
        std::fabs(p - static_cast<double>(b) * BEAT_INTERVAL) <= RHYTHM_EPSILON;
    // On a beat its actions are still due; inside a beat they wait for the next.
    _last_attack_beat = on_boundary ? b - 1 : b;
    const int64_t q = Rhythm::quarter_index(p);
    _last_core_subdivision = on_boundary ? q - 1 : q;
    // A pending ring restart is tied to a beat of the old clock, so it is moved to the current
    // beat or the next one.
    if (_rotation_resume_beat >= 0) _rotation_resume_beat = on_boundary ? b : b + 1;

    // A pause that ends on an earlier clock must not leave taps counted ahead.
    if (b < _rhythm_pulse_last_beat) _rhythm_pulse_last_beat = b;
    // A streak whose last hit now lies in the future could not be continued properly, so it ends.
    // The call at the end covers the opposite case, a clock that jumped past the window.
    if (pulse_streak > 0 && b < _rhythm_pulse_last_hit_beat) {
        pulse_streak = 0;
        _rhythm_pulse_last_hit_beat = -1;
    }
    _expire_pulse_combo(p);
}

void BattleSimulation::step(double delta) {
    if (game_over || campaign_complete) return;
    if (!std::isfinite(delta) || delta <= 0.0) return;
    // The part of a long delta above the limit is dropped, not caught up in later steps.
    const double dt = std::min(delta, MAX_STEP_SECONDS);
    const double before = rhythm_time();
    // Checked before any state changes, so a step that would pass the clock limit does nothing at
    // all.
    if (elapsed + dt > MAX_CLOCK_SECONDS || before + dt > MAX_CLOCK_SECONDS) return;

    elapsed += dt;
    _enemy_grid_live = false;
    const double clock = rhythm_time();
    // The change in _rhythm_time over the step; the ring and the enemies both move by it, which
    // keeps them on the same rhythm.
    const double motion = _rhythm_time(clock) - _rhythm_time(before);

    _aim_time = std::max(0.0, _aim_time - dt);
    _rotate_ring(before, clock, motion);
    _expire_pulse_combo(clock);
    _count_down_combo_timers(dt);
    _spawn_due_entries();
    _record_chain_history(elapsed - dt);
    _move_enemies(dt, motion);
    _flush_reflections();
    // Enemy movement or reflections can end the battle; nothing fires and no rewards are settled
    // after that.
    if (game_over) return;

    if (_combo_barrier_pending) {
        // Cleared before firing, so a barrier requested by this shot is kept for the next step.
        _combo_barrier_pending = false;
        _fire_static_barrier();
    }
    _update_projectiles(dt);
    _update_focus(dt);
    _fire_core_volleys(before, clock);
    _run_beat_actions(clock);
    _resolve_rewards_and_wave();
    _enemy_grid_live = false;
}

void BattleSimulation::_rotate_ring(double before, double clock, double motion) {
    if (_aim_time > 0.0) return;
    double turn = motion;
    if (_rotation_resume_beat >= 0) {
        // After a released aim the ring waits for its beat, then turns only by
        // the motion after that beat.
        const double boundary = static_cast<double>(_rotation_resume_beat) * BEAT_INTERVAL;
        if (clock + RHYTHM_EPSILON < boundary) return;
        // If the beat falls at 3.00 and the step runs from 2.99 to 3.01, only the motion from 3.00
        // to 3.01 turns the ring.
        turn = std::max(0.0, _rhythm_time(clock) - _rhythm_time(std::max(before, boundary)));
        _rotation_resume_beat = -1;
    }
    constexpr double TAU = 2.0 * std::numbers::pi;
    double a = std::fmod(ring_angle + RING_TURN_SPEED * turn, TAU);
    if (a < 0.0) a += TAU;
    ring_angle = a < TAU ? a : 0.0;
}

void BattleSimulation::_count_down_combo_timers(double dt) {
    for (float& t : _combo_timers) t = std::max(0.0f, static_cast<float>(t - dt));
    _combo_mark_time = std::max(0.0, _combo_mark_time - dt);
}

void BattleSimulation::_spawn_due_entries() {
    const int64_t planned = static_cast<int64_t>(_wave_queue.size());
    // Several entries can fall due in one step. They spawn in queue order, and the first that is
    // not yet due stops the loop.
    while (_wave_spawn_index < planned &&
           elapsed + RHYTHM_EPSILON >= wave_started_at + _scheduled_spawn_time(_wave_spawn_index)) {
        if (enemies.size() >= MAX_ENEMIES) break;  // the entry waits for room
        _spawn_wave_entry(_wave_spawn_index);
        ++_wave_spawn_index;
    }
}

void BattleSimulation::_fire_core_volleys(double before, double clock) {
    // Quarter-beats before the one the step began in are never fired late.
    const int64_t s = Rhythm::quarter_index(clock);
    // If quarter 10 was fired last, the step began in 12 and it is now 14, then 12, 13 and 14 fire
    // and 11 is lost. Each shot gets its exact quarter time, not the step's clock.
    const int64_t first = std::max(_last_core_subdivision + 1, Rhythm::quarter_index(before));
    for (int64_t q = first; q <= s; ++q) {
        _fire_core(static_cast<double>(q) * CORE_CHARGE_INTERVAL);
    }
    _last_core_subdivision = s;
}

void BattleSimulation::_run_beat_actions(double clock) {
    const int64_t b = Rhythm::beat_index(clock);
    // Actions run once per beat, in the first step that sees it. If a step crosses several beats,
    // only the latest one acts.
    if (b == _last_attack_beat) return;
    _last_attack_beat = b;
    if (is_equipped(WeaponCatalog::SHIELD)) {
        shield_charge = std::min(shield_capacity(), shield_charge + shield_recovery());
    }
    _tick_focus_beams();
    // Weapon order, not slot order: on a shared beat the lower index fires first.
    for (int m = 0; m < MODULE_COUNT; ++m) {
        if (!is_equipped(m)) continue;
        const int stride = m == WeaponCatalog::HEALING ? healing_beat_stride()
                                                       : BEAT_STRIDES[static_cast<size_t>(m)];
        // A stride of 4 fires on beats 8, 12 and 16. The test for a positive stride also prevents
        // a modulo by zero.
        if (stride > 0 && b % stride == 0) _fire_module(m);
    }
}

// Picks the events that may push out the oldest one when the queue is full: wave changes, the
// campaign victory and pulse hits on a boss. Others are dropped, and _emit then returns false.
bool BattleSimulation::_evicts_when_full(const BattleEvent& event) {
    switch (event.type) {
        case BattleEventType::wave:
        case BattleEventType::wave_complete:
        case BattleEventType::campaign_victory:
            return true;
        case BattleEventType::hit:
            return event.module == WeaponCatalog::PULSE && event.has(EventKey::boss) && event.boss;
        default:
            return false;
    }
}

bool BattleSimulation::_emit(const BattleEvent& event) {
    if (_events.size() >= static_cast<size_t>(MAX_EVENTS)) {
        if (!_evicts_when_full(event)) return false;
        _events.pop_front();
    }
    return _events.push_back(event);
}

BattleEvent* BattleSimulation::_emit_new(BattleEventType type, Vec2 from, Vec2 to, int module,
                                         double value, bool evicts) {
    static const BattleEvent blank{};
    return _emit_new(blank, type, from, to, module, value, evicts);
}

BattleEvent* BattleSimulation::_emit_new(const BattleEvent& shape, BattleEventType type, Vec2 from,
                                         Vec2 to, int module, double value, bool evicts) {
    // The eviction choice comes from the caller here; _evicts_when_full is not asked.
    return _events.emplace_event(shape, type, from, to, module, value, evicts);
}

bool BattleSimulation::_emit(BattleEventType type, Vec2 from, Vec2 to, int module, double value) {
    return _emit(BattleEvent::make(type, from, to, module, value));
}

std::vector<BattleEvent> BattleSimulation::drain_events() {
    std::vector<BattleEvent> out(_events.begin(), _events.end());
    _events.clear();
    return out;
}

void BattleSimulation::drain_events(std::vector<BattleEvent>& out) {
    // Replaces the caller's old contents and can reuse the vector's capacity, unlike the form that
    // returns a new vector.
    out.assign(_events.begin(), _events.end());
    _events.clear();
}

void BattleSimulation::_clear_enemies() {
    enemies.clear();
    _chain_tail_ids.clear();
}

Int32Array BattleSimulation::_zeros(size_t count) {
    return Int32Array(count, 0);
}

int64_t BattleSimulation::pending_upgrade_count() const {
    // An open draft counts once, however many choices it offers: 2 queued drafts and 3 open
    // choices make 3.
    return _queued_drafts + (pending_choices.empty() ? 0 : 1);
}

int BattleSimulation::field_level() const {
    return is_equipped(WeaponCatalog::FIELD) ? module_levels[WeaponCatalog::FIELD] : 0;
}

bool BattleSimulation::_research_has_draft_capacity(std::span<const int32_t> levels,
                                                    bool campaign) {
    if (levels.size() != static_cast<size_t>(RESEARCH_COUNT)) return false;
    int open = 0;
    // Index 0 is left out of the count, so an open entry there does not help to reach the minimum
    // of 4 for a campaign or 1 otherwise.
    for (size_t i = 1; i < levels.size(); ++i) {
        if (levels[i] > 0) ++open;
    }
    return open >= (campaign ? 4 : 1);
}

}  // namespace zivolo
