/*
 * Collects shapes, pictures and text as triangles in one batch and sends it to the SDL renderer
 * when something forces it out. A drawing call passes through drawable, which settles the clip and
 * loads the transform and alpha into the tessellator, then picks a texture, then appends vertices.
 * A change of texture or clip flushes first, because a batch has one of each. Solid shapes, glyphs
 * and small pictures share the text atlas to keep batches long. Layers cache painted pictures in
 * textures of their own. Frames run between begin_frame and end_frame.
 */
#include "platform/sdl/canvas.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/surface_raster.hpp"
#include "platform/sdl/text_renderer.hpp"

namespace zivolo {

namespace {

constexpr int MAX_TEXTURE_SIDE = 4096;
constexpr float MIN_TEXT_SIZE = 7.0f;
constexpr float MAX_TEXT_SIZE = 32.0f;

// The vertex array is handed to SDL as raw pointers with a stride, and its color field is read
// through a cast to SDL_Color, so the layouts have to agree byte for byte.
static_assert(sizeof(CanvasVertex) == sizeof(SDL_Vertex), "vertex layouts must match");
static_assert(offsetof(CanvasVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(CanvasVertex, u) == offsetof(SDL_Vertex, tex_coord));

float to_f(double v) {
    return static_cast<float>(v);
}

}  // namespace

// With a null renderer the canvas stays usable but inert: no text renderer is made, drawing calls
// return early and text measures as zero.
Canvas::Canvas(SDL_Renderer* renderer) : _renderer(renderer), _tess(_geometry) {
    if (!_renderer) return;
    SDL_RendererInfo info;
    _software =
        SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _text = std::make_unique<TextRenderer>(_renderer);
    // A reset of the atlas replaces the glyphs that batched vertices point at, so what is batched
    // has to be drawn before it happens.
    _text->set_before_reset([this] { flush(); });
    // Solid shapes sample this spot of the atlas, which lets them sit in the same batch as text.
    _tess.set_solid_uv(_text->solid_uv());
}

// SDL destroys a renderer's textures together with the renderer, so the canvas has to be destroyed
// before the renderer it was given.
Canvas::~Canvas() {
    for (auto& [id, t] : _textures) SDL_DestroyTexture(t.texture);
}

// ---- Frames ---------------------------------------------------------------------

void Canvas::begin_frame(float pixel_scale) {
    // A zero, negative or non-finite scale falls back to 1; text measuring divides by this value.
    _pixel_scale = std::isfinite(pixel_scale) && pixel_scale > 0.0f ? pixel_scale : 1.0f;
    _state = State{};
    _stack.clear();
    _geometry.clear();
    _stats = CanvasStats{};
    _batch_texture = nullptr;
    // Forces the first drawing call to compare its clip with what SDL holds, since the state was
    // just reset.
    _clip_dirty = true;
    _in_frame = true;
}

void Canvas::end_frame() {
    flush();
    // The host's own drawing (clears, captures) sees the whole target.
    if (_renderer && _clip_applied) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        _clip_applied = false;
    }
    _clip_dirty = true;
    // Counts are published once the last flush has added to them, so a reader sees a finished
    // frame and not a partial one.
    _last_stats = _stats;
    _stats = CanvasStats{};
    _in_frame = false;
}

void Canvas::clear(Color color) {
    if (!_renderer) return;
    // Batched shapes were drawn before the clear, so they go out first; left in the batch they
    // would appear on top of it.
    flush();
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clip_applied = false;
    _clip_dirty = true;
    SDL_SetRenderDrawColor(_renderer, color.r8(), color.g8(), color.b8(), color.a8());
    SDL_RenderClear(_renderer);
}

// Sends the batch as one draw call and empties it. An empty batch costs nothing and is not
// counted, so callers can flush freely. Vertices go out as device pixels with transform and alpha
// already worked in, which is why changes of either need no flush.
void Canvas::flush() {
    if (_geometry.empty() || !_renderer) {
        _geometry.clear();
        return;
    }
    if (_software) {
        // SDL's software renderer cuts vertex positions down to whole pixels;
        // moving them by half a pixel turns that into rounding, so shapes do
        // not creep toward the top left and fringes stay centred on edges.
        for (CanvasVertex& cv : _geometry.vertices) {
            cv.x += 0.5f;
            cv.y += 0.5f;
        }
    }
    // Untextured geometry blends by the renderer's draw mode.
    if (!_batch_texture) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (_software) {
        // The raster is told which square at the atlas's top left corner is solid; for any other
        // texture the square has zero size.
        const bool atlas = _text && _batch_texture == _text->atlas();
        const int white = atlas ? TextRenderer::SOLID_SIZE : 0;
        _raster.draw(_renderer, _batch_texture, software_target(), {0, 0, white, white}, atlas,
                     _geometry);
    } else {
        const CanvasVertex* v = _geometry.vertices.data();
        const int stride = static_cast<int>(sizeof(CanvasVertex));
        SDL_RenderGeometryRaw(_renderer, _batch_texture, &v->x, stride,
                              reinterpret_cast<const SDL_Color*>(&v->r), stride, &v->u, stride,
                              static_cast<int>(_geometry.vertices.size()), _geometry.indices.data(),
                              static_cast<int>(_geometry.indices.size()), sizeof(int));
    }
    _stats.draw_calls += 1;
    _stats.triangles += static_cast<int>(_geometry.indices.size() / 3);
    _geometry.clear();
}

// Products apply the right-hand side first: local coordinates go through the state's transform,
// then the pixel scale, then the layer offset. With a scale of 2, a point at 10 under a
// translation of 5 lands on pixel 30. The offset is nonzero only while a layer away from the
// origin is painted into its own texture.
Transform2D Canvas::device_transform() const {
    const Transform2D t = Transform2D::scaling(_pixel_scale, _pixel_scale) * _state.transform;
    if (_device_offset.x == 0.0f && _device_offset.y == 0.0f) return t;
    return Transform2D::translation(-_device_offset.x, -_device_offset.y) * t;
}

SDL_Surface* Canvas::software_target() const {
    if (_target_surface) return _target_surface;
    // A window's software renderer draws into the window's own surface.
    SDL_Window* window = SDL_RenderGetWindow(_renderer);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

// Brings SDL's clip in line with the state, as late as possible. Saving, clipping and restoring
// with no drawing between leaves the dirty flag set but the rectangle equal, so the batch
// survives.
void Canvas::apply_clip() {
    if (!_clip_dirty) return;
    _clip_dirty = false;
    bool same = _state.clipped == _clip_applied &&
                (!_state.clipped ||
                 (_state.clip_x0 == _applied.clip_x0 && _state.clip_y0 == _applied.clip_y0 &&
                  _state.clip_x1 == _applied.clip_x1 && _state.clip_y1 == _applied.clip_y1));
    if (same) return;
    // Geometry already batched belongs to the old clip.
    flush();
    if (_state.clipped) {
        int x0 = static_cast<int>(std::lround(_state.clip_x0));
        int y0 = static_cast<int>(std::lround(_state.clip_y0));
        int x1 = static_cast<int>(std::lround(_state.clip_x1));
        int y1 = static_cast<int>(std::lround(_state.clip_y1));
        // Both edges are rounded and the size taken from the difference, so two clips that share
        // an edge meet without a gap or overlap.
        SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        SDL_RenderSetClipRect(_renderer, &r);
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
    _clip_applied = _state.clipped;
    _applied = _state;
}

// Gate for the drawing calls: false means nothing can show. It must run before vertices are added,
// since it may flush for a new clip and it loads the transform and alpha that the tessellator
// applies to them.
bool Canvas::drawable() {
    if (!_renderer) return false;
    // The test uses rounded edges, as apply_clip does: a clip from 10.2 to 10.4 rounds to 10 on
    // both sides and counts as empty.
    if (_state.clipped) {
        // SDL would take an empty clip for no clip at all.
        if (std::lround(_state.clip_x1) <= std::lround(_state.clip_x0) ||
            std::lround(_state.clip_y1) <= std::lround(_state.clip_y0)) {
            return false;
        }
    }
    apply_clip();
    _tess.set_transform(device_transform());
    _tess.set_alpha(std::clamp(_state.alpha, 0.0f, 1.0f));
    return true;
}

void Canvas::use_texture(SDL_Texture* texture) {
    if (texture == _batch_texture) return;
    // The flush has to come before the assignment, as it draws with the texture still recorded in
    // _batch_texture.
    flush();
    _batch_texture = texture;
}

// Without an atlas, solid shapes are drawn with no texture at all.
void Canvas::use_solid() {
    use_texture(_text && _text->has_atlas() ? _text->atlas() : nullptr);
}

// ---- State stack ---------------------------------------------------------------------

void Canvas::save() {
    _stack.push_back(_state);
}

void Canvas::restore() {
    // A restore without a matching save is ignored and leaves the state as it is.
    if (_stack.empty()) return;
    _state = _stack.back();
    _stack.pop_back();
    // The restored clip may differ from the one SDL has, but nothing is flushed until something is
    // drawn.
    _clip_dirty = true;
}

void Canvas::reset_transform() {
    _state.transform = Transform2D::identity();
}
void Canvas::translate(float x, float y) {
    _state.transform = _state.transform.translated(x, y);
}
void Canvas::rotate(float radians) {
    _state.transform = _state.transform.rotated(radians);
}
void Canvas::scale(float sx, float sy) {
    _state.transform = _state.transform.scaled(sx, sy);
}
// The new transform acts in local space, before those already set.
void Canvas::transform(const Transform2D& t) {
    _state.transform = _state.transform * t;
}
// Replaces the state's transform, but the frame's pixel scale still applies on top, so callers
// keep working in logical units.
void Canvas::set_transform(const Transform2D& t) {
    _state.transform = t;
}
Transform2D Canvas::current_transform() const {
    return _state.transform;
}

void Canvas::set_alpha(float alpha) {
    float base = _stack.empty() ? 1.0f : _stack.back().alpha;
    _state.alpha = base * std::clamp(std::isfinite(alpha) ? alpha : 0.0f, 0.0f, 1.0f);
}

// Narrows the clip to the rectangle's bounds in device pixels. The bounds are upright, so a
// rotated rectangle clips to the box around it. Storing device pixels keeps the clip in place when
// the transform changes later.
void Canvas::clip_rect(const Rect2& rect) {
    Transform2D t = device_transform();
    Vec2f corners[4] = {t.apply({to_f(rect.x), to_f(rect.y)}),
                        t.apply({to_f(rect.x + rect.w), to_f(rect.y)}),
                        t.apply({to_f(rect.x + rect.w), to_f(rect.y + rect.h)}),
                        t.apply({to_f(rect.x), to_f(rect.y + rect.h)})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2f& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // An empty or non-finite rectangle must hide everything, so it collapses to zero area instead
    // of being ignored. The sum is non-finite as soon as one edge is.
    if (!(rect.w > 0.0) || !(rect.h > 0.0) || !std::isfinite(x0 + x1 + y0 + y1)) {
        x0 = x1 = y0 = y1 = 0.0f;
    }
    if (_state.clipped) {
        x0 = std::max(x0, _state.clip_x0);
        y0 = std::max(y0, _state.clip_y0);
        x1 = std::min(x1, _state.clip_x1);
        y1 = std::min(y1, _state.clip_y1);
    }
    _state.clipped = true;
    _state.clip_x0 = x0;
    _state.clip_y0 = y0;
    // Clips that do not overlap would leave the far edge before the near one: 0 to 10 cut with 20
    // to 30 gives 20 to 10, which becomes the empty 20 to 20.
    _state.clip_x1 = std::max(x0, x1);
    _state.clip_y1 = std::max(y0, y1);
    _clip_dirty = true;
}

// Drops the clips of outer levels too, until a restore brings them back.
void Canvas::reset_clip() {
    _state.clipped = false;
    _clip_dirty = true;
}

// ---- Shapes ------------------------------------------------------------------------------

void Canvas::fill_polygon(std::span<const Vec2f> points, Color color) {
    if (!drawable()) return;
    // Follows drawable, so that a flush for a clip change still uses the texture of the old batch.
    // The shape calls below keep the same order.
    use_solid();
    _tess.fill_polygon(points, color);
}

void Canvas::fill_polygon(std::span<const Vec2f> points, std::span<const Color> colors) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_polygon(points, colors);
}

void Canvas::fill_rect(const Rect2& r, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), color);
}

void Canvas::fill_rounded_rect(const Rect2& r, float radius, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_rounded_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), radius, color);
}

void Canvas::fill_chamfered_rect(const Rect2& r, float chamfer, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_chamfered_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), chamfer, color);
}

void Canvas::fill_disc(Vec2f center, float radius, Color color, int point_count) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_disc(center, radius, color, point_count);
}

void Canvas::fill_ring(Vec2f center, float inner_radius, float outer_radius, float start, float end,
                       int point_count, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.fill_ring(center, inner_radius, outer_radius, start, end, point_count, color);
}

void Canvas::stroke_polyline(std::span<const Vec2f> points, float width, Color color, bool closed) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_polyline(points, width, color, closed);
}

void Canvas::stroke_polyline(std::span<const Vec2f> points, std::span<const Color> colors,
                             float width, bool closed) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_polyline(points, colors, width, closed);
}

void Canvas::stroke_segments(std::span<const Vec2f> points, float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_segments(points, width, color);
}

void Canvas::stroke_line(Vec2f from, Vec2f to, float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_line(from, to, width, color);
}

void Canvas::stroke_arc(Vec2f center, float radius, float start, float end, int point_count,
                        float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_arc(center, radius, start, end, point_count, width, color);
}

void Canvas::stroke_circle(Vec2f center, float radius, float width, Color color, int point_count) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_circle(center, radius, width, color, point_count);
}

void Canvas::stroke_rect(const Rect2& r, float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), width, color);
}

void Canvas::stroke_rounded_rect(const Rect2& r, float radius, float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_rounded_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), radius, width, color);
}

void Canvas::stroke_chamfered_rect(const Rect2& r, float chamfer, float width, Color color) {
    if (!drawable()) return;
    use_solid();
    _tess.stroke_chamfered_rect(to_f(r.x), to_f(r.y), to_f(r.w), to_f(r.h), chamfer, width, color);
}

// ---- Textures ------------------------------------------------------------------------------

TextureId Canvas::create_texture(int width, int height, std::span<const uint8_t> rgba) {
    if (!_renderer || width < 1 || height < 1 || width > MAX_TEXTURE_SIDE ||
        height > MAX_TEXTURE_SIDE) {
        return NO_TEXTURE;
    }
    // Four bytes per pixel, tightly packed: a 16 by 8 picture needs exactly 512. A wrong length is
    // refused, because SDL would read past the end of a short buffer.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return NO_TEXTURE;
    }
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       width, height);
    if (!t) return NO_TEXTURE;
    if (SDL_UpdateTexture(t, nullptr, rgba.data(), width * 4) != 0) {
        SDL_DestroyTexture(t);
        return NO_TEXTURE;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Ids come from a counter shared with layer textures and are not handed out again, so a stale
    // id finds nothing instead of another picture.
    TextureId id = _next_texture++;
    Texture& entry = _textures.emplace(id, Texture{t, width, height}).first->second;
    // A small picture also goes into the shared atlas, so that drawing it
    // keeps the batch whole.
    int ax = 0, ay = 0;
    if (_text && _text->add_image(width, height, rgba.data(), ax, ay)) {
        entry.in_atlas = true;
        entry.atlas_x = ax;
        entry.atlas_y = ay;
        // The software raster gets its own record of the picture, keyed by the texture and its
        // place in the atlas; updating and destroying the picture have to keep that record in
        // step.
        if (_software) _raster.add_image(t, {ax, ay, width, height}, rgba);
    }
    return id;
}

TextureId Canvas::create_gradient_texture(const Gradient& gradient, int width, int height) {
    std::vector<uint8_t> pixels = gradient.rasterize(width, height);
    // Sizes the gradient cannot rasterize end here as NO_TEXTURE.
    if (pixels.empty()) return NO_TEXTURE;
    return create_texture(width, height, pixels);
}

bool Canvas::update_texture(TextureId id, std::span<const uint8_t> rgba) {
    auto it = _textures.find(id);
    if (it == _textures.end()) return false;
    const Texture& t = it->second;
    // The picture keeps its size for life; new pixels must match it exactly.
    if (rgba.size() != static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4) {
        return false;
    }
    // Batched geometry may still show the old pixels.
    if (_batch_texture == t.texture) flush();
    if (t.in_atlas) {
        _text->update_image(t.atlas_x, t.atlas_y, t.width, t.height, rgba.data());
        if (_software) _raster.update_image(t.texture, rgba);
    }
    return SDL_UpdateTexture(t.texture, nullptr, rgba.data(), t.width * 4) == 0;
}

void Canvas::destroy_texture(TextureId id) {
    auto it = _textures.find(id);
    if (it == _textures.end()) return;
    if (_batch_texture == it->second.texture) {
        // The waiting triangles still need this texture, so they are drawn before it is destroyed.
        // Clearing the pointer keeps a later flush from using a dead texture.
        flush();
        _batch_texture = nullptr;
    }
    // Its place in the atlas's picture band stays taken.
    if (it->second.in_atlas && _software) _raster.remove_image(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    _textures.erase(it);
}

Vec2f Canvas::texture_size(TextureId id) const {
    auto it = _textures.find(id);
    if (it == _textures.end()) return {0.0f, 0.0f};
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

void Canvas::draw_texture(TextureId id, const Rect2& dest, Color tint) {
    auto it = _textures.find(id);
    if (it == _textures.end()) return;
    draw_texture_region(
        id, dest,
        Rect2{0, 0, static_cast<double>(it->second.width), static_cast<double>(it->second.height)},
        tint);
}

void Canvas::draw_texture_region(TextureId id, const Rect2& dest, const Rect2& source, Color tint) {
    auto it = _textures.find(id);
    if (it == _textures.end() || !(source.w > 0.0) || !(source.h > 0.0)) return;
    if (!drawable()) return;
    const Texture& t = it->second;
    // Only texels that exist are shown; the destination shrinks with the source.
    double sx0 = std::max(0.0, source.x), sy0 = std::max(0.0, source.y);
    double sx1 = std::min(static_cast<double>(t.width), source.x + source.w);
    double sy1 = std::min(static_cast<double>(t.height), source.y + source.h);
    if (!(sx1 > sx0) || !(sy1 > sy0)) return;
    // The scale comes from the full source, so trimming does not stretch the picture. On a texture
    // 16 wide, a source from -10 with width 30 drawn 60 wide has a scale of 2: texels 0 to 16
    // remain, shown 32 wide and starting 20 right of the destination's edge.
    double kx = dest.w / source.w, ky = dest.h / source.h;
    double dx = dest.x + (sx0 - source.x) * kx, dy = dest.y + (sy0 - source.y) * ky;
    double dw = (sx1 - sx0) * kx, dh = (sy1 - sy0) * ky;
    // Atlas coordinates are the picture's place plus the source texel, over the atlas side. A
    // picture that did not fit uses its own texture below, at the cost of a batch change.
    if (t.in_atlas && _text->has_atlas()) {
        use_solid();
        const double side = TextRenderer::ATLAS_SIZE;
        _tess.textured_rect(to_f(dx), to_f(dy), to_f(dw), to_f(dh),
                            {to_f((t.atlas_x + sx0) / side), to_f((t.atlas_y + sy0) / side)},
                            {to_f((t.atlas_x + sx1) / side), to_f((t.atlas_y + sy1) / side)}, tint);
        return;
    }
    use_texture(t.texture);
    _tess.textured_rect(to_f(dx), to_f(dy), to_f(dw), to_f(dh),
                        {to_f(sx0 / t.width), to_f(sy0 / t.height)},
                        {to_f(sx1 / t.width), to_f(sy1 / t.height)}, tint);
}

// ---- Cached layers -------------------------------------------------------------------------

void Canvas::draw_layer(uint64_t id, const Rect2& area, uint64_t version,
                        const std::function<void(Canvas&)>& paint) {
    // Shows the cached picture when it is still current, and otherwise repaints it or, where
    // caching cannot work, calls paint straight into the frame. The caller must change the version
    // whenever paint would draw something else; a current layer does not call paint.
    if (!(area.w > 0.0) || !(area.h > 0.0) || !_renderer) return;
    const Transform2D device = device_transform();
    const Vec2f p0 = device.apply({to_f(area.x), to_f(area.y)});
    const Vec2f p1 = device.apply({to_f(area.x + area.w), to_f(area.y + area.h)});
    // At a pixel scale of 1.5, an area at 10, 10 sized 100 by 40 lands on 15, 15 with 150 by 60
    // pixels and can be cached. Moved to x = 11 it starts at 16.5 and is painted directly.
    const int width = static_cast<int>(std::lround(p1.x - p0.x));
    const int height = static_cast<int>(std::lround(p1.y - p0.y));
    // A picture lands pixel for pixel only on an upright area on whole pixels.
    const bool whole = device.is_axis_aligned() && device.a > 0.0f && device.d > 0.0f &&
                       p0.x == std::round(p0.x) && p0.y == std::round(p0.y) &&
                       std::fabs(p1.x - p0.x - static_cast<float>(width)) < 0.001f &&
                       std::fabs(p1.y - p0.y - static_cast<float>(height)) < 0.001f && width >= 1 &&
                       height >= 1 && width <= MAX_TEXTURE_SIDE && height <= MAX_TEXTURE_SIDE;
    SDL_RendererInfo info{};
    const bool targets = SDL_GetRendererInfo(_renderer, &info) == 0 &&
                         (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    // Layers do not nest: one painted inside another is drawn into it.
    const bool painting = _device_offset.x != 0.0f || _device_offset.y != 0.0f ||
                          SDL_GetRenderTarget(_renderer) != nullptr;
    if (!whole || !targets || painting) {
        paint(*this);
        return;
    }
    Layer& layer = _layers[id];
    const Vec2f size = texture_size(layer.texture);
    // The pixel scale is compared as well as the size, because text and edges inside come out
    // differently at another scale even if the rounded size happens to match.
    const bool fresh = layer.painted && layer.version == version &&
                       layer.pixel_scale == _pixel_scale && size.x == static_cast<float>(width) &&
                       size.y == static_cast<float>(height);
    if (!fresh) {
        layer.version = version;
        layer.pixel_scale = _pixel_scale;
        // On a software target the picture is painted into the frame as any
        // drawing is, and its pixels are kept from there.
        const SDL_Rect at{static_cast<int>(p0.x), static_cast<int>(p0.y), width, height};
        // True means paint has already drawn the layer into this frame, so drawing the texture as
        // well would show it twice.
        if (snapshot_layer(layer, at, paint)) return;
        if (!paint_layer(layer, width, height, p0.x, p0.y, paint)) {
            layer.painted = false;
            paint(*this);
            return;
        }
    }
    if (!drawable()) return;
    const Texture& t = _textures[layer.texture];
    // Opaque pixels are copied as they are unless the layer is drawn faded.
    if (_batch_texture == t.texture) flush();
    // The fade is applied here, when the picture is drawn, so an alpha animation needs no repaint.
    const float alpha = std::clamp(_state.alpha, 0.0f, 1.0f);
    SDL_SetTextureBlendMode(t.texture, alpha < 1.0f ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    // Blend mode belongs to the texture, not to the batch, which is why triangles waiting on this
    // texture were flushed before it changed.
    use_texture(t.texture);
    _tess.textured_rect(to_f(area.x), to_f(area.y), to_f(area.w), to_f(area.h), {0.0f, 0.0f},
                        {1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
}

// Paints into the frame and copies the result out of the surface. False is returned before paint
// has run, so the caller can still choose another way to draw.
bool Canvas::snapshot_layer(Layer& layer, const SDL_Rect& at,
                            const std::function<void(Canvas&)>& paint) {
    SDL_Surface* surface = _software ? software_target() : nullptr;
    if (!surface || !SurfaceRaster::supports(surface) || SDL_GetRenderTarget(_renderer)) {
        return false;
    }
    // Only what the frame shows whole and unfaded is the layer's picture.
    if (at.x < 0 || at.y < 0 || at.x + at.w > surface->w || at.y + at.h > surface->h) return false;
    if (!(_state.alpha >= 1.0f)) return false;
    // Pixels outside the clip would hold older content, so the clip must contain the whole
    // rectangle: a layer from 100 to 200 is refused under a clip that starts at 101.
    if (_state.clipped &&
        (_state.clip_x0 > static_cast<float>(at.x) || _state.clip_y0 > static_cast<float>(at.y) ||
         _state.clip_x1 < static_cast<float>(at.x + at.w) ||
         _state.clip_y1 < static_cast<float>(at.y + at.h))) {
        return false;
    }
    const Vec2f size = texture_size(layer.texture);
    const uint32_t format = surface->format->format;
    // The texture takes the surface's own pixel format, so rows can be copied without conversion;
    // a change of size or format needs a new one.
    if (size.x != static_cast<float>(at.w) || size.y != static_cast<float>(at.h) ||
        layer.format != format) {
        destroy_texture(layer.texture);
        layer.texture = NO_TEXTURE;
        SDL_Texture* t = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
        if (!t) return false;
        layer.texture = _next_texture++;
        layer.format = format;
        _textures.emplace(layer.texture, Texture{t, at.w, at.h});
    }
    paint(*this);
    // Two queues have to empty before the pixels are read: the canvas's batch, then SDL's own list
    // of pending commands. Otherwise the copy would miss what paint drew last.
    flush();
    SDL_RenderFlush(_renderer);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return true;
    // Start of the rectangle at four bytes per pixel. For a layer at 10, 2 on a surface with a
    // pitch of 3200 that is byte 6440; the pitch then steps from row to row.
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels) +
                         static_cast<ptrdiff_t>(at.y) * surface->pitch + at.x * 4;
    layer.painted =
        SDL_UpdateTexture(_textures[layer.texture].texture, nullptr, pixels, surface->pitch) == 0;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

bool Canvas::paint_layer(Layer& layer, int width, int height, float x, float y,
                         const std::function<void(Canvas&)>& paint) {
    // What is batched belongs to the frame and must be drawn before the render target changes.
    flush();
    const Vec2f size = texture_size(layer.texture);
    if (size.x != static_cast<float>(width) || size.y != static_cast<float>(height) ||
        layer.format != SDL_PIXELFORMAT_ARGB8888) {
        destroy_texture(layer.texture);
        layer.texture = NO_TEXTURE;
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) return false;
        // The picture is shown pixel for pixel, so it needs no smoothing.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        layer.format = SDL_PIXELFORMAT_ARGB8888;
        layer.texture = _next_texture++;
        _textures.emplace(layer.texture, Texture{t, width, height});
    }
    SDL_Texture* target = _textures[layer.texture].texture;
    if (SDL_SetRenderTarget(_renderer, target) != 0) return false;
    // Starts fully transparent, so parts that paint leaves alone let the frame show through when
    // the layer is blended.
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);

    // The layer is painted from a fresh state; the frame's comes back after.
    const State state = _state;
    const State applied = _applied;
    const bool clip_applied = _clip_applied;
    std::vector<State> stack;
    // With the stack emptied, set_alpha inside paint starts from 1 and not from the frame's saved
    // fade, and a surplus restore cannot pop the frame's states.
    stack.swap(_stack);
    _state = State{};
    // The transform is kept so that paint draws in the caller's coordinates and at the same scale;
    // clip and fade are left to the moment the picture is drawn.
    _state.transform = state.transform;
    _clip_applied = false;
    _clip_dirty = true;
    // Moves the area's corner to the texture's origin: a layer at pixel 300, 120 has both taken
    // off each device position.
    _device_offset = {x, y};
    paint(*this);
    // Has to run while the layer is still the target, or its last shapes would land in the frame.
    flush();
    if (_clip_applied) SDL_RenderSetClipRect(_renderer, nullptr);
    _device_offset = {0.0f, 0.0f};
    SDL_SetRenderTarget(_renderer, nullptr);
    _stack.swap(stack);
    _state = state;
    _applied = applied;
    _clip_applied = clip_applied;
    _clip_dirty = true;
    layer.painted = true;
    return true;
}

// An FNV-1a hash over the bytes of each double, lowest byte first. It compares bits, not values,
// so 0.0 and -0.0 give different versions, and the order of the values counts.
uint64_t Canvas::layer_version(std::span<const double> values) {
    uint64_t h = 14695981039346656037ull;
    for (double v : values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    }
    return h;
}

// Marks the pictures as stale but keeps their textures, which are reused on the next draw if size
// and format still match.
void Canvas::forget_layers() {
    for (auto& [id, layer] : _layers) layer.painted = false;
}

// ---- Meshes --------------------------------------------------------------------------------

void Canvas::draw_mesh(const Mesh& mesh, Color modulate) {
    if (!drawable()) return;
    use_solid();
    // The identity adds nothing, as the canvas transform is already loaded by drawable.
    _tess.mesh(mesh, Transform2D::identity(), modulate);
}

void Canvas::draw_mesh_instances(const Mesh& mesh, std::span<const Transform2D> transforms,
                                 std::span<const Color> colors) {
    if (!drawable()) return;
    use_solid();
    _tess.mesh_instances(mesh, transforms, colors);
}

// ---- Text ----------------------------------------------------------------------------------

namespace {

// Turns a logical size into whole glyph pixels. The logical size is limited first: 40 counts as
// 32, and 5 or NaN as 7. Size 15 at a scale of 1.5 is 22.5 and rounds to 23, before the limits of
// the text renderer apply.
int raster_size(float size, float scale) {
    float s = std::clamp(std::isfinite(size) ? size : MIN_TEXT_SIZE, MIN_TEXT_SIZE, MAX_TEXT_SIZE);
    return std::clamp(static_cast<int>(std::lround(s * scale)), TextRenderer::MIN_PIXEL_SIZE,
                      TextRenderer::MAX_PIXEL_SIZE);
}

}  // namespace

float Canvas::text_width(std::string_view text, float size, FontWeight weight) {
    if (!_text) return 0.0f;
    // Measured at the rounded pixel size and scaled back, so the width is that of the glyphs drawn
    // at this pixel scale. The current transform plays no part, which lets layouts measure outside
    // of drawing.
    return _text->width(text, raster_size(size, _pixel_scale), weight) / _pixel_scale;
}

FontMetrics Canvas::font_metrics(float size, FontWeight weight) {
    if (!_text) return {};
    FontMetrics m = _text->metrics(raster_size(size, _pixel_scale), weight);
    return {m.ascent / _pixel_scale, m.descent / _pixel_scale, m.line_height / _pixel_scale};
}

void Canvas::draw_text(Vec2f origin, std::string_view text, const TextStyle& style) {
    if (!_text || !_text->has_atlas() || text.empty()) return;
    if (!drawable()) return;
    const Transform2D device = _tess.transform();
    // Glyphs are rasterised at the size they take on screen.
    float scale = device.average_scale();
    // A collapsed transform has no usable scale, and the turned case below divides by it.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    int pixels = raster_size(style.size, scale);
    int outline = style.outline > 0.0f
                      ? std::max(1, static_cast<int>(std::lround(style.outline * scale)))
                      : 0;

    // The count tells whether a layout emptied the atlas. Quads hold atlas positions, so those
    // made before a reset would point at the wrong glyphs.
    int resets = _text->resets();
    float width = _text->layout(text, pixels, style.weight, 0, _glyph_quads);
    if (outline > 0) {
        _text->layout(text, pixels, style.weight, outline, _outline_quads);
        // The outlined glyphs may have refilled the atlas under the plain ones.
        if (_text->resets() != resets) _text->layout(text, pixels, style.weight, 0, _glyph_quads);
    }
    float shift = 0.0f;
    // Rounded to keep centred text on whole pixels: a width of 33 gives -17.
    if (style.align == TextAlign::center) shift = std::round(-0.5f * width);
    if (style.align == TextAlign::right) shift = -width;

    use_solid();
    // Upright text lands on whole pixels so it stays sharp; turned or mirrored
    // text follows the transform exactly.
    bool upright = device.is_axis_aligned() && device.a > 0.0f && device.d > 0.0f;
    // The origin in device pixels; for upright text only this point goes through the transform,
    // since the glyphs are already at their final size.
    Vec2f pen = device.apply(origin);
    Transform2D glyph_frame;
    if (upright) {
        glyph_frame = Transform2D::translation(std::round(pen.x) + shift, std::round(pen.y));
    } else {
        // Read from the right: shift in glyph pixels, shrink back to logical units, move to the
        // origin, then apply the device transform, which brings the size back.
        glyph_frame = device * Transform2D::translation(origin.x, origin.y) *
                      Transform2D::scaling(1.0f / scale, 1.0f / scale) *
                      Transform2D::translation(shift, 0.0f);
    }
    _tess.set_transform(glyph_frame);
    auto emit = [&](const std::vector<GlyphQuad>& quads, Color color) {
        for (const GlyphQuad& q : quads) {
            _tess.textured_rect(q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0, q.uv0, q.uv1, color);
        }
    };
    // The outline goes first so that the plain glyphs cover its inner part.
    if (outline > 0) emit(_outline_quads, style.outline_color);
    emit(_glyph_quads, style.color);
    _tess.set_transform(device);
}

}  // namespace zivolo
