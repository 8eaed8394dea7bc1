// The combat effect layers at their caps: 128 ribbons of 9 points following 96
// projectiles, 80 live traces of every kind, 8 focus beams and the electric
// field with its strike lines, on SDL's software renderer at 540 x 960.
// "Sync" times the once-per-frame trail sampling alone.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/electric_field.hpp"
#include "view/battlefield/focus_beam_layer.hpp"
#include "view/battlefield/projectile_layer.hpp"
#include "view/battlefield/ribbon_tracker.hpp"
#include "view/battlefield/trace_layer.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540, HEIGHT = 960;
const Rect2 ARENA{24, 145, 492, 615};
// Very near the middle of ARENA, whose exact centre is (270, 452.5).
constexpr Vec2f CENTRE{270, 452};

// 96 projectiles of every flying kind circling the core at frame `frame`.
std::vector<Projectile> swarm(int frame) {
    // The result depends on `frame` alone, and ids 1 to 96 stay the same from call to call, so
    // successive frames describe the same projectiles moving on.
    std::vector<Projectile> out;
    const ProjectileKind kinds[] = {ProjectileKind::core_charge, ProjectileKind::cannon,
                                    ProjectileKind::ricochet, ProjectileKind::homing};
    // Paired with `kinds` by index: both are read with i % 4, so the two lists must keep the same
    // order and length.
    const int modules[] = {-1, 0, 4, 7};
    for (int i = 0; i < 96; ++i) {
        Projectile p;
        p.id = i + 1;
        p.kind = kinds[i % 4];
        p.module = modules[i % 4];
        const double a = 0.065 * i + 0.05 * frame;
        // Each projectile has its own orbit, from 60 units out to 288 for the last one.
        const double r = 60.0 + 2.4 * i;
        p.position = {CENTRE.x + r * std::cos(a), CENTRE.y + r * std::sin(a)};
        // One frame's turn back, so `previous` is exactly where the same projectile stood at frame
        // - 1.
        const double b = a - 0.05;
        p.previous = {CENTRE.x + r * std::cos(b), CENTRE.y + r * std::sin(b)};
        // The derivative of the position by the angle: it points along the orbit and its length
        // equals r.
        p.velocity = {-r * std::sin(a), r * std::cos(a)};
        p.radius = 4.0;
        out.push_back(p);
    }
    return out;
}

std::deque<CombatTrace> busy_traces() {
    std::deque<CombatTrace> traces;
    for (int i = 0; i < 80; ++i) {
        CombatTrace t;
        t.kind = static_cast<TraceKind>(i % TRACE_KIND_COUNT);
        const double a = 0.4 * i;
        t.start = CENTRE;
        // The ends lie on an ellipse 180 wide and 220 high from the centre, 0.4 radians apart.
        t.end = {CENTRE.x + static_cast<float>(180 * std::cos(a)),
                 CENTRE.y + static_cast<float>(220 * std::sin(a))};
        // Only these four kinds keep the span from the centre to the ellipse; the others collapse
        // to a single point at its edge.
        if (t.kind != TraceKind::laser && t.kind != TraceKind::chain && t.kind != TraceKind::heal &&
            t.kind != TraceKind::sonic) {
            t.start = t.end;
        }
        t.duration = 0.4f;
        t.life = 0.25f;
        t.tint = Color::from_hex(0x7fe4ff);
        t.scale_value = t.kind == TraceKind::sonic ? 150.0f : 12.0f;
        t.collision_width = 14.0f;
        t.angle = static_cast<float>(a);
        if (t.kind == TraceKind::chain) {
            t.point_count = 12;
            for (int k = 0; k < 12; ++k) {
                // Dividing by 11, not 12, makes the twelfth point reach q = 1. Even points shift 6
                // units up and odd ones 6 down, which gives the chain its zigzag.
                const float q = static_cast<float>(k) / 11.0f;
                t.point_storage[static_cast<size_t>(k)] = {
                    t.start.x + (t.end.x - t.start.x) * q,
                    t.start.y + (t.end.y - t.start.y) * q + (k % 2 ? 6.0f : -6.0f)};
            }
        }
        traces.push_back(t);
    }
    return traces;
}

void BM_RibbonSync(benchmark::State& state) {
    std::vector<std::vector<Projectile>> frames;
    // Built before the timed loop so that the trigonometry and allocations of swarm() stay out of
    // the measurement.
    for (int f = 0; f < 16; ++f) frames.push_back(swarm(f));
    RibbonTable table;
    table.reserve(RibbonTracker::MAX_RIBBONS);
    int f = 0;
    for (auto _ : state) {
        // The table carries over between iterations. After frame 15 the sequence returns to frame
        // 0, so once in 16 calls every projectile jumps back by 0.75 radians.
        RibbonTracker::sync(table, frames[static_cast<size_t>(f++ % 16)], 1.0f / 60.0f);
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_RibbonSync);

void BM_EffectLayersAtTheirCaps(benchmark::State& state) {
    OffscreenCanvas screen{WIDTH, HEIGHT};
    if (!screen.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    Canvas& c = screen.canvas();
    BattlefieldShapes shapes;
    shapes.make_glow_texture(c);
    RibbonTable table;
    // Twelve successive frames give the ribbons a history before drawing starts; the swarm drawn
    // below is frame 12, the next in the sequence.
    for (int f = 0; f < 12; ++f) RibbonTracker::sync(table, swarm(f), 1.0f / 60.0f);
    std::vector<Projectile> projectiles = swarm(12);
    // Changed after the syncs and only in the drawn copy, so the ribbons were sampled while these
    // 32 still had flying kinds.
    for (int i = 0; i < 32; ++i) projectiles[static_cast<size_t>(i)].kind = ProjectileKind::mine;
    const std::deque<CombatTrace> traces = busy_traces();
    std::vector<FocusBeam> beams(8);
    for (size_t i = 0; i < beams.size(); ++i) {
        beams[i].from = {CENTRE.x, CENTRE.y};
        // Eight beams 0.8 radians apart end at 5.6, short of a full turn, so no two share a
        // direction.
        beams[i].to = {CENTRE.x + 150.0 * std::cos(0.8 * i), CENTRE.y + 150.0 * std::sin(0.8 * i)};
        beams[i].ttl = 0.5;
        beams[i].duration = 1.0;
        beams[i].radius = 30.0;
    }
    std::vector<Vec2f> enemies(220);
    for (size_t i = 0; i < enemies.size(); ++i) {
        enemies[i] = {CENTRE.x + 100.0f * std::cos(0.3f * i),
                      CENTRE.y + 100.0f * std::sin(0.3f * i)};
    }
    // Holds a pointer to `shapes`, which must outlive every draw call that takes this context.
    const EffectContext ctx{&shapes, ARENA, {0.5f, -0.5f}, 12.5};
    for (auto _ : state) {
        c.begin_frame(1.0f);
        // The traces are drawn in two passes with opposite flags, one before the field,
        // projectiles and beams and one after them, so the order of these calls decides what
        // covers what.
        TraceLayer::draw(c, ctx, traces, true);
        ElectricField::draw(c, ctx, CENTRE, 132.0f, 10, 0.7f, 0.6f, enemies);
        ProjectileLayer::draw(c, ctx, table, projectiles);
        FocusBeamLayer::draw(c, ctx, beams);
        TraceLayer::draw(c, ctx, traces, false);
        c.end_frame();
    }
    // Read once after the loop, so the benchmark itself does not add the counts up over
    // iterations.
    state.counters["triangles"] = c.stats().triangles;
    state.counters["draw_calls"] = c.stats().draw_calls;
}
BENCHMARK(BM_EffectLayersAtTheirCaps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zivolo
