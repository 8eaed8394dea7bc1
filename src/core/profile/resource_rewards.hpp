#pragma once

// The reward formulas: what a span of battle earns. The controller and the
// offline worker read the battle's counters before and after each step and
// add the difference in resources to the run's totals; the profile's claim
// ledger then banks those totals.
//
// Sparks come from every kill, details from every endless wave completed (more
// the first time a wave beyond the record is completed), cores from bosses.

#include <cstdint>

#include "core/battle/battle_types.hpp"
#include "platform/value.hpp"

namespace zivolo {

class BattleSimulation;

// The battle's counters that rewards are paid for.
struct RewardCounters {
    int64_t kills = 0;          // every enemy killed in the run
    int64_t bosses_killed = 0;  // bosses killed in the run
    int64_t wave = 0;           // endless wave number; the stage in a campaign

    // {"kills", "bosses_killed", "wave"}.
    Dict to_dict() const;
    // Reads the three keys by name; a missing or non-integer key counts as 0.
    static RewardCounters from_dict(const Dict& record);

    friend bool operator==(const RewardCounters&, const RewardCounters&) = default;
};

// What one span of battle earned, and the records after it.
struct ResourceGains {
    int64_t sparks = 0;
    int64_t details = 0;
    int64_t cores = 0;
    int64_t kills = 0;
    int64_t bosses_killed = 0;
    int64_t waves_completed = 0;
    int64_t first_waves = 0;  // waves completed above the wave record
    int64_t highest_wave = 0;
    int64_t highest_boss_wave = 0;

    // The nine keys in the order of the fields.
    Dict to_dict() const;

    friend bool operator==(const ResourceGains&, const ResourceGains&) = default;
};

class ResourceRewards {
public:
    // Cores per campaign boss, and in hard difficulty.
    static constexpr int64_t CAMPAIGN_BOSS_CORES = 3;
    static constexpr int64_t CAMPAIGN_BOSS_CORES_HARD = 9;
    // Cores paid once per call when a boss falls in a wave beyond the boss-wave
    // record.
    static constexpr int64_t BOSS_WAVE_BONUS = 2;

    static RewardCounters counters(const BattleSimulation& battle);

    // Earnings between two readings of the counters. best_wave and
    // best_boss_wave are the records before the span; the result carries them
    // as the span leaves them. Differences are never negative, counters below 0
    // count as 0, and every sum sticks at the top of the 64-bit range.
    static ResourceGains between(const RewardCounters& before, const RewardCounters& after,
                                 int64_t best_wave, int64_t best_boss_wave,
                                 BattleMode mode = BattleMode::endless, bool hard = false);
};

}  // namespace zivolo
