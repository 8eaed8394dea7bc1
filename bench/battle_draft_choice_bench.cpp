// One batch choice of cards: the battle tries them on a probe restored from its
// own snapshot before taking them. The offline worker takes every draft this
// way, the controller every boss draft.
//
// Two battles: one some waves into an automatic endless run with a draft open,
// and one at its caps (220 enemies, 96 projectiles, 8 beams, 320 events) with a
// boss draft of six cards open. Each choice is timed on its own, on a copy of
// the battle made before the clock starts; the counters give the median and
// the 90th percentile in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/battle/support/automatic_choice.hpp"
#include "cap_load_record.hpp"
#include "core/battle/battle_simulation.hpp"

namespace zivolo {
namespace {

constexpr double STEP = 1.0 / 30.0;

// A seasoned automatic endless run, stopped at the first draft from wave 8 on.
std::unique_ptr<BattleSimulation> endless_with_draft() {
    constexpr int32_t PERMANENT[3] = {20, 30, 10};
    auto b = std::make_unique<BattleSimulation>();
    b->reset(1841);
    b->apply_permanent_upgrades(PERMANENT);
    for (int i = 0; i < 200000; ++i) {
        if (!b->pending_choices.empty() && b->wave >= 8) return b;
        if (choose_automatically(*b) < 0) break;
        b->step(STEP);
        b->drain_events();
    }
    std::abort();
}

// The cap-load battle with a boss draft of six cards on offer.
std::unique_ptr<BattleSimulation> cap_load_with_boss_draft() {
    Dict d = cap_load::record();
    BattleSimulation fresh;
    List cards;
    for (const std::string& id : fresh.available_upgrades()) {
        if (cards.size() < 6) cards.emplace_back(id);
    }
    d.set("pending_choices", std::move(cards));
    d.set("draft_kind", "boss");
    d.set("draft_required_count", 3);
    auto b = std::make_unique<BattleSimulation>();
    if (!b->restore(d)) std::abort();
    return b;
}

void run_choices(benchmark::State& state, const BattleSimulation& scene) {
    const std::vector<std::string> ids = scene.choose_best_upgrade_batch();
    auto battle = std::make_unique<BattleSimulation>(scene);
    std::vector<double> micros;
    micros.reserve(1 << 14);
    for (auto _ : state) {
        *battle = scene;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = battle->choose_upgrade_batch(ids);
        const auto t1 = std::chrono::steady_clock::now();
        if (!ok) std::abort();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["enemies"] = scene.enemies.size();
}

void BM_BatchChoiceEndless(benchmark::State& state) {
    const std::unique_ptr<BattleSimulation> scene = endless_with_draft();
    run_choices(state, *scene);
}
BENCHMARK(BM_BatchChoiceEndless)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BatchChoiceBossDraftCapLoad(benchmark::State& state) {
    const std::unique_ptr<BattleSimulation> scene = cap_load_with_boss_draft();
    run_choices(state, *scene);
}
BENCHMARK(BM_BatchChoiceBossDraftCapLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zivolo
