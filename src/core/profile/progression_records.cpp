// The keyed-record shapes of the profile's records.

#include "core/profile/progression.hpp"

namespace zivolo {

// Converts the profile's records to keyed form, and reads back the two kinds that the save file
// holds, resource claims and campaign receipts. The readers check no ranges; restore validates the
// whole record before it calls them. The key names are part of the save format, and a saved claim
// must have exactly six entries, so adding or renaming a key here makes the save check fail.
Dict ResourceClaim::to_dict() const {
    return Dict{
        {"details", totals.details},        {"cores", totals.cores},
        {"sparks", totals.sparks},          {"credited_details", credited.details},
        {"credited_cores", credited.cores}, {"credited_sparks", credited.sparks},
    };
}

// Claims from before sparks do not come through here: the credited amounts they may lack would
// read as 0, where claim_of takes them as paid in full.
ResourceClaim ResourceClaim::from_dict(const Dict& record) {
    ResourceClaim c;
    c.totals = ResourceAmounts::from_dict(record);
    c.credited.details = record.get("credited_details").as_int(0);
    c.credited.cores = record.get("credited_cores").as_int(0);
    c.credited.sparks = record.get("credited_sparks").as_int(0);
    return c;
}

Dict CampaignReceipt::to_dict() const {
    return Dict{
        {"stage", stage},
        {"hard", hard},
        {"stars", stars},
        {"previous_stars", previous_stars},
        {"rewards", rewards.to_dict()},
    };
}

CampaignReceipt CampaignReceipt::from_dict(const Dict& record) {
    CampaignReceipt r;
    // The cast keeps only values that fit an int; restore has already limited the stage to 1..10.
    r.stage = static_cast<int>(record.get("stage").as_int(0));
    r.hard = record.get("hard").as_bool(false);
    r.stars = static_cast<int>(record.get("stars").as_int(0));
    r.previous_stars = static_cast<int>(record.get("previous_stars").as_int(0));
    if (const Dict* rewards = record.get("rewards").dict()) {
        r.rewards = ResourceAmounts::from_dict(*rewards);
    }
    return r;
}

Dict RewardTier::to_dict() const {
    return Dict{
        {"threshold", threshold},
        {"description", description},
        {"rewards", rewards.to_dict(ResourceAmounts::Order::sparks_first)},
        {"claimed", claimed},
    };
}

Dict CampaignInfo::to_dict() const {
    Dict d = stage.to_dict();
    d.set("title", title);
    d.set("description", description);
    d.set("boss_name", boss_name);
    d.set("duration", duration);
    d.set("waves", waves);
    d.set("rewards", rewards.to_dict(ResourceAmounts::Order::sparks_first));
    d.set("repeat_rewards", repeat_rewards.to_dict(ResourceAmounts::Order::sparks_first));
    List tiers;
    // Array order is kept, so campaign_info's tiers come out as thresholds 1, 2, 3.
    for (const RewardTier& t : reward_tiers) tiers.push_back(t.to_dict());
    d.set("reward_tiers", std::move(tiers));
    d.set("stars", stars);
    d.set("unlocked", unlocked);
    d.set("hard", hard);
    return d;
}

Dict GlobalUpgradeInfo::to_dict() const {
    return Dict{
        {"index", index}, {"title", title},         {"description", description},
        {"level", level}, {"cost", cost.to_dict()},
    };
}

// Here "sparks" is a price to pay, unlike the same key in a reward.
Dict ExchangeOffer::to_dict() const {
    return Dict{
        {"target", target},       {"amount", amount},       {"sparks", sparks},
        {"cost_next", cost_next}, {"available", available},
    };
}

}  // namespace zivolo
