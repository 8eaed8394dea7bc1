/*
 * Paints the tower from back to front, and the combo plate in a separate pass. draw_structure
 * first condenses battle and view state into one Frame, so the parts that share the rhythm light,
 * stored tint or health share agree within a drawing. The private draw methods then paint over one
 * another in call order, from the base out to blades, shield and field. They use the battle
 * without a null test, so they rely on the check at the top of draw_structure. draw_combo_label
 * needs no Frame and reads the view directly.
 */
#include "view/battlefield/tower_layer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "platform/sdl/canvas.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/battlefield/effect_context.hpp"
#include "view/battlefield/electric_field.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/battlefield/tower_visual.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
constexpr int BLADES = 3;
constexpr int SHIELD = 5;
constexpr int FIELD = 6;
const Color CORE_INK = Color::from_hex(0xc5eee9);
const Color WHITE{1, 1, 1, 1};

// A negative radius lands on the opposite side of the origin, which _draw_core uses for its kick.
Vec2f polar(Vec2f origin, float radius, float angle) {
    return {origin.x + radius * std::cos(angle), origin.y + radius * std::sin(angle)};
}

Vec2f offset(Vec2f p, float dx, float dy) {
    return {p.x + dx, p.y + dy};
}

Vec2f to_f(Vec2 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// Using floor keeps negative input in the same cycle: -0.25 gives 0.75, not -0.25. The subtraction
// is done in double, so the phase stays fine when the clock has grown large.
float fract(double x) {
    return static_cast<float>(x - std::floor(x));
}

}  // namespace

const Color TowerLayer::HEALTH_COLOR = Color::from_hex(0x75e4d4);
const Color TowerLayer::LOW_HEALTH_COLOR = Color::from_hex(0xff8d77);
const Color TowerLayer::CLEAR_READY_COLOR = Color::from_hex(0xff454c);

// Values shared by the whole layer, taken once per drawing.
struct TowerLayer::Frame {
    const BattleSimulation* sim = nullptr;
    Vec2f c;         // the core's centre, shaken
    float b = 0.0f;  // beat accent
    float e = 0.0f;  // stored energy
    float S = 0.0f;  // stored strength
    Color stored;    // stored tint
    // Swells the rim, the health arc and the core, while tap_light below drives the strength and
    // colour of the light.
    float tap = 0.0f;
    float tap_light = 0.0f;
    bool clear_ready = false;
    float L = 0.0f;       // rhythm light
    Color energy;         // colour of the rhythm light
    float health = 0.0f;  // share of health left
    Color health_ink;
};

// The divisor is at least 1, so a zero maximum cannot divide by zero. 30 of 120 gives 0.25 and a
// span of about 1.57, a quarter turn. Shares outside 0..1 are clamped, and a share that is not
// finite gives an empty arc.
float TowerLayer::health_arc_span(double health, double max_health) {
    const double f = health / std::max(1.0, max_health);
    return std::isfinite(f) ? TAU * static_cast<float>(std::clamp(f, 0.0, 1.0)) : 0.0f;
}

// A NaN share fails the comparison and so also gets the low colour.
Color TowerLayer::health_color(double fraction) {
    return fraction > LOW_HEALTH ? HEALTH_COLOR : LOW_HEALTH_COLOR;
}

// _draw_slots asks this before drawing a chevron. Ids missing from the list, negative ones
// included, count as not aimed.
bool TowerLayer::is_aimed_weapon(int module) {
    switch (module) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 7:
        case 8:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

// ---- The layer ----------------------------------------------------------------------

void TowerLayer::draw_structure(Canvas& canvas, const Battlefield& view) {
    if (!view.sim) return;
    const BattleSimulation& sim = *view.sim;
    Frame fr;
    fr.sim = &sim;
    fr.c = offset(to_f(sim.center), view._shake_offset.x, view._shake_offset.y);
    fr.b = BattlefieldShapes::beat_accent(&sim);
    // Energy that is negative or not finite counts as none, so no NaN reaches the strengths and
    // tints derived from it.
    const double e = std::isfinite(sim.pulse_energy) ? std::max(0.0, sim.pulse_energy) : 0.0;
    fr.e = static_cast<float>(e);
    fr.clear_ready = view._pulse_clear_ready;
    fr.S = static_cast<float>(EnergyPalette::strength(e));
    // The floor of 0.72 keeps the core strongly tinted in the clear-ready state even when little
    // energy is held. The waves still depend on fr.e, which this does not raise.
    if (fr.clear_ready) fr.S = std::max(fr.S, 0.72f);
    fr.stored = fr.clear_ready ? CLEAR_READY_COLOR : EnergyPalette::tint(e);
    fr.tap = view.tower_tap_amount();
    fr.tap_light = view.tower_tap_light();

    // The rhythm light: the latest tap, a streak's glow, or the energy held.
    const float g = view._core_rhythm_glow;
    // The strongest source wins; they do not add up. With no tap, a glow of 0.5 at strength 0.8
    // gives 0.25 * 0.8 = 0.2, while S = 0.5 on a full beat gives 0.5 * 0.44 = 0.22, so L is 0.22.
    // Squaring the glow makes it fall off faster as it fades.
    fr.L =
        std::max({fr.tap_light, g * g * view._core_rhythm_strength, fr.S * (0.18f + 0.26f * fr.b)});
    // The colour goes by priority, not by strength: tap, then streak, then stored energy. In the
    // case above the streak's tint is used although the stored energy set the brightness.
    fr.energy = fr.tap_light > 0.01f ? view._tap_tint
                : g > 0.01f          ? view._core_rhythm_tint
                                     : fr.stored;
    // Dividing the span by a full turn gives back the share with the clamping and finite check of
    // health_arc_span already applied.
    fr.health = health_arc_span(sim.health, sim.max_health) / TAU;
    fr.health_ink = health_color(fr.health);
    // This has to follow the choices above, since it replaces their colours and can only raise the
    // light.
    if (fr.clear_ready) {
        fr.L = std::max(fr.L, view._clear_ready_light * (0.42f + 0.4f * fr.b));
        fr.energy = CLEAR_READY_COLOR;
        fr.health_ink = CLEAR_READY_COLOR;
    }

    // Later calls cover earlier ones, so the order is part of the picture: the core goes over the
    // waves and the health arc, and blades, shield and field go on top.
    _draw_base_and_rim(canvas, view, fr);
    _draw_slots(canvas, view, fr);
    if (fr.e > 0.0f) _draw_stored_energy(canvas, view, fr);
    _draw_health_arc(canvas, view, fr);
    _draw_core(canvas, view, fr);
    if (view.is_module_visible(BLADES)) _draw_blades(canvas, view, fr);
    if (view.is_module_visible(SHIELD)) _draw_shield(canvas, view, fr);
    if (view.is_module_visible(FIELD)) {
        const EffectContext ctx{&view.shapes(), sim.arena, view._shake_offset, view._visual_time};
        // The enemy count comes from enemies.size(), so positions stored beyond it are not passed
        // on.
        ElectricField::draw(
            canvas, ctx, fr.c, static_cast<float>(sim.field_radius()), sim.module_levels[FIELD],
            fr.b, view._field_flash,
            {sim.enemies.enemy_positions.data(), static_cast<size_t>(sim.enemies.size())});
    }
}

void TowerLayer::_draw_base_and_rim(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const BattlefieldShapes& shapes = view.shapes();
    const float b = fr.b;
    shapes.draw_glow(canvas, offset(fr.c, 0, 8), 91.0f, Color::from_hex(0x020b13), 0.42f);
    shapes.draw_glow(canvas, fr.c, 80.0f * (1.0f + 0.02f * b), Color::from_hex(0x37bbc6),
                     0.075f + 0.022f * b + 0.035f * view._core_attack_flash);
    canvas.fill_disc(offset(fr.c, 0, 4), 61.0f, Color{0.01f, 0.03f, 0.05f, 0.3f});

    // Beat and tap both widen the rim: with both at 1 it is 54 * 1.018 + 2.4, about 57.4 px.
    const float rim = SOCKET_RADIUS * (1.0f + 0.018f * b) + 2.4f * fr.tap;
    canvas.stroke_circle(fr.c, rim, 4.0f, Color::from_hex(0x263e4a).lightened(0.035f * b));
    canvas.stroke_circle(fr.c, rim, 1.1f + 0.15f * b,
                         Color::from_hex(0x3b5664).lightened(0.08f * b));
    // The angles run through -PI / 2, which is straight up on screen, so this highlight lies on
    // the upper half of the rim.
    canvas.stroke_arc(fr.c, rim, -0.92f * PI, -0.08f * PI, 0, 1.15f,
                      Color::from_hex(0x8cabb6, 0.65f + 0.12f * b));
}

// ---- Slots and modules ------------------------------------------------------------------

void TowerLayer::_draw_slots(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const BattleSimulation& sim = *fr.sim;
    for (int s = 0; s < BattleSimulation::SLOT_COUNT; ++s) {
        // The slots sit a sixth of a turn apart, so the 6 has to agree with SLOT_COUNT for them to
        // spread evenly.
        const float angle = static_cast<float>(sim.ring_angle) + static_cast<float>(s) * TAU / 6.0f;
        const Vec2f d{std::cos(angle), std::sin(angle)};
        const int m = sim.module_slots[static_cast<size_t>(s)];
        // The range test comes first because m is later used as an index into the recoil, angle
        // and level data. A slot value outside the range is drawn as an empty socket.
        const bool filled = m >= 0 && m < CombatSymbols::WEAPON_COUNT && sim.is_equipped(m);
        // A filled socket follows the module's drawn position, which need not lie on the ring, so
        // the spoke below stretches to wherever the module is shown.
        const Vec2f socket =
            filled ? to_f(view.module_visual_position(m)) : polar(fr.c, SOCKET_RADIUS, angle);
        canvas.stroke_line(polar(fr.c, SPOKE_RADIUS, angle), socket, 2.0f,
                           Color::from_hex(0x2b414d));
        canvas.fill_disc(offset(socket, 0, 2), 13.0f, Color::from_hex(0x0b1721));
        // A module that is equipped but not yet visible takes the else branch and leaves an empty
        // socket at its place.
        if (filled && view.is_module_visible(m)) {
            const Color ink = CombatSymbols::color(m);
            const float recoil = view._module_recoil[static_cast<size_t>(m)];
            // The feed line stops 13 px short of the socket's centre, at the edge of the backing
            // disc, and brightens as the weapon recoils.
            canvas.stroke_line(polar(fr.c, FEED_RADIUS, angle),
                               {socket.x - 13.0f * d.x, socket.y - 13.0f * d.y}, 1.3f,
                               ink.with_alpha(0.24f + 0.45f * recoil));
            _draw_module(canvas, view, fr, m, socket);
            if (is_aimed_weapon(m) && view._manual_indicator > 0.01f) {
                _draw_forward_indicator(canvas, view, m, socket);
            }
        } else {
            canvas.fill_disc(socket, 10.0f, Color::from_hex(0x142630));
            canvas.stroke_circle(socket, 10.0f, 1.2f, Color::from_hex(0x36505c));
            canvas.fill_disc(socket, 2.2f, Color::from_hex(0x607984));
        }
    }
}

void TowerLayer::_draw_module(Canvas& canvas, const Battlefield& view, const Frame& fr, int k,
                              Vec2f p) {
    const auto i = static_cast<size_t>(k);
    const BattlefieldShapes& shapes = view.shapes();
    const Color ink = CombatSymbols::color(k);
    const float R = view._module_recoil[i];
    const float a = view._module_angles[i];
    const int level = fr.sim->module_levels[i];
    // The weapons that work around the core breathe with the beat.
    const float eb = k == 3 || k == 5 || k == 6 || k == 9 ? fr.b : 0.0f;
    const Vec2f dir{std::cos(a), std::sin(a)};
    // Full recoil moves the module 2 px against its aim. The housing, mount and glyph are all
    // placed from o, so they move as one.
    const Vec2f o{p.x - 2.0f * R * dir.x, p.y - 2.0f * R * dir.y};

    shapes.draw_glow(canvas, o, 29.0f + 13.0f * R, ink, 0.12f + 0.05f * eb + 0.44f * R);
    canvas.fill_disc(offset(o, 0, 3), 14.5f, Color::from_hex(0x03091b));
    canvas.fill_disc(o, 13.5f, Color::from_hex(0x2a4161));
    canvas.fill_disc(o, 11.7f, Color::from_hex(0x101a32));
    canvas.stroke_circle(o, 12.5f, 1.3f, ink.with_alpha(0.58f + 0.07f * eb + 0.25f * R));
    canvas.stroke_arc(o, 12.2f, -0.92f * PI, -0.25f * PI, 0, 1.2f,
                      ink.lightened(0.45f).with_alpha(0.55f + 0.05f * eb + 0.3f * R));

    // The mount: a short bar across the line from the core, on the inner side.
    float rx = p.x - fr.c.x, ry = p.y - fr.c.y;
    const float len = std::hypot(rx, ry);
    // A module at the core's centre has no outward direction, and dividing by its length would
    // give unusable coordinates, so it gets no mount. The direction is measured from p, not o, so
    // recoil does not swing the bar.
    if (len > 0.0001f) {
        rx /= len;
        ry /= len;
        const Vec2f m{o.x - 8.8f * rx, o.y - 8.8f * ry};
        canvas.stroke_line({m.x + 3.0f * ry, m.y - 3.0f * rx}, {m.x - 3.0f * ry, m.y + 3.0f * rx},
                           2.2f, ink.darkened(0.4f).with_alpha(0.8f));
    }

    if (R > 0.02f) shapes.draw_glow(canvas, polar(o, 12.0f, a), 13.0f, ink, 0.4f * R);

    const double clock = view._visual_time;
    const float phase = k == 3 || k == 6 ? static_cast<float>(0.4 * clock) : 0.0f;
    // The outer save holds position and rotation, the inner one adds only the glyph's scale.
    // Restoring the inner state first lets the level marks turn with the glyph but keep their
    // sizes in full pixels. Each save needs its restore, or the transform would leak into later
    // drawing.
    canvas.save();
    canvas.translate(o.x, o.y);
    canvas.rotate(a);
    canvas.save();
    canvas.scale(0.61f);
    CombatSymbols::draw_symbol(canvas, k, ink.lightened(0.3f * R), phase);
    canvas.restore();
    // Level marks: a short row beside the glyph that turns with it.
    const int marks = std::clamp(level, 0, 4);
    // Four marks sit at x = -4.5, -1.5, 1.5 and 4.5, centred under the glyph. Fewer marks fill the
    // same row from the left, and levels above 4 still show four.
    for (int j = 0; j < marks; ++j) {
        canvas.fill_disc({-4.5f + 3.0f * static_cast<float>(j), 14.3f}, 0.85f,
                         ink.with_alpha(0.8f));
    }
    canvas.restore();
}

void TowerLayer::_draw_forward_indicator(Canvas& canvas, const Battlefield& view, int k, Vec2f p) {
    const auto forward = static_cast<float>(view.sim->module_forward_angle(k));
    const Vec2f f{std::cos(forward), std::sin(forward)};
    // s is f turned by a quarter turn and spreads the two wings. With a forward angle of 0 the
    // points are (22, -4), (28, 0) and (22, 4) from p, a chevron pointing right.
    const Vec2f s{-f.y, f.x};
    const std::array<Vec2f, 3> chevron = {{{p.x + 22 * f.x - 4 * s.x, p.y + 22 * f.y - 4 * s.y},
                                           {p.x + 28 * f.x, p.y + 28 * f.y},
                                           {p.x + 22 * f.x + 4 * s.x, p.y + 22 * f.y + 4 * s.y}}};
    canvas.stroke_polyline(chevron, 1.1f,
                           CombatSymbols::color(k).with_alpha(0.4f * view._manual_indicator));
}

// ---- Stored energy, health and core ----------------------------------------------------

void TowerLayer::_draw_stored_energy(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const float S = fr.S, b = fr.b;
    const double T = view._visual_time;
    const float K = view._clear_ready_light;
    const Color tint = fr.stored;
    view.shapes().draw_glow(canvas, fr.c, 28.0f, tint, 0.12f + S * (0.3f + 0.24f * b));

    // The waves run faster and reach further as the energy grows.
    for (int v = 0; v < 3; ++v) {
        // The three waves run a third of a cycle apart. With S = 1 and K = 0 the rate is 0.8, so
        // at T = 2 the phases are 0.6, 0.93 and 0.27.
        const float ph = fract(T * (0.45 + 0.35 * S + 0.17 * K) + v / 3.0);
        // At S = 1 a wave travels from 41 px out to 82 px; as S nears 0 it turns back to the start
        // at 63 px.
        const float radius = WAVE_RADIUS + ph * (22.0f + 19.0f * S);
        // The sine is zero at both ends of the cycle, so a wave is invisible at the moment its
        // radius jumps back to the start.
        const float A = std::sin(PI * ph) * S * (0.3f + 0.2f * b);
        if (!(A > 0.001f)) continue;
        const float span = 0.35f + 0.48f * S;
        for (int k = 0; k < 3; ++k) {
            // The arcs of one wave start a third of a turn apart, about 2.09 rad, and span 0.83
            // rad at S = 1, which leaves gaps. The 0.32 offset per wave keeps the gaps of
            // successive waves from lining up.
            const float from = static_cast<float>(k) * TAU / 3.0f + 0.32f * static_cast<float>(v) +
                               static_cast<float>(0.09 * T);
            canvas.stroke_arc(fr.c, radius, from, from + span, 0, 5.0f, tint.with_alpha(0.26f * A));
            canvas.stroke_arc(fr.c, radius, from, from + span, 0, 0.8f + 0.8f * S,
                              tint.with_alpha(A));
        }
    }
    const Color mote = tint.lightened(0.4f).with_alpha(S * (0.5f + 0.4f * b));
    for (int k = 0; k < 4; ++k) {
        const float angle =
            static_cast<float>(k) * PI / 2.0f + static_cast<float>(T * (0.35 + 0.5 * S));
        canvas.fill_disc(polar(fr.c, MOTE_RADIUS + 0.5f * b, angle), 0.8f + 0.6f * S, mote);
    }
}

void TowerLayer::_draw_health_arc(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const float b = fr.b, L = fr.L;
    const float r = HEALTH_RADIUS * (1.0f + 0.012f * b + 0.06f * fr.tap);
    canvas.stroke_circle(fr.c, r, 3.0f, Color::from_hex(0x233d49));
    const float f = fr.health;
    // Without health only the dark track above remains, and a NaN share stops here too.
    if (!(f > 0.0f)) return;
    // The arc starts at the top and grows clockwise: a share of 0.25 ends at angle 0, on the
    // right.
    const float from = -0.5f * PI, to = from + TAU * f;
    // The point count follows the length, so short and long arcs look equally smooth: 72 points
    // for a full ring, 18 for a quarter, and at least 3 for a sliver.
    const int points = std::max(3, static_cast<int>(std::ceil(72.0f * f)));
    Color ink = fr.health_ink;
    // The two wide, faint strokes go down before the arc itself so that they read as a halo around
    // it. The bright thin line further down goes on last for the same reason.
    if (L > 0.001f) {
        canvas.stroke_arc(fr.c, r, from, to, points, 13.0f, fr.energy.with_alpha(0.1f * L));
        canvas.stroke_arc(fr.c, r, from, to, points, 7.0f, fr.energy.with_alpha(0.28f * L));
        ink = ink.blend(fr.energy, 0.9f * L);
    }
    const float flash = view._core_flash;
    canvas.stroke_arc(fr.c, r, from, to, points, 3.0f + 0.12f * b,
                      ink.lightened(0.04f * b + 0.12f * flash));
    if (L > 0.001f) {
        canvas.stroke_arc(fr.c, r, from, to, points, 1.1f,
                          fr.energy.lightened(0.55f).with_alpha(0.88f * L));
    }
    // A full ring has no open end, so the tip is marked only while some health is missing.
    if (flash > 0.01f && f < 1.0f) {
        const Vec2f tip = polar(fr.c, r, to);
        view.shapes().draw_glow(canvas, tip, 8.0f, ink, 0.3f * flash);
        canvas.fill_disc(tip, 1.4f, ink.lightened(0.5f).with_alpha(0.7f * flash));
    }
}

void TowerLayer::_draw_core(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const BattlefieldShapes& shapes = view.shapes();
    const float b = fr.b, L = fr.L, S = fr.S;
    const float attack = view._core_attack_flash;
    const float aim = view._core_attack_angle;
    // The terms add up to one scale for the whole core: a full beat with S = 1 and nothing else
    // active gives 1 + 0.022 + 0.085 = 1.107.
    const float B = 1.0f + b * (0.022f + 0.085f * S + 0.025f * view._clear_ready_light) +
                    0.06f * view._upgrade_glow + 0.06f * fr.tap;
    // Each volley kicks the core back against its aim.
    const Vec2f o = polar(fr.c, -1.6f * attack, aim);

    shapes.draw_glow(canvas, fr.c, 53.0f, CORE_INK, 0.12f + 0.025f * b + 0.22f * attack);
    // The white flash is blended in first and the energy colour second, so a strong light or a
    // large store tints over the flash. Taking the larger weight instead of the sum keeps two
    // strong sources from overshooting.
    const Color tint = CORE_INK.blend(WHITE, std::max(view._core_flash, 0.55f * attack))
                           .blend(fr.energy.lightened(0.18f), std::max(0.82f * L, 0.92f * S));
    TowerVisual::draw_core(canvas, o, B, tint, attack, aim, fr.sim->core_target_count(), false,
                           fr.stored, S);
    if (L > 0.001f) {
        shapes.draw_glow(canvas, o, 28.0f, fr.energy, 0.56f * L);
        canvas.fill_disc(o, 10.0f * B, fr.energy.lightened(0.35f).with_alpha(0.54f * L));
    }
    if (attack > 0.01f) {
        canvas.fill_disc(polar(o, 23.0f, aim), 3.6f * attack, CORE_INK.with_alpha(0.7f * attack));
    }
}

// ---- Blades and shield ---------------------------------------------------------------------

void TowerLayer::_draw_blades(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const BladeState st = fr.sim->blade_state();
    // Leaving on a count of zero also protects the division by n below. The negated test turns
    // away a NaN radius.
    if (st.count <= 0 || !(st.radius > 0.0)) return;
    const BattlefieldShapes& shapes = view.shapes();
    const float b = fr.b, flash = view._blade_flash;
    const Color ink = CombatSymbols::color(BLADES);
    const auto r = static_cast<float>(st.radius);
    const float scale = 1.0f + 0.02f * b;
    // The trail lengthens with the flash and with spin above 2, the latter by at most 0.14. A spin
    // of 4 without a flash gives 0.35 + 0.08 = 0.43 rad.
    const float sweep = 0.35f + 0.35f * flash +
                        std::min(0.14f, 0.04f * std::max(0.0f, static_cast<float>(st.spin) - 2.0f));
    // The limit is applied in 64 bits before narrowing, so a huge count cannot wrap to a negative
    // int. The spacing below uses n, so a limited set still spreads evenly around the ring.
    const int n = static_cast<int>(std::min<int64_t>(st.count, 64));
    const std::span<const Vec2f> blade = shapes.blade_polygon();
    for (int j = 0; j < n; ++j) {
        const float aj =
            static_cast<float>(st.angle) + static_cast<float>(j) * TAU / static_cast<float>(n);
        // Three strokes, each narrower and shorter than the last, build a trail that brightens
        // towards the blade. They cover angles below aj, so they lie behind a blade whose angle is
        // growing.
        canvas.stroke_arc(fr.c, r, aj - sweep, aj - 0.02f, 0, 11.0f * (1.0f + 0.02f * b),
                          ink.with_alpha(0.09f + 0.025f * b + 0.12f * flash));
        canvas.stroke_arc(fr.c, r, aj - 0.72f * sweep, aj - 0.02f, 0, 3.2f,
                          ink.with_alpha(0.38f + 0.07f * b + 0.35f * flash));
        canvas.stroke_arc(fr.c, r, aj - 0.4f * sweep, aj - 0.01f, 0, 0.8f,
                          Color::from_hex(0xfff9e5, 0.55f + 0.06f * b + 0.4f * flash));

        const Vec2f q = polar(fr.c, r, aj);
        shapes.draw_glow(canvas, q, 22.0f * (1.0f + 0.025f * b), ink,
                         0.13f + 0.045f * b + 0.18f * flash);
        // The extra quarter turn lines the polygon up with the direction of travel instead of the
        // radius.
        const float turn = aj + 0.5f * PI;
        // The same polygon is laid down three times: a dark copy 2 px lower as a shadow, the
        // coloured body, and a pale copy at 0.55 of the size as its core.
        BattlefieldShapes::draw_polygon_at(canvas, blade, offset(q, 0, 2), turn, {scale, scale},
                                           Color::from_hex(0x263f48));
        BattlefieldShapes::draw_polygon_at(canvas, blade, q, turn, {scale, scale},
                                           ink.lightened(0.04f * b));
        BattlefieldShapes::draw_polygon_at(canvas, blade, q, turn, {0.55f * scale, 0.55f * scale},
                                           Color::from_hex(0xfffdf1));
        // The edge highlight sits 3 px further out and runs along the tangent, 7 px behind the
        // blade's centre and 3 px ahead of it.
        const Vec2f out = polar(q, 3.0f, aj);
        const Vec2f t{-std::sin(aj), std::cos(aj)};
        canvas.stroke_line({out.x - 7.0f * t.x, out.y - 7.0f * t.y},
                           {out.x + 3.0f * t.x, out.y + 3.0f * t.y}, 1.1f,
                           Color::from_hex(0xfffef3, 0.85f));
    }
}

void TowerLayer::_draw_shield(Canvas& canvas, const Battlefield& view, const Frame& fr) {
    const BattleSimulation& sim = *fr.sim;
    const auto width = static_cast<float>(sim.shield_arc());
    if (!(width > 0.0f)) return;
    const auto axis = static_cast<float>(sim.module_forward_angle(SHIELD));
    // Charge is taken as a share of capacity, with a divisor of at least 1: 60 of 80 gives u =
    // 0.75. A share that is not finite draws the shield as empty.
    const double fill = sim.shield_charge / std::max(1.0, sim.shield_capacity());
    const float u = std::isfinite(fill) ? static_cast<float>(std::clamp(fill, 0.0, 1.0)) : 0.0f;
    // An empty shield keeps 30 percent of the beat's pulse and a full one takes all of it.
    const float sb = fr.b * (0.3f + 0.7f * u);
    const float flash = view._shield_flash;
    const Color base = CombatSymbols::color(SHIELD);
    const Color ink = base.lightened(0.07f * sb);
    // About 18 points per radian: a width of 2 gives 36, and narrow arcs keep at least 18.
    const int points = std::max(18, static_cast<int>(std::floor(18.0f * width)));
    // Within 0.01 rad of a full turn the two ends meet, so the shield becomes a closed circle
    // without end dots. Wider values also end up here instead of overlapping themselves.
    const bool full = width >= TAU - 0.01f;
    const float from = axis - 0.5f * width, to = axis + 0.5f * width;
    const float wide = 8.0f * (1.0f + 0.025f * sb), thin = 1.8f + flash;
    const Color wide_ink = ink.with_alpha(0.025f + 0.055f * u + 0.025f * sb + 0.12f * flash);
    const Color thin_ink = ink.with_alpha(0.16f + 0.44f * u + 0.06f * sb + 0.35f * flash);
    if (full) {
        canvas.stroke_circle(fr.c, SHIELD_RADIUS, wide, wide_ink, points);
        canvas.stroke_circle(fr.c, SHIELD_RADIUS, thin, thin_ink, points);
        return;
    }
    canvas.stroke_arc(fr.c, SHIELD_RADIUS, from, to, points, wide, wide_ink);
    canvas.stroke_arc(fr.c, SHIELD_RADIUS, from, to, points, thin, thin_ink);
    const Color dot = base.lightened(0.4f);
    canvas.fill_disc(polar(fr.c, SHIELD_RADIUS, from), 2.0f, dot);
    canvas.fill_disc(polar(fr.c, SHIELD_RADIUS, to), 2.0f, dot);
}

// ---- Combo plate -------------------------------------------------------------------------------

void TowerLayer::draw_combo_label(Canvas& canvas, const Battlefield& view) {
    const std::string label = view.combo_label();
    const float opacity = view._combo_visible;
    if (label.empty() || !(opacity > 0.001f)) return;
    const Rect2 rect = view.combo_label_rect();
    const Vec2f m{static_cast<float>(rect.x + rect.w / 2.0),
                  static_cast<float>(rect.y + rect.h / 2.0)};
    const int streak = view._combo_streak;
    const float cs = static_cast<float>(EnergyPalette::combo_strength(streak));
    const Color ink = EnergyPalette::charge_wave_tint(1.0, streak).lightened(0.12f);
    const float pop = view._combo_pop;

    // The 16 px taken off the width leave a margin of 8 px on each side. Measuring with the same
    // canvas that draws the text keeps the chosen size true to the result.
    const float size = combo_text_size(static_cast<float>(rect.w) - 16.0f,
                                       [&](float s) { return canvas.text_width(label, s); });
    const float tw = canvas.text_width(label, size);
    // The plate is sized from the measured text, not from the label's rect: text 80 px wide gives
    // a plate of 100 px centred on m.
    const Rect2 plate{m.x - (tw + 20.0f) / 2.0, m.y - 13.0, tw + 20.0, 26.0};
    canvas.fill_rounded_rect(plate, 8.0f, Color{0.015f, 0.04f, 0.085f, 0.88f * opacity});
    const auto bottom = static_cast<float>(plate.y + plate.h);
    canvas.stroke_line({static_cast<float>(plate.x) + 10.0f, bottom},
                       {static_cast<float>(plate.x + plate.w) - 10.0f, bottom}, 1.0f,
                       ink.with_alpha(opacity * (0.35f + 0.35f * pop)));

    TextStyle style;
    style.size = size;
    style.color = ink.with_alpha(opacity);
    style.outline = 2.0f;
    style.outline_color = Color::from_hex(0x061125, opacity);
    canvas.draw_text({m.x - tw / 2.0f, m.y + 5.0f}, label, style);

    // The ticks spring outward as the pop fades.
    if (pop > 0.01f) {
        for (float side : {-1.0f, 1.0f}) {
            // At pop = 1 a tick starts 15 px past the text, 5 px clear of the plate's edge, and it
            // drifts 8 px further as pop nears 0. The streak's strength sets only its length.
            const float x = m.x + side * (tw / 2.0f + 15.0f + 8.0f * (1.0f - pop));
            canvas.stroke_line({x, m.y}, {x + side * (3.0f + 3.0f * cs), m.y}, 1.3f,
                               ink.with_alpha(pop * opacity));
        }
    }
}

}  // namespace zivolo
