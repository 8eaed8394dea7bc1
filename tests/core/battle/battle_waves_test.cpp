/*
 * Drives BattleSimulation through its planning of waves, its spawning and its settlement, and
 * compares the results with fixed tables and hand-derived numbers. BattleWavesTestAccess opens the
 * internal queue, chain lists, random stream and spawn, kill and resolve steps, so a test can set
 * one condition and run just the step that reads it. Order matters throughout: reset comes first
 * and already spawns an entry and raises an event, a campaign is configured on top of that, and
 * leftover enemies and events are cleared before anything is counted. Seeds are fixed, and several
 * tests replay the same seed in a separate RandomStream to predict what the battle drew.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "support/battle_waves_access.hpp"

namespace zivolo {
namespace {

using Access = BattleWavesTestAccess;
using R = EnemyRoster;
// Repeated adding of this step builds up rounding error, which is why the time comparisons below
// carry a slack of 1e-6.
constexpr double STEP = 1.0 / 30.0;
constexpr double B = BattleSimulation::BEAT_INTERVAL;

// Draining also empties the list, so the tests call it once to drop earlier events and again to
// see only what the next action raised.
std::vector<BattleEvent> drain(BattleSimulation& b) {
    return b.drain_events();
}

// The battle rebuilt at endless wave n, with nothing spawned yet.
void build_wave(BattleSimulation& b, int64_t n) {
    // Wave 1 puts its first entry in the table as it begins, so enemies left from reset would
    // spoil the size checks that follow.
    Access::clear_enemies(b);
    // The number has to be set before begin_wave, which plans the kind, strength and queue from
    // it.
    b.wave = n;
    Access::begin_wave(b);
}

// Every chained group in a plan sits together, places 0..size-1, kinds pair
// or row as their kind demands, and no group id repeats.
void expect_chains_well_planned(BattleSimulation& b, const std::string& name) {
    // Walks the queue once, a run of equal ids at a time. With ids 0, 5, 5, 5 it checks the single
    // entry at 0, then counts n = 3 from index 1 and moves on to index 4.
    const Int32Array& q = Access::wave_queue(b);
    const Int32Array& ids = Access::wave_chain_ids(b);
    const Int32Array& orders = Access::wave_chain_orders(b);
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the loop
    // below from indexing lists of unequal length.
    ASSERT_EQ(ids.size(), q.size()) << name;
    ASSERT_EQ(orders.size(), q.size()) << name;
    std::set<int32_t> seen;
    size_t i = 0;
    while (i < q.size()) {
        // Id 0 marks an entry outside any chain. Its order has to be -1, and a twin gunner may not
        // appear here because it comes only as half of a pair.
        if (ids[i] == 0) {
            EXPECT_EQ(orders[i], -1) << name << " entry " << i;
            EXPECT_NE(q[i], R::TWIN_GUNNER) << name << " entry " << i;
            ++i;
            continue;
        }
        // A group split by another entry would show up as a second run with the same id, so this
        // insert catches both split groups and reused ids.
        EXPECT_TRUE(seen.insert(ids[i]).second) << name << " group " << ids[i];
        size_t n = 0;
        while (i + n < q.size() && ids[i + n] == ids[i]) {
            EXPECT_EQ(orders[i + n], static_cast<int32_t>(n)) << name << " entry " << i + n;
            EXPECT_EQ(q[i + n], q[i]) << name << " entry " << i + n;
            ++n;
        }
        if (q[i] == R::TWIN_GUNNER) {
            EXPECT_EQ(n, 2u) << name << " entry " << i;
        }
        // The length of an armored chain may vary between three and four, so it is checked as a
        // choice and not as one number.
        if (q[i] == R::ARMORED_CHAIN) {
            EXPECT_TRUE(n == 3 || n == 4) << name << " entry " << i;
        }
        i += n;
    }
}

// Tries seeds from 1 upward until the first draw falls on the wanted side of 0.3, the threshold
// that splits hard from normal on wave 3. Neither side is rare, so the open-ended loop ends after
// a few tries.
int64_t seed_with_first_draw(bool below_threshold) {
    for (int64_t seed = 1;; ++seed) {
        RandomStream s(seed);
        if ((s.randf() < 0.3) == below_threshold) return seed;
    }
}

TEST(BattleWaves, FirstWaveIsInTheTableRightAfterReset) {
    BattleSimulation b;
    b.reset(1841);
    EXPECT_EQ(b.wave_kind, WaveKind::easy);
    // The upper bound comes from the count formula below: 158 * 1.08 * sqrt(0.84) is about 156.4,
    // which rounds to 156. The low end, 158 * 0.92 * sqrt(0.84), is about 133 and is lifted to the
    // minimum of 150.
    EXPECT_GE(b.wave_total, 150);
    EXPECT_LE(b.wave_total, 156);
    EXPECT_EQ(b.wave_total, static_cast<int64_t>(Access::wave_queue(b).size()));
    // Reset has already spawned entry 0, so the index points at the next entry to come.
    EXPECT_EQ(Access::wave_spawn_index(b), 1);
    EXPECT_EQ(b.wave_spawn_delay, 0.0);

    // The count comes from the second draw of the stream; the first picks hard or normal.
    RandomStream s(1841);
    // This draw is thrown away to keep step with the battle's stream; without it the next call
    // would return the wrong number.
    s.randf();
    const double u = s.randf_range(0.92, 1.08);
    EXPECT_EQ(b.wave_total, std::clamp<int64_t>(std::llround(158 * u * std::sqrt(0.84)), 150, 200));

    ASSERT_EQ(b.enemies.size(), 1);
    const int kind = b.enemies.enemy_kinds[0];
    ASSERT_TRUE(kind == R::GRUNT || kind == R::RUNNER);
    // Runner health is the grunt's scaled by 10/12, about 3.16, and which of the two comes first
    // depends on the seed.
    const double hp = kind == R::GRUNT ? 3.7924752475 : 3.7924752475 * 10.0 / 12.0;
    EXPECT_NEAR(b.enemies.enemy_hp[0], hp, 1e-5);
    EXPECT_EQ(b.enemies._enemy_quota[0], 1);
    EXPECT_EQ(b.enemies.enemy_ids[0], 1);
    // On an edge, 13 px inside the arena.
    const Vec2f p = b.enemies.enemy_positions[0];
    const Rect2 a = b.arena;
    const bool on_edge =
        std::fabs(p.x - (a.x + 13)) < 1e-3 || std::fabs(p.x - (a.x + a.w - 13)) < 1e-3 ||
        std::fabs(p.y - (a.y + 13)) < 1e-3 || std::fabs(p.y - (a.y + a.h - 13)) < 1e-3;
    EXPECT_TRUE(on_edge) << p.x << ", " << p.y;

    const auto events = drain(b);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, BattleEventType::wave);
    EXPECT_EQ(events[0].value, 1.0);
    EXPECT_EQ(events[0].kind, "easy");
    EXPECT_EQ(events[0].total, b.wave_total);
    EXPECT_EQ(events[0].mode, "endless");
}

// The expected kind and strength are separate columns because they can come from different rules.
// Wave 10 is a boss wave whichever way the draw falls, yet its strength is 1.16 after a low draw
// and 1.0 after a high one. Wave 70 divides by both ten and seven: it is a boss wave with the
// spike strength of 1.3. Waves 21 and 49 divide by seven and are still easy.
TEST(BattleWaves, KindAndStrengthByWaveNumber) {
    struct Case {
        const char* name;
        int64_t wave;
        int64_t seed;
        WaveKind kind;
        double strength;
        int boss;  // the last entry's kind, -1 for none, 99 for one of the late bosses
    };
    const int64_t low = seed_with_first_draw(true);
    const int64_t high = seed_with_first_draw(false);
    const Case cases[] = {
        {"wave 1", 1, 5, WaveKind::easy, 0.84, -1},
        {"wave 2", 2, 5, WaveKind::easy, 0.84, -1},
        {"wave 3 drawn low", 3, low, WaveKind::hard, 1.16, -1},
        {"wave 3 drawn high", 3, high, WaveKind::normal, 1.0, -1},
        {"wave 5", 5, low, WaveKind::easy, 0.84, -1},
        {"wave 7", 7, low, WaveKind::spike, 1.3, -1},
        {"wave 10 drawn low", 10, low, WaveKind::boss, 1.16, R::WARDEN},
        {"wave 10 drawn high", 10, high, WaveKind::boss, 1.0, R::WARDEN},
        {"wave 20", 20, high, WaveKind::boss, 1.0, 99},
        {"wave 21", 21, low, WaveKind::easy, 0.84, -1},
        {"wave 28", 28, low, WaveKind::spike, 1.3, -1},
        {"wave 49", 49, low, WaveKind::easy, 0.84, -1},
        {"wave 70", 70, low, WaveKind::boss, 1.3, 99},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(c.seed);
        // Reset has already used draws of its own, so the stream is set back to the seed.
        // Otherwise the wave would not begin with the first draw that low and high were chosen
        // for.
        Access::rng(b).set_seed(c.seed);
        // Drops the wave event raised by reset, so that exactly one event is left to check after
        // the rebuild.
        drain(b);
        build_wave(b, c.wave);
        EXPECT_EQ(b.wave_kind, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(Access::wave_strength(b), c.strength) << c.name;
        EXPECT_GE(b.wave_total, 150) << c.name;
        EXPECT_LE(b.wave_total, 200) << c.name;
        // Only wave 1 starts at once, with its first entry in the table.
        EXPECT_NEAR(b.wave_spawn_delay, c.wave == 1 ? 0.0 : 2 * B, 1e-12) << c.name;
        EXPECT_EQ(b.enemies.size(), c.wave == 1 ? 1 : 0) << c.name;
        const Int32Array& q = Access::wave_queue(b);
        int bosses = 0;
        // Bosses are counted over the whole queue, so a boss planned anywhere but the last place
        // would fail one of the two checks below.
        for (int32_t k : q) bosses += R::is_boss(k) ? 1 : 0;
        if (c.boss == -1) {
            EXPECT_EQ(bosses, 0) << c.name;
        } else {
            EXPECT_EQ(bosses, 1) << c.name;
            const int last = q.back();
            if (c.boss == 99) {
                EXPECT_TRUE(last == R::BROODMOTHER || last == R::BASTION || last == R::TELEPORTER)
                    << c.name;
            } else {
                EXPECT_EQ(last, c.boss) << c.name;
            }
        }
        const auto events = drain(b);
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].value, static_cast<double>(c.wave)) << c.name;
        EXPECT_EQ(events[0].kind, wave_kind_name(c.kind)) << c.name;
        expect_chains_well_planned(b, c.name);
    }
}

// Set equality works both ways: a kind that joins too early fails, and so does a permitted kind
// that never turns up.
TEST(BattleWaves, KindsJoinThePoolWaveByWave) {
    struct Case {
        int64_t wave;
        std::set<int> allowed;
    };
    const std::set<int> w3 = {0, 1, 2, 3};
    const Case cases[] = {
        {1, {0, 1}},
        {3, w3},
        {4, {0, 1, 2, 3, 14}},
        {5, {0, 1, 2, 3, 14, 5, 6, 7}},
        {6, {0, 1, 2, 3, 14, 5, 6, 7, 15}},
        {8, {0, 1, 2, 3, 14, 5, 6, 7, 15, 9, 10, 11, 16}},
        {9, {0, 1, 2, 3, 14, 5, 6, 7, 15, 9, 10, 11, 16, 17}},
    };
    for (const Case& c : cases) {
        std::set<int> found;
        // One wave might miss a kind by chance. Six seeds with at least 150 entries each give 900
        // or more draws to find them all.
        for (int64_t seed = 1; seed <= 6; ++seed) {
            BattleSimulation b;
            b.reset(seed);
            build_wave(b, c.wave);
            for (int32_t k : Access::wave_queue(b)) found.insert(k);
        }
        EXPECT_EQ(found, c.allowed) << "wave " << c.wave;
    }
}

// Pins down that a plan depends on nothing but the seed and the wave number.
TEST(BattleWaves, OneSeedBuildsOneWave) {
    BattleSimulation a;
    BattleSimulation b;
    BattleSimulation other;
    a.reset(99);
    b.reset(99);
    other.reset(100);
    build_wave(a, 12);
    build_wave(b, 12);
    build_wave(other, 12);
    EXPECT_EQ(Access::wave_queue(a), Access::wave_queue(b));
    EXPECT_EQ(Access::wave_chain_ids(a), Access::wave_chain_ids(b));
    EXPECT_EQ(Access::wave_chain_orders(a), Access::wave_chain_orders(b));
    // Equal stream states show that both builds used the same number of draws, so whatever is
    // drawn afterwards stays equal too.
    EXPECT_EQ(Access::rng(a), Access::rng(b));
    EXPECT_NE(Access::wave_queue(a), Access::wave_queue(other));
}

TEST(BattleWaves, EndlessEntriesSpreadOverFortySeconds) {
    BattleSimulation b;
    b.reset(7);
    // Keeps the core alive through more than forty seconds of enemies that nobody is steering
    // against.
    b.health = b.max_health = 1e9;
    const int64_t n = b.wave_total;
    EXPECT_DOUBLE_EQ(Access::scheduled_spawn_time(b, 0), 0.0);
    EXPECT_DOUBLE_EQ(Access::scheduled_spawn_time(b, n - 1), 40.0);
    // Entry i is due at i * 40 / (n - 1) seconds. With n = 151, entry 3 comes at 3 * 40 / 150 =
    // 0.8 s.
    EXPECT_DOUBLE_EQ(Access::scheduled_spawn_time(b, 3), 3 * 40.0 / static_cast<double>(n - 1));
    // 1240 steps are about 41.3 seconds, a little past the last entry, so the cap at n is reached
    // as well.
    for (int i = 0; i < 1240; ++i) {
        b.step(STEP);
        // Inverts the schedule to count the entries due by now; the + 1 is for entry 0 at time
        // zero. With n = 151 and one second elapsed, floor(150 / 40) + 1 = 4, which are the
        // entries at 0, 0.27, 0.53 and 0.8 s.
        const double due = std::floor((b.elapsed + 1e-6) * static_cast<double>(n - 1) / 40.0) + 1;
        ASSERT_EQ(Access::wave_spawn_index(b), std::min<int64_t>(n, static_cast<int64_t>(due)))
            << "at " << b.elapsed;
    }
    EXPECT_EQ(Access::wave_spawn_index(b), n);
}

TEST(BattleWaves, LaterWavesWaitTwoBeatsBeforeTheirFirstEntry) {
    BattleSimulation b;
    b.reset(11);
    b.step(STEP);
    // Settlement needs both the full kill count and a fully spawned queue, so both are set by
    // hand. With only one of them the next step would leave the battle in wave 1.
    b.wave_kills = b.wave_total;
    Access::wave_spawn_index(b) = static_cast<int64_t>(Access::wave_queue(b).size());
    b.step(STEP);  // settles wave 1 and builds wave 2
    ASSERT_EQ(b.wave, 2);
    const double start = b.wave_started_at;
    // One plain step and one settling step have passed, and the new wave takes its start time from
    // the second.
    EXPECT_NEAR(start, 2 * STEP, 1e-12);
    EXPECT_EQ(b.enemies.size(), 0);
    // Runs only while the next step would still end short of two beats. The step after the loop is
    // therefore the one that reaches the mark.
    while (b.elapsed + STEP + 1e-6 < start + 2 * B) {
        b.step(STEP);
        ASSERT_EQ(b.enemies.size(), 0) << "at " << b.elapsed;
    }
    b.step(STEP);
    EXPECT_EQ(b.enemies.size(), 1);
    EXPECT_EQ(Access::wave_spawn_index(b), 1);
}

// Checks the plan of ten stages: its size, timing, single boss and opening event.
TEST(BattleWaves, CampaignStagePlanByStage) {
    for (int stage = 1; stage <= 10; ++stage) {
        const std::string name = "stage " + std::to_string(stage);
        BattleSimulation b;
        b.reset(2024);
        ASSERT_TRUE(b.configure_campaign(stage)) << name;
        // From 624 entries on stage 1 to 840 on stage 10, with the boss counted among them.
        const int quota = 600 + 24 * stage;
        const Int32Array& q = Access::wave_queue(b);
        const Float32Array& t = Access::wave_spawn_times(b);
        ASSERT_EQ(q.size(), static_cast<size_t>(quota)) << name;
        ASSERT_EQ(t.size(), q.size()) << name;
        EXPECT_EQ(b.wave_total, quota) << name;
        EXPECT_EQ(b.wave_kind, WaveKind::campaign) << name;
        EXPECT_DOUBLE_EQ(Access::wave_strength(b), CampaignCatalog::difficulty(stage) / 7.0)
            << name;
        EXPECT_EQ(t.front(), 0.0f) << name;
        EXPECT_NEAR(t.back(), 150.0f, 1e-3) << name;
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end())) << name;
        int bosses = 0;
        for (size_t i = 0; i < q.size(); ++i) {
            if (!R::is_boss(q[i])) continue;
            ++bosses;
            EXPECT_EQ(q[i], CampaignCatalog::boss_kind(stage)) << name;
            // The boss time is compared exactly, since it is a fixed 82.5 s, or 55 percent of the
            // 150 s window, and is held without rounding in a float.
            EXPECT_EQ(t[i], 82.5f) << name;
            // The entry before the boss is strictly earlier, so the boss is first at its time.
            // Index i - 1 exists because the plan opens at 0 s and the boss cannot be its first
            // entry.
            EXPECT_LT(t[i - 1], 82.5f) << name;
            EXPECT_EQ(Access::wave_chain_ids(b)[i], 0) << name;
        }
        EXPECT_EQ(bosses, 1) << name;
        expect_chains_well_planned(b, name);

        // Reset had already placed an enemy and raised an endless wave event. Finding just one
        // enemy and one campaign event shows that configure_campaign clears both before it starts
        // the stage.
        ASSERT_EQ(b.enemies.size(), 1) << name;
        EXPECT_EQ(Access::wave_spawn_index(b), 1) << name;
        const auto events = drain(b);
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_EQ(events[0].type, BattleEventType::wave) << name;
        EXPECT_EQ(events[0].value, static_cast<double>(stage)) << name;
        EXPECT_EQ(events[0].kind, "campaign") << name;
        EXPECT_EQ(events[0].total, quota) << name;
        EXPECT_EQ(events[0].mode, "campaign") << name;
    }
}

// An exact match with a separate stream proves that planning spends one draw on each regular
// entry; a single extra draw would shift every kind after it.
TEST(BattleWaves, CampaignStageOneDrawsOneKindPerEntry) {
    BattleSimulation b;
    b.reset(31337);
    ASSERT_TRUE(b.configure_campaign(1));
    // Stage 1 draws only from Grunt, Runner, Grunt, Runner, Brute, Shooter.
    const int pool[6] = {0, 1, 0, 1, 2, 3};
    // A fresh stream matches although reset has drawn from its own, so configure_campaign must
    // plan from the start of the seed again.
    RandomStream s(31337);
    Int32Array expected;
    // 623 is the quota of 624 less the boss. Grunt and Runner stand twice in the pool, which gives
    // each of them two chances in six.
    for (int i = 0; i < 623; ++i) expected.push_back(pool[s.randi_range(0, 5)]);
    Int32Array regular;
    for (int32_t k : Access::wave_queue(b)) {
        // The boss is set into the middle of the queue without using a draw, so it is filtered out
        // before the comparison.
        if (k != R::WARDEN) regular.push_back(k);
    }
    EXPECT_EQ(regular, expected);
}

TEST(BattleWaves, CampaignHarderKindsWaitForTheirShareOfThePlan) {
    BattleSimulation b;
    b.reset(77);
    ASSERT_TRUE(b.configure_campaign(2));
    const Int32Array& q = Access::wave_queue(b);
    // Regular entries only: 648 less the boss is 647.
    const double planned = 600 + 24 * 2 - 1;
    int regular = 0;
    for (int32_t k : q) {
        if (R::is_boss(k)) continue;
        // The share is counted in regular entries, not in seconds. 161 / 647 is 0.249 and 162 /
        // 647 is 0.2504, so Splitter and Dasher are barred from the first 162 regular entries.
        if (regular / planned < 0.25) {
            EXPECT_NE(k, R::SPLITTER) << "entry " << regular;
            EXPECT_NE(k, R::DASHER) << "entry " << regular;
        }
        EXPECT_TRUE(k == 0 || k == 1 || k == 2 || k == 3 || k == 5 || k == 7)
            << "entry " << regular;
        ++regular;
    }
}

// Spawns one enemy at a given wave or stage, wave strength and time, then checks the stats worked
// out at that moment.
TEST(BattleSpawning, HealthRadiusAndSpeedOfOneSpawn) {
    struct Case {
        const char* name;
        bool campaign;
        int64_t stage_or_wave;
        bool hard;
        double strength_of_wave;
        // Seconds since the wave began. It is varied only in the campaign rows, where health grows
        // with time.
        double since_start;
        int kind;
        // The share of a full enemy that this spawn is worth. At 0.5 the wave 1 runner gets 1.58
        // health, half of the full 3.16.
        double strength;
        double hp;
        double radius;
        double speed;
    };
    // Speed grows by 0.012 per wave or stage: wave 20 gives 1.24, while wave 50 would give 1.6 and
    // is held at 1.5. On campaign stage 1 a grunt starts at 12 * 0.38 = 4.56 health, has 11.4
    // halfway through the window and 25.08 after it, and hard mode triples the figure. In endless
    // wave 10 a grunt has 12 * (1 + 0.065 * 9) * 0.55 = 10.461; the 0.55 is the early health
    // factor tested at the end.
    const Case cases[] = {
        {"endless wave 1 grunt", false, 1, false, 0.84, 0, R::GRUNT, 1, 3.7924752475, 10,
         32 * 1.012},
        {"endless wave 1 split runner", false, 1, false, 0.84, 0, R::RUNNER, 0.5, 1.5801980198, 8,
         53 * 1.012},
        {"endless wave 3 grunt", false, 3, false, 1.0, 0, R::GRUNT, 1, 5.1017821782, 10,
         32 * 1.036},
        {"endless wave 10 grunt", false, 10, false, 1.0, 0, R::GRUNT, 1, 10.461, 10, 32 * 1.12},
        {"endless wave 11 grunt", false, 11, false, 1.0, 0, R::GRUNT, 1, 9.978, 10, 32 * 1.132},
        {"endless wave 20 warden", false, 20, false, 1.0, 0, R::WARDEN, 1, 1719.4216676, 39.2,
         17 * 1.24},
        {"endless wave 20 escort", false, 20, false, 1.0, 0, R::GRUNT, 1, 41.031653432, 10,
         32 * 1.24},
        {"endless wave 50 grunt is capped in speed", false, 50, false, 1.0, 0, R::GRUNT, 1,
         12 * (1 + 0.065 * 49 + 0.013 * 1600) * 0.5 * (1 + 0.12 * std::pow(36.0, 1.5)) * 0.7, 10,
         32 * 1.5},
        {"campaign stage 1 grunt at the start", true, 1, false, 1.0, 0, R::GRUNT, 1, 4.56, 10,
         32 * 1.012},
        {"campaign stage 1 grunt halfway", true, 1, false, 1.0, 75, R::GRUNT, 1, 11.4, 10,
         32 * 1.012},
        {"campaign hard stage 1 grunt halfway", true, 1, true, 1.0, 75, R::GRUNT, 1, 34.2, 10,
         32 * 1.012},
        {"campaign stage 1 grunt after the window", true, 1, false, 1.0, 400, R::GRUNT, 1,
         12 * 0.38 * 5.5, 10, 32 * 1.012},
        {"campaign stage 3 boss", true, 3, false, 7.5 / 7, 0, R::BASTION, 1, 1864.2857142, 52,
         12 * 1.036},
        {"campaign hard stage 3 boss", true, 3, true, 7.5 / 7, 0, R::BASTION, 1, 3 * 1864.2857142,
         52, 12 * 1.036},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(3);
        if (c.campaign) {
            ASSERT_TRUE(b.configure_campaign(c.stage_or_wave, c.hard)) << c.name;
        } else {
            // Only the number changes. The plan is still that of wave 1, which does not matter
            // because the spawn is made directly.
            b.wave = c.stage_or_wave;
        }
        Access::clear_enemies(b);
        // Has to come after configure_campaign, which sets a strength of its own.
        Access::wave_strength(b) = c.strength_of_wave;
        b.elapsed = b.wave_started_at + c.since_start;
        const int i = Access::spawn_enemy(b, c.kind, true, Vec2{300, 300}, c.strength);
        ASSERT_EQ(i, 0) << c.name;
        // The tolerance is relative because the expected health runs from about 1.6 to over 5500.
        EXPECT_NEAR(b.enemies.enemy_hp[0], c.hp, 1e-6 * c.hp) << c.name;
        EXPECT_EQ(b.enemies.enemy_max_hp[0], b.enemies.enemy_hp[0]) << c.name;
        EXPECT_NEAR(b.enemies.enemy_radii[0], c.radius, 1e-5) << c.name;
        EXPECT_NEAR(b.enemies._enemy_speeds[0], c.speed, 1e-4) << c.name;
        // The first cooldown is drawn at random, so only its range can be checked.
        EXPECT_GE(b.enemies._enemy_cooldowns[0], 0.3f) << c.name;
        EXPECT_LE(b.enemies._enemy_cooldowns[0], 1.1f) << c.name;
        EXPECT_EQ(b.enemies.enemy_chain_orders[0], -1) << c.name;
        EXPECT_EQ(b.enemies.enemy_leader_ids[0], -1) << c.name;
    }
}

TEST(BattleSpawning, StartingPhaseByKind) {
    BattleSimulation b;
    b.reset(5);
    Access::clear_enemies(b);
    const int plated = Access::spawn_enemy(b, R::PLATED, true, Vec2{200, 200});
    EXPECT_EQ(b.enemies.enemy_phase[static_cast<size_t>(plated)], 3.0f);
    for (int kind : {R::DASHER, R::WEAVER}) {
        const int i = Access::spawn_enemy(b, kind, true, Vec2{200, 200});
        const float phase = b.enemies.enemy_phase[static_cast<size_t>(i)];
        EXPECT_GE(phase, 0.0f) << "kind " << kind;
        EXPECT_LE(phase, 2.0f) << "kind " << kind;
    }
    const int sniper = Access::spawn_enemy(b, R::SNIPER, true, Vec2{200, 200});
    EXPECT_EQ(b.enemies.enemy_phase[static_cast<size_t>(sniper)], 0.0f);
}

// Enemies outside the quota must leave room for entries still to come. The table holds 220.
// Endless with 150 to come leaves 220 - 150 = 70 places for them. A campaign stage holds back at
// most 20, so 600 to come leaves 200 places and 5 to come leaves 215. Quota entries ignore the
// reserve and stop only at a full table.
TEST(BattleSpawning, RoomRuleForEnemiesOutsideTheQuota) {
    struct Case {
        const char* name;
        bool campaign;
        int64_t unspawned;  // -1: as the wave stands
        int in_table;
        bool quota;
        int kind;
        bool accepted;
    };
    const Case cases[] = {
        {"endless, 150 to come, 69 in the table", false, 150, 69, false, R::RUNNER, true},
        {"endless, 150 to come, 70 in the table", false, 150, 70, false, R::RUNNER, false},
        {"endless, nothing to come, 219 in the table", false, 0, 219, false, R::RUNNER, true},
        {"endless, nothing to come, full table", false, 0, 220, false, R::RUNNER, false},
        {"campaign, 600 to come, 199 in the table", true, 600, 199, false, R::RUNNER, true},
        {"campaign, 600 to come, 200 in the table", true, 600, 200, false, R::RUNNER, false},
        {"campaign, 5 to come, 214 in the table", true, 5, 214, false, R::RUNNER, true},
        {"campaign, 5 to come, 215 in the table", true, 5, 215, false, R::RUNNER, false},
        {"quota entry, 150 to come, 219 in the table", false, 150, 219, true, R::GRUNT, true},
        {"quota entry, full table", false, 150, 220, true, R::GRUNT, false},
        {"kind 24", false, 0, 0, false, 24, false},
        {"kind -1", false, 0, 0, true, -1, false},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(9);
        if (c.campaign) {
            ASSERT_TRUE(b.configure_campaign(1)) << c.name;
        }
        Access::clear_enemies(b);
        const int64_t planned = static_cast<int64_t>(Access::wave_queue(b).size());
        // Moves the index so that exactly the wanted number of entries remains. On campaign stage
        // 1, 624 - 600 puts it at 24.
        Access::wave_spawn_index(b) = planned - c.unspawned;
        // The filler goes in as quota enemies, since others would be refused at the reserve before
        // the table reached the wanted size.
        for (int k = 0; k < c.in_table; ++k) Access::spawn_enemy(b, R::GRUNT, true, Vec2{100, 200});
        ASSERT_EQ(b.enemies.size(), c.in_table) << c.name;
        // Read after the filling, which may draw numbers itself. A refused spawn has to leave the
        // stream untouched, or the refusal would change everything drawn later in the battle.
        const int64_t state = Access::rng(b).state();
        const int i = Access::spawn_enemy(b, c.kind, c.quota, std::nullopt, 0.5);
        EXPECT_EQ(i >= 0, c.accepted) << c.name;
        EXPECT_EQ(b.enemies.size(), c.in_table + (c.accepted ? 1 : 0)) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(Access::rng(b).state(), state) << c.name;
        }
    }
}

// Due entries are delayed by a full table, not dropped, and several can enter in one step once
// places open.
TEST(BattleSpawning, AFullTableHoldsBackDueEntriesUntilThereIsRoom) {
    BattleSimulation b;
    b.reset(21);
    b.health = b.max_health = 1e9;
    Access::clear_enemies(b);
    // A corner beyond the core's reach, so nothing dies while the entries wait.
    const Vec2 corner = {b.arena.x + 13, b.arena.y + 13};
    while (b.enemies.size() < BattleSimulation::MAX_ENEMIES) {
        Access::spawn_enemy(b, R::GRUNT, true, corner);
    }
    for (int i = 0; i < 60; ++i) b.step(STEP);  // two seconds: several entries are due
    // Still 1: entry 0 went in at reset, and clearing the table does not move the index back.
    EXPECT_EQ(Access::wave_spawn_index(b), 1);
    // Ids rise by one per spawn, so the next one follows that of the last row. It is read before
    // the removals, after which row 219 no longer holds an enemy.
    const int first_new_id = static_cast<int>(b.enemies.enemy_ids[219]) + 1;
    for (int k = 0; k < 3; ++k) Access::remove_enemy(b, 0);
    b.step(STEP);
    // Three free places let in entries 1, 2 and 3 within a single step.
    EXPECT_EQ(Access::wave_spawn_index(b), 4);
    EXPECT_EQ(b.enemies.size(), BattleSimulation::MAX_ENEMIES);
    // The three waiting entries came in queue order, as quota enemies.
    for (int id = first_new_id; id < first_new_id + 3; ++id) {
        // Looked up by id, so the check does not depend on the rows where the new enemies ended
        // up.
        const int i = b.enemies.index_of(id);
        ASSERT_GE(i, 0) << "id " << id;
        EXPECT_EQ(b.enemies.enemy_kinds[static_cast<size_t>(i)],
                  Access::wave_queue(b)[static_cast<size_t>(id - first_new_id + 1)]);
        EXPECT_EQ(b.enemies._enemy_quota[static_cast<size_t>(i)], 1);
    }
}

TEST(BattleSpawning, ChainedEntriesLineUpBehindTheirTail) {
    BattleSimulation b;
    b.reset(4);
    Access::clear_enemies(b);
    // A hand-made group that the planner would not build: the twin gunner at the end has a
    // different radius, which shows whether spacing uses both the leader's size and the
    // newcomer's.
    Access::wave_queue(b) = {R::ARMORED_CHAIN, R::ARMORED_CHAIN, R::ARMORED_CHAIN, R::TWIN_GUNNER};
    Access::wave_chain_ids(b) = {9, 9, 9, 9};
    Access::wave_chain_orders(b) = {0, 1, 2, 3};
    Access::spawn_wave_entry(b, 0);
    ASSERT_EQ(b.enemies.size(), 1);
    // The head's edge position is random, so the direction and distance are measured from it and
    // the followers are predicted relative to it.
    const Vec2f head = b.enemies.enemy_positions[0];
    const double dx = head.x - b.center.x;
    const double dy = head.y - b.center.y;
    const double d0 = std::hypot(dx, dy);
    Access::spawn_wave_entry(b, 1);
    Access::spawn_wave_entry(b, 2);
    Access::spawn_wave_entry(b, 3);
    ASSERT_EQ(b.enemies.size(), 4);
    // Each one lands on the line out from the centre through the head, its
    // leader's radius + its own + the gap further out.
    const double expected[4] = {0, 42, 84, 84 + 18 + 13 + 6};
    for (int i = 0; i < 4; ++i) {
        const size_t s = static_cast<size_t>(i);
        const Vec2f p = b.enemies.enemy_positions[s];
        EXPECT_NEAR(p.x, b.center.x + dx / d0 * (d0 + expected[i]), 1e-3) << "member " << i;
        EXPECT_NEAR(p.y, b.center.y + dy / d0 * (d0 + expected[i]), 1e-3) << "member " << i;
        EXPECT_EQ(b.enemies.enemy_chain_ids[s], 9) << "member " << i;
        EXPECT_EQ(b.enemies.enemy_chain_orders[s], i) << "member " << i;
        // The leader is the member directly ahead, not the head of the chain.
        EXPECT_EQ(b.enemies.enemy_leader_ids[s], i == 0 ? -1 : b.enemies.enemy_ids[s - 1])
            << "member " << i;
        EXPECT_EQ(b.enemies._chain_history[s].count, 1) << "member " << i;
    }
    // The tail is what the next member attaches to, so it has to follow the newest one.
    EXPECT_EQ(Access::chain_tail_ids(b).get(9), b.enemies.enemy_ids[3]);

    // With the whole group gone the next member starts a new head at an edge.
    while (!b.enemies.empty()) Access::remove_enemy(b, 0);
    // A stale tail id would make the next member follow an enemy that is gone.
    EXPECT_FALSE(Access::chain_tail_ids(b).contains(9));
    Access::spawn_wave_entry(b, 3);
    // The plan gives this entry order 3, but with no tail to follow it becomes a head with order
    // 0.
    EXPECT_EQ(b.enemies.enemy_chain_orders[0], 0);
    EXPECT_EQ(b.enemies.enemy_leader_ids[0], -1);
}

TEST(BattleBosses, EntryRaisesTheBossEventAndFillsTheBossPlate) {
    BattleSimulation endless;
    endless.reset(8);
    // Only the number is changed, so no boss has entered and the plate shows its empty state, with
    // -1 for id and kind.
    endless.wave = 10;
    drain(endless);
    Dict info = endless.boss_info();
    EXPECT_EQ(info.get("id").as_int(), -1);
    EXPECT_EQ(info.get("kind").as_int(), -1);
    EXPECT_EQ(info.get("name").as_text(), "");
    EXPECT_EQ(info.get("hp").as_real(), 0.0);
    EXPECT_EQ(info.get("radius").as_real(), 44.0);
    EXPECT_FALSE(info.get("alive").as_bool());
    EXPECT_FALSE(info.get("spawned").as_bool());
    EXPECT_EQ(info.get("stage").as_int(), 1);

    const int i = Access::spawn_enemy(endless, R::WARDEN, true, Vec2{100, 200});
    auto events = drain(endless);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, BattleEventType::boss);
    // A boss event carries the enemy kind in its module field and the wave number in its value.
    EXPECT_EQ(events[0].module, R::WARDEN);
    EXPECT_EQ(events[0].value, 10.0);
    EXPECT_EQ(events[0].name, "Страж");
    EXPECT_NEAR(events[0].radius, 39.2, 1e-9);
    EXPECT_EQ(events[0].from, (Vec2{100, 200}));
    EXPECT_EQ(events[0].to, endless.center);
    info = endless.boss_info();
    EXPECT_EQ(info.get("id").as_int(), endless.enemies.enemy_ids[static_cast<size_t>(i)]);
    EXPECT_EQ(info.get("kind").as_int(), R::WARDEN);
    EXPECT_TRUE(info.get("alive").as_bool());
    EXPECT_TRUE(info.get("spawned").as_bool());
    EXPECT_NEAR(info.get("radius").as_real(), 39.2, 1e-5);
    EXPECT_EQ(info.get("hp").as_real(), endless.enemies.enemy_hp[static_cast<size_t>(i)]);

    BattleSimulation stage;
    stage.reset(8);
    ASSERT_TRUE(stage.configure_campaign(3));
    // A stage knows its boss beforehand: kind, name and radius are filled in while the id is still
    // -1 and spawned is false.
    info = stage.boss_info();
    EXPECT_EQ(info.get("id").as_int(), -1);
    EXPECT_EQ(info.get("kind").as_int(), R::BASTION);
    EXPECT_EQ(info.get("name").as_text(), "Бастион");
    EXPECT_EQ(info.get("radius").as_real(), 52.0);
    EXPECT_FALSE(info.get("spawned").as_bool());
    const int boss = Access::spawn_enemy(stage, R::BASTION, true, Vec2{100, 200});
    // The id is kept before the kill, because the row index means nothing once the boss has left
    // the table.
    const int32_t boss_id = stage.enemies.enemy_ids[static_cast<size_t>(boss)];
    EXPECT_TRUE(stage.campaign_boss_spawned);
    EXPECT_EQ(Access::campaign_boss_id(stage), boss_id);
    Access::kill(stage, boss);
    EXPECT_TRUE(stage.campaign_boss_defeated);
    info = stage.boss_info();
    // After its death the plate still names the boss by id, with zero health and alive false.
    EXPECT_EQ(info.get("id").as_int(), boss_id);
    EXPECT_FALSE(info.get("alive").as_bool());
    EXPECT_TRUE(info.get("spawned").as_bool());
    EXPECT_EQ(info.get("hp").as_real(), 0.0);
}

TEST(BattleKills, OnlyQuotaDeathsCountAndEarnDrafts) {
    struct Case {
        const char* name;
        bool campaign;
        // A value above zero is a count; zero or less is relative to the wave total, so -1 means
        // one kill short. The endless total depends on the seed and cannot be written into the
        // table.
        int quota_kills;
        int other_kills;
        int64_t flags;
    };
    // A stage of 624 earns a draft for every twentieth: floor(20 k / 624).
    const Case cases[] = {
        {"campaign, 31 kills", true, 31, 5, 0},    {"campaign, 32 kills", true, 32, 0, 1},
        {"campaign, 100 kills", true, 100, 40, 3}, {"campaign, every kill", true, 624, 0, 20},
        {"endless, one short", false, -1, 30, 0},  {"endless, every kill", false, 0, 0, 1},
    };
    // For the campaign rows, 20 * 31 / 624 is just under 1 and gives no draft, 32 kills give 1.03
    // and so one, 100 give 3.2 and so three, and 624 give exactly 20. Endless earns its single
    // draft only with the last kill.
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(6);
        if (c.campaign) {
            ASSERT_TRUE(b.configure_campaign(1));
        }
        const int64_t total = b.wave_total;
        const int quota_kills =
            c.quota_kills > 0 ? c.quota_kills : static_cast<int>(total) + c.quota_kills;
        for (int k = 0; k < quota_kills; ++k) Access::record_kill(b, true);
        // These must leave every counter below unchanged: 40 extra kills on top of 100 still give
        // 100 energy, 100 xp and three drafts.
        for (int k = 0; k < c.other_kills; ++k) Access::record_kill(b, false);
        EXPECT_EQ(b.wave_kills, quota_kills) << c.name;
        EXPECT_EQ(b.battle_energy, quota_kills) << c.name;
        EXPECT_EQ(b.xp, quota_kills) << c.name;
        EXPECT_EQ(Access::wave_reward_flags(b), c.flags) << c.name;
    }
}

// Approaches the end of a wave with one condition unmet at a time, first the kills and then the
// queue, before letting it settle.
TEST(BattleSettlement, EndlessWaveEndsThenTheNextBegins) {
    BattleSimulation b;
    b.reset(12);
    build_wave(b, 9);
    drain(b);
    b.health = 100;
    // Spawned outside the quota and left alive on purpose: such an enemy must not hold up the end
    // of the wave.
    Access::spawn_enemy(b, R::RUNNER, false, Vec2{200, 200});
    b.wave_kills = b.wave_total - 1;
    Access::wave_spawn_index(b) = static_cast<int64_t>(Access::wave_queue(b).size());
    const int64_t total = b.wave_total;
    const int64_t energy = b.battle_energy;

    Access::resolve(b);
    EXPECT_EQ(b.wave, 9) << "one quota kill short";
    b.wave_kills = total;
    Access::wave_spawn_index(b) -= 1;
    Access::resolve(b);
    EXPECT_EQ(b.wave, 9) << "one entry not spawned";
    EXPECT_TRUE(drain(b).empty());

    Access::wave_spawn_index(b) += 1;
    Access::resolve(b);
    const auto events = drain(b);
    // The order counts: the old wave is reported complete before the new one is announced.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, BattleEventType::wave_complete);
    EXPECT_EQ(events[0].value, 9.0);
    EXPECT_EQ(events[0].total, total);
    EXPECT_EQ(events[0].stars, 0);
    EXPECT_EQ(events[0].mode, "endless");
    EXPECT_EQ(events[1].type, BattleEventType::wave);
    EXPECT_EQ(events[1].value, 10.0);
    EXPECT_EQ(events[1].kind, "boss");
    EXPECT_EQ(b.wave, 10);
    EXPECT_EQ(b.wave_kills, 0);
    // The kills were set by hand and earned nothing, so the 3 energy comes from the settlement
    // alone.
    EXPECT_EQ(b.battle_energy, energy + 3);
    EXPECT_EQ(b.enemies.size(), 0) << "the summoned runner goes with the wave";
    EXPECT_EQ(Access::wave_queue(b).back(), R::WARDEN);
}

TEST(BattleSettlement, CampaignStageEndsOnlyWithItsBossAndCountsStars) {
    struct Case {
        const char* name;
        double health;
        int64_t stars;
    };
    // Full health is 220. A loss of 1e-7 still counts as full, 165 / 220 is exactly 0.75 and keeps
    // two stars, and 164.78 / 220 = 0.749 drops to one.
    const Case cases[] = {
        {"full health", 220.0, 3},
        {"a hair below full", 220.0 - 1e-7, 3},
        {"three quarters", 165.0, 2},
        {"just below three quarters", 164.78, 1},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.reset(13);
        ASSERT_TRUE(b.configure_campaign(2, true));
        drain(b);
        b.health = c.health;
        // Kills and spawns are both complete here, which would end an endless wave; only the boss
        // flag is missing.
        b.wave_kills = b.wave_total;
        Access::wave_spawn_index(b) = b.wave_total;
        Access::resolve(b);
        EXPECT_FALSE(b.campaign_complete) << c.name << ": the boss still lives";
        EXPECT_TRUE(drain(b).empty()) << c.name;

        b.campaign_boss_defeated = true;
        Access::resolve(b);
        EXPECT_TRUE(b.campaign_complete) << c.name;
        EXPECT_EQ(b.campaign_reward_stars, c.stars) << c.name;
        EXPECT_EQ(b.enemies.size(), 0) << c.name;
        const auto events = drain(b);
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[0].type, BattleEventType::wave_complete) << c.name;
        EXPECT_EQ(events[0].value, 2.0) << c.name;
        EXPECT_EQ(events[0].stars, c.stars) << c.name;
        EXPECT_EQ(events[0].mode, "campaign") << c.name;
        EXPECT_EQ(events[1].type, BattleEventType::campaign_victory) << c.name;
        EXPECT_EQ(events[1].value, 2.0) << c.name;
        EXPECT_EQ(events[1].stars, c.stars) << c.name;
        EXPECT_TRUE(events[1].hard) << c.name;

        // A second pass over a finished stage must raise nothing, or the victory and its stars
        // would be reported twice.
        Access::resolve(b);
        EXPECT_TRUE(drain(b).empty()) << c.name << ": settles once";
    }
}

// Plays a whole stage through step, so that schedule, boss entry, kill counting and settlement are
// tested together.
TEST(BattleSettlement, ACampaignStageRunsToItsBossAndItsEnd) {
    BattleSimulation b;
    b.reset(1841);
    ASSERT_TRUE(b.configure_campaign(1));
    b.health = b.max_health = 1e9;
    drain(b);
    double boss_seen_at = -1;
    int steps = 0;
    // The cap of 6000 steps, or 200 seconds, ends the test with a failure instead of an endless
    // loop if the stage never completes.
    while (!b.campaign_complete && steps < 6000) {
        b.step(STEP);
        ++steps;
        for (const BattleEvent& e : drain(b)) {
            if (e.type == BattleEventType::boss) boss_seen_at = b.elapsed;
        }
        // Damage stands in here: the oldest enemy falls every step, the boss
        // only once the window has passed.
        for (int i = b.enemies.size() - 1; i >= 0; --i) {
            const bool boss = R::is_boss(b.enemies.enemy_kinds[static_cast<size_t>(i)]);
            // The boss is spared until the 150 s window is over, so it is still in the table while
            // later entries arrive.
            if (!boss || b.elapsed > 150.0) {
                Access::kill(b, i);
                // One kill per step is enough: thirty a second against about four arrivals.
                // Leaving the loop also avoids walking on through a table that the kill has just
                // changed.
                break;
            }
        }
    }
    ASSERT_TRUE(b.campaign_complete);
    EXPECT_GE(boss_seen_at, 82.5 - 1e-6);
    // The boss enters on the first step that reaches 82.5 s, so it is seen less than one step
    // late.
    EXPECT_LT(boss_seen_at, 82.5 + STEP);
    // The full quota of 600 + 24, so the boss counts as a quota kill too.
    EXPECT_EQ(b.wave_kills, 624);
    EXPECT_EQ(Access::wave_reward_flags(b), 20);
    EXPECT_GT(b.elapsed, 150.0);
    const double elapsed = b.elapsed;
    b.step(STEP);
    EXPECT_EQ(b.elapsed, elapsed) << "a won stage stands still";
}

// These factors scale enemy health and damage and depend on the wave number alone, so the battle
// is not even reset.
TEST(BattleWaves, EarlyWaveFactors) {
    struct Case {
        int64_t wave;
        double health;
        double damage;
    };
    // Health does not simply climb: it dips from 0.55 at wave 10 to 0.5 at wave 11. The values
    // after wave 14 fit 0.5 * (1 + 0.12 * (wave - 14)^1.5), which gives 0.56 at wave 15 and 0.5 *
    // (1 + 0.12 * 14.697) = 1.3818 at wave 20. Damage stays at 0.55 from wave 11 on in these rows.
    const Case cases[] = {
        {1, 0.4, 0.4},   {3, 0.4, 0.4},    {10, 0.55, 0.45},        {11, 0.5, 0.55},
        {14, 0.5, 0.55}, {15, 0.56, 0.55}, {20, 1.381816307, 0.55},
    };
    for (const Case& c : cases) {
        BattleSimulation b;
        b.wave = c.wave;
        EXPECT_NEAR(Access::early_health(b), c.health, 1e-9) << "wave " << c.wave;
        EXPECT_NEAR(Access::early_damage(b), c.damage, 1e-9) << "wave " << c.wave;
    }
}

}  // namespace
}  // namespace zivolo
