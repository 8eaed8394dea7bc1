/*
 * Precomputes the outline, bevel and shaded mesh of each enemy kind, then draws bodies, shadows,
 * glows and beams from that data. The constructor fills one cache entry per kind, and the lookups
 * by kind read those entries without building anything. A crowded frame goes through clear_crowd,
 * then queue_crowd_body for each body, then draw_crowd, while draw_flat_enemy draws a single body
 * straight to the canvas. The glow sprite needs a canvas, so it is made separately, and draw_glow
 * does nothing until make_glow_texture has succeeded. Screen y grows downward, so negative y means
 * up in all the lighting and shadow sums.
 */
#include "view/battlefield/battlefield_shapes.hpp"

#include "view/battlefield/arena_clip.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/battle/battle_simulation.hpp"
#include "view/battlefield/arena_clip.hpp"

namespace zivolo {

// Indexed directly by kind, so the order here has to match the cases of make_outline.
const std::array<Color, BattlefieldShapes::SHAPE_COUNT> BattlefieldShapes::ENEMY_COLORS = {
    Color::from_hex(0xff6e8b), Color::from_hex(0xffb65f), Color::from_hex(0xf2c46c),
    Color::from_hex(0xcb86ff), Color::from_hex(0xff5e94), Color::from_hex(0xff90df),
    Color::from_hex(0x62c3ff), Color::from_hex(0xffe07b), Color::from_hex(0xe679ff),
    Color::from_hex(0x4bdcc6), Color::from_hex(0xb3c9ff), Color::from_hex(0xffe495),
    Color::from_hex(0xff9e65), Color::from_hex(0xbf78ff), Color::from_hex(0xff9e74),
    Color::from_hex(0xc8ed6d), Color::from_hex(0x6bd6dc), Color::from_hex(0xe88ce3),
    Color::from_hex(0x66c6ff), Color::from_hex(0xba83ff), Color::from_hex(0x64edb4),
    Color::from_hex(0xff8b68), Color::from_hex(0xb88bff), Color::from_hex(0xffd779),
};

const Color BattlefieldShapes::FLASH_COLOR = Color::from_hex(0xfff1d8);
const Color BattlefieldShapes::SHADOW_COLOR = Color{0.0f, 0.01f, 0.04f, 0.68f};

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

// Where the battlefield's light comes from: the upper left of the screen.
constexpr Vec2f LIGHT{-0.55f, -0.83f};

// The n corners of a regular polygon on the unit circle, by increasing angle. With n = 4 and a
// first angle of 45 degrees they lie at 45, 135, 225 and 315 degrees, which puts a flat side
// toward +x.
std::vector<Vec2f> regular(int n, float first_angle) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < n; ++i) {
        float a = first_angle + TAU * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({std::cos(a), std::sin(a)});
    }
    return pts;
}

// Tips at radius 1 alternate with notches at radius `inner`, starting with a tip on +x. Five tips
// give ten points, 36 degrees apart.
std::vector<Vec2f> star(int tips, float inner) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        float r = i % 2 == 0 ? 1.0f : inner;
        float a = PI * static_cast<float>(i) / static_cast<float>(tips);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

float degrees(float d) {
    return d * PI / 180.0f;
}

Vec2f rotated(Vec2f p, float c, float s) {
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// A vector too short to normalise gives +x, which avoids a division by zero.
Vec2f unit(Vec2f v) {
    float len = std::hypot(v.x, v.y);
    return len > 1e-6f ? Vec2f{v.x / len, v.y / len} : Vec2f{1.0f, 0.0f};
}

// Maps the angle between a direction and the light to 0..1: about 1 facing the light, 0.5 side on
// and about 0 facing away. LIGHT is very nearly unit length, so n must be a unit vector for this
// range to hold.
float lit(Vec2f n) {
    return std::clamp(0.5f + 0.5f * (n.x * LIGHT.x + n.y * LIGHT.y), 0.0f, 1.0f);
}

// The face is lit across its own frame: bright at the upper left.
float face_light(Vec2f p) {
    // Height counts about twice as much as the sideways position. The centre gives 0.5, the point
    // (0, -0.76) gives 0.766 and (0, 0.76) gives 0.234.
    return std::clamp(0.5f - 0.35f * p.y - 0.18f * p.x, 0.0f, 1.0f);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Color grey(float s) {
    return {s, s, s, 1.0f};
}

// crowd_mesh returns a reference, so the empty answer for an unknown kind needs an object that
// outlives the call.
const Mesh EMPTY_MESH;

}  // namespace

bool BattlefieldShapes::is_boss_kind(int kind) {
    return std::find(BOSS_KINDS.begin(), BOSS_KINDS.end(), kind) != BOSS_KINDS.end();
}

// Clamping means an unknown kind still gets a colour: -1 takes entry 0 and 99 takes entry 23.
Color BattlefieldShapes::enemy_color(int kind) {
    return ENEMY_COLORS[static_cast<size_t>(std::clamp(kind, 0, SHAPE_COUNT - 1))];
}

// Each outline lists its points by increasing angle around the origin, the concave ones included.
// The inset made by plain scaling and the triangle fan from the centre both rely on this, so a new
// outline must surround the origin in the same way. Each kind below SHAPE_COUNT also needs a case
// here, because the constructor takes the first point of every outline.
std::vector<Vec2f> BattlefieldShapes::make_outline(int kind) {
    switch (kind) {
        case 0:  // Grunt
            return {{1, 0}, {-0.66f, 0.74f}, {-0.66f, -0.74f}};
        case 1:  // Runner
            return {{1.15f, 0}, {-0.15f, 0.58f}, {-0.85f, 0}, {-0.15f, -0.58f}};
        case 2:   // Brute
        case 20:  // Regenerator
            return regular(6, 0);
        case 3:   // Shooter
        case 17:  // Sniper
            return {{1, 0}, {0, 0.82f}, {-1, 0}, {0, -0.82f}};
        case 4:   // Warden
        case 22:  // Jammer
            return regular(8, degrees(22.5f));
        case 5:   // Splitter
        case 13:  // Teleporter
            return regular(3, 0);
        case 6:  // Plated
            return regular(5, 0);
        case 7:   // Dasher
        case 14:  // TwinGunner
            return {{1.3f, 0}, {-0.8f, 0.58f}, {-0.3f, 0}, {-0.8f, -0.58f}};
        case 8:   // Broodmother
        case 16:  // ArmoredChain
            return regular(6, degrees(30));
        case 9:  // Weaver
            return {{1, 0},      {0.35f, 0.55f},  {-0.8f, 0.75f},
                    {-0.35f, 0}, {-0.8f, -0.75f}, {0.35f, -0.55f}};
        case 10:  // Ironclad
            return regular(8, 0);
        case 11:  // Artillery
            return {{1.3f, 0}, {0, 0.62f}, {-1, 0}, {0, -0.62f}};
        case 12:  // Bastion
            return regular(4, degrees(45));
        case 15:  // Sprinter
            return star(5, 0.46f);
        case 18:  // Discharger
            return star(8, 0.69f);
        case 19:  // Shepherd
            return regular(5, -PI / 2);
        case 21:  // Rammer
            return {{1, 0},      {0.05f, 0.86f},   {-0.78f, 0.61f},
                    {-0.52f, 0}, {-0.78f, -0.61f}, {0.05f, -0.86f}};
        case 23:  // Conductor
            return regular(10, 0);
        default:
            return {};
    }
}

std::vector<uint8_t> BattlefieldShapes::glow_pixels() {
    std::vector<uint8_t> px(static_cast<size_t>(GLOW_SIZE * GLOW_SIZE * 4));
    // With 64 pixels the centre lies at 31.5, between the middle pixels, so the sprite is
    // symmetric.
    const float mid = 0.5f * static_cast<float>(GLOW_SIZE - 1);
    for (int y = 0; y < GLOW_SIZE; ++y) {
        for (int x = 0; x < GLOW_SIZE; ++x) {
            float d = std::hypot(static_cast<float>(x) - mid, static_cast<float>(y) - mid) / mid;
            // The alpha falls smoothly to zero at the rim: half way out it is (1 - 0.25)^3, about
            // 0.42. In the corners d exceeds 1, and the max keeps the base from going negative
            // there.
            float a = std::pow(std::max(0.0f, 1.0f - d * d), 3.0f);
            uint8_t* p = &px[static_cast<size_t>(y * GLOW_SIZE + x) * 4];
            // The colour is plain white so that the tint given to draw_glow decides the hue; only
            // the alpha carries the shape.
            p[0] = p[1] = p[2] = 255;
            p[3] = Color::to_byte(a);
        }
    }
    return px;
}

BattlefieldShapes::BattlefieldShapes() {
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        ShapeCache& s = _shapes[static_cast<size_t>(k)];
        s.outline = make_outline(k);
        const size_t n = s.outline.size();
        // Scaling about the origin keeps one inset point per outline point, so the same index
        // names matching corners in both lists.
        for (Vec2f p : s.outline) s.inset.push_back({p.x * INSET_SCALE, p.y * INSET_SCALE});
        for (size_t i = 0; i < n; ++i) {
            // The last edge wraps back to point 0, so there are as many bevels as points.
            size_t j = (i + 1) % n;
            s.bevels.push_back({s.outline[i], s.outline[j], s.inset[j], s.inset[i]});
            // The direction from the centre to the edge's midpoint stands in for the edge normal
            // in the lighting. For the square of kind 12, edge 0 runs from 45 to 135 degrees and
            // its direction is (0, 1).
            s.edge_directions.push_back(unit({0.5f * (s.outline[i].x + s.outline[j].x),
                                              0.5f * (s.outline[i].y + s.outline[j].y)}));
        }
        s.closed = s.outline;
        s.closed.push_back(s.outline.front());
        // The mesh reads the outline, inset, bevels and edge directions, so it is built after
        // them, and the two batches after the mesh they are given.
        s.mesh = build_crowd_mesh(s);
        _crowd_bodies[static_cast<size_t>(k)] = std::make_unique<InstanceBatch>(s.mesh);
        _crowd_shadows[static_cast<size_t>(k)] = std::make_unique<InstanceBatch>(s.mesh);
    }

    // A sickle: the outer curve sweeps up to the tip, the inner curve comes back.
    _blade_polygon = {{-12.0f, 5.0f}, {-9.5f, -0.5f}, {-5.0f, -4.6f}, {1.0f, -7.0f},
                      {7.0f, -6.6f},  {13.0f, -3.0f}, {6.5f, -3.4f},  {1.0f, -2.6f},
                      {-4.0f, -0.2f}, {-7.6f, 3.4f},  {-9.0f, 7.0f}};
    _lightning_mark = {{-7.0f, -5.0f}, {2.0f, -1.5f}, {-2.0f, 1.5f}, {7.0f, 5.0f}};
    _core_polygon = regular(6, degrees(-30));
    // The largest inset is that of the eight-tipped star, with 16 points, so the scratch list
    // never has to grow while drawing.
    _face_colors.reserve(16);
}

// Vertices come in a fixed order: four per bevel, then the centre, then the inset points. A
// hexagon has bevel vertices 0..23, the centre at 24 and the inset at 25..30. The shades are lit
// in the body's own frame, so in a crowd the light turns with the body.
Mesh BattlefieldShapes::build_crowd_mesh(const ShapeCache& s) {
    Mesh m;
    const size_t n = s.outline.size();
    if (n < 3) return m;
    // Each bevel is its own flat-shaded quad, so its corners are not shared.
    for (size_t i = 0; i < n; ++i) {
        float L = lit(s.edge_directions[i]);
        // Even the darkest bevel keeps a grey of 0.19, so the enemy colour still shows when
        // multiplied in. An edge side on to the light has L = 0.5 and gets about 0.52.
        Color shade = grey(lerp(0.19f, 1.0f, std::pow(L, 1.3f)));
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        for (Vec2f p : s.bevels[i]) {
            m.positions.push_back(p);
            m.colors.push_back(shade);
        }
        // Two triangles that share the diagonal from outline corner i to inset corner i + 1.
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // The face: a fan from the centre, which every inset polygon here surrounds.
    uint32_t centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0, 0});
    // The face spans a narrower grey range than the bevels, 0.3 to 0.86, and its centre comes out
    // at 0.58.
    m.colors.push_back(grey(lerp(0.3f, 0.86f, face_light({0, 0}))));
    for (Vec2f p : s.inset) {
        m.positions.push_back(p);
        m.colors.push_back(grey(lerp(0.3f, 0.86f, face_light(p))));
    }
    for (uint32_t i = 0; i < n; ++i) {
        // The modulo joins the last inset point to the first, which closes the fan.
        uint32_t j = (i + 1) % static_cast<uint32_t>(n);
        m.indices.insert(m.indices.end(), {centre, centre + 1 + i, centre + 1 + j});
    }
    // The outer edge runs over both corners of every quad; the zero-length step
    // between neighbouring quads gives the corner its own bit of soft edge.
    for (uint32_t i = 0; i < n; ++i) {
        // In each bevel quad, vertices 0 and 1 are the outer corners, so 4i and 4i + 1 walk the
        // body's outer edge.
        m.outline.push_back(4 * i);
        m.outline.push_back(4 * i + 1);
    }
    return m;
}

// The single range check behind the lookups: a null result becomes an empty span or EMPTY_MESH in
// the callers.
const BattlefieldShapes::ShapeCache* BattlefieldShapes::shape(int kind) const {
    if (kind < 0 || kind >= SHAPE_COUNT) return nullptr;
    return &_shapes[static_cast<size_t>(kind)];
}

std::span<const Vec2f> BattlefieldShapes::outline(int kind) const {
    const ShapeCache* s = shape(kind);
    return s ? std::span<const Vec2f>(s->outline) : std::span<const Vec2f>();
}

std::span<const Vec2f> BattlefieldShapes::inset(int kind) const {
    const ShapeCache* s = shape(kind);
    return s ? std::span<const Vec2f>(s->inset) : std::span<const Vec2f>();
}

std::span<const std::array<Vec2f, 4>> BattlefieldShapes::bevels(int kind) const {
    const ShapeCache* s = shape(kind);
    return s ? std::span<const std::array<Vec2f, 4>>(s->bevels)
             : std::span<const std::array<Vec2f, 4>>();
}

std::span<const Vec2f> BattlefieldShapes::closed_outline(int kind) const {
    const ShapeCache* s = shape(kind);
    return s ? std::span<const Vec2f>(s->closed) : std::span<const Vec2f>();
}

const Mesh& BattlefieldShapes::crowd_mesh(int kind) const {
    const ShapeCache* s = shape(kind);
    return s ? s->mesh : EMPTY_MESH;
}

int BattlefieldShapes::crowd_count(int kind) const {
    // The check comes first because crowd_bodies indexes its array without one.
    if (kind < 0 || kind >= SHAPE_COUNT) return 0;
    return crowd_bodies(kind).count();
}

// Bodies and shadows are emptied together, since queue_crowd_body relies on the two batches of a
// kind holding equally many entries.
void BattlefieldShapes::clear_crowd() {
    for (int k = 0; k < SHAPE_COUNT; ++k) {
        crowd_bodies(k).clear();
        crowd_shadows(k).clear();
    }
}

bool BattlefieldShapes::queue_crowd_body(int kind, Vec2f origin, float angle, float radius,
                                         Color color, Vec2f body_scale) {
    if (kind < 0 || kind >= SHAPE_COUNT) return false;
    InstanceBatch& bodies = crowd_bodies(kind);
    // Checking the bodies alone is enough, as each call adds one body and one shadow to batches of
    // the same kind. On false nothing has been queued.
    if (bodies.full()) return false;
    // The apparent height of the body in pixels, the same formula as in draw_flat_enemy so that
    // both paths place the shadow alike. Radius 10 gives the minimum 2.8, radius 20 gives 3.8 and
    // radius 40 the maximum 7.
    float depth = std::clamp(0.19f * radius, 2.8f, 7.0f);
    bodies.add(Transform2D::translation(origin.x, origin.y)
                   .rotated(angle)
                   .scaled(body_scale.x * radius, body_scale.y * radius),
               color);
    // The shadow is slightly larger than the body and lies below it. For radius 20 its radius is
    // 21.5 and its offset 5.6 pixels.
    float shadow = radius + 1.5f;
    crowd_shadows(kind).add(Transform2D::translation(origin.x, origin.y + depth + 1.8f)
                                .rotated(angle)
                                .scaled(body_scale.x * shadow, body_scale.y * shadow),
                            SHADOW_COLOR);
    return true;
}

void BattlefieldShapes::draw_crowd(Canvas& canvas) const {
    // All shadows go first, so the shadow of one kind never darkens a body of another.
    for (int k = 0; k < SHAPE_COUNT; ++k) crowd_shadows(k).draw(canvas);
    for (int k = 0; k < SHAPE_COUNT; ++k) crowd_bodies(k).draw(canvas);
}

bool BattlefieldShapes::make_glow_texture(Canvas& canvas) {
    // A failed attempt leaves NO_TEXTURE in place, so a later call tries again; after a success
    // the sprite is reused.
    if (_glow_texture != NO_TEXTURE) return true;
    _glow_texture = canvas.create_texture(GLOW_SIZE, GLOW_SIZE, glow_pixels());
    return _glow_texture != NO_TEXTURE;
}

void BattlefieldShapes::draw_glow(Canvas& canvas, Vec2f origin, float radius, Color tint,
                                  float opacity) const {
    // The negated comparisons also turn away NaN, which a plain `opacity <= 0.005f` would let
    // through.
    if (!(opacity > 0.005f) || !(radius > 0.1f) || _glow_texture == NO_TEXTURE) return;
    Rect2 square{origin.x - radius, origin.y - radius, 2.0 * radius, 2.0 * radius};
    canvas.draw_texture(_glow_texture, square, tint.with_alpha(std::clamp(opacity, 0.0f, 0.7f)));
}

// Each stroke width is derived from the line width. Width 2 gives 16, 6, 2 and 0.65, where the
// core would be 0.56 but is held at its minimum so that thin lines keep a visible centre.
std::array<LuminousStroke, 4> BattlefieldShapes::luminous_strokes(Color tint, float width,
                                                                  float opacity) {
    return {{{4.0f * width + 8.0f, tint.with_alpha(0.045f * opacity)},
             {2.0f * width + 2.0f, tint.with_alpha(0.15f * opacity)},
             {width, tint.with_alpha(0.8f * opacity)},
             {std::max(0.65f, 0.28f * width), tint.lightened(0.78f).with_alpha(opacity)}}};
}

void BattlefieldShapes::draw_luminous_line(Canvas& canvas, Vec2f start, Vec2f end, Color tint,
                                           float width, float opacity) {
    if (!(opacity > 0.005f)) return;
    // Widest first, so each narrower and brighter stroke lands on top of the one before.
    for (const LuminousStroke& s : luminous_strokes(tint, width, opacity)) {
        canvas.stroke_line(start, end, s.width, s.color);
    }
}

void BattlefieldShapes::draw_polygon_at(Canvas& canvas, std::span<const Vec2f> polygon,
                                        Vec2f origin, float angle, Vec2f scale, Color tint) {
    // A point is scaled first, then turned, then moved, because the last canvas transform set acts
    // on it first. Scaling before turning keeps a stretched body stretched along its own axes.
    canvas.save();
    canvas.translate(origin.x, origin.y);
    canvas.rotate(angle);
    canvas.scale(scale.x, scale.y);
    canvas.fill_polygon(polygon, tint);
    canvas.restore();
}

// Paints from back to front: shadow, lowered side, base, bevels, face, rim and highlights. Unlike
// the crowd mesh, the shading here is worked out again for the current angle, so the light stays
// fixed on the screen.
void BattlefieldShapes::draw_flat_enemy(Canvas& canvas, int kind, Vec2f origin, float angle,
                                        float radius, Color tint, float flash, Vec2f body_scale,
                                        bool crowd_mode) const {
    const ShapeCache* s = shape(kind);
    // A radius of zero, below zero or NaN draws nothing, which also protects the divisions by the
    // radius below.
    if (!s || s->outline.size() < 3 || !(radius > 0.0f)) return;
    flash = std::isfinite(flash) ? std::clamp(flash, 0.0f, 1.0f) : 0.0f;
    const float depth = std::clamp(0.19f * radius, 2.8f, 7.0f);
    const Vec2f scale{body_scale.x * radius, body_scale.y * radius};
    // Even a full flash mixes in only 75% of the flash colour, so the enemy keeps a trace of its
    // own tint.
    const Color fill = tint.blend(FLASH_COLOR, 0.75f * flash);

    const float shadow = radius + 1.5f;
    draw_polygon_at(canvas, s->outline, {origin.x, origin.y + depth + 1.8f}, angle,
                    {body_scale.x * shadow, body_scale.y * shadow}, SHADOW_COLOR);

    // Boss kinds fall through to the detailed drawing even in crowd mode.
    if (crowd_mode && !is_boss_kind(kind)) {
        canvas.save();
        canvas.translate(origin.x, origin.y);
        canvas.rotate(angle);
        canvas.scale(scale.x, scale.y);
        canvas.draw_mesh(s->mesh, fill);
        canvas.restore();
        return;
    }

    // A dark copy shifted down by the depth shows below the body as its side and gives it
    // thickness. It uses the unflashed tint, so a hit leaves the side dark.
    draw_polygon_at(canvas, s->outline, {origin.x, origin.y + depth}, angle, scale,
                    tint.darkened(0.72f));

    const float c = std::cos(angle), sn = std::sin(angle);
    canvas.save();
    canvas.translate(origin.x, origin.y);
    canvas.rotate(angle);
    canvas.scale(scale.x, scale.y);
    canvas.fill_polygon(s->outline, fill.darkened(0.4f));

    // Light comes from the upper left of the screen whichever way the body faces.
    const Color bevel_dark = fill.darkened(0.78f), bevel_lit = fill.lightened(0.6f);
    for (size_t i = 0; i < s->bevels.size(); ++i) {
        // Edge directions are stored in the body's frame and must be turned to the screen before
        // they are compared with the light.
        float L = lit(rotated(s->edge_directions[i], c, sn));
        canvas.fill_polygon(s->bevels[i], bevel_dark.blend(bevel_lit, std::pow(L, 1.4f)));
    }

    const Color face_dark = fill.darkened(0.65f), face_lit = fill.lightened(0.32f);
    // One colour per inset point in the same order, because the fill pairs the two lists by index.
    // The list is shared by all calls on this object, so it is emptied first.
    _face_colors.clear();
    for (Vec2f p : s->inset)
        _face_colors.push_back(face_dark.blend(face_lit, face_light(rotated(p, c, sn))));
    canvas.fill_polygon(s->inset, _face_colors);

    // The canvas is scaled by the radius here, so widths are divided by it to stay constant in
    // pixels: at radius 20, 3.4 becomes 0.17 units and is drawn 3.4 wide at body scale 1.
    canvas.stroke_polyline(s->outline, 3.4f / radius, tint.with_alpha(0.16f), true);
    canvas.stroke_polyline(s->outline, 1.0f / radius,
                           fill.lightened(0.3f).blend(Color::from_hex(0xfff8ee), 0.7f * flash),
                           true);

    const Color highlight = Color::from_hex(0xffe2df, std::min(1.0f, 0.6f + 0.35f * flash));
    const size_t n = s->outline.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2f a = s->outline[i], b = s->outline[(i + 1) % n];
        // The sum is twice the height of the edge's midpoint, so only edges more than 0.1 units
        // above the centre on screen are highlighted. For the square at angle 0 that is the top
        // edge alone, with a sum of about -1.41; the two sides sum to 0.
        if (rotated(a, c, sn).y + rotated(b, c, sn).y < -0.2f) {
            canvas.stroke_line(a, b, 0.75f / radius, highlight);
        }
    }
    canvas.restore();
}

Vec2f BattlefieldShapes::clip_beam_end(const Rect2& arena, Vec2f start, Vec2f end) {
    return ArenaClip::beam_end(arena, start, end);
}

float BattlefieldShapes::beat_accent(double beat_phase) {
    if (!std::isfinite(beat_phase)) return 0.0f;
    // The phase counts whole beats, so 3.0 gives the same accent as 0. The fourth power narrows
    // the peak: an eighth of a beat away the accent is already down to about 0.53.
    double c = 0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * beat_phase);
    return static_cast<float>(c * c * c * c);
}

float BattlefieldShapes::beat_accent(const BattleSimulation* sim) {
    return sim ? beat_accent(sim->beat_phase()) : 0.0f;
}

}  // namespace zivolo
