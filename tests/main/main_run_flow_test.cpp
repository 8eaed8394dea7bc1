// A lost battle: the defeat screen, the replay of the lost wave from its
// checkpoint, and leaving the defeat for the next run.

#include <gtest/gtest.h>

#include <string>

#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "view/screens/defeat_result.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

// A running test-mode battle whose core has just fallen.
void lose(MainRig& rig) {
    rig.run_to_resume();
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 60.0);
    rig.main->sim.health = 0.0;
    rig.main->sim.game_over = true;
    rig.frame(1.0 / 60.0);
}

TEST(MainRunFlow, ALostBattleShowsTheDefeatScreenAndStops) {
    MainRig rig;
    lose(rig);
    Main& m = *rig.main;
    EXPECT_EQ(m.modal_kind, "defeat");
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    ASSERT_NE(Access::defeat_result(m), nullptr);
    EXPECT_TRUE(Access::defeat_layer(m)->is_visible());
    EXPECT_TRUE(Access::defeat_result(m)->can_retry());
    const double elapsed = m.sim.elapsed;
    for (int i = 0; i < 30; ++i) rig.frame(1.0 / 60.0);
    EXPECT_EQ(m.sim.elapsed, elapsed) << "nothing steps behind the defeat screen";
}

TEST(MainRunFlow, RetryReplaysTheLostWaveOnTheNextBeat) {
    MainRig rig;
    lose(rig);
    Main& m = *rig.main;
    const int64_t wave = m.sim.wave;
    Access::retry_from_defeat(m);
    EXPECT_FALSE(m.sim.game_over);
    EXPECT_EQ(m.sim.wave, wave);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(Access::defeat_layer(m)->is_visible());
    EXPECT_TRUE(m.resume_pending);
    EXPECT_EQ(m.notice_text(),
              "Повтор волны " + std::to_string(wave) + " · обычная награда без бонуса рекорда.");
    rig.run_to_resume();
    EXPECT_FALSE(m.paused);
}

TEST(MainRunFlow, WithoutACheckpointTheRetryDoesNothing) {
    MainRig rig;
    rig.run_to_resume();
    Main& m = *rig.main;
    ASSERT_TRUE(m.sim.restore(m.sim.snapshot()));  // a restored battle holds no checkpoint
    m.sim.health = 0.0;
    m.sim.game_over = true;
    rig.frame(1.0 / 60.0);
    ASSERT_EQ(m.modal_kind, "defeat");
    ASSERT_FALSE(Access::defeat_result(m)->can_retry());
    Access::retry_from_defeat(m);
    EXPECT_TRUE(m.sim.game_over);
    EXPECT_EQ(m.modal_kind, "defeat");
}

TEST(MainRunFlow, LeavingTheDefeatStartsTheNextRun) {
    MainRig rig;
    lose(rig);
    Main& m = *rig.main;
    const std::string old_run = m.run_id;
    Access::close_defeat(m);
    EXPECT_FALSE(m.sim.game_over);
    EXPECT_EQ(m.sim.elapsed, 0.0);
    EXPECT_NE(m.run_id, old_run);
    EXPECT_FALSE(m.defeat_presented);
    EXPECT_TRUE(m.battle_started);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(m.sim.get_wave_checkpoint().empty());
    rig.run_to_resume();
    EXPECT_FALSE(m.paused);
    for (int i = 0; i < 60; ++i) rig.frame(1.0 / 60.0);
    EXPECT_GT(m.sim.elapsed, 0.5);
    EXPECT_EQ(rig.data.entry_count(), 0) << "test mode writes nothing";
}

}  // namespace
}  // namespace zivolo
