// The fixed step of a running battle with a full ring, and a reset. The offline
// catch-up fits as many steps as it can into 6 ms of every frame, so the cost
// of one step bounds how fast time spent away is caught up.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/battle_simulation.hpp"

using namespace zivolo;

namespace {

std::unique_ptr<BattleSimulation> armed_battle() {
    auto battle = std::make_unique<BattleSimulation>();
    battle->reset(1841);
    const int loadout[6] = {0, 1, 2, 3, 6, 10};
    for (int slot = 0; slot < 6; ++slot) {
        battle->module_levels[static_cast<size_t>(loadout[slot])] = 3;
        battle->equip_module(loadout[slot], slot);
    }
    battle->resume_on_beat(0.0);
    return battle;
}

void BM_BattleStep(benchmark::State& state) {
    auto battle = armed_battle();
    std::vector<BattleEvent> events;
    events.reserve(BattleSimulation::MAX_EVENTS);
    int steps = 0;
    for (auto _ : state) {
        battle->step(1.0 / 30.0);
        battle->drain_events(events);
        benchmark::DoNotOptimize(battle->ring_angle);
        if (battle->game_over || ++steps == 30 * 600) {
            state.PauseTiming();
            battle = armed_battle();
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BattleStep);

void BM_BattleReset(benchmark::State& state) {
    auto battle = std::make_unique<BattleSimulation>();
    int64_t seed = 1;
    for (auto _ : state) {
        battle->reset(seed++);
        benchmark::DoNotOptimize(battle->wave);
    }
}
BENCHMARK(BM_BattleReset);

}  // namespace
