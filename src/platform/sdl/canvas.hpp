#pragma once

// Immediate-mode vector drawing on an SDL renderer.
//
// Frames. Everything is drawn between begin_frame() and end_frame(). Shapes are
// tessellated on the CPU into one growing batch of triangles, which goes to the
// renderer in a single SDL_RenderGeometry call and is cut only when the texture
// or the clip rectangle changes. Plain shapes and text share one texture (the
// glyph atlas holds a white texel), so a frame of shapes and labels is usually
// one call; drawing one of your own textures costs a cut before and after.
//
// Units. All coordinates, sizes, widths and radii are interface pixels; the
// frame's pixel scale maps them to real pixels. Angles are radians, clockwise on
// screen (y points down); 0 points right. Colours use straight alpha and blend
// normally over what is already drawn. Edges of fills and strokes are
// antialiased by a feathered fringe about one real pixel wide. (SDL's software
// renderer, used without a display, puts vertices on whole pixels, so there the
// fringe is coarser than on an accelerated renderer.)
//
// State. The current transform, the global alpha and the clip rectangle form the
// state, kept as a stack: save() pushes a copy, restore() pops it. Transform
// calls multiply into the current transform in its local frame (the last call
// applies first to the points). Stroke widths are given in the local frame and
// grow with the transform's mean axis scale. begin_frame() resets the state.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/gradient.hpp"
#include "platform/mesh.hpp"
#include "platform/sdl/surface_raster.hpp"
#include "platform/sdl/text_renderer.hpp"
#include "platform/tessellator.hpp"
#include "platform/text_style.hpp"
#include "platform/transform2d.hpp"
#include "platform/value.hpp"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace zivolo {

// A texture made at run time, owned by the canvas. 0 names no texture.
using TextureId = uint32_t;
inline constexpr TextureId NO_TEXTURE = 0;

// What the last finished frame sent to the renderer.
struct CanvasStats {
    int draw_calls = 0;
    int triangles = 0;
};

class Canvas {
public:
    explicit Canvas(SDL_Renderer* renderer);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // ---- Frames ----------------------------------------------------------------
    // Starts a frame; `pixel_scale` real pixels per interface pixel (> 0).
    void begin_frame(float pixel_scale);
    // Sends what is left of the frame to the renderer (it does not present).
    void end_frame();
    // Fills the whole target, ignoring transform and clip (flushes first).
    void clear(Color color);
    float pixel_scale() const { return _pixel_scale; }
    CanvasStats stats() const { return _last_stats; }
    SDL_Renderer* renderer() const { return _renderer; }
    // The surface a software renderer draws into, when it draws into one of
    // its own (a window's is found by itself); plain shapes are then filled
    // straight into it. It must outlive the canvas.
    void set_target_surface(SDL_Surface* surface) { _target_surface = surface; }

    // ---- State stack -------------------------------------------------------------
    void save();
    // Pops the last save(); a restore without a matching save does nothing.
    void restore();
    void reset_transform();
    void translate(float x, float y);
    void rotate(float radians);
    void scale(float s) { scale(s, s); }
    void scale(float sx, float sy);
    // Multiplies `t` into the current transform.
    void transform(const Transform2D& t);
    // Replaces the current transform (interface pixels to interface pixels).
    void set_transform(const Transform2D& t);
    Transform2D current_transform() const;
    // Multiplies the alpha of everything drawn (0..1), on top of the saved alpha.
    void set_alpha(float alpha);
    float alpha() const { return _state.alpha; }
    // Narrows the clip to `rect` under the current transform (its bounding box if
    // rotated); clips nest by intersection. An empty clip draws nothing.
    void clip_rect(const Rect2& rect);
    void reset_clip();

    // ---- Filled shapes -------------------------------------------------------------
    // Simple polygons, convex or concave (a star fills with its notches empty).
    void fill_polygon(std::span<const Vec2f> points, Color color);
    void fill_polygon(std::span<const Vec2f> points, std::span<const Color> colors);
    void fill_rect(const Rect2& r, Color color);
    void fill_rounded_rect(const Rect2& r, float radius, Color color);
    void fill_chamfered_rect(const Rect2& r, float chamfer, Color color);
    void fill_disc(Vec2f center, float radius, Color color, int point_count = 0);
    void fill_ring(Vec2f center, float inner_radius, float outer_radius, float start, float end,
                   int point_count, Color color);

    // ---- Strokes ---------------------------------------------------------------------
    // Widths may be below one pixel: such lines are drawn faint rather than dropped.
    void stroke_polyline(std::span<const Vec2f> points, float width, Color color,
                         bool closed = false);
    void stroke_polyline(std::span<const Vec2f> points, std::span<const Color> colors, float width,
                         bool closed = false);
    // Points 0-1, 2-3, ... as separate segments.
    void stroke_segments(std::span<const Vec2f> points, float width, Color color);
    void stroke_line(Vec2f from, Vec2f to, float width, Color color);
    void stroke_arc(Vec2f center, float radius, float start, float end, int point_count,
                    float width, Color color);
    void stroke_circle(Vec2f center, float radius, float width, Color color, int point_count = 0);
    void stroke_rect(const Rect2& r, float width, Color color);
    void stroke_rounded_rect(const Rect2& r, float radius, float width, Color color);
    void stroke_chamfered_rect(const Rect2& r, float chamfer, float width, Color color);

    // ---- Textures ----------------------------------------------------------------------
    // From width * height * 4 bytes R G B A (straight alpha); NO_TEXTURE on a bad size.
    TextureId create_texture(int width, int height, std::span<const uint8_t> rgba);
    TextureId create_gradient_texture(const Gradient& gradient, int width, int height);
    // Replaces all pixels; false (nothing changed) on a size mismatch or unknown id.
    bool update_texture(TextureId id, std::span<const uint8_t> rgba);
    void destroy_texture(TextureId id);
    // Size in texels; (0, 0) for an unknown id.
    Vec2f texture_size(TextureId id) const;
    // The whole texture stretched over `dest`, its texels multiplied by `tint`.
    void draw_texture(TextureId id, const Rect2& dest, Color tint = {1, 1, 1, 1});
    // The texel rectangle `source` of the texture stretched over `dest`.
    void draw_texture_region(TextureId id, const Rect2& dest, const Rect2& source,
                             Color tint = {1, 1, 1, 1});

    // ---- Cached layers ---------------------------------------------------------------------
    // A layer is a picture of an opaque part of the frame that changes seldom
    // (a backdrop), kept in a texture of the renderer so that a frame costs one
    // copy of it instead of its drawing. `paint` must cover `area` with opaque
    // paint first, edges included (a feathered edge inside the area would
    // blend with nothing). The layer named `id` is painted again when `version`
    // changes, when the area's size in real pixels or the pixel scale change,
    // and when the renderer lost its textures; otherwise `paint` is not called.
    // Where the renderer has no texture targets, or the current transform
    // turns the area or puts it off whole pixels, `paint` draws straight into
    // the frame, so the picture is the same either way.
    void draw_layer(uint64_t id, const Rect2& area, uint64_t version,
                    const std::function<void(Canvas&)>& paint);
    // A layer's id from its name, and a version from what its picture shows.
    static constexpr uint64_t layer_id(std::string_view name) {
        uint64_t h = 14695981039346656037ull;
        for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        return h;
    }
    static uint64_t layer_version(std::span<const double> values);
    // Forgets the pictures of every layer (the renderer lost its textures).
    void forget_layers();

    // ---- Meshes --------------------------------------------------------------------------
    // Vertex colours multiplied by `modulate`. A mesh with an outline
    // (Mesh::find_outline) gets a feathered outer edge; others keep hard edges.
    void draw_mesh(const Mesh& mesh, Color modulate = {1, 1, 1, 1});
    // One mesh per transform, each placed inside the current transform and
    // multiplied by its colour (a missing colour draws white).
    void draw_mesh_instances(const Mesh& mesh, std::span<const Transform2D> transforms,
                             std::span<const Color> colors);

    // ---- Text ------------------------------------------------------------------------------
    // UTF-8 text in DejaVu Sans, rasterised at the real pixel size and cached.
    // Sizes are clamped to 7..32 interface pixels. `origin` is the left end,
    // centre or right end of the baseline, as the style's alignment says.
    void draw_text(Vec2f origin, std::string_view text, const TextStyle& style);
    // Advance width of the text at this size (the outline does not widen it).
    float text_width(std::string_view text, float size, FontWeight weight = FontWeight::regular);
    FontMetrics font_metrics(float size, FontWeight weight = FontWeight::regular);

private:
    struct State {
        Transform2D transform;  // interface pixels to interface pixels
        float alpha = 1.0f;
        bool clipped = false;
        float clip_x0 = 0.0f, clip_y0 = 0.0f, clip_x1 = 0.0f, clip_y1 = 0.0f;  // real pixels
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        // Also kept in the shared atlas at this texel.
        bool in_atlas = false;
        int atlas_x = 0;
        int atlas_y = 0;
    };
    struct Layer {
        TextureId texture = NO_TEXTURE;
        uint64_t version = 0;
        float pixel_scale = 0.0f;
        uint32_t format = 0;
        bool painted = false;
    };

    bool drawable();
    void sync_state();
    void use_texture(SDL_Texture* texture);
    void use_solid();
    void flush();
    void apply_clip();

    SDL_Surface* software_target() const;
    // Interface pixels of the current state to the target's pixels.
    Transform2D device_transform() const;
    bool paint_layer(Layer& layer, int width, int height, float x, float y,
                     const std::function<void(Canvas&)>& paint);
    bool snapshot_layer(Layer& layer, const SDL_Rect& at,
                        const std::function<void(Canvas&)>& paint);

    SDL_Renderer* _renderer;
    SDL_Surface* _target_surface = nullptr;
    float _pixel_scale = 1.0f;
    State _state;
    State _applied;  // the clip the renderer has now
    std::vector<State> _stack;
    Geometry _geometry;
    Tessellator _tess;
    SurfaceRaster _raster;
    std::unique_ptr<TextRenderer> _text;
    SDL_Texture* _batch_texture = nullptr;
    bool _clip_applied = false;
    bool _clip_dirty = true;
    bool _in_frame = false;
    bool _software = false;
    std::unordered_map<TextureId, Texture> _textures;
    std::unordered_map<uint64_t, Layer> _layers;
    // Taken off every device position while a layer is painted.
    Vec2f _device_offset{0.0f, 0.0f};
    TextureId _next_texture = 1;
    std::vector<GlyphQuad> _glyph_quads;
    std::vector<GlyphQuad> _outline_quads;
    CanvasStats _stats;
    CanvasStats _last_stats;
};

}  // namespace zivolo
