#pragma once

// The tower as the menu screens draw it: what sits in the six ring slots, the
// level of each of the twelve weapons and the angle the ring was left at. The
// controller captures it from the battle and keeps it in the run file; the
// tower preview, the hangar and the defeat screen read it.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/value.hpp"

namespace zivolo {

struct TowerBuild {
    static constexpr int SLOT_COUNT = 6;
    static constexpr int WEAPON_COUNT = 12;
    static constexpr int EMPTY_SLOT = -1;

    // A weapon (ModuleKind 0..11) or EMPTY_SLOT per ring slot.
    std::array<int32_t, SLOT_COUNT> module_slots{-1, -1, -1, -1, -1, -1};
    // The level of each weapon; 0 for one not owned.
    std::array<int32_t, WEAPON_COUNT> module_levels{};
    // Radians, never wrapped.
    double ring_angle = 0.0;

    // "module_slots" and "module_levels" as 32-bit integer arrays, "ring_angle" as a real.
    Dict to_dict() const;
    // The build stored in `value`, or empty when it is not a record with two
    // 32-bit integer arrays of 6 slots in -1..11 and 12 levels of at least 0
    // and a finite "ring_angle" (an integer or a real; absent is 0). A bad
    // part drops the whole build.
    static std::optional<TowerBuild> from_dict(const Value& value);

    friend bool operator==(const TowerBuild&, const TowerBuild&) = default;
};

}  // namespace zivolo
