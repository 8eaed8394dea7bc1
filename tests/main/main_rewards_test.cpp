/*
 * Drives Main through a rig and checks how a battle's counters become saved resources. Kills,
 * bosses and waves counted by the simulation are turned into totals of the run; a claim writes
 * these to the run file first, then credits the profile with what it has not yet been paid for
 * that run and saves it. Because the profile remembers the totals credited per run_id, a claim can
 * be repeated without paying twice. Purchases start with such a claim, and the reward burst keeps
 * its own record of what it has shown. Write failures come from a static hook in AtomicFile, which
 * is set for a limited scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/profile/progression.hpp"
#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/atomic_file.hpp"
#include "platform/value_codec.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

// Makes the rig write its files. The tests that leave it out run in test mode and look only at the
// state in memory.
const std::vector<std::string> NORMAL_START = {};
// The two notices tell which write of a claim failed: this one stands for the profile, the next
// one for the run file that goes before it.
constexpr const char* CLAIM_NOT_SAVED = "Ресурсы ждут сохранения. Повторим автоматически.";
constexpr const char* RUN_NOT_SAVED = "Не удалось сохранить бой.";

// Clears the write fault of a test however it ends.
struct FaultGuard {
    // There is one static slot for the hook, and the destructor empties it instead of putting an
    // earlier hook back, so two guards must not overlap.
    explicit FaultGuard(AtomicFile::FaultHook hook) { AtomicFile::set_fault_hook(std::move(hook)); }
    ~FaultGuard() { AtomicFile::set_fault_hook({}); }
};

// Fails the n-th write (1-based) at its rename, every other write goes through.
AtomicFile::FaultHook fail_write(int n) {
    // The lambda below is not mutable and its captures are copied with it, so the two counters
    // live on the heap, where each copy of the hook shares them.
    auto opens = std::make_shared<int>(0);
    auto failing = std::make_shared<bool>(false);
    return [=](AtomicFile::Step step, size_t) {
        // A write begins with its open, so the n-th open marks the n-th write, and the flag is
        // worked out anew each time. With n = 2 the opens give 1 == 2 false, 2 == 2 true, 3 == 2
        // false, so the third write succeeds again.
        if (step == AtomicFile::Step::Open) *failing = ++*opens == n;
        return step == AtomicFile::Step::Rename && *failing;
    };
}

std::string run_file(MainRig& rig) {
    return (std::filesystem::path(rig.data.path()) / Main::RUN_FILE).string();
}

// The profile as its file has it; a fresh one when the file does not load.
Progression saved_profile(MainRig& rig) {
    Progression p;
    p.load(Access::profile_path(*rig.main));
    return p;
}

// The run's totals as the run file has them.
ResourceAmounts saved_run_totals(MainRig& rig) {
    const std::optional<Bytes> bytes = AtomicFile::read(run_file(rig));
    // A missing file and a record that does not decode both read as zeros, so a test proves a save
    // only by expecting amounts above zero.
    if (!bytes) return {};
    const std::optional<Dict> record = ValueCodec::decode_envelope_prefix(*bytes);
    if (!record) return {};
    // The fallback of -1 is a value that no test here expects, so a field that falls back to it
    // fails the comparison instead of passing as an empty total.
    return {record->get("resource_details").as_int(-1), record->get("resource_cores").as_int(-1),
            record->get("resource_sparks").as_int(-1)};
}

// The order is details, cores, sparks, the same as in wallet() below, so {0, 0, 50} in a test
// means fifty sparks.
ResourceAmounts run_totals(const Main& m) {
    return {m.resource_details, m.resource_cores, m.resource_sparks};
}

ResourceAmounts wallet(const Progression& p) {
    return {p.details, p.cores, p.sparks};
}

// A wallet as earned in play: the profile's totals earned never lie below it.
void fund(Progression& p, ResourceAmounts w) {
    p.details = p.total_details_earned = w.details;
    // For cores the total earned is the field without a resource in its name; the other two
    // resources carry theirs.
    p.cores = p.total_earned = w.cores;
    p.sparks = p.total_sparks_earned = w.sparks;
}

TEST(MainRewards, EachDispatchCollectsWhatTheBattleEarnedSinceTheLastOne) {
    MainRig rig;
    Main& m = *rig.main;
    ASSERT_EQ(m.sim.wave, 1);
    struct Case {
        const char* name;
        // These three are added to the battle's counters in the step, whereas the totals and
        // records below are the absolute values expected after it.
        int64_t kills, bosses, waves;
        ResourceAmounts totals;  // details, cores, sparks after the step
        int64_t highest_wave, highest_boss;
    };
    // One scripted run: records raised by one step change what the next pays.
    const Case cases[] = {
        {"three kills", 3, 0, 0, {0, 0, 3}, 0, 0},
        {"wave 1 beyond the record: 22 + first-time 68", 0, 0, 1, {90, 0, 3}, 1, 0},
        {"a boss beyond the boss record: 1 + bonus 2", 0, 1, 0, {90, 3, 3}, 1, 2},
        {"a second boss in that wave: no bonus", 0, 1, 0, {90, 4, 3}, 1, 2},
        {"wave 2 beyond the record: 24 + 76, with kills", 5, 0, 1, {190, 4, 8}, 2, 2},
        {"nothing happened", 0, 0, 0, {190, 4, 8}, 2, 2},
    };
    // The cases share one battle and must run in this order. The first boss falls while sim.wave
    // is 2 and lifts the boss record to 2, paying 1 + 2 = 3 cores; the second falls in the same
    // wave and pays 1, which makes 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.sim.kills += c.kills;
        m.sim.bosses_killed += c.bosses;
        m.sim.wave += c.waves;
        Access::dispatch_events(m);
        EXPECT_EQ(run_totals(m), c.totals);
        EXPECT_EQ(m.resource_highest_wave, c.highest_wave);
        EXPECT_EQ(m.resource_highest_boss, c.highest_boss);
        // The baseline has to catch up with the counters at each dispatch, or the next one would
        // pay for the same rise again. The last case shows it: no change in the counters, no
        // change in the totals.
        EXPECT_EQ(m.resource_baseline, ResourceRewards::counters(m.sim));
    }
}

TEST(MainRewards, BankingPaysOnlyTheRiseAndSavesTheProfile) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // On the battle screen, where the frame banks.
    Access::launch_endless(m);
    m.sim.kills += 50;
    ASSERT_TRUE(Access::claim_resources(m));
    EXPECT_EQ(wallet(m.profile), (ResourceAmounts{0, 0, 50}));
    // The same totals again pay nothing and still succeed.
    ASSERT_TRUE(Access::claim_resources(m));
    EXPECT_EQ(wallet(m.profile), (ResourceAmounts{0, 0, 50}));

    m.sim.kills += 7;
    // The frame loop's bank every 5 s.
    m.paused = true;
    // One millisecond short of the interval, so the single frame of 1/60 s, about 17 ms, carries
    // the timer across it. The timer runs although the battle is paused.
    m.save_elapsed = Main::BANK_INTERVAL - 0.001;
    rig.frame(1.0 / 60.0);
    EXPECT_EQ(wallet(m.profile), (ResourceAmounts{0, 0, 57}));
    // The totals credited for this run are what the next claim subtracts: 57 earned less 57
    // credited leaves nothing to pay.
    EXPECT_EQ(m.profile.resource_totals(m.run_id), run_totals(m));
    EXPECT_EQ(wallet(saved_profile(rig)), (ResourceAmounts{0, 0, 57}));
    EXPECT_EQ(saved_run_totals(rig), run_totals(m));
}

TEST(MainRewards, TheRunFileIsWrittenBeforeTheProfile) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    m.sim.kills += 4;
    // Each file is first written under its name with .tmp added and then renamed into place. The
    // hook is told the step but not the path, so it sees which file is about to be renamed by
    // which temporary file exists.
    const std::string run_tmp = run_file(rig) + ".tmp";
    const std::string profile_tmp = Access::profile_path(m) + ".tmp";
    std::vector<std::string> renamed;
    FaultGuard guard([&](AtomicFile::Step step, size_t) {
        if (step == AtomicFile::Step::Rename) {
            if (std::filesystem::exists(run_tmp)) renamed.push_back("run");
            if (std::filesystem::exists(profile_tmp)) renamed.push_back("profile");
        }
        // Returning false lets the step go through; this hook only watches.
        return false;
    });
    ASSERT_TRUE(Access::claim_resources(m));
    // In this order a failure between the two writes leaves the profile behind the run and never
    // ahead of it, and a later claim pays the difference.
    EXPECT_EQ(renamed, (std::vector<std::string>{"run", "profile"}));
}

TEST(MainRewards, AProfileThatCannotBeSavedIsRolledBackAndPaidLater) {
    struct Case {
        const char* name;
        bool folder_in_place;  // else the profile's rename fails
    };
    for (const Case c : {Case{"a folder where the profile goes", true},
                         Case{"the profile's rename fails", false}}) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        const std::string profile = Access::profile_path(m);
        m.sim.kills += 40;
        {
            if (c.folder_in_place) std::filesystem::create_directory(profile);
            // The claim writes the run file as number 1 and the profile as number 2, so failing
            // the second hits the profile alone. With the folder in place no hook is needed, since
            // a file cannot be renamed over a directory.
            FaultGuard guard(c.folder_in_place ? AtomicFile::FaultHook{} : fail_write(2));
            EXPECT_FALSE(Access::claim_resources(m));
        }
        EXPECT_EQ(m.notice_text(), CLAIM_NOT_SAVED);
        EXPECT_EQ(wallet(m.profile), (ResourceAmounts{}));
        // The credited totals have to be rolled back along with the wallet. If they stayed at 40,
        // the next claim would count those sparks as paid and add only the 2 that come later.
        EXPECT_EQ(m.profile.resource_totals(m.run_id), (ResourceAmounts{}));
        // The run file keeps the earnings for the next try.
        EXPECT_EQ(saved_run_totals(rig), (ResourceAmounts{0, 0, 40}));

        // Clears the folder of the first case. In the second case there is nothing at that path,
        // and remove then just returns false.
        std::filesystem::remove(profile);
        m.sim.kills += 2;
        ASSERT_TRUE(Access::claim_resources(m));
        EXPECT_EQ(wallet(m.profile), (ResourceAmounts{0, 0, 42}));
        EXPECT_EQ(wallet(saved_profile(rig)), (ResourceAmounts{0, 0, 42}));
    }
}

TEST(MainRewards, AProfileThatFailsItsOwnChecksComesBackExactlyAfterAFailedClaim) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // More sparks in the wallet than ever earned: neither saved nor restored.
    m.profile.sparks = 5000;
    m.sim.kills += 10;
    EXPECT_FALSE(Access::claim_resources(m));
    EXPECT_EQ(m.notice_text(), CLAIM_NOT_SAVED);
    // A credit left behind would read 5010 here, and a fallback to a fresh profile would read 0.
    EXPECT_EQ(m.profile.sparks, 5000);
    EXPECT_EQ(m.profile.resource_totals(m.run_id), (ResourceAmounts{}));
}

TEST(MainRewards, ARunFileThatCannotBeWrittenLeavesTheProfileUntouched) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    m.sim.kills += 9;
    const Dict before = m.profile.snapshot();
    {
        // The first write is the run file, so the claim has to stop before it touches the profile
        // in memory or on disk.
        FaultGuard guard(fail_write(1));
        EXPECT_FALSE(Access::claim_resources(m));
    }
    EXPECT_EQ(m.notice_text(), RUN_NOT_SAVED);
    EXPECT_EQ(m.profile.snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(Access::profile_path(m)));
    // The earnings stay with the run for the next bank.
    EXPECT_EQ(m.resource_sparks, 9);
}

TEST(MainRewards, ABossKillIsBankedAtOnceAndRetriedEveryTwoSecondsWhileBankingFails) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Access::launch_endless(m);
    // Paused, so the battle cannot add kills of its own; the boss bank and its retry delay work
    // all the same.
    m.paused = true;
    // The launch wrote the profile; a folder in its temporary file's place
    // makes every further save of it fail.
    const std::string blocked = Access::profile_path(m) + ".tmp";
    std::filesystem::create_directory(blocked);
    m.sim.bosses_killed += 1;
    rig.frame(0.1);
    // The count of bosses seen moves up only after a bank that succeeded. As long as it lags
    // behind bosses_killed, the frame still has a boss to bank.
    EXPECT_EQ(m.boss_rewards_seen, 0);
    EXPECT_DOUBLE_EQ(m.boss_reward_retry, Main::BOSS_BANK_RETRY_SECONDS);
    EXPECT_EQ(m.notice_text(), CLAIM_NOT_SAVED);

    std::filesystem::remove(blocked);
    rig.frame(1.0);
    EXPECT_EQ(m.boss_rewards_seen, 0) << "no try before the retry delay has run out";
    // The delay of 2 s was down to 1 s after the frame before and runs out in this one, so the
    // bank is tried again with the folder gone.
    rig.frame(1.0);
    EXPECT_EQ(m.boss_rewards_seen, 1);
    EXPECT_GT(m.profile.cores, 0);
    EXPECT_EQ(m.profile.cores, m.resource_cores);
    EXPECT_EQ(saved_profile(rig).cores, m.resource_cores);
}

TEST(MainRewards, TheDefeatIsBankedOnceTheBattleIsOver) {
    MainRig rig;
    Main& m = *rig.main;
    m.sim.kills += 12;
    m.sim.wave += 1;
    // While game_over is false the claim is refused before anything is credited, although kills
    // and a wave are waiting.
    EXPECT_FALSE(Access::claim_defeat(m)) << "the battle still runs";
    EXPECT_EQ(m.profile.sparks, 0);

    m.sim.game_over = true;
    ASSERT_TRUE(Access::claim_defeat(m));
    EXPECT_TRUE(m.reward_claimed);
    EXPECT_EQ(m.profile.sparks, 12);
    // Passing wave 1 beyond the record pays 22 + 68 = 90 details, and no burst has shown any of
    // them yet.
    EXPECT_EQ(m.last_reward, 90) << "every credited detail is still unshown";
    // The defeat's claim covers the bosses too, so the frame loop is left with none to bank.
    EXPECT_EQ(m.boss_rewards_seen, m.sim.bosses_killed);
}

TEST(MainRewards, TestModeBanksAndBuysButWritesNothing) {
    MainRig rig;
    Main& m = *rig.main;
    ASSERT_TRUE(m.test_mode);
    m.sim.kills += 10;
    EXPECT_TRUE(Access::claim_resources(m));
    EXPECT_EQ(m.profile.sparks, 10);

    Access::hangar_layer(m)->show();
    // Replaces the wallet outright, including the 10 sparks banked above.
    fund(m.profile, {0, 0, 5000});
    Access::exchange_sparks(m, "details");
    EXPECT_EQ(m.profile.details, 20);
    EXPECT_EQ(rig.data.entry_count(), 0);
}

TEST(MainRewards, APurchaseSpendsThroughTheProfileAndSavesIt) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Access::hangar_layer(m)->show();
    fund(m.profile, {0, 0, 5000});
    Access::exchange_sparks(m, "details");
    // The first exchange takes 3000 sparks for 20 details: 5000 - 3000 = 2000.
    EXPECT_EQ(wallet(m.profile), (ResourceAmounts{20, 0, 2000}));
    EXPECT_EQ(wallet(saved_profile(rig)), (ResourceAmounts{20, 0, 2000}));
    EXPECT_EQ(m.notice_text(), "Обмен выполнен. Следующий обмен на 50% дороже.");
    EXPECT_EQ(Access::action_feedback(m)->sparks.size(),
              static_cast<size_t>(ActionFeedback::BURST_SPARKS));
}

TEST(MainRewards, ARefusedOrUnsavedPurchaseChangesNothing) {
    struct Case {
        const char* name;
        bool hangar_shown;
        int64_t sparks;
        int failing_write;  // 0 none; the purchase's bank writes 1 and 2
        const char* notice;
    };
    const Case cases[] = {
        {"too few sparks", true, 100, 0, ""},
        {"the hangar is hidden", false, 5000, 0, ""},
        {"the profile cannot be saved", true, 5000, 3,
         "Не удалось сохранить обмен. Ресурсы возвращены."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        Main& m = *rig.main;
        Access::hangar_layer(m)->set_visible(c.hangar_shown);
        fund(m.profile, {0, 0, c.sparks});
        // The bank every purchase starts with has already been made.
        ASSERT_TRUE(Access::claim_resources(m));
        // Taken after the claim, so any difference found later comes from the purchase alone.
        const Dict before = m.profile.snapshot();
        {
            // The count starts with this guard, after the claim above. Writes 1 and 2 are the run
            // file and the profile of the purchase's own bank, and write 3 is the profile with the
            // exchange in it, the one that has to be undone.
            FaultGuard guard(c.failing_write > 0 ? fail_write(c.failing_write)
                                                 : AtomicFile::FaultHook{});
            Access::exchange_sparks(m, "details");
        }
        EXPECT_EQ(m.profile.snapshot(), before);
        EXPECT_EQ(m.notice_text(), c.notice);
        // Feedback belongs to a purchase that went through, so a refused or returned one must not
        // spray any sparks.
        EXPECT_TRUE(Access::action_feedback(m)->sparks.empty());
    }
}

TEST(MainRewards, ResearchAndGlobalPurchasesRaiseTheirLevels) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    Access::hangar_layer(m)->show();
    fund(m.profile, {100000, 1000, 100000});
    // The starting levels are read from the profile, so the test holds for whatever levels a fresh
    // profile comes with.
    const int32_t research = m.profile.research_levels[1];
    const int32_t hull = m.profile.levels[0];
    Access::buy_hangar_weapon(m, 1);
    Access::buy_hangar_global(m, 0);
    EXPECT_EQ(m.profile.research_levels[1], research + 1);
    EXPECT_EQ(m.profile.levels[0], hull + 1);
    const Progression saved = saved_profile(rig);
    EXPECT_EQ(saved.research_levels[1], research + 1);
    EXPECT_EQ(saved.levels[0], hull + 1);
    EXPECT_EQ(m.notice_text(), "");
}

TEST(MainRewards, PresentationShowsOnlyWhatNoBurstHasShown) {
    MainRig rig;
    Main& m = *rig.main;
    m.sim.kills += 120;
    m.sim.bosses_killed += 1;  // 1 core, 2 more beyond the boss record
    Access::present_resources(m);
    RewardBurst* burst = Access::reward_burst(m);
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->playing);
    EXPECT_EQ(burst->totals(), (ResourceAmounts{0, 3, 120}));
    // The presented amounts move up with the burst. What a burst shows is the run's total less
    // these, so a second call finds 3 - 3 cores and 120 - 120 sparks.
    EXPECT_EQ(m.resource_presented_cores, 3);
    EXPECT_EQ(m.resource_presented_sparks, 120);
    // The wallets roll from what they held before the reward to what they hold now.
    EXPECT_EQ(burst->wallet_amount(0), 0);
    EXPECT_EQ(burst->wallet_amount(2), 0);
    // No hangar wallet on screen: the fixed points along the top.
    const WalletTargets& t = burst->wallet_targets();
    EXPECT_EQ(t.sparks, (Vec2{108.0, 65.0}));
    EXPECT_EQ(t.details, (Vec2{270.0, 65.0}));
    EXPECT_EQ(t.cores, (Vec2{432.0, 65.0}));

    // Cancelling stops the animation but leaves the presented amounts standing, so the reward
    // counts as shown.
    Access::cancel_reward_presentation(m);
    EXPECT_FALSE(burst->playing);
    Access::present_resources(m);
    EXPECT_FALSE(burst->playing) << "a second presentation shows nothing";
}

TEST(MainRewards, APresentationTheRunFileCannotRecordShowsNothing) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    m.sim.kills += 30;
    ASSERT_TRUE(Access::claim_resources(m));
    {
        // The claim's run file and profile go through; the presented amounts cannot be saved.
        FaultGuard guard(fail_write(3));
        Access::present_resources(m);
    }
    // Back at 0 after the failed save, so the 30 sparks still count as unshown and the next call
    // can present them in full.
    EXPECT_EQ(m.resource_presented_sparks, 0);
    // No burst may have been created yet at this point, so a null pointer is as good as one that
    // is not playing.
    EXPECT_TRUE(Access::reward_burst(m) == nullptr || !Access::reward_burst(m)->playing);
    Access::present_resources(m);
    ASSERT_NE(Access::reward_burst(m), nullptr);
    EXPECT_EQ(Access::reward_burst(m)->totals(), (ResourceAmounts{0, 0, 30}));
}

}  // namespace
}  // namespace zivolo
