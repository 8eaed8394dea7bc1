// Damage resolution and the central emitter: every hit of every source ends in
// _damage_enemy; the core fires a volley on every quarter-beat.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include <emmintrin.h>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/plane_math.hpp"
#include "core/catalog/enemy_roster.hpp"

namespace zivolo {

namespace {

constexpr int MAX_VOLLEY_CHARGES = 24;
constexpr int MAX_CORE_CHARGES_IN_FLIGHT = 64;
constexpr double CORE_MUZZLE_DISTANCE = 24.0;  // charges leave the core this far out
constexpr double CORE_LANE_SPACING = 9.0;      // parallel lanes sit this far apart
// A target right on the core is fired at along the ring's zero angle.
constexpr Vec2 FALLBACK_DIRECTION = {1.0, 0.0};

Vec2 to_vec(Vec2f p) {
    return plane::widen(p);
}
Vec2 operator+(Vec2 a, Vec2 b) {
    return plane::add(a, b);
}
Vec2 operator-(Vec2 a, Vec2 b) {
    return plane::sub(a, b);
}
Vec2 operator*(Vec2 a, double s) {
    return plane::scale(a, s);
}
using plane::dot;
using plane::length;
using plane::unit_or;

int clamp_level(int64_t level) {
    return static_cast<int>(std::clamp<int64_t>(level, 0, std::numeric_limits<int32_t>::max()));
}

bool contains_id(std::span<const int32_t> ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Kinds whose flat armour takes a share of every blow.
constexpr bool armoured_kind(int kind) {
    return kind == EnemyRoster::IRONCLAD || kind == EnemyRoster::BASTION ||
           kind == EnemyRoster::ARMORED_CHAIN;
}

// How a kind wards a blow off, and whether it is a boss: one look for both.
enum Ward : uint8_t { PLAIN = 0, PLATES = 1, ARMOUR = 2, WARDS = 3 };
constexpr uint8_t WARD_BITS = 3, BOSS_BIT = 4;
constexpr std::array<uint8_t, BattleSimulation::ENEMY_COUNT> KIND_TRAITS = [] {
    std::array<uint8_t, BattleSimulation::ENEMY_COUNT> t{};
    t[EnemyRoster::PLATED] = PLATES;
    for (int k = 0; k < BattleSimulation::ENEMY_COUNT; ++k) {
        if (armoured_kind(k)) t[static_cast<size_t>(k)] = ARMOUR;
    }
    for (int k : CampaignCatalog::BOSS_KINDS) t[static_cast<size_t>(k)] |= BOSS_BIT;
    return t;
}();
inline uint8_t traits_of(int kind) {
    if (static_cast<unsigned>(kind) >= KIND_TRAITS.size()) [[unlikely]]
        return 0;
    return KIND_TRAITS[static_cast<size_t>(kind)];
}

// What plates or armour leave of a blow.
inline double under_plates(double d, double p) {
    return d * std::min(1.0, 0.65 + 0.035 * p);
}
inline double under_armour(double d, double p, int64_t wave) {
    const double armour = 3.0 * (1.0 + 0.07 * static_cast<double>(wave)) / (1.0 + 0.25 * p);
    return std::max(0.25 * d, d - armour) * (1.0 + 0.04 * p);
}

// What is left of a blow once an enemy of this kind has warded it off, scaled
// for the player's side.
inline double protected_damage(int kind, float phase, double amount, double p,
                               bool ignore_flat_armor, int64_t wave) {
    double d = amount;
    if (kind == EnemyRoster::PLATED && phase > 0.0f) d = under_plates(d, p);
    if (armoured_kind(kind) && !ignore_flat_armor) d = under_armour(d, p, wave);
    return d * BattleSimulation::PLAYER_DAMAGE_SCALE;
}

// The same for a ward already known to hold.
inline double warded(int ward, double amount, double p, int64_t wave) {
    double d = amount;
    if (ward == PLATES) d = under_plates(d, p);
    if (ward == ARMOUR) d = under_armour(d, p, wave);
    return d * BattleSimulation::PLAYER_DAMAGE_SCALE;
}

}  // namespace

int BattleSimulation::core_target_count() const {
    return CORE_BASE_TARGETS +
           static_cast<int>(std::clamp<int64_t>(core_mechanic_level, 0, MAX_MODULE_LEVEL));
}

double BattleSimulation::_damage_factor(int module) const {
    // The energy pulse has its own formula: no levels, no permanent bonuses.
    if (module >= MODULE_COUNT) return 1.0;
    const bool core = module < 0;
    const double level = core ? static_cast<double>(core_damage_level)
                              : static_cast<double>(damage_levels[static_cast<size_t>(module)]);
    const size_t research = core ? 0 : static_cast<size_t>(module) + 1;
    return (1.0 + 0.18 * level) * _damage_multiplier *
           static_cast<double>(_weapon_multipliers[research]);
}

std::pair<double, double> BattleSimulation::_attack_profile(int module) const {
    double interval = BEAT_INTERVAL;
    if (module >= 0 && module < MODULE_COUNT) {
        interval = BEAT_INTERVAL * BEAT_STRIDES[static_cast<size_t>(module)];
    }
    return {interval, _damage_factor(module)};
}

inline BattleSimulation::Blow BattleSimulation::_blow_of(int module) const {
    // Pierce and crit ranks of the source; the pulse has neither.
    Blow b;
    b.module = module;
    if (module < 0) {
        b.pierce = clamp_level(core_pierce_level);
        b.crit = clamp_level(core_crit_level);
    } else if (module < MODULE_COUNT) {
        b.pierce = clamp_level(pierce_levels[static_cast<size_t>(module)]);
        b.crit = clamp_level(crit_levels[static_cast<size_t>(module)]);
    }
    b.rank = static_cast<double>(b.pierce);
    b.pierce_factor = 1.0 + 0.025 * b.pierce;
    if (b.crit > 0) {
        b.crit_chance = std::min(0.65, 0.05 + 0.015 * b.crit);
        b.crit_factor = 1.5 + 0.1 * b.crit;
    }
    return b;
}

// Inline here: an area's blows share one source and skip the checks.
inline void BattleSimulation::_strike(size_t i, double amount, const Blow& blow) {
    const int module = blow.module;
    const int kind = enemies.enemy_kinds[i];
    const bool boss = _is_boss(kind);
    // The pulse strikes bosses three times as hard and ignores their armour.
    const bool boss_pulse = module == WeaponCatalog::PULSE && boss;

    double d = boss_pulse ? amount * PULSE_BOSS_DAMAGE_SCALE : amount;
    bool critical = false;
    if (blow.crit > 0) critical = _rng.randf() < blow.crit_chance;
    d *= blow.pierce_factor;
    if (critical) d *= blow.crit_factor;
    float& phase = enemies.enemy_phase[i];
    d = protected_damage(kind, phase, d, blow.rank, boss_pulse, wave);

    if (kind == EnemyRoster::PLATED && phase > 0.0f) phase = std::max(0.0f, phase - 1.0f);
    _land(i, module, d, critical, boss);
}

struct BattleSimulation::AreaBlow {
    Blow blow;
    // What is left of the amount, by ward, then the same for a critical blow;
    // the critical ones are set only with crit ranks, and read only then.
    std::array<double, 2 * WARDS> left;
};

inline void BattleSimulation::_strike_in_area(size_t i, const AreaBlow& a) {
    const uint8_t traits = traits_of(enemies.enemy_kinds[i]);
    bool critical = false;
    if (a.blow.crit > 0) critical = _rng.randf() < a.blow.crit_chance;
    int ward = traits & WARD_BITS;
    if (ward == PLATES) {
        // Plates take their share only while there are some left.
        float& phase = enemies.enemy_phase[i];
        if (phase > 0.0f) {
            phase = std::max(0.0f, phase - 1.0f);
        } else {
            ward = PLAIN;
        }
    }
    const size_t k = static_cast<size_t>(ward) + (critical ? size_t{WARDS} : 0);
    _land(i, a.blow.module, a.left[k], critical, (traits & BOSS_BIT) != 0);
}

inline void BattleSimulation::_land(size_t i, int module, double d, bool critical, bool boss) {
    float& hp = enemies.enemy_hp[i];
    const float left = static_cast<float>(static_cast<double>(hp) - d);
    hp = left;
    // The pulse striking a boss pushes the oldest event out of a full queue.
    static constexpr BattleEvent hit_shape =
        BattleEvent::shape({EventKey::enemy_id, EventKey::critical, EventKey::boss});
    if (BattleEvent* e =
            _events.emplace_event_at(hit_shape, BattleEventType::hit, enemies.enemy_positions[i],
                                     module, d, module == WeaponCatalog::PULSE && boss)) {
        e->enemy_id = enemies.enemy_ids[i];
        e->critical = critical;
        e->boss = boss;
    }
    if (left > 0.0f) return;
    _enemy_falls(static_cast<int>(i), module, to_vec(enemies.enemy_positions[i]));
}

void BattleSimulation::_damage_enemy(int index, double amount, int module) {
    // Each test one comparison: below 0 wraps past the size, and a number
    // below 0, infinite or none fails one of the two bounds.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(enemies.size())) return;
    if (!(amount >= 0.0 && amount <= std::numeric_limits<double>::max())) return;
    const Blow blow = _blow_of(module);
    // Most blows draw nothing, are not the pulse and find room for their
    // event: inline here they call out only for a fall.
    if (blow.crit > 0 || module == WeaponCatalog::PULSE || _events.full()) [[unlikely]] {
        _strike_apart(static_cast<size_t>(index), amount, module);
        return;
    }
    _strike(static_cast<size_t>(index), amount, blow);
}

// The blow is worked out again here, so the common path above need not keep
// it in memory for this call.
[[gnu::noinline]] void BattleSimulation::_strike_apart(size_t i, double amount, int module) {
    _strike(i, amount, _blow_of(module));
}

void BattleSimulation::_enemy_falls(int index, int module, Vec2 at) {
    const size_t i = static_cast<size_t>(index);
    const int kind = enemies.enemy_kinds[i];
    const int32_t id = enemies.enemy_ids[i];
    const bool quota = enemies._enemy_quota[i] != 0;
    const bool chained = enemies.enemy_chain_ids[i] > 0;
    const double radius = static_cast<double>(enemies.enemy_radii[i]);
    _count_up(kills);
    if (_is_boss(kind)) {
        if (is_campaign() && id == _campaign_boss_id) {
            campaign_boss_defeated = true;
            _queue_draft(DraftKind::boss, 3);
        }
        _count_up(bosses_killed);
        _count_up(battle_energy, 8);
        if (!is_campaign()) _heal_core(35.0);
    }
    static constexpr BattleEvent burst_shape = BattleEvent::shape({EventKey::kill});
    if (BattleEvent* e =
            _emit_new(burst_shape, BattleEventType::burst, at, at, module, 1.8 * radius)) {
        e->kill = true;
    }
    _remove_enemy(index);
    _record_kill(quota);

    // What a death leaves behind is not part of the wave's quota.
    if (kind == EnemyRoster::SPLITTER) {
        _spawn_enemy(EnemyRoster::RUNNER, false, at + Vec2{10.0, 0.0}, 0.5);
        _spawn_enemy(EnemyRoster::RUNNER, false, at - Vec2{10.0, 0.0}, 0.5);
    } else if (kind == EnemyRoster::ARMORED_CHAIN && !chained) {
        for (int k = 0; k < 3; ++k) {
            const double a = k * 2.0 * std::numbers::pi / 3.0;
            _spawn_enemy(EnemyRoster::GRUNT, false, at + Vec2{std::cos(a), std::sin(a)} * 14.0,
                         0.35);
        }
    }
}

double BattleSimulation::_damage_after_protection(int index, double amount, int penetration,
                                                  bool ignore_flat_armor) const {
    if (index < 0 || index >= enemies.size()) return amount * PLAYER_DAMAGE_SCALE;
    const size_t i = static_cast<size_t>(index);
    return protected_damage(enemies.enemy_kinds[i], enemies.enemy_phase[i], amount,
                            static_cast<double>(std::max(0, penetration)), ignore_flat_armor, wave);
}

// One quarter-beat volley of the core; true when a charge left.
bool BattleSimulation::_fire_core(double scheduled_time) {
    const double f = _damage_factor(WeaponCatalog::CORE);

    int core_in_flight = 0;
    for (const Projectile& p : projectiles) {
        if (p.module == WeaponCatalog::CORE) ++core_in_flight;
    }
    int budget =
        std::min({MAX_VOLLEY_CHARGES, MAX_PROJECTILES - static_cast<int>(projectiles.size()),
                  MAX_CORE_CHARGES_IN_FLIGHT - core_in_flight});
    if (budget <= 0) return false;

    std::array<double, MAX_ENEMIES> incoming;
    _core_incoming_damage(incoming);
    // Nothing a volley does moves an enemy or changes what is incoming, so the
    // scores hold for all its targets.
    CoreTargetScores scores;
    std::array<int, MAX_ENEMIES> listed;

    // Parallel lanes: 1 at level 0, then one more per three levels, at most 4.
    const int k = std::clamp(advanced_level("core:projectiles"), 0, MAX_MODULE_LEVEL);
    const int wanted = 1 + std::min(3, (k + 2) / 3);
    const double lane_bonus = 1.0 + 0.04 * k;
    const int targets = core_target_count();

    BattleEvent shot_keys;
    shot_keys.with(EventKey::manual, false)
        .with(EventKey::projectile, true)
        .with(EventKey::scheduled_time, scheduled_time);

    bool launched = false;

    // The loop below takes at most one target per charge of its budget.
    std::array<int, MAX_VOLLEY_CHARGES> order;
    const int most = std::min(targets, budget);
    const int scored = _core_target_scores(incoming, most, scores, listed);
    const int ordered =
        _core_target_order(scores, std::span<const int>(listed.data(), static_cast<size_t>(scored)),
                           std::span<int>(order.data(), static_cast<size_t>(most)));
    for (int shot = 0; shot < targets && budget > 0; ++shot) {
        if (static_cast<int>(projectiles.size()) >= MAX_PROJECTILES) break;
        if (shot >= ordered) break;
        const size_t t = static_cast<size_t>(order[static_cast<size_t>(shot)]);
        const int32_t target_id = enemies.enemy_ids[t];

        // Fewer lanes when the budget runs short, each carrying more, so the
        // volley's damage on the target stays the same.
        const int share = std::max(1, std::min(targets - shot, enemies.size()));
        int lanes = std::min(wanted, std::max(1, budget / share));
        lanes = std::min(lanes, budget);
        if (lanes <= 0) break;
        budget -= lanes;
        const double damage =
            CORE_CHARGE_DAMAGE * f * wanted / static_cast<double>(lanes) * lane_bonus;

        const Vec2 dir = unit_or(to_vec(enemies.enemy_positions[t]) - center, FALLBACK_DIRECTION);
        const Vec2 across = plane::perp(dir);
        const Vec2 velocity = dir * CORE_CHARGE_SPEED;
        for (int j = 0; j < lanes; ++j) {
            const double offset = (j - (lanes - 1) / 2.0) * CORE_LANE_SPACING;
            const Vec2 start = center + dir * CORE_MUZZLE_DISTANCE + across * offset;
            launched |= _launch(ProjectileKind::core_charge, WeaponCatalog::CORE, start, velocity,
                                target_id, damage, 1, false, &shot_keys) != nullptr;
        }
    }

    return launched;
}

double BattleSimulation::_core_expected_damage(int index, double amount) const {
    const int p = clamp_level(core_pierce_level);
    return _damage_after_protection(index, amount * (1.0 + 0.025 * p), p);
}

void BattleSimulation::_core_incoming_damage(std::array<double, MAX_ENEMIES>& incoming) const {
    incoming.fill(0.0);
    for (const Projectile& charge : projectiles) {
        if (charge.kind != ProjectileKind::core_charge) continue;
        if (charge.target_id < 0 || charge.target_id > std::numeric_limits<int32_t>::max()) {
            continue;
        }
        const int32_t target_id = static_cast<int32_t>(charge.target_id);
        const int i = enemies.index_of(target_id);
        if (i < 0) continue;
        if (charge.hit_ids.contains(target_id)) continue;
        const size_t t = static_cast<size_t>(i);
        const Vec2 target = to_vec(enemies.enemy_positions[t]);
        const double r = static_cast<double>(enemies.enemy_radii[t]);
        const Vec2 to_target = target - charge.position;
        // A charge flying away from its target will not reach it.
        if (!(dot(charge.velocity, to_target) > 0.0)) continue;
        const Vec2 dir = unit_or(charge.velocity, FALLBACK_DIRECTION);
        const Vec2 end = charge.position + dir * (length(to_target) + r);
        const double reach = r + charge.radius;
        if (!(plane::segment_distance_squared(charge.position, end, target) <= reach * reach)) {
            continue;
        }
        incoming[t] += _core_expected_damage(i, charge.damage);
    }
}

BattleSimulation::CoreTargetScore BattleSimulation::_core_target_score(
    size_t t, double squared_distance, const std::array<double, MAX_ENEMIES>& incoming) const {
    CoreTargetScore o;
    const double d = std::sqrt(squared_distance);
    o.in_range = d <= CORE_RANGE;

    // Ranged attackers go first, the more so once they can hit the core.
    const int kind = enemies.enemy_kinds[t];
    const double r = static_cast<double>(enemies.enemy_radii[t]);
    const int place = enemies.enemy_chain_orders[t];
    const double stop = EnemyRoster::stop_distance(kind, r);
    const double chained = place * (2.0 * r + CHAIN_GAP);
    const double reach = kind == EnemyRoster::TWIN_GUNNER && place > 0 ? stop + chained : stop;
    const double lead = d <= reach + 1.0 ? 140.0 : 45.0;
    o.score = d - (EnemyRoster::is_ranged(kind) ? lead : 0.0);
    // Charges already on their way will kill it: prefer someone else.
    o.doomed = !(incoming[t] + 1e-6 < static_cast<double>(enemies.enemy_hp[t]));
    return o;
}

int BattleSimulation::_core_target_scores(const std::array<double, MAX_ENEMIES>& incoming, int most,
                                          CoreTargetScores& out,
                                          std::array<int, MAX_ENEMIES>& listed) const {
    if (most <= 0) return 0;
    const int n = enemies.size();
    // Near enough the origin a float keeps the core's place to a few
    // ten-thousandths, well inside the slack of the bounds.
    const bool bounded = most < n && std::fabs(center.x) <= 4096.0 && std::fabs(center.y) <= 4096.0;
    const int k = bounded ? _core_target_candidates(incoming, most, listed) : -1;
    int m = k;
    if (k < 0) {
        m = n;
        for (int i = 0; i < n; ++i) listed[static_cast<size_t>(i)] = i;
    }
    // The exact score decides, the range too.
    int kept = 0;
    for (int c = 0; c < m; ++c) {
        const size_t t = static_cast<size_t>(listed[static_cast<size_t>(c)]);
        const Vec2 off = to_vec(enemies.enemy_positions[t]) - center;
        out[t] = _core_target_score(t, dot(off, off), incoming);
        listed[static_cast<size_t>(kept)] = static_cast<int>(t);
        kept += out[t].in_range ? 1 : 0;
    }
    return kept;
}

int BattleSimulation::_core_target_candidates(const std::array<double, MAX_ENEMIES>& incoming,
                                              int most,
                                              std::array<int, MAX_ENEMIES>& listed) const {
    // Four at a time without a branch, in floats: bounds lo <= score <= hi of
    // each enemy in range and not doomed, else none; lo also of those too
    // near the edge of the range to tell (hi needs them surely in). The
    // columns hold the whole capacity, so the last four may read spare slots.
    constexpr double RANGE_SQUARED = CORE_RANGE * CORE_RANGE;
    constexpr float SLACK = 1e-2f;  // far above a float root's error here
    constexpr float NONE = std::numeric_limits<float>::infinity();
    static_assert(MAX_ENEMIES % 4 == 0);
    const int n = enemies.size();
    const int blocks = (n + 3) / 4;
    alignas(16) std::array<float, MAX_ENEMIES> low;
    std::array<float, MAX_ENEMIES / 4> block_high;  // least hi of each four

    const __m128 cx = _mm_set1_ps(static_cast<float>(center.x));
    const __m128 cy = _mm_set1_ps(static_cast<float>(center.y));
    const __m128 surely_in = _mm_set1_ps(static_cast<float>(RANGE_SQUARED * (1.0 - 1e-4)));
    const __m128 maybe_in = _mm_set1_ps(static_cast<float>(RANGE_SQUARED * (1.0 + 1e-4)));
    const __m128d margin = _mm_set1_pd(1e-6);
    const __m128 none = _mm_set1_ps(NONE);
    const __m128 slack = _mm_set1_ps(SLACK);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    const __m128i count = _mm_set1_epi32(n);
    const auto kind_is = [](__m128i k, int kind) {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(k, _mm_set1_epi32(kind)));
    };
    const auto stop_of = [](__m128 is, int kind) {
        return _mm_and_ps(is, _mm_set1_ps(static_cast<float>(EnemyRoster::info(kind).stop)));
    };
    const auto select = [](__m128 is, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(is, yes), _mm_andnot_ps(is, no));
    };
    // Not doomed, as the exact score decides it, two at a time.
    const auto alive_two = [&](size_t i) {
        const __m128d hp = _mm_cvtps_pd(_mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&enemies.enemy_hp[i]))));
        return _mm_castpd_ps(_mm_cmplt_pd(_mm_add_pd(_mm_loadu_pd(&incoming[i]), margin), hp));
    };
    const float* at = &enemies.enemy_positions[0].x;
    for (int b = 0; b < blocks; ++b) {
        const size_t t = static_cast<size_t>(4 * b);
        const __m128 p0 = _mm_loadu_ps(at + 2 * t);      // x0 y0 x1 y1
        const __m128 p1 = _mm_loadu_ps(at + 2 * t + 4);  // x2 y2 x3 y3
        const __m128 dx = _mm_sub_ps(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0)), cx);
        const __m128 dy = _mm_sub_ps(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1)), cy);
        const __m128 x = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        const __m128 d = _mm_sqrt_ps(x);
        const __m128 inside = _mm_castsi128_ps(
            _mm_cmplt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(static_cast<int>(t))), count));
        const __m128 alive = _mm_and_ps(
            inside, _mm_shuffle_ps(alive_two(t), alive_two(t + 2), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128 maybe = _mm_and_ps(alive, _mm_cmple_ps(x, maybe_in));
        const __m128 surely = _mm_and_ps(alive, _mm_cmple_ps(x, surely_in));

        // The reach that decides a ranged enemy's lead, as the exact score has it.
        const __m128i k =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&enemies.enemy_kinds[t]));
        const __m128 shooter = kind_is(k, EnemyRoster::SHOOTER);
        const __m128 artillery = kind_is(k, EnemyRoster::ARTILLERY);
        const __m128 twin = kind_is(k, EnemyRoster::TWIN_GUNNER);
        const __m128 sniper = kind_is(k, EnemyRoster::SNIPER);
        const __m128 ranged = _mm_or_ps(_mm_or_ps(shooter, artillery), _mm_or_ps(twin, sniper));
        const __m128i place =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&enemies.enemy_chain_orders[t]));
        const __m128 r = _mm_loadu_ps(&enemies.enemy_radii[t]);
        const __m128 follows =
            _mm_and_ps(twin, _mm_castsi128_ps(_mm_cmpgt_epi32(place, _mm_setzero_si128())));
        const __m128 chained =
            _mm_mul_ps(_mm_cvtepi32_ps(place),
                       _mm_add_ps(_mm_add_ps(r, r), _mm_set1_ps(static_cast<float>(CHAIN_GAP))));
        const __m128 stop = _mm_or_ps(_mm_or_ps(stop_of(shooter, EnemyRoster::SHOOTER),
                                                stop_of(artillery, EnemyRoster::ARTILLERY)),
                                      _mm_or_ps(stop_of(twin, EnemyRoster::TWIN_GUNNER),
                                                stop_of(sniper, EnemyRoster::SNIPER)));
        const __m128 reach =
            _mm_add_ps(_mm_add_ps(stop, _mm_and_ps(follows, chained)), _mm_set1_ps(1.0f));
        const auto lead = [&](__m128 in) {
            return _mm_and_ps(ranged, select(in, _mm_set1_ps(140.0f), _mm_set1_ps(45.0f)));
        };
        // The largest lead it may have sets the low bound, the least the high one.
        const __m128 lead_most = lead(_mm_cmple_ps(d, _mm_add_ps(reach, slack)));
        const __m128 lead_least = lead(_mm_cmple_ps(d, _mm_sub_ps(reach, slack)));
        const __m128 lo = _mm_sub_ps(_mm_sub_ps(d, slack), lead_most);
        const __m128 hi = _mm_sub_ps(_mm_add_ps(d, slack), lead_least);
        _mm_store_ps(&low[t], select(maybe, lo, none));
        __m128 h = select(surely, hi, none);
        h = _mm_min_ps(h, _mm_movehl_ps(h, h));
        h = _mm_min_ss(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 1, 1, 1)));
        block_high[static_cast<size_t>(b)] = _mm_cvtss_f32(h);
    }
    // Counting the fours by their least high bound, in steps of 8 from -144,
    // gives a bound that at least `most` fours hold someone in range and not
    // doomed scoring below: the last score taken is no higher, no doomed one
    // is taken, and only those whose low bound reaches it can be. Rounding
    // only ever moves a four up a step.
    constexpr int STEPS = 48;  // -144 .. 240, then those with no bound
    std::array<int, STEPS + 1> fours{};
    for (int b = 0; b < blocks; ++b) {
        const float h = std::min(block_high[static_cast<size_t>(b)], 1e4f);
        const int step = static_cast<int>((h + 144.0f) * 0.125f);
        ++fours[static_cast<size_t>(std::clamp(step, 0, STEPS))];
    }
    float last = NONE;
    for (int step = 0, below = 0; step < STEPS; ++step) {
        below += fours[static_cast<size_t>(step)];
        if (below >= most) {
            last = -144.0f + 8.0f * static_cast<float>(step + 1);
            break;
        }
    }
    if (!(last < NONE)) return -1;

    int k = 0;
    const __m128 bound = _mm_set1_ps(last);
    for (int b = 0; b < blocks; ++b) {
        const __m128 reaches = _mm_cmple_ps(_mm_load_ps(&low[static_cast<size_t>(4 * b)]), bound);
        for (unsigned m = static_cast<unsigned>(_mm_movemask_ps(reaches)); m != 0; m &= m - 1) {
            listed[static_cast<size_t>(k++)] = 4 * b + std::countr_zero(m);
        }
    }
    return k;
}

int BattleSimulation::_core_target_order(const CoreTargetScores& scores,
                                         std::span<int> order) const {
    // Those in range, gathered without a branch on it.
    std::array<int, MAX_ENEMIES> in_range;
    int n = 0;
    for (int i = 0; i < enemies.size(); ++i) {
        in_range[static_cast<size_t>(n)] = i;
        n += scores[static_cast<size_t>(i)].in_range ? 1 : 0;
    }
    return _core_target_order(scores, std::span<const int>(in_range.data(), static_cast<size_t>(n)),
                              order);
}

int BattleSimulation::_core_target_order(const CoreTargetScores& scores,
                                         std::span<const int> listed, std::span<int> order) const {
    // a goes before b, an earlier index: equals keep the order of the table.
    const auto before = [&scores](int a, int b) {
        const CoreTargetScore& x = scores[static_cast<size_t>(a)];
        const CoreTargetScore& y = scores[static_cast<size_t>(b)];
        return x.doomed != y.doomed ? y.doomed : x.score < y.score;
    };
    const int most = static_cast<int>(order.size());
    int held = 0;
    for (const int i : listed) {
        if (held == most && (held == 0 || !before(i, order[static_cast<size_t>(held - 1)]))) {
            continue;
        }
        int at = held < most ? held++ : held - 1;
        for (; at > 0 && before(i, order[static_cast<size_t>(at - 1)]); --at) {
            order[static_cast<size_t>(at)] = order[static_cast<size_t>(at - 1)];
        }
        order[static_cast<size_t>(at)] = i;
    }
    return held;
}

int BattleSimulation::_nearest_in_table(Vec2 point, double radius,
                                        std::span<const int32_t> excluded) const {
    if (!(radius > 0.0)) return -1;
    int best = -1;
    double best_d2 = radius * radius;
    for (int i = 0; i < enemies.size(); ++i) {
        const size_t t = static_cast<size_t>(i);
        const Vec2 off = to_vec(enemies.enemy_positions[t]) - point;
        const double d2 = dot(off, off);
        if (d2 < best_d2 && !contains_id(excluded, enemies.enemy_ids[t])) {
            best_d2 = d2;
            best = i;
        }
    }
    return best;
}

// Through the enemy grid while it pictures the table, else by the table.
int BattleSimulation::_nearest_to(Vec2 point, double radius,
                                  std::span<const int32_t> excluded) const {
    const EnemyGrid::Stamp now = {enemies.size(), kills, _next_enemy_id};
    if (!_enemy_grid_live || !(_enemy_grid.stamp() == now) || !(radius > 0.0) ||
        !std::isfinite(radius) || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        return _nearest_in_table(point, radius, excluded);
    }
    const double r2 = radius * radius;
    // Boxes that grow until the best one found is nearer than any enemy left
    // outside; the last covers the whole radius.
    for (double h = 40.0;; h *= 2.0) {
        const bool whole = h >= radius + 1.0 || h > 320.0;
        const double box = whole ? radius + 1.0 : h;
        int best = -1;
        double best_d2 = r2;
        _enemy_grid.visit_box(
            point.x - box, point.y - box, point.x + box, point.y + box,
            [&](const EnemyGrid::Entry& e) {
                const Vec2 off = {e.x - point.x, e.y - point.y};
                const double d2 = dot(off, off);
                // The lower index wins a tie, as in the table's order.
                const bool better = d2 < best_d2 || (d2 == best_d2 && best >= 0 && e.index < best);
                if (better && std::find(excluded.begin(), excluded.end(), e.id) == excluded.end()) {
                    best_d2 = d2;
                    best = e.index;
                }
            });
        if (whole || (best >= 0 && best_d2 <= (box - 1.0) * (box - 1.0))) return best;
    }
}

void BattleSimulation::_area_damage(Vec2 point, double radius, double damage, int module) {
    const double r2 = radius * radius;
    // Who is in reach is settled first, one bit per table index: the blows
    // move no one, a death only moves the last enemy into the gap, and what
    // it leaves behind joins at the end, so every enemy that stood in reach
    // keeps its index until its turn.
    std::array<uint64_t, (MAX_ENEMIES + 63) / 64> struck{};
    const auto measure = [&](Vec2 at, int index) {
        const Vec2 off = at - point;
        const uint64_t in = dot(off, off) <= r2 ? 1 : 0;
        struck[static_cast<size_t>(index) / 64] |= in << (index % 64);
    };
    if (_enemy_grid_live) {
        _refresh_enemy_grid();
        // A margin beyond the reach, so rounding at the edge never drops one.
        const double box = std::fabs(radius) + 1.0;
        const EnemyGrid::Runs runs =
            _enemy_grid.runs(point.x - box, point.y - box, point.x + box, point.y + box);
        // Two slots at a time, each lane as measure(); a slot past the run's
        // end is read (the columns have room) and left out.
        const double* xs = _enemy_grid.x();
        const double* ys = _enemy_grid.y();
        const int32_t* index = _enemy_grid.index();
        const __m128d px = _mm_set1_pd(point.x);
        const __m128d py = _mm_set1_pd(point.y);
        const __m128d reach = _mm_set1_pd(r2);
        for (int row = 0; row < runs.count; ++row) {
            const size_t at = static_cast<size_t>(row * runs.stride);
            const int end = runs.last[at];
            for (int k = runs.first[at]; k < end; k += 2) {
                const size_t s = static_cast<size_t>(k);
                const __m128d dx = _mm_sub_pd(_mm_loadu_pd(xs + s), px);
                const __m128d dy = _mm_sub_pd(_mm_loadu_pd(ys + s), py);
                const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
                const unsigned in = static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(d2, reach)));
                const bool pair = k + 1 < end;
                const size_t i0 = static_cast<size_t>(index[s]);
                const size_t i1 = pair ? static_cast<size_t>(index[s + 1]) : i0;
                struck[i0 / 64] |= uint64_t{in & 1u} << (i0 % 64);
                struck[i1 / 64] |= uint64_t{pair ? in >> 1 : 0u} << (i1 % 64);
            }
        }
    } else {
        for (int i = 0; i < enemies.size(); ++i) {
            measure(to_vec(enemies.enemy_positions[static_cast<size_t>(i)]), i);
        }
    }
    if (!std::isfinite(damage) || damage < 0.0) return;
    // From the last index, so a death moving the last enemy into the gap skips
    // no one, and what a death leaves behind waits for the next blow.
    const auto strike_each = [&](auto&& strike) {
        for (size_t w = struck.size(); w-- > 0;) {
            // Each word in a register: the blows never write the bits.
            for (uint64_t bits = struck[w]; bits != 0;) {
                const int bit = 63 ^ std::countl_zero(bits);
                bits ^= uint64_t{1} << bit;
                const int i = static_cast<int>(w) * 64 + bit;
                if (i < enemies.size()) strike(static_cast<size_t>(i));
            }
        }
    };
    AreaBlow a;
    a.blow = _blow_of(module);
    // The pulse treats bosses apart: it goes blow by blow.
    if (module == WeaponCatalog::PULSE) {
        strike_each([&](size_t i) { _strike(i, damage, a.blow); });
        return;
    }
    // The same operations as a single blow, once for each ward.
    const double plain = damage * a.blow.pierce_factor;
    const auto wards_of = [&](double d, size_t from) {
        for (int ward = PLAIN; ward < WARDS; ++ward) {
            a.left[from + static_cast<size_t>(ward)] = warded(ward, d, a.blow.rank, wave);
        }
    };
    wards_of(plain, 0);
    if (a.blow.crit > 0) wards_of(plain * a.blow.crit_factor, WARDS);
    strike_each([&](size_t i) { _strike_in_area(i, a); });
}

void BattleSimulation::_explode(Vec2 point, double radius, double damage, int module) {
    static constexpr BattleEvent explosion_shape =
        BattleEvent::shape({EventKey::radius, EventKey::damage});
    if (BattleEvent* e =
            _emit_new(explosion_shape, BattleEventType::explosion, point, point, module, radius)) {
        e->radius = radius;
        e->damage = damage;
    }
    _area_damage(point, radius, damage, module);
}

}  // namespace zivolo
