// A running battle allocates nothing while it steps: every list it grows during
// a step has a fixed capacity or was reserved when the run began.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/battle/battle_simulation.hpp"
#include "support/counting_allocator.hpp"

namespace zivolo {
namespace {

TEST(BattleStepAllocation, ARunningBattleStepsWithoutTouchingTheHeap) {
    auto battle = std::make_unique<BattleSimulation>();
    battle->reset(1841);
    // A full ring of weapons, so every per-beat path runs.
    const int loadout[6] = {0, 1, 2, 3, 6, 10};
    for (int slot = 0; slot < 6; ++slot) {
        battle->module_levels[static_cast<size_t>(loadout[slot])] = 3;
        ASSERT_TRUE(battle->equip_module(loadout[slot], slot));
    }
    battle->resume_on_beat(0.0);
    battle->step(1.0 / 30.0);
    battle->drain_events();

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 600; ++i) {
        if (i == 100) battle->set_manual_angle(2.0);
        if (i == 150) battle->release_manual_aim();
        battle->step(1.0 / 30.0);
        if (battle->game_over) break;
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace zivolo
