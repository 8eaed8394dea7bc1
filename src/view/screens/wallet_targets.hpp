#pragma once

// Where the hangar's three wallet counters sit on screen: the centre of each
// wallet card, 8 px down, in global screen coordinates. The reward burst flies
// its coins there. Empty until the hangar has built its cards; a currency
// without a point falls back to the burst's own spot for it.

#include <optional>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

struct WalletTargets {
    std::optional<Vec2> sparks;
    std::optional<Vec2> details;
    std::optional<Vec2> cores;

    // The point of "sparks", "details" or "cores"; empty for anything else.
    std::optional<Vec2> of(std::string_view currency) const {
        if (currency == "sparks") return sparks;
        if (currency == "details") return details;
        if (currency == "cores") return cores;
        return std::nullopt;
    }
    bool empty() const { return !sparks && !details && !cores; }

    // The keyed record {"sparks", "details", "cores"} of 2D points; absent
    // points are left out.
    Dict to_dict() const {
        Dict d;
        if (sparks) d.set("sparks", *sparks);
        if (details) d.set("details", *details);
        if (cores) d.set("cores", *cores);
        return d;
    }
    // A key that is missing or not a 2D point stays empty.
    static WalletTargets from_dict(const Dict& record) {
        auto point = [&](const char* key) -> std::optional<Vec2> {
            const Vec2* p = record.get(key).get<Vec2>();
            if (!p) return std::nullopt;
            return *p;
        };
        return {point("sparks"), point("details"), point("cores")};
    }

    friend bool operator==(const WalletTargets&, const WalletTargets&) = default;
};

}  // namespace zivolo
