/*
 * Checks the campaign tables from both ends: a stage number gives its boss, radius, difficulty and
 * quota, and a boss kind leads back to its stage, name and ability. The first two tests compare
 * fixed rows with the lookups and try keys outside the tables. The last two follow the curve that
 * turns a share of the regular entries into a spawn time, first at sample points, then by its
 * slope at both ends.
 */
#include "core/catalog/campaign_catalog.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zivolo {
namespace {

TEST(CampaignCatalog, StageInfo) {
    struct Case {
        int stage;
        std::string_view name;
        int boss_kind;
        std::string_view ability;
        double radius;
        double difficulty;
        int quota;
    };
    // In these rows the quota is 600 plus 24 for each stage number: stage 3 gives 600 + 3 * 24 =
    // 672.
    const Case cases[] = {
        {1, "Страж", 4, "heavy_strike", 44, 7.0, 624},
        {3, "Бастион", 12, "armored_guard", 52, 7.5, 672},
        {4, "Призма", 13, "teleport", 46, 9.0, 696},
        {8, "Таран", 21, "ram", 54, 9.5, 792},
        {10, "Дирижёр", 23, "conduct", 56, 10.0, 840},
    };
    for (const Case& c : cases) {
        const Dict d = CampaignCatalog::stage_info(c.stage);
        const Dict expected{
            {"stage", c.stage},     {"name", c.name},         {"boss_kind", c.boss_kind},
            {"ability", c.ability}, {"radius", c.radius},     {"difficulty", c.difficulty},
            {"quota", c.quota},     {"spawn_seconds", 150.0}, {"boss_seconds", 82.5},
        };
        EXPECT_EQ(d, expected) << "stage " << c.stage;
        EXPECT_EQ(CampaignCatalog::boss_kind(c.stage), c.boss_kind) << "stage " << c.stage;
        EXPECT_EQ(CampaignCatalog::boss_radius(c.stage), c.radius) << "stage " << c.stage;
        EXPECT_EQ(CampaignCatalog::difficulty(c.stage), c.difficulty) << "stage " << c.stage;
        EXPECT_EQ(CampaignCatalog::stage_of_boss(c.boss_kind), c.stage) << "stage " << c.stage;
    }
    // A stage outside the table must not fall back to a neighbour. Each lookup has its own empty
    // answer, and for the boss kind it is -1 because 0 is a kind number too.
    for (int stage : {-1, 0, 11, 1000}) {
        EXPECT_TRUE(CampaignCatalog::stage_info(stage).empty()) << "stage " << stage;
        EXPECT_FALSE(CampaignCatalog::stage(stage).has_value()) << "stage " << stage;
        EXPECT_EQ(CampaignCatalog::boss_kind(stage), -1) << "stage " << stage;
        EXPECT_EQ(CampaignCatalog::boss_radius(stage), 0.0) << "stage " << stage;
        EXPECT_EQ(CampaignCatalog::quota(stage), 0) << "stage " << stage;
    }
}

TEST(CampaignCatalog, BossLookups) {
    struct Case {
        int kind;
        std::string_view name;
        std::string_view ability;
    };
    const Case cases[] = {
        {4, "Страж", "heavy_strike"},
        {13, "Призма", "teleport"},
        {23, "Дирижёр", "conduct"},
        {8, "Матка", "brood"},
        {0, "", ""},
        {5, "", ""},
        {24, "", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CampaignCatalog::boss_name(c.kind), c.name) << "kind " << c.kind;
        EXPECT_EQ(CampaignCatalog::ability(c.kind), c.ability) << "kind " << c.kind;
        EXPECT_EQ(CampaignCatalog::is_boss(c.kind), !c.name.empty()) << "kind " << c.kind;
    }
}

TEST(CampaignCatalog, RegularSpawnTime) {
    struct Case {
        const char* name;
        double fraction;
        double seconds;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The samples fit f = (t + t * t / 100) / 375, with t in seconds: at t = 125 that is (125 +
    // 156.25) / 375 = 0.75. Fractions outside 0 to 1 are clamped, and NaN gives the start.
    const Case cases[] = {
        {"start", 0.0, 0.0},         {"quarter", 0.25, 58.97},
        {"half", 0.5, 95.77},        {"three quarters", 0.75, 125.0},
        {"end", 1.0, 150.0},         {"below range", -0.5, 0.0},
        {"above range", 3.0, 150.0}, {"infinite", inf, 150.0},
        {"not a number", nan, 0.0},  {"boss fraction", 0.4015, 82.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CampaignCatalog::regular_spawn_time(c.fraction), c.seconds, 0.01) << c.name;
    }
}

TEST(CampaignCatalog, SpawnRateEndsAtFourTimesItsStart) {
    // Entries per second is the inverse slope of t(f).
    const double h = 1e-6;
    const double start = h / CampaignCatalog::regular_spawn_time(h);
    // The end slope is taken backwards from 150 s, because a step past fraction 1 is clamped and
    // would show no change in time.
    const double end = h / (150.0 - CampaignCatalog::regular_spawn_time(1.0 - h));
    EXPECT_NEAR(end / start, 4.0, 1e-3);
}

}  // namespace
}  // namespace zivolo
