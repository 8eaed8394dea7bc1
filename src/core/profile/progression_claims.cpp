// The per-run resource ledger: cumulative, idempotent banking of a run's
// earnings.

#include <algorithm>

#include "core/profile/progression.hpp"
#include "core/profile/saturating.hpp"

namespace zivolo {

// Banks each run's earnings by comparing the reported totals with the highest ones recorded for
// that run. resource_totals and resource_credits supply that baseline, from resource_claims first
// and otherwise from the legacy boss counts. _claim checks its input, pays each rise through bank
// and writes the merged entry back, so the baseline has to be read before the write.
// claim_campaign uses the same path.
ResourceAmounts Progression::resource_totals(std::string_view run_id) const {
    const std::optional<std::string_view> key = run_key(run_id);
    if (!key) return {};
    if (const ResourceClaim* claim = resource_claims.find(*key)) return claim->totals;
    ResourceAmounts totals;
    if (const int64_t* bosses = boss_claims.find(*key)) {
        totals.cores = Saturating::mul(LEGACY_BOSS_CORES, std::max<int64_t>(0, *bosses));
    }
    return totals;
}

ResourceAmounts Progression::resource_credits(std::string_view run_id) const {
    const std::optional<std::string_view> key = run_key(run_id);
    if (!key) return {};
    if (const ResourceClaim* claim = resource_claims.find(*key)) return claim->credited;
    // Without an entry, a run counts as fully paid: 4 legacy bosses mean 12 cores both claimed and
    // credited, so a later claim of 15 pays 3.
    return resource_totals(*key);
}

ResourceAmounts Progression::claim_resources(std::string_view run_id, int64_t details_total,
                                             int64_t cores_total, int64_t highest_wave,
                                             int64_t highest_boss_wave, int64_t sparks_total) {
    // A refusal becomes zeros here; claim_campaign calls _claim directly because it must tell a
    // refusal from a credit of zero.
    return _claim(run_id, details_total, cores_total, highest_wave, highest_boss_wave, sparks_total)
        .value_or(ResourceAmounts{});
}

namespace {

bool is_total(int64_t v) {
    return v >= 0 && v <= Progression::MAX_TOTAL;
}
bool is_amount(int64_t v) {
    return v >= 0 && v <= Progression::MAX_AMOUNT;
}

// Pays the rise of one resource's recorded total into its wallet, as far as the
// wallet has room; returns what was paid.
int64_t bank(int64_t total, int64_t previous, int64_t& wallet, int64_t& earned) {
    // Taking the larger value keeps the credit from going negative. With total 500, previous 300
    // and room for 150, the credit is 150.
    const int64_t next = std::max(total, previous);
    const int64_t room = std::max<int64_t>(0, Progression::MAX_AMOUNT - wallet);
    const int64_t credit = std::min(next - previous, room);
    wallet += credit;
    earned = Saturating::add_capped(earned, credit, Progression::MAX_AMOUNT);
    return credit;
}

}  // namespace

std::optional<ResourceAmounts> Progression::_claim(std::string_view run_id, int64_t details_total,
                                                   int64_t cores_total, int64_t wave_record,
                                                   int64_t boss_wave_record, int64_t sparks_total) {
    const std::optional<std::string_view> found = run_key(run_id);
    // All input is checked before the first write, so a refusal leaves the profile untouched.
    if (!found || !is_total(details_total) || !is_total(cores_total) || !is_total(sparks_total) ||
        !is_amount(wave_record) || !is_amount(boss_wave_record)) {
        return std::nullopt;
    }
    // The ledger may move under the view: keep the key itself.
    const std::string key(*found);
    const ResourceAmounts previous = resource_totals(key);
    const ResourceAmounts paid = resource_credits(key);

    ResourceAmounts credit;
    credit.details = bank(details_total, previous.details, details, total_details_earned);
    credit.cores = bank(cores_total, previous.cores, cores, total_earned);
    credit.sparks = bank(sparks_total, previous.sparks, sparks, total_sparks_earned);
    highest_wave = std::max(highest_wave, wave_record);
    highest_boss_wave = std::max(highest_boss_wave, boss_wave_record);

    ResourceClaim claim;
    // Keeping the larger total matters: if reports of 500, 300 and 500 stored the 300, the last
    // would pay 200 a second time.
    claim.totals.details = std::max(details_total, previous.details);
    claim.totals.cores = std::max(cores_total, previous.cores);
    claim.totals.sparks = std::max(sparks_total, previous.sparks);
    // Each credit is at most the rise in its total, so credited stays within the total, as the
    // save check requires.
    claim.credited.details = paid.details + credit.details;
    claim.credited.cores = paid.cores + credit.cores;
    claim.credited.sparks = paid.sparks + credit.sparks;
    resource_claims.set(key, claim);
    return credit;
}

}  // namespace zivolo
