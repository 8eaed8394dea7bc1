// The run's resource accounts: earnings collected from the battle after every
// step, banked in the profile's claim ledger, shown with the reward burst, and
// spent on the hangar's purchases.
//
// The run file always holds totals at least as high as the profile's ledger,
// so a claim that fails can simply be sent again: the profile pays only the
// rise over what it recorded for the run.

#include <algorithm>
#include <filesystem>

#include "core/profile/resource_rewards.hpp"
#include "main/main.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {

namespace {

constexpr double CLAIM_NOTICE_SECONDS = 4.0;
constexpr double PURCHASE_NOTICE_SECONDS = 4.0;
constexpr std::string_view CLAIM_NOT_RECORDED =
    "Не удалось учесть ресурсы. Награда сохранена в бою.";
constexpr std::string_view CLAIM_NOT_SAVED = "Ресурсы ждут сохранения. Повторим автоматически.";
constexpr std::string_view RESEARCH_NOT_SAVED = "Не удалось сохранить исследование.";
constexpr std::string_view GLOBAL_NOT_SAVED = "Не удалось сохранить улучшение.";
constexpr std::string_view EXCHANGE_NOT_SAVED = "Не удалось сохранить обмен. Ресурсы возвращены.";
constexpr std::string_view EXCHANGE_DONE = "Обмен выполнен. Следующий обмен на 50% дороже.";

// Where coins fly while no hangar wallet is on screen: fractions of the
// window's width, at one height.
constexpr double FALLBACK_SPARKS_X = 0.2;
constexpr double FALLBACK_DETAILS_X = 0.5;
constexpr double FALLBACK_CORES_X = 0.8;
constexpr double FALLBACK_Y = 65.0;
constexpr double PURCHASE_BURST_Y = 70.0;

// A run total grows by a gain, never down and never past the cap.
void add_gain(int64_t& total, int64_t gain) {
    if (gain <= 0) return;
    const int64_t room =
        Progression::MAX_TOTAL - std::clamp(total, int64_t{0}, Progression::MAX_TOTAL);
    total = std::clamp(total, int64_t{0}, Progression::MAX_TOTAL) + std::min(gain, room);
}

int64_t unshown(int64_t credited, int64_t presented) {
    return std::max<int64_t>(0, credited - presented);
}

}  // namespace

// ---- Collecting ---------------------------------------------------------------------

void Main::_reset_resource_tracking() {
    resource_details = 0;
    resource_cores = 0;
    resource_sparks = 0;
    resource_presented_details = 0;
    resource_presented_cores = 0;
    resource_presented_sparks = 0;
    resource_highest_wave = profile.highest_wave;
    resource_highest_boss = profile.highest_boss_wave;
    resource_baseline = ResourceRewards::counters(sim);
}

void Main::_collect_battle_resources() {
    // A catch-up keeps its own accounts and hands them over when it ends.
    if (offline_calculating) return;
    const RewardCounters now = ResourceRewards::counters(sim);
    const ResourceGains gains = ResourceRewards::between(
        resource_baseline, now, std::max(resource_highest_wave, profile.highest_wave),
        std::max(resource_highest_boss, profile.highest_boss_wave), sim.mode, sim.campaign_hard);
    add_gain(resource_details, gains.details);
    add_gain(resource_cores, gains.cores);
    add_gain(resource_sparks, gains.sparks);
    resource_highest_wave = gains.highest_wave;
    resource_highest_boss = gains.highest_boss_wave;
    resource_baseline = now;
}

// ---- Banking ------------------------------------------------------------------------

bool Main::_claim_resources() {
    if (offline_calculating || _resource_saving) return false;
    _collect_battle_resources();
    _resource_saving = true;
    // The run file first: whatever the profile is about to record, the run
    // file already holds at least as much.
    if (!_save_run()) {
        _resource_saving = false;
        return false;
    }
    // The rollback image is the profile itself: it comes back exactly, even
    // where its own snapshot would not pass a restore.
    const Progression rollback = profile;
    profile.claim_resources(run_id, resource_details, resource_cores, resource_highest_wave,
                            resource_highest_boss, resource_sparks);
    const ResourceAmounts recorded = profile.resource_totals(run_id);
    if (recorded.details < resource_details || recorded.cores < resource_cores ||
        recorded.sparks < resource_sparks) {
        profile = rollback;
        _resource_saving = false;
        notify(std::string(CLAIM_NOT_RECORDED), CLAIM_NOTICE_SECONDS);
        return false;
    }
    if (!_save_profile()) {
        // The wallet stays as the file has it; the next claim pays the rise in full.
        profile = rollback;
        _resource_saving = false;
        notify(std::string(CLAIM_NOT_SAVED), CLAIM_NOTICE_SECONDS);
        return false;
    }
    _resource_saving = false;
    return true;
}

bool Main::_sync_boss_rewards() {
    if (!_claim_resources()) {
        boss_reward_retry = BOSS_BANK_RETRY_SECONDS;
        return false;
    }
    boss_rewards_seen = sim.bosses_killed;
    return true;
}

bool Main::_claim_defeat() {
    if (!sim.game_over) return false;
    if (!_claim_resources()) return false;
    boss_rewards_seen = sim.bosses_killed;
    reward_claimed = true;
    last_reward = unshown(profile.resource_credits(run_id).details, resource_presented_details);
    return _save_run();
}

// ---- Presenting -----------------------------------------------------------------------

void Main::_present_resources() {
    if (!_claim_resources()) return;
    const ResourceAmounts credited = profile.resource_credits(run_id);
    const ResourceAmounts amount{unshown(credited.details, resource_presented_details),
                                 unshown(credited.cores, resource_presented_cores),
                                 unshown(credited.sparks, resource_presented_sparks)};
    if (amount == ResourceAmounts{}) return;

    const ResourceAmounts remembered{resource_presented_details, resource_presented_cores,
                                     resource_presented_sparks};
    resource_presented_details = std::max(resource_presented_details, credited.details);
    resource_presented_cores = std::max(resource_presented_cores, credited.cores);
    resource_presented_sparks = std::max(resource_presented_sparks, credited.sparks);
    // A reward is shown only once the run file records it as shown.
    if (!_save_run()) {
        resource_presented_details = remembered.details;
        resource_presented_cores = remembered.cores;
        resource_presented_sparks = remembered.sparks;
        return;
    }

    if (!_reward_burst) return;
    const ResourceAmounts after{profile.details, profile.cores, profile.sparks};
    const ResourceAmounts before{std::max<int64_t>(0, after.details - amount.details),
                                 std::max<int64_t>(0, after.cores - amount.cores),
                                 std::max<int64_t>(0, after.sparks - amount.sparks)};
    // The burst counts the wallet over the hangar's own amounts, which step
    // aside meanwhile; with no hangar on screen the coins fly to fixed points
    // along the top of the window.
    const bool hangar = _hangar && _hangar_visible();
    if (_hangar) _hangar->set_wallet_animating(hangar);
    WalletTargets targets;
    if (hangar) {
        // The wallet cards stand where this frame draws them.
        _tree.layout();
        targets = _hangar->wallet_targets();
    } else {
        const double w = _tree.size().x;
        targets.sparks = Vec2{FALLBACK_SPARKS_X * w, FALLBACK_Y};
        targets.details = Vec2{FALLBACK_DETAILS_X * w, FALLBACK_Y};
        targets.cores = Vec2{FALLBACK_CORES_X * w, FALLBACK_Y};
    }
    _reward_burst->set_wallet_targets(targets);
    _reward_burst->play_reward(amount.details, amount.cores, before, after, amount.sparks);
}

void Main::_cancel_reward_presentation() {
    if (_reward_burst) _reward_burst->cancel();
    if (_hangar) _hangar->set_wallet_animating(false);
}

// ---- Hangar purchases ----------------------------------------------------------------------

bool Main::_hangar_purchase(const std::function<bool()>& buy, std::string_view failure_notice) {
    // Whatever the battle earned is banked before the wallet is spent.
    if (!_hangar_visible() || !_claim_resources()) return false;
    const Progression rollback = profile;
    // A refused purchase changed nothing and says nothing.
    if (!buy()) return false;
    if (!_save_profile()) {
        profile = rollback;
        notify(std::string(failure_notice), PURCHASE_NOTICE_SECONDS);
        return false;
    }
    _cancel_reward_presentation();
    sound.play_ui();
    haptics.play("upgrade");
    if (_action_feedback) {
        _action_feedback->burst_at({_tree.size().x / 2.0, PURCHASE_BURST_Y}, Color::from_hex(CYAN));
    }
    _refresh_hangar();
    return true;
}

void Main::_buy_hangar_weapon(ResearchIndex index) {
    _hangar_purchase([&] { return profile.buy_research(index); }, RESEARCH_NOT_SAVED);
}

void Main::_buy_hangar_global(GlobalUpgradeIndex index) {
    _hangar_purchase([&] { return profile.buy_global(index); }, GLOBAL_NOT_SAVED);
}

void Main::_exchange_sparks(std::string_view target) {
    if (_hangar_purchase([&] { return profile.exchange(target); }, EXCHANGE_NOT_SAVED)) {
        notify(std::string(EXCHANGE_DONE), NOTICE_SECONDS);
    }
}

// ---- The profile file ------------------------------------------------------------------------

std::string Main::_profile_path() const {
    if (_data_dir.empty()) return {};
    return (std::filesystem::path(_data_dir) / PROFILE_FILE).string();
}

bool Main::_save_profile() {
    if (test_mode) return true;
    const std::string path = _profile_path();
    if (path.empty() || !_unreadable.may_write(path, _clocks.unix_time()) || !profile.save(path)) {
        return false;
    }
    // Whatever profile a failed reset left on disk has been replaced now.
    _reset_rollback_pending = false;
    return true;
}

}  // namespace zivolo
