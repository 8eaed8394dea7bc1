#pragma once

// The full-window layer of flying icons and spark bursts: a chosen upgrade
// card's icon flying to its slot, a weapon moving between slots, a burst at
// the core when a combo switches on.
//
// An icon flies for 0.55 s on an arc (eased along the straight line, lifted
// by up to 64 px in the middle), shrinking as it lands, and ends in a burst of
// eight sparks that live 0.34 s. Points are handed in screen coordinates and
// kept in the layer's own. The layer runs on the frame time the controller
// hands it and ignores the pointer; the controller waits for `flights` to
// empty before it ends a draft's arrival.

#include <vector>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"

namespace zivolo {

class ActionFeedback : public Control {
public:
    struct Flight {
        int kind = 0;  // a weapon 0..11, -1 the core, -2 a combo, -3 energy
        Vec2 start;
        Vec2 end;
        Color tint;
        double age = 0.0;
    };
    // One spark of a burst.
    struct Accent {
        Vec2 point;
        Vec2 direction;  // unit vector
        Color tint;
        double age = 0.0;
    };

    static constexpr int MAX_FLIGHTS = 8;
    static constexpr int MAX_SPARKS = 40;
    static constexpr int BURST_SPARKS = 8;
    static constexpr double FLIGHT_SECONDS = 0.55;
    static constexpr double SPARK_SECONDS = 0.34;
    // Each burst turns against the one before by this much (rad).
    static constexpr double BURST_TURN = 0.3;
    static constexpr double MAX_LIFT = 64.0;
    static constexpr double LIFT_SHARE = 0.16;
    // White asks for the kind's own colour.
    static const Color NO_TINT;
    static const Color DEFAULT_TINT;

    ActionFeedback();

    // An icon of `kind` flying between two screen points; nothing when either
    // is not finite. With eight in the air the oldest is dropped, unburst.
    void fly_icon(int kind, Vec2 from, Vec2 to, Color tint = NO_TINT);
    // Up to eight sparks at a screen point, while fewer than 40 live.
    void burst_at(Vec2 point, Color tint = DEFAULT_TINT);
    // Every live flight of `kind` now ends at `target` (screen coordinates).
    void retarget(int kind, Vec2 target);
    // Ages flights and sparks; landed flights burst and leave.
    void update_visuals(double delta);
    // Drops everything at once, without bursts.
    void clear_effects();

    // Oldest first.
    std::vector<Flight> flights;
    std::vector<Accent> sparks;
    int serial() const { return _serial; }

    // A flight landed (after its burst), with its kind and end point in layer coordinates.
    Signal<int, Vec2> landed;

    // The colour a flight takes for `tint`: white means the kind's own colour.
    static Color flight_tint(int kind, Color tint);
    // Where a flight stands at progress p (0..1, clamped), in layer coordinates.
    static Vec2 flight_point(const Flight& flight, double p);
    static double progress(const Flight& flight);
    // The icon's size factor at progress p.
    static double flight_scale(double p);
    // Where a spark's head is now.
    static Vec2 spark_point(const Accent& spark);

protected:
    void draw(Canvas& canvas) override;

private:
    void _burst_local(Vec2 point, Color tint);
    void _draw_flight(Canvas& canvas, const Flight& flight) const;
    void _draw_spark(Canvas& canvas, const Accent& spark) const;

    int _serial = 0;
};

}  // namespace zivolo
