// One frame of the game at cap load: the battle's table full (220 enemies of
// mixed kinds and a boss) and six weapons firing, in test mode on a fake clock
// and the silent mixer. The update is Main::frame (the fixed steps, the
// fan-out of every step's events, the views); the drawing is one headless
// frame of the whole control tree at 540 x 960.

#include <benchmark/benchmark.h>

#include "busy_game.hpp"

namespace zivolo {
namespace {

// A frame that runs `range(0)` battle steps: 1 at 30 Hz, 6 at the 0.2 s limit.
void BM_MainFrameUpdate(benchmark::State& state) {
    BusyGame game;
    const double dt = static_cast<double>(state.range(0)) * Main::STEP;
    for (auto _ : state) {
        game.frame(dt);
        benchmark::DoNotOptimize(game.main->sim.elapsed);
        game.keep_full(state);
    }
    state.counters["enemies"] = game.main->sim.enemies.size();
    state.counters["paused"] = game.main->paused;
}
BENCHMARK(BM_MainFrameUpdate)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The drawing of one frame, with a frame of battle between drawings.
void BM_MainFrameDraw(benchmark::State& state) {
    BusyGame game;
    Host& host = game.driver->host();
    for (auto _ : state) {
        state.PauseTiming();
        game.frame(Main::STEP);
        if (game.main->sim.enemies.size() < BattleSimulation::MAX_ENEMIES)
            fill_table(game.main->sim);
        state.ResumeTiming();
        host.render(*game.main, false);
    }
    state.counters["enemies"] = game.main->sim.enemies.size();
}
BENCHMARK(BM_MainFrameDraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zivolo
