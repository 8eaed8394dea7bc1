// Rhythm energy: taps graded on the beat and the energy pulse.

#include <algorithm>
#include <cmath>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

namespace {

// The length of one beat in seconds; every beat number and time window in the tap grading is
// derived from it.
constexpr double B = Rhythm::BEAT_SECONDS;

// Energy that a release would spend; anything but a positive finite amount is
// nothing to release.
double releasable(double energy) {
    return std::isfinite(energy) && energy > 0.0 ? energy : 0.0;
}

// Damage of a release on an unprotected enemy: grows with the square root of
// the energy. Permanent bonuses and research do not reach the pulse.
double release_damage(double energy, int64_t damage_level) {
    const double level = static_cast<double>(std::max<int64_t>(0, damage_level));
    // Energy 4 at level 0 gives 0.8 * sqrt(16) = 3.2 before the two scales, and energy 16 gives
    // 6.4, so four times the energy only doubles the damage. Each level adds 18 percent of the
    // base; negative levels count as 0.
    return 0.8 * std::sqrt(4.0 * releasable(energy)) * (1.0 + 0.18 * level) *
           BattleSimulation::PLAYER_DAMAGE_SCALE * BattleSimulation::PULSE_DAMAGE_SCALE;
}

// Radius of a release, never beyond the arena's farthest corner.
double release_radius(double energy, int64_t radius_level, double arena_radius) {
    const double level = static_cast<double>(std::max<int64_t>(0, radius_level));
    // Energy 4 at level 2 gives 90 + 100 + 10 = 200 before the cap. With no energy the radius is
    // still at least 90 unless the arena is smaller, so a zero radius can't serve as the sign of
    // an empty pulse.
    return std::min(arena_radius, 90.0 + 25.0 * std::sqrt(4.0 * releasable(energy)) + 5.0 * level);
}

double distance(Vec2f a, Vec2 b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Distance from a point to a rectangle, 0 inside it.
double distance_to_rect(Vec2f p, Rect2 r) {
    const double x = static_cast<double>(p.x);
    const double y = static_cast<double>(p.y);
    // With a non-negative width at most one of the two differences is positive: for a rectangle
    // from 0 to 100 and x = 110 the terms are -110, 0 and 10, so dx is 10.
    const double dx = std::max({r.x - x, 0.0, x - (r.x + r.w)});
    const double dy = std::max({r.y - y, 0.0, y - (r.y + r.h)});
    return std::hypot(dx, dy);
}

}  // namespace

// Grades a tap without changing any state, so the preview and the real tap share one set of rules.
// Returns nullopt for a clock that Rhythm rejects.
std::optional<BattleSimulation::PulseTap> BattleSimulation::_grade_tap(double clock) const {
    if (!Rhythm::is_valid_clock(clock)) return std::nullopt;
    PulseTap tap;
    // The nearest beat; a tap exactly between two beats counts for the later.
    const double k = std::floor(clock / B);
    const double into = clock - k * B;
    // The epsilon lets a tap that rounding puts just short of the midpoint still go to the later
    // beat. If a beat lasted 0.5 s, a tap at 1.3 s would give k = 2 and into = 0.3, so beat 3.
    tap.beat = static_cast<int64_t>(k) + (into + RHYTHM_EPSILON >= B / 2.0 ? 1 : 0);
    const double error = std::fabs(clock - static_cast<double>(tap.beat) * B);
    // Quality falls linearly from 1 on the beat to 0 halfway to the next; an error of 0.2 s with a
    // 0.5 s beat leaves 0.2. The clamp catches errors slightly above half a beat, which the
    // epsilon above allows.
    tap.quality = std::clamp(1.0 - error / (B / 2.0), 0.0, 1.0);
    // The beat must be later than the last one used, which rules out both a second tap on a beat
    // and a tap on an earlier one.
    tap.eligible = !game_over && !campaign_complete && tap.beat > _rhythm_pulse_last_beat;

    if (error <= Rhythm::PERFECT_WINDOW_SECONDS + RHYTHM_EPSILON) {
        tap.grade = PulseGrade::perfect;
    } else if (error <= Rhythm::HIT_WINDOW_SECONDS + RHYTHM_EPSILON) {
        tap.grade = PulseGrade::good;
    }
    // Only perfect taps on consecutive beats build a streak.
    if (tap.grade == PulseGrade::perfect) {
        // With the last perfect tap on beat 7, one on beat 8 extends the streak, while one on beat
        // 9 starts again at 1.
        const bool continues = pulse_streak > 0 && tap.beat == _rhythm_pulse_last_hit_beat + 1;
        tap.streak = continues ? std::min(pulse_streak + 1, COUNTER_LIMIT) : 1;
    }
    tap.multiplier = _pulse_multiplier_for(tap.streak);
    // Ranges from 0.5 to 1 and does not depend on the grade, so an eligible tap outside both
    // windows still earns energy.
    tap.base_gain = 0.5 + 0.5 * tap.quality;
    tap.gain = tap.eligible ? tap.base_gain * tap.multiplier : 0.0;
    return tap;
}

// Shows what a tap at this time would earn. A negative time means the simulation's own clock; an
// unusable time gives an empty Dict. For an ineligible tap the gain is 0 while base_gain and
// multiplier keep their values.
Dict BattleSimulation::pulse_gain_preview(double music_time) const {
    if (!std::isfinite(music_time)) return {};
    const std::optional<PulseTap> tap = _grade_tap(music_time < 0.0 ? rhythm_time() : music_time);
    if (!tap) return {};
    return Dict{
        {"eligible", tap->eligible},     {"beat", tap->beat},
        {"quality", tap->quality},       {"base_gain", tap->base_gain},
        {"multiplier", tap->multiplier}, {"gain", tap->gain},
        {"streak", tap->streak},         {"grade", pulse_grade_name(tap->grade)},
    };
}

bool BattleSimulation::trigger_rhythm_pulse(double music_time) {
    if (!std::isfinite(music_time)) return false;
    const std::optional<PulseTap> tap = _grade_tap(music_time < 0.0 ? rhythm_time() : music_time);
    if (!tap || game_over || campaign_complete) return false;
    // The battle is known to be running here, so an ineligible tap can only be one on a beat
    // already used or passed. It changes no state.
    if (!tap->eligible) {
        // Each beat takes one tap; a second one only shows as a repeat.
        _emit(
            BattleEvent::make(BattleEventType::pulse_tap, center, center, WeaponCatalog::CORE, 0.0)
                .with(EventKey::quality, tap->quality)
                .with(EventKey::repeat, true));
        return false;
    }
    // The beat is used up whatever the grade, so a poor tap can't be improved by tapping again on
    // the same beat.
    _rhythm_pulse_last_beat = tap->beat;
    pulse_streak = tap->streak;
    // -1 means that no streak is running; it is kept in step with pulse_streak here, in
    // _expire_pulse_combo and in resume_on_beat.
    _rhythm_pulse_last_hit_beat = tap->streak > 0 ? tap->beat : -1;
    pulse_quality = tap->quality;
    last_pulse_grade = tap->grade;
    // The cap applies to the stored energy only. The event below reports the tap's full gain as
    // its value and the capped total under EventKey::energy.
    pulse_energy = std::min(ENERGY_LIMIT, pulse_energy + tap->gain);
    _emit(BattleEvent::make(BattleEventType::pulse_gain, center, center, WeaponCatalog::CORE,
                            tap->gain)
              .with(EventKey::energy, pulse_energy)
              .with(EventKey::quality, tap->quality)
              .with(EventKey::streak, tap->streak)
              .with(EventKey::grade, pulse_grade_name(tap->grade))
              .with(EventKey::multiplier, tap->multiplier)
              .with(EventKey::base_gain, tap->base_gain));
    return true;
}

Dict BattleSimulation::pulse_release_preview() const {
    const double radius = pulse_arena_radius();
    return Dict{
        {"energy", pulse_energy},
        {"damage", release_damage(pulse_energy, pulse_damage_level)},
        {"radius", release_radius(pulse_energy, pulse_radius_level, radius)},
    };
}

// Takes the larger horizontal and vertical distance from the centre to the edges. An arena of 800
// by 600 around its centre gives hypot(400, 300) = 500.
double BattleSimulation::pulse_arena_radius() const {
    const double dx =
        std::max(std::fabs(arena.x - center.x), std::fabs(arena.x + arena.w - center.x));
    const double dy =
        std::max(std::fabs(arena.y - center.y), std::fabs(arena.y + arena.h - center.y));
    return std::hypot(dx, dy);
}

// Foretells whether a release now would kill every living enemy that touches the arena. It only
// reads state, and answers false when there is no such enemy.
bool BattleSimulation::pulse_clear_ready() const {
    if (game_over || campaign_complete || releasable(pulse_energy) <= 0.0) return false;
    const double damage = release_damage(pulse_energy, pulse_damage_level);
    const double radius = release_radius(pulse_energy, pulse_radius_level, pulse_arena_radius());
    bool any = false;
    for (int i = 0; i < enemies.size(); ++i) {
        const size_t t = static_cast<size_t>(i);
        const double hp = static_cast<double>(enemies.enemy_hp[t]);
        // The negated comparisons here and below also turn NaN away, which a plain hp <= 0 test
        // would let through.
        if (!(hp > 0.0)) continue;
        const Vec2f at = enemies.enemy_positions[t];
        const double r = static_cast<double>(enemies.enemy_radii[t]);
        // Enemies pushed off the arena count neither way.
        if (!(distance_to_rect(at, arena) <= r)) continue;
        any = true;
        if (!(distance(at, center) <= radius + r)) return false;
        const bool boss = _is_boss(enemies.enemy_kinds[t]);
        // Uses the same division by PLAYER_DAMAGE_SCALE as release_energy_pulse, and the two must
        // stay alike for the forecast to hold.
        const double amount = damage / PLAYER_DAMAGE_SCALE * (boss ? PULSE_BOSS_DAMAGE_SCALE : 1.0);
        // Damage equal to the remaining health counts as a kill; a single survivor decides the
        // answer.
        if (_damage_after_protection(i, amount, 0, boss) < hp) return false;
    }
    return any;
}

bool BattleSimulation::release_energy_pulse() {
    if (game_over || campaign_complete || releasable(pulse_energy) <= 0.0) return false;
    const double energy = pulse_energy;
    const double damage = release_damage(energy, pulse_damage_level);
    const double radius = release_radius(energy, pulse_radius_level, pulse_arena_radius());
    // Has to be asked before the energy is set to 0 and the enemies are hit, because
    // pulse_clear_ready reads both; after the reset below it would always be false.
    const bool clear_ready = pulse_clear_ready();

    pulse_energy = 0.0;
    pulse_last_damage = damage;
    pulse_last_radius = radius;
    // Queued before the damage loop, so the pulse stands ahead of any events its hits add.
    _emit(BattleEvent::make(BattleEventType::pulse, center, center, WeaponCatalog::CORE, radius)
              .with(EventKey::radius, radius)
              .with(EventKey::energy, energy)
              .with(EventKey::damage, damage)
              .with(EventKey::quality, pulse_quality)
              .with(EventKey::streak, pulse_streak)
              .with(EventKey::grade, pulse_grade_name(last_pulse_grade))
              .with(EventKey::rhythm, true)
              .with(EventKey::clear_ready, clear_ready));

    // The hit scales back up by the damage scale it pays, so an unprotected
    // enemy loses exactly the released damage.
    const double amount = damage / PLAYER_DAMAGE_SCALE;
    // Counts down and checks the size again, so the index stays valid if a hit shrinks the list.
    // If 5 enemies become 3 while i is 4, index 3 is skipped and index 2 comes next.
    for (int i = enemies.size() - 1; i >= 0; --i) {
        if (i >= enemies.size()) continue;
        const size_t t = static_cast<size_t>(i);
        const double reach = radius + static_cast<double>(enemies.enemy_radii[t]);
        if (distance(enemies.enemy_positions[t], center) <= reach) {
            _damage_enemy(i, amount, WeaponCatalog::PULSE);
        }
    }
    _resolve_rewards_and_wave();
    return true;
}

// Ends a perfect-tap streak once the next beat's perfect window has passed
// without a perfect tap.
void BattleSimulation::_expire_pulse_combo(double clock) {
    if (pulse_streak <= 0 || !std::isfinite(clock)) return;
    // After a perfect tap on beat 7 the streak lasts until beat 8 plus the perfect window. The
    // epsilon matches the one in _grade_tap, so a tap that still grades as perfect finds its
    // streak alive.
    const double window_end = static_cast<double>(_rhythm_pulse_last_hit_beat + 1) * B +
                              Rhythm::PERFECT_WINDOW_SECONDS + RHYTHM_EPSILON;
    if (clock > window_end) {
        pulse_streak = 0;
        _rhythm_pulse_last_hit_beat = -1;
    }
}

double BattleSimulation::_pulse_multiplier_for(int64_t streak) {
    // Streaks of 0 and 1 give exactly 1. A streak of 5 adds PULSE_COMBO_GAIN * sqrt(4), twice what
    // a streak of 2 adds.
    return 1.0 +
           PULSE_COMBO_GAIN * std::sqrt(static_cast<double>(std::max<int64_t>(0, streak - 1)));
}

}  // namespace zivolo
