/*
 * Draws the weapon and core icons as vector glyphs around the origin of the canvas, so the caller
 * sets position and size through the canvas transform. draw_symbol picks a glyph function by kind,
 * and these build their solid parts from the shared facet and disc routines, then add flat strokes
 * and fills on top. Those two routines fix the common look: light from the upper left and a dark
 * copy underneath as shadow. Nothing is kept between calls; the only animation comes from the
 * phase, which just two of the glyphs use.
 */
#include "view/battlefield/combat_symbols.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"

namespace zivolo {

// Indexed by weapon kind 0..11. The core symbol, kind -1, has no entry of its own.
const std::array<Color, CombatSymbols::WEAPON_COUNT> CombatSymbols::COLORS = {
    Color::from_hex(0xffb454), Color::from_hex(0x4de3ff), Color::from_hex(0xffda64),
    Color::from_hex(0xffecc4), Color::from_hex(0xaf82ff), Color::from_hex(0x4be3c4),
    Color::from_hex(0x68adff), Color::from_hex(0xff946f), Color::from_hex(0xf48cdd),
    Color::from_hex(0x83e7a1), Color::from_hex(0x86d2ff), Color::from_hex(0xcfe88a),
};

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Bounds both the Points buffer and the vertex colours in facet, so the two must stay in step.
constexpr size_t MAX_POINTS = 32;

// A few points on the stack, so a glyph allocates nothing.
struct Points {
    std::array<Vec2f, MAX_POINTS> p;
    size_t n = 0;
    void push(Vec2f v) {
        // Points past the 32nd are dropped, so a long polygon is cut short and never writes beyond
        // the array.
        if (n < MAX_POINTS) p[n++] = v;
    }
    // The view points into this object, so the Points must stay in a named variable for as long as
    // the span is used.
    std::span<const Vec2f> span() const { return {p.data(), n}; }
};

// Turns the points themselves and leaves the canvas alone. facet then shades them by their final
// position, so light and shadow keep their direction while a glyph spins.
Points turned(std::span<const Vec2f> src, float angle) {
    Points out;
    float c = std::cos(angle), s = std::sin(angle);
    for (Vec2f v : src) out.push({c * v.x - s * v.y, s * v.x + c * v.y});
    return out;
}

// Scales about the origin first and moves afterwards: (10, 0) with scale 0.68 and a move of (-1,
// 0) ends at (5.8, 0).
Points moved(std::span<const Vec2f> src, Vec2f by, float scale = 1.0f) {
    Points out;
    for (Vec2f v : src) out.push({v.x * scale + by.x, v.y * scale + by.y});
    return out;
}

// The polygon without a repeated closing point.
std::span<const Vec2f> open(std::span<const Vec2f> pts) {
    // Accepts polygons with or without the first point repeated at the end, so callers can pass
    // either form.
    if (pts.size() > 1 && pts.front() == pts.back()) return pts.first(pts.size() - 1);
    return pts;
}

void line(Canvas& c, Vec2f a, Vec2f b, float width, Color color) {
    c.stroke_line(a, b, width, color);
}

void arc(Canvas& c, Vec2f center, float r, float start, float end, float width, Color color) {
    c.stroke_arc(center, r, start, end, 0, width, color);
}

void core_glyph(Canvas& c, Color ink) {
    CombatSymbols::facet(c, CombatSymbols::HEX, ink);
    // The dark disc separates the bright centre from the hexagon behind it.
    c.fill_disc({0, 0}, 8, Color::from_hex(0x17303d));
    CombatSymbols::disc(c, {0, 0}, 5, ink);
}

void cannon(Canvas& c, Color ink) {
    CombatSymbols::disc(c, {0, 0}, 11, ink);
    c.fill_disc({0, 0}, 5, Color::from_hex(0x101d32));
    static constexpr std::array<Vec2f, 6> BARREL = {
        {{4, -4}, {14.5f, -3.2f}, {18, -1.3f}, {18, 1.3f}, {14.5f, 3.2f}, {4, 4}}};
    // The barrel comes after the hub, so its rear end overlaps the hub and the two read as one
    // piece.
    CombatSymbols::facet(c, BARREL, ink);
    line(c, {5, 2.9f}, {15, 2.3f}, 1.1f, ink.darkened(0.55f));
    line(c, {16, -2.6f}, {16, 2.6f}, 1.3f, Color::from_hex(0xfff1c9));
    line(c, {5.5f, -2.7f}, {14, -2.1f}, 0.9f, ink.lightened(0.65f));
}

void laser(Canvas& c, Color ink) {
    CombatSymbols::facet(c, CombatSymbols::DIAMOND, ink);
    // Cut like a gem: the upper-left half lit, the lower-right half in shade.
    static constexpr std::array<Vec2f, 3> LIT = {{{-16, 0}, {0, -9}, {0, 0}}};
    static constexpr std::array<Vec2f, 3> SHADE = {{{16, 0}, {0, 9}, {0, 0}}};
    // Both overlays are translucent, so the gradient laid down by facet still shows through.
    c.fill_polygon(LIT, ink.lightened(0.45f).with_alpha(0.55f));
    c.fill_polygon(SHADE, ink.darkened(0.45f).with_alpha(0.6f));
    line(c, {-15, 0}, {15, 0}, 1.1f, ink.lightened(0.7f));
    line(c, {0, -8}, {0, 8}, 0.7f, ink.lightened(0.5f).with_alpha(0.35f));
}

void lightning(Canvas& c, Color ink) {
    static constexpr std::array<Vec2f, 6> BOLT = {
        {{3, -17}, {-12, 2}, {-2, 2}, {-5, 17}, {12, -3}, {2, -3}}};
    CombatSymbols::facet(c, BOLT, ink);
    static constexpr std::array<Vec2f, 4> INNER = {
        {{1.2f, -11.5f}, {-6.5f, 0}, {3.5f, -0.5f}, {-2, 10.5f}}};
    // An open stroke, unlike the facet around it: a bright zigzag running down inside the bolt.
    c.stroke_polyline(INNER, 1.1f, ink.lightened(0.6f));
    c.fill_disc({-4, 0}, 2.2f, Color::from_hex(0xfff6d4, 0.78f));
}

void blades(Canvas& c, Color ink, float phase) {
    for (int i = 0; i < 3; ++i) {
        // The three blades stand 120 degrees apart, so the picture repeats each time the phase, in
        // radians, advances by a third of a turn.
        Points blade =
            turned(CombatSymbols::BLADE, phase + 2.0f * PI * static_cast<float>(i) / 3.0f);
        CombatSymbols::facet(c, blade.span(), ink);
    }
    // The hub follows the blades and covers whatever part of them reaches the centre.
    CombatSymbols::disc(c, {0, 0}, 4.2f, ink);
    c.fill_disc({0, 0}, 1.7f, Color::from_hex(0x213443));
}

void ricochet(Canvas& c, Color ink) {
    static constexpr std::array<Vec2f, 4> PATH = {{{-14, 9}, {-4, -9}, {7, 8}, {15, -8}}};
    // A wide faint stroke under the narrow one gives the path its glow, and the discs drawn last
    // cover its corners and ends.
    c.stroke_polyline(PATH, 7, ink.with_alpha(0.18f));
    c.stroke_polyline(PATH, 2.6f, ink);
    for (Vec2f p : PATH) CombatSymbols::disc(c, p, 3.5f, ink);
}

void shield(Canvas& c, Color ink) {
    CombatSymbols::facet(c, CombatSymbols::SHIELD, ink);
    // The closing point is removed first so that the fill gets each corner once. The dark inner
    // plate is 68% of the size and sits one unit to the left, which leaves the frame wider on the
    // right.
    Points inner = moved(open(CombatSymbols::SHIELD), {-1, 0}, 0.68f);
    c.fill_polygon(inner.span(), ink.darkened(0.74f));
    static constexpr std::array<Vec2f, 3> CHEVRON = {{{1, -6.5f}, {7, 0}, {1, 6.5f}}};
    c.stroke_polyline(CHEVRON, 2.4f, ink.lightened(0.35f));
    line(c, {-7, -7}, {-7, 7}, 1, ink.lightened(0.3f).with_alpha(0.35f));
}

void field(Canvas& c, Color ink, float phase) {
    CombatSymbols::disc(c, {0, 0}, 5.5f, ink);
    c.fill_disc({0, 0}, 2.2f, Color::from_hex(0xe6faff));
    for (int i = 0; i < 3; ++i) {
        Points bolt = turned(CombatSymbols::BOLT, phase + 2.0f * PI * static_cast<float>(i) / 3.0f);
        // The same points are stroked three times, from wide and faint to thin and bright, so the
        // pale core ends up on top of its glow.
        c.stroke_polyline(bolt.span(), 6, ink.with_alpha(0.15f));
        c.stroke_polyline(bolt.span(), 2.5f, ink);
        c.stroke_polyline(bolt.span(), 0.8f, ink.lightened(0.7f));
    }
}

void homing(Canvas& c, Color ink) {
    // Runs from a quarter turn to three quarters, the left half of the circle, and so wraps the
    // tail of the dart. It comes before the dart and stays behind it.
    arc(c, {-4, 0}, 12, 0.5f * PI, 1.5f * PI, 2, ink.with_alpha(0.65f));
    CombatSymbols::facet(c, CombatSymbols::DART, ink);
    static constexpr std::array<Vec2f, 3> BELLY = {{{-4, 0.6f}, {13.5f, 0.6f}, {-7.2f, 7}}};
    // Darkens the lower side, since the light comes from above; the bright line that follows marks
    // the upper edge.
    c.fill_polygon(BELLY, ink.darkened(0.45f));
    line(c, {-7, -7.3f}, {14.5f, -0.9f}, 0.9f, ink.lightened(0.7f));
    line(c, {-13, -2.6f}, {-7.5f, -1.4f}, 1.5f, Color::from_hex(0xffd2b4));
    line(c, {-13, 2.6f}, {-7.5f, 1.4f}, 1.5f, ink.darkened(0.4f));
}

void focus(Canvas& c, Color ink) {
    line(c, {-16, 0}, {8, 0}, 10, ink.with_alpha(0.25f));
    line(c, {-15, -4}, {5, -4}, 2.4f, ink);
    line(c, {-15, 4}, {5, 4}, 2.4f, ink);
    // The arc covers about 140 degrees to either side of +x, which leaves a gap on the left where
    // the two rails come in.
    arc(c, {9, 0}, 7, -0.78f * PI, 0.78f * PI, 2, ink);
    line(c, {9, -11}, {9, 11}, 1.6f, ink.lightened(0.45f));
    CombatSymbols::disc(c, {9, 0}, 3.5f, ink);
    // Drawn last so the beam passes visibly over the rails, the ring and the lens.
    line(c, {-16, 0}, {17, 0}, 1, ink.lightened(0.85f));
}

void healing(Canvas& c, Color ink) {
    static constexpr std::array<Vec2f, 12> PLUS = {{{-4, -12},
                                                    {4, -12},
                                                    {4, -4},
                                                    {12, -4},
                                                    {12, 4},
                                                    {4, 4},
                                                    {4, 12},
                                                    {-4, 12},
                                                    {-4, 4},
                                                    {-12, 4},
                                                    {-12, -4},
                                                    {-4, -4}}};
    CombatSymbols::facet(c, PLUS, ink);
    arc(c, {0, 0}, 16, -0.4f, 0.7f, 2, ink.with_alpha(0.65f));
    // The first arc shifted by half a turn, so the two brackets stay symmetric about the centre.
    arc(c, {0, 0}, 16, PI - 0.4f, PI + 0.7f, 2, ink.with_alpha(0.65f));
    line(c, {-2, -10}, {-2, 10}, 0.9f, ink.lightened(0.6f).with_alpha(0.4f));
}

void sonic(Canvas& c, Color ink) {
    const std::array<float, 3> radii = {8, 15, 22};
    const std::array<float, 3> alphas = {1.0f, 0.83f, 0.66f};
    for (size_t i = 0; i < radii.size(); ++i) {
        // All three arcs share a centre at x = -11, so they cross the axis at -3, 4 and 11 and
        // look like waves moving right. Their alpha drops with distance.
        arc(c, {-11, 0}, radii[i], -0.8f, 0.8f, 7, ink.with_alpha(0.12f));
        arc(c, {-11, 0}, radii[i], -0.8f, 0.8f, 2.8f, ink.with_alpha(alphas[i]));
        // The negative angles lie in the upper half of the arc, so only the side toward the light
        // gets this thin highlight.
        arc(c, {-11, 0}, radii[i] - 0.4f, -0.75f, -0.1f, 0.9f,
            ink.lightened(0.65f).with_alpha(alphas[i]));
    }
}

void mines(Canvas& c, Color ink) {
    CombatSymbols::facet(c, CombatSymbols::HEX, ink.darkened(0.3f));
    c.fill_disc({0, 0}, 7.5f, Color::from_hex(0x142033));
    CombatSymbols::disc(c, {0, 0}, 4.5f, ink);
    c.fill_disc({0, 0}, 1.7f, Color::from_hex(0xf3ffda));
    for (int i = 0; i < 6; ++i) {
        // Steps of 60 degrees, each spike running from radius 13 to 17. Spike 1 goes from about
        // (6.5, 11.3) to (8.5, 14.7).
        float a = PI * static_cast<float>(i) / 3.0f;
        Vec2f d{std::cos(a), std::sin(a)};
        line(c, {13 * d.x, 13 * d.y}, {17 * d.x, 17 * d.y}, 2, ink);
    }
}

}  // namespace

Color CombatSymbols::color(int kind) {
    // Clamped where draw_symbol is not: kind -1 gets the colour of entry 0, and kinds above 11 get
    // that of entry 11.
    return COLORS[static_cast<size_t>(std::clamp(kind, 0, WEAPON_COUNT - 1))];
}

// Fills a polygon as a lit, raised plate: a dark copy below, a fill shaded from corner to corner,
// a thin rim and bright upper edges. The light depends on absolute coordinates, so it suits shapes
// centred near the origin at glyph size.
void CombatSymbols::facet(Canvas& canvas, std::span<const Vec2f> polygon, Color ink) {
    std::span<const Vec2f> shape = open(polygon);
    // Counted without the closing point, so a closed list needs at least four entries to be drawn.
    if (shape.size() < 3) return;
    Points shadow = moved(shape, {0, 2.4f});
    canvas.fill_polygon(shadow.span(), ink.darkened(0.82f));

    std::array<Color, MAX_POINTS> colors;
    const size_t n = std::min(shape.size(), MAX_POINTS);
    const Color dark = ink.darkened(0.6f), bright = ink.lightened(0.6f);
    for (size_t i = 0; i < n; ++i) {
        Vec2f p = shape[i];
        // Brightness rises toward the upper left: (0, -10) gives 0.77, (0, 10) gives 0.33, and the
        // clamp holds far corners within 0..1.
        colors[i] = dark.blend(bright, std::clamp(0.55f - 0.022f * p.y - 0.012f * p.x, 0.0f, 1.0f));
    }
    // Points and colours are passed with the same count, as each colour belongs to the point with
    // its index.
    canvas.fill_polygon(shape.first(n), std::span<const Color>(colors.data(), n));
    canvas.stroke_polyline(shape, 0.8f, ink.lightened(0.35f), true);

    const Color top = ink.lightened(0.8f).with_alpha(0.75f);
    // This walks the list as it was passed in, so a repeated first point brings the closing edge
    // into the test.
    for (size_t i = 0; i + 1 < polygon.size(); ++i) {
        // A negative sum means the edge's midpoint lies above y = 0, on the lit side.
        if (polygon[i].y + polygon[i + 1].y < 0.0f)
            line(canvas, polygon[i], polygon[i + 1], 0.9f, top);
    }
}

// Stacks filled circles from the back forward: shadow, faint halo, dark rim, face and glint. The
// order matters, because each one partly covers those before it.
void CombatSymbols::disc(Canvas& canvas, Vec2f center, float r, Color ink) {
    canvas.fill_disc({center.x, center.y + 2}, r + 0.6f, ink.darkened(0.84f));
    canvas.fill_disc(center, r + 2.5f, ink.with_alpha(0.09f));
    canvas.fill_disc(center, r, ink.darkened(0.4f));
    // The smaller face is shifted up and left, so the dark rim shows wider at the lower right, as
    // on a lit ball.
    canvas.fill_disc({center.x - 0.6f, center.y - 0.6f}, 0.74f * r, ink);
    // Sweeps over the top from about -171 to -27 degrees; the 0.7 inset keeps the 1.3 wide stroke
    // inside the disc.
    arc(canvas, center, r - 0.7f, -0.95f * PI, -0.15f * PI, 1.3f, ink.lightened(0.7f));
    // The minimum keeps the glint visible on small discs: radius 3.5 would give 0.665 and gets
    // 0.7.
    canvas.fill_disc({center.x - 0.24f * r, center.y - 0.28f * r}, std::max(0.7f, 0.19f * r),
                     ink.lightened(0.85f));
}

void CombatSymbols::draw_symbol(Canvas& canvas, int kind, Color ink, float phase) {
    // A NaN or infinite phase would pass through the sine and cosine into every turned point, so
    // it counts as 0.
    if (!std::isfinite(phase)) phase = 0.0f;
    // Kinds outside -1..11 draw nothing.
    switch (kind) {
        case -1:
            core_glyph(canvas, ink);
            break;
        case 0:
            cannon(canvas, ink);
            break;
        case 1:
            laser(canvas, ink);
            break;
        case 2:
            lightning(canvas, ink);
            break;
        case 3:
            blades(canvas, ink, phase);
            break;
        case 4:
            ricochet(canvas, ink);
            break;
        case 5:
            shield(canvas, ink);
            break;
        case 6:
            field(canvas, ink, phase);
            break;
        case 7:
            homing(canvas, ink);
            break;
        case 8:
            focus(canvas, ink);
            break;
        case 9:
            healing(canvas, ink);
            break;
        case 10:
            sonic(canvas, ink);
            break;
        case 11:
            mines(canvas, ink);
            break;
        default:
            break;
    }
}

}  // namespace zivolo
