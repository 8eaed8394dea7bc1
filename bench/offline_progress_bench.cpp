// The offline catch-up: one frame's slice must stay near its 6 ms, and a long
// absence in which the battle keeps losing the same wave must cost a few real
// replays, not hours of steps.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/battle/battle_simulation.hpp"
#include "core/profile/offline_progress.hpp"
#include "platform/clock.hpp"

namespace zivolo {
namespace {

std::unique_ptr<BattleSimulation> endless_battle(int64_t seed) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    b->refresh_wave_checkpoint();
    return b;
}

// A whole absence in one slice (a clock that never moves), from a fresh run
// that loses a wave within minutes and replays it for the rest.
void BM_OfflineCatchUpWhole(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    FakeClock clock;
    int64_t skipped = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto battle = endless_battle(7);
        OfflineProgress worker(clock);
        worker.begin(battle.get(), seconds, 0, 0, true);
        state.ResumeTiming();
        worker.advance();
        skipped = worker.summary.get("skipped_cycles").as_int();
        benchmark::DoNotOptimize(worker.summary);
    }
    state.counters["skipped_cycles"] = static_cast<double>(skipped);
}
BENCHMARK(BM_OfflineCatchUpWhole)
    ->Arg(600)
    ->Arg(3600)
    ->Arg(36000)
    ->Arg(8 * 24 * 3600)
    ->Unit(benchmark::kMillisecond);

// One frame's slice on the real clock: the slice lasts its budget plus at
// most one pass. The core cannot fall, so no slice ends early on a finished
// catch-up and the waves keep growing.
void BM_OfflineFrameSlice(benchmark::State& state) {
    auto battle = std::make_unique<BattleSimulation>();
    battle->reset(7);
    battle->health = 1.0e9;
    battle->max_health = 1.0e9;
    battle->refresh_wave_checkpoint();
    OfflineProgress worker(Clock::system());
    worker.begin(battle.get(), 1.0e6, 0, 0, true);
    int64_t steps = 0;
    int64_t slices = 0;
    for (auto _ : state) {
        const int64_t before = worker.steps_done();
        worker.advance(OfflineProgress::DEFAULT_BUDGET_USEC);
        steps += worker.steps_done() - before;
        ++slices;
    }
    state.counters["steps_per_slice"] =
        slices > 0 ? static_cast<double>(steps) / static_cast<double>(slices) : 0.0;
    state.counters["wave"] = static_cast<double>(battle->wave);
}
BENCHMARK(BM_OfflineFrameSlice)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zivolo
