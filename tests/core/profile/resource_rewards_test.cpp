/*
 * Checks what a span of battle earns from the counters at its two ends and the best waves so far.
 * A table takes ResourceRewards::between through records, campaign rules, counters that run
 * backwards and sums beyond 64 bits. A simulated run then passes the records returned by one call
 * on to the next and compares the total with a single long span. The last tests cover reading the
 * counters from a battle and the key order of the stored records.
 */
#include "core/profile/resource_rewards.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {
namespace {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();

std::string describe(const ResourceGains& g) {
    return "sparks " + std::to_string(g.sparks) + ", details " + std::to_string(g.details) +
           ", cores " + std::to_string(g.cores) + ", kills " + std::to_string(g.kills) +
           ", bosses " + std::to_string(g.bosses_killed) + ", waves " +
           std::to_string(g.waves_completed) + ", first " + std::to_string(g.first_waves) +
           ", highest " + std::to_string(g.highest_wave) + ", highest boss " +
           std::to_string(g.highest_boss_wave);
}

TEST(ResourceRewards, Between) {
    struct Case {
        const char* name;
        RewardCounters before;
        RewardCounters after;
        int64_t best_wave;
        int64_t best_boss_wave;
        BattleMode mode;
        bool hard;
        // In endless mode completing wave w pays 20 + 2 * w details, and a wave beyond the record
        // 60 + 8 * w more. Going from wave 3 to 7 with a record of 4 completes waves 3 to 6 for 26
        // + 28 + 30 + 32 = 116; waves 5 and 6 add 100 + 108, which makes 324. Wave 0 pays its 20
        // but is never a first wave.
        ResourceGains expected;
    };
    // A kill pays one spark. An endless boss pays one core, plus 2 once per call when the wave at
    // the start of the span is beyond the boss record; that is why going from wave 9 to 10 records
    // boss wave 9. A campaign boss pays 3 cores, or 9 in hard, and campaign spans leave both
    // records alone.
    const BattleMode E = BattleMode::endless;
    const BattleMode C = BattleMode::campaign;
    // expected: sparks, details, cores, kills, bosses, waves, first, highest, highest boss
    // clang-format off
    const Case cases[] = {
        {"first wave completed", {0, 0, 1}, {150, 0, 2}, 0, 0, E, false,
         {150, 90, 0, 150, 0, 1, 1, 1, 0}},
        {"wave below the record", {0, 0, 3}, {0, 0, 4}, 5, 0, E, false,
         {0, 26, 0, 0, 0, 1, 0, 5, 0}},
        {"span across the record", {0, 0, 3}, {0, 0, 7}, 4, 0, E, false,
         {0, 324, 0, 0, 0, 4, 2, 6, 0}},
        {"a long span", {0, 0, 1}, {0, 0, 1001}, 500, 0, E, false,
         {0, 4053000, 0, 0, 0, 1000, 500, 1000, 0}},
        {"waves at the record cap", {0, 0, 999999999}, {0, 0, 1000000001}, 999999999, 0, E, false,
         {0, 12000000098, 0, 0, 0, 2, 1, 1000000000, 0}},
        {"boss beyond the boss record", {10, 0, 5}, {11, 1, 5}, 4, 4, E, false,
         {1, 0, 3, 1, 1, 0, 0, 4, 5}},
        {"second boss in the same wave", {11, 1, 5}, {12, 2, 5}, 4, 5, E, false,
         {1, 0, 1, 1, 1, 0, 0, 4, 5}},
        {"two bosses in one call get one bonus", {0, 0, 6}, {2, 2, 6}, 0, 3, E, false,
         {2, 0, 4, 2, 2, 0, 0, 0, 6}},
        {"no boss, no boss bonus", {0, 0, 7}, {5, 0, 7}, 0, 0, E, false,
         {5, 0, 0, 5, 0, 0, 0, 0, 0}},
        {"boss and wave in one call", {0, 0, 9}, {1, 1, 10}, 8, 8, E, false,
         {1, 170, 3, 1, 1, 1, 1, 9, 9}},
        {"counters going back earn nothing", {100, 3, 9}, {50, 1, 4}, 2, 2, E, false,
         {0, 0, 0, 0, 0, 0, 0, 2, 2}},
        {"negative counters count as zero", {-5, -5, -5}, {3, 1, 2}, 0, 0, E, false,
         {3, 110, 1, 3, 1, 2, 1, 1, 0}},
        {"campaign, hard, one boss", {0, 0, 3}, {20, 1, 3}, 7, 2, C, true,
         {20, 0, 9, 20, 1, 0, 0, 7, 2}},
        {"campaign, normal, waves pay nothing", {0, 0, 1}, {4, 1, 5}, 0, 0, C, false,
         {4, 0, 3, 4, 1, 0, 0, 0, 0}},
        {"sums stick at the top of the range", {0, 0, 0}, {I64_MAX, I64_MAX, I64_MAX}, 0, 0, E, false,
         {I64_MAX, I64_MAX, I64_MAX, I64_MAX, I64_MAX, I64_MAX, I64_MAX - 1, I64_MAX - 1, 0}},
        {"details past 64 bits without a bonus", {0, 0, 0}, {0, 0, 4000000000}, I64_MAX, 0, E, false,
         {0, I64_MAX, 0, 0, 0, 4000000000, 0, I64_MAX, 0}},
        {"campaign boss cores stick at the top", {0, 0, 1}, {0, I64_MAX, 1}, 0, 0, C, true,
         {0, 0, I64_MAX, 0, I64_MAX, 0, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Results stick at I64_MAX instead of wrapping. Completing 4000000000 waves without any
        // bonus is worth about 1.6e19 details, while the type ends near 9.2e18.
        const ResourceGains g = ResourceRewards::between(c.before, c.after, c.best_wave,
                                                         c.best_boss_wave, c.mode, c.hard);
        EXPECT_EQ(g, c.expected) << c.name << ": got " << describe(g) << ", expected "
                                 << describe(c.expected);
    }
}

// The controller calls after every step; the same run cut into short spans
// must earn what one long span earns, apart from the boss bonus, which goes to
// the first boss of each wave beyond the record.
TEST(ResourceRewards, StepByStepAddsUpToOneSpan) {
    int64_t best = 0;
    int64_t best_boss = 0;
    RewardCounters at{0, 0, 1};
    ResourceGains sum;
    for (int step = 0; step < 40; ++step) {
        RewardCounters next = at;
        next.kills += 7;
        if (step % 4 == 3) next.wave += 1;
        // Steps 15 and 35 bring a boss and a new wave together. The boss still belongs to the wave
        // the step began in, 4 and 9, not 5 and 10.
        if (step % 10 == 5) next.bosses_killed += 1;
        const ResourceGains g = ResourceRewards::between(at, next, best, best_boss);
        sum.sparks += g.sparks;
        sum.details += g.details;
        sum.cores += g.cores;
        // The next call must see the records this one left; with an older boss record, a second
        // boss in the same wave would earn the bonus again.
        best = g.highest_wave;
        best_boss = g.highest_boss_wave;
        at = next;
    }
    // The run ends in wave 11, so both ways pay for waves 1 to 10. Cores are not compared with
    // this span: it grants the boss bonus once, for 4 + 2 = 6, where the steps earn 12.
    const ResourceGains whole = ResourceRewards::between({0, 0, 1}, at, 0, 0);
    EXPECT_EQ(sum.sparks, whole.sparks);
    EXPECT_EQ(sum.details, whole.details);
    EXPECT_EQ(best, whole.highest_wave);
    // Four bosses in waves 2, 4, 7 and 9: each beyond the record of the one before.
    EXPECT_EQ(sum.cores, 4 + 4 * ResourceRewards::BOSS_WAVE_BONUS);
    EXPECT_EQ(best_boss, 9);
}

TEST(ResourceRewards, CountersReadTheBattle) {
    BattleSimulation battle;
    // Three different values, so that two swapped counters would fail the comparison.
    battle.kills = 321;
    battle.bosses_killed = 4;
    battle.wave = 17;
    EXPECT_EQ(ResourceRewards::counters(battle), (RewardCounters{321, 4, 17}));
}

TEST(ResourceRewards, RecordsKeepTheirKeyOrder) {
    // Each field holds its own position, counted from 1, so the loop below can check key and value
    // with one index.
    const ResourceGains g{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Dict d = g.to_dict();
    const std::vector<std::string> keys = {"sparks",      "details",       "cores",
                                           "kills",       "bosses_killed", "waves_completed",
                                           "first_waves", "highest_wave",  "highest_boss_wave"};
    ASSERT_EQ(d.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(d.at(i).key.as_text(), keys[i]);
        EXPECT_EQ(d.at(i).value, Value(static_cast<int64_t>(i + 1))) << keys[i];
    }
    const RewardCounters c{5, 6, 7};
    EXPECT_EQ(RewardCounters::from_dict(c.to_dict()), c);
}

}  // namespace
}  // namespace zivolo
