#pragma once

// How a line of text is drawn: size in interface pixels, colour, alignment on
// the baseline, weight and an optional outline.

#include "platform/color.hpp"

namespace zivolo {

enum class TextAlign { left, center, right };
enum class FontWeight { regular, bold };

struct TextStyle {
    float size = 16.0f;  // interface pixels, 7 to 32
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlign align = TextAlign::left;
    FontWeight weight = FontWeight::regular;
    float outline = 0.0f;  // interface pixels around each glyph (the game uses 2); 0 for none
    Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
};

// Line metrics; descent is positive below the baseline.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
};

}  // namespace zivolo
