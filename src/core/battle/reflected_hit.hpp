#pragma once

// A blow the sector shield sends back at its attacker, dealt later in the same
// step; dropped when the attacker has died by then.

#include <cstdint>
#include <optional>

#include "platform/value.hpp"

namespace zivolo {

struct ReflectedHit {
    int64_t id = 0;  // the attacker's enemy id
    double damage = 0.0;
    // {"id", "damage"}.
    Dict to_dict() const;
    // Nothing when a key is missing, of the wrong type or not finite.
    static std::optional<ReflectedHit> from_dict(const Dict& record);

    friend bool operator==(const ReflectedHit&, const ReflectedHit&) = default;
};

}  // namespace zivolo
