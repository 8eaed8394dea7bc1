/*
 * Matches projectiles to ribbons by id with a linear search and keeps each ribbon's head, velocity
 * and points current in the caller's table. An update clears the active flags, lets _track set
 * them again for whatever still flies, then has _fade age the ribbons left unflagged. That order
 * matters: fading between the first two steps would age ribbons whose projectiles are still in
 * flight.
 */
#include "view/battlefield/ribbon_tracker.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

Vec2f narrow(Vec2 v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

const ProjectileRibbon* RibbonTracker::find(const RibbonTable& table, int64_t id) {
    for (const auto& [key, ribbon] : table) {
        if (key == id) return &ribbon;
    }
    return nullptr;
}

void RibbonTracker::_mark_inactive(RibbonTable& table) {
    for (auto& entry : table) entry.second.active = false;
}

bool RibbonTracker::_track(RibbonTable& table, const Projectile& p) {
    // A corrupt position would smear a line across the screen; skip it.
    if (!finite(p.position)) return false;
    ProjectileRibbon* r = nullptr;
    for (auto& [key, ribbon] : table) {
        if (key == p.id) {
            r = &ribbon;
            break;
        }
    }
    if (!r) {
        if (static_cast<int>(table.size()) >= MAX_RIBBONS) return false;
        ProjectileRibbon fresh;
        fresh.module = static_cast<int>(p.module);
        fresh.kind = p.kind;
        fresh.generation = static_cast<int>(p.generation);
        fresh.point_storage[0] = narrow(finite(p.previous) ? p.previous : p.position);
        fresh.point_count = 1;
        table.emplace_back(p.id, fresh);
        // Taken from the stored entry, not from `fresh`, so the writes below reach the table. A
        // later insertion may move the entries, so the pointer must not outlive this call.
        r = &table.back().second;
    }

    r->active = true;
    r->life = ProjectileRibbon::RIBBON_LIFE;
    r->head = narrow(p.position);

    const bool has_velocity = std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y);
    const Vec2f v = has_velocity ? narrow(p.velocity) : Vec2f{1.0f, 0.0f};
    // A negative dot product means a turn of more than 90 degrees: (3, 1) to (-3, 1) gives -9 + 1
    // = -8. It must be computed before the stored velocity is overwritten below. A ribbon just
    // created holds one point, so its unset velocity is never compared.
    const bool bounced = r->point_count >= 2 && r->kind != ProjectileKind::homing &&
                         r->module >= 0 && r->velocity.x * v.x + r->velocity.y * v.y < 0.0f;
    r->velocity = v;
    r->radius = std::isfinite(p.radius) ? static_cast<float>(p.radius) : 3.0f;

    bool append = r->point_count == 0;
    if (!append) {
        const Vec2f last = r->point_storage[static_cast<size_t>(r->point_count - 1)];
        const float dx = r->head.x - last.x, dy = r->head.y - last.y;
        append = dx * dx + dy * dy > SAMPLE_DISTANCE_SQUARED;
    }
    if (append) {
        if (r->point_count == ProjectileRibbon::MAX_POINTS) {
            // Shifting by one drops the oldest point and keeps the rest in order, oldest first.
            std::copy(r->point_storage.begin() + 1, r->point_storage.end(),
                      r->point_storage.begin());
            --r->point_count;
        }
        r->point_storage[static_cast<size_t>(r->point_count++)] = r->head;
    }
    return bounced;
}

void RibbonTracker::_fade(RibbonTable& table, float delta) {
    // The negated test also turns away a NaN delta, which would otherwise spoil each fading life.
    if (!(delta > 0.0f)) return;
    std::erase_if(table, [&](auto& entry) {
        if (entry.second.active) return false;
        entry.second.life -= delta;
        return entry.second.life <= 0.0f;
    });
}

}  // namespace zivolo
