#pragma once

// The shapes the battlefield builds once and the small drawing routines all its
// layers share.
//
// Body outlines. One closed polygon per EnemyKind, unit size, facing +x in the
// body's own frame; the enemy layer turns and scales it. For every outline the
// library keeps an inset copy (0.76), the bevel quad of each edge, the outline
// closed by its first point, and a pre-shaded grey mesh that a crowded screen
// draws multiplied by the enemy colour, alone or in instance batches of up to
// 512 copies per outline.
//
// Units. Positions and sizes are battlefield pixels, angles radians clockwise on
// screen, opacities 0..1. Routines that take a canvas leave its state as they
// found it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/color.hpp"
#include "platform/mesh.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/value.hpp"
#include "view/battlefield/instance_batch.hpp"

namespace zivolo {

class BattleSimulation;

// One of the four strokes of a luminous line, widest first.
struct LuminousStroke {
    float width = 0.0f;
    Color color;
};

class BattlefieldShapes {
public:
    static constexpr int SHAPE_COUNT = 24;
    static constexpr float INSET_SCALE = 0.76f;
    static constexpr int GLOW_SIZE = 64;
    // Kinds that are always drawn in full detail.
    static constexpr std::array<int, 10> BOSS_KINDS = {4, 8, 12, 13, 18, 19, 20, 21, 22, 23};
    // The main colour of each EnemyKind everywhere on the battlefield.
    static const std::array<Color, SHAPE_COUNT> ENEMY_COLORS;
    // A hit flash whitens a body toward this.
    static const Color FLASH_COLOR;
    // Black-blue drop shadow under every body.
    static const Color SHADOW_COLOR;

    static bool is_boss_kind(int kind);
    // The kind's colour; a kind outside 0..23 is clamped into the table.
    static Color enemy_color(int kind);
    // The unit outline of a kind; empty outside 0..23.
    static std::vector<Vec2f> make_outline(int kind);
    // The glow sprite: GLOW_SIZE^2 white pixels, RGBA, with a soft round alpha.
    static std::vector<uint8_t> glow_pixels();

    BattlefieldShapes();
    BattlefieldShapes(const BattlefieldShapes&) = delete;
    BattlefieldShapes& operator=(const BattlefieldShapes&) = delete;

    // ---- Outlines and their caches (empty outside 0..23) ------------------------
    std::span<const Vec2f> outline(int kind) const;
    std::span<const Vec2f> inset(int kind) const;
    // Edge i (vertex i to i + 1, the last closing the polygon): outline i,
    // outline i + 1, inset i + 1, inset i.
    std::span<const std::array<Vec2f, 4>> bevels(int kind) const;
    // The outline with its first point repeated at the end.
    std::span<const Vec2f> closed_outline(int kind) const;
    // Grey shades lit from the upper left of the body's own frame; a kind outside
    // 0..23 gives an empty mesh.
    const Mesh& crowd_mesh(int kind) const;

    // ---- Crowd batches ------------------------------------------------------------
    // Valid for 0..23 only.
    InstanceBatch& crowd_bodies(int kind) { return *_crowd_bodies[static_cast<size_t>(kind)]; }
    InstanceBatch& crowd_shadows(int kind) { return *_crowd_shadows[static_cast<size_t>(kind)]; }
    const InstanceBatch& crowd_bodies(int kind) const {
        return *_crowd_bodies[static_cast<size_t>(kind)];
    }
    const InstanceBatch& crowd_shadows(int kind) const {
        return *_crowd_shadows[static_cast<size_t>(kind)];
    }
    // Bodies queued for this outline in this frame; 0 outside 0..23.
    int crowd_count(int kind) const;
    // Empties every batch before a crowded frame is queued.
    void clear_crowd();
    // Queues one body of outline `kind` and its shadow; the body scale is the
    // beat pose (along and across the facing). False when the outline's batch
    // already holds 512 bodies or the kind is outside 0..23.
    bool queue_crowd_body(int kind, Vec2f origin, float angle, float radius, Color color,
                          Vec2f body_scale = {1, 1});
    // Every outline's shadows, in outline order, then every outline's bodies.
    void draw_crowd(Canvas& canvas) const;

    // ---- Small fixed shapes -------------------------------------------------------
    // An orbiting blade, 25 x 14 px, its sharp tip at (13, -3).
    std::span<const Vec2f> blade_polygon() const { return _blade_polygon; }
    // A three-segment zigzag from (-7, -5) to (7, 5).
    std::span<const Vec2f> lightning_mark() const { return _lightning_mark; }
    // A unit hexagon with a vertex straight up, the first vertex at -30 degrees.
    std::span<const Vec2f> core_polygon() const { return _core_polygon; }

    // ---- Glow sprite ----------------------------------------------------------------
    // Makes the sprite on this canvas once; true when it exists afterwards.
    bool make_glow_texture(Canvas& canvas);
    TextureId glow_texture() const { return _glow_texture; }

    // ---- Drawing routines -------------------------------------------------------------
    // The glow sprite over the square of side 2 radius around origin, alpha
    // clamp(opacity, 0, 0.7); nothing for a faint or tiny glow or before the
    // sprite is made.
    void draw_glow(Canvas& canvas, Vec2f origin, float radius, Color tint, float opacity) const;
    // A beam of light: a wide faint halo, a glow, the line and a pale core.
    static void draw_luminous_line(Canvas& canvas, Vec2f start, Vec2f end, Color tint, float width,
                                   float opacity);
    static std::array<LuminousStroke, 4> luminous_strokes(Color tint, float width, float opacity);
    // The polygon scaled (x and y apart), turned and moved to origin, filled.
    static void draw_polygon_at(Canvas& canvas, std::span<const Vec2f> polygon, Vec2f origin,
                                float angle, Vec2f scale, Color tint);
    // One bevelled enemy body; in crowd mode a non-boss body is its shadow and
    // its shaded mesh only. `flash` 0..1 whitens it.
    void draw_flat_enemy(Canvas& canvas, int kind, Vec2f origin, float angle, float radius,
                         Color tint, float flash, Vec2f body_scale = {1, 1},
                         bool crowd_mode = false) const;
    // `end` moved back along the beam onto the arena's border; the clip of
    // ArenaClip::beam_end, here beside the other beam helpers.
    static Vec2f clip_beam_end(const Rect2& arena, Vec2f start, Vec2f end);
    // 1 on the beat, 1/16 a quarter beat away, 0 half a beat away.
    static float beat_accent(double beat_phase);
    // The accent of the battle's rhythm clock; 0 without a battle.
    static float beat_accent(const BattleSimulation* sim);

private:
    struct ShapeCache {
        std::vector<Vec2f> outline;
        std::vector<Vec2f> inset;
        std::vector<std::array<Vec2f, 4>> bevels;
        std::vector<Vec2f> closed;
        std::vector<Vec2f> edge_directions;  // unit direction of each edge's midpoint
        Mesh mesh;
    };

    static Mesh build_crowd_mesh(const ShapeCache& shape);
    const ShapeCache* shape(int kind) const;

    std::array<ShapeCache, SHAPE_COUNT> _shapes;
    std::array<std::unique_ptr<InstanceBatch>, SHAPE_COUNT> _crowd_bodies;
    std::array<std::unique_ptr<InstanceBatch>, SHAPE_COUNT> _crowd_shadows;
    std::vector<Vec2f> _blade_polygon;
    std::vector<Vec2f> _lightning_mark;
    std::vector<Vec2f> _core_polygon;
    TextureId _glow_texture = NO_TEXTURE;
    // Scratch for one body, reused so drawing allocates nothing.
    mutable std::vector<Color> _face_colors;
};

}  // namespace zivolo
