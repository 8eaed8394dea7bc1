/*
 * Draws through a software renderer into a 32-bit surface and reads the result back as single
 * pixels, a whole image or a PNG. Surface, renderer and canvas are built in that order, each only
 * if the one before it succeeded, and ok() reports on the last. Reads flush the renderer first,
 * because SDL may still hold queued draw commands.
 */
#include "platform/sdl/offscreen_canvas.hpp"

#include "platform/sdl/png_file.hpp"

namespace zivolo {

OffscreenCanvas::OffscreenCanvas(int width, int height) {
    // Laid out as a desktop's window, where SDL's blitters are fastest.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer) _canvas = std::make_unique<Canvas>(_renderer);
    if (_canvas) _canvas->set_target_surface(_surface);
}

OffscreenCanvas::~OffscreenCanvas() {
    // Torn down in reverse order of creation, as the canvas uses the renderer and the renderer
    // draws into the surface.
    _canvas.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

Rgba OffscreenCanvas::read(uint32_t pixel, bool opaque) const {
    Rgba c;
    SDL_GetRGBA(pixel, _surface->format, &c.r, &c.g, &c.b, &c.a);
    // image() asks for opaque pixels, so a saved PNG has alpha 255 throughout; pixel() returns the
    // stored alpha.
    if (opaque) c.a = 255;
    return c;
}

Rgba OffscreenCanvas::pixel(int x, int y) const {
    if (!_surface || x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) return {};
    SDL_RenderFlush(_renderer);
    // The pitch counts bytes and may exceed width * 4, so the row offset is added before the cast
    // to 32-bit pixels.
    const auto* row = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch;
    return read(reinterpret_cast<const uint32_t*>(row)[x], false);
}

Image OffscreenCanvas::image() const {
    if (!_surface) return {};
    SDL_RenderFlush(_renderer);
    Image img(_surface->w, _surface->h);
    for (int y = 0; y < _surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch);
        for (int x = 0; x < _surface->w; ++x) img.set_pixel(x, y, read(row[x], true));
    }
    return img;
}

bool OffscreenCanvas::save_png(const std::string& path) const {
    return PngFile::save(path, image());
}

}  // namespace zivolo
