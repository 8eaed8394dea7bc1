#pragma once

// Where the orbiting blades are at a moment of the rhythm clock.

#include <cstdint>

#include "platform/value.hpp"

namespace zivolo {

struct BladeState {
    int64_t count = 0;    // number of blades
    double radius = 0.0;  // orbit radius, px
    double angle = 0.0;   // angle of blade 0; blade k sits 2π k / count further
    double spin = 0.0;    // rad/s

    // {"count", "radius", "angle", "spin"}.
    Dict to_dict() const {
        return Dict{{"count", static_cast<long long>(count)},
                    {"radius", radius},
                    {"angle", angle},
                    {"spin", spin}};
    }
    friend bool operator==(const BladeState&, const BladeState&) = default;
};

}  // namespace zivolo
