/*
 * Checks that a battle saved with snapshot and loaded with restore goes on exactly like the one
 * that was saved, and that wave checkpoints bring a lost wave back to its start. Battles come from
 * seeded fixture builders. The main round trip test puts the live battle, a restored copy and a
 * copy passed through the byte codec under the same commands, then compares events at each step
 * and full snapshots at the end. The checkpoint tests go through get, refresh, restore and retry,
 * which depend on the wave, the seed and whether the battle is over.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/snapshot_layout.hpp"
#include "platform/value_codec.hpp"
#include "support/battle_snapshot_fixtures.hpp"

namespace zivolo {
namespace {

using namespace fixtures;
constexpr double DT = 1.0 / 30.0;

// A refused record fails the test without stopping it; the caller still gets a battle, never a
// null pointer.
std::unique_ptr<BattleSimulation> restored(const Dict& record) {
    auto b = std::make_unique<BattleSimulation>();
    EXPECT_TRUE(b->restore(record));
    return b;
}

// Gives nullopt when encoding fails, when decoding fails or when the decoded value isn't a
// dictionary, so the caller can tell a codec problem from a refused record.
std::optional<Dict> through_bytes(const Dict& record) {
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(record));
    if (!bytes) return std::nullopt;
    std::optional<Value> back = ValueCodec::decode(*bytes);
    if (!back || !back->is_dict()) return std::nullopt;
    return *back->dict();
}

// The same command on every copy, so they may only differ by what the save lost.
struct Copies {
    // Borrowed pointers: the battles belong to the test and must outlive this struct.
    std::vector<BattleSimulation*> all;
    void step() {
        for (BattleSimulation* b : all) b->step(DT);
    }
};

TEST(BattleSnapshot, WritesTheHeaderAndEveryStateKeyInOrderWithItsType) {
    const auto b = busy_endless(7);
    const Dict d = b->snapshot();
    // Fatal, because the loop below reads d.at(i) for each layout entry and a shorter record would
    // be read past its end.
    ASSERT_EQ(d.size(), SnapshotLayout::HEADER_COUNT + SnapshotLayout::STATE_COUNT);
    size_t i = 0;
    for (const auto& part : {SnapshotLayout::header(), SnapshotLayout::state()}) {
        for (const SnapshotLayout::Entry& e : part) {
            // The index runs on from the header into the state keys, so the first state key must
            // sit right after the last header key.
            const DictEntry& entry = d.at(i++);
            EXPECT_EQ(entry.key.as_text(), e.key);
            EXPECT_EQ(entry.value.type(), e.type) << e.key;
        }
    }
    EXPECT_EQ(d.get("version").as_int(), 8);
    EXPECT_EQ(d.get("beat_seconds").as_real(), 0.631578);
    EXPECT_EQ(d.get("spawn_seconds").as_real(), 40.0);
    EXPECT_EQ(d.get("core_charges_per_beat").as_int(), 4);
}

TEST(BattleSnapshot, SavesChainsAsRecordsKeyedByEnemyIdWithPackedPoints) {
    auto b = battle(3);
    add_chain(*b, 3);
    const Dict d = b->snapshot();
    const Dict& history = *d.get("_chain_history").dict();
    const Dict& tails = *d.get("_chain_tail_ids").dict();
    ASSERT_EQ(history.size(), 3u);
    const Int32Array& ids = *d.get("enemy_ids").get<Int32Array>();
    // The chain was added last, so its three members end the id column: head at size - 3, tail at
    // the back.
    const int32_t head = ids[ids.size() - 3];
    const Value* h = history.find(Key(int64_t{head}));
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->dict()->get("positions").is(Value::Type::Vec2Array));
    EXPECT_TRUE(h->dict()->get("times").is(Value::Type::Float32Array));
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails.at(0).value.as_int(), ids.back());
    // Only the cards taken at least once are written.
    b->advanced_levels[3] = 4;
    const Dict with_card = b->snapshot();
    const Dict& advanced = *with_card.get("advanced_levels").dict();
    ASSERT_EQ(advanced.size(), 1u);
    EXPECT_EQ(advanced.at(0).key.as_text(), "laser:fan");
    EXPECT_EQ(advanced.at(0).value.as_int(), 4);
}

TEST(BattleSnapshot, TakesBackARecordWithEverythingInFlight) {
    auto b = battle(12);
    arm(*b, {0, 8});
    add_chain(*b, 4);
    Waves::spawn_enemy(*b, 12, false);
    // enrich works on the record, not on the battle, so the state it adds reaches the copy through
    // restore alone.
    const Dict rich = enrich(b->snapshot());
    auto copy = restored(rich);
    EXPECT_EQ(copy->projectiles.size(), 5u);
    EXPECT_EQ(copy->focus_beams.size(), 1u);
    EXPECT_EQ(copy->pending_upgrade_count(), 2);
    EXPECT_EQ(copy->advanced_level("cannon:projectiles"), 2);
    EXPECT_EQ(copy->combos, std::vector<std::string>{"prism_shards"});
    // Equality over the whole record also shows that restore neither drops nor adjusts a value it
    // accepts here.
    EXPECT_EQ(copy->snapshot(), rich);
}

TEST(BattleSnapshot, IsADeepCopyThatLaterStepsNeverReach) {
    auto b = busy_endless(5);
    const Dict before = b->snapshot();
    const Dict kept = before;
    for (int i = 0; i < 30; ++i) b->step(DT);
    b->module_levels[0] = 7;
    EXPECT_EQ(before, kept);
}

// At many moments of seeded battles a restored copy, also one that went through
// the byte codec, steps exactly as the battle that was never saved.
TEST(BattleSnapshotRoundTrip, RestoredBattlesStepLikeTheOriginal) {
    struct Scenario {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture; what varies between
        // runs comes in through the seed.
        std::unique_ptr<BattleSimulation> (*make)(int64_t seed);
    };
    const Scenario scenarios[] = {
        {"endless with chains, boss and bodies", [](int64_t s) { return busy_endless(s); }},
        {"campaign stage 3", [](int64_t s) { return busy_campaign(s, 3); }},
        {"campaign stage 8 hard", [](int64_t s) { return busy_campaign(s, 8); }},
        {"endless wave 8",
         [](int64_t s) {
             auto b = battle(s);
             arm(*b, {2, 3, 4, 5, 10, 11});
             // The field is cleared before the new wave starts, so the enemies that follow come
             // from that wave. The wave number has to be set before begin_wave, which starts the
             // wave that b->wave names.
             Waves::clear_enemies(*b);
             b->wave = 8;
             Waves::begin_wave(*b);
             return b;
         }},
    };
    // Holds views, not copies, so the type names have to outlive the events they were read from.
    std::set<std::string_view> kinds_seen;
    bool saw_chain = false;
    bool saw_bodies = false;
    for (const Scenario& sc : scenarios) {
        for (int64_t seed = 1; seed <= 3; ++seed) {
            std::unique_ptr<BattleSimulation> live = sc.make(seed);
            // Seeded with the battle's seed, so the save moments repeat from run to run on the
            // same standard library.
            std::mt19937 moments(static_cast<unsigned>(seed));
            for (int moment = 0; moment < 4; ++moment) {
                const int run = std::uniform_int_distribution<int>(1, 120)(moments);
                for (int i = 0; i < run; ++i) live->step(DT);
                // Empties the queue before saving, so all three battles start the comparison with
                // no events waiting.
                live->drain_events();
                const Dict snap = live->snapshot();
                saw_chain = saw_chain || !snap.get("_chain_history").dict()->empty();
                saw_bodies = saw_bodies || !snap.get("projectiles").list()->empty();
                const std::string where = std::string(sc.name) + ", seed " + std::to_string(seed) +
                                          ", moment " + std::to_string(moment);

                auto copy = restored(snap);
                const std::optional<Dict> bytes = through_bytes(snap);
                ASSERT_TRUE(bytes.has_value()) << where;
                auto coded = restored(*bytes);
                ASSERT_EQ(copy->snapshot(), snap) << where;

                Copies copies{{live.get(), copy.get(), coded.get()}};
                // 45 steps are 1.5 seconds. Beats fall on steps 0, 9, 18, 27 and 36, the manual
                // angle holds from step 10 until 20, and the energy pulse goes out at 40, after
                // five beats.
                for (int i = 0; i < 45; ++i) {
                    if (i == 10) {
                        for (BattleSimulation* b : copies.all) b->set_manual_angle(1.0 + moment);
                    }
                    if (i == 20) {
                        for (BattleSimulation* b : copies.all) b->release_manual_aim();
                    }
                    if (i % 9 == 0) {
                        for (BattleSimulation* b : copies.all) b->trigger_rhythm_pulse();
                    }
                    if (i == 40) {
                        for (BattleSimulation* b : copies.all) b->release_energy_pulse();
                    }
                    if (i == 30 && !live->pending_choices.empty()) {
                        // The live battle picks once and all three get that pick, so they can't
                        // part ways by choosing for themselves.
                        const std::vector<std::string> pick = live->choose_best_upgrade_batch();
                        for (BattleSimulation* b : copies.all) b->choose_upgrade_batch(pick);
                    }
                    copies.step();
                    const std::vector<BattleEvent> expected = live->drain_events();
                    for (const BattleEvent& e : expected) kinds_seen.insert(e.type_name());
                    // Stops at the first step that differs, since later ones would mostly repeat
                    // the same divergence.
                    ASSERT_EQ(copy->drain_events(), expected) << where << ", step " << i;
                    ASSERT_EQ(coded->drain_events(), expected) << where << ", step " << i;
                }
                // Events can agree while hidden state has drifted, so the whole state is compared
                // too. The live battle then carries on into the next moment, and the copies are
                // dropped.
                const Dict after = live->snapshot();
                EXPECT_EQ(copy->snapshot(), after) << where;
                EXPECT_EQ(coded->snapshot(), after) << where;
            }
        }
    }
    // The copies went through volleys, hits, drafts, cards and the pulse.
    for (std::string_view k : {"core_shot", "hit", "draft", "upgrade", "pulse"}) {
        EXPECT_TRUE(kinds_seen.count(k) > 0) << k;
    }
    EXPECT_TRUE(saw_chain);
    EXPECT_TRUE(saw_bodies);
}

TEST(BattleSnapshotRoundTrip, KeepsEventsNotYetDrainedAndTheRandomStream) {
    auto b = busy_endless(11);
    for (int i = 0; i < 5; ++i) b->step(DT);
    const Dict snap = b->snapshot();
    auto copy = restored(snap);
    EXPECT_EQ(copy->drain_events(), b->drain_events());
    // Draws from both streams: an equal next number means the generator's position was saved, not
    // just the seed it began with.
    EXPECT_EQ(Access::rng(*copy).next_u64(), Access::rng(*b).next_u64());
}

TEST(BattleSnapshotRoundTrip, RebuildsTheEnemyLookup) {
    auto b = busy_endless(2);
    auto copy = restored(b->snapshot());
    // An empty field would let the loop pass without a single lookup.
    ASSERT_GT(copy->enemies.size(), 3);
    for (int i = 0; i < copy->enemies.size(); ++i) {
        EXPECT_EQ(copy->enemies.index_of(copy->enemies.enemy_ids[static_cast<size_t>(i)]), i);
    }
    EXPECT_EQ(copy->enemies, b->enemies);
}

TEST(BattleSnapshotRoundTrip, TakesTheCardsOnOfferWhenTheBattleKnowsThem) {
    auto b = busy_endless(4);
    const std::vector<std::string> pool = b->available_upgrades();
    if (pool.size() < 3 || b->get_upgrade_info(pool[0]).empty()) {
        GTEST_SKIP() << "no card pool yet";
    }
    b->pending_choices = {pool[0], pool[1], pool[2]};
    auto copy = restored(b->snapshot());
    EXPECT_EQ(copy->pending_choices, b->pending_choices);
}

TEST(BattleSnapshotRestore, ClearsTheCheckpointUntilOneIsAccepted) {
    auto b = battle(9);
    const Dict checkpoint = b->get_wave_checkpoint();
    ASSERT_FALSE(checkpoint.empty());
    auto other = battle(9);
    // The checkpoint doesn't come along with the snapshot record; it has to be handed over
    // separately, after the restore that clears it.
    ASSERT_TRUE(other->restore(b->snapshot()));
    EXPECT_TRUE(other->get_wave_checkpoint().empty());
    EXPECT_TRUE(other->restore_wave_checkpoint(checkpoint));
    EXPECT_EQ(other->get_wave_checkpoint(), checkpoint);
}

TEST(WaveCheckpoint, AnOlderSavedCheckpointIsKeptInTheCurrentVersion) {
    auto b = battle(10);
    Dict old = b->get_wave_checkpoint();
    Dict state = *old.get("state").dict();
    state.set("version", 7);
    // The older record lacks this key; the load fills in 150.0 and rewrites the version as 8, as
    // the checks below show.
    state.erase("campaign_spawn_seconds");
    old.set("state", state);
    auto loaded = battle(10);
    ASSERT_TRUE(loaded->restore(b->snapshot()));
    ASSERT_TRUE(loaded->restore_wave_checkpoint(old));
    const Dict kept = loaded->get_wave_checkpoint();
    const Dict& kept_state = *kept.get("state").dict();
    EXPECT_EQ(kept_state.get("version").as_int(), 8);
    EXPECT_EQ(kept_state.get("campaign_spawn_seconds").as_real(), 150.0);
    EXPECT_TRUE(kept_state.get("_events").list()->empty());
}

TEST(WaveCheckpoint, IsTakenAtTheExactStartOfAWave) {
    auto b = battle(21);
    const Dict first = b->get_wave_checkpoint();
    ASSERT_EQ(first.get("checkpoint_version").as_int(), 1);
    EXPECT_EQ(first.get("wave").as_int(), 1);
    const Dict& state = *first.get("state").dict();
    EXPECT_TRUE(state.get("_events").list()->empty());
    // Wave 1 spawns its first entry as it begins.
    EXPECT_EQ(state.get("_wave_spawn_index").as_int(), 1);
    // Nothing has moved since the wave began, so a refresh is still allowed. One step later it is
    // refused and the first checkpoint stays.
    EXPECT_TRUE(b->refresh_wave_checkpoint());

    b->step(DT);
    EXPECT_FALSE(b->refresh_wave_checkpoint());
    EXPECT_EQ(b->get_wave_checkpoint(), first);

    // A later wave waits two beats before its first spawn.
    b->wave = 2;
    b->elapsed = 10.0;
    Waves::begin_wave(*b);
    const Dict second = b->get_wave_checkpoint();
    EXPECT_EQ(second.get("wave").as_int(), 2);
    EXPECT_EQ(second.get("state").dict()->get("_wave_spawn_index").as_int(), 0);
}

TEST(WaveCheckpoint, RefusesACheckpointOfAnotherWaveOrRun) {
    auto b = battle(5);
    const Dict good = b->get_wave_checkpoint();
    struct Case {
        const char* name;
        Dict data;
    };
    Dict other_wave = good;
    other_wave.set("wave", 7);
    auto seeded = battle(6);
    Dict other_seed = seeded->get_wave_checkpoint();
    Dict bad_version = good;
    bad_version.set("checkpoint_version", 2);
    Dict no_state = good;
    no_state.erase("state");
    Dict later = good;
    Dict later_state = *good.get("state").dict();
    // One kill means the state is no longer the start of a wave.
    later_state.set("wave_kills", 1);
    later.set("state", later_state);
    const Case cases[] = {
        {"another wave", other_wave},
        {"another seed", other_seed},
        {"another checkpoint version", bad_version},
        {"no state", no_state},
        {"a kill into the wave", later},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(b->restore_wave_checkpoint(c.data)) << c.name;
        EXPECT_EQ(b->get_wave_checkpoint(), good) << c.name;
    }
    // A battle already in wave 8 does not take wave 7's start.
    auto ahead = battle(5);
    ahead->wave = 8;
    EXPECT_FALSE(ahead->restore_wave_checkpoint(good));
}

// A lost wave replayed from its checkpoint draws the same random numbers and
// comes out the same.
TEST(WaveCheckpoint, RetryReplaysTheLostWaveExactly) {
    auto b = battle(77);
    b->health = 30.0;
    b->max_health = 30.0;
    // Without this refresh the checkpoint would still hold the health from before the change, and
    // the replay would not start from the same state.
    ASSERT_TRUE(b->refresh_wave_checkpoint());
    // The checkpoint state holds no events, so the queue is emptied for start to match the battle
    // after the retry.
    b->drain_events();
    const Dict start = b->snapshot();

    std::vector<std::vector<BattleEvent>> first;
    int steps = 0;
    for (; steps < 20000 && !b->game_over; ++steps) {
        b->step(DT);
        // One entry a step, empty ones included, so index i in the replay is the same moment as in
        // the first run.
        first.push_back(b->drain_events());
    }
    if (!b->game_over) GTEST_SKIP() << "enemies never reach the core yet";
    const Dict lost = b->snapshot();
    const int64_t kills_at_start = start.get("kills").as_int();

    // A battle that is still running refuses the retry.
    auto running = battle(77);
    EXPECT_FALSE(running->retry_wave());

    ASSERT_TRUE(b->retry_wave());
    EXPECT_FALSE(b->game_over);
    EXPECT_EQ(b->kills, kills_at_start);
    EXPECT_EQ(b->snapshot(), start);
    for (int i = 0; i < steps; ++i) {
        b->step(DT);
        ASSERT_EQ(b->drain_events(), first[static_cast<size_t>(i)]) << "step " << i;
    }
    EXPECT_TRUE(b->game_over);
    EXPECT_EQ(b->snapshot(), lost);
    // The checkpoint stays for the next try.
    EXPECT_TRUE(b->retry_wave());
}

TEST(WaveCheckpoint, CampaignRetryReturnsToTheStageStart) {
    auto b = battle(8);
    ASSERT_TRUE(b->configure_campaign(2));
    const Dict checkpoint = b->get_wave_checkpoint();
    ASSERT_FALSE(checkpoint.empty());
    EXPECT_EQ(checkpoint.get("wave").as_int(), 2);
    for (int i = 0; i < 40; ++i) b->step(DT);
    Waves::kill(*b, 0);
    // Set by hand, since a retry is refused while the battle is still running.
    b->game_over = true;
    ASSERT_TRUE(b->retry_wave());
    EXPECT_EQ(b->kills, 0);
    EXPECT_EQ(b->elapsed, 0.0);
    EXPECT_TRUE(b->is_campaign());
}

}  // namespace
}  // namespace zivolo
