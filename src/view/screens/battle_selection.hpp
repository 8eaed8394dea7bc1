#pragma once

// The battle the hangar's home tab has chosen: a mode ("campaign" or
// "endless"), the campaign stage 1..10 (kept while endless is chosen) and the
// hard difficulty, which only a campaign can have.

#include <string>

namespace zivolo {

struct BattleSelection {
    std::string mode = "campaign";
    int stage = 1;
    bool hard = false;

    friend bool operator==(const BattleSelection&, const BattleSelection&) = default;
};

}  // namespace zivolo
