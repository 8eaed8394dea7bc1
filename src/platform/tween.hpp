#pragma once

// A tween animates values over time: one or more tracks that run side by side,
// each easing a value from a start to an end and handing every step to a
// setter, plus calls at chosen times and calls when everything is done.
//
// Time. A tween's clock starts at 0 and moves only by the frame time handed to
// step(), in seconds. A track with a delay starts when the clock reaches it and
// applies nothing before; its last step always hands over its exact end value.
//
// Life. kill() stops a tween at once, without its end calls. A tween bound to
// an owner (a control's life token) stops quietly once the owner is gone, so a
// setter never reaches a destroyed control.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zivolo {

// Easing curves from 0 at t = 0 to 1 at t = 1.
enum class Ease : uint8_t {
    linear,
    quad_in,      // t^2
    quad_out,     // 1 - (1 - t)^2
    quad_in_out,  // quadratic in over the first half, out over the second
    cubic_out,    // 1 - (1 - t)^3
    back_out,     // overshoots slightly past 1 before settling
};

class Tween {
public:
    // The eased value of t (clamped to 0..1).
    static float ease(Ease ease, float t);

    // Eases from `from` to `to` over `duration` seconds, starting `delay`
    // seconds after the tween starts; every step calls `apply` with the value.
    Tween& track(float from, float to, double duration, Ease ease, std::function<void(float)> apply,
                 double delay = 0.0);
    // Calls `call` once when the tween's clock reaches `time` seconds.
    Tween& call_at(double time, std::function<void()> call);
    // Calls `call` once when every track and timed call is done.
    Tween& on_finished(std::function<void()> call);
    // Stops the tween quietly once `owner` has expired.
    Tween& bind(std::weak_ptr<const void> owner);

    // Moves the clock by `dt` seconds (negative or not finite counts as 0) and
    // applies the tracks and the calls that are due. False once the tween has
    // finished or was killed.
    bool step(double dt);
    void kill();
    bool is_running() const { return !_done; }

    double elapsed() const { return _elapsed; }
    // When the last track ends or the last timed call is due.
    double duration() const;

private:
    struct Track {
        float from = 0.0f;
        float to = 0.0f;
        double delay = 0.0;
        double duration = 0.0;
        Ease ease = Ease::linear;
        std::function<void(float)> apply;
        bool finished = false;
    };
    struct Call {
        double time = 0.0;
        std::function<void()> call;
        bool fired = false;
    };

    bool owner_gone() const { return _bound && _owner.expired(); }

    std::vector<Track> _tracks;
    std::vector<Call> _calls;
    std::vector<std::function<void()>> _finished;
    std::weak_ptr<const void> _owner;
    bool _bound = false;
    bool _done = false;
    double _elapsed = 0.0;
};

}  // namespace zivolo
