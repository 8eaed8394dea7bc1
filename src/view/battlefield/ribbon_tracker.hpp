#pragma once

// Keeps the trail of every flying projectile: one ProjectileRibbon per
// projectile id, sampled once per frame (not per battle step) and only when the
// projectile has moved more than about 1.4 px, so a slow shell does not crowd
// its trail with points. A ribbon outlives its projectile by
// ProjectileRibbon::RIBBON_LIFE of view time; mines lie still and get none.
//
// A shot that reverses between two frames (a ricochet off the wall or an
// enemy) is reported as a bounce, so the view can flash it. Homing rockets turn
// back on purpose and core charges are too small to show it, so neither
// bounces.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/battle/projectile.hpp"
#include "platform/value.hpp"
#include "view/battlefield/projectile_ribbon.hpp"

namespace zivolo {

// Ribbons keyed by projectile id, oldest first; drawn in this order.
using RibbonTable = std::vector<std::pair<int64_t, ProjectileRibbon>>;

class RibbonTracker {
public:
    static constexpr int MAX_RIBBONS = 128;
    // A new point joins the trail once the head is farther than this, squared.
    static constexpr float SAMPLE_DISTANCE_SQUARED = 2.0f;

    // Brings the table up to date with the battle's projectiles and lets spent
    // ribbons fade by `delta` seconds (0 while paused: nothing fades). Calls
    // on_bounce(Vec2f position, int module) for each reversal, in projectile
    // order. A projectile first seen while MAX_RIBBONS exist gets no ribbon
    // and is tried again at the next update.
    template <class OnBounce>
    static void sync(RibbonTable& table, std::span<const Projectile> projectiles, float delta,
                     OnBounce&& on_bounce);
    static void sync(RibbonTable& table, std::span<const Projectile> projectiles, float delta) {
        sync(table, projectiles, delta, [](Vec2f, int) {});
    }

    // The ribbon of a projectile id, or null.
    static const ProjectileRibbon* find(const RibbonTable& table, int64_t id);

private:
    // Follows one projectile; true when it reversed. False without a change
    // when the table is full and the projectile has no ribbon yet.
    static bool _track(RibbonTable& table, const Projectile& p);
    static void _mark_inactive(RibbonTable& table);
    static void _fade(RibbonTable& table, float delta);
};

template <class OnBounce>
void RibbonTracker::sync(RibbonTable& table, std::span<const Projectile> projectiles, float delta,
                         OnBounce&& on_bounce) {
    _mark_inactive(table);
    for (const Projectile& p : projectiles) {
        if (p.kind == ProjectileKind::mine) continue;
        if (_track(table, p)) {
            on_bounce(Vec2f{static_cast<float>(p.position.x), static_cast<float>(p.position.y)},
                      static_cast<int>(p.module));
        }
    }
    _fade(table, delta);
}

}  // namespace zivolo
