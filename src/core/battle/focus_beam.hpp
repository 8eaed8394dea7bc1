#pragma once

// A focus beam held on the point where its enemy stood when it fired; it strikes
// around that point on every beat until its time runs out.

#include <cstdint>
#include <optional>

#include "platform/value.hpp"

namespace zivolo {

struct FocusBeam {
    Vec2 from;              // the focus weapon, followed while it stays in a slot
    Vec2 to;                // fixed for the beam's life
    double ttl = 0.0;       // seconds left
    double duration = 0.0;  // full life, seconds
    double timer = 0.0;
    double damage = 0.0;  // area damage of each beat's strike
    int64_t module = 8;
    int64_t target_id = -1;
    double radius = 0.0;  // of each strike's area
    // {"from", "to", "ttl", "duration", "timer", "damage", "module",
    // "target_id", "radius"}.
    Dict to_dict() const;
    // Nothing when a key is missing, of the wrong type or not finite.
    static std::optional<FocusBeam> from_dict(const Dict& record);

    friend bool operator==(const FocusBeam&, const FocusBeam&) = default;
};

}  // namespace zivolo
