/*
 * Turns pointer events into a hold and a hold into signals, and draws the caption over the frame
 * of the current state. gui_input starts a hold on a press and records which pointer owns it;
 * release, cancel, hiding and disabling end it through end_hold, while leaving the tree just
 * clears it. The shown state is worked out on demand from the disabled flag, the hold and the
 * hover. Handlers may destroy the button, so code that runs them checks a life token before
 * touching members again.
 */
#include "platform/sdl/button.hpp"

#include <algorithm>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/text_wrap.hpp"

namespace zivolo {

namespace {

StyleBox plain_frame(uint32_t fill, uint32_t border) {
    StyleBox s;
    s.fill = Color::from_hex(fill);
    s.border = Color::from_hex(border);
    s.set_border_width(1.0f);
    s.corner_radius = 6.0f;
    s.set_margins(12.0f, 8.0f, 12.0f, 8.0f);
    return s;
}

}  // namespace

Button::Button(std::string text) : _text(std::move(text)), _lines(TextWrap::split_lines(_text)) {
    // A plain look so a bare button can be seen; the kit replaces it.
    _styles[index(State::normal)] = plain_frame(0x16263a, 0x3a5a7a);
    _styles[index(State::hover)] = plain_frame(0x1d3350, 0x51ddff);
    _styles[index(State::pressed)] = plain_frame(0x0f1c2c, 0x51ddff);
    _styles[index(State::disabled)] = plain_frame(0x121b27, 0x2a3746);
    _text_colors = {Color::from_hex(0xeef4ff), Color::from_hex(0xffffff), Color::from_hex(0xd8e6ff),
                    Color::from_hex(0x74809a)};
}

void Button::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _lines = TextWrap::split_lines(_text);
    queue_layout();
}

void Button::set_font_size(float size) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(size > 0.0f)) return;
    _font_size = size;
    queue_layout();
}

void Button::set_disabled(bool disabled) {
    if (disabled == _disabled) return;
    _disabled = disabled;
    // The flag is already set here, so handlers run by end_hold see a disabled button. They get
    // button_up but no pressed.
    if (disabled && is_held()) end_hold(false);
}

// The order of the tests ranks the states: disabled beats a hold, and a hold beats hover. A held
// button whose pointer has slid off is not pressed down, so it falls through to hover or normal.
Button::State Button::state() const {
    if (_disabled) return State::disabled;
    if (is_pressed_down()) return State::pressed;
    if (is_hovered()) return State::hover;
    return State::normal;
}

void Button::set_style(State state, std::optional<StyleBox> style) {
    _styles[index(state)] = std::move(style);
    queue_layout();
}

const std::optional<StyleBox>& Button::style(State state) const {
    return _styles[index(state)];
}

void Button::set_text_color(State state, Color color) {
    _text_colors[index(state)] = color;
}

Color Button::text_color(State state) const {
    return _text_colors[index(state)];
}

void Button::clear_look() {
    for (auto& s : _styles) s.reset();
    _text_colors.fill({0.0f, 0.0f, 0.0f, 0.0f});
    queue_layout();
}

Vec2 Button::content_minimum_size() const {
    Vec2 margins;
    // Margins come from the normal frame whatever the state, so the minimum size does not jump on
    // hover or press.
    if (const auto& s = _styles[index(State::normal)]) margins = s->margin_size();
    if (_text.empty()) return margins;
    const auto& lines = _lines;
    double widest = 0.0;
    // Stands in for the font's line height while there is no tree to measure with: 21.6 at the
    // default size of 18. Widths count as zero then.
    double line_height = 1.2 * _font_size;
    if (ControlTree* t = tree()) {
        for (const auto& line : lines)
            widest = std::max<double>(widest, t->text_width(line, _font_size));
        line_height = t->font_metrics(_font_size).line_height;
    }
    return {widest + margins.x, line_height * static_cast<double>(lines.size()) + margins.y};
}

void Button::draw(Canvas& canvas) {
    const State s = state();
    const Rect2 box{0.0, 0.0, size().x, size().y};
    const auto& own = _styles[index(s)];
    const auto& frame = own ? own : _styles[index(State::normal)];
    if (frame) frame->draw(canvas, box, effective_modulate());

    // Unlike frames, colors have no fallback to the normal state; a fully clear one skips the
    // caption.
    const Color color = _text_colors[index(s)];
    if (_text.empty() || color.a <= 0.0f || !tree()) return;
    const Rect2 inner = frame ? frame->content_rect(box) : box;
    const FontMetrics m = tree()->font_metrics(_font_size);
    const auto& lines = _lines;
    const double block = m.line_height * static_cast<double>(lines.size());
    const double top = inner.y + (inner.h - block) * 0.5;
    TextStyle style;
    style.size = _font_size;
    style.color = ink(color);
    style.align = TextAlign::center;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Centres the glyph height within its line, then drops to the baseline. With a line height
        // of 24, ascent 15 and descent 5, the baseline sits 2 + 15 = 17 below the top of the line.
        const double baseline = top + m.line_height * static_cast<double>(i) +
                                (m.line_height - m.ascent - m.descent) * 0.5 + m.ascent;
        canvas.draw_text(
            {static_cast<float>(inner.x + inner.w * 0.5), static_cast<float>(baseline)}, lines[i],
            style);
    }
}

bool Button::gui_input(const InputEvent& event, Vec2 local) {
    const bool mine = is_held() && event.pointer == _held_pointer;
    switch (event.kind) {
        case InputKind::Press: {
            const bool presses = event.is_touch() || event.button == MOUSE_LEFT;
            // Other mouse buttons, a disabled button and a second pointer during a hold are all
            // consumed here without changing anything.
            if (!presses || _disabled || is_held()) return true;
            _held_pointer = event.pointer;
            _held_inside = true;
            // The hook or the signal may free the button, so the token is taken before either
            // runs.
            const auto alive = life();
            on_button_down();
            if (alive.expired()) return true;
            button_down.emit();
            return true;
        }
        case InputKind::Motion:
            if (!mine) return false;
            // Sliding off keeps the hold but drops the pressed look; sliding back restores it.
            _held_inside = has_point(local);
            return true;
        case InputKind::Release:
            // Letting go of another mouse button during a hold is consumed but leaves the hold
            // running.
            if (!mine || (!event.is_touch() && event.button != MOUSE_LEFT)) return mine;
            end_hold(has_point(local) && !_disabled);
            return true;
        case InputKind::Cancel:
            if (mine) end_hold(false);
            return mine;
        default:
            return false;
    }
}

void Button::on_visibility_changed() {
    if (!is_visible_in_tree() && is_held()) end_hold(false);
}

void Button::on_exited_tree() {
    _held_pointer = NOT_HELD;
    _held_inside = false;
}

// The hold is cleared before any handler runs, so one that hides or disables the button finds no
// hold to end and button_up is not sent twice. Whether to press was decided by the caller
// beforehand.
void Button::end_hold(bool press) {
    _held_pointer = NOT_HELD;
    _held_inside = false;
    // Any of these may free the button; nothing of it is touched after.
    const auto alive = life();
    on_button_up();
    if (alive.expired()) return;
    button_up.emit();
    if (alive.expired() || !press) return;
    pressed.emit();
}

}  // namespace zivolo
