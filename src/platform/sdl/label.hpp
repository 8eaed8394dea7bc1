#pragma once

// A text label: one or more lines in the interface font, aligned inside its
// rectangle, optionally wrapped at word boundaries (then its height follows
// its width) or cut with an ellipsis, with an outline and a drop shadow.
// Labels let the pointer through by default.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

class Label : public Control {
public:
    // Every label that names no size uses 18.
    static constexpr float DEFAULT_FONT_SIZE = 18.0f;

    explicit Label(std::string text = "", float font_size = DEFAULT_FONT_SIZE,
                   Color color = {1.0f, 1.0f, 1.0f, 1.0f});

    void set_text(std::string text);
    const std::string& text() const { return _text; }
    // In interface pixels.
    void set_font_size(float size);
    float font_size() const { return _font_size; }
    void set_color(Color color) { _color = color; }
    Color color() const { return _color; }
    void set_h_align(Align align) { _h_align = align; }
    void set_v_align(Align align) { _v_align = align; }
    Align h_align() const { return _h_align; }
    Align v_align() const { return _v_align; }
    // Breaks lines at spaces to fit the width.
    void set_wrap(bool wrap);
    bool wraps() const { return _wrap; }
    // A single line too wide for the label ends in "…" (ignored while wrapping).
    void set_ellipsis(bool ellipsis);
    // An outline of `size` pixels around each letter; 0 draws none.
    void set_outline(float size, Color color);
    // The text drawn once more under itself, moved by `offset`; a clear colour draws none.
    void set_shadow(Color color, Vec2 offset = {0.0, 1.0});

    // The lines as drawn at `width`; valid until the next call.
    const std::vector<std::string>& lines_for_width(double width) const;
    double line_height() const;
    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void draw(Canvas& canvas) override;

private:
    void invalidate();
    float measure(std::string_view text) const;

    std::string _text;
    float _font_size;
    Color _color;
    Align _h_align = Align::begin;
    Align _v_align = Align::begin;
    bool _wrap = false;
    bool _ellipsis = false;
    float _outline = 0.0f;
    Color _outline_color{0.0f, 0.0f, 0.0f, 1.0f};
    Color _shadow{0.0f, 0.0f, 0.0f, 0.0f};
    Vec2 _shadow_offset{0.0, 1.0};

    // The last lines worked out, for the width they were worked out at.
    mutable bool _cache_valid = false;
    mutable double _cache_width = -1.0;
    mutable const ControlTree* _cache_tree = nullptr;
    mutable uint64_t _cache_fonts = 0;
    mutable std::vector<std::string> _cache_lines;
};

}  // namespace zivolo
