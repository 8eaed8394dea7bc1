// The profile's save file: the keyed record of the whole profile, the older
// shapes it still reads, and the file itself.
//
// A record is checked whole before any field changes, so a damaged or foreign
// file leaves the profile exactly as it was. Keys that belong to a later
// version than the record's own are not looked at.

#include <set>
#include <string_view>
#include <utility>

#include "core/profile/progression.hpp"
#include "platform/atomic_file.hpp"
#include "platform/text_util.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {

namespace {

constexpr int64_t MAX_AMOUNT = Progression::MAX_AMOUNT;
constexpr int64_t MAX_TOTAL = Progression::MAX_TOTAL;
constexpr int64_t FIRST_VERSION = 1;
// Versions that brought new keys.
constexpr int64_t WEAPON_LEVELS_VERSION = 3;
constexpr int64_t WALLETS_VERSION = 4;
constexpr int64_t SPARKS_VERSION = 5;
constexpr int64_t CAMPAIGN_VERSION = 6;
// A legacy boss count is worth 3 cores; this keeps the cores within the cap.
constexpr int64_t MAX_LEGACY_BOSSES = 333333333;
constexpr int64_t MAX_STARS = 3;

bool is_int_in(const Dict& record, std::string_view key, int64_t lo, int64_t hi) {
    const Value* v = record.find(key);
    return v && v->is_int() && v->as_int() >= lo && v->as_int() <= hi;
}

bool is_amount(const Dict& record, std::string_view key) {
    return is_int_in(record, key, 0, MAX_AMOUNT);
}

int64_t int_of(const Dict& record, std::string_view key) {
    return record.get(key).as_int(0);
}

// A packed array of exactly `count` 32-bit integers, each lo..hi.
const Int32Array* int_array(const Dict& record, std::string_view key, size_t count, int64_t lo,
                            int64_t hi) {
    const Int32Array* a = record.get(key).get<Int32Array>();
    if (!a || a->size() != count) return nullptr;
    for (const int32_t v : *a) {
        if (v < lo || v > hi) return nullptr;
    }
    return a;
}

// A run id as the ledgers keep it: a well-formed text that is already
// stripped and 1..256 characters long. Anything else could never be claimed
// again, and a text that is not UTF-8 could not even be written back.
bool is_run_id(std::string_view text) {
    if (!TextUtil::is_valid_utf8(text)) return false;
    const std::optional<std::string_view> key = Progression::run_key(text);
    return key && key->size() == text.size();
}

// Stars of one difficulty: 10 entries of 0..3, won without gaps from stage 1.
bool valid_stars(const Int32Array& stars) {
    for (size_t i = 1; i < stars.size(); ++i) {
        if (stars[i] > 0 && stars[i - 1] == 0) return false;
    }
    return true;
}

bool valid_receipt(const Value& value) {
    const Dict* r = value.dict();
    if (!r) return false;
    const Dict* rewards = r->get("rewards").dict();
    return is_int_in(*r, "stage", 1, Progression::STAGE_COUNT) &&
           is_int_in(*r, "stars", 1, MAX_STARS) && is_int_in(*r, "previous_stars", 0, MAX_STARS) &&
           r->get("hard").is_bool() && rewards && is_amount(*rewards, "details") &&
           is_amount(*rewards, "cores") && is_amount(*rewards, "sparks");
}

// A resource claim: 2 or 4 entries at version 4 (the paid amounts came later
// than the totals), the six entries of ResourceClaim once sparks exist.
bool valid_claim(const Value& value, int64_t version) {
    const Dict* c = value.dict();
    if (!c) return false;
    const bool with_sparks = version >= SPARKS_VERSION;
    const size_t n = c->size();
    if (with_sparks ? n != 6 : (n != 2 && n != 4)) return false;
    if (!is_int_in(*c, "details", 0, MAX_TOTAL) || !is_int_in(*c, "cores", 0, MAX_TOTAL)) {
        return false;
    }
    if (with_sparks && !is_int_in(*c, "sparks", 0, MAX_TOTAL)) return false;
    if (n == 2) return true;
    if (!is_int_in(*c, "credited_details", 0, int_of(*c, "details")) ||
        !is_int_in(*c, "credited_cores", 0, int_of(*c, "cores"))) {
        return false;
    }
    return !with_sparks || is_int_in(*c, "credited_sparks", 0, int_of(*c, "sparks"));
}

// A per-run ledger: at most 128 runs under well-formed ids, each value passing
// `valid_value(key, value)`.
template <class Check>
bool valid_ledger(const Value& ledger, Check valid_value) {
    const Dict* d = ledger.dict();
    if (!d || d->size() > Progression::MAX_CLAIMED_RUNS) return false;
    for (const DictEntry& e : *d) {
        if (!e.key.is_text() || !is_run_id(e.key.as_text())) return false;
        if (!valid_value(e.key.as_text(), e.value)) return false;
    }
    return true;
}

bool valid_record(const Dict& r) {
    for (const std::string_view key : {"version", "currency", "deaths", "total_earned"}) {
        if (!r.get(key).is_int()) return false;
    }
    const int64_t version = int_of(r, "version");
    if (version < FIRST_VERSION || version > Progression::SAVE_VERSION) return false;

    if (version >= CAMPAIGN_VERSION) {
        const Int32Array* normal =
            int_array(r, "campaign_stars_normal", Progression::STAGE_COUNT, 0, MAX_STARS);
        const Int32Array* hard =
            int_array(r, "campaign_stars_hard", Progression::STAGE_COUNT, 0, MAX_STARS);
        if (!normal || !hard || !valid_stars(*normal) || !valid_stars(*hard)) return false;
        // Hard opens only once the whole normal campaign has a star.
        if ((*hard)[0] > 0 && normal->back() == 0) return false;
        if (!valid_ledger(r.get("campaign_claims"),
                          [](std::string_view, const Value& v) { return valid_receipt(v); })) {
            return false;
        }
    }

    if (const Value* seen = r.find("onboarding_seen"); seen && !seen->is_bool()) return false;

    if (!is_amount(r, "currency") || !is_amount(r, "deaths") || !is_amount(r, "total_earned") ||
        int_of(r, "currency") > int_of(r, "total_earned")) {
        return false;
    }

    if (version >= SPARKS_VERSION) {
        if (!is_amount(r, "sparks") || !is_amount(r, "total_sparks_earned") ||
            !is_amount(r, "exchange_count") ||
            int_of(r, "sparks") > int_of(r, "total_sparks_earned")) {
            return false;
        }
    }

    if (version >= WALLETS_VERSION) {
        for (const std::string_view key :
             {"cores", "details", "total_details_earned", "highest_wave", "highest_boss_wave"}) {
            if (!is_amount(r, key)) return false;
        }
        if (int_of(r, "cores") != int_of(r, "currency") ||
            int_of(r, "details") > int_of(r, "total_details_earned")) {
            return false;
        }
        const Int32Array* research =
            int_array(r, "research_levels", Progression::WEAPON_COUNT, 0, MAX_AMOUNT);
        if (!research || (*research)[0] < 1) return false;
        if (!valid_ledger(r.get("resource_claims"), [version](std::string_view, const Value& v) {
                return valid_claim(v, version);
            })) {
            return false;
        }
    }

    if (!int_array(r, "levels", Progression::GLOBAL_COUNT, 0, MAX_AMOUNT)) return false;
    if (version >= WEAPON_LEVELS_VERSION &&
        !int_array(r, "weapon_levels", Progression::WEAPON_COUNT, 0, MAX_AMOUNT)) {
        return false;
    }

    const Value& last = r.get("last_claimed_run");
    const List* claimed = r.get("claimed_runs").list();
    if (!last.is_text() || !claimed) return false;
    if (claimed->size() > Progression::MAX_CLAIMED_RUNS ||
        static_cast<int64_t>(claimed->size()) > int_of(r, "deaths")) {
        return false;
    }
    std::set<std::string_view> seen_runs;
    for (const Value& run : *claimed) {
        if (!run.is_text() || !is_run_id(run.as_text())) return false;
        if (!seen_runs.insert(run.as_text()).second) return false;
    }
    if (claimed->empty()) {
        if (!last.as_text().empty() || int_of(r, "deaths") != 0) return false;
    } else if (claimed->back().as_text() != last.as_text()) {
        return false;
    }

    // A legacy boss count of 0 only ever came with a run that was claimed.
    if (const Value* bosses = r.find("boss_claims")) {
        const auto valid_bosses = [&seen_runs](std::string_view id, const Value& v) {
            if (!v.is_int() || v.as_int() < 0 || v.as_int() > MAX_LEGACY_BOSSES) return false;
            return v.as_int() != 0 || seen_runs.count(id) > 0;
        };
        if (!valid_ledger(*bosses, valid_bosses)) return false;
    }
    return true;
}

std::array<int32_t, Progression::STAGE_COUNT> stars_of(const Dict& r, std::string_view key) {
    std::array<int32_t, Progression::STAGE_COUNT> stars{};
    const Int32Array& a = *r.get(key).get<Int32Array>();
    for (size_t i = 0; i < stars.size(); ++i) stars[i] = a[i];
    return stars;
}

Int32Array to_array(const std::array<int32_t, Progression::STAGE_COUNT>& stars) {
    return Int32Array(stars.begin(), stars.end());
}

// A version 4 claim may lack what was paid: then everything claimed was paid.
// Sparks did not exist yet.
ResourceClaim claim_of(const Dict& c, int64_t version) {
    if (version >= SPARKS_VERSION) return ResourceClaim::from_dict(c);
    ResourceClaim claim;
    claim.totals.details = int_of(c, "details");
    claim.totals.cores = int_of(c, "cores");
    claim.credited.details = c.get("credited_details").as_int(claim.totals.details);
    claim.credited.cores = c.get("credited_cores").as_int(claim.totals.cores);
    return claim;
}

}  // namespace

Dict Progression::snapshot() const {
    Dict s;
    s.reserve(23);
    s.set("version", SAVE_VERSION);
    s.set("currency", cores);
    s.set("cores", cores);
    s.set("details", details);
    s.set("sparks", sparks);
    s.set("exchange_count", exchange_count);
    s.set("levels", levels);
    s.set("weapon_levels", weapon_levels);
    s.set("research_levels", research_levels);
    s.set("onboarding_seen", onboarding_seen);
    s.set("deaths", deaths);
    s.set("total_earned", total_earned);
    s.set("total_details_earned", total_details_earned);
    s.set("total_sparks_earned", total_sparks_earned);
    s.set("highest_wave", highest_wave);
    s.set("highest_boss_wave", highest_boss_wave);
    s.set("last_claimed_run", last_claimed_run);
    List runs;
    runs.reserve(claimed_runs.size());
    for (const std::string& id : claimed_runs) runs.emplace_back(id);
    s.set("claimed_runs", std::move(runs));
    Dict bosses;
    for (const auto& e : boss_claims) bosses.set(e.id, e.value);
    s.set("boss_claims", std::move(bosses));
    Dict claims;
    for (const auto& e : resource_claims) claims.set(e.id, e.value.to_dict());
    s.set("resource_claims", std::move(claims));
    s.set("campaign_stars_normal", to_array(campaign_stars_normal));
    s.set("campaign_stars_hard", to_array(campaign_stars_hard));
    Dict receipts;
    for (const auto& e : campaign_claims) receipts.set(e.id, e.value.to_dict());
    s.set("campaign_claims", std::move(receipts));
    return s;
}

bool Progression::restore(const Dict& r) {
    if (!valid_record(r)) return false;
    const int64_t version = int_of(r, "version");

    // Built aside and moved in whole: the fields a version lacks keep the
    // values of a new profile, except research (below).
    Progression p;
    p.cores = int_of(r, "currency");
    p.total_earned = int_of(r, "total_earned");
    p.deaths = int_of(r, "deaths");
    p.levels = *r.get("levels").get<Int32Array>();
    p.onboarding_seen = r.get("onboarding_seen").as_bool(false);
    p.last_claimed_run = r.get("last_claimed_run").as_text();
    for (const Value& run : *r.get("claimed_runs").list()) p.claimed_runs.push_back(run.as_text());
    if (const Dict* bosses = r.get("boss_claims").dict()) {
        for (const DictEntry& e : *bosses) p.boss_claims.set(e.key.as_text(), e.value.as_int());
    }

    if (version >= WEAPON_LEVELS_VERSION) {
        p.weapon_levels = *r.get("weapon_levels").get<Int32Array>();
    }
    if (version >= WALLETS_VERSION) {
        p.details = int_of(r, "details");
        p.total_details_earned = int_of(r, "total_details_earned");
        p.highest_wave = int_of(r, "highest_wave");
        p.highest_boss_wave = int_of(r, "highest_boss_wave");
        p.research_levels = *r.get("research_levels").get<Int32Array>();
        for (const DictEntry& e : *r.get("resource_claims").dict()) {
            p.resource_claims.set(e.key.as_text(), claim_of(*e.value.dict(), version));
        }
    } else {
        // Profiles from before research had every weapon: keep them all open.
        p.research_levels = ResearchCatalog::default_unlocked();
    }
    if (version >= SPARKS_VERSION) {
        p.sparks = int_of(r, "sparks");
        p.total_sparks_earned = int_of(r, "total_sparks_earned");
        p.exchange_count = int_of(r, "exchange_count");
    }
    if (version >= CAMPAIGN_VERSION) {
        p.campaign_stars_normal = stars_of(r, "campaign_stars_normal");
        p.campaign_stars_hard = stars_of(r, "campaign_stars_hard");
        for (const DictEntry& e : *r.get("campaign_claims").dict()) {
            p.campaign_claims.set(e.key.as_text(), CampaignReceipt::from_dict(*e.value.dict()));
        }
    }
    *this = std::move(p);
    return true;
}

bool Progression::save(const std::string& path) const {
    if (path.empty()) return false;
    const Dict record = snapshot();
    if (!valid_record(record)) return false;
    const std::optional<Bytes> bytes = ValueCodec::encode_envelope(record);
    if (!bytes) return false;
    return AtomicFile::write(path, *bytes);
}

bool Progression::load(const std::string& path) {
    if (path.empty()) return false;
    // Four bytes of length before the record.
    const std::optional<Bytes> file = AtomicFile::read(path, ValueCodec::MAX_BYTES + 4);
    if (!file) return false;
    const std::optional<Dict> record = ValueCodec::decode_envelope_exact(*file);
    if (!record) return false;
    return restore(*record);
}

}  // namespace zivolo
