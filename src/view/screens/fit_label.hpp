#pragma once

// A label that keeps its text inside its width: it wraps at spaces and, when a
// word or the line limit still does not fit, shrinks its font a pixel at a
// time, never below MIN_FONT_SIZE. Its height follows its width, so a column
// makes room for the lines it needs. Long Russian titles on narrow phones are
// what it is for.

#include <string>

#include "platform/color.hpp"
#include "platform/sdl/label.hpp"

namespace zivolo {

class FitLabel : public Label {
public:
    static constexpr float MIN_FONT_SIZE = 7.0f;

    // max_lines 0 allows any number of lines.
    explicit FitLabel(std::string text = "", float font_size = DEFAULT_FONT_SIZE,
                      Color color = {1.0f, 1.0f, 1.0f, 1.0f}, int max_lines = 0);

    // The size it draws at when the text fits; it shrinks from there.
    void set_base_font_size(float size);
    float base_font_size() const { return _base_size; }
    void set_max_lines(int lines);
    int max_lines() const { return _max_lines; }

    // The largest size from the base size down at which the text fits `width`.
    float fitted_size(double width) const;
    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;

private:
    bool fits(float size, double width, size_t* lines) const;
    double line_height_at(float size) const;

    float _base_size;
    int _max_lines;
    // The last fit worked out, for the width and text it was worked out at.
    mutable double _fit_width = -1.0;
    mutable std::string _fit_text;
    mutable float _fit_base = 0.0f;
    mutable uint64_t _fit_fonts = 0;
    mutable float _fit_size = 0.0f;
    mutable size_t _fit_lines = 1;
};

}  // namespace zivolo
