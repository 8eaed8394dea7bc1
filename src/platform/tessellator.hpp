#pragma once

// Turns the canvas's shapes into triangles, on the CPU and without a renderer.
//
// Input points are in the local frame; the current transform maps them to
// device pixels, and every shape is tessellated there, so antialiasing is the
// same under any transform: each edge gets a feathered fringe `fringe` device
// pixels wide (1 by default) whose outer side is transparent. The ideal edge
// runs through the middle of the fringe. Shapes and lines thinner than the
// fringe are drawn at fringe width with their colour faded by their coverage,
// so a 0.5 px line or a 0.8 px dot stays visible as a faint line or dot.
//
// Stroke widths are in the local frame and grow with the transform's mean axis
// scale. Angles are in radians, clockwise on screen; a point count is the
// number of points along an arc (at least 2; 0 picks one from the radius).
//
// Invalid input (fewer points than the shape needs, non-finite numbers,
// mismatched colour lists) draws nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/color.hpp"
#include "platform/geometry.hpp"
#include "platform/mesh.hpp"
#include "platform/transform2d.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Tessellator {
public:
    explicit Tessellator(Geometry& out) : _out(&out) {}

    // ---- State --------------------------------------------------------------
    // Local frame to device pixels.
    void set_transform(const Transform2D& t);
    const Transform2D& transform() const { return _transform; }
    // Multiplies every colour's alpha (0..1).
    void set_alpha(float alpha) { _alpha = alpha; }
    float alpha() const { return _alpha; }
    // Width of the antialiasing fringe in device pixels; 0 turns antialiasing off.
    void set_fringe(float device_pixels) { _fringe = device_pixels; }
    // Texture coordinate of an opaque white texel, given to every untextured vertex.
    void set_solid_uv(Vec2f uv) { _solid_uv = uv; }
    Geometry& output() { return *_out; }

    // ---- Filled shapes --------------------------------------------------------
    // A simple polygon, convex or concave, in either winding.
    void fill_polygon(std::span<const Vec2f> points, Color color);
    // The same with one colour per point, blended across the triangles.
    void fill_polygon(std::span<const Vec2f> points, std::span<const Color> colors);
    void fill_rect(float x, float y, float w, float h, Color color);
    // Corners rounded by `radius` (clamped to half the shorter side).
    void fill_rounded_rect(float x, float y, float w, float h, float radius, Color color);
    // Corners cut at 45 degrees, `chamfer` long along each side.
    void fill_chamfered_rect(float x, float y, float w, float h, float chamfer, Color color);
    void fill_disc(Vec2f center, float radius, Color color, int point_count = 0);
    // A band between two radii from `start` to `end`; a span of a full turn or
    // more closes into an annulus.
    void fill_ring(Vec2f center, float inner_radius, float outer_radius, float start, float end,
                   int point_count, Color color);

    // ---- Strokes ---------------------------------------------------------------
    // Mitred joins (limited to four half-widths), butt ends.
    void stroke_polyline(std::span<const Vec2f> points, float width, Color color,
                         bool closed = false);
    // The same with one colour per point.
    void stroke_polyline(std::span<const Vec2f> points, std::span<const Color> colors, float width,
                         bool closed = false);
    // Independent segments: points 0-1, 2-3, ...; an odd last point is ignored.
    void stroke_segments(std::span<const Vec2f> points, float width, Color color);
    void stroke_line(Vec2f from, Vec2f to, float width, Color color);
    void stroke_arc(Vec2f center, float radius, float start, float end, int point_count,
                    float width, Color color);
    void stroke_circle(Vec2f center, float radius, float width, Color color, int point_count = 0);
    void stroke_rect(float x, float y, float w, float h, float width, Color color);
    void stroke_rounded_rect(float x, float y, float w, float h, float radius, float width,
                             Color color);
    void stroke_chamfered_rect(float x, float y, float w, float h, float chamfer, float width,
                               Color color);

    // ---- Textured quads and meshes ----------------------------------------------
    // The local rectangle (x, y, w, h) showing texture coordinates uv0..uv1.
    void textured_rect(float x, float y, float w, float h, Vec2f uv0, Vec2f uv1, Color tint);
    // The mesh placed by `instance` (inside the current transform), its vertex
    // colours multiplied by `modulate`. Only a mesh with an outline gets a
    // feathered outer edge.
    void mesh(const Mesh& mesh, const Transform2D& instance, Color modulate);
    // The mesh once per transform, each multiplied by its colour (white when missing).
    void mesh_instances(const Mesh& mesh, std::span<const Transform2D> transforms,
                        std::span<const Color> colors);

    // ---- Shape helpers ---------------------------------------------------------
    // Triangulates a simple polygon by ear clipping into `indices` (offsets into
    // `points`); returns false and leaves `indices` empty when it has fewer than
    // three points or no area.
    static bool triangulate(std::span<const Vec2f> points, std::vector<int>& indices);
    // `count` points along an arc, both ends included.
    static void arc_points(Vec2f center, float radius, float start, float end, int count,
                           std::vector<Vec2f>& out);
    // A point count that keeps an arc of this device radius and span smooth.
    static int auto_point_count(float device_radius, float span);

private:
    void fill_points(std::span<const Vec2f> points, const Color* colors, Color color);
    void stroke_points(std::span<const Vec2f> points, const Color* colors, Color color, float width,
                       bool closed);
    void mesh_unchecked(const Mesh& mesh, const Transform2D& instance, Color modulate);
    void feather_outline(const std::vector<uint32_t>& outline, int base);
    void to_device(std::span<const Vec2f> points);
    uint32_t pack(Color c, float alpha_scale) const;
    void push(Vec2f p, uint32_t rgba) {
        CanvasVertex v;
        v.x = p.x;
        v.y = p.y;
        v.r = static_cast<uint8_t>(rgba);
        v.g = static_cast<uint8_t>(rgba >> 8);
        v.b = static_cast<uint8_t>(rgba >> 16);
        v.a = static_cast<uint8_t>(rgba >> 24);
        v.u = _solid_uv.x;
        v.v = _solid_uv.y;
        _out->vertices.push_back(v);
    }
    int* grow_indices(size_t count);

    Geometry* _out;
    Transform2D _transform;
    float _alpha = 1.0f;
    float _fringe = 1.0f;
    Vec2f _solid_uv{0.0f, 0.0f};

    // Scratch space reused between shapes so steady drawing allocates nothing.
    std::vector<Vec2f> _local;
    std::vector<Vec2f> _device;
    std::vector<Vec2f> _normals;
    std::vector<Color> _colors;
    std::vector<int> _tris;
    std::vector<int> _ring;
};

}  // namespace zivolo
