// Weapon modules: aiming, the per-beat volleys, focus beams, the shield and
// healing, and the values the views read every frame.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/battle/battle_simulation.hpp"
#include "core/battle/plane_math.hpp"
#include "core/catalog/combo_catalog.hpp"

namespace zivolo {

namespace {

using namespace plane;

constexpr double PI = std::numbers::pi;
constexpr double DEGREE = PI / 180.0;

constexpr int recipe(std::string_view id) {
    for (size_t i = 0; i < ComboCatalog::IDS.size(); ++i) {
        if (ComboCatalog::IDS[i] == id) return static_cast<int>(i);
    }
    return -1;
}
constexpr int GUIDED_PRISM = recipe("guided_prism");

// Shots of one volley fly parallel, this far apart.
constexpr double LANE_SPACING = 9.0;
constexpr double CANNON_SPEED = 430.0;
constexpr double RICOCHET_SPEED = 300.0;
constexpr double ROCKET_SPEED = 235.0;
// Aiming prefers the front cone; within it, nearness to the forward axis
// outweighs distance.
constexpr double AIM_DISTANCE_WEIGHT = 0.12;
constexpr double BLADE_REACH = 11.0;  // px beyond an enemy's body
constexpr int BLADE_SAMPLES = 6;      // segments per blade over the last beat
constexpr int MAX_BLADES = 10;
constexpr double SONIC_WAVE_SECONDS = 0.25;
constexpr double BOSS_KNOCKBACK_SHARE = 0.3;
constexpr double BOSS_STUN_SHARE = 0.35;
constexpr double LASER_AXIS_EPSILON = 0.00001;
constexpr double LASER_CORNER_EPSILON = 0.0001;
constexpr double LASER_RESTART = 0.001;  // px past the wall where a reflected segment starts
constexpr double SIDE_RAY_WIDTH = 0.45;

// Place of an advanced card in the catalogue, found when compiling: the volleys
// read their cards many times a beat.
constexpr size_t card(std::string_view id) {
    size_t i = 0;
    while (i < WeaponCatalog::ADVANCED.size() && WeaponCatalog::ADVANCED[i].id != id) ++i;
    return i;
}
constexpr size_t CANNON_PROJECTILES = card("cannon:projectiles");
constexpr size_t CORE_PROJECTILES = card("core:projectiles");
constexpr size_t LASER_REFLECTION = card("laser:reflection");
constexpr size_t LASER_FAN = card("laser:fan");
constexpr size_t LIGHTNING_PARALYSIS = card("lightning:paralysis");
constexpr size_t BLADES_COUNT = card("blades:count");
constexpr size_t BLADES_ORBIT = card("blades:orbit");
constexpr size_t BLADES_SPIN = card("blades:spin");
constexpr size_t SONIC_RANGE = card("sonic:range");
constexpr size_t SONIC_WIDTH = card("sonic:width");
constexpr size_t SONIC_KNOCKBACK = card("sonic:knockback");
constexpr size_t HEALING_RATE = card("healing:rate");
static_assert(std::max({CANNON_PROJECTILES, CORE_PROJECTILES, LASER_REFLECTION, LASER_FAN,
                        LIGHTNING_PARALYSIS, BLADES_COUNT, BLADES_ORBIT, BLADES_SPIN, SONIC_RANGE,
                        SONIC_WIDTH, SONIC_KNOCKBACK, HEALING_RATE}) <
              WeaponCatalog::ADVANCED.size());

int32_t enemy_id_of(int64_t id) {
    return id > 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
}

// True only when c (relative to a segment's start, e the segment, ee = |e|^2,
// el = |e|) lies farther than reach from the segment by a pixel's slack at
// least, so the exact measure could never take it. Anything not a number is
// not beyond.
bool beyond_strip(Vec2 c, Vec2 e, double ee, double el, double reach) {
    const double slack = reach + 1.0 + 1e-9 * (std::fabs(c.x) + std::fabs(c.y));
    const double across = cross(e, c);
    const double along = dot(e, c);
    // Whether an enemy is near is anybody's guess: no branches.
    return (across * across > slack * slack * ee) | (along < -slack * el) |
           (along > ee + slack * el);
}

// Tells whether angle_between(a, b) <= limit without the arc tangent where the
// answer is plain: the ratio of the cross and dot products against tan(limit),
// with a margin far beyond any rounding. Near the edge, behind a zero-length
// direction or at limits it cannot judge, it says "unsure".
class ConeTest {
public:
    enum Answer { inside, outside, unsure };
    explicit ConeTest(double limit) {
        if (limit >= 0.1 && limit <= 1.5) {
            const double t = std::tan(limit);
            _low = t * (1.0 - 1e-7);
            _high = t * (1.0 + 1e-7);
            _usable = true;
        }
    }
    Answer operator()(Vec2 a, Vec2 b) const {
        if (!_usable) return unsure;
        const double y = std::fabs(cross(a, b));
        const double x = dot(a, b);
        // atan2 of a plain y >= 0 over x < 0 is beyond a right angle.
        if (x < 0.0 && std::isfinite(y)) return outside;
        if (!(x > 0.0) || !std::isfinite(x) || !std::isfinite(y)) return unsure;
        if (y < x * _low) return inside;
        if (y > x * _high) return outside;
        return unsure;
    }

    // True only where the call above says inside, decided without branches.
    bool surely_inside(Vec2 a, Vec2 b) const {
        constexpr double MAX = std::numeric_limits<double>::max();
        const double y = std::fabs(cross(a, b));
        const double x = dot(a, b);
        return _usable & (y <= MAX) & (x <= MAX) & (x > 0.0) & (y < x * _low);
    }
    // False only where the call above says outside, decided without branches.
    bool may_be_inside(Vec2 a, Vec2 b) const {
        constexpr double MAX = std::numeric_limits<double>::max();
        const double y = std::fabs(cross(a, b));
        const double x = dot(a, b);
        const bool finite = (y <= MAX) & (std::fabs(x) <= MAX);
        const bool behind = (x < 0.0) & (y <= MAX);
        const bool wide = _usable & finite & (x > 0.0) & !(y < x * _low) & (y > x * _high);
        return !(behind | wide);
    }

#if defined(__SSE2__)
    // may_be_inside for two directions b at once, the same arithmetic lane by
    // lane: all bits set where it would say true.
    __m128d may_be_inside(Vec2 a, __m128d bx, __m128d by) const {
        const __m128d max = _mm_set1_pd(std::numeric_limits<double>::max());
        const __m128d zero = _mm_setzero_pd();
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d ax = _mm_set1_pd(a.x);
        const __m128d ay = _mm_set1_pd(a.y);
        const __m128d y = _mm_andnot_pd(sign, _mm_sub_pd(_mm_mul_pd(ax, by), _mm_mul_pd(ay, bx)));
        const __m128d x = _mm_add_pd(_mm_mul_pd(ax, bx), _mm_mul_pd(ay, by));
        const __m128d y_finite = _mm_cmple_pd(y, max);
        const __m128d finite = _mm_and_pd(y_finite, _mm_cmple_pd(_mm_andnot_pd(sign, x), max));
        const __m128d behind = _mm_and_pd(_mm_cmplt_pd(x, zero), y_finite);
        __m128d wide = _mm_and_pd(finite, _mm_cmpgt_pd(x, zero));
        wide = _mm_and_pd(wide, _mm_cmpnlt_pd(y, _mm_mul_pd(x, _mm_set1_pd(_low))));
        wide = _mm_and_pd(wide, _mm_cmpgt_pd(y, _mm_mul_pd(x, _mm_set1_pd(_high))));
        if (!_usable) wide = zero;
        const __m128d all = _mm_castsi128_pd(_mm_set1_epi32(-1));
        return _mm_xor_pd(_mm_or_pd(behind, wide), all);
    }
#endif

private:
    double _low = 0.0;
    double _high = 0.0;
    bool _usable = false;
};

// 1 + min(3, ceil(a / 3)): one lane, then one more for every three levels.
int lanes_for(int a) {
    return 1 + std::min(3, (std::max(0, a) + 2) / 3);
}

}  // namespace

// ---- Derived values ---------------------------------------------------------

double BattleSimulation::field_radius() const {
    if (!is_equipped(WeaponCatalog::FIELD)) return 0.0;
    return 72.0 + 6.0 * module_levels[WeaponCatalog::FIELD];
}

double BattleSimulation::shield_arc() const {
    if (!is_equipped(WeaponCatalog::SHIELD)) return 0.0;
    return std::min(2.0 * PI, module_levels[WeaponCatalog::SHIELD] * PI / 2.0);
}

double BattleSimulation::shield_capacity() const {
    const int l = module_levels[WeaponCatalog::SHIELD];
    return 24.0 * _damage_factor(WeaponCatalog::SHIELD) * (1.0 + 0.1 * std::max(0, l - 4));
}

double BattleSimulation::shield_recovery() const {
    // Research of the shield speeds it up; damage cards do not.
    const int l = module_levels[WeaponCatalog::SHIELD];
    return 3.5 * _weapon_multipliers[WeaponCatalog::SHIELD + 1] * (1.0 + 0.1 * std::max(0, l - 4));
}

int BattleSimulation::module_target_index(int module) const {
    if (!is_equipped(module)) return -1;
    const Vec2 origin = module_position(module);
    const Vec2 forward = from_angle(module_forward_angle(module));
    static const ConeTest cone(MODULE_FRONT_HALF_ANGLE);
    static_assert(MODULE_TARGET_RANGE == 245.0);
    constexpr double TARGET_RANGE_SQUARED = 60025.0;
    // Two passes: the first, without branches on the crowd, finds the nearest
    // and lists the enemies that may lie in the front cone; only those need
    // their angle. Both keep the table's order, so ties go as before.
    int nearest = -1;
    double nearest_distance = std::numeric_limits<double>::infinity();
    std::array<int32_t, MAX_ENEMIES> aimed;
    int count = 0;
    const int n = enemies.size();
    int i = 0;
#if defined(__SSE2__)
    // Two enemies at a time with the same arithmetic in each lane. Each lane
    // keeps its own first nearest; the lower index settles a tie between them.
    {
        const __m128d cx = _mm_set1_pd(center.x), cy = _mm_set1_pd(center.y);
        const __m128d ox = _mm_set1_pd(origin.x), oy = _mm_set1_pd(origin.y);
        const __m128d range = _mm_set1_pd(TARGET_RANGE_SQUARED);
        __m128d best = _mm_set1_pd(std::numeric_limits<double>::infinity());
        __m128d best_index = _mm_set1_pd(-1.0);
        __m128d lane_index = _mm_set_pd(1.0, 0.0);
        const __m128d two = _mm_set1_pd(2.0);
        const float* xy = &enemies.enemy_positions[0].x;
        static_assert(sizeof(Vec2f) == 2 * sizeof(float));
        for (; i + 1 < n; i += 2) {
            // x0 y0 x1 y1 -> x0 x1 | y0 y1, widened exactly.
            const __m128 pair = _mm_loadu_ps(xy + 2 * i);
            const __m128 split = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 1, 2, 0));
            const __m128d x = _mm_cvtps_pd(split);
            const __m128d y = _mm_cvtps_pd(_mm_movehl_ps(split, split));
            const __m128d fx = _mm_sub_pd(x, cx), fy = _mm_sub_pd(y, cy);
            const __m128d in_range =
                _mm_cmpngt_pd(_mm_add_pd(_mm_mul_pd(fx, fx), _mm_mul_pd(fy, fy)), range);
            const __m128d dx = _mm_sub_pd(x, ox), dy = _mm_sub_pd(y, oy);
            const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
            const __m128d closer = _mm_and_pd(in_range, _mm_cmplt_pd(d, best));
            best = _mm_or_pd(_mm_and_pd(closer, d), _mm_andnot_pd(closer, best));
            best_index =
                _mm_or_pd(_mm_and_pd(closer, lane_index), _mm_andnot_pd(closer, best_index));
            lane_index = _mm_add_pd(lane_index, two);
            const int listed =
                _mm_movemask_pd(_mm_and_pd(in_range, cone.may_be_inside(forward, dx, dy)));
            aimed[static_cast<size_t>(count)] = i;
            count += listed & 1;
            aimed[static_cast<size_t>(count)] = i + 1;
            count += listed >> 1;
        }
        const double d0 = _mm_cvtsd_f64(best);
        const double d1 = _mm_cvtsd_f64(_mm_unpackhi_pd(best, best));
        const int i0 = static_cast<int>(_mm_cvtsd_f64(best_index));
        const int i1 = static_cast<int>(_mm_cvtsd_f64(_mm_unpackhi_pd(best_index, best_index)));
        const bool second = i1 >= 0 && (i0 < 0 || d1 < d0 || (d1 == d0 && i1 < i0));
        nearest = second ? i1 : i0;
        nearest_distance = second ? d1 : d0;
    }
#endif
    for (; i < n; ++i) {
        const Vec2 c = widen(enemies.enemy_positions[static_cast<size_t>(i)]);
        // The core, not the weapon, bounds the reach. The rounded root of a
        // square exceeds 245 exactly when the square exceeds 245^2 (the next
        // double above 60025 already has a root that rounds up), so the
        // square alone decides.
        const Vec2 from_core = sub(c, center);
        const bool in_range = !(dot(from_core, from_core) > TARGET_RANGE_SQUARED);
        const Vec2 offset = sub(c, origin);
        const double d = length(offset);
        const bool closer = in_range & (d < nearest_distance);
        nearest = closer ? i : nearest;
        nearest_distance = closer ? d : nearest_distance;
        aimed[static_cast<size_t>(count)] = i;
        count += in_range & cone.may_be_inside(forward, offset);
    }
    // A close bound on each listed score without the arc tangent: twice the
    // series of the half angle's tangent, off by under 2.5e-4 inside the cone.
    // Only enemies whose bound comes near the best one plainly inside can
    // hold the best score, and only those get the exact one.
    constexpr double SLACK = 1e-3;
    std::array<double, MAX_ENEMIES> rough;
    double best_rough = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        const Vec2 offset =
            sub(widen(enemies.enemy_positions[static_cast<size_t>(aimed[static_cast<size_t>(k)])]),
                origin);
        const double d = length(offset);
        const double y = std::fabs(cross(forward, offset));
        const double x = dot(forward, offset);
        const double square = x * x + y * y;
        const double u = y / (std::sqrt(square) + x);
        const double u2 = u * u;
        const double half = u * (1.0 - u2 * (1.0 / 3.0 - u2 * (0.2 - u2 / 7.0)));
        const double bound = 2.0 * half + d / MODULE_TARGET_RANGE * AIM_DISTANCE_WEIGHT;
        const bool plain = cone.surely_inside(forward, offset) & (square > 1e-200);
        rough[static_cast<size_t>(k)] = plain ? bound : -std::numeric_limits<double>::infinity();
        best_rough = plain ? std::min(best_rough, bound) : best_rough;
    }
    int front = -1;
    double front_score = std::numeric_limits<double>::infinity();
    for (int k = 0; k < count; ++k) {
        if (rough[static_cast<size_t>(k)] > best_rough + 2.0 * SLACK) continue;
        const int i = aimed[static_cast<size_t>(k)];
        const Vec2 offset = sub(widen(enemies.enemy_positions[static_cast<size_t>(i)]), origin);
        const double d = length(offset);
        const double angle = angle_between(forward, offset);
        const double score = angle + d / MODULE_TARGET_RANGE * AIM_DISTANCE_WEIGHT;
        if (angle <= MODULE_FRONT_HALF_ANGLE && score < front_score) {
            front = i;
            front_score = score;
        }
    }
    return front >= 0 ? front : nearest;
}

int BattleSimulation::parallel_projectile_count(int module) const {
    return lanes_for(advanced_levels[module < 0 ? CORE_PROJECTILES : CANNON_PROJECTILES]);
}

int BattleSimulation::healing_beat_stride() const {
    // 4 beats, one fewer for every three levels of the rate card.
    return 5 - lanes_for(advanced_levels[HEALING_RATE]);
}

SonicProperties BattleSimulation::sonic_properties() const {
    const int l = module_levels[WeaponCatalog::SONIC];
    SonicProperties p;
    p.radius = std::min(380.0, 110.0 + 15.0 * l + 12.0 * advanced_levels[SONIC_RANGE]);
    p.half_angle =
        std::min(85.0, 35.0 + 5.0 * std::min(l, 4) + 3.0 * advanced_levels[SONIC_WIDTH]) * DEGREE;
    p.knockback = 14.0 + 5.0 * l + 8.0 * advanced_levels[SONIC_KNOCKBACK];
    return p;
}

BladeState BattleSimulation::blade_state(double time) const {
    // The blades turn with the rhythm clock, not with the ring.
    const double clock = std::isfinite(time) && time >= 0.0 ? time : rhythm_time();
    const int l = module_levels[WeaponCatalog::BLADES];
    BladeState s;
    s.count = std::min(MAX_BLADES, 2 + advanced_levels[BLADES_COUNT] + std::max(0, l - 1) / 3);
    s.radius =
        BLADE_RADIUS + 2.0 * std::max(0, l - 1) +
        3.0 * advanced_levels[BLADES_ORBIT] * std::sin(2.0 * PI * clock / (4.0 * BEAT_INTERVAL));
    s.spin = 2.0 + 0.35 * advanced_levels[BLADES_SPIN];
    s.angle = clock * s.spin;
    return s;
}

double BattleSimulation::_volley_damage(int module) const {
    const size_t m = static_cast<size_t>(module);
    const int l = module_levels[m];
    double d = WeaponCatalog::DAMAGE[m] * _damage_factor(module);
    if (module == WeaponCatalog::CANNON) {
        d *= (1.0 + 0.04 * advanced_levels[CANNON_PROJECTILES]) * (1.0 + 0.04 * std::max(0, l - 1));
    } else if (module == WeaponCatalog::HOMING) {
        d *= 1.0 + 0.08 * std::max(0, l - 4);
    }
    return d;
}

// ---- Shield, healing and focus beams ----------------------------------------

// Deals the blows the shield queued back at their attackers.
void BattleSimulation::_flush_reflections() {
    if (_reflected_hits.empty()) return;
    const FixedVector<ReflectedHit, MAX_ENEMIES> queue = _reflected_hits;
    _reflected_hits.clear();
    const Vec2 from = module_position(WeaponCatalog::SHIELD);  // the core when out of the ring
    for (const ReflectedHit& hit : queue) {
        const int index = enemies.index_of(enemy_id_of(hit.id));
        if (index < 0) continue;  // the attacker fell in the meantime
        const Vec2 to = widen(enemies.enemy_positions[static_cast<size_t>(index)]);
        _emit(BattleEventType::reflect, from, to, WeaponCatalog::SHIELD, hit.damage);
        _damage_enemy(index, hit.damage, WeaponCatalog::SHIELD);
    }
}

double BattleSimulation::_heal_core(double amount) {
    const double restored =
        std::min(std::max(0.0, amount) * HEALING_SCALE, std::max(0.0, max_health - health));
    health += restored;
    return restored;
}

// Moves and ages the focus beams. A beam stays on its point after its weapon
// has left the ring.
void BattleSimulation::_update_focus(double dt) {
    const bool held = is_equipped(WeaponCatalog::FOCUS);
    const Vec2 from = module_position(WeaponCatalog::FOCUS);
    for (size_t i = focus_beams.size(); i-- > 0;) {
        FocusBeam& beam = focus_beams[i];
        if (held) beam.from = from;
        beam.ttl -= dt;
        beam.timer -= dt;
        if (beam.ttl <= 0.0) focus_beams.erase(i);
    }
}

void BattleSimulation::_tick_focus_beams() {
    for (size_t i = 0; i < focus_beams.size(); ++i) {
        const FocusBeam beam = focus_beams[i];
        _area_damage(beam.to, beam.radius, beam.damage, WeaponCatalog::FOCUS);
        _combo_storm_lens(beam);
    }
}

// ---- Volleys ----------------------------------------------------------------

// One volley of weapon module; the step calls it on the weapon's beats.
void BattleSimulation::_fire_module(int module) {
    if (!WeaponCatalog::is_weapon(module)) return;
    _module_cooldowns[static_cast<size_t>(module)] =
        static_cast<float>(_attack_profile(module).first);
    switch (module) {
        case WeaponCatalog::CANNON:
        case WeaponCatalog::RICOCHET:
        case WeaponCatalog::HOMING:
            _fire_projectile_volley(module);
            break;
        case WeaponCatalog::LASER:
            _fire_laser();
            break;
        case WeaponCatalog::LIGHTNING:
            _fire_lightning();
            break;
        case WeaponCatalog::BLADES:
            _fire_blades(_volley_damage(module));
            break;
        case WeaponCatalog::FIELD:
            _fire_field();
            break;
        case WeaponCatalog::FOCUS:
            _fire_focus();
            break;
        case WeaponCatalog::HEALING:
            _fire_healing();
            break;
        case WeaponCatalog::SONIC:
            _fire_sonic();
            break;
        case WeaponCatalog::MINES:
            _fire_mines();
            break;
        default:
            break;  // the shield never fires
    }
}

void BattleSimulation::_fire_projectile_volley(int module) {
    int target = -1;
    if (module == WeaponCatalog::HOMING && _combo_mark_time > 0.0 && _combo_active(GUIDED_PRISM)) {
        target = enemies.index_of(enemy_id_of(_combo_mark_id));
    }
    if (target < 0) target = module_target_index(module);
    if (target < 0) return;

    const int l = module_levels[static_cast<size_t>(module)];
    int count = 1;
    ProjectileKind kind = ProjectileKind::ricochet;
    double speed = RICOCHET_SPEED;
    if (module == WeaponCatalog::CANNON) {
        const int base = l <= 2 ? 1 : (l == 3 ? 2 : 3);
        count = std::min(6, base + parallel_projectile_count(WeaponCatalog::CANNON) - 1);
        kind = ProjectileKind::cannon;
        speed = CANNON_SPEED;
    } else if (module == WeaponCatalog::HOMING) {
        count = std::min(5, 1 + l / 2);
        kind = ProjectileKind::homing;
        speed = ROCKET_SPEED;
    }

    const Vec2 origin = module_position(module);
    const size_t t = static_cast<size_t>(target);
    const int64_t target_id = enemies.enemy_ids[t];
    // An enemy on the weapon itself gives no direction; the shots then leave
    // along the weapon's forward direction.
    const Vec2 direction = unit_or(sub(widen(enemies.enemy_positions[t]), origin),
                                   from_angle(module_forward_angle(module)));
    const Vec2 across = perp(direction);
    const double damage = _volley_damage(module);
    for (int k = 0; k < count; ++k) {
        const double offset = (k - (count - 1) / 2.0) * LANE_SPACING;
        _launch(kind, module, add(origin, scale(across, offset)), scale(direction, speed),
                target_id, damage, l);
    }
}

void BattleSimulation::_fire_laser() {
    const int target = module_target_index(WeaponCatalog::LASER);
    if (target < 0) return;
    _combo_mark_laser_target(target);

    const Vec2 origin = module_position(WeaponCatalog::LASER);
    const Vec2 direction =
        unit_or(sub(widen(enemies.enemy_positions[static_cast<size_t>(target)]), origin),
                from_angle(module_forward_angle(WeaponCatalog::LASER)));
    const double damage = _volley_damage(WeaponCatalog::LASER);
    const int l = module_levels[WeaponCatalog::LASER];
    _fire_laser_ray(origin, direction, damage, l, false);

    const int n = advanced_levels[LASER_FAN];
    if (n <= 0) return;
    for (int side : {-1, 1}) {
        _fire_laser_ray(origin, rotated(direction, side * (0.16 + 0.01 * n)),
                        damage * (0.12 + 0.015 * n), l, true);
    }
}

// One ray: straight segments that reflect off the arena walls until its length
// or its segments run out. It passes through every enemy on its way.
void BattleSimulation::_fire_laser_ray(Vec2 origin, Vec2 direction, double damage, int64_t rank,
                                       bool fan) {
    const int reflections = std::max(0, advanced_levels[LASER_REFLECTION]);
    double remaining = 470.0 + 20.0 * reflections;
    const int segments = 1 + std::min(3, reflections);
    const double half_width =
        (5.0 + 3.0 * static_cast<double>(rank)) * (fan ? SIDE_RAY_WIDTH : 1.0);
    constexpr double INF = std::numeric_limits<double>::infinity();

    Vec2 o = origin;
    Vec2 d = direction;
    for (int s = 0; s < segments; ++s) {
        const double tx = std::fabs(d.x) < LASER_AXIS_EPSILON
                              ? INF
                              : ((d.x > 0.0 ? arena.x + arena.w : arena.x) - o.x) / d.x;
        const double ty = std::fabs(d.y) < LASER_AXIS_EPSILON
                              ? INF
                              : ((d.y > 0.0 ? arena.y + arena.h : arena.y) - o.y) / d.y;
        const double length = std::min(remaining, std::max(0.0, std::min(tx, ty)));
        const Vec2 end = add(o, scale(d, length));
        // Built in its place in the queue, its extras in the usual order.
        static const BattleEvent segment_shape =
            BattleEvent::shape({EventKey::fan, EventKey::reflected, EventKey::half_width});
        if (BattleEvent* e = _emit_new(segment_shape, BattleEventType::laser, o, end,
                                       WeaponCatalog::LASER, static_cast<double>(rank))) {
            e->fan = fan;
            e->reflected = s > 0;
            e->half_width = half_width;
        }
        // Most of the table lies well off the segment: a strip test without a
        // division sorts those out first. Blows move no one and a death only
        // fills its gap with an enemy already passed, so the marks hold.
        const Vec2 e = sub(end, o);
        const double ee = dot(e, e);
        const double el = std::sqrt(ee);
        std::array<int32_t, MAX_ENEMIES> near;
        int listed = 0;
        const int n = enemies.size();
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            near[static_cast<size_t>(listed)] = i;
            listed += !beyond_strip(sub(widen(enemies.enemy_positions[k]), o), e, ee, el,
                                    enemies.enemy_radii[k] + half_width);
        }
        for (int r = listed - 1; r >= 0; --r) {
            const int i = near[static_cast<size_t>(r)];
            const size_t k = static_cast<size_t>(i);
            const double reach = enemies.enemy_radii[k] + half_width;
            if (reach < 0.0) continue;
            const Vec2 c = widen(enemies.enemy_positions[k]);
            if (segment_distance_squared(o, end, c) <= reach * reach) {
                _damage_enemy(i, damage, WeaponCatalog::LASER);
            }
        }
        remaining -= length;
        if (remaining <= 0.0) break;
        // In a corner both components turn.
        if (tx <= ty + LASER_CORNER_EPSILON) d.x = -d.x;
        if (ty <= tx + LASER_CORNER_EPSILON) d.y = -d.y;
        o = add(end, scale(d, LASER_RESTART));
    }
}

void BattleSimulation::_fire_lightning() {
    const int target = module_target_index(WeaponCatalog::LIGHTNING);
    if (target < 0) return;
    const int l =
        std::clamp(static_cast<int>(module_levels[WeaponCatalog::LIGHTNING]), 0, MAX_MODULE_LEVEL);
    const double damage = _volley_damage(WeaponCatalog::LIGHTNING);
    const double jump_radius = 110.0 + 15.0 * l;

    std::array<int32_t, MAX_MODULE_LEVEL + 1> struck{};
    size_t held = 0;
    Vec2 previous = module_position(WeaponCatalog::LIGHTNING);
    for (int j = 0; j <= l; ++j) {
        const int index = j == 0 ? target
                                 : _nearest_to(previous, jump_radius,
                                               std::span<const int32_t>(struck.data(), held));
        if (index < 0) break;
        const size_t k = static_cast<size_t>(index);
        struck[held++] = enemies.enemy_ids[k];
        // The chain goes on from where the enemy stood, even when the jump kills it.
        const Vec2 centre = widen(enemies.enemy_positions[k]);
        _emit_new(BattleEventType::chain, previous, centre, WeaponCatalog::LIGHTNING,
                  static_cast<double>(j));
        _try_paralysis(index);
        _damage_enemy(index, damage, WeaponCatalog::LIGHTNING);
        previous = centre;
    }
}

void BattleSimulation::_try_paralysis(int index) {
    const int r = advanced_levels[LIGHTNING_PARALYSIS];
    if (r <= 0 || index < 0 || index >= enemies.size()) return;
    const double roll = _rng.randf();
    if (roll >= std::min(0.65, 0.06 * r)) return;
    const size_t k = static_cast<size_t>(index);
    double duration = 0.15 + 0.04 * r;
    if (_is_boss(enemies.enemy_kinds[k])) duration *= BOSS_STUN_SHARE;
    enemies.enemy_stun[k] = std::max(enemies.enemy_stun[k], static_cast<float>(duration));
    const Vec2 at = widen(enemies.enemy_positions[k]);
    _emit(BattleEvent::make(BattleEventType::stun, at, at, WeaponCatalog::LIGHTNING, duration)
              .with(EventKey::duration, duration)
              .with(EventKey::enemy_id, static_cast<int64_t>(enemies.enemy_ids[k])));
}

// The blades strike every enemy that their paths over the last beat touched.
void BattleSimulation::_fire_blades(double damage) {
    const double now = rhythm_time();
    const BladeState current = blade_state(now);
    const int n = static_cast<int>(std::clamp<int64_t>(current.count, 1, MAX_BLADES));

    // Each blade's tip at the sample times over the last beat; a segment runs
    // from one sample to the next, so each tip serves two of them.
    std::array<std::array<Vec2, MAX_BLADES>, BLADE_SAMPLES + 1> tip;
    std::array<std::array<double, MAX_BLADES>, BLADE_SAMPLES + 1> tip_distance;
    for (int k = 0; k <= BLADE_SAMPLES; ++k) {
        const BladeState s =
            blade_state(std::max(0.0, now - BEAT_INTERVAL + k * BEAT_INTERVAL / BLADE_SAMPLES));
        for (int i = 0; i < n; ++i) {
            const double spacing = i * 2.0 * PI / n;
            const Vec2 p = add(center, scale(from_angle(s.angle + spacing), s.radius));
            tip[static_cast<size_t>(k)][static_cast<size_t>(i)] = p;
            tip_distance[static_cast<size_t>(k)][static_cast<size_t>(i)] = distance(p, center);
        }
    }
    struct Segment {
        Vec2 a, b;
    };
    constexpr int MAX_SEGMENTS = BLADE_SAMPLES * MAX_BLADES;
    std::array<Segment, MAX_SEGMENTS> path;
    // The box around each segment, column by column for the quick test.
    std::array<double, MAX_SEGMENTS> low_x, high_x, low_y, high_y;
    int segments = 0;
    double inner = std::numeric_limits<double>::infinity();
    double outer = 0.0;
    for (size_t k = 0; k < BLADE_SAMPLES; ++k) {
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            const Segment seg = {tip[k][i], tip[k + 1][i]};
            inner = std::min(inner, std::sqrt(segment_distance_squared(seg.a, seg.b, center)));
            outer = std::max({outer, tip_distance[k][i], tip_distance[k + 1][i]});
            const size_t s = static_cast<size_t>(segments++);
            path[s] = seg;
            low_x[s] = std::min(seg.a.x, seg.b.x);
            high_x[s] = std::max(seg.a.x, seg.b.x);
            low_y[s] = std::min(seg.a.y, seg.b.y);
            high_y[s] = std::max(seg.a.y, seg.b.y);
        }
    }

    // Only the ring the blades swept can be touched; the slack keeps this
    // quick test from ever refusing an enemy the exact one would take. Blows
    // move no one and a death only fills its gap with an enemy already
    // passed, so the ring is listed once, before the first blow.
    std::array<int32_t, MAX_ENEMIES> ring;
    int listed = 0;
    const int count = enemies.size();
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double reach = enemies.enemy_radii[k] + BLADE_REACH;
        const double from_core = distance(widen(enemies.enemy_positions[k]), center);
        const bool skip =
            (reach < 0.0) | (from_core > outer + reach + 1e-6) | (from_core < inner - reach - 1e-6);
        ring[static_cast<size_t>(listed)] = i;
        listed += !skip;
    }

    const double hit =
        damage * (1.0 + 0.03 * advanced_levels[BLADES_SPIN] + 0.02 * advanced_levels[BLADES_COUNT]);
    for (int r = listed - 1; r >= 0; --r) {
        const int i = ring[static_cast<size_t>(r)];
        const size_t k = static_cast<size_t>(i);
        const double reach = enemies.enemy_radii[k] + BLADE_REACH;
        const Vec2 c = widen(enemies.enemy_positions[k]);
        // Which segment touches first does not matter, only whether one does;
        // a segment whose box, grown by the reach, misses the centre cannot.
        const double slack = reach + 1e-6;
        const auto touches = [&](size_t s) {
            return segment_distance_squared(path[s].a, path[s].b, c) <= reach * reach;
        };
        bool struck = false;
#if defined(__SSE2__)
        // Two boxes at a time; the count of segments is a multiple of six.
        const __m128d grow = _mm_set1_pd(slack);
        const __m128d cx = _mm_set1_pd(c.x);
        const __m128d cy = _mm_set1_pd(c.y);
        for (size_t s = 0; s < static_cast<size_t>(segments) && !struck; s += 2) {
            const __m128d across =
                _mm_and_pd(_mm_cmpge_pd(cx, _mm_sub_pd(_mm_loadu_pd(&low_x[s]), grow)),
                           _mm_cmple_pd(cx, _mm_add_pd(_mm_loadu_pd(&high_x[s]), grow)));
            const __m128d down =
                _mm_and_pd(_mm_cmpge_pd(cy, _mm_sub_pd(_mm_loadu_pd(&low_y[s]), grow)),
                           _mm_cmple_pd(cy, _mm_add_pd(_mm_loadu_pd(&high_y[s]), grow)));
            const int boxed = _mm_movemask_pd(_mm_and_pd(across, down));
            if (boxed == 0) continue;
            struck = ((boxed & 1) != 0 && touches(s)) || ((boxed & 2) != 0 && touches(s + 1));
        }
#else
        for (size_t s = 0; s < static_cast<size_t>(segments) && !struck; ++s) {
            const bool boxed = (c.x >= low_x[s] - slack) & (c.x <= high_x[s] + slack) &
                               (c.y >= low_y[s] - slack) & (c.y <= high_y[s] + slack);
            struck = boxed && touches(s);
        }
#endif
        if (struck) _damage_enemy(i, hit, WeaponCatalog::BLADES);
    }
    _emit(BattleEvent::make(BattleEventType::blade, center, center, WeaponCatalog::BLADES,
                            current.radius)
              .with(EventKey::radius, current.radius)
              .with(EventKey::count, static_cast<int64_t>(n)));
}

void BattleSimulation::_fire_field() {
    const double radius = field_radius();
    _area_damage(center, radius, _volley_damage(WeaponCatalog::FIELD), WeaponCatalog::FIELD);
    _emit(BattleEvent::make(BattleEventType::field, center, center, WeaponCatalog::FIELD, radius)
              .with(EventKey::radius, radius)
              .with(EventKey::tier, static_cast<int64_t>(module_levels[WeaponCatalog::FIELD])));
}

void BattleSimulation::_fire_healing() {
    // Damage cards and research of the healing weapon raise its healing too.
    const int l = module_levels[WeaponCatalog::HEALING];
    double amount = (6.0 + 2.0 * l) * _damage_factor(WeaponCatalog::HEALING) *
                    (1.0 + 0.03 * advanced_levels[HEALING_RATE]);
    amount += _combo_bulwark_bonus();
    const double restored = _heal_core(amount);
    _emit(BattleEventType::heal, module_position(WeaponCatalog::HEALING), center,
          WeaponCatalog::HEALING, restored);
    _combo_medical_orbit(amount);
}

// A cone in front of the weapon, whatever it aims at: pushes enemies away, then
// strikes them.
void BattleSimulation::_fire_sonic() {
    const SonicProperties p = sonic_properties();
    const Vec2 origin = module_position(WeaponCatalog::SONIC);
    const double facing = module_forward_angle(WeaponCatalog::SONIC);
    const Vec2 forward = from_angle(facing);
    const double damage = _volley_damage(WeaponCatalog::SONIC);
    const ConeTest cone(p.half_angle);
    _enemy_grid_live = false;  // the wave pushes enemies
    // Each push moves only its own enemy and a death only fills its gap with
    // an enemy already passed, so who stands in the cone is settled first,
    // without branches on the crowd.
    std::array<int32_t, MAX_ENEMIES> caught;
    int listed = 0;
    const int n = enemies.size();
    for (int i = 0; i < n; ++i) {
        const Vec2 offset = sub(widen(enemies.enemy_positions[static_cast<size_t>(i)]), origin);
        caught[static_cast<size_t>(listed)] = i;
        listed += !(length(offset) > p.radius) & cone.may_be_inside(forward, offset);
    }
    for (int r = listed - 1; r >= 0; --r) {
        const int i = caught[static_cast<size_t>(r)];
        const size_t k = static_cast<size_t>(i);
        const Vec2 c = widen(enemies.enemy_positions[k]);
        const Vec2 offset = sub(c, origin);
        if (cone(forward, offset) == ConeTest::unsure &&
            angle_between(forward, offset) > p.half_angle) {
            continue;
        }
        const double push =
            p.knockback * (_is_boss(enemies.enemy_kinds[k]) ? BOSS_KNOCKBACK_SHARE : 1.0);
        // An enemy right on the weapon is pushed along the cone's axis.
        const Vec2 moved = add(c, scale(unit_or(offset, forward), push));
        enemies.enemy_positions[k] = {static_cast<float>(moved.x), static_cast<float>(moved.y)};
        _damage_enemy(i, damage, WeaponCatalog::SONIC);
    }
    _emit(BattleEvent::make(BattleEventType::sonic, origin, add(origin, scale(forward, p.radius)),
                            WeaponCatalog::SONIC, p.radius)
              .with(EventKey::radius, p.radius)
              .with(EventKey::angle, facing)
              .with(EventKey::half_angle, p.half_angle)
              .with(EventKey::duration, SONIC_WAVE_SECONDS));
    _combo_resonance();
    _combo_echo_cannon();
}

// A mine is laid in front of the weapon whether or not an enemy is near.
void BattleSimulation::_fire_mines() {
    const int l = module_levels[WeaponCatalog::MINES];
    const Vec2 forward = from_angle(module_forward_angle(WeaponCatalog::MINES));
    const Vec2 at = add(center, scale(forward, 130.0 + 5.0 * l));
    _launch(ProjectileKind::mine, WeaponCatalog::MINES, at, Vec2{}, -1,
            _volley_damage(WeaponCatalog::MINES), l);
}

void BattleSimulation::_fire_focus() {
    // With every beam in use there is nothing to aim.
    if (focus_beams.size() >= static_cast<size_t>(MAX_FOCUS_BEAMS)) return;
    const int target = module_target_index(WeaponCatalog::FOCUS);
    if (target < 0) return;
    const int l = std::max(1, static_cast<int>(module_levels[WeaponCatalog::FOCUS]));
    const size_t t = static_cast<size_t>(target);
    FocusBeam beam;
    beam.from = module_position(WeaponCatalog::FOCUS);
    beam.to = widen(enemies.enemy_positions[t]);
    beam.duration = (FOCUS_DURATION_BEATS[static_cast<size_t>(std::min(l, 4) - 1)] +
                     0.25 * std::max(0, l - 4)) *
                    BEAT_INTERVAL;
    beam.ttl = beam.duration;
    beam.timer = 0.0;
    beam.damage = _volley_damage(WeaponCatalog::FOCUS);
    beam.module = WeaponCatalog::FOCUS;
    beam.target_id = enemies.enemy_ids[t];
    beam.radius = 12.0 + 3.0 * l;
    focus_beams.push_back(beam);
    _emit(BattleEvent::make(BattleEventType::focus, beam.from, beam.to, WeaponCatalog::FOCUS,
                            beam.duration)
              .with(EventKey::duration, beam.duration));
}

}  // namespace zivolo
