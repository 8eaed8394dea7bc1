/*
 * Finds a font size by trial: fits wraps the text at one size and counts the lines, and
 * fitted_size steps down from the base size until that succeeds. The result is cached in mutable
 * members, because both the parent's height query and the label's own layout need it.
 * height_for_width depends on the line count that fitted_size leaves behind, and layout_children
 * applies the size before the base label lays out.
 */
#include "view/screens/fit_label.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/control_tree.hpp"
#include "platform/text_util.hpp"
#include "platform/text_wrap.hpp"

namespace zivolo {

namespace {

// A line may overhang its box by this much before it counts as too wide: the
// font measures fractions of a pixel.
constexpr double WIDTH_SLACK = 0.5;

}  // namespace

FitLabel::FitLabel(std::string text, float font_size, Color color, int max_lines)
    : Label(std::move(text), font_size, color),
      _base_size(std::max(MIN_FONT_SIZE, font_size)),
      _max_lines(std::max(0, max_lines)) {
    set_wrap(true);
    set_mouse_filter(MouseFilter::ignore);
    set_shadow(Color::from_hex(0x01040a, 0.7f), {0.0, 1.0});
}

void FitLabel::set_base_font_size(float size) {
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(size > 0.0f)) return;
    size = std::max(MIN_FONT_SIZE, size);
    if (size == _base_size) return;
    _base_size = size;
    queue_layout();
}

void FitLabel::set_max_lines(int lines) {
    lines = std::max(0, lines);
    if (lines == _max_lines) return;
    _max_lines = lines;
    // The cache key does not include the line limit, so the width is spoiled to force a new fit.
    _fit_width = -1.0;
    queue_layout();
}

double FitLabel::line_height_at(float size) const {
    const ControlTree* t = tree();
    return t ? t->font_metrics(size).line_height : 1.2 * size;
}

bool FitLabel::fits(float size, double width, size_t* lines) const {
    const ControlTree* t = tree();
    auto measure = [t, size](std::string_view piece) {
        // Outside a tree: the tree's own rough estimate of 0.55 em a letter.
        return t ? t->text_width(piece, size)
                 : 0.55f * size * static_cast<float>(TextUtil::code_point_count(piece));
    };
    const auto wrapped = TextWrap::wrap(text(), width, measure);
    *lines = std::max<size_t>(1, wrapped.size());
    // The count is already written by now, so a caller gets it even when the text does not fit.
    if (_max_lines > 0 && wrapped.size() > static_cast<size_t>(_max_lines)) return false;
    for (const auto& line : wrapped) {
        if (measure(line) > width + WIDTH_SLACK) return false;
    }
    return true;
}

float FitLabel::fitted_size(double width) const {
    const ControlTree* t = tree();
    const uint64_t fonts = t ? t->fonts_generation() : 0;
    if (width == _fit_width && _fit_base == _base_size && _fit_fonts == fonts &&
        _fit_text == text()) {
        return _fit_size;
    }
    float size = _base_size;
    size_t lines = 1;
    while (size > MIN_FONT_SIZE && !fits(size, width, &lines)) size -= 1.0f;
    // Steps of one pixel can jump past the minimum: a base of 7.5 goes to 6.5 and is put back to
    // 7. The extra call is made for its line count, and its verdict is ignored.
    if (size <= MIN_FONT_SIZE) {
        size = MIN_FONT_SIZE;
        fits(size, width, &lines);
    }
    _fit_width = width;
    _fit_base = _base_size;
    _fit_fonts = fonts;
    _fit_text = text();
    _fit_size = size;
    _fit_lines = lines;
    return size;
}

double FitLabel::height_for_width(double width) const {
    if (text().empty()) return custom_minimum_size().y;
    const float size = fitted_size(width);
    // _fit_lines belongs to the size just returned, so fitted_size must run first.
    const double h = static_cast<double>(_fit_lines) * line_height_at(size);
    return std::max(custom_minimum_size().y, h);
}

Vec2 FitLabel::content_minimum_size() const {
    // No width of its own: it takes what it is given and grows downward.
    const double width = size().x;
    if (width > 0.0) return {0.0, height_for_width(width)};
    return {0.0, text().empty() ? 0.0 : line_height_at(_base_size)};
}

void FitLabel::layout_children() {
    set_font_size(fitted_size(size().x));
    Label::layout_children();
}

}  // namespace zivolo
