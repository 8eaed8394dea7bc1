// A whole battlefield frame at its busiest: 220 enemies of every regular kind,
// 80 live traces and 300 sparks, on SDL's software renderer at 540 x 960.
// "Geometry" times the view's drawing up to the final flush; "Frame" adds the
// clear and the renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/battlefield.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540, HEIGHT = 960;

constexpr int REGULAR_KINDS[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17};

// Regular enemies spread over the arena, the first a Warden when `boss`.
void fill_battle(BattleSimulation& b, bool boss) {
    b.enemies.clear();
    for (int i = 0; i < BattleSimulation::MAX_ENEMIES; ++i) {
        const int kind = i == 0 && boss ? 4 : REGULAR_KINDS[i % 14];
        const int k = b.enemies.append(1000 + i);
        const auto s = static_cast<size_t>(k);
        const double t = std::sqrt((i + 0.5) / BattleSimulation::MAX_ENEMIES);
        const double a = 2.39996 * i;
        b.enemies.enemy_positions[s] = {
            static_cast<float>(b.center.x + std::cos(a) * (82 + 150 * t)),
            static_cast<float>(b.center.y + std::sin(a) * (82 + 205 * t))};
        b.enemies.enemy_kinds[s] = kind;
        b.enemies.enemy_radii[s] = static_cast<float>(EnemyRoster::info(kind).radius);
        b.enemies.enemy_max_hp[s] = 100.0f;
        b.enemies.enemy_hp[s] = i % 3 == 0 ? 60.0f : 100.0f;
        b.enemies.enemy_stun[s] = i % 11 == 0 ? 0.5f : 0.0f;
        b.enemies.enemy_chain_orders[s] = -1;
        b.enemies.enemy_leader_ids[s] = i % 14 == 10 && i > 0 ? 1000 + i - 1 : -1;
    }
}

// Hits on a fifth of the enemies (flashes and sparks), then enough muzzle
// flashes and chain links to fill the trace pool.
void fill_effects(Battlefield& view, const BattleSimulation& b, bool flashes) {
    std::vector<BattleEvent> events;
    for (int i = 0; i < b.enemies.size(); i += 5) {
        const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(i)];
        if (flashes)
            events.push_back(BattleEvent::make(BattleEventType::hit, {p.x, p.y}, {p.x, p.y}, 0, 6)
                                 .with(EventKey::enemy_id,
                                       int64_t{b.enemies.enemy_ids[static_cast<size_t>(i)]}));
        events.push_back(BattleEvent::make(BattleEventType::burst, {p.x, p.y}, {p.x, p.y}, 2, 20));
    }
    for (int i = 0; i < 80; ++i) {
        const Vec2f p = b.enemies.enemy_positions[static_cast<size_t>(i)];
        events.push_back(BattleEvent::make(BattleEventType::chain, b.center, {p.x, p.y}, 2, 1));
    }
    view.consume_events(events);
}

// `glows`: hit flashes and a boss, whose glow sprites cut the batch, so part of
// the rendering happens inside the drawing; without them the frame is one
// batch and "geometry" is the CPU side alone.
void run(benchmark::State& state, bool whole_frame, bool glows) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BattleSimulation battle;
    fill_battle(battle, glows);
    Battlefield view;
    view.sim = &battle;
    fill_effects(view, battle, glows);
    if (view.trails().size() != 80 || view.particles().size() != 300) {
        state.SkipWithError("the pools are not full");
        return;
    }
    Canvas& c = screen.canvas();
    for (auto _ : state) {
        c.begin_frame(1);
        if (whole_frame) c.clear(Color::from_hex(0x050b16));
        view.draw_field(c);
        if (whole_frame) {
            c.end_frame();
        } else {
            state.PauseTiming();
            c.end_frame();
            state.ResumeTiming();
        }
    }
    state.counters["triangles"] = c.stats().triangles;
    state.counters["draw_calls"] = c.stats().draw_calls;
}

void BM_BattlefieldGeometry(benchmark::State& s) {
    run(s, false, true);
}
void BM_BattlefieldFrame(benchmark::State& s) {
    run(s, true, true);
}
void BM_BattlefieldGeometryWithoutGlows(benchmark::State& s) {
    run(s, false, false);
}
void BM_BattlefieldFrameWithoutGlows(benchmark::State& s) {
    run(s, true, false);
}

BENCHMARK(BM_BattlefieldGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattlefieldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattlefieldGeometryWithoutGlows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattlefieldFrameWithoutGlows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zivolo
