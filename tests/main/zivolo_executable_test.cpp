// The game's executable on a data folder that holds an endless battle left
// eight hours ago: it plays the absence and banks what it earned before the
// player sees the battle. Run headless on SDL's dummy drivers, found through
// the user's data place (XDG_DATA_HOME), closed by SIGTERM like any process.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/profile/progression.hpp"
#include "main/main.hpp"
#include "main/support/away_steps.hpp"
#include "main/support/main_rig.hpp"
#include "platform/clock.hpp"

extern char** environ;

namespace zivolo {
namespace {

constexpr double EIGHT_HOURS = 8.0 * 3600.0;

// This process's environment with the given variables set over it.
std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(set.begin(), set.end(),
                                          [&name](const auto& kv) { return kv.first == name; });
        if (!replaced) out.push_back(entry);
    }
    for (const auto& [name, value] : set) out.push_back(name + "=" + value);
    return out;
}

// Waits for the child to end; its exit status, or -1 when it outlives the wait.
int wait_for_exit(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(ZivoloExecutable, ABattleLeftEightHoursAgoIsPlayedAndBankedAtStart) {
    TempFolder home;
    ASSERT_FALSE(home.path().empty());
    // SDL's place for the game's data under XDG_DATA_HOME.
    const std::string folder = (std::filesystem::path(home.path()) / "zivolo").string();
    std::filesystem::create_directories(folder);

    // The battle, left eight hours ago by the game on a clock of its own.
    const double now = Clock::system().unix_time();
    {
        MainRig rig(std::vector<std::string>{});
        rig.clock.set_unix_time(now - EIGHT_HOURS - 2.5);
        leave_battle(rig);
        for (const std::string_view name : {Main::RUN_FILE, Main::PROFILE_FILE}) {
            std::filesystem::copy_file(std::filesystem::path(rig.data.path()) / name,
                                       std::filesystem::path(folder) / name);
        }
    }
    const Dict left = read_run(folder);
    const double departure = left.get("saved_at").as_real();
    ASSERT_NEAR(departure, now - EIGHT_HOURS, 3.0);
    ASSERT_TRUE(left.get("offline_endless_started").as_bool());
    Progression before;
    ASSERT_TRUE(before.load((std::filesystem::path(folder) / Main::PROFILE_FILE).string()));

    const std::vector<std::string> env = environment({{"SDL_VIDEODRIVER", "dummy"},
                                                      {"SDL_AUDIODRIVER", "dummy"},
                                                      {"XDG_DATA_HOME", home.path()},
                                                      {"HOME", home.path()}});
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string game = ZIVOLO_GAME_PATH;
    char* argv[] = {game.data(), nullptr};
    pid_t pid = 0;
    const double spawned = Clock::system().unix_time();
    ASSERT_EQ(posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // The result is in the run file once the catch-up has finished and saved.
    Dict summary;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (summary.empty() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended by itself";
        const Dict run = read_run(folder);
        if (const Dict* s = run.get("offline_summary").dict()) summary = *s;
    }
    const double finished = Clock::system().unix_time();
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(60)), 0) << "closed through its close path";
    ASSERT_FALSE(summary.empty()) << "no result within two minutes";

    const double away = summary.get("away_seconds").as_real();
    // From the departure to the moment the game started.
    EXPECT_GE(away, spawned - departure);
    EXPECT_LE(away, finished - departure);
    EXPECT_NEAR(away, EIGHT_HOURS, 5.0);
    EXPECT_DOUBLE_EQ(summary.get("requested_seconds").as_real(), away);
    EXPECT_DOUBLE_EQ(summary.get("simulated_seconds").as_real(),
                     std::floor((away + 1e-6) * 30.0) / 30.0);
    EXPECT_GT(summary.get("kills").as_int(), 0);

    // The run after the close: the result still waits, its rewards banked.
    const Dict run = read_run(folder);
    EXPECT_EQ(*run.get("offline_summary").dict(), summary);
    EXPECT_FALSE(run.get("offline_needs_rewards").as_bool());
    EXPECT_TRUE(run.get("battle_started").as_bool());
    EXPECT_EQ(run.get("run_id"), left.get("run_id"));
    Progression after;
    ASSERT_TRUE(after.load((std::filesystem::path(folder) / Main::PROFILE_FILE).string()));
    EXPECT_EQ(after.sparks,
              std::min(before.sparks + summary.get("sparks").as_int(), Progression::MAX_AMOUNT));
    EXPECT_EQ(after.details,
              std::min(before.details + summary.get("details").as_int(), Progression::MAX_AMOUNT));
    EXPECT_EQ(after.cores,
              std::min(before.cores + summary.get("cores").as_int(), Progression::MAX_AMOUNT));
    const ResourceAmounts totals = after.resource_totals(run.get("run_id").as_text());
    EXPECT_EQ(totals.sparks, run.get("resource_sparks").as_int());
    EXPECT_EQ(totals.details, run.get("resource_details").as_int());
}

}  // namespace
}  // namespace zivolo
