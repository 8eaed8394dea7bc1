/*
 * Drives the projectile code of a battle through test access classes: a test places enemies,
 * launches bodies, runs one or more updates and then reads the projectile list and the drained
 * events. quiet_battle supplies an empty field, so whatever appears was caused by the test. An
 * update visits the list from its last body to its first, and many expectations on order, chains
 * and retargeting rest on that. Enemies are named by table index while they are being placed and
 * by id in events and hit lists. Since updates remove bodies and close the list up, projectiles
 * are found again by id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "support/battle_simulation_access.hpp"
#include "support/battle_weapons_access.hpp"

namespace zivolo {
namespace {

using Access = BattleSimulationTestAccess;
using Weapons = BattleWeaponsTestAccess;
using Kind = ProjectileKind;
using Type = BattleEventType;

// The default arena: 24..516 across, 145..760 down, the core at (270, 452.5).
constexpr Vec2 CORE = {270.0, 452.5};

// Reset may leave enemies and events behind, so both are emptied here; tests can then count events
// without subtracting a start-up share. The fixed argument to reset keeps the starting state the
// same from test to test.
std::unique_ptr<BattleSimulation> quiet_battle() {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(7);
    b->enemies.clear();
    b->drain_events();
    return b;
}

// The assertion returns from this helper before the index is used, so an unknown card id never
// reaches the array. It does not end the calling test, which goes on with the failure recorded.
void set_card(BattleSimulation& b, std::string_view id, int level) {
    const int i = WeaponCatalog::advanced_index(id);
    ASSERT_GE(i, 0) << id;
    b.advanced_levels[static_cast<size_t>(i)] = level;
}

// Returns the table index, not the id. The huge hit points keep the enemy alive through the hits
// of these tests, so the index stays usable after an update; tests that need a death lower the hit
// points or add the enemy directly.
int enemy_at(BattleSimulation& b, Vec2 at, float radius = 10.0f) {
    const int i = Access::add_enemy(b, at, 0);
    b.enemies.enemy_hp[static_cast<size_t>(i)] = 1e9f;
    b.enemies.enemy_max_hp[static_cast<size_t>(i)] = 1e9f;
    b.enemies.enemy_radii[static_cast<size_t>(i)] = radius;
    return i;
}

int32_t id_of(const BattleSimulation& b, int index) {
    return b.enemies.enemy_ids[static_cast<size_t>(index)];
}

// The target comes last here so that it can default to -1, while Weapons::launch takes it before
// damage and rank. The reference points at the body in the battle's list: changes through it take
// effect in the next update, but an update may move or remove the body, so tests copy the id
// first.
Projectile& launch(BattleSimulation& b, Kind kind, int module, Vec2 at, Vec2 velocity,
                   double damage = 10.0, int64_t rank = 1, int64_t target = -1) {
    Projectile* p = Weapons::launch(b, kind, module, at, velocity, target, damage, rank);
    EXPECT_NE(p, nullptr);
    return *p;
}

// Returns null once the body is gone, which the tests use as the sign that it vanished. Look it up
// again after each update instead of keeping the pointer.
const Projectile* find(const BattleSimulation& b, int64_t id) {
    for (const Projectile& p : b.projectiles) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

std::vector<int32_t> hits_of(const Projectile& p) {
    return std::vector<int32_t>(p.hit_ids.begin(), p.hit_ids.end());
}

int count_type(const std::vector<BattleEvent>& events, Type type) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [type](const BattleEvent& e) { return e.type == type; }));
}

// ---- Launch -------------------------------------------------------------------

TEST(ProjectileLaunch, FormsTheRecordOfItsKind) {
    struct Case {
        const char* name;
        Kind kind;
        int module;
        int64_t rank;
        // Levels are stored per source: the core has its own pair of fields, and a module uses its
        // entry in the level arrays. Module -1 selects the core.
        int pierce, ricochet;  // levels of the source
        Type event;
        // For shells, balls and the rocket the expected ttl is 5 plus the rank: rank 3 gives 8,
        // rank 8 gives 13, rank 4 gives 9. The damages above 10 fit 3% for each pierce level past
        // five: level 7 gives 10.6 and level 10 gives 11.5.
        double ttl, radius, timer, power, damage, blast;
        // The expected pierces are the pierce level plus one, up to six: levels 0, 3, 7 and 10
        // give 1, 4, 6 and 6.
        int64_t bounces, pierces;
    };
    const Case cases[] = {
        {"core charge", Kind::core_charge, -1, 1, 7, 2, Type::core_shot, 1.0, 3.0, 0.0, 1.1, 10.6,
         0.0, 2, 6},
        {"cannon shell", Kind::cannon, 0, 3, 0, 0, Type::shot, 8.0, 3.0, 0.0, 1.0, 10.0, 0.0, 0, 1},
        {"cannon shell with ricochet levels", Kind::cannon, 0, 2, 3, 1, Type::shot, 7.0, 3.0, 0.0,
         1.05, 10.0, 0.0, 1, 4},
        {"ricochet ball at level 1", Kind::ricochet, 4, 1, 0, 0, Type::ricochet, 6.0, 7.0, 0.0, 1.0,
         10.0, 0.0, 2, 1},
        {"ricochet ball at level 8", Kind::ricochet, 4, 8, 0, 3, Type::ricochet, 13.0, 7.0, 0.0,
         1.2, 10.0, 0.0, 8, 1},
        {"homing rocket", Kind::homing, 7, 4, 10, 0, Type::homing, 9.0, 3.0, 0.0, 1.0, 11.5, 44.0,
         0, 6},
        {"mine", Kind::mine, 11, 2, 0, 0, Type::mine, 10.0, 10.0, 0.45, 1.0, 10.0, 0.0, 0, 1},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        if (c.module < 0) {
            b->core_pierce_level = c.pierce;
            b->core_ricochet_level = c.ricochet;
        } else {
            b->pierce_levels[static_cast<size_t>(c.module)] = c.pierce;
            b->ricochet_levels[static_cast<size_t>(c.module)] = c.ricochet;
        }
        // Read before the launch, so the test can tell that the body got exactly this id and that
        // one launch uses up one id.
        const int64_t id = Weapons::next_projectile_id(*b);
        const Vec2 v = c.kind == Kind::mine ? Vec2{} : Vec2{300, 400};
        const Projectile& p = launch(*b, c.kind, c.module, {100, 200}, v, 10.0, c.rank, 42);
        EXPECT_EQ(p.id, id) << c.name;
        EXPECT_EQ(Weapons::next_projectile_id(*b), id + 1) << c.name;
        EXPECT_EQ(p.previous, p.position) << c.name;
        EXPECT_EQ(p.target_id, 42) << c.name;
        EXPECT_DOUBLE_EQ(p.ttl, c.ttl) << c.name;
        EXPECT_DOUBLE_EQ(p.radius, c.radius) << c.name;
        EXPECT_DOUBLE_EQ(p.timer, c.timer) << c.name;
        EXPECT_NEAR(p.bounce_power, c.power, 1e-12) << c.name;
        EXPECT_NEAR(p.damage, c.damage, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(p.explosion_radius, c.blast) << c.name;
        EXPECT_EQ(p.bounces, c.bounces) << c.name;
        EXPECT_EQ(p.pierces, c.pierces) << c.name;
        EXPECT_TRUE(p.hit_ids.empty()) << c.name;

        const std::vector<BattleEvent> events = b->drain_events();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].type, c.event) << c.name;
        EXPECT_EQ(events[0].from, (Vec2{100, 200})) << c.name;
        // The event's end point lies 30 px along the flight: (300, 400) has the direction (0.6,
        // 0.8), which adds (18, 24) to the start. A mine has no velocity, so its two points
        // coincide.
        const Vec2 to = c.kind == Kind::mine ? Vec2{100, 200} : Vec2{118, 224};
        EXPECT_NEAR(events[0].to.x, to.x, 1e-9) << c.name;
        EXPECT_NEAR(events[0].to.y, to.y, 1e-9) << c.name;
        EXPECT_EQ(events[0].module, c.module) << c.name;
        EXPECT_DOUBLE_EQ(events[0].value, 10.0) << c.name << ": before the pierce bonus";
        EXPECT_EQ(events[0].projectile_id, id) << c.name;
    }
}

TEST(ProjectileLaunch, CarriesTheCallersExtraKeysBeforeItsId) {
    auto b = quiet_battle();
    BattleEvent extra;
    // manual is set to false yet still expected in the dictionary below: a key counts as present
    // because it was set, whatever its value.
    extra.with(EventKey::manual, false)
        .with(EventKey::projectile, true)
        .with(EventKey::scheduled_time, 1.5);
    Weapons::launch(*b, Kind::core_charge, -1, CORE, {600, 0}, -1, 2.0, 1, false, &extra);
    const std::vector<BattleEvent> events = b->drain_events();
    ASSERT_EQ(events.size(), 1u);
    const Dict d = events[0].to_dict();
    std::vector<std::string> keys;
    for (const DictEntry& entry : d) keys.emplace_back(entry.key.as_text());
    // The order of the keys is compared as well as their presence. The caller's three come after
    // the six basic ones, and projectile_id closes the list.
    const std::vector<std::string> expected = {
        "type",  "from",   "to",         "module",         "color",
        "value", "manual", "projectile", "scheduled_time", "projectile_id"};
    EXPECT_EQ(keys, expected);
    EXPECT_DOUBLE_EQ(events[0].scheduled_time, 1.5);
}

TEST(ProjectileLaunch, NothingBeyondNinetySix) {
    auto b = quiet_battle();
    for (int k = 0; k < BattleSimulation::MAX_PROJECTILES; ++k) {
        launch(*b, Kind::cannon, 0, CORE, {430, 0});
    }
    b->drain_events();
    // Taken once the list is full, to show that a refused launch does not use up an id.
    const int64_t next = Weapons::next_projectile_id(*b);
    // Calls the access class directly, because the launch helper expects a body back.
    EXPECT_EQ(Weapons::launch(*b, Kind::mine, 11, CORE, {}, -1, 40, 1), nullptr);
    EXPECT_EQ(b->projectiles.size(), 96u);
    EXPECT_TRUE(b->drain_events().empty());
    EXPECT_EQ(Weapons::next_projectile_id(*b), next);

    // A volley at the cap launches nothing and says nothing.
    b->module_levels[WeaponCatalog::CANNON] = 10;
    b->equip_module(WeaponCatalog::CANNON, 0);
    // Gives the cannon something to shoot at, so that the full list and not a missing target is
    // what stops the volley.
    enemy_at(*b, {CORE.x + 150, CORE.y});
    Weapons::fire(*b, WeaponCatalog::CANNON);
    EXPECT_EQ(b->projectiles.size(), 96u);
    EXPECT_TRUE(b->drain_events().empty());
}

// ---- Flight and hits ------------------------------------------------------------

TEST(ProjectileUpdate, AgesMovesAndExpiresSilently) {
    auto b = quiet_battle();
    Projectile& p = launch(*b, Kind::cannon, 0, CORE, {430, 0});
    // Three updates of 0.1 s take 0.25 to 0.15, 0.05 and then below zero, so the shell is still
    // there after the second and gone after the third.
    p.ttl = 0.25;
    b->drain_events();
    Weapons::update_projectiles(*b, 0.1);
    ASSERT_EQ(b->projectiles.size(), 1u);
    EXPECT_EQ(b->projectiles[0].previous, CORE);
    EXPECT_NEAR(b->projectiles[0].position.x, CORE.x + 43, 1e-9);
    EXPECT_NEAR(b->projectiles[0].ttl, 0.15, 1e-12);
    // The timer counts down on a shell too and passes zero, although nothing in this flight waits
    // for it.
    EXPECT_NEAR(b->projectiles[0].timer, -0.1, 1e-12);
    Weapons::update_projectiles(*b, 0.1);
    Weapons::update_projectiles(*b, 0.1);
    EXPECT_TRUE(b->projectiles.empty());
    EXPECT_TRUE(b->drain_events().empty());
}

TEST(ProjectileUpdate, ClosingUpTheListKeepsEveryFieldOfTheLiving) {
    // With nobody about, mines and standing shells only age; every third runs
    // out, the first among them, so every living body moves down the list.
    constexpr double DT = 0.01;
    auto b = quiet_battle();
    std::vector<Projectile> living;
    for (int k = 0; k < 12; ++k) {
        Projectile p;
        p.id = 100 + k;
        p.kind = k % 2 == 0 ? Kind::mine : Kind::cannon;
        p.module = k % 2 == 0 ? 11 : 0;
        p.position = {100.0 + k, 300.0 - k};
        p.previous = {1.0, 2.0};
        p.target_id = 40 + k;
        // Bodies 0, 3, 6 and 9 get less life than one update lasts. That leaves eight of twelve,
        // and the survivors have to move down by different distances.
        p.ttl = k % 3 == 0 ? 0.005 : 2.0 + k;
        p.damage = 7.5 + k;
        p.radius = 10.0 + k;
        p.bounces = k;
        p.timer = 1.0 + k;
        // Short and long lists of hits both.
        for (int h = 0; h < (k % 2 == 0 ? 3 : 12 + k); ++h) p.hit_ids.push_back(1000 * k + h);
        // The remaining fields get values that depend on k, so a field left behind in the move, or
        // taken from a neighbour, breaks the comparison.
        p.rank = 2 + k;
        p.pierces = 3 + k;
        p.bounce_power = 1.25 + k;
        p.secondary = k % 2 == 1;
        p.generation = k % 2;
        p.split_done = k % 3 == 1;
        p.payload_done = k % 3 == 2;
        p.explosion_radius = 20.0 + k;
        p.chain_triggered = k % 2 == 1;  // a mine's mark, left alone on a shell
        b->projectiles.push_back(p);
        // The body is already in the battle's list here. From this point p becomes the expected
        // copy, and one that runs out needs none.
        if (k % 3 == 0) continue;
        p.ttl -= DT;
        p.timer -= DT;
        // An update records the old position as previous. Without velocity the position itself
        // stays, so the (1, 2) set above must have been replaced.
        p.previous = p.position;
        living.push_back(p);
    }
    Weapons::update_projectiles(*b, DT);
    ASSERT_EQ(b->projectiles.size(), living.size());
    for (size_t i = 0; i < living.size(); ++i) EXPECT_EQ(b->projectiles[i], living[i]) << i;
}

TEST(ProjectileUpdate, LeavesThroughTheGrownArena) {
    struct Case {
        const char* name;
        double x;  // after one update of 0.1 s at 100 px/s
        bool alive;
    };
    const Case cases[] = {
        {"44 px beyond the right wall", 516 + 44, true},
        {"45 px beyond", 516 + 45, true},
        {"46 px beyond", 516 + 46, false},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        // Starts 10 px short of the wanted place, and 100 px/s for 0.1 s covers exactly that. The
        // margin past the wall is 45 px, with 45 itself still inside.
        launch(*b, Kind::cannon, 0, {c.x - 10, CORE.y}, {100, 0});
        Weapons::update_projectiles(*b, 0.1);
        EXPECT_EQ(b->projectiles.size(), c.alive ? 1u : 0u) << c.name;
    }
}

TEST(ProjectileUpdate, ContactsAreTakenNearestAlongThePathWhilePiercesLast) {
    // One update sweeps a shell from x = 100 to x = 400.
    struct Case {
        const char* name;
        int pierce_level;
        std::vector<int> struck;  // by table index
        bool alive;
    };
    const Case cases[] = {
        {"one pierce: only the nearer", 0, {1}, false},
        {"two pierces: nearer first", 1, {1, 0}, false},
        {"pierces left after both", 2, {1, 0}, true},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        b->pierce_levels[WeaponCatalog::CANNON] = c.pierce_level;
        // The farther enemy is added first on purpose: table order is then the reverse of path
        // order, and a search that simply followed the table would strike the wrong one.
        const int far = enemy_at(*b, {300, CORE.y + 5});
        const int near = enemy_at(*b, {200, CORE.y - 5});
        enemy_at(*b, {250, CORE.y + 30});  // 30 px off the path: out of 10 + 3 reach
        ASSERT_EQ(far, 0);
        ASSERT_EQ(near, 1);
        launch(*b, Kind::cannon, 0, {100, CORE.y}, {3000, 0});
        b->drain_events();
        Weapons::update_projectiles(*b, 0.1);
        std::vector<int32_t> expected;
        // Indices can still be turned into ids after the update because none of these enemies
        // dies.
        for (int i : c.struck) expected.push_back(id_of(*b, i));
        std::vector<int32_t> hits;
        for (const BattleEvent& e : b->drain_events()) {
            if (e.type == Type::hit) hits.push_back(static_cast<int32_t>(e.enemy_id));
        }
        EXPECT_EQ(hits, expected) << c.name;
        ASSERT_EQ(b->projectiles.size(), c.alive ? 1u : 0u) << c.name;
        if (c.alive) {
            // The body's own list of hits must agree with the events, in the same order.
            EXPECT_EQ(hits_of(b->projectiles[0]), expected) << c.name;
        }
    }
}

TEST(ProjectileUpdate, EqualDistancesAlongThePathKeepTableOrder) {
    auto b = quiet_battle();
    const int first = enemy_at(*b, {200, CORE.y + 6});
    enemy_at(*b, {200, CORE.y - 6});
    launch(*b, Kind::cannon, 0, {100, CORE.y}, {3000, 0});
    Weapons::update_projectiles(*b, 0.1);
    // A shell without pierce levels has one pierce. The first of the two tied enemies spends it,
    // so the second is never struck.
    EXPECT_TRUE(b->projectiles.empty());
    int hits = 0;
    for (const BattleEvent& e : b->drain_events()) {
        if (e.type != Type::hit) continue;
        ++hits;
        EXPECT_EQ(e.enemy_id, id_of(*b, first));
    }
    EXPECT_EQ(hits, 1);
}

TEST(ProjectileUpdate, NoEnemyIsStruckTwiceBetweenBounces) {
    auto b = quiet_battle();
    // A ball running into the right wall through a wide enemy.
    const int big = enemy_at(*b, {490, CORE.y}, 40.0f);
    Projectile& ball = launch(*b, Kind::ricochet, 4, {470, CORE.y}, {300, 0});
    // The id is copied now, since the reference to the ball should not be relied on once updates
    // have run.
    const int64_t id = ball.id;
    b->drain_events();
    std::vector<int> hits_per_update;
    for (int k = 0; k < 4; ++k) {
        Weapons::update_projectiles(*b, 0.05);
        int hits = 0;
        for (const BattleEvent& e : b->drain_events()) {
            if (e.type == Type::hit && e.enemy_id == id_of(*b, big)) ++hits;
        }
        hits_per_update.push_back(hits);
    }
    // x: 485 (hit), 500 (still inside, no hit), 508 band: bounce clears the
    // list and strikes again, then back to 493 without another hit.
    EXPECT_EQ(hits_per_update, (std::vector<int>{1, 0, 1, 0}));
    ASSERT_NE(find(*b, id), nullptr);
    // A level 1 ball starts with two bounces, and the one at the right wall has used the first.
    EXPECT_EQ(find(*b, id)->bounces, 1);
}

TEST(ProjectileUpdate, EnemiesLeftBehindByADeathCanBeStruckInTheSameUpdate) {
    auto b = quiet_battle();
    const int splitter = Access::add_enemy(*b, {300, CORE.y}, 5);  // 10 hit points
    // The shell that is launched last starts 20 px to the left and travels 30 px, so it meets the
    // Splitter in this update; its 50 damage exceeds the 10 hit points.
    b->enemies.enemy_radii[static_cast<size_t>(splitter)] = 12.0f;
    const int32_t splitter_id = id_of(*b, splitter);
    // Visited second: sweeps down through where the right-hand Runner appears.
    launch(*b, Kind::cannon, 0, {310, CORE.y - 40}, {0, 400}, 10.0);
    // Visited first: kills the Splitter.
    launch(*b, Kind::cannon, 0, {280, CORE.y}, {300, 0}, 50.0);
    b->drain_events();
    Weapons::update_projectiles(*b, 0.1);
    std::vector<int64_t> struck;
    for (const BattleEvent& e : b->drain_events()) {
        if (e.type == Type::hit) struck.push_back(e.enemy_id);
    }
    ASSERT_EQ(struck.size(), 2u);
    EXPECT_EQ(struck[0], splitter_id);
    // The Splitter was the sole enemy at the start, so a second id can belong only to an enemy
    // that appeared during this same update.
    EXPECT_NE(struck[1], splitter_id);
}

// ---- Bounces and splits -----------------------------------------------------------

// Runs updates until the projectile is gone; counts the wall contacts it lived
// through (each turns its velocity) and returns the time it vanished.
double run_until_gone(BattleSimulation& b, int64_t id, double dt, int& contacts) {
    contacts = 0;
    double t = 0.0;
    const Projectile* p = find(b, id);
    // The projectile has to exist when this is called, as its velocity is read at once.
    Vec2 v = p->velocity;
    // The 20 s limit keeps a body that never vanishes from hanging the test; the caller's check on
    // the returned time then fails.
    while (p != nullptr && t < 20.0) {
        Weapons::update_projectiles(b, dt);
        t += dt;
        p = find(b, id);
        if (p != nullptr) {
            // A contact is seen as a sign change in either part of the velocity. Both parts
            // turning in one update count as one contact, and the contact that removes the body is
            // not counted, because nothing is left to compare.
            if ((p->velocity.x > 0) != (v.x > 0) || (p->velocity.y > 0) != (v.y > 0)) ++contacts;
            v = p->velocity;
        }
    }
    return t;
}

TEST(ProjectileBounce, ALevelOneBallReflectsTwiceAndEndsAtItsThirdWall) {
    auto b = quiet_battle();
    const int64_t id = launch(*b, Kind::ricochet, 4, CORE, {300, 0}).id;
    int contacts = 0;
    const double gone = run_until_gone(*b, id, 0.05, contacts);
    EXPECT_EQ(contacts, 2);
    // Walls at 0.8 s, 2.4 s and 4.0 s of its 6 s.
    EXPECT_NEAR(gone, 4.0, 0.05);
}

TEST(ProjectileBounce, EachBounceMultipliesTheDamageAndClearsTheHits) {
    auto b = quiet_battle();
    b->ricochet_levels[WeaponCatalog::RICOCHET] = 2;
    Projectile& ball = launch(*b, Kind::ricochet, 4, {500, CORE.y}, {300, 0});
    // A hit planted by hand: it can disappear only if the bounce clears the list, as there is no
    // enemy around.
    ball.hit_ids.push_back(77);
    Weapons::update_projectiles(*b, 0.1);
    ASSERT_EQ(b->projectiles.size(), 1u);
    const Projectile& p = b->projectiles[0];
    // Two ricochet levels raise the ball's two bounces to four, and this wall takes one.
    EXPECT_EQ(p.bounces, 3);
    EXPECT_NEAR(p.damage, 11.0, 1e-12);
    EXPECT_TRUE(p.hit_ids.empty());
    // The move would have ended at 530. The ball is put back at 508, which is 8 px inside the wall
    // at 516, with its horizontal velocity reversed.
    EXPECT_DOUBLE_EQ(p.position.x, 508.0);
    EXPECT_DOUBLE_EQ(p.velocity.x, -300.0);
}

TEST(ProjectileBounce, AShellWithRicochetLevelsReflectsThenLeaves) {
    auto b = quiet_battle();
    b->ricochet_levels[WeaponCatalog::CANNON] = 1;
    const int64_t id = launch(*b, Kind::cannon, 0, {500, CORE.y}, {400, 0}).id;
    Weapons::update_projectiles(*b, 0.1);
    ASSERT_NE(find(*b, id), nullptr);
    // One ricochet level gives the shell one bounce, now spent. At the left wall it therefore
    // flies on until it is more than 45 px outside.
    EXPECT_EQ(find(*b, id)->bounces, 0);
    EXPECT_DOUBLE_EQ(find(*b, id)->velocity.x, -400.0);
    int contacts = 0;
    const double gone = run_until_gone(*b, id, 0.1, contacts);
    EXPECT_EQ(contacts, 0);
    // From x = 508 to 24 - 45 at 400 px/s.
    EXPECT_NEAR(gone, (508.0 - 24.0 + 45.0) / 400.0, 0.1);
}

TEST(ProjectileSplit, TheFirstBounceOfABallReleasesTwoWeakerBalls) {
    auto b = quiet_battle();
    set_card(*b, "ricochet:split", 2);
    const int64_t parent = launch(*b, Kind::ricochet, 4, {500, CORE.y}, {300, 0}, 20.0, 3).id;
    b->drain_events();
    Weapons::update_projectiles(*b, 0.1);
    ASSERT_EQ(b->projectiles.size(), 3u);
    const Projectile& ball = *find(*b, parent);
    EXPECT_TRUE(ball.split_done);
    const std::vector<BattleEvent> events = b->drain_events();
    EXPECT_EQ(count_type(events, Type::ricochet), 2);
    const double sides[2] = {-0.28, 0.28};
    // The parent keeps index 0 and the two halves follow it in launch order, first the one at
    // -0.28 rad.
    for (size_t k = 1; k < 3; ++k) {
        const Projectile& s = b->projectiles[k];
        EXPECT_EQ(s.kind, Kind::ricochet);
        EXPECT_EQ(s.generation, 1);
        EXPECT_TRUE(s.split_done);
        EXPECT_TRUE(s.secondary);
        EXPECT_DOUBLE_EQ(s.ttl, 1.8);
        EXPECT_EQ(s.bounces, 1);
        // The halves do not inherit the parent's rank of 3.
        EXPECT_EQ(s.rank, 1);
        EXPECT_EQ(s.position, ball.position);
        EXPECT_NEAR(s.damage, 20.0 * 0.3, 1e-12);
        const double heading = std::atan2(s.velocity.y, s.velocity.x);
        // After the bounce the parent flies at pi, where atan2 can jump to values near -pi. The
        // remainder brings the difference back to the short way round, so both sides compare
        // correctly.
        EXPECT_NEAR(std::remainder(heading - std::numbers::pi, 2 * std::numbers::pi), sides[k - 1],
                    1e-12);
    }

    // The split balls are generation 1: they never split again and vanish at
    // their second wall contact. The parent splits only once.
    b->configure_arena({0, 0, 180, 220});
    // The smaller arena brings the walls near enough for a half to reach its second contact before
    // its 1.8 s are over; otherwise the test could not tell a wall from old age.
    for (Projectile& p : b->projectiles) p.position = {90, 110};
    int contacts = 0;
    const double gone = run_until_gone(*b, b->projectiles[1].id, 0.02, contacts);
    EXPECT_EQ(contacts, 1);
    EXPECT_LT(gone, 1.8);
    EXPECT_EQ(count_type(b->drain_events(), Type::ricochet), 0);
}

TEST(ProjectileSplit, BallsSplitWhileTheListIsFullFollowTheRestInLaunchOrder) {
    // Twelve balls reach the wall while the list is full; the thirty shells
    // above them that run out first make room for their 24 halves, more than
    // wait aside in one update. However they come in, the list ends as the
    // living in their order, then the halves in launch order, each as split.
    auto b = quiet_battle();
    set_card(*b, "ricochet:split", 2);
    constexpr int BALLS = 12;
    for (int k = 0; k < BALLS; ++k) {
        launch(*b, Kind::ricochet, 4, {500, 200.0 + 40.0 * k}, {300, 0}, 20.0, 1);
    }
    // The list holds 96, so 84 shells go in behind the 12 balls. Those with even k below 60 run
    // out, which makes 30.
    for (int k = 0; b->projectiles.size() < BattleSimulation::MAX_PROJECTILES; ++k) {
        Projectile& shell = launch(*b, Kind::cannon, 0, {100.0 + k, 300}, {0, 10});
        if (k % 2 == 0 && k < 60) shell.ttl = 0.01;  // runs out in this update
    }
    std::vector<int64_t> expected;
    // Expected order is read off before the update: 66 bodies outlive it. With the 24 halves the
    // list ends at 90, under its limit, so no half may be lost.
    for (const Projectile& p : b->projectiles) {
        if (p.ttl > 0.05) expected.push_back(p.id);
    }
    // Ids are handed out one after another, so the halves' ids are known beforehand and also tell
    // them from the older bodies afterwards.
    const int64_t first_half = Weapons::next_projectile_id(*b);
    for (int64_t id = first_half; id < first_half + 2 * BALLS; ++id) expected.push_back(id);

    Weapons::update_projectiles(*b, 0.05);
    std::vector<int64_t> ids;
    for (const Projectile& p : b->projectiles) ids.push_back(p.id);
    EXPECT_EQ(ids, expected);
    for (const Projectile& p : b->projectiles) {
        if (p.id < first_half) continue;
        EXPECT_EQ(p.kind, Kind::ricochet) << p.id;
        EXPECT_EQ(p.generation, 1) << p.id;
        EXPECT_DOUBLE_EQ(p.ttl, 1.8) << p.id;
        EXPECT_EQ(p.bounces, 1) << p.id;
    }
}

// ---- Rockets -----------------------------------------------------------------------

TEST(ProjectileRocket, TurnsTowardItsTargetAtALimitedRate) {
    // The largest turn follows each update's own length, one after another.
    for (const double dt : {0.1, 0.05, 0.1, 0.02}) {
        auto b = quiet_battle();
        const int target = enemy_at(*b, {CORE.x, CORE.y + 300});
        launch(*b, Kind::homing, 7, CORE, {235, 0}, 10, 1, id_of(*b, target));
        Weapons::update_projectiles(*b, dt);
        const Projectile& p = b->projectiles[0];
        // The target lies a quarter turn away, about 1.57 rad, far more than one update allows: at
        // 0.1 s the limit is 0.38 rad. The whole limit is therefore used at each of the tested
        // lengths.
        const double turn = 3.8 * dt;
        EXPECT_NEAR(std::atan2(p.velocity.y, p.velocity.x), turn, 1e-12) << dt;
        EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 235.0, 1e-9) << dt;
        // The move follows the new heading, so the rocket turns first and flies afterwards. The
        // speed of 235 stays the same.
        EXPECT_NEAR(p.position.x, CORE.x + 235.0 * dt * std::cos(turn), 1e-9) << dt;
        EXPECT_NEAR(p.position.y, CORE.y + 235.0 * dt * std::sin(turn), 1e-9) << dt;
    }
}

TEST(ProjectileRocket, FindsANewTargetWhenItsOwnIsGone) {
    struct Case {
        const char* name;
        double near_distance;
        bool retargets;
    };
    const Case cases[] = {
        {"nearest within 500 px", 300, true},
        {"nobody within 500 px: flies on", 520, false},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        // The factors 0.6 and 0.8 place the enemy at exactly the given distance. The other one
        // stands 50 px farther out, so choosing it would show up.
        const int near =
            enemy_at(*b, {CORE.x - c.near_distance * 0.6, CORE.y - c.near_distance * 0.8});
        enemy_at(*b, {CORE.x + 0.0, CORE.y + c.near_distance + 50});
        // No enemy has the id 999 here, so the rocket starts with a target that is already gone.
        launch(*b, Kind::homing, 7, CORE, {0, 235}, 10, 1, 999);
        Weapons::update_projectiles(*b, 0.1);
        const Projectile& p = b->projectiles[0];
        EXPECT_EQ(p.target_id, c.retargets ? id_of(*b, near) : 999) << c.name;
        if (!c.retargets) {
            // Without a target the velocity must be untouched, hence the exact comparison. The old
            // target id stays too.
            EXPECT_EQ(p.velocity, (Vec2{0, 235})) << c.name;
        }
    }
}

TEST(ProjectileRocket, SteersByWhatTheBodiesMovedBeforeItLeft) {
    // Bodies later in the list move first: a rocket earlier in it steers by
    // the table they left, a new target when its own fell to one of them.
    struct Case {
        const char* name;
        float target_hp;
        bool retargets;
    };
    const Case cases[] = {
        {"its target outlives the shell", 1e9f, false},
        {"its target falls to the shell", 1.0f, true},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        const Vec2 at = {CORE.x, CORE.y + 200};
        const int target = enemy_at(*b, at);
        // With 1 hit point left the target falls to the shell's 10 damage, and with the large
        // value it survives. Nothing else differs between the cases.
        b->enemies.enemy_hp[static_cast<size_t>(target)] = c.target_hp;
        const int32_t target_id = id_of(*b, target);
        const int other = enemy_at(*b, {at.x + 60, at.y});
        const int32_t other_id = id_of(*b, other);
        const int64_t rocket = launch(*b, Kind::homing, 7, CORE, {0, 235}, 10, 1, target_id).id;
        // Launched after the rocket, so it is visited before it. It starts 15 px above the target
        // and moves 20 px, enough to strike it in this update.
        launch(*b, Kind::cannon, 0, {at.x, at.y - 15}, {0, 200}, 10);
        Weapons::update_projectiles(*b, 0.1);
        ASSERT_EQ(b->enemies.contains_id(target_id), !c.retargets) << c.name;
        const Projectile* p = find(*b, rocket);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->target_id, c.retargets ? other_id : target_id) << c.name;
        // Within the turn of an update either way: straight at its target.
        const double heading = c.retargets ? std::atan2(200.0, 60.0) : std::numbers::pi / 2;
        // The other enemy lies at atan2(200, 60), about 1.28 rad, which is 0.29 rad from the
        // rocket's heading and below the 0.38 rad it may turn in 0.1 s. It can therefore point
        // straight at it.
        EXPECT_NEAR(std::atan2(p->velocity.y, p->velocity.x), heading, 1e-12) << c.name;
    }
}

TEST(ProjectileRocket, FirstHitSetsOffThePayloadAndDaughters) {
    struct Case {
        const char* name;
        int daughters_card;
        int64_t generation;
        size_t daughters;
    };
    const Case cases[] = {
        {"no card: the blast only", 0, 0, 0},
        {"card 4: two daughters", 4, 0, 2},
        {"card 8: three daughters", 8, 0, 3},
        {"daughters release none", 10, 1, 0},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        set_card(*b, "homing:daughters", c.daughters_card);
        const Vec2 v = {CORE.x + 100, CORE.y};
        const int victim = enemy_at(*b, v);
        const int d1 = enemy_at(*b, {v.x, v.y + 100});
        const int d2 = enemy_at(*b, {v.x, v.y - 150});
        const int d3 = enemy_at(*b, {v.x + 170, v.y});
        enemy_at(*b, {v.x, v.y + 190});  // beyond 180 px
        Projectile& rocket =
            launch(*b, Kind::homing, 7, {v.x - 20, v.y}, {235, 0}, 20.0, 2, id_of(*b, victim));
        // Generation 1 makes this launch stand for a daughter. The last case pairs it with card
        // 10, so the generation, not a missing card, is what holds further daughters back.
        rocket.generation = c.generation;
        const int64_t first = rocket.id;
        b->drain_events();
        Weapons::update_projectiles(*b, 0.1);

        EXPECT_EQ(find(*b, first), nullptr) << c.name << ": its one pierce is spent";
        ASSERT_EQ(b->projectiles.size(), c.daughters) << c.name;
        // Daughters take the nearest other enemies in turn, at 100, 150 and 170 px from the
        // victim. Card 4 stops after the first two.
        const int targets[3] = {d1, d2, d3};
        for (size_t k = 0; k < c.daughters; ++k) {
            const Projectile& d = b->projectiles[k];
            EXPECT_EQ(d.target_id, id_of(*b, targets[k])) << c.name;
            EXPECT_EQ(d.generation, 1) << c.name;
            EXPECT_TRUE(d.secondary) << c.name;
            EXPECT_DOUBLE_EQ(d.ttl, 1.8) << c.name;
            EXPECT_DOUBLE_EQ(d.explosion_radius, 20.0) << c.name;
            EXPECT_EQ(d.pierces, 1) << c.name;
            // For card 4 this is 20 x 0.31 = 6.2, and for card 8 it is 20 x 0.37 = 7.4.
            EXPECT_NEAR(d.damage, 20.0 * (0.25 + 0.015 * c.daughters_card), 1e-12) << c.name;
            EXPECT_NEAR(std::hypot(d.velocity.x, d.velocity.y), 235.0, 1e-9) << c.name;
        }
        const std::vector<BattleEvent> events = b->drain_events();
        int blasts = 0;
        for (const BattleEvent& e : events) {
            if (e.type != Type::explosion) continue;
            ++blasts;
            EXPECT_EQ(e.from, v) << c.name << ": at the victim's centre";
            // The rank is 2 here; the rank 4 rocket of the launch test has 44 px. The blast's 7
            // damage is 35% of the rocket's 20.
            EXPECT_DOUBLE_EQ(e.radius, 38.0) << c.name;
            EXPECT_DOUBLE_EQ(e.damage, 7.0) << c.name;
        }
        EXPECT_EQ(blasts, 1) << c.name;
        EXPECT_EQ(count_type(events, Type::homing), static_cast<int>(c.daughters)) << c.name;
    }
}

// ---- Combo effects inside launches and hits -------------------------------------------

TEST(ProjectileCombo, EchoChargesStrengthenTheNextThreeShells) {
    auto b = quiet_battle();
    b->module_levels[WeaponCatalog::CANNON] = 1;
    b->module_levels[WeaponCatalog::SONIC] = 1;
    b->equip_module(WeaponCatalog::CANNON, 0);
    b->equip_module(WeaponCatalog::SONIC, 3);
    b->combos.push_back("echo_cannon");
    Weapons::fire(*b, WeaponCatalog::SONIC);  // sets three charges
    launch(*b, Kind::cannon, 0, CORE, {430, 0}, 10.0, 1);
    Weapons::launch(*b, Kind::cannon, 0, CORE, {430, 0}, -1, 10.0, 1, true);  // a shard
    for (int k = 0; k < 3; ++k) launch(*b, Kind::cannon, 0, CORE, {430, 0}, 10.0, 1);
    // The first shell uses one charge. The shard, launched as secondary, gains nothing and uses
    // none, so the two remaining charges go to the next two shells and the last is plain again. A
    // charge adds a quarter to the damage and one pierce.
    const double damage[5] = {12.5, 10.0, 12.5, 12.5, 10.0};
    const int64_t pierces[5] = {2, 1, 2, 2, 1};
    ASSERT_EQ(b->projectiles.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(b->projectiles[k].damage, damage[k]) << "shell " << k;
        EXPECT_EQ(b->projectiles[k].pierces, pierces[k]) << "shell " << k;
    }
    // The launch events still carry the damage handed in.
    for (const BattleEvent& e : b->drain_events()) {
        if (e.type == Type::shot) {
            EXPECT_DOUBLE_EQ(e.value, 10.0);
        }
    }
}

TEST(ProjectileCombo, MarkedEnemiesTakeMoreFromRocketsButNotFromTheirBlast) {
    for (bool marked : {false, true}) {
        auto b = quiet_battle();
        b->module_levels[WeaponCatalog::LASER] = 1;
        b->module_levels[WeaponCatalog::HOMING] = 1;
        b->equip_module(WeaponCatalog::LASER, 0);
        b->equip_module(WeaponCatalog::HOMING, 1);
        b->combos.push_back("guided_prism");
        const Vec2 v = {CORE.x + 100, CORE.y};
        const int victim = enemy_at(*b, v);
        // The laser shot is what marks the victim. Both modules and the combo are present in
        // either run, so the mark is the one difference.
        if (marked) Weapons::fire(*b, WeaponCatalog::LASER);
        b->drain_events();
        launch(*b, Kind::homing, 7, {v.x - 20, v.y}, {235, 0}, 20.0, 2, id_of(*b, victim));
        Weapons::update_projectiles(*b, 0.1);
        double rocket_hit = 0.0;
        double blast = 0.0;
        for (const BattleEvent& e : b->drain_events()) {
            // Keeps the first hit, which is the rocket's own contact; hits reported later in the
            // update must not replace it.
            if (e.type == Type::hit && rocket_hit == 0.0) rocket_hit = e.value;
            if (e.type == Type::explosion) blast = e.damage;
        }
        // Marked this is 20 x 1.3 x 0.9 = 23.4, unmarked 18.
        EXPECT_NEAR(rocket_hit, 20.0 * (marked ? 1.3 : 1.0) * 0.9, 1e-9) << "marked " << marked;
        // A blast worked out from the raised damage would be 9.1 instead of 7.
        EXPECT_DOUBLE_EQ(blast, 7.0) << "marked " << marked;
    }
}

// ---- Mines ---------------------------------------------------------------------------

Projectile& lay_mine(BattleSimulation& b, Vec2 at, bool armed) {
    // A new mine carries an arming time of 0.45 s. Setting the timer to zero lets it burst in the
    // very next update.
    Projectile& m = launch(b, Kind::mine, 11, at, {}, 40.0, 1);
    if (armed) m.timer = 0.0;
    return m;
}

TEST(ProjectileMine, NoMoreThanEightBurstsInOneUpdate) {
    auto b = quiet_battle();
    for (int k = 0; k < 9; ++k) {
        // Neighbouring mines are about 78 px apart, and each has its own enemy 10 px away. All
        // nine are therefore ready together, and what holds one back is the limit on bursts.
        const Vec2 at = {60.0 + 50.0 * k, 200.0 + 60.0 * (k % 2)};
        lay_mine(*b, at, true);
        enemy_at(*b, {at.x + 10, at.y});
    }
    const int64_t first = b->projectiles[0].id;
    Weapons::update_projectiles(*b, 0.01);
    ASSERT_EQ(b->projectiles.size(), 1u);
    EXPECT_EQ(b->projectiles[0].id, first) << "visited last";
    EXPECT_EQ(count_type(b->drain_events(), Type::explosion), 8);
    // The ninth mine was put off and not lost: it bursts as soon as a new update brings a new
    // allowance.
    Weapons::update_projectiles(*b, 0.01);
    EXPECT_TRUE(b->projectiles.empty());
}

TEST(ProjectileMine, WaitsWhileArmingOrWithNobodyClose) {
    struct Case {
        const char* name;
        double timer;
        double enemy_distance;
        bool bursts;
    };
    const Case cases[] = {
        {"armed, enemy at 24 px", -0.01, 24.0, true},
        {"armed, enemy at 25 px", -0.01, 25.0, false},
        {"still arming", 0.3, 5.0, false},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        Projectile& m = lay_mine(*b, CORE, false);
        // Adding the length of the update makes the timer equal the table's value at the moment
        // the mine is checked.
        m.timer = c.timer + 0.01;  // one update of 0.01 s follows
        enemy_at(*b, {CORE.x + c.enemy_distance, CORE.y});
        Weapons::update_projectiles(*b, 0.01);
        EXPECT_EQ(b->projectiles.empty(), c.bursts) << c.name;
    }
}

TEST(ProjectileMine, ABurstTriggersItsNeighboursInListOrder) {
    // Chain card 1: up to two neighbours within (40 + 10) x 1.1 = 55 px.
    struct Case {
        const char* name;
        bool burster_first;  // the armed mine comes first in the list
        size_t left_after_first;
        size_t left_after_second;
    };
    // Of five mines, the two beyond the chain's reach or its count always stay.
    const Case cases[] = {
        {"neighbours not yet visited burst in the same update, arming or not", false, 2, 2},
        {"neighbours already visited burst in the next update", true, 4, 2},
    };
    for (const Case& c : cases) {
        auto b = quiet_battle();
        set_card(*b, "mines:chain", 1);
        const Vec2 at = CORE;
        const Vec2 near1 = {at.x - 50, at.y};
        const Vec2 near2 = {at.x, at.y - 54};
        const Vec2 third = {at.x + 40, at.y + 30};  // in range, but the card takes two
        const Vec2 far = {at.x + 60, at.y};
        // The burster's place decides when its neighbours react. Laid last, it is visited first
        // and the marked mines burst later in the same pass, leaving 5 - 3 = 2. Laid first, it is
        // visited last, so four remain and the two marked ones wait for the next update.
        if (c.burster_first) lay_mine(*b, at, true);
        lay_mine(*b, near1, false);
        lay_mine(*b, near2, false);
        // At (40, 30) this mine is 50 px away, nearer than near2 at 54. It is still left out, so
        // the chain's places are filled in list order and not by distance.
        lay_mine(*b, third, false);
        lay_mine(*b, far, false);
        if (!c.burster_first) lay_mine(*b, at, true);
        enemy_at(*b, {at.x, at.y + 20});
        Weapons::update_projectiles(*b, 0.01);
        EXPECT_EQ(b->projectiles.size(), c.left_after_first) << c.name;
        for (const Projectile& m : b->projectiles) {
            const bool chained = m.position == near1 || m.position == near2;
            // When the neighbours burst in the same update this loop sees unmarked mines alone.
            // When they wait, it shows that exactly near1 and near2 carry the mark.
            EXPECT_EQ(m.chain_triggered, chained) << c.name;
        }
        Weapons::update_projectiles(*b, 0.01);
        EXPECT_EQ(b->projectiles.size(), c.left_after_second) << c.name;
    }
}

TEST(ProjectileMine, MinesGoneInThisUpdateTakeNoPlaceInAChain) {
    // A sits between P and Q, which burst on their own; the chain of A (two
    // mines at card 1) must still reach N.
    auto b = quiet_battle();
    set_card(*b, "mines:chain", 1);
    const Vec2 a = CORE;
    const Vec2 n = {a.x, a.y + 50};
    // Laid before P and Q, A is visited after them. It is still arming and has no enemy close, so
    // it bursts because their chains marked it.
    lay_mine(*b, a, false);
    lay_mine(*b, {a.x - 50, a.y}, true);
    lay_mine(*b, {a.x + 50, a.y}, true);
    lay_mine(*b, n, false);
    // Each enemy is 20 px from its own mine but about 54 px from A, too far to set A off directly.
    enemy_at(*b, {a.x - 50, a.y - 20});
    enemy_at(*b, {a.x + 50, a.y - 20});
    Weapons::update_projectiles(*b, 0.01);
    ASSERT_EQ(b->projectiles.size(), 1u);
    EXPECT_EQ(b->projectiles[0].position, n);
    // P and Q come before N in the list and also lie 50 px from A. Had they been counted, they
    // would have taken both places. N was visited before A burst, so it stays with its mark.
    EXPECT_TRUE(b->projectiles[0].chain_triggered);
}

TEST(ProjectileMine, AChainAfterASplitIntoTheFullListFindsItsMine) {
    // A split while the list is full (of live and spent bodies) in the middle
    // of the update; a later burst must still find its mine in the list.
    auto b = quiet_battle();
    set_card(*b, "mines:chain", 1);
    set_card(*b, "ricochet:split", 2);
    // Leaves five places, filled below in a deliberate order: late mine, ball, early mine, shell,
    // neighbour. Going from last to first, the early burst comes before the split and the late
    // burst after it.
    while (b->projectiles.size() < BattleSimulation::MAX_PROJECTILES - 5) {
        launch(*b, Kind::cannon, 0, {100, 200}, {});
    }
    const Vec2 late = {150, 300};  // bursts last, its chain reaching 55 px
    lay_mine(*b, late, true);
    enemy_at(*b, {late.x, late.y + 20});
    launch(*b, Kind::ricochet, 4, {500, CORE.y}, {300, 0}, 20.0, 3);  // splits at the wall
    const Vec2 early = {400, 650};  // bursts first, far from the others
    lay_mine(*b, early, true);
    enemy_at(*b, {early.x, early.y + 20});
    launch(*b, Kind::cannon, 0, {100, 700}, {});
    // Laid last, so it is visited before the late mine marks it and is still in the list at the
    // end. The halves of the ball must not change which body the chain finds.
    const int64_t neighbour = lay_mine(*b, {late.x + 50, late.y}, false).id;
    ASSERT_TRUE(b->projectiles.full());

    Weapons::update_projectiles(*b, 0.05);
    // Both armed mines gone, one split ball added (the list had room for one).
    EXPECT_EQ(b->projectiles.size(), BattleSimulation::MAX_PROJECTILES - 1);
    const Projectile* n = find(*b, neighbour);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->chain_triggered);
}

}  // namespace
}  // namespace zivolo
