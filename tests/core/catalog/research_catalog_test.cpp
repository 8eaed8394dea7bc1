/*
 * Checks the research tracks, where each level of a track opens the next milestone: the weapon,
 * then its stats, then the combos it shares with other tracks. The tests begin with the order and
 * texts of the milestones, go on to the gates that decide which card ids a set of levels allows,
 * and end with costs and the combined info record. The gates and the record depend on the
 * milestone positions, so moving one step changes the expected levels in several tests. Past its
 * last milestone a track keeps growing through a percentage bonus.
 */
#include "core/catalog/research_catalog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivolo {
namespace {

// Research levels with every track at 0 except those given.
Int32Array levels_with(std::initializer_list<std::pair<int, int32_t>> set) {
    // The array has one entry per track, the size the gates insist on. The index is used as given,
    // so it must be a valid track, and a repeated index keeps the last level.
    Int32Array levels(ResearchCatalog::WEAPON_COUNT, 0);
    for (const auto& [index, level] : set) levels[index] = level;
    return levels;
}

// Keeps the order of the steps, so comparing the result checks their sequence and not just their
// presence.
std::vector<std::string> ids_of(const std::vector<ResearchMilestone>& steps) {
    std::vector<std::string> ids;
    for (const ResearchMilestone& m : steps) ids.push_back(m.id);
    return ids;
}

TEST(ResearchCatalog, MaxLevel) {
    const int expected[] = {5, 8, 8, 6, 8, 6, 4, 5, 7, 4, 4, 8, 6};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(ResearchCatalog::max_level(i), expected[i]) << "track " << i;
        // The highest level must equal the number of milestones, since each level opens one step.
        // A milestone added to a track therefore needs its number changed here and in the list of
        // default unlocked levels below.
        EXPECT_EQ(static_cast<int>(ResearchCatalog::milestones(i).size()), expected[i])
            << "track " << i;
    }
    EXPECT_EQ(ResearchCatalog::max_level(-1), 0);
    EXPECT_EQ(ResearchCatalog::max_level(13), 0);
    EXPECT_TRUE(ResearchCatalog::milestones(13).empty());
}

TEST(ResearchCatalog, DefaultUnlockedAndInitialLevels) {
    // By default every track stands at its full length, the same numbers as in the MaxLevel test.
    // The initial levels open just the first step of tracks 0 to 4, 6 and 10.
    EXPECT_EQ(ResearchCatalog::default_unlocked(),
              (Int32Array{5, 8, 8, 6, 8, 6, 4, 5, 7, 4, 4, 8, 6}));
    EXPECT_EQ(ResearchCatalog::initial_levels(),
              (Int32Array{1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0}));
}

TEST(ResearchCatalog, MilestoneOrder) {
    struct Case {
        int index;
        std::vector<std::string> ids;
    };
    // Stats come before combos in each track, and a combo is listed in both tracks of its pair.
    // Its step may differ between them, as its place depends on how many steps come first. Track
    // numbers are one above the weapon numbers of the combo catalog: the bulwark pair 5 and 9
    // appears here in tracks 6 and 10.
    const Case cases[] = {
        {0, {"core", "core:crit", "core:pierce", "core:ricochet", "core:projectiles"}},
        {1,
         {"cannon", "cannon:crit", "cannon:pierce", "cannon:ricochet", "cannon:projectiles",
          "combo:prism_shards", "combo:shrapnel_garden", "combo:echo_cannon"}},
        {5,
         {"ricochet", "ricochet:crit", "ricochet:pierce", "ricochet:ricochet", "ricochet:split",
          "combo:razor_return"}},
        {6, {"shield", "shield:reflection", "combo:bulwark", "combo:static_barrier"}},
        {9, {"focus", "focus:crit", "focus:pierce", "combo:storm_lens"}},
        {10, {"healing", "healing:rate", "combo:bulwark", "combo:medical_orbit"}},
    };
    for (const Case& c : cases) {
        const std::vector<ResearchMilestone> steps = ResearchCatalog::milestones(c.index);
        EXPECT_EQ(ids_of(steps), c.ids) << "track " << c.index;
        for (size_t i = 0; i < steps.size(); ++i) {
            // Levels count from 1 while the vector counts from 0, so the step at index i is
            // reached at level i + 1.
            EXPECT_EQ(steps[i].level, static_cast<int>(i) + 1) << steps[i].id;
            EXPECT_FALSE(steps[i].title.empty()) << steps[i].id;
            EXPECT_FALSE(steps[i].description.empty()) << steps[i].id;
        }
    }
}

TEST(ResearchCatalog, EveryStepHasTextsAndKinds) {
    for (int i = 0; i < 13; ++i) {
        for (const ResearchMilestone& m : ResearchCatalog::milestones(i)) {
            EXPECT_FALSE(m.title.empty()) << m.id;
            EXPECT_TRUE(m.description.ends_with(".")) << m.id;
            // The first step counts as the weapon whatever its id looks like. After it, the combo
            // prefix alone separates combos from stats.
            const std::string_view expected_kind =
                m.level == 1 ? "weapon" : (m.id.starts_with("combo:") ? "combo" : "stat");
            EXPECT_EQ(m.kind, expected_kind) << m.id;
        }
    }
}

TEST(ResearchCatalog, MilestoneRecords) {
    const std::vector<ResearchMilestone> core = ResearchCatalog::milestones(0);
    // The first step unlocks three ids at once: the bare weapon, its mechanic and its damage. This
    // is why the gates below accept all three from level 1, while each later stat waits for its
    // own step.
    EXPECT_EQ(core[0].to_dict(),
              (Dict{{"level", 1},
                    {"kind", "weapon"},
                    {"id", "core"},
                    {"title", "Базовое оружие"},
                    {"description",
                     "Автоматически выпускает энергетические заряды по врагам вокруг ядра. "
                     "Добавляет цели центральному излучателю."},
                    {"unlocks", List{"core", "core:mechanic", "core:damage"}}}));
    EXPECT_EQ(core[4].title, "Дополнительные снаряды");
    EXPECT_EQ(core[4].description, "Добавляет заряды рядом с основным.");
    EXPECT_EQ(core[3].description, "Добавляет отскоки от стен и усиливает снаряд после отскока.");

    const std::vector<ResearchMilestone> field = ResearchCatalog::milestones(7);
    EXPECT_EQ(field[3].id, "combo:ion_hunt");
    EXPECT_EQ(field[3].title, "Ионная охота");
    // A combo step names the partner weapon by its title, here that of track 8, so renaming that
    // weapon changes this text too.
    EXPECT_EQ(field[3].description,
              "Попадания ракет выпускают цепные разряды. Пара: «Ракеты». Исследуй оба орудия.");
    EXPECT_EQ(field[3].unlocks, std::vector<std::string>{"combo:ion_hunt"});
    // The first description joins the weapon text and the mechanic text with one space. Building
    // the expected value from the two lookups keeps the test valid when either wording changes.
    EXPECT_EQ(field[0].description,
              std::string(ResearchCatalog::weapon_description(7)) + " " +
                  std::string(ResearchCatalog::stat_description(7, "mechanic")));
}

TEST(ResearchCatalog, StatDescription) {
    struct Case {
        int index;
        std::string_view stat;
        std::string_view text;
    };
    // The same stat can read differently by track: damage is protection for track 6, repair for
    // track 10 and plain damage for track 2, and pierce speaks of projectiles for track 8 but of
    // strikes for track 2. A bad track, or a stat the track has no text for, gives an empty text.
    const Case cases[] = {
        {-1, "damage", ""},
        {13, "crit", ""},
        {4, "spin", "Клинки вращаются быстрее и бьют сильнее."},
        {0, "mechanic", "Добавляет цели центральному излучателю."},
        {6, "damage", "Увеличивает запас защиты щита."},
        {10, "damage", "Усиливает восстановление прочности."},
        {2, "damage", "Увеличивает урон этого орудия."},
        {3, "crit", "Повышает шанс и силу критического попадания."},
        {8, "pierce", "Снаряды проходят через больше целей и лучше пробивают броню."},
        {2, "pierce", "Удары лучше пробивают броню врагов."},
        {5, "ricochet", "Добавляет отскоки от стен и усиливает снаряд после отскока."},
        {1, "rate", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResearchCatalog::stat_description(c.index, c.stat), c.text)
            << c.index << " " << c.stat;
    }
}

TEST(ResearchCatalog, Allows) {
    struct Case {
        const char* name;
        Int32Array levels;
        std::string_view id;
        bool allowed;
    };
    const Int32Array none = levels_with({});
    // The array must have exactly 13 entries, and that is checked before anything else: a wrong
    // size refuses even pulse damage, which otherwise needs no research. A stat opens at the level
    // of its step, so cannon projectiles, the fifth step, are refused at 4 and allowed at 5. An id
    // with a second colon is refused even at full level. A combo needs its step in both tracks:
    // prism shards is the sixth step of tracks 1 and 2, so levels 6 and 5 refuse it while 6 and 6
    // allow it.
    const Case cases[] = {
        {"twelve entries refuse the pulse", Int32Array(12, 8), "pulse:damage", false},
        {"fourteen entries refuse", Int32Array(14, 8), "cannon", false},
        {"pulse damage needs nothing", none, "pulse:damage", true},
        {"pulse radius needs nothing", none, "pulse:radius", true},
        {"pulse alone", none, "pulse", false},
        {"pulse other stat", none, "pulse:crit", false},
        {"cannon at 1: mechanic", levels_with({{1, 1}}), "cannon", true},
        {"cannon at 1: damage", levels_with({{1, 1}}), "cannon:damage", true},
        {"cannon at 1: crit", levels_with({{1, 1}}), "cannon:crit", false},
        {"cannon at 2: crit", levels_with({{1, 2}}), "cannon:crit", true},
        {"cannon at 4: projectiles", levels_with({{1, 4}}), "cannon:projectiles", false},
        {"cannon at 5: projectiles", levels_with({{1, 5}}), "cannon:projectiles", true},
        {"cannon unknown stat", levels_with({{1, 8}}), "cannon:rate", false},
        {"two colons", levels_with({{1, 8}}), "cannon:crit:x", false},
        {"cannon at 0", none, "cannon", false},
        {"core at 1: mechanic", levels_with({{0, 1}}), "core:mechanic", true},
        {"core at 4: projectiles", levels_with({{0, 4}}), "core:projectiles", false},
        {"core at 5: projectiles", levels_with({{0, 5}}), "core:projectiles", true},
        {"shield never crits", levels_with({{6, 4}}), "shield:crit", false},
        {"ricochet on ricochet", levels_with({{5, 4}}), "ricochet:ricochet", true},
        {"unknown prefix", levels_with({{1, 8}}), "tower:damage", false},
        {"negative level", levels_with({{1, -3}}), "cannon", false},
        {"prism shards 6 and 5", levels_with({{1, 6}, {2, 5}}), "combo:prism_shards", false},
        {"prism shards 6 and 6", levels_with({{1, 6}, {2, 6}}), "combo:prism_shards", true},
        {"combo alone", levels_with({{1, 8}, {2, 8}}), "combo", false},
        {"unknown combo", ResearchCatalog::default_unlocked(), "combo:nothing", false},
        {"everything open", ResearchCatalog::default_unlocked(), "combo:echo_cannon", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResearchCatalog::allows(c.levels, c.id), c.allowed) << c.name;
    }
}

TEST(ResearchCatalog, ComboRequirement) {
    struct Case {
        int index;
        std::string_view recipe;
        int level;
    };
    // The answer is the step of the combo in the given track, so one recipe can ask for different
    // levels: razor return is step 6 of track 5 but step 7 of track 4. A track outside the recipe
    // gives -1. The card prefix is optional but is removed once, so a doubled prefix matches
    // nothing.
    const Case cases[] = {
        {5, "razor_return", 6},   {4, "combo:razor_return", 7},
        {0, "prism_shards", -1},  {7, "ion_hunt", 4},
        {8, "combo:ion_hunt", 6}, {1, "echo_cannon", 8},
        {11, "echo_cannon", 8},   {3, "ion_hunt", -1},
        {13, "ion_hunt", -1},     {1, "combo:combo:prism_shards", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResearchCatalog::combo_requirement(c.index, c.recipe), c.level)
            << c.index << " " << c.recipe;
    }
}

TEST(ResearchCatalog, ComboAvailableNeedsBothMilestones) {
    // Ion hunt asks for level 4 in track 7 and level 6 in track 8. One level short in either track
    // keeps it closed, however high the other is.
    EXPECT_FALSE(ResearchCatalog::combo_available("ion_hunt", levels_with({{7, 4}, {8, 5}})));
    EXPECT_TRUE(ResearchCatalog::combo_available("ion_hunt", levels_with({{7, 4}, {8, 6}})));
    EXPECT_TRUE(ResearchCatalog::combo_available("combo:ion_hunt", levels_with({{7, 4}, {8, 6}})));
    // Levels of 9 would satisfy both tracks, so the refusal comes from the array having 12 entries
    // instead of 13.
    EXPECT_FALSE(ResearchCatalog::combo_available("ion_hunt", Int32Array(12, 9)));
    EXPECT_FALSE(ResearchCatalog::combo_available("", ResearchCatalog::default_unlocked()));
}

TEST(ResearchCatalog, StatAvailable) {
    struct Case {
        int index;
        std::string_view stat;
        int64_t level;
        bool available;
    };
    // Mechanic and damage come with the weapon at level 1, and other stats at their own step: spin
    // is step 6 of track 4, so level 5 is too low. A stat the track does not list stays closed at
    // any level, as crit does for track 10 at its full length of 4.
    const Case cases[] = {
        {1, "", 1, true},        {1, "mechanic", 1, true},   {1, "damage", 1, true},
        {1, "damage", 0, false}, {13, "damage", 5, false},   {4, "spin", 5, false},
        {4, "spin", 6, true},    {11, "knockback", 6, true}, {11, "knockback", 5, false},
        {10, "rate", 2, true},   {10, "crit", 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResearchCatalog::stat_available(c.index, c.stat, c.level), c.available)
            << c.index << " " << c.stat << " " << c.level;
    }
}

TEST(ResearchCatalog, DamageBonusLevels) {
    // Bonus levels are those beyond the last milestone, never below 0: track 1 has 8 steps, so
    // level 11 gives 3. Track 6 has 4, so level 1000000000 gives 999999996.
    EXPECT_EQ(ResearchCatalog::damage_bonus_levels(1, 8), 0);
    EXPECT_EQ(ResearchCatalog::damage_bonus_levels(1, 11), 3);
    EXPECT_EQ(ResearchCatalog::damage_bonus_levels(6, 1000000000), 999999996);
    EXPECT_EQ(ResearchCatalog::damage_bonus_levels(1, 0), 0);
    EXPECT_EQ(ResearchCatalog::damage_bonus_levels(13, 50), 0);
}

TEST(ResearchCatalog, Cost) {
    struct Case {
        int index;
        int64_t level;
        int64_t details;
        int64_t cores;
        int64_t sparks;
    };
    // The price is for the step from the given level to the next. The rows follow 60 * (level + 2)
    // details, level / 2 cores rounded down, and 150 * (level + 2) sparks: level 4 gives 360, 2
    // and 900. The last row is the highest level that still has a price, and its details and
    // sparks no longer fit in 32 bits.
    const Case cases[] = {
        {0, 0, 120, 0, 300},
        {3, 1, 180, 0, 450},
        {7, 2, 240, 1, 600},
        {12, 4, 360, 2, 900},
        {1, 999999999, 60000000060, 499999999, 150000000150},
    };
    for (const Case& c : cases) {
        const Dict cost = ResearchCatalog::cost(c.index, c.level);
        EXPECT_EQ(cost, (Dict{{"details", Value(static_cast<long long>(c.details))},
                              {"cores", Value(static_cast<long long>(c.cores))},
                              {"sparks", Value(static_cast<long long>(c.sparks))}}))
            << c.index << " at " << c.level;
    }
    struct Refused {
        int index;
        int64_t level;
    };
    // Level 1000000000 is the top, so there is no next step to pay for. The level 5000000000 also
    // guards against narrowing: cut to 32 bits it would become 705032704, a level with a price.
    const Refused refused[] = {{0, -1}, {1, 1000000000}, {1, 5000000000}, {13, 1}, {-1, 1}};
    for (const Refused& r : refused) {
        EXPECT_TRUE(ResearchCatalog::cost(r.index, r.level).empty())
            << r.index << " at " << r.level;
    }
}

TEST(ResearchCatalog, InfoNextStep) {
    struct Case {
        const char* name;
        int index;
        int64_t level;
        std::string_view next_title;
        std::string_view next_description;
        int64_t bonus;
    };
    // While milestones remain, the next step is the one at index level, so level 1 shows the
    // second. From the full length on it is the repeating 5% step, worded differently for shield
    // and repair. The bonus counts finished levels past the length: track 1 at 11 has (11 - 8) * 5
    // = 15, and track 10 at 6 has (6 - 4) * 5 = 10. At exactly the full length it is still 0.
    const Case cases[] = {
        {"cannon at 0", 1, 0, "Базовое оружие", "", 0},
        {"cannon at 1", 1, 1, "Критический удар", "Повышает шанс и силу критического попадания.",
         0},
        {"cannon at its length", 1, 8, "Мощность +5%", "Увеличивает урон этого орудия ещё на 5%.",
         0},
        {"cannon past its length", 1, 11, "Мощность +5%",
         "Увеличивает урон этого орудия ещё на 5%.", 15},
        {"shield past its length", 6, 4, "Мощность +5%",
         "Усиливает запас и восстановление щита ещё на 5%.", 0},
        {"healing past its length", 10, 6, "Мощность +5%",
         "Усиливает восстановление прочности ещё на 5%.", 10},
    };
    for (const Case& c : cases) {
        const Dict info = ResearchCatalog::info(c.index, c.level);
        EXPECT_EQ(info.get("next_title").as_text(), c.next_title) << c.name;
        // The row for level 0 leaves its description empty, which skips the comparison; the
        // MilestoneRecords test covers how such a first text is joined.
        if (!c.next_description.empty()) {
            EXPECT_EQ(info.get("next_description").as_text(), c.next_description) << c.name;
        }
        EXPECT_EQ(info.get("bonus_percent").as_int(), c.bonus) << c.name;
        EXPECT_EQ(info.get("level").as_int(), c.level) << c.name;
        EXPECT_EQ(info.get("unlocked").as_bool(), c.level > 0) << c.name;
        EXPECT_EQ(info.get("unlock_level").as_int(), ResearchCatalog::max_level(c.index)) << c.name;
    }
}

TEST(ResearchCatalog, InfoRecord) {
    const Dict info = ResearchCatalog::info(8, 2);
    EXPECT_EQ(info.get("index"), Value(8));
    // The module is the track index minus 1, because track 0 is the core and has no module. That
    // is why track 0 gives -1 further down.
    EXPECT_EQ(info.get("module"), Value(7));
    EXPECT_EQ(info.get("id"), Value("homing"));
    EXPECT_EQ(info.get("title"), Value("Ракеты"));
    EXPECT_EQ(info.get("description").as_text(), ResearchCatalog::weapon_description(8));
    EXPECT_EQ(info.get("cost"), Value(ResearchCatalog::cost(8, 2)));
    EXPECT_EQ(info.get("next_unlocks"), Value(List{"homing:pierce"}));
    const List& rows = *info.get("milestones").list();
    ASSERT_EQ(rows.size(), 7u);
    for (const Value& row : rows) {
        const int64_t level = row.dict()->get("level").as_int();
        // At level 2 the first two of the seven rows are unlocked and the other five are not.
        EXPECT_EQ(row.dict()->get("unlocked").as_bool(), level <= 2) << "level " << level;
    }
    EXPECT_EQ(ResearchCatalog::info(0, 0).get("module"), Value(-1));
    // With no milestone left the field is still present and holds an empty list, so a reader can
    // go through it without a special case.
    EXPECT_EQ(ResearchCatalog::info(1, 8).get("next_unlocks"), Value(List{}));
}

TEST(ResearchCatalog, InfoBounds) {
    const Dict top = ResearchCatalog::info(1, 1000000000);
    ASSERT_FALSE(top.empty());
    // At the top level the record still exists, but its cost is an empty dictionary. One level
    // higher the whole record is empty, so a reader has to tell these two cases apart.
    EXPECT_TRUE(top.get("cost").dict() != nullptr && top.get("cost").dict()->empty());
    // The product is 4999999960, too large for 32 bits, so it is computed and read as 64-bit.
    EXPECT_EQ(top.get("bonus_percent").as_int(), int64_t{1000000000 - 8} * 5);
    EXPECT_TRUE(ResearchCatalog::info(1, 1000000001).empty());
    EXPECT_TRUE(ResearchCatalog::info(1, -1).empty());
    EXPECT_TRUE(ResearchCatalog::info(13, 1).empty());
    EXPECT_TRUE(ResearchCatalog::info(-1, 1).empty());
}

TEST(ResearchCatalog, TrackSpecificStatsAreAdvancedCards) {
    // Every stat beyond the shared crit, pierce and ricochet must have its card.
    for (int i = 0; i < 13; ++i) {
        for (std::string_view stat : ResearchCatalog::advanced_stats(i)) {
            if (stat == "crit" || stat == "pierce" || stat == "ricochet") continue;
            // An unknown stat gives an empty text instead of an error, so a stat added to a track
            // without its text would go unnoticed but for this check.
            EXPECT_FALSE(ResearchCatalog::stat_description(i, stat).empty()) << i << " " << stat;
            EXPECT_FALSE(ResearchCatalog::stat_title(stat).empty()) << stat;
        }
    }
}

}  // namespace
}  // namespace zivolo
