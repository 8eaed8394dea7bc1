#include "core/profile/resource_rewards.hpp"

#include <algorithm>

#include "core/battle/battle_simulation.hpp"
#include "core/profile/saturating.hpp"

namespace zivolo {

Dict RewardCounters::to_dict() const {
    return Dict{{"kills", kills}, {"bosses_killed", bosses_killed}, {"wave", wave}};
}

RewardCounters RewardCounters::from_dict(const Dict& record) {
    RewardCounters c;
    c.kills = record.get("kills").as_int(0);
    c.bosses_killed = record.get("bosses_killed").as_int(0);
    c.wave = record.get("wave").as_int(0);
    return c;
}

Dict ResourceGains::to_dict() const {
    return Dict{
        {"sparks", sparks},
        {"details", details},
        {"cores", cores},
        {"kills", kills},
        {"bosses_killed", bosses_killed},
        {"waves_completed", waves_completed},
        {"first_waves", first_waves},
        {"highest_wave", highest_wave},
        {"highest_boss_wave", highest_boss_wave},
    };
}

RewardCounters ResourceRewards::counters(const BattleSimulation& battle) {
    return RewardCounters{battle.kills, battle.bosses_killed, battle.wave};
}

namespace {

// Sum over the waves w = first .. end - 1 of (p + q w), with 0 <= first < end
// and q even: n terms whose mean p + q/2 (first + end - 1) is a whole number.
// Every factor is positive, so a sum that saturates anywhere ends at the top.
int64_t wave_sum(int64_t first, int64_t end, int64_t p, int64_t q) {
    const int64_t n = end - first;
    const int64_t mean =
        Saturating::add(p, Saturating::mul(q / 2, Saturating::add(first, end - 1)));
    return Saturating::mul(n, mean);
}

}  // namespace

ResourceGains ResourceRewards::between(const RewardCounters& before, const RewardCounters& after,
                                       int64_t best_wave, int64_t best_boss_wave, BattleMode mode,
                                       bool hard) {
    // With both readings at 0 or above a difference cannot overflow.
    const int64_t kills = std::max<int64_t>(
        0, std::max<int64_t>(0, after.kills) - std::max<int64_t>(0, before.kills));
    const int64_t bosses = std::max<int64_t>(
        0, std::max<int64_t>(0, after.bosses_killed) - std::max<int64_t>(0, before.bosses_killed));
    const int64_t from = std::max<int64_t>(0, before.wave);
    const int64_t to = std::max<int64_t>(0, after.wave);

    ResourceGains g;
    g.sparks = kills;
    g.kills = kills;
    g.bosses_killed = bosses;
    g.highest_wave = best_wave;
    g.highest_boss_wave = best_boss_wave;

    if (mode == BattleMode::campaign) {
        g.cores = Saturating::mul(bosses, hard ? CAMPAIGN_BOSS_CORES_HARD : CAMPAIGN_BOSS_CORES);
        return g;
    }

    // Completing wave w (the counter moving past it) pays 20 + 2w details, and
    // 60 + 8w more the first time, when w lies above the wave record.
    if (to > from) {
        g.waves_completed = to - from;
        g.details = wave_sum(from, to, 20, 2);
        const int64_t first_new = std::max(from, Saturating::add(best_wave, 1));
        if (to > first_new) {
            g.first_waves = to - first_new;
            g.details = Saturating::add(g.details, wave_sum(first_new, to, 60, 8));
            g.highest_wave = to - 1;
        }
    }

    // A boss that falls in a wave beyond the boss-wave record brings 2 cores
    // more, once per call; a call in which no boss fell pays nothing.
    if (bosses > 0) {
        g.cores = bosses;
        if (from > best_boss_wave) {
            g.cores = Saturating::add(g.cores, BOSS_WAVE_BONUS);
            g.highest_boss_wave = from;
        }
    }
    return g;
}

}  // namespace zivolo
