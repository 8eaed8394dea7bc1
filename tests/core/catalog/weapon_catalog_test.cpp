/*
 * Checks how upgrade ids such as a weapon name with a stat are split and matched to weapon kinds,
 * and that the tables indexed by kind agree with each other. The splitting comes first because the
 * other lookups are tested with the same id form. Two further tests walk whole tables, so a new
 * row is checked for its id and wording without a new test case.
 */
#include "core/catalog/weapon_catalog.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zivolo {
namespace {

TEST(WeaponCatalog, SplitId) {
    struct Case {
        std::string_view id;
        std::string_view prefix;
        std::string_view stat;
    };
    // An id without a colon means the mechanic of the weapon, but a trailing colon gives an empty
    // stat instead. Parts after the second colon are dropped.
    const Case cases[] = {
        {"cannon", "cannon", "mechanic"},
        {"core:damage", "core", "damage"},
        {"mines:chain:extra", "mines", "chain"},
        {"a:b:c:d", "a", "b"},
        {"cannon:", "cannon", ""},
        {":crit", "", "crit"},
        {"", "", "mechanic"},
    };
    for (const Case& c : cases) {
        const SplitId s = WeaponCatalog::split_id(c.id);
        EXPECT_EQ(s.prefix, c.prefix) << c.id;
        EXPECT_EQ(s.stat, c.stat) << c.id;
    }
}

TEST(WeaponCatalog, TypeFor) {
    struct Case {
        std::string_view id;
        ModuleKind kind;
    };
    // The whole prefix must match, including letter case, and the stat is not examined. Core,
    // pulse and combo ids are valid cards elsewhere but belong to no weapon kind, so they give -1.
    const Case cases[] = {
        {"cannon", 0},          {"laser:fan", 1},
        {"mines:chain", 11},    {"healing:rate", 9},
        {"sonic", 10},          {"core:damage", -1},
        {"pulse:radius", -1},   {"combo:bulwark", -1},
        {"Cannon", -1},         {"", -1},
        {"cannons:damage", -1}, {"shield:x:y", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeaponCatalog::type_for(c.id), c.kind) << c.id;
    }
}

TEST(WeaponCatalog, TablesByKind) {
    struct Case {
        ModuleKind kind;
        std::string_view id;
        std::string_view title;
        double damage;
    };
    const Case cases[] = {
        {0, "cannon", "Пушка", 22},          {1, "laser", "Призма", 20},
        {5, "shield", "Секторный щит", 0},   {9, "healing", "Ремонт", 8},
        {10, "sonic", "Звуковая волна", 18}, {11, "mines", "Мины", 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeaponCatalog::id(c.kind), c.id) << c.kind;
        EXPECT_EQ(WeaponCatalog::title(c.kind), c.title) << c.kind;
        // The damage table is indexed directly with no range check, so the kinds in these rows
        // must stay within the table. The id and title lookups do accept bad kinds, as the loop
        // below shows.
        EXPECT_EQ(WeaponCatalog::DAMAGE[c.kind], c.damage) << c.kind;
        EXPECT_EQ(WeaponCatalog::index_of(c.id), c.kind) << c.kind;
    }
    for (ModuleKind k : {-3, -2, -1, 12}) {
        EXPECT_EQ(WeaponCatalog::id(k), "") << k;
        EXPECT_EQ(WeaponCatalog::title(k), "") << k;
    }
}

TEST(WeaponCatalog, AdvancedUpgradesAddressCoreOrAWeapon) {
    for (int i = 0; i < WeaponCatalog::ADVANCED_COUNT; ++i) {
        const AdvancedUpgrade& a = WeaponCatalog::ADVANCED[i];
        const SplitId s = WeaponCatalog::split_id(a.id);
        EXPECT_TRUE(s.prefix == "core" || WeaponCatalog::type_for(a.id) >= 0) << a.id;
        EXPECT_EQ(WeaponCatalog::advanced_index(a.id), i) << a.id;
        // Both ways of asking, by full id and by split parts, must reach the same row. A duplicate
        // id would fail here, because at least one of its two rows would not get its own index
        // back.
        EXPECT_EQ(WeaponCatalog::advanced_index(s.prefix, s.stat), i) << a.id;
        EXPECT_FALSE(a.title.empty()) << a.id;
        EXPECT_TRUE(a.description.ends_with(".")) << a.id;
    }
    EXPECT_EQ(WeaponCatalog::ADVANCED.front().id, "core:projectiles");
    EXPECT_EQ(WeaponCatalog::ADVANCED.back().id, "mines:chain");
    // Damage is a basic stat and has no advanced row.
    EXPECT_EQ(WeaponCatalog::advanced_index("cannon:damage"), -1);
    // A shortened stat name must not match the longer one.
    EXPECT_EQ(WeaponCatalog::advanced_index("sonic", "rang"), -1);
    EXPECT_EQ(WeaponCatalog::advanced_index("sonic", "range"), 12);
}

TEST(WeaponCatalog, CardTextsAreOneSentenceEach) {
    for (int k = 0; k < WeaponCatalog::COUNT; ++k) {
        for (std::string_view text :
             {WeaponCatalog::MECHANICS[k], WeaponCatalog::INTRODUCTIONS[k]}) {
            EXPECT_TRUE(text.ends_with(".")) << k << ": " << text;
            // A full stop followed by a space would mean a second sentence, so together with the
            // final full stop this holds each text to one.
            EXPECT_EQ(text.find(". "), std::string_view::npos) << k << ": " << text;
        }
        EXPECT_NE(WeaponCatalog::MECHANICS[k], WeaponCatalog::INTRODUCTIONS[k]) << k;
    }
}

}  // namespace
}  // namespace zivolo
