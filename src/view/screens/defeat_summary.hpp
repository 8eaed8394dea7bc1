#pragma once

// What the defeat screen shows of a lost run: where it ended, how long it
// lasted, what it killed and collected, and the tower that fell. The
// controller fills it from the battle and the profile; the screen reads it as
// a keyed record.

#include <cstdint>
#include <optional>
#include <string>

#include "core/profile/resource_amounts.hpp"
#include "platform/value.hpp"
#include "view/screens/tower_build.hpp"

namespace zivolo {

struct DefeatSummary {
    // The battle's mode: "campaign" or "endless".
    std::string mode = "endless";
    int64_t stage = 1;
    int64_t wave = 1;
    // Seconds of battle time.
    double elapsed = 0.0;
    int64_t kills = 0;
    // Everything credited to the profile for this run so far.
    ResourceAmounts rewards;
    // The run's build for menus; none leaves "build" out.
    std::optional<TowerBuild> build;
    // The battle still holds a wave checkpoint to replay.
    bool can_retry = true;

    // {"mode", "stage", "wave", "elapsed", "kills", "rewards", "build", "can_retry"}.
    Dict to_dict() const;
};

}  // namespace zivolo
