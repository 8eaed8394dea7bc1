// A new player's first session, played through the pointer on the headless
// host with a fresh data folder and real save files: the hangar, the rules,
// the first stage won, its result and rewards, purchases, the second stage
// lost twice, and a reset. After every step both files are read back fresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "support/main_access.hpp"
#include "support/main_rig.hpp"
#include "support/saved_files.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

constexpr double FRAME = 1.0 / 60.0;
// Long frames, one step short of the hitch guard, to get through a stage.
constexpr double FAST_FRAME = 5.0 * Main::STEP;

struct Playthrough {
    Playthrough()
        : rig(std::vector<std::string>{}), driver(*rig.main, 540, 960), disk(rig.data.path()) {
        m().on_resize({540.0, 960.0});
        draw();
    }
    Main& m() { return *rig.main; }
    Hangar& hangar() { return *Access::hangar(m()); }

    // Draws a frame: from the first one on, the screens measure their texts
    // with the fonts they are drawn in. Every frame and every event lays
    // them out, so a press finds each control where the player sees it.
    void draw() { driver.step(0.0); }
    void frames(double seconds, double frame = FRAME) {
        for (double t = 0.0; t < seconds - 1e-9; t += frame) rig.frame(frame);
    }
    // A press and a release of the mouse on the middle of a control.
    void click(const Control* control) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->is_visible_in_tree());
        const Rect2 r = control->global_rect();
        const Vec2 p{r.x + r.w / 2.0, r.y + r.h / 2.0};
        driver.mouse_move(p);
        driver.mouse_press(p);
        driver.mouse_release(p);
        driver.pump();
    }
    // The card of `buttons` marked with `index`, as the hangar marks its cards.
    static NeonButton* button_marked(const std::vector<NeonButton*>& buttons, int64_t index) {
        for (NeonButton* b : buttons) {
            if (b->meta("index").as_int(-1) == index) return b;
        }
        return nullptr;
    }
    NeonButton* sheet_button(std::string_view text) {
        for (NeonButton* b : m().menu_buttons) {
            if (b->text() == text) return b;
        }
        ADD_FAILURE() << "no sheet button " << text;
        return nullptr;
    }
    // Runs the battle until `done`, at most `limit` seconds of battle time.
    template <class Done>
    void play_until(Done done, double limit, bool weak_enemies) {
        const double start = m().sim.elapsed;
        // A battle that stands still (a screen in front of it) ends the wait too.
        for (int64_t frames = 0; !done() && m().sim.elapsed - start < limit &&
                                 frames < static_cast<int64_t>(2.0 * limit / FAST_FRAME);
             ++frames) {
            if (weak_enemies) {
                // The stage's enemies fall to the first hit, so its two and a
                // half minutes go by quickly; every rule of the stage holds.
                EnemyTable& e = m().sim.enemies;
                for (int i = 0; i < e.size(); ++i) {
                    e.enemy_hp[static_cast<size_t>(i)] =
                        std::min(e.enemy_hp[static_cast<size_t>(i)], 1.0f);
                }
            }
            rig.frame(FAST_FRAME);
        }
    }
    void lose() {
        // The core is left with almost nothing; the stage's enemies do the rest.
        m().sim.health = std::min(m().sim.health, 0.01);
        play_until([&] { return m().modal_kind == "defeat"; }, 120.0, false);
    }
    Progression saved_profile() const { return disk.profile().value_or(Progression()); }
    RunRecord saved_run() const { return disk.run().value_or(RunRecord()); }

    MainRig rig;
    HeadlessDriver driver;
    SavedFiles disk;
};

TEST(MainPlaythrough, ANewPlayerFromTheHangarThroughTwoStagesAndAReset) {
    Playthrough p;
    Main& m = p.m();
    ASSERT_TRUE(p.driver.ok());

    // ---- A fresh start waits in the hangar, with the music playing.
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_TRUE(Access::hangar_layer(m)->is_visible());
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.music.muted());
    EXPECT_FALSE(p.hangar().has_continue);
    EXPECT_FALSE(p.disk.run().has_value()) << "nothing is written before the first action";
    EXPECT_FALSE(p.disk.profile().has_value());

    // ---- The first launch shows the rules.
    p.click(p.hangar().start_button);
    EXPECT_EQ(m.modal_kind, "onboarding");
    EXPECT_EQ(Access::sheet_title(m)->text(), "ПЕРВЫЙ ВИТОК");
    {
        const RunRecord run = p.saved_run();
        EXPECT_EQ(run.get("run_id").as_text(), m.run_id);
        EXPECT_TRUE(run.get("battle_started").as_bool());
        EXPECT_EQ(p.disk.battle()->campaign_stage, 1);
        EXPECT_TRUE(p.disk.battle()->is_campaign());
        EXPECT_FALSE(p.saved_profile().onboarding_seen);
    }
    p.click(p.sheet_button("ПОНЯТНО"));
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_TRUE(m.resume_pending);
    EXPECT_EQ(m.notice_text(), "Кампания · этап 01");
    EXPECT_TRUE(p.saved_profile().onboarding_seen);

    // ---- AUTO picks the cards of the stage.
    p.rig.run_to_resume();
    p.click(Access::auto_button(m));
    EXPECT_TRUE(m.auto_build);
    EXPECT_TRUE(p.saved_run().get("auto_build").as_bool());

    // ---- Stage 1 played to its win.
    p.play_until([&] { return m.sim.campaign_complete; }, 400.0, true);
    ASSERT_TRUE(m.sim.campaign_complete) << "wave kills " << m.sim.wave_kills;
    EXPECT_TRUE(m.sim.campaign_boss_defeated);
    // The exchange costs more sparks than one stage pays; the kill count
    // stands in for a longer first campaign.
    m.sim.kills += 3000;
    p.frames(0.1);
    ASSERT_EQ(m.modal_kind, "campaign_result");
    const std::string first_run = m.run_id;
    const int stars = static_cast<int>(m.sim.campaign_reward_stars);
    ASSERT_GE(stars, 1);
    const CampaignResult& result = *Access::campaign_result(m);
    EXPECT_EQ(result.stars(), stars);
    EXPECT_EQ(result.title_text(), "Сектор 01 · Страж");
    {
        const Progression saved = p.saved_profile();
        EXPECT_EQ(saved.campaign_best_stars(1), stars);
        EXPECT_TRUE(saved.campaign_receipt(first_run).has_value());
        EXPECT_EQ(saved.resource_totals(first_run),
                  (ResourceAmounts{m.resource_details, m.resource_cores, m.resource_sparks}));
        EXPECT_EQ(p.saved_run().get("resource_sparks").as_int(), m.resource_sparks);
        EXPECT_FALSE(p.saved_run().get("campaign_result_presented").as_bool());
    }
    p.frames(0.7);
    for (int i = 0; i < stars; ++i) EXPECT_TRUE(result.star_lit(i)) << i;

    // ---- The result closes into the hangar; the burst flies into its wallet.
    p.click(result.close_button);
    EXPECT_EQ(m.modal_kind, "hangar");
    const RewardBurst& burst = *Access::reward_burst(m);
    ASSERT_TRUE(burst.playing);
    EXPECT_EQ(burst.wallet_targets(), p.hangar().wallet_targets());
    EXPECT_EQ(p.hangar().wallet_amounts[0]->opacity(), 0.0f);
    EXPECT_EQ(p.hangar().selection(), (BattleSelection{"campaign", 2, false}));
    EXPECT_FALSE(p.hangar().has_continue);
    {
        const RunRecord run = p.saved_run();
        EXPECT_TRUE(run.get("campaign_result_presented").as_bool());
        EXPECT_EQ(run.get("selected_stage").as_int(), 2);
        EXPECT_EQ(run.get("resource_presented_sparks").as_int(),
                  p.saved_profile().resource_credits(first_run).sparks);
    }
    p.frames(RewardBurst::DURATION + 0.1);
    EXPECT_FALSE(burst.playing);
    EXPECT_EQ(p.hangar().wallet_amounts[0]->opacity(), 1.0f);
    EXPECT_EQ(p.hangar().wallet_amounts[0]->text(), Hangar::number(m.profile.sparks));

    // ---- Three purchases from the real tabs: a research track in the
    // arsenal's weapon detail, a global upgrade and a spark exchange.
    const Progression before = p.saved_profile();
    p.click(p.hangar().tab_buttons[1]);
    p.draw();
    NeonButton* track = p.button_marked(p.hangar().weapon_buttons, 6);
    ASSERT_NE(track, nullptr);
    p.click(track);
    p.draw();
    ASSERT_NE(p.hangar().upgrade_button, nullptr);
    p.click(p.hangar().upgrade_button);
    EXPECT_EQ(p.saved_profile().research_levels[6], before.research_levels[6] + 1);
    p.click(p.hangar().tab_buttons[2]);
    p.draw();
    NeonButton* hull = p.button_marked(p.hangar().global_buttons, 0);
    ASSERT_NE(hull, nullptr);
    p.click(hull);
    EXPECT_EQ(p.saved_profile().levels[0], before.levels[0] + 1);
    p.draw();
    ASSERT_FALSE(p.hangar().exchange_buttons.empty());
    p.click(p.hangar().exchange_buttons[0]);
    EXPECT_EQ(m.notice_text(), "Обмен выполнен. Следующий обмен на 50% дороже.");
    {
        const Progression saved = p.saved_profile();
        EXPECT_EQ(saved.exchange_count, 1);
        EXPECT_EQ(saved, m.profile);
        EXPECT_LT(saved.sparks, before.sparks);
        EXPECT_EQ(p.hangar().wallet_amounts[0]->text(), Hangar::number(saved.sparks));
    }

    // ---- Stage 2, then lost.
    p.click(p.hangar().tab_buttons[0]);
    p.draw();
    p.click(p.hangar().start_button);
    EXPECT_EQ(m.modal_kind, "") << "the rules show only once";
    EXPECT_NE(m.run_id, first_run);
    EXPECT_EQ(m.notice_text(), "Кампания · этап 02");
    EXPECT_EQ(p.disk.battle()->campaign_stage, 2);
    EXPECT_EQ(p.saved_run().get("run_id").as_text(), m.run_id);
    EXPECT_EQ(m.sim.research_levels[6], p.saved_profile().research_levels[6])
        << "the research reaches the new run";
    p.rig.run_to_resume();
    p.lose();
    ASSERT_EQ(m.modal_kind, "defeat");
    const DefeatResult& defeat = *Access::defeat_result(m);
    EXPECT_TRUE(defeat.can_retry());
    EXPECT_TRUE(p.saved_run().get("reward_claimed").as_bool());
    EXPECT_TRUE(p.disk.battle()->game_over);

    // ---- The wave replayed from its checkpoint, and lost again.
    p.frames(0.5);
    p.click(defeat.retry_button);
    EXPECT_FALSE(m.sim.game_over);
    EXPECT_EQ(m.modal_kind, "");
    EXPECT_FALSE(p.saved_run().get("reward_claimed").as_bool());
    EXPECT_FALSE(p.disk.battle()->game_over);
    p.rig.run_to_resume();
    p.lose();
    ASSERT_EQ(m.modal_kind, "defeat");
    EXPECT_TRUE(p.disk.battle()->game_over);

    // ---- Back in the hangar, Continue offers the lost wave again.
    p.frames(0.5);
    p.click(defeat.menu_button);
    EXPECT_EQ(m.modal_kind, "hangar");
    ASSERT_TRUE(p.hangar().has_continue);
    EXPECT_EQ(p.hangar().continue_button->text(), "ПОВТОРИТЬ ВОЛНУ " + std::to_string(m.sim.wave));
    EXPECT_TRUE(p.saved_run().get("defeat_presented").as_bool());
    EXPECT_EQ(p.saved_profile().campaign_best_stars(1), stars);

    // ---- Reset from the hangar.
    p.frames(RewardBurst::DURATION + 0.1);
    p.click(p.hangar().reset_button);
    ASSERT_EQ(m.modal_kind, "reset");
    p.click(p.sheet_button("СБРОСИТЬ ВСЁ"));
    EXPECT_EQ(m.modal_kind, "hangar");
    EXPECT_FALSE(p.hangar().has_continue);
    EXPECT_EQ(p.saved_profile(), Progression());
    {
        const RunRecord run = p.saved_run();
        EXPECT_EQ(run.get("run_id").as_text(), m.run_id);
        EXPECT_FALSE(run.get("battle_started").as_bool());
        EXPECT_FALSE(p.disk.battle()->game_over);
        EXPECT_DOUBLE_EQ(p.disk.battle()->elapsed, 0.0);
    }
}

// ---- Screenshots ------------------------------------------------------------------------------

TEST(MainScreenshot, TheScreensBetweenBattles) {
    struct Size {
        int w;
        int h;
    };
    const std::filesystem::path dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    for (const Size size : {Size{360, 640}, Size{540, 960}}) {
        const std::string suffix = "_" + std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(suffix);
        MainRig rig(std::vector<std::string>{});
        Main& m = *rig.main;
        HeadlessDriver driver(m, size.w, size.h);
        ASSERT_TRUE(driver.ok());
        m.on_resize({static_cast<double>(size.w), static_cast<double>(size.h)});
        // Past every fade-in, then one frame drawn.
        auto shoot = [&](const std::string& name, double after = 0.35) {
            for (double t = 0.0; t < after; t += 1.0 / 30.0) rig.frame(1.0 / 30.0);
            driver.step(0.0);
            const std::string path = (dir / (name + suffix + ".png")).string();
            ASSERT_TRUE(driver.save_png(path));
        };
        // The fonts the screens measure with are the ones drawn.
        driver.step(0.0);

        Access::launch(m, "campaign", 1);
        ASSERT_EQ(m.modal_kind, "onboarding");
        shoot("sheet_rules");
        // The rules fit their sheet, which stays inside the window.
        const Rect2 sheet = Access::sheet(m)->global_rect();
        EXPECT_GE(sheet.y, 32.0);
        EXPECT_LE(sheet.y + sheet.h, size.h - 28.0 + 1e-6);
        const Label& rules = *Access::sheet_subtitle(m);
        EXPECT_LE(rules.height_for_width(rules.size().x), rules.size().y);
        EXPECT_LE(rules.global_rect().y + rules.size().y, m.menu_buttons[0]->global_rect().y);

        Access::finish_onboarding(m);
        rig.run_to_resume();
        m.sim.module_levels[0] = 3;
        m.sim.module_levels[2] = 2;
        ASSERT_TRUE(m.sim.equip_module(0, 0));
        ASSERT_TRUE(m.sim.equip_module(2, 3));
        for (int i = 0; i < 60; ++i) rig.frame(1.0 / 30.0);
        m.sim.kills += 180;
        m.sim.campaign_complete = true;
        m.sim.campaign_reward_stars = 3;
        rig.frame(FRAME);
        ASSERT_EQ(m.modal_kind, "campaign_result");
        // Every star lit.
        shoot("campaign_result", 0.8);

        Access::close_campaign_result(m);
        ASSERT_EQ(m.modal_kind, "hangar");
        // Coins on their way into the wallet, then the wallet counted up.
        shoot("hangar_reward_burst", 0.7);
        shoot("hangar_after_win", RewardBurst::DURATION);
        ASSERT_FALSE(Access::reward_burst(m)->playing);

        Access::show_reset_confirmation(m);
        ASSERT_EQ(m.modal_kind, "reset");
        shoot("sheet_reset");
    }
}

}  // namespace
}  // namespace zivolo
