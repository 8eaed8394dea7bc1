// Enemies: movement on motion time, chains following their heads, attacks on
// the core through the sector shield, the bosses' abilities and removal.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/campaign_catalog.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/enemy_roster.hpp"

namespace zivolo {

namespace {

using R = EnemyRoster;
constexpr double PI = std::numbers::pi;

// A Dasher walks, stops to gather itself, then dashes, over a 4.8 s cycle.
constexpr double DASH_CYCLE = 4.8;
constexpr double DASH_STOP_AT = 3.5;
constexpr double DASH_GO_AT = 4.2;
constexpr double DASH_WALK = 0.75;
constexpr double DASH_RUSH = 3.8;
constexpr double DASH_WARNING = 0.7;

constexpr double SPRINT_RANGE = 110.0;
constexpr double SPRINT_FACTOR = 1.45;
constexpr double WEAVE_RATE = 3.0;
constexpr double WEAVE_SWAY = 0.75;

constexpr double WARDEN_WIND_UP = 1.1;
constexpr double BOSS_WIND_UP = 1.3;
constexpr double TWIN_SECOND_SHOT = 1.6;
constexpr double TWIN_SHOT_GAP = 0.24;
constexpr double SNIPER_SHOT = 5.2;
constexpr double SNIPER_WIND_UP = 0.65;

// Followers catch up this much faster than they walk.
constexpr double CHAIN_CATCH_UP = 1.35;
constexpr double SHIELD_BLOCK_SHARE = 0.7;
constexpr double REFLECTION_SHARE = 0.15;
constexpr double HEAL_BANK_CAP = 100.0;
// Rallied enemies get this much of their cooldown back.
constexpr double RALLY_HASTE = 0.8;
constexpr double TELEPORT_DISTANCE = 145.0;

// No default values, so a block of ways is not cleared before it is measured.
struct Dir {
    double x;
    double y;
};

double length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Unit vector of (x, y); the fallback for a vector of no length, so a body on
// the centre or on its target still gets a direction.
Dir unit_or(double x, double y, Dir fallback) {
    const double d = length(x, y);
    if (!(d > 0.0) || !std::isfinite(d)) return fallback;
    return {x / d, y / d};
}

constexpr Dir RIGHT = {1.0, 0.0};

// length(x, y) > limit, to the bit, the root taken only near the edge: away
// from it the squares decide, since a rounded root is on the same side of a
// limit a billionth away.
bool farther_than(double x, double y, double limit) {
    const double s = x * x + y * y;
    if (limit >= 1e-100 && limit <= 1e100) {
        const double edge = limit * limit;
        if (s > edge * (1.0 + 1e-9)) return true;
        if (s < edge * (1.0 - 1e-9)) return false;
    }
    return std::sqrt(s) > limit;
}

Vec2 to_vec(Vec2f p) {
    return {p.x, p.y};
}
// Writes a new position unless it leaves the range of a 32-bit real, so a
// battle restored with absurd sizes or speeds never holds an endless position.
void move_to(Vec2f& at, double x, double y) {
    constexpr double LIMIT = std::numeric_limits<float>::max();
    if (std::fabs(x) <= LIMIT && std::fabs(y) <= LIMIT) {
        at = {static_cast<float>(x), static_cast<float>(y)};
    }
}

}  // namespace

// Samples every chained enemy's position at the time the step began.
void BattleSimulation::_record_chain_history(double time) {
    // Most tables hold no chain at all; one pass without branches tells.
    const int n = enemies.size();
    int chained = 0;
    for (int i = 0; i < n; ++i) chained += enemies.enemy_chain_ids[static_cast<size_t>(i)] > 0;
    if (chained == 0) return;
    const float t = static_cast<float>(time);
    for (int i = 0; i < n; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (enemies.enemy_chain_ids[s] <= 0) continue;
        ChainHistory& h = enemies._chain_history[s];
        if (!h.empty() && time <= double{h.times[static_cast<size_t>(h.count - 1)]} + 1e-6)
            continue;
        h.push(enemies.enemy_positions[s], t);
    }
}

// An enemy's way to the centre: its length and direction, from the position
// whose bits it keeps.
struct Way {
    uint64_t at;
    double distance;
    Dir dir;
};

// Every enemy's way, a column for each part, so four are read at once.
struct Ways {
    std::array<uint64_t, EnemyTable::CAPACITY> at;
    std::array<double, EnemyTable::CAPACITY> distance;
    std::array<double, EnemyTable::CAPACITY> dir_x;
    std::array<double, EnemyTable::CAPACITY> dir_y;

    Way operator[](size_t s) const { return {at[s], distance[s], {dir_x[s], dir_y[s]}}; }
    void set(size_t s, const Way& w) {
        at[s] = w.at;
        distance[s] = w.distance;
        dir_x[s] = w.dir.x;
        dir_y[s] = w.dir.y;
    }
};

#if defined(__x86_64__)
bool has_avx() {
    return __builtin_cpu_supports("avx");
}

// The ways of the four enemies from index s, in two halves: the roots, with
// the offsets to the centre kept in the directions' place, then the
// divisions. The same roots and divisions as two at a time, each exactly
// rounded, so every way is bit for bit the same.
static __attribute__((target("avx"))) inline void root_four(const Vec2f* at, size_t s, __m256d cx,
                                                            __m256d cy, Ways& ways) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(at + s));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(at + s + 2));
    const __m256d tx =
        _mm256_sub_pd(cx, _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
    const __m256d ty =
        _mm256_sub_pd(cy, _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
    _mm_storeu_ps(reinterpret_cast<float*>(ways.at.data() + s), a);
    _mm_storeu_ps(reinterpret_cast<float*>(ways.at.data() + s + 2), b);
    _mm256_storeu_pd(ways.distance.data() + s,
                     _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(tx, tx), _mm256_mul_pd(ty, ty))));
    _mm256_storeu_pd(ways.dir_x.data() + s, tx);
    _mm256_storeu_pd(ways.dir_y.data() + s, ty);
}
static __attribute__((target("avx"))) inline void divide_four(size_t s, Ways& ways) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const __m256d d = _mm256_loadu_pd(ways.distance.data() + s);
    const __m256d ok =
        _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_GT_OQ), _mm256_cmp_pd(d, inf, _CMP_LT_OQ));
    _mm256_storeu_pd(ways.dir_x.data() + s,
                     _mm256_and_pd(_mm256_div_pd(_mm256_loadu_pd(ways.dir_x.data() + s), d), ok));
    _mm256_storeu_pd(ways.dir_y.data() + s,
                     _mm256_and_pd(_mm256_div_pd(_mm256_loadu_pd(ways.dir_y.data() + s), d), ok));
}

#else
bool has_avx() {
    return false;
}
#endif

// Kinds that only walk in and strike, indexed by kind + 1; unknown kinds take
// the general path.
constexpr std::array<bool, BattleSimulation::ENEMY_COUNT + 2> PLAIN_WALKER = [] {
    std::array<bool, BattleSimulation::ENEMY_COUNT + 2> t{};
    for (int k = 0; k < BattleSimulation::ENEMY_COUNT; ++k) {
        t[static_cast<size_t>(k) + 1] = k != R::TWIN_GUNNER && k != R::SNIPER && k != R::DASHER &&
                                        k != R::SPRINTER && k != R::WEAVER;
    }
    for (int k : CampaignCatalog::BOSS_KINDS) t[static_cast<size_t>(k) + 1] = false;
    return t;
}();

namespace {

// How the four-at-a-time walk treats a kind, indexed by kind + 1 held to
// 0..ENEMY_COUNT + 1 (either end an unknown kind): the stop distance of one it
// walks (0 for melee, which stop past their radius), -1 for an unknown kind,
// left to the walk below, -2 for a boss.
constexpr std::array<double, BattleSimulation::ENEMY_COUNT + 2> WALK_STOP = [] {
    std::array<double, BattleSimulation::ENEMY_COUNT + 2> t{};
    t[0] = -1.0;
    t[BattleSimulation::ENEMY_COUNT + 1] = -1.0;
    for (int k = 0; k < BattleSimulation::ENEMY_COUNT; ++k) {
        t[static_cast<size_t>(k) + 1] = R::KINDS[static_cast<size_t>(k)].stop;
    }
    for (int k : CampaignCatalog::BOSS_KINDS) t[static_cast<size_t>(k) + 1] = -2.0;
    return t;
}();

// What walk_four_at_a_time leaves to the walk below, one bit per enemy.
struct WalkBits {
    std::array<uint64_t, 4> walked;  // moved and cooled down here
    std::array<uint64_t, 4> visit;   // left to the walk, or walked and ready to attack
};

// Puts the first count enemies back as the four-wide walk found them.
void put_back(EnemyTable& e, const Ways& ways, const float* cooldowns_before,
              const float* phases_before, int count) {
    for (int j = 0; j < count; ++j) {
        const size_t s = static_cast<size_t>(j);
        e.enemy_positions[s] = std::bit_cast<Vec2f>(ways.at[s]);
        e._enemy_cooldowns[s] = cooldowns_before[s];
        e.enemy_phase[s] = phases_before[s];
    }
}

#if defined(__x86_64__)
// The lanes of a four-lane mask as 32-bit lanes, and back.
__attribute__((target("avx"))) inline __m128 narrow(__m256d m) {
    const __m256 f = _mm256_castpd_ps(m);
    return _mm_shuffle_ps(_mm256_castps256_ps128(f), _mm256_extractf128_ps(f, 1),
                          _MM_SHUFFLE(2, 0, 2, 0));
}
__attribute__((target("avx"))) inline __m256d widen(__m128 m) {
    return _mm256_castps_pd(_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_unpacklo_ps(m, m)),
                                                 _mm_unpackhi_ps(m, m), 1));
}

// The walk of every enemy that only walks in, four at a time, as many as fill
// whole fours: the ways as root_four and divide_four give them, then the same
// moves and cooldowns as the walk below, each lane through the same exactly
// rounded operations. What attacks, and every other enemy, is left to the walk
// below (bits). False, with every enemy put back, when the table holds a boss
// or a follower, whose steps read or change others. Only where the processor
// has AVX.
__attribute__((target("avx"))) bool walk_four_at_a_time(EnemyTable& e, int n, Vec2 center,
                                                        double dt, double motion,
                                                        double field_reach, double field_slow,
                                                        Ways& ways, float* cooldowns_before,
                                                        float* phases_before, WalkBits& bits,
                                                        int& fours) {
    Vec2f* at = e.enemy_positions.data();
    float* cooldowns = e._enemy_cooldowns.data();
    float* phases = e.enemy_phase.data();
    const __m256d cx = _mm256_set1_pd(center.x);
    const __m256d cy = _mm256_set1_pd(center.y);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d limit = _mm256_set1_pd(std::numeric_limits<float>::max());
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d melee = _mm256_set1_pd(R::MELEE_REACH);
    const __m256d sprint_range = _mm256_set1_pd(SPRINT_RANGE);
    const __m256d sprint_factor = _mm256_set1_pd(SPRINT_FACTOR);
    const __m256d inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const __m256d weave_sway = _mm256_set1_pd(WEAVE_SWAY);
    const __m256d dash_cycle = _mm256_set1_pd(DASH_CYCLE);
    const __m256d two_cycles = _mm256_set1_pd(2.0 * DASH_CYCLE);
    const __m256d dash_stop = _mm256_set1_pd(DASH_STOP_AT);
    const __m256d dash_go = _mm256_set1_pd(DASH_GO_AT);
    const __m256d dash_walk = _mm256_set1_pd(DASH_WALK);
    const __m256d dash_rush = _mm256_set1_pd(DASH_RUSH);
    const __m256d tiny = _mm256_set1_pd(1e-100);
    const __m256d margin = _mm256_set1_pd(1.0 + 1e-9);
    const __m256d boss_code = _mm256_set1_pd(-1.5);
    const __m256d reach = _mm256_set1_pd(field_reach);
    const __m256d slow = _mm256_set1_pd(field_slow);
    const __m256d motions = _mm256_set1_pd(motion);
    const __m256d dts = _mm256_set1_pd(dt);
    const __m128 zero_f = _mm_setzero_ps();
    const __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const __m128i minus_one = _mm_set1_epi32(-1);
    const __m128i past_kinds = _mm_set1_epi32(BattleSimulation::ENEMY_COUNT + 1);
    // The highest leader id and the lowest code seen: a follower or a boss.
    __m128i leaders = minus_one;
    __m256d lowest = zero;
    // The sine of every Weaver's new phase first, so the walk makes no call.
    const __m256d weave_step = _mm256_set1_pd(WEAVE_RATE * dt);
    alignas(16) std::array<float, EnemyTable::CAPACITY> sines;
    for (int j = 0; j + 4 <= n; j += 4) {
        const size_t s = static_cast<size_t>(j);
        // Read only in a four with a Weaver; one that is stunned has its sine
        // taken and left unread.
        int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.enemy_kinds.data() + s)),
            _mm_set1_epi32(R::WEAVER))));
        if (lanes == 0) continue;
        _mm_store_ps(sines.data() + s, _mm_setzero_ps());
        alignas(16) float woven[4];
        _mm_store_ps(woven, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(phases + s)),
                                                          weave_step)));
        for (; lanes != 0; lanes &= lanes - 1) {
            const int lane = std::countr_zero(static_cast<unsigned>(lanes));
            sines[s + static_cast<size_t>(lane)] = std::sin(woven[lane]);
        }
    }
    // Each four has its roots taken a few fours ahead of its walk and its
    // divisions one four nearer, so neither waits on the other, nor a
    // Weaver's turn on them, and all run beside the walk of the fours before
    // it; a walk moves only its own four.
    constexpr int ROOTS_AHEAD = 3;
    constexpr int DIVISIONS_AHEAD = 2;
    for (int j = 0; j < ROOTS_AHEAD && j * 4 + 4 <= n; ++j) {
        root_four(at, static_cast<size_t>(j) * 4, cx, cy, ways);
    }
    for (int j = 0; j < DIVISIONS_AHEAD && j * 4 + 4 <= n; ++j) {
        divide_four(static_cast<size_t>(j) * 4, ways);
    }
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const size_t s = static_cast<size_t>(k);
        if (k + 4 * ROOTS_AHEAD + 4 <= n) root_four(at, s + 4 * ROOTS_AHEAD, cx, cy, ways);
        if (k + 4 * DIVISIONS_AHEAD + 4 <= n) divide_four(s + 4 * DIVISIONS_AHEAD, ways);
        const __m128i kinds =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.enemy_kinds.data() + s));
        // kind + 1 wraps below 0 only for the largest kind, which is unknown.
        alignas(16) int32_t row[4];
        _mm_store_si128(
            reinterpret_cast<__m128i*>(row),
            _mm_min_epi32(_mm_max_epi32(_mm_sub_epi32(kinds, minus_one), _mm_setzero_si128()),
                          past_kinds));
        const __m256d code = _mm256_set_pd(
            WALK_STOP[static_cast<size_t>(row[3])], WALK_STOP[static_cast<size_t>(row[2])],
            WALK_STOP[static_cast<size_t>(row[1])], WALK_STOP[static_cast<size_t>(row[0])]);
        const __m128i wind_up = _mm_or_si128(_mm_cmpeq_epi32(kinds, _mm_set1_epi32(R::TWIN_GUNNER)),
                                             _mm_cmpeq_epi32(kinds, _mm_set1_epi32(R::SNIPER)));
        leaders = _mm_max_epi32(
            leaders,
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.enemy_leader_ids.data() + s)));
        lowest = _mm256_min_pd(lowest, code);

        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(at + s));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(at + s + 2));
        const __m128 xs = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 ys = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256d px = _mm256_cvtps_pd(xs);
        const __m256d py = _mm256_cvtps_pd(ys);
        const __m256d d = _mm256_loadu_pd(ways.distance.data() + s);
        const __m256d way_x = _mm256_loadu_pd(ways.dir_x.data() + s);
        const __m256d way_y = _mm256_loadu_pd(ways.dir_y.data() + s);
        // A Weaver sways off its way by the sine of its new phase; its turned
        // way is worked out first, so its root and divisions run beside the
        // rest of the four. One that is stunned has it left unread.
        const __m128 weaver = _mm_castsi128_ps(_mm_cmpeq_epi32(kinds, _mm_set1_epi32(R::WEAVER)));
        __m256d sway_x = zero;
        __m256d sway_y = zero;
        if (_mm_movemask_ps(weaver) != 0) {
            const __m256d sway =
                _mm256_mul_pd(_mm256_cvtps_pd(_mm_load_ps(sines.data() + s)), weave_sway);
            const __m256d nx = _mm256_add_pd(way_x, _mm256_mul_pd(way_y, sway));
            const __m256d ny = _mm256_sub_pd(way_y, _mm256_mul_pd(way_x, sway));
            const __m256d swayed =
                _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)));
            const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(swayed, zero, _CMP_GT_OQ),
                                             _mm256_cmp_pd(swayed, inf, _CMP_LT_OQ));
            sway_x = _mm256_and_pd(ok, _mm256_div_pd(nx, swayed));
            sway_y = _mm256_and_pd(ok, _mm256_div_pd(ny, swayed));
        }

        const __m256d radius = _mm256_cvtps_pd(_mm_loadu_ps(e.enemy_radii.data() + s));
        // Chosen by masks: a blend of gathered values would become branches.
        const __m256d ranged = _mm256_cmp_pd(code, zero, _CMP_GT_OQ);
        const __m256d stop = _mm256_or_pd(_mm256_and_pd(ranged, code),
                                          _mm256_andnot_pd(ranged, _mm256_add_pd(melee, radius)));
        const __m256d sprints = _mm256_and_pd(
            _mm256_cmp_pd(_mm256_cvtepi32_pd(kinds), _mm256_set1_pd(R::SPRINTER), _CMP_EQ_OQ),
            _mm256_cmp_pd(d, sprint_range, _CMP_LT_OQ));
        __m256d pace =
            _mm256_or_pd(_mm256_and_pd(sprints, sprint_factor), _mm256_andnot_pd(sprints, one));

        // A Dasher's cycle, where it needs no fmod and gives no warning; only
        // in a four that holds one.
        const __m128 phase = _mm_loadu_ps(phases + s);
        _mm_storeu_ps(phases_before + s, phase);
        const __m256d before = _mm256_cvtps_pd(phase);
        const __m128 dasher = _mm_castsi128_ps(_mm_cmpeq_epi32(kinds, _mm_set1_epi32(R::DASHER)));
        __m128 dash_left = zero_f;
        __m128 dash_turned = zero_f;
        if (_mm_movemask_ps(dasher) != 0) {
            const __m256d cycled = _mm256_add_pd(before, dts);
            const __m256d first = _mm256_and_pd(_mm256_cmp_pd(cycled, zero, _CMP_GE_OQ),
                                                _mm256_cmp_pd(cycled, dash_cycle, _CMP_LT_OQ));
            const __m256d second = _mm256_and_pd(_mm256_cmp_pd(cycled, dash_cycle, _CMP_GE_OQ),
                                                 _mm256_cmp_pd(cycled, two_cycles, _CMP_LT_OQ));
            const __m256d cycle =
                _mm256_or_pd(_mm256_and_pd(first, cycled),
                             _mm256_and_pd(second, _mm256_sub_pd(cycled, dash_cycle)));
            const __m256d warns = _mm256_and_pd(_mm256_cmp_pd(before, dash_stop, _CMP_LT_OQ),
                                                _mm256_cmp_pd(cycle, dash_stop, _CMP_GE_OQ));
            dash_left =
                _mm_andnot_ps(narrow(_mm256_andnot_pd(warns, _mm256_or_pd(first, second))), dasher);
            dash_turned = _mm_and_ps(dasher, _mm256_cvtpd_ps(cycle));
            const __m256d dash_pace = _mm256_or_pd(
                _mm256_and_pd(_mm256_cmp_pd(cycle, dash_stop, _CMP_LT_OQ), dash_walk),
                _mm256_andnot_pd(_mm256_cmp_pd(cycle, dash_go, _CMP_LT_OQ), dash_rush));
            const __m256d dashes = widen(dasher);
            pace = _mm256_or_pd(_mm256_and_pd(dashes, dash_pace), _mm256_andnot_pd(dashes, pace));
        }

        // Walked here: a kind that only walks in, not stunned, not winding up.
        const __m128 stunned = _mm_cmpgt_ps(_mm_loadu_ps(e.enemy_stun.data() + s), zero_f);
        const __m128 winding = _mm_and_ps(_mm_cmpgt_ps(phase, zero_f), _mm_castsi128_ps(wind_up));
        const __m128 walked = _mm_andnot_ps(_mm_or_ps(_mm_or_ps(stunned, winding), dash_left),
                                            narrow(_mm256_cmp_pd(code, zero, _CMP_GE_OQ)));

        // Only a walked Dasher or Weaver turns its phase.
        const __m128 turning = _mm_and_ps(walked, _mm_or_ps(dasher, weaver));
        __m256d ux = way_x;
        __m256d uy = way_y;
        if (_mm_movemask_ps(turning) != 0) {
            const __m128 swaying = _mm_and_ps(walked, weaver);
            if (_mm_movemask_ps(swaying) != 0) {
                const __m256d lanes = widen(swaying);
                ux = _mm256_or_pd(_mm256_and_pd(lanes, sway_x), _mm256_andnot_pd(lanes, ux));
                uy = _mm256_or_pd(_mm256_and_pd(lanes, sway_y), _mm256_andnot_pd(lanes, uy));
            }
            const __m128 woven = _mm256_cvtpd_ps(_mm256_add_pd(before, weave_step));
            const __m128 turned = _mm_or_ps(dash_turned, _mm_and_ps(weaver, woven));
            _mm_storeu_ps(phases + s, _mm_blendv_ps(phase, turned, turning));
        }

        const __m256d slowed = _mm256_cmp_pd(d, reach, _CMP_LE_OQ);
        const __m256d m = _mm256_or_pd(_mm256_and_pd(slowed, _mm256_mul_pd(pace, slow)),
                                       _mm256_andnot_pd(slowed, pace));
        const __m256d speed = _mm256_cvtps_pd(_mm_loadu_ps(e._enemy_speeds.data() + s));
        const __m256d advance =
            _mm256_min_pd(_mm256_sub_pd(d, stop), _mm256_mul_pd(_mm256_mul_pd(speed, motions), m));
        const __m256d x = _mm256_add_pd(px, _mm256_mul_pd(ux, advance));
        const __m256d y = _mm256_add_pd(py, _mm256_mul_pd(uy, advance));
        const __m256d moves = _mm256_and_pd(
            _mm256_and_pd(_mm256_and_pd(widen(walked), _mm256_cmp_pd(d, stop, _CMP_GT_OQ)),
                          _mm256_cmp_pd(advance, zero, _CMP_GT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, x), limit, _CMP_LE_OQ),
                          _mm256_cmp_pd(_mm256_andnot_pd(sign, y), limit, _CMP_LE_OQ)));
        const __m128 qx = _mm256_cvtpd_ps(x);
        const __m128 qy = _mm256_cvtpd_ps(y);
        const __m128 mv = narrow(moves);
        const __m128 fx = _mm_blendv_ps(xs, qx, mv);
        const __m128 fy = _mm_blendv_ps(ys, qy, mv);
        _mm_storeu_ps(reinterpret_cast<float*>(at + s), _mm_unpacklo_ps(fx, fy));
        _mm_storeu_ps(reinterpret_cast<float*>(at + s + 2), _mm_unpackhi_ps(fx, fy));

        const __m128 c = _mm_loadu_ps(cooldowns + s);
        _mm_storeu_ps(cooldowns_before + s, c);
        const __m128 cooled = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_cvtps_pd(c), dts));
        _mm_storeu_ps(cooldowns + s, _mm_blendv_ps(c, cooled, walked));
        // Ready to attack unless surely out of reach: the first test of
        // farther_than on the same squares, skipped for a trailing twin, and
        // left out in a four where no walker's cooldown ran out.
        const __m128 expired = _mm_andnot_ps(_mm_cmpgt_ps(cooled, zero_f), walked);
        __m128 ready = zero_f;
        if (_mm_movemask_ps(expired) != 0) {
            const __m256d ox = _mm256_sub_pd(cx, _mm256_cvtps_pd(fx));
            const __m256d oy = _mm256_sub_pd(cy, _mm256_cvtps_pd(fy));
            const __m256d squares = _mm256_add_pd(_mm256_mul_pd(ox, ox), _mm256_mul_pd(oy, oy));
            const __m256d within = _mm256_add_pd(stop, one);
            // A radius is a 32-bit real, so the reach is never above the range
            // farther_than tests that way.
            const __m256d far = _mm256_and_pd(
                _mm256_cmp_pd(within, tiny, _CMP_GE_OQ),
                _mm256_cmp_pd(squares, _mm256_mul_pd(_mm256_mul_pd(within, within), margin),
                              _CMP_GT_OQ));
            const __m128 trailing = _mm_castsi128_ps(_mm_cmpgt_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.enemy_chain_orders.data() + s)),
                _mm_setzero_si128()));
            ready = _mm_andnot_ps(_mm_andnot_ps(trailing, narrow(far)), expired);
        }
        const __m128 visit = _mm_or_ps(ready, _mm_andnot_ps(walked, all));
        bits.walked[s / 64] |= static_cast<uint64_t>(_mm_movemask_ps(walked)) << (s % 64);
        bits.visit[s / 64] |= static_cast<uint64_t>(_mm_movemask_ps(visit)) << (s % 64);
    }
    fours = k;
    bool plain = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(leaders, minus_one))) == 0 &&
                 _mm256_movemask_pd(_mm256_cmp_pd(lowest, boss_code, _CMP_LT_OQ)) == 0;
    for (int j = k; j < n; ++j) {
        const size_t s = static_cast<size_t>(j);
        const EnemyKind kind = e.enemy_kinds[s];
        plain = plain && e.enemy_leader_ids[s] < 0 &&
                !(R::is_kind(kind) && WALK_STOP[static_cast<size_t>(kind) + 1] < -1.5);
        bits.visit[s / 64] |= uint64_t{1} << (s % 64);
    }
    if (plain) return true;
    put_back(e, ways, cooldowns_before, phases_before, k);
    return false;
}
#else
bool walk_four_at_a_time(EnemyTable&, int, Vec2, double, double, double, double, Ways&, float*,
                         float*, WalkBits&, int& fours) {
    fours = 0;
    return false;
}
#endif

}  // namespace

// Moves every enemy by the step's motion time and lets those in reach attack.
// Visited from the last index down, so summons wait for the next step.
void BattleSimulation::_move_enemies(double dt, double motion) {
    const int field = field_level();
    // The field slows whoever comes this near; -inf when it slows no one.
    const double field_reach =
        field >= 3 ? 72.0 + 6.0 * field : -std::numeric_limits<double>::infinity();
    const double field_slow =
        field == 3 ? 0.85 : std::max(0.6, 0.75 - 0.025 * std::max(0, field - 4));
    // Every enemy's way to the centre, measured in one pass before the walk so
    // the roots and divisions overlap; the walk takes it while the enemy still
    // stands where it was measured, bit for bit, and measures again otherwise.
    Ways ways;
    const auto measure = [this](Vec2f p) {
        const double to_x = center.x - p.x;
        const double to_y = center.y - p.y;
        const double d = length(to_x, to_y);
        // unit_or(to_x, to_y, {}) with the length already at hand.
        return Way{std::bit_cast<uint64_t>(p), d,
                   d > 0.0 && std::isfinite(d) ? Dir{to_x / d, to_y / d} : Dir{0.0, 0.0}};
    };
    // With no boss and no follower, no step reads or changes another enemy,
    // so the walkers can go four at a time ahead of the others; the attacks
    // and the rest keep their order below.
    static const bool wide = has_avx();
    std::array<float, MAX_ENEMIES> cooldowns_before;
    std::array<float, MAX_ENEMIES> phases_before;
    WalkBits bits{};
    int fours = 0;
    const bool ahead =
        wide &&
        walk_four_at_a_time(enemies, enemies.size(), center, dt, motion, field_reach, field_slow,
                            ways, cooldowns_before.data(), phases_before.data(), bits, fours);
    // Measured there whether or not it walked.
    int measured = fours;
#if defined(__SSE2__)
    // What the fours leave, two at a time: the same roots and divisions, each
    // exactly rounded, so every way is bit for bit what measure() gives.
    {
        const __m128d cx = _mm_set1_pd(center.x);
        const __m128d cy = _mm_set1_pd(center.y);
        const __m128d zero = _mm_setzero_pd();
        const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity());
        for (; measured + 2 <= enemies.size(); measured += 2) {
            const size_t k = static_cast<size_t>(measured);
            const Vec2f p0 = enemies.enemy_positions[k];
            const Vec2f p1 = enemies.enemy_positions[k + 1];
            const __m128d tx = _mm_sub_pd(cx, _mm_set_pd(p1.x, p0.x));
            const __m128d ty = _mm_sub_pd(cy, _mm_set_pd(p1.y, p0.y));
            const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)));
            const __m128d ok = _mm_and_pd(_mm_cmpgt_pd(d, zero), _mm_cmplt_pd(d, inf));
            const __m128d ux = _mm_and_pd(_mm_div_pd(tx, d), ok);
            const __m128d uy = _mm_and_pd(_mm_div_pd(ty, d), ok);
            ways.at[k] = std::bit_cast<uint64_t>(p0);
            ways.at[k + 1] = std::bit_cast<uint64_t>(p1);
            _mm_storeu_pd(ways.distance.data() + k, d);
            _mm_storeu_pd(ways.dir_x.data() + k, ux);
            _mm_storeu_pd(ways.dir_y.data() + k, uy);
        }
    }
#endif
    for (; measured < enemies.size(); ++measured) {
        const size_t k = static_cast<size_t>(measured);
        ways.set(k, measure(enemies.enemy_positions[k]));
    }

    // The attack of one whose cooldown ran out, if it stands within reach of
    // its stop (a twin that trails its partner fires from its place in the
    // pair); true when the battle is lost.
    const auto attack = [&](int i, double stop) -> bool {
        const size_t s = static_cast<size_t>(i);
        const EnemyKind kind = enemies.enemy_kinds[s];
        const int32_t place = enemies.enemy_chain_orders[s];
        if (kind == R::TWIN_GUNNER && place > 0) {
            stop += place * (2.0 * enemies.enemy_radii[s] + CHAIN_GAP);
        }
        const Vec2f q = enemies.enemy_positions[s];
        if (farther_than(center.x - q.x, center.y - q.y, stop + 1.0)) return false;

        float& phase = enemies.enemy_phase[s];
        float& cooldown = enemies._enemy_cooldowns[s];
        if (_is_boss(kind)) {
            const double wind_up = kind == R::WARDEN ? WARDEN_WIND_UP : BOSS_WIND_UP;
            phase = static_cast<float>(wind_up);
            _emit(BattleEvent::make(BattleEventType::boss_warning, to_vec(q), center, kind, wind_up)
                      .with(EventKey::ability, CampaignCatalog::ability(kind)));
        } else if (kind == R::TWIN_GUNNER) {
            _hurt_core(i, R::info(kind).hit);
            phase = static_cast<float>(TWIN_SHOT_GAP);
            cooldown = static_cast<float>(R::info(kind).cooldown);
        } else if (kind == R::SNIPER) {
            phase = static_cast<float>(SNIPER_WIND_UP);
            cooldown = static_cast<float>(R::info(kind).cooldown);
            _emit(BattleEvent::make(BattleEventType::enemy_warning, to_vec(q), center, kind,
                                    SNIPER_WIND_UP));
        } else {
            cooldown = static_cast<float>(R::info(kind).cooldown);
            _hurt_core(i, R::info(kind).hit);
        }
        return game_over;
    };

    // One enemy's whole step; true when the battle is lost.
    const auto step_one = [&](int i) -> bool {
        const size_t s = static_cast<size_t>(i);
        const EnemyKind kind = enemies.enemy_kinds[s];

        // Most enemies only walk in and strike: no stun, no chain, no pattern
        // of their kind. Their step is the general one below with every
        // special case left out, its moves chosen rather than branched on.
        if (PLAIN_WALKER[static_cast<size_t>(std::clamp(kind, -1, ENEMY_COUNT)) + 1] &&
            !(enemies.enemy_stun[s] > 0.0f) && enemies.enemy_leader_ids[s] < 0) {
            const Vec2f p = enemies.enemy_positions[s];
            const Way way = ways.at[s] == std::bit_cast<uint64_t>(p) ? ways[s] : measure(p);
            const double d = way.distance;
            const double stop = R::stop_distance(kind, enemies.enemy_radii[s]);
            const double m = d <= field_reach ? field_slow : 1.0;
            const double advance = std::min(enemies._enemy_speeds[s] * motion * m, d - stop);
            const double x = p.x + way.dir.x * advance;
            const double y = p.y + way.dir.y * advance;
            constexpr double LIMIT = std::numeric_limits<float>::max();
            const bool moves =
                d > stop && advance > 0.0 && std::fabs(x) <= LIMIT && std::fabs(y) <= LIMIT;
            const Vec2f q = moves ? Vec2f{static_cast<float>(x), static_cast<float>(y)} : p;
            enemies.enemy_positions[s] = q;

            float& cooldown = enemies._enemy_cooldowns[s];
            cooldown = static_cast<float>(cooldown - dt);
            if (cooldown > 0.0f) return false;
            // One that stayed put is as far as it was measured.
            if (moves ? farther_than(center.x - q.x, center.y - q.y, stop + 1.0) : d > stop + 1.0) {
                return false;
            }
            cooldown = static_cast<float>(R::info(kind).cooldown);
            _hurt_core(i, R::info(kind).hit);
            return game_over;
        }

        const bool boss = _is_boss(kind);
        float& phase = enemies.enemy_phase[s];

        if (enemies.enemy_stun[s] > 0.0f) {
            enemies.enemy_stun[s] = static_cast<float>(std::max(0.0, enemies.enemy_stun[s] - dt));
            return false;
        }
        if (boss && phase > 0.0f) {
            phase = static_cast<float>(std::max(0.0, phase - dt));
            if (phase <= 0.0f) {
                _boss_attack(i);
                return game_over;
            }
            return false;
        }
        if ((kind == R::TWIN_GUNNER || kind == R::SNIPER) && phase > 0.0f) {
            phase = static_cast<float>(std::max(0.0, phase - dt));
            if (phase <= 0.0f) {
                _hurt_core(i, kind == R::TWIN_GUNNER ? TWIN_SECOND_SHOT : SNIPER_SHOT);
                return game_over;
            }
            return false;
        }

        double m = 1.0;
        if (kind == R::DASHER) {
            const double before = phase;
            // fmod(x, DASH_CYCLE) is x below one cycle and x - DASH_CYCLE,
            // exact, below two.
            const double x = before + dt;
            const double c = x >= 0.0 && x < DASH_CYCLE                ? x
                             : x >= DASH_CYCLE && x < 2.0 * DASH_CYCLE ? x - DASH_CYCLE
                                                                       : std::fmod(x, DASH_CYCLE);
            phase = static_cast<float>(c);
            if (before < DASH_STOP_AT && c >= DASH_STOP_AT) {
                _emit(BattleEvent::make(BattleEventType::enemy_dash,
                                        to_vec(enemies.enemy_positions[s]), center, kind,
                                        DASH_WARNING));
            }
            m = c < DASH_STOP_AT ? DASH_WALK : (c < DASH_GO_AT ? 0.0 : DASH_RUSH);
        }

        const Vec2f p = enemies.enemy_positions[s];
        const Way way = ways.at[s] == std::bit_cast<uint64_t>(p) ? ways[s] : measure(p);
        const double d = way.distance;
        Dir dir = way.dir;
        const double radius = enemies.enemy_radii[s];
        const double stop = R::stop_distance(kind, radius);

        if (kind == R::SPRINTER && d < SPRINT_RANGE) m *= SPRINT_FACTOR;
        if (d <= field_reach) m *= field_slow;
        if (kind == R::WEAVER) {
            phase = static_cast<float>(phase + WEAVE_RATE * dt);
            const double sway = std::sin(phase) * WEAVE_SWAY;
            dir = unit_or(dir.x + dir.y * sway, dir.y - dir.x * sway, Dir{0.0, 0.0});
        }

        const bool followed =
            enemies.enemy_leader_ids[s] >= 0 && _move_chain_follower(i, motion * m);
        if (!followed && d > stop) {
            const double advance = std::min(enemies._enemy_speeds[s] * motion * m, d - stop);
            if (advance > 0.0) {
                move_to(enemies.enemy_positions[s], p.x + dir.x * advance, p.y + dir.y * advance);
            }
        }

        float& cooldown = enemies._enemy_cooldowns[s];
        cooldown = static_cast<float>(cooldown - dt);
        return !(cooldown > 0.0f) && attack(i, stop);
    };

    if (!ahead) {
        for (int i = enemies.size() - 1; i >= 0; --i) {
            if (i < enemies.size() && step_one(i)) return;
        }
        return;
    }
    // The walkers moved and cooled down above; the rest, and the attacks of
    // those ready, go from the last index down. A lost battle puts back the
    // walkers it did not reach.
    for (int word = 3; word >= 0; --word) {
        uint64_t visit = bits.visit[static_cast<size_t>(word)];
        while (visit != 0) {
            const int bit = 63 - std::countl_zero(visit);
            visit &= ~(uint64_t{1} << bit);
            const int i = word * 64 + bit;
            const size_t s = static_cast<size_t>(i);
            const bool walked = (bits.walked[static_cast<size_t>(word)] >> bit & 1) != 0;
            if (!(walked
                      ? attack(i, R::stop_distance(enemies.enemy_kinds[s], enemies.enemy_radii[s]))
                      : step_one(i))) {
                continue;
            }
            put_back(enemies, ways, cooldowns_before.data(), phases_before.data(),
                     std::min(i, fours));
            return;
        }
    }
}

// Moves a follower toward its place behind where its leader was a moment ago.
// False when it follows no living leader.
bool BattleSimulation::_move_chain_follower(int index, double motion) {
    if (index < 0 || index >= enemies.size()) return false;
    const size_t s = static_cast<size_t>(index);
    const int32_t leader_id = enemies.enemy_leader_ids[s];
    const int li = leader_id >= 0 ? enemies.index_of(leader_id) : -1;
    if (li < 0) return false;
    if (motion <= 0.0) return true;
    const size_t l = static_cast<size_t>(li);

    // Where the leader stood CHAIN_FOLLOW_DELAY ago, read off its path.
    Vec2 anchor = to_vec(enemies.enemy_positions[l]);
    const ChainHistory& h = enemies._chain_history[l];
    if (!h.empty()) {
        const double desired = elapsed - CHAIN_FOLLOW_DELAY;
        anchor = to_vec(h.positions[0]);
        for (int k = 1; k < h.count; ++k) {
            const size_t a = static_cast<size_t>(k - 1);
            const size_t b = static_cast<size_t>(k);
            if (double{h.times[b]} >= desired) {
                const double span = std::max(0.00001, double{h.times[b]} - double{h.times[a]});
                const double u = std::clamp((desired - h.times[a]) / span, 0.0, 1.0);
                anchor = {h.positions[a].x + (h.positions[b].x - h.positions[a].x) * u,
                          h.positions[a].y + (h.positions[b].y - h.positions[a].y) * u};
                break;
            }
            anchor = to_vec(h.positions[b]);
        }
    }

    const Vec2f p = enemies.enemy_positions[s];
    const double gap = double{enemies.enemy_radii[s]} + enemies.enemy_radii[l] + CHAIN_GAP;
    const Dir outward = unit_or(anchor.x - center.x, anchor.y - center.y, RIGHT);
    const Dir away = unit_or(p.x - anchor.x, p.y - anchor.y, outward);
    const double gx = anchor.x + away.x * gap;
    const double gy = anchor.y + away.y * gap;
    const double reach = enemies._enemy_speeds[s] * motion * CHAIN_CATCH_UP;
    const double to_goal = length(gx - p.x, gy - p.y);
    double nx = gx;
    double ny = gy;
    if (to_goal > reach) {
        nx = p.x + (gx - p.x) / to_goal * reach;
        ny = p.y + (gy - p.y) / to_goal * reach;
    }

    // Never inside the leader's body: push out to the gap along the same line.
    const Vec2f lp = enemies.enemy_positions[l];
    const double near = length(nx - lp.x, ny - lp.y);
    if (near < gap && near > 0.1) {
        nx = lp.x + (nx - lp.x) / near * gap;
        ny = lp.y + (ny - lp.y) / near * gap;
    }
    move_to(enemies.enemy_positions[s], nx, ny);
    return true;
}

// One hit on the core, scaled to the wave or the stage and partly taken by
// the sector shield when the attacker stands inside its arc.
void BattleSimulation::_hurt_core(int index, double base_damage) {
    if (index < 0 || index >= enemies.size()) return;
    const size_t s = static_cast<size_t>(index);
    const EnemyKind kind = enemies.enemy_kinds[s];
    const bool boss = _is_boss(kind);
    const Vec2 from = to_vec(enemies.enemy_positions[s]);

    double damage = 0.0;
    if (is_campaign()) {
        const double p = std::clamp(campaign_spawn_seconds > 0.0
                                        ? (elapsed - wave_started_at) / campaign_spawn_seconds
                                        : 1.0,
                                    0.0, 1.0);
        damage =
            base_damage * CAMPAIGN_DAMAGE_SCALE * _wave_strength * (1.0 + 0.4 * p + 3.0 * p * p);
        if (campaign_hard) damage *= 3.0;
    } else {
        const double w = static_cast<double>(wave);
        damage = base_damage * (1.0 + 0.065 * w + 0.14 * std::pow(std::max(0.0, w - 10.0), 1.4)) *
                 _wave_strength * _early_wave_damage_factor();
        if (wave <= 3 && !boss) {
            damage *= EARLY_ENDLESS_TEMPO_DAMAGE;
        } else if (boss && wave >= 20) {
            damage *= 1.25;
        } else if (wave >= 20 && wave % 10 == 0 && !boss) {
            damage *= BOSS_ESCORT_FACTOR;
        }
    }

    if (is_equipped(WeaponCatalog::SHIELD)) {
        const double a = module_forward_angle(WeaponCatalog::SHIELD);
        const double fx = std::cos(a);
        const double fy = std::sin(a);
        const double ox = from.x - center.x;
        const double oy = from.y - center.y;
        // Angle between the shield's axis and the attacker; 0 for one on the centre.
        const double off_axis = std::atan2(std::fabs(fx * oy - fy * ox), fx * ox + fy * oy);
        if (off_axis <= shield_arc() / 2.0 + 1e-9) {
            const double blocked =
                std::min(std::max(0.0, shield_charge), SHIELD_BLOCK_SHARE * damage);
            if (blocked > 0.0) {
                shield_charge -= blocked;
                damage -= blocked;
                _emit(BattleEventType::shield_hit, from, center, WeaponCatalog::SHIELD, blocked);
                const int reflection = advanced_level("shield:reflection");
                if (reflection > 0) {
                    _reflected_hits.push_back(ReflectedHit{
                        enemies.enemy_ids[s], blocked * REFLECTION_SHARE * reflection});
                }
                if (_combo_active(ComboCatalog::index_of("bulwark"))) {
                    _combo_heal_bank = std::min(HEAL_BANK_CAP, _combo_heal_bank + blocked);
                }
                if (_combo_ready(ComboCatalog::index_of("static_barrier"), 2.0 * BEAT_INTERVAL)) {
                    _combo_barrier_pending = true;
                }
            }
        }
    }

    health = std::max(0.0, health - damage);
    _emit(BattleEventType::core_hit, from, center, kind, damage);
    game_over = health <= 0.0;
}

// The attack of a boss whose wind-up ended.
void BattleSimulation::_boss_attack(int index) {
    if (index < 0 || index >= enemies.size()) return;
    const size_t s = static_cast<size_t>(index);
    const EnemyKind kind = enemies.enemy_kinds[s];
    if (kind >= R::DISCHARGER) {
        _campaign_boss_attack(index);
        return;
    }
    const Vec2f p = enemies.enemy_positions[s];
    _emit(BattleEvent::make(BattleEventType::boss_attack, to_vec(p), center, kind, 1.0)
              .with(EventKey::ability, CampaignCatalog::ability(kind)));
    double hit = 9.0;
    if (kind == R::WARDEN) hit = 7.0;
    if (kind == R::BASTION) hit = 11.0;
    enemies._enemy_cooldowns[s] = kind == R::WARDEN ? 5.5f : 4.0f;
    _hurt_core(index, hit);

    if (kind == R::BROODMOTHER) {
        const EnemyKind brood[3] = {R::RUNNER, R::PLATED, R::DASHER};
        for (int k = 0; k < 3; ++k) {
            const double t = k * 2.0 * PI / 3.0;
            _spawn_enemy(brood[k], false, Vec2{p.x + 23.0 * std::cos(t), p.y + 23.0 * std::sin(t)},
                         0.7);
        }
    } else if (kind == R::BASTION) {
        _spawn_enemy(R::IRONCLAD, false, Vec2{p.x, p.y - 25.0}, 0.65);
        _spawn_enemy(R::IRONCLAD, false, Vec2{p.x, p.y + 25.0}, 0.65);
    } else if (kind == R::TELEPORTER) {
        const double t = std::atan2(p.y - center.y, p.x - center.x) + 0.55 * PI;
        const Vec2 to = {center.x + TELEPORT_DISTANCE * std::cos(t),
                         center.y + TELEPORT_DISTANCE * std::sin(t)};
        move_to(enemies.enemy_positions[s], to.x, to.y);
        _emit(BattleEventType::prism_shift, center, to, kind, TELEPORT_DISTANCE);
    }
}

// The campaign bosses' patterns turn on the count of their attacks in the run.
void BattleSimulation::_campaign_boss_attack(int index) {
    if (index < 0 || index >= enemies.size()) return;
    const size_t s = static_cast<size_t>(index);
    const EnemyKind kind = enemies.enemy_kinds[s];
    _count_up(_boss_actions);
    const int64_t n = _boss_actions;
    const bool odd = n % 2 == 1;
    float& cooldown = enemies._enemy_cooldowns[s];
    cooldown = 5.0f;
    const Vec2f p = enemies.enemy_positions[s];
    _emit(BattleEvent::make(BattleEventType::boss_attack, to_vec(p), center, kind,
                            static_cast<double>(n))
              .with(EventKey::ability, CampaignCatalog::ability(kind)));

    switch (kind) {
        case R::DISCHARGER:
            _hurt_core(index, 6.0);
            cooldown = odd ? 0.3f : 5.5f;  // strikes come in pairs
            break;
        case R::SHEPHERD:
            _rally_escorts(45.0);
            _hurt_core(index, 4.0);
            break;
        case R::REGENERATOR:
            for (int j = 0; j < enemies.size(); ++j) {
                const size_t e = static_cast<size_t>(j);
                const float hp = enemies.enemy_hp[e];
                const float top = enemies.enemy_max_hp[e];
                const double share = j == index ? 0.02 : 0.18;
                const float healed = static_cast<float>(std::min<double>(top, hp + share * top));
                if (!(healed > hp)) continue;
                enemies.enemy_hp[e] = healed;
                _emit(BattleEventType::enemy_heal, to_vec(p), to_vec(enemies.enemy_positions[e]),
                      kind, double{healed} - double{hp});
            }
            _hurt_core(index, 4.0);
            break;
        case R::RAMMER: {
            const double distance = odd ? 70.0 : 170.0;
            const Dir out = unit_or(p.x - center.x, p.y - center.y, RIGHT);
            const Vec2 to = {center.x + out.x * distance, center.y + out.y * distance};
            move_to(enemies.enemy_positions[s], to.x, to.y);
            _emit(BattleEventType::boss_ram, to_vec(p), to, kind, distance);
            _hurt_core(index, odd ? 12.0 : 2.0);
            cooldown = 2.0f;
            break;
        }
        case R::JAMMER: {
            const double drained = shield_charge;
            shield_charge = 0.0;
            _emit(BattleEventType::shield_drain, to_vec(p), center, kind, drained);
            _hurt_core(index, 8.0);
            break;
        }
        case R::CONDUCTOR: {
            const int64_t beat = n % 3;
            if (beat == 1) {
                const EnemyKind band[4] = {R::DASHER, R::IRONCLAD, R::ARTILLERY, R::SPRINTER};
                for (int k = 0; k < 4; ++k) {
                    const double t = k * PI / 2.0;
                    _spawn_enemy(band[k], false,
                                 Vec2{p.x + 40.0 * std::cos(t), p.y + 40.0 * std::sin(t)}, 0.75);
                }
            } else if (beat == 2) {
                _rally_escorts(60.0);
            } else {
                _hurt_core(index, 16.0);
            }
            cooldown = 3.5f;
            break;
        }
        default:
            break;
    }
}

// Pulls every escort toward the core, never inside melee reach, and hurries
// its next attack.
void BattleSimulation::_rally_escorts(double distance) {
    for (int j = 0; j < enemies.size(); ++j) {
        const size_t e = static_cast<size_t>(j);
        if (_is_boss(enemies.enemy_kinds[e])) continue;
        const Vec2f p = enemies.enemy_positions[e];
        const double d = length(center.x - p.x, center.y - p.y);
        const double pull =
            std::min(distance, std::max(0.0, d - R::MELEE_REACH - enemies.enemy_radii[e]));
        if (pull > 0.0) {
            const Dir in = unit_or(center.x - p.x, center.y - p.y, Dir{0.0, 0.0});
            move_to(enemies.enemy_positions[e], p.x + in.x * pull, p.y + in.y * pull);
        }
        float& cooldown = enemies._enemy_cooldowns[e];
        cooldown = static_cast<float>(std::max(0.0, cooldown - RALLY_HASTE));
    }
    _emit(BattleEventType::enemy_rally, center, center, R::SHEPHERD, distance);
}

// Removes an enemy by moving the last one into its place, and closes the gap
// in its chain.
void BattleSimulation::_remove_enemy(int index) {
    if (index < 0 || index >= enemies.size()) return;
    const size_t s = static_cast<size_t>(index);
    const int32_t id = enemies.enemy_ids[s];
    const int32_t leader = enemies.enemy_leader_ids[s];
    const int32_t chain = enemies.enemy_chain_ids[s];

    for (int j = 0; j < enemies.size(); ++j) {
        int32_t& follows = enemies.enemy_leader_ids[static_cast<size_t>(j)];
        if (j != index && follows == id) follows = leader;
    }
    enemies.remove_at(index);
    if (chain <= 0) return;

    // The survivors keep their order and close up: places 0, 1, 2, ...
    std::array<int, EnemyTable::CAPACITY> members{};
    int count = 0;
    for (int j = 0; j < enemies.size(); ++j) {
        if (enemies.enemy_chain_ids[static_cast<size_t>(j)] != chain) continue;
        if (count == static_cast<int>(members.size())) break;
        int k = count++;
        const int32_t place = enemies.enemy_chain_orders[static_cast<size_t>(j)];
        while (k > 0 && enemies.enemy_chain_orders[static_cast<size_t>(members[k - 1])] > place) {
            members[k] = members[k - 1];
            --k;
        }
        members[k] = j;
    }
    if (count == 0) {
        _chain_tail_ids.erase(chain);
        return;
    }
    for (int k = 0; k < count; ++k) {
        enemies.enemy_chain_orders[static_cast<size_t>(members[k])] = k;
    }
    _chain_tail_ids.set(chain, enemies.enemy_ids[static_cast<size_t>(members[count - 1])]);
}

}  // namespace zivolo
