#pragma once

// What every combat effect layer draws with: the shape library and its glow
// sprite, the arena that cuts trails and beams, the shake offset added to every
// battle position drawn, and the view clock T (seconds, frozen while paused).

#include <cmath>

#include "platform/value.hpp"

namespace zivolo {

class BattlefieldShapes;

struct EffectContext {
    const BattlefieldShapes* shapes = nullptr;
    Rect2 arena;
    Vec2f shake;
    double time = 0.0;

    // The angle turned at `rate` rad per second of view time, within one turn,
    // so a long session still spins smoothly.
    float turn(double rate) const {
        return static_cast<float>(std::fmod(rate * time, 6.283185307179586));
    }
    // The share of the current cycle at `rate` cycles per second, 0..1.
    float cycle(double rate) const {
        const double c = rate * time;
        return static_cast<float>(c - std::floor(c));
    }

    Vec2f shaken(Vec2f p) const { return {p.x + shake.x, p.y + shake.y}; }
    Vec2f shaken(Vec2 p) const {
        return {static_cast<float>(p.x) + shake.x, static_cast<float>(p.y) + shake.y};
    }
};

}  // namespace zivolo
