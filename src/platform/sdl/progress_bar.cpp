/*
 * Draws the track over the whole rectangle, then the fill over the share of its width that ratio()
 * gives. Values that are not finite are replaced when set, but a finite value outside the range is
 * kept and limited only in ratio().
 */
#include "platform/sdl/progress_bar.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

ProgressBar::ProgressBar() {
    set_mouse_filter(MouseFilter::ignore);
    _track.fill = Color::from_hex(0x1b2a3d);
    _fill.fill = Color::from_hex(0x51ddff);
}

void ProgressBar::set_range(double minimum, double maximum) {
    _min = std::isfinite(minimum) ? minimum : 0.0;
    _max = std::isfinite(maximum) ? maximum : _min;
}

void ProgressBar::set_value(double value) {
    _value = std::isfinite(value) ? value : _min;
}

double ProgressBar::ratio() const {
    // Also prevents a division by zero when both ends are equal. For a range of 20..70, a value of
    // 45 gives 25 / 50 = 0.5.
    if (!(_max > _min)) return 0.0;
    return std::clamp((_value - _min) / (_max - _min), 0.0, 1.0);
}

void ProgressBar::draw(Canvas& canvas) {
    const Color tint = effective_modulate();
    _track.draw(canvas, {0.0, 0.0, size().x, size().y}, tint);
    const double filled = size().x * ratio();
    if (filled > 0.0) _fill.draw(canvas, {0.0, 0.0, filled, size().y}, tint);
}

}  // namespace zivolo
