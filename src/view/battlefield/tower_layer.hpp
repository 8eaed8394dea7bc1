#pragma once

// The tower on the battlefield and the combo plate above everything.
//
// The tower shows the state of the defence at a glance: the ring of six sockets
// turning with the battle's ring angle, each weapon's module in its colour with
// its recoil, aim and level, the energy stored for the next release as waves
// around the core, the core's health as an arc, the core itself breathing on
// the beat and kicking back with each volley, and the orbiting blades and the
// shield arc. Everything pulses with the beat accent of the battle's rhythm
// clock, taken once per drawing.
//
// Both layers only read: the battle and the view's presentation state (tap
// envelope, clear-ready light, recoil and drawn angles, flashes, shake, view
// clock, modules still flying in). The tower is shaken with the view; the combo
// plate is not.
//
// Units. Battlefield pixels, radii from the core's centre, angles in radians
// clockwise on screen.

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Battlefield;
class BattleSimulation;
class Canvas;

class TowerLayer {
public:
    static constexpr float SOCKET_RADIUS = 54.0f;
    static constexpr float SPOKE_RADIUS = 30.0f;
    static constexpr float FEED_RADIUS = 34.0f;
    static constexpr float HEALTH_RADIUS = 31.5f;
    static constexpr float SHIELD_RADIUS = 69.0f;
    static constexpr float WAVE_RADIUS = 41.0f;
    static constexpr float MOTE_RADIUS = 24.0f;
    // At this share of health or below the arc turns warning red.
    static constexpr double LOW_HEALTH = 0.35;
    static const Color HEALTH_COLOR;
    static const Color LOW_HEALTH_COLOR;
    static const Color CLEAR_READY_COLOR;

    // The tower layer; nothing without a battle.
    static void draw_structure(Canvas& canvas, const Battlefield& view);
    // The combo plate; nothing while no plate is due or it has faded out.
    static void draw_combo_label(Canvas& canvas, const Battlefield& view);

    // 2 pi times the share of health left, 0..2 pi.
    static float health_arc_span(double health, double max_health);
    static Color health_color(double fraction);
    // The aimed weapons show a forward chevron while the ring is turned by hand.
    static bool is_aimed_weapon(int module);
    // The combo plate's text size: 16 px, shrunk a pixel at a time down to 9
    // while the text is wider than `room`; `width_at` measures it at a size.
    template <class Measure>
    static float combo_text_size(float room, Measure&& width_at) {
        float size = 16.0f;
        while (size > 9.0f && width_at(size) > room) size -= 1.0f;
        return size;
    }

private:
    struct Frame;

    static void _draw_base_and_rim(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_slots(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_module(Canvas& canvas, const Battlefield& view, const Frame& fr, int module,
                             Vec2f socket);
    static void _draw_forward_indicator(Canvas& canvas, const Battlefield& view, int module,
                                        Vec2f socket);
    static void _draw_stored_energy(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_health_arc(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_core(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_blades(Canvas& canvas, const Battlefield& view, const Frame& fr);
    static void _draw_shield(Canvas& canvas, const Battlefield& view, const Frame& fr);
};

}  // namespace zivolo
