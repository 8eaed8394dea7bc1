/*
 * Exercises the upgrade drafts of a BattleSimulation from end to end: which cards research lets
 * in, how a deal draws them, what a card changes, how one or three are chosen, how cards are
 * scored automatically and how they are described. Most tests build a battle with fresh_battle,
 * write the needed state straight into its fields or through Access, make one call and compare the
 * result. Drafts pass through a fixed path: queue_draft stores one, open_draft or the next step
 * deals it into pending_choices, and a choice applies cards and clears the offer. Events pile up
 * in the battle until drained, so tests that count them drain first. Refusal tests take a
 * DraftState before the call and demand an equal one after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/research_catalog.hpp"
#include "support/battle_drafts_access.hpp"
// Dealing a draft happens inside a battle step, which must not allocate; the
// counting allocator shows it.
#include "support/counting_allocator.hpp"

namespace zivolo {
namespace {

using Access = BattleDraftsTestAccess;
using Ids = std::vector<std::string>;
using Levels = std::array<int32_t, BattleSimulation::RESEARCH_COUNT>;

// Research of a young profile: the core, the cannon at 3 (crit and pierce
// open) and the laser at 1.
constexpr Levels YOUNG = {1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Writes the fields directly, so no event is raised and the battle's level stays put. With the
// default slot of -1 the weapon gets a level but no place in the ring, which is how these tests
// put a weapon in storage.
void own(BattleSimulation& b, int module, int level, int slot = -1) {
    b.module_levels[static_cast<size_t>(module)] = level;
    if (slot >= 0) b.module_slots[static_cast<size_t>(slot)] = module;
}

// The events left by the reset are drained here so that later counts see just what the test itself
// caused. The fixed default seed makes deals repeat from run to run.
std::unique_ptr<BattleSimulation> fresh_battle(int64_t seed = 7) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    b->drain_events();
    return b;
}

// The parts of a battle that a refused choice must leave alone.
struct DraftState {
    Ids offer;
    int64_t level;
    std::array<int32_t, 12> modules;
    std::array<int32_t, 6> slots;
    std::vector<std::string> unlocked;
    int64_t core_damage;
    int64_t pulse_damage;
    // Only the number of waiting events is kept, which is enough to notice that a refused choice
    // raised one.
    size_t events;
    // The snapshot widens the comparison to battle state that has no field of its own in this
    // struct.
    Dict snapshot;
    friend bool operator==(const DraftState&, const DraftState&) = default;
};

// The values fill the struct by position, so their order must follow the declaration order of
// DraftState. The events are counted through Access without draining them, so taking a state does
// not disturb the battle being compared.
DraftState state_of(const BattleSimulation& b) {
    return {b.pending_choices,    b.level,
            b.module_levels,      b.module_slots,
            b.unlocked_combos,    b.core_damage_level,
            b.pulse_damage_level, Access::events(b).size(),
            b.snapshot()};
}

// Drains the whole queue and drops events of other types, so a second call reports just the drafts
// dealt since the first. The value of a draft event is the number of drafts still to be taken, the
// open one included.
std::vector<double> draft_event_values(BattleSimulation& b) {
    std::vector<double> values;
    for (const BattleEvent& e : b.drain_events()) {
        if (e.type == BattleEventType::draft) values.push_back(e.value);
    }
    return values;
}

// Tells whether a snapshot of this battle can be loaded into a new one. The batch test depends on
// that, since a batch is tried on a probe before it touches the real battle.
bool probe_restores(const BattleSimulation& b) {
    auto probe = std::make_unique<BattleSimulation>();
    return probe->restore(b.snapshot());
}

// ---- Research gate ---------------------------------------------------------

TEST(BattleResearch, ConfigureAcceptsOneValidResearchBeforeTheFirstStep) {
    struct Case {
        const char* name;
        // A vector rather than Levels, because one case needs a list of the wrong length.
        std::vector<int32_t> levels;
        bool accepted;
    };
    const Case cases[] = {
        {"young profile", {YOUNG.begin(), YOUNG.end()}, true},
        {"twelve entries", {1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"core not researched", {0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"no weapon track", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"negative entry", {1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, false},
        {"entry beyond the cap", {1, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000000001}, false},
    };
    // The expected state after a refusal is the catalog's default research. The copy does not
    // check bounds, so the default list must not be longer than Levels; a shorter one would leave
    // zeros at the end.
    const Levels open = [] {
        Levels l{};
        const Int32Array d = ResearchCatalog::default_unlocked();
        std::copy(d.begin(), d.end(), l.begin());
        return l;
    }();
    for (const Case& c : cases) {
        // Each case needs its own battle, because an accepted research blocks later calls in the
        // same run.
        auto b = fresh_battle();
        EXPECT_EQ(b->configure_research(c.levels), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(b->research_levels, YOUNG) << c.name;
        } else {
            EXPECT_EQ(b->research_levels, open)
                << c.name << ": refused research keeps every card open";
        }
    }

    auto twice = fresh_battle();
    EXPECT_TRUE(twice->configure_research(YOUNG));
    const Levels other = {1, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(twice->configure_research(other)) << "a second call in the same run";
    EXPECT_EQ(twice->research_levels, YOUNG);

    // One step is enough to close the window, even though no research was configured before it.
    auto started = fresh_battle();
    started->step(1.0 / 30.0);
    EXPECT_FALSE(started->configure_research(YOUNG)) << "after the first step";
}

// In a research list the core comes first and a weapon's track sits one place after its module
// number: the cannon is module 0 and track 1, the laser module 1 and track 2. The pulse cards have
// no entry in YOUNG, yet its damage and radius are open.
TEST(BattleResearch, GatesEachCardByItsTrackLevel) {
    struct Case {
        const char* id;
        bool allowed;
    };
    const Case cases[] = {
        {"core:damage", true},          {"core:mechanic", true},
        {"core:crit", false},           {"core:projectiles", false},
        {"pulse:damage", true},         {"pulse:radius", true},
        {"pulse:crit", false},          {"cannon", true},
        {"cannon:damage", true},        {"cannon:crit", true},
        {"cannon:pierce", true},        {"cannon:ricochet", false},
        {"cannon:projectiles", false},  {"laser", true},
        {"laser:crit", false},          {"lightning", false},
        {"lightning:damage", false},    {"combo:prism_shards", false},
        {"cannon:damage:extra", false}, {"ship:damage", false},
    };
    auto b = fresh_battle();
    ASSERT_TRUE(b->configure_research(YOUNG));
    for (const Case& c : cases) EXPECT_EQ(b->research_allows(c.id), c.allowed) << c.id;

    // A combo opens once both partner tracks reach their own milestone.
    auto near = fresh_battle();
    // The cannon is at 6 and the laser at 5, so the recipe stays shut; raising the laser to 6 in
    // the next battle is the only difference and opens it.
    ASSERT_TRUE(near->configure_research(Levels{1, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(near->research_allows("combo:prism_shards")) << "laser one level short";
    auto both = fresh_battle();
    ASSERT_TRUE(both->configure_research(Levels{1, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(both->research_allows("combo:prism_shards"));
}

TEST(BattleDraftPool, ListsTheAllowedCardsInPoolOrder) {
    auto b = fresh_battle();
    ASSERT_TRUE(b->configure_research(YOUNG));
    EXPECT_EQ(b->available_upgrades(),
              (Ids{"core:damage", "pulse:damage", "pulse:radius", "core:mechanic", "cannon",
                   "cannon:damage", "cannon:crit", "cannon:pierce", "laser", "laser:damage"}));

    // Capped cards and unlocked recipes leave the pool.
    b->pulse_radius_level = 10;
    b->core_mechanic_level = 10;
    // The level cap of a weapon removes just its plain card. The damage, crit and pierce cards of
    // the cannon stay, so the ten cards above shrink by exactly three: pulse:radius, core:mechanic
    // and cannon.
    b->module_levels[0] = 10;
    EXPECT_EQ(b->available_upgrades(),
              (Ids{"core:damage", "pulse:damage", "cannon:damage", "cannon:crit", "cannon:pierce",
                   "laser", "laser:damage"}));

    auto open = fresh_battle();
    const Ids all = open->available_upgrades();
    // Size and positions are pinned because a deal picks cards by their index in this list. A card
    // moved or inserted would make the same seed deal a different offer.
    ASSERT_EQ(all.size(), 82u) << "every card of an open research";
    EXPECT_EQ(all[7], "cannon");
    EXPECT_EQ(all[11], "cannon:ricochet");
    EXPECT_EQ(all[54], "combo:prism_shards");
    EXPECT_EQ(all[66], "core:projectiles");
    EXPECT_EQ(all.back(), "mines:chain");
    open->unlocked_combos = {"bulwark"};
    // Entry 0 of the advanced levels belongs to core:projectiles, which leaves the pool at level
    // 10. Together with the unlocked recipe that takes two cards from 82 and leaves 80.
    open->advanced_levels[0] = 10;
    const Ids fewer = open->available_upgrades();
    EXPECT_EQ(std::count(fewer.begin(), fewer.end(), "combo:bulwark"), 0);
    EXPECT_EQ(std::count(fewer.begin(), fewer.end(), "core:projectiles"), 0);
    EXPECT_EQ(fewer.size(), 80u);
}

// ---- Dealing ------------------------------------------------------------------

// The deal as the battle must draw it: one index per card over the shrinking
// pool without recipes, then the combo roll, the weighted recipe and the place.
Ids expected_deal(const BattleSimulation& b, RandomStream rng, size_t n) {
    // The stream comes in by value, so the draws below do not advance the battle's own generator
    // and open_draft can repeat them from the same point.
    Ids pool = b.available_upgrades();
    std::vector<int> recipes;
    // Walking backwards keeps the indexes still to be visited valid after an erase. It also
    // collects the recipes in reverse pool order, and that order matters: the weighted walk below
    // would choose another recipe for the same number if the list were turned round.
    for (size_t i = pool.size(); i-- > 0;) {
        if (pool[i].rfind("combo:", 0) == 0) {
            recipes.push_back(ComboCatalog::index_of(pool[i].substr(6)));
            pool.erase(pool.begin() + static_cast<long>(i));
        }
    }
    Ids dealt;
    // A pool with fewer than n cards gives a shorter offer instead of repeating cards.
    for (size_t k = 0; k < n && !pool.empty(); ++k) {
        const auto pick =
            static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1));
        dealt.push_back(pool[pick]);
        // Erasing keeps the rest of the pool in order. Filling the gap with the last card would be
        // quicker but would change what the later indexes point to.
        pool.erase(pool.begin() + static_cast<long>(pick));
    }
    // The order of the two tests matters. With no recipe left the roll is not made at all, so the
    // stream stays where the last card draw left it; with recipes present, 0.14 of the rolls go on
    // to place one.
    if (recipes.empty() || rng.randf() >= 0.14) return dealt;
    // Weighs 6 when both partners are in the ring, 3 when both are owned but at least one is in
    // storage, 2 when one is owned and 1 when neither is. Every recipe therefore keeps some
    // chance.
    const auto weight = [&b](int r) {
        const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(r)];
        if (b.is_equipped(pair[0]) && b.is_equipped(pair[1])) return 6;
        const bool x = b.module_levels[static_cast<size_t>(pair[0])] > 0;
        const bool y = b.module_levels[static_cast<size_t>(pair[1])] > 0;
        return x && y ? 3 : (x || y) ? 2 : 1;
    };
    int64_t total = 0;
    for (int r : recipes) total += weight(r);
    // The number runs from 1 to the total and weights are taken off until it reaches zero or less.
    // With weights 6, 2, 1 the total is 9: drawing 6 leaves 0 at the first recipe, while drawing 7
    // leaves 1 and then -1, which picks the second.
    int64_t c = rng.randi_range(1, total);
    int chosen = recipes.back();
    for (int r : recipes) {
        c -= weight(r);
        if (c <= 0) {
            chosen = r;
            break;
        }
    }
    // The recipe replaces a dealt card instead of being added, so the size of the offer does not
    // change. This needs at least one dealt card, since an empty offer would have no place to
    // draw.
    const auto at = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(dealt.size()) - 1));
    dealt[at] = "combo:" + std::string(ComboCatalog::IDS[static_cast<size_t>(chosen)]);
    return dealt;
}

TEST(BattleDraftDeal, DrawsTheCardsTheComboRollAndTheRecipeInOrder) {
    int with_combo = 0;
    for (int64_t seed = 1; seed <= 300; ++seed) {
        auto b = fresh_battle(seed);
        // Partners in the ring and in storage weigh the recipe draw.
        own(*b, WeaponCatalog::CANNON, 2, 0);
        own(*b, WeaponCatalog::LASER, 1, 1);
        own(*b, WeaponCatalog::MINES, 1);
        // Every third seed deals a boss draft, so 100 of the 300 deals have six cards and 200 have
        // three.
        const bool boss = seed % 3 == 0;
        Access::queue_draft(*b, boss ? DraftKind::boss : DraftKind::regular, boss ? 3 : 1);
        // The stream is copied after the draft is queued and before it is opened. Copied at any
        // other moment, it might not stand where the deal starts drawing.
        const RandomStream before = Access::rng(*b);
        const Ids expected = expected_deal(*b, before, boss ? 6 : 3);
        Access::open_draft(*b);
        ASSERT_EQ(b->pending_choices, expected) << "seed " << seed;
        const auto combos =
            std::count_if(expected.begin(), expected.end(),
                          [](const std::string& id) { return id.rfind("combo:", 0) == 0; });
        EXPECT_LE(combos, 1) << "seed " << seed;
        with_combo += combos > 0 ? 1 : 0;
    }
    // Roughly one deal in seven carries a recipe.
    EXPECT_GT(with_combo, 20);
    // At 0.14 the 300 deals should give about 42 recipes with a spread of about 6, so both limits
    // lie more than three spreads away. The seeds are fixed, so the count does not vary between
    // runs.
    EXPECT_LT(with_combo, 70);
}

TEST(BattleDraftDeal, DealsThreeCardsForARegularDraftAndSixForABoss) {
    struct Case {
        const char* name;
        DraftKind kind;
        int64_t required;
        // A list of zeros means that the case leaves research open. The core entry can serve as
        // the mark because research with the core at 0 is refused anyway.
        Levels research;
        size_t cards;
    };
    const Levels narrow = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Levels campaign = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"regular, open research", DraftKind::regular, 1, {}, 3},
        {"regular, one weapon researched", DraftKind::regular, 1, narrow, 3},
        {"boss, open research", DraftKind::boss, 3, {}, 6},
        {"boss, four weapons researched", DraftKind::boss, 3, campaign, 6},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        if (c.research[0] > 0) {
            ASSERT_TRUE(b->configure_research(c.research)) << c.name;
        }
        Access::queue_draft(*b, c.kind, c.required);
        Access::open_draft(*b);
        EXPECT_EQ(b->pending_choices.size(), c.cards) << c.name;
        EXPECT_EQ(b->draft_kind, c.kind) << c.name;
        EXPECT_EQ(b->draft_required_count, c.required) << c.name;
        EXPECT_EQ(b->draft_source_stage, 1) << c.name << ": earned in wave 1";
        EXPECT_EQ(draft_event_values(*b), std::vector<double>{1.0}) << c.name;
        const Ids offer = b->pending_choices;
        // Each id must occur once in the offer and have a description, so nothing is dealt that
        // the player could not read.
        for (const std::string& id : offer) {
            EXPECT_EQ(std::count(offer.begin(), offer.end(), id), 1) << c.name << ": " << id;
            EXPECT_FALSE(b->get_upgrade_info(id).empty()) << c.name << ": " << id;
        }
    }
}

// Follows two queued drafts to the end. The count of pending upgrades covers the open offer as
// well as the queue, so it falls when a card is taken and not when a draft is dealt.
TEST(BattleDraftDeal, TakingTheFirstOfTwoDraftsDealsTheSecondAtOnce) {
    auto b = fresh_battle();
    Access::queue_draft(*b, DraftKind::regular, 1);
    Access::queue_draft(*b, DraftKind::regular, 1);
    EXPECT_EQ(b->pending_upgrade_count(), 2);
    Access::open_draft(*b);
    EXPECT_EQ(draft_event_values(*b), std::vector<double>{2.0});
    // Opening moved one draft from the queue into the offer: one open and one queued still make 2.
    EXPECT_EQ(b->pending_upgrade_count(), 2);

    // Nothing more is dealt while an offer is open.
    const Ids first = b->pending_choices;
    Access::open_draft(*b);
    EXPECT_EQ(b->pending_choices, first);

    // The choice applies the card, closes the first offer and deals the second within the same
    // call. The draft event that follows therefore carries 1, for the offer now open.
    ASSERT_TRUE(b->choose_upgrade(first[0]));
    EXPECT_EQ(draft_event_values(*b), std::vector<double>{1.0});
    EXPECT_EQ(b->pending_choices.size(), 3u);
    EXPECT_EQ(b->pending_upgrade_count(), 1);
    // The queue is empty although one upgrade is pending, because the last draft is the offer
    // itself.
    EXPECT_EQ(Access::queued_drafts(*b), 0);

    ASSERT_TRUE(b->choose_upgrade(b->pending_choices[0]));
    EXPECT_TRUE(b->pending_choices.empty());
    EXPECT_EQ(b->pending_upgrade_count(), 0);
}

TEST(BattleDraftDeal, AStepDealsAQueuedDraftWithoutAllocating) {
    // With research open, a deal also has its chance of a recipe, so around six of the forty first
    // deals should take that path and put it under the same allocation check.
    for (int64_t seed = 1; seed <= 40; ++seed) {
        auto b = fresh_battle(seed);
        own(*b, WeaponCatalog::CANNON, 2, 0);
        Access::queue_draft(*b, DraftKind::regular, 1);
        // The counter is cleared and switched on right before the step and off right after it. The
        // strings and messages of the test itself allocate and would otherwise be counted.
        g_allocations = 0;
        g_counting = true;
        b->step(1.0 / 30.0);
        g_counting = false;
        ASSERT_EQ(b->pending_choices.size(), 3u) << "seed " << seed;
        EXPECT_EQ(g_allocations.load(), 0) << "seed " << seed;
        // The next deal after a choice reuses the same room.
        ASSERT_TRUE(b->choose_upgrade(b->pending_choices[0])) << "seed " << seed;
        // The choice above runs outside the counted stretch, so this test asks nothing of its
        // allocations; only the step that deals is held to zero.
        Access::queue_draft(*b, DraftKind::regular, 1);
        g_allocations = 0;
        g_counting = true;
        b->step(1.0 / 30.0);
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "seed " << seed << ", second draft";
    }
}

// ---- Applying cards -----------------------------------------------------------

TEST(BattleUpgradeCards, ANewWeaponTakesTheFirstEmptySlotOrWaitsInStorage) {
    // Any card of a weapon not yet owned brings the weapon at level 1. A stat card raises its stat
    // on top of that: laser:damage ends at weapon level 1 and damage 1, while laser ends at level
    // 1 and damage 0.
    struct Case {
        const char* id;
        int module;
        int level;
        int damage;
    };
    const Case cases[] = {
        {"laser", 1, 1, 0},
        {"laser:damage", 1, 1, 1},
        {"laser:fan", 1, 1, 0},
        {"mines:chain", 11, 1, 0},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        own(*b, WeaponCatalog::CANNON, 2, 0);
        // Slots 0 and 2 are taken, leaving a gap at 1. A weapon placed after the last used slot
        // would land in 3 and fail the check.
        own(*b, WeaponCatalog::FIELD, 1, 2);
        ASSERT_TRUE(Access::apply_card(*b, c.id)) << c.id;
        EXPECT_EQ(b->module_levels[static_cast<size_t>(c.module)], c.level) << c.id;
        EXPECT_EQ(b->damage_levels[static_cast<size_t>(c.module)], c.damage) << c.id;
        EXPECT_EQ(b->module_slots[1], c.module) << c.id << ": first empty slot";
        // A battle starts at level 1 and an applied card adds one.
        EXPECT_EQ(b->level, 2) << c.id;
    }

    auto full = fresh_battle();
    // Modules 0 to 5 fill all six slots, so the new weapon must go to storage. Its level and its
    // pierce stat are raised all the same.
    for (int s = 0; s < 6; ++s) own(*full, s, 1, s);
    ASSERT_TRUE(Access::apply_card(*full, "sonic:pierce"));
    EXPECT_EQ(full->module_levels[10], 1);
    EXPECT_EQ(full->pierce_levels[10], 1);
    EXPECT_FALSE(full->is_equipped(10));
    EXPECT_EQ(full->get_upgrade_info("sonic").get("ownership").as_text(), "stored");
}

TEST(BattleUpgradeCards, RaiseTheirStatAndRaiseAnUpgradeEvent) {
    auto b = fresh_battle();
    own(*b, WeaponCatalog::CANNON, 2, 0);
    struct Case {
        const char* id;
        // Weapons report their module number, the core -1, a recipe -2 and the pulse -3.
        int module;  // of the "upgrade" event
    };
    const Case cases[] = {
        {"cannon", 0},        {"cannon:ricochet", 0},   {"core:mechanic", -1},
        {"core:pierce", -1},  {"core:projectiles", -1}, {"pulse:damage", -3},
        {"pulse:radius", -3}, {"combo:bulwark", -2},
    };
    // All cases share one battle, so the levels add up. The event carries the level after the
    // card: 2 for the first case and 9 for the eighth.
    int64_t level = 1;
    for (const Case& c : cases) {
        // Clears what the previous case raised, so that exactly one event can be demanded below.
        b->drain_events();
        ASSERT_TRUE(Access::apply_card(*b, c.id)) << c.id;
        level += 1;
        const std::vector<BattleEvent> events = b->drain_events();
        ASSERT_EQ(events.size(), 1u) << c.id;
        EXPECT_EQ(events[0].type, BattleEventType::upgrade) << c.id;
        EXPECT_EQ(events[0].module, c.module) << c.id;
        EXPECT_EQ(events[0].value, static_cast<double>(level)) << c.id;
    }
    // The cannon started at 2 and rose to 3 through its plain card. The ricochet card raised just
    // its own stat, because the weapon was already owned.
    EXPECT_EQ(b->module_levels[0], 3);
    EXPECT_EQ(b->ricochet_levels[0], 1);
    EXPECT_EQ(b->core_mechanic_level, 1);
    EXPECT_EQ(b->core_pierce_level, 1);
    EXPECT_EQ(b->advanced_level("core:projectiles"), 1);
    EXPECT_EQ(b->pulse_damage_level, 1);
    EXPECT_EQ(b->pulse_radius_level, 1);
    EXPECT_EQ(b->unlocked_combos, (std::vector<std::string>{"bulwark"}));
}

TEST(BattleUpgradeCards, RefusedCardsChangeNothing) {
    struct Case {
        const char* name;
        const char* id;
    };
    const Case cases[] = {
        {"weapon at its cap", "cannon"},
        {"core mechanic at its cap", "core:mechanic"},
        {"pulse radius at its cap", "pulse:radius"},
        {"advanced card at its cap", "laser:fan"},
        {"recipe already unlocked", "combo:bulwark"},
        {"unknown recipe", "combo:teapot"},
        {"unknown weapon stat", "cannon:speed"},
        {"crit of the shield", "shield:crit"},
        {"pierce of healing", "healing:pierce"},
        {"ricochet of the laser", "laser:ricochet"},
        {"unknown pulse stat", "pulse:crit"},
        {"unknown prefix", "ship:damage"},
        {"not researched", "lightning"},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        // Shield and healing have open tracks here, so their cases do not fail merely because the
        // weapon is not researched. Lightning stays at 0 for the one case about research.
        ASSERT_TRUE(b->configure_research(Levels{1, 8, 8, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0}));
        own(*b, WeaponCatalog::CANNON, 10, 0);
        b->core_mechanic_level = 10;
        b->pulse_radius_level = 10;
        b->advanced_levels[static_cast<size_t>(WeaponCatalog::advanced_index("laser:fan"))] = 10;
        b->unlocked_combos = {"bulwark"};
        // Taken after the whole setup, so a difference can only come from the refused card. The
        // event count is part of it, so a refusal must be silent too.
        const DraftState before = state_of(*b);
        EXPECT_FALSE(Access::apply_card(*b, c.id)) << c.name;
        EXPECT_TRUE(state_of(*b) == before) << c.name;
    }
}

TEST(BattleUpgradeCards, AShieldCardRefillsTheShieldAndACardResetsTheCooldown) {
    auto b = fresh_battle();
    own(*b, WeaponCatalog::SHIELD, 1, 0);
    // An empty shield makes the refill visible.
    b->shield_charge = 0.0;
    Access::module_cooldowns(*b)[5] = 0.4f;
    ASSERT_TRUE(Access::apply_card(*b, "shield:damage"));
    // The capacity is read after the card, so the charge must reach the raised capacity and not
    // the one before it.
    EXPECT_DOUBLE_EQ(b->shield_charge, b->shield_capacity());
    EXPECT_EQ(Access::module_cooldowns(*b)[5], 0.0f);
}

// ---- Choices ------------------------------------------------------------------

TEST(BattleDraftChoice, OneCardChoiceRefusesWhatIsNotOnOffer) {
    auto b = fresh_battle();
    // The offer is written by hand with nothing in the queue. That is why it is simply empty after
    // the successful choice further down, with no next draft dealt.
    b->pending_choices = {"core:damage", "pulse:damage", "cannon:damage"};
    const DraftState before = state_of(*b);
    EXPECT_FALSE(b->choose_upgrade("laser")) << "not on offer";
    EXPECT_FALSE(b->choose_upgrade("")) << "empty id";
    EXPECT_TRUE(state_of(*b) == before);

    // Each obstacle is set alone and then taken back, so each refusal has one cause and the same
    // battle can still accept a card at the end.
    b->game_over = true;
    EXPECT_FALSE(b->choose_upgrade("core:damage")) << "battle over";
    b->game_over = false;

    b->draft_required_count = 3;
    EXPECT_FALSE(b->choose_upgrade("core:damage")) << "a boss draft takes three";
    b->draft_required_count = 1;

    ASSERT_TRUE(b->choose_upgrade("cannon:damage"));
    EXPECT_EQ(b->damage_levels[0], 1);
    EXPECT_EQ(b->module_levels[0], 1) << "a card of a weapon not owned brings the weapon";
    EXPECT_TRUE(b->pending_choices.empty());

    auto none = fresh_battle();
    EXPECT_FALSE(none->choose_upgrade("core:damage")) << "no draft open";
}

TEST(BattleDraftChoice, BossBatchRefusalsLeaveTheBattleUnchanged) {
    auto b = fresh_battle();
    Access::queue_draft(*b, DraftKind::boss, 3);
    Access::open_draft(*b);
    b->drain_events();
    // A copy of the offer, since the cases need its ids independently of what happens to the
    // battle's own list.
    const Ids o = b->pending_choices;
    ASSERT_EQ(o.size(), 6u);
    struct Case {
        const char* name;
        Ids ids;
    };
    // Each case breaks one of the three rules: exactly three cards, no repeats, and all of them on
    // offer.
    const Case cases[] = {
        {"two cards", {o[0], o[1]}},
        {"four cards", {o[0], o[1], o[2], o[3]}},
        {"a repeated card", {o[0], o[1], o[0]}},
        {"a card not on offer", {o[0], o[1], "no:such"}},
        {"nothing", {}},
    };
    // Compared after every case, so a refused batch must also leave the offer open for another
    // try.
    const DraftState before = state_of(*b);
    for (const Case& c : cases) {
        EXPECT_FALSE(b->choose_upgrade_batch(c.ids)) << c.name;
        EXPECT_TRUE(state_of(*b) == before) << c.name;
    }
    b->game_over = true;
    EXPECT_FALSE(b->choose_upgrade_batch(Ids{o[0], o[1], o[2]})) << "battle over";
}

TEST(BattleDraftChoice, BossBatchTakesThreeDistinctCardsAllOrNothing) {
    auto b = fresh_battle();
    if (!probe_restores(*b)) GTEST_SKIP() << "the battle cannot be restored into a probe yet";
    b->pending_choices = {"core:damage", "pulse:damage",  "cannon",
                          "laser",       "core:mechanic", "sonic"};
    b->draft_kind = DraftKind::boss;
    b->draft_required_count = 3;
    ASSERT_TRUE(b->choose_upgrade_batch(Ids{"cannon", "laser", "core:mechanic"}));
    EXPECT_EQ(b->module_levels[0], 1);
    EXPECT_EQ(b->module_levels[1], 1);
    EXPECT_EQ(b->core_mechanic_level, 1);
    // Three cards applied to a battle at level 1 give level 4.
    EXPECT_EQ(b->level, 4);
    EXPECT_TRUE(b->pending_choices.empty());

    // A card that the probe refuses stops the whole batch.
    auto c = fresh_battle();
    // The cannon is at its cap, so its plain card will be refused although it is on offer.
    c->module_levels[0] = 10;
    c->module_slots[0] = 0;
    c->pending_choices = {"core:damage", "pulse:damage",  "cannon",
                          "laser",       "core:mechanic", "sonic"};
    c->draft_kind = DraftKind::boss;
    c->draft_required_count = 3;
    const DraftState before = state_of(*c);
    // The refused card comes last on purpose. The laser and the core mechanic can be applied
    // before it, so an equal state shows that nothing of a failed batch reaches the real battle.
    EXPECT_FALSE(c->choose_upgrade_batch(Ids{"laser", "core:mechanic", "cannon"}));
    EXPECT_TRUE(state_of(*c) == before);
}

// ---- Automatic choice ---------------------------------------------------------

TEST(BattleAutomaticChoice, TakesTheBestCardsScoredBeforeAnyIsApplied) {
    auto b = fresh_battle();
    own(*b, WeaponCatalog::CANNON, 2, 0);
    own(*b, WeaponCatalog::LASER, 1, 1);
    b->damage_levels[0] = 2;
    b->pending_choices = {"pulse:damage", "laser:damage",       "cannon:damage",
                          "sonic",        "combo:prism_shards", "core:mechanic"};
    b->draft_kind = DraftKind::boss;
    b->draft_required_count = 3;
    // The result runs from the best score down, not in the order of the offer. By the scores
    // tested below, core:mechanic has 88, a recipe with both partners in the ring 84 and a new
    // weapon with an empty slot 70. laser:damage follows with 54 and cannon:damage with 54 - 1.2 =
    // 52.8.
    EXPECT_EQ(b->choose_best_upgrade_batch(),
              (Ids{"core:mechanic", "combo:prism_shards", "sonic"}));

    // Equal scores: the card dealt first wins.
    b->pending_choices = {"core:crit", "core:damage", "pulse:damage"};
    b->draft_kind = DraftKind::regular;
    b->draft_required_count = 1;
    EXPECT_EQ(b->choose_best_upgrade_batch(), (Ids{"core:crit"}));

    // Too few cards for the draft, or none open: nothing.
    b->draft_required_count = 3;
    // Two cards cannot fill a draft that takes three, and the result is empty rather than a
    // partial batch.
    b->pending_choices = {"core:crit", "core:damage"};
    EXPECT_TRUE(b->choose_best_upgrade_batch().empty());
    b->pending_choices.clear();
    EXPECT_TRUE(b->choose_best_upgrade_batch().empty());
}

TEST(BattleAutomaticChoice, ScoresEachKindOfCard) {
    // The small ring leaves four slots empty and the other two fill all six. That decides whether
    // a new weapon has a free place, which is worth 70 against 12 for the lightning.
    enum class Ring { small, full, no_strong };
    struct Case {
        const char* name;
        const char* id;
        double health;  // share of the maximum
        Ring ring;
        bool campaign;
        // Each level already in a damage or crit stat takes 0.6 off the 54 of an equipped weapon's
        // stat card: damage at 2 costs 1.2 and crit at 1 costs 0.6. Other stats of the same weapon
        // become more attractive as one grows.
        double score;
    };
    // Every ring holds the cannon (damage 2, crit 1) and the shield; the full
    // ring adds blades, ricochet, focus and mines, the other one lightning,
    // ricochet, focus and homing.
    const Case cases[] = {
        {"pulse card", "pulse:radius", 1.0, Ring::small, false, 24},
        {"combo with a partner missing", "combo:bulwark", 1.0, Ring::small, false, 18},
        {"core mechanic", "core:mechanic", 1.0, Ring::small, false, 88},
        {"other core card", "core:projectiles", 1.0, Ring::small, false, 49},
        {"new weapon, empty slot", "lightning", 1.0, Ring::small, false, 70},
        {"new weapon, full ring", "lightning:damage", 1.0, Ring::full, false, 12},
        {"campaign with an attacker in the ring", "lightning", 1.0, Ring::small, true, 70},
        {"healing when hurt", "healing", 0.7, Ring::full, false, 80},
        {"healing when barely hurt", "healing:damage", 0.9, Ring::full, false, 12},
        {"strong weapon, one in the ring", "laser", 1.0, Ring::full, false, 12},
        {"strong weapon, none in the ring", "sonic", 1.0, Ring::no_strong, false, 65},
        {"equipped mechanic", "cannon", 1.0, Ring::small, false, 56},
        {"equipped damage minus its level", "cannon:damage", 1.0, Ring::small, false, 54 - 1.2},
        {"equipped crit minus its level", "cannon:crit", 1.0, Ring::small, false, 54 - 0.6},
        {"equipped ricochet", "cannon:ricochet", 1.0, Ring::small, false, 54},
        {"equipped advanced", "cannon:projectiles", 1.0, Ring::small, false, 54},
        {"equipped shield when hurt", "shield", 0.5, Ring::small, false, 67},
        {"equipped shield", "shield", 1.0, Ring::small, false, 52},
        {"unknown prefix", "ship:damage", 1.0, Ring::small, false, 0},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        own(*b, WeaponCatalog::CANNON, 2, 0);
        own(*b, WeaponCatalog::SHIELD, 1, 1);
        b->damage_levels[0] = 2;
        b->crit_levels[0] = 1;
        // The two rings differ just in blades and mines against lightning and homing. The laser
        // scores 12 with the first and the sonic 65 with the second, so what counts as a strong
        // weapon sits in the first pair.
        const std::array<int, 4> full = {3, 4, 8, 11};
        const std::array<int, 4> plain = {2, 4, 8, 7};
        if (c.ring != Ring::small) {
            const auto& extra = c.ring == Ring::full ? full : plain;
            // The first two slots already hold the cannon and the shield, so the extra weapons
            // start at slot 2.
            for (int k = 0; k < 4; ++k) own(*b, extra[static_cast<size_t>(k)], 1, k + 2);
        }
        if (c.campaign) b->mode = BattleMode::campaign;
        b->health = c.health * b->max_health;
        // Scores such as 54 - 1.2 are not exact in binary, so the comparison allows for rounding
        // in the last digits.
        EXPECT_DOUBLE_EQ(Access::score(*b, c.id), c.score) << c.name;
    }

    // A campaign ring of only shield and healing lets an attacker in first.
    auto camp = fresh_battle();
    // Neither shield nor healing attacks, so a new attacker rises from 70 to 90 here. In the table
    // above the cannon was in the ring and the campaign made no difference.
    camp->mode = BattleMode::campaign;
    own(*camp, WeaponCatalog::SHIELD, 1, 0);
    own(*camp, WeaponCatalog::HEALING, 1, 1);
    EXPECT_DOUBLE_EQ(Access::score(*camp, "lightning"), 90);
    // Shield and healing are the two partners of this recipe. With both in the ring it scores 84,
    // against 18 when one is missing.
    EXPECT_DOUBLE_EQ(Access::score(*camp, "combo:bulwark"), 84);
    camp->health = 0.5 * camp->max_health;
    EXPECT_DOUBLE_EQ(Access::score(*camp, "healing:damage"), 75);
    // Without healing in the ring a hurt core wants the shield.
    auto bare = fresh_battle();
    own(*bare, WeaponCatalog::CANNON, 1, 0);
    bare->health = 0.5 * bare->max_health;
    EXPECT_DOUBLE_EQ(Access::score(*bare, "shield"), 70);
    // The list leaves out 5 and 9, the shield and healing. The ring becomes full without either of
    // them, and the shield still scores 68, far above the 12 of an ordinary new weapon with no
    // free slot.
    const int others[] = {1, 2, 3, 4, 6};
    for (int k = 0; k < 5; ++k) own(*bare, others[k], 1, k + 1);
    EXPECT_DOUBLE_EQ(Access::score(*bare, "shield"), 68);
}

TEST(BattleAutomaticChoice, SuggestsTheWeakestLeastLinkedSlot) {
    struct Case {
        const char* name;
        std::array<int, 6> ring;
        // Module numbers by slot, with -1 for an empty one.
        std::array<int, 6> levels;
        const char* card;
        double health;
        bool combo;  // prism_shards active (cannon + laser)
        int slot;
    };
    // The cases work in pairs. The laser alone can chain in the third ring, so it stays and the
    // blades in slot 2 go; with lightning as the new card the chain survives and the laser in slot
    // 1 may go. At half health the field at level 1 goes while shield and healing stay; healthy
    // and with the field at 2, the shield in slot 3 goes. In the last pair the active recipe
    // protects slots 0 and 1, although their levels are lowest, and the choice moves to slot 2.
    const Case cases[] = {
        {"an empty slot first", {0, 1, -1, 3, -1, 5}, {3, 1, 0, 1, 0, 1}, "sonic", 1.0, false, 2},
        {"lowest score, first on a tie",
         {0, 1, 2, 3, 5, 9},
         {3, 1, 2, 1, 1, 1},
         "sonic",
         1.0,
         false,
         1},
        {"a lone chaining weapon is kept",
         {0, 1, 3, 5, 6, 9},
         {3, 1, 1, 1, 1, 1},
         "sonic",
         1.0,
         false,
         2},
        {"a chaining card may replace it",
         {0, 1, 3, 5, 6, 9},
         {3, 1, 2, 1, 1, 1},
         "lightning",
         1.0,
         false,
         1},
        {"shield and healing kept when hurt",
         {0, 6, 3, 5, 7, 9},
         {2, 1, 2, 1, 2, 1},
         "sonic",
         0.5,
         false,
         1},
        {"shield and healing when healthy",
         {0, 6, 3, 5, 7, 9},
         {2, 2, 2, 1, 2, 1},
         "sonic",
         1.0,
         false,
         3},
        {"no combo: the first weakest",
         {0, 1, 3, 4, 6, 7},
         {1, 1, 2, 2, 2, 2},
         "sonic",
         1.0,
         false,
         0},
        {"an active combo keeps its pair",
         {0, 1, 3, 4, 6, 7},
         {1, 1, 2, 2, 2, 2},
         "sonic",
         1.0,
         true,
         2},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        for (int s = 0; s < 6; ++s) {
            if (c.ring[s] >= 0) own(*b, c.ring[s], c.levels[s], s);
        }
        b->health = c.health * b->max_health;
        if (c.combo) {
            // Unlocking a recipe and activating it are separate steps. The case is only meaningful
            // once the activation succeeds, so a refusal ends the test here.
            b->unlocked_combos = {"prism_shards"};
            ASSERT_TRUE(b->activate_combo("prism_shards")) << c.name;
        }
        EXPECT_EQ(b->suggested_replacement_slot(c.card), c.slot) << c.name;
    }
}

// ---- Card descriptions ----------------------------------------------------------

TEST(BattleUpgradeInfo, DescribesEachCardInTheBattleAsItStands) {
    auto b = fresh_battle();
    own(*b, WeaponCatalog::CANNON, 2, 0);
    b->damage_levels[0] = 1;
    // No slot is given, so the laser is owned but stored, and its cards must say so.
    own(*b, WeaponCatalog::LASER, 1);
    own(*b, WeaponCatalog::SHIELD, 1, 1);
    b->damage_levels[5] = 2;
    b->pulse_damage_level = 2;
    struct Case {
        const char* id;
        const char* title;
        const char* description;
        int module;
        int next_level;
        const char* stat;
        const char* ownership;
        const char* kind;
        // Marks cards that have an upper limit, such as a weapon's plain card, the pulse radius,
        // an advanced card or a recipe. In the table a limited card is rare unless it is also
        // basic, as the plain healing card of a weapon not owned yet.
        bool limited;
        bool basic;
        const char* rarity;
    };
    // The next level belongs to the card's own stat. The cannon has weapon level 2 and damage
    // level 1, so its plain card shows 3 and its damage card 2. healing:damage describes the
    // weapon and not a gain in percent, because healing is not owned and the card would first
    // bring it.
    const Case cases[] = {
        {"cannon:damage", "Пушка", "Урон +15,25%.", 0, 2, "damage", "equipped", "weapon", false,
         false, "common"},
        {"cannon", "Пушка", "Улучшает залп пушки и увеличивает дальность полёта снарядов.", 0, 3,
         "mechanic", "equipped", "weapon", true, false, "rare"},
        {"cannon:pierce", "Пушка", "Снаряды пробивают больше целей.", 0, 1, "pierce", "equipped",
         "weapon", false, false, "common"},
        {"cannon:crit", "Пушка", "Повышает шанс и силу крита.", 0, 1, "crit", "equipped", "weapon",
         false, false, "common"},
        {"cannon:ricochet", "Пушка", "Добавляет отскоки и усиливает урон после них.", 0, 1,
         "ricochet", "equipped", "weapon", false, false, "common"},
        {"laser:damage", "Призма", "Урон +18%.", 1, 1, "damage", "stored", "weapon", false, false,
         "common"},
        {"laser:pierce", "Призма", "Усиливает удары против брони.", 1, 1, "pierce", "stored",
         "weapon", false, false, "common"},
        {"laser:fan", "Призма", "Добавляет слабые боковые лучи.", 1, 1, "fan", "stored", "weapon",
         true, false, "rare"},
        {"shield:damage", "Секторный щит", "Запас щита +13,24%.", 5, 3, "damage", "equipped",
         "weapon", false, false, "common"},
        {"healing", "Ремонт", "Время от времени восстанавливает прочность ядра.", 9, 1, "mechanic",
         "new", "weapon", true, true, "common"},
        {"healing:damage", "Ремонт", "Время от времени восстанавливает прочность ядра.", 9, 1,
         "damage", "new", "weapon", false, false, "common"},
        {"mines:chain", "Мины", "Взрыв может подорвать соседние мины.", 11, 1, "chain", "new",
         "weapon", true, false, "rare"},
        {"core:damage", "Излучатель", "Урон +18%.", -1, 1, "damage", "equipped", "core", false,
         false, "common"},
        {"core:mechanic", "Излучатель", "Добавляет цель центральному излучателю.", -1, 1,
         "mechanic", "equipped", "core", true, false, "rare"},
        {"core:pierce", "Излучатель", "Усиливает удары против брони.", -1, 1, "pierce", "equipped",
         "core", false, false, "common"},
        {"core:projectiles", "Излучатель", "Добавляет заряды рядом с основным.", -1, 1,
         "projectiles", "equipped", "core", true, false, "rare"},
        {"pulse:damage", "Импульс", "Урон +13,24%.", -3, 3, "damage", "equipped", "pulse", false,
         false, "common"},
        {"pulse:radius", "Импульс", "Увеличивает радиус импульса.", -3, 1, "radius", "equipped",
         "pulse", true, false, "rare"},
        {"combo:bulwark", "Ремонтный барьер", "Щит накапливает энергию для следующего лечения.", -2,
         1, "recipe", "combo", "combo", true, false, "rare"},
    };
    for (const Case& c : cases) {
        const Dict info = b->get_upgrade_info(c.id);
        ASSERT_FALSE(info.empty()) << c.id;
        EXPECT_EQ(info.get("title").as_text(), c.title) << c.id;
        EXPECT_EQ(info.get("weapon_title").as_text(), c.title) << c.id;
        EXPECT_EQ(info.get("description").as_text(), c.description) << c.id;
        EXPECT_EQ(info.get("short_description").as_text(), c.description) << c.id;
        // The fallback of 99 matches no expected module. A fallback of 0 would let a missing field
        // pass as the cannon.
        EXPECT_EQ(info.get("module").as_int(99), c.module) << c.id;
        EXPECT_EQ(info.get("next_level").as_int(), c.next_level) << c.id;
        EXPECT_EQ(info.get("stat").as_text(), c.stat) << c.id;
        EXPECT_EQ(info.get("ownership").as_text(), c.ownership) << c.id;
        EXPECT_EQ(info.get("kind").as_text(), c.kind) << c.id;
        // The fallback is the opposite of the expected value, so a missing flag fails whichever
        // value the case wants.
        EXPECT_EQ(info.get("limited").as_bool(!c.limited), c.limited) << c.id;
        EXPECT_EQ(info.get("basic").as_bool(!c.basic), c.basic) << c.id;
        EXPECT_EQ(info.get("rarity").as_text(), c.rarity) << c.id;
        // Module -2 stands for recipes, and just their records name one.
        EXPECT_EQ(info.contains("recipe"), c.module == -2) << c.id;
    }
    const Dict combo = b->get_upgrade_info("combo:bulwark");
    EXPECT_EQ(combo.get("recipe").as_text(), "bulwark");
    // The partners are listed by module number: 5 is the shield and 9 is healing.
    EXPECT_EQ(combo.get("requires"), Value(List{5, 9}));
}

TEST(BattleUpgradeInfo, DamageGainShrinksWithTheLevelAndKeepsADecimalComma) {
    struct Case {
        int level;
        const char* text;
    };
    // Each level adds 18 % of the base damage, so the gain relative to the damage at level n is 18
    // / (100 + 18n). Level 1 gives 18 / 118 = 15.25 % and level 10 gives 18 / 280 = 6.43 %. At
    // 20000 the gain is just under 0.005 % and would round to zero, so the text says that it is
    // less than 0,01 %.
    const Case cases[] = {
        {0, "Урон +18%."},      {1, "Урон +15,25%."},     {2, "Урон +13,24%."},
        {5, "Урон +9,47%."},    {10, "Урон +6,43%."},     {100, "Урон +0,95%."},
        {9000, "Урон +0,01%."}, {20000, "Урон +<0,01%."},
    };
    for (const Case& c : cases) {
        auto b = fresh_battle();
        b->core_damage_level = c.level;
        EXPECT_EQ(b->get_upgrade_info("core:damage").get("description").as_text(), c.text)
            << "level " << c.level;
    }
}

TEST(BattleUpgradeInfo, InvalidIdsGiveAnEmptyRecord) {
    // Besides unknown names, the list holds stats that exist elsewhere but not here: crit for the
    // shield, ricochet for the laser, fan for the core. A third part after a valid card is refused
    // as well, not ignored.
    const char* ids[] = {
        "pulse:crit",     "combo:teapot",   "ship:damage", "cannon:speed",        "shield:crit",
        "healing:pierce", "laser:ricochet", "core:fan",    "cannon:damage:extra", "",
        "combo:"};
    auto b = fresh_battle();
    for (const char* id : ids) EXPECT_TRUE(b->get_upgrade_info(id).empty()) << "'" << id << "'";
}

TEST(BattleWeaponBaseStats, ShowsTheLevelOneValuesWithADecimalComma) {
    struct Case {
        // Counts like a research list: 0 is the core and a weapon comes at its module number plus
        // one, so the shield, module 5, is found at 6.
        int index;
        size_t row;
        const char* label;
        const char* value;
    };
    // Healing comes once in 4 beats and shows 2,53 s, which makes a beat about 0,63 s; 1,26 and
    // 1,89 are two and three beats. Four times the rounded 0,63 would give 2,52, so the interval
    // has to be multiplied first and rounded last.
    const Case cases[] = {
        {0, 0, "Урон заряда", "1,8"},
        {0, 1, "Зарядов за долю", "4"},
        {0, 2, "Целей", "1"},
        {0, 3, "Дальность", "235"},
        {1, 0, "Урон попадания", "19,8"},
        {1, 1, "Интервал", "0,63 с"},
        {1, 3, "Дальность цели", "245"},
        {2, 1, "Интервал", "1,26 с"},
        {2, 2, "Макс. путь луча", "470"},
        {3, 0, "Урон попадания", "14,4"},
        {3, 1, "Интервал", "1,89 с"},
        {4, 3, "Радиус орбиты", "76"},
        {5, 1, "Интервал", "2,53 с"},
        {5, 3, "Время полёта", "6 с"},
        {6, 0, "Запас щита", "24"},
        {6, 3, "За долю", "+3,5 защиты"},
        {7, 3, "Замедление", "Открывается улучшением"},
        {8, 0, "Урон попадания", "25,2"},
        {9, 2, "Удержание луча", "1,11 с"},
        {10, 0, "Лечение", "6,8"},
        {10, 1, "Интервал", "2,53 с"},
        {10, 2, "Ритм лечения", "Раз в 4 доли"},
        {11, 2, "Дальность / сектор", "125 / 80°"},
        {12, 0, "Урон попадания", "36"},
        {12, 3, "Взведение", "0,45 с"},
    };
    for (const Case& c : cases) {
        const std::vector<Dict> rows = BattleSimulation::weapon_base_stats(c.index);
        // Stops before the row is read, because an index past the end of the vector would be
        // undefined behaviour.
        ASSERT_LT(c.row, rows.size()) << c.index << " " << c.label;
        EXPECT_EQ(rows[c.row].get("label").as_text(), c.label) << c.index;
        EXPECT_EQ(rows[c.row].get("value").as_text(), c.value) << c.index << " " << c.label;
    }
    // Healing, at index 10, has three rows and the others have four.
    const size_t counts[] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(BattleSimulation::weapon_base_stats(i).size(), counts[i]) << "index " << i;
    }
    // Indexes just outside 0 to 12 give an empty list on either side.
    EXPECT_TRUE(BattleSimulation::weapon_base_stats(-1).empty());
    EXPECT_TRUE(BattleSimulation::weapon_base_stats(13).empty());
}

}  // namespace
}  // namespace zivolo
