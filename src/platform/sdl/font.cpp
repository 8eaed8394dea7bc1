/*
 * Opens a font face through SDL_ttf and turns single code points into cropped white bitmaps, with
 * the metrics that place them next to the pen and baseline. A Font comes from open(), owns its
 * TTF_Font handle until destruction, and keeps one size and outline for life. Because those stay
 * fixed, advances can be remembered after the first lookup, while kerning and bitmaps are asked of
 * SDL_ttf each time.
 */
#include "platform/sdl/font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace zivolo {

std::unique_ptr<Font> Font::open(const std::string& path, int pixel_size, int outline) {
    if (pixel_size < 1 || pixel_size > 512 || outline < 0 || outline > 64) return nullptr;
    // TTF_OpenFont needs the library running, and open() does not start it itself.
    if (!TTF_WasInit()) return nullptr;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
    if (!f) return nullptr;
    std::unique_ptr<Font> font(new Font());
    font->_font = f;
    font->_pixel_size = pixel_size;
    font->_outline = outline;
    // Metrics are read before the outline is set, which would grow them.
    font->_ascent = TTF_FontAscent(f);
    // SDL_ttf gives the descent as a negative number, so -5 is stored as 5.
    font->_descent = -TTF_FontDescent(f);
    font->_line_height = TTF_FontLineSkip(f);
    font->_kerning = TTF_GetFontKerning(f) != 0;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    return font;
}

Font::~Font() {
    if (_font) TTF_CloseFont(_font);
}

bool Font::has_glyph(char32_t code_point) const {
    return TTF_GlyphIsProvided32(_font, static_cast<Uint32>(code_point)) != 0;
}

int Font::advance(char32_t code_point) {
    auto it = _advances.find(code_point);
    if (it != _advances.end()) return it->second;
    int adv = 0;
    if (TTF_GlyphMetrics32(_font, static_cast<Uint32>(code_point), nullptr, nullptr, nullptr,
                           nullptr, &adv) != 0) {
        // A failed lookup is remembered as 0 too, so the glyph leaves the pen in place and is not
        // asked for again.
        adv = 0;
    }
    _advances.emplace(code_point, adv);
    return adv;
}

int Font::kerning(char32_t previous, char32_t code_point) const {
    // A previous code point of 0 means there is no left neighbour, as for the first glyph of a
    // run.
    if (!_kerning || previous == 0) return 0;
    return TTF_GetFontKerningSizeGlyphs32(_font, static_cast<Uint32>(previous),
                                          static_cast<Uint32>(code_point));
}

bool Font::render(char32_t code_point, GlyphBitmap& out) const {
    // Cleared first, so that each false return leaves no pixels of an earlier glyph behind.
    out = GlyphBitmap{};
    int minx = 0;
    if (TTF_GlyphMetrics32(_font, static_cast<Uint32>(code_point), &minx, nullptr, nullptr, nullptr,
                           nullptr) != 0) {
        return false;
    }
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(_font, static_cast<Uint32>(code_point),
                                                   SDL_Color{255, 255, 255, 255});
    if (!glyph) return false;
    // RGBA32 means the bytes R, G, B, A in memory on either byte order, which is why alpha_at can
    // read byte 3.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyph);
    if (!rgba) return false;

    // The surface puts the pen at max(0, -minx) plus the outline, and the
    // baseline one ascent (grown by the outline) from its top.
    int pen_x = std::max(0, -minx) + _outline;
    // Asked of SDL_ttf again because _ascent holds the value from before the outline was set.
    int baseline_y = TTF_FontAscent(_font);

    // The box starts inside out: the first inked pixel sets all four edges, and a blank surface
    // leaves x1 at -1, below x0.
    int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
    auto alpha_at = [&](int x, int y) {
        // Rows are stepped by pitch, which is in bytes and may be more than w * 4.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        return row[x * 4 + 3];
    };
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            if (alpha_at(x, y) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    bool inked = x1 >= x0;
    if (inked) {
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        // With minx -2 and outline 1, pen_x is 3, so ink starting in column 1 gives left -2. With
        // a baseline at 20, ink starting in row 5 gives top -15.
        out.left = x0 - pen_x;
        out.top = y0 - baseline_y;
        out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
        size_t k = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                out.rgba[k++] = 255;
                out.rgba[k++] = 255;
                out.rgba[k++] = 255;
                out.rgba[k++] = alpha_at(x, y);
            }
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return inked;
}

}  // namespace zivolo
