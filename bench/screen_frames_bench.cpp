// Whole frames of every screen at 540 x 960 on SDL's software renderer, over
// the battle at cap load (busy_game.hpp): the battle itself, the pause sheet
// over it, the upgrade draft, the defeat screen, the campaign result, the
// reward burst (over the paused battle, as after a restored run) and the
// hangar's tabs and campaign map. A frame is what the host does each frame:
// the controller's update of 1/60 s on the fake clock, then the drawing of the
// whole control tree. Each benchmark reports the median and the 90th
// percentile of its frame times and the draw calls of its last frame.
//
// With ZIVOLO_SCREEN_PNG_DIR set, each screen is also written there as
// <name>.png after its warm-up, for comparing pictures between builds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../tests/core/battle/support/battle_drafts_access.hpp"
#include "../tests/main/support/main_access.hpp"
#include "busy_game.hpp"
#include "core/profile/resource_amounts.hpp"
#include "platform/sdl/canvas.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;
constexpr double FRAME = 1.0 / 60.0;
constexpr int WARM_UP_FRAMES = 90;

struct Screen {
    // Opens the screen over the busy game.
    std::function<void(BusyGame&)> open;
    // Keeps it showing between frames (outside the timing); may be empty.
    std::function<void(BusyGame&)> keep;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void save_picture(BusyGame& game, const char* name) {
    const char* dir = std::getenv("ZIVOLO_SCREEN_PNG_DIR");
    if (dir == nullptr || *dir == '\0') return;
    game.host().save_png(std::string(dir) + "/" + name + ".png");
}

void run(benchmark::State& state, const char* name, const Screen& screen) {
    BusyGame game;
    if (!game.driver->ok() || game.host().canvas() == nullptr) {
        state.SkipWithError("no headless host");
        return;
    }
    Host& host = game.host();
    if (screen.open) screen.open(game);
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        game.frame(FRAME);
        if (screen.keep) screen.keep(game);
        if (game.main->sim.enemies.size() < BattleSimulation::MAX_ENEMIES)
            fill_table(game.main->sim);
        host.render(*game.main, false);
    }
    save_picture(game, name);

    std::vector<double> times;
    times.reserve(1024);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        game.frame(FRAME);
        host.render(*game.main, false);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        state.PauseTiming();
        if (screen.keep) screen.keep(game);
        if (game.main->sim.enemies.size() < BattleSimulation::MAX_ENEMIES)
            fill_table(game.main->sim);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["draw_calls"] = host.canvas()->stats().draw_calls;
    state.counters["enemies"] = game.main->sim.enemies.size();
}

// ---- The screens -------------------------------------------------------------------------------

void open_pause(BusyGame& game) {
    Access::toggle_pause(*game.main);
}

void open_draft(BusyGame& game) {
    Main& m = *game.main;
    m.auto_build = false;
    BattleDraftsTestAccess::queue_draft(m.sim, DraftKind::regular, 1);
    BattleDraftsTestAccess::open_draft(m.sim);
}

void open_defeat(BusyGame& game) {
    game.main->sim.health = 0.0;
    game.main->sim.game_over = true;
}

void open_campaign_result(BusyGame& game) {
    Main& m = *game.main;
    m.sim.campaign_complete = true;
    // The result screen over the won stage, as the run flow will show it.
    auto* result = Access::tree(m).root().make_child<CampaignResult>();
    Dict receipt;
    receipt.set("stage", int64_t{4});
    receipt.set("hard", false);
    receipt.set("stars", int64_t{3});
    receipt.set("previous_stars", int64_t{1});
    receipt.set("rewards", ResourceAmounts{1800, 240, 6}.to_dict());
    result->open(receipt);
}

void open_reward_burst(BusyGame& game) {
    // As after a restored run: the battle paused behind the presentation.
    game.main->paused = true;
}

void keep_reward_burst(BusyGame& game) {
    Main& m = *game.main;
    RewardBurst* burst = Access::reward_burst(m);
    if (burst != nullptr && burst->playing) return;
    // A new reward each time the last burst has landed.
    m.sim.kills += 150;
    m.sim.bosses_killed += 1;
    Access::present_resources(m);
}

void BM_ScreenBattle(benchmark::State& state) {
    run(state, "battle", {});
}
void BM_ScreenPause(benchmark::State& state) {
    run(state, "pause", {open_pause, {}});
}
void BM_ScreenDraft(benchmark::State& state) {
    run(state, "draft", {open_draft, {}});
}
void BM_ScreenDefeat(benchmark::State& state) {
    run(state, "defeat", {open_defeat, {}});
}
void BM_ScreenCampaignResult(benchmark::State& state) {
    run(state, "campaign_result", {open_campaign_result, {}});
}
void BM_ScreenRewardBurst(benchmark::State& state) {
    run(state, "reward_burst", {open_reward_burst, keep_reward_burst});
}

// The hangar over the paused battle, opened through the controller as the
// pause sheet's "МАСТЕРСКАЯ" does, for a player well into the campaign.
void open_hangar(BusyGame& game, int tab, bool stage_list) {
    Main& m = *game.main;
    Progression& p = m.profile;
    p.sparks = 48000;
    p.details = 2600;
    p.cores = 14;
    for (int32_t& level : p.research_levels) level = 2;
    p.research_levels[4] = 0;
    for (size_t i = 0; i < 6; ++i) p.campaign_stars_normal[i] = static_cast<int32_t>(1 + i % 3);
    Access::open_hangar_from_battle(m);
    // The hangar at rest: the reward burst it opens with has its own benchmark.
    for (int i = 0; i < 600 && Access::reward_burst(m)->playing; ++i) game.frame(FRAME);
    Hangar& hangar = *Access::hangar(m);
    hangar.select_tab(tab);
    if (stage_list) hangar.show_stage_list();
}

void BM_ScreenHangarHome(benchmark::State& state) {
    run(state, "hangar_home", {[](BusyGame& g) { open_hangar(g, 0, false); }, {}});
}
void BM_ScreenHangarMap(benchmark::State& state) {
    run(state, "hangar_map", {[](BusyGame& g) { open_hangar(g, 0, true); }, {}});
}
void BM_ScreenHangarConditions(benchmark::State& state) {
    run(state, "hangar_conditions",
        {[](BusyGame& g) {
             open_hangar(g, 0, false);
             Access::hangar(*g.main)->show_stage_details();
         },
         {}});
}
void BM_ScreenHangarArsenal(benchmark::State& state) {
    run(state, "hangar_arsenal", {[](BusyGame& g) { open_hangar(g, 1, false); }, {}});
}
void BM_ScreenHangarWeapon(benchmark::State& state) {
    run(state, "hangar_weapon",
        {[](BusyGame& g) {
             open_hangar(g, 1, false);
             Access::hangar(*g.main)->select_weapon(1);
         },
         {}});
}
void BM_ScreenHangarUpgrades(benchmark::State& state) {
    run(state, "hangar_upgrades", {[](BusyGame& g) { open_hangar(g, 2, false); }, {}});
}

BENCHMARK(BM_ScreenBattle)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenPause)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenDraft)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenDefeat)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenCampaignResult)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenRewardBurst)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarHome)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarMap)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarConditions)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarArsenal)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarWeapon)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ScreenHangarUpgrades)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace zivolo
