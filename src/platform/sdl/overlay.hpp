#pragma once

// A layer over the whole of its parent (under the root: the whole window),
// optionally filled with one colour. By default it stops every pointer event
// that reaches it, so nothing beneath reacts: the dimmer behind a sheet, a
// full-screen screen. Set the filter to `ignore` for a layer that only shows.

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

class Overlay : public Control {
public:
    explicit Overlay(Color color = {0.0f, 0.0f, 0.0f, 0.0f});

    void set_color(Color color) { _color = color; }
    Color color() const { return _color; }

protected:
    void draw(Canvas& canvas) override;

private:
    Color _color;
};

}  // namespace zivolo
