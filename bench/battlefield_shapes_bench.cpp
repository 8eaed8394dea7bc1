// What one enemy body costs in each crowd tier, 220 bodies a frame on SDL's
// software renderer at 540 x 960: full bevelled bodies, shaded meshes, and the
// instance batches. "geometry" times the canvas calls up to the flush; "frame"
// adds the renderer.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540, HEIGHT = 960, BODIES = 220;

enum class Tier { full, mesh, batch };

// A fixed scatter instead of random places, so the tiers draw the same scene. x stays within 20 to
// 519 and y within 20 to 939, clear of the screen edges: body 14 gives 518 % 500 + 20 = 38 and
// 1274 % 920 + 20 = 374.
Vec2f place(int i) {
    return {static_cast<float>(20 + (i * 37) % 500), static_cast<float>(20 + (i * 91) % 920)};
}

// The batch tier queues its bodies and draws them with one call at the end; the other two draw
// body by body and differ only in the last flag of draw_flat_enemy.
void draw_bodies(Canvas& c, BattlefieldShapes& shapes, Tier tier) {
    if (tier == Tier::batch) {
        // The shapes object outlives the frame, so the queue is emptied before it is filled again.
        shapes.clear_crowd();
        for (int i = 0; i < BODIES; ++i) {
            int k = i % BattlefieldShapes::SHAPE_COUNT;
            // Boss kinds become kind 0 here and in the loop below alike. The two must stay in
            // step, or the tiers would no longer be drawing the same bodies.
            if (BattlefieldShapes::is_boss_kind(k)) k = 0;
            shapes.queue_crowd_body(k, place(i), 0.1f * i, 11, BattlefieldShapes::enemy_color(k));
        }
        shapes.draw_crowd(c);
        return;
    }
    for (int i = 0; i < BODIES; ++i) {
        int k = i % BattlefieldShapes::SHAPE_COUNT;
        if (BattlefieldShapes::is_boss_kind(k)) k = 0;
        shapes.draw_flat_enemy(c, k, place(i), 0.1f * i, 11, BattlefieldShapes::enemy_color(k), 0,
                               {1, 1}, tier == Tier::mesh);
    }
}

// With flush set, the clear and end_frame are timed along with the drawing. Without it the clear
// is left out and end_frame runs with the clock paused, so the figure covers begin_frame and the
// canvas calls.
void run(benchmark::State& state, Tier tier, bool flush) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    // Built once, ahead of the loop, so its construction is not measured and the frames share it.
    BattlefieldShapes shapes;
    Canvas& c = screen.canvas();
    for (auto _ : state) {
        c.begin_frame(1);
        if (flush) c.clear(Color::from_hex(0x050b16));
        draw_bodies(c, shapes, tier);
        if (flush) {
            c.end_frame();
        } else {
            // Leave the triangles unsent: the next begin_frame drops them.
            state.PauseTiming();
            c.end_frame();
            state.ResumeTiming();
        }
    }
    state.counters["triangles"] = c.stats().triangles;
}

void BM_FullBodiesGeometry(benchmark::State& s) {
    run(s, Tier::full, false);
}
void BM_FullBodiesFrame(benchmark::State& s) {
    run(s, Tier::full, true);
}
void BM_MeshBodiesGeometry(benchmark::State& s) {
    run(s, Tier::mesh, false);
}
void BM_MeshBodiesFrame(benchmark::State& s) {
    run(s, Tier::mesh, true);
}
void BM_BatchedBodiesGeometry(benchmark::State& s) {
    run(s, Tier::batch, false);
}
void BM_BatchedBodiesFrame(benchmark::State& s) {
    run(s, Tier::batch, true);
}

// The twelve weapon glyphs at battlefield size, as the ring draws them.
void BM_WeaponGlyphs(benchmark::State& state) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    Canvas& c = screen.canvas();
    for (auto _ : state) {
        c.begin_frame(1);
        for (int k = 0; k < CombatSymbols::WEAPON_COUNT; ++k) {
            // Save and restore keep one glyph's offset and scale from carrying over to the next.
            // Glyph k sits at x = 40 + 40k, so the twelfth is at 480, still inside the width of
            // 540.
            c.save();
            c.translate(40.0f + 40.0f * k, 100);
            c.scale(0.61f);
            CombatSymbols::draw_symbol(c, k, CombatSymbols::COLORS[k], 0.3f);
            c.restore();
        }
        // Only the drawing of the glyphs is timed, not the end of the frame.
        state.PauseTiming();
        c.end_frame();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FullBodiesGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullBodiesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshBodiesGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshBodiesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedBodiesGeometry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchedBodiesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeaponGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zivolo
