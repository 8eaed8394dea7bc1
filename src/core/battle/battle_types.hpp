#pragma once

// The small closed vocabularies of a battle. Each is stored as an enum and
// crosses into records and events as its lower snake text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zivolo {

// Kind of battle: waves until the core falls, or one campaign stage.
enum class BattleMode : uint8_t { endless, campaign };

// Kind of the current wave. Endless waves are easy, normal, hard or spike, and
// boss on every tenth; a campaign stage is its own kind.
enum class WaveKind : uint8_t { easy, normal, hard, spike, boss, campaign };

// Kind of an upgrade draft: one card from three, or three from six after a
// campaign boss.
enum class DraftKind : uint8_t { regular, boss };

// Grade of a rhythm tap against the nearest beat.
enum class PulseGrade : uint8_t { normal, good, perfect };

std::string_view battle_mode_name(BattleMode mode);
std::string_view wave_kind_name(WaveKind kind);
std::string_view draft_kind_name(DraftKind kind);
std::string_view pulse_grade_name(PulseGrade grade);

// The value named by a text, nothing for any other text.
std::optional<BattleMode> parse_battle_mode(std::string_view text);
std::optional<WaveKind> parse_wave_kind(std::string_view text);
std::optional<DraftKind> parse_draft_kind(std::string_view text);
std::optional<PulseGrade> parse_pulse_grade(std::string_view text);

}  // namespace zivolo
