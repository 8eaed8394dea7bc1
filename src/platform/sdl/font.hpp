#pragma once

// One face of DejaVu Sans at one real pixel size, optionally outlined, as
// SDL_ttf opens it. Sizes and offsets are whole real pixels. SDL_ttf must be
// initialised while fonts are open (TextRenderer does it).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace zivolo {

// A rendered glyph cropped to its ink: white RGB, coverage in alpha.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // from the pen to the bitmap's left edge
    int top = 0;   // from the baseline to the bitmap's top edge (negative above)
    std::vector<uint8_t> rgba;
};

class Font {
public:
    // The face at `path` at `pixel_size` (em height) with an outline of
    // `outline` pixels (0 for none); null when the file cannot be opened.
    static std::unique_ptr<Font> open(const std::string& path, int pixel_size, int outline);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixel_size() const { return _pixel_size; }
    int outline() const { return _outline; }
    // Line metrics of the plain face (the outline adds to neither).
    int ascent() const { return _ascent; }
    int descent() const { return _descent; }  // positive below the baseline
    int line_height() const { return _line_height; }

    bool has_glyph(char32_t code_point) const;
    // How far the pen moves after this glyph.
    int advance(char32_t code_point);
    // Extra pen movement between two neighbouring glyphs.
    int kerning(char32_t previous, char32_t code_point) const;
    // False for a glyph without ink (a space), leaving `out` empty.
    bool render(char32_t code_point, GlyphBitmap& out) const;

private:
    Font() = default;

    TTF_Font* _font = nullptr;
    int _pixel_size = 0;
    int _outline = 0;
    int _ascent = 0;
    int _descent = 0;
    int _line_height = 0;
    bool _kerning = false;
    std::unordered_map<char32_t, int> _advances;
};

}  // namespace zivolo
