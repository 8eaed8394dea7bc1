#pragma once

// A canvas on a software renderer that draws into a picture in memory, for
// drawing tests and screenshots without a window.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/image.hpp"
#include "platform/sdl/canvas.hpp"

namespace zivolo {

class OffscreenCanvas {
public:
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    bool ok() const { return _canvas != nullptr; }
    Canvas& canvas() { return *_canvas; }
    Rgba pixel(int x, int y) const;
    Image image() const;
    // Writes the picture as a PNG file; true when written.
    bool save_png(const std::string& path) const;

private:
    Rgba read(uint32_t pixel, bool opaque) const;

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Canvas> _canvas;
};

}  // namespace zivolo
