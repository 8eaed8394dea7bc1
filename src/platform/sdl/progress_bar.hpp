#pragma once

// A bar that fills from the left in proportion to a value between a minimum
// and a maximum: a track style under the whole rectangle, a fill style over
// the filled part. It lets the pointer through by default.

#include "platform/sdl/control.hpp"
#include "platform/sdl/style_box.hpp"

namespace zivolo {

class ProgressBar : public Control {
public:
    ProgressBar();

    // A maximum at or below the minimum shows an empty bar.
    void set_range(double minimum, double maximum);
    void set_min(double minimum) { set_range(minimum, _max); }
    void set_max(double maximum) { set_range(_min, maximum); }
    // Not finite counts as the minimum.
    void set_value(double value);
    double value() const { return _value; }
    double min() const { return _min; }
    double max() const { return _max; }
    // The filled part, 0..1.
    double ratio() const;

    void set_track_style(const StyleBox& style) { _track = style; }
    void set_fill_style(const StyleBox& style) { _fill = style; }
    StyleBox& track_style() { return _track; }
    StyleBox& fill_style() { return _fill; }

protected:
    Vec2 content_minimum_size() const override { return {0.0, 4.0}; }
    void draw(Canvas& canvas) override;

private:
    double _min = 0.0;
    double _max = 100.0;
    double _value = 0.0;
    StyleBox _track;
    StyleBox _fill;
};

}  // namespace zivolo
