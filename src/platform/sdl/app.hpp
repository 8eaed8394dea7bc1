#pragma once

// The root of the application as the host sees it. The host calls these from
// its frame loop, always on the one interface thread.
//
// Each frame: the system's events (lifecycle calls and input), then
// frame(dt) with the real time since the last frame, unclamped, then draw().
// Input goes through three passes; each runs only while no earlier pass took
// the event (InputEvent::accept). The controls' pass sits between the game's
// two own passes.

#include "platform/input_event.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;

class App {
public:
    virtual ~App() = default;

    // One frame of `dt` real seconds.
    virtual void frame(double dt) { (void)dt; }
    // Draws the frame, in interface pixels.
    virtual void draw(Canvas& canvas) { (void)canvas; }
    // The window took a new size, in interface pixels.
    virtual void on_resize(Vec2 size) { (void)size; }

    virtual void on_focus_lost() {}
    virtual void on_focus_gained() {}
    // The system put the application away (phones) and brought it back.
    virtual void on_background() {}
    virtual void on_foreground() {}
    // The player asked to close the window. Nothing closes until the
    // application calls Host::quit().
    virtual void on_close_requested() {}
    // The phone's back key.
    virtual void on_back() {}

    // Before any control sees the event.
    virtual void input_before(InputEvent& event) { (void)event; }
    // The interface's controls.
    virtual void input_controls(InputEvent& event) { (void)event; }
    // What no control took.
    virtual void input_after(InputEvent& event) { (void)event; }
};

}  // namespace zivolo
