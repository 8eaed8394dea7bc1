#pragma once

// The battlefield's background, drawn first and never shaken: a dark gradient
// over the whole view, two large glows in the tint of the campaign stage, a
// faint grid inside the arena, slowly twinkling stars and thin hairlines at
// both edges. Without a battle only the grid is left out.
//
// The stars are scattered once, from the view's own random stream, as
// fractions of the view's size, so they keep their places when the window is
// resized. The gradient texture is made at the first drawing on a canvas.
// The still part (gradient, glows, grid) is a cached layer of the canvas.

#include <array>
#include <cstdint>

#include "platform/color.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/value.hpp"

namespace zivolo {

class BattleSimulation;
class BattlefieldShapes;
class RandomStream;

class ArenaBackdrop {
public:
    static constexpr int STAR_COUNT = 92;
    static constexpr int STAGE_COUNT = 10;
    // The background tint of each campaign stage; endless battles take the first.
    static const std::array<Color, STAGE_COUNT> CAMPAIGN_TINTS;
    static constexpr int GRADIENT_WIDTH = 64;
    static constexpr int GRADIENT_HEIGHT = 512;

    struct Star {
        Vec2f at;  // fractions of the view's width and height
        float radius = 1.0f;
    };

    // Draws the stars from `rng`: x, y, then the radius of each in turn.
    explicit ArenaBackdrop(RandomStream& rng);
    ~ArenaBackdrop();
    ArenaBackdrop(const ArenaBackdrop&) = delete;
    ArenaBackdrop& operator=(const ArenaBackdrop&) = delete;

    // The tint of a campaign stage; stages outside 1..10 take the nearest.
    static Color stage_tint(int64_t stage);
    // The tint of this battle's background; the first without a battle.
    static Color battle_tint(const BattleSimulation* sim);

    // The whole background over `area` (the view's visible rectangle); `time`
    // is the view clock that the stars twinkle on.
    void draw(Canvas& canvas, const Rect2& area, const BattleSimulation* sim,
              const BattlefieldShapes& shapes, double time);

    const std::array<Star, STAR_COUNT>& stars() const { return _stars; }

private:
    void _ensure_gradient(Canvas& canvas);
    static void _draw_grid(Canvas& canvas, const Rect2& arena, const BattlefieldShapes& shapes);

    std::array<Star, STAR_COUNT> _stars{};
    Canvas* _gradient_canvas = nullptr;
    TextureId _gradient = NO_TEXTURE;
};

}  // namespace zivolo
