// What the rhythm rings and the tower cost per frame, on SDL's software
// renderer at 540 x 960: the caps of four release fronts and three gain rings,
// all crossing the arena's edge so every circle is cut chord by chord, and the
// tower with six weapons. "geometry" times the canvas calls up to the flush;
// "frame" adds the renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "core/battle/battle_simulation.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/arena_clip.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/pulse_fronts.hpp"
#include "view/battlefield/tower_layer.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540, HEIGHT = 960;

CombatTrace ring(TraceKind kind, Vec2f centre, float sigma, float p, float energy, int streak) {
    CombatTrace t;
    t.kind = kind;
    t.start = t.end = centre;
    t.duration = 0.52f;
    t.life = t.duration * (1.0f - p);
    t.tint = Color::from_hex(0xff454c);
    t.scale_value = sigma;
    t.angle = 0.2f * p;
    t.energy = energy;
    t.clear_ready = kind == TraceKind::pulse;
    t.quality = 1.0f;
    t.charge = streak;
    return t;
}

void run_rings(benchmark::State& state, bool flush, bool glows = true) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    Battlefield view;
    Canvas& c = screen.canvas();
    c.begin_frame(1);
    view.shapes().make_glow_texture(c);
    c.end_frame();
    const Rect2 arena = BattleSimulation::DEFAULT_ARENA;
    const Vec2f core{270, 452};
    const CombatTrace fronts[4] = {ring(TraceKind::pulse, core, 390, 0.45f, 1500, 0),
                                   ring(TraceKind::pulse, core, 390, 0.6f, 1500, 0),
                                   ring(TraceKind::pulse, core, 390, 0.75f, 1500, 0),
                                   ring(TraceKind::pulse, core, 390, 0.9f, 1500, 0)};
    const CombatTrace gains[3] = {ring(TraceKind::music_gain, core, 330, 0.5f, -1, 40),
                                  ring(TraceKind::music_gain, core, 330, 0.7f, -1, 40),
                                  ring(TraceKind::music_gain, core, 330, 0.9f, -1, 40)};
    for (auto _ : state) {
        c.begin_frame(1);
        if (flush) c.clear(Color::from_hex(0x050b16));
        PulseFronts pen(c, arena, glows ? view.shapes().glow_texture() : NO_TEXTURE);
        for (const CombatTrace& t : fronts)
            pen.draw_pulse_front(t, core, t.progress(), 1 - t.progress());
        for (const CombatTrace& t : gains)
            pen.draw_music_gain(t, core, t.progress(), 1 - t.progress());
        if (flush) {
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

void BM_CutRingsGeometry(benchmark::State& s) {
    run_rings(s, false);
}
void BM_CutRingsFrame(benchmark::State& s) {
    run_rings(s, true);
}
// Each glow is a sprite of its own, which cuts the batch before and after it.
void BM_CutRingsGeometryWithoutGlows(benchmark::State& s) {
    run_rings(s, false, false);
}

// The six sockets, weapons, blades, shield, stored energy, health and core.
void BM_TowerGeometry(benchmark::State& state) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BattleSimulation b;
    b.reset(1841);
    const int weapons[6] = {0, 1, 3, 5, 7, 10};
    for (int s = 0; s < 6; ++s) {
        b.module_slots[static_cast<size_t>(s)] = weapons[s];
        b.module_levels[static_cast<size_t>(weapons[s])] = 6;
    }
    b.pulse_energy = 120;
    Battlefield view;
    view.sim = &b;
    Canvas& c = screen.canvas();
    c.begin_frame(1);
    view.shapes().make_glow_texture(c);
    c.end_frame();
    for (auto _ : state) {
        c.begin_frame(1);
        TowerLayer::draw_structure(c, view);
        state.PauseTiming();
        c.end_frame();
        state.ResumeTiming();
    }
    state.counters["triangles"] = c.stats().triangles;
    state.counters["draw_calls"] = c.stats().draw_calls;
}

// Cutting one front's circle of 96 points that crosses all four edges.
void BM_ArcRuns(benchmark::State& state) {
    const Rect2 arena = BattleSimulation::DEFAULT_ARENA;
    int points = 0;
    for (auto _ : state) {
        ArenaClip::for_each_arc_run(
            {270, 452}, 300, 0, 6.2831853f, 96, ArenaClip::stroke_clip(arena, 20),
            [&](std::span<const Vec2f> run) { points += static_cast<int>(run.size()); });
        benchmark::DoNotOptimize(points);
    }
}

BENCHMARK(BM_CutRingsGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutRingsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutRingsGeometryWithoutGlows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TowerGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zivolo
