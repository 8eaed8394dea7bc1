// Canvas costs: the CPU tessellation of a busy battlefield's worth of shapes,
// and a whole headless frame on SDL's software renderer at 540 x 960.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/sdl/canvas.hpp"
#include "platform/tessellator.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Points run round the circle from the angle turn, in steps of 2 PI / n. The first point is not
// repeated at the end, so whoever strokes the outline has to ask for it to be closed.
std::vector<Vec2f> regular(int n, float r, float turn = 0.0f) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < n; ++i) {
        float a = turn + 2 * PI * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// Even points lie on the outer radius and odd ones on the inner: five tips make ten points, 36
// degrees apart. With the radii used below the outline is concave, unlike the other polygons here.
std::vector<Vec2f> star(int tips, float outer, float inner) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = PI * static_cast<float>(i) / static_cast<float>(tips);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

// Places primitive i somewhere on a 540 x 960 screen, turned a little.
Transform2D placement(int i) {
    // The pair of remainders repeats only after 8640 steps, the least common multiple of 540 and
    // 960, so the primitives hardly ever share a place.
    float x = static_cast<float>((i * 37) % 540);
    float y = static_cast<float>((i * 91) % 960);
    return Transform2D::translation(x, y).rotated(0.01f * static_cast<float>(i));
}

// The outlines, and every primitive's placement worked out beforehand: the
// benchmark times the tessellation, not the caller's trigonometry.
struct Shapes {
    // One bevel of the hexagon: its edge from 0 to 60 degrees, then the same edge drawn in to 0.76
    // of the radius and walked backwards, so that the sides do not cross.
    std::vector<Vec2f> quad{{1, 0}, {0.5f, 0.87f}, {0.38f, 0.66f}, {0.76f, 0}};
    std::vector<Vec2f> hex = regular(6, 1.0f);
    std::vector<Vec2f> star5 = star(5, 1.0f, 0.46f);
    std::vector<Transform2D> places;
    Shapes() {
        // As many places as the mixes have primitives. place() indexes them unchecked, so a longer
        // mix needs a longer table.
        for (int i = 0; i < 10000; ++i) places.push_back(placement(i));
    }
    // Brings a unit outline up to size: scale 12 gives the hexagon a radius of 12. Shapes already
    // given in pixels use scale 1.
    Transform2D place(int i, float scale) const {
        return places[static_cast<size_t>(i)].scaled(scale, scale);
    }
};

// 10,000 primitives in the proportions of a battle frame: mostly the pieces of
// bevelled bodies (bevel quads, hexagonal bases and faces, thin rims), then
// sparks and streaks, a few stars, discs, arcs and rings.
void tessellate_battle_mix(Tessellator& t, const Shapes& s) {
    const Color ink = Color::from_hex(0xff6e8b);
    for (int i = 0; i < 10000; ++i) {
        // The thresholds are running totals per hundred: 44 quads, 20 hexagons, 3 stars, 15 rims,
        // 10 streaks, 4 discs, 3 arcs and 1 ring. Over the whole loop that makes 4,400 quads and
        // 100 rings. Changing one threshold shifts the share of both its neighbours.
        int k = i % 100;
        if (k < 44) {
            t.set_transform(s.place(i, 12));
            t.fill_polygon(s.quad, ink);
        } else if (k < 64) {
            t.set_transform(s.place(i, 12));
            t.fill_polygon(s.hex, ink);
        } else if (k < 67) {
            t.set_transform(s.place(i, 10));
            t.fill_polygon(s.star5, ink);
        } else if (k < 82) {
            t.set_transform(s.place(i, 12));
            // The width is in the outline's own units, so 1/12 at scale 12 comes out as a rim one
            // pixel wide.
            t.stroke_polyline(s.hex, 1.0f / 12.0f, ink, true);
        } else if (k < 92) {
            t.set_transform(s.place(i, 1));
            t.stroke_line({0, 0}, {6, 2}, 1.2f, ink);
        } else if (k < 96) {
            t.set_transform(s.place(i, 1));
            t.fill_disc({0, 0}, 1.6f, ink);
        } else if (k < 99) {
            t.set_transform(s.place(i, 1));
            t.stroke_arc({0, 0}, 30, 0, 1.2f, 24, 2, ink);
        } else {
            t.set_transform(s.place(i, 1));
            t.fill_ring({0, 0}, 10, 13, 0, 2 * PI, 32, ink);
        }
    }
}

// The same count with geometry-heavy shapes in equal shares, for comparison.
void tessellate_heavy_mix(Tessellator& t, const Shapes& s) {
    const Color ink = Color::from_hex(0xff6e8b);
    for (int i = 0; i < 10000; ++i) {
        // Suits the shapes given in pixels; the two cases with unit outlines replace it with a
        // larger scale.
        t.set_transform(s.place(i, 1));
        switch (i % 5) {
            case 0:
                t.set_transform(s.place(i, 12));
                t.fill_polygon(s.hex, ink);
                break;
            case 1:
                t.stroke_arc({0, 0}, 30, 0, 1.2f, 12, 2, ink);
                break;
            case 2:
                t.fill_ring({0, 0}, 10, 13, 0, 2 * PI, 32, ink);
                break;
            case 3:
                t.fill_rounded_rect(0, 0, 60, 24, 8, ink);
                break;
            default:
                t.set_transform(s.place(i, 10));
                t.fill_polygon(s.star5, ink);
                break;
        }
    }
}

// The mix is a template argument, so both benchmarks share this loop while each gets its own
// instantiation.
template <void (*MIX)(Tessellator&, const Shapes&)>
void BM_Tessellate(benchmark::State& state) {
    // The tessellator writes into this geometry, so it is declared first and outlives it.
    Geometry g;
    Tessellator t(g);
    Shapes shapes;
    for (auto _ : state) {
        // Without this the vertices of earlier passes would pile up, and the triangle count below
        // would cover more than one pass.
        g.clear();
        MIX(t, shapes);
        benchmark::DoNotOptimize(g.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(g.indices.size() / 3);
}
BENCHMARK(BM_Tessellate<tessellate_battle_mix>)
    ->Name("BM_TessellateTenThousandPrimitives")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Tessellate<tessellate_heavy_mix>)
    ->Name("BM_TessellateTenThousandHeavyPrimitives")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One bevelled body as the battlefield draws it: shadow, base, lit bevels,
// a shaded face and a rim.
void bevelled_body(Canvas& c, const std::vector<Vec2f>& outline, const std::vector<Vec2f>& inset,
                   Vec2f at, float angle, float radius, Color tint) {
    // The shadow has a transform of its own, 3 pixels lower and 1.5 larger in radius than the
    // body, so it shows as a dark edge below.
    c.save();
    c.translate(at.x, at.y + 3);
    c.rotate(angle);
    c.scale(radius + 1.5f);
    c.fill_polygon(outline, Color{0, 0.01f, 0.04f, 0.68f});
    c.restore();
    c.save();
    c.translate(at.x, at.y);
    c.rotate(angle);
    c.scale(radius);
    c.fill_polygon(outline, tint.darkened(0.4f));
    size_t n = outline.size();
    // The outline and the inset must have the same number of points in the same order, since they
    // are paired by index. The modulo closes the ring: in a hexagon the last bevel joins points 5
    // and 0.
    for (size_t i = 0; i < n; ++i) {
        Vec2f quad[4] = {outline[i], outline[(i + 1) % n], inset[(i + 1) % n], inset[i]};
        // Stays within 0 to 1, as a blend weight should. At angle 0 the first bevel gets 1 and the
        // fourth about 0.005, and the light shifts as the body turns.
        float light = 0.5f + 0.5f * std::cos(static_cast<float>(i) + angle);
        c.fill_polygon(quad, tint.darkened(0.78f).blend(tint.lightened(0.6f), light));
    }
    // One shade for each inset point. y grows downwards, so the upper points come out closer to
    // the tint: at y = -0.66 its weight is about 0.73, at 0.66 about 0.27.
    std::vector<Color> shades;
    for (const Vec2f& p : inset)
        shades.push_back(tint.darkened(0.65f).blend(tint, 0.5f - 0.35f * p.y));
    c.fill_polygon(inset, shades);
    // A wide faint stroke under a thin bright one. The widths are divided by the radius because
    // the scale multiplies them again, which leaves 3.4 and 1 pixels for a body of whatever size.
    c.stroke_polyline(outline, 3.4f / radius, tint.with_alpha(0.16f), true);
    c.stroke_polyline(outline, 1.0f / radius, tint.lightened(0.3f), true);
    c.restore();
}

void BM_HeadlessFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    {
        // The inner scope ends the canvas before the renderer it draws with is destroyed.
        Canvas c(renderer);
        std::vector<Vec2f> outline = regular(6, 1.0f);
        std::vector<Vec2f> inset = regular(6, 0.76f);
        const Color colors[4] = {Color::from_hex(0xff6e8b), Color::from_hex(0x62c3ff),
                                 Color::from_hex(0xf2c46c), Color::from_hex(0xcb86ff)};
        TextStyle label;
        label.size = 16;
        label.color = Color::from_hex(0xeef4ff);
        label.outline = 2;
        label.align = TextAlign::center;
        int frame = 0;
        for (auto _ : state) {
            // Time moves on by 16 ms a frame whatever the real speed, so bodies and arcs turn and
            // the vertices differ from frame to frame.
            float t = static_cast<float>(frame++) * 0.016f;
            c.begin_frame(1.0f);
            c.clear(Color::from_hex(0x06121f));
            for (int i = 0; i < 220; ++i) {
                Vec2f at{20.0f + static_cast<float>((i * 47) % 500),
                         40.0f + static_cast<float>((i * 131) % 880)};
                bevelled_body(c, outline, inset, at, t + 0.1f * static_cast<float>(i),
                              9.0f + static_cast<float>(i % 5), colors[i % 4]);
            }
            for (int i = 0; i < 300; ++i) {
                Vec2f a{static_cast<float>((i * 29) % 540), static_cast<float>((i * 53) % 960)};
                c.stroke_line(a, {a.x + 7, a.y + 3}, 1.2f, colors[i % 4].with_alpha(0.8f));
            }
            // The arcs share nine centres and grow from radius 20 to 336, so they overlap heavily.
            for (int i = 0; i < 80; ++i) {
                Vec2f at{270.0f + static_cast<float>(i % 9) * 10, 480.0f};
                c.stroke_arc(at, 20.0f + 4.0f * static_cast<float>(i), t, t + 1.4f, 24, 2.0f,
                             colors[i % 4].with_alpha(0.5f));
            }
            // The labels are put together anew in every frame, so building the strings is part of
            // the measured time.
            for (int i = 0; i < 20; ++i) {
                c.draw_text({270, 60.0f + 44.0f * static_cast<float>(i)},
                            "ВОЛНА " + std::to_string(i + 1) + " · КОМБО ×3", label);
            }
            c.end_frame();
            // SDL may hold render commands back in a queue; the flush makes it carry them out
            // inside the timed loop.
            SDL_RenderFlush(renderer);
        }
        state.counters["draw_calls"] = c.stats().draw_calls;
        state.counters["triangles"] = c.stats().triangles;
    }
    // The software renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_HeadlessFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zivolo
