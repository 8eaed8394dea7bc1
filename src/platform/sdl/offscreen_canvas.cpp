#include "platform/sdl/offscreen_canvas.hpp"

#include "platform/sdl/png_file.hpp"

namespace zivolo {

OffscreenCanvas::OffscreenCanvas(int width, int height) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer) _canvas = std::make_unique<Canvas>(_renderer);
}

OffscreenCanvas::~OffscreenCanvas() {
    _canvas.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

Rgba OffscreenCanvas::pixel(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return {};
    SDL_RenderFlush(_renderer);
    const auto* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

Image OffscreenCanvas::image() const {
    if (!_surface) return {};
    SDL_RenderFlush(_renderer);
    Image img(_surface->w, _surface->h);
    for (int y = 0; y < _surface->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
        for (int x = 0; x < _surface->w; ++x) {
            const uint8_t* p = row + x * 4;
            img.set_pixel(x, y, {p[0], p[1], p[2], 255});
        }
    }
    return img;
}

bool OffscreenCanvas::save_png(const std::string& path) const {
    return PngFile::save(path, image());
}

}  // namespace zivolo
