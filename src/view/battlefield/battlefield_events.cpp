// Event intake, the pools of traces and sparks, and the per-frame update.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/battle/battle_simulation.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/battlefield/ribbon_tracker.hpp"

namespace zivolo {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
const Color PULSE_SOURCE_COLOR = Color::from_hex(0xb0eee2);
const Color UNKNOWN_SOURCE_COLOR = Color::from_hex(0xff8777);
const Color CLEAR_READY_RED = Color::from_hex(0xff454c);
const Color SPARK_WHITE = Color::from_hex(0xfff1d8);
const Color PULSE_TAP_COLOR = Color::from_hex(0x7fc9d3);
const Color HOSTILE_COLOR = Color::from_hex(0xff9b92);
const Color CORE_HIT_SPARK_COLOR = Color::from_hex(0xff9a8c);
const Color PRISM_COLOR = Color::from_hex(0xeea2d6);
const Color BOSS_ENTRY_COLOR = Color::from_hex(0xed6475);
const Color WARNING_COLOR = Color::from_hex(0xff9b8e);
constexpr float SHIELD_RING_RADIUS = 69.0f;
constexpr float CORE_HIT_SHAKE = 2.6f;

Vec2f narrow(Vec2 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// Angle in radians by atan2. Coincident points give 0 (or pi with signed zeros) and not an error,
// so events that pass the same point twice still get a usable angle.
float direction(Vec2f from, Vec2f to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

// Spares the square root, so callers compare it with a squared limit.
float squared_distance(Vec2f a, Vec2f b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// Falls at `rate` per second, never below 0.
float fall(float value, float rate, float delta) {
    return std::max(0.0f, value - rate * delta);
}

float toward(float value, float target, float step) {
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

// Swaps NaN and infinity for the fallback, so they cannot spread into trace sizes, spark speeds or
// clamps.
float finite_or(double v, float fallback) {
    return std::isfinite(v) ? static_cast<float>(v) : fallback;
}

// Chain is left out because its link index decides whether it counts as firing; _recoil_and_aim
// adds that case itself.
bool is_firing_type(BattleEventType type) {
    switch (type) {
        case BattleEventType::shot:
        case BattleEventType::ricochet:
        case BattleEventType::homing:
        case BattleEventType::mine:
        case BattleEventType::laser:
        case BattleEventType::focus:
        case BattleEventType::sonic:
        case BattleEventType::heal:
            return true;
        default:
            return false;
    }
}

// The attackers whose shot at the core shows as a hostile line.
bool fires_hostile_line(int kind) {
    switch (kind) {
        case 3:
        case 4:
        case 8:
        case 11:
        case 12:
        case 13:
        case 14:
        case 17:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- Event intake ---------------------------------------------------------------

void Battlefield::consume_events(std::span<const BattleEvent> events) {
    // Several handlers read sim->center without a check of their own, so events are dropped as a
    // whole when no simulation is attached.
    if (!sim) return;
    for (const BattleEvent& event : events) _consume_event(event);
    _changed();
}

// Picks a colour by precedence: the pulse colour for module 12 impacts, the core colour when
// neither color nor module is set, then the event's color index, then its module index. An event
// with color 3 and module 5 takes entry 3 of MODULE_COLORS.
Color Battlefield::_event_color(const BattleEvent& e) const {
    const int c = e.color;
    const int m = e.module;
    if (m == 12 && (e.type == BattleEventType::hit || e.type == BattleEventType::burst ||
                    e.type == BattleEventType::explosion)) {
        return PULSE_SOURCE_COLOR;
    }
    // Both fields must be -1. An event with color -1 and a valid module falls through to the
    // module's own colour.
    if (c == -1 && m == -1) return CORE_SHOT_COLOR;
    if (c >= 0 && c < MODULE_COUNT) return MODULE_COLORS[static_cast<size_t>(c)];
    if (m >= 0 && m < MODULE_COUNT) return MODULE_COLORS[static_cast<size_t>(m)];
    return UNKNOWN_SOURCE_COLOR;
}

void Battlefield::_recoil_and_aim(const BattleEvent& e) {
    // Only the first link of a chain (link index 0) is the weapon firing.
    bool fires =
        is_firing_type(e.type) || (e.type == BattleEventType::chain && std::trunc(e.value) == 0.0);
    // A bounced or fanned laser segment is not a new shot of the module.
    if (e.type == BattleEventType::laser && (e.reflected || e.fan)) fires = false;
    // The index is used on the per-module arrays below, so events outside 0 to MODULE_COUNT - 1,
    // such as those with module -1, must stop here.
    if (!fires || e.module < 0 || e.module >= MODULE_COUNT) return;
    const auto m = static_cast<size_t>(e.module);
    _module_recoil[m] = 1.0f;
    const Vec2f from = narrow(e.from), to = narrow(e.to);
    // The limit is 2 units, squared. Over a shorter distance the direction means little, so the
    // barrel keeps its old angle while the recoil still plays.
    if (squared_distance(from, to) > 4.0f) {
        _module_aim[m] = direction(from, to);
        // Setting the shown angle along with the aim makes the barrel face the shot at once;
        // setting only the aim would let update_visuals ease it round after the shot.
        _module_angles[m] = _module_aim[m];
    }
}

void Battlefield::_consume_event(const BattleEvent& e) {
    _recoil_and_aim(e);
    const Vec2f from = narrow(e.from), to = narrow(e.to);
    const Color color = _event_color(e);
    // A non-finite value becomes 0 here, before any case uses it for a size or a duration.
    const float value = finite_or(e.value, 0.0f);
    using T = BattleEventType;
    switch (e.type) {
        case T::core_shot:
            // Taking the maximum keeps a brighter flash that is still fading from being cut down
            // to 0.42.
            _core_attack_flash = std::max(_core_attack_flash, 0.42f);
            _core_attack_angle = direction(from, to);
            _add_trace(TraceKind::core_muzzle, from, from, CORE_SHOT_COLOR, 0.1f);
            _add_sparks(from, CORE_SHOT_COLOR, 1, 25.0f);
            break;
        case T::field:
            _field_flash = 1.0f;
            break;
        case T::shot:
        case T::ricochet:
        case T::homing:
        case T::mine:
            _add_trace(TraceKind::muzzle, from, to, color, 0.17f);
            _add_sparks(from, color, e.type == T::mine ? 1 : 3, 42.0f);
            break;
        case T::laser: {
            const float rank = e.value > 0.0 ? value : 1.0f;
            // An explicit half width wins. Otherwise the width grows with rank between 1 and 4:
            // rank 2 gives 5 + 6 = 11, so the collision width below is 22, and ranks above 4 stay
            // at 17.
            const float half_width = e.has(EventKey::half_width)
                                         ? finite_or(e.half_width, 0.0f)
                                         : 5.0f + 3.0f * std::clamp(rank, 1.0f, 4.0f);
            CombatTrace& beam = _add_trace(TraceKind::laser, from, to, color, 0.22f, rank);
            // Written through the returned reference before the next _add_trace call, since that
            // call may remove entries from the pool.
            beam.collision_width = 2.0f * half_width;
            // A reflected segment starts at a bounce point and not at the weapon, so it gets a
            // bounce mark in place of a muzzle flash.
            if (e.reflected) {
                _add_trace(TraceKind::bounce, from, from, color, 0.2f);
            } else {
                _add_trace(TraceKind::muzzle, from, to, color, 0.17f);
            }
            break;
        }
        case T::focus:
            _add_trace(TraceKind::muzzle, from, to, color, 0.22f);
            break;
        case T::chain:
            _add_trace(TraceKind::chain, from, to, color, 0.23f);
            _add_sparks(to, color, 4, 46.0f);
            break;
        case T::combo: {
            const float radius = e.has(EventKey::radius) ? finite_or(e.radius, 24.0f) : 24.0f;
            _add_trace(TraceKind::combo, to, to, color, 0.38f, std::clamp(radius, 14.0f, 42.0f));
            _add_sparks(to, color, 4, 55.0f);
            break;
        }
        case T::burst:
            _add_trace(TraceKind::death, to, to, color, 0.36f, std::clamp(value, 14.0f, 54.0f));
            _add_sparks(to, color, 9, 95.0f, true);
            break;
        case T::blade:
            _blade_flash = 1.0f;
            break;
        case T::shield_hit: {
            _shield_flash = 1.0f;
            // The hit is projected from the centre onto the shield ring, so the mark sits 69 units
            // out however near or far the event's start point was.
            const Vec2f c = narrow(sim->center);
            Vec2f d{from.x - c.x, from.y - c.y};
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            // A hit right at the centre has no direction; it is shown to the right, which avoids a
            // division by zero.
            d = len > 0.0001f ? Vec2f{d.x / len, d.y / len} : Vec2f{1.0f, 0.0f};
            const Vec2f at{c.x + SHIELD_RING_RADIUS * d.x, c.y + SHIELD_RING_RADIUS * d.y};
            const Color shield = MODULE_COLORS[5];
            _add_trace(TraceKind::shield_hit, at, at, shield, 0.3f, 14.0f);
            _add_sparks(at, shield, 5, 65.0f);
            break;
        }
        case T::reflect:
            _shield_flash = 1.0f;
            _add_trace(TraceKind::reflect, from, to, MODULE_COLORS[5], 0.2f);
            _add_sparks(from, MODULE_COLORS[5], 3, 45.0f);
            break;
        case T::heal:
            _add_trace(TraceKind::heal, from, to, MODULE_COLORS[9], 0.7f);
            break;
        case T::sonic: {
            const float duration = e.has(EventKey::duration) ? finite_or(e.duration, 0.3f) : 0.3f;
            CombatTrace& cone = _add_trace(TraceKind::sonic, from, to, MODULE_COLORS[10], duration,
                                           e.value > 0.0 ? value : 150.0f);
            // Replaces the random angle that _add_trace gives every trace; the cone has to point
            // the way the event says.
            cone.angle = e.has(EventKey::angle) ? finite_or(e.angle, 0.0f) : direction(from, to);
            cone.half_angle = e.has(EventKey::half_angle) ? finite_or(e.half_angle, 0.7f) : 0.7f;
            break;
        }
        case T::explosion: {
            // The radius is taken from its own field first, then from a positive value, then falls
            // back to 40.
            const float radius = e.has(EventKey::radius) ? finite_or(e.radius, 40.0f)
                                 : e.value > 0.0         ? value
                                                         : 40.0f;
            _add_trace(TraceKind::explosion, to, to, color, 0.46f, radius);
            _add_sparks(to, color, 15, 125.0f, true);
            break;
        }
        case T::pulse_tap:
            _add_trace(TraceKind::pulse_tap, from, from, PULSE_TAP_COLOR, 0.16f, 27.0f);
            break;
        case T::pulse_gain:
            _consume_pulse_gain(e);
            break;
        case T::pulse:
            _consume_pulse(e);
            break;
        case T::hit: {
            // The id is checked against the int32 range before the cast, so a wide id cannot wrap
            // onto another enemy. A repeated hit restarts that enemy's flash and does not add a
            // second entry.
            if (e.has(EventKey::enemy_id) && e.enemy_id >= 0 && e.enemy_id <= INT32_MAX) {
                _enemy_flash[static_cast<int32_t>(e.enemy_id)] = HIT_FLASH_SECONDS;
            }
            // The limit counts traces of every kind. Once it is reached, further hits still flash
            // the enemy and throw sparks but add no impact mark, so a burst of hits does not push
            // older traces out.
            if (static_cast<int>(_trails.size()) < IMPACT_TRACE_LIMIT) {
                const bool critical = e.critical;
                // The size grows with the square root of the value and is held between 5 and 13: a
                // value of 25 gives 8, and 100 or more gives 13.
                _add_trace(critical ? TraceKind::critical_impact : TraceKind::impact, to, to, color,
                           critical ? 0.26f : 0.19f,
                           std::clamp(3.0f + std::sqrt(std::max(0.0f, value)), 5.0f, 13.0f));
            }
            _add_sparks(to, color, e.module == 6 || e.module == 12 ? 2 : 4, 62.0f);
            break;
        }
        case T::core_hit:
            _core_flash = 1.0f;
            _shake = std::max(_shake, CORE_HIT_SHAKE);
            if (fires_hostile_line(e.module)) {
                _add_trace(TraceKind::hostile, from, to, HOSTILE_COLOR, 0.18f);
            }
            _add_sparks(to, CORE_HIT_SPARK_COLOR, 9, 70.0f);
            break;
        case T::prism_shift:
            _add_trace(TraceKind::prism_shift, to, to, PRISM_COLOR, 0.42f, 35.0f);
            _add_sparks(to, PRISM_COLOR, 7, 62.0f, true);
            break;
        case T::upgrade:
            _upgrade_glow = 1.0f;
            _add_trace(TraceKind::upgrade, from, from, color, 0.8f);
            _add_sparks(from, color, 18, 88.0f);
            break;
        case T::boss:
            _add_trace(TraceKind::boss, from, from, BOSS_ENTRY_COLOR, 0.85f);
            _add_sparks(from, BOSS_ENTRY_COLOR, 16, 100.0f);
            break;
        case T::boss_warning:
        case T::enemy_dash:
        case T::enemy_warning: {
            const TraceKind kind = e.type == T::boss_warning ? TraceKind::boss_warning
                                   : e.type == T::enemy_dash ? TraceKind::enemy_dash
                                                             : TraceKind::enemy_warning;
            // The warning lasts as many seconds as the event's value, but at least 0.2, so a zero
            // or missing time still shows.
            _add_trace(kind, from, to, WARNING_COLOR, std::max(0.2f, value));
            break;
        }
        case T::boss_attack: {
            // The clamp keeps the index passed to enemy_color within 0 to 23.
            const Color enemy = BattlefieldShapes::enemy_color(std::clamp(e.module, 0, 23));
            _add_trace(TraceKind::boss_cast, from, to, enemy, 0.48f);
            _add_sparks(from, enemy, 12, 80.0f, true);
            break;
        }
        default:
            // Waves, drafts, stuns, heals of enemies, rams, drains and rallies
            // have no trace of their own.
            break;
    }
}

void Battlefield::_consume_pulse_gain(const BattleEvent& e) {
    const float q = std::clamp(finite_or(e.quality, 0.0f), 0.0f, 1.0f);
    const double energy = e.energy;
    const Color stored = _pulse_clear_ready ? CLEAR_READY_RED : EnergyPalette::tint(energy);
    // Called whatever the value is; only the ring and the combo display below depend on a positive
    // value.
    touch_gain(e.from, q, e.value);
    if (e.value > 0.0) {
        // The 64-bit streak is clamped before the cast, so a negative count becomes 0 and a huge
        // one cannot wrap.
        const int s = static_cast<int>(std::clamp<int64_t>(e.streak, 0, INT32_MAX));
        const float c = static_cast<float>(EnergyPalette::combo_strength(s));
        const Color ring =
            _pulse_clear_ready ? CLEAR_READY_RED : EnergyPalette::charge_wave_tint(q, s);
        const Vec2f centre = narrow(sim->center);
        // Quality sets the base size and the combo adds to it. With q = 0.5 and c = 1 the radius
        // is 80 + 40 + 45 = 165 and the ring lasts 0.52 seconds. At q = 0 the combo adds nothing.
        CombatTrace& t = _add_trace(TraceKind::music_gain, centre, centre, ring, 0.42f + 0.2f * q,
                                    80.0f + 80.0f * q + 90.0f * c * q);
        t.quality = q;
        t.charge = s;
        t.clear_ready = _pulse_clear_ready;
        // A combo is shown from a streak of 2 on, the same limit update_visuals uses; the two must
        // agree, or the next update would undo what is set here.
        if (s >= 2) {
            _combo_streak = s;
            _combo_pop = 1.0f;
            _combo_visible = 1.0f;
        } else {
            _combo_streak = 0;
            _combo_visible = 0.0f;
        }
    }
    // Stands outside the value check, so a running streak lights the core even when this event
    // gained nothing.
    if (e.streak > 0) {
        _core_rhythm_glow = 1.0f;
        _core_rhythm_strength = 0.55f + 0.45f * static_cast<float>(EnergyPalette::strength(energy));
        _core_rhythm_tint = stored;
    }
}

void Battlefield::_consume_pulse(const BattleEvent& e) {
    const double energy = e.energy;
    // Maps the stage to a fraction that drives the spark count and speed at the end: stage 4 gives
    // 0.5, so 7 + 9 = 16 sparks at a speed of up to 98.
    float series = static_cast<float>(EnergyPalette::stage(energy)) / 8.0f;
    Color tint = EnergyPalette::release_tint(energy);
    // Reads the flag carried by the event, not the view's own _pulse_clear_ready, which is reset
    // further down.
    if (e.clear_ready) {
        tint = CLEAR_READY_RED;
        series = 1.0f;
    }
    const Vec2f from = narrow(e.from);
    const float radius = e.has(EventKey::radius) ? finite_or(e.radius, 100.0f)
                         : e.value > 0.0         ? finite_or(e.value, 100.0f)
                                                 : 100.0f;
    CombatTrace& front = _add_trace(TraceKind::pulse, from, from, tint, 0.52f, radius);
    front.quality = 1.0f;
    front.energy = finite_or(energy, 0.0f);
    front.clear_ready = e.clear_ready;

    set_pulse_clear_ready(false);
    _core_rhythm_glow = 0.0f;
    // The tap envelope ends at once: the release takes over the tower.
    _tap_age = TAP_RESPONSE_SECONDS;
    _tap_power = 0.0f;

    const int count = 7 + static_cast<int>(std::floor(18.0f * series));
    _add_sparks(from, tint, count, 80.0f * (1.0f + 0.45f * series));
}

// ---- Pools ------------------------------------------------------------------------

float Battlefield::_random(float lo, float hi) {
    return static_cast<float>(_visual_rng.randf_range(lo, hi));
}

// Adds a trace at the end of the pool and returns a reference for the caller to fill in further
// fields. The reference should be used at once and not kept, as later calls and update_visuals
// remove entries. Life starts at the full duration and counts down to 0.
CombatTrace& Battlefield::_add_trace(TraceKind kind, Vec2f start, Vec2f end, Color tint,
                                     float duration, float scale_value) {
    // Fronts and rings are the largest strokes: only the newest few of each stay.
    if (kind == TraceKind::pulse || kind == TraceKind::music_gain) {
        const int cap = kind == TraceKind::pulse ? MAX_PULSE_FRONTS : MAX_GAIN_FRONTS;
        int seen = 0;
        // Walks from newest to oldest and erases from the cap-th match on, which leaves cap - 1
        // and makes room for the new one. With a cap of 3 and three fronts, the oldest goes. Going
        // backwards keeps the indexes still to be visited valid after an erase.
        for (size_t i = _trails.size(); i-- > 0;) {
            if (_trails[i].kind != kind) continue;
            if (++seen >= cap) _trails.erase(_trails.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // A full pool gives up its oldest trace of any kind, so a new trace is always added.
    if (static_cast<int>(_trails.size()) >= MAX_TRAILS) _trails.pop_front();

    CombatTrace t;
    t.kind = kind;
    t.start = start;
    t.end = end;
    t.tint = tint;
    t.duration = duration;
    t.life = duration;
    t.scale_value = scale_value;
    t.angle = _random(0.0f, TAU);
    if (kind == TraceKind::chain) {
        const float dx = end.x - start.x, dy = end.y - start.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // One segment per 18 units, from 3 to 18: a length of 90 gives 5 segments and 6 points.
        // The upper limit means point_storage needs room for 19 points.
        const int n = std::clamp(static_cast<int>(std::floor(length / 18.0f)), 3, 18);
        // Unit vector across the line, used to push the inner points sideways. A chain of no
        // length gets a zero vector, which avoids a division by zero.
        const Vec2f normal = length > 0.0001f ? Vec2f{-dy / length, dx / length} : Vec2f{0, 0};
        t.point_storage[0] = start;
        // Only inner points are shifted, by up to 9 units to either side; both ends stay exact so
        // the chain touches what it links.
        for (int i = 1; i < n; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(n);
            const float offset = _random(-9.0f, 9.0f);
            t.point_storage[static_cast<size_t>(i)] = {start.x + dx * f + normal.x * offset,
                                                       start.y + dy * f + normal.y * offset};
        }
        t.point_storage[static_cast<size_t>(n)] = end;
        t.point_count = n + 1;
    }
    _trails.push_back(t);
    return _trails.back();
}

void Battlefield::_add_sparks(Vec2f origin, Color tint, int count, float speed, bool shards) {
    // Unlike traces, sparks never push out older ones: a full pool just takes fewer. When no room
    // is left, n is 0 or less and the loop does not run.
    const int n = std::min(count, MAX_PARTICLES - static_cast<int>(_particles.size()));
    for (int i = 0; i < n; ++i) {
        Spark s;
        s.point = origin;
        const float heading = _random(0.0f, TAU);
        const float v = _random(0.2f * speed, speed);
        s.velocity = {std::cos(heading) * v, std::sin(heading) * v};
        s.duration = _random(0.18f, 0.46f);
        s.life = s.duration;
        s.size = _random(1.0f, 2.3f);
        s.tint = tint.blend(SPARK_WHITE, _random(0.0f, 0.45f));
        // Every third spark, starting with the first, is not a streak, and becomes a larger shard
        // if shards are asked for. Nine sparks with shards give 3 shards and 6 streaks.
        s.streak = i % 3 != 0;
        s.shard = shards && i % 3 == 0;
        if (s.shard) s.size *= 1.8f;
        s.rotation = _random(0.0f, TAU);
        s.spin = _random(-5.0f, 5.0f);
        _particles.push_back(s);
    }
}

// ---- Per-frame update -------------------------------------------------------------

void Battlefield::update_visuals(double delta_seconds) {
    // A negative, NaN or infinite step counts as 0, which freezes the fades and ages nothing.
    const float delta = std::isfinite(delta_seconds) && delta_seconds > 0.0
                            ? static_cast<float>(delta_seconds)
                            : 0.0f;
    _visual_time += delta;
    _clear_ready_light = toward(_clear_ready_light, _pulse_clear_ready ? 1.0f : 0.0f, 5.0f * delta);

    _combo_pop = fall(_combo_pop, 4.0f, delta);
    if (sim) {
        // The simulation's streak has the last word over what events set: below 2 the combo
        // vanishes at once, otherwise its count is refreshed and it fades in within an eighth of a
        // second.
        if (sim->pulse_streak < 2) {
            _combo_streak = 0;
            _combo_visible = 0.0f;
        } else {
            _combo_streak = static_cast<int>(std::min<int64_t>(sim->pulse_streak, INT32_MAX));
            _combo_visible = toward(_combo_visible, 1.0f, 8.0f * delta);
        }
    }
    _tap_age = std::min(TAP_RESPONSE_SECONDS, _tap_age + delta);

    _core_flash = fall(_core_flash, 5.0f, delta);
    _core_attack_flash = fall(_core_attack_flash, 8.0f, delta);
    _core_rhythm_glow = fall(_core_rhythm_glow, 2.4f, delta);
    const bool manual = sim && sim->is_manual_aim_active();
    _manual_indicator = toward(_manual_indicator, manual ? 1.0f : 0.0f, 6.0f * delta);
    _upgrade_glow = fall(_upgrade_glow, 1.7f, delta);
    _blade_flash = fall(_blade_flash, 4.0f, delta);
    _shield_flash = fall(_shield_flash, 3.0f, delta);
    _field_flash = fall(_field_flash, 5.0f, delta);

    _shake = fall(_shake, 12.0f, delta);
    // With a zero step and shake left, neither branch runs, so a paused picture keeps its last
    // offset and does not jitter.
    if (_shake > 0.0f && delta > 0.0f) {
        const float u = _random(-1.0f, 1.0f);
        const float v = _random(-1.0f, 1.0f);
        _shake_offset = {u * _shake, v * _shake};
    } else if (_shake <= 0.0f) {
        _shake_offset = {0.0f, 0.0f};
    }

    // Capped at 1, so a long frame lands on the aim and does not swing past it. A step of 0.02
    // seconds covers 28 percent of the remaining turn.
    const float ease = std::min(1.0f, 14.0f * delta);
    for (size_t m = 0; m < MODULE_COUNT; ++m) {
        _module_recoil[m] = fall(_module_recoil[m], 7.0f, delta);
        // The remainder gives the shorter way round, between -pi and pi. From -3.0 to an aim of
        // 3.0 the plain difference is 6.0, but the turn becomes about -0.28.
        float turn = std::remainder(_module_aim[m] - _module_angles[m], TAU);
        _module_angles[m] += turn * ease;
    }

    if (delta > 0.0f) {
        // Held at 0 because a step above 0.3125 seconds would make the factor negative and send
        // sparks backwards.
        const float damping = std::max(0.0f, 1.0f - 3.2f * delta);
        std::erase_if(_particles, [&](Spark& s) {
            s.life -= delta;
            if (s.life <= 0.0f) return true;
            s.point = {s.point.x + s.velocity.x * delta, s.point.y + s.velocity.y * delta};
            s.velocity = {s.velocity.x * damping, s.velocity.y * damping};
            s.rotation += s.spin * delta;
            return false;
        });
        std::erase_if(_trails, [&](CombatTrace& t) {
            t.life -= delta;
            return t.life <= 0.0f;
        });
        for (auto it = _enemy_flash.begin(); it != _enemy_flash.end();) {
            it->second -= delta;
            // Erasing returns the next iterator; advancing the erased one would be invalid.
            it = it->second <= 0.0f ? _enemy_flash.erase(it) : std::next(it);
        }
    }

    // Counts down even without a simulation, so once one is attached an overdue aim pass runs on
    // the next update.
    _aim_timer -= delta;
    bool aimed = false;
    if (sim && _aim_timer <= 0.0f) {
        _aim_timer = IDLE_AIM_SECONDS;
        _update_idle_aim();
        aimed = true;
    }
    // Runs after the pools have aged, so bounce marks added here start with their full life.
    if (sim) _sync_projectile_tracks(delta);
    _redraw_requested = true;
    // A frozen update changes nothing drawn, save the aim pass.
    if (delta > 0.0f || aimed) ++_changes;
}

// Uses sim without a check, so the caller must make sure it is set, as update_visuals does.
void Battlefield::_update_idle_aim() {
    for (int m = 0; m < MODULE_COUNT; ++m) {
        const auto k = static_cast<size_t>(m);
        // A weapon that has just fired keeps its firing direction.
        if (!sim->is_equipped(m) || _module_recoil[k] > 0.4f) continue;
        float aim = static_cast<float>(sim->module_forward_angle(m));
        const Vec2f origin = narrow(sim->module_position(m));
        const bool aims_at_target = m == 0 || m == 1 || m == 2 || m == 4 || m == 7 || m == 8;
        if (aims_at_target) {
            const int target = sim->module_target_index(m);
            // An index outside the enemy list means no target, and the module keeps its forward
            // angle.
            if (target >= 0 && target < sim->enemies.size()) {
                aim = direction(origin, sim->enemies.enemy_positions[static_cast<size_t>(target)]);
            }
        }
        // For module 8 the end of the newest focus beam overrides the target direction, so the
        // barrel lines up with the beam.
        if (m == 8 && !sim->focus_beams.empty()) {
            aim = direction(origin, narrow(sim->focus_beams.back().to));
        }
        // Only the wanted aim is set; the easing loop in update_visuals turns the shown angle
        // towards it over the following updates.
        _module_aim[k] = aim;
    }
}

void Battlefield::_sync_projectile_tracks(double delta) {
    // A projectile turning back at a wall leaves a small bounce mark.
    RibbonTracker::sync(_projectile_tracks, {sim->projectiles.data(), sim->projectiles.size()},
                        static_cast<float>(delta), [&](Vec2f at, int module) {
                            const Color c = CombatSymbols::color(module);
                            _add_trace(TraceKind::bounce, at, at, c, 0.22f, 7.0f);
                            _add_sparks(at, c, 3, 43.0f);
                        });
}

}  // namespace zivolo
