// The hangar's campaign overlays on a headless host: how choosing a card sets
// the battle selection, the cards and the conditions of locked, open and
// claimed stages, the back order over every panel, and the home tab's keys,
// swipes and taps while the overlays are open and closed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/overlay.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_reward_track.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/stage_card.hpp"
#include "view/screens/support/hangar_app.hpp"

namespace zivolo {
namespace {

using testing::centre;
using testing::find_label;
using testing::HangarHost;
using testing::label_texts;
using testing::UiAudioListener;

using Stars = std::array<int32_t, 10>;

class HangarCampaignMap : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.driver.ok()); }

    Hangar& hangar() { return *host.hangar; }
    Progression& profile() { return host.profile; }
    // Scrolls the map until the card stands at its top, so a click reaches it.
    StageCard& card(int stage) {
        // Stages count from 1, the vector from 0. The map has to be open, since choosing a stage
        // empties stage_cards; do not use the returned reference after a click that closes the
        // map.
        StageCard& c = *hangar().stage_cards[static_cast<size_t>(stage - 1)];
        ScrollContainer& scroll = *hangar().stage_scroll;
        // Laid out first so that freshly built cards have real positions, and again after
        // scrolling so the click uses the moved ones. The offset is the current scroll plus the
        // card's distance from the container's top: scroll 100, card at 500 and container at 80
        // give 520.
        host.app.tree.layout();
        scroll.set_scroll(scroll.scroll() + c.global_rect().y - scroll.global_rect().y);
        host.app.tree.layout();
        return c;
    }

    HangarHost host;
    UiAudioListener audio;
};

TEST_F(HangarCampaignMap, ChoosingACardSetsTheSelection) {
    struct Case {
        const char* name;
        const char* mode;
        int stage;
        bool hard;
        int press;
        const char* sent;
        const char* selection_after;
        bool map_open_after;
    };
    // Choosing the stage already selected still sends the selection and closes the map. The mode
    // sent is campaign even when endless was active, and the difficulty comes from the earlier
    // selection; a locked stage sends nothing and leaves the map up.
    const Case cases[] = {
        {"an open stage", "campaign", 1, false, 3, "selection(campaign, 3, normal)",
         "campaign 3 normal", false},
        {"the stage already chosen", "campaign", 2, false, 2, "selection(campaign, 2, normal)",
         "campaign 2 normal", false},
        {"a hard stage keeps the difficulty", "campaign", 1, true, 2,
         "selection(campaign, 2, hard)", "campaign 2 hard", false},
        {"from endless back to a campaign", "endless", 4, false, 1,
         "selection(campaign, 1, normal)", "campaign 1 normal", false},
        {"a locked stage cannot be chosen", "campaign", 1, true, 6, "", "campaign 1 hard", true},
    };
    // Every normal stage open and so the hard campaign; hard stages 1 and 2 open.
    profile().campaign_stars_normal = Stars{3, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    // The single star on hard stage 1 opens hard stage 2. Stages 2 to 5 have none, so stage 6,
    // used by the last row, stays locked.
    profile().campaign_stars_hard = Stars{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        hangar().close_top_panel();
        hangar().set_selection(c.mode, c.stage, c.hard);
        hangar().show_stage_list();
        host.take_log();
        host.click(*card(c.press).select_button);
        EXPECT_EQ(host.take_log(), c.sent) << c.name;
        const BattleSelection s = hangar().selection();
        EXPECT_EQ(s.mode + " " + std::to_string(s.stage) + " " + (s.hard ? "hard" : "normal"),
                  c.selection_after)
            << c.name;
        EXPECT_EQ(hangar().stage_list_open(), c.map_open_after) << c.name;
        // A successful choice tears the map down: the pointer is null and the card list empty. The
        // expected button text puts a literal 0 before the stage number, which suits the
        // single-digit stages pressed here: 3 gives 03 / 10.
        if (!c.map_open_after) {
            EXPECT_EQ(hangar().stage_list, nullptr) << c.name;
            EXPECT_TRUE(hangar().stage_cards.empty()) << c.name;
            // The home tab shows the new stage at once.
            EXPECT_EQ(hangar().stage_list_button->text(),
                      "СПИСОК ЭТАПОВ  ·  0" + std::to_string(c.press) + " / 10")
                << c.name;
        }
    }
}

TEST_F(HangarCampaignMap, HardMapWhileTheHardCampaignIsClosed) {
    // The profile is left as the host supplies it, with the hard campaign closed, yet the hard
    // selection is accepted and the map still lists ten cards, all locked.
    hangar().set_selection("campaign", 1, true);
    host.click(*hangar().stage_list_button);
    ASSERT_TRUE(hangar().stage_list_open());
    EXPECT_TRUE(find_label(*hangar().stage_list, "СЛОЖНАЯ КАМПАНИЯ"));
    EXPECT_TRUE(find_label(*hangar().stage_list, "10 секторов · 3 награды в каждом"));
    ASSERT_EQ(hangar().stage_cards.size(), 10u);
    for (StageCard* c : hangar().stage_cards) {
        EXPECT_FALSE(c->unlocked()) << c->stage();
        EXPECT_EQ(c->select_button->text(), "ЗАКРЫТО") << c->stage();
        EXPECT_EQ(c->select_button->glyph, "lock") << c->stage();
        EXPECT_TRUE(c->select_button->is_disabled()) << c->stage();
        EXPECT_EQ(c->help_button->tint, StageCard::LOCKED) << c->stage();
    }
    // "?" still opens the conditions, above the map, with the hard warning.
    host.click(*card(7).help_button);
    ASSERT_TRUE(hangar().stage_details_open());
    EXPECT_TRUE(hangar().stage_list_open());
    // The root must have children before child_count() - 1 is used as an index, because an
    // unsigned zero would wrap around. The last child lies in front, so being last means being
    // above the map.
    EXPECT_GT(hangar().stage_detail->parent()->child_count(), 0u);
    const Control* root = hangar().stage_detail->parent();
    EXPECT_EQ(root->child(root->child_count() - 1), hangar().stage_detail) << "on top";
    EXPECT_TRUE(
        find_label(*hangar().stage_detail, "Сложный режим: враги имеют ×3 прочность и урон."));
    // Nothing was taken from the log earlier, so this covers the whole test: set_selection,
    // opening the map and opening the conditions send no selection.
    EXPECT_EQ(host.take_log(), "");
}

TEST_F(HangarCampaignMap, CardsShowTheirTiers) {
    // One star is enough to open the next stage: stage 2 has one, so stage 3 is open, and stage 3
    // has none, so stage 4 is locked.
    profile().campaign_stars_normal = Stars{3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    hangar().show_stage_list();
    ASSERT_TRUE(find_label(*hangar().stage_list, "КАРТА КАМПАНИИ"));
    struct Case {
        int stage;
        bool unlocked;
        std::vector<bool> claimed;
        std::vector<std::string> states;
        const char* title;
    };
    const Case cases[] = {
        {1, true, {true, true, true}, {"ПОЛУЧЕНО", "ПОЛУЧЕНО", "ПОЛУЧЕНО"}, "01  ·  СТРАЖ"},
        {2, true, {true, false, false}, {"ПОЛУЧЕНО", "★★", "★★★"}, "02  ·  МАТКА"},
        {3, true, {false, false, false}, {"★", "★★", "★★★"}, "03  ·  БАСТИОН"},
        {4, false, {false, false, false}, {"★", "★★", "★★★"}, "04  ·  ПРИЗМА"},
    };
    const std::vector<std::string> captions{"ПОБЕДА", "≥ 75% HP", "100% HP"};
    for (const Case& c : cases) {
        const StageCard& card = *hangar().stage_cards[static_cast<size_t>(c.stage - 1)];
        const std::string name = "stage " + std::to_string(c.stage);
        EXPECT_EQ(card.title->text(), c.title) << name;
        EXPECT_EQ(card.title->color(), c.unlocked ? SharedUI::INK : SharedUI::QUIET) << name;
        EXPECT_EQ(card.select_button->text(), c.unlocked ? "ВЫБРАТЬ" : "ЗАКРЫТО") << name;
        EXPECT_EQ(card.select_button->glyph, c.unlocked ? "play" : "lock") << name;
        EXPECT_EQ(card.help_button->text(), "?") << name;
        EXPECT_EQ(card.footer->text(), StageCard::footer_text(*profile().campaign_info(c.stage)))
            << name;
        ASSERT_EQ(card.tier_states.size(), 3u) << name;
        for (size_t i = 0; i < 3; ++i) {
            const bool claimed = c.claimed[i];
            EXPECT_EQ(RewardTrack::is_claimed(*card.track->child(i)), claimed) << name << " " << i;
            EXPECT_EQ(card.tier_glyphs[i]->kind(), claimed ? "check" : "chest") << name << " " << i;
            // Claimed wins over unlocked. Stage 2 has its first tier in the claimed colour and the
            // other two in gold; on locked stage 4 all three are quiet.
            const Color tint = claimed      ? StageCard::CLAIMED
                               : c.unlocked ? SharedUI::GOLD
                                            : SharedUI::QUIET;
            EXPECT_EQ(card.tier_glyphs[i]->tint(), tint) << name << " " << i;
            EXPECT_EQ(card.tier_states[i]->color(), tint) << name << " " << i;
            EXPECT_EQ(card.tier_states[i]->text(), c.states[i]) << name << " " << i;
            EXPECT_EQ(card.tier_captions[i]->text(), captions[i]) << name << " " << i;
        }
    }
    // The loop compares footers with footer_text itself, so this literal is what pins the actual
    // format.
    EXPECT_EQ(hangar().stage_cards[0]->footer->text(), "7.0 / 10 · 2:30");
}

TEST_F(HangarCampaignMap, ConditionsOfClaimedAndOpenTiers) {
    profile().campaign_stars_normal = Stars{3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int stage;
        std::vector<bool> claimed;
    };
    // Stage 5 is locked with these stars, as stages 3 and 4 have none, and its conditions are
    // still listed in full.
    const Case cases[] = {
        {1, {true, true, true}}, {2, {true, false, false}}, {5, {false, false, false}}};
    for (const Case& c : cases) {
        const CampaignInfo info = *profile().campaign_info(c.stage);
        // Grows in the order the labels appear in the panel: two opening lines, two per tier and
        // three closing ones, 11 in all. The comparison is exact, so an added, dropped or moved
        // label fails it.
        std::vector<std::string> expected{"ТРИ ЗВЕЗДЫ ЭТАПА",
                                          "Лечение учитывается: важна прочность на финише."};
        for (size_t i = 0; i < 3; ++i) {
            const RewardTier& tier = info.reward_tiers[i];
            // Ties the hand-written row to the profile before the expected text is built from it;
            // a mismatch here means the stars and the table disagree.
            ASSERT_EQ(tier.claimed, c.claimed[i]) << c.stage;
            expected.push_back(StageCard::tier_stars(tier.threshold) + "  " +
                               std::string(tier.description));
            expected.push_back(c.claimed[i] ? "Бонус уже получен"
                                            : "+ " + Hangar::cost_text(tier.rewards));
        }
        expected.push_back("ЗА КАЖДУЮ ПОБЕДУ");
        expected.push_back(Hangar::cost_text(info.repeat_rewards));
        expected.push_back(
            "Бонус каждой звезды выдаётся один раз. При повторе остаётся награда за победу.");

        hangar().set_selection("campaign", c.stage);
        hangar().show_stage_details();
        ASSERT_TRUE(hangar().stage_details_open()) << c.stage;
        // Copied before the click, which closes the panel. The button's own caption is not among
        // these texts and is checked separately.
        std::vector<std::string> texts = label_texts(*hangar().stage_detail);
        EXPECT_EQ(hangar().conditions_button->text(), "ПОНЯТНО");
        EXPECT_EQ(hangar().conditions_button->glyph, "check");
        EXPECT_EQ(texts, expected) << c.stage;
        host.click(*hangar().conditions_button);
        EXPECT_FALSE(hangar().stage_details_open()) << c.stage;
    }
    // An empty reward text would satisfy the comparison above on both sides, so this makes sure
    // stage 1 really has something to print.
    EXPECT_EQ(Hangar::cost_text(profile().campaign_info(1)->repeat_rewards).empty(), false);
}

TEST_F(HangarCampaignMap, BackClosesConditionsMapDetailTabThenNothing) {
    // Selecting a weapon also switches to tab 1, which leaves four layers to unwind: conditions,
    // map, weapon detail and the tab itself.
    hangar().select_weapon(3);
    hangar().show_stage_list();
    hangar().show_stage_details();
    struct Step {
        const char* name;
        bool result;
        bool conditions;
        bool map;
        int tab;
        int index;
    };
    // One call closes one layer and returns true; selected_index goes back to -1 a step before the
    // tab goes back to 0. On the home tab with nothing open the call returns false and changes
    // none of these values.
    const Step steps[] = {
        {"conditions", true, false, true, 1, 3},      {"map", true, false, false, 1, 3},
        {"weapon detail", true, false, false, 1, -1}, {"arsenal tab", true, false, false, 0, -1},
        {"nothing left", false, false, false, 0, -1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(hangar().close_top_panel(), s.result) << s.name;
        EXPECT_EQ(hangar().stage_details_open(), s.conditions) << s.name;
        EXPECT_EQ(hangar().stage_list_open(), s.map) << s.name;
        EXPECT_EQ(hangar().current_tab, s.tab) << s.name;
        EXPECT_EQ(hangar().selected_index, s.index) << s.name;
    }

    // From a card: the conditions, then the map; hiding and refreshing close nothing.
    hangar().show_stage_list();
    host.click(*card(2).help_button);
    hangar().hide();
    hangar().refresh();
    hangar().show();
    EXPECT_TRUE(hangar().stage_details_open());
    EXPECT_TRUE(hangar().stage_list_open());
    EXPECT_TRUE(hangar().close_top_panel());
    EXPECT_TRUE(hangar().stage_list_open());
    host.click(*hangar().stage_list_back);
    EXPECT_FALSE(hangar().stage_list_open());
    EXPECT_FALSE(hangar().close_top_panel());
}

TEST_F(HangarCampaignMap, ArrowKeysOnTheHomeTab) {
    struct Case {
        const char* name;
        const char* mode;
        int stage;
        int tab;
        bool map_open;
        KeyCode key;
        bool repeat;
        int stage_after;
        bool consumed;
    };
    // A key can be consumed without moving the stage: left at 1 and right at 10 are swallowed but
    // send nothing. On another tab, in endless mode or with the map open, the key passes through
    // untouched.
    const Case cases[] = {
        {"right steps on", "campaign", 1, 0, false, KeyCode::Right, false, 2, true},
        {"left steps back", "campaign", 5, 0, false, KeyCode::Left, false, 4, true},
        {"left at stage 1: taken, nothing", "campaign", 1, 0, false, KeyCode::Left, false, 1, true},
        {"right at stage 10: taken, nothing", "campaign", 10, 0, false, KeyCode::Right, false, 10,
         true},
        {"an automatic repeat never arrives", "campaign", 3, 0, false, KeyCode::Right, true, 3,
         false},
        {"up is not a stage key", "campaign", 3, 0, false, KeyCode::Up, false, 3, false},
        {"endless has no stages", "endless", 3, 0, false, KeyCode::Right, false, 3, false},
        {"another tab", "campaign", 3, 1, false, KeyCode::Right, false, 3, false},
        {"the map is open", "campaign", 3, 0, true, KeyCode::Right, false, 3, false},
    };
    for (const Case& c : cases) {
        hangar().close_top_panel();
        hangar().set_selection(c.mode, c.stage);
        hangar().select_tab(c.tab);
        if (c.map_open) hangar().show_stage_list();
        // Clears whatever the setup produced, so log, sounds and key count belong to the one key
        // press.
        host.take_log();
        audio.calls.clear();
        host.app.keys_after = 0;
        host.driver.key_press(c.key, c.repeat);
        host.driver.pump();
        EXPECT_EQ(hangar().selected_stage, c.stage_after) << c.name;
        const bool changed = c.stage_after != c.stage;
        EXPECT_EQ(
            host.take_log(),
            changed ? "selection(campaign, " + std::to_string(c.stage_after) + ", normal)" : "")
            << c.name;
        EXPECT_EQ(audio.count(UiAudio::PLAY_UI_FEEDBACK), changed ? 1 : 0) << c.name;
        // keys_after counts keys that nothing in the tree took. An automatic repeat is dropped
        // before it gets there, so it leaves 0 even though its row is not marked consumed.
        const int arrived = c.repeat ? 0 : 1;
        EXPECT_EQ(host.app.keys_after, c.consumed ? 0 : arrived) << c.name;
    }
}

TEST_F(HangarCampaignMap, GesturesOnTheStagePanels) {
    enum Where { title, subtitle, reward };
    struct Case {
        const char* name;
        Where where;
        Vec2 travel;
        int stage_after;
        bool conditions;
    };
    // A short movement such as (5, 4), about 6 px, is a tap, and among these panels a tap opens
    // the conditions on the reward panel alone. 20 px is neither tap nor swipe. 60 px left goes to
    // the next stage and right to the previous one, unless the vertical part is too large, as in
    // (-60, 50).
    const Case cases[] = {
        {"tap on the reward panel", reward, {5, 4}, 3, true},
        {"tap on the title", title, {5, 4}, 3, false},
        {"tap on the subtitle", subtitle, {0, 0}, 3, false},
        {"20 px on the reward panel", reward, {20, 0}, 3, false},
        {"swipe left on the reward panel", reward, {-60, 10}, 4, false},
        {"swipe right on the subtitle", subtitle, {60, -10}, 2, false},
        {"steep swipe on the title", title, {-60, 50}, 3, false},
    };
    for (const Case& c : cases) {
        hangar().close_top_panel();
        hangar().set_selection("campaign", 3);
        host.driver.pump();
        const Control* target = c.where == title ? hangar().stage_title
                                : c.where == subtitle
                                    ? hangar().stage_subtitle
                                    : static_cast<const Control*>(hangar().reward_panel);
        const Vec2 p = centre(*target);
        host.drag(p, {p.x + c.travel.x, p.y + c.travel.y});
        EXPECT_EQ(hangar().selected_stage, c.stage_after) << c.name;
        EXPECT_EQ(hangar().stage_details_open(), c.conditions) << c.name;
        EXPECT_FALSE(hangar().stage_gesture_running()) << c.name;
    }

    // With the conditions open nothing beneath them steps the stage.
    hangar().close_top_panel();
    hangar().show_stage_details();
    const Vec2 p = centre(*hangar().stage_subtitle);
    // 80 px straight left is more than the 60 px that stepped the stage in the table, so stage 3
    // staying put is due to the open conditions. The drag does not close them either.
    host.drag(p, {p.x - 80, p.y});
    EXPECT_EQ(hangar().selected_stage, 3);
    EXPECT_TRUE(hangar().stage_details_open());
}

}  // namespace
}  // namespace zivolo
