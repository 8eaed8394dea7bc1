// Projectiles: flight, wall bounces, swept hits and the secondary bodies.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/battle/battle_simulation.hpp"
#include "core/battle/plane_math.hpp"
#include "core/catalog/combo_catalog.hpp"

namespace zivolo {

namespace {

using namespace plane;

constexpr int recipe(std::string_view id) {
    for (size_t i = 0; i < ComboCatalog::IDS.size(); ++i) {
        if (ComboCatalog::IDS[i] == id) return static_cast<int>(i);
    }
    return -1;
}
constexpr int GUIDED_PRISM = recipe("guided_prism");
constexpr int ECHO_CANNON = recipe("echo_cannon");

// Places of the advanced cards read on hits and bounces, found once.
constexpr size_t SPLIT_CARD = WeaponCatalog::advanced_index("ricochet:split");
constexpr size_t DAUGHTERS_CARD = WeaponCatalog::advanced_index("homing:daughters");
constexpr size_t CHAIN_CARD = WeaponCatalog::advanced_index("mines:chain");
static_assert(SPLIT_CARD < WeaponCatalog::ADVANCED.size() &&
              DAUGHTERS_CARD < WeaponCatalog::ADVANCED.size() &&
              CHAIN_CARD < WeaponCatalog::ADVANCED.size());

constexpr double ROCKET_SPEED = 235.0;
constexpr double ROCKET_TURN_RATE = 3.8;  // rad/s
constexpr double ROCKET_SEEK_RADIUS = 500.0;
constexpr double WALL_BAND = 8.0;
constexpr double ESCAPE_MARGIN = 45.0;  // leaving the arena grown by this ends a body
constexpr double MINE_ARMING = 0.45;
constexpr double MINE_TRIGGER_RADIUS = 25.0;
constexpr int MAX_MINE_BURSTS = 8;   // per update: bounds what mines can set off in one step
constexpr double SPLIT_TURN = 0.28;  // rad, each split ball off its parent's course
constexpr double SECONDARY_TTL = 1.8;
constexpr double DAUGHTER_SEEK_RADIUS = 180.0;
constexpr double DAUGHTER_BLAST_RADIUS = 20.0;

double launch_ttl(ProjectileKind kind, int64_t rank) {
    switch (kind) {
        case ProjectileKind::core_charge:
            return 1.0;
        case ProjectileKind::mine:
            return 10.0;
        default:
            return 5.0 + static_cast<double>(rank);
    }
}

double body_radius(ProjectileKind kind) {
    switch (kind) {
        case ProjectileKind::ricochet:
            return 7.0;
        case ProjectileKind::mine:
            return 10.0;
        default:
            return 3.0;
    }
}

BattleEventType launch_event(ProjectileKind kind) {
    switch (kind) {
        case ProjectileKind::core_charge:
            return BattleEventType::core_shot;
        case ProjectileKind::cannon:
            return BattleEventType::shot;
        case ProjectileKind::ricochet:
            return BattleEventType::ricochet;
        case ProjectileKind::homing:
            return BattleEventType::homing;
        case ProjectileKind::mine:
            return BattleEventType::mine;
    }
    return BattleEventType::shot;
}

// An enemy id of a record, or -1 when it cannot name an enemy.
int32_t enemy_id_of(int64_t id) {
    return id > 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : -1;
}

// A rocket's new velocity toward a target at `at`: turned by at most turn =
// (cos a, sin a), the smaller way round, at the exact speed.
Vec2 steered(Vec2 velocity, Vec2 position, Vec2 at, Vec2 turn) {
    const Vec2 heading = unit_or(velocity, Vec2{1.0, 0.0});
    const Vec2 wanted = unit_or(sub(at, position), heading);
    Vec2 next = wanted;
    if (dot(heading, wanted) < turn.x) {
        // Beyond the largest turn: turn by exactly that much. Straight behind
        // counts as to the left.
        const double side = cross(heading, wanted) >= 0.0 ? 1.0 : -1.0;
        next = {heading.x * turn.x - heading.y * turn.y * side,
                heading.x * turn.y * side + heading.y * turn.x};
    }
    return scale(next, ROCKET_SPEED);
}

// (cos a, sin a) for the largest turn a of an update. Every step of a battle
// is as long as the last, so the last turn is kept for the next update.
Vec2 turn_of(double most_turn) {
    struct Kept {
        bool set = false;
        uint64_t angle = 0;
        Vec2 turn;
    };
    constinit thread_local Kept kept{};
    const uint64_t bits = std::bit_cast<uint64_t>(most_turn);
    if (!kept.set || kept.angle != bits) kept = {true, bits, from_angle(most_turn)};
    return kept.turn;
}

bool same_bits(Vec2 a, Vec2 b) {
    return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
           std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y);
}

bool same_bits(Vec2f a, Vec2f b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// A rocket's course worked out before the update from what it and its target
// were then; taken only while all of it is still so. Plain values, so that a
// table of them is left unset until written.
struct PlannedTurn {
    double velocity_x, velocity_y, position_x, position_y, result_x, result_y;
    int64_t target_id;
    float at_x, at_y;
    int slot;   // the rocket's place in the list
    int index;  // its target's in the table
};

// The limits of the band along the walls that turns a bouncing body back.
struct WallBand {
    double left, right, top, bottom;
};

WallBand wall_band(Rect2 arena) {
    return {arena.x + WALL_BAND, arena.x + arena.w - WALL_BAND, arena.y + WALL_BAND,
            arena.y + arena.h - WALL_BAND};
}

// Reflects a body that has entered the band; true when it did.
bool bounce_off_walls(Projectile& p, const WallBand& band) {
    bool bounced = false;
    if (p.position.x < band.left || p.position.x > band.right) {
        p.velocity.x = -p.velocity.x;
        p.position.x = std::clamp(p.position.x, band.left, std::max(band.left, band.right));
        bounced = true;
    }
    if (p.position.y < band.top || p.position.y > band.bottom) {
        p.velocity.y = -p.velocity.y;
        p.position.y = std::clamp(p.position.y, band.top, std::max(band.top, band.bottom));
        bounced = true;
    }
    return bounced;
}

// Whether bit j of a list of words is set.
template <size_t N>
bool bit_at(const std::array<uint64_t, N>& words, size_t j) {
    return ((words[j / 64] >> (j % 64)) & 1u) != 0;
}

// A body moved down the list. The plain fields before and after the hit ids go
// as two blocks of bytes (copied member by member they take twice the moves);
// the ids copy as a list does.
void move_down(Projectile& to, const Projectile& from) {
    static_assert(std::is_standard_layout_v<Projectile>);
    constexpr size_t HEAD = offsetof(Projectile, hit_ids);
    constexpr size_t TAIL = offsetof(Projectile, rank);
    static_assert(TAIL == HEAD + sizeof(HitIdList));
    unsigned char* t = reinterpret_cast<unsigned char*>(&to);
    const unsigned char* f = reinterpret_cast<const unsigned char*>(&from);
    std::memcpy(t, f, HEAD);
    to.hit_ids = from.hit_ids;
    std::memcpy(t + TAIL, f + TAIL, sizeof(Projectile) - TAIL);
}

struct Contact {
    double key;  // squared distance from the segment's start to the closest point
    int index;
    int32_t id;
};

// A mask of the first count ids (at most four) that held does not hold. Most
// sweeps touch a few enemies, most of them struck already, so they are set
// side by side against four held ids at a time, turned through every lane,
// with no branch on any one of them. The last four held may overlap the four
// before them, which only finds a match again.
unsigned fresh_among_four(const HitIdList& held, const int32_t* ids, int count) {
    const unsigned wanted = (1u << count) - 1u;
    const size_t n = held.size();
    if (n == 0) return wanted;
    const int32_t* h = held.begin();
#if defined(__SSE2__)
    const __m128i probe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids));
    __m128i same = _mm_setzero_si128();
    const auto against = [&](__m128i four) {
        same = _mm_or_si128(same, _mm_cmpeq_epi32(probe, four));
        same = _mm_or_si128(same, _mm_cmpeq_epi32(probe, _mm_shuffle_epi32(four, 0x39)));
        same = _mm_or_si128(same, _mm_cmpeq_epi32(probe, _mm_shuffle_epi32(four, 0x4E)));
        same = _mm_or_si128(same, _mm_cmpeq_epi32(probe, _mm_shuffle_epi32(four, 0x93)));
    };
    if (n < 4) {
        against(_mm_setr_epi32(h[0], h[n > 1 ? 1 : 0], h[n > 2 ? 2 : 0], h[0]));
    } else {
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
            against(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i)));
        if (i < n) against(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h + n - 4)));
    }
    return wanted & ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)));
#else
    unsigned fresh = wanted;
    for (int c = 0; c < count; ++c) {
        if (std::find(h, h + n, ids[c]) != h + n) fresh &= ~(1u << c);
    }
    return fresh;
#endif
}

#if defined(ZIVOLO_SWEEP_QUADS)
// Which of four ids a list does not hold, as a mask of four, with no branch on
// any one of them. The first eight places of a list are always set; those past
// its size take its first id, which only finds a match again.
class NotHeld {
public:
    [[gnu::target("avx")]] explicit NotHeld(const HitIdList& held)
        : _held(held.begin()), _size(held.size()) {
        const __m128i places = _mm_set1_epi32(static_cast<int>(std::min<size_t>(_size, 8)));
        const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
        const __m128i first = _mm_set1_epi32(_held[0]);
        for (size_t half = 0; half < 2; ++half) {
            const __m128i in = _mm_cmpgt_epi32(
                places, _mm_add_epi32(lanes, _mm_set1_epi32(static_cast<int>(half * 4))));
            const __m128i four =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(_held + half * 4));
            const __m128i h = _mm_or_si128(_mm_and_si128(in, four), _mm_andnot_si128(in, first));
            _turned[half * 4] = h;
            _turned[half * 4 + 1] = _mm_shuffle_epi32(h, 0x39);
            _turned[half * 4 + 2] = _mm_shuffle_epi32(h, 0x4E);
            _turned[half * 4 + 3] = _mm_shuffle_epi32(h, 0x93);
        }
        // With none held, nothing matches.
        _any = _mm_set1_epi32(_size > 0 ? -1 : 0);
    }
    [[gnu::target("avx")]] int operator()(__m128i ids) const {
        __m128i same = _mm_setzero_si128();
        for (const __m128i& h : _turned) same = _mm_or_si128(same, _mm_cmpeq_epi32(ids, h));
        // Past eight, four at a time; the last four may overlap those before.
        for (size_t i = 8; i < _size; i += 4) {
            const __m128i h =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(_held + std::min(i, _size - 4)));
            same = _mm_or_si128(same, _mm_cmpeq_epi32(ids, h));
            same = _mm_or_si128(same, _mm_cmpeq_epi32(ids, _mm_shuffle_epi32(h, 0x39)));
            same = _mm_or_si128(same, _mm_cmpeq_epi32(ids, _mm_shuffle_epi32(h, 0x4E)));
            same = _mm_or_si128(same, _mm_cmpeq_epi32(ids, _mm_shuffle_epi32(h, 0x93)));
        }
        same = _mm_and_si128(same, _any);
        return ~_mm_movemask_ps(_mm_castsi128_ps(same)) & 15;
    }

private:
    const int32_t* _held;
    size_t _size;
    __m128i _turned[8];  // a template argument would drop the vector type's attributes
    __m128i _any;
};
#endif

// The enemies the segment p swept in this update touches and has not struck
// yet, as contacts in no particular order; returns how many. Wide uses the
// sweep with four slots at a time, which only its own form below may call.
template <bool Wide>
[[gnu::always_inline]] inline int new_contacts(const EnemyGrid& grid, const Projectile& p,
                                               Contact* contacts) {
    const Vec2 a = p.previous;
    const Vec2 b = p.position;
    const double pad = std::max(0.0, p.radius) + std::max(0.0, grid.max_radius());
    const Vec2 d = sub(b, a);
    const double dd = dot(d, d);
    const EnemyGrid::Sweep sweep = {a, d, dd > 0.0 ? 1.0 / dd : 0.0, p.radius};
    const EnemyGrid::Runs runs = grid.runs_along(a, b, pad);
    EnemyGrid::Touches found;
    const int32_t* indices = grid.index();
#if defined(ZIVOLO_SWEEP_QUADS)
    if constexpr (Wide) {
        // The sweep itself leaves out the enemies struck already.
        const int n = grid.sweep_quads(runs, sweep, found, NotHeld(p.hit_ids));
        for (int c = 0; c < n; ++c) {
            const size_t slot = static_cast<size_t>(found.slot[static_cast<size_t>(c)]);
            contacts[c] = {found.key[slot], indices[slot], found.id[static_cast<size_t>(c)]};
        }
        return n;
    }
#endif
    // The first four lanes are read whole and the unused ones masked off, so
    // they hold values even when the sweep writes fewer.
    std::fill_n(found.slot.begin(), 4, 0);
    std::fill_n(found.id.begin(), 4, 0);
    found.key[0] = 0.0;
    const int touched = grid.sweep_pairs(runs, sweep, found);
    if (touched == 0) return 0;
    const int first = std::min(touched, 4);
    const unsigned fresh = fresh_among_four(p.hit_ids, found.id.data(), first);
    if (fresh == 0 && touched <= 4) return 0;
    int n = 0;
    // Written always, kept only when new: no branch on the guess. A lane past
    // the touches reads slot 0 and counts for nothing.
    for (int c = 0; c < 4; ++c) {
        const unsigned keep = (fresh >> c) & 1u;
        const size_t slot =
            static_cast<size_t>(found.slot[static_cast<size_t>(c)] & -static_cast<int>(keep));
        contacts[n] = {found.key[slot], indices[slot], found.id[static_cast<size_t>(c)]};
        n += static_cast<int>(keep);
    }
    for (int c = 4; c < touched; ++c) {
        const size_t slot = static_cast<size_t>(found.slot[static_cast<size_t>(c)]);
        const int32_t id = found.id[static_cast<size_t>(c)];
        contacts[n] = {found.key[slot], indices[slot], id};
        n += p.hit_ids.contains(id) ? 0 : 1;
    }
    return n;
}

int new_contacts_pairs(const EnemyGrid& grid, const Projectile& p, Contact* contacts) {
    return new_contacts<false>(grid, p, contacts);
}

#if defined(ZIVOLO_SWEEP_QUADS)
// Built whole for the wider registers, the sweep taken in, so the search and
// the sweep share registers rather than passing through memory.
[[gnu::target("avx"), gnu::flatten]] int new_contacts_quads(const EnemyGrid& grid,
                                                            const Projectile& p,
                                                            Contact* contacts) {
    return new_contacts<true>(grid, p, contacts);
}
#endif

}  // namespace

int BattleSimulation::_live_projectile_count() const {
    return static_cast<int>(projectiles.size() + _launched_while_full.size()) - _spent_projectiles;
}

void BattleSimulation::_compact_projectiles() {
    if (_spent_projectiles == 0) return;
    const size_t count = projectiles.size();
    // Those before the first spent one stay where they are; the live ones
    // after it are found a word of marks at a time, in order.
    size_t w = 0;
    while (_projectile_spent[w] == 0) ++w;  // some mark is set
    size_t kept = w * 64 + static_cast<size_t>(std::countr_zero(_projectile_spent[w]));
    for (; w < _projectile_spent.size() && w * 64 < count; ++w) {
        const size_t past = std::min<size_t>(64, count - w * 64);
        uint64_t live =
            ~_projectile_spent[w] & (past == 64 ? ~uint64_t{0} : (uint64_t{1} << past) - 1);
        if (w * 64 < kept) live &= ~uint64_t{0} << (kept - w * 64);
        for (; live != 0; live &= live - 1) {
            move_down(projectiles[kept++],
                      projectiles[w * 64 + static_cast<size_t>(std::countr_zero(live))]);
        }
    }
    _projectile_spent = {};
    while (projectiles.size() > kept) projectiles.pop_back();
    // Only a full list with spent bodies sets any aside, so they come here.
    for (const Projectile& q : _launched_while_full) projectiles.push_back(q);
    _launched_while_full.clear();
    _spent_projectiles = 0;
    _mines_listed_up_to = 0;  // the mines moved
}

void BattleSimulation::_refresh_enemy_grid() {
    const EnemyGrid::Stamp now = {enemies.size(), kills, _next_enemy_id};
    if (!(now == _enemy_grid.stamp())) _enemy_grid.build(enemies, arena, now);
}

Projectile* BattleSimulation::_launch(ProjectileKind kind, int module, Vec2 position, Vec2 velocity,
                                      int64_t target_id, double damage, int64_t rank,
                                      bool secondary, const BattleEvent* extra) {
    if (_live_projectile_count() >= MAX_PROJECTILES) return nullptr;
    // A full list keeps its spent bodies till the update ends: the new one
    // waits aside rather than closing the list up in the middle of the update.
    const bool aside = projectiles.full() && !_launched_while_full.full();
    if (projectiles.full() && !aside) _compact_projectiles();

    int64_t pierce = 0;
    int64_t ricochet = 0;
    if (module < 0) {
        pierce = core_pierce_level;
        ricochet = core_ricochet_level;
    } else if (WeaponCatalog::is_weapon(module)) {
        pierce = pierce_levels[static_cast<size_t>(module)];
        ricochet = ricochet_levels[static_cast<size_t>(module)];
    }
    pierce = std::max<int64_t>(0, pierce);
    ricochet = std::max<int64_t>(0, ricochet);
    const bool ball = kind == ProjectileKind::ricochet;

    Projectile p;
    p.id = _next_projectile_id;
    p.kind = kind;
    p.module = module;
    p.position = position;
    p.previous = position;
    p.velocity = velocity;
    p.target_id = target_id;
    p.ttl = launch_ttl(kind, rank);
    p.damage = damage * (1.0 + 0.03 * static_cast<double>(std::max<int64_t>(0, pierce - 5)));
    p.radius = body_radius(kind);
    p.bounces = std::min<int64_t>(8, (ball ? rank + 1 : 0) + ricochet);
    p.timer = kind == ProjectileKind::mine ? MINE_ARMING : 0.0;
    p.rank = rank;
    p.pierces = 1 + std::min<int64_t>(5, pierce);
    p.bounce_power = 1.0 + 0.05 * static_cast<double>(ricochet);
    if (ball) p.bounce_power += 0.05 * static_cast<double>(std::max<int64_t>(0, rank - 7));
    p.secondary = secondary;
    p.explosion_radius =
        kind == ProjectileKind::homing ? 32.0 + 3.0 * static_cast<double>(rank) : 0.0;

    // Echo charges left by a sonic wave strengthen the next cannon shells.
    if (kind == ProjectileKind::cannon && !secondary && _combo_cannon_charges > 0 &&
        _combo_active(ECHO_CANNON)) {
        --_combo_cannon_charges;
        p.damage *= 1.25;
        p.pierces = std::min<int64_t>(6, p.pierces + 1);
    }

    _count_up(_next_projectile_id);
    Projectile* launched = nullptr;
    if (aside) {
        _launched_while_full.push_back(p);
        launched = &_launched_while_full.back();
    } else {
        projectiles.push_back(p);
        launched = &projectiles.back();
    }

    const Vec2 to = kind == ProjectileKind::mine
                        ? position
                        : add(position, scale(unit_or(velocity, Vec2{}), 30.0));
    if (BattleEvent* e = _emit_new(launch_event(kind), position, to, module, damage)) {
        if (extra != nullptr) e->merge_extras(*extra);
        e->with(EventKey::projectile_id, p.id);
    }
    return launched;
}

// One update of every projectile, from the last to the first. Spent bodies stay
// in place, marked, until the update ends; bodies launched meanwhile wait for
// the next step.
void BattleSimulation::_update_projectiles(double dt) {
    const int count = static_cast<int>(projectiles.size());
    if (count == 0) return;
    _enemy_grid.build(enemies, arena, {enemies.size(), kills, _next_enemy_id});
    _enemy_grid_live = true;
    _mines_listed_up_to = 0;
    int bursts = 0;
    const double most_turn = std::min(std::numbers::pi, ROCKET_TURN_RATE * dt);
    const Vec2 turn = turn_of(most_turn);
    // The arena stays put through the update: its bands and bounds, once.
    const WallBand band = wall_band(arena);
    const double escape_left = arena.x - ESCAPE_MARGIN;
    const double escape_right = arena.x + arena.w + ESCAPE_MARGIN;
    const double escape_top = arena.y - ESCAPE_MARGIN;
    const double escape_bottom = arena.y + arena.h + ESCAPE_MARGIN;
    // The roots and divisions of one rocket's turn wait on each other; worked
    // out for every rocket here, the turns overlap instead of holding up the
    // contacts after each.
    std::array<PlannedTurn, MAX_PROJECTILES> planned;
    int plans = 0;
    for (int i = 0; i < count; ++i) {
        const Projectile& p = projectiles[static_cast<size_t>(i)];
        if (p.kind != ProjectileKind::homing) continue;
        const int target = enemies.index_of(enemy_id_of(p.target_id));
        if (target < 0) continue;
        const Vec2f at = enemies.enemy_positions[static_cast<size_t>(target)];
        const Vec2 v = steered(p.velocity, p.position, widen(at), turn);
        PlannedTurn& t = planned[static_cast<size_t>(plans++)];
        t.velocity_x = p.velocity.x;
        t.velocity_y = p.velocity.y;
        t.position_x = p.position.x;
        t.position_y = p.position.y;
        t.result_x = v.x;
        t.result_y = v.y;
        t.target_id = p.target_id;
        t.at_x = at.x;
        t.at_y = at.y;
        t.slot = i;
        t.index = target;
    }
    // The update goes from the last down, so the plans are taken from the last.
    // A plan holds while the rocket, its target's id, place in the table and
    // position are as they were: then it is the turn _steer_rocket gives.
    const auto follow_plan = [&](Projectile& p, int i) {
        while (plans > 0 && planned[static_cast<size_t>(plans - 1)].slot > i) --plans;
        if (plans == 0 || planned[static_cast<size_t>(plans - 1)].slot != i) return false;
        const PlannedTurn& t = planned[static_cast<size_t>(--plans)];
        const size_t k = static_cast<size_t>(t.index);
        if (p.target_id != t.target_id || t.index >= enemies.size() ||
            enemies.enemy_ids[k] != enemy_id_of(t.target_id) ||
            !same_bits(enemies.enemy_positions[k], Vec2f{t.at_x, t.at_y}) ||
            !same_bits(p.velocity, Vec2{t.velocity_x, t.velocity_y}) ||
            !same_bits(p.position, Vec2{t.position_x, t.position_y})) {
            return false;
        }
        p.velocity = {t.result_x, t.result_y};
        return true;
    };
    const auto spend = [this](int i) {
        _projectile_spent[static_cast<size_t>(i) / 64] |= uint64_t{1} << (i % 64);
        ++_spent_projectiles;
    };

    const bool wide = _wide_contacts;
    for (int i = count - 1; i >= 0; --i) {
        Projectile& p = projectiles[static_cast<size_t>(i)];
        p.ttl -= dt;
        p.timer -= dt;
        p.previous = p.position;
        if (p.ttl <= 0.0) {
            spend(i);
            continue;
        }

        if (p.kind == ProjectileKind::mine) {
            if (bursts < MAX_MINE_BURSTS &&
                (p.chain_triggered || (p.timer <= 0.0 && _enemy_near_mine(p.position)))) {
                ++bursts;
                _trigger_mine_chain(p);
                _explode(p.position, 40.0 + 10.0 * static_cast<double>(p.rank), p.damage,
                         static_cast<int>(p.module));
                _combo_overload_net(p);
                _combo_shrapnel_garden(p);
                spend(i);
            }
            continue;
        }

        if (p.kind == ProjectileKind::homing && !follow_plan(p, i)) _steer_rocket(p, turn);
        p.position = add(p.position, scale(p.velocity, dt));

        const bool ball = p.kind == ProjectileKind::ricochet;
        const Vec2 at = p.position;
        if (ball || p.bounces > 0) {
            // Most bodies are well inside the bands: one test of all four,
            // the walls only for the rest (and for what is not a number).
            const bool inside = (at.x >= band.left) & (at.x <= band.right) & (at.y >= band.top) &
                                (at.y <= band.bottom);
            if (!inside && bounce_off_walls(p, band)) {
                --p.bounces;
                p.damage *= p.bounce_power;
                p.hit_ids.clear();
                if (ball) {
                    _split_ricochet(p);
                    _combo_razor_return(p);
                }
                if (p.bounces < 0) {
                    spend(i);
                    continue;
                }
            }
        } else if ((at.x < escape_left) | (at.x > escape_right) | (at.y < escape_top) |
                   (at.y > escape_bottom)) {
            spend(i);
            continue;
        }

        _take_contacts(p, wide);
        if (!ball && p.pierces <= 0) spend(i);
    }
    _compact_projectiles();
}

bool BattleSimulation::_enemy_near_mine(Vec2 point) {
    _refresh_enemy_grid();
    constexpr double R = MINE_TRIGGER_RADIUS;
    bool found = false;
    _enemy_grid.visit_box(point.x - R, point.y - R, point.x + R, point.y + R,
                          [&](const EnemyGrid::Entry& e) {
                              const Vec2 d = sub(Vec2{e.x, e.y}, point);
                              if (dot(d, d) < R * R) found = true;
                          });
    return found;
}

// Turns a rocket toward its target by at most turn = (cos a, sin a), a the
// largest turn of this update, the smaller way round; its speed becomes exact.
void BattleSimulation::_steer_rocket(Projectile& p, Vec2 turn) {
    int target = enemies.index_of(enemy_id_of(p.target_id));
    if (target < 0) {
        target = _nearest_to(p.position, ROCKET_SEEK_RADIUS, {});
        if (target < 0) return;  // flies on unchanged
        p.target_id = enemies.enemy_ids[static_cast<size_t>(target)];
    }
    p.velocity = steered(p.velocity, p.position,
                         widen(enemies.enemy_positions[static_cast<size_t>(target)]), turn);
}

// Every enemy the segment swept in this update touches, nearest along the path
// first (ties in table order), each struck while pierces last.
void BattleSimulation::_take_contacts(Projectile& p, bool wide) {
    _refresh_enemy_grid();
    std::array<Contact, MAX_ENEMIES> contacts;
#if defined(ZIVOLO_SWEEP_QUADS)
    const int n = wide ? new_contacts_quads(_enemy_grid, p, contacts.data())
                       : new_contacts_pairs(_enemy_grid, p, contacts.data());
#else
    (void)wide;
    const int n = new_contacts_pairs(_enemy_grid, p, contacts.data());
#endif
    if (n == 0) return;
    if (n > 1)
        std::sort(contacts.begin(), contacts.begin() + n, [](const Contact& x, const Contact& y) {
            return x.key < y.key || (x.key == y.key && x.index < y.index);
        });

    const bool ball = p.kind == ProjectileKind::ricochet;
    const bool rocket = p.kind == ProjectileKind::homing;
    for (int c = 0; c < n; ++c) {
        const int32_t id = contacts[static_cast<size_t>(c)].id;
        // Still at the index it was found at unless a death moved it.
        const int found = contacts[static_cast<size_t>(c)].index;
        const int index =
            found < enemies.size() && enemies.enemy_ids[static_cast<size_t>(found)] == id
                ? found
                : enemies.index_of(id);
        if (index < 0) continue;  // an earlier contact's blast took it
        if (!p.hit_ids.push_back(id)) {
            // Only enemies still alive can be struck twice; forget the fallen.
            p.hit_ids.retain([this](int32_t held) { return enemies.contains_id(held); });
            p.hit_ids.push_back(id);
        }
        double hit = p.damage;
        if (rocket && _combo_mark_time > 0.0 && id == _combo_mark_id &&
            _combo_active(GUIDED_PRISM)) {
            hit *= 1.3;
        }
        const Vec2 centre = widen(enemies.enemy_positions[static_cast<size_t>(index)]);
        _damage_enemy(index, hit, static_cast<int>(p.module));
        if (rocket && !p.payload_done) _homing_payload(p, centre, id);
        if (p.kind == ProjectileKind::cannon && !p.secondary) _combo_prism_shards(p, centre);
        if (rocket) _combo_ion_hunt(p, centre, id);
        if (!ball) {
            --p.pierces;
            if (p.pierces <= 0) break;
        }
    }
}

void BattleSimulation::_split_ricochet(Projectile& parent) {
    const int s = advanced_levels[SPLIT_CARD];
    if (s <= 0 || parent.generation >= 1 || parent.split_done) return;
    parent.split_done = true;
    for (int side : {-1, 1}) {
        if (_live_projectile_count() >= MAX_PROJECTILES) break;
        Projectile* ball = _launch(ProjectileKind::ricochet, WeaponCatalog::RICOCHET,
                                   parent.position, rotated(parent.velocity, side * SPLIT_TURN), -1,
                                   parent.damage * (0.25 + 0.025 * s), 1, true);
        if (ball == nullptr) break;
        ball->generation = 1;
        ball->split_done = true;
        ball->ttl = SECONDARY_TTL;
        ball->bounces = 1;
    }
}

void BattleSimulation::_homing_payload(Projectile& parent, Vec2 point, int64_t victim) {
    parent.payload_done = true;
    _explode(point, parent.explosion_radius, parent.damage * 0.35, WeaponCatalog::HOMING);
    const int d = advanced_levels[DAUGHTERS_CARD];
    if (d <= 0 || parent.generation >= 1) return;

    const int daughters = std::min(3, 1 + d / 4);
    std::array<int32_t, 4> excluded = {enemy_id_of(victim), 0, 0, 0};
    size_t held = 1;
    for (int k = 0; k < daughters; ++k) {
        if (_live_projectile_count() >= MAX_PROJECTILES) break;
        const int target = _nearest_to(point, DAUGHTER_SEEK_RADIUS,
                                       std::span<const int32_t>(excluded.data(), held));
        if (target < 0) break;
        const int32_t id = enemies.enemy_ids[static_cast<size_t>(target)];
        excluded[held++] = id;
        const Vec2 to = sub(widen(enemies.enemy_positions[static_cast<size_t>(target)]), point);
        const Vec2 heading = unit_or(to, unit_or(parent.velocity, Vec2{1.0, 0.0}));
        Projectile* rocket =
            _launch(ProjectileKind::homing, WeaponCatalog::HOMING, point,
                    scale(heading, ROCKET_SPEED), id, parent.damage * (0.25 + 0.015 * d), 1, true);
        if (rocket == nullptr) break;
        rocket->generation = 1;
        rocket->ttl = SECONDARY_TTL;
        rocket->explosion_radius = DAUGHTER_BLAST_RADIUS;
        rocket->pierces = 1;
    }
}

void BattleSimulation::_trigger_mine_chain(const Projectile& parent) {
    const int c = advanced_levels[CHAIN_CARD];
    if (c <= 0) return;
    const double reach = (40.0 + 10.0 * static_cast<double>(parent.rank)) * (1.0 + 0.1 * c);
    const int most = std::min(8, c + 1);
    int marked = 0;
    // Only mines can be set off: walk the bits of the mines, then whatever
    // joined the projectiles since they were taken, in table order.
    static_assert(MAX_PROJECTILES <= 128);
    if (_mines_listed_up_to == 0) {
        _mine_bits = {};
        for (size_t j = 0; j < projectiles.size(); ++j) {
            const uint64_t mine = projectiles[j].kind == ProjectileKind::mine ? 1 : 0;
            _mine_bits[j / 64] |= mine << (j % 64);
        }
        _mines_listed_up_to = projectiles.size();
    }
    const auto mark = [&](Projectile& q, bool spent) {
        if (&q == &parent || spent) return;
        if (q.kind != ProjectileKind::mine || q.chain_triggered) return;
        if (distance(q.position, parent.position) > reach) return;
        q.chain_triggered = true;
        ++marked;
    };
    for (size_t w = 0; w < _mine_bits.size(); ++w) {
        for (uint64_t bits = _mine_bits[w]; bits != 0 && marked < most; bits &= bits - 1) {
            const size_t j = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            mark(projectiles[j], bit_at(_projectile_spent, j));
        }
    }
    for (size_t j = _mines_listed_up_to; j < projectiles.size() && marked < most; ++j) {
        mark(projectiles[j], bit_at(_projectile_spent, j));
    }
    // Those waiting aside come after the whole list.
    for (size_t j = 0; j < _launched_while_full.size() && marked < most; ++j) {
        mark(_launched_while_full[j], false);
    }
}

}  // namespace zivolo
