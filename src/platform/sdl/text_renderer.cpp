/*
 * Turns UTF-8 text into textured quads backed by one shared atlas texture. layout() decodes the
 * text into a reused buffer, gets faces from the font cache, and has every glyph rendered, packed
 * and uploaded before it builds a quad. When packing runs out of room, the glyph map and packing
 * position are reset and the line is tried once more; the hook runs before that, while older quads
 * still match the texture. Measuring uses the same faces and never touches the atlas. Pictures are
 * packed separately in the bottom band, which resets leave alone.
 */
#include "platform/sdl/text_renderer.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace zivolo {

namespace {

// Room left around each glyph so filtering never reaches a neighbour.
constexpr int PADDING = 1;

// Packs the size into the low 16 bits, bold into bit 16 and the outline from bit 17 up. Bold at
// size 16 with outline 2 gives 16 + 65536 + 262144 = 327696. The size must stay below 65536 to
// keep clear of the bold bit; font() clamps it to 160.
uint32_t font_key(int pixel_size, FontWeight weight, int outline) {
    return static_cast<uint32_t>(pixel_size) | (weight == FontWeight::bold ? 1u << 16 : 0u) |
           (static_cast<uint32_t>(outline) << 17);
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string regular_path)
    : _renderer(renderer), _regular_path(std::move(regular_path)) {
    size_t slash = _regular_path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : _regular_path.substr(0, slash + 1);
    _bold_path = dir + "DejaVuSans-Bold.ttf";
    _ttf = TTF_Init() == 0;
    // Without a renderer there is no atlas, but faces can still be opened for measuring.
    if (!_renderer) return;
    _atlas = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                               ATLAS_SIZE, ATLAS_SIZE);
    if (!_atlas) return;
    SDL_SetTextureBlendMode(_atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(_atlas, SDL_ScaleModeLinear);
    // White everywhere, so filtering at a glyph's edge blends toward white, not black.
    std::vector<uint8_t> clear(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE * 4);
    for (size_t i = 0; i < clear.size(); i += 4) {
        clear[i] = clear[i + 1] = clear[i + 2] = 255;
        clear[i + 3] = 0;
    }
    // Sampling at solid_uv(), the middle of this patch, lets linear filtering read only opaque
    // texels.
    for (int y = 0; y < SOLID_SIZE; ++y) {
        for (int x = 0; x < SOLID_SIZE; ++x)
            clear[(static_cast<size_t>(y) * ATLAS_SIZE + x) * 4 + 3] = 255;
    }
    SDL_UpdateTexture(_atlas, nullptr, clear.data(), ATLAS_SIZE * 4);
    reset_atlas();
    // Setting up the packing position went through reset_atlas(), which counted a reset; the count
    // starts again from zero.
    _resets = 0;
}

TextRenderer::~TextRenderer() {
    // The fonts go while SDL_ttf is still initialised; left to member destruction, they would
    // outlive TTF_Quit.
    _fonts.clear();
    if (_atlas) SDL_DestroyTexture(_atlas);
    if (_ttf) TTF_Quit();
}

bool TextRenderer::has_font() {
    return font(16, FontWeight::regular, 0) != nullptr;
}

Font* TextRenderer::font(int pixel_size, FontWeight weight, int outline) {
    if (!_ttf) return nullptr;
    // Clamped before the key is made, so sizes 160 and 500 share one cached face.
    pixel_size = std::clamp(pixel_size, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
    outline = std::clamp(outline, 0, 32);
    uint32_t key = font_key(pixel_size, weight, outline);
    auto it = _fonts.find(key);
    if (it != _fonts.end()) return it->second.get();
    std::unique_ptr<Font> f;
    if (weight == FontWeight::bold) f = Font::open(_bold_path, pixel_size, outline);
    // A bold face that falls back to the regular file is still cached under the bold key, so the
    // fallback is found directly next time.
    if (!f) f = Font::open(_regular_path, pixel_size, outline);
    Font* raw = f.get();
    // A face that cannot be opened is remembered as missing, not retried each frame.
    _fonts.emplace(key, std::move(f));
    return raw;
}

// Forgets the glyphs without wiping their texels; later uploads overwrite them. The hook must run
// first, because geometry already batched still refers to the old places. Glyph pointers obtained
// earlier are invalid afterwards.
void TextRenderer::reset_atlas() {
    if (_before_reset) _before_reset();
    _glyphs.clear();
    // Packing restarts just right of the white patch, and the first shelf is at least as tall as
    // the patch, so no glyph covers it.
    _shelf_x = SOLID_SIZE + PADDING;
    _shelf_y = 0;
    _shelf_h = SOLID_SIZE;
    ++_resets;
}

// Reserves a padded box and returns the corner inside the padding. After a reset the shelf starts
// at x = 5, so a 10 x 12 glyph takes 12 x 14 texels, lands at (6, 1) and moves the shelf to x =
// 17. On false, x and y are untouched.
bool TextRenderer::place(int width, int height, int& x, int& y) {
    int w = width + 2 * PADDING;
    int h = height + 2 * PADDING;
    if (w > ATLAS_SIZE || h > ATLAS_SIZE) return false;
    if (_shelf_x + w > ATLAS_SIZE) {
        _shelf_y += _shelf_h;
        _shelf_x = 0;
        _shelf_h = 0;
    }
    // Glyphs stop at row 1024 - 192 = 832, where the picture band begins.
    if (_shelf_y + h > ATLAS_SIZE - IMAGE_BAND) return false;
    x = _shelf_x + PADDING;
    y = _shelf_y + PADDING;
    _shelf_x += w;
    _shelf_h = std::max(_shelf_h, h);
    return true;
}

bool TextRenderer::add_image(int width, int height, const uint8_t* rgba, int& x, int& y) {
    if (!_atlas || width < 1 || height < 1 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) {
        return false;
    }
    // At the largest side, 128, a picture takes 130 texels, so seven fit across and a second such
    // row would pass the bottom edge (832 + 260 = 1092). The padding is not uploaded: it keeps the
    // transparent white set by the constructor.
    const int w = width + 2 * PADDING, h = height + 2 * PADDING;
    if (_image_x + w > ATLAS_SIZE) {
        _image_y += _image_h;
        _image_x = 0;
        _image_h = 0;
    }
    if (_image_y + h > ATLAS_SIZE) return false;
    x = _image_x + PADDING;
    y = _image_y + PADDING;
    _image_x += w;
    _image_h = std::max(_image_h, h);
    return update_image(x, y, width, height, rgba);
}

bool TextRenderer::update_image(int x, int y, int width, int height, const uint8_t* rgba) {
    if (!_atlas) return false;
    if (_before_reset) _before_reset();  // batched drawing may still show the old pixels
    SDL_Rect r{x, y, width, height};
    return SDL_UpdateTexture(_atlas, &r, rgba, width * 4) == 0;
}

const TextRenderer::Glyph* TextRenderer::glyph(Font& f, uint64_t key, char32_t code_point) {
    // Code points need 21 bits, so the font key sits above them and the two cannot overlap.
    uint64_t k = (key << 21) | static_cast<uint64_t>(code_point & 0x1fffff);
    auto it = _glyphs.find(k);
    if (it != _glyphs.end()) return &it->second;
    Glyph g;
    GlyphBitmap bitmap;
    // A glyph that cannot be rendered is stored as not inked and is not tried again until a reset.
    // Null is returned only when the atlas has no room, which is layout()'s cue to reset.
    if (_atlas && f.render(code_point, bitmap)) {
        int x = 0, y = 0;
        if (!place(bitmap.width, bitmap.height, x, y)) return nullptr;  // atlas full
        // The bitmap goes up with its transparent border, which clears old ink.
        int bw = bitmap.width + 2 * PADDING, bh = bitmap.height + 2 * PADDING;
        std::vector<uint8_t> framed(static_cast<size_t>(bw) * static_cast<size_t>(bh) * 4);
        for (size_t i = 0; i < framed.size(); i += 4)
            framed[i] = framed[i + 1] = framed[i + 2] = 255;
        // Each row is copied one texel in and one down. For a bitmap 3 wide the frame is 5 wide,
        // so row 0 starts at texel 1 * 5 + 1 = 6, byte 24.
        for (int row = 0; row < bitmap.height; ++row) {
            std::copy_n(
                bitmap.rgba.begin() + static_cast<ptrdiff_t>(row) * bitmap.width * 4,
                bitmap.width * 4,
                framed.begin() + (static_cast<ptrdiff_t>(row + PADDING) * bw + PADDING) * 4);
        }
        SDL_Rect r{x - PADDING, y - PADDING, bw, bh};
        SDL_UpdateTexture(_atlas, &r, framed.data(), bw * 4);
        g.inked = true;
        g.left = bitmap.left;
        g.top = bitmap.top;
        g.width = bitmap.width;
        g.height = bitmap.height;
        g.atlas_x = x;
        g.atlas_y = y;
    }
    return &_glyphs.emplace(k, g).first->second;
}

FontMetrics TextRenderer::metrics(int pixel_size, FontWeight weight) {
    Font* f = font(pixel_size, weight, 0);
    if (!f) return {};
    return {static_cast<float>(f->ascent()), static_cast<float>(f->descent()),
            static_cast<float>(f->line_height())};
}

float TextRenderer::width(std::string_view text, int pixel_size, FontWeight weight) {
    Font* f = font(pixel_size, weight, 0);
    if (!f) return 0.0f;
    decode_printable(text);
    int pen = 0;
    char32_t previous = 0;
    for (char32_t c : _code_points) {
        // The same sum as in layout(), so a measured width matches the laid-out one.
        pen += f->kerning(previous, c) + f->advance(c);
        previous = c;
    }
    return static_cast<float>(pen);
}

float TextRenderer::layout(std::string_view text, int pixel_size, FontWeight weight, int outline,
                           std::vector<GlyphQuad>& out) {
    out.clear();
    Font* plain = font(pixel_size, weight, 0);
    // Outlined glyphs supply only the ink; the pen moves by the plain face's advances, so an
    // outline and its fill keep the same spacing.
    Font* ink = outline > 0 ? font(pixel_size, weight, outline) : plain;
    if (!plain || !ink) return 0.0f;
    pixel_size = plain->pixel_size();
    uint64_t key = font_key(pixel_size, weight, ink->outline());
    decode_printable(text);

    // Every glyph goes into the atlas before any quad is made, so a reset
    // half-way through cannot leave quads pointing at glyphs that are gone.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool full = false;
        for (char32_t c : _code_points) {
            if (!glyph(*ink, key, c)) {
                full = true;
                break;
            }
        }
        if (!full) break;
        // If the second try fills the atlas too, this leaves the map empty: no quads come out, but
        // the width is still returned.
        reset_atlas();
    }

    const float inv = 1.0f / ATLAS_SIZE;
    int pen = 0;
    char32_t previous = 0;
    for (char32_t c : _code_points) {
        pen += plain->kerning(previous, c);
        previous = c;
        uint64_t k = (static_cast<uint64_t>(key) << 21) | static_cast<uint64_t>(c & 0x1fffff);
        // Looked up rather than requested through glyph(), so nothing can be packed or reset while
        // quads are being made. Glyphs without ink only move the pen.
        auto it = _glyphs.find(k);
        if (it != _glyphs.end() && it->second.inked) {
            const Glyph& g = it->second;
            GlyphQuad q;
            q.x0 = static_cast<float>(pen + g.left);
            q.y0 = static_cast<float>(g.top);
            q.x1 = q.x0 + static_cast<float>(g.width);
            q.y1 = q.y0 + static_cast<float>(g.height);
            q.uv0 = {static_cast<float>(g.atlas_x) * inv, static_cast<float>(g.atlas_y) * inv};
            q.uv1 = {static_cast<float>(g.atlas_x + g.width) * inv,
                     static_cast<float>(g.atlas_y + g.height) * inv};
            out.push_back(q);
        }
        pen += plain->advance(c);
    }
    return static_cast<float>(pen);
}

// Overwrites the shared _code_points buffer, so a caller must finish with it before other text is
// measured or laid out.
void TextRenderer::decode_printable(std::string_view text) {
    decode_utf8(text, _code_points);
    // Line breaks and other control codes take no room and draw no box.
    std::erase_if(_code_points, [](char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); });
}

// Each rejected lead byte yields one U+FFFD and decoding resumes at the very next byte, so the
// stray bytes after it are replaced one by one.
void TextRenderer::decode_utf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    constexpr char32_t REPLACEMENT = 0xFFFD;
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
        uint8_t b0 = byte(i);
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes; anything lower is an overlong form. C0 80
        // decodes to 0, below 0x80, and is refused.
        char32_t least = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, least = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, least = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, least = 0x10000;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        // False when the text ends inside the sequence, which keeps the loop below from reading
        // past the end.
        bool ok = i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            uint8_t b = byte(i + static_cast<size_t>(k));
            if ((b & 0xC0) != 0x80) {
                ok = false;
            } else {
                // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

}  // namespace zivolo
