/*
 * Builds the picture behind the battle in two parts: a still layer handed to the canvas under a
 * version key, then stars and hairlines drawn directly on top in each call. The gradient texture
 * is made before the layer, because the layer's painter draws it. Star places are fixed in the
 * constructor, so drawing uses no random numbers and only the clock changes a star's look. The
 * tint comes from the campaign stage and colours both glows.
 */
#include "view/battlefield/arena_backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/random_stream.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/pulse_fronts.hpp"

namespace zivolo {

namespace {

const Color GRID_INK = Color::from_hex(0x4d77bd, 0.025f);
// The alpha here is not what appears on screen: draw replaces it for each star.
const Color STAR_INK{0.56f, 0.76f, 0.83f, 1.0f};
const Color HAIRLINE_INK{0.3f, 0.5f, 0.59f, 0.045f};
// The second glow leans toward violet.
const Color VIOLET = Color::from_hex(0x7432ca);
constexpr uint64_t LAYER = Canvas::layer_id("arena_backdrop");

// The axis is tilted, and the lightest stop sits just before the middle, so both ends fall off to
// near black.
Gradient night_gradient() {
    Gradient g;
    g.kind = Gradient::Kind::linear;
    g.from = {0.1f, 0.0f};
    g.to = {0.85f, 1.0f};
    g.stops = {{0.0f, Color::from_hex(0x03091e)},
               {0.47f, Color::from_hex(0x0a1836)},
               {1.0f, Color::from_hex(0x03081a)}};
    return g;
}

}  // namespace

const std::array<Color, ArenaBackdrop::STAGE_COUNT> ArenaBackdrop::CAMPAIGN_TINTS = {
    Color::from_hex(0x1259e0), Color::from_hex(0x773dd4), Color::from_hex(0x125fa3),
    Color::from_hex(0x6033ce), Color::from_hex(0x007fd8), Color::from_hex(0x6d39cb),
    Color::from_hex(0x087e87), Color::from_hex(0x8c2b6b), Color::from_hex(0x4e2d9f),
    Color::from_hex(0x8a5b55)};

// Each star takes exactly three numbers from the stream, 276 for all 92. Changing that count or
// the order shifts what every later user of the same stream receives. The named locals keep x
// drawn before y.
ArenaBackdrop::ArenaBackdrop(RandomStream& rng) {
    for (Star& s : _stars) {
        const double x = rng.randf();
        const double y = rng.randf();
        s.at = {static_cast<float>(x), static_cast<float>(y)};
        s.radius = static_cast<float>(rng.randf_range(0.5, 1.3));
    }
}

ArenaBackdrop::~ArenaBackdrop() = default;

Color ArenaBackdrop::stage_tint(int64_t stage) {
    // Stages count from 1 and the table from 0: stage 0 gives index 0, stage 3 gives index 2 and
    // stage 12 gives index 9.
    const int64_t i = std::clamp<int64_t>(stage, 1, STAGE_COUNT) - 1;
    return CAMPAIGN_TINTS[static_cast<size_t>(i)];
}

Color ArenaBackdrop::battle_tint(const BattleSimulation* sim) {
    if (!sim || !sim->is_campaign()) return stage_tint(1);
    return stage_tint(sim->campaign_stage);
}

void ArenaBackdrop::_ensure_gradient(Canvas& canvas) {
    // A texture belongs to the canvas it was made on.
    const Vec2f size = canvas.texture_size(_gradient);
    // All conditions must hold to keep the texture. A change of canvas, or a size other than the
    // expected one, leads to a new one.
    if (_gradient != NO_TEXTURE && _gradient_canvas == &canvas && size.x == GRADIENT_WIDTH &&
        size.y == GRADIENT_HEIGHT) {
        return;
    }
    _gradient = canvas.create_gradient_texture(night_gradient(), GRADIENT_WIDTH, GRADIENT_HEIGHT);
    _gradient_canvas = &canvas;
}

void ArenaBackdrop::_draw_grid(Canvas& canvas, const Rect2& a, const BattlefieldShapes& shapes) {
    PulseFronts pen(canvas, a, shapes.glow_texture());
    const auto left = static_cast<float>(a.x), top = static_cast<float>(a.y);
    const auto right = static_cast<float>(a.x + a.w), bottom = static_cast<float>(a.y + a.h);
    // Seven lines at eighths of the height and, below, five at sixths of the width; none falls on
    // the border itself. Each line stops 20 pixels short of the edges it runs towards.
    for (int k = 1; k <= 7; ++k) {
        const float y = top + static_cast<float>(k) * static_cast<float>(a.h) / 8.0f;
        pen.draw_pulse_line({left + 20.0f, y}, {right - 20.0f, y}, GRID_INK, 1.0f);
    }
    for (int k = 1; k <= 5; ++k) {
        const float x = left + static_cast<float>(k) * static_cast<float>(a.w) / 6.0f;
        pen.draw_pulse_line({x, top + 20.0f}, {x, bottom - 20.0f}, GRID_INK, 1.0f);
    }
}

void ArenaBackdrop::draw(Canvas& canvas, const Rect2& area, const BattleSimulation* sim,
                         const BattlefieldShapes& shapes, double time) {
    // Written as negations so that a NaN size is turned away along with zero and negative ones.
    if (!(area.w > 0.0) || !(area.h > 0.0)) return;
    _ensure_gradient(canvas);
    const auto w = static_cast<float>(area.w), h = static_cast<float>(area.h);
    const auto x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);

    // The gradient, the glows and the grid stand still: they are painted once
    // and copied each frame until the window, the stage or the arena changes.
    const Color tint = battle_tint(sim);
    const Rect2 arena = sim ? sim->arena : Rect2{};
    // Whatever the painter below reads and can change has to be in this key, or the canvas would
    // go on showing the old picture. The flag for a battle tells a missing one from one whose
    // arena is all zeros. The clock stays out, since it would force a repaint each frame.
    const double key[] = {area.x,
                          area.y,
                          area.w,
                          area.h,
                          tint.r,
                          tint.g,
                          tint.b,
                          sim ? 1.0 : 0.0,
                          arena.x,
                          arena.y,
                          arena.w,
                          arena.h,
                          static_cast<double>(shapes.glow_texture())};
    canvas.draw_layer(LAYER, area, Canvas::layer_version(key), [&](Canvas& c) {
        c.draw_texture(_gradient, area);
        shapes.draw_glow(c, {x0 + 0.04f * w, y0 + 0.38f * h}, 0.76f * w, tint, 0.12f);
        shapes.draw_glow(c, {x0 + 0.96f * w, y0 + 0.7f * h}, 0.64f * w, tint.blend(VIOLET, 0.5f),
                         0.1f);
        if (sim) _draw_grid(c, arena, shapes);
    });

    for (size_t i = 0; i < _stars.size(); ++i) {
        const Star& s = _stars[i];
        // Alpha swings between 0.065 and 0.135. The index serves as a phase in radians, so
        // neighbouring stars are out of step.
        const double twinkle = 0.1 + 0.035 * std::sin(0.3 * time + static_cast<double>(i));
        canvas.fill_disc({x0 + s.at.x * w, y0 + s.at.y * h}, s.radius,
                         STAR_INK.with_alpha(static_cast<float>(twinkle)));
    }

    // Offsets are 60, 200, 340 and 480 pixels and do not scale with the view. Each line crosses
    // its edge at its midpoint, so half of it lies outside the area; those on the right start 180
    // pixels lower.
    for (int k = 0; k < 4; ++k) {
        const float o = 60.0f + 140.0f * static_cast<float>(k);
        canvas.stroke_line({x0 - 30.0f, y0 + o}, {x0 + 30.0f, y0 + o + 110.0f}, 1.0f, HAIRLINE_INK);
        canvas.stroke_line({x0 + w - 30.0f, y0 + o + 180.0f}, {x0 + w + 30.0f, y0 + o + 290.0f},
                           1.0f, HAIRLINE_INK);
    }
}

}  // namespace zivolo
