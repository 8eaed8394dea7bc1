#pragma once

// A body that flies or lies in the arena: a core charge, a cannon shell, a
// ricochet ball, a homing rocket or a mine.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/battle/hit_id_list.hpp"
#include "platform/value.hpp"

namespace zivolo {

enum class ProjectileKind : uint8_t { core_charge, cannon, ricochet, homing, mine };

std::string_view projectile_kind_name(ProjectileKind kind);
std::optional<ProjectileKind> parse_projectile_kind(std::string_view text);

struct Projectile {
    // A ball may pass through every enemy on one leg between bounces.
    static constexpr size_t MAX_HIT_IDS = HitIdList::CAPACITY;

    int64_t id = 0;
    ProjectileKind kind = ProjectileKind::cannon;
    int64_t module = 0;  // -1 core, 0 cannon, 4 ricochet, 7 homing, 11 mines
    Vec2 position;
    Vec2 previous;  // start of the segment swept in the current update
    Vec2 velocity;  // px/s
    int64_t target_id = -1;
    double ttl = 0.0;
    double damage = 0.0;
    double radius = 0.0;
    int64_t bounces = 0;
    double timer = 0.0;
    HitIdList hit_ids;  // enemies hit since launch or the last bounce
    int64_t rank = 1;
    int64_t pierces = 1;
    double bounce_power = 1.0;
    bool secondary = false;
    int64_t generation = 0;
    bool split_done = false;
    bool payload_done = false;
    double explosion_radius = 0.0;
    bool chain_triggered = false;

    // The record of a saved battle, keys in the order above.
    Dict to_dict() const;
    // Nothing when a key is missing or of the wrong type, the kind is unknown,
    // a real is not finite or there are too many hit ids. "secondary",
    // "generation", the three flags and "explosion_radius" may be absent.
    static std::optional<Projectile> from_dict(const Dict& record);

    friend bool operator==(const Projectile&, const Projectile&) = default;
};

}  // namespace zivolo
