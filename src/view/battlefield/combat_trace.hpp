#pragma once

// One short-lived drawing made from a battle event: a muzzle flash, a laser
// beam, a lightning link, a death burst, a release front and so on. Traces of
// the under-kinds lie beneath the enemies, all others above the projectiles.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/color.hpp"
#include "platform/value.hpp"

namespace zivolo {

enum class TraceKind : uint8_t {
    core_muzzle,
    muzzle,
    laser,
    bounce,
    chain,
    combo,
    death,
    shield_hit,
    reflect,
    heal,
    sonic,
    explosion,
    pulse_tap,
    music_gain,
    pulse,
    impact,
    critical_impact,
    hostile,
    prism_shift,
    upgrade,
    boss,
    boss_warning,
    enemy_dash,
    enemy_warning,
    boss_cast,
};

inline constexpr int TRACE_KIND_COUNT = 25;

// The kind as its lower snake text ("critical_impact").
std::string_view trace_kind_name(TraceKind kind);
// Drawn beneath the enemies: fronts, rings, cones, blasts and warnings.
bool is_under_trace(TraceKind kind);

struct CombatTrace {
    // A zigzag has at most 18 segments.
    static constexpr int MAX_POINTS = 19;

    TraceKind kind = TraceKind::impact;
    Vec2f start;
    Vec2f end;              // equal to start for traces at one point
    float life = 0.0f;      // seconds left; removed at 0
    float duration = 0.0f;  // life at creation; progress = 1 - life / duration
    Color tint;
    // The zigzag of a "chain" trace, kept in place so a trace never allocates.
    std::array<Vec2f, MAX_POINTS> point_storage{};
    int point_count = 0;
    float scale_value = 1.0f;      // radius, beam rank, ... by kind
    float angle = 0.0f;            // radial details; the cone axis of "sonic"
    float half_angle = 0.7f;       // half opening of a "sonic" cone
    int charge = 0;                // tap streak of a "music_gain" ring
    float quality = 1.0f;          // tap quality of a "music_gain" ring
    float energy = -1.0f;          // released energy of a "pulse" front
    float collision_width = 0.0f;  // full width of a "laser" beam
    bool clear_ready = false;      // the red look of "music_gain" and "pulse"

    std::span<const Vec2f> points() const {
        return {point_storage.data(), static_cast<size_t>(point_count)};
    }
    float progress() const { return duration > 0.0f ? 1.0f - life / duration : 1.0f; }
};

}  // namespace zivolo
