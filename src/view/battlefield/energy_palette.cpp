/*
 * Maps an energy amount to a continuous stage and derives strength and both colour scales from
 * that stage, so they change together. Streaks have their own logarithmic scale, which feeds the
 * tap wave's colour, and the printed text depends on the raw amount alone. Amounts that are not
 * finite count as no energy throughout.
 */
#include "view/battlefield/energy_palette.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zivolo {

const std::array<Color, EnergyPalette::STAGE_COUNT> EnergyPalette::COLORS = {
    Color::from_hex(0x63eee0), Color::from_hex(0x6bd8ff), Color::from_hex(0x62bbff),
    Color::from_hex(0x80aaff), Color::from_hex(0x8ca9ff), Color::from_hex(0xa4c2ff),
    Color::from_hex(0xa6e0ff), Color::from_hex(0xc0edff),
};

const std::array<Color, EnergyPalette::STAGE_COUNT> EnergyPalette::RELEASE_COLORS = {
    Color::from_hex(0xffce61), Color::from_hex(0xffb04d), Color::from_hex(0xff8547),
    Color::from_hex(0xff6240), Color::from_hex(0xff4234), Color::from_hex(0xff342e),
    Color::from_hex(0xff4540), Color::from_hex(0xff6c5b),
};

const Color EnergyPalette::STORED_WHITE = Color::from_hex(0xd3f7ff);
const Color EnergyPalette::CLEAR_READY = Color::from_hex(0xff454c);
const Color EnergyPalette::WAVE_WEAK = Color::from_hex(0x4cbcff);
const Color EnergyPalette::WAVE_EXACT = Color::from_hex(0x91eaff);
const Color EnergyPalette::WAVE_STREAK = Color::from_hex(0x898dff);

namespace {

// std::clamp would pass NaN through, so it is turned into 0 first.
double clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// The colour of a stage on an eight-step scale, blended between whole stages.
Color stage_blend(const std::array<Color, EnergyPalette::STAGE_COUNT>& scale, double s) {
    // Capped at 6 so that i + 1 stays in the table. From stage 7 on, the share s - i clamps to 1
    // and the result stays at the last colour.
    int i = std::min(6, static_cast<int>(std::floor(s)));
    return scale[i].blend(scale[i + 1], static_cast<float>(clamp01(s - i)));
}

}  // namespace

// Linear between neighbouring amounts: energy 40 lies between 25 and 64, so its stage is 3 + 15 /
// 39, about 3.38. Amounts up to 1 clamp to stage 0.
EnergyStage EnergyPalette::stage(double energy) {
    if (!std::isfinite(energy) || energy <= 0.0) return 0.0;
    for (int i = 0; i + 1 < STAGE_COUNT; ++i) {
        if (energy <= STAGES[i + 1]) {
            return i + clamp01((energy - STAGES[i]) / (STAGES[i + 1] - STAGES[i]));
        }
    }
    // Beyond the last amount the stage creeps toward 8 without reaching it, even
    // where the power rounds to nothing.
    return std::min(8.0 - std::pow(energy / STAGES[STAGE_COUNT - 1], -0.5),
                    std::nextafter(8.0, 0.0));
}

double EnergyPalette::strength(double energy) {
    if (!std::isfinite(energy)) return 0.0;
    // The last factor lets amounts below 1 fade to nothing, since stage 0 alone would still give
    // 0.18. Energy 10 is stage 2 and gives 0.385.
    return (0.18 + 0.1025 * stage(energy)) * std::min(1.0, std::max(0.0, energy));
}

Color EnergyPalette::tint(double energy) {
    double s = stage(energy);
    // Whitening starts above stage 7: energy 4000 is stage 7.5, halfway to STORED_WHITE.
    return stage_blend(COLORS, s).blend(STORED_WHITE, static_cast<float>(std::max(0.0, s - 7.0)));
}

Color EnergyPalette::release_tint(double energy) {
    return stage_blend(RELEASE_COLORS, stage(energy));
}

double EnergyPalette::combo_strength(int streak) {
    if (streak < 2) return 0.0;
    // A streak of 200 makes v 1, where both branches give 0.9, so the curve has no jump. Longer
    // streaks only close in on 1.
    double v = std::log(static_cast<double>(streak)) / std::log(200.0);
    if (v <= 1.0) return 0.9 * v;
    return 1.0 - 0.1 * std::exp(-(v - 1.0));
}

Color EnergyPalette::charge_wave_tint(double quality, int streak) {
    // The streak blend comes second and takes at most a 0.62 share, so tap quality still shows in
    // a long streak.
    return WAVE_WEAK.blend(WAVE_EXACT, static_cast<float>(clamp01(quality)))
        .blend(WAVE_STREAK, static_cast<float>(0.62 * combo_strength(streak)));
}

std::string EnergyPalette::display(double energy) {
    // Not-a-number or an infinite amount would print as garbage; it shows as none.
    if (!std::isfinite(energy) || energy <= 0.0) return "0";
    char text[48];
    if (energy >= 1000000.0) {
        std::snprintf(text, sizeof text, "%.1fм", energy / 1000000.0);
    } else if (energy >= 10000.0) {
        std::snprintf(text, sizeof text, "%.1fк", energy / 1000.0);
    } else {
        double whole = std::round(energy);
        // The tolerance grows with the amount, so a tiny rounding error does not add a decimal:
        // 2500.01 prints as 2500, while 12.3 keeps its digit.
        if (std::fabs(energy - whole) < 0.00001 * std::max(1.0, energy)) {
            std::snprintf(text, sizeof text, "%.0f", whole);
        } else {
            std::snprintf(text, sizeof text, "%.1f", energy);
        }
    }
    return text;
}

}  // namespace zivolo
