#pragma once

// The game at cap load for the frame benchmarks: test mode on a fake clock and
// the silent mixer, a headless host of 540 x 960 on SDL's software renderer,
// six weapons firing and the battle's table full (220 enemies of mixed kinds
// and a boss) after the crowd has walked in and spread out.

#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "full_enemy_table.hpp"
#include "main/main.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/sdl/audio_mixer.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/host.hpp"

namespace zivolo {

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
        BattleWavesTestAccess::clear_enemies(b);
        b.wave = 18;
        BattleWavesTestAccess::begin_wave(b);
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

    // One frame of the controller: the clocks move on by `seconds` first.
    void frame(double seconds) {
        const auto usec = static_cast<uint64_t>(seconds * 1e6 + 0.5);
        clock.advance_usec(usec);
        main->frame(static_cast<double>(usec) / 1e6);
    }

    // Refills the table outside the timing when enemies were lost.
    void keep_full(benchmark::State& state) {
        if (main->sim.enemies.size() >= BattleSimulation::MAX_ENEMIES) return;
        state.PauseTiming();
        fill_table(main->sim);
        state.ResumeTiming();
    }

    Host& host() { return driver->host(); }

    FakeClock clock;
    AudioMixer mixer;
    std::unique_ptr<Main> main;
    std::unique_ptr<HeadlessDriver> driver;
};

}  // namespace zivolo
