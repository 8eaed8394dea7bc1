// The profile's fields, purchases and the spark exchange.

#include "core/profile/progression.hpp"

#include <algorithm>
#include <limits>

#include "core/profile/saturating.hpp"
#include "platform/text_util.hpp"

namespace zivolo {

namespace {

// Indexed by GlobalUpgradeIndex, so the order must match the branches of global_cost: 0 is the
// hull, 1 the power.
constexpr std::array<std::string_view, 2> GLOBAL_DESCRIPTIONS = {
    "+20 к прочности ядра.",
    "+5% урона всех орудий.",
};

// Compares with fixed characters, so the result does not depend on the locale and negative char
// values, as in UTF-8 text, need no special care.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Progression::Progression() {
    reset();
}

void Progression::reset() {
    cores = 0;
    details = 0;
    sparks = 0;
    exchange_count = 0;
    // The arrays need exactly these lengths: the price and info methods refuse to work on any
    // other size.
    levels = Int32Array(GLOBAL_COUNT, 0);
    weapon_levels = Int32Array(WEAPON_COUNT, 0);
    research_levels = ResearchCatalog::initial_levels();
    onboarding_seen = false;
    total_earned = 0;
    total_details_earned = 0;
    total_sparks_earned = 0;
    highest_wave = 0;
    highest_boss_wave = 0;
    campaign_stars_normal.fill(0);
    campaign_stars_hard.fill(0);
    resource_claims.clear();
    campaign_claims.clear();
    boss_claims.clear();
    deaths = 0;
    last_claimed_run.clear();
    claimed_runs.clear();
}

// Gives the trimmed id, or nullopt when nothing is left or it is too long. The result is a view
// into the caller's text and must not outlive it. Spaces inside the id stay.
std::optional<std::string_view> Progression::run_key(std::string_view run_id) {
    while (!run_id.empty() && is_space(run_id.front())) run_id.remove_prefix(1);
    while (!run_id.empty() && is_space(run_id.back())) run_id.remove_suffix(1);
    // Length is measured after trimming and in code points, so a Cyrillic letter counts as one
    // although it takes two bytes in UTF-8.
    if (run_id.empty() || TextUtil::code_point_count(run_id) > MAX_RUN_ID_LENGTH) {
        return std::nullopt;
    }
    return run_id;
}

// A missing price is never covered, so callers can pass the result of a failed price lookup
// straight in.
bool Progression::_covers(const std::optional<ResourceAmounts>& price) const {
    return price && details >= price->details && cores >= price->cores && sparks >= price->sparks;
}

// All three balances are checked before the first is reduced, so a refused payment takes nothing
// and no balance drops below zero.
bool Progression::_pay(const std::optional<ResourceAmounts>& price) {
    if (!_covers(price)) return false;
    details -= price->details;
    cores -= price->cores;
    sparks -= price->sparks;
    return true;
}

// Research.

Dict Progression::research_info(ResearchIndex index) const {
    if (!ResearchCatalog::is_index(index) || research_levels.size() != WEAPON_COUNT ||
        weapon_levels.size() != WEAPON_COUNT) {
        return {};
    }
    Dict info = ResearchCatalog::info(index, research_levels[index]);
    if (info.empty()) return {};
    const int64_t legacy = LEGACY_BONUS_PERCENT * weapon_levels[index];
    const int64_t bonus = info.get("bonus_percent").as_int(0);
    info.set("legacy_bonus_percent", legacy);
    // Both bonuses are percentages of the same kind and are added, not multiplied: 10 and 15 give
    // 25.
    info.set("total_bonus_percent", Saturating::add(bonus, legacy));
    return info;
}

bool Progression::can_buy_research(ResearchIndex index) const {
    if (!ResearchCatalog::is_index(index) || research_levels.size() != WEAPON_COUNT) return false;
    const Dict price = ResearchCatalog::cost(index, research_levels[index]);
    if (price.empty()) return false;
    return _covers(ResourceAmounts::from_dict(price));
}

bool Progression::buy_research(ResearchIndex index) {
    if (!can_buy_research(index)) return false;
    // The price belongs to the current level, so it is paid before the level rises. The result of
    // _pay can be ignored because can_buy_research has just tested the same price against the same
    // balances.
    _pay(ResourceAmounts::from_dict(ResearchCatalog::cost(index, research_levels[index])));
    research_levels[index] += 1;
    return true;
}

Int32Array Progression::weapon_effective_levels() const {
    // An empty array is the answer when either source has the wrong length, so callers must check
    // the size before indexing.
    if (weapon_levels.size() != WEAPON_COUNT || research_levels.size() != WEAPON_COUNT) return {};
    Int32Array out(WEAPON_COUNT, 0);
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        // Added in 64 bits and then capped, since a level near the int32 maximum plus a research
        // bonus would overflow a 32-bit sum.
        const int64_t sum =
            int64_t{weapon_levels[i]} + ResearchCatalog::damage_bonus_levels(i, research_levels[i]);
        out[i] = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    }
    return out;
}

// Global upgrades.

std::optional<ResourceAmounts> Progression::global_cost(GlobalUpgradeIndex index) const {
    if (index < 0 || index > 1 || levels.size() != GLOBAL_COUNT) return std::nullopt;
    // Widened to 64 bits before the multiplications below; 100 * r would overflow 32 bits from
    // about 21.5 million levels.
    const int64_t r = levels[index];
    if (r < 0 || r >= MAX_AMOUNT) return std::nullopt;
    ResourceAmounts price;
    if (index == 0) {  // hull
        // Level 4 costs 40 + 160 = 200 details, 4 / 3 = 1 core and 100 + 300 = 400 sparks. The
        // division drops the remainder, so levels 0 to 2 need no cores.
        price.details = 40 + 40 * r;
        price.cores = r / 3;
        price.sparks = 100 + 75 * r;
    } else {  // power
        // Level 4 costs 80 + 240 = 320 details, 1 + 1 = 2 cores and 150 + 400 = 550 sparks. Unlike
        // the hull, even level 0 needs a core.
        price.details = 80 + 60 * r;
        price.cores = 1 + r / 3;
        price.sparks = 150 + 100 * r;
    }
    return price;
}

bool Progression::can_buy_global(GlobalUpgradeIndex index) const {
    return _covers(global_cost(index));
}

bool Progression::buy_global(GlobalUpgradeIndex index) {
    // A bad index yields no price and _pay refuses it, so levels is indexed below only with a
    // valid index.
    if (!_pay(global_cost(index))) return false;
    levels[index] += 1;
    return true;
}

std::optional<GlobalUpgradeInfo> Progression::global_info(GlobalUpgradeIndex index) const {
    // Looked up first because a price proves that the index is in range for the tables read below.
    const std::optional<ResourceAmounts> cost = global_cost(index);
    if (!cost) return std::nullopt;
    GlobalUpgradeInfo info;
    info.index = index;
    info.title = TITLES[index];
    info.description = GLOBAL_DESCRIPTIONS[index];
    info.level = levels[index];
    info.cost = *cost;
    return info;
}

// The spark exchange.

int64_t Progression::exchange_price(std::string_view target, int64_t count) {
    int64_t base = 0;
    if (target == "details") {
        base = EXCHANGE_DETAILS_BASE;
    } else if (target == "cores") {
        base = EXCHANGE_CORES_BASE;
    } else {
        return -1;
    }
    if (count < 0) return -1;
    // Returning here bounds the loop below, which would otherwise overflow for a large count.
    // Callers can tell this value from -1, which means an unknown target or a negative count.
    if (count >= EXCHANGE_STEPS) return EXCHANGE_UNAVAILABLE;
    // Exact ceil(base x 3^n / 2^n); base x 3^31 still fits 64 bits.
    int64_t numerator = base;
    int64_t denominator = 1;
    for (int64_t i = 0; i < count; ++i) {
        numerator *= 3;
        denominator *= 2;
    }
    // Adding denominator - 1 rounds up. For a base of 100 and a count of 3 this is (2700 + 7) / 8
    // = 338, where the exact value is 337.5.
    const int64_t price = (numerator + denominator - 1) / denominator;
    return std::min(price, EXCHANGE_UNAVAILABLE);
}

std::optional<ExchangeOffer> Progression::exchange_info(std::string_view target) const {
    const int64_t price = exchange_price(target, exchange_count);
    if (price < 0) return std::nullopt;
    ExchangeOffer offer;
    const bool for_details = target == "details";
    offer.target = for_details ? "details" : "cores";
    offer.amount = for_details ? EXCHANGE_DETAILS : EXCHANGE_CORES;
    offer.sparks = price;
    offer.cost_next = exchange_price(target, Saturating::add(exchange_count, 1));
    const int64_t wallet = for_details ? details : cores;
    // The wallet is compared with MAX_AMOUNT - amount, so a full wallet blocks the exchange before
    // any sparks are spent.
    offer.available = price <= MAX_AMOUNT && sparks >= price && wallet <= MAX_AMOUNT - offer.amount;
    return offer;
}

bool Progression::can_exchange(std::string_view target) const {
    const std::optional<ExchangeOffer> offer = exchange_info(target);
    return offer && offer->available;
}

bool Progression::exchange(std::string_view target) {
    const std::optional<ExchangeOffer> offer = exchange_info(target);
    if (!offer || !offer->available) return false;
    sparks -= offer->sparks;
    if (target == "details") {
        details += offer->amount;
        // The lifetime total has to be capped here, as the offer checked room only in the wallet;
        // a total at its limit does not block the exchange.
        total_details_earned =
            Saturating::add_capped(total_details_earned, offer->amount, MAX_AMOUNT);
    } else {
        cores += offer->amount;
        total_earned = Saturating::add_capped(total_earned, offer->amount, MAX_AMOUNT);
    }
    // Both targets share this counter, so an exchange for details also raises the next price of
    // cores, and the other way round.
    exchange_count += 1;
    return true;
}

}  // namespace zivolo
