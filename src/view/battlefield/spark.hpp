#pragma once

// One particle of the battlefield: a dot, a short streak along its motion or a
// small spinning shard, flung out by a hit, a kill or a release and fading over
// a fraction of a second.

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

struct Spark {
    Vec2f point;
    Vec2f velocity;         // px per second, damped every update
    float life = 0.0f;      // seconds left; removed at 0
    float duration = 0.0f;  // life at creation
    float size = 1.0f;      // dot radius, streak width or shard scale, px
    Color tint;             // colour at full life
    bool streak = false;
    float rotation = 0.0f;  // of a shard, rad
    float spin = 0.0f;      // rad per second
    bool shard = false;
};

}  // namespace zivolo
