// One frame of the game at cap load: the battle's table full (220 enemies of
// mixed kinds and a boss) and six weapons firing, in test mode on a fake clock
// and the silent mixer. The update is Main::frame (the fixed steps, the
// fan-out of every step's events, the views); the drawing is one headless
// frame of the whole control tree at 540 x 960.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/catalog/enemy_roster.hpp"
#include "full_enemy_table.hpp"
#include "main/main.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/sdl/audio_mixer.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/host.hpp"

namespace zivolo {
namespace {

using Access = BattleWavesTestAccess;

struct BusyGame {
    BusyGame() : mixer(mixer_options(clock)) {
        MainOptions options;
        options.headless = true;
        main = std::make_unique<Main>(clock, mixer, "", CommandLine({"--", "--qa"}), options);
        main->music.set_log([](const std::string&) {});
        HostOptions host_options;
        host_options.data_dir = "/tmp/zivolo-bench/";
        driver = std::make_unique<HeadlessDriver>(*main, 540, 960, host_options);
        main->start(driver->host().interface_size());

        BattleSimulation& b = main->sim;
        const int loadout[6] = {0, 1, 2, 3, 6, 10};
        for (int slot = 0; slot < 6; ++slot) {
            b.module_levels[static_cast<size_t>(loadout[slot])] = 3;
            b.equip_module(loadout[slot], slot);
        }
        Access::clear_enemies(b);
        b.wave = 18;
        Access::begin_wave(b);
        b.health = b.max_health = 1e12;
        fill_table(b);
        // Start on the first beat, then let the crowd walk in and spread out.
        frame(main->resume_deadline + 0.001);
        for (int k = 0; k < 300; ++k) {
            frame(Main::STEP);
            make_tough(b);
        }
        fill_table(b);
    }

    static AudioMixer::Options mixer_options(const Clock& clock) {
        AudioMixer::Options o;
        o.data_root = "/nonexistent";
        o.clock = &clock;
        o.output = AudioMixer::Output::Silent;
        o.headless = true;
        return o;
    }

    void frame(double seconds) {
        const auto usec = static_cast<uint64_t>(seconds * 1e6 + 0.5);
        clock.advance_usec(usec);
        main->frame(static_cast<double>(usec) / 1e6);
    }

    void keep_full(benchmark::State& state) {
        if (main->sim.enemies.size() >= BattleSimulation::MAX_ENEMIES) return;
        state.PauseTiming();
        fill_table(main->sim);
        state.ResumeTiming();
    }

    FakeClock clock;
    AudioMixer mixer;
    std::unique_ptr<Main> main;
    std::unique_ptr<HeadlessDriver> driver;
};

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
