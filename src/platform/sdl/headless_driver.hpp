#pragma once

// Runs an application on a headless host, step by step, for tests.
//
// Events are queued as the system would deliver them (positions in interface
// pixels) and reach the application at the next step() or pump(). Pixels are
// read back in real pixels from the last drawn frame.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.hpp"
#include "platform/key_code.hpp"
#include "platform/sdl/app.hpp"
#include "platform/sdl/host.hpp"
#include "platform/value.hpp"

namespace zivolo {

class HeadlessDriver {
public:
    // A headless host of `width` x `height` interface pixels; `options` gives
    // the rest (its size and headless flag are overridden).
    HeadlessDriver(App& app, int width = 540, int height = 960, HostOptions options = {});

    // False when the host could not start; every other call then does nothing.
    bool ok() const { return _host != nullptr; }
    // Valid only when ok().
    Host& host() { return *_host; }

    // --- Queued system events ------------------------------------------------
    // Input events keep the timestamp they are given: 0 (the default of the
    // helpers below) for one that happens at the frame that takes it.
    bool push(SDL_Event event);
    void mouse_press(Vec2 p, int button = 1, bool from_touch = false);
    void mouse_release(Vec2 p, int button = 1, bool from_touch = false);
    // `buttons` are the held buttons as mouse_mask bits.
    void mouse_move(Vec2 p, uint32_t buttons = 0, bool from_touch = false);
    void mouse_wheel(double dx, double dy);
    // `finger` is the system's finger id, any number.
    void touch_press(int64_t finger, Vec2 p);
    void touch_move(int64_t finger, Vec2 p);
    void touch_release(int64_t finger, Vec2 p);
    void key_press(KeyCode key, bool repeat = false);
    void key_release(KeyCode key);
    void back_key();
    void focus_lost();
    void focus_gained();
    void background();
    void foreground();
    void close_request();

    // --- Frames ---------------------------------------------------------------
    // Delivers the queued events, runs one frame of `dt` seconds and draws it.
    void step(double dt = 1.0 / 60.0);
    void steps(int count, double dt = 1.0 / 60.0);
    // Delivers the queued events only.
    void pump();

    // --- Read back ------------------------------------------------------------
    // The pixel at real pixel (x, y) of the last frame.
    Rgba pixel(int x, int y);
    const Image& frame_image();
    bool save_png(const std::string& path);

private:
    void push_mouse_button(Vec2 p, int button, bool down, bool from_touch);
    void push_finger(uint32_t type, int64_t finger, Vec2 p);
    void push_window(uint8_t what);
    void push_app(uint32_t type);

    App& _app;
    std::unique_ptr<Host> _host;
    Image _frame;
    bool _frame_fresh = false;
};

}  // namespace zivolo
