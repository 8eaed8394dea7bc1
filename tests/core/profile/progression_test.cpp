/*
 * Checks how a profile's three currencies are priced, spent, exchanged and won in the campaign.
 * Most tests walk a table: a row puts levels, balances or counts straight into a fresh
 * Progression, compares the price or verdict, then tries the action, so query and action must
 * agree. A refused action is compared with a copy taken just before it, which shows that a refusal
 * changes nothing. The campaign tests start from the star arrays, which decide both what is
 * unlocked and which bonuses a win still pays. Positional ResourceAmounts values read details,
 * cores, sparks.
 */
#include "core/profile/progression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivolo {
namespace {

// The most details or cores an exchange may leave in the wallet. It also serves as a weapon and
// research level below, so it has to fit int32_t. Tests that expect a refusal for some other
// reason fill the wallet up to it, so that a lack of funds is not the cause.
constexpr int64_t CAP = Progression::MAX_AMOUNT;

std::string describe(const ResourceAmounts& a) {
    return std::to_string(a.details) + "/" + std::to_string(a.cores) + "/" +
           std::to_string(a.sparks) + " (details/cores/sparks)";
}

// Lets a failed check print a missing price as well. The dereferenced value picks the overload
// above, so this does not call itself.
std::string describe(const std::optional<ResourceAmounts>& a) {
    return a ? describe(*a) : "nothing";
}

// Writes the fields directly, past any limit the methods keep, so a test can hold 60000000060
// details. The ledgers start equal to the balances; once something is bought the two differ, and a
// test can tell spending from earning. The ledger for cores is total_earned.
void fill_wallet(Progression& p, int64_t details, int64_t cores, int64_t sparks) {
    p.details = details;
    p.cores = cores;
    p.sparks = sparks;
    p.total_details_earned = details;
    p.total_earned = cores;
    p.total_sparks_earned = sparks;
}

TEST(Progression, NewProfile) {
    Progression p;
    EXPECT_EQ(p.cores, 0);
    EXPECT_EQ(p.details, 0);
    EXPECT_EQ(p.sparks, 0);
    EXPECT_EQ(p.levels, (Int32Array{0, 0, 0}));
    EXPECT_EQ(p.weapon_levels, Int32Array(13, 0));
    // Seven of the thirteen tracks start at level 1, the rest at 0. The purchase tests overwrite
    // single entries of this array and leave the others as they are here.
    EXPECT_EQ(p.research_levels, (Int32Array{1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(p.onboarding_seen);
    EXPECT_FALSE(p.campaign_hard_unlocked());

    // reset brings back every field, ledgers included.
    Progression used;
    // The final comparison proves something only for fields that differ from a new profile by
    // then. A field added to Progression needs a change here too, or a reset that forgets it would
    // go unnoticed.
    fill_wallet(used, 5000, 50, 9000);
    used.levels[2] = 4;
    used.campaign_stars_normal[0] = 3;
    used.onboarding_seen = true;
    used.claim_resources("run", 10, 1, 3, 2, 10);
    used.claimed_runs.push_back("old");
    used.reset();
    EXPECT_EQ(used, Progression());
}

TEST(Progression, ResearchPrices) {
    struct Case {
        const char* name;
        ResearchIndex index;
        int32_t level;
        // No value means that the level cannot be bought with any wallet. Otherwise the price is
        // linear in the level: 120 + 60 * level details, 300 + 150 * level sparks and level / 2
        // cores, rounded down. Level 11 gives 120 + 660 = 780, 300 + 1650 = 1950 and 5.
        std::optional<ResourceAmounts> price;
    };
    // Level 999999999 is the last one with a price, since buying it reaches the cap of 1000000000.
    // It costs 60 * 999999999 + 120 = 60000000060 details, too much for 32 bits, so the sum has to
    // run in 64.
    const Case cases[] = {
        {"core at its new-profile level 1", 0, 1, ResourceAmounts{180, 0, 450}},
        {"a track at level 0", 5, 0, ResourceAmounts{120, 0, 300}},
        {"level 2", 3, 2, ResourceAmounts{240, 1, 600}},
        {"level 4", 1, 4, ResourceAmounts{360, 2, 900}},
        {"past the end of the track", 9, 11, ResourceAmounts{780, 5, 1950}},
        {"the last level that can be bought", 12, 999999999,
         ResourceAmounts{60000000060, 499999999, 150000000150}},
        {"at the level cap", 12, 1000000000, std::nullopt},
        {"below level 0", 7, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        Progression p;
        p.research_levels[c.index] = c.level;
        // Exactly enough, so the purchase empties the wallet; a full one when
        // there is nothing to buy.
        if (c.price) {
            fill_wallet(p, c.price->details, c.price->cores, c.price->sparks);
        } else {
            fill_wallet(p, CAP, CAP, CAP);
        }
        const Progression before = p;
        EXPECT_EQ(p.can_buy_research(c.index), c.price.has_value()) << c.name;
        if (!c.price) {
            EXPECT_FALSE(p.buy_research(c.index)) << c.name;
            EXPECT_EQ(p, before) << c.name;
            continue;
        }
        // One short of any resource refuses.
        for (int64_t Progression::*field :
             {&Progression::details, &Progression::cores, &Progression::sparks}) {
            Progression short_one = before;
            // A price without this resource left its balance at 0, and one less would test a
            // negative balance instead of a shortage. Level 1 costs no cores, for example, so
            // cores are skipped there.
            if (short_one.*field == 0) continue;
            short_one.*field -= 1;
            const Progression kept = short_one;
            EXPECT_FALSE(short_one.buy_research(c.index)) << c.name;
            // All three balances must be checked before the first is charged. If details were
            // taken and sparks then found short, the copy would no longer match.
            EXPECT_EQ(short_one, kept) << c.name;
        }
        ASSERT_TRUE(p.buy_research(c.index)) << c.name;
        EXPECT_EQ(p.details, 0) << c.name;
        EXPECT_EQ(p.cores, 0) << c.name;
        EXPECT_EQ(p.sparks, 0) << c.name;
        EXPECT_EQ(p.research_levels[c.index], c.level + 1) << c.name;
        // Spending leaves what was earned.
        EXPECT_EQ(p.total_details_earned, c.price->details) << c.name;
    }
}

TEST(Progression, ResearchRefusesBadIndexesAndArrays) {
    Progression p;
    fill_wallet(p, CAP, CAP, CAP);
    // The nearest indexes on either side of the valid range 0 to 12. The wallet is full, so the
    // index alone causes the refusal, and research_info answers with an empty record.
    for (ResearchIndex index : {-1, 13}) {
        EXPECT_FALSE(p.can_buy_research(index)) << "index " << index;
        EXPECT_FALSE(p.buy_research(index)) << "index " << index;
        EXPECT_TRUE(p.research_info(index).empty()) << "index " << index;
    }
    Progression short_research = p;
    // Leaves twelve entries. Index 0 is still there, yet nothing can be bought or shown: the
    // length of the whole array counts, not just the entry asked for.
    short_research.research_levels.pop_back();
    const Progression kept = short_research;
    EXPECT_FALSE(short_research.buy_research(0));
    EXPECT_EQ(short_research, kept);
    EXPECT_TRUE(short_research.research_info(0).empty());
    EXPECT_TRUE(short_research.weapon_effective_levels().empty());

    Progression short_legacy = p;
    // The legacy array is held to the same length. Index 3 exists in both arrays, but one missing
    // entry at the end empties the answer for it.
    short_legacy.weapon_levels.resize(12);
    EXPECT_TRUE(short_legacy.research_info(3).empty());
    EXPECT_TRUE(short_legacy.weapon_effective_levels().empty());
}

TEST(Progression, ResearchInfoAndEffectiveLevels) {
    Progression p;
    // Power adds the legacy level to the research levels beyond the end of the track, at 5 percent
    // each. Here 2 legacy levels give 10 and 9 - 6 = 3 research levels give 15, so 25 percent in
    // total and an effective level of 5.
    p.weapon_levels[3] = 2;
    p.research_levels[3] = 9;  // lightning: a track of 6, so 3 levels of power
    p.research_levels[1] = 8;  // cannon exactly at its end
    // The largest sum the two arrays can make: CAP from the legacy level and CAP - 6 from
    // research, as this track also ends at 6.
    p.weapon_levels[12] = CAP;
    p.research_levels[12] = static_cast<int32_t>(CAP);

    const Dict info = p.research_info(3);
    EXPECT_EQ(info.get("id").as_text(), "lightning");
    EXPECT_EQ(info.get("level").as_int(), 9);
    EXPECT_EQ(info.get("bonus_percent").as_int(), 15);
    EXPECT_EQ(info.get("legacy_bonus_percent").as_int(), 10);
    EXPECT_EQ(info.get("total_bonus_percent").as_int(), 25);

    const Int32Array effective = p.weapon_effective_levels();
    ASSERT_EQ(effective.size(), 13u);
    EXPECT_EQ(effective[3], 5);
    // Reaching the end of the track gives no power yet; the first level past it does.
    EXPECT_EQ(effective[1], 0);
    EXPECT_EQ(effective[0], 0);
    // Both arrays at their caps still fit a 32-bit level.
    EXPECT_EQ(effective[12], 2 * CAP - 6);
}

TEST(Progression, GlobalPrices) {
    struct Case {
        const char* name;
        GlobalUpgradeIndex index;
        int32_t level;
        // The hull costs 40 * (level + 1) details, 100 + 75 * level sparks and level / 3 cores,
        // rounded down. Level 3 gives 160, 325 and 1; level 2 would still cost no cores.
        std::optional<ResourceAmounts> price;
    };
    // Index 0 is the hull, 1 the power and 2 the pulse. The pulse has a slot in the levels array
    // but no price, so it is refused for a different reason than index 3, which has no slot at
    // all.
    const Case cases[] = {
        {"hull from level 0", 0, 0, ResourceAmounts{40, 0, 100}},
        {"hull from level 1", 0, 1, ResourceAmounts{80, 0, 175}},
        {"hull from level 3", 0, 3, ResourceAmounts{160, 1, 325}},
        {"hull at the last level sold", 0, 999999999,
         ResourceAmounts{40000000000, 333333333, 75000000025}},
        {"hull at the level cap", 0, 1000000000, std::nullopt},
        {"power from level 0", 1, 0, ResourceAmounts{80, 1, 150}},
        {"power from level 5", 1, 5, ResourceAmounts{380, 2, 650}},
        {"power below level 0", 1, -1, std::nullopt},
        {"pulse is not sold", 2, 4, std::nullopt},
        {"no such upgrade", 3, 0, std::nullopt},
        {"negative index", -1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Progression p;
        // The rows with index 3 and -1 must not write outside the three levels; they are there to
        // test the index checks of Progression itself.
        if (c.index >= 0 && c.index < 3) p.levels[c.index] = c.level;
        // The wallet is still empty at this point: price and info depend on the level alone, not
        // on what the player can pay.
        EXPECT_EQ(p.global_cost(c.index), c.price)
            << c.name << ": got " << describe(p.global_cost(c.index)) << ", expected "
            << describe(c.price);
        EXPECT_EQ(p.global_info(c.index).has_value(), c.price.has_value()) << c.name;
        if (!c.price) {
            fill_wallet(p, CAP, CAP, CAP);
            const Progression kept = p;
            EXPECT_FALSE(p.can_buy_global(c.index)) << c.name;
            EXPECT_FALSE(p.buy_global(c.index)) << c.name;
            EXPECT_EQ(p, kept) << c.name;
            continue;
        }
        fill_wallet(p, c.price->details, c.price->cores, c.price->sparks);
        ASSERT_TRUE(p.buy_global(c.index)) << c.name;
        EXPECT_EQ(p.levels[c.index], c.level + 1) << c.name;
        EXPECT_EQ(ResourceAmounts({p.details, p.cores, p.sparks}), ResourceAmounts{}) << c.name;
        // The hull bought at level 999999999 now stands at its cap too, so that row would be
        // refused even with a full wallet.
        EXPECT_FALSE(p.can_buy_global(c.index)) << c.name << ": the wallet is empty now";
    }
}

TEST(Progression, GlobalInfoAndTheUnsoldPulse) {
    Progression p;
    // Hull level 2 makes the price below 40 * 3 = 120 details, 100 + 150 = 250 sparks and 2 / 3 =
    // 0 cores.
    p.levels = {2, 0, 4};
    const std::optional<GlobalUpgradeInfo> hull = p.global_info(0);
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->to_dict(),
              (Dict{{"index", 0},
                    {"title", "Корпус"},
                    {"description", "+20 к прочности ядра."},
                    {"level", 2},
                    {"cost", Dict{{"details", 120}, {"cores", 0}, {"sparks", 250}}}}));
    ASSERT_TRUE(p.global_info(1));
    EXPECT_EQ(p.global_info(1)->title, "Мощность");
    EXPECT_EQ(p.global_info(1)->description, "+5% урона всех орудий.");
    // An old profile's pulse level stays and goes to the battle with the others.
    EXPECT_EQ(p.levels[2], 4);

    Progression broken;
    // One slot short. The hull's own entry is present, but a levels array of the wrong length
    // sells nothing.
    broken.levels = {0, 0};
    fill_wallet(broken, CAP, CAP, CAP);
    EXPECT_FALSE(broken.global_cost(0));
    EXPECT_FALSE(broken.buy_global(0));
}

TEST(Progression, ExchangePrices) {
    struct Case {
        const char* target;
        int64_t count;
        // Each price is the one before it times 1.5, rounded half up, and the next step starts
        // from the rounded number: 10125 gives 15187.5, so 15188, and that gives 22782. Computing
        // 3000 * 1.5^5 in one go would give 22781 instead. A price of -1 means no offer: an
        // unknown target, a different letter case or a negative count.
        int64_t price;
    };
    // Growth stops at 1000000001. At count 31 details cost 862879767, and half as much again would
    // pass that number, so count 32 and count 1000000000 share one price and huge counts cannot
    // overflow.
    const Case cases[] = {
        {"details", 0, 3000},
        {"details", 1, 4500},
        {"details", 2, 6750},
        {"details", 3, 10125},
        {"details", 4, 15188},
        {"details", 5, 22782},
        {"details", 31, 862879767},
        {"details", 32, 1000000001},
        {"details", 1000000000, 1000000001},
        {"cores", 0, 10000},
        {"cores", 1, 15000},
        {"cores", 2, 22500},
        {"cores", 3, 33750},
        {"cores", 4, 50625},
        {"cores", 5, 75938},
        {"cores", 28, 852226930},
        {"cores", 29, 1000000001},
        {"cores", 31, 1000000001},
        {"cores", -1, -1},
        {"sparks", 0, -1},
        {"", 0, -1},
        {"Details", 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Progression::exchange_price(c.target, c.count), c.price)
            << "\"" << c.target << "\" after " << c.count;
    }
}

TEST(Progression, Exchange) {
    Progression p;
    fill_wallet(p, 0, 0, 3000);
    ASSERT_TRUE(p.exchange("details"));
    EXPECT_EQ(p.sparks, 0);
    EXPECT_EQ(p.details, 20);
    EXPECT_EQ(p.total_details_earned, 20);
    EXPECT_EQ(p.total_sparks_earned, 3000);
    EXPECT_EQ(p.exchange_count, 1);
    // Both targets share one count, so the details exchange above has already raised cores from
    // 10000 to 15000. The offer is returned even though the wallet is empty; only its available
    // flag turns false.
    const std::optional<ExchangeOffer> cores = p.exchange_info("cores");
    ASSERT_TRUE(cores);
    EXPECT_EQ(cores->to_dict(), (Dict{{"target", "cores"},
                                      {"amount", 1},
                                      {"sparks", 15000},
                                      {"cost_next", 22500},
                                      {"available", false}}));

    p.sparks = 15000;
    ASSERT_TRUE(p.exchange("cores"));
    EXPECT_EQ(p.cores, 1);
    EXPECT_EQ(p.total_earned, 1);
    EXPECT_EQ(p.sparks, 0);
    EXPECT_EQ(p.exchange_count, 2);
    EXPECT_FALSE(p.exchange_info("gold"));
}

TEST(Progression, ExchangeRefusals) {
    struct Case {
        const char* name;
        const char* target;
        int64_t details, cores, sparks, count;
        bool available;
    };
    // The whole gain has to fit. CAP - 20 plus 20 details lands on CAP and passes, while CAP - 19
    // would end one over and is refused, not trimmed. At count 1 the price is 4500, so 4499 sparks
    // are one short. At counts 32 and 29 the price has reached 1000000001, more than a wallet of
    // CAP sparks can pay.
    const Case cases[] = {
        {"details with just enough room", "details", CAP - 20, 0, CAP, 0, true},
        {"details with no room for 20", "details", CAP - 19, 0, CAP, 0, false},
        {"cores with room for one", "cores", 0, CAP - 1, CAP, 0, true},
        {"cores with a full wallet", "cores", 0, CAP, CAP, 0, false},
        {"one spark short", "details", 0, 0, 4499, 1, false},
        {"the dearest details exchange", "details", 0, 0, 862879767, 31, true},
        {"details out of reach", "details", 0, 0, CAP, 32, false},
        {"cores out of reach", "cores", 0, 0, CAP, 29, false},
        {"unknown target", "gold", 0, 0, CAP, 0, false},
        {"a count below zero", "details", 0, 0, CAP, -1, false},
    };
    for (const Case& c : cases) {
        Progression p;
        fill_wallet(p, c.details, c.cores, c.sparks);
        p.exchange_count = c.count;
        const Progression before = p;
        EXPECT_EQ(p.can_exchange(c.target), c.available) << c.name;
        EXPECT_EQ(p.exchange(c.target), c.available) << c.name;
        if (!c.available) {
            EXPECT_EQ(p, before) << c.name;
        }
        EXPECT_LE(p.details, CAP) << c.name;
        EXPECT_LE(p.cores, CAP) << c.name;
        EXPECT_GE(p.sparks, 0) << c.name;
    }
}

TEST(Progression, CampaignRewards) {
    struct Case {
        int stage;
        bool hard;
        // Tier 0 is the win itself and 1 to 3 are the bonuses for each star; other tiers have no
        // reward.
        int tier;
        // sparks, details, cores as the stage list shows them
        std::optional<std::array<int64_t, 3>> reward;
    };
    using A = std::array<int64_t, 3>;
    // A normal win pays 400 + 80 * stage in both sparks and details. Tiers 1 and 3 pay three
    // quarters of those sparks and tier 2 half: stage 10 gives 1200, then 900, 600 and 900. Hard
    // triples every amount, so 360, 700 and 3 become 1080, 2100 and 9.
    const Case cases[] = {
        {1, false, 0, A{480, 480, 2}},    {1, false, 1, A{360, 820, 5}},
        {1, false, 2, A{240, 480, 2}},    {1, false, 3, A{360, 700, 3}},
        {1, true, 0, A{1440, 1440, 6}},   {1, true, 3, A{1080, 2100, 9}},
        {4, false, 0, A{720, 720, 4}},    {4, false, 1, A{540, 1180, 8}},
        {7, true, 2, A{1440, 2880, 15}},  {7, true, 3, A{2160, 3900, 18}},
        {10, false, 0, A{1200, 1200, 7}}, {10, false, 1, A{900, 1900, 14}},
        {10, false, 2, A{600, 1200, 7}},  {10, false, 3, A{900, 1600, 8}},
        {10, true, 1, A{2700, 5700, 42}}, {0, false, 0, std::nullopt},
        {11, true, 0, std::nullopt},      {5, false, -1, std::nullopt},
        {5, false, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ResourceAmounts> r =
            Progression::campaign_reward(c.stage, c.hard, c.tier);
        const std::string name = "stage " + std::to_string(c.stage) + (c.hard ? " hard" : "") +
                                 " tier " + std::to_string(c.tier);
        ASSERT_EQ(r.has_value(), c.reward.has_value()) << name;
        if (!r) continue;
        EXPECT_EQ((A{r->sparks, r->details, r->cores}), *c.reward) << name << ": " << describe(*r);
    }
    // The stage list reads sparks first.
    const Dict d =
        Progression::campaign_reward(1, false)->to_dict(ResourceAmounts::Order::sparks_first);
    // With the tier left out, campaign_reward gives the win reward, tier 0.
    EXPECT_EQ(d, (Dict{{"sparks", 480}, {"details", 480}, {"cores", 2}}));
}

TEST(Progression, CampaignUnlocks) {
    Progression p;
    struct Check {
        int stage;
        bool hard;
        bool unlocked;
    };
    // Captures the profile by reference, so each call below judges the stars as they stand at that
    // moment.
    auto expect = [&](const char* when, std::initializer_list<Check> checks) {
        for (const Check& c : checks) {
            EXPECT_EQ(p.campaign_unlocked(c.stage, c.hard), c.unlocked)
                << when << ": stage " << c.stage << (c.hard ? " hard" : "");
        }
    };
    expect("new profile", {{1, false, true},
                           {2, false, false},
                           {1, true, false},
                           {0, false, false},
                           {11, false, false}});
    // Stars are stored at stage minus one, and a single star counts as a win. A stage opens once
    // the one before it has a star in the same mode.
    p.campaign_stars_normal[1 - 1] = 1;
    expect("stage 1 won", {{2, false, true}, {3, false, false}});
    p.campaign_stars_normal[2 - 1] = 2;
    expect("stage 2 won", {{3, false, true}, {1, true, false}});
    // Nine wins open stage 10 but not hard mode, which needs a star on all ten normal stages.
    for (int i = 0; i < 9; ++i) p.campaign_stars_normal[i] = 1;
    expect("nine stages won", {{10, false, true}, {1, true, false}});
    EXPECT_FALSE(p.campaign_hard_unlocked());
    p.campaign_stars_normal[9] = 3;
    EXPECT_TRUE(p.campaign_hard_unlocked());
    expect("every normal stage won", {{1, true, true}, {2, true, false}, {10, false, true}});
    // Inside hard mode only hard stars open the next stage; the normal ones opened no more than
    // its first.
    p.campaign_stars_hard[0] = 1;
    expect("hard stage 1 won", {{2, true, true}});
    EXPECT_EQ(p.campaign_best_stars(10), 3);
    EXPECT_EQ(p.campaign_best_stars(1, true), 1);
    EXPECT_EQ(p.campaign_best_stars(0), 0);
    EXPECT_EQ(p.campaign_best_stars(11, true), 0);
}

TEST(Progression, CampaignInfo) {
    Progression p;
    p.campaign_stars_normal[0] = 2;
    const std::optional<CampaignInfo> info = p.campaign_info(1);
    ASSERT_TRUE(info);
    const Dict d = info->to_dict();
    // The stage's own record comes first, the campaign keys after it.
    const std::vector<std::string> keys = {
        "stage",          "name",         "boss_kind",     "ability",      "radius",
        "difficulty",     "quota",        "spawn_seconds", "boss_seconds", "title",
        "description",    "boss_name",    "duration",      "waves",        "rewards",
        "repeat_rewards", "reward_tiers", "stars",         "unlocked",     "hard"};
    // Stops the test on a wrong size, because the loop reads the record by position.
    ASSERT_EQ(d.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(d.at(i).key.as_text(), keys[i]);
    EXPECT_EQ(d.get("title").as_text(), "Сектор 01 · Страж");
    EXPECT_EQ(d.get("boss_name").as_text(), "Страж");
    EXPECT_EQ(d.get("description").as_text(),
              "Сдержи натиск и победи босса. Восстановленная прочность учитывается в звёздах.");
    EXPECT_EQ(d.get("duration"), Value(150.0));
    EXPECT_EQ(d.get("waves"), Value(1));
    EXPECT_EQ(d.get("quota"), Value(624));
    // Best 2 stars: the next win adds only the tier 3 bonus to the win reward.
    EXPECT_EQ(d.get("rewards"), Value(Dict{{"sparks", 840}, {"details", 1180}, {"cores", 5}}));
    EXPECT_EQ(d.get("repeat_rewards"),
              Value(Dict{{"sparks", 480}, {"details", 480}, {"cores", 2}}));
    EXPECT_EQ(d.get("stars"), Value(2));
    EXPECT_EQ(d.get("unlocked"), Value(true));
    EXPECT_EQ(d.get("hard"), Value(false));
    const List* tiers = d.get("reward_tiers").list();
    ASSERT_TRUE(tiers);
    ASSERT_EQ(tiers->size(), 3u);
    EXPECT_EQ((*tiers)[0],
              Value(Dict{{"threshold", 1},
                         {"description", "Пройти этап"},
                         {"rewards", Dict{{"sparks", 360}, {"details", 820}, {"cores", 5}}},
                         {"claimed", true}}));
    EXPECT_EQ((*tiers)[1].dict()->get("description").as_text(), "Финиш с 75% прочности");
    EXPECT_EQ((*tiers)[1].dict()->get("claimed"), Value(true));
    EXPECT_EQ((*tiers)[2].dict()->get("description").as_text(), "Финиш с полной прочностью");
    EXPECT_EQ((*tiers)[2].dict()->get("claimed"), Value(false));

    // A first win at three stars in hard, on a locked stage.
    const std::optional<CampaignInfo> hard = p.campaign_info(10, true);
    ASSERT_TRUE(hard);
    EXPECT_EQ(hard->title, "Сектор 10 · Дирижёр");
    EXPECT_FALSE(hard->unlocked);
    // Hard stars are kept apart from normal ones, so the win and all three bonuses are still due,
    // each tripled: (1200 + 1900 + 1200 + 1600) * 3 = 17700 details, (7 + 14 + 7 + 8) * 3 = 108
    // cores and (1200 + 900 + 600 + 900) * 3 = 10800 sparks.
    EXPECT_EQ(hard->rewards, (ResourceAmounts{17700, 108, 10800}));
    EXPECT_FALSE(p.campaign_info(0));
    EXPECT_FALSE(p.campaign_info(11));
}

}  // namespace
}  // namespace zivolo
