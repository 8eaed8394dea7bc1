/*
 * Checks that a Progression survives the trip to a versioned Dict record and back, and from there
 * to a file and back. The builders at the top make a fresh record on each call, so a case can
 * damage its copy without touching the next one. Table-driven tests then hand those records to
 * restore, which has to upgrade older versions, refuse bad input and leave the profile as it was
 * after a refusal. The file tests run the same profiles through save and load in a temporary
 * folder, where a process-wide fault hook can make single steps of a write fail.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/progression.hpp"
#include "platform/atomic_file.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {
namespace {

namespace fs = std::filesystem;

// A profile that has been played: claims in a non-alphabetical order, stars,
// purchases, an exchange, legacy levels and legacy boss claims.
Progression played_profile() {
    // The amounts matter less than the variety: the ledgers are filled in an order that sorting
    // would change, so a restore that reorders them is noticed.
    Progression p;
    p.claim_resources("zeta-run", 900, 7, 40, 0, 2500);
    p.claim_resources("alpha-run", 300, 2, 12, 10, 800);
    p.claim_campaign("mid-run", 1, false, 3);
    p.claim_campaign("beta-run", 2, false, 2);
    // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a function
    // that returns a Progression. Both calls must succeed, as later cases count on their traces:
    // this purchase is the 1 in the levels {1, 0, 4} that the snapshot test expects.
    EXPECT_TRUE(p.buy_global(0));
    EXPECT_TRUE(p.exchange("details"));
    p.levels[2] = 4;
    p.weapon_levels[3] = 2;
    p.onboarding_seen = true;
    // Boss claims of 2 and of 0 are both covered. The 0 is accepted only because old-run is also
    // listed in claimed_runs below; the refused case with ghost-run shows the same value without a
    // listed id.
    p.boss_claims.set("legacy-run", 2);
    p.boss_claims.set("old-run", 0);
    p.deaths = 3;
    // These fields have to agree with each other or restore refuses the record: the last claimed
    // run is the final entry of the list, and deaths is nonzero when the list is not empty. Three
    // deaths with two listed runs is allowed, so the numbers need not be equal.
    p.claimed_runs = {"old-run", "legacy-run"};
    p.last_claimed_run = "legacy-run";
    return p;
}

Dict played_record() {
    return played_profile().snapshot();
}

// The smallest profile of the first version: 5 cores.
Dict v1_record() {
    // There is no cores key yet, so the single balance arrives as currency and restore puts it
    // into cores. A balance of 5 is the most that total_earned 5 permits; one more is a refused
    // case. An empty claimed_runs has to go with deaths 0.
    return Dict{
        {"version", 1},
        {"currency", 5},
        {"deaths", 0},
        {"total_earned", 5},
        {"levels", Int32Array{0, 0, 0}},
        {"last_claimed_run", ""},
        {"claimed_runs", List{}},
    };
}

Dict v3_record() {
    Dict r = v1_record();
    r.set("version", 3);
    // Thirteen entries are required, and index 3 alone is nonzero so that a shifted or dropped
    // entry shows up as a difference.
    r.set("weapon_levels", Int32Array{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return r;
}

// Wallets and research arrive; a claim records only what was claimed.
Dict v4_record() {
    Dict r = v3_record();
    r.set("version", 4);
    // cores now stands beside the older currency key, and the two must be equal. Both are 5 here,
    // the currency coming from the version 1 base.
    r.set("cores", 5);
    r.set("details", 10);
    r.set("total_details_earned", 10);
    r.set("highest_wave", 7);
    r.set("highest_boss_wave", 5);
    // Thirteen entries again. The first belongs to the core and may not be 0, which a refused case
    // checks.
    r.set("research_levels", Int32Array{2, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0});
    r.set("resource_claims", Dict{{"run-a", Dict{{"details", 10}, {"cores", 2}}}});
    return r;
}

Dict v5_record() {
    Dict r = v4_record();
    r.set("version", 5);
    r.set("sparks", 70);
    r.set("total_sparks_earned", 90);
    r.set("exchange_count", 2);
    // From this version on a claim carries both triples, first what was claimed and then what was
    // credited, each as details, cores, sparks. Here 90 sparks were claimed and 80 credited, so a
    // reader that mixes up the two triples fails the comparison.
    r.set("resource_claims", Dict{{"run-a", ResourceClaim{{10, 2, 90}, {10, 2, 80}}.to_dict()}});
    return r;
}

// Returns a reference into the record itself, so a change made through it alters the record under
// test. The key must be present and hold a dict, because neither is checked before the
// dereference.
Dict& nested(Dict& record, const char* key) {
    return *record.find(key)->dict();
}

// The letter takes two bytes in UTF-8, so 256 letters are 512 bytes. That lets the key length
// tests tell a limit counted in letters from one counted in bytes.
std::string cyrillic(size_t letters) {
    std::string s;
    for (size_t i = 0; i < letters; ++i) s += "я";
    return s;
}

// Each case pairs an old record with edits to a new Progression that describe the expected result.
// Fields an expectation leaves alone must come out of restore with their default values, whatever
// the profile held before.
TEST(ProgressionSave, OlderVersionsTakeTheirDefaults) {
    struct Case {
        const char* name;
        std::function<Dict()> record;
        std::function<void(Progression&)> expect;  // applied to a new profile
    };
    // Shared by several cases, some of which call it through a reference capture. Research is set
    // explicitly because a record without research_levels gets the default unlocks.
    const auto v1_profile = [](Progression& e) {
        e.cores = 5;
        e.total_earned = 5;
        e.research_levels = ResearchCatalog::default_unlocked();
    };
    const Case cases[] = {
        {"version 1", v1_record, v1_profile},
        {"version 2 reads as version 1",
         [] {
             Dict r = v1_record();
             r.set("version", 2);
             return r;
         },
         v1_profile},
        {"version 1 with onboarding and legacy boss claims",
         [] {
             Dict r = v1_record();
             r.set("onboarding_seen", true);
             // boss-run is not in claimed_runs, which is empty here, and the record is still
             // accepted because the claim is not 0.
             r.set("boss_claims", Dict{{"boss-run", 2}});
             return r;
         },
         [&](Progression& e) {
             v1_profile(e);
             e.onboarding_seen = true;
             e.boss_claims.set("boss-run", 2);
         }},
        {"version 1 ignores keys of later versions, even mistyped ones",
         [] {
             Dict r = v1_record();
             // None of these values may reach the profile or cause a refusal. The stars 1, 0, 3
             // skip a stage and would be refused in a version 6 record, so the case also shows
             // that keys are not validated before their version introduces them.
             r.set("details", 99);
             r.set("sparks", "many");
             r.set("research_levels", List{1, 2});
             r.set("campaign_stars_normal", Int32Array{1, 0, 3});
             r.set("resource_claims", 4);
             return r;
         },
         v1_profile},
        {"version 3 adds legacy weapon levels", v3_record,
         [&](Progression& e) {
             v1_profile(e);
             e.weapon_levels[3] = 2;
         }},
        {"version 4: a two-entry claim was paid in full", v4_record,
         [](Progression& e) {
             e.cores = 5;
             e.total_earned = 5;
             e.details = 10;
             e.total_details_earned = 10;
             e.highest_wave = 7;
             e.highest_boss_wave = 5;
             e.research_levels = {2, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0};
             e.weapon_levels[3] = 2;
             // With no credited entries, the credited triple is taken from the claimed one: 10
             // details and 2 cores claimed become 10 and 2 credited. Sparks did not exist yet and
             // are 0 in both.
             e.resource_claims.set("run-a", ResourceClaim{{10, 2, 0}, {10, 2, 0}});
         }},
        {"version 4: a four-entry claim keeps what was paid",
         [] {
             Dict r = v4_record();
             // The credited amounts are lower than the claimed ones, 4 of 10 details and 1 of 2
             // cores, so copying the claim over them would be caught. total_details_earned stays
             // at 10 although only 4 were credited: restore does not demand that they match.
             r.set("resource_claims", Dict{{"run-a", Dict{{"details", 10},
                                                          {"cores", 2},
                                                          {"credited_details", 4},
                                                          {"credited_cores", 1}}}});
             return r;
         },
         [](Progression& e) {
             e.cores = 5;
             e.total_earned = 5;
             e.details = 10;
             e.total_details_earned = 10;
             e.highest_wave = 7;
             e.highest_boss_wave = 5;
             e.research_levels = {2, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0};
             e.weapon_levels[3] = 2;
             e.resource_claims.set("run-a", ResourceClaim{{10, 2, 0}, {4, 1, 0}});
         }},
        {"version 5 adds sparks and the exchange", v5_record,
         [](Progression& e) {
             e.cores = 5;
             e.total_earned = 5;
             e.details = 10;
             e.total_details_earned = 10;
             e.sparks = 70;
             e.total_sparks_earned = 90;
             e.exchange_count = 2;
             e.highest_wave = 7;
             e.highest_boss_wave = 5;
             e.research_levels = {2, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0};
             e.weapon_levels[3] = 2;
             e.resource_claims.set("run-a", ResourceClaim{{10, 2, 90}, {10, 2, 80}});
         }},
    };
    for (const Case& c : cases) {
        Progression expected;
        c.expect(expected);
        // Restoring over a played profile rather than an empty one exposes any field that an old
        // record lacks and restore forgets to reset.
        Progression p = played_profile();
        // Fatal, since comparing fields after a refused restore would only add noise.
        ASSERT_TRUE(p.restore(c.record())) << c.name;
        // These two are compared on their own so that a failure prints the values; the comparison
        // of whole profiles only says that something differs.
        EXPECT_EQ(p.cores, expected.cores) << c.name;
        EXPECT_EQ(p.research_levels, expected.research_levels) << c.name;
        EXPECT_TRUE(p == expected) << c.name << ": some other field differs";
        // The upgraded profile is a valid profile of today and can be saved.
        Progression again;
        EXPECT_TRUE(again.restore(p.snapshot())) << c.name;
        EXPECT_TRUE(again == p) << c.name;
    }
}

// The cases try to break one rule at a time and keep the rest of the record valid, so that a
// refusal can be traced to that rule.
TEST(ProgressionSave, RefusedRecordsChangeNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the bases are the builders above, used
        // unaltered; the alteration goes into the second callable.
        Dict (*base)();
        std::function<void(Dict&)> change;
    };
    const Case cases[] = {
        {"levels as a plain list", v1_record,
         [](Dict& r) {
             // The values are right and only the container type is wrong: a List is not accepted
             // in place of an Int32Array.
             r.set("levels", List{0, 0, 0});
         }},
        {"levels of two entries", v1_record,
         [](Dict& r) {
             r.set("levels", Int32Array{0, 0});
         }},
        {"a negative global level", played_record,
         [](Dict& r) {
             r.set("levels", Int32Array{-1, 0, 0});
         }},
        {"version as a real", played_record, [](Dict& r) { r.set("version", 6.0); }},
        {"version 7", played_record, [](Dict& r) { r.set("version", 7); }},
        {"version 0", v1_record, [](Dict& r) { r.set("version", 0); }},
        {"currency missing", v1_record, [](Dict& r) { r.erase("currency"); }},
        {"deaths as a real", v1_record, [](Dict& r) { r.set("deaths", 0.0); }},
        {"onboarding_seen as an integer", v1_record, [](Dict& r) { r.set("onboarding_seen", 1); }},
        {"currency above total_earned", v1_record, [](Dict& r) { r.set("currency", 6); }},
        {"cores differ from currency", played_record,
         [](Dict& r) { r.set("cores", r.get("currency").as_int() + 1); }},
        {"details above total_details_earned", played_record,
         [](Dict& r) { r.set("details", r.get("total_details_earned").as_int() + 1); }},
        {"sparks above total_sparks_earned", played_record,
         [](Dict& r) { r.set("sparks", r.get("total_sparks_earned").as_int() + 1); }},
        {"a wallet above the cap", played_record,
         [](Dict& r) {
             // The total is raised together with the wallet. Otherwise the record would already
             // fail for having more details than were ever earned, and the cap would go untested.
             r.set("details", Progression::MAX_AMOUNT + 1);
             r.set("total_details_earned", Progression::MAX_AMOUNT + 1);
         }},
        {"a negative exchange count", played_record, [](Dict& r) { r.set("exchange_count", -1); }},
        {"research missing at version 4", v4_record, [](Dict& r) { r.erase("research_levels"); }},
        {"research of the core at 0", v4_record,
         [](Dict& r) {
             r.set("research_levels", Int32Array{0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0});
         }},
        {"twelve weapon levels at version 3", v3_record,
         [](Dict& r) { r.set("weapon_levels", Int32Array(12, 0)); }},
        {"normal stars 1, 0, 2", played_record,
         [](Dict& r) {
             // Stage 3 has stars while stage 2 has none, which breaks the order in which stages
             // open.
             r.set("campaign_stars_normal", Int32Array{1, 0, 2, 0, 0, 0, 0, 0, 0, 0});
         }},
        {"four stars", played_record,
         [](Dict& r) {
             r.set("campaign_stars_normal", Int32Array{4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }},
        {"nine normal stages", played_record,
         [](Dict& r) { r.set("campaign_stars_normal", Int32Array(9, 0)); }},
        {"hard stage 1 without normal stage 10", played_record,
         [](Dict& r) {
             // The played profile has stars on normal stages 1 and 2 only, so the hard stages are
             // still closed. The limits test has the accepted counterpart.
             r.set("campaign_stars_hard", Int32Array{1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }},
        {"campaign claims missing at version 6", played_record,
         [](Dict& r) { r.erase("campaign_claims"); }},
        {"a campaign win on stage 11", played_record,
         [](Dict& r) { nested(r, "campaign_claims").at(0).value.dict()->set("stage", 11); }},
        {"a campaign win whose hard is an integer", played_record,
         [](Dict& r) { nested(r, "campaign_claims").at(0).value.dict()->set("hard", 0); }},
        {"a campaign reward above the cap", played_record,
         [](Dict& r) {
             // Entry 0 is the receipt of mid-run, the first campaign claim made. Both references
             // point into the record, so setting the reward changes what restore will read.
             Dict& receipt = *nested(r, "campaign_claims").at(0).value.dict();
             nested(receipt, "rewards").set("cores", Progression::MAX_AMOUNT + 1);
         }},
        {"claimed_runs with a repeated id", played_record,
         [](Dict& r) {
             // The last entry is still legacy-run, in agreement with last_claimed_run, and deaths
             // is 3, so the repeated id is the only thing wrong.
             r.set("claimed_runs", List{"old-run", "legacy-run", "legacy-run"});
         }},
        {"one claimed run with deaths 0", v1_record,
         [](Dict& r) {
             // deaths is still 0 from the version 1 base, and that is the contradiction: the list
             // and the last run agree with each other.
             r.set("claimed_runs", List{"run"});
             r.set("last_claimed_run", "run");
         }},
        {"no claimed run but a last one", v1_record,
         [](Dict& r) { r.set("last_claimed_run", "run"); }},
        {"no claimed run but deaths 1", v1_record, [](Dict& r) { r.set("deaths", 1); }},
        {"the last claimed run is not the last entry", played_record,
         [](Dict& r) { r.set("last_claimed_run", "old-run"); }},
        {"a claimed run that is not a text", played_record,
         [](Dict& r) {
             r.set("claimed_runs", List{"old-run", 5});
         }},
        {"claimed_runs as packed bytes", v1_record,
         [](Dict& r) { r.set("claimed_runs", Bytes{}); }},
        {"a boss claim of 0 whose id is not claimed", played_record,
         [](Dict& r) { nested(r, "boss_claims").set("ghost-run", 0); }},
        {"a boss claim above 333333333", played_record,
         [](Dict& r) { nested(r, "boss_claims").set("legacy-run", 333333334); }},
        {"a version 4 claim of 3 entries", v4_record,
         [](Dict& r) {
             // Version 4 knows claims of two entries and of four. Three entries, with the credited
             // cores left out, match neither form.
             r.set("resource_claims",
                   Dict{{"run-a", Dict{{"details", 10}, {"cores", 2}, {"credited_details", 10}}}});
         }},
        {"a version 5 claim of the version 4 shape", v5_record,
         [](Dict& r) {
             r.set("resource_claims", Dict{{"run-a", Dict{{"details", 10}, {"cores", 2}}}});
         }},
        {"paid more than claimed", played_record,
         [](Dict& r) {
             Dict& claim = *nested(r, "resource_claims").at(0).value.dict();
             // One more credited than claimed is the smallest breach of the rule that credit never
             // exceeds the claim.
             claim.set("credited_sparks", claim.get("sparks").as_int() + 1);
         }},
        {"a claimed total above 10^18", played_record,
         [](Dict& r) {
             nested(r, "resource_claims")
                 .at(0)
                 .value.dict()
                 ->set("details", Progression::MAX_TOTAL + 1);
         }},
        {"a claim key with a leading space", played_record,
         [](Dict& r) {
             nested(r, "resource_claims").set(" padded-run", ResourceClaim{}.to_dict());
         }},
        {"a claim key of 257 letters", played_record,
         [](Dict& r) {
             nested(r, "resource_claims").set(cyrillic(257), ResourceClaim{}.to_dict());
         }},
        {"a claim key that is not UTF-8", played_record,
         [](Dict& r) { nested(r, "resource_claims").set("run-\xff", ResourceClaim{}.to_dict()); }},
        {"an integer claim key", played_record,
         [](Dict& r) { nested(r, "resource_claims").set(7, ResourceClaim{}.to_dict()); }},
        {"129 claimed runs", played_record,
         [](Dict& r) {
             Dict& claims = nested(r, "resource_claims");
             // The loop runs on the size, not on a fixed count, because the played profile already
             // holds four claims: zeta-run, alpha-run, mid-run and beta-run. It adds run-0 to
             // run-124, and 4 + 125 gives 129, one above the limit.
             for (int i = 0; claims.size() < 129; ++i) {
                 claims.set("run-" + std::to_string(i), ResourceClaim{}.to_dict());
             }
         }},
    };
    const Progression before = played_profile();
    for (const Case& c : cases) {
        Progression untouched;
        // The unaltered base has to be accepted first. If it were refused for some other reason,
        // every case built on it would pass without testing its own change.
        ASSERT_TRUE(untouched.restore(c.base())) << c.name << ": the base record itself";
        Dict record = c.base();
        c.change(record);
        Progression p = before;
        EXPECT_FALSE(p.restore(record)) << c.name;
        // Catches a restore that writes some fields before it finds the bad one.
        EXPECT_TRUE(p == before) << c.name << ": a field changed";
    }
}

// Counterparts of the refused cases, each just inside a limit, so that a check that is one too
// strict fails here. Only acceptance is tested, not the resulting fields.
TEST(ProgressionSave, AcceptedAtTheLimits) {
    struct Case {
        const char* name;
        Dict (*base)();
        std::function<void(Dict&)> change;
    };
    const Case cases[] = {
        {"a claim key of exactly 256 letters", played_record,
         [](Dict& r) {
             nested(r, "resource_claims").set(cyrillic(256), ResourceClaim{}.to_dict());
         }},
        {"128 claimed runs with 128 deaths", v1_record,
         [](Dict& r) {
             List runs;
             for (int i = 0; i < 128; ++i) runs.push_back("run-" + std::to_string(i));
             r.set("claimed_runs", runs);
             // Has to be the last entry pushed above, and the loop ends at run-127.
             r.set("last_claimed_run", "run-127");
             r.set("deaths", 128);
         }},
        {"hard stage 1 once every normal stage has a star", played_record,
         [](Dict& r) {
             // One star on each of the ten normal stages is enough to open hard stage 1, whose 3
             // is also the highest star count; 4 is refused.
             r.set("campaign_stars_normal", Int32Array(10, 1));
             r.set("campaign_stars_hard", Int32Array{3, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }},
        {"a campaign win with keys of its own", played_record,
         [](Dict& r) { nested(r, "campaign_claims").at(0).value.dict()->set("title", "x"); }},
    };
    for (const Case& c : cases) {
        Dict record = c.base();
        c.change(record);
        Progression p;
        EXPECT_TRUE(p.restore(record)) << c.name;
    }
}

// Covers the shape of the record, the replacement of existing ledgers and the insertion order of
// claims, which decides what is dropped when a ledger is full.
TEST(ProgressionSave, SnapshotRestoresTheWholeProfile) {
    const Progression played = played_profile();
    const Dict s = played.snapshot();

    std::vector<std::string> keys;
    for (const DictEntry& e : s) keys.emplace_back(e.key.as_text());
    // The keys are compared as an ordered list, so adding, removing or moving a key in snapshot
    // means changing this list too.
    const std::vector<std::string> expected_keys = {
        "version",
        "currency",
        "cores",
        "details",
        "sparks",
        "exchange_count",
        "levels",
        "weapon_levels",
        "research_levels",
        "onboarding_seen",
        "deaths",
        "total_earned",
        "total_details_earned",
        "total_sparks_earned",
        "highest_wave",
        "highest_boss_wave",
        "last_claimed_run",
        "claimed_runs",
        "boss_claims",
        "resource_claims",
        "campaign_stars_normal",
        "campaign_stars_hard",
        "campaign_claims",
    };
    EXPECT_EQ(keys, expected_keys);
    EXPECT_EQ(s.get("version"), Value(6));
    // The 1 comes from the purchase with buy_global(0) and the 4 from the direct assignment to
    // levels[2].
    EXPECT_EQ(s.get("levels"), Value(Int32Array{1, 0, 4}));
    EXPECT_EQ(s.get("campaign_stars_normal"), Value(Int32Array{3, 2, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Restored over a profile with ledgers of its own: nothing of those stays.
    Progression p;
    p.claim_resources("other-run", 5, 5, 0, 0, 5);
    // The same id as in the snapshot but with other amounts and in second place. Merging the
    // ledgers instead of replacing them would leave the old amounts or the old position behind.
    p.claim_resources("zeta-run", 1, 0, 0, 0, 0);
    ASSERT_TRUE(p.restore(s));
    EXPECT_TRUE(p == played);
    // The ids of three ledgers are joined into one list. mid-run and beta-run appear twice because
    // claim_campaign records a run among the resource claims as well as the campaign claims.
    std::vector<std::string> order;
    for (const auto& e : p.resource_claims) order.push_back(e.id);
    for (const auto& e : p.campaign_claims) order.push_back(e.id);
    for (const auto& e : p.boss_claims) order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<std::string>{"zeta-run", "alpha-run", "mid-run", "beta-run",
                                               "mid-run", "beta-run", "legacy-run", "old-run"}));
    EXPECT_EQ(p.snapshot(), s);

    // A full ledger keeps its order too, and then drops the first-inserted.
    Progression full;
    // Fills the ledger to exactly 128, run-0 to run-127. The claim made on the copy is number 129,
    // so run-0 goes and run-1 becomes the front. This works only if restore kept the insertion
    // order.
    for (int i = 0; i < 128; ++i) full.claim_resources("run-" + std::to_string(i), 1, 0, 0, 0, 0);
    Progression copy;
    ASSERT_TRUE(copy.restore(full.snapshot()));
    copy.claim_resources("newest", 1, 0, 0, 0, 0);
    EXPECT_EQ(copy.resource_claims.size(), 128u);
    EXPECT_EQ(copy.resource_claims.entries().front().id, "run-1");
    EXPECT_EQ(copy.resource_claims.entries().back().id, "newest");
}

// Gives each test a folder of its own, so tests running at the same time do not share a save path.
class ProgressionFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six trailing X characters and overwrites them in place, hence a
        // writable string instead of a literal. The final name can be read only after the call.
        std::string tmpl = fs::temp_directory_path() / "zivolo-profile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/progression-v1.save";
    }
    void TearDown() override {
        // The hook is static and outlives the test object, so it is cleared here as well, even
        // when a test ends early; a hook left behind would affect later tests.
        AtomicFile::set_fault_hook(nullptr);
        std::error_code ec;
        // The overload with an error code reports a failed cleanup through ec instead of throwing
        // out of TearDown.
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::string path;
};

TEST_F(ProgressionFile, SaveAndLoad) {
    const Progression played = played_profile();
    ASSERT_TRUE(played.save(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    const std::optional<Bytes> file = AtomicFile::read(path);
    ASSERT_TRUE(file);
    // Must be fatal, because the next statement indexes the first four bytes.
    ASSERT_GT(file->size(), 4u);
    // The top byte is widened to uint32_t before the shift, since shifting a promoted int by 24
    // could reach the sign bit. For a body of 300 bytes the prefix is 44, 1, 0, 0, and 44 + 1 *
    // 256 gives 300. The prefix does not count its own four bytes.
    const uint32_t n = (*file)[0] | (*file)[1] << 8 | (*file)[2] << 16 | uint32_t{(*file)[3]} << 24;
    EXPECT_EQ(n, file->size() - 4) << "the length comes first, little-endian";

    Progression loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_TRUE(loaded == played);

    // A profile read from an older file is written back in today's shape.
    Progression old;
    // The record says version 4, while the file written from it says 6: snapshot writes the
    // current version and does not remember where the profile came from.
    ASSERT_TRUE(old.restore(v4_record()));
    ASSERT_TRUE(old.save(path));
    Progression reread;
    ASSERT_TRUE(reread.load(path));
    EXPECT_TRUE(reread == old);
    EXPECT_EQ(reread.snapshot().get("version"), Value(6));
}

// Damage is placed at different depths: the length prefix, the decoding, the type of the decoded
// value and finally the rules of the profile. load has to refuse each of them without changing the
// profile.
TEST_F(ProgressionFile, LoadRefusesDamagedFiles) {
    const Bytes good = *ValueCodec::encode_envelope(played_record());
    // Replaces only the prefix of a good file, low byte first, so the body stays valid and the
    // length is the sole thing wrong.
    const auto with_length = [&](uint32_t n) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(n >> (8 * i));
        return b;
    };
    const uint32_t n = static_cast<uint32_t>(good.size() - 4);
    Bytes list_file = *ValueCodec::encode(Value(List{1, 2}));
    const uint32_t list_n = static_cast<uint32_t>(list_file.size());
    // encode adds no length, so the prefix is put on by hand. Only the low byte is filled in,
    // which is correct as long as the encoded list is shorter than 256 bytes.
    list_file.insert(list_file.begin(), {static_cast<uint8_t>(list_n), 0, 0, 0});
    Dict refused = played_record();
    // The envelope around this record is intact, so load gets as far as restore, which turns down
    // version 7.
    refused.set("version", 7);
    Bytes trailing = good;
    // The prefix keeps its old value, so the record is complete and one byte is left over. Setting
    // the length to n - 1 instead cuts the record itself short.
    trailing.push_back(0);

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"a file of 3 bytes", Bytes{1, 0, 0}},
        {"an empty file", Bytes{}},
        {"a length of 0", with_length(0)},
        {"a length one short of the file", with_length(n - 1)},
        {"a length one past the file", with_length(n + 1)},
        {"a byte after the record", trailing},
        {"a list instead of a record", list_file},
        {"bytes that do not decode", Bytes{4, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}},
        {"a record the profile refuses", *ValueCodec::encode_envelope(refused)},
    };
    const Progression before;
    for (const Case& c : cases) {
        ASSERT_TRUE(AtomicFile::write(path, c.file)) << c.name;
        Progression p = before;
        EXPECT_FALSE(p.load(path)) << c.name;
        EXPECT_TRUE(p == before) << c.name << ": a field changed";
    }

    Progression p;
    EXPECT_FALSE(p.load(dir + "/missing.save"));
    EXPECT_FALSE(p.load(""));
    EXPECT_FALSE(p.load(dir)) << "a folder is not a save";
    // The same object went through all three failed loads and must still equal a new profile.
    EXPECT_TRUE(p == Progression());
}

// Whatever makes a save fail, the earlier file must stay byte for byte the same and no temporary
// file may remain.
TEST_F(ProgressionFile, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(Progression().save(path));
    const Bytes old = *AtomicFile::read(path);

    const Progression played = played_profile();
    EXPECT_FALSE(played.save(""));

    struct Case {
        const char* name;
        AtomicFile::Step step;
    };
    const Case cases[] = {
        {"the temporary file cannot be opened", AtomicFile::Step::Open},
        {"the write fails", AtomicFile::Step::Write},
        {"the rename fails", AtomicFile::Step::Rename},
    };
    for (const Case& c : cases) {
        // Returning true makes that step fail. The lambda refers to the loop variable, so it is
        // removed before the next case and before the file is read back.
        AtomicFile::set_fault_hook([&](AtomicFile::Step step, size_t) { return step == c.step; });
        EXPECT_FALSE(played.save(path)) << c.name;
        AtomicFile::set_fault_hook(nullptr);
        EXPECT_EQ(AtomicFile::read(path), old) << c.name;
    }

    // A profile that breaks its own rules is never written.
    Progression broken = played;
    // Breaks the rule that the balance never exceeds the total earned. save has to apply the rule
    // itself, or it would write a file that load later refuses.
    broken.cores = broken.total_earned + 1;
    EXPECT_FALSE(broken.save(path));
    Progression short_levels;
    short_levels.levels = {0, 0};
    EXPECT_FALSE(short_levels.save(path));
    EXPECT_EQ(AtomicFile::read(path), old);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
}  // namespace zivolo
