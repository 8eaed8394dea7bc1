// Cost of the hangar's refresh on each tab: the controller refreshes after
// every purchase and exchange, which drops the tab's content and builds it
// anew from the profile, then the interface lays it out before the next
// frame. Measured on a 540 x 960 hangar whose texts are measured with the
// real font (SDL's software renderer), with a profile half way through its
// research.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/profile/progression.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

struct Screen {
    OffscreenCanvas canvas{WIDTH, HEIGHT};
    ControlTree tree;
    Progression profile;
    Hangar* hangar = nullptr;

    Screen() {
        tree.set_canvas(&canvas.canvas());
        tree.set_size({WIDTH, HEIGHT});
        profile.research_levels = {3, 5, 2, 4, 1, 0, 2, 0, 6, 1, 3, 0, 9};
        profile.sparks = 45000;
        profile.details = 3200;
        profile.cores = 12;
        profile.campaign_stars_normal = {3, 3, 2, 1, 0, 0, 0, 0, 0, 0};
        hangar = tree.root().add_child(std::make_unique<Hangar>());
        hangar->setup(&profile);
        tree.layout();
    }
};

// `open` puts the hangar on the screen measured; the refresh and the layout
// that follows it are timed.
template <class Open>
void refresh(benchmark::State& state, Open open) {
    Screen screen;
    if (!screen.canvas.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    open(*screen.hangar);
    screen.tree.layout();
    for (auto _ : state) {
        screen.hangar->refresh();
        screen.tree.layout();
    }
}

void BM_RefreshHome(benchmark::State& state) {
    refresh(state, [](Hangar& h) { h.select_tab(0); });
}
BENCHMARK(BM_RefreshHome)->Unit(benchmark::kMicrosecond);

void BM_RefreshArsenal(benchmark::State& state) {
    refresh(state, [](Hangar& h) { h.select_tab(1); });
}
BENCHMARK(BM_RefreshArsenal)->Unit(benchmark::kMicrosecond);

void BM_RefreshWeaponDetail(benchmark::State& state) {
    // The lightning track: four base stats and eight milestones.
    refresh(state, [](Hangar& h) { h.select_weapon(3); });
}
BENCHMARK(BM_RefreshWeaponDetail)->Unit(benchmark::kMicrosecond);

void BM_RefreshUpgrades(benchmark::State& state) {
    refresh(state, [](Hangar& h) { h.select_tab(2); });
}
BENCHMARK(BM_RefreshUpgrades)->Unit(benchmark::kMicrosecond);

// Opening the campaign map, which builds its ten cards anew each time.
void BM_OpenCampaignMap(benchmark::State& state) {
    Screen screen;
    if (!screen.canvas.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) {
        screen.hangar->show_stage_list();
        screen.tree.layout();
    }
}
BENCHMARK(BM_OpenCampaignMap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zivolo
