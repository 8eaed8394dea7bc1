#pragma once

// The electric field weapon's ring around the core: eight short arcs turning
// slowly, with a small bolt and glow on every other one and a crackling spark
// path on the rest. Everything brightens with the field's level, on the beat
// and in the flash of a strike; just after a strike thin lines reach from the
// ring to the enemies it caught.

#include <span>

#include "platform/color.hpp"
#include "platform/value.hpp"
#include "view/battlefield/effect_context.hpp"

namespace zivolo {

class Canvas;

// One strike line: from the ring toward an enemy inside it.
struct FieldStrike {
    Vec2f from;
    Vec2f to;
};

class ElectricField {
public:
    static constexpr int ARC_COUNT = 8;
    static constexpr float TURN_SPEED = 0.18f;  // rad per second of view time
    static constexpr float ARC_SPAN = 0.19f;
    // Strike lines show only while the flash is above this.
    static constexpr float STRIKE_FLASH = 0.2f;
    static constexpr int MAX_STRIKES = 12;
    static constexpr int STRIKE_SCAN = 220;

    // The ring of `radius` around `centre` (the core with shake) for a field of
    // `level` 0..10, beat accent 0..1 and strike flash 0..1; `enemies` are the
    // battle's enemy positions (shake is added here).
    static void draw(Canvas& canvas, const EffectContext& ctx, Vec2f centre, float radius,
                     int level, float accent, float flash, std::span<const Vec2f> enemies);

    // The arcs' opacity, at most 0.84.
    static float arc_opacity(int level, float accent, float flash);
    // The strike lines to enemies strictly inside the ring: at most MAX_STRIKES,
    // scanning no more than the first STRIKE_SCAN enemies; returns how many
    // were written (at most out.size()).
    static int strike_lines(Vec2f centre, float radius, std::span<const Vec2f> enemies,
                            std::span<FieldStrike> out);
};

}  // namespace zivolo
