#pragma once

// Text helpers for the screens: every text of the game is UTF-8.
//
// Upper-casing maps one code point to one code point (Latin, Latin-1,
// Latin Extended-A and Cyrillic), so a heading keeps its length. Counting is
// by code points, which is what a player sees as letters of a name. Numbers
// are formatted with a fixed count of decimals and a point or a comma.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zivolo {

class TextUtil {
public:
    // True when the bytes are well-formed UTF-8: no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    static bool is_valid_utf8(std::string_view text);
    static bool is_valid_utf8(std::span<const uint8_t> bytes);

    // Upper case of Latin (with Latin-1 and Latin Extended-A) and Cyrillic
    // letters, ё becoming Ё. Other code points, and bytes that are not valid
    // UTF-8, are kept as they are. ß and µ have no one-letter capital and stay.
    static std::string to_upper(std::string_view text);
    static uint32_t to_upper(uint32_t code_point);

    // Number of code points; each byte of a malformed sequence counts as one.
    static size_t code_point_count(std::string_view text);

    // value with `decimals` digits after the mark ('.' or ','), 0 to 9 digits.
    // Halves round away from zero on the number as it is written, that is the
    // shortest decimal that reads back as the same double: 2.675 gives "2.68",
    // 0.125 gives "0.13". A result that rounds to zero never carries a minus,
    // and a value that is not finite formats as zero.
    static std::string format_fixed(double value, int decimals, char mark = '.');
};

}  // namespace zivolo
