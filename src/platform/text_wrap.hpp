#pragma once

// Line breaking of interface texts, apart from any font: the caller hands in
// how wide a piece of text is (in interface pixels) and gets the lines back.
//
// Line breaks in the text always break. Wrapping breaks only at spaces: the
// spaces at a break vanish, the spaces inside a line stay as written (several
// texts set their separators between two spaces). A word wider than the width
// stands alone on its line and overflows rather than being cut.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zivolo {

class TextWrap {
public:
    using Measure = std::function<float(std::string_view)>;

    // The text's own lines, split at '\n'; an empty text is one empty line.
    static std::vector<std::string> split_lines(std::string_view text);
    // The lines of the text wrapped to `width`.
    static std::vector<std::string> wrap(std::string_view text, double width,
                                         const Measure& measure);
    // The text, or its longest start that fits with "…" after it; only "…"
    // when not even one letter fits.
    static std::string ellipsize(std::string_view text, double width, const Measure& measure);
};

}  // namespace zivolo
