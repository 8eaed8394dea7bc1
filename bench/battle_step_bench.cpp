// The battle's fixed step with a full ring of weapons, and a reset.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/battle/battle_simulation.hpp"

namespace {

using zivolo::BattleSimulation;

// The seed is fixed, so a battle rebuilt in the middle of a run starts out like the first: six
// weapons at level 3, one to a slot.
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
    std::vector<zivolo::BattleEvent> events;
    events.reserve(BattleSimulation::MAX_EVENTS);
    for (auto _ : state) {
        battle->step(1.0 / 30.0);
        // Draining counts towards the timing here, and the events go into one reserved vector
        // reused from step to step.
        battle->drain_events(events);
        // A lost battle is replaced with the clock paused, so the rebuild is not charged to a
        // step.
        if (battle->game_over) {
            state.PauseTiming();
            battle = armed_battle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BattleStep);

void BM_BattleReset(benchmark::State& state) {
    auto battle = std::make_unique<BattleSimulation>();
    int64_t seed = 1;
    // One object is reset again and again under a new seed, so construction stays out of the
    // timing.
    for (auto _ : state) battle->reset(seed++);
}
BENCHMARK(BM_BattleReset);

}  // namespace
