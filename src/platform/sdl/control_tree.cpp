/*
 * Routes pointer events, layout, frame callbacks and drawing through a tree of controls hung under
 * one root. Input, process() and draw() first settle any pending layout, so hits and paint use
 * current rectangles. A press travels up from the topmost control hit, and whichever control ends
 * that climb is recorded in _held, which steers the pointer's later events and limits hover until
 * release. Control code may hide or free controls during a callback, so the walks here keep life()
 * tokens, and removal or hiding clears the tree's raw pointers through forget() and
 * control_hidden().
 */
#include "platform/sdl/control_tree.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text_wrap.hpp"

namespace zivolo {

namespace {

// Layout passes per request: a pass may change minimum sizes (a label that
// wrapped differently), which one more pass settles.
constexpr int MAX_LAYOUT_PASSES = 4;
// Where the tooltip sits from the mouse, and how wide it may grow.
constexpr double TOOLTIP_OFFSET_X = 12.0;
constexpr double TOOLTIP_OFFSET_Y = 20.0;
constexpr double TOOLTIP_MAX_WIDTH = 320.0;
constexpr double TOOLTIP_PADDING = 8.0;
// Gap kept between the tooltip and the window's edges, on all four sides.
constexpr double WINDOW_EDGE = 4.0;

}  // namespace

// The root ignores the pointer, so a point over no other control hits nothing and a press there
// stays with the application. It is attached in the body, once all members the tree needs are
// built.
ControlTree::ControlTree() : _root(std::make_unique<Control>()) {
    _root->set_mouse_filter(MouseFilter::ignore);
    _root->attach(this);
    _tooltip_style.fill = Color::from_hex(0x0b1626, 0.96f);
    _tooltip_style.border = Color::from_hex(0x51ddff, 0.4f);
    _tooltip_style.set_border_width(1.0f);
    _tooltip_style.corner_radius = 6.0f;
    _tooltip_style.set_margins(static_cast<float>(TOOLTIP_PADDING));
}

ControlTree::~ControlTree() {
    // Nothing may report back to a tree that is going away.
    _root->detach();
    // Members are destroyed in reverse order of declaration and _root is declared first, so
    // without this the controls would outlive the timers, the animator and the deferred calls.
    _root.reset();
}

void ControlTree::set_size(Vec2 size) {
    _root->set_rect({0.0, 0.0, size.x, size.y});
}

// The generation rises even when the same canvas is set again, so a repeated call also renews
// cached text lines. Layout follows because text widths feed the controls' sizes.
void ControlTree::set_canvas(Canvas* canvas) {
    _canvas = canvas;
    ++_fonts_generation;
    _layout_dirty = true;
}

float ControlTree::text_width(std::string_view text, float font_size) const {
    if (_canvas) return _canvas->text_width(text, font_size);
    size_t letters = 0;
    for (char c : text) {
        // Skips UTF-8 continuation bytes (10xxxxxx), so a letter of several bytes counts once:
        // "né" is 3 bytes but 2 letters, which at size 20 gives 0.55 * 20 * 2 = 22.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++letters;
    }
    return 0.55f * font_size * static_cast<float>(letters);
}

FontMetrics ControlTree::font_metrics(float font_size) const {
    if (_canvas) return _canvas->font_metrics(font_size);
    return {0.8f * font_size, 0.2f * font_size, 1.2f * font_size};
}

// ---- Bookkeeping -----------------------------------------------------------------------

void ControlTree::forget(Control* control) {
    if (_hovered == control) {
        _hovered = nullptr;
        hide_tooltip();
    }
    for (auto& held : _held) {
        if (held.holder == control) held.holder = nullptr;
    }
}

void ControlTree::control_hidden(Control* control) {
    // Hidden controls lose the hover and their held pointers, whose remaining
    // events are swallowed.
    auto inside = [control](const Control* c) {
        for (; c; c = c->parent()) {
            if (c == control) return true;
        }
        return false;
    };
    // Goes through set_hovered(), unlike forget(): the control still exists and has to learn that
    // the mouse left it.
    if (_hovered && inside(_hovered)) set_hovered(nullptr);
    for (auto& held : _held) {
        if (held.holder && inside(held.holder)) {
            Control* holder = held.holder;
            // Cleared before the Cancel is delivered, so a handler that asks holder() no longer
            // finds its control there, and hiding it again sends no second Cancel.
            held.holder = nullptr;
            InputEvent cancel;
            cancel.kind = InputKind::Cancel;
            cancel.pointer = held.pointer;
            cancel.position = _mouse;
            deliver(holder, cancel);
        }
    }
}

// The result points into _held, so it goes stale once an entry is added or erased; look it up
// again after control code has run.
ControlTree::Held* ControlTree::find_held(int pointer) {
    for (auto& held : _held) {
        if (held.pointer == pointer) return &held;
    }
    return nullptr;
}

// Null has two meanings: the pointer is not held, or its holder is gone. Where the difference
// matters, find_held() tells them apart.
Control* ControlTree::holder(int pointer) const {
    for (const auto& held : _held) {
        if (held.pointer == pointer) return held.holder;
    }
    return nullptr;
}

void ControlTree::release_held(int pointer) {
    std::erase_if(_held, [pointer](const Held& h) { return h.pointer == pointer; });
}

// ---- Input ------------------------------------------------------------------------------

Control* ControlTree::hit(Control& control, Vec2 point) const {
    if (!control.is_visible()) return nullptr;
    const Vec2 local = control.to_local(point);
    if (control.clip_contents() && !control.has_point(local)) return nullptr;
    for (size_t i = control.child_count(); i-- > 0;) {
        if (Control* found = hit(*control.child(i), point)) return found;
    }
    if (control.mouse_filter() != MouseFilter::ignore && control.has_point(local)) return &control;
    return nullptr;
}

Control* ControlTree::hit_test(Vec2 point) const {
    return hit(*_root, point);
}

ControlTree::Dispatched ControlTree::dispatch_up(Control* target, const InputEvent& event) {
    for (Control* c = target; c; c = c->parent()) {
        if (c->mouse_filter() == MouseFilter::ignore) continue;
        const auto alive = c->life();
        const bool taken = c->dispatch(event, c->to_local(event.position));
        // The control was freed by its own handler, so neither it nor its parent link can be read.
        // The press counts as taken with no holder, and input() then swallows the rest of the
        // gesture.
        if (alive.expired()) return {true, nullptr};
        if (taken || c->mouse_filter() == MouseFilter::stop) return {true, c};
    }
    return {};
}

void ControlTree::deliver(Control* control, const InputEvent& event) {
    if (control) control->dispatch(event, control->to_local(event.position));
}

void ControlTree::input(InputEvent& event) {
    // Keys and mouse events made up from a touch leave here without being accepted, so they never
    // update the mouse position or the hover.
    if (event.accepted || event.kind == InputKind::Key || event.from_touch) return;
    layout();
    const bool mouse = event.pointer < 0;
    if (mouse) {
        _mouse = event.position;
        _mouse_seen = true;
    }

    switch (event.kind) {
        case InputKind::Press: {
            hide_tooltip();
            if (Held* held = find_held(event.pointer)) {
                // Another mouse button while one is held: the holder has it.
                deliver(held->holder, event);
                event.accept();
                break;
            }
            // The entry in _held is added only after the dispatch, so during its press handler a
            // control is not yet the pointer's holder.
            const Dispatched d = dispatch_up(hit_test(event.position), event);
            if (!d.taken) break;
            event.accept();
            Held held;
            held.pointer = event.pointer;
            held.holder = d.by;
            held.press = event.position;
            _held.push_back(held);
            if (mouse) update_hover(event.position);
            break;
        }
        case InputKind::Motion: {
            Held* held = find_held(event.pointer);
            // A free pointer's motion climbs like a press, but a control that merely stops it does
            // not accept it: only a handler returning true does.
            if (!held) {
                if (mouse) update_hover(event.position);
                Control* target = hit_test(event.position);
                for (Control* c = target; c; c = c->parent()) {
                    if (c->mouse_filter() == MouseFilter::ignore) continue;
                    const auto alive = c->life();
                    if (c->dispatch(event, c->to_local(event.position))) {
                        event.accept();
                        break;
                    }
                    if (alive.expired() || c->mouse_filter() == MouseFilter::stop) break;
                }
                break;
            }
            event.accept();
            // Ancestors of the holder, nearest first, may take the drag over.
            for (Control* c = held->holder ? held->holder->parent() : nullptr; c; c = c->parent()) {
                if (c->mouse_filter() == MouseFilter::ignore) continue;
                const auto alive = c->life();
                // The press is stored in tree coordinates and converted for each ancestor in turn,
                // so both points are in that ancestor's local space.
                if (!c->steal_drag(event, c->to_local(held->press), c->to_local(event.position))) {
                    continue;
                }
                if (alive.expired()) break;
                Control* previous = held->holder;
                // The new holder is recorded before the old one gets its Cancel. The entry is then
                // looked up again, since that handler may have changed _held; if it still exists,
                // this same motion goes on to the new holder.
                held->holder = c;
                InputEvent cancel = event;
                cancel.kind = InputKind::Cancel;
                deliver(previous, cancel);
                held = find_held(event.pointer);
                break;
            }
            if (held) deliver(held->holder, event);
            if (mouse) update_hover(event.position);
            break;
        }
        case InputKind::Release:
        case InputKind::Cancel: {
            Held* held = find_held(event.pointer);
            if (!held) {
                if (mouse) update_hover(event.position);
                break;
            }
            event.accept();
            Control* holder = held->holder;
            // The mouse stays held while another of its buttons is down.
            const bool ends = !(mouse && event.kind == InputKind::Release && event.buttons != 0);
            // Erased before delivery, so a release handler that hides its own control does not
            // cause a Cancel as well. The holder was copied out above because this invalidates
            // `held`.
            if (ends) release_held(event.pointer);
            deliver(holder, event);
            if (mouse) update_hover(event.position);
            break;
        }
        case InputKind::Wheel: {
            // A wheel over a button in a list scrolls the list: it rises past
            // controls that stop the pointer until one takes it, and is kept
            // from the game if it met any control that stops it.
            bool stopped = false;
            for (Control* c = hit_test(event.position); c; c = c->parent()) {
                if (c->mouse_filter() == MouseFilter::ignore) continue;
                stopped = stopped || c->mouse_filter() == MouseFilter::stop;
                const auto alive = c->life();
                // A control freed while handling the wheel ends the climb and counts as having
                // taken it, as its parent can no longer be reached.
                if (c->dispatch(event, c->to_local(event.position)) || alive.expired()) {
                    stopped = true;
                    break;
                }
            }
            if (stopped) event.accept();
            break;
        }
        case InputKind::Key:
            break;
    }
}

void ControlTree::update_hover(Vec2 point) {
    Control* target = hit_test(point);
    if (Control* holding = holder(-1)) {
        // While the mouse holds a control, nothing else lights up under it.
        target = target == holding ? holding : nullptr;
    } else if (find_held(-1)) {
        target = nullptr;
    }
    set_hovered(target);
}

void ControlTree::set_hovered(Control* control) {
    if (control == _hovered) return;
    hide_tooltip();
    _tooltip_rest = 0.0;
    Control* previous = _hovered;
    _hovered = control;
    if (previous) {
        previous->_hovered = false;
        // May free the new one, which then clears _hovered.
        previous->on_hover_changed(false);
    }
    // Reads the member again, not the parameter: forget() nulls _hovered if the callback above
    // freed the new control.
    if (_hovered) {
        _hovered->_hovered = true;
        _hovered->on_hover_changed(true);
    }
}

CursorShape ControlTree::cursor() const {
    // The holder's cursor stays while the mouse is dragged off it.
    if (Control* holding = holder(-1)) return holding->cursor();
    return _hovered ? _hovered->cursor() : CursorShape::arrow;
}

// ---- Tooltip -------------------------------------------------------------------------------

void ControlTree::hide_tooltip() {
    _tooltip_shown = false;
    _tooltip_text.clear();
}

const std::string& ControlTree::tooltip_text() const {
    return _tooltip_text;
}

const std::string* ControlTree::tooltip_source() const {
    // The hovered control's tooltip, else that of the nearest ancestor it
    // hands the pointer on to.
    for (const Control* c = _hovered; c; c = c->parent()) {
        if (!c->tooltip().empty()) return &c->tooltip();
        if (c->mouse_filter() == MouseFilter::stop) break;
    }
    return nullptr;
}

// ---- Frame -------------------------------------------------------------------------------------

void ControlTree::collect_visible(Control& control) {
    if (!control.is_visible()) return;
    // Parents come before their children. Each raw pointer is paired with a life token so
    // process() can tell whether it still exists.
    _walk.emplace_back(&control, control.life());
    for (size_t i = 0; i < control.child_count(); ++i) collect_visible(*control.child(i));
}

void ControlTree::process(double dt) {
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    _timers.step(dt);
    _animator.step(dt);
    // Timers and tweens may just have moved controls, so layout has to settle before the hover is
    // tested against their rectangles.
    layout();

    // Controls may have moved, appeared or hidden under a resting mouse.
    if (_mouse_seen) update_hover(_mouse);

    _walk.clear();
    collect_visible(*_root);
    // A callback may free or hide controls further down the list.
    auto walk = std::move(_walk);
    for (auto& [control, alive] : walk) {
        if (alive.expired() || !control->is_visible_in_tree()) continue;
        control->process(dt);
        if (alive.expired()) continue;
        if (control->process_handler) {
            // Runs a copy, because the handler may replace process_handler or free its control,
            // which would destroy the callable while it runs.
            auto handler = control->process_handler;
            handler(dt);
        }
    }
    walk.clear();
    // Hands the emptied list back so its storage serves the next frame.
    _walk = std::move(walk);

    if (!_hovered || _tooltip_shown || holder(-1)) return;
    const std::string* text = tooltip_source();
    if (!text) return;
    _tooltip_rest += dt;
    // The small margin absorbs rounding: ten steps of 0.1 s sum to slightly less than 1.0, yet
    // meet a delay of 1.0.
    if (_tooltip_rest + 1e-9 >= _tooltip_delay) {
        _tooltip_shown = true;
        // Copied, so the tooltip showing does not depend on the control that supplied the text.
        _tooltip_text = *text;
    }
}

void ControlTree::layout_subtree(Control& control) {
    if (!control.is_visible()) return;
    // Top down: a control sets its children's rectangles before they place their own children
    // inside them.
    control.layout_children();
    for (size_t i = 0; i < control.child_count(); ++i) layout_subtree(*control.child(i));
}

void ControlTree::layout() {
    for (int pass = 0; pass < MAX_LAYOUT_PASSES && _layout_dirty; ++pass) {
        // Cleared before the pass, so a change made during it sets the flag again and asks for
        // another.
        _layout_dirty = false;
        layout_subtree(*_root);
    }
    // Drops a request still open after the last pass; otherwise a layout that never settles would
    // be redone on every call.
    _layout_dirty = false;
}

void ControlTree::draw_subtree(Canvas& canvas, Control& control) {
    if (!control.is_visible()) return;
    const float opacity = control.opacity();
    if (!(opacity > 0.0f)) return;
    // Until the cover is reached, ancestors and earlier siblings only apply their transform,
    // opacity and clip. With children A, B (the cover) and C, A is not painted, B and C are, and
    // so is the parent's draw_over(), which comes after them.
    if (_draw_from == &control) _draw_from = nullptr;
    canvas.save();
    canvas.translate(static_cast<float>(control.position().x),
                     static_cast<float>(control.position().y));
    if (opacity < 1.0f) canvas.set_alpha(opacity);
    if (control.clip_contents()) canvas.clip_rect({0.0, 0.0, control.size().x, control.size().y});
    if (!_draw_from) {
        control.draw(canvas);
        if (control.draw_handler) control.draw_handler(canvas, control);
    }
    for (size_t i = 0; i < control.child_count(); ++i) draw_subtree(canvas, *control.child(i));
    if (!_draw_from) control.draw_over(canvas);
    canvas.restore();
}

Control* ControlTree::find_cover(Control& control, Rect2 window) {
    // Opacity multiplies down the tree, so below a faded control nothing can fully hide what lies
    // beneath.
    if (!control.is_visible() || !(control.opacity() >= 1.0f)) return nullptr;
    const Rect2 r = control.global_rect();
    const bool covers = r.x <= window.x && r.y <= window.y && r.x + r.w >= window.x + window.w &&
                        r.y + r.h >= window.y + window.h;
    // A clip narrower than the window hides part of what lies within.
    if (control.clip_contents() && !covers) return nullptr;
    Control* found = control.is_opaque() && covers ? &control : nullptr;
    for (size_t i = 0; i < control.child_count(); ++i) {
        // Later finds replace earlier ones, matching drawing order: a covering child beats its
        // covering parent, and a later sibling beats both.
        if (Control* c = find_cover(*control.child(i), window)) found = c;
    }
    return found;
}

void ControlTree::draw(Canvas& canvas) {
    layout();
    // An opaque screen over the whole window hides what was drawn before it.
    _draw_from = find_cover(*_root, {0.0, 0.0, _root->size().x, _root->size().y});
    draw_subtree(canvas, *_root);
    _draw_from = nullptr;
    if (_tooltip_shown && !_tooltip_text.empty()) draw_tooltip(canvas);
}

void ControlTree::draw_tooltip(Canvas& canvas) {
    const float size = _tooltip_font_size;
    const Vec2 window = _root->size();
    const Vec2 margins = _tooltip_style.margin_size();
    const double max_text =
        std::max(40.0, std::min(TOOLTIP_MAX_WIDTH, window.x - 2 * WINDOW_EDGE) - margins.x);
    auto measure = [this, size](std::string_view s) { return text_width(s, size); };
    const auto lines = TextWrap::wrap(_tooltip_text, max_text, measure);
    double text_w = 0.0;
    for (const auto& line : lines) text_w = std::max<double>(text_w, measure(line));
    const FontMetrics m = font_metrics(size);
    const double text_h = m.line_height * static_cast<double>(lines.size());
    Rect2 box{_mouse.x + TOOLTIP_OFFSET_X, _mouse.y + TOOLTIP_OFFSET_Y, text_w + margins.x,
              text_h + margins.y};
    // Kept inside the window; above the mouse when there is no room below.
    if (box.x + box.w > window.x - WINDOW_EDGE) box.x = window.x - WINDOW_EDGE - box.w;
    // In a window 600 high with the mouse at 580, a box 40 high would end at 640, past 596, so it
    // moves to 580 - 8 - 40 = 532.
    if (box.y + box.h > window.y - WINDOW_EDGE) box.y = _mouse.y - 8.0 - box.h;
    // Applied last, so a box larger than the window keeps its top-left corner in view and
    // overflows to the right or below.
    box.x = std::max(WINDOW_EDGE, box.x);
    box.y = std::max(WINDOW_EDGE, box.y);

    canvas.save();
    canvas.reset_transform();
    canvas.reset_clip();
    _tooltip_style.draw(canvas, box);
    const Rect2 inner = _tooltip_style.content_rect(box);
    TextStyle style;
    style.size = size;
    style.color = _tooltip_color;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Splits the line's spare height evenly above and below the glyphs: ascent 16, descent 4
        // and line height 24 put the baseline 2 + 16 = 18 below the line's top.
        const double baseline = inner.y + m.line_height * static_cast<double>(i) +
                                (m.line_height - m.ascent - m.descent) * 0.5 + m.ascent;
        canvas.draw_text({static_cast<float>(inner.x), static_cast<float>(baseline)}, lines[i],
                         style);
    }
    canvas.restore();
}

}  // namespace zivolo
