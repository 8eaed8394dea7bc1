// One fixed step of a battle whose enemy table is full: 220 enemies of mixed
// kinds, chained pairs and rows among them, and a boss.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "full_enemy_table.hpp"

namespace zivolo {
namespace {

using Access = BattleWavesTestAccess;

std::unique_ptr<BattleSimulation> full_battle() {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(1841);
    const int loadout[6] = {0, 1, 2, 3, 6, 10};
    for (int slot = 0; slot < 6; ++slot) {
        b->module_levels[static_cast<size_t>(loadout[slot])] = 3;
        b->equip_module(loadout[slot], slot);
    }
    Access::clear_enemies(*b);
    b->wave = 18;
    Access::begin_wave(*b);
    b->health = b->max_health = 1e12;
    fill_table(*b);
    // Let the crowd walk in and spread out first.
    for (int k = 0; k < 300; ++k) {
        b->step(1.0 / 30.0);
        b->drain_events();
        make_tough(*b);
    }
    fill_table(*b);
    return b;
}

void BM_BattleStepFullTable(benchmark::State& state) {
    auto b = full_battle();
    std::vector<BattleEvent> events;
    events.reserve(BattleSimulation::MAX_EVENTS);
    for (auto _ : state) {
        b->step(1.0 / 30.0);
        b->drain_events(events);
        benchmark::DoNotOptimize(events.data());
        if (b->enemies.size() < BattleSimulation::MAX_ENEMIES) {
            state.PauseTiming();
            fill_table(*b);
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = b->enemies.size();
}
BENCHMARK(BM_BattleStepFullTable)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zivolo
