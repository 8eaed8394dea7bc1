#pragma once

// Controls: the retained interface, a tree of rectangles that draw themselves,
// take pointer input and lay out their children. Screens build their controls
// once, keep raw pointers to them and afterwards only change, show and hide
// them; the ControlTree owns the root and drives input, layout, animation and
// drawing.
//
// Rectangles. A control's position is its top-left corner relative to its
// parent, its size its extent, both in interface pixels. Containers place their
// children themselves; any other control keeps the rectangles set on its
// children, except for children that fill their parent.
//
// Sizes. minimum_size() is the larger of the custom minimum and what the
// content needs; height_for_width() is the height the content needs at a given
// width (a wrapped label grows taller as it gets narrower). Size flags and the
// stretch ratio say how a control takes the room a container offers.
//
// Visibility and colour. A hidden control hides its subtree; whenever a
// control's visibility in the tree changes it is told (on_visibility_changed
// and the `visibility_changed` signal). The modulate colour multiplies
// everything the control and its children draw: its opacity (alpha) through
// the canvas, its RGB through ink().
//
// Pointer. The mouse filter decides how a control meets the pointer: `stop`
// takes every press that lands on it (even unhandled), `pass` sees the event
// and hands it on to its parent when it does not take it, `ignore` lets it
// through to whatever lies beneath or around it. A control that takes a press
// holds that pointer until its release: the pointer's motion, release and
// cancel go to it alone. Controls never take keys: no control has keyboard
// focus.
//
// Life. A control owns its children. Destroying or removing a control drops
// everything the tree knew about it (hover, held pointers, tooltip); tweens,
// timers and deferred calls bound to its life() token stop quietly. A control
// may be removed from inside its own signal; queue_free() removes it at the
// end of the frame instead.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/box_layout.hpp"
#include "platform/color.hpp"
#include "platform/input_event.hpp"
#include "platform/signal.hpp"
#include "platform/tween.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;
class ControlTree;

enum class MouseFilter : uint8_t { stop, pass, ignore };

// What the pointer should look like over a control.
enum class CursorShape : uint8_t { arrow, pointing_hand };

class Control {
public:
    Control();
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // ---- Tree --------------------------------------------------------------------
    // Adds `child` on top of the other children and returns it.
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        adopt(std::unique_ptr<Control>(std::move(child)));
        return raw;
    }
    // Makes a child in place: add(std::make_unique<T>(args...)).
    template <class T, class... Args>
    T* make_child(Args&&... args) {
        return add_child(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Takes a child out of the tree and hands it back; empty when not a child.
    std::unique_ptr<Control> remove_child(Control* child);
    // Removes and destroys every child.
    void clear_children();
    // Removes this control from its parent and destroys it at the end of the
    // frame (at once when it is not in a tree).
    void queue_free();
    // Puts this control above its siblings.
    void move_to_front();
    Control* parent() const { return _parent; }
    size_t child_count() const { return _children.size(); }
    Control* child(size_t index) const;
    // The tree this control is attached to, or null.
    ControlTree* tree() const { return _tree; }
    bool is_in_tree() const { return _tree != nullptr; }
    // Expires when the control is destroyed; bind tweens and timers to it.
    std::weak_ptr<const void> life() const { return _life; }

    // ---- Rectangle -----------------------------------------------------------------
    Vec2 position() const { return _position; }
    Vec2 size() const { return _size; }
    Rect2 rect() const { return {_position.x, _position.y, _size.x, _size.y}; }
    void set_position(Vec2 position);
    // Negative or not finite extents count as 0.
    void set_size(Vec2 size);
    void set_rect(const Rect2& rect);
    // The top-left corner and the rectangle in the tree's coordinates.
    Vec2 global_position() const;
    Rect2 global_rect() const;
    Vec2 to_local(Vec2 global) const;
    // The control always covers its parent (a full-window layer under the root).
    void set_fill_parent(bool fill);
    bool fills_parent() const { return _fill_parent; }

    // ---- Sizes -----------------------------------------------------------------------
    void set_custom_minimum_size(Vec2 size);
    Vec2 custom_minimum_size() const { return _custom_minimum; }
    Vec2 minimum_size() const;
    // The height the control needs at `width`; the minimum height unless its
    // content wraps.
    virtual double height_for_width(double width) const;
    void set_h_size_flags(uint8_t flags);
    void set_v_size_flags(uint8_t flags);
    uint8_t h_size_flags() const { return _h_flags; }
    uint8_t v_size_flags() const { return _v_flags; }
    // Share of the spare length among expanding siblings (> 0).
    void set_stretch_ratio(double ratio);
    double stretch_ratio() const { return _stretch_ratio; }

    // ---- Visibility and colour ---------------------------------------------------------
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible() const { return _visible; }
    // Visible and every ancestor too.
    bool is_visible_in_tree() const;
    // Emitted on every change of is_visible_in_tree() caused by set_visible.
    Signal<> visibility_changed;

    void set_modulate(Color modulate);
    Color modulate() const { return _modulate; }
    // The modulate's alpha.
    void set_opacity(float opacity);
    float opacity() const { return _modulate.a; }
    // The product of the modulates of this control and its ancestors.
    Color effective_modulate() const;
    float effective_opacity() const { return effective_modulate().a; }
    // `color` with its RGB multiplied by the inherited modulate; its alpha is
    // left alone because the canvas already applies the inherited opacity.
    Color ink(Color color) const;

    // ---- Pointer -------------------------------------------------------------------------
    void set_mouse_filter(MouseFilter filter) { _mouse_filter = filter; }
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_cursor(CursorShape shape) { _cursor = shape; }
    CursorShape cursor() const { return _cursor; }
    // Shown by the tree after the mouse has rested on the control for a moment.
    void set_tooltip(std::string text) { _tooltip = std::move(text); }
    const std::string& tooltip() const { return _tooltip; }
    // Children are drawn and hit only inside this control's rectangle.
    void set_clip_contents(bool clip) { _clip_contents = clip; }
    bool clip_contents() const { return _clip_contents; }
    // The control paints all of its rectangle with opaque paint (a screen
    // with its own backdrop). While it shows whole and unfaded over the whole
    // window, the tree does not draw what lies beneath it.
    void set_opaque(bool opaque) { _opaque = opaque; }
    bool is_opaque() const { return _opaque; }
    // Whether a point in local coordinates is on the control (its rectangle).
    virtual bool has_point(Vec2 local) const;
    // The mouse rests on this control.
    bool is_hovered() const { return _hovered; }
    // Offered every pointer event meant for this control before gui_input;
    // true takes it.
    std::function<bool(const InputEvent&, Vec2 local)> input_handler;

    // ---- Marks ----------------------------------------------------------------------------
    // Small values a screen hangs on a control for whoever reads it later
    // (a card's index, a column's "claimed").
    void set_meta(std::string_view key, Value value) { _meta.set(Key(key), std::move(value)); }
    // Nil when absent.
    const Value& meta(std::string_view key) const { return _meta.get(Key(key)); }

    // ---- Drawing, frames, animation ---------------------------------------------------------
    // Called after draw() in local coordinates, for controls drawn by their owner.
    std::function<void(Canvas&, const Control&)> draw_handler;
    // Called every frame while the control is visible in the tree.
    std::function<void(double dt)> process_handler;
    // A new tween bound to this control in the named slot, replacing (killing)
    // the slot's previous one; null when the control is not in a tree.
    std::shared_ptr<Tween> animate(std::string_view slot);
    // Kills the slot's tween, if any.
    void stop_animation(std::string_view slot);
    // Asks the tree to lay out again before the next input, frame or drawing.
    void queue_layout();

protected:
    // The minimum the content needs, before the custom minimum.
    virtual Vec2 content_minimum_size() const { return {}; }
    // Places the children; the base places only those that fill their parent.
    virtual void layout_children();
    // Draws the control in local coordinates (0, 0) to size(), under its children.
    virtual void draw(Canvas& canvas) { (void)canvas; }
    // Draws above the children.
    virtual void draw_over(Canvas& canvas) { (void)canvas; }
    // A pointer event in local coordinates; true takes it.
    virtual bool gui_input(const InputEvent& event, Vec2 local) {
        (void)event;
        (void)local;
        return false;
    }
    // While a descendant holds a pointer pressed on it: whether this control
    // takes the pointer over for a drag of its own, given where the press
    // landed and where the pointer is now (local coordinates). When it does,
    // the descendant receives a Cancel and this control the rest of the gesture.
    virtual bool steal_drag(const InputEvent& motion, Vec2 press_local, Vec2 local) {
        (void)motion;
        (void)press_local;
        (void)local;
        return false;
    }
    virtual void process(double dt) { (void)dt; }
    virtual void on_visibility_changed() {}
    virtual void on_hover_changed(bool hovered) { (void)hovered; }
    virtual void on_entered_tree() {}
    virtual void on_exited_tree() {}

    // Places `child` inside `cell` by its size flags.
    static void fit_child(Control& child, const Rect2& cell);
    // The children that take part in layout: the visible ones.
    std::vector<Control*> visible_children() const;

private:
    friend class ControlTree;

    void adopt(std::unique_ptr<Control> child);
    void attach(ControlTree* tree);
    void detach();
    void notify_visibility(bool visible_now);
    bool dispatch(const InputEvent& event, Vec2 local);

    Control* _parent = nullptr;
    ControlTree* _tree = nullptr;
    std::vector<std::unique_ptr<Control>> _children;
    std::shared_ptr<const int> _life;

    Vec2 _position;
    Vec2 _size;
    Vec2 _custom_minimum;
    uint8_t _h_flags = SIZE_FILL;
    uint8_t _v_flags = SIZE_FILL;
    double _stretch_ratio = 1.0;
    bool _fill_parent = false;

    bool _visible = true;
    Color _modulate{1.0f, 1.0f, 1.0f, 1.0f};

    MouseFilter _mouse_filter = MouseFilter::stop;
    CursorShape _cursor = CursorShape::arrow;
    std::string _tooltip;
    bool _clip_contents = false;
    bool _opaque = false;
    bool _hovered = false;

    std::vector<std::pair<std::string, std::weak_ptr<Tween>>> _animations;
    Dict _meta;
};

}  // namespace zivolo
