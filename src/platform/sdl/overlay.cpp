/*
 * Fills its area with one colour; a clear colour skips only the drawing, and the pointer is still
 * stopped.
 */
#include "platform/sdl/overlay.hpp"

#include "platform/sdl/canvas.hpp"

namespace zivolo {

Overlay::Overlay(Color color) : _color(color) {
    set_fill_parent(true);
    set_mouse_filter(MouseFilter::stop);
}

void Overlay::draw(Canvas& canvas) {
    if (_color.a <= 0.0f) return;
    canvas.fill_rect({0.0, 0.0, size().x, size().y}, ink(_color));
}

}  // namespace zivolo
