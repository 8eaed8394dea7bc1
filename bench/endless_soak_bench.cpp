// Soak of the battle model: endless battles of a seasoned profile played by the
// automatic choice alone for six hours of battle time each
// (ZIVOLO_SOAK_SECONDS overrides), a lost wave played again from its
// checkpoint. A replayed wave comes out the same, so a wave lost three times
// ends the run and a new one starts, as the player would, until the six hours
// are played. Every half minute of battle the
// snapshot must restore into a fresh battle and every value must be finite.
// Reports the wave reached, the median and 99th percentile of one step in
// microseconds, and the resident memory after the first wave and at the end.
//
// Long by design and not part of the test run:
//   ./endless_soak_bench --benchmark_filter=EndlessSoak

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/battle/support/automatic_choice.hpp"
#include "core/battle/battle_simulation.hpp"

namespace zivolo {
namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr int CHECK_EVERY_STEPS = 900;  // half a minute of battle
constexpr int MAX_RETRIES_PER_WAVE = 3;
// A profile some weeks in: health, power and pulse bonuses, and research
// bonuses on every track.
constexpr int32_t PERMANENT[3] = {20, 30, 10};
constexpr int32_t RESEARCH_BONUS[13] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

double soak_seconds() {
    const char* text = std::getenv("ZIVOLO_SOAK_SECONDS");
    const double v = text != nullptr ? std::atof(text) : 0.0;
    return v > 0.0 ? v : 6.0 * 3600.0;
}

long resident_kib() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * 4 : 0;
}

bool all_finite(const BattleSimulation& b) {
    const double reals[] = {b.elapsed,    b.health,        b.max_health,        b.pulse_energy,
                            b.ring_angle, b.shield_charge, b.pulse_last_damage, b.pulse_quality};
    for (double v : reals) {
        if (!std::isfinite(v)) return false;
    }
    for (int i = 0; i < b.enemies.size(); ++i) {
        const size_t s = static_cast<size_t>(i);
        if (!std::isfinite(b.enemies.enemy_positions[s].x) ||
            !std::isfinite(b.enemies.enemy_positions[s].y) ||
            !std::isfinite(b.enemies.enemy_hp[s])) {
            return false;
        }
    }
    for (const Projectile& p : b.projectiles) {
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) ||
            !std::isfinite(p.damage) || !std::isfinite(p.ttl)) {
            return false;
        }
    }
    return true;
}

void BM_EndlessSoak(benchmark::State& state) {
    const int64_t seed = state.range(0);
    const auto steps = static_cast<int64_t>(soak_seconds() / STEP);
    // Step times in bins of 0.05 µs, filled in before the run so that the
    // resident memory measures the battle alone.
    constexpr double BIN_US = 0.05;
    std::vector<uint64_t> bins(20000, 0);
    int64_t timed = 0;
    int64_t invalid = 0;
    int64_t nonfinite = 0;
    int64_t retries = 0;
    int64_t failed_choices = 0;
    int64_t runs = 0;
    int64_t best_wave = 0;
    long rss_first_wave = 0;
    long rss_end = 0;
    std::unique_ptr<BattleSimulation> b;

    for (auto _ : state) {
        b = std::make_unique<BattleSimulation>();
        const auto start_run = [&] {
            b->reset(seed + runs);
            b->apply_permanent_upgrades(PERMANENT, RESEARCH_BONUS);
            b->refresh_wave_checkpoint();
            ++runs;
        };
        start_run();
        int64_t retried_wave = 0;
        int wave_retries = 0;
        std::vector<BattleEvent> events;
        events.reserve(BattleSimulation::MAX_EVENTS);
        for (int64_t i = 0; i < steps; ++i) {
            if (choose_automatically(*b) < 0) {
                ++failed_choices;
                break;
            }
            const auto t0 = std::chrono::steady_clock::now();
            b->step(STEP);
            const auto t1 = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            bins[std::min(bins.size() - 1, static_cast<size_t>(us / BIN_US))] += 1;
            ++timed;
            b->drain_events(events);
            if (b->game_over) {
                wave_retries = b->wave == retried_wave ? wave_retries + 1 : 1;
                retried_wave = b->wave;
                if (wave_retries > MAX_RETRIES_PER_WAVE || !b->retry_wave()) {
                    best_wave = std::max(best_wave, b->wave);
                    start_run();
                    wave_retries = 0;
                } else {
                    ++retries;
                }
            }
            if (rss_first_wave == 0 && b->wave > 1) rss_first_wave = resident_kib();
            if (i % CHECK_EVERY_STEPS == 0) {
                auto probe = std::make_unique<BattleSimulation>();
                if (!probe->restore(b->snapshot())) ++invalid;
                if (!all_finite(*b)) ++nonfinite;
            }
        }
        rss_end = resident_kib();
    }

    const auto at = [&](double q) -> double {
        const auto rank = static_cast<uint64_t>(q * static_cast<double>(timed));
        uint64_t seen = 0;
        for (size_t k = 0; k < bins.size(); ++k) {
            seen += bins[k];
            if (seen > rank) return (static_cast<double>(k) + 0.5) * BIN_US;
        }
        return 0.0;
    };
    if (b) best_wave = std::max(best_wave, b->wave);
    state.counters["best_wave"] = static_cast<double>(best_wave);
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["battle_h"] = static_cast<double>(timed) * STEP / 3600.0;
    state.counters["steps"] = static_cast<double>(timed);
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["retries"] = static_cast<double>(retries);
    state.counters["invalid_snapshots"] = static_cast<double>(invalid);
    state.counters["nonfinite"] = static_cast<double>(nonfinite);
    state.counters["failed_choices"] = static_cast<double>(failed_choices);
    state.counters["rss_first_wave_kib"] = static_cast<double>(rss_first_wave);
    state.counters["rss_end_kib"] = static_cast<double>(rss_end);
}

BENCHMARK(BM_EndlessSoak)
    ->Arg(1)
    ->Arg(1841)
    ->Arg(20261231)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace zivolo
