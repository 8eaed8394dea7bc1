#pragma once

// The interface's control tree and what drives it each frame.
//
// The tree owns one root control that covers the window and lets the pointer
// through (its filter is `ignore`); screens and layers are added under it, the
// later on top. The application hands the tree, in this order:
//   - input(event) for each event, between its own pass before the controls
//     and its pass after them; the event comes back accepted when a control
//     took it;
//   - process(dt) once per frame: timers, tweens, the controls' frame
//     callbacks and the tooltip's delay, all on the frame time handed in;
//   - run_deferred() last in the frame;
//   - draw(canvas) when the frame is drawn.
// Layout runs by itself whenever something changed, before input, before the
// frame's callbacks and before drawing; layout() forces it at once.
//
// Pointer rules. A press goes to the topmost visible control under it that
// does not ignore the pointer, then up through its parents until one takes it
// or stops it; that control holds the pointer until the release or cancel,
// which go to it alone, and the event is accepted. A press no control takes is
// left for the application. Releases of pointers the controls do not hold
// are never accepted, and their motion only when a control's handler asks for
// it, so a gesture begun outside the controls keeps its events. Mouse events that the system made
// up from a touch are left untouched: the touch itself already reached the controls. The wheel
// rises from the control under the mouse until one takes it (a scroll area), so it scrolls a list
// over its buttons. Keys are never taken.
//
// Hover, cursor and tooltips follow the real mouse only; a tooltip shows after
// the mouse has rested on a control with a tooltip for tooltip_delay() seconds.
// The hover is checked again every frame, so a layer that opens under a
// resting mouse takes it from the controls beneath. SystemCursor shows
// cursor() on the system's pointer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animator.hpp"
#include "platform/deferred_calls.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control.hpp"
#include "platform/sdl/style_box.hpp"
#include "platform/timer_queue.hpp"
#include "platform/value.hpp"

namespace zivolo {

class ControlTree {
public:
    ControlTree();
    ~ControlTree();
    ControlTree(const ControlTree&) = delete;
    ControlTree& operator=(const ControlTree&) = delete;

    Control& root() { return *_root; }
    // The window's size in interface pixels; the root takes it.
    void set_size(Vec2 size);
    Vec2 size() const { return _root->size(); }

    // The canvas whose fonts measure the labels; null measures with a rough
    // estimate (0.55 em per letter, lines of 1.2 em).
    void set_canvas(Canvas* canvas);
    Canvas* canvas() const { return _canvas; }
    // Changes whenever the measuring fonts change, so cached text lines renew.
    uint64_t fonts_generation() const { return _fonts_generation; }
    float text_width(std::string_view text, float font_size) const;
    FontMetrics font_metrics(float font_size) const;

    // ---- Frame -----------------------------------------------------------------------
    void input(InputEvent& event);
    void process(double dt);
    void run_deferred() { _deferred.run(); }
    void layout();
    void draw(Canvas& canvas);

    Animator& animator() { return _animator; }
    TimerQueue& timers() { return _timers; }
    DeferredCalls& deferred() { return _deferred; }

    // ---- Pointer --------------------------------------------------------------------------
    // The topmost visible control at `point` (tree coordinates) that does not
    // ignore the pointer, or null.
    Control* hit_test(Vec2 point) const;
    Control* hovered() const { return _hovered; }
    // The control holding `pointer` (-1 the mouse), or null.
    Control* holder(int pointer) const;
    // The cursor the mouse should show now.
    CursorShape cursor() const;

    // ---- Tooltip ----------------------------------------------------------------------------
    void set_tooltip_delay(double seconds) { _tooltip_delay = seconds > 0.0 ? seconds : 0.0; }
    double tooltip_delay() const { return _tooltip_delay; }
    bool tooltip_visible() const { return _tooltip_shown; }
    // The text of the tooltip showing, or "".
    const std::string& tooltip_text() const;
    StyleBox& tooltip_style() { return _tooltip_style; }
    void set_tooltip_text_color(Color color) { _tooltip_color = color; }
    void set_tooltip_font_size(float size) { _tooltip_font_size = size; }

private:
    friend class Control;

    struct Held {
        int pointer = -1;
        Control* holder = nullptr;  // null once the holder is gone; its events are still swallowed
        Vec2 press;
    };
    struct Dispatched {
        bool taken = false;
        Control* by = nullptr;
    };

    void mark_layout_dirty() { _layout_dirty = true; }
    void forget(Control* control);
    void control_hidden(Control* control);

    Held* find_held(int pointer);
    void release_held(int pointer);
    Dispatched dispatch_up(Control* target, const InputEvent& event);
    void deliver(Control* control, const InputEvent& event);
    Control* hit(Control& control, Vec2 point) const;
    void update_hover(Vec2 point);
    void set_hovered(Control* control);
    void hide_tooltip();
    const std::string* tooltip_source() const;
    void layout_subtree(Control& control);
    void draw_subtree(Canvas& canvas, Control& control);
    // The last control in drawing order that hides everything drawn before it.
    Control* find_cover(Control& control, Rect2 window);
    void draw_tooltip(Canvas& canvas);
    void collect_visible(Control& control);

    std::unique_ptr<Control> _root;
    Canvas* _canvas = nullptr;
    uint64_t _fonts_generation = 1;
    bool _layout_dirty = true;
    // While set, controls are walked but not drawn until this one is reached.
    Control* _draw_from = nullptr;

    Animator _animator;
    TimerQueue _timers;
    DeferredCalls _deferred;

    std::vector<Held> _held;
    Control* _hovered = nullptr;
    Vec2 _mouse;
    bool _mouse_seen = false;

    double _tooltip_delay = 0.5;
    double _tooltip_rest = 0.0;
    bool _tooltip_shown = false;
    std::string _tooltip_text;
    StyleBox _tooltip_style;
    Color _tooltip_color{0.93f, 0.96f, 1.0f, 1.0f};
    float _tooltip_font_size = 14.0f;

    std::vector<std::pair<Control*, std::weak_ptr<const void>>> _walk;
};

}  // namespace zivolo
