#pragma once

// Reach of the sonic weapon's cone at its current levels.

#include "platform/value.hpp"

namespace zivolo {

struct SonicProperties {
    double radius = 0.0;      // px
    double half_angle = 0.0;  // rad
    double knockback = 0.0;   // px

    // {"radius", "half_angle", "knockback"}.
    Dict to_dict() const {
        return Dict{{"radius", radius}, {"half_angle", half_angle}, {"knockback", knockback}};
    }
    friend bool operator==(const SonicProperties&, const SonicProperties&) = default;
};

}  // namespace zivolo
