/*
 * Turns a release's energy and a ring's progress into plain numbers, without state. The features
 * are built on one stage value, computed first, so segment count and details cannot disagree;
 * shock rays follow the clearing flag alone.
 */
#include "view/battlefield/pulse_front_layout.hpp"

#include <algorithm>
#include <cmath>

#include "view/battlefield/energy_palette.hpp"

namespace zivolo {

double PulseFrontLayout::stage(double energy, bool clear_ready) {
    return clear_ready ? CLEAR_READY_STAGE : EnergyPalette::stage(energy);
}

int PulseFrontLayout::segment_count(double stage) {
    // The negated test also sends NaN to the minimum. Stage 3 gives floor(4.05) = 4, so 8
    // segments; stage 8 gives 14.
    if (!(stage > 0.0)) return MIN_SEGMENTS;
    return MIN_SEGMENTS +
           static_cast<int>(std::min(10.0, std::floor(1.35 * std::min(stage, CLEAR_READY_STAGE))));
}

FrontFeatures PulseFrontLayout::features(double energy, bool clear_ready) {
    FrontFeatures f;
    f.stage = stage(energy, clear_ready);
    f.segments = segment_count(f.stage);
    f.rays = f.stage >= 1.0;
    f.forks = f.stage >= 2.0;
    f.echoes = f.stage >= 4.0;
    f.sparks = f.stage >= 6.0;
    f.shock_rays = clear_ready;
    return f;
}

float PulseFrontLayout::pulse_front_radius(float sigma, float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    const float from = std::min(FRONT_START_RADIUS, sigma);
    const float k = 1.0f - (1.0f - p) * (1.0f - p);
    return from + (sigma - from) * k;
}

float PulseFrontLayout::gain_radius(float sigma, float p) {
    // Without the clamp, p above 1 would give pow a negative base and a NaN radius.
    p = std::clamp(p, 0.0f, 1.0f);
    const float k = 1.0f - std::pow(1.0f - p, 1.6f);
    return GAIN_START_RADIUS + (sigma - GAIN_START_RADIUS) * k;
}

}  // namespace zivolo
