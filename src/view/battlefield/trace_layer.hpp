#pragma once

// Every short-lived combat trace, drawn by its kind: muzzle flashes, laser
// rays, lightning, impacts, blasts, heals, sonic cones, enemy warnings and
// boss casts. The release fronts and the tap rings are traces too; they are
// drawn by PulseFronts.
//
// Fades. For a trace f = clamp(life / duration, 0, 1) runs from 1 (new) to 0
// (gone) and p = 1 - f is its progress. Most traces fade with f; warnings grow
// brighter with p instead, so they are plainest just before the blow lands.
//
// Layers. Fronts, rings, cones, blasts and warnings lie under the enemies; the
// rest above the tower. Within a layer traces are drawn oldest first.

#include <deque>

#include "platform/color.hpp"
#include "view/battlefield/combat_trace.hpp"
#include "view/battlefield/effect_context.hpp"

namespace zivolo {

class Canvas;
class PulseFronts;

class TraceLayer {
public:
    // The bright core of a lightning link.
    static const Color CHAIN_CORE;
    // The sparkle at the heart of impacts and blasts.
    static const Color CREAM;
    static const Color CRITICAL_RING;
    static const Color SONIC_EDGE;

    // The traces of one layer (the under-kinds or all others), oldest first.
    static void draw(Canvas& canvas, const EffectContext& ctx,
                     const std::deque<CombatTrace>& traces, bool under);
    // One trace by its kind.
    static void draw_trace(Canvas& canvas, const EffectContext& ctx, PulseFronts& pen,
                           const CombatTrace& trace);

    // f: 1 when new, 0 at its end.
    static float fade(const CombatTrace& trace);
    // The radius of a death or explosion ring at progress p.
    static float blast_radius(float sigma, float p);
    // The sonic cone's front radius at progress p.
    static float sonic_front_radius(float sigma, float p);

private:
    // trace_layer.cpp: beams and flashes along a line.
    static void _core_muzzle(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                             float f);
    static void _muzzle(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _laser(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _chain(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _heal(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _sonic(const EffectContext& ctx, PulseFronts& pen, const CombatTrace& t, float f);

    // trace_layer_bursts.cpp: bursts and marks around a point.
    static void _impact(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _combo(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _bounce(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _blast(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _boss_marks(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                            float f);
    static void _enemy_marks(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                             float f);
    static void _boss_cast(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t, float f);
    static void _prism_shift(Canvas& canvas, const EffectContext& ctx, const CombatTrace& t,
                             float f);
};

}  // namespace zivolo
