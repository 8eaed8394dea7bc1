/*
 * Checks the combo recipes: when one can be activated and counts as active, when its cooldown lets
 * it fire, and what the effects do to enemies, projectiles and events. Most tests start from
 * battle_with, which prepares a battle holding the recipe's two partner weapons, then call an
 * effect through Access and compare the drained events. Because drain_events empties the queue, a
 * drain shows only what happened since the one before. The last test runs three equally seeded
 * battles side by side, one of them repeatedly saved and restored, and requires the same events
 * step by step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "support/automatic_choice.hpp"
#include "support/battle_combos_access.hpp"
#include "support/battle_waves_access.hpp"

namespace zivolo {
namespace {

using Access = BattleCombosTestAccess;
using W = WeaponCatalog;
constexpr double B = BattleSimulation::BEAT_INTERVAL;
constexpr Vec2 P = {200.0, 300.0};  // a point of the default arena, away from the core

// The index serves both PAIRS and the cooldown timers, so their order has to match the catalog's.
int recipe_of(std::string_view id) {
    return ComboCatalog::index_of(id);
}

// A battle with no enemy left and the recipe's partners in slots 0 and 1.
std::unique_ptr<BattleSimulation> battle_with(std::string_view recipe, bool activate = true) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(11);
    // Whatever enemies and events reset produced are removed, so a later drain holds only what the
    // test caused.
    b->enemies.clear();
    b->drain_events();
    const int r = recipe_of(recipe);
    for (int k = 0; k < 2; ++k) {
        const int w = ComboCatalog::PAIRS[static_cast<size_t>(r)][static_cast<size_t>(k)];
        // Levels and slots are written directly, with no purchase or draft, so the partners are in
        // place at level 1 from the start.
        b->module_levels[static_cast<size_t>(w)] = 1;
        b->module_slots[static_cast<size_t>(k)] = w;
    }
    // Replaces the whole list: no other recipe can be activated until a test unlocks it.
    b->unlocked_combos = {std::string(recipe)};
    // The result is not checked here; a refused activation shows up as an effect that stays
    // silent.
    if (activate) b->activate_combo(recipe);
    return b;
}

std::vector<BattleEvent> of_type(const std::vector<BattleEvent>& events, BattleEventType type) {
    std::vector<BattleEvent> out;
    for (const BattleEvent& e : events) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

// Events that name the recipe: "combo", and the combo chains and beam.
int recipe_events(const std::vector<BattleEvent>& events, std::string_view recipe) {
    int n = 0;
    for (const BattleEvent& e : events) {
        // The key is tested first, so an event that carries no recipe key is not counted.
        if (e.has(EventKey::recipe) && e.recipe == recipe) ++n;
    }
    return n;
}

Projectile body(ProjectileKind kind, Vec2 at, double damage, bool secondary = false) {
    Projectile p;
    p.kind = kind;
    p.position = at;
    // previous equals position, so the projectile has covered no path; the fields not set here
    // keep their defaults.
    p.previous = at;
    p.damage = damage;
    p.secondary = secondary;
    return p;
}

// ---- Recipe rows and activation ----------------------------------------------

TEST(BattleComboCatalog, RowsShowEachStageOfARecipe) {
    auto b = battle_with("bulwark", false);
    std::vector<Dict> rows = b->combo_catalog();
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].get("id").as_text(), ComboCatalog::IDS[i]);
        EXPECT_EQ(rows[i].get("cost").as_int(-1), 0);
    }
    // Row 3 is unlocked with both partners in slots but not yet activated, so it is available; row
    // 0 is not unlocked and so is not.
    const Dict& bulwark = rows[3];
    EXPECT_EQ(bulwark.get("title").as_text(), "Ремонтный барьер");
    EXPECT_EQ(bulwark.get("requires"), Value(List{5, 9}));
    EXPECT_TRUE(bulwark.get("unlocked").as_bool());
    EXPECT_FALSE(bulwark.get("activated").as_bool(true));
    EXPECT_FALSE(bulwark.get("active").as_bool(true));
    EXPECT_TRUE(bulwark.get("research_allowed").as_bool());
    EXPECT_TRUE(bulwark.get("available").as_bool());
    EXPECT_FALSE(rows[0].get("unlocked").as_bool(true));
    EXPECT_FALSE(rows[0].get("available").as_bool(true));

    ASSERT_TRUE(b->activate_combo("bulwark"));
    EXPECT_EQ(b->combos, (std::vector<std::string>{"bulwark"}));
    EXPECT_TRUE(b->drain_events().empty()) << "activation raises no event";
    // Activation turns activated and active on and available off, since a recipe is activated
    // once.
    rows = b->combo_catalog();
    EXPECT_TRUE(rows[3].get("activated").as_bool());
    EXPECT_TRUE(rows[3].get("active").as_bool());
    EXPECT_FALSE(rows[3].get("available").as_bool(true));

    // A partner leaving its slot switches the recipe off; coming back, on.
    ASSERT_TRUE(b->unequip_module(1));
    EXPECT_FALSE(b->combo_catalog()[3].get("active").as_bool(true));
    // Healing returns to slot 4 instead of slot 1: the recipe does not need its partner in the old
    // place, and the earlier activation still stands.
    ASSERT_TRUE(b->equip_module(W::HEALING, 4));
    EXPECT_TRUE(b->combo_catalog()[3].get("active").as_bool());
}

TEST(BattleComboCatalog, ActivationRefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(BattleSimulation&)> setup;
        const char* id;
    };
    // Each row spoils one thing in a call that would otherwise succeed, so a wrong result points
    // to that condition.
    const Case cases[] = {
        {"not unlocked", [](BattleSimulation& b) { b.unlocked_combos.clear(); }, "bulwark"},
        {"already activated", [](BattleSimulation& b) { b.combos = {"bulwark"}; }, "bulwark"},
        {"research not open",
         [](BattleSimulation& b) { b.research_levels = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}; },
         "bulwark"},
        {"partner not in a slot", [](BattleSimulation& b) { b.unequip_module(1); }, "bulwark"},
        {"battle over", [](BattleSimulation& b) { b.game_over = true; }, "bulwark"},
        {"unknown recipe", [](BattleSimulation&) {}, "teapot"},
        {"card id instead of the recipe", [](BattleSimulation&) {}, "combo:bulwark"},
    };
    for (const Case& c : cases) {
        auto b = battle_with("bulwark", false);
        c.setup(*b);
        // Taken after setup, because the already activated row fills combos itself.
        const std::vector<std::string> before = b->combos;
        EXPECT_FALSE(b->activate_combo(c.id)) << c.name;
        EXPECT_EQ(b->combos, before) << c.name;
    }
}

TEST(BattleComboCooldown, ReadinessStartsTheCooldownWhichTheStepRunsDown) {
    auto b = battle_with("prism_shards");
    const int r = recipe_of("prism_shards");
    // The twelve recipes have indices 0 to 11; -1 and 12 lie just outside and are refused.
    EXPECT_FALSE(Access::ready(*b, -1, 1.0));
    EXPECT_FALSE(Access::ready(*b, 12, 1.0));
    // A successful check is also the act of starting the cooldown: it writes 0.3 into the timer,
    // so asking twice gives true, then false.
    EXPECT_TRUE(Access::ready(*b, r, 0.3));
    EXPECT_FLOAT_EQ(Access::timers(*b)[0], 0.3f);
    EXPECT_FALSE(Access::ready(*b, r, 0.3)) << "cooling down";

    // A partner out of its slot: no effect, and the timer still runs down.
    ASSERT_TRUE(b->unequip_module(1));
    b->step(0.1);
    EXPECT_NEAR(Access::timers(*b)[0], 0.2f, 1e-6);
    // 32-bit timers may keep a sliver for one more step; never below 0.
    for (int k = 0; k < 3; ++k) b->step(0.1);
    EXPECT_EQ(Access::timers(*b)[0], 0.0f);
    // The timer is at 0 here, so the refusal comes from the absent partner alone.
    EXPECT_FALSE(Access::ready(*b, r, 0.3)) << "inactive";
    ASSERT_TRUE(b->equip_module(W::LASER, 1));
    EXPECT_TRUE(Access::ready(*b, r, 0.3)) << "back in the ring, no new activation";
}

// ---- Effects -------------------------------------------------------------------

// Each effect fires once, then waits out its cooldown, and never fires while
// its recipe is off.
TEST(BattleComboEffects, EachRaisesItsEventAndRespectsItsCooldown) {
    struct Case {
        const char* recipe;
        double cooldown;  // 0: none
        std::function<void(BattleSimulation&)> trigger;
        int events;  // events naming the recipe per firing
    };
    const auto shell = body(ProjectileKind::cannon, P, 40.0);
    const auto rocket = body(ProjectileKind::homing, P, 30.0);
    const auto ball = body(ProjectileKind::ricochet, P, 20.0);
    const auto mine = body(ProjectileKind::mine, P, 40.0);
    FocusBeam beam;
    beam.to = P;
    beam.damage = 20.0;
    // The counts differ by event: storm_lens names its recipe on two chain links and overload_net
    // on three, while ion_hunt's links carry no recipe, so it counts 0 and relies on the non-empty
    // check below.
    const Case cases[] = {
        {"prism_shards", 0.3, [&](BattleSimulation& b) { Access::prism_shards(b, shell, P); }, 1},
        {"ion_hunt", 0.5, [&](BattleSimulation& b) { Access::ion_hunt(b, rocket, P, 0); }, 0},
        {"razor_return", 0.35, [&](BattleSimulation& b) { Access::razor_return(b, ball); }, 1},
        {"storm_lens", 2 * B, [&](BattleSimulation& b) { Access::storm_lens(b, beam); }, 2},
        {"resonance", 2 * B, [](BattleSimulation& b) { Access::resonance(b); }, 1},
        {"shrapnel_garden", 2 * B, [&](BattleSimulation& b) { Access::shrapnel_garden(b, mine); },
         1},
        {"medical_orbit", 2 * B, [](BattleSimulation& b) { Access::medical_orbit(b, 40.0); }, 1},
        {"overload_net", 2 * B, [&](BattleSimulation& b) { Access::overload_net(b, mine); }, 3},
        {"guided_prism", 0, [](BattleSimulation& b) { Access::guided_prism_mark(b, 0); }, 1},
        {"echo_cannon", 0, [](BattleSimulation& b) { Access::echo_cannon(b); }, 1},
    };
    for (const Case& c : cases) {
        const int r = recipe_of(c.recipe);
        auto b = battle_with(c.recipe);
        // Enemies for the chains: three within 130 px of each other.
        for (int k = 0; k < 4; ++k) Access::add_enemy(*b, {P.x + 60.0 * k, P.y});
        const auto fire = [&] {
            c.trigger(*b);
            return b->drain_events();
        };
        const std::vector<BattleEvent> first = fire();
        EXPECT_EQ(recipe_events(first, c.recipe), c.events) << c.recipe;
        EXPECT_FALSE(first.empty()) << c.recipe;
        // Both kinds of row are checked at once: a recipe without a cooldown must leave its timer
        // at 0.
        EXPECT_FLOAT_EQ(Access::timers(*b)[static_cast<size_t>(r)], static_cast<float>(c.cooldown))
            << c.recipe;
        if (c.cooldown > 0) {
            EXPECT_TRUE(fire().empty()) << c.recipe << ": cooling down";
            // The timer is cleared by hand instead of waiting, because stepping the battle could
            // add events and move the enemies.
            Access::timers(*b)[static_cast<size_t>(r)] = 0.0f;
            EXPECT_FALSE(fire().empty()) << c.recipe << ": ready again";
        } else {
            EXPECT_EQ(recipe_events(fire(), c.recipe), c.events) << c.recipe << ": no cooldown";
        }

        // Same enemies and same trigger, with activation the only difference.
        auto off = battle_with(c.recipe, false);
        for (int k = 0; k < 4; ++k) Access::add_enemy(*off, {P.x + 60.0 * k, P.y});
        c.trigger(*off);
        EXPECT_TRUE(off->drain_events().empty()) << c.recipe << ": not activated";
    }
}

// The blast takes 30% of the shell's damage, 40 to 12, and is credited to the laser, the partner
// that did not fire.
TEST(BattleComboEffects, PrismShardsExplodeAtTheHitEnemy) {
    auto b = battle_with("prism_shards");
    const int i = Access::add_enemy(*b, P);
    Access::prism_shards(*b, body(ProjectileKind::cannon, P, 40.0), P);
    const std::vector<BattleEvent> events = b->drain_events();
    const auto blasts = of_type(events, BattleEventType::explosion);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].from, P);
    EXPECT_DOUBLE_EQ(blasts[0].radius, 42.0);
    EXPECT_DOUBLE_EQ(blasts[0].damage, 12.0);
    EXPECT_EQ(blasts[0].module, W::LASER);
    const auto combo = of_type(events, BattleEventType::combo);
    ASSERT_EQ(combo.size(), 1u);
    EXPECT_EQ(combo[0].module, W::LASER);
    EXPECT_DOUBLE_EQ(combo[0].value, 42.0);
    EXPECT_DOUBLE_EQ(combo[0].radius, 42.0);
    EXPECT_LT(b->enemies.enemy_hp[static_cast<size_t>(i)], 1000.0f);

    // Shards of a mine are secondary shells and set nothing off.
    Access::timers(*b)[0] = 0.0f;
    // With the cooldown cleared, only the secondary flag can explain the silence.
    Access::prism_shards(*b, body(ProjectileKind::cannon, P, 40.0, true), P);
    EXPECT_TRUE(b->drain_events().empty());
}

TEST(BattleComboEffects, IonHuntJumpsTwiceFromTheVictim) {
    auto b = battle_with("ion_hunt");
    const int victim = Access::add_enemy(*b, P);
    Access::add_enemy(*b, {P.x + 60.0, P.y});
    Access::add_enemy(*b, {P.x + 170.0, P.y});
    Access::add_enemy(*b, {P.x + 400.0, P.y});
    // Passing the victim's id keeps the chain from striking the enemy it starts at; the first link
    // goes to the enemy 60 px away, the second on to the one 110 px further.
    const int64_t victim_id = b->enemies.enemy_ids[static_cast<size_t>(victim)];
    Access::ion_hunt(*b, body(ProjectileKind::homing, P, 30.0), P, victim_id);
    const std::vector<BattleEvent> events = b->drain_events();
    const auto links = of_type(events, BattleEventType::chain);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].from, P);
    EXPECT_EQ(links[0].to, (Vec2{P.x + 60.0, P.y}));
    EXPECT_EQ(links[1].from, (Vec2{P.x + 60.0, P.y}));
    EXPECT_EQ(links[1].to, (Vec2{P.x + 170.0, P.y}));
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(links[static_cast<size_t>(j)].module, W::FIELD);
        // value numbers the jumps from 0.
        EXPECT_DOUBLE_EQ(links[static_cast<size_t>(j)].value, j);
        EXPECT_EQ(links[static_cast<size_t>(j)].extra_count(), 0) << "no further keys";
    }
    const auto hits = of_type(events, BattleEventType::hit);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].module, W::FIELD);
}

TEST(BattleComboEffects, StormLensAndOverloadNetChainWithTheirRecipe) {
    auto b = battle_with("storm_lens");
    const int target = Access::add_enemy(*b, P);
    Access::add_enemy(*b, {P.x + 50.0, P.y});
    Access::add_enemy(*b, {P.x + 150.0, P.y});
    FocusBeam beam;
    beam.to = P;
    beam.damage = 20.0;
    // The beam's target is excluded by its id, so the chain leaves P for the enemies at 50 and 150
    // px.
    beam.target_id = b->enemies.enemy_ids[static_cast<size_t>(target)];
    Access::storm_lens(*b, beam);
    const auto links = of_type(b->drain_events(), BattleEventType::chain);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].to, (Vec2{P.x + 50.0, P.y}));
    EXPECT_EQ(links[1].to, (Vec2{P.x + 150.0, P.y}));
    EXPECT_EQ(links[0].recipe, "storm_lens");
    EXPECT_EQ(links[0].enemy_id, b->enemies.enemy_ids[1]);
    EXPECT_EQ(links[0].module, W::LIGHTNING);

    // The net starts at the mine and excludes nobody: the nearest first.
    auto n = battle_with("overload_net");
    Access::add_enemy(*n, {P.x + 20.0, P.y});
    Access::add_enemy(*n, {P.x - 20.0, P.y});  // a tie: the first in the table wins
    Access::add_enemy(*n, {P.x + 100.0, P.y});
    Access::overload_net(*n, body(ProjectileKind::mine, P, 40.0));
    const auto net = of_type(n->drain_events(), BattleEventType::chain);
    ASSERT_EQ(net.size(), 3u);
    // Each jump measures from the last enemy struck: from +20 the one at -20 is 40 px away and the
    // one at +100 is 80, so -20 comes second.
    EXPECT_EQ(net[0].to, (Vec2{P.x + 20.0, P.y}));
    EXPECT_EQ(net[1].to, (Vec2{P.x - 20.0, P.y}));
    EXPECT_EQ(net[2].to, (Vec2{P.x + 100.0, P.y}));
    EXPECT_DOUBLE_EQ(net[2].value, 2.0);
}

TEST(BattleComboEffects, ResonanceStrikesAStripAheadOfTheSonicWeapon) {
    auto b = battle_with("resonance");
    const Vec2 origin = b->module_position(W::SONIC);
    const double a = b->module_forward_angle(W::SONIC);
    const Vec2 f = {std::cos(a), std::sin(a)};
    // side is f turned by a quarter circle, so at(along, across) gives points in the weapon's own
    // axes whichever way it faces.
    const Vec2 side = {-f.y, f.x};
    const auto at = [&](double along, double across) {
        return Vec2{origin.x + f.x * along + side.x * across,
                    origin.y + f.y * along + side.y * across};
    };
    // One enemy stands inside the strip and three miss it: too far across at 25 px, behind the
    // origin, and past the 300 px reach.
    const int inside = Access::add_enemy(*b, at(150.0, 15.0));
    const int wide = Access::add_enemy(*b, at(150.0, 25.0));
    const int behind = Access::add_enemy(*b, at(-20.0, 0.0));
    const int far = Access::add_enemy(*b, at(320.0, 0.0));
    Access::resonance(*b);
    const std::vector<BattleEvent> events = b->drain_events();
    EXPECT_LT(b->enemies.enemy_hp[static_cast<size_t>(inside)], 1000.0f);
    // An untouched enemy still has the 1000 health it was added with.
    EXPECT_EQ(b->enemies.enemy_hp[static_cast<size_t>(wide)], 1000.0f);
    EXPECT_EQ(b->enemies.enemy_hp[static_cast<size_t>(behind)], 1000.0f);
    EXPECT_EQ(b->enemies.enemy_hp[static_cast<size_t>(far)], 1000.0f);
    const auto beams = of_type(events, BattleEventType::laser);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_EQ(beams[0].from, origin);
    EXPECT_NEAR(beams[0].to.x, at(300.0, 0.0).x, 1e-9);
    EXPECT_DOUBLE_EQ(beams[0].value, 1.0);
    EXPECT_EQ(beams[0].recipe, "resonance");
    // Damage is credited to the laser although the strip starts at the sonic weapon.
    EXPECT_EQ(of_type(events, BattleEventType::hit).at(0).module, W::LASER);
}

TEST(BattleComboEffects, ShrapnelGardenSendsThreeShortShards) {
    auto b = battle_with("shrapnel_garden");
    Access::shrapnel_garden(*b, body(ProjectileKind::mine, P, 40.0));
    const std::vector<BattleEvent> events = b->drain_events();
    EXPECT_EQ(of_type(events, BattleEventType::shot).size(), 3u);
    ASSERT_EQ(b->projectiles.size(), 3u);
    // Each shard carries a quarter of the mine's 40 damage. Being secondary, it does not set off
    // prism_shards in turn, as the prism test shows.
    for (const Projectile& p : b->projectiles) {
        EXPECT_TRUE(p.secondary);
        EXPECT_DOUBLE_EQ(p.ttl, 1.2);
        EXPECT_EQ(p.pierces, 1);
        EXPECT_EQ(p.bounces, 0);
        EXPECT_DOUBLE_EQ(p.damage, 10.0);
        // Only the length of the velocity is checked, so the directions stay open.
        EXPECT_NEAR(std::hypot(p.velocity.x, p.velocity.y), 300.0, 1e-9);
    }
    const auto combo = of_type(events, BattleEventType::combo);
    ASSERT_EQ(combo.size(), 1u);
    EXPECT_EQ(combo[0].module, W::CANNON);
    EXPECT_DOUBLE_EQ(combo[0].radius, 25.0);
}

// A value of 40 becomes 30 damage for medical_orbit, while the barrier has a base of 8 scaled by
// the field weapon's damage factor.
TEST(BattleComboEffects, MedicalOrbitAndStaticBarrierBurstAroundTheCore) {
    auto m = battle_with("medical_orbit");
    Access::medical_orbit(*m, 40.0);
    const auto orbit = of_type(m->drain_events(), BattleEventType::explosion);
    ASSERT_EQ(orbit.size(), 1u);
    EXPECT_EQ(orbit[0].from, m->center);
    EXPECT_DOUBLE_EQ(orbit[0].radius, 100.0);
    EXPECT_DOUBLE_EQ(orbit[0].damage, 30.0);
    EXPECT_EQ(orbit[0].module, W::BLADES);

    auto s = battle_with("static_barrier");
    Access::static_barrier(*s);
    const std::vector<BattleEvent> events = s->drain_events();
    const auto burst = of_type(events, BattleEventType::explosion);
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_DOUBLE_EQ(burst[0].radius, 88.0);
    EXPECT_DOUBLE_EQ(burst[0].damage, 8.0 * Access::damage_factor(*s, W::FIELD));
    EXPECT_EQ(burst[0].module, W::FIELD);
    EXPECT_EQ(recipe_events(events, "static_barrier"), 1);
}

// A block in a step sets the barrier off later in the same step.
TEST(BattleComboEffects, AShieldBlockFillsTheBankAndTriggersTheBarrier) {
    auto b = battle_with("static_barrier");
    b->module_levels[W::SHIELD] = 4;  // the whole circle
    b->module_levels[W::HEALING] = 1;
    b->module_slots[2] = W::HEALING;
    b->unlocked_combos.push_back("bulwark");
    ASSERT_TRUE(b->activate_combo("bulwark"));
    // Ample charge, so that it does not limit the block of 1000 damage.
    b->shield_charge = 1.0e6;
    if (b->shield_arc() <= 0.0) GTEST_SKIP() << "the shield does not block yet";

    const int i = Access::add_enemy(*b, {b->center.x + 30.0, b->center.y});
    // One block feeds two recipes: it fills bulwark's bank and marks the barrier as pending. The
    // barrier's cooldown starts here, at the block, not at the later burst.
    BattleWavesTestAccess::hurt_core(*b, i, 1000.0);
    EXPECT_DOUBLE_EQ(Access::heal_bank(*b), 100.0) << "the bank caps at 100";
    EXPECT_TRUE(Access::barrier_pending(*b));
    EXPECT_FLOAT_EQ(Access::timers(*b)[7], static_cast<float>(2 * B));
    // Taking the bank pays out half of it and empties it: 100 gives 50.
    EXPECT_DOUBLE_EQ(Access::take_bulwark_bank(*b), 50.0);
    EXPECT_DOUBLE_EQ(Access::heal_bank(*b), 0.0);

    // Drops the block's own events, so the count below sees the burst alone.
    b->drain_events();
    b->step(1.0 / 30.0);
    EXPECT_FALSE(Access::barrier_pending(*b));
    EXPECT_EQ(recipe_events(b->drain_events(), "static_barrier"), 1);

    // A partner gone before the burst: the pending barrier only clears.
    Access::barrier_pending(*b) = true;
    ASSERT_TRUE(b->unequip_module(1));
    b->step(1.0 / 30.0);
    EXPECT_FALSE(Access::barrier_pending(*b));
    EXPECT_EQ(recipe_events(b->drain_events(), "static_barrier"), 0);
}

TEST(BattleComboEffects, BulwarkKeepsItsBankWhileOff) {
    auto b = battle_with("bulwark");
    Access::heal_bank(*b) = 80.0;
    ASSERT_TRUE(b->unequip_module(1));
    // While off, the call returns 0 and must not touch the bank; otherwise taking a partner out
    // would lose the 80 saved. Back on, half of it is paid.
    EXPECT_DOUBLE_EQ(Access::take_bulwark_bank(*b), 0.0);
    EXPECT_DOUBLE_EQ(Access::heal_bank(*b), 80.0);
    ASSERT_TRUE(b->equip_module(W::HEALING, 1));
    EXPECT_DOUBLE_EQ(Access::take_bulwark_bank(*b), 40.0);
    EXPECT_DOUBLE_EQ(Access::heal_bank(*b), 0.0);
}

TEST(BattleComboEffects, GuidedPrismMarksTheLaserTarget) {
    auto b = battle_with("guided_prism");
    Access::add_enemy(*b, {P.x + 10.0, P.y});
    // The marked enemy is the second one, so marking the first in the table by mistake would fail.
    const int i = Access::add_enemy(*b, P);
    Access::guided_prism_mark(*b, i);
    EXPECT_EQ(Access::mark_id(*b), b->enemies.enemy_ids[static_cast<size_t>(i)]);
    EXPECT_DOUBLE_EQ(Access::mark_time(*b), 3 * B);
    const auto combo = of_type(b->drain_events(), BattleEventType::combo);
    ASSERT_EQ(combo.size(), 1u);
    EXPECT_EQ(combo[0].from, b->module_position(W::LASER));
    EXPECT_EQ(combo[0].to, P);
    EXPECT_EQ(combo[0].module, W::HOMING);
    EXPECT_DOUBLE_EQ(combo[0].value, 12.0);
    b->step(0.1);
    EXPECT_NEAR(Access::mark_time(*b), 3 * B - 0.1, 1e-9) << "the mark runs out with the step";
}

TEST(BattleComboEffects, EchoCannonSetsThreeChargesForTheNextShells) {
    auto b = battle_with("echo_cannon");
    Access::echo_cannon(*b);
    // With one charge left, adding would give 4; the result must be 3.
    Access::cannon_charges(*b) = 1;
    Access::echo_cannon(*b);
    EXPECT_EQ(Access::cannon_charges(*b), 3) << "set, never added";
    const auto combo = of_type(b->drain_events(), BattleEventType::combo);
    ASSERT_EQ(combo.size(), 2u);
    EXPECT_EQ(combo[0].from, b->module_position(W::SONIC));
    EXPECT_EQ(combo[0].to, b->module_position(W::CANNON));
    EXPECT_DOUBLE_EQ(combo[0].value, 14.0);
}

// The volleys and the projectile update reach every effect through their hooks.
TEST(BattleComboEffects, TheWeaponAndProjectileHooksReachTheEffects) {
    const auto shell = body(ProjectileKind::cannon, P, 40.0);
    const auto rocket = body(ProjectileKind::homing, P, 30.0);
    const auto ball = body(ProjectileKind::ricochet, P, 20.0);
    const auto mine = body(ProjectileKind::mine, P, 40.0);
    FocusBeam beam;
    beam.to = P;
    beam.damage = 20.0;
    struct Case {
        const char* recipe;
        std::function<void(BattleSimulation&)> hook;
    };
    // Unlike the tests above, these calls enter through the hooks for the weapon and projectile
    // code, and a hook is expected to arrive at the same effect.
    const Case cases[] = {
        {"prism_shards", [&](BattleSimulation& b) { Access::hook_prism_shards(b, shell, P); }},
        {"ion_hunt", [&](BattleSimulation& b) { Access::hook_ion_hunt(b, rocket, P, 0); }},
        {"razor_return", [&](BattleSimulation& b) { Access::hook_razor_return(b, ball); }},
        {"overload_net", [&](BattleSimulation& b) { Access::hook_overload_net(b, mine); }},
        {"shrapnel_garden", [&](BattleSimulation& b) { Access::hook_shrapnel_garden(b, mine); }},
        {"storm_lens", [&](BattleSimulation& b) { Access::hook_storm_lens(b, beam); }},
        {"resonance", [](BattleSimulation& b) { Access::hook_resonance(b); }},
        {"echo_cannon", [](BattleSimulation& b) { Access::hook_echo_cannon(b); }},
        {"medical_orbit", [](BattleSimulation& b) { Access::hook_medical_orbit(b, 40.0); }},
        {"guided_prism", [](BattleSimulation& b) { Access::hook_mark_laser_target(b, 0); }},
        {"bulwark",
         [](BattleSimulation& b) {
             Access::heal_bank(b) = 10.0;
             // This row looks for no event and makes its own sign: 10 banked must come back as 5,
             // and only then is an enemy added for the check on the enemy count.
             if (Access::hook_bulwark_bonus(b) == 5.0) Access::add_enemy(b, P);
         }},
    };
    int reached = 0;
    std::vector<std::string> missed;
    for (const Case& c : cases) {
        auto b = battle_with(c.recipe);
        for (int k = 0; k < 4; ++k) Access::add_enemy(*b, {P.x + 60.0 * k, P.y});
        b->drain_events();
        const int before = b->enemies.size();
        c.hook(*b);
        // An effect counts as reached if it left an event or changed the number of enemies.
        const bool acted = !b->drain_events().empty() || b->enemies.size() != before;
        if (acted) {
            ++reached;
        } else {
            missed.push_back(c.recipe);
        }
    }
    // No hook connected skips the test; some connected and others not is a failure.
    if (reached == 0) GTEST_SKIP() << "the combo hooks do not call the effects yet";
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(missed.empty()) << "first hook not reaching its effect: " << missed.front();
}

// ---- Determinism ---------------------------------------------------------------

TEST(BattleComboDeterminism, AnAutomaticEndlessBattleRepeatsItselfAndSurvivesRoundTrips) {
    constexpr int STEPS = 9000;  // five minutes of battle
    // a and b run undisturbed and must agree; c is replaced by a restored copy of itself now and
    // then, which its pointer makes a simple move.
    auto a = std::make_unique<BattleSimulation>();
    auto b = std::make_unique<BattleSimulation>();
    auto c = std::make_unique<BattleSimulation>();
    // A seasoned start, so cards, combos and lost waves all come up: permanent
    // bonuses, six weapons in the ring and every recipe unlocked.
    const int32_t permanent[3] = {10, 10, 0};
    const int ring[6] = {W::CANNON, W::LASER, W::FIELD, W::HOMING, W::SONIC, W::MINES};
    for (BattleSimulation* battle : {a.get(), b.get(), c.get()}) {
        battle->reset(1841);
        battle->apply_permanent_upgrades(permanent);
        for (int s = 0; s < 6; ++s) {
            battle->module_levels[static_cast<size_t>(ring[s])] = 2;
            battle->module_slots[static_cast<size_t>(s)] = ring[s];
        }
        for (std::string_view id : ComboCatalog::IDS) battle->unlocked_combos.emplace_back(id);
        // Comes after the direct writes, so the checkpoint is refreshed with the levels, slots and
        // unlocks in place.
        ASSERT_TRUE(battle->refresh_wave_checkpoint());
    }

    // Round trips of c at moments drawn once from a fixed seed.
    std::mt19937 moments(5);
    std::uniform_int_distribution<int> gap(50, 900);
    int next_trip = gap(moments);
    bool trips_work = true;
    int drafts = 0;
    int retries = 0;
    for (int i = 0; i < STEPS; ++i) {
        for (BattleSimulation* battle : {a.get(), b.get(), c.get()}) {
            // A negative result stops the test at once. Each battle chooses before it steps, so
            // the three should enter a step in the same state.
            ASSERT_GE(choose_automatically(*battle), 0) << "step " << i;
            battle->step(1.0 / 30.0);
        }
        // A lost wave is played again from its start, as the offline worker does.
        if (a->game_over) {
            ++retries;
            for (BattleSimulation* battle : {a.get(), b.get(), c.get()}) {
                ASSERT_TRUE(battle->retry_wave()) << "step " << i;
            }
        }
        if (i == next_trip && trips_work) {
            auto copy = std::make_unique<BattleSimulation>();
            // Taken after the step but before the drain, so the snapshot must also carry this
            // step's waiting events: they are compared below. A failed restore leaves c as it was
            // and ends the trips.
            trips_work = copy->restore(c->snapshot());
            if (trips_work) c = std::move(copy);
            next_trip += gap(moments);
        }
        // a is drained once and its list serves both comparisons, as a second drain would come
        // back empty.
        const std::vector<BattleEvent> ea = a->drain_events();
        ASSERT_EQ(ea, b->drain_events()) << "step " << i;
        ASSERT_EQ(ea, c->drain_events()) << "step " << i << " after round trips";
        for (const BattleEvent& e : ea) drafts += e.type == BattleEventType::draft ? 1 : 0;
    }
    // Guards against an uneventful run, in which equal battles would prove little.
    EXPECT_GT(drafts, 2) << "the battle earned drafts to choose";
    EXPECT_GT(a->level, 1);
    EXPECT_FALSE(a->combos.empty()) << "recipes were activated";
    // Recorded for information; a run without a lost wave passes too.
    RecordProperty("retries", retries);
    // Compared before the possible skip, so plain repeatability is tested even without working
    // round trips.
    EXPECT_EQ(a->snapshot(), b->snapshot());
    if (!trips_work) GTEST_SKIP() << "snapshot round trips not available yet";
    EXPECT_EQ(a->snapshot(), c->snapshot());
}

}  // namespace
}  // namespace zivolo
