/*
 * Checks, counts and upper-cases UTF-8 text and writes doubles with a fixed number of decimals.
 * Validation, counting and upper-casing walk the bytes from the front, take ASCII on a short path
 * and hand other bytes to one strict decoder. That decoder reports a malformed sequence as length
 * 0, and each caller picks its own answer: validation fails, upper-casing copies one byte,
 * counting adds one. Number formatting stands apart and rounds on decimal digits instead of doing
 * binary arithmetic. No state is kept between calls.
 */
#include "platform/text_util.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zivolo {

namespace {

bool is_continuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Decodes the code point that starts at s; returns its length in bytes, or 0
// when the sequence is malformed.
size_t decode_one(const uint8_t* s, size_t n, uint32_t& cp) {
    uint8_t b0 = s[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 < 0xC2) return 0;  // stray continuation byte or overlong pair
    if (b0 < 0xE0) {
        if (n < 2 || !is_continuation(s[1])) return 0;
        cp = (uint32_t{b0} & 0x1F) << 6 | (s[1] & 0x3F);
        return 2;
    }
    if (b0 < 0xF0) {
        if (n < 3 || !is_continuation(s[1]) || !is_continuation(s[2])) return 0;
        cp = (uint32_t{b0} & 0x0F) << 12 | (uint32_t{s[1]} & 0x3F) << 6 | (s[2] & 0x3F);
        // The lead byte alone can't rule these out: E0 80 80 would decode to 0, an overlong form,
        // and ED A0 80 to the surrogate 0xD800.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return 3;
    }
    if (b0 < 0xF5) {
        if (n < 4 || !is_continuation(s[1]) || !is_continuation(s[2]) || !is_continuation(s[3]))
            return 0;
        cp = (uint32_t{b0} & 0x07) << 18 | (uint32_t{s[1]} & 0x3F) << 12 |
             (uint32_t{s[2]} & 0x3F) << 6 | (s[3] & 0x3F);
        // F0 can still start an overlong form and F4 can pass the top of Unicode: F4 90 80 80
        // gives 0x110000.
        if (cp < 0x10000 || cp > 0x10FFFF) return 0;
        return 4;
    }
    return 0;
}

// Does not check cp: a surrogate or a value above 0x10FFFF would be written as malformed bytes.
// Code points from decode_one meet this, and to_upper keeps them valid. 0x401 becomes D0 81.
void append_utf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool valid_utf8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        // Names and keys are mostly ASCII: skip eight plain bytes at a time.
        if (i + 8 <= n) {
            uint64_t block;
            // memcpy allows a read from any alignment, and the mask tests the top bit of each
            // byte, so byte order does not matter. A block with any non-ASCII byte falls through
            // to the single steps below.
            std::memcpy(&block, s + i, 8);
            if ((block & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp;
        size_t len = decode_one(s + i, n - i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// In these ranges capitals and small letters alternate, the capital first on
// an even or an odd code point.
bool in_pair_range(uint32_t cp, uint32_t first, uint32_t last) {
    return cp >= first && cp <= last;
}

}  // namespace

bool TextUtil::is_valid_utf8(std::string_view text) {
    return valid_utf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool TextUtil::is_valid_utf8(std::span<const uint8_t> bytes) {
    return valid_utf8(bytes.data(), bytes.size());
}

uint32_t TextUtil::to_upper(uint32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 0x20 : cp;
    if (cp < 0x100) {
        // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign
        // 0xD7.
        if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
        if (cp == 0xFF) return 0x178;  // ÿ -> Ÿ
        return cp;
    }
    if (cp < 0x180) {
        if (cp == 0x131) return 'I';  // dotless ı
        if (cp == 0x17F) return 'S';  // long ſ
        bool odd = (cp & 1) != 0;
        // Capitals are even here, so 0x101 becomes 0x100. The gaps between the ranges are
        // deliberate to the result: 0x130 is already a capital, and 0x138 and 0x149 have no single
        // capital in this block, so they fall through unchanged.
        if (in_pair_range(cp, 0x100, 0x12F) || in_pair_range(cp, 0x132, 0x137) ||
            in_pair_range(cp, 0x14A, 0x177))
            return odd ? cp - 1 : cp;
        // Parity flips here: capitals are odd, so 0x13A becomes 0x139.
        if (in_pair_range(cp, 0x139, 0x148) || in_pair_range(cp, 0x179, 0x17E))
            return odd ? cp : cp - 1;
        return cp;
    }
    if (cp >= 0x400 && cp < 0x530) {
        if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;  // а-я
        if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;  // ё, і, ї, ў and kin
        if (cp == 0x4CF) return 0x4C0;
        bool odd = (cp & 1) != 0;
        if (in_pair_range(cp, 0x460, 0x481) || in_pair_range(cp, 0x48A, 0x4BF) ||
            in_pair_range(cp, 0x4D0, 0x52F))
            return odd ? cp - 1 : cp;
        // Capitals are odd in this run, with 0x4C0 and its small letter 0x4CF lying outside the
        // pairing.
        if (in_pair_range(cp, 0x4C1, 0x4CE)) return odd ? cp : cp - 1;
    }
    return cp;
}

std::string TextUtil::to_upper(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    std::string out;
    // The input size is enough: no mapping needs more bytes than its source, and dotless ı and
    // long ſ shrink from two bytes to one.
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            out += static_cast<char>(to_upper(uint32_t{s[i]}));
            ++i;
            continue;
        }
        uint32_t cp;
        size_t len = decode_one(s + i, n - i, cp);
        if (len == 0) {
            out += static_cast<char>(s[i]);
            ++i;
            continue;
        }
        append_utf8(to_upper(cp), out);
        i += len;
    }
    return out;
}

size_t TextUtil::code_point_count(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    size_t count = 0;
    size_t i = 0;
    while (i < n) {
        uint32_t cp;
        size_t len = s[i] < 0x80 ? 1 : decode_one(s + i, n - i, cp);
        // A malformed sequence advances by one byte, which also keeps the loop moving. A lone E2
        // 82 at the end therefore counts as two.
        i += len == 0 ? 1 : len;
        ++count;
    }
    return count;
}

// Works on a string of digits and a decimal exponent. For 2.675 with 2 decimals the digits are
// "2675" and the exponent 0, so three are kept, "267", and the dropped 5 rounds them to "268",
// written as "2.68".
std::string TextUtil::format_fixed(double value, int decimals, char mark) {
    decimals = std::clamp(decimals, 0, 9);
    // Infinity and NaN have no digits or exponent for the parsing below.
    if (!std::isfinite(value)) value = 0.0;

    // The shortest digits that read back as this double, and their exponent.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    bool negative = !s.empty() && s[0] == '-';
    std::string digits;
    size_t i = negative ? 1 : 0;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] != '.') digits += s[i];
    }
    int exponent = 0;
    bool exponent_negative = false;
    // The first ++i steps over the 'e'; a plus sign matches neither test and is skipped.
    for (++i; i < s.size(); ++i) {
        if (s[i] == '-') exponent_negative = true;
        if (s[i] >= '0' && s[i] <= '9') exponent = exponent * 10 + (s[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;

    // value = 0.digits x 10^(exponent + 1); keep the digits down to the last
    // decimal and round on the first digit dropped.
    const long keep = long{exponent} + 1 + decimals;
    const long len = static_cast<long>(digits.size());
    std::string kept;
    // A negative keep means the value is below a tenth of the last decimal place, so it can't
    // round up and kept stays empty. At exactly 0 the first digit still decides: 0.05 with one
    // decimal keeps nothing, then rounds up to "1".
    if (keep >= 0) {
        kept = digits.substr(0, static_cast<size_t>(std::min(keep, len)));
        // Large values may have fewer digits than places: 1500 has the digits "15" and needs "00"
        // added.
        if (keep > len) kept.append(static_cast<size_t>(keep - len), '0');
        bool up = keep < len && digits[static_cast<size_t>(keep)] >= '5';
        if (up) {
            long j = static_cast<long>(kept.size()) - 1;
            while (j >= 0 && kept[static_cast<size_t>(j)] == '9')
                kept[static_cast<size_t>(j--)] = '0';
            // Every kept digit was 9, or there was none, so the carry needs a new leading digit:
            // 9.99 with one decimal goes from "99" to "00" to "100", printed as "10.0".
            if (j < 0) {
                kept.insert(kept.begin(), '1');
            } else {
                ++kept[static_cast<size_t>(j)];
            }
        }
    }
    const size_t width = static_cast<size_t>(decimals) + 1;
    // Guarantees at least one digit before the mark; "13" from 0.125 becomes "013" and prints as
    // "0.13".
    if (kept.size() < width) kept.insert(0, width - kept.size(), '0');

    // Tested after rounding, so that -0.004 with 2 decimals prints "0.00" without a sign.
    bool zero = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '0'; });
    std::string out;
    if (negative && !zero) out += '-';
    const size_t whole = kept.size() - static_cast<size_t>(decimals);
    out.append(kept, 0, whole);
    if (decimals > 0) {
        out += mark;
        out.append(kept, whole, std::string::npos);
    }
    return out;
}

}  // namespace zivolo
