/*
 * Implements a tree of rectangular controls in which each parent owns its children and each
 * position is relative to the parent. Setters store a value and, where it affects arrangement,
 * mark the tree's layout dirty, so arranging happens later through layout_children(). Global
 * position, effective colour and visibility are worked out on demand by walking up the parents.
 * Handlers may destroy the control that called them, so code that runs on after one first checks
 * the life() token.
 */
#include "platform/sdl/control.hpp"

#include <algorithm>
#include <cmath>

#include "platform/animator.hpp"
#include "platform/sdl/control_tree.hpp"

namespace zivolo {

namespace {

// Turns NaN into zero as well: NaN never equals itself, so it would defeat the setters'
// "unchanged" tests.
double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}
double extent(double v) {
    return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

}  // namespace

// The int's value is unused; only the shared pointer's expiry matters, telling holders of life()
// that the control is gone.
Control::Control() : _life(std::make_shared<const int>(0)) {}

Control::~Control() {
    if (_tree) _tree->forget(this);
    // Children are destroyed with the vector; each tells the tree itself.
}

// ---- Tree ---------------------------------------------------------------------------

void Control::adopt(std::unique_ptr<Control> child) {
    // A null child, or one that already has a parent, is not added.
    if (!child || child->_parent) return;
    Control* raw = child.get();
    raw->_parent = this;
    _children.push_back(std::move(child));
    // Runs after the child is linked and stored, so its entry hook can already reach its parent.
    if (_tree) raw->attach(_tree);
    queue_layout();
}

// Parents enter before their children, and _tree is set before the hook so that the hook can use
// it.
void Control::attach(ControlTree* tree) {
    _tree = tree;
    on_entered_tree();
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->attach(tree);
}

// The reverse of attach(): children leave first. The exit hook runs with _tree already null.
void Control::detach() {
    for (auto& child : _children) child->detach();
    if (_tree) {
        _tree->forget(this);
        _tree = nullptr;
        on_exited_tree();
    }
}

// Hands ownership to the caller; dropping the result destroys the child. Returns null when `child`
// is not a direct child.
std::unique_ptr<Control> Control::remove_child(Control* child) {
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        if (it->get() != child) continue;
        std::unique_ptr<Control> owned = std::move(*it);
        _children.erase(it);
        queue_layout();
        // _parent is cleared only afterwards, so exit hooks can still walk up to the former
        // parent.
        owned->detach();
        owned->_parent = nullptr;
        return owned;
    }
    return nullptr;
}

void Control::clear_children() {
    while (!_children.empty()) remove_child(_children.back().get());
}

// Inside a tree the removal is deferred, so a control may call this from its own handler. Outside
// one it is destroyed before the call returns, and nothing may touch it afterwards.
void Control::queue_free() {
    if (!_parent) return;
    if (!_tree) {
        _parent->remove_child(this);
        return;
    }
    _tree->deferred().defer(
        [this] {
            // The control may have been taken out of its parent in the meantime.
            if (_parent) _parent->remove_child(this);
        },
        life());
}

void Control::move_to_front() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Control>& c) { return c.get() == this; });
    if (it == siblings.end() || it + 1 == siblings.end()) return;
    // Moves this child to the end and keeps the others in order: moving B in A B C D gives A C D
    // B.
    std::rotate(it, it + 1, siblings.end());
}

Control* Control::child(size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

// ---- Rectangle --------------------------------------------------------------------------

void Control::set_position(Vec2 position) {
    // No layout is queued, since the children's positions are relative and move along.
    position = {finite_or_zero(position.x), finite_or_zero(position.y)};
    if (position == _position) return;
    _position = position;
}

void Control::set_size(Vec2 size) {
    size = {extent(size.x), extent(size.y)};
    // Stopping here on an equal size lets a repeated layout pass settle instead of marking the
    // tree dirty again.
    if (size == _size) return;
    _size = size;
    queue_layout();
}

void Control::set_rect(const Rect2& rect) {
    set_position({rect.x, rect.y});
    set_size({rect.w, rect.h});
}

Vec2 Control::global_position() const {
    Vec2 p = _position;
    for (const Control* c = _parent; c; c = c->_parent) {
        p.x += c->_position.x;
        p.y += c->_position.y;
    }
    return p;
}

Rect2 Control::global_rect() const {
    const Vec2 p = global_position();
    return {p.x, p.y, _size.x, _size.y};
}

Vec2 Control::to_local(Vec2 global) const {
    const Vec2 p = global_position();
    return {global.x - p.x, global.y - p.y};
}

void Control::set_fill_parent(bool fill) {
    _fill_parent = fill;
    if (_parent) _parent->queue_layout();
}

// ---- Sizes ----------------------------------------------------------------------------------

void Control::set_custom_minimum_size(Vec2 size) {
    size = {extent(size.x), extent(size.y)};
    if (size == _custom_minimum) return;
    _custom_minimum = size;
    queue_layout();
}

Vec2 Control::minimum_size() const {
    const Vec2 content = content_minimum_size();
    // Taken per axis: a custom (100, 0) with content (60, 20) gives (100, 20).
    return {std::max(_custom_minimum.x, content.x), std::max(_custom_minimum.y, content.y)};
}

double Control::height_for_width(double width) const {
    (void)width;
    return minimum_size().y;
}

void Control::set_h_size_flags(uint8_t flags) {
    _h_flags = flags;
    queue_layout();
}

void Control::set_v_size_flags(uint8_t flags) {
    _v_flags = flags;
    queue_layout();
}

void Control::set_stretch_ratio(double ratio) {
    // Written as a negated test so that NaN is refused too; the old ratio then stays.
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return;
    _stretch_ratio = ratio;
    queue_layout();
}

void Control::layout_children() {
    for (auto& child : _children) {
        if (child->_fill_parent) child->set_rect({0.0, 0.0, _size.x, _size.y});
    }
}

// Width is settled first because the height may depend on it.
void Control::fit_child(Control& child, const Rect2& cell) {
    const Vec2 minimum = child.minimum_size();
    const Span1 x = BoxLayout::fit({cell.x, cell.w}, minimum.x, child._h_flags);
    const double height =
        (child._v_flags & SIZE_FILL) ? minimum.y : child.height_for_width(x.length);
    const Span1 y = BoxLayout::fit({cell.y, cell.h}, height, child._v_flags);
    child.set_rect({x.start, y.start, x.length, y.length});
}

std::vector<Control*> Control::visible_children() const {
    std::vector<Control*> out;
    out.reserve(_children.size());
    for (const auto& child : _children) {
        if (child->_visible) out.push_back(child.get());
    }
    return out;
}

void Control::queue_layout() {
    if (_tree) _tree->mark_layout_dirty();
}

// ---- Visibility and colour ---------------------------------------------------------------------

bool Control::is_visible_in_tree() const {
    // One hidden ancestor is enough to hide the control.
    for (const Control* c = this; c; c = c->_parent) {
        if (!c->_visible) return false;
    }
    return true;
}

void Control::set_visible(bool visible) {
    if (visible == _visible) return;
    const bool before = is_visible_in_tree();
    _visible = visible;
    if (_parent) _parent->queue_layout();
    queue_layout();
    const bool after = is_visible_in_tree();
    // Under a hidden parent both values are false, so toggling the flag there notifies nobody.
    if (before == after) return;
    // The tree first lets go of the hidden subtree (hover, held pointers).
    const auto alive = life();
    if (!after && _tree) _tree->control_hidden(this);
    if (!alive.expired()) notify_visibility(after);
}

void Control::notify_visibility(bool visible_now) {
    const auto alive = life();
    on_visibility_changed();
    if (alive.expired()) return;
    visibility_changed.emit();
    if (alive.expired()) return;
    for (size_t i = 0; i < _children.size(); ++i) {
        // A child hidden by its own flag sees no change, so its whole subtree is skipped.
        if (_children[i]->_visible) _children[i]->notify_visibility(visible_now);
    }
}

void Control::set_modulate(Color modulate) {
    _modulate = modulate;
}

void Control::set_opacity(float opacity) {
    _modulate.a = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
}

Color Control::effective_modulate() const {
    Color m = _modulate;
    for (const Control* c = _parent; c; c = c->_parent) m = m * c->_modulate;
    return m;
}

Color Control::ink(Color color) const {
    const Color m = effective_modulate();
    return {color.r * m.r, color.g * m.g, color.b * m.b, color.a};
}

// ---- Pointer and animation
// -------------------------------------------------------------------------

bool Control::has_point(Vec2 local) const {
    // Right and bottom edges are excluded, so neighbours sharing an edge never both claim a point,
    // and an empty control contains none.
    return local.x >= 0.0 && local.y >= 0.0 && local.x < _size.x && local.y < _size.y;
}

bool Control::dispatch(const InputEvent& event, Vec2 local) {
    const auto alive = life();
    if (input_handler && input_handler(event, local)) return true;
    // The handler destroyed this control; reporting the event as handled avoids calling
    // gui_input() on it.
    if (alive.expired()) return true;
    return gui_input(event, local);
}

// Each slot holds one animation: starting another kills the previous one. Returns null outside a
// tree.
std::shared_ptr<Tween> Control::animate(std::string_view slot) {
    if (!_tree) return nullptr;
    stop_animation(slot);
    auto tween = _tree->animator().create();
    tween->bind(life());
    // Entries are weak references, so those whose tween is gone are swept out here.
    std::erase_if(_animations, [](const auto& entry) { return entry.second.expired(); });
    _animations.emplace_back(std::string(slot), tween);
    return tween;
}

void Control::stop_animation(std::string_view slot) {
    for (auto it = _animations.begin(); it != _animations.end(); ++it) {
        if (it->first != slot) continue;
        if (auto tween = it->second.lock()) tween->kill();
        _animations.erase(it);
        return;
    }
}

}  // namespace zivolo
