// Campaign star records, stage rewards and the once-per-run win claim.

#include <algorithm>
#include <cstdio>

#include "core/profile/progression.hpp"

namespace zivolo {

namespace {

// Derives stage access and rewards from the two star arrays, and turns a campaign win into a
// wallet credit once per run. Access is worked out from the stars at each call and is not stored,
// so a new star opens the next stage by itself. claim_campaign prices a win with campaign_reward
// and the previous best, then hands it to _claim as raised cumulative totals. Only after that
// succeeds does it update the star record and store the receipt, which later claims for the run
// are answered from.
constexpr std::array<std::string_view, 3> TIER_DESCRIPTIONS = {
    "Пройти этап",
    "Финиш с 75% прочности",
    "Финиш с полной прочностью",
};
constexpr std::string_view STAGE_DESCRIPTION =
    "Сдержи натиск и победи босса. Восстановленная прочность учитывается в звёздах.";
constexpr int64_t HARD_FACTOR = 3;
constexpr int MAX_STARS = 3;

// The sums are not capped, which holds for the amounts used here: the largest, a first three-star
// win on hard stage 10, comes to 17700 details, 108 cores and 10800 sparks.
ResourceAmounts plus(ResourceAmounts a, const ResourceAmounts& b) {
    a.details += b.details;
    a.cores += b.cores;
    a.sparks += b.sparks;
    return a;
}

}  // namespace

const std::array<int32_t, Progression::STAGE_COUNT>& Progression::_stars(bool hard) const {
    return hard ? campaign_stars_hard : campaign_stars_normal;
}

int Progression::campaign_best_stars(int stage, bool hard) const {
    if (!CampaignCatalog::is_stage(stage)) return 0;
    return _stars(hard)[stage - 1];
}

bool Progression::campaign_hard_unlocked() const {
    return std::all_of(campaign_stars_normal.begin(), campaign_stars_normal.end(),
                       [](int32_t s) { return s > 0; });
}

bool Progression::campaign_unlocked(int stage, bool hard) const {
    if (!CampaignCatalog::is_stage(stage)) return false;
    // This comes before the stage 1 shortcut below, so even hard stage 1 stays closed while any
    // normal stage lacks a star.
    if (hard && !campaign_hard_unlocked()) return false;
    // Stage 1 has no stage before it, and testing it first keeps the index from becoming -1. Stage
    // 4 reads entry 2, the stars of stage 3.
    return stage == 1 || _stars(hard)[stage - 2] > 0;
}

std::optional<ResourceAmounts> Progression::campaign_reward(int stage, bool hard, int tier) {
    if (!CampaignCatalog::is_stage(stage) || tier < 0 || tier > MAX_STARS) return std::nullopt;
    const int64_t s = stage;
    ResourceAmounts r;
    switch (tier) {
        case 0:  // the win itself
            // The halving is integer division, so stages 2 and 3 both add one core. Stage 5 gives
            // 800 details, 4 cores and 800 sparks.
            r = {.details = 400 + 80 * s, .cores = 2 + s / 2, .sparks = 400 + 80 * s};
            break;
        case 1:
            r = {.details = 700 + 120 * s, .cores = 4 + s, .sparks = 300 + 60 * s};
            break;
        case 2:
            r = {.details = 400 + 80 * s, .cores = 2 + s / 2, .sparks = 200 + 40 * s};
            break;
        default:
            r = {.details = 600 + 100 * s, .cores = 3 + s / 2, .sparks = 300 + 60 * s};
            break;
    }
    // Tripling comes after the halving has rounded down: hard stage 5 pays 4 x 3 = 12 cores for
    // the win.
    if (hard) {
        r.details *= HARD_FACTOR;
        r.cores *= HARD_FACTOR;
        r.sparks *= HARD_FACTOR;
    }
    return r;
}

// A locked stage still gets its full description, with unlocked false; only a stage the catalog
// lacks gives nothing.
std::optional<CampaignInfo> Progression::campaign_info(int stage, bool hard) const {
    const std::optional<StageInfo> stage_info = CampaignCatalog::stage(stage);
    if (!stage_info) return std::nullopt;
    CampaignInfo info;
    info.stage = *stage_info;
    const int best = campaign_best_stars(stage, hard);
    const ResourceAmounts win = *campaign_reward(stage, hard, 0);
    info.rewards = win;
    info.repeat_rewards = win;
    for (int tier = 1; tier <= MAX_STARS; ++tier) {
        RewardTier& t = info.reward_tiers[tier - 1];
        t.threshold = tier;
        t.description = TIER_DESCRIPTIONS[tier - 1];
        t.rewards = *campaign_reward(stage, hard, tier);
        t.claimed = best >= tier;
        // Mirrors the bonus loop of claim_campaign, so a change to one needs the other. On normal
        // stage 1 with one star, details show 480 + 480 + 700 = 1660; with three stars, rewards
        // equals repeat_rewards.
        if (tier > best) info.rewards = plus(info.rewards, t.rewards);
    }
    char number[8];
    std::snprintf(number, sizeof number, "%02d", stage);
    info.title = std::string("Сектор ") + number + " · " + std::string(stage_info->name);
    info.description = STAGE_DESCRIPTION;
    info.boss_name = stage_info->name;
    info.duration = CampaignCatalog::SPAWN_SECONDS;
    info.waves = 1;
    info.stars = best;
    info.unlocked = campaign_unlocked(stage, hard);
    info.hard = hard;
    return info;
}

std::optional<CampaignReceipt> Progression::campaign_receipt(std::string_view run_id) const {
    const std::optional<std::string_view> key = run_key(run_id);
    if (!key) return std::nullopt;
    if (const CampaignReceipt* receipt = campaign_claims.find(*key)) return *receipt;
    return std::nullopt;
}

std::optional<CampaignReceipt> Progression::claim_campaign(std::string_view run_id, int stage,
                                                           bool hard, int stars) {
    const std::optional<std::string_view> found = run_key(run_id);
    if (!found) return std::nullopt;
    // The same stripped key serves the lookup, the claim and the receipt, so both ledgers hold the
    // run under one id.
    const std::string key(*found);
    // One win per run: a repeated claim gets the first receipt, whatever it asks.
    if (const CampaignReceipt* receipt = campaign_claims.find(key)) return *receipt;
    if (!campaign_unlocked(stage, hard) || stars < 1 || stars > MAX_STARS) return std::nullopt;

    const int previous_stars = campaign_best_stars(stage, hard);
    // The win pays its reward, and each star tier first reached pays its bonus.
    ResourceAmounts reward = *campaign_reward(stage, hard, 0);
    // Starts above the previous best: going from 1 star to 3 pays tiers 2 and 3, while an equal or
    // weaker result skips the loop and earns the win reward alone.
    for (int tier = previous_stars + 1; tier <= stars; ++tier) {
        reward = plus(reward, *campaign_reward(stage, hard, tier));
    }
    // On top of what the run's battle already claimed.
    const ResourceAmounts totals = resource_totals(key);
    // Compared by subtraction, so no sum is formed before it is known to fit.
    if (totals.details > MAX_TOTAL - reward.details || totals.cores > MAX_TOTAL - reward.cores ||
        totals.sparks > MAX_TOTAL - reward.sparks) {
        return std::nullopt;
    }
    // Passing the profile's own wave records leaves them unchanged, since _claim keeps the larger
    // value.
    const std::optional<ResourceAmounts> credit =
        _claim(key, totals.details + reward.details, totals.cores + reward.cores, highest_wave,
               highest_boss_wave, totals.sparks + reward.sparks);
    if (!credit) return std::nullopt;

    std::array<int32_t, STAGE_COUNT>& record = hard ? campaign_stars_hard : campaign_stars_normal;
    // A weaker win must not lower the record, or stages could lock again and bonuses be paid
    // twice.
    record[stage - 1] = std::max(previous_stars, stars);

    CampaignReceipt receipt;
    receipt.stage = stage;
    receipt.hard = hard;
    receipt.stars = stars;
    receipt.previous_stars = previous_stars;
    // Stores what the wallet took, not the computed reward: with room for 100 details, a reward of
    // 480 is recorded as 100.
    receipt.rewards = *credit;
    campaign_claims.set(key, receipt);
    return receipt;
}

}  // namespace zivolo
