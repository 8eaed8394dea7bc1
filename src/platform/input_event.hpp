#pragma once

// One input event in interface pixels, as the platform hands it to the game.
//
// Pointers: the mouse is pointer -1, each finger on the screen a small index
// 0, 1, 2... that it keeps from its press to its release. Mouse events that
// the system makes up from a touch come marked `from_touch` (device -1); the
// game ignores them so one physical press counts once. A `Cancel` ends a
// pointer that was held when the window lost focus: no release follows it.
//
// Every event goes first to the pass before the controls, then to the
// controls, then to the pass after them; whoever takes it calls accept() and
// the later passes never see it.
//
// Time. An event carries when it happened, on the host's monotonic
// microsecond clock (the game's Clock), so a press can be judged at its own
// moment rather than at the frame that hands it over. 0 means not known:
// take it as now.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_code.hpp"
#include "platform/value.hpp"

namespace zivolo {

enum class InputKind : uint8_t {
    Press,    // a mouse button or a finger went down
    Release,  // it came up
    Motion,   // the mouse or a finger moved
    Cancel,   // a held pointer ended without a release
    Wheel,    // the mouse wheel turned
    Key,      // a key went down or up (automatic repeats never arrive)
};

// Mouse buttons, numbered as the mouse numbers them.
enum MouseButton : int {
    MOUSE_NONE = 0,
    MOUSE_LEFT = 1,
    MOUSE_MIDDLE = 2,
    MOUSE_RIGHT = 3,
};

// The bit of a mouse button in `InputEvent::buttons`.
constexpr uint32_t mouse_mask(int button) {
    return button > 0 && button <= 32 ? 1u << (button - 1) : 0u;
}

struct InputEvent {
    InputKind kind = InputKind::Motion;

    // -1 the mouse, 0 or more the index of a finger.
    int pointer = -1;
    // A mouse event the system synthesised from a touch.
    bool from_touch = false;
    // The mouse or touch device; -1 for events synthesised from a touch.
    int64_t device = 0;

    // Where the pointer is, and for motion how far it moved, in interface pixels.
    Vec2 position;
    Vec2 relative;
    // Wheel steps: x to the right, y away from the player.
    Vec2 wheel;

    // The button of a mouse press, release or cancel (0 for fingers).
    int button = MOUSE_NONE;
    // Mouse buttons held after this event, as mouse_mask bits.
    uint32_t buttons = 0;

    // For keys: which key, and whether it went down.
    KeyCode key = KeyCode::Unknown;
    bool pressed = false;
    // The named action the key is bound to ("pause_battle", "pulse"), or "".
    std::string action;

    // When it happened, in Clock::ticks_usec(); 0 when not known.
    uint64_t time_usec = 0;

    // Set by the pass that takes the event.
    bool accepted = false;

    void accept() { accepted = true; }

    bool is_touch() const { return pointer >= 0; }
    bool is_real_mouse() const { return pointer < 0 && !from_touch && kind != InputKind::Key; }
    bool is_pointer() const { return kind != InputKind::Key; }
    // A press or release of the left button of a real mouse.
    bool is_left_mouse() const { return is_real_mouse() && button == MOUSE_LEFT; }
    // The bound key of `name` went down.
    bool is_action_pressed(std::string_view name) const {
        return kind == InputKind::Key && pressed && !action.empty() && action == name;
    }
    bool is_action_released(std::string_view name) const {
        return kind == InputKind::Key && !pressed && !action.empty() && action == name;
    }
};

}  // namespace zivolo
