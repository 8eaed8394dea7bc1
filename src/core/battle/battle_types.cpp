/*
 * Converts the battle's enums to their text names and back through one table per enum; the name
 * functions and the parse functions share these tables, so a name written by one is read back by
 * the other.
 */
#include "core/battle/battle_types.hpp"

#include <array>

namespace zivolo {

namespace {

// A name's position is its enum value, so each table must keep the order and length of its enum:
// WaveKind::boss is 4 and finds WAVE_KIND_NAMES[4], "boss".
constexpr std::array<std::string_view, 2> MODE_NAMES = {"endless", "campaign"};
constexpr std::array<std::string_view, 6> WAVE_KIND_NAMES = {"easy",  "normal", "hard",
                                                             "spike", "boss",   "campaign"};
constexpr std::array<std::string_view, 2> DRAFT_KIND_NAMES = {"regular", "boss"};
constexpr std::array<std::string_view, 3> PULSE_GRADE_NAMES = {"normal", "good", "perfect"};

template <class E, size_t N>
std::optional<E> parse_name(const std::array<std::string_view, N>& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <size_t N, class E>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
    // A value past the table, which a cast from a stray number can produce, yields an empty view
    // instead of an out-of-bounds read.
    const size_t i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view();
}

}  // namespace

std::string_view battle_mode_name(BattleMode mode) {
    return name_of(MODE_NAMES, mode);
}
std::string_view wave_kind_name(WaveKind kind) {
    return name_of(WAVE_KIND_NAMES, kind);
}
std::string_view draft_kind_name(DraftKind kind) {
    return name_of(DRAFT_KIND_NAMES, kind);
}
std::string_view pulse_grade_name(PulseGrade grade) {
    return name_of(PULSE_GRADE_NAMES, grade);
}

std::optional<BattleMode> parse_battle_mode(std::string_view text) {
    return parse_name<BattleMode>(MODE_NAMES, text);
}
std::optional<WaveKind> parse_wave_kind(std::string_view text) {
    return parse_name<WaveKind>(WAVE_KIND_NAMES, text);
}
std::optional<DraftKind> parse_draft_kind(std::string_view text) {
    return parse_name<DraftKind>(DRAFT_KIND_NAMES, text);
}
std::optional<PulseGrade> parse_pulse_grade(std::string_view text) {
    return parse_name<PulseGrade>(PULSE_GRADE_NAMES, text);
}

}  // namespace zivolo
