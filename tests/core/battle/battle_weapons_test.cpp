/*
 * Drives a battle simulation to pin down its weapons: the values derived from levels and cards,
 * the beats they fire on, whom they aim at, and what each volley strikes, pushes, heals or lays.
 * Most tests start from a cleared battle, set levels and ring slots, place nearly unkillable
 * enemies at exact spots, then either fire one weapon directly or step the whole simulation to a
 * beat. Results are read from drained events, the projectile and beam lists and the enemy table,
 * so leftover events must be drained before a count begins. Fast searches for targets, laser hits
 * and chain links are held against plain loops written here. The last test replays a seeded fight
 * and compares the two encoded event logs byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/plane_math.hpp"
#include "core/catalog/campaign_catalog.hpp"
#include "platform/value_codec.hpp"
#include "support/battle_simulation_access.hpp"
#include "support/battle_weapons_access.hpp"

namespace zivolo {
namespace {

using Access = BattleSimulationTestAccess;
using Weapons = BattleWeaponsTestAccess;
using Type = BattleEventType;
constexpr double B = BattleSimulation::BEAT_INTERVAL;
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;
// One simulation step in seconds. A beat lasts about 18.947 steps, not a whole number, so beats
// drift against the step grid and tests that name a step round up.
constexpr double STEP = 1.0 / 30.0;

// The default arena: 24..516 across, 145..760 down, the core at (270, 452.5).
constexpr Vec2 CORE = {270.0, 452.5};

// A battle with no enemy on the field and nothing queued.
std::unique_ptr<BattleSimulation> quiet_battle(int64_t seed = 7) {
    // The order matters: the reset may put enemies on the field and queue events of its own, so
    // both are cleared after it. A test that counts events or uses table indices from 0 depends on
    // that empty start.
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    b->enemies.clear();
    b->drain_events();
    return b;
}

// Puts a module in the ring at a level. Tests that need a module owned but out of the ring write
// module_levels themselves and skip this helper. An ASSERT leaves only the function it stands in,
// so after a failed equip the failure is recorded but the calling test goes on.
void own(BattleSimulation& b, int module, int level, int slot) {
    b.module_levels[static_cast<size_t>(module)] = level;
    ASSERT_TRUE(b.equip_module(module, slot));
}

void set_card(BattleSimulation& b, std::string_view id, int level) {
    const int i = WeaponCatalog::advanced_index(id);
    // An unknown card id gives a negative index. Stopping here keeps the cast below from turning
    // -1 into a huge index into advanced_levels.
    ASSERT_GE(i, 0) << id;
    b.advanced_levels[static_cast<size_t>(i)] = level;
}

// An enemy that survives anything a test throws at it.
int enemy_at(BattleSimulation& b, Vec2 at, int kind = 0, float radius = 10.0f) {
    // Hit points and radius are overwritten after the enemy is added, so the kind decides neither.
    // The fixed 10 px radius is what the distances in the tests are worked out with. The index
    // returned is the place in the table and holds only while no enemy is removed; a test that
    // steps the battle should keep the id instead.
    const int i = Access::add_enemy(b, at, kind);
    b.enemies.enemy_hp[static_cast<size_t>(i)] = 1e9f;
    b.enemies.enemy_max_hp[static_cast<size_t>(i)] = 1e9f;
    b.enemies.enemy_radii[static_cast<size_t>(i)] = radius;
    return i;
}

// Events and projectiles name enemies by id, not by table index, so every comparison with them
// goes through here.
int32_t id_of(const BattleSimulation& b, int index) {
    return b.enemies.enemy_ids[static_cast<size_t>(index)];
}

Vec2 position_of(const BattleSimulation& b, int index) {
    // The table stores floats. Widening to double is exact, so a test that computes from this
    // value sees the very position the simulation sees, rounding included.
    const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(index)];
    return {p.x, p.y};
}

std::vector<BattleEvent> of_type(const std::vector<BattleEvent>& events, Type type) {
    std::vector<BattleEvent> out;
    for (const BattleEvent& e : events) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

// Enemy ids struck by "hit" events, in order.
std::vector<int64_t> struck(const std::vector<BattleEvent>& events) {
    // Repeats are kept and the order is the order of the events. Tests rely on both: one enemy may
    // be struck by two laser segments, and several weapons must strike in a fixed table order.
    std::vector<int64_t> ids;
    for (const BattleEvent& e : events) {
        if (e.type == Type::hit) ids.push_back(e.enemy_id);
    }
    return ids;
}

int count_of(const std::vector<int64_t>& ids, int64_t id) {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
}

// A small generator of its own for the crowds below.
struct Crowd {
    uint64_t s;
    double next() {
        // The multiplication is meant to wrap at 64 bits, which unsigned arithmetic defines. The
        // top 53 bits are then scaled by 2 to the power of -53, so the result is at least 0 and
        // stays below 1. That is why casting in(0, n) to int gives a usable index from 0 to n - 1.
        // Drawing from here leaves the battle's own random stream untouched.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Points whose float position lies within a hair of the direction at angle
// from p (either side), at distances between near and far: where a quick
// angle test would be wrong first.
std::vector<Vec2> along_edge(Vec2 p, double angle, double near, double far, int count) {
    std::vector<Vec2> out;
    for (int k = 0; k < count; ++k) {
        // The distances run evenly from near to far, both included: 20, 52, 84, 116, 148, 180 for
        // six points between 20 and 180. The max keeps a single point from dividing 0 by 0; it
        // then lies at near.
        const double d = near + (far - near) * k / std::max(1, count - 1);
        const Vec2 at = {p.x + d * std::cos(angle), p.y + d * std::sin(angle)};
        // The cast to float is what scatters the points: rounding moves each a tiny way to one
        // side of the line or the other, so a test on the exact edge gets both answers.
        out.push_back({static_cast<float>(at.x), static_cast<float>(at.y)});
    }
    return out;
}

// ---- Derived values ---------------------------------------------------------

TEST(WeaponValues, FieldAndShieldFollowTheirLevelWhileInTheRing) {
    // The radius is 72 plus 6 px per level, so level 3 gives 90 and level 10 gives 132. The arc is
    // a quarter turn per level and stops at a full circle: level 3 covers three quarters, levels 4
    // and 9 both cover everything. Out of the ring a module counts as level 0 whatever level is
    // owned.
    struct Case {
        const char* name;
        int field_level;
        int shield_level;
        bool equipped;
        double field_radius;
        double shield_arc;
    };
    const Case cases[] = {
        {"level 1", 1, 1, true, 78.0, PI / 2.0},
        {"level 3", 3, 3, true, 90.0, 1.5 * PI},
        {"full circle from level 4", 10, 4, true, 132.0, 2.0 * PI},
        {"never beyond the full circle", 5, 9, true, 102.0, 2.0 * PI},
        {"owned but out of the ring", 5, 5, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::FIELD] = c.field_level;
        b->module_levels[WeaponCatalog::SHIELD] = c.shield_level;
        if (c.equipped) {
            b->equip_module(WeaponCatalog::FIELD, 0);
            b->equip_module(WeaponCatalog::SHIELD, 1);
        }
        EXPECT_DOUBLE_EQ(b->field_radius(), c.field_radius) << c.name;
        EXPECT_DOUBLE_EQ(b->shield_arc(), c.shield_arc) << c.name;
        EXPECT_EQ(b->field_level(), c.equipped ? c.field_level : 0) << c.name;
    }
}

// Capacity starts at 24 and recovery at 3.5. Two damage levels add 18 percent each to capacity,
// giving 24 x 1.36 = 32.64, and leave recovery alone. Research multiplies both: 24 x 1.5 = 36 and
// 3.5 x 1.5 = 5.25. That case also shows that level 4 still has no level bonus, while level 6 has
// 20 percent. The shield is not equipped here, so neither value depends on the ring.
TEST(WeaponValues, ShieldCapacityTakesDamageCardsAndRecoveryOnlyResearch) {
    struct Case {
        const char* name;
        int level;
        int damage_level;
        float research;  // multiplier of the shield's track
        double capacity;
        double recovery;
    };
    const Case cases[] = {
        {"level 1", 1, 0, 1.0f, 24.0, 3.5},
        {"level 6", 6, 0, 1.0f, 24.0 * 1.2, 3.5 * 1.2},
        {"damage cards raise capacity only", 1, 2, 1.0f, 24.0 * 1.36, 3.5},
        {"research raises both", 4, 0, 1.5f, 36.0, 5.25},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::SHIELD] = c.level;
        b->damage_levels[WeaponCatalog::SHIELD] = c.damage_level;
        // The multiplier table is shifted by one against the module numbers, so a module's own
        // track is at its index plus one. Without the shift the research would land on another
        // track.
        Access::weapon_multipliers(*b)[WeaponCatalog::SHIELD + 1] = c.research;
        EXPECT_NEAR(b->shield_capacity(), c.capacity, 1e-9) << c.name;
        EXPECT_NEAR(b->shield_recovery(), c.recovery, 1e-6) << c.name;
    }
}

// Without cards the radius is 110 + 15 per level, the half angle 35 + 5 degrees per level up to
// level 4, and the push 14 + 5 per level. Each card level adds 12 px, 3 degrees or 8 px of push.
// At level 10 with every card at 10 that is 260 + 120 = 380 px, 55 + 30 = 85 degrees and 64 + 80 =
// 144 px.
TEST(WeaponValues, SonicConeGrowsWithLevelAndCardsUpToItsLimits) {
    struct Case {
        const char* name;
        int level, range, width, knockback;
        double radius, half_angle_degrees, push;
    };
    const Case cases[] = {
        {"level 1", 1, 0, 0, 0, 125.0, 40.0, 19.0},
        {"width stops growing with level at 4", 6, 0, 0, 0, 200.0, 55.0, 44.0},
        {"range and width cards", 6, 5, 5, 0, 260.0, 70.0, 44.0},
        {"every card at 10 reaches 380 px and 85 degrees", 10, 10, 10, 10, 380.0, 85.0, 144.0},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::SONIC] = c.level;  // out of the ring on purpose
        set_card(*b, "sonic:range", c.range);
        set_card(*b, "sonic:width", c.width);
        set_card(*b, "sonic:knockback", c.knockback);
        const SonicProperties p = b->sonic_properties();
        EXPECT_DOUBLE_EQ(p.radius, c.radius) << c.name;
        EXPECT_NEAR(p.half_angle, c.half_angle_degrees * DEG, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(p.knockback, c.push) << c.name;
    }
}

// Blades number 2 plus one for every three levels above the first: 3 at level 4, 5 at level 10,
// capped at 10 with the card. The orbit is 74 + 2 px per level. The orbit card adds a wave over
// time that reaches 6 px at card 2 after one beat, so 76 becomes 82. The angle is spin times time:
// with the spin card at 10 the spin is 2 + 3.5 = 5.5, and two seconds give 11 radians.
TEST(WeaponValues, BladeStateAtAClockReading) {
    struct Case {
        const char* name;
        int level, count_card, orbit_card, spin_card;
        double time;
        int64_t count;
        double radius, angle, spin;
    };
    const Case cases[] = {
        {"level 1 at the start", 1, 0, 0, 0, 0.0, 2, 76.0, 0.0, 2.0},
        {"one more blade every three levels", 4, 0, 0, 0, 1.0, 3, 82.0, 2.0, 2.0},
        {"level 10", 10, 0, 0, 0, 1.0, 5, 94.0, 2.0, 2.0},
        {"never more than ten", 10, 10, 0, 0, 1.0, 10, 94.0, 2.0, 2.0},
        {"orbit wave at its crest a beat in", 1, 0, 2, 0, B, 2, 82.0, 2.0 * B, 2.0},
        {"spin card", 1, 0, 0, 10, 2.0, 2, 76.0, 11.0, 5.5},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::BLADES] = c.level;
        set_card(*b, "blades:count", c.count_card);
        set_card(*b, "blades:orbit", c.orbit_card);
        set_card(*b, "blades:spin", c.spin_card);
        const BladeState s = b->blade_state(c.time);
        EXPECT_EQ(s.count, c.count) << c.name;
        EXPECT_NEAR(s.radius, c.radius, 1e-9) << c.name;
        EXPECT_NEAR(s.angle, c.angle, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(s.spin, c.spin) << c.name;
    }
    // A negative time reads the battle's own rhythm clock.
    auto b = quiet_battle();
    b->module_levels[WeaponCatalog::BLADES] = 1;
    // Puts the rhythm clock at 3 seconds; at the level 1 spin of 2 that is an angle of 6. A
    // reading that is not a number must fall back to the same clock as a negative one, since it
    // would otherwise spread through every blade position.
    b->resume_on_beat(3.0);
    EXPECT_NEAR(b->blade_state().angle, 6.0, 1e-9);
    EXPECT_NEAR(b->blade_state(std::nan("")).angle, 6.0, 1e-9);
}

// Both tables change at card levels 1, 4 and 7. The stride shrinks from 4 beats to 1 and stays
// there, so healing cannot become more frequent than the beat; the lanes grow from 1 to 4 and stay
// there.
TEST(WeaponValues, StridesAndLanesByCardLevel) {
    const int strides[11] = {4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 1};
    const int lanes[11] = {1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    for (int a = 0; a <= 10; ++a) {
        auto b = quiet_battle();
        set_card(*b, "healing:rate", a);
        set_card(*b, "cannon:projectiles", a);
        EXPECT_EQ(b->healing_beat_stride(), strides[a]) << "healing:rate " << a;
        EXPECT_EQ(b->parallel_projectile_count(WeaponCatalog::CANNON), lanes[a])
            << "cannon:projectiles " << a;
        // Module -1 stands for the core. It must still read 1 here although the cannon's card is
        // already set, and follows only once its own card is set below.
        EXPECT_EQ(b->parallel_projectile_count(-1), 1) << "the core has its own card, " << a;
        set_card(*b, "core:projectiles", a);
        EXPECT_EQ(b->parallel_projectile_count(-1), lanes[a]) << "core:projectiles " << a;
    }
}

// Checks the damage of one volley before anything is hit. Five damage levels add 18 percent each,
// so a mine's 40 becomes 40 x 1.9 = 76. Level alone can raise the cannon and the rockets, while
// the laser stays at 20 even at level 10.
TEST(WeaponValues, VolleyDamageCarriesTheWeaponsOwnBonuses) {
    struct Case {
        const char* name;
        int module, level, projectiles_card, damage_level;
        double damage;
    };
    const Case cases[] = {
        {"cannon level 1", WeaponCatalog::CANNON, 1, 0, 0, 22.0},
        {"cannon level 5 with parallel shots", WeaponCatalog::CANNON, 5, 3, 0, 22.0 * 1.12 * 1.16},
        {"rockets gain from level 5", WeaponCatalog::HOMING, 6, 0, 0, 28.0 * 1.16},
        {"laser ignores its level", WeaponCatalog::LASER, 10, 0, 0, 20.0},
        {"damage cards", WeaponCatalog::MINES, 1, 0, 5, 40.0 * 1.9},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->module_levels[static_cast<size_t>(c.module)] = c.level;
        b->damage_levels[static_cast<size_t>(c.module)] = c.damage_level;
        // Set in every case, not just for the cannon; the other rows pass 0, so the card cannot
        // leak into their expected damage.
        set_card(*b, "cannon:projectiles", c.projectiles_card);
        EXPECT_NEAR(Weapons::volley_damage(*b, c.module), c.damage, 1e-9) << c.name;
    }
}

// ---- Firing on the beat -----------------------------------------------------

// Steps (counted from 1 after a reset) in which the weapon's event appears.
std::vector<int> firing_steps(int module, Type type, std::string_view card, int card_level,
                              int steps) {
    auto b = quiet_battle();
    b->module_levels[static_cast<size_t>(module)] = 1;
    b->equip_module(module, 0);
    if (!card.empty()) set_card(*b, card, card_level);
    // Health far beyond any damage keeps the core's survival out of the result. Healing still
    // reports at full strength, so its beats show up all the same.
    b->health = b->max_health = 1e9;
    std::vector<int> at;
    for (int k = 1; k <= steps; ++k) {
        b->step(STEP);
        // Draining after every step is what ties an event to its step. Several events of one
        // volley count as one firing, hence the break.
        for (const BattleEvent& e : b->drain_events()) {
            if (e.type == type && e.module == module) {
                at.push_back(k);
                break;
            }
        }
    }
    return at;
}

// Multiples of the stride are counted from the reset's beat 0, so a weapon on a stride of 4 first
// fires on beat 4, in step 76, and not at once. The 120 steps reach beat 6 and end before beat 7
// in step 133, which is why the lists stop at 114.
TEST(WeaponBeats, FromAResetEachWeaponWaitsForItsFirstStrideBeat) {
    // Beat b begins in step ceil(b x 18.94734): beat 1 in step 19, 2 in 38,
    // 3 in 57, 4 in 76, 6 in 114, 8 in 152. Beat 0 belongs to the reset.
    struct Case {
        const char* name;
        int module;
        Type type;
        std::string_view card;
        int card_level;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"field, every beat", WeaponCatalog::FIELD, Type::field, "", 0, {19, 38, 57, 76, 95, 114}},
        {"blades, every beat",
         WeaponCatalog::BLADES,
         Type::blade,
         "",
         0,
         {19, 38, 57, 76, 95, 114}},
        {"sonic, every third beat", WeaponCatalog::SONIC, Type::sonic, "", 0, {57, 114}},
        {"mines, every fourth beat", WeaponCatalog::MINES, Type::mine, "", 0, {76}},
        {"healing, every fourth beat", WeaponCatalog::HEALING, Type::heal, "", 0, {76}},
        {"healing at rate 4, every second beat",
         WeaponCatalog::HEALING,
         Type::heal,
         "healing:rate",
         4,
         {38, 76, 114}},
        {"healing at rate 7, every beat",
         WeaponCatalog::HEALING,
         Type::heal,
         "healing:rate",
         7,
         {19, 38, 57, 76, 95, 114}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firing_steps(c.module, c.type, c.card, c.card_level, 120), c.steps) << c.name;
    }
}

// Twelve is a multiple of every stride from 1 to 4, so each weapon in the ring is due on the same
// beat. The loadouts put the weapons in slots out of numerical order on purpose: the expected
// order follows the module number, not the slot.
TEST(WeaponBeats, OnABeatOfTwelveEveryArmedWeaponFiresInWeaponOrder) {
    const Type volley_types[] = {Type::shot,     Type::laser, Type::chain,  Type::blade,
                                 Type::ricochet, Type::field, Type::homing, Type::focus,
                                 Type::heal,     Type::sonic, Type::mine};
    struct Case {
        const char* name;
        std::array<int, 6> loadout;  // by slot
        std::vector<int> order;
    };
    const Case cases[] = {
        {"laser, blades, field, healing, sonic, mines", {11, 10, 9, 6, 3, 1}, {1, 3, 6, 9, 10, 11}},
        {"cannon, lightning, ricochet, rockets, focus, mines",
         {8, 11, 0, 7, 4, 2},
         {0, 2, 4, 7, 8, 11}},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        for (int s = 0; s < 6; ++s) own(*b, c.loadout[static_cast<size_t>(s)], 1, s);
        enemy_at(*b, {CORE.x + 120, CORE.y});
        // The clock is set to the moment beat 12 begins, so the single step that follows plays
        // exactly that beat. An enemy must already stand in reach, or the aimed weapons would stay
        // silent.
        b->resume_on_beat(12 * B);
        b->step(STEP);
        std::vector<int> order;
        for (const BattleEvent& e : b->drain_events()) {
            const bool volley = std::find(std::begin(volley_types), std::end(volley_types),
                                          e.type) != std::end(volley_types);
            // Neighbouring events of one module are folded into one entry, because a volley can
            // report several shots, rays or links. A module that came up again after another one
            // would appear twice and fail the comparison. The core's events are left out by the
            // test for a module number of 0 or more.
            if (volley && e.module >= 0 && (order.empty() || order.back() != e.module)) {
                order.push_back(e.module);
            }
        }
        EXPECT_EQ(order, c.order) << c.name;
    }
}

// Calling fire directly skips the beat, so strides play no part here. Aimed weapons must leave no
// event and no projectile when nobody is in reach, while blades, field, healing and sonic report a
// volley that struck nobody and a mine is laid regardless.
TEST(WeaponBeats, WithoutAnEnemyInReachOnlyTheAreaWeaponsAct) {
    struct Case {
        int module;
        bool acts;
    };
    const Case cases[] = {
        {WeaponCatalog::CANNON, false},    {WeaponCatalog::LASER, false},
        {WeaponCatalog::LIGHTNING, false}, {WeaponCatalog::BLADES, true},
        {WeaponCatalog::RICOCHET, false},  {WeaponCatalog::FIELD, true},
        {WeaponCatalog::HOMING, false},    {WeaponCatalog::FOCUS, false},
        {WeaponCatalog::HEALING, true},    {WeaponCatalog::SONIC, true},
        {WeaponCatalog::MINES, true},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, c.module, 3, 0);
        enemy_at(*b, {CORE.x, CORE.y - 246});  // just beyond the weapons' reach
        Weapons::fire(*b, c.module);
        EXPECT_EQ(b->drain_events().empty(), !c.acts) << WeaponCatalog::IDS[c.module];
        EXPECT_EQ(b->projectiles.size(), c.module == WeaponCatalog::MINES ? 1u : 0u)
            << WeaponCatalog::IDS[c.module];
    }
}

// ---- Aiming -----------------------------------------------------------------

TEST(WeaponAim, PrefersTheFrontConeThenNearnessToTheAxis) {
    // Slot 0 with the ring at 0: the weapon sits at (324, 452.5) facing +x.
    const Vec2 w = {CORE.x + 54.0, CORE.y};
    // Angles are measured from +x towards +y, which points down the arena, so a positive angle
    // lies below the axis.
    auto at_angle = [&](double degrees, double d) {
        return Vec2{w.x + d * std::cos(degrees * DEG), w.y + d * std::sin(degrees * DEG)};
    };
    struct Case {
        const char* name;
        std::vector<Vec2> enemies;
        int expected;  // table index, -1 none
    };
    // The "by a hair" case, with score = angle + distance / 245 x 0.12: 40 degrees at 200 px
    // scores 0.6981 + 0.0980 = 0.7961, and 45 degrees at 20 px scores 0.7854 + 0.0098 = 0.7952, so
    // the second wins. In the reach case the enemy 246 px from the core is only 192 px from the
    // weapon and is still refused.
    const Case cases[] = {
        {"front beats a nearer enemy behind", {{CORE.x - 30, CORE.y}, at_angle(0, 146)}, 1},
        {"nobody in front: the nearest", {{CORE.x - 100, CORE.y}, {CORE.x - 30, CORE.y + 40}}, 1},
        {"near the axis beats slightly nearer off-axis", {at_angle(30, 100), at_angle(5, 110)}, 1},
        {"wide and close beats narrow and far by a hair", {at_angle(40, 200), at_angle(45, 20)}, 1},
        {"beyond 245 px of the core is out of reach", {{CORE.x + 246, CORE.y}}, -1},
        {"reach is measured from the core", {{CORE.x + 245, CORE.y}}, 0},
        {"just outside the cone counts as behind",
         {at_angle(51, 40), {CORE.x - 150, CORE.y}, at_angle(180, 60)},
         0},
        {"empty field", {}, -1},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, WeaponCatalog::CANNON, 1, 0);
        // Enemies are added in the order of the list into an empty table, so the position in the
        // list is the index the case expects.
        for (const Vec2& p : c.enemies) enemy_at(*b, p);
        EXPECT_EQ(b->module_target_index(WeaponCatalog::CANNON), c.expected) << c.name;
    }
    auto b = quiet_battle();
    b->module_levels[WeaponCatalog::CANNON] = 1;  // owned, not in the ring
    enemy_at(*b, {CORE.x + 100, CORE.y});
    EXPECT_EQ(b->module_target_index(WeaponCatalog::CANNON), -1);
}

// The rule as it reads, enemy by enemy, against which the quick search is held.
int plain_aim(const BattleSimulation& b, int module) {
    using namespace plane;
    const Vec2 origin = b.module_position(module);
    const Vec2 forward = from_angle(b.module_forward_angle(module));
    int nearest = -1, front = -1;
    double nearest_distance = INFINITY, front_score = INFINITY;
    for (int i = 0; i < b.enemies.size(); ++i) {
        const Vec2 c = widen(b.enemies.enemy_positions[static_cast<size_t>(i)]);
        // Reach is a circle around the core, not around the weapon, and an enemy at exactly 245 px
        // is still in. The distance used for choosing among those left is taken from the weapon
        // instead.
        if (distance(c, b.center) > BattleSimulation::MODULE_TARGET_RANGE) continue;
        const Vec2 offset = sub(c, origin);
        const double d = length(offset);
        // The strict comparison, here and for the score below, keeps the lower index when two
        // enemies tie. The quick search has to settle twins on one spot the same way.
        if (d < nearest_distance) {
            nearest = i;
            nearest_distance = d;
        }
        const double angle = angle_between(forward, offset);
        // Distance weighs little against angle: the whole reach of 245 px costs 0.12 radians,
        // about 7 degrees.
        const double score = angle + d / BattleSimulation::MODULE_TARGET_RANGE * 0.12;
        if (angle <= BattleSimulation::MODULE_FRONT_HALF_ANGLE && score < front_score) {
            front = i;
            front_score = score;
        }
    }
    // The nearest enemy counts only if nobody stands in the front cone, however much closer it may
    // be.
    return front >= 0 ? front : nearest;
}

// 245 squared is 60025, held exactly, and its root is exactly 245. The next double above it has a
// root about 0.52 of a spacing above 245, which just rounds up, so no square beyond the limit can
// pass as 245. This depends on the value of the range: at 150 the share would be about 0.43, the
// root would round back to 150 and the second check would fail.
TEST(WeaponAim, TheReachOfTheCoreIsDecidedByTheSquareAlone) {
    // The aim compares the square of the distance with 245^2: the same as the
    // rounded root against 245 if the next square up already rounds above.
    constexpr double R = BattleSimulation::MODULE_TARGET_RANGE;
    EXPECT_FALSE(std::sqrt(R * R) > R);
    EXPECT_TRUE(std::sqrt(std::nextafter(R * R, INFINITY)) > R);
}

TEST(WeaponAim, TheChoiceOverACrowdIsTheWholeRules) {
    // Crowds with twins on one spot, enemies on the weapon itself, on the
    // edge of the front cone and at the edge of the reach.
    Crowd r{99};
    // The remainders of the trial number mix the special cases, so each slot meets different
    // combinations of them. The ring angle is random too, which turns the front cone to directions
    // with no neat sines or cosines.
    for (int trial = 0; trial < 150; ++trial) {
        auto b = quiet_battle();
        const int slot = trial % 6;
        own(*b, WeaponCatalog::CANNON, 1, slot);
        b->ring_angle = r.in(0.0, 2.0 * PI);
        const Vec2 w = b->module_position(WeaponCatalog::CANNON);
        const double facing = b->module_forward_angle(WeaponCatalog::CANNON);
        const int crowd = static_cast<int>(r.in(0, 200));
        for (int k = 0; k < crowd; ++k) {
            const double a = r.in(0.0, 2.0 * PI);
            // The two coordinates are scaled by separate random numbers, so the crowd thickens
            // towards the core instead of lying on a circle. Some enemies end up beyond the 245 px
            // reach and must be ignored.
            enemy_at(
                *b, {CORE.x + 250 * std::cos(a) * r.next(), CORE.y + 250 * std::sin(a) * r.next()});
        }
        for (double side : {-1.0, 1.0}) {
            for (const Vec2& p :
                 along_edge(w, facing + side * BattleSimulation::MODULE_FRONT_HALF_ANGLE, 20.0,
                            180.0, 6)) {
                enemy_at(*b, p);
            }
        }
        // An enemy on the weapon itself has a nearly zero offset, where the direction to it means
        // little. The quick search still has to agree with the plain rule.
        if (trial % 3 == 0) enemy_at(*b, w);
        // This position is held exactly as a float, so the enemy stands at precisely 245 px, the
        // last distance that counts.
        if (trial % 4 == 0) enemy_at(*b, {CORE.x, CORE.y + 245});
        // A twin of enemy 1 gets the same distance and the same score to the last bit, so the
        // answer depends on how ties are settled alone.
        if (b->enemies.size() > 1 && trial % 2 == 0) enemy_at(*b, position_of(*b, 1));
        EXPECT_EQ(b->module_target_index(WeaponCatalog::CANNON),
                  plain_aim(*b, WeaponCatalog::CANNON))
            << "trial " << trial;
    }
}

// ---- Projectile volleys -----------------------------------------------------

TEST(WeaponVolleys, ShotCountsAndParallelLanes) {
    struct Case {
        const char* name;
        int module, level, projectiles_card;
        size_t shots;
        double speed;
    };
    const Case cases[] = {
        {"cannon level 1", WeaponCatalog::CANNON, 1, 0, 1, 430.0},
        {"cannon level 3", WeaponCatalog::CANNON, 3, 0, 2, 430.0},
        {"cannon level 4", WeaponCatalog::CANNON, 4, 0, 3, 430.0},
        {"cannon level 4 with one parallel card", WeaponCatalog::CANNON, 4, 1, 4, 430.0},
        {"cannon never more than six", WeaponCatalog::CANNON, 10, 10, 6, 430.0},
        {"rockets level 1", WeaponCatalog::HOMING, 1, 0, 1, 235.0},
        {"rockets level 4", WeaponCatalog::HOMING, 4, 0, 3, 235.0},
        {"rockets never more than five", WeaponCatalog::HOMING, 10, 0, 5, 235.0},
        {"one ricochet ball", WeaponCatalog::RICOCHET, 10, 0, 1, 300.0},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, c.module, c.level, 0);
        set_card(*b, "cannon:projectiles", c.projectiles_card);
        const int target = enemy_at(*b, {CORE.x + 200, CORE.y});
        Weapons::fire(*b, c.module);
        ASSERT_EQ(b->projectiles.size(), c.shots) << c.name;
        // The lanes are centred on the weapon and 9 px apart. Three shots have their middle at 1,
        // so they start at y = 461.5, 452.5 and 443.5; two have it at 0.5 and start at 457 and
        // 448. They fly side by side with equal velocities and do not fan out towards the target.
        const double mid = (static_cast<double>(c.shots) - 1.0) / 2.0;
        for (size_t k = 0; k < c.shots; ++k) {
            const Projectile& p = b->projectiles[k];
            EXPECT_EQ(p.target_id, id_of(*b, target)) << c.name;
            EXPECT_EQ(p.rank, c.level) << c.name;
            EXPECT_NEAR(p.velocity.x, c.speed, 1e-9) << c.name;
            EXPECT_NEAR(p.velocity.y, 0.0, 1e-9) << c.name;
            // Aimed along +x, the lanes spread along perp = (0, -1).
            EXPECT_NEAR(p.position.x, CORE.x + 54.0, 1e-9) << c.name;
            EXPECT_NEAR(p.position.y, CORE.y - (static_cast<double>(k) - mid) * 9.0, 1e-9)
                << c.name;
        }
    }
}

TEST(WeaponVolleys, RocketsFollowTheLasersMarkWhileItLasts) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::LASER, 1, 0);   // faces +x
    own(*b, WeaponCatalog::HOMING, 1, 3);  // faces -x
    b->combos.push_back("guided_prism");
    const int ahead_of_laser = enemy_at(*b, {CORE.x + 150, CORE.y});
    const int ahead_of_rockets = enemy_at(*b, {CORE.x - 150, CORE.y});
    // Taken before anything is fired: left to themselves the rockets would choose the enemy on
    // their own side. That makes the different target further down proof of the mark.
    ASSERT_EQ(b->module_target_index(WeaponCatalog::HOMING), ahead_of_rockets);
    // The laser has to fire first, because its hit sets the mark that the rockets then read.
    Weapons::fire(*b, WeaponCatalog::LASER);
    Weapons::fire(*b, WeaponCatalog::HOMING);
    ASSERT_EQ(b->projectiles.size(), 1u);
    EXPECT_EQ(b->projectiles[0].target_id, id_of(*b, ahead_of_laser));

    // Once the mark has run out the rockets aim for themselves again.
    Access::combo_mark_time(*b) = 0.0;
    // The rockets' first projectile is still in the list, so the new one is at index 1.
    Weapons::fire(*b, WeaponCatalog::HOMING);
    ASSERT_EQ(b->projectiles.size(), 2u);
    EXPECT_EQ(b->projectiles[1].target_id, id_of(*b, ahead_of_rockets));
}

// ---- Laser ------------------------------------------------------------------

struct Segment {
    Vec2 from, to;
    bool reflected;
};

std::vector<Segment> laser_segments(const std::vector<BattleEvent>& events) {
    std::vector<Segment> out;
    for (const BattleEvent& e : of_type(events, Type::laser)) {
        out.push_back({e.from, e.to, e.reflected});
    }
    return out;
}

TEST(WeaponLaser, RaysReflectOffWallsAndCorners) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        Rect2 arena;
        Vec2 origin, direction;
        int reflection;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"straight to the wall, no card",
         BattleSimulation::DEFAULT_ARENA,
         CORE,
         {1, 0},
         0,
         {{CORE, {516, 452.5}, false}}},
        {"runs out before the wall",
         BattleSimulation::DEFAULT_ARENA,
         {30, 452.5},
         {1, 0},
         0,
         {{{30, 452.5}, {500, 452.5}, false}}},
        {"back off the right wall",
         BattleSimulation::DEFAULT_ARENA,
         CORE,
         {1, 0},
         1,
         {{CORE, {516, 452.5}, false}, {{515.999, 452.5}, {271.999, 452.5}, true}}},
        {"off the floor, then cut by the segment cap",
         BattleSimulation::DEFAULT_ARENA,
         CORE,
         {0.6, 0.8},
         1,
         {{CORE, {500.625, 760}, false}, {{500.6256, 759.9992}, {516, 739.5}, true}}},
        {"a corner turns both ways",
         BattleSimulation::DEFAULT_ARENA,
         {416, 660},
         {s, s},
         1,
         {{{416, 660}, {516, 760}, false},
          {{516 - 0.001 * s, 760 - 0.001 * s},
           {516 - (0.001 + 490 - 100 / s) * s, 760 - (0.001 + 490 - 100 / s) * s},
           true}}},
        {"at most three segments with two cards",
         {0, 0, 180, 220},
         {90, 110},
         {1, 0},
         2,
         {{{90, 110}, {180, 110}, false},
          {{179.999, 110}, {0, 110}, true},
          {{0.001, 110}, {180, 110}, true}}},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        // The arena has to be set before the ray is fired, since its walls decide where each
        // segment ends.
        b->configure_arena(c.arena);
        set_card(*b, "laser:reflection", c.reflection);
        Weapons::fire_laser_ray(*b, c.origin, c.direction, 10.0, 2, false);
        const std::vector<BattleEvent> events = b->drain_events();
        const std::vector<Segment> got = laser_segments(events);
        ASSERT_EQ(got.size(), c.segments.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].from.x, c.segments[i].from.x, 1e-6) << c.name << " segment " << i;
            EXPECT_NEAR(got[i].from.y, c.segments[i].from.y, 1e-6) << c.name << " segment " << i;
            EXPECT_NEAR(got[i].to.x, c.segments[i].to.x, 1e-3) << c.name << " segment " << i;
            EXPECT_NEAR(got[i].to.y, c.segments[i].to.y, 1e-3) << c.name << " segment " << i;
            EXPECT_EQ(got[i].reflected, c.segments[i].reflected) << c.name << " segment " << i;
        }
        for (const BattleEvent& e : of_type(events, Type::laser)) {
            // The half width is 5 + 3 px per rank, so rank 2 gives 11. Reflected segments are as
            // wide as the first.
            EXPECT_DOUBLE_EQ(e.half_width, 11.0) << c.name;
            EXPECT_DOUBLE_EQ(e.value, 2.0) << c.name;
            EXPECT_FALSE(e.fan) << c.name;
        }
    }
}

// The distances are chosen so that one segment alone can explain each result. The enemy on the
// second segment is 18 px from the first, out of its 11.5 px reach. The one beyond the floor lies
// 12.3 px from the unreflected line, within the 15 px it would need, so it would be struck if the
// ray went on through the wall.
TEST(WeaponLaser, EveryEnemyAlongEverySegmentIsStruck) {
    auto b = quiet_battle();
    set_card(*b, "laser:reflection", 1);
    // Rank 2: 11 px half width. Down-right to the floor at (500.6, 760), then up
    // to the right wall at (516, 739.5).
    const int on_first = enemy_at(*b, {400, 625}, 0, 4.0f);
    const int on_second = enemy_at(*b, {512, 744.7}, 0, 0.5f);
    const int beyond = enemy_at(*b, {540, 792}, 0, 4.0f);  // where it would have gone on
    const int aside = enemy_at(*b, {416, 613}, 0, 4.0f);   // 20 px off the ray
    Weapons::fire_laser_ray(*b, CORE, {0.6, 0.8}, 10.0, 2, false);
    const std::vector<int64_t> ids = struck(b->drain_events());
    EXPECT_EQ(count_of(ids, id_of(*b, on_first)), 1);
    EXPECT_EQ(count_of(ids, id_of(*b, on_second)), 1);
    EXPECT_EQ(count_of(ids, id_of(*b, beyond)), 0);
    EXPECT_EQ(count_of(ids, id_of(*b, aside)), 0);
}

TEST(WeaponLaser, FanAddsTwoWeakerSideRays) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::LASER, 2, 0);
    set_card(*b, "laser:fan", 2);
    enemy_at(*b, {CORE.x + 150, CORE.y});
    Weapons::fire(*b, WeaponCatalog::LASER);
    const std::vector<BattleEvent> rays = of_type(b->drain_events(), Type::laser);
    ASSERT_EQ(rays.size(), 3u);
    // Turns in radians against the aimed direction, in the order the rays are reported: the full
    // ray first, then one side ray on each side, about 10 degrees away. The side rays are 11 x
    // 0.45 = 4.95 px in half width.
    const double turns[3] = {0.0, -0.18, 0.18};
    for (size_t i = 0; i < 3; ++i) {
        const double angle =
            std::atan2(rays[i].to.y - rays[i].from.y, rays[i].to.x - rays[i].from.x);
        EXPECT_NEAR(angle, turns[i], 1e-9) << "ray " << i;
        EXPECT_EQ(rays[i].fan, i > 0) << "ray " << i;
        EXPECT_NEAR(rays[i].half_width, i > 0 ? 11.0 * 0.45 : 11.0, 1e-12) << "ray " << i;
    }
}

// The rank runs from 1 to 10 over the trials, so the half width goes from 8 to 35 px. The expected
// list is built from the segments the ray reported, so this checks who is struck and in which
// order, not where the ray goes. An enemy near a reflection can be within reach of two segments
// and is then expected twice.
TEST(WeaponLaser, EveryEnemyWithinReachOfASegmentIsStruckInTableOrder) {
    // Enemies scattered and at a hair either side of the ray's edge, beyond
    // its ends included; each segment strikes, from the last index, exactly
    // those the exact distance takes.
    Crowd r{5};
    for (int trial = 0; trial < 20; ++trial) {
        auto b = quiet_battle();
        set_card(*b, "laser:reflection", 3);
        const double a = r.in(0.0, 2.0 * PI);
        const Vec2 direction = {std::cos(a), std::sin(a)};
        const int64_t rank = 1 + trial % 10;
        const double half_width = 5.0 + 3.0 * static_cast<double>(rank);
        for (int k = 0; k < 80; ++k) {
            enemy_at(*b, {r.in(0, 540), r.in(120, 790)}, 0, static_cast<float>(r.in(2, 16)));
        }
        // Along the first segment's edges and past its start.
        for (int k = 0; k < 60; ++k) {
            const double along = r.in(-40.0, 300.0);
            const float radius = static_cast<float>(r.in(2, 16));
            // Sets the centre at radius plus half width from the line, on alternating sides, and
            // shifts it by at most a ten-thousandth of a pixel. A search that drops an enemy too
            // early or rounds its bounds inwards would miss some of these. Values of along below 0
            // lie behind the start, where the distance to the end point decides.
            const double off = (radius + half_width) * (k % 2 ? 1.0 : -1.0) + r.in(-1e-4, 1e-4);
            enemy_at(*b,
                     {CORE.x + along * direction.x - off * direction.y,
                      CORE.y + along * direction.y + off * direction.x},
                     0, radius);
        }
        Weapons::fire_laser_ray(*b, CORE, direction, 10.0, rank, false);
        const std::vector<BattleEvent> events = b->drain_events();
        std::vector<int64_t> expected;
        for (const BattleEvent& ray : of_type(events, Type::laser)) {
            // Counting down is part of the rule being tested: a volley walks the table from its
            // last index.
            for (int i = b->enemies.size() - 1; i >= 0; --i) {
                const double reach = b->enemies.enemy_radii[static_cast<size_t>(i)] + half_width;
                if (plane::segment_distance_squared(ray.from, ray.to, position_of(*b, i)) <=
                    reach * reach) {
                    expected.push_back(id_of(*b, i));
                }
            }
        }
        EXPECT_GT(expected.size(), 0u);
        EXPECT_EQ(struck(events), expected) << "trial " << trial;
    }
}

// ---- Lightning --------------------------------------------------------------

TEST(WeaponLightning, ChainJumpsToTheNearestUnstruckEnemyWithinReach) {
    // The weapon sits at (324, 452.5); enemies in a row 100 px apart.
    struct Case {
        const char* name;
        int level;
        size_t links;
    };
    const Case cases[] = {
        {"level 1: two jumps", 1, 2},
        {"level 2: three jumps", 2, 3},
        {"level 4: stops when no one is left", 4, 4},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, WeaponCatalog::LIGHTNING, c.level, 0);
        std::vector<int32_t> row;
        for (int k = 0; k < 4; ++k)
            row.push_back(id_of(*b, enemy_at(*b, {384.0 + 100 * k, 452.5})));
        enemy_at(*b, {384.0 + 100 * 3 + 260, 452.5});  // beyond every jump's reach
        Weapons::fire(*b, WeaponCatalog::LIGHTNING);
        const std::vector<BattleEvent> events = b->drain_events();
        const std::vector<BattleEvent> links = of_type(events, Type::chain);
        ASSERT_EQ(links.size(), c.links) << c.name;
        Vec2 previous = {CORE.x + 54, CORE.y};
        for (size_t j = 0; j < links.size(); ++j) {
            EXPECT_EQ(links[j].from, previous) << c.name << " link " << j;
            // The value of a chain event is the number of the jump, counted from 0.
            EXPECT_DOUBLE_EQ(links[j].value, static_cast<double>(j)) << c.name;
            previous = links[j].to;
        }
        std::vector<int64_t> expected(row.begin(), row.begin() + static_cast<long>(c.links));
        EXPECT_EQ(struck(events), expected) << c.name;
    }
}

// Queries against the grid's search and the table's, on a battle whose grid
// pictures its table; how many found someone.
int compare_nearest(BattleSimulation& b, Crowd& r, int queries) {
    // Updating a projectile brings the grid into line with the enemy table, so one is launched for
    // that purpose, far outside where it meets nobody. Enemies added or moved after this call
    // would leave the grid behind and make the comparison meaningless.
    Weapons::launch(b, ProjectileKind::cannon, 0, {5000, 5000}, {1, 0}, -1, 1.0, 1);
    Weapons::update_projectiles(b, STEP);
    EXPECT_TRUE(Weapons::grid_current(b));
    const double radii[] = {3.0, 25.0, 39.0, 41.0, 79.5, 150.0, 260.0, 700.0, 1e5};
    int found = 0;
    for (int q = 0; q < queries; ++q) {
        // There are nine reaches and every third query stands on an enemy, so those queries use 3,
        // 41 and 260 px, while the scattered ones use the other six.
        const bool on_enemy = q % 3 == 0;
        const Vec2 at = on_enemy ? position_of(b, static_cast<int>(r.in(0, b.enemies.size())))
                                 : Vec2{r.in(-50, 590), r.in(100, 810)};
        std::vector<int32_t> excluded;
        // Up to 11 ids are excluded, and the same id may come up more than once. Queries on an
        // enemy can exclude that enemy itself, so the search must go on past distance 0.
        const int n = static_cast<int>(r.in(0, 12));
        for (int k = 0; k < n; ++k) {
            excluded.push_back(id_of(b, static_cast<int>(r.in(0, b.enemies.size()))));
        }
        const double radius = radii[q % std::size(radii)];
        const int plain = Weapons::nearest_to(b, at, radius, excluded);
        EXPECT_EQ(Weapons::nearest_on_grid(b, at, radius, excluded), plain) << "query " << q;
        // Counts the queries that found someone. If both searches returned -1 throughout, they
        // would agree without proving anything, so the callers demand a minimum.
        found += plain >= 0;
    }
    return found;
}

TEST(WeaponLightning, TheGridFindsTheNextLinkTheTableWould) {
    // A full table with twins on one spot, then a sparse one where the search
    // has to widen; excluded ids and every size of reach, from a few pixels
    // to beyond the arena.
    Crowd r{17};
    auto b = quiet_battle();
    while (b->enemies.size() < BattleSimulation::MAX_ENEMIES - 10) {
        enemy_at(*b, {r.in(0, 540), r.in(120, 790)});
    }
    // Each twin copies the place of enemy 0, 3, 6 and so on up to 27 and brings the table to its
    // limit. The copy has the higher index, so it may win only if the first one is excluded.
    for (int k = 0; k < 10; ++k) enemy_at(*b, position_of(*b, 3 * k));
    EXPECT_GT(compare_nearest(*b, r, 600), 400);
    auto sparse = quiet_battle();
    for (int k = 0; k < 25; ++k) enemy_at(*sparse, {r.in(0, 540), r.in(120, 790)});
    EXPECT_GT(compare_nearest(*sparse, r, 600), 250);

    // Two at one distance, the lower index farther along the search: the
    // lower index wins, as in the table's order.
    auto pair = quiet_battle();
    // Both pairs are at equal distances from their query points: 32 px on either side of x = 268,
    // and 50 px above and below y = 950. In each the enemy added first is farther right or farther
    // down, so a search going left to right and top to bottom meets the other one first.
    const int right = enemy_at(*pair, {300, 900});
    enemy_at(*pair, {236, 900});
    const int below = enemy_at(*pair, {100, 1000});
    enemy_at(*pair, {100, 900});
    Weapons::launch(*pair, ProjectileKind::cannon, 0, {5000, 5000}, {1, 0}, -1, 1.0, 1);
    Weapons::update_projectiles(*pair, STEP);
    ASSERT_TRUE(Weapons::grid_current(*pair));
    EXPECT_EQ(Weapons::nearest_on_grid(*pair, {268, 900}, 100.0, {}), right);
    EXPECT_EQ(Weapons::nearest_on_grid(*pair, {100, 950}, 100.0, {}), below);
}

TEST(WeaponLightning, ParalysisDrawsOnlyWhileOwnedAndBeforeEachHit) {
    for (int card : {0, 10}) {
        auto b = quiet_battle(99);
        own(*b, WeaponCatalog::LIGHTNING, 2, 0);
        set_card(*b, "lightning:paralysis", card);
        std::vector<int> row;
        for (int k = 0; k < 3; ++k) row.push_back(enemy_at(*b, {384.0 + 100 * k, 452.5}));
        // A copy of the stream taken before the volley. The loop below replays the draws on it to
        // learn which jumps should paralyse, without touching the battle's own stream.
        RandomStream expected = Weapons::rng(*b);
        Weapons::fire(*b, WeaponCatalog::LIGHTNING);
        const std::vector<BattleEvent> events = b->drain_events();
        std::vector<Type> order;
        for (const BattleEvent& e : events) order.push_back(e.type);

        std::vector<Type> wanted;
        for (int k = 0; k < 3; ++k) {
            wanted.push_back(Type::chain);
            // The card test comes first, so without the card no number is drawn from the copy. At
            // card 10 each jump draws one and paralyses if it is below 0.6.
            const bool stunned = card > 0 && expected.randf() < 0.6;
            if (stunned) wanted.push_back(Type::stun);
            wanted.push_back(Type::hit);
            EXPECT_FLOAT_EQ(b->enemies.enemy_stun[static_cast<size_t>(row[static_cast<size_t>(k)])],
                            stunned ? 0.55f : 0.0f)
                << "card " << card << " jump " << k;
        }
        EXPECT_EQ(order, wanted) << "card " << card;
        // Equal states mean the volley drew exactly as many numbers as the replay: three with the
        // card, none without. An extra draw would shift every later random result of a seeded
        // battle.
        EXPECT_EQ(Weapons::rng(*b).state(), expected.state()) << "card " << card;
    }
}

TEST(WeaponLightning, BossesShakeOffMostOfTheParalysis) {
    const int boss = CampaignCatalog::BOSS_KINDS[0];
    ASSERT_TRUE(Weapons::is_boss(boss));
    // Searches for a seed whose first number makes the paralysis certain, so the test does not
    // hang on luck.
    int64_t seed = 1;
    while (RandomStream(seed).randf() >= 0.3) ++seed;  // first roll paralyses at card 5
    auto b = quiet_battle();
    // The stream is set after the reset inside quiet_battle, which has seeded it already. Nothing
    // between here and the volley may draw a number, or the roll found above would be used up.
    Weapons::rng(*b).set_seed(seed);
    own(*b, WeaponCatalog::LIGHTNING, 1, 0);
    set_card(*b, "lightning:paralysis", 5);
    const int target = enemy_at(*b, {CORE.x + 120, CORE.y}, boss);
    // A short stun is already running. The new one is longer and replaces it; the two are not
    // added up, as the final 0.1225 shows.
    b->enemies.enemy_stun[static_cast<size_t>(target)] = 0.01f;
    Weapons::fire(*b, WeaponCatalog::LIGHTNING);
    const std::vector<BattleEvent> stuns = of_type(b->drain_events(), Type::stun);
    ASSERT_EQ(stuns.size(), 1u);
    // Card 5 paralyses for 0.35 seconds, and a boss keeps 35 percent of that: 0.1225 seconds.
    EXPECT_NEAR(stuns[0].duration, 0.35 * 0.35, 1e-12);
    EXPECT_EQ(stuns[0].enemy_id, id_of(*b, target));
    EXPECT_FLOAT_EQ(b->enemies.enemy_stun[static_cast<size_t>(target)], 0.35f * 0.35f);
}

// ---- Blades, sonic, field, healing, mines ------------------------------------

TEST(WeaponBlades, StrikeOnceWhatTheirPathsOverTheLastBeatTouched) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::BLADES, 1, 0);
    // Blades strike along the path they took during the last beat, so the clock has to stand at
    // least one beat in.
    b->resume_on_beat(10 * B);
    // Blade 0 swept from angle 2(t - B) to 2t, blade 1 the same half a turn on.
    const double t = 10 * B;
    // Halfway along the sweep. At a spin of 2 a blade turns 2B radians in a beat, about 72
    // degrees, so everything at this angle is well inside its path, while the enemy a quarter turn
    // on lies some 54 degrees past its end.
    const double mid = 2.0 * t - B;
    auto on_orbit = [&](double angle, double r) {
        return Vec2{CORE.x + r * std::cos(angle), CORE.y + r * std::sin(angle)};
    };
    const int swept = enemy_at(*b, on_orbit(mid, 76));
    const int swept_by_second = enemy_at(*b, on_orbit(mid + PI, 70));
    // A blade reaches 11 px beyond the enemy's own radius, 21 px in all, so 20.5 px outside the
    // orbit is still a hit. The enemy at 120 is 44 px away from it.
    const int edge_reach = enemy_at(*b, on_orbit(mid, 76 + 20.5));  // 10 + 11 px reach
    const int ahead = enemy_at(*b, on_orbit(mid + PI / 2.0, 76));
    const int far = enemy_at(*b, on_orbit(mid, 120));
    Weapons::fire(*b, WeaponCatalog::BLADES);
    const std::vector<BattleEvent> events = b->drain_events();
    const std::vector<int64_t> ids = struck(events);
    EXPECT_EQ(count_of(ids, id_of(*b, swept)), 1);
    EXPECT_EQ(count_of(ids, id_of(*b, swept_by_second)), 1);
    EXPECT_EQ(count_of(ids, id_of(*b, edge_reach)), 1);
    EXPECT_EQ(count_of(ids, id_of(*b, ahead)), 0);
    EXPECT_EQ(count_of(ids, id_of(*b, far)), 0);
    const std::vector<BattleEvent> blade = of_type(events, Type::blade);
    ASSERT_EQ(blade.size(), 1u);
    // The blade event comes after the hits it caused, so whoever reads the log in order sees the
    // damage first.
    EXPECT_EQ(events.back().type, Type::blade);
    EXPECT_DOUBLE_EQ(blade[0].radius, 76.0);
    EXPECT_EQ(blade[0].count, 2);
}

TEST(WeaponSonic, TheConeEdgeIsDecidedByTheAngleItself) {
    // Level 10 without cards: 260 px, 55 degrees. Enemies within a hair of
    // both edges, on the weapon itself and right behind it.
    auto b = quiet_battle();
    own(*b, WeaponCatalog::SONIC, 10, 2);
    b->ring_angle = 0.7;
    const SonicProperties p = b->sonic_properties();
    const Vec2 w = b->module_position(WeaponCatalog::SONIC);
    const double facing = b->module_forward_angle(WeaponCatalog::SONIC);
    for (double side : {-1.0, 1.0}) {
        for (const Vec2& at : along_edge(w, facing + side * p.half_angle, 5.0, 250.0, 50)) {
            enemy_at(*b, at);
        }
    }
    enemy_at(*b, w);
    enemy_at(*b, {w.x - 30 * std::cos(facing), w.y - 30 * std::sin(facing)});
    // The expected hits must be worked out before the weapon fires, because the volley pushes the
    // enemies it strikes and they would no longer be where it found them.
    std::vector<int64_t> expected;
    const Vec2 forward = plane::from_angle(facing);
    for (int i = b->enemies.size() - 1; i >= 0; --i) {
        const Vec2 offset = plane::sub(position_of(*b, i), w);
        if (plane::length(offset) <= p.radius &&
            plane::angle_between(forward, offset) <= p.half_angle) {
            expected.push_back(id_of(*b, i));
        }
    }
    Weapons::fire(*b, WeaponCatalog::SONIC);
    EXPECT_EQ(struck(b->drain_events()), expected);
    // Of the hundred points on the two edges about half should round to the inside. These bounds
    // fail if the points ever fall mostly on one side, since the edge would then no longer be put
    // to the test.
    EXPECT_GT(expected.size(), 40u);
    EXPECT_LT(expected.size(), 62u);
}

// The push is added to the distance from the weapon and keeps the direction: 60 px at -35 degrees
// becomes 79 px at -35 degrees. A boss takes 30 percent, 19 x 0.3 = 5.7 px. The enemy's centre
// decides: the one at 126 px overlaps the 125 px cone with its 10 px radius and is still spared.
TEST(WeaponSonic, PushesEnemiesInTheConeAwayFromTheWeapon) {
    // Level 1: 125 px, 40 degrees, 19 px; slot 0 faces +x from (324, 452.5).
    const Vec2 w = {CORE.x + 54.0, CORE.y};
    auto at_angle = [&](double degrees, double d) {
        return Vec2{w.x + d * std::cos(degrees * DEG), w.y + d * std::sin(degrees * DEG)};
    };
    struct Case {
        const char* name;
        Vec2 start;
        int kind;
        Vec2 end;
    };
    const int boss = CampaignCatalog::BOSS_KINDS[0];
    const Case cases[] = {
        {"on the axis", at_angle(0, 100), 0, at_angle(0, 119)},
        {"inside the cone", at_angle(-35, 60), 0, at_angle(-35, 79)},
        {"a boss moves less", at_angle(10, 100), boss, at_angle(10, 100 + 19 * 0.3)},
        {"outside the cone", at_angle(45, 60), 0, at_angle(45, 60)},
        {"beyond the radius", at_angle(0, 126), 0, at_angle(0, 126)},
    };
    auto b = quiet_battle();
    own(*b, WeaponCatalog::SONIC, 1, 0);
    std::vector<int> index;
    for (const Case& c : cases) index.push_back(enemy_at(*b, c.start, c.kind));
    // One volley serves all cases, so the enemies stand in the same battle and the count of three
    // hits further down covers the two that must be left alone.
    Weapons::fire(*b, WeaponCatalog::SONIC);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Vec2 p = position_of(*b, index[i]);
        EXPECT_NEAR(p.x, cases[i].end.x, 1e-3) << cases[i].name;
        EXPECT_NEAR(p.y, cases[i].end.y, 1e-3) << cases[i].name;
    }
    const std::vector<BattleEvent> events = b->drain_events();
    EXPECT_EQ(struck(events).size(), 3u);
    const std::vector<BattleEvent> wave = of_type(events, Type::sonic);
    ASSERT_EQ(wave.size(), 1u);
    EXPECT_EQ(wave[0].from, w);
    EXPECT_NEAR(wave[0].to.x, w.x + 125.0, 1e-9);
    EXPECT_DOUBLE_EQ(wave[0].radius, 125.0);
    EXPECT_NEAR(wave[0].half_angle, 40 * DEG, 1e-12);
    EXPECT_DOUBLE_EQ(wave[0].duration, 0.25);
    EXPECT_DOUBLE_EQ(wave[0].angle, 0.0);
}

TEST(WeaponField, StrikesAroundTheCoreThenReports) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::FIELD, 2, 0);
    // Level 2 has a radius of 84 px. An enemy exactly on it is struck and one half a pixel farther
    // is not, although its body reaches well inside: the field goes by the centre, with the limit
    // included.
    const int inside = enemy_at(*b, {CORE.x, CORE.y + 84});
    const int outside = enemy_at(*b, {CORE.x, CORE.y + 84.5});
    Weapons::fire(*b, WeaponCatalog::FIELD);
    const std::vector<BattleEvent> events = b->drain_events();
    // Comparing the whole list also proves that the outer enemy was not struck.
    EXPECT_EQ(struck(events), std::vector<int64_t>{id_of(*b, inside)});
    (void)outside;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, Type::field);
    EXPECT_DOUBLE_EQ(events.back().radius, 84.0);
    EXPECT_EQ(events.back().tier, 2);
}

// The basis is 8 at level 1 and 12 at level 3, the rate card adds 15 percent at level 5, and a
// common factor of 0.85 applies: 8 x 0.85 = 6.8 and 12 x 1.15 x 0.85 = 11.73. The result is cut to
// what is missing from 220, so 218 gains 2. The event is sent even when that leaves 0.
TEST(WeaponHealing, RestoresItsShareUpToFullStrength) {
    struct Case {
        const char* name;
        int level, rate_card;
        double health;
        double restored;
    };
    const Case cases[] = {
        {"level 1", 1, 0, 100.0, 8.0 * 0.85},
        {"level 3 with the rate card", 3, 5, 100.0, 12.0 * 1.15 * 0.85},
        {"only what is missing", 1, 0, 218.0, 2.0},
        {"at full strength still reports 0", 1, 0, 220.0, 0.0},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, WeaponCatalog::HEALING, c.level, 3);
        set_card(*b, "healing:rate", c.rate_card);
        b->health = c.health;
        Weapons::fire(*b, WeaponCatalog::HEALING);
        EXPECT_NEAR(b->health, c.health + c.restored, 1e-9) << c.name;
        const std::vector<BattleEvent> heals = of_type(b->drain_events(), Type::heal);
        ASSERT_EQ(heals.size(), 1u) << c.name;
        EXPECT_NEAR(heals[0].value, c.restored, 1e-9) << c.name;
        EXPECT_EQ(heals[0].from, b->module_position(WeaponCatalog::HEALING)) << c.name;
        EXPECT_EQ(heals[0].to, CORE) << c.name;
    }
    auto b = quiet_battle();
    b->health = 100.0;
    // A negative or undefined amount must change nothing and report 0. Once health is not a number
    // it stays that way, since further sums would keep it so.
    EXPECT_DOUBLE_EQ(Weapons::heal_core(*b, -5.0), 0.0);
    EXPECT_DOUBLE_EQ(Weapons::heal_core(*b, std::nan("")), 0.0);
    EXPECT_DOUBLE_EQ(b->health, 100.0);
}

// The mine lies 140 px from the core in the weapon's direction, 86 px ahead of the weapon itself:
// at 60 degrees that is about (340, 573.7). It has no velocity, so it waits where it was laid.
TEST(WeaponMines, LayOneMineAheadOfTheWeapon) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::MINES, 2, 1);  // slot 1 faces 60 degrees
    Weapons::fire(*b, WeaponCatalog::MINES);
    ASSERT_EQ(b->projectiles.size(), 1u);
    const Projectile& m = b->projectiles[0];
    EXPECT_EQ(m.kind, ProjectileKind::mine);
    EXPECT_NEAR(m.position.x, CORE.x + 140 * std::cos(PI / 3), 1e-9);
    EXPECT_NEAR(m.position.y, CORE.y + 140 * std::sin(PI / 3), 1e-9);
    EXPECT_EQ(m.velocity, Vec2{});
    EXPECT_EQ(m.rank, 2);
    const std::vector<BattleEvent> laid = of_type(b->drain_events(), Type::mine);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0].from, m.position);
    EXPECT_EQ(laid[0].to, m.position);
    EXPECT_DOUBLE_EQ(laid[0].value, 40.0);
}

// ---- Focus beams --------------------------------------------------------------

TEST(WeaponFocus, BeamHoldsThePointItFiredAt) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::FOCUS, 1, 0);
    const int target = enemy_at(*b, {CORE.x + 150, CORE.y + 20});
    Weapons::fire(*b, WeaponCatalog::FOCUS);
    ASSERT_EQ(b->focus_beams.size(), 1u);
    // A copy, not a reference: the updates below change the beam in the list, and this keeps the
    // values it was fired with for comparison.
    const FocusBeam beam = b->focus_beams[0];
    EXPECT_EQ(beam.from, b->module_position(WeaponCatalog::FOCUS));
    EXPECT_EQ(beam.to, (Vec2{CORE.x + 150, CORE.y + 20}));
    EXPECT_NEAR(beam.duration, 1.75 * B, 1e-12);
    EXPECT_DOUBLE_EQ(beam.ttl, beam.duration);
    EXPECT_DOUBLE_EQ(beam.radius, 15.0);
    EXPECT_DOUBLE_EQ(beam.damage, 9.0);
    EXPECT_EQ(beam.target_id, id_of(*b, target));
    const std::vector<BattleEvent> fired = of_type(b->drain_events(), Type::focus);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0].duration, 1.75 * B, 1e-12);

    // The enemy walks off and the ring turns: the beam's start follows the
    // weapon, its point stays; out of the ring the start stays too.
    b->enemies.enemy_positions[static_cast<size_t>(target)] = {100.0f, 200.0f};
    b->ring_angle = 1.0;
    Weapons::update_focus(*b, 0.1);
    EXPECT_EQ(b->focus_beams[0].from, b->module_position(WeaponCatalog::FOCUS));
    EXPECT_EQ(b->focus_beams[0].to, beam.to);
    // The timer starts at 0 and runs down with time, while the lifetime is kept separately in ttl.
    EXPECT_NEAR(b->focus_beams[0].timer, -0.1, 1e-12);
    const Vec2 kept = b->focus_beams[0].from;
    // From here the module has no place in the ring to take a start from, so the beam has to keep
    // the last one.
    b->unequip_module(0);
    Weapons::update_focus(*b, 0.1);
    EXPECT_EQ(b->focus_beams[0].from, kept);
}

TEST(WeaponFocus, NoMoreThanEightBeams) {
    auto b = quiet_battle();
    own(*b, WeaponCatalog::FOCUS, 1, 0);
    enemy_at(*b, {CORE.x + 150, CORE.y});
    // The ninth call is refused entirely: it adds no beam, replaces none and sends no event. Once
    // the old beams have gone a new one can be fired.
    for (int k = 0; k < 9; ++k) Weapons::fire(*b, WeaponCatalog::FOCUS);
    EXPECT_EQ(b->focus_beams.size(), 8u);
    EXPECT_EQ(of_type(b->drain_events(), Type::focus).size(), 8u);
    // A level 1 beam lasts 1.75 beats, about 1.1 seconds, so 2 seconds outlast them all.
    Weapons::update_focus(*b, 2.0);  // all expire
    EXPECT_TRUE(b->focus_beams.empty());
    Weapons::fire(*b, WeaponCatalog::FOCUS);
    EXPECT_EQ(b->focus_beams.size(), 1u);
}

// A beam deals its damage on the beats that begin while it lives, not at its own interval. At
// level 1 it lasts 1.75 beats, so it meets the beat after the one it was fired on and is gone
// before the next: one tick.
TEST(WeaponFocus, BeamTicksOnTheBeatsItLivesThrough) {
    struct Case {
        int level;
        int ticks;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {8, 4}, {10, 4}};
    for (const Case& c : cases) {
        auto b = quiet_battle();
        own(*b, WeaponCatalog::FOCUS, c.level, 0);
        const int target = enemy_at(*b, {CORE.x + 150, CORE.y});
        b->resume_on_beat(12 * B);
        b->step(STEP);  // beat 12: the beam is fired
        ASSERT_EQ(b->focus_beams.size(), 1u) << "level " << c.level;
        // Out of the ring the weapon fires no further beams either, so the loop counts the ticks
        // of this single beam and ends with it. The drain that follows drops the events of the
        // firing step.
        b->unequip_module(0);  // it keeps ticking out of the ring
        b->drain_events();
        const int32_t id = id_of(*b, target);
        int ticks = 0;
        for (int k = 0; k < 30 * 4 && !b->focus_beams.empty(); ++k) {
            // The index is looked up afresh from the id in every step, because the table may
            // change while the battle runs. The enemy is then put back on the beam's point, since
            // any movement of its own could carry it out of the 15 px radius.
            const int i = b->enemies.index_of(id);
            ASSERT_GE(i, 0);
            b->enemies.enemy_positions[static_cast<size_t>(i)] = {static_cast<float>(CORE.x + 150),
                                                                  static_cast<float>(CORE.y)};
            b->step(STEP);
            for (const BattleEvent& e : b->drain_events()) {
                if (e.type == Type::hit && e.module == WeaponCatalog::FOCUS && e.enemy_id == id) {
                    ++ticks;
                }
            }
        }
        EXPECT_EQ(ticks, c.ticks) << "level " << c.level;
    }
}

// ---- Shield reflections -------------------------------------------------------

TEST(WeaponShield, ReflectedHitsGoBackToLivingAttackersOnly) {
    for (bool equipped : {true, false}) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::SHIELD] = 2;
        if (equipped) b->equip_module(WeaponCatalog::SHIELD, 2);
        const int attacker = enemy_at(*b, {CORE.x - 60, CORE.y + 80});
        // No enemy carries the id 999, as if the attacker had died before its hit was thrown back.
        // That entry has to vanish without an event, and the flush has to empty the queue all the
        // same, or the next one would reflect it again.
        Weapons::reflected_hits(*b).push_back({999, 3.0});
        Weapons::reflected_hits(*b).push_back({id_of(*b, attacker), 5.0});
        Weapons::flush_reflections(*b);
        EXPECT_TRUE(Weapons::reflected_hits(*b).empty());
        const std::vector<BattleEvent> events = b->drain_events();
        ASSERT_EQ(events.size(), 2u) << "equipped " << equipped;
        EXPECT_EQ(events[0].type, Type::reflect);
        // Without a place in the ring the reflection starts from the core. It is still sent,
        // because the hit was queued before and the attacker is alive.
        EXPECT_EQ(events[0].from, equipped ? b->module_position(WeaponCatalog::SHIELD) : CORE);
        EXPECT_EQ(events[0].to, position_of(*b, attacker));
        EXPECT_DOUBLE_EQ(events[0].value, 5.0);
        EXPECT_EQ(events[1].type, Type::hit);
        EXPECT_EQ(events[1].module, WeaponCatalog::SHIELD);
    }
}

// ---- The whole step -----------------------------------------------------------

// The event log of a run that fights with the first six weapons, then the
// other six, all at level 5 with every card.
Bytes event_log(int64_t seed) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    // All twelve are owned from the start; the halves below differ only in which six are in the
    // ring.
    for (int m = 0; m < 12; ++m) b->module_levels[static_cast<size_t>(m)] = 5;
    for (int32_t& a : b->advanced_levels) a = 5;
    for (int k = 0; k < 24; ++k) {
        const double angle = k * 2.0 * PI / 24.0;
        // Enemies stand every 15 degrees on a circle of 190 px, within the 245 px reach of each
        // aimed weapon, and every third is of another kind. Their hit points are brought down to
        // 400 and they walk slowly, so they can die and the run covers more than plain hits.
        const int i = enemy_at(*b, {CORE.x + 190 * std::cos(angle), CORE.y + 190 * std::sin(angle)},
                               k % 3 == 0 ? 6 : 0);
        b->enemies.enemy_hp[static_cast<size_t>(i)] = 400.0f;
        b->enemies._enemy_speeds[static_cast<size_t>(i)] = 20.0f;
    }
    List log;
    for (int half = 0; half < 2; ++half) {
        // The second half takes over the same six slots, with the battle, its enemies and its
        // random stream running on.
        for (int s = 0; s < 6; ++s) b->equip_module(half * 6 + s, s);
        // Eight seconds hold more than twelve beats, so even a weapon on a stride of four gets its
        // turn in each half.
        for (int k = 0; k < 30 * 8; ++k) {
            b->step(STEP);
            for (const BattleEvent& e : b->drain_events()) log.push_back(Value(e.to_dict()));
        }
    }
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(std::move(log)));
    // A failed encoding yields no bytes. The test checks for that first, as two empty logs would
    // otherwise count as equal.
    return bytes ? *bytes : Bytes{};
}

TEST(WeaponDeterminism, SameSeedSameEventLogWithAllTwelveWeapons) {
    // The comparison covers the order, the number and every encoded field of the events. Anything
    // that lets a result depend on memory addresses, on uninitialised values or on state left from
    // an earlier battle can make the two runs differ.
    const Bytes first = event_log(1841);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, event_log(1841));

    // The log really holds every weapon's volleys.
    const std::optional<Value> decoded = ValueCodec::decode(first);
    ASSERT_TRUE(decoded.has_value());
    std::set<std::string> types;
    ASSERT_NE(decoded->list(), nullptr);
    for (const Value& v : *decoded->list()) types.insert(v.dict()->get("type").as_text());
    // The stun stands for the paralysis card, which draws random numbers, so its presence shows
    // that the random stream was in use. The shield sends no volley and has no entry here.
    for (const char* t : {"shot", "laser", "chain", "blade", "ricochet", "field", "homing", "focus",
                          "heal", "sonic", "mine", "stun"}) {
        EXPECT_EQ(types.count(t), 1u) << t;
    }
}

}  // namespace
}  // namespace zivolo
