// The battle fuzz target's committed corpus, replayed through the same rule in
// the normal builds; and the generator of its seeds, real records of battles
// in the states a save must carry:
//   ./test_fuzz_battle_restore_corpus_test --gtest_also_run_disabled_tests
//       --gtest_filter='*WritesTheSeeds*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle_round_trip.hpp"
#include "core/battle/support/automatic_choice.hpp"

namespace zivolo {
namespace {

namespace fs = std::filesystem;

const fs::path CORPUS = fs::path(ZIVOLO_SOURCE_DIR) / "tests/fuzz/corpus/battle_restore";

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BattleRestoreCorpus, EveryInputThatLoadsStillSavesAfterPlay) {
    ASSERT_TRUE(fs::is_directory(CORPUS)) << CORPUS;
    int inputs = 0;
    int loaded = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(CORPUS)) {
        if (!e.is_regular_file()) continue;
        const Bytes bytes = read_file(e.path());
        ++inputs;
        const std::optional<Value> v = ValueCodec::decode(bytes);
        BattleSimulation probe;
        if (v && v->is_dict() && probe.restore(*v->dict())) ++loaded;
        EXPECT_TRUE(fuzz::battle_round_trip_holds(bytes)) << e.path().filename();
    }
    EXPECT_GE(inputs, 5);
    // The seeds are real records: every one of them loads.
    EXPECT_GE(loaded, 5);
}

// ---- The seeds -------------------------------------------------------------

constexpr double STEP = 1.0 / 30.0;

// Plays until the state is there, taking the cards of every draft unless the
// ring must stay as it is.
void play(BattleSimulation& b, int steps, const std::function<bool(BattleSimulation&)>& until,
          bool choose = true) {
    for (int i = 0; i < steps && !until(b); ++i) {
        if (choose) choose_automatically(b);
        b.trigger_rhythm_pulse();
        b.step(STEP);
        b.drain_events();
    }
}

std::unique_ptr<BattleSimulation> seasoned(int64_t seed, std::initializer_list<int> ring) {
    constexpr int32_t PERMANENT[3] = {20, 30, 10};
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    b->apply_permanent_upgrades(PERMANENT);
    int slot = 0;
    for (int m : ring) {
        b->module_levels[static_cast<size_t>(m)] = 3;
        b->equip_module(m, slot++);
    }
    return b;
}

void write_seed(const std::string& name, const BattleSimulation& b) {
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(b.snapshot()));
    ASSERT_TRUE(bytes.has_value()) << name;
    ASSERT_TRUE(fuzz::battle_round_trip_holds(*bytes)) << name;
    std::printf("%s: wave %lld, %d enemies, %zu bodies, %zu beams, %zu cards, %s%s, %zu bytes\n",
                name.c_str(), static_cast<long long>(b.wave), b.enemies.size(),
                b.projectiles.size(), b.focus_beams.size(), b.pending_choices.size(),
                b.is_campaign() ? "campaign" : "endless", b.game_over ? ", lost" : "",
                bytes->size());
    std::ofstream out(CORPUS / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
}

TEST(BattleRestoreCorpus, DISABLED_WritesTheSeeds) {
    fs::create_directories(CORPUS);
    auto fresh = std::make_unique<BattleSimulation>();
    fresh->reset(7);
    write_seed("endless_fresh", *fresh);

    // Enemies of the middle waves, bodies of every kind in flight, beams.
    auto middle = seasoned(1841, {0, 4, 7, 8, 11, 2});
    play(
        *middle, 20000,
        [](BattleSimulation& b) {
            return b.enemies.size() > 40 && b.projectiles.size() > 10 && !b.focus_beams.empty();
        },
        false);
    write_seed("endless_crowd", *middle);

    // Chained walkers and twins of the later waves, a draft open.
    auto late = seasoned(20261231, {0, 1, 3, 6, 9, 10});
    play(*late, 30000, [](BattleSimulation& b) { return b.wave >= 9 && b.enemies.size() > 30; });
    write_seed("endless_late", *late);

    // A stage with its boss on the field, and the same stage with the boss's
    // cards on offer.
    auto stage = seasoned(99, {0, 1, 2, 4, 7, 10});
    ASSERT_TRUE(stage->configure_campaign(4));
    play(*stage, 6000, [](BattleSimulation& b) { return b.campaign_boss_spawned; });
    write_seed("campaign_boss", *stage);
    play(*stage, 9000, [](BattleSimulation& b) {
        return (b.draft_kind == DraftKind::boss && !b.pending_choices.empty()) || b.game_over;
    });
    write_seed("campaign_end", *stage);

    // A lost run.
    auto lost = std::make_unique<BattleSimulation>();
    lost->reset(3);
    play(*lost, 20000, [](BattleSimulation& b) { return b.game_over; });
    write_seed("endless_lost", *lost);
}

}  // namespace
}  // namespace zivolo
