#pragma once

// The player's permanent profile: the wallet of the three resources, the
// levels every new run starts with (global upgrades and research), the
// campaign star records and the per-run claim ledgers.
//
// The hangar reads the fields directly; only the controller changes the
// profile, through the operations below. Every changing operation either
// succeeds in full or refuses and leaves every field as it was. Wallets,
// levels, earned totals and records stay within 0..MAX_AMOUNT.
//
// Claims are cumulative: the controller always sends a run's whole earnings so
// far, and the profile pays only the rise over what it recorded for that run.
// Sending the same totals again, or lower ones, pays nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalog/campaign_catalog.hpp"
#include "core/catalog/research_catalog.hpp"
#include "core/profile/resource_amounts.hpp"
#include "core/profile/run_ledger.hpp"
#include "platform/value.hpp"

namespace zivolo {

using GlobalUpgradeIndex = int;

// One run's entry in the resource ledger: the cumulative totals claimed so far
// and what actually reached the wallet (less when the wallet was full).
struct ResourceClaim {
    ResourceAmounts totals;    // each 0..MAX_TOTAL
    ResourceAmounts credited;  // each 0 up to its total

    // {"details", "cores", "sparks", "credited_details", "credited_cores",
    // "credited_sparks"}.
    Dict to_dict() const;
    // Reads the six keys by name; a missing or non-integer key counts as 0.
    static ResourceClaim from_dict(const Dict& record);

    friend bool operator==(const ResourceClaim&, const ResourceClaim&) = default;
};

// The stored result of a campaign win, one per run.
struct CampaignReceipt {
    int stage = 0;  // 1..10
    bool hard = false;
    int stars = 0;            // stars of this win, 1..3
    int previous_stars = 0;   // the best before it, 0..3
    ResourceAmounts rewards;  // what the win credited

    // {"stage", "hard", "stars", "previous_stars", "rewards"}.
    Dict to_dict() const;
    // Reads the keys by name; missing or mistyped keys take the field's default.
    static CampaignReceipt from_dict(const Dict& record);

    friend bool operator==(const CampaignReceipt&, const CampaignReceipt&) = default;
};

// One star tier of a stage and the bonus it pays the first time it is reached.
struct RewardTier {
    int threshold = 0;  // 1, 2 or 3 stars
    std::string_view description;
    ResourceAmounts rewards;
    bool claimed = false;  // the best stars already reach the threshold

    // {"threshold", "description", "rewards", "claimed"}.
    Dict to_dict() const;
};

// A stage in one difficulty as the campaign map shows it.
struct CampaignInfo {
    StageInfo stage;
    std::string title;  // "Сектор 01 · Страж"
    std::string_view description;
    std::string_view boss_name;
    double duration = 0.0;  // the spawn window in seconds
    int waves = 1;
    ResourceAmounts rewards;         // the next win at three stars
    ResourceAmounts repeat_rewards;  // the win reward alone
    std::array<RewardTier, 3> reward_tiers;
    int stars = 0;  // the best so far
    bool unlocked = false;
    bool hard = false;

    // The StageInfo keys followed by "title", "description", "boss_name",
    // "duration", "waves", "rewards", "repeat_rewards", "reward_tiers",
    // "stars", "unlocked", "hard"; these overwrite on a clash.
    Dict to_dict() const;
};

// A global upgrade on offer.
struct GlobalUpgradeInfo {
    GlobalUpgradeIndex index = 0;
    std::string_view title;
    std::string_view description;
    int64_t level = 0;
    ResourceAmounts cost;

    // {"index", "title", "description", "level", "cost"}.
    Dict to_dict() const;
};

// The spark exchange for one target as it stands now.
struct ExchangeOffer {
    std::string_view target;  // "details" or "cores"
    int64_t amount = 0;       // 20 details or 1 core
    int64_t sparks = 0;       // the price now
    int64_t cost_next = 0;    // the price after one more exchange
    bool available = false;

    // {"target", "amount", "sparks", "cost_next", "available"}.
    Dict to_dict() const;
};

class Progression {
public:
    // Caps every wallet, level, earned total and record.
    static constexpr int64_t MAX_AMOUNT = 1000000000;
    // Caps a run's cumulative claimed totals.
    static constexpr int64_t MAX_TOTAL = 1000000000000000000;
    static constexpr size_t MAX_CLAIMED_RUNS = RunLedger<ResourceClaim>::CAPACITY;
    static constexpr int SAVE_VERSION = 6;
    static constexpr int WEAPON_COUNT = ResearchCatalog::WEAPON_COUNT;
    static constexpr int GLOBAL_COUNT = 3;
    static constexpr int STAGE_COUNT = CampaignCatalog::STAGE_COUNT;
    static constexpr std::array<std::string_view, GLOBAL_COUNT> TITLES = {
        "Корпус",
        "Мощность",
        "Импульс",
    };
    // Damage percentage of one legacy weapon level.
    static constexpr int64_t LEGACY_BONUS_PERCENT = 5;
    // Longest RunId, in characters, once stripped.
    static constexpr size_t MAX_RUN_ID_LENGTH = 256;
    // A legacy boss count is worth this many cores.
    static constexpr int64_t LEGACY_BOSS_CORES = 3;

    // The exchange: 20 details or 1 core, from 3000 and 10000 sparks, each
    // exchange making both targets dearer by half. From EXCHANGE_STEPS on the
    // price is out of reach.
    static constexpr int64_t EXCHANGE_DETAILS = 20;
    static constexpr int64_t EXCHANGE_CORES = 1;
    static constexpr int64_t EXCHANGE_DETAILS_BASE = 3000;
    static constexpr int64_t EXCHANGE_CORES_BASE = 10000;
    static constexpr int64_t EXCHANGE_STEPS = 32;
    static constexpr int64_t EXCHANGE_UNAVAILABLE = MAX_AMOUNT + 1;

    Progression();

    // Back to a new profile: every field to its first value, every ledger empty.
    void reset();

    // Campaign records. Stages are 1..10; hard opens once every normal stage has
    // a star, and a stage opens once the previous one of its difficulty has one.
    bool campaign_hard_unlocked() const;
    // Best stars of a stage, 0 outside 1..10.
    int campaign_best_stars(int stage, bool hard = false) const;
    bool campaign_unlocked(int stage, bool hard = false) const;
    // Tier 0 is the win reward, tiers 1..3 the star bonuses; hard pays three
    // times as much. Nothing outside stages 1..10 or tiers 0..3.
    static std::optional<ResourceAmounts> campaign_reward(int stage, bool hard, int tier = 0);
    std::optional<CampaignInfo> campaign_info(int stage, bool hard = false) const;
    // A copy of the receipt stored for a run, nothing when there is none.
    std::optional<CampaignReceipt> campaign_receipt(std::string_view run_id) const;

    // Research. research_info is the catalog's record of the track at its level
    // plus "legacy_bonus_percent" and "total_bonus_percent"; empty for a bad
    // index or level arrays that are not 13 long.
    Dict research_info(ResearchIndex index) const;
    bool can_buy_research(ResearchIndex index) const;
    // Pays the catalog price and raises the track by one level.
    bool buy_research(ResearchIndex index);
    // Legacy levels plus the research levels past each track's end: one unit is
    // +5 % damage of that track. Empty when a level array is not 13 long.
    Int32Array weapon_effective_levels() const;

    // Global upgrades: only hull (0) and power (1) are sold.
    std::optional<ResourceAmounts> global_cost(GlobalUpgradeIndex index) const;
    bool can_buy_global(GlobalUpgradeIndex index) const;
    bool buy_global(GlobalUpgradeIndex index);
    std::optional<GlobalUpgradeInfo> global_info(GlobalUpgradeIndex index) const;

    // The spark exchange. exchange_price is the price after `count` exchanges:
    // ceil(base x 1.5^count) exactly, at most EXCHANGE_UNAVAILABLE; -1 for an
    // unknown target or a negative count.
    static int64_t exchange_price(std::string_view target, int64_t count);
    std::optional<ExchangeOffer> exchange_info(std::string_view target) const;
    bool can_exchange(std::string_view target) const;
    bool exchange(std::string_view target);

    // Banks a run's cumulative totals: pays the rise over what the run already
    // recorded, as far as each wallet has room below MAX_AMOUNT; what does not
    // fit stays recorded and is never paid later. Raises the records to the
    // given ones. Returns what reached the wallet now; all zeros and nothing
    // changed for a bad id, a total outside 0..MAX_TOTAL or a record outside
    // 0..MAX_AMOUNT.
    ResourceAmounts claim_resources(std::string_view run_id, int64_t details_total,
                                    int64_t cores_total, int64_t highest_wave = 0,
                                    int64_t highest_boss_wave = 0, int64_t sparks_total = 0);
    // The totals recorded for a run, and what was paid for it.
    ResourceAmounts resource_totals(std::string_view run_id) const;
    ResourceAmounts resource_credits(std::string_view run_id) const;
    // Banks a campaign win once per run, on top of the run's claimed totals: the
    // win reward plus the bonus of every star tier above the previous best. A
    // run already claimed gets its first receipt back and nothing more. Nothing
    // for a bad id, a locked stage, stars outside 1..3, or totals that would
    // pass MAX_TOTAL.
    std::optional<CampaignReceipt> claim_campaign(std::string_view run_id, int stage, bool hard,
                                                  int stars);

    // The id under which a run is kept: stripped of surrounding white space and
    // 1..256 characters long; nothing otherwise.
    static std::optional<std::string_view> run_key(std::string_view run_id);

    // The save file. snapshot is the whole profile as a version SAVE_VERSION
    // record, ledgers in their order; the controller also keeps one as its
    // rollback image. restore reads a record of any version 1..SAVE_VERSION,
    // giving what an older version lacks its default, and checks every rule
    // before it changes anything. save writes the snapshot atomically (the old
    // file stays byte for byte on any failure) and never changes the profile;
    // it refuses an empty path or a profile whose own snapshot does not pass.
    // load reads a file that is exactly its envelope and restores it; on any
    // failure the profile stays as it was.
    Dict snapshot() const;
    bool restore(const Dict& record);
    bool save(const std::string& path) const;
    bool load(const std::string& path);

    // Wallets.
    int64_t cores = 0;
    int64_t details = 0;
    int64_t sparks = 0;
    // Exchanges made so far, both targets together.
    int64_t exchange_count = 0;
    // Global upgrade levels by GlobalUpgradeIndex. "Импульс" (2) is no longer
    // sold; a level from an old profile is kept and handed to the battle.
    Int32Array levels;
    // Legacy power levels by ResearchIndex, +5 % damage each; only old
    // profiles carry them.
    Int32Array weapon_levels;
    // Research track levels by ResearchIndex; the core track is at least 1.
    Int32Array research_levels;
    bool onboarding_seen = false;
    // Everything ever credited, capped at MAX_AMOUNT; never below the wallet.
    int64_t total_earned = 0;  // cores
    int64_t total_details_earned = 0;
    int64_t total_sparks_earned = 0;
    // Endless records: the highest wave completed, and the highest wave in
    // which a boss fell.
    int64_t highest_wave = 0;
    int64_t highest_boss_wave = 0;
    // Best stars by stage - 1.
    std::array<int32_t, STAGE_COUNT> campaign_stars_normal{};
    std::array<int32_t, STAGE_COUNT> campaign_stars_hard{};
    // Per-run ledgers, oldest run first.
    RunLedger<ResourceClaim> resource_claims;
    RunLedger<CampaignReceipt> campaign_claims;
    // Legacy bosses per run from old profiles; each counts as 3 claimed cores.
    RunLedger<int64_t> boss_claims;
    // Kept only for the save file.
    int64_t deaths = 0;
    std::string last_claimed_run;
    std::vector<std::string> claimed_runs;

    friend bool operator==(const Progression&, const Progression&) = default;

private:
    // The claim itself, nothing when refused.
    std::optional<ResourceAmounts> _claim(std::string_view run_id, int64_t details_total,
                                          int64_t cores_total, int64_t highest_wave,
                                          int64_t highest_boss_wave, int64_t sparks_total);
    // Takes a price from the wallet when it covers all three amounts.
    bool _pay(const std::optional<ResourceAmounts>& price);
    bool _covers(const std::optional<ResourceAmounts>& price) const;
    const std::array<int32_t, STAGE_COUNT>& _stars(bool hard) const;
};

}  // namespace zivolo
