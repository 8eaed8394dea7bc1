// The canvas's own fill on SDL's software renderer against SDL drawing the
// same batches itself: a busy scene of every kind of shape, vertex colours,
// clips, text turned and upright, small pictures from the shared atlas
// stretched to many sizes (partly outside the picture and the clip) and a
// large texture, on each surface layout the fill knows, must come out pixel
// for pixel the same.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mesh.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/surface_raster.hpp"

namespace zivolo {
namespace {

constexpr int W = 320, H = 240;

// A software renderer on a surface of `format`; `direct` lets the canvas
// fill into the surface itself, otherwise SDL draws everything.
struct Target {
    // Each stage runs only if the one before it succeeded, so any failure leaves canvas null, and
    // that is the one thing the test has to check.
    Target(uint32_t format, bool direct) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) canvas = std::make_unique<Canvas>(renderer);
        if (canvas && direct) canvas->set_target_surface(surface);
    }
    // Taken down in reverse order of creation: the canvas works through the renderer and the
    // renderer draws into the surface, so each goes before the thing it uses.
    ~Target() {
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    uint32_t pixel(int x, int y) const {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond W * 4. The whole
        // 32-bit value is returned, so a comparison also covers alpha, or the spare byte in a
        // layout without alpha.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;
};

// A seeded generator, so the same seed followed by the same calls gives both targets the same
// scene.
struct Random {
    uint64_t state;
    float next() {
        // The unsigned product wraps modulo 2^64, which the step relies on. The top 24 bits are
        // used: a float holds them exactly, and dividing by 2^24 gives a value from 0 up to but
        // not including 1.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((state >> 40) & 0xffffff) / static_cast<float>(0x1000000);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
    // Alpha starts at 0.05, so no shape is entirely transparent.
    Color color() { return {next(), next(), next(), range(0.05f, 1.0f)}; }
    // Points reach 30 pixels beyond each edge, so shapes are also cut by the border of the
    // surface.
    Vec2f point() { return {range(-30.0f, W + 30.0f), range(-30.0f, H + 30.0f)}; }
};

// RGBA bytes of a round dot, strongest in the middle. side must be at least 2, because the centre
// offset c is also the divisor. Green grows with x and wraps in the cast: for side 64 it passes
// 255 at x = 56 and starts again from 0.
std::vector<uint8_t> soft_dot(int side) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
    const float c = (static_cast<float>(side) - 1.0f) / 2.0f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x - c, y - c) / c;
            // Toward the corners d goes above 1, and the clamp turns the negative base into 0, so
            // they come out clear.
            const float a = std::pow(std::max(0.0f, 1.0f - d * d), 3.0f);
            uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = 255, p[1] = static_cast<uint8_t>(200 + x), p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(255.0f * a));
        }
    }
    return px;
}

// Both targets run this with the same seed, and each value taken from r shifts the ones after it.
// Nothing here may therefore depend on which target is being drawn, or the pictures would differ
// for reasons that have nothing to do with the fill.
void scene(Canvas& c, uint64_t seed) {
    Random r{seed};
    const std::vector<uint8_t> dot = soft_dot(64);
    const TextureId small = c.create_texture(64, 64, dot);
    std::vector<uint8_t> big_pixels(200 * 200 * 4);
    // The cast keeps i * 7 modulo 256, so all four channels vary, alpha included, and the pattern
    // repeats every 64 pixels.
    for (size_t i = 0; i < big_pixels.size(); ++i) big_pixels[i] = static_cast<uint8_t>(i * 7);
    const TextureId big = c.create_texture(200, 200, big_pixels);
    Mesh mesh;
    mesh.positions = {{0, -6}, {6, 4}, {-6, 4}};
    mesh.find_outline();
    mesh.colors = {Color{1, 0.2f, 0.2f, 1}, Color{0.2f, 1, 0.2f, 0.8f}, Color{0.2f, 0.2f, 1, 0.4f}};
    mesh.indices = {0, 1, 2};

    c.begin_frame(1.0f);
    c.clear(Color::from_hex(0x102030));
    for (int i = 0; i < 120; ++i) {
        // next() stays below 1, so n runs from 3 to 7.
        const int n = 3 + static_cast<int>(r.next() * 5);
        std::vector<Vec2f> poly;
        const Vec2f at = r.point();
        const float radius = r.range(1.0f, 60.0f);
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
            poly.push_back({at.x + radius * std::cos(a), at.y + radius * std::sin(a) * 0.7f});
        }
        if (i % 3 == 0) {
            std::vector<Color> colors;
            for (int k = 0; k < n; ++k) colors.push_back(r.color());
            c.fill_polygon(poly, colors);
        } else {
            c.fill_polygon(poly, r.color());
        }
        c.stroke_line(r.point(), r.point(), r.range(0.3f, 9.0f), r.color());
        c.stroke_arc(r.point(), r.range(2.0f, 90.0f), r.range(0, 3), r.range(3, 7), 24,
                     r.range(0.5f, 6.0f), r.color());
        c.fill_disc(r.point(), r.range(0.4f, 30.0f), r.color());
        const Vec2f corner = r.point();
        c.fill_rect({corner.x, corner.y, r.range(0.5f, 120.0f), r.range(0.5f, 90.0f)}, r.color());
        if (i % 10 == 0) {
            // Pictures from the atlas, stretched, cut and off the edges.
            const float side = r.range(4.0f, 180.0f);
            const Vec2f p = r.point();
            c.draw_texture(small, {p.x - side / 2, p.y - side / 2, side, side}, r.color());
            // The source rectangle has fractional bounds, so its edges fall between texels.
            c.draw_texture_region(small, {p.x, p.y, side / 2, side}, {10.5, 0, 21.7, 64},
                                  r.color());
        }
        if (i == 40) c.draw_texture(big, {20, 30, 150, 90}, r.color());
        // The clip is set after the shapes of pass 60 and lifted after those of pass 90, so passes
        // 61 to 90 draw under it, including the atlas pictures of passes 70, 80 and 90.
        if (i == 60) {
            c.save();
            c.clip_rect({40, 30, 200, 140});
        }
        if (i == 90) c.restore();
    }
    const std::vector<Transform2D> places = {Transform2D::translation(50, 50),
                                             Transform2D::translation(80, 60).rotated(0.7f)};
    c.draw_mesh_instances(mesh, places, std::vector<Color>{{1, 1, 1, 1}, {1, 0.5f, 0.5f, 0.7f}});
    TextStyle style;
    style.size = 15.0f;
    style.color = Color{1, 1, 0.9f, 0.9f};
    style.outline = 1.0f;
    c.draw_text({12, 200}, "ТОЧНО · 1234", style);
    c.save();
    c.translate(200, 180);
    c.rotate(0.4f);
    c.draw_text({0, 0}, "В ТАКТ", style);
    c.restore();
    c.end_frame();
    // SDL queues render commands, and the test reads the surface's memory directly, so the queue
    // has to be carried out before this returns.
    SDL_RenderFlush(c.renderer());
}

TEST(SurfaceRaster, FillsEveryLayoutAsSdlDoes) {
    const struct {
        const char* name;
        uint32_t format;
    } cases[] = {
        {"desktop with alpha", SDL_PIXELFORMAT_ARGB8888},
        {"desktop without alpha", SDL_PIXELFORMAT_RGB888},
        {"bytes in RGBA order", SDL_PIXELFORMAT_ABGR8888},
    };
    for (const auto& c : cases) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", scene " << seed);
            Target sdl(c.format, false), own(c.format, true);
            ASSERT_TRUE(sdl.canvas && own.canvas);
            // Asked before drawing: on a layout the fill does not support, the comparison would
            // say nothing about the fill.
            ASSERT_TRUE(SurfaceRaster::supports(own.surface));
            scene(*sdl.canvas, seed);
            scene(*own.canvas, seed);
            int differing = 0;
            for (int y = 0; y < H; ++y) {
                // Each comparison adds 0 or 1, so a failure reports one total instead of up to
                // 76800 separate messages.
                for (int x = 0; x < W; ++x) differing += sdl.pixel(x, y) != own.pixel(x, y);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(SurfaceRaster, SurfacesItCannotFillAreLeftToSdl) {
    // 16 bits per pixel, unlike the 32-bit layouts above. A null surface must be refused as well.
    SDL_Surface* narrow = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(narrow, nullptr);
    EXPECT_FALSE(SurfaceRaster::supports(narrow));
    EXPECT_FALSE(SurfaceRaster::supports(nullptr));
    SDL_FreeSurface(narrow);
}

}  // namespace
}  // namespace zivolo
