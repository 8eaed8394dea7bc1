#pragma once

// The one scale on which the game shows stored rhythm energy: an amount of
// energy becomes a continuous stage, a strength, a cold colour while stored, a
// hot colour once released and a short text; a streak of exact taps becomes a
// combo strength and the colour of its tap wave. Pure functions, no state.

#include <array>
#include <string>

#include "platform/color.hpp"

namespace zivolo {

// 0 to below 8, continuous: whole stages sit on the amounts of STAGES.
using EnergyStage = double;

class EnergyPalette {
public:
    static constexpr int STAGE_COUNT = 8;
    // Energy at whole stages 0 to 7.
    static constexpr std::array<double, STAGE_COUNT> STAGES = {1, 4, 10, 25, 64, 160, 400, 1000};
    // Stored energy, by whole stage.
    static const std::array<Color, STAGE_COUNT> COLORS;
    // Released energy, by whole stage.
    static const std::array<Color, STAGE_COUNT> RELEASE_COLORS;
    // Stored energy above stage 7 whitens toward this.
    static const Color STORED_WHITE;
    // A release now would clear the arena.
    static const Color CLEAR_READY;
    static const Color WAVE_WEAK;
    static const Color WAVE_EXACT;
    static const Color WAVE_STREAK;

    static EnergyStage stage(double energy);
    // 0 to below 1.
    static double strength(double energy);
    static Color tint(double energy);
    static Color release_tint(double energy);
    static Color clear_ready_tint() { return CLEAR_READY; }
    // 0 to below 1; grows with the logarithm of the streak.
    static double combo_strength(int streak);
    // A better tap is lighter cyan, a long streak turns the wave violet.
    static Color charge_wave_tint(double quality, int streak);
    // The amount as the pulse button and the rhythm readout print it.
    static std::string display(double energy);
};

}  // namespace zivolo
