#pragma once

// A framed panel: draws its style box over its rectangle and lays its children
// over the box's content area (inside the inner margins), each by its size
// flags. Its minimum is the largest child's plus the margins. A panel takes
// the presses that land on it.

#include "platform/sdl/control.hpp"
#include "platform/sdl/style_box.hpp"

namespace zivolo {

class Panel : public Control {
public:
    explicit Panel(const StyleBox& style = {});

    void set_style(const StyleBox& style);
    const StyleBox& style() const { return _style; }

    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;

private:
    StyleBox _style;
};

}  // namespace zivolo
