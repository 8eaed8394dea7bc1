#pragma once

// The weapon colours and the vector glyph of each weapon and of the core, so a
// weapon looks the same on the ring, on a flying icon, on a draft card and in
// the hangar.
//
// Glyph frame. A glyph is drawn around the canvas origin in glyph units, about
// 36 across, facing +x (the firing direction), under whatever transform the
// caller set: the battlefield draws it at 0.61 turned to the module's aim, an
// icon at its own scale. Most glyphs are built from shaded plates ("facets")
// lit from the upper left and small lit discs.

#include <array>
#include <span>

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;

class CombatSymbols {
public:
    static constexpr int WEAPON_COUNT = 12;
    // Tells the twelve weapons apart everywhere, by ModuleKind.
    static const std::array<Color, WEAPON_COUNT> COLORS;

    // Glyph polygons, in glyph units.
    static constexpr std::array<Vec2f, 4> DIAMOND = {{{16, 0}, {0, 9}, {-16, 0}, {0, -9}}};
    // An open zigzag; enemies wear it too.
    static constexpr std::array<Vec2f, 4> LIGHTNING = {{{-7, -15}, {4, -3}, {-4, 3}, {8, 15}}};
    static constexpr std::array<Vec2f, 5> BLADE = {
        {{2.5f, -3.0f}, {8.5f, -9.2f}, {17, -9}, {10.5f, -4.2f}, {3.5f, 1.8f}}};
    static constexpr std::array<Vec2f, 10> SHIELD = {{{-11, -12},
                                                      {2, -11.6f},
                                                      {9.5f, -8},
                                                      {14, -4},
                                                      {16, 0},
                                                      {14, 4},
                                                      {9.5f, 8},
                                                      {2, 11.6f},
                                                      {-11, 12},
                                                      {-11, -12}}};
    // An open zigzag, one branch of the electric field.
    static constexpr std::array<Vec2f, 4> BOLT = {{{8, -8}, {15, -3}, {10.5f, 1}, {17, 7}}};
    static constexpr std::array<Vec2f, 4> DART = {{{17, 0}, {-9, 9}, {-4, 0}, {-9, -9}}};
    static constexpr std::array<Vec2f, 7> HEX = {{{13, 0},
                                                  {6.5f, 11.2583f},
                                                  {-6.5f, 11.2583f},
                                                  {-13, 0},
                                                  {-6.5f, -11.2583f},
                                                  {6.5f, -11.2583f},
                                                  {13, 0}}};

    // The weapon's colour; a kind outside 0..11 is clamped into the table.
    static Color color(int kind);
    // The glyph of `kind` (-1 the core, 0..11 a weapon) in `ink` around the
    // origin; other kinds draw nothing. `phase` (rad) turns the blades (3) and
    // the field's bolts (6).
    static void draw_symbol(Canvas& canvas, int kind, Color ink, float phase = 0.0f);

    // A shaded plate: drop shadow, body lit from the upper left, outline and
    // bright top edges.
    static void facet(Canvas& canvas, std::span<const Vec2f> polygon, Color ink);
    // A lit disc: shadow, halo, body, face, rim and a highlight dot.
    static void disc(Canvas& canvas, Vec2f center, float radius, Color ink);
};

}  // namespace zivolo
