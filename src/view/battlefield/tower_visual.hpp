#pragma once

// The central core, and a whole tower (ring, sockets, weapon glyphs, health
// ring, core) for the menu screens. Stateless. Both routines place themselves
// at `center` inside the caller's current transform and leave the canvas's
// state as they found it; every length is multiplied by `scale`.

#include <array>
#include <span>

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;

class TowerVisual {
public:
    // Unit hexagon with a vertex straight up and one straight down.
    static const std::array<Vec2f, 6> HEX;
    // A chevron band over the two upper edges of the hexagon of radius 21.5.
    static constexpr std::array<Vec2f, 4> CROWN = {
        {{-18.6f, -10.75f}, {0, -21.5f}, {18.6f, -10.75f}, {0, -17}}};
    static constexpr int MAX_TARGET_MARKS = 10;
    static const Color STORED_DEFAULT;

    // `flash` 0..1 whitens the cell; `aperture_angle` (rad) is where the core
    // aims; one mark per target (1..10); `stored_tint` and `stored_strength`
    // colour the energy cell by the energy held for the next pulse.
    static void draw_core(Canvas& canvas, Vec2f center, float scale, Color tint, float flash = 0.0f,
                          float aperture_angle = 0.0f, int targets = 1, bool broken = false,
                          Color stored_tint = STORED_DEFAULT, float stored_strength = 0.0f);

    // A whole tower turned by `angle`: slot s holds slots[s] (-1 beyond the
    // list), shown only when its weapon's level is above 0; `clock` (s) turns
    // the blade and field glyphs; `beat_strength` 0..1 swells the core.
    static void draw_preview(Canvas& canvas, Vec2f center, float scale, float angle,
                             std::span<const int> slots, std::span<const int> levels, double clock,
                             bool broken = false, float beat_strength = 0.0f);

    // Where target mark i of n sits on the unit circle: the first straight up,
    // the rest clockwise on screen.
    static Vec2f target_mark_direction(int i, int targets);
    static int target_mark_count(int targets);
};

}  // namespace zivolo
