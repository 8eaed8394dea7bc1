#pragma once

// What flies on the battlefield: the glowing ribbon and the head of every
// projectile, and the mines lying in wait.
//
// A ribbon is drawn from its newest segment backward, at most a trail length
// long (short for core charges, long for homing rockets), each segment fading
// from its head end to its tail end and cut at the arena's edge. Heads are
// drawn only while the projectile still flies and lies inside the arena; their
// glow dims as they reach the wall. A spent ribbon keeps fading without a
// head.
//
// Units. Battlefield pixels; the view clock T in seconds spins ricochet balls
// and makes mines breathe.

#include <cstdint>
#include <span>

#include "core/battle/projectile.hpp"
#include "platform/color.hpp"
#include "platform/value.hpp"
#include "view/battlefield/effect_context.hpp"
#include "view/battlefield/ribbon_tracker.hpp"

namespace zivolo {

class Canvas;

// One drawn piece of a trail, already cut to the arena: `head` is its newer
// end, `tail` its older one, with their fades 0..1.
struct RibbonSegment {
    Vec2f head;
    Vec2f tail;
    float head_fade = 0.0f;
    float tail_fade = 0.0f;
};

class ProjectileLayer {
public:
    static constexpr float CORE_CHARGE_TRAIL = 34.0f;
    static constexpr float HOMING_TRAIL = 88.0f;
    static constexpr float SHELL_TRAIL = 58.0f;
    // A mine is armed this long after it is laid.
    static constexpr float MINE_ARMING_SECONDS = 0.45f;
    static const Color CORE_SHOT_COLOR;

    // Ribbons in table order, then the mines of the projectile list.
    static void draw(Canvas& canvas, const EffectContext& ctx, const RibbonTable& ribbons,
                     std::span<const Projectile> projectiles);

    // The longest trail drawn behind a projectile of this kind.
    static float trail_length(ProjectileKind kind);
    // The trail's colour: the core's or the weapon's, lighter for split pieces.
    static Color ribbon_color(const ProjectileRibbon& ribbon);
    // The ribbon's segments, newest first, cut to the trail length and to the
    // arena; returns how many were written (at most out.size()).
    static int trail_segments(const ProjectileRibbon& ribbon, const Rect2& arena,
                              std::span<RibbonSegment> out);
    // Opacity of a head's glow of `radius`: 0.55 well inside the arena, down
    // to 0 on its edge and outside it.
    static float head_glow_opacity(Vec2f head, const Rect2& arena, float radius);
    // How much of the arming arc is drawn, 0..1; 1 once the mine is armed.
    static float mine_arming_share(double timer);

private:
    static void _draw_ribbon(Canvas& canvas, const EffectContext& ctx,
                             const ProjectileRibbon& ribbon);
    static void _draw_head(Canvas& canvas, const EffectContext& ctx, const ProjectileRibbon& ribbon,
                           Color color);
    static void _draw_mine(Canvas& canvas, const EffectContext& ctx, const Projectile& mine);
};

}  // namespace zivolo
