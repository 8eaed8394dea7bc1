// The run record: the whole run in progress as one keyed record, written to
// the run file after every meaningful action and read back once at start-up.
// The same record is the rollback image of every risky change.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/catalog/campaign_catalog.hpp"
#include "main/main.hpp"
#include "platform/atomic_file.hpp"
#include "platform/sha256.hpp"
#include "platform/value_codec.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

constexpr int64_t RUN_SCHEMA = 1;
constexpr std::string_view SAVE_FAILED = "Не удалось сохранить бой.";
constexpr double SAVE_FAILED_SECONDS = 4.0;
constexpr std::string_view LEGACY_ID_PREFIX = "legacy-";

static_assert(BattleSimulation::SLOT_COUNT == TowerBuild::SLOT_COUNT);
static_assert(BattleSimulation::MODULE_COUNT == TowerBuild::WEAPON_COUNT);

bool bool_of(const RunRecord& r, std::string_view key, bool fallback) {
    const Value& v = r.get(key);
    return v.is_bool() ? v.as_bool() : fallback;
}

std::optional<int64_t> int_of(const RunRecord& r, std::string_view key) {
    const Value& v = r.get(key);
    if (!v.is_int()) return std::nullopt;
    return v.as_int();
}

// The run's total of one resource: never below what the profile already
// recorded for the run, so an older run file cannot claim less than was paid.
int64_t run_total(const RunRecord& r, std::string_view key, int64_t recorded) {
    const int64_t stored = int_of(r, key).value_or(recorded);
    return std::clamp(std::max(recorded, stored), int64_t{0}, Progression::MAX_TOTAL);
}

// What was shown of one resource never exceeds what was credited.
int64_t presented(const RunRecord& r, std::string_view key, int64_t credited) {
    const int64_t top = std::max<int64_t>(credited, 0);
    return std::clamp(int_of(r, key).value_or(top), int64_t{0}, top);
}

int64_t run_record_high(const RunRecord& r, std::string_view key, int64_t profile_best) {
    return std::max(profile_best, std::max<int64_t>(int_of(r, key).value_or(0), 0));
}

// The id of a run saved before runs had ids: stable for the same battle, so
// the profile's ledger finds the run again until the next save stores it.
std::string legacy_run_id(const Dict& battle) {
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(battle));
    const std::string_view text =
        bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
              : std::string_view();
    return std::string(LEGACY_ID_PREFIX) + Sha256::hex(text);
}

}  // namespace

std::string Main::_run_path() const {
    if (_data_dir.empty()) return {};
    return (std::filesystem::path(_data_dir) / RUN_FILE).string();
}

// ---- The record ------------------------------------------------------------------------

RunRecord Main::_run_record() {
    // During a catch-up the battle being simulated is not yet the player's:
    // the save keeps the run as it stood at the departure.
    if (offline_calculating) return offline_origin_record;

    _capture_build();
    RunRecord r;
    r.reserve(30);
    r.set("schema", RUN_SCHEMA);
    r.set("battle", sim.snapshot());
    r.set("auto_build", auto_build);
    r.set("muted", sound.muted());
    r.set("music_muted", music.muted());
    r.set("haptics_enabled", haptics.enabled);
    r.set("last_build", last_build ? last_build->to_dict() : Dict());
    r.set("defeat_presented", defeat_presented);
    r.set("run_id", run_id);
    r.set("reward_claimed", reward_claimed);
    r.set("last_reward", last_reward);
    r.set("boss_rewards_seen", boss_rewards_seen);
    r.set("saved_at", offline_anchor > 0.0 ? offline_anchor : _clocks.unix_time());
    r.set("wave_checkpoint", sim.get_wave_checkpoint());
    r.set("offline_summary", offline_summary);
    r.set("offline_needs_rewards", offline_needs_rewards);
    r.set("campaign_result_presented", campaign_result_presented);
    r.set("selected_mode", selected_mode);
    r.set("selected_stage", selected_stage);
    r.set("selected_hard", selected_hard);
    r.set("battle_started", battle_started);
    r.set("offline_endless_started", offline_endless_started);
    r.set("resource_details", resource_details);
    r.set("resource_cores", resource_cores);
    r.set("resource_sparks", resource_sparks);
    r.set("resource_presented_details", resource_presented_details);
    r.set("resource_presented_cores", resource_presented_cores);
    r.set("resource_presented_sparks", resource_presented_sparks);
    r.set("resource_highest_wave", resource_highest_wave);
    r.set("resource_highest_boss", resource_highest_boss);
    return r;
}

bool Main::_restore_run_record(const RunRecord& record) {
    const Value& schema = record.get("schema");
    const Dict* battle = record.get("battle").dict();
    if (!schema.is_int() || schema.as_int() != RUN_SCHEMA || battle == nullptr) return false;
    // The battle checks the whole record before it changes anything, and
    // nothing else has been touched yet.
    if (!sim.restore(*battle)) return false;

    auto_build = bool_of(record, "auto_build", false);
    sound.set_muted(bool_of(record, "muted", false));
    music.set_muted(bool_of(record, "music_muted", false));
    haptics.enabled = bool_of(record, "haptics_enabled", true);

    last_build = _validated_build(record.get("last_build"));
    defeat_presented = bool_of(record, "defeat_presented", false);
    // An id the profile cannot key would never bank a claim; such a run is
    // treated as one saved without an id.
    const Value& id = record.get("run_id");
    run_id =
        id.is_text() && Progression::run_key(id.as_text()) ? id.as_text() : legacy_run_id(*battle);
    reward_claimed = bool_of(record, "reward_claimed", false);
    last_reward = std::max<int64_t>(int_of(record, "last_reward").value_or(0), 0);
    if (const std::optional<int64_t> seen = int_of(record, "boss_rewards_seen")) {
        boss_rewards_seen = std::max<int64_t>(*seen, 0);
    } else {
        // The first battle records banked every boss as it fell.
        const Value* version = battle->find("version");
        const bool first_version =
            version == nullptr || (version->is_int() && version->as_int() == 1);
        boss_rewards_seen = first_version ? sim.bosses_killed : 0;
    }

    const Value& saved_at = record.get("saved_at");
    const double departure = saved_at.is_int() || saved_at.is_real() ? saved_at.as_number() : 0.0;
    offline_saved_at = std::isfinite(departure) && departure > 0.0 ? departure : 0.0;
    offline_anchor = 0.0;

    // A summary the game could not have written is dropped; the run loads all the same.
    offline_summary = _validated_offline_summary(record.get("offline_summary"));
    offline_needs_rewards =
        !offline_summary.empty() && bool_of(record, "offline_needs_rewards", false);

    // A checkpoint the battle refuses leaves none: that run's lost wave ends it.
    if (const Dict* checkpoint = record.get("wave_checkpoint").dict()) {
        sim.restore_wave_checkpoint(*checkpoint);
    }

    battle_started = bool_of(record, "battle_started", true);
    const Value& endless = record.get("offline_endless_started");
    offline_endless_started =
        endless.is_bool() && endless.as_bool() && battle_started && sim.mode == BattleMode::endless;
    campaign_result_presented = bool_of(record, "campaign_result_presented", false);

    const std::string& mode = record.get("selected_mode").as_text();
    selected_mode = mode == "endless" ? "endless" : "campaign";
    selected_stage = static_cast<int>(std::clamp<int64_t>(
        int_of(record, "selected_stage").value_or(1), 1, CampaignCatalog::STAGE_COUNT));
    selected_hard = bool_of(record, "selected_hard", false);
    if (_hangar) _hangar->set_selection(selected_mode, selected_stage, selected_hard);

    const ResourceAmounts totals = profile.resource_totals(run_id);
    const ResourceAmounts credits = profile.resource_credits(run_id);
    resource_details = run_total(record, "resource_details", totals.details);
    resource_cores = run_total(record, "resource_cores", totals.cores);
    resource_sparks = run_total(record, "resource_sparks", totals.sparks);
    resource_presented_details = presented(record, "resource_presented_details", credits.details);
    resource_presented_cores = presented(record, "resource_presented_cores", credits.cores);
    resource_presented_sparks = presented(record, "resource_presented_sparks", credits.sparks);
    resource_highest_wave = run_record_high(record, "resource_highest_wave", profile.highest_wave);
    resource_highest_boss =
        run_record_high(record, "resource_highest_boss", profile.highest_boss_wave);
    resource_baseline = ResourceRewards::counters(sim);

    sim.release_manual_aim(music.transport_time());
    _layout();
    return true;
}

void Main::_restore_run_origin() {
    if (offline_origin_record.empty()) return;
    const RunRecord origin = std::move(offline_origin_record);
    offline_origin_record.clear();
    // The interrupted catch-up's departure stays pinned, so the next return
    // plays the whole absence again.
    if (_restore_run_record(origin)) offline_anchor = offline_saved_at;
}

// ---- The run file -----------------------------------------------------------------------

bool Main::_save_run() {
    if (test_mode) return true;
    const std::string path = _run_path();
    const std::optional<Bytes> bytes = ValueCodec::encode_envelope(_run_record());
    // The old file stays as it was whenever the new one cannot take its place,
    // and a file that did not load is never written over before it is kept aside.
    if (path.empty() || !bytes || !_unreadable.may_write(path, _clocks.unix_time()) ||
        !AtomicFile::write(path, *bytes)) {
        notify(std::string(SAVE_FAILED), SAVE_FAILED_SECONDS);
        return false;
    }
    return true;
}

bool Main::_load_run() {
    if (test_mode) return false;
    const std::string path = _run_path();
    if (path.empty()) return false;
    const std::optional<Bytes> file = AtomicFile::read(path);
    if (!file) return false;
    const std::optional<Dict> record = ValueCodec::decode_envelope_prefix(*file);
    if (!record) return false;
    return _restore_run_record(*record);
}

// ---- The tower for menus ------------------------------------------------------------------

void Main::_capture_build() {
    // Before the run's first battle the menus keep the build they had.
    if (!battle_started) return;
    TowerBuild build;
    std::copy(sim.module_slots.begin(), sim.module_slots.end(), build.module_slots.begin());
    std::copy(sim.module_levels.begin(), sim.module_levels.end(), build.module_levels.begin());
    build.ring_angle = sim.ring_angle;
    last_build = build;
}

std::optional<TowerBuild> Main::_build_for_menu() {
    _capture_build();
    return last_build;
}

std::optional<TowerBuild> Main::_validated_build(const Value& value) {
    return TowerBuild::from_dict(value);
}

// A missing, damaged or refused profile leaves the fresh one; start-up keeps
// a refused file aside, and the next save writes a fresh file.
bool Main::_load_profile() {
    const std::string path = _profile_path();
    return !path.empty() && profile.load(path);
}

}  // namespace zivolo
