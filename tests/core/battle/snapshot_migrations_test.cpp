/*
 * Puts saved battle records of versions 1 to 7 through a restore and checks the battle that comes
 * back, then runs records of the current version through the preparation step alone. Records of
 * versions 2 to 7 are cut down from a current one by erasing the keys that later versions added;
 * version 1 is written out by hand. A refused record shows as a null battle or an empty optional,
 * and the refusals mostly change one field of a record that is otherwise accepted. Clock, beat
 * indices and wave start depend on each other, so a test that moves one usually sets the others
 * too.
 */
#include "core/battle/snapshot_migrations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/research_catalog.hpp"
#include "support/battle_snapshot_fixtures.hpp"

namespace zivolo {
namespace {

using namespace fixtures;
// The expectations derive their beat numbers from these two, so they follow the battle's own beat
// length instead of repeating it.
constexpr double BEAT = BattleSimulation::BEAT_INTERVAL;
constexpr double QUARTER = BEAT / 4.0;

// A current record with a boss in the table, a homing rocket, queued drafts
// and recipes, 20 s into its wave.
Dict current_record() {
    auto b = battle(5);
    arm(*b, {0, 7});
    Waves::spawn_enemy(*b, 8, false);
    Dict d = enrich(b->snapshot());
    d.set("elapsed", 100.0);
    d.set("wave_started_at", 80.0);
    d.set("rhythm_offset", 0.0);
    // The indices belong to the clock of 100 s: beat 158 has begun, and 633 = 4 * 158 + 1 is the
    // second quarter of that beat. Changing elapsed without them can make the record one that is
    // refused.
    d.set("_last_core_subdivision", 633);
    d.set("_last_attack_beat", 158);
    return d;
}

void erase_all(Dict& d, std::initializer_list<const char*> keys) {
    for (const char* k : keys) d.erase(k);
}

// The record as an older version wrote it: without the keys that later
// versions added.
Dict aged(Dict d, int version) {
    // The steps add up: version 3 passes the tests for 7, 6, 5, 4 and 3 and loses the keys of all
    // five. The record is taken by value, so the caller's copy stays whole and can be aged again.
    d.set("version", version);
    if (version <= 7) erase_all(d, {"campaign_spawn_seconds"});
    if (version <= 6) {
        erase_all(d, {"mode", "campaign_stage", "campaign_hard", "campaign_complete",
                      "campaign_reward_stars", "campaign_boss_spawned", "campaign_boss_defeated",
                      "_campaign_boss_id", "_boss_actions", "_wave_spawn_times",
                      "draft_required_count", "draft_kind", "draft_source_stage", "_draft_queue"});
    }
    if (version <= 5) {
        erase_all(
            d, {"core_ricochet_level", "advanced_levels", "research_levels", "_research_configured",
                "pulse_energy", "enemy_stun", "_reflected_hits", "spawn_seconds"});
        // Projectiles are records of their own inside the list, so their later keys have to be
        // removed one by one, in place.
        for (Value& p : *d.find("projectiles")->list()) {
            erase_all(*p.dict(), {"generation", "split_done", "payload_done", "chain_triggered",
                                  "explosion_radius"});
        }
    }
    if (version <= 4) {
        erase_all(
            d, {"unlocked_combos",        "enemy_chain_ids",         "enemy_chain_orders",
                "enemy_leader_ids",       "_wave_chain_ids",         "_wave_chain_orders",
                "_next_chain_id",         "_chain_tail_ids",         "_chain_history",
                "_combo_mark_id",         "_combo_mark_time",        "_combo_cannon_charges",
                "_combo_barrier_pending", "pulse_quality",           "pulse_streak",
                "pulse_last_damage",      "pulse_last_radius",       "pulse_damage_level",
                "pulse_radius_level",     "_rhythm_pulse_last_beat", "_rhythm_pulse_last_hit_beat",
                "core_charges_per_beat",  "_last_core_subdivision",  "_rotation_resume_beat",
                "wave_spawn_delay"});
        // Version 4 did have combo timers, but four of them, so the array is shortened instead of
        // erased.
        d.find("_combo_timers")->get<Float32Array>()->resize(4);
    }
    if (version <= 3) {
        erase_all(d, {"rhythm_offset", "core_shot_cooldown", "pulse_suspended", "wave_started_at"});
    }
    if (version <= 2) erase_all(d, {"beat_seconds", "_weapon_multipliers"});
    return d;
}

// Restores into a new battle each time, so nothing carries over from one record to the next. Null
// means that the record was refused.
std::unique_ptr<BattleSimulation> restore_or_null(const Dict& record) {
    auto b = battle(1);
    if (!b->restore(record)) return nullptr;
    return b;
}

TEST(SnapshotMigrations, Version7ClearsTheStreakAndTakesTheWindow) {
    Dict v7 = aged(current_record(), 7);
    // Values other than the cleared ones, so that the 0 and -1 expected below can only come from
    // the migration.
    v7.set("pulse_streak", 3);
    v7.set("_rhythm_pulse_last_hit_beat", 150);
    const auto b = restore_or_null(v7);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pulse_streak, 0);
    EXPECT_EQ(b->campaign_spawn_seconds, 150.0);
    EXPECT_EQ(b->snapshot().get("_rhythm_pulse_last_hit_beat").as_int(), -1);

    // The streak is reset to 0 anyway, yet a negative one still has the record refused: old fields
    // are checked before they are dropped.
    Dict bad = v7;
    bad.set("pulse_streak", -1);
    EXPECT_EQ(restore_or_null(bad), nullptr);
}

// A campaign record of version 7 has no campaign_spawn_seconds, so the window must come from
// spawn_seconds. Windows of 150 and 300 s are accepted; another length, or none, has the record
// refused instead of replaced by a default.
TEST(SnapshotMigrations, Version7CampaignKeepsOnlyAKnownWindow) {
    auto stage = battle(4);
    ASSERT_TRUE(stage->configure_campaign(2));
    const Dict v8 = stage->snapshot();
    struct Case {
        const char* name;
        std::optional<double> spawn_seconds;  // nothing: the key is missing
        bool accepted;
    };
    const Case cases[] = {
        {"150 s", 150.0, true},
        {"300 s", 300.0, true},
        {"200 s", 200.0, false},
        {"no window saved", std::nullopt, false},
    };
    for (const Case& c : cases) {
        Dict v7 = aged(v8, 7);
        if (c.spawn_seconds) {
            v7.set("spawn_seconds", *c.spawn_seconds);
            // The stage's spawn times are stretched along with the window, so that the record
            // agrees with itself: at 300 s the scale is 2 and a spawn at 10 s moves to 20 s.
            const float scale = static_cast<float>(*c.spawn_seconds / 150.0);
            for (float& t : *v7.find("_wave_spawn_times")->get<Float32Array>()) t *= scale;
        } else {
            v7.erase("spawn_seconds");
        }
        const auto b = restore_or_null(v7);
        EXPECT_EQ(b != nullptr, c.accepted) << c.name;
        // A refused record gives no battle to look into, so the window is compared only for the
        // accepted ones.
        if (b && c.spawn_seconds) {
            EXPECT_EQ(b->campaign_spawn_seconds, *c.spawn_seconds) << c.name;
        }
    }
}

TEST(SnapshotMigrations, Version6AndOlderComeBackEndlessWithRegularDrafts) {
    Dict v6 = aged(current_record(), 6);
    // The mode key was erased by the ageing and is put back with a value that version 6 did not
    // have. It must be ignored, and the battle must come back endless.
    v6.set("mode", "campaign");
    v6.set("wave", 4);
    v6.set("_queued_drafts", 3);
    v6.set("pulse_energy", 40.0);
    const auto b = restore_or_null(v6);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->is_campaign());
    // Old energy is worth a quarter: 40 becomes 10.
    EXPECT_NEAR(b->pulse_energy, 10.0, 1e-12);
    // The old count of 3 becomes three queue entries, each a regular draft that carries the wave
    // of the record, 4, as its source stage.
    EXPECT_EQ(b->pending_upgrade_count(), 3);
    const Dict d = b->snapshot();
    const List& queue = *d.get("_draft_queue").list();
    ASSERT_EQ(queue.size(), 3u);
    for (const Value& q : queue) {
        EXPECT_EQ(*q.dict(), (DraftContext{DraftKind::regular, 1, 4}.to_dict()));
    }
    EXPECT_EQ(d.get("draft_source_stage").as_int(), 4);

    struct Case {
        const char* name;
        const char* key;
        Value value;
    };
    // Types are strict in both directions: an integer is no energy and 1.0 is no count. The last
    // case is one above the limit, which keeps a broken count from building a huge queue.
    const Case refused[] = {
        {"negative energy", "pulse_energy", -1.0},
        {"energy as an integer", "pulse_energy", 4},
        {"drafts as a real", "_queued_drafts", 1.0},
        {"more drafts than any run", "_queued_drafts", SnapshotMigrations::MAX_MIGRATED_DRAFTS + 1},
    };
    for (const Case& c : refused) {
        Dict bad = v6;
        bad.set(c.key, c.value);
        EXPECT_EQ(restore_or_null(bad), nullptr) << c.name;
    }
}

// A version 5 record lacks stun, energy, research and the projectiles' later keys, so each value
// checked here has to be filled in or worked out by the migration.
TEST(SnapshotMigrations, Version5GrowsBossesArmsRocketsAndRescalesItsWindow) {
    const Dict v8 = current_record();
    const auto b = restore_or_null(aged(v8, 5));
    ASSERT_NE(b, nullptr);
    const Float32Array& radii = *v8.get("enemy_radii").get<Float32Array>();
    const Int32Array& kinds = *v8.get("enemy_kinds").get<Int32Array>();
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Only bosses grow, by a factor of 1.4. The factor is a float like the radii, so the
        // product can be compared exactly.
        const float expected = CampaignCatalog::is_boss(kinds[i]) ? radii[i] * 1.4f : radii[i];
        EXPECT_EQ(b->enemies.enemy_radii[i], expected) << "enemy " << i;
        EXPECT_EQ(b->enemies.enemy_stun[i], 0.0f);
    }
    ASSERT_EQ(b->projectiles.size(), 5u);
    EXPECT_EQ(b->projectiles[3].kind, ProjectileKind::homing);
    // The blast radius was erased with the other later keys and has to be worked out anew: 38 for
    // this homing rocket, and 0 for the projectile at index 1.
    EXPECT_EQ(b->projectiles[3].explosion_radius, 32.0 + 3.0 * 2);
    EXPECT_EQ(b->projectiles[1].explosion_radius, 0.0);
    EXPECT_EQ(b->pulse_energy, 0.0);
    EXPECT_EQ(b->advanced_level("cannon:projectiles"), 0);
    const Int32Array open = ResearchCatalog::default_unlocked();
    // Compares only as many entries as the default list has, from the start of the battle's
    // research levels.
    EXPECT_TRUE(std::equal(open.begin(), open.end(), b->research_levels.begin()));
    // Saved on the 50 s window, 20 s into the wave: 16 s of the 40 s one.
    EXPECT_NEAR(b->elapsed - b->wave_started_at, 16.0, 1e-9);

    Dict bad = aged(v8, 5);
    b->projectiles.size();
    // Removes a key that version 5 already had. Missing old data is refused, while missing later
    // keys are filled in.
    bad.find("projectiles")->list()->front().dict()->erase("rank");
    EXPECT_EQ(restore_or_null(bad), nullptr);
}

// The chain and combo keys are gone from the record, so the battle must start with no chain on any
// enemy, an empty history and 1 as the next chain id, while the combos it already has count as
// unlocked.
TEST(SnapshotMigrations, Version4StartsChainsAndCombosAfresh) {
    const Dict v8 = current_record();
    Dict v4 = aged(v8, 4);
    // Saved on the 60 s window, 30 s into the wave.
    v4.set("wave_started_at", 70.0);
    const auto b = restore_or_null(v4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->unlocked_combos, b->combos);
    // Half of the old window has passed, 30 of 60 s, so half of the 40 s window must have passed
    // as well: 20 s.
    EXPECT_NEAR(b->elapsed - b->wave_started_at, 20.0, 1e-9);
    const Dict d = b->snapshot();
    // The four old timers must grow to the twelve of the current record.
    EXPECT_EQ(d.get("_combo_timers").get<Float32Array>()->size(), 12u);
    EXPECT_EQ(d.get("_next_chain_id").as_int(), 1);
    EXPECT_TRUE(d.get("_chain_history").dict()->empty());
    for (int32_t g : *d.get("enemy_chain_ids").get<Int32Array>()) EXPECT_EQ(g, 0);
    // Eight volleys a beat become four: the current quarter-beat has fired.
    EXPECT_EQ(d.get("_last_core_subdivision").as_int(),
              static_cast<int64_t>(std::floor(100.0 / QUARTER + 1e-6)));

    // A version 4 record must have exactly four timers. Five are refused instead of being padded
    // or cut.
    Dict five = v4;
    five.find("_combo_timers")->get<Float32Array>()->push_back(0.0f);
    EXPECT_EQ(restore_or_null(five), nullptr);
}

TEST(SnapshotMigrations, Version3PlacesTheWaveStartByItsSpawnsSoFar) {
    Dict v3 = aged(current_record(), 3);
    // 101 spawns have 100 gaps between them, so index 50 stands for exactly half the wave. The
    // ageing erased wave_started_at, which leaves the spawn index as the measure of how far the
    // wave has come.
    const Int32Array queue(101, 0);
    v3.set("_wave_queue", queue);
    v3.set("_wave_spawn_index", 50);
    const auto b = restore_or_null(v3);
    ASSERT_NE(b, nullptr);
    // 50 of 100 gaps of a 60 s window, then that window becomes 40 s.
    EXPECT_NEAR(b->elapsed - b->wave_started_at, 20.0, 1e-9);
    EXPECT_EQ(b->rhythm_offset, 0.0);

    Dict bad = v3;
    // The same number as a real is refused, since an index has to be an integer.
    bad.set("_wave_spawn_index", 50.0);
    EXPECT_EQ(restore_or_null(bad), nullptr);
}

TEST(SnapshotMigrations, Version2MovesOntoTheCurrentBeatAndKeepsOneRewardFlag) {
    Dict v2 = aged(current_record(), 2);
    // Both low bits are set, and only the lowest may remain, so 3 becomes 1. The value 4 further
    // down has a bit outside these two and is refused.
    v2.set("_wave_reward_flags", 3);
    const auto b = restore_or_null(v2);
    ASSERT_NE(b, nullptr);
    const Dict d = b->snapshot();
    EXPECT_EQ(d.get("_wave_reward_flags").as_int(), 1);
    // The small addend keeps a clock that lies on a beat, but was rounded slightly below it, from
    // being counted to the beat before.
    const int64_t c = static_cast<int64_t>(std::floor(100.0 / BEAT + 1e-6));
    EXPECT_EQ(d.get("_last_attack_beat").as_int(), c);
    // Taps were first counted by beat in version 4.
    EXPECT_EQ(d.get("_rhythm_pulse_last_beat").as_int(), -1);
    // The multipliers are missing in version 2 and must come back neutral, since any other value
    // would change the damage of a saved run.
    for (float m : *d.get("_weapon_multipliers").get<Float32Array>()) EXPECT_EQ(m, 1.0f);

    Dict bad = v2;
    bad.set("_wave_reward_flags", 4);
    EXPECT_EQ(restore_or_null(bad), nullptr);
}

// Written by hand because its layout differs from the current one: six weapon levels with the
// field level held apart, and next_enemy_id without an underscore. The enemy arrays are parallel,
// so entry i of each belongs to the same enemy and they must keep the same length.
Dict version1_record() {
    return Dict{
        {"version", 1},
        {"module_levels", Int32Array{1, 0, 2, 0, 0, 0}},
        {"module_slots", Int32Array{0, 1, 2, 3, 4, 5}},
        {"field_level", 3},
        {"elapsed", 5.0},
        {"health", 150.0},
        {"max_health", 220.0},
        {"kills", 12},
        {"rng_seed", 99},
        {"rng_state", 12345},
        {"pending_choices", List{Value("cannon"), Value("laser"), Value("blades")}},
        {"enemy_positions", Vec2Array{{100.0f, 200.0f}, {300.0f, 400.0f}}},
        {"enemy_hp", Float32Array{10.0f, 20.0f}},
        {"enemy_max_hp", Float32Array{10.0f, 20.0f}},
        {"enemy_radii", Float32Array{12.0f, 14.0f}},
        {"enemy_kinds", Int32Array{0, 1}},
        {"enemy_ids", Int32Array{4, 5}},
        {"enemy_speeds", Float32Array{30.0f, 40.0f}},
        {"enemy_cooldowns", Float32Array{0.5f, 0.7f}},
        {"next_enemy_id", 6},
    };
}

TEST(SnapshotMigrations, Version1KeepsItsWeaponsAndMakesTheEnemiesTheWave) {
    const auto b = restore_or_null(version1_record());
    ASSERT_NE(b, nullptr);
    // The six old levels stay in front, and the separate field level, 3, moves to index 6 of the
    // twelve.
    const std::array<int32_t, 12> levels = {1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(b->module_levels, levels);
    // Unowned weapons leave their slots; the field takes the first empty one.
    const std::array<int32_t, 6> slots = {0, 6, 2, -1, -1, -1};
    EXPECT_EQ(b->module_slots, slots);
    EXPECT_EQ(b->field_level(), 3);
    ASSERT_EQ(b->enemies.size(), 2);
    EXPECT_EQ(b->enemies._enemy_quota[0], 1);
    EXPECT_EQ(b->enemies._enemy_quota[1], 1);
    EXPECT_EQ(b->enemies._enemy_speeds[1], 40.0f);
    // Version 1 has no wave, so the two living enemies become the whole of wave 1, and the spawn
    // queue checked below must be empty.
    EXPECT_EQ(b->wave_total, 2);
    EXPECT_EQ(b->wave, 1);
    EXPECT_EQ(b->kills, 12);
    // The three choices on offer are dropped, but the upgrade they stood for is not lost: one is
    // still pending and can be drawn again.
    EXPECT_TRUE(b->pending_choices.empty());
    EXPECT_EQ(b->pending_upgrade_count(), 1);
    const Dict d = b->snapshot();
    EXPECT_TRUE(d.get("_wave_queue").get<Int32Array>()->empty());
    // 158 beats in 100 s make about 7.9 beats in 5 s, so beat 7 is the last one begun.
    EXPECT_EQ(d.get("_last_attack_beat").as_int(), 7);
    // Seed and state both have to survive, or the restored run would draw other random numbers
    // than the saved one.
    EXPECT_EQ(d.get("rng_seed").as_int(), 99);
    EXPECT_EQ(d.get("rng_state").as_int(), 12345);
}

TEST(SnapshotMigrations, Version1WithoutANextIdHandsOutFreshOnes) {
    Dict v1 = version1_record();
    v1.erase("next_enemy_id");
    const auto b = restore_or_null(v1);
    ASSERT_NE(b, nullptr);
    // The highest id in the record is 5, so the next is 6. A lower one would give a new enemy the
    // id of a living one.
    EXPECT_EQ(b->snapshot().get("_next_enemy_id").as_int(), 6);
}

TEST(SnapshotMigrations, Version1WithoutEnemiesSpawnsTheFreshFirstWave) {
    Dict v1 = version1_record();
    // The arrays are removed together, since they describe the same enemies.
    for (const char* k : {"enemy_positions", "enemy_hp", "enemy_max_hp", "enemy_radii",
                          "enemy_kinds", "enemy_ids", "enemy_speeds", "enemy_cooldowns"}) {
        v1.erase(k);
    }
    const auto b = restore_or_null(v1);
    ASSERT_NE(b, nullptr);
    const Dict d = b->snapshot();
    // With no enemies to form a wave, the first wave is queued from its start: the queue is
    // filled, its index is 0 and nothing has spawned yet.
    EXPECT_FALSE(d.get("_wave_queue").get<Int32Array>()->empty());
    EXPECT_EQ(d.get("_wave_spawn_index").as_int(), 0);
    EXPECT_EQ(b->enemies.size(), 0);
}

TEST(SnapshotMigrations, Version1RefusesWhatItCannotPlace) {
    struct Case {
        const char* name;
        const char* key;
        Value value;
    };
    // Covers wrong content, wrong lengths, wrong types and a clock that is not finite. With six
    // weapons numbered 0 to 5, a slot holding 7 names none of them.
    const Case cases[] = {
        {"a slot holding 7", "module_slots", Int32Array{0, 1, 2, 3, 4, 7}},
        {"five slots", "module_slots", Int32Array{0, 1, 2, 3, 4}},
        {"five levels", "module_levels", Int32Array{1, 0, 2, 0, 0}},
        {"levels as a list", "module_levels", List{Value(1)}},
        {"field level as a real", "field_level", 3.0},
        {"elapsed not finite", "elapsed", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        Dict v1 = version1_record();
        v1.set(c.key, c.value);
        EXPECT_EQ(restore_or_null(v1), nullptr) << c.name;
    }
}

TEST(SnapshotNormalisation, ACurrentRecordPassesUnchanged) {
    const auto b = busy_endless(6);
    // Seven steps of a thirtieth of a second give the record a clock that has moved on from its
    // start, so an unwanted rounding to the beat would show.
    for (int i = 0; i < 7; ++i) b->step(1.0 / 30.0);
    const Dict d = b->snapshot();
    const std::optional<Dict> prepared = SnapshotMigrations::prepare(d);
    ASSERT_TRUE(prepared.has_value());
    // Preparation must leave a current record alone. If it changed even one value, each save and
    // load would shift the run a little.
    EXPECT_EQ(*prepared, d);
}

TEST(SnapshotNormalisation, EightVolleysABeatMoveOntoQuarterBeats) {
    struct Case {
        const char* name;
        double clock;
        std::optional<int64_t> saved;  // on the eighth-beat grid
        int64_t expected;
    };
    const double eighth = BEAT / 8.0;
    // At 10 s the volley index 126 on the eighth grid halves to 63 on the quarter grid. Clock 40 *
    // QUARTER is eighth 80: a saved 79 means that the volley there is still due, so the result is
    // 39, while 80 means that it was fired and gives 40. Working from the clock alone would give
    // 40 both times and lose a volley.
    const Case cases[] = {
        {"inside a quarter", 10.0, 126, static_cast<int64_t>(std::floor(10.0 / QUARTER + 1e-6))},
        {"no index saved", 10.0, std::nullopt, static_cast<int64_t>(std::floor(10.0 / QUARTER))},
        // Exactly on quarter 40 with the old volley not yet fired: it still fires.
        {"on a quarter, volley due", 40 * QUARTER, 79, 39},
        {"on a quarter, volley fired", 40 * QUARTER, 80, 40},
    };
    for (const Case& c : cases) {
        Dict d = current_record();
        d.set("elapsed", c.clock);
        // The record's own wave start, 80 s, would lie after these earlier clocks.
        d.set("wave_started_at", 0.0);
        d.set("core_charges_per_beat", 8);
        if (c.saved) {
            d.set("_last_core_subdivision", *c.saved);
        } else {
            d.erase("_last_core_subdivision");
        }
        // Checks the test's own numbers: a saved index must not lie past the clock, or the case
        // would test a refusal instead. A missing index counts as 0.
        ASSERT_LE(c.saved.value_or(0), static_cast<int64_t>(c.clock / eighth + 1e-6)) << c.name;
        const std::optional<Dict> out = SnapshotMigrations::prepare(d);
        ASSERT_TRUE(out.has_value()) << c.name;
        EXPECT_EQ(out->get("core_charges_per_beat").as_int(), 4) << c.name;
        EXPECT_EQ(out->get("_last_core_subdivision").as_int(), c.expected) << c.name;
    }
    // Eight volleys a beat are converted and four are current; six fit neither and are refused.
    Dict six = current_record();
    six.set("core_charges_per_beat", 6);
    EXPECT_FALSE(SnapshotMigrations::prepare(six).has_value());
}

// Saved on a 0.5 s beat, 0.2 s before a beat, with a focus beam that has two
// more strikes on the old grid: it keeps exactly two on the new one.
TEST(SnapshotNormalisation, AFocusBeamKeepsItsStrikesOnTheNewBeat) {
    Dict d = current_record();
    // 9.8 s is beat 19.6 of the old grid. The next beats fall at 10.0 and 10.5 s, and a beam with
    // 0.9 s left ends at 10.7 s, so it has two strikes to come.
    const double clock = 9.8;
    d.set("beat_seconds", 0.5);
    d.set("elapsed", clock);
    d.set("wave_started_at", 0.0);
    d.set("_last_core_subdivision", 10);
    d.set("_last_attack_beat", 19);
    // The beat after the last attack beat, 19. On the new grid it must again be the next beat,
    // whatever its number.
    d.set("_rotation_resume_beat", 20);
    d.set("pulse_streak", 4);
    d.set("_rhythm_pulse_last_hit_beat", 19);
    d.set("_rhythm_pulse_last_beat", 19);
    Dict beam = beam_record({0, 0}, {10, 10});
    beam.set("ttl", 0.9);
    beam.set("duration", 1.5);
    d.set("focus_beams", List{Value(beam)});

    const std::optional<Dict> out = SnapshotMigrations::prepare(d);
    ASSERT_TRUE(out.has_value());
    const Dict& moved = *out->get("focus_beams").list()->front().dict();
    const double ttl = moved.get("ttl").as_real();
    const int64_t c = static_cast<int64_t>(std::floor(clock / BEAT + 1e-6));
    // Counts the new beats that begin after the clock and up to the beam's end, with the same
    // small addend on both sides so that a beat on the boundary is counted alike.
    const int64_t strikes = static_cast<int64_t>(std::floor((clock + ttl) / BEAT + 1e-6)) - c;
    EXPECT_EQ(strikes, 2);
    // The second new beat from here lies later than 10.7 s, so the time left has to grow. The
    // duration must not fall below it, or the beam would have more time left than it lasts in all.
    EXPECT_GE(moved.get("duration").as_real(), ttl);
    EXPECT_EQ(out->get("beat_seconds").as_real(), BEAT);
    EXPECT_EQ(out->get("_last_attack_beat").as_int(), c);
    EXPECT_EQ(out->get("_rotation_resume_beat").as_int(), c + 1);
    // Hits counted on the old grid mean nothing on the new one, so the streak starts again.
    EXPECT_EQ(out->get("pulse_streak").as_int(), 0);
    EXPECT_EQ(out->get("_rhythm_pulse_last_hit_beat").as_int(), -1);
    // No further tap counts on the beat nearest to the clock.
    EXPECT_EQ(out->get("_rhythm_pulse_last_beat").as_int(), std::llround(clock / BEAT));

    // A beam without strikes left ends before the next beat.
    Dict short_beam = beam;
    // With 0.1 s left the beam ends at 9.9 s, before the old beat at 10.0 s. Its end must stay
    // before the next new beat, or it would gain a strike by being loaded.
    short_beam.set("ttl", 0.1);
    Dict d2 = d;
    d2.set("focus_beams", List{Value(short_beam)});
    const std::optional<Dict> out2 = SnapshotMigrations::prepare(d2);
    ASSERT_TRUE(out2.has_value());
    const double left = out2->get("focus_beams").list()->front().dict()->get("ttl").as_real();
    EXPECT_LT(clock + left, static_cast<double>(c + 1) * BEAT);

    Dict bad = d;
    Dict no_duration = beam;
    // A beam that lasts 0 s is refused even though it has time left.
    no_duration.set("duration", 0.0);
    bad.set("focus_beams", List{Value(no_duration)});
    EXPECT_FALSE(SnapshotMigrations::prepare(bad).has_value());
}

TEST(SnapshotNormalisation, RefusesAClockItCannotPlace) {
    struct Case {
        const char* name;
        const char* key;
        Value value;
    };
    // Each value replaces one field of a good record. The clock of 100 s has reached quarter-beat
    // 633, so an index of 100000 would lie far in the future; the integer 100 and the real 3.0 are
    // refused for their type, not their size.
    const Case cases[] = {
        {"beat of 0 s", "beat_seconds", 0.0},
        {"beat not finite", "beat_seconds", std::numeric_limits<double>::quiet_NaN()},
        {"elapsed as an integer", "elapsed", 100},
        {"clock beyond the battle's range", "elapsed", 5.0e9},
        {"volley index past the clock", "_last_core_subdivision", int64_t{100000}},
        {"volley index as a real", "_last_core_subdivision", 3.0},
    };
    for (const Case& c : cases) {
        Dict d = current_record();
        d.set(c.key, c.value);
        EXPECT_FALSE(SnapshotMigrations::prepare(d).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace zivolo
