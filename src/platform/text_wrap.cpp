/*
 * Breaks text into lines and shortens text to a width, with widths supplied by the caller's
 * measure function. Wrapping first splits at '\n', then fills each of those lines greedily, word
 * by word. Shortening ignores line breaks and cuts letters from the end until the rest fits with
 * the ellipsis. Both measure the whole candidate string instead of adding up widths of parts.
 */
#include "platform/text_wrap.hpp"

namespace zivolo {

namespace {

constexpr std::string_view ELLIPSIS = "…";

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends at least one entry to out, an empty one when the line is empty or only spaces. With one
// unit per character and width 5, "aa bb  cc" gives "aa bb" and "cc".
void wrap_line(std::string_view line, double width, const TextWrap::Measure& measure,
               std::vector<std::string>& out) {
    std::string current;  // what the line holds so far, without trailing spaces
    size_t i = 0;
    while (i < line.size()) {
        const size_t gap_start = i;
        while (i < line.size() && line[i] == ' ') ++i;
        const std::string_view gap = line.substr(gap_start, i - gap_start);
        const size_t word_start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        const std::string_view word = line.substr(word_start, i - word_start);
        if (word.empty()) break;  // only trailing spaces were left
        // The first word is taken without measuring, so an overlong one can't produce an empty
        // line before it.
        if (current.empty()) {
            // Leading spaces of the first line are kept; a wrapped line starts at its word.
            if (out.empty() || gap_start == 0) current.append(gap);
            current.append(word);
            continue;
        }
        std::string candidate = current;
        candidate.append(gap);
        candidate.append(word);
        if (measure(candidate) <= width) {
            current = std::move(candidate);
        } else {
            // The gap is dropped with the break. The moved-from string is given a new value by
            // assign before it is read again.
            out.push_back(std::move(current));
            current.assign(word);
        }
    }
    out.push_back(std::move(current));
}

}  // namespace

std::vector<std::string> TextWrap::split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // Text after the last '\n' is added even when empty, so "a\n" gives "a" and "".
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> TextWrap::wrap(std::string_view text, double width,
                                        const Measure& measure) {
    std::vector<std::string> out;
    for (const auto& line : split_lines(text)) {
        std::vector<std::string> pieces;
        wrap_line(line, width, measure, pieces);
        for (auto& piece : pieces) out.push_back(std::move(piece));
    }
    return out;
}

// Tries cuts from the longest down, one measure call per letter. Spaces before the ellipsis are
// trimmed: "ab cd" at width 3, one unit per character, gives "ab…".
std::string TextWrap::ellipsize(std::string_view text, double width, const Measure& measure) {
    if (measure(text) <= width) return std::string(text);
    size_t cut = text.size();
    while (cut > 0) {
        // Step back one whole letter.
        --cut;
        while (cut > 0 && is_continuation(text[cut])) --cut;
        std::string candidate(text.substr(0, cut));
        while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
        candidate.append(ELLIPSIS);
        if (measure(candidate) <= width) return candidate;
    }
    // Returned even if the ellipsis itself is wider than width.
    return std::string(ELLIPSIS);
}

}  // namespace zivolo
