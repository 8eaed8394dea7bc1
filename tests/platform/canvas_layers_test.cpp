// Cached layers and atlas pictures of the canvas: a layer is painted once per
// version and copied afterwards, looks exactly like painting it each frame
// (on a software target that keeps its pixels and through a texture target),
// and small pictures join the batch of the shapes around them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/canvas.hpp"

namespace zivolo {
namespace {

constexpr int W = 160, H = 120;
const uint64_t LAYER = Canvas::layer_id("test_layer");

struct Target {
    explicit Target(bool direct) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        canvas = std::make_unique<Canvas>(renderer);
        if (direct) canvas->set_target_surface(surface);
    }
    ~Target() {
        canvas.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < H; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            out.insert(out.end(), row, row + W);
        }
        return out;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;
};

// An opaque backdrop with soft shapes over it; `shade` changes the picture.
void backdrop(Canvas& c, float shade) {
    // Beyond the area, so its feathered edges leave no pixel of it half covered.
    c.fill_rect({-2, -2, W + 4, H + 4}, Color{0.05f, 0.1f, shade, 1.0f});
    c.fill_disc({60, 50}, 40, Color{1.0f, 0.5f, 0.2f, 0.4f});
    c.stroke_line({0, 0}, {W, H}, 3.5f, Color{0.3f, 1.0f, 0.6f, 0.7f});
}

// One frame: the layer, then something drawn over it every frame.
std::vector<uint32_t> frame(Target& t, bool layered, float shade, uint64_t version, int& paints) {
    Canvas& c = *t.canvas;
    c.begin_frame(1.0f);
    c.clear(Color{0, 0, 0, 1});
    if (layered) {
        c.draw_layer(LAYER, {0, 0, W, H}, version, [&](Canvas& inner) {
            ++paints;
            backdrop(inner, shade);
        });
    } else {
        backdrop(c, shade);
    }
    c.fill_disc({120, 90}, 12, Color{1, 1, 1, 0.5f});
    c.end_frame();
    SDL_RenderFlush(t.renderer);
    return t.pixels();
}

TEST(CanvasLayers, PaintedOncePerVersionAndCopiedAlike) {
    const struct {
        const char* name;
        bool direct;  // the pixels are kept from the frame, else from a texture target
    } cases[] = {{"software target", true}, {"texture target", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target plain(c.direct), layered(c.direct);
        int paints = 0, unused = 0;
        const auto expected = frame(plain, false, 0.2f, 0, unused);
        EXPECT_EQ(frame(layered, true, 0.2f, 1, paints), expected);
        EXPECT_EQ(frame(layered, true, 0.2f, 1, paints), expected);
        EXPECT_EQ(frame(layered, true, 0.2f, 1, paints), expected);
        EXPECT_EQ(paints, 1) << "the same version is copied";

        const auto changed = frame(plain, false, 0.6f, 0, unused);
        EXPECT_NE(changed, expected);
        EXPECT_EQ(frame(layered, true, 0.6f, 2, paints), changed);
        EXPECT_EQ(paints, 2) << "a new version is painted again";

        layered.canvas->forget_layers();
        EXPECT_EQ(frame(layered, true, 0.6f, 2, paints), changed);
        EXPECT_EQ(paints, 3) << "lost pictures are painted again";
    }
}

TEST(CanvasLayers, AFadedOrTurnedLayerIsPaintedEachTime) {
    Target t(true);
    Canvas& c = *t.canvas;
    int paints = 0;
    for (int i = 0; i < 2; ++i) {
        c.begin_frame(1.0f);
        c.save();
        c.rotate(0.3f);
        c.draw_layer(LAYER, {0, 0, W, H}, 7, [&](Canvas& inner) {
            ++paints;
            backdrop(inner, 0.3f);
        });
        c.restore();
        c.end_frame();
    }
    EXPECT_EQ(paints, 2) << "a turned area cannot be copied pixel for pixel";
}

TEST(CanvasAtlas, SmallPicturesKeepTheBatchWhole) {
    const struct {
        const char* name;
        int side;
        int draw_calls;
    } cases[] = {{"a glow-sized picture", 64, 1}, {"a picture too large for the atlas", 200, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Target t(true);
        Canvas& c = *t.canvas;
        const std::vector<uint8_t> rgba(static_cast<size_t>(k.side) * k.side * 4, 200);
        const TextureId id = c.create_texture(k.side, k.side, rgba);
        ASSERT_NE(id, NO_TEXTURE);
        EXPECT_EQ(c.texture_size(id),
                  (Vec2f{static_cast<float>(k.side), static_cast<float>(k.side)}));
        c.begin_frame(1.0f);
        c.fill_disc({20, 20}, 10, Color{1, 0, 0, 1});
        c.draw_texture(id, {40, 10, 30, 30}, Color{0, 1, 0, 0.5f});
        c.fill_disc({90, 20}, 10, Color{0, 0, 1, 1});
        c.end_frame();
        EXPECT_EQ(c.stats().draw_calls, k.draw_calls);
    }
}

}  // namespace
}  // namespace zivolo
