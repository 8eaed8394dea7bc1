#pragma once

// Turns the system's mouse, touch and key events into the game's input
// events in interface pixels.
//
// Window coordinates are divided by the layout scale; touch coordinates come
// as fractions of the window and are first stretched to its size. Fingers get
// the smallest free index when they land and give it back when they lift.
// Key repeats are dropped and bound keys carry their action's name.
//
// Each event is stamped with the moment it happened on the game's clock:
// SDL's timestamp says how long ago (in SDL's milliseconds) the system saw it,
// and that age is taken off the clock's reading now. An event without a
// timestamp (0) stays unstamped.

#include <SDL.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/action_map.hpp"
#include "platform/clock.hpp"
#include "platform/input_event.hpp"
#include "platform/key_code.hpp"
#include "platform/value.hpp"

namespace zivolo {

class InputTranslator {
public:
    InputTranslator() : _actions(ActionMap::defaults()) {}

    // The window's size in window coordinates, and how many of them make one
    // interface pixel.
    void set_window_size(Vec2 size) { _window = size; }
    // A scale that is not a positive finite number counts as 1.
    void set_layout_scale(double scale) {
        _scale = scale > 0.0 && scale < std::numeric_limits<double>::infinity() ? scale : 1.0;
    }
    double layout_scale() const { return _scale; }

    // The clock whose ticks_usec() the events are stamped on; none leaves
    // every event unstamped. It must outlive the translator.
    void set_clock(const Clock* clock) { _clock = clock; }
    const Clock* clock() const { return _clock; }

    ActionMap& actions() { return _actions; }
    const ActionMap& actions() const { return _actions; }

    // Appends the game's events for one system event (none for most).
    void translate(const SDL_Event& event, std::vector<InputEvent>& out);
    // Appends a Cancel for every finger and real mouse button still held and
    // forgets them, so their later motion and release are dropped.
    void cancel_all(std::vector<InputEvent>& out);

    // Fingers currently down.
    int touch_count() const { return static_cast<int>(_fingers.size()); }
    // Mouse buttons of the real mouse held since a press seen here.
    uint32_t mouse_buttons() const { return _mouse_held; }

    static KeyCode key_code(SDL_Keycode sym);

private:
    struct Finger {
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        int index = 0;
        Vec2 position;
    };

    Vec2 from_window(double x, double y) const { return {x / _scale, y / _scale}; }
    Vec2 from_touch(double x, double y) const {
        return {x * _window.x / _scale, y * _window.y / _scale};
    }
    Finger* find(SDL_TouchID touch, SDL_FingerID finger);
    uint64_t stamp(uint32_t sdl_timestamp) const;
    uint64_t now() const { return _clock ? _clock->ticks_usec() : 0; }
    int free_index() const;

    ActionMap _actions;
    const Clock* _clock = nullptr;
    Vec2 _window{540.0, 960.0};
    double _scale = 1.0;
    std::vector<Finger> _fingers;
    uint32_t _mouse_held = 0;
    Vec2 _mouse_position;
};

}  // namespace zivolo
