#pragma once

// The canvas's batches on SDL's software renderer, with the plain triangles
// filled here instead of inside SDL.
//
// SDL's software renderer draws a batch in two ways: two triangles that form
// an upright rectangle of one colour become a rectangle copy or fill (fast),
// and every other triangle is queued on its own and filled by a generic
// per-pixel routine that tests every pixel of the triangle's bounding box and
// divides for each colour channel (slow: most of a battle frame's time).
//
// draw() walks the batch exactly as SDL does and hands SDL the rectangles as
// SDL would. The other triangles that sample one white texel (every shape the
// canvas draws) are filled straight into the target surface with SDL's own
// arithmetic: vertices on whole pixels in the same fixed point, the same
// top-left rule and pixel centres, colours interpolated and divided with the
// same integer rounding, the same 8-bit blend. Only the work differs: each row
// is filled over its covered span alone and the divisions are stepped along
// it, so the pixels come out as SDL's. Triangles that sample a real texture,
// and every triangle when the target surface is not known or not a 32-bit
// 8-bit-per-channel surface, still go to SDL.
//
// Rectangles cut from the atlas's pictures (glow sprites) are drawn as SDL
// would draw them from the pictures' own textures, pixel for pixel.

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "platform/geometry.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace zivolo {

// A rectangle of texels or pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class SurfaceRaster {
public:
    SurfaceRaster() = default;
    ~SurfaceRaster();
    SurfaceRaster(const SurfaceRaster&) = delete;
    SurfaceRaster& operator=(const SurfaceRaster&) = delete;

    // Draws `geometry` with `texture` (may be null) on `renderer`, a software
    // renderer whose current target is `target` (null: SDL draws everything).
    // `white` is the texel rectangle of `texture` known to be opaque white;
    // `atlas` says that `texture` is the atlas holding the pictures below.
    // Returns false when SDL refused the batch (it then drew nothing).
    bool draw(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Surface* target,
              const PixelRect& white, bool atlas, const Geometry& geometry);

    // Whether triangles can be filled into `surface` here.
    static bool supports(const SDL_Surface* surface);

    // Pictures that also lie in the atlas at `at`, each with a texture of its
    // own. A stretched copy of one is drawn as SDL draws that texture
    // stretched: SDL stretches into a scratch picture of the drawn size and
    // blends that, every time; here the stretched picture is kept for the
    // sizes in use, and only the blend is done each time.
    void add_image(SDL_Texture* texture, const PixelRect& at, std::span<const uint8_t> rgba);
    void update_image(SDL_Texture* texture, std::span<const uint8_t> rgba);
    void remove_image(SDL_Texture* texture);

private:
    struct Image {
        SDL_Texture* texture = nullptr;
        PixelRect at;
        SDL_Surface* pixels = nullptr;
    };
    // A stretched picture in the target's channel order, alpha in the top byte.
    struct Stretched {
        SDL_Surface* pixels = nullptr;
        uint64_t used = 0;
    };
    // Image, source rectangle, drawn size and the target's pixel format.
    using StretchKey = std::tuple<SDL_Texture*, int, int, int, int, int, int, uint32_t>;

    const Image* image_at(const PixelRect& texels) const;
    SDL_Surface* stretched(const Image& image, const PixelRect& source, int width, int height,
                           const SDL_Surface* target);
    void forget_stretched(SDL_Texture* image);

    std::vector<Image> _images;
    // Per vertex of the batch being drawn: SDL's fixed-point position, and
    // whether it is in range and samples the white texel.
    std::vector<int32_t> _fixed;
    std::vector<uint8_t> _plain;
    std::map<StretchKey, Stretched> _stretched;
    uint64_t _uses = 0;
};

}  // namespace zivolo
