// Damage resolution (armour, plates, crits, deaths and what they leave behind)
// and the central emitter's volleys, lanes, budget, targeting and overkill
// prediction.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "support/battle_damage_access.hpp"
#include "support/battle_simulation_access.hpp"

namespace zivolo {
namespace {

using Access = BattleDamageTestAccess;
using R = EnemyRoster;
// Stands for the central emitter as a hit's source. Weapon modules index the level arrays
// directly, so -1 must never reach them; the core keeps its own fields such as core_crit_level,
// and the crit test branches on this value to set the right one.
constexpr int CORE = -1;
constexpr int CANNON = 0;
constexpr int LASER = 1;
constexpr int PULSE = 12;
// Four of these make one beat: the stepping test resumes at beat 10 and expects the first volley
// at 40 times this value.
constexpr double QUARTER = BattleSimulation::CORE_CHARGE_INTERVAL;

// Each test or table row builds a fresh one, so ids, random draws, queued events and levels never
// carry over from one case to the next. The tests compare whole event lists after their first
// action, which only works if the queue starts empty.
struct QuietBattle {
    BattleSimulation b;
    QuietBattle() { Access::quiet(b); }
    // A point at a distance from the core, to its right.
    Vec2 at(double distance, double dy = 0.0) const {
        // Positive dy points down the screen, so at(0, 80) is straight below the core and at(-120)
        // is to its left.
        return {b.center.x + distance, b.center.y + dy};
    }
};

// Keeps the matching events in the order they were raised. The result holds copies, so it stays
// valid after the list passed in, often a temporary from drain_events, is gone.
std::vector<BattleEvent> of_type(const std::vector<BattleEvent>& events, BattleEventType type) {
    std::vector<BattleEvent> out;
    for (const BattleEvent& e : events) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

// Joins the names with commas and no spaces, so one string comparison checks the number, kind and
// order of events, as in "hit,burst". An empty list gives an empty string.
std::string type_sequence(const std::vector<BattleEvent>& events) {
    std::string out;
    for (const BattleEvent& e : events) {
        if (!out.empty()) out += ",";
        out += std::string(e.type_name());
    }
    return out;
}

// A core charge in flight, as the projectile list holds it.
Projectile core_charge(Vec2 position, Vec2 velocity, int64_t target_id, double damage) {
    Projectile p;
    p.kind = ProjectileKind::core_charge;
    p.module = CORE;
    p.position = position;
    // With the previous point equal to the current one, the charge has no travelled segment behind
    // it yet.
    p.previous = position;
    p.velocity = velocity;
    p.target_id = target_id;
    p.damage = damage;
    // This radius adds to the target's when a path is judged: against a grunt of radius 10 the
    // charge touches at up to 13 px from the line of flight, which the grazing (12.5) and passing
    // (14) cases straddle.
    p.radius = 3.0;
    p.ttl = 1.0;
    return p;
}

// ---- The hit -----------------------------------------------------------------

TEST(BattleDamage, ArmourPlatesAndPierceShapeOneHit) {
    // One row is one blow on a fresh enemy. The wave feeds the armour, and taken is the final
    // damage after every factor, including the common 0.9 scale.
    struct Case {
        const char* name;
        int kind;
        int64_t wave;
        int module;
        int pierce;  // pierce level of the source
        double amount;
        double taken;
    };
    // The numbers fit armour of 3 x (1 + 0.07 x wave): 3.21 at wave 1, 5.1 at wave 10, 24 at wave
    // 100. In the last case 10 - 24 would be negative, so the floor of a quarter applies: 2.5 x
    // 0.9 = 2.25. A plate without pierce lets 0.65 through: 10 x 0.65 x 0.9 = 5.85. At pierce 4
    // the plated row runs 20 x 1.1 x 0.79 x 0.9 = 15.642.
    const Case cases[] = {
        {"unprotected grunt pays only the damage scale", R::GRUNT, 1, CANNON, 0, 20.0, 18.0},
        {"ironclad at wave 10: max(5, 20 - 5.1) x 0.9", R::IRONCLAD, 10, CANNON, 0, 20.0, 13.41},
        {"armoured chain pays the same armour", R::ARMORED_CHAIN, 10, CANNON, 0, 20.0, 13.41},
        {"armour never takes more than three quarters", R::IRONCLAD, 100, CANNON, 0, 10.0, 2.25},
        // 20 x 1.1 = 22; armour 3 x 1.07 / 2 = 1.605; (22 - 1.605) x 1.16 x 0.9.
        {"pierce 4 thins the armour and adds to the hit", R::IRONCLAD, 1, CANNON, 4, 20.0,
         20.395 * 1.16 * 0.9},
        {"plated first hit at pierce 0", R::PLATED, 1, CANNON, 0, 10.0, 5.85},
        {"plated first hit at pierce 4: x 1.1 x 0.79", R::PLATED, 1, CANNON, 4, 20.0, 15.642},
        {"pulse on a bastion: x 3, no armour", R::BASTION, 1, PULSE, 0, 10.0, 27.0},
        {"pulse on an ironclad pays the armour", R::IRONCLAD, 1, PULSE, 0, 10.0, 6.111},
        {"core charge on a bastion pays the armour", R::BASTION, 1, CORE, 0, 10.0, 6.111},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        q.b.wave = c.wave;
        // Both pierce levels get the row's value, so a row works whichever source it names; the
        // hit has to pick the one that belongs to its module.
        q.b.pierce_levels[CANNON] = c.pierce;
        q.b.core_pierce_level = c.pierce;
        // With 1000 health no row can kill, so the enemy stays at index 0 and its health can still
        // be read after the hit.
        const int i = Access::add_enemy(q.b, c.kind, q.at(100), 1000.0f);
        Access::damage_enemy(q.b, i, c.amount, c.module);
        const auto hits = of_type(q.b.drain_events(), BattleEventType::hit);
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_NEAR(hits[0].value, c.taken, 1e-9) << c.name;
        // Health is handed in as a float, and floats near 1000 lie about 6e-5 apart, so this check
        // is looser than the one on the event's value.
        EXPECT_NEAR(q.b.enemies.enemy_hp[0], 1000.0 - c.taken, 1e-3) << c.name;
        EXPECT_EQ(hits[0].module, c.module) << c.name;
        EXPECT_EQ(hits[0].enemy_id, q.b.enemies.enemy_ids[0]) << c.name;
        EXPECT_EQ(hits[0].boss, R::is_boss(c.kind)) << c.name;
        EXPECT_FALSE(hits[0].critical) << c.name;
    }
}

// The plate count lives in enemy_phase and starts at three for this kind. A plate is spent by the
// hit it weakens, so the third hit still deals the reduced damage although it leaves the count at
// zero.
TEST(BattleDamage, APlatedEnemyLosesOnePlatePerHitThenTakesFullDamage) {
    QuietBattle q;
    const int i = Access::add_enemy(q.b, R::PLATED, q.at(100), 1000.0f);
    // Behind a plate 10 x 0.65 x 0.9 = 5.85; once the plates are gone, 10 x 0.9 = 9.
    const double expected[] = {5.85, 5.85, 5.85, 9.0, 9.0};
    const float plates_after[] = {2.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (int n = 0; n < 5; ++n) {
        Access::damage_enemy(q.b, i, 10.0, CANNON);
        const auto hits = of_type(q.b.drain_events(), BattleEventType::hit);
        ASSERT_EQ(hits.size(), 1u) << "hit " << n + 1;
        EXPECT_NEAR(hits[0].value, expected[n], 1e-9) << "hit " << n + 1;
        EXPECT_EQ(q.b.enemies.enemy_phase[0], plates_after[n]) << "hit " << n + 1;
    }
}

TEST(BattleDamage, SourcesWithoutCritLevelsNeverDrawFromTheStream) {
    QuietBattle q;
    q.b.crit_levels[CANNON] = 0;
    q.b.core_crit_level = 0;
    // Module 3 is not among the sources struck with below, so a draw here would mean that the hit
    // looked up the wrong level.
    q.b.crit_levels[3] = 5;  // another weapon's crit level does not count
    const int i = Access::add_enemy(q.b, R::GRUNT, q.at(100), 1000.0f);
    // A copy of the stream's state, taken after the enemy is added so that only the hits can make
    // a difference. Equal states afterwards mean that no number was drawn, which keeps later
    // random results independent of how many plain hits land.
    const RandomStream before = Access::rng(q.b);
    for (int module : {CANNON, CORE, PULSE, 5}) Access::damage_enemy(q.b, i, 1.0, module);
    EXPECT_EQ(Access::rng(q.b), before);
}

// Replays the crit decision on a copy of the random stream and demands that each hit agrees with
// it. This pins the draw count, the strict comparison and the damage factor together; an extra or
// missing draw would shift every later hit.
TEST(BattleDamage, ACritLevelDrawsOnceEveryHitAndScalesTheCriticalOnes) {
    struct Case {
        const char* name;
        int module;
        int level;
        double chance;
        double factor;
    };
    // The chances fit 0.05 + 0.015 x level and the factors 1.5 + 0.1 x level. Level 50 would give
    // a chance of 0.8, which is cut to 0.65, while its factor of 6.5 is not capped.
    const Case cases[] = {
        {"cannon level 10", CANNON, 10, 0.2, 2.5},
        {"core level 1", CORE, 1, 0.065, 1.6},
        {"chance capped at 0.65", CANNON, 50, 0.65, 6.5},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        if (c.module == CORE) {
            q.b.core_crit_level = c.level;
        } else {
            q.b.crit_levels[static_cast<size_t>(c.module)] = c.level;
        }
        // Even 200 criticals at the largest factor deal only 200 x 58.5 = 11700, so the enemy
        // outlives the loop and index i stays valid.
        const int i = Access::add_enemy(q.b, R::GRUNT, q.at(100), 1.0e9f);
        // Must be copied after the enemy is added and before the first hit; from then on both
        // streams have to advance in step.
        RandomStream mirror = Access::rng(q.b);
        int criticals = 0;
        for (int n = 0; n < 200; ++n) {
            // Drawn once before every hit, critical or not, since the hit also draws whatever the
            // outcome.
            const bool critical = mirror.randf() < c.chance;
            criticals += critical ? 1 : 0;
            Access::damage_enemy(q.b, i, 10.0, c.module);
            const auto hits = of_type(q.b.drain_events(), BattleEventType::hit);
            ASSERT_EQ(hits.size(), 1u) << c.name;
            EXPECT_EQ(hits[0].critical, critical) << c.name << " hit " << n;
            EXPECT_NEAR(hits[0].value, 9.0 * (critical ? c.factor : 1.0), 1e-9)
                << c.name << " hit " << n;
        }
        // Catches a surplus draw after the last hit, which the comparisons inside the loop could
        // not see.
        EXPECT_EQ(Access::rng(q.b), mirror) << c.name;
        // Makes sure the factor was really exercised. The rarest case, a chance of 0.065, still
        // averages 13 criticals in 200 hits.
        EXPECT_GT(criticals, 0) << c.name;
    }
}

TEST(BattleDamage, InvalidHitsChangeNothing) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(100), 10.0f);
    // NaN makes every ordered comparison false, so a plain test for amounts below zero would let
    // it through and turn the health into NaN.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -5.0};
    for (double amount : bad) Access::damage_enemy(q.b, 0, amount, CANNON);
    // With one enemy in the table, index 1 is just past the end and -1 is before the start; both
    // must be ignored rather than read out of bounds.
    Access::damage_enemy(q.b, 1, 5.0, CANNON);
    Access::damage_enemy(q.b, -1, 5.0, CANNON);
    EXPECT_EQ(q.b.enemies.enemy_hp[0], 10.0f);
    EXPECT_TRUE(q.b.drain_events().empty());
}

// Runs the same blow on two equal battles, one with a full event queue and one with room. Events
// may be lost when the queue is full, but health, kills and the random stream must not depend on
// whether anyone could be told.
TEST(BattleDamage, ABlowIntoAFullEventQueueStillLandsAndFells) {
    struct Case {
        const char* name;
        int module;
        int crit_level;
        float hp;
        bool falls;
    };
    const Case cases[] = {
        {"a plain blow", CANNON, 0, 100.0f, false},
        {"a blow that draws a crit", CANNON, 30, 100.0f, false},
        {"a killing blow", CANNON, 0, 1.0f, true},
        {"a killing blow of the core with its crit", CORE, 20, 1.0f, true},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        q.b.crit_levels[CANNON] = c.crit_level;
        q.b.core_crit_level = c.crit_level;
        Access::add_enemy(q.b, R::GRUNT, q.at(60), c.hp);
        // A second enemy keeps a row at index 0 after a killing blow, so the health comparison
        // below always has something to read.
        Access::add_enemy(q.b, R::IRONCLAD, q.at(90), 1000.0f);
        // Copied before the queue is filled: this twin has the same enemies and random state but
        // room for its events. Holding it through a pointer keeps a second whole simulation off
        // the stack.
        auto copy = std::make_unique<BattleSimulation>(q.b);
        BattleSimulation& open = *copy;
        // Each filler shot carries its own number k as its value, so the last one can be
        // recognised afterwards.
        for (int k = 0; k < BattleSimulation::MAX_EVENTS; ++k) {
            BattleSimulationTestAccess::emit(
                q.b, BattleEvent::make(BattleEventType::shot, q.b.center, q.b.center, 1, k));
        }
        Access::damage_enemy(q.b, 0, 10.0, c.module);
        Access::damage_enemy(open, 0, 10.0, c.module);

        // The same blow as with room for its events, and the queue as it was.
        EXPECT_EQ(q.b.kills, open.kills) << c.name;
        EXPECT_EQ(q.b.kills, c.falls ? 1 : 0) << c.name;
        ASSERT_EQ(q.b.enemies.size(), open.enemies.size()) << c.name;
        EXPECT_EQ(q.b.enemies.enemy_hp[0], open.enemies.enemy_hp[0]) << c.name;
        // The crit draw has to happen even when the hit event finds no room; otherwise a crowded
        // queue would change the outcome of later blows.
        EXPECT_EQ(Access::rng(q.b), Access::rng(open)) << c.name;
        const auto events = q.b.drain_events();
        // The queue keeps its size and its last filler, with value MAX_EVENTS - 1. New events are
        // dropped, and older ones are not pushed out to make room.
        ASSERT_EQ(events.size(), static_cast<size_t>(BattleSimulation::MAX_EVENTS)) << c.name;
        EXPECT_EQ(events.back().type, BattleEventType::shot) << c.name;
        EXPECT_EQ(events.back().value, BattleSimulation::MAX_EVENTS - 1.0) << c.name;
        // Shows that the blow does raise events when there is room, so the full queue above really
        // had something to refuse.
        EXPECT_FALSE(open.drain_events().empty()) << c.name;
    }
}

// ---- Deaths ------------------------------------------------------------------

TEST(BattleDamage, ADeathRaisesHitThenBurstAndRemovesTheEnemy) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(50), 10.0f);
    Access::add_enemy(q.b, R::BRUTE, q.at(80), 10.0f, 15.0f);
    // Ids are noted before the blow because indices can change when a dead enemy's row is removed;
    // an id keeps naming the same enemy.
    const int32_t survivor_id = q.b.enemies.enemy_ids[0];
    const int32_t victim_id = q.b.enemies.enemy_ids[1];

    // 20 x 0.9 = 18 against 10 health, so one blow is enough. The hit event must come before the
    // burst, and the burst takes its place and size from the enemy that is already being removed.
    Access::damage_enemy(q.b, 1, 20.0, CANNON);
    const auto events = q.b.drain_events();
    ASSERT_EQ(type_sequence(events), "hit,burst");
    EXPECT_EQ(events[0].enemy_id, victim_id);
    EXPECT_EQ(events[1].module, CANNON);
    // The burst's value grows with the body: 1.8 x radius 15 = 27.
    EXPECT_NEAR(events[1].value, 1.8 * 15.0, 1e-9);
    EXPECT_TRUE(events[1].kill);
    EXPECT_EQ(events[1].from.x, q.at(80).x);
    EXPECT_EQ(q.b.kills, 1);
    ASSERT_EQ(q.b.enemies.size(), 1);
    EXPECT_EQ(q.b.enemies.index_of(victim_id), -1);
    EXPECT_EQ(q.b.enemies.index_of(survivor_id), 0);
}

// The battle stays in its default mode. The boss pays 8 energy and restores 29.75 health to a core
// at 100, but neither a pending upgrade nor a draft may appear.
TEST(BattleDamage, AnEndlessBossDeathRewardsAndHealsWithoutADraft) {
    QuietBattle q;
    // Set to a known value so that the gain can be read off exactly: 129.75 - 100 = 29.75.
    q.b.health = 100.0;
    const int i = Access::add_enemy(q.b, R::WARDEN, q.at(100), 5.0f, 39.2f);
    Access::damage_enemy(q.b, i, 50.0, CANNON);
    EXPECT_EQ(q.b.bosses_killed, 1);
    EXPECT_EQ(q.b.battle_energy, 8);
    EXPECT_NEAR(q.b.health, 129.75, 1e-9);
    EXPECT_EQ(q.b.pending_upgrade_count(), 0);
    EXPECT_TRUE(Access::draft_queue(q.b).empty());
}

TEST(BattleDamage, TheCampaignStageBossDeathQueuesABossDraft) {
    QuietBattle q;
    q.b.mode = BattleMode::campaign;
    q.b.health = 100.0;
    const int i = Access::add_enemy(q.b, R::WARDEN, q.at(100), 5.0f, 44.0f);
    // The enemy is added directly, so the battle has to be told by id that this one is the stage's
    // boss. The id is looked up through the index that add_enemy returned.
    Access::campaign_boss_id(q.b) = q.b.enemies.enemy_ids[static_cast<size_t>(i)];
    Access::damage_enemy(q.b, i, 50.0, CANNON);
    EXPECT_TRUE(q.b.campaign_boss_defeated);
    EXPECT_EQ(q.b.bosses_killed, 1);
    EXPECT_EQ(q.b.battle_energy, 8);
    EXPECT_EQ(q.b.health, 100.0);  // a campaign boss does not heal the core
    // ASSERT rather than EXPECT, because the next lines read element 0 and must not run on an
    // empty queue.
    ASSERT_EQ(Access::draft_queue(q.b).size(), 1u);
    EXPECT_EQ(Access::draft_queue(q.b)[0].kind, DraftKind::boss);
    EXPECT_EQ(Access::draft_queue(q.b)[0].required, 3);
}

TEST(BattleDamage, AQuotaDeathCountsForTheWave) {
    QuietBattle q;
    const int i = Access::add_enemy(q.b, R::GRUNT, q.at(100), 1.0f);
    // The quota mark is written by hand after adding. It decides whether a death counts towards
    // the wave.
    q.b.enemies._enemy_quota[static_cast<size_t>(i)] = 1;
    Access::add_enemy(q.b, R::GRUNT, q.at(120), 1.0f);  // not a quota enemy
    // The higher index dies first, so index 0 still names the quota enemy for the second blow.
    Access::damage_enemy(q.b, 1, 5.0, CANNON);
    Access::damage_enemy(q.b, 0, 5.0, CANNON);
    EXPECT_EQ(q.b.kills, 2);
    // Both deaths count as kills, but only the marked one moves the wave on, and together they
    // yield a single point of energy.
    EXPECT_EQ(q.b.wave_kills, 1);
    EXPECT_EQ(q.b.battle_energy, 1);
}

// A dead splitter or unchained armoured chain is replaced by smaller enemies at fixed offsets from
// where it died. The table's size after the blow is the number of pieces, because the victim
// itself is gone.
TEST(BattleDamage, SplittersAndLooseArmouredChainsLeaveEnemiesBehind) {
    struct Case {
        const char* name;
        int kind;
        int32_t chain_id;
        std::vector<int> kinds;
        std::vector<Vec2> offsets;
    };
    // Three pieces stand evenly on a circle of radius 14 round the dead enemy, 120 degrees apart.
    // The second and third lie at x = -7 and y = 14 x sqrt(3) / 2, about 12.12 either way.
    const double s = 14.0 * std::sqrt(3.0) / 2.0;
    const Case cases[] = {
        {"splitter: two runners right then left",
         R::SPLITTER,
         0,
         {R::RUNNER, R::RUNNER},
         {{10, 0}, {-10, 0}}},
        {"loose armoured chain: three grunts",
         R::ARMORED_CHAIN,
         0,
         {R::GRUNT, R::GRUNT, R::GRUNT},
         {{14, 0}, {-7, s}, {-7, -s}}},
        {"chained armoured chain leaves nothing", R::ARMORED_CHAIN, 3, {}, {}},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        const Vec2 at = q.at(100, -20);
        const int i = Access::add_enemy(q.b, c.kind, at, 1.0f);
        // Chain id 0 means loose. With id 3 the same kind belongs to a chain and dies without
        // leaving pieces.
        q.b.enemies.enemy_chain_ids[static_cast<size_t>(i)] = c.chain_id;
        Access::damage_enemy(q.b, i, 50.0, CANNON);
        ASSERT_EQ(q.b.enemies.size(), static_cast<int>(c.kinds.size())) << c.name;
        for (size_t k = 0; k < c.kinds.size(); ++k) {
            EXPECT_EQ(q.b.enemies.enemy_kinds[k], c.kinds[k]) << c.name << " piece " << k;
            EXPECT_NEAR(q.b.enemies.enemy_positions[k].x, at.x + c.offsets[k].x, 1e-3)
                << c.name << " piece " << k;
            EXPECT_NEAR(q.b.enemies.enemy_positions[k].y, at.y + c.offsets[k].y, 1e-3)
                << c.name << " piece " << k;
            // Pieces carry no quota mark, so killing them adds nothing to the wave's count.
            EXPECT_EQ(q.b.enemies._enemy_quota[k], 0) << c.name << " piece " << k;
        }
    }
}

TEST(BattleDamage, PiecesOfASplitWaitForTheNextBlowOfAnAreaHit) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(60), 1.0f);
    Access::add_enemy(q.b, R::SPLITTER, q.at(80), 1.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(100), 1.0f);
    // The blast reaches 150 px while the runners appear at 70 and 90 px, so distance does not
    // spare them. What does is that the sweep visits only the enemies present when it began.
    Access::area_damage(q.b, q.b.center, 150.0, 5.0, 6);
    // Every enemy in reach died once; the runners born in the blast were not hit.
    EXPECT_EQ(q.b.kills, 3);
    ASSERT_EQ(q.b.enemies.size(), 2);
    EXPECT_EQ(q.b.enemies.enemy_kinds[0], R::RUNNER);
    EXPECT_EQ(q.b.enemies.enemy_kinds[1], R::RUNNER);
}

// ---- Area damage, explosions and the nearest enemy ---------------------------

TEST(BattleDamage, AreaDamageReachesInclusivelyAndVisitsFromTheLastIndex) {
    QuietBattle q;
    const Vec2 p = q.at(0);
    Access::add_enemy(q.b, R::GRUNT, q.at(30), 100.0f);   // exactly at the radius
    Access::add_enemy(q.b, R::GRUNT, q.at(31), 100.0f);   // beyond
    Access::add_enemy(q.b, R::GRUNT, q.at(-10), 100.0f);  // within
    // The event for the blast comes before the hits it causes. Its value and radius both carry the
    // reach, and its damage is the amount before the 0.9 scale.
    Access::explode(q.b, p, 30.0, 10.0, 11);
    const auto events = q.b.drain_events();
    ASSERT_EQ(type_sequence(events), "explosion,hit,hit");
    EXPECT_EQ(events[0].module, 11);
    EXPECT_EQ(events[0].value, 30.0);
    EXPECT_EQ(events[0].radius, 30.0);
    EXPECT_EQ(events[0].damage, 10.0);
    // Index 2 is struck before index 0. Going down the table matters when a blow kills: removing a
    // row cannot disturb the lower indices still to be visited, and pieces added at the end lie
    // behind the sweep.
    EXPECT_EQ(events[1].enemy_id, q.b.enemies.enemy_ids[2]);
    EXPECT_EQ(events[2].enemy_id, q.b.enemies.enemy_ids[0]);
}

// Compares an area hit with one single hit per enemy on an identical battle, event by event. Any
// shortcut the area path takes must keep the pierce, plate, armour, crit and validity rules of the
// single hit exactly.
TEST(BattleDamage, AnAreaStrikesEachEnemyInReachAsASingleHitWould) {
    struct Case {
        const char* name;
        int module;
        double amount;
    };
    const Case cases[] = {
        {"a weapon with pierce and crit ranks", CANNON, 20.0},
        {"a weapon with pierce ranks only", LASER, 20.0},
        {"the core with its own ranks", CORE, 20.0},
        {"the pulse on a boss", PULSE, 20.0},
        {"not a number", CANNON, std::nan("")},
        {"infinite", CANNON, std::numeric_limits<double>::infinity()},
        {"negative", CANNON, -5.0},
    };
    for (const Case& c : cases) {
        QuietBattle area;
        area.b.pierce_levels[CANNON] = 6;
        area.b.crit_levels[CANNON] = 30;
        area.b.pierce_levels[LASER] = 4;
        area.b.core_pierce_level = 3;
        area.b.core_crit_level = 20;
        area.b.wave = 12;
        // Every kind a blow treats apart, and one out of reach between them:
        // plates left and worn away, armour on a common enemy and on a boss.
        const int kinds[] = {R::GRUNT,  R::PLATED,        R::IRONCLAD, R::WARDEN, R::GRUNT,
                             R::PLATED, R::ARMORED_CHAIN, R::BASTION,  R::PLATED};
        constexpr int COUNT = static_cast<int>(std::size(kinds));
        for (int k = 0; k < COUNT; ++k) {
            // Places 0 to 8 stand 6 px apart, at most 48 px out and inside the radius of 60,
            // except index 4 at 90. With a million health nobody dies, so the indices hold for
            // both runs.
            Access::add_enemy(area.b, kinds[k], area.at(k == 4 ? 90.0 : 6.0 * k), 1.0e6f);
        }
        area.b.enemies.enemy_phase[1] = 2.0f;
        // A fraction of a plate lies between the full and the worn-away cases, so both paths must
        // treat a count that is neither whole nor zero in the same way.
        area.b.enemies.enemy_phase[5] = 0.5f;
        area.b.enemies.enemy_phase[8] = 0.0f;
        // Taken after all levels, plates and enemies are set, so ids and random state match in
        // both battles. Setting anything later would have to be done twice.
        auto copy = std::make_unique<BattleSimulation>(area.b);
        BattleSimulation& single = *copy;

        Access::area_damage(area.b, area.at(0), 60.0, c.amount, c.module);
        // The order must match the area's sweep from the last index down. The cannon at crit level
        // 30 draws for each hit, so another order would hand the draws to different enemies.
        for (int i = COUNT - 1; i >= 0; --i) {
            if (i != 4) Access::damage_enemy(single, i, c.amount, c.module);
        }

        const auto got = area.b.drain_events();
        const auto want = single.drain_events();
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (size_t e = 0; e < got.size(); ++e) {
            EXPECT_TRUE(got[e] == want[e]) << c.name << ", event " << e;
        }
        // Two empty lists would also compare equal, so this pins down which amounts raise events:
        // finite ones that are not negative do, the others do not.
        EXPECT_EQ(got.empty(), !std::isfinite(c.amount) || c.amount < 0.0) << c.name;
        for (int i = 0; i < COUNT; ++i) {
            EXPECT_EQ(area.b.enemies.enemy_hp[static_cast<size_t>(i)],
                      single.enemies.enemy_hp[static_cast<size_t>(i)])
                << c.name << ", enemy " << i;
            EXPECT_EQ(area.b.enemies.enemy_phase[static_cast<size_t>(i)],
                      single.enemies.enemy_phase[static_cast<size_t>(i)])
                << c.name << ", enemy " << i;
        }
        EXPECT_EQ(Access::rng(area.b), Access::rng(single)) << c.name;
    }
}

TEST(BattleDamage, NearestEnemyIsStrictlyWithinAndSkipsExcludedIds) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(40));
    Access::add_enemy(q.b, R::GRUNT, q.at(20));
    Access::add_enemy(q.b, R::GRUNT, q.at(-20));  // ties with index 1: the first wins
    const int32_t id1 = q.b.enemies.enemy_ids[1];
    const int32_t id2 = q.b.enemies.enemy_ids[2];
    // A C++ array cannot have zero length, so an id that belongs to neither of the near enemies
    // stands for excluding nobody.
    const int32_t none[] = {0};
    const int32_t first_two[] = {id1, id2};
    const int32_t second[] = {id1};
    EXPECT_EQ(Access::nearest_to(q.b, q.b.center, 100.0, none), 1);
    EXPECT_EQ(Access::nearest_to(q.b, q.b.center, 100.0, second), 2);
    // With both enemies at 20 px excluded, the search falls back to the one at 40.
    EXPECT_EQ(Access::nearest_to(q.b, q.b.center, 100.0, first_two), 0);
    EXPECT_EQ(Access::nearest_to(q.b, q.b.center, 40.0, first_two), -1);  // 40 is not within 40
    // No exclusion list is given here. Both near enemies stand exactly at 20 px and the limit
    // itself does not count, so the answer is -1.
    EXPECT_EQ(Access::nearest_to(q.b, q.b.center, 20.0), -1);
}

TEST(BattleDamage, DamageFactorCombinesLevelPowerAndResearch) {
    QuietBattle q;
    q.b.core_damage_level = 2;
    q.b.damage_levels[3] = 5;
    Access::damage_multiplier(q.b) = 1.1;
    // Research tracks are shifted by one against the module numbers: track 0 is the core's and
    // track 4 belongs to module 3.
    Access::weapon_multipliers(q.b)[0] = 1.25f;
    Access::weapon_multipliers(q.b)[4] = 1.5f;
    struct Case {
        const char* name;
        int module;
        double factor;
    };
    // Each level adds 0.18: 1 + 2 x 0.18 = 1.36 for the core and 1 + 5 x 0.18 = 1.9 for module 3.
    // Those are multiplied by the shared 1.1 and the track's own factor; the pulse ignores all
    // three.
    const Case cases[] = {
        {"core: its own level and research track 0", CORE, 1.36 * 1.1 * 1.25},
        {"blades: level 5 and research track 4", 3, 1.9 * 1.1 * 1.5},
        {"cannon: no levels", CANNON, 1.1},
        {"the pulse takes no bonuses", PULSE, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Access::damage_factor(q.b, c.module), c.factor, 1e-6) << c.name;
    }
    EXPECT_NEAR(Access::attack_profile(q.b, 2).first, 3 * BattleSimulation::BEAT_INTERVAL, 1e-12);
    // The core's profile gives a whole beat, even though its volleys come every quarter of one.
    EXPECT_NEAR(Access::attack_profile(q.b, CORE).first, BattleSimulation::BEAT_INTERVAL, 1e-12);
}

// ---- Target choice and overkill prediction -----------------------------------

TEST(BattleCoreTargeting, ScoresPreferRangedAttackersInReach) {
    struct Enemy {
        int kind;
        double distance;
        float radius;
        int32_t place;  // chain place, -1 unchained
    };
    struct Case {
        const char* name;
        std::vector<Enemy> enemies;
        int chosen;
    };
    // The lowest score wins. The names work out as distance minus 140 for a ranged kind within its
    // own reach and minus 45 for one beyond it, with melee kinds scored by plain distance. So a
    // sniper at 181 gets 41 and beats a grunt at 60, while one at 200 gets 155 and loses to a
    // grunt at 150.
    const Case cases[] = {
        {"sniper at 181 scores 41, before a grunt at 60",
         {{R::GRUNT, 60, 10, -1}, {R::SNIPER, 181, 15, -1}},
         1},
        {"sniper at 200 scores 155, after a grunt at 150",
         {{R::GRUNT, 150, 10, -1}, {R::SNIPER, 200, 15, -1}},
         0},
        {"shooter at 156 is in reach: 16", {{R::GRUNT, 20, 10, -1}, {R::SHOOTER, 156, 11, -1}}, 1},
        {"artillery at 171 is in reach: 31",
         {{R::GRUNT, 35, 10, -1}, {R::ARTILLERY, 171, 11, -1}},
         1},
        {"twin gunner follower reaches 182 + 1",
         {{R::GRUNT, 43.5, 10, -1}, {R::TWIN_GUNNER, 183, 13, 1}},
         1},
        {"twin gunner head at 183 only scores 138",
         {{R::GRUNT, 130, 10, -1}, {R::TWIN_GUNNER, 183, 13, 0}},
         0},
        {"beyond the core's range nothing is chosen", {{R::GRUNT, 236, 10, -1}}, -1},
        {"at the core's range exactly", {{R::GRUNT, 235, 10, -1}}, 0},
        {"equal scores keep table order", {{R::GRUNT, 90, 10, -1}, {R::BRUTE, 90, 15, -1}}, 0},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        for (size_t k = 0; k < c.enemies.size(); ++k) {
            const Enemy& e = c.enemies[k];
            // Right of and below the core, where distances come out exact.
            const double a = std::numbers::pi / 2.0 * static_cast<double>(k);
            const int i = Access::add_enemy(
                q.b, e.kind,
                {q.b.center.x + e.distance * std::cos(a), q.b.center.y + e.distance * std::sin(a)},
                10.0f, e.radius);
            // The place is what separates the two twin gunner rows: at the same 183 px, place 1
            // counts as in reach and place 0 does not.
            q.b.enemies.enemy_chain_orders[static_cast<size_t>(i)] = e.place;
        }
        // The empty braces zero every entry, so no enemy counts as doomed and the score alone
        // decides.
        const Access::Incoming none{};
        EXPECT_EQ(Access::core_target_index(q.b, {}, none), c.chosen) << c.name;
    }
}

// A charge counts against its target only if its straight path will bring it into contact.
// Counting one that will miss would leave the enemy alive and ignored; missing one that will hit
// would waste later charges.
TEST(BattleCoreTargeting, ChargesOnTheirWayDoomTheirTargetOnlyWhenTheyWillArrive) {
    struct Case {
        const char* name;
        Vec2 from;      // offset of the charge from the core
        Vec2 velocity;  // px/s
        double damage;
        bool already_hit;
        double incoming;  // expected on the target
    };
    // The target sits 100 px right of the core, radius 10, unprotected.
    const Case cases[] = {
        {"heading straight at it", {24, 0}, {600, 0}, 2.0, false, 1.8},
        {"grazing within both radii", {24, 12.5}, {600, 0}, 2.0, false, 1.8},
        {"passing beside it", {24, 14}, {600, 0}, 2.0, false, 0.0},
        {"flying away from it", {24, 0}, {-600, 0}, 2.0, false, 0.0},
        {"standing still", {24, 0}, {0, 0}, 2.0, false, 0.0},
        {"already spent on it", {24, 0}, {600, 0}, 2.0, true, 0.0},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        const int i = Access::add_enemy(q.b, R::GRUNT, q.at(100), 10.0f, 10.0f);
        const int32_t id = q.b.enemies.enemy_ids[static_cast<size_t>(i)];
        Projectile p = core_charge({q.b.center.x + c.from.x, q.b.center.y + c.from.y}, c.velocity,
                                   id, c.damage);
        // A charge that has already struck this enemy cannot hurt it again, so it must not be
        // counted even though it is still heading that way.
        if (c.already_hit) p.hit_ids.push_back(id);
        q.b.projectiles.push_back(p);
        // A charge aimed at an enemy that is gone counts for no one.
        q.b.projectiles.push_back(core_charge(q.at(24), {600, 0}, 9999, 50.0));
        // The stray charge flies along the same line as the real one, and would add 50 x 0.9 = 45
        // if paths alone were checked. The target id has to match as well.
        EXPECT_NEAR(Access::core_incoming(q.b)[0], c.incoming, 1e-9) << c.name;
    }
}

TEST(BattleCoreTargeting, ExpectedDamageFollowsTheHitWithoutTheCrit) {
    QuietBattle q;
    q.b.wave = 10;
    q.b.core_pierce_level = 2;
    // A high crit level is set on purpose: the forecast has to leave it out of the amount and must
    // not draw for it.
    q.b.core_crit_level = 10;
    Access::add_enemy(q.b, R::IRONCLAD, q.at(100), 100.0f);
    Access::add_enemy(q.b, R::PLATED, q.at(100), 100.0f);
    const RandomStream before = Access::rng(q.b);
    // 20 x 1.05 = 21; armour 5.1 / 1.5 = 3.4; (21 - 3.4) x 1.08 x 0.9.
    EXPECT_NEAR(Access::core_expected_damage(q.b, 0, 20.0), 17.6 * 1.08 * 0.9, 1e-9);
    // One plate at pierce 2 lets 0.72 through, where pierce 0 gives 0.65 and pierce 4 gives 0.79.
    EXPECT_NEAR(Access::core_expected_damage(q.b, 1, 20.0), 21.0 * 0.72 * 0.9, 1e-9);
    // A forecast that consumed random numbers would change the crits of the real hits that follow.
    EXPECT_EQ(Access::rng(q.b), before);
}

TEST(BattleCoreTargeting, ADoomedEnemyIsPassedOverUnlessEveryoneIsDoomed) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(50), 3.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(0, 80), 3.0f);
    Access::Incoming incoming{};
    // Reaching the health exactly is enough. A thousandth less, tried next, leaves the enemy a
    // valid first choice.
    incoming[0] = 3.0;  // exactly its health: doomed
    EXPECT_EQ(Access::core_target_index(q.b, {}, incoming), 1);
    incoming[0] = 3.0 - 1e-3;
    EXPECT_EQ(Access::core_target_index(q.b, {}, incoming), 0);
    incoming[0] = 3.0;
    incoming[1] = 5.0;
    EXPECT_EQ(Access::core_target_index(q.b, {}, incoming), 0);  // nearest doomed one
}

TEST(BattleCoreTargeting, AVolleyTakesItsTargetsAsIfChoosingTheBestOneAgainAndAgain) {
    QuietBattle q;
    constexpr int N = 60;
    // All stand on one spot because only the row count matters here; their scores are made up
    // below instead of being computed from positions.
    for (int i = 0; i < N; ++i) Access::add_enemy(q.b, R::GRUNT, q.at(10));
    // The best score among those in range and not doomed, else among all in
    // range, the first in the table on a tie; each one taken is left out.
    const auto one_by_one = [](Access::Scores s, int most) {
        std::vector<int> taken;
        while (static_cast<int>(taken.size()) < most) {
            int choice = -1;
            int fallback = -1;
            for (int i = 0; i < N; ++i) {
                const auto& o = s[static_cast<size_t>(i)];
                if (!o.in_range) continue;
                // The strict comparison keeps the earlier row when scores are equal, which is the
                // tie rule the real code must follow.
                if (fallback < 0 || o.score < s[static_cast<size_t>(fallback)].score) fallback = i;
                if (!o.doomed && (choice < 0 || o.score < s[static_cast<size_t>(choice)].score)) {
                    choice = i;
                }
            }
            // Doomed enemies are used only when no other target in range is left, so they end up
            // at the back of the list.
            const int t = choice >= 0 ? choice : fallback;
            // Ends the volley early when fewer enemies are in range than targets are wanted.
            if (t < 0) break;
            taken.push_back(t);
            s[static_cast<size_t>(t)].in_range = false;
        }
        return taken;
    };
    uint64_t state = 0x2545f4914f6cdd1dull;
    // A fixed start and wrapping unsigned arithmetic give the same crowds on every run, so a
    // failing round can be repeated. The high bits are used because the low bits of such a
    // generator repeat after short periods.
    const auto draw = [&state](uint64_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % n;
    };
    for (int round = 0; round < 200; ++round) {
        // Every fourth round has about 60 / 12 = 5 enemies in range, fewer than the larger volleys
        // ask for; the others have about 30.
        Access::Scores s{};
        // Few scores, so ties are common; some rounds have few in range.
        const uint64_t in_range_one_in = round % 4 == 0 ? 12 : 2;
        for (int i = 0; i < N; ++i) {
            auto& o = s[static_cast<size_t>(i)];
            o.in_range = draw(in_range_one_in) == 0;
            o.doomed = draw(3) == 0;
            // Only six values are possible, from -140 to -15 in steps of 25, so among 60 rows many
            // scores coincide.
            o.score = static_cast<double>(draw(6)) * 25.0 - 140.0;
        }
        for (int most : {1, 2, 5, 24}) {
            std::array<int, 24> order{};
            const int got = Access::core_target_order(
                q.b, s, std::span<int>(order.data(), static_cast<size_t>(most)));
            const std::vector<int> expected = one_by_one(s, most);
            // Only the first got entries are meaningful; the rest of the buffer stays zero and
            // must not be compared.
            EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + got), expected)
                << "round " << round << ", most " << most;
        }
    }
}

TEST(BattleCoreTargeting, AVolleyScoringOnlyItsLikelyTargetsTakesTheSameOnes) {
    // Crowds where bounds on the scores must not lose a target: mixed ones
    // with doomed enemies and equal scores; ones where every enemy stands a
    // hair inside or outside the core's range; and ones where the best
    // targets are ranged kinds a hair inside or beyond the reach that gives
    // them their lead (twin gunner followers too), the melee kinds further.
    const std::array<int, 9> kinds = {R::GRUNT, R::SHOOTER, R::ARTILLERY, R::TWIN_GUNNER, R::SNIPER,
                                      R::BRUTE, R::WARDEN,  R::RUNNER,    R::IRONCLAD};
    uint64_t state = 0x9e3779b97f4a7c15ull;
    // The shift keeps 53 bits and the constant is 1 / 2^53, which gives a fraction from 0 up to
    // but not including 1, scaled by span. A double holds 53 bits exactly, so nothing is rounded
    // at that step.
    const auto draw = [&state](double span) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (1.0 / 9007199254740992.0) * span;
    };
    // Off by 10^-from down to 1e-7, either way.
    const auto hair = [&draw](double from) {
        return (draw(2.0) - 1.0) * std::pow(10.0, -from - draw(7.0 - from));
    };
    for (int round = 0; round < 90; ++round) {
        QuietBattle q;
        const int crowd = round % 3;  // 0 mixed, 1 at the range's edge, 2 at the reach's
        // Even rounds fill the whole table and odd ones use smaller crowds that grow with the
        // round number.
        const int count = round % 2 == 0 ? BattleSimulation::MAX_ENEMIES : 30 + round;
        Access::Incoming incoming{};
        for (int e = 0; e < count; ++e) {
            const int kind = kinds[static_cast<size_t>(draw(kinds.size()))];
            const float radius = static_cast<float>(R::info(kind).radius);
            // Gives -1, 0, 1 or 2: unchained, the head, or one of two followers.
            const int32_t place = kind == R::TWIN_GUNNER ? static_cast<int32_t>(draw(4)) - 1 : -1;
            // A follower stands further out than its head, so its reach grows by one body width
            // plus the gap for each place. Heads and unchained enemies get no addition.
            const double reach =
                R::stop_distance(kind, radius) + 1.0 +
                (place > 0 ? place * (2.0 * radius + BattleSimulation::CHAIN_GAP) : 0.0);
            // Mixed crowds use steps of 40 px from 0 to 280, which makes equal scores common and
            // puts some enemies beyond the core's range of 235.
            double distance = crowd == 0 ? 40.0 * static_cast<int>(draw(8)) : 60.0 + draw(200.0);
            if (crowd == 1) distance = BattleSimulation::CORE_RANGE + hair(5.0);
            if (crowd == 2 && R::is_ranged(kind)) distance = reach + hair(3.0);
            // Half the rounds use free angles and half only the four axis directions, where
            // distances come out nearly exact and ties survive the rounding.
            const double a = round % 4 < 2 ? draw(2.0 * std::numbers::pi)
                                           : std::numbers::pi / 2.0 * static_cast<int>(draw(4));
            const int i = Access::add_enemy(
                q.b, kind,
                {q.b.center.x + distance * std::cos(a), q.b.center.y + distance * std::sin(a)},
                10.0f, radius);
            q.b.enemies.enemy_chain_orders[static_cast<size_t>(i)] = place;
            // Some crowds are mostly doomed.
            const double doomed = crowd == 0 && round % 4 == 0 ? 0.9 : 0.2;
            // Equals the health of 10 given above, so the enemy counts as doomed.
            if (draw(1.0) < doomed) incoming[static_cast<size_t>(i)] = 10.0;
        }
        Access::Scores all;
        std::array<int, BattleSimulation::MAX_ENEMIES> listed;
        // Scores every enemy without a shortcut. This is the reference, and core_volley_targets
        // must reach the same list while scoring only the candidates it cannot rule out.
        Access::core_target_scores(q.b, incoming, BattleSimulation::MAX_ENEMIES, all, listed);
        for (int most : {1, 2, 3, 7, 11, 24}) {
            std::array<int, 24> order{};
            const int got = Access::core_target_order(
                q.b, all, std::span<int>(order.data(), static_cast<size_t>(most)));
            // Order matters as well as membership, because the volley shares out its charges in
            // this order.
            EXPECT_EQ(Access::core_volley_targets(q.b, incoming, most),
                      std::vector<int>(order.begin(), order.begin() + got))
                << "round " << round << ", most " << most;
        }
    }
}

// ---- The volley --------------------------------------------------------------

TEST(BattleCoreVolley, NoTwoChargesGoToAnEnemyChargesInFlightWillKill) {
    // The number of targets is the level plus one, as the other volley tests with levels 2 and 10
    // also show.
    QuietBattle q;
    q.b.core_mechanic_level = 1;  // two targets
    const int doomed = Access::add_enemy(q.b, R::GRUNT, q.at(40), 1.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(0, 90), 100.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(-120), 100.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(0, -200), 100.0f);
    // Its 2.0 x 0.9 = 1.8 damage exceeds the single point of health, so the nearest enemy is
    // already spoken for and the volley moves on to those at 90 and 120 px.
    q.b.projectiles.push_back(
        core_charge(q.at(24), {600, 0}, q.b.enemies.enemy_ids[static_cast<size_t>(doomed)], 2.0));
    ASSERT_TRUE(Access::fire_core(q.b, 4 * QUARTER));
    const auto shots = of_type(q.b.drain_events(), BattleEventType::core_shot);
    ASSERT_EQ(shots.size(), 2u);
    // Aimed along the directions of the second and third enemies.
    EXPECT_NEAR(shots[0].to.y - shots[0].from.y, 30.0, 1e-9);
    // A core shot's from and to lie 30 px apart along its direction, so a shot straight at the
    // third enemy, to the left, differs by -30 in x.
    EXPECT_NEAR(shots[1].to.x - shots[1].from.x, -30.0, 1e-9);
}

TEST(BattleCoreVolley, OneChargePerTargetCarriesTheLaunchKeys) {
    QuietBattle q;
    q.b.core_mechanic_level = 2;  // three targets
    for (double d : {60.0, 90.0, 120.0, 150.0, 180.0}) {
        Access::add_enemy(q.b, R::GRUNT, q.at(d), 1000.0f);
    }
    EXPECT_EQ(q.b.core_target_count(), 3);
    ASSERT_TRUE(Access::fire_core(q.b, 7 * QUARTER));
    const auto shots = of_type(q.b.drain_events(), BattleEventType::core_shot);
    ASSERT_EQ(shots.size(), 3u);
    for (size_t k = 0; k < shots.size(); ++k) {
        const BattleEvent& e = shots[k];
        EXPECT_EQ(e.module, CORE);
        EXPECT_NEAR(e.value, 2.0, 1e-12);
        // Both parts are needed: a false field alone could not be told from one that was never
        // set.
        EXPECT_TRUE(e.has(EventKey::manual) && !e.manual);
        EXPECT_TRUE(e.projectile);
        EXPECT_NEAR(e.scheduled_time, 7 * QUARTER, 1e-12);
        EXPECT_EQ(e.projectile_id, shots[0].projectile_id + static_cast<int64_t>(k));
        // Charges start 24 px from the core's middle, and the event's end point lies 30 px further
        // on, at 54.
        EXPECT_NEAR(e.from.x, q.b.center.x + 24.0, 1e-9);
        EXPECT_NEAR(e.to.x, q.b.center.x + 54.0, 1e-9);
    }
}

TEST(BattleCoreVolley, LanesShrinkWithTheBudgetAndKeepTheDamageOnEachTarget) {
    // Eleven targets wanting four lanes each share 24 charges: nine get two,
    // the last two get three each.
    QuietBattle q;
    // Level 10 gives eleven targets, so one of the twelve enemies below is left out.
    q.b.core_mechanic_level = 10;
    q.b.advanced_levels[static_cast<size_t>(WeaponCatalog::advanced_index("core:projectiles"))] = 7;
    for (int k = 0; k < 12; ++k) {
        // Steps of half a radian spread twelve enemies over 5.5 radians, less than a full turn, so
        // no two share a direction.
        const double a = 0.5 * k;
        Access::add_enemy(q.b, R::GRUNT,
                          {q.b.center.x + (40 + 10 * k) * std::cos(a),
                           q.b.center.y + (40 + 10 * k) * std::sin(a)},
                          1.0e6f);
    }
    ASSERT_TRUE(Access::fire_core(q.b, 0.0));
    const auto shots = of_type(q.b.drain_events(), BattleEventType::core_shot);
    ASSERT_EQ(shots.size(), 24u);
    const double two_lanes = 2.0 * 4.0 / 2.0 * 1.28;
    const double three_lanes = 2.0 * 4.0 / 3.0 * 1.28;
    for (size_t k = 0; k < shots.size(); ++k) {
        // Each target still receives the damage of four lanes, 2 x 4 x 1.28 = 10.24 in all: two
        // charges of 5.12 or three of about 3.41. The first 18 charges belong to the nine targets
        // with two lanes.
        EXPECT_NEAR(shots[k].value, k < 18 ? two_lanes : three_lanes, 1e-9) << "charge " << k;
    }
    // Lanes of one target sit 9 px apart across its direction.
    const double dx = shots[1].from.x - shots[0].from.x;
    const double dy = shots[1].from.y - shots[0].from.y;
    EXPECT_NEAR(std::hypot(dx, dy), 9.0, 1e-9);
    // The last targets have three lanes, and equal steps in x show that the middle one lies
    // halfway between the outer two.
    EXPECT_NEAR(shots[18].from.x - shots[19].from.x, shots[19].from.x - shots[20].from.x, 1e-9);
}

TEST(BattleCoreVolley, TheProjectileCapsHoldTheVolleyBack) {
    struct Case {
        const char* name;
        int core_charges;  // in flight
        int other;         // other projectiles in flight
        size_t shots;
    };
    // Two limits apply at once: 64 core charges and 96 projectiles of all kinds. Of eleven wanted
    // charges, 64 - 62 = 2 and 96 - 90 = 6 remain. In the last row only 10 are core charges, but
    // 10 + 86 fills the common limit.
    const Case cases[] = {
        {"64 core charges in flight: no volley", 64, 0, 0},
        {"62 core charges: two left", 62, 0, 2},
        {"90 projectiles: six left", 0, 90, 6},
        {"96 projectiles: none", 10, 86, 0},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        q.b.core_mechanic_level = 10;
        for (int k = 0; k < 11; ++k) {
            Access::add_enemy(q.b, R::GRUNT, q.at(40 + 15 * k), 1.0e6f);
        }
        // Bodies far off and still, so they doom no one.
        const Vec2 far = {q.b.arena.x, q.b.arena.y};
        for (int k = 0; k < c.core_charges; ++k) {
            q.b.projectiles.push_back(core_charge(far, {}, -1, 1.0));
        }
        for (int k = 0; k < c.other; ++k) {
            Projectile p = core_charge(far, {}, -1, 1.0);
            // Another kind, so that these bodies use up the common limit without counting as core
            // charges.
            p.kind = ProjectileKind::mine;
            p.module = 11;
            q.b.projectiles.push_back(p);
        }
        const bool fired = Access::fire_core(q.b, 0.0);
        const auto shots = of_type(q.b.drain_events(), BattleEventType::core_shot);
        // The return value must say whether anything was launched, so a volley held back
        // completely reports false.
        EXPECT_EQ(fired, c.shots > 0) << c.name;
        EXPECT_EQ(shots.size(), c.shots) << c.name;
    }
}

// The direction from the core to this enemy is the zero vector, and dividing it by its length
// would give NaN. The shot needs a fallback of unit length, seen here as finite points exactly 30
// px apart.
TEST(BattleCoreVolley, ATargetOnTheCoreGetsADefinedDirection) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.b.center, 1000.0f);
    ASSERT_TRUE(Access::fire_core(q.b, 0.0));
    const auto shots = of_type(q.b.drain_events(), BattleEventType::core_shot);
    ASSERT_EQ(shots.size(), 1u);
    const double len = std::hypot(shots[0].to.x - shots[0].from.x, shots[0].to.y - shots[0].from.y);
    EXPECT_TRUE(std::isfinite(shots[0].from.x) && std::isfinite(shots[0].from.y));
    EXPECT_NEAR(len, 30.0, 1e-9);
}

TEST(BattleCoreVolley, TheCoreFiresOncePerQuarterBeatWhileTheBattleSteps) {
    QuietBattle q;
    Access::add_enemy(q.b, R::GRUNT, q.at(100), 1.0e6f);
    q.b.resume_on_beat(10 * BattleSimulation::BEAT_INTERVAL);
    std::vector<double> scheduled;
    // Two beats of steps: eight volleys, each for its own quarter-beat.
    const double dt = 1.0 / 30.0;
    // Rounding down ends the run no later than two full beats, so the volley due at quarter-beat
    // 48 stays out of the count.
    const int steps = static_cast<int>(2 * BattleSimulation::BEAT_INTERVAL / dt);
    for (int n = 0; n < steps; ++n) {
        q.b.step(dt);
        for (const BattleEvent& e : of_type(q.b.drain_events(), BattleEventType::core_shot)) {
            scheduled.push_back(e.scheduled_time);
        }
    }
    ASSERT_EQ(scheduled.size(), 8u);
    for (size_t k = 0; k < scheduled.size(); ++k) {
        // The times are the quarter-beats themselves, 40 to 47, and not the moments of the steps
        // that happened to launch the volleys.
        EXPECT_NEAR(scheduled[k], (40 + static_cast<double>(k)) * QUARTER, 1e-9) << "volley " << k;
    }
}

// Plays the overkill prediction through real steps: launch, flight, impact and the choice of the
// following volley. A single far-side launch after the first shot shows that the charge in flight
// was credited to its target.
TEST(BattleCoreVolley, ChargesReachTheirTargetAndTheNextVolleySparesIt) {
    QuietBattle q;
    q.b.resume_on_beat(0.0);
    // One charge (1.8) kills the near enemy; it is still on its way when the
    // next volley comes, which goes to the far one instead.
    Access::add_enemy(q.b, R::GRUNT, q.at(180), 1.0f);
    Access::add_enemy(q.b, R::GRUNT, q.at(-220), 1000.0f);
    const int32_t near_id = q.b.enemies.enemy_ids[0];
    const int32_t far_id = q.b.enemies.enemy_ids[1];
    std::vector<int64_t> targets;  // enemy struck by each core hit, in order
    std::vector<double> shot_x;    // direction of each launch along x
    for (int n = 0; n < 30; ++n) {
        // Stepping and draining alternate, so the shots and hits are collected in the order they
        // happened over one second of battle.
        q.b.step(1.0 / 30.0);
        for (const BattleEvent& e : q.b.drain_events()) {
            if (e.type == BattleEventType::hit && e.module == CORE) targets.push_back(e.enemy_id);
            if (e.type == BattleEventType::core_shot) shot_x.push_back(e.to.x - e.from.x);
        }
    }
    ASSERT_GE(shot_x.size(), 6u);
    EXPECT_GT(shot_x[0], 0.0);
    // The far enemy is on the left, so every launch after the first has to point that way, both
    // while the near enemy is doomed and after it has died.
    for (size_t k = 1; k < shot_x.size(); ++k) EXPECT_LT(shot_x[k], 0.0) << "shot " << k;
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets[0], near_id);
    for (size_t k = 1; k < targets.size(); ++k) EXPECT_EQ(targets[k], far_id) << "hit " << k;
    EXPECT_EQ(q.b.enemies.index_of(near_id), -1);
    EXPECT_EQ(q.b.kills, 1);
}

TEST(BattleCoreVolley, WithNoEnemyInRangeNothingIsLaunched) {
    QuietBattle q;
    // One pixel beyond the core's range of 235.
    Access::add_enemy(q.b, R::GRUNT, q.at(236), 10.0f);
    EXPECT_FALSE(Access::fire_core(q.b, 0.0));
    EXPECT_TRUE(q.b.drain_events().empty());
}

}  // namespace
}  // namespace zivolo
