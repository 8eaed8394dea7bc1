#pragma once

// The fading trail of one projectile, keyed by the projectile's id. A ribbon
// outlives its projectile by RIBBON_LIFE so a shot's tail dies away instead of
// vanishing with the shot.

#include <array>
#include <cstdint>
#include <span>

#include "core/battle/projectile.hpp"
#include "platform/value.hpp"

namespace zivolo {

struct ProjectileRibbon {
    static constexpr int MAX_POINTS = 9;
    static constexpr float RIBBON_LIFE = 0.16f;

    // Recent positions, oldest first.
    std::array<Vec2f, MAX_POINTS> point_storage{};
    int point_count = 0;
    float life = RIBBON_LIFE;
    bool active = true;  // its projectile was seen in the latest update
    int module = 0;      // ModuleKind of the source, -1 the core
    ProjectileKind kind = ProjectileKind::cannon;
    Vec2f head;
    Vec2f velocity = {1.0f, 0.0f};
    float radius = 3.0f;
    int generation = 0;

    std::span<const Vec2f> points() const {
        return {point_storage.data(), static_cast<size_t>(point_count)};
    }
};

}  // namespace zivolo
