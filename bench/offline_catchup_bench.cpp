// The whole offline catch-up as the game plays it after a long absence: Main
// on the real clock, frame after frame, each frame giving the worker its 6 ms,
// until the result sheet shows. The battle is a strong endless build that does
// not lose: six weapons at level 10 with every advanced card and the core made
// unbreakable. Left in wave 140, which it never clears, its whole wave of about
// 200 stays on the enemy table (cap 220); left in wave 60, it clears waves for
// hours with about half as many on the table. The worst case fills the table
// to its cap with enemies that never fall.
// Nothing is drawn; on screen every frame also draws and waits for the display.
//
// Counters: frames, steps per frame, microseconds per step, the mean number of
// enemies on the table (sampled once a frame), the wave reached, and the time
// the same frames would take at 60 frames a second.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/battle/support/battle_waves_access.hpp"
#include "../tests/main/support/main_access.hpp"
#include "full_enemy_table.hpp"
#include "main/main.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/sdl/audio_mixer.hpp"

namespace zivolo {
namespace {

constexpr double FRAME_SECONDS = 0.006;
constexpr std::array<int, 6> LOADOUT = {0, 1, 2, 3, 7, 10};

struct Folder {
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zivolo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

struct AwayGame {
    AwayGame(int64_t wave, bool held_full) : mixer(mixer_options()) {
        MainOptions options;
        options.headless = true;
        main = std::make_unique<Main>(Clock::system(), mixer, folder.path,
                                      CommandLine(std::vector<std::string>{}), options);
        main->music.set_log([](const std::string&) {});
        main->start({540.0, 960.0});

        BattleSimulation& b = main->sim;
        // One seed, so every run plays the same battle.
        b.reset(1841);
        for (int32_t& a : b.advanced_levels) a = WeaponCatalog::ADVANCED_MAX_LEVEL;
        b.core_mechanic_level = 10;
        for (size_t slot = 0; slot < LOADOUT.size(); ++slot) {
            b.module_levels[static_cast<size_t>(LOADOUT[slot])] =
                BattleSimulation::MAX_MODULE_LEVEL;
            b.equip_module(LOADOUT[slot], static_cast<int>(slot));
        }
        b.health = b.max_health = 1e12;
        BattleWavesTestAccess::clear_enemies(b);
        b.wave = wave;
        BattleWavesTestAccess::begin_wave(b);
        // The worst case: the table full at once of enemies that never fall.
        if (held_full) fill_table(b);
        b.refresh_wave_checkpoint();
        main->battle_started = true;
        MainTestAccess::enable_endless_background(*main);
    }

    static AudioMixer::Options mixer_options() {
        AudioMixer::Options o;
        o.data_root = "/nonexistent";
        o.output = AudioMixer::Output::Silent;
        o.headless = true;
        return o;
    }

    Folder folder;
    AudioMixer mixer;
    std::unique_ptr<Main> main;
};

// range(0): the absence in seconds; range(1): the wave the battle was left in;
// range(2): 1 holds the table full of enemies that never fall.
void BM_OfflineCatchUpOfAStrongBuild(benchmark::State& state) {
    const double away = static_cast<double>(state.range(0));
    int64_t frames = 0;
    int64_t steps = 0;
    double enemies = 0.0;
    int64_t wave = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        AwayGame game(state.range(1), state.range(2) != 0);
        Main& m = *game.main;
        m.offline_saved_at = Clock::system().unix_time() - away;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        MainTestAccess::start_offline_catchup(m);
        steps = m.offline_worker ? m.offline_worker->target_steps() : 0;
        frames = 0;
        enemies = 0.0;
        while (m.offline_calculating) {
            m.frame(FRAME_SECONDS);
            ++frames;
            enemies += m.sim.enemies.size();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wave = m.sim.wave;
        benchmark::DoNotOptimize(m.offline_summary);
        if (m.modal_kind != "offline_result" || m.sim.game_over) state.SkipWithError("lost");
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["wall_s"] = seconds;
    state.counters["at_60_fps_s"] = static_cast<double>(frames) / 60.0;
    state.counters["steps_per_frame"] = frames > 0 ? static_cast<double>(steps) / frames : 0.0;
    state.counters["us_per_step"] = steps > 0 ? seconds * 1e6 / static_cast<double>(steps) : 0.0;
    state.counters["mean_enemies"] = frames > 0 ? enemies / static_cast<double>(frames) : 0.0;
    state.counters["wave"] = static_cast<double>(wave);
}
BENCHMARK(BM_OfflineCatchUpOfAStrongBuild)
    ->Args({8 * 3600, 60, 0})
    ->Args({8 * 3600, 140, 0})
    ->Args({8 * 3600, 140, 1})
    ->Args({30 * 24 * 3600, 140, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zivolo
