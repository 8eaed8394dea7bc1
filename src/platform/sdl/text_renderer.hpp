#pragma once

// Text for the canvas: DejaVu Sans rasterised by SDL_ttf at real pixel sizes,
// with every glyph cached once in an atlas texture.
//
// The atlas also holds a patch of white texels, so plain shapes can be drawn
// with it and text and shapes go to the renderer in the same geometry calls.
// All sizes, metrics and quads here are real pixels; the canvas converts.
// When the atlas is full it is emptied and refilled; `before_reset` runs first
// so that geometry still pointing into the old atlas can be drawn.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl/font.hpp"
#include "platform/text_style.hpp"
#include "platform/value.hpp"

#ifndef ZIVOLO_FONT_PATH
#define ZIVOLO_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

struct SDL_Renderer;
struct SDL_Texture;

namespace zivolo {

// One glyph of a laid-out line: its rectangle from the pen's start on the
// baseline and its place in the atlas.
struct GlyphQuad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    Vec2f uv0;
    Vec2f uv1;
};

class TextRenderer {
public:
    static constexpr int ATLAS_SIZE = 1024;
    static constexpr int MIN_PIXEL_SIZE = 1;
    static constexpr int MAX_PIXEL_SIZE = 160;
    // The side of the opaque white patch in the atlas's top-left corner.
    static constexpr int SOLID_SIZE = 4;

    // `regular_path` names the regular face; the bold face is looked for beside
    // it ("DejaVuSans-Bold.ttf") and falls back to the regular one.
    explicit TextRenderer(SDL_Renderer* renderer, std::string regular_path = ZIVOLO_FONT_PATH);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when the atlas could not be made; shapes then draw untextured.
    bool has_atlas() const { return _atlas != nullptr; }
    // False when the font could not be opened; text then draws nothing and measures 0.
    bool has_font();
    SDL_Texture* atlas() const { return _atlas; }
    // A texture coordinate inside the white patch.
    Vec2f solid_uv() const { return {2.0f / ATLAS_SIZE, 2.0f / ATLAS_SIZE}; }
    void set_before_reset(std::function<void()> hook) { _before_reset = std::move(hook); }
    // How many times the atlas has been emptied.
    int resets() const { return _resets; }

    FontMetrics metrics(int pixel_size, FontWeight weight);
    // Sum of advances and kerning of the UTF-8 text.
    float width(std::string_view text, int pixel_size, FontWeight weight);
    // Quads of `text` with the pen starting at (0, 0) on the baseline; returns
    // the advance width. An outline above 0 lays out the outlined glyphs.
    float layout(std::string_view text, int pixel_size, FontWeight weight, int outline,
                 std::vector<GlyphQuad>& out);

    // Decodes UTF-8; a malformed byte becomes U+FFFD.
    static void decode_utf8(std::string_view text, std::vector<char32_t>& out);

    // Small pictures share the atlas with the glyphs, so drawing them does
    // not cut a batch: they lie in a band along its bottom that glyphs never
    // take and that survives every refill. Places `width` x `height` RGBA
    // pixels there and returns their texel rectangle; false when the band is
    // full or the picture is larger than IMAGE_MAX_SIDE.
    static constexpr int IMAGE_BAND = 192;
    static constexpr int IMAGE_MAX_SIDE = 128;
    bool add_image(int width, int height, const uint8_t* rgba, int& x, int& y);
    // Writes new pixels over a picture placed by add_image.
    bool update_image(int x, int y, int width, int height, const uint8_t* rgba);

private:
    struct Glyph {
        bool inked = false;
        int left = 0, top = 0, width = 0, height = 0;
        int atlas_x = 0, atlas_y = 0;
    };

    Font* font(int pixel_size, FontWeight weight, int outline);
    const Glyph* glyph(Font& font, uint64_t font_key, char32_t code_point);
    bool place(int width, int height, int& x, int& y);
    void decode_printable(std::string_view text);
    void reset_atlas();

    SDL_Renderer* _renderer;
    std::string _regular_path;
    std::string _bold_path;
    bool _ttf = false;
    SDL_Texture* _atlas = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<Font>> _fonts;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::function<void()> _before_reset;
    int _resets = 0;
    // Shelf packing: glyphs fill rows left to right, rows top to bottom.
    int _shelf_x = 0, _shelf_y = 0, _shelf_h = 0;
    // The same for the picture band.
    int _image_x = 0, _image_y = ATLAS_SIZE - IMAGE_BAND, _image_h = 0;
    std::vector<char32_t> _code_points;
};

}  // namespace zivolo
