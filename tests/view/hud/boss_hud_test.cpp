// The boss plate: what it reads from the boss record and the battle clock,
// its trailing bar on battle time, the energy pulse hits it prints, and its
// texts.

#include "view/hud/boss_hud.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/campaign_catalog.hpp"

namespace zivolo {
namespace {

// Health and damage that are not finite; the plate has to treat them as zero.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int BOSS_ID = 41;

// Builds the record that the plate reads. A dead boss also counts as not spawned but keeps its id
// here, so the tests can see the plate itself fall back to -1.
Dict boss(double hp, double max_hp, bool alive = true, int64_t id = BOSS_ID,
          const char* name = "Страж") {
    return Dict{{"id", id},       {"kind", 4},        {"name", name},
                {"hp", hp},       {"max_hp", max_hp}, {"radius", 30.0},
                {"alive", alive}, {"spawned", alive}, {"stage", 1}};
}

// The module says who struck: in these tests 12 is the energy pulse, 0 and 3 are weapons and -1 is
// the core. with() changes the event in place, so its result can be dropped.
BattleEvent hit(int module, int64_t enemy_id, double value) {
    BattleEvent e = BattleEvent::make(BattleEventType::hit, {}, {}, module, value);
    e.with(EventKey::enemy_id, enemy_id);
    return e;
}

TEST(BossHudTest, TextsOfAmounts) {
    struct Case {
        double value;
        const char* pulse;
        const char* amount;
    };
    // The two texts round differently. amount_text rounds up, so 0.004 still reads 1, and it picks
    // the short form by the value before rounding, so 9999.2 gives 10000 and not 10.0к. pulse_text
    // has a decimal comma and a step for millions, amount_text a point and thousands only: 2500000
    // reads 2,5м in one and 2500.0к in the other.
    const Case cases[] = {
        {0.004, "ИМПУЛЬС <0,01", "1"},
        {0.0, "ИМПУЛЬС <0,01", "0"},
        {0.5, "ИМПУЛЬС −0,50", "1"},
        {7.0, "ИМПУЛЬС −7,0", "7"},
        {9999.2, "ИМПУЛЬС −9999,2", "10000"},
        {10000.0, "ИМПУЛЬС −10,0к", "10.0к"},
        {12345.0, "ИМПУЛЬС −12,3к", "12.3к"},
        {12500.0, "ИМПУЛЬС −12,5к", "12.5к"},
        {2500000.0, "ИМПУЛЬС −2,5м", "2500.0к"},
        {-5.0, "ИМПУЛЬС <0,01", "0"},
        {NaN, "ИМПУЛЬС <0,01", "0"},
        {INF, "ИМПУЛЬС <0,01", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BossHUD::pulse_text(c.value), c.pulse) << c.value;
        EXPECT_EQ(BossHUD::amount_text(c.value), c.amount) << c.value;
    }
}

TEST(BossHudTest, ReadsTheBossRecord) {
    struct Case {
        const char* name;
        Dict info;
        bool shown;
        double fraction;
        const char* health;
    };
    // The fraction divides by a maximum of at least 1 and is held within 0 to 1, so 0.5 of 0 gives
    // 0.5 and 150 of 100 gives 1. The text is not capped at the maximum and still reads 150 / 100,
    // but negative or NaN health prints as 0.
    const Case cases[] = {
        {"hurt", boss(12345, 20000), true, 12345.0 / 20000.0, "12.3к / 20.0к"},
        {"rounded up", boss(9999.2, 9999.9), true, 9999.2 / 9999.9, "10000 / 10000"},
        {"overhealed", boss(150, 100), true, 1.0, "150 / 100"},
        {"no maximum", boss(0.5, 0), true, 0.5, "1 / 0"},
        {"below zero", boss(-3, 100), true, 0.0, "0 / 100"},
        {"not a number", boss(NaN, 100), true, 0.0, "0 / 100"},
        {"dead", boss(0, 0, false), false, 0.0, "0 / 0"},
        {"empty record", Dict{}, false, 0.0, "0 / 0"},
    };
    for (const Case& c : cases) {
        BossHUD hud;
        hud.update_from_info(c.info, 1.0);
        EXPECT_EQ(hud.is_visible(), c.shown) << c.name;
        // The fraction is compared only while the plate is shown. The text and the id are checked
        // in both states, since a hidden plate must fall back to 0 / 0 and -1.
        if (c.shown) {
            EXPECT_DOUBLE_EQ(hud.health_fraction, c.fraction) << c.name;
        }
        EXPECT_EQ(hud.health_text(), c.health) << c.name;
        EXPECT_EQ(hud.boss_id(), c.shown ? BOSS_ID : -1) << c.name;
    }
    BossHUD hud;
    // The name is Cyrillic and contains ё, so an ASCII-only change to capitals would leave it as
    // it is.
    hud.update_from_info(boss(10, 10, true, BOSS_ID, "Дирижёр"), 0.0);
    EXPECT_EQ(hud.title_text(), "БОСС · ДИРИЖЁР");
    EXPECT_EQ(hud.value_text(), "10 / 10");
}

TEST(BossHudTest, TrailingBarFollowsOnBattleTime) {
    BossHUD hud;
    double t = 10.0;
    hud.update_from_info(boss(1000, 1000), t);
    // The clock is the same in both calls, so the health drops to 0.4 at once while the trailing
    // part has had no time to slide.
    hud.update_from_info(boss(400, 1000), t);
    EXPECT_DOUBLE_EQ(hud.health_fraction, 0.4);
    EXPECT_DOUBLE_EQ(hud.trailing_health(), 1.0) << "the hit leaves the pale part in place";

    // Paused: the clock stands, the bar too.
    for (int i = 0; i < 30; ++i) hud.update_from_info(boss(400, 1000), t);
    EXPECT_DOUBLE_EQ(hud.trailing_health(), 1.0);

    // 0.5 s of battle in frames of 1/30 s.
    for (int i = 0; i < 15; ++i) hud.update_from_info(boss(400, 1000), t += 1.0 / 30.0);
    // The bar loses 0.55 of its full width per second, so after 0.5 s it stands at 0.725.
    EXPECT_NEAR(hud.trailing_health(), 1.0 - 0.55 * 0.5, 1e-9);
    // It reaches the health after 0.6 / 0.55 s in all, and stops there.
    for (int i = 0; i < 16; ++i) hud.update_from_info(boss(400, 1000), t += 1.0 / 30.0);
    // So far 31 frames have run, 1.033 s, which puts the bar at about 0.432. The ten frames after
    // this check bring the time to 1.367 s, well past the end of the slide.
    EXPECT_GT(hud.trailing_health(), 0.4) << "still sliding just before 1.09 s";
    for (int i = 0; i < 10; ++i) hud.update_from_info(boss(400, 1000), t += 1.0 / 30.0);
    EXPECT_DOUBLE_EQ(hud.trailing_health(), 0.4);

    // Healing lifts it at once.
    hud.update_from_info(boss(700, 1000), t);
    EXPECT_DOUBLE_EQ(hud.trailing_health(), 0.7);

    // A long gap counts as at most 0.12 s.
    hud.update_from_info(boss(100, 1000), t);
    hud.update_from_info(boss(100, 1000), t += 5.0);
    // The capped gap takes off 0.066 and leaves 0.634. Counted in full, five seconds would have
    // brought the bar straight down to 0.1.
    EXPECT_NEAR(hud.trailing_health(), 0.7 - 0.55 * 0.12, 1e-9);
}

TEST(BossHudTest, NewBossStartsWithItsOwnBar) {
    BossHUD hud;
    hud.update_from_info(boss(1000, 1000), 0.0);
    hud.update_from_info(boss(200, 1000), 0.0);
    ASSERT_DOUBLE_EQ(hud.trailing_health(), 1.0);
    const std::vector<BattleEvent> pulse = {hit(12, BOSS_ID, 50)};
    hud.consume_events(pulse, boss(200, 1000), 0.0);
    ASSERT_GT(hud.pulse_remaining(), 0.0);

    // Only 0.1 s passes, in which the old bar would slide from 1.0 to no lower than 0.945 and the
    // pulse text would still be showing. A bar at 300 / 500 = 0.6 and no text can therefore come
    // only from the change of id.
    hud.update_from_info(boss(300, 500, true, BOSS_ID + 1), 0.1);
    EXPECT_EQ(hud.boss_id(), BOSS_ID + 1);
    EXPECT_DOUBLE_EQ(hud.trailing_health(), 0.6);
    EXPECT_EQ(hud.pulse_remaining(), 0.0) << "the old boss's pulse text goes with it";
}

TEST(BossHudTest, ShowsPulseHitsOnTheBoss) {
    BossHUD hud;
    double t = 3.0;
    hud.update_from_info(boss(50000, 60000), t);
    // Pulse hits on the boss are summed within a batch: 3000 + 9500 = 12500. The weapon's 800 and
    // the 700 dealt to another enemy must stay out of the sum.
    const std::vector<BattleEvent> step = {hit(12, BOSS_ID, 3000), hit(0, BOSS_ID, 800),
                                           hit(12, BOSS_ID + 5, 700), hit(12, BOSS_ID, 9500)};
    hud.consume_events(step, boss(37500, 60000), t);
    EXPECT_EQ(hud.pulse_feedback_text(), "ИМПУЛЬС −12,5к");
    EXPECT_EQ(hud.value_text(), "ИМПУЛЬС −12,5к");
    EXPECT_DOUBLE_EQ(hud.pulse_remaining(), BossHUD::PULSE_SECONDS);
    EXPECT_DOUBLE_EQ(hud.pulse_flash(), BossHUD::FLASH_SECONDS);

    // It shows for 0.85 s of battle time, then the health returns.
    for (int i = 0; i < 25; ++i) hud.update_from_info(boss(37500, 60000), t += 1.0 / 30.0);
    // The 25 frames make 0.833 s, just inside the 0.85 s, and the shorter flash is already over.
    // The next 0.02 s go past the limit.
    EXPECT_EQ(hud.pulse_feedback_text(), "ИМПУЛЬС −12,5к");
    EXPECT_EQ(hud.pulse_flash(), 0.0);
    hud.update_from_info(boss(37500, 60000), t += 0.02);
    EXPECT_EQ(hud.pulse_feedback_text(), "");
    EXPECT_EQ(hud.value_text(), "37.5к / 60.0к");

    // The next pulse replaces the last; it does not add to it.
    const std::vector<BattleEvent> next = {hit(12, BOSS_ID, 7)};
    hud.consume_events(next, boss(37493, 60000), t);
    EXPECT_EQ(hud.pulse_feedback_text(), "ИМПУЛЬС −7,0");
}

TEST(BossHudTest, IgnoresHitsThatAreNotPulsesOnTheBoss) {
    struct Case {
        const char* name;
        BattleEvent event;
    };
    // hit() cannot build these two rows: one has no enemy id at all, and the other carries the
    // right module and id on an event of another type.
    BattleEvent no_id = BattleEvent::make(BattleEventType::hit, {}, {}, 12, 500);
    BattleEvent not_hit = BattleEvent::make(BattleEventType::pulse, {}, {}, 12, 500);
    not_hit.with(EventKey::enemy_id, int64_t{BOSS_ID});
    const Case cases[] = {
        {"another enemy", hit(12, BOSS_ID + 1, 500)},
        {"a weapon", hit(3, BOSS_ID, 500)},
        {"the core", hit(-1, BOSS_ID, 500)},
        {"no enemy id", no_id},
        {"not a hit", not_hit},
        {"zero", hit(12, BOSS_ID, 0)},
        {"negative", hit(12, BOSS_ID, -40)},
        {"not a number", hit(12, BOSS_ID, NaN)},
        {"infinite", hit(12, BOSS_ID, INF)},
    };
    for (const Case& c : cases) {
        BossHUD hud;
        const std::vector<BattleEvent> events = {c.event};
        // The record holds a living boss with BOSS_ID, so a row is turned away because of its
        // event and not for want of a boss.
        hud.consume_events(events, boss(100, 100), 1.0);
        EXPECT_EQ(hud.pulse_feedback_text(), "") << c.name;
        EXPECT_EQ(hud.pulse_flash(), 0.0) << c.name;
    }
}

TEST(BossHudTest, ClearsWhenTheBossGoesOrTheClockRunsBack) {
    const std::vector<BattleEvent> pulse = {hit(12, BOSS_ID, 50)};
    {
        BossHUD hud;
        // consume_events reads the record too, so the plate knows its boss without an earlier
        // update_from_info.
        hud.consume_events(pulse, boss(100, 200), 5.0);
        ASSERT_GT(hud.pulse_remaining(), 0.0);
        // The boss is the same and alive, so the step back from 5.0 to 2.0 is the only reason for
        // the text to go. The plate itself stays.
        hud.update_from_info(boss(100, 200), 2.0);  // a retried wave
        EXPECT_EQ(hud.pulse_remaining(), 0.0) << "clock ran back";
        EXPECT_TRUE(hud.is_visible());
    }
    {
        BossHUD hud;
        hud.consume_events(pulse, boss(100, 200), 5.0);
        // The text would have lasted until 5.85, so at 5.1 it can vanish only because the boss is
        // gone.
        hud.update_from_info(boss(0, 0, false), 5.1);
        EXPECT_FALSE(hud.is_visible()) << "boss gone";
        EXPECT_EQ(hud.pulse_remaining(), 0.0);
        EXPECT_EQ(hud.boss_id(), -1);
        // A pulse in the batch that killed the boss shows nothing.
        hud.consume_events(pulse, boss(0, 0, false), 5.2);
        EXPECT_EQ(hud.pulse_remaining(), 0.0);
    }
    {
        BossHUD hud;
        hud.consume_events(pulse, boss(100, 200), 5.0);
        // With a null battle the plate must drop its record as well as hide, so that no data of
        // the last boss stays behind.
        hud.update_from_sim(nullptr);
        EXPECT_FALSE(hud.is_visible()) << "no battle";
        EXPECT_TRUE(hud.boss_data.empty());
        EXPECT_EQ(hud.pulse_remaining(), 0.0);
    }
}

TEST(BossHudTest, ReadsALiveBattle) {
    BattleSimulation battle;
    battle.reset(7);
    // Emptied after the reset, so that the first check surely meets a battle without a boss.
    battle.enemies.clear();
    BossHUD hud;
    hud.update_from_sim(battle);
    EXPECT_FALSE(hud.is_visible()) << "no boss yet";

    const int i = battle.enemies.append(900);
    // append takes the enemy's id and returns its index. The index is cast to size_t below, where
    // a negative one would turn into a huge offset, so the test has to end here on failure.
    ASSERT_GE(i, 0);
    battle.enemies.enemy_kinds[static_cast<size_t>(i)] = CampaignCatalog::BOSS_KINDS[2];
    battle.enemies.enemy_hp[static_cast<size_t>(i)] = 300.0f;
    battle.enemies.enemy_max_hp[static_cast<size_t>(i)] = 1200.0f;
    battle.enemies.enemy_radii[static_cast<size_t>(i)] = 30.0f;
    battle.elapsed = 12.0;
    const std::vector<BattleEvent> pulse = {hit(12, 900, 0.5)};
    // This form takes the record and the clock from the battle itself, so the health, the maximum
    // and the elapsed time must be written before it: 300 of 1200 gives 0.25.
    hud.consume_events(pulse, battle);
    EXPECT_TRUE(hud.is_visible());
    EXPECT_EQ(hud.boss_id(), 900);
    EXPECT_DOUBLE_EQ(hud.health_fraction, 0.25);
    // No name was stored with the enemy, so the title has to come from its kind.
    EXPECT_EQ(hud.title_text(), "БОСС · БАСТИОН");
    EXPECT_EQ(hud.value_text(), "ИМПУЛЬС −0,50");

    battle.enemies.clear();
    hud.update_from_sim(battle);
    EXPECT_FALSE(hud.is_visible());
}

TEST(BossHudTest, TitleShrinksToLeaveTheValueRoom) {
    // The middle width leaves 38 px for margins, 9 × 0.55 × 14 = 69.3 for the value, 14 × 0.55 ×
    // 13 = 100.1 for the title and 0.5 to spare, 207.9 in all. At 14 px the title would need
    // 107.8, so 13 is the largest that fits. At a width of 120 not even 10 px fits, but the
    // shrinking stops there.
    struct Case {
        double width;
        float size;
    };
    // Without fonts a letter is 0.55 em wide: the title has 14 letters, "100 / 100" 9 at 14 px.
    const Case cases[] = {
        {400.0, 16.0f},
        {38.0 + 69.3 + 14 * 0.55 * 13.0 + 0.5, 13.0f},
        {120.0, 10.0f},
    };
    for (const Case& c : cases) {
        BossHUD hud;
        hud.set_size({c.width, BossHUD::PLATE_HEIGHT});
        hud.update_from_info(boss(100, 100, true, BOSS_ID, "Бастион"), 0.0);
        EXPECT_EQ(hud.title_font_size(), c.size) << c.width;
    }
    BossHUD hud;
    hud.set_size({500.0, BossHUD::PLATE_HEIGHT});
    // The bar is set in by 12 px on both sides, so 500 leaves 476.
    EXPECT_EQ(hud.bar_rect(), (Rect2{12, 33, 476, 12}));
    hud.set_size({10.0, BossHUD::PLATE_HEIGHT});
    // Taking 24 from 10 would give -14; the width is held at 0, so a very narrow plate never has a
    // negative bar.
    EXPECT_EQ(hud.bar_rect().w, 0.0);
}

}  // namespace
}  // namespace zivolo
