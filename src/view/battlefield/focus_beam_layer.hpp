#pragma once

// The focus weapon's beams: a luminous line from the weapon to the point its
// enemy stood on, hot spots running down it toward the target, and a turning
// arc marking the area each beat's strike covers. A beam swells in over its
// first 0.05 s and fades out over its last 0.1 s.

#include <span>

#include "core/battle/focus_beam.hpp"
#include "view/battlefield/effect_context.hpp"

namespace zivolo {

class Canvas;

class FocusBeamLayer {
public:
    // A beam is never treated as shorter than this, so it still fades.
    static constexpr float MIN_DURATION = 0.1f;

    static void draw(Canvas& canvas, const EffectContext& ctx, std::span<const FocusBeam> beams);
    // 0..1 from the beam's time left and full life.
    static float beam_opacity(double ttl, double duration);

private:
    static void _draw_beam(Canvas& canvas, const EffectContext& ctx, const FocusBeam& beam);
};

}  // namespace zivolo
