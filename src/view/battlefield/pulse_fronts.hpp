#pragma once

// The rings of the rhythm energy on the battlefield, cut at the arena's edge:
// the front that sweeps out from the core when the stored energy is released,
// and the gain ring that answers each tap that charges energy. Also the
// arena-clipped arc, line and glow that the sonic cones and the arena grid draw
// with.
//
// A PulseFronts is made on the stack for one drawing: it holds the canvas, the
// arena rectangle and the glow sprite, and allocates nothing. Arcs that fit
// inside the arena are drawn whole in one stroke; only those that cross its
// edge are sampled chord by chord (ArenaClip). Glows are cut sharply at the
// edge by drawing only the matching part of the sprite.
//
// Units. Battlefield pixels, angles in radians clockwise on screen; a ring's
// progress p runs from 0 (new) to 1 (gone) and f = 1 - p.

#include "platform/color.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/value.hpp"
#include "view/battlefield/combat_trace.hpp"

namespace zivolo {

class PulseFronts {
public:
    // Points of a front's full circles, of a gain ring's circles.
    static constexpr int FRONT_CIRCLE_POINTS = 96;
    static constexpr int GAIN_CIRCLE_POINTS = 72;
    static constexpr int SPECTRUM_TICKS = 48;
    // Warm and cold details of the rings.
    static const Color SHOCK_RAY_CORE;
    static const Color WARM_ACCENT;
    static const Color COLD_ACCENT;
    static const Color COLD_ACCENT_STREAK;
    static const Color WARM_ECHO;
    static const Color COLD_ECHO;

    PulseFronts(Canvas& canvas, const Rect2& arena, TextureId glow)
        : _canvas(canvas), _arena(arena), _glow(glow) {}

    // ---- Arena-clipped primitives -----------------------------------------------
    // Cut to the arena moved in by width / 2 + 1; nothing when the colour is
    // all but transparent. A span of 2 pi or more is a full circle.
    void draw_pulse_arc(Vec2f centre, float radius, float from, float to, int points, Color colour,
                        float width);
    void draw_pulse_circle(Vec2f centre, float radius, int points, Color colour, float width);
    // The kept part of the segment, cut like an arc.
    void draw_pulse_line(Vec2f start, Vec2f end, Color colour, float width);
    // The glow sprite over the square of radius around point, cut sharply at
    // the arena (not moved in); opacity capped at 0.7.
    void draw_pulse_glow(Vec2f point, float radius, Color colour, float opacity);

    // ---- Rings -----------------------------------------------------------------------
    // A release front of a "pulse" trace around `start` (the core, with shake).
    void draw_pulse_front(const CombatTrace& trace, Vec2f start, float p, float f);
    // A tap's gain ring of a "music_gain" trace around `start`.
    void draw_music_gain(const CombatTrace& trace, Vec2f start, float p, float f);

private:
    Canvas& _canvas;
    Rect2 _arena;
    TextureId _glow;
};

}  // namespace zivolo
