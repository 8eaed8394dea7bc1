/*
 * Paints the tower in flat vector layers, back to front, so the order of the canvas calls decides
 * what covers what. The preview works out ring, sockets and glyphs in its own local units,
 * restores the canvas, then hands over to the core routine, which sets up the same centre and
 * scale for itself. Bad numbers are dealt with before the canvas is touched: an unusable scale
 * draws nothing, and other non-finite inputs fall back to zero. The shared hexagon and the default
 * stored colour are filled by function calls during static initialisation, so drawing has to wait
 * until that has run.
 */
#include "view/battlefield/tower_visual.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Starts at -90 degrees and steps by 60. Canvas y grows downward, so i = 0 gives (0, -1), the top
// vertex, and i = 1 gives about (0.87, -0.5), upper right.
std::array<Vec2f, 6> unit_hex() {
    std::array<Vec2f, 6> pts;
    for (int i = 0; i < 6; ++i) {
        float a = -0.5f * PI + PI * static_cast<float>(i) / 3.0f;
        pts[static_cast<size_t>(i)] = {std::cos(a), std::sin(a)};
    }
    return pts;
}

std::array<Vec2f, 6> hex_at(Vec2f c, float r) {
    std::array<Vec2f, 6> pts = TowerVisual::HEX;
    for (Vec2f& p : pts) p = {c.x + r * p.x, c.y + r * p.y};
    return pts;
}

Vec2f polar(float r, float a) {
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace

const std::array<Vec2f, 6> TowerVisual::HEX = unit_hex();
const Color TowerVisual::STORED_DEFAULT = Color::from_hex(0x63eee0);

// Zero or negative counts become 1, so target_mark_direction never divides by zero; 14 targets
// still give 10 marks.
int TowerVisual::target_mark_count(int targets) {
    return std::clamp(targets, 1, MAX_TARGET_MARKS);
}

// With 4 targets, i = 1 gives -90 + 90 = 0 degrees, which is (1, 0), the right-hand side.
Vec2f TowerVisual::target_mark_direction(int i, int targets) {
    int n = target_mark_count(targets);
    return polar(1.0f, -0.5f * PI + 2.0f * PI * static_cast<float>(i) / static_cast<float>(n));
}

void TowerVisual::draw_core(Canvas& canvas, Vec2f center, float scale, Color tint, float flash,
                            float aperture_angle, int targets, bool broken, Color stored_tint,
                            float stored_strength) {
    // Written as a negated comparison so that NaN is refused too. Returning before save() keeps
    // the canvas stack balanced, and highlight_width below divides by scale.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    // The finite test comes first because std::clamp passes NaN through. An infinite flash counts
    // as 0, not 1.
    flash = std::isfinite(flash) ? std::clamp(flash, 0.0f, 1.0f) : 0.0f;
    stored_strength =
        std::isfinite(stored_strength) ? std::clamp(stored_strength, 0.0f, 1.0f) : 0.0f;
    if (!std::isfinite(aperture_angle)) aperture_angle = 0.0f;
    const Color ink = broken ? tint.darkened(0.62f) : tint;

    canvas.save();
    canvas.translate(center.x, center.y);
    canvas.scale(scale);

    // Plates.
    canvas.fill_polygon(hex_at({0, 0}, 25), Color::from_hex(0x27424c));
    // This radius is tied to CROWN: at 21.5 the upper side vertices fall on (±18.6, -10.75), the
    // outer corners of the chevron. Change both together.
    canvas.fill_polygon(hex_at({0, 0}, 21.5f), ink);
    canvas.fill_polygon(CROWN, ink.lightened(0.6f).with_alpha(0.8f));
    Color inner = Color::from_hex(0x244b59);
    canvas.fill_polygon(hex_at({0, 1}, 18.7f), broken ? inner.darkened(0.25f) : inner);

    // The well and the energy cell, coloured by the energy held.
    canvas.fill_disc({0, 0}, 15, Color::from_hex(0x1a3440));
    Color cell = Color::from_hex(0x56b7c0).blend(stored_tint, stored_strength);
    canvas.fill_disc({0, 0}, 10.5f, broken ? cell.darkened(0.65f) : cell);
    // The flash is blended last, so it whitens the stored colour as well as the base colour.
    Color face = Color::from_hex(0xb4f6ed)
                     .blend(stored_tint.lightened(0.25f), stored_strength)
                     .blend(Color{1, 1, 1, 1}, flash);
    canvas.fill_disc({-0.8f, -1}, 9, broken ? face.darkened(0.72f) : face);

    // The canvas multiplies widths by scale, so dividing by it here sets a floor of 0.65 after
    // scaling. At scale 0.5 the result is 0.65 / 0.5 = 1.3 local units, which comes out as 0.65
    // again.
    float highlight_width = std::max(0.65f, 0.9f * scale) / scale;
    canvas.stroke_arc({0, 0}, 22, -0.84f * PI, -0.2f * PI, 0, highlight_width,
                      Color::from_hex(0xeafff7, broken ? 0.22f : 0.7f));

    // The aperture shows where the core aims.
    Vec2f d = polar(1.0f, aperture_angle);
    // The slit runs from 3 units behind the centre to 4 in front, and the bright dot marks the
    // front end, so the two directions can be told apart.
    Vec2f front{4 * d.x, 4 * d.y};
    canvas.stroke_line({-3 * d.x, -3 * d.y}, front, 3.2f, Color::from_hex(0x1b424c));
    canvas.fill_disc(front, 1.6f, Color::from_hex(broken ? 0x736a73 : 0xe7ffff));

    // One mark per target of the central emitter.
    int n = target_mark_count(targets);
    for (int i = 0; i < n; ++i) {
        Vec2f m = target_mark_direction(i, n);
        canvas.fill_disc({18 * m.x, 18 * m.y}, 1.35f, Color::from_hex(0x275463));
    }

    // Drawn last so that the crack runs across all the plates and the cell.
    if (broken) {
        static constexpr std::array<Vec2f, 4> CRACK = {{{-9, -18}, {2, -5}, {-3, 4}, {8, 20}}};
        canvas.stroke_polyline(CRACK, 2, Color::from_hex(0x071221));
    }
    canvas.restore();
}

void TowerVisual::draw_preview(Canvas& canvas, Vec2f center, float scale, float angle,
                               std::span<const int> slots, std::span<const int> levels,
                               double clock, bool broken, float beat_strength) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;
    if (!std::isfinite(angle)) angle = 0.0f;
    // A fallen tower has no beat, whatever strength is passed in.
    float beat =
        broken || !std::isfinite(beat_strength) ? 0.0f : std::clamp(beat_strength, 0.0f, 1.0f);
    // The remainder is taken in double before narrowing, so a long-running clock keeps its fine
    // steps as a float. A clock of 10 gives about 3.72.
    float phase =
        std::isfinite(clock) ? static_cast<float>(std::fmod(clock, 2.0 * std::numbers::pi)) : 0.0f;

    canvas.save();
    canvas.translate(center.x, center.y);
    canvas.scale(scale);

    canvas.fill_disc({0, 5}, 61, Color{0.01f, 0.03f, 0.05f, 0.3f});

    // The ring, gapped and scattered when the tower has fallen.
    const Color track = Color::from_hex(0x263e4a), line = Color::from_hex(0x3b5664);
    if (!broken) {
        canvas.stroke_circle({0, 0}, 54, 4, track);
        canvas.stroke_circle({0, 0}, 54, 1.1f, line);
    } else {
        // The arcs leave gaps at 2.2 to 2.47 and at 6.25 to about 6.68 radians. The three
        // fragments below lie at those angles just outside the ring, so arcs and fragments must be
        // moved together.
        for (auto [a, b] : {std::pair{0.4f, 2.2f}, std::pair{2.47f, 6.25f}}) {
            canvas.stroke_arc({0, 0}, 54, a, b, 0, 4, track);
            canvas.stroke_arc({0, 0}, 54, a, b, 0, 1.1f, line);
        }
        for (Vec2f p : {Vec2f{61, 20}, Vec2f{-42, 48}, Vec2f{-48, 44}}) {
            canvas.fill_polygon(hex_at(p, 3.5f), Color::from_hex(0x517684));
        }
    }
    // Angles here ignore `angle`, so the highlight stays at the top of the screen while the
    // sockets turn. Its span also misses both gaps of the broken ring.
    canvas.stroke_arc({0, 0}, 54, -0.92f * PI, -0.08f * PI, 0, 1.15f,
                      Color::from_hex(0x8cabb6, 0.65f));

    for (int s = 0; s < 6; ++s) {
        int kind = s < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(s)] : -1;
        float dir = angle + static_cast<float>(s) * PI / 3.0f;
        Vec2f u = polar(1.0f, dir);
        Vec2f socket{54 * u.x, 54 * u.y};
        canvas.stroke_line({30 * u.x, 30 * u.y}, socket, 2, Color::from_hex(0x2b414d));
        canvas.fill_disc({socket.x, socket.y + 2}, 13, Color::from_hex(0x0b1721));
        // The level is looked up by weapon kind, not by slot, and the range checks must precede
        // the index. With slots[2] = 4 and levels[4] = 0, slot 2 is drawn empty.
        bool equipped = kind >= 0 && kind < CombatSymbols::WEAPON_COUNT &&
                        kind < static_cast<int>(levels.size()) &&
                        levels[static_cast<size_t>(kind)] > 0;
        if (equipped) {
            Color weapon = CombatSymbols::color(kind);
            if (broken) weapon = weapon.darkened(0.55f);
            canvas.fill_disc(socket, 13.5f, Color::from_hex(0x1a303f));
            canvas.stroke_circle(socket, 13.5f, 1.2f, weapon.with_alpha(0.52f));
            // The inner save keeps this socket's shift, turn and shrink from reaching the next
            // one. Turning by dir makes the glyph's own x axis point outward.
            canvas.save();
            canvas.translate(socket.x, socket.y);
            canvas.rotate(dir);
            canvas.scale(0.61f);
            CombatSymbols::draw_symbol(canvas, kind, weapon, phase);
            canvas.restore();
        } else {
            canvas.fill_disc(socket, 10, Color::from_hex(0x142630));
            canvas.stroke_circle(socket, 10, 1.2f, Color::from_hex(0x36505c));
            canvas.fill_disc(socket, 2.2f, Color::from_hex(0x607984));
        }
    }

    canvas.stroke_circle({0, 0}, 31.5f, 3, Color::from_hex(0x233d49));
    if (!broken) canvas.stroke_circle({0, 0}, 31.5f, 2, Color::from_hex(0x75e4d4));
    // Must come before draw_core, which applies center and scale again.
    canvas.restore();

    // A full beat enlarges the core by 2.2 %, so its outer radius of 25 becomes 25.55 and stays
    // inside the ring at 31.5. Passing angle as the aperture makes the core point at slot 0.
    draw_core(canvas, center, scale * (1.0f + 0.022f * beat), Color::from_hex(0xc5eee9), 0.0f,
              angle, 1, broken);
}

}  // namespace zivolo
