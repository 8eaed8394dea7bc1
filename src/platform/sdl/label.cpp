/*
 * Breaks a text into lines, tells the layout how much room they need and draws them. Setters that
 * change the line breaks or sizes go through invalidate(), while wrapping, cutting and drawing
 * share the lines cached by lines_for_width(). Measurements come from the control tree's fonts, or
 * from rough estimates while the label is in no tree.
 */
#include "platform/sdl/label.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/text_util.hpp"
#include "platform/text_wrap.hpp"

namespace zivolo {

namespace {

// Proportions of the font size that stand in until a tree supplies real metrics; size 20 gives 16,
// 4 and 24.
FontMetrics estimate_metrics(float size) {
    return {0.8f * size, 0.2f * size, 1.2f * size};
}

}  // namespace

Label::Label(std::string text, float font_size, Color color)
    : _text(std::move(text)), _font_size(font_size), _color(color) {
    set_mouse_filter(MouseFilter::ignore);
}

void Label::invalidate() {
    _cache_valid = false;
    queue_layout();
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    invalidate();
}

// The negated comparison also turns away NaN, which `size <= 0` would let through.
void Label::set_font_size(float size) {
    if (!(size > 0.0f) || size == _font_size) return;
    _font_size = size;
    invalidate();
}

void Label::set_wrap(bool wrap) {
    if (wrap == _wrap) return;
    _wrap = wrap;
    invalidate();
}

void Label::set_ellipsis(bool ellipsis) {
    if (ellipsis == _ellipsis) return;
    _ellipsis = ellipsis;
    invalidate();
}

// Outline and shadow play no part in measure() or the line height, so the cached lines and the
// layout stay valid.
void Label::set_outline(float size, Color color) {
    _outline = std::max(0.0f, size);
    _outline_color = color;
}

void Label::set_shadow(Color color, Vec2 offset) {
    _shadow = color;
    _shadow_offset = offset;
}

// Without a tree, each code point counts as 0.55 of the font size: ten of them at size 20 measure
// 110.
float Label::measure(std::string_view text) const {
    if (ControlTree* t = tree()) return t->text_width(text, _font_size);
    return 0.55f * _font_size * static_cast<float>(TextUtil::code_point_count(text));
}

double Label::line_height() const {
    return tree() ? tree()->font_metrics(_font_size).line_height
                  : estimate_metrics(_font_size).line_height;
}

// Keeps the lines for one width only, so asking for alternating widths rebuilds them each time.
// Joining another tree or a change of fonts also rebuilds them, since measured widths may differ.
// The returned reference is to the cache itself, and a later rebuild changes its contents.
const std::vector<std::string>& Label::lines_for_width(double width) const {
    // Unwrapped lines do not depend on the width unless they may be cut.
    const bool width_matters = _wrap || _ellipsis;
    const ControlTree* t = tree();
    const uint64_t fonts = t ? t->fonts_generation() : 0;
    if (_cache_valid && _cache_tree == t && _cache_fonts == fonts &&
        (!width_matters || _cache_width == width)) {
        return _cache_lines;
    }
    auto measure_fn = [this](std::string_view s) { return measure(s); };
    if (_wrap) {
        _cache_lines = TextWrap::wrap(_text, width, measure_fn);
    } else {
        _cache_lines = TextWrap::split_lines(_text);
        // Reached only without wrapping, so the ellipsis setting has no effect on wrapped text.
        if (_ellipsis) {
            for (auto& line : _cache_lines) line = TextWrap::ellipsize(line, width, measure_fn);
        }
    }
    _cache_width = width;
    _cache_tree = t;
    _cache_fonts = fonts;
    _cache_valid = true;
    return _cache_lines;
}

double Label::height_for_width(double width) const {
    const double lines = static_cast<double>(lines_for_width(width).size());
    return std::max(custom_minimum_size().y, lines * line_height());
}

Vec2 Label::content_minimum_size() const {
    if (_wrap) {
        // No width of its own: it takes what it is given and grows downward.
        const double width = size().x;
        // Before the label has a width, only the text's own line breaks are counted.
        const size_t lines =
            width > 0.0 ? lines_for_width(width).size() : TextWrap::split_lines(_text).size();
        return {0.0, static_cast<double>(lines) * line_height()};
    }
    const auto lines = TextWrap::split_lines(_text);
    double widest = 0.0;
    // A label that may be cut asks for no width, so it can shrink below its text.
    if (!_ellipsis) {
        for (const auto& line : lines) widest = std::max<double>(widest, measure(line));
    }
    return {widest, static_cast<double>(lines.size()) * line_height()};
}

void Label::draw(Canvas& canvas) {
    if (_text.empty()) return;
    const Vec2 box = size();
    const auto& lines = lines_for_width(box.x);
    const FontMetrics m = tree() ? tree()->font_metrics(_font_size) : estimate_metrics(_font_size);
    const double block = m.line_height * static_cast<double>(lines.size());
    const double top = BoxLayout::align_offset(_v_align, box.y, block);
    // This is the anchor that the text alignment refers to: left edge, middle or right edge of the
    // box.
    const double x = _h_align == Align::begin    ? 0.0
                     : _h_align == Align::center ? box.x * 0.5
                                                 : box.x;

    TextStyle style;
    style.size = _font_size;
    style.align = _h_align == Align::begin    ? TextAlign::left
                  : _h_align == Align::center ? TextAlign::center
                                              : TextAlign::right;
    // Copied before the outline is set, so the shadow is drawn without one.
    TextStyle shadow = style;
    shadow.color = ink(_shadow);
    style.color = ink(_color);
    style.outline = _outline;
    style.outline_color = ink(_outline_color);

    for (size_t i = 0; i < lines.size(); ++i) {
        // Skipped lines still take up their height, because the baseline is computed from i.
        if (lines[i].empty()) continue;
        // Space beyond ascent and descent is split evenly above and below. With a line height of
        // 24, ascent 16 and descent 4, the first baseline lies 2 + 16 = 18 below the top.
        const double baseline = top + m.line_height * static_cast<double>(i) +
                                (m.line_height - m.ascent - m.descent) * 0.5 + m.ascent;
        const Vec2f origin{static_cast<float>(x), static_cast<float>(baseline)};
        // Drawn before the text so that the text covers it; a fully transparent shadow costs no
        // draw call.
        if (_shadow.a > 0.0f) {
            canvas.draw_text({origin.x + static_cast<float>(_shadow_offset.x),
                              origin.y + static_cast<float>(_shadow_offset.y)},
                             lines[i], shadow);
        }
        canvas.draw_text(origin, lines[i], style);
    }
}

}  // namespace zivolo
