/*
 * Checks how the profile credits rewards. A run claims its cumulative totals; the profile pays the
 * rise over what that run claimed before, clips it to the room in the wallet, and records both the
 * claimed totals and the credited part in a ledger keyed by the trimmed run id. A campaign win is
 * claimed once per run and adds its reward to the same totals. The tests of refusals copy the
 * profile first and compare it afterwards, because a refused operation has to leave no trace.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/profile/progression.hpp"

namespace zivolo {
namespace {

// Two separate limits: CAP bounds wallets, earned sums and wave records, TOTAL_CAP the totals a
// run may claim. A claim can therefore be valid and still not fit the wallet.
constexpr int64_t CAP = Progression::MAX_AMOUNT;
constexpr int64_t TOTAL_CAP = Progression::MAX_TOTAL;

std::string describe(const ResourceAmounts& a) {
    return std::to_string(a.details) + "/" + std::to_string(a.cores) + "/" +
           std::to_string(a.sparks) + " (details/cores/sparks)";
}

TEST(ProgressionClaims, CumulativeLedger) {
    struct Step {
        const char* name;
        const char* id;
        int64_t details, cores, sparks;
        ResourceAmounts credit;  // details, cores, sparks
        ResourceAmounts totals;  // recorded after the claim
    };
    // The rows share one profile and build on each other, so their order matters. In the mixed row
    // 120 details lie below the recorded 150 and pay nothing, while 9 cores against 5 pay 4.
    const Step steps[] = {
        {"first claim pays everything", "run-a", 100, 5, 300, {100, 5, 300}, {100, 5, 300}},
        {"the same totals again pay nothing", "run-a", 100, 5, 300, {0, 0, 0}, {100, 5, 300}},
        {"lower totals pay nothing", "run-a", 50, 1, 10, {0, 0, 0}, {100, 5, 300}},
        {"only the rise is paid", "run-a", 150, 5, 320, {50, 0, 20}, {150, 5, 320}},
        {"a mixed claim pays only what rose", "run-a", 120, 9, 320, {0, 4, 0}, {150, 9, 320}},
        {"a padded id is the same run", " \trun-a\n ", 150, 9, 320, {0, 0, 0}, {150, 9, 320}},
        {"another run has its own ledger", "run-b", 10, 0, 0, {10, 0, 0}, {10, 0, 0}},
    };
    Progression p;
    ResourceAmounts paid;
    for (const Step& s : steps) {
        // The two zeros are the wave and boss-wave records. Sparks come last, behind them, unlike
        // in ResourceAmounts, where they directly follow the cores.
        const ResourceAmounts credit = p.claim_resources(s.id, s.details, s.cores, 0, 0, s.sparks);
        EXPECT_EQ(credit, s.credit) << s.name << ": paid " << describe(credit);
        EXPECT_EQ(p.resource_totals(s.id), s.totals) << s.name;
        EXPECT_EQ(p.resource_credits(s.id), s.totals) << s.name << ": everything fit the wallet";
        paid.details += credit.details;
        paid.cores += credit.cores;
        paid.sparks += credit.sparks;
        EXPECT_EQ((ResourceAmounts{p.details, p.cores, p.sparks}), paid) << s.name;
        // total_earned is the sum for cores. Nothing is spent in this test, so the earned sums
        // equal the wallets.
        EXPECT_EQ((ResourceAmounts{p.total_details_earned, p.total_earned, p.total_sparks_earned}),
                  paid)
            << s.name;
    }
    // Seven claims but two ledgers: the padded id opened no third one.
    EXPECT_EQ(p.resource_claims.size(), 2u);
    EXPECT_EQ(p.resource_claims.entries()[0].id, "run-a");
    EXPECT_EQ(p.resource_claims.find("run-a")->to_dict(), (Dict{{"details", 150},
                                                                {"cores", 9},
                                                                {"sparks", 320},
                                                                {"credited_details", 150},
                                                                {"credited_cores", 9},
                                                                {"credited_sparks", 320}}));
}

TEST(ProgressionClaims, FullWalletRecordsTheWholeRise) {
    Progression p;
    // Ten short of the cap of 10^9: of the 50 claimed, 10 are paid, yet all 50 go into the totals.
    p.details = 999999990;
    p.total_details_earned = 999999990;
    EXPECT_EQ(p.claim_resources("run", 50, 0), (ResourceAmounts{10, 0, 0}));
    EXPECT_EQ(p.details, CAP);
    EXPECT_EQ(p.total_details_earned, CAP);
    EXPECT_EQ(p.resource_totals("run"), (ResourceAmounts{50, 0, 0}));
    EXPECT_EQ(p.resource_credits("run"), (ResourceAmounts{10, 0, 0}));
    // The 40 that did not fit are never paid, even once there is room.
    p.details = 0;
    EXPECT_EQ(p.claim_resources("run", 50, 0), ResourceAmounts{});
    EXPECT_EQ(p.details, 0);
    // The rise is measured against the recorded 50, not the credited 10, so 51 pays 1 and the
    // credited sum becomes 11.
    EXPECT_EQ(p.claim_resources("run", 51, 0), (ResourceAmounts{1, 0, 0}));
    EXPECT_EQ(p.resource_credits("run"), (ResourceAmounts{11, 0, 0}));
    // A wallet above the cap (never reached by the profile itself) is not lowered.
    p.sparks = CAP + 5;
    // The 100 new sparks find no room. The room counts as 0 and not as -5, which would take sparks
    // away.
    EXPECT_EQ(p.claim_resources("run", 51, 0, 0, 0, 100), ResourceAmounts{});
    EXPECT_EQ(p.sparks, CAP + 5);
}

TEST(ProgressionClaims, RecordsOnlyRise) {
    Progression p;
    p.claim_resources("run", 0, 0, 12, 10);
    EXPECT_EQ(p.highest_wave, 12);
    EXPECT_EQ(p.highest_boss_wave, 10);
    // The two records are judged separately: wave 3 is dropped while boss wave 20 of the same
    // claim counts.
    p.claim_resources("run", 0, 0, 3, 20);
    EXPECT_EQ(p.highest_wave, 12);
    EXPECT_EQ(p.highest_boss_wave, 20);
}

TEST(ProgressionClaims, RefusedClaimsChangeNothing) {
    struct Case {
        const char* name;
        std::string id;
        int64_t details, cores, wave, boss_wave, sparks;
    };
    // Each row has one argument out of range and the others valid, which shows that the valid part
    // is not paid either.
    const Case cases[] = {
        {"empty id", "", 1, 1, 0, 0, 1},
        {"white space only", " \t\r\n", 1, 1, 0, 0, 1},
        {"id of 257 characters", std::string(257, 'x'), 1, 1, 0, 0, 1},
        {"negative details", "run", -1, 1, 0, 0, 1},
        {"cores above 10^18", "run", 1, TOTAL_CAP + 1, 0, 0, 1},
        {"sparks above 10^18", "run", 1, 1, 0, 0, TOTAL_CAP + 1},
        {"negative wave record", "run", 1, 1, -1, 0, 1},
        {"boss record above the cap", "run", 1, 1, 0, CAP + 1, 1},
    };
    Progression p;
    p.claim_resources("run", 5, 5, 5, 5, 5);
    for (const Case& c : cases) {
        const Progression before = p;
        EXPECT_EQ(p.claim_resources(c.id, c.details, c.cores, c.wave, c.boss_wave, c.sparks),
                  ResourceAmounts{})
            << c.name;
        EXPECT_EQ(p, before) << c.name;
    }
    // The limits themselves are accepted; an id is counted in characters.
    EXPECT_EQ(p.claim_resources(std::string(256, 'y'), 1, 0), (ResourceAmounts{1, 0, 0}));
    std::string cyrillic;
    // This letter takes two bytes in UTF-8, so the id has 512 bytes but 256 characters.
    for (int i = 0; i < 256; ++i) cyrillic += "ж";
    EXPECT_EQ(p.claim_resources(cyrillic, 1, 0), (ResourceAmounts{1, 0, 0}));
    // The wallets already hold 5 + 1 + 1 = 7 details, 5 cores and 5 sparks, so the claim pays what
    // is left below CAP while the totals keep the full 10^18.
    EXPECT_EQ(p.claim_resources("big", TOTAL_CAP, TOTAL_CAP, CAP, CAP, TOTAL_CAP),
              (ResourceAmounts{CAP - 7, CAP - 5, CAP - 5}));
    EXPECT_EQ(p.resource_totals("big"), (ResourceAmounts{TOTAL_CAP, TOTAL_CAP, TOTAL_CAP}));
}

TEST(ProgressionClaims, LedgerKeepsTheNewest128Runs) {
    Progression p;
    for (int i = 0; i < 128; ++i) p.claim_resources("run-" + std::to_string(i), 1, 0);
    ASSERT_EQ(p.resource_claims.size(), 128u);
    // Writing a run again keeps its place in the order.
    EXPECT_EQ(p.claim_resources("run-0", 2, 0), (ResourceAmounts{1, 0, 0}));
    EXPECT_EQ(p.resource_claims.entries().front().id, "run-0");

    // The 129th id pushes out the first inserted one. That is run-0, although it was written most
    // recently: the order does not follow use.
    p.claim_resources("run-128", 1, 0);
    EXPECT_EQ(p.resource_claims.size(), 128u);
    EXPECT_FALSE(p.resource_claims.contains("run-0"));
    EXPECT_EQ(p.resource_claims.entries().front().id, "run-1");
    EXPECT_EQ(p.resource_claims.entries().back().id, "run-128");
    EXPECT_EQ(p.resource_totals("run-0"), ResourceAmounts{});

    // The campaign ledger drops its first-inserted run the same way.
    for (int i = 0; i < 10; ++i) p.campaign_stars_normal[i] = 1;
    for (int i = 0; i < 129; ++i) {
        ASSERT_TRUE(p.claim_campaign("win-" + std::to_string(i), 1, false, 1)) << i;
    }
    EXPECT_EQ(p.campaign_claims.size(), 128u);
    EXPECT_FALSE(p.campaign_receipt("win-0"));
    EXPECT_TRUE(p.campaign_receipt("win-1"));
}

TEST(ProgressionClaims, LegacyBossClaimsCountAsCores) {
    Progression p;
    // The entry of 4 reads as 4 * 3 = 12 cores, both claimed and credited. A claim of 12 therefore
    // pays nothing, and one of 15 pays 3.
    p.boss_claims.set("old", 4);
    EXPECT_EQ(p.resource_totals(" old "), (ResourceAmounts{0, 12, 0}));
    EXPECT_EQ(p.resource_credits("old"), (ResourceAmounts{0, 12, 0}));
    EXPECT_EQ(p.claim_resources("old", 0, 12), ResourceAmounts{});
    EXPECT_EQ(p.claim_resources("old", 7, 15), (ResourceAmounts{7, 3, 0}));
    EXPECT_EQ(p.resource_credits("old"), (ResourceAmounts{7, 15, 0}));
}

TEST(ProgressionClaims, CampaignWin) {
    Progression p;
    const std::optional<CampaignReceipt> first = p.claim_campaign("run-1", 1, false, 3);
    ASSERT_TRUE(first);
    // Win reward and star tiers in one sum: 480 of the 2480 details are for the win, as the repeat
    // win below shows, and 2000 for the three stars.
    EXPECT_EQ(first->to_dict(),
              (Dict{{"stage", 1},
                    {"hard", false},
                    {"stars", 3},
                    {"previous_stars", 0},
                    {"rewards", Dict{{"details", 2480}, {"cores", 12}, {"sparks", 1440}}}}));
    EXPECT_EQ(p.campaign_best_stars(1), 3);
    EXPECT_EQ((ResourceAmounts{p.details, p.cores, p.sparks}), (ResourceAmounts{2480, 12, 1440}));

    // The same run again: its first receipt, nothing paid, whatever is asked.
    const Progression after_first = p;
    EXPECT_EQ(p.claim_campaign(" run-1 ", 2, false, 1), first);
    EXPECT_EQ(p.claim_campaign("run-1", 1, true, 2), first);
    EXPECT_EQ(p, after_first);
    EXPECT_EQ(p.campaign_receipt("\trun-1"), first);

    // A repeat win that does not beat the record pays the win reward alone.
    const std::optional<CampaignReceipt> again = p.claim_campaign("run-2", 1, false, 3);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->previous_stars, 3);
    EXPECT_EQ(again->rewards, (ResourceAmounts{480, 2, 480}));

    // A lower result keeps the record; a better one pays only the new tiers.
    ASSERT_TRUE(p.claim_campaign("run-3", 2, false, 1));
    // Win reward, second star and third star, which makes 1920 details, 10 cores and 1260 sparks.
    // The first star was already paid to run-3.
    EXPECT_EQ(p.claim_campaign("run-4", 2, false, 3)->rewards,
              (ResourceAmounts{560 + 560 + 800, 3 + 3 + 4, 560 + 280 + 420}));
    ASSERT_TRUE(p.claim_campaign("run-5", 2, false, 2));
    EXPECT_EQ(p.campaign_best_stars(2), 3);
}

TEST(ProgressionClaims, CampaignWinOnTopOfTheBattle) {
    Progression p;
    p.claim_resources("run", 100, 1, 4, 2, 50);
    const std::optional<CampaignReceipt> r = p.claim_campaign("run", 1, false, 1);
    ASSERT_TRUE(r);
    // Win reward plus first star: 1300 details, 7 cores and 840 sparks. They are added to the
    // battle's 100, 1 and 50 in the run's totals, not compared with them as a cumulative claim
    // would be.
    EXPECT_EQ(r->rewards, (ResourceAmounts{480 + 820, 2 + 5, 480 + 360}));
    EXPECT_EQ(p.resource_totals("run"), (ResourceAmounts{100 + 1300, 1 + 7, 50 + 840}));
    EXPECT_EQ(p.highest_wave, 4);
    EXPECT_EQ(p.highest_boss_wave, 2);

    // A full wallet clips what the receipt shows.
    Progression full;
    full.cores = CAP - 4;
    full.total_earned = CAP - 4;
    const std::optional<CampaignReceipt> clipped = full.claim_campaign("run", 1, false, 1);
    ASSERT_TRUE(clipped);
    // 7 cores are due and 4 fit, so the receipt shows 4 while the totals below keep 7.
    EXPECT_EQ(clipped->rewards, (ResourceAmounts{1300, 4, 840}));
    EXPECT_EQ(full.resource_totals("run"), (ResourceAmounts{1300, 7, 840}));
    EXPECT_EQ(full.cores, CAP);
}

TEST(ProgressionClaims, RefusedCampaignClaimsChangeNothing) {
    struct Case {
        const char* name;
        std::string id;
        int stage;
        bool hard;
        int stars;
    };
    const Case cases[] = {
        {"empty id", "  ", 1, false, 3},
        {"id too long", std::string(300, 'r'), 1, false, 3},
        {"locked stage", "run", 3, false, 3},
        {"hard before every normal stage is won", "run", 1, true, 3},
        {"no stage 0", "run", 0, false, 1},
        {"no stage 11", "run", 11, false, 1},
        {"zero stars", "run", 1, false, 0},
        {"four stars", "run", 2, false, 4},
        {"totals that would pass 10^18", "full", 1, false, 1},
    };
    Progression p;
    // This star also opens stage 2 and leaves stage 3 locked, so the row with four stars on stage
    // 2 fails for its stars alone.
    p.campaign_stars_normal[0] = 1;
    // Stage 1 already has its star, so a win there pays the 480 details alone.
    p.claim_resources("full", TOTAL_CAP - 479, 0);
    for (const Case& c : cases) {
        const Progression before = p;
        EXPECT_FALSE(p.claim_campaign(c.id, c.stage, c.hard, c.stars)) << c.name;
        EXPECT_EQ(p, before) << c.name;
    }
    // Exactly up to the cap is fine: a first win with one star pays 1300 details.
    Progression q;
    q.claim_resources("full", TOTAL_CAP - 1300, 0);
    EXPECT_TRUE(q.claim_campaign("full", 1, false, 1));
    EXPECT_EQ(q.resource_totals("full").details, TOTAL_CAP);
}

// Many random sequences of every changing operation, from random states at and
// near the caps: the wallet never leaves its caps, and a refused operation
// leaves the profile exactly as it was.
TEST(ProgressionClaims, RandomOperationsKeepTheCaps) {
    // The fixed seed lets a reported sequence and op be reached again with the same standard
    // library.
    std::mt19937_64 rng(20261231);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    // Mostly small amounts, sometimes right at the edges.
    auto amount = [&](int64_t cap) {
        // Both ends of pick are included, so there are five outcomes: one each for 0 to 10, for up
        // to 25 below the cap and for the full range, and two for 0 to 5000.
        switch (pick(0, 4)) {
            case 0:
                return pick(0, 10);
            case 1:
                return cap - pick(0, 25);
            case 2:
                return pick(0, cap);
            default:
                return pick(0, 5000);
        }
    };
    // "a" and " a " are the same run, so one ledger is claimed under two spellings. The last three
    // are not valid ids.
    const std::vector<std::string> ids = {"a", "b", " a ", "c\t", "", "   ", std::string(257, 'z')};
    const std::vector<std::string> targets = {"details", "cores", "gold"};

    // An ASSERT inside the lambda leaves the lambda and not the test, so the sequence goes on
    // after a broken rule; the text in where tells the place.
    auto check_caps = [](const Progression& p, int sequence, int op) {
        const std::string where =
            "sequence " + std::to_string(sequence) + " op " + std::to_string(op);
        for (int64_t wallet : {p.details, p.cores, p.sparks}) {
            ASSERT_GE(wallet, 0) << where;
            ASSERT_LE(wallet, CAP) << where;
        }
        ASSERT_LE(p.total_details_earned, CAP) << where;
        ASSERT_LE(p.total_earned, CAP) << where;
        ASSERT_LE(p.total_sparks_earned, CAP) << where;
        // The earned sum may run ahead of the wallet by what was spent, but must not fall behind
        // it.
        ASSERT_GE(p.total_details_earned, p.details) << where;
        ASSERT_GE(p.total_earned, p.cores) << where;
        ASSERT_GE(p.total_sparks_earned, p.sparks) << where;
        ASSERT_LE(p.highest_wave, CAP) << where;
        ASSERT_LE(p.highest_boss_wave, CAP) << where;
        for (int32_t level : p.levels) ASSERT_LE(level, CAP) << where;
        for (int32_t level : p.research_levels) ASSERT_LE(level, CAP) << where;
        for (int i = 0; i < Progression::STAGE_COUNT; ++i) {
            ASSERT_LE(p.campaign_stars_normal[i], 3) << where;
            ASSERT_LE(p.campaign_stars_hard[i], 3) << where;
            // Stages are won in order, so a star needs one on the stage before it. Hard stage 1 in
            // turn needs normal stage 10.
            if (i > 0 && p.campaign_stars_normal[i] > 0) {
                ASSERT_GT(p.campaign_stars_normal[i - 1], 0) << where;
            }
        }
        if (p.campaign_stars_hard[0] > 0) {
            ASSERT_GT(p.campaign_stars_normal[9], 0) << where;
        }
        ASSERT_LE(p.resource_claims.size(), Progression::MAX_CLAIMED_RUNS) << where;
        for (const auto& entry : p.resource_claims) {
            const ResourceClaim& c = entry.value;
            for (int64_t t : {c.totals.details, c.totals.cores, c.totals.sparks}) {
                ASSERT_LE(t, TOTAL_CAP) << where;
            }
            // A full wallet can make the credited part smaller than the claimed one, but nothing
            // can make it larger.
            ASSERT_LE(c.credited.details, c.totals.details) << where;
            ASSERT_LE(c.credited.cores, c.totals.cores) << where;
            ASSERT_LE(c.credited.sparks, c.totals.sparks) << where;
        }
    };

    for (int sequence = 0; sequence < 150; ++sequence) {
        Progression p;
        p.details = amount(CAP);
        p.cores = amount(CAP);
        p.sparks = amount(CAP);
        // A random start has to satisfy the checked rules itself, hence earned sums no lower than
        // the wallets and, below, stars on an unbroken run of first stages.
        p.total_details_earned = std::max(p.details, amount(CAP));
        p.total_earned = std::max(p.cores, amount(CAP));
        p.total_sparks_earned = std::max(p.sparks, amount(CAP));
        p.exchange_count = pick(0, 34);
        p.levels[0] = static_cast<int32_t>(amount(CAP));
        p.levels[1] = static_cast<int32_t>(amount(CAP));
        p.research_levels[pick(0, 12)] = static_cast<int32_t>(amount(CAP));
        const int won = static_cast<int>(pick(0, 10));
        for (int i = 0; i < won; ++i) p.campaign_stars_normal[i] = static_cast<int32_t>(pick(1, 3));

        for (int op = 0; op < 120; ++op) {
            const Progression before = p;
            bool refused = false;
            switch (pick(0, 5)) {
                case 0:
                    refused = !p.buy_research(static_cast<int>(pick(-1, 13)));
                    break;
                case 1:
                    refused = !p.buy_global(static_cast<int>(pick(-1, 3)));
                    break;
                case 2:
                    refused = !p.exchange(targets[pick(0, 2)]);
                    break;
                case 3: {
                    const std::string& id = ids[pick(0, ids.size() - 1)];
                    const bool bad_id = !Progression::run_key(id);
                    const bool bad_total = pick(0, 9) == 0;
                    const int64_t details = bad_total ? TOTAL_CAP + pick(1, 5) : amount(TOTAL_CAP);
                    const int64_t wave = pick(0, 9) == 0 ? -pick(1, 5) : pick(0, 50);
                    const ResourceAmounts credit = p.claim_resources(
                        id, details, amount(TOTAL_CAP), wave, pick(0, 50), amount(TOTAL_CAP));
                    // The refusal is worked out from the arguments, because an empty credit does
                    // not prove it: a valid claim whose totals did not rise pays nothing too.
                    refused = bad_id || bad_total || wave < 0;
                    if (refused) {
                        ASSERT_EQ(credit, ResourceAmounts{})
                            << "sequence " << sequence << " op " << op;
                    }
                    break;
                }
                // Takes two of the six outcomes. Stages 0 to 11 and stars 0 to 4 go one beyond the
                // valid 1 to 10 and 1 to 3 on both sides.
                default:
                    refused = !p.claim_campaign(ids[pick(0, ids.size() - 1)],
                                                static_cast<int>(pick(0, 11)), pick(0, 1) == 1,
                                                static_cast<int>(pick(0, 4)));
                    break;
            }
            if (refused) {
                // Compares the whole profile, so a price taken or a ledger row added before the
                // refusal would show.
                ASSERT_EQ(p, before) << "sequence " << sequence << " op " << op;
            }
            check_caps(p, sequence, op);
        }
    }
}

}  // namespace
}  // namespace zivolo
