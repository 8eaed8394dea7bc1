/*
 * Takes upgrade drafts from the deal to the beat on which the battle resumes. A test brings the
 * battle to its running state, deals cards into `m.sim` and runs frames, since Main notices the
 * cards in its own frame. With `auto_build` on, the best batch is applied before the next step;
 * otherwise `modal_kind` goes from "draft" to "upgrade_flight" to empty while the battle stays
 * paused. Cards picked on the screen count once its input guard has passed, so tests either wait
 * for `input_ready()` or call `confirm_draft` directly. `pending_choices`, `draft_confirming`,
 * `pending_arrival_slots` and `selection_epoch` show how far the sequence has come.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/battle/support/battle_drafts_access.hpp"
#include "core/catalog/rhythm.hpp"
#include "main/draft_card.hpp"
#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/upgrade_draft.hpp"

namespace zivolo {
namespace {

using A = MainTestAccess;
using Drafts = BattleDraftsTestAccess;
constexpr double B = Rhythm::BEAT_SECONDS;
constexpr double FRAME = 1.0 / 60.0;

// A running battle with a draft of `kind` just dealt.
void deal_draft(Main& m, DraftKind kind) {
    // A boss draft asks for three picks, a regular one for a single pick. Queueing comes first
    // because open_draft deals from the queue; a draft queued before this call leaves one waiting
    // behind the cards on offer.
    Drafts::queue_draft(m.sim, kind, kind == DraftKind::boss ? 3 : 1);
    Drafts::open_draft(m.sim);
}

// Frames until `done` holds, at most `limit` seconds; the seconds it took.
template <class Done>
double frames_until(MainRig& rig, Done done, double limit = 3.0) {
    // The condition is checked before each frame, so one that already holds costs no frame and
    // returns 0. Running into the limit is not reported, which is why callers assert the state
    // they waited for.
    double t = 0.0;
    while (!done() && t < limit) {
        rig.frame(FRAME);
        t += FRAME;
    }
    return t;
}

// Picks the first `count` cards on the screen and confirms them, past the guard.
void pick_and_confirm(MainRig& rig, int count) {
    Main& m = *rig.main;
    UpgradeDraft* draft = A::upgrade_draft(m);
    // Leaves this helper alone on failure; the calling test carries on to its own checks.
    ASSERT_NE(draft, nullptr);
    frames_until(rig, [&] { return draft->input_ready(); });
    ASSERT_TRUE(draft->input_ready());
    // `count` must not exceed the cards on the screen: three in a regular draft, six in a boss
    // draft.
    for (int i = 0; i < count; ++i) draft->card_buttons()[static_cast<size_t>(i)]->pressed.emit();
    draft->confirm_button()->pressed.emit();
}

// AUTO must take the same batch the simulation itself calls best, within one frame and with no
// screen, pause or flight. The battle clock moving on shows that the draft cost no resume.
TEST(MainDrafts, AutoAppliesTheBestBatchBeforeTheNextStepAndGoesOn) {
    struct Case {
        const char* name;
        DraftKind kind;
    };
    const Case cases[] = {{"a regular draft", DraftKind::regular},
                          {"a boss draft", DraftKind::boss}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        rig.frame(0.1);
        m.auto_build = true;
        deal_draft(m, c.kind);
        // Read before the frame, because applying the batch empties pending_choices. Its size is 1
        // for the regular draft and 3 for the boss draft.
        const std::vector<std::string> best = m.sim.choose_best_upgrade_batch();
        ASSERT_EQ(static_cast<int64_t>(best.size()), m.sim.draft_required_count);
        const double before = m.sim.rhythm_time();

        // Two fixed steps of time, so the batch and a step that follows it fit into this one
        // frame.
        rig.frame(2 * Main::STEP);
        EXPECT_TRUE(m.sim.pending_choices.empty()) << "applied before the step";
        EXPECT_GT(m.sim.rhythm_time(), before) << "the battle stepped on";
        EXPECT_FALSE(m.paused);
        EXPECT_EQ(m.modal_kind, "");
        EXPECT_FALSE(A::draft_layer(m)->is_visible()) << "no screen";
        EXPECT_TRUE(A::action_feedback(m)->flights.empty()) << "no flight";
        // Every chosen weapon fights on the ring.
        for (const std::string& id : best) {
            const Dict info = DraftCard::make(m.sim, id);
            const int64_t module = info.get(Key("module")).as_int(-1);
            // Cards without a module read as -1 and are passed over, as are numbers of 12 and
            // above. The range check has to come before the number is used as a weapon.
            if (module >= 0 && module < 12) {
                EXPECT_TRUE(m.sim.is_equipped(static_cast<int>(module))) << id;
            }
        }
    }
}

TEST(MainDrafts, AChoiceAutoCannotMakeOpensTheDraftForThePlayer) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    m.auto_build = true;
    deal_draft(m, DraftKind::regular);
    // A card the battle refuses: AUTO can take nothing from this draft.
    m.sim.pending_choices = {"no-such-card"};
    // Makes sure the simulation itself turns this id down, so the draft below opens because of the
    // refusal.
    ASSERT_FALSE(m.sim.choose_upgrade("no-such-card"));

    rig.frame(2 * Main::STEP);
    EXPECT_EQ(m.modal_kind, "draft") << "the cards do not pile up unseen";
    EXPECT_TRUE(m.paused);
    EXPECT_TRUE(A::draft_layer(m)->is_visible());
    // Taken after the draft has opened; a further 0.1 s of frames must leave it exactly as it is.
    const double elapsed = m.sim.elapsed;
    rig.frame(0.1);
    EXPECT_DOUBLE_EQ(m.sim.elapsed, elapsed) << "the battle waits for the player's pick";
}

// With no free slot, AUTO has to replace a weapon. The card is for the laser, module 1, which is
// owned but not on the ring, and it must end up in the slot the simulation suggests.
TEST(MainDrafts, AutoPutsAStoredWeaponsCardOntoTheRing) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    m.auto_build = true;
    // Every slot full, and the laser owned but waiting in storage.
    for (int slot = 0; slot < Main::SLOT_COUNT; ++slot) {
        // Fills the ring while leaving out weapon 1: slot 0 takes weapon 0, slot 1 takes 2, slot 2
        // takes 3, and so on.
        const int weapon = slot == 1 ? 2 : (slot == 0 ? 0 : slot + 1);
        m.sim.module_levels[static_cast<size_t>(weapon)] = 1;
        ASSERT_TRUE(m.sim.equip_module(weapon, slot)) << slot;
    }
    // A level above 0 marks the laser as owned; it is never equipped here, so it waits in storage.
    m.sim.module_levels[1] = 3;
    ASSERT_FALSE(m.sim.is_equipped(1));
    deal_draft(m, DraftKind::regular);
    m.sim.pending_choices = {"laser:damage"};
    ASSERT_EQ(m.sim.choose_best_upgrade_batch(), std::vector<std::string>{"laser:damage"});
    // Asked before the frame, while the laser is still off the ring and the suggestion is the one
    // AUTO will work from.
    const int slot = m.sim.suggested_replacement_slot("laser:damage");
    ASSERT_GE(slot, 0);

    rig.frame(2 * Main::STEP);
    EXPECT_TRUE(m.sim.pending_choices.empty());
    EXPECT_TRUE(m.sim.is_equipped(1));
    EXPECT_EQ(m.sim.module_slots[static_cast<size_t>(slot)], 1) << "in the suggested slot";
}

// Walks through the manual path in order: the draft opens and pauses the battle, the confirmed
// card is applied at once, its icon flies, and the resume is then set for a beat.
TEST(MainDrafts, AConfirmedDraftFliesItsIconThenResumesOnTheBeat) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    deal_draft(m, DraftKind::regular);
    const std::vector<std::string> offer = m.sim.pending_choices;
    ASSERT_EQ(offer.size(), 3u);

    rig.frame(FRAME);
    EXPECT_EQ(m.modal_kind, "draft");
    EXPECT_TRUE(m.paused);
    EXPECT_FALSE(m.resume_pending);
    // The key is the kind, a colon, then the offered ids joined by commas. It is cleared once the
    // choice is confirmed.
    EXPECT_EQ(m.last_draft_key, "regular:" + offer[0] + "," + offer[1] + "," + offer[2]);
    UpgradeDraft* draft = A::upgrade_draft(m);
    ASSERT_NE(draft, nullptr);
    EXPECT_TRUE(A::draft_layer(m)->is_visible());
    EXPECT_TRUE(draft->is_visible());
    EXPECT_EQ(draft->card_buttons().size(), 3u);
    EXPECT_EQ(draft->required(), 1);
    EXPECT_FALSE(draft->boss());

    // The battle waits while the card is picked.
    const double waiting = m.sim.rhythm_time();
    const size_t vibrations = rig.vibrator.pulses().size();
    pick_and_confirm(rig, 1);
    frames_until(rig, [&] { return m.modal_kind != "draft"; });
    EXPECT_DOUBLE_EQ(m.sim.rhythm_time(), waiting);
    ASSERT_EQ(m.modal_kind, "upgrade_flight");
    EXPECT_TRUE(m.draft_confirming);
    EXPECT_TRUE(m.paused);
    EXPECT_TRUE(m.sim.pending_choices.empty()) << offer[0] << " applied";
    EXPECT_EQ(m.last_draft_key, "");
    EXPECT_FALSE(A::draft_layer(m)->is_visible());
    EXPECT_EQ(A::action_feedback(m)->flights.size(), 1u);
    EXPECT_GT(rig.vibrator.pulses().size(), vibrations) << "the upgrade vibrates";

    const double flying = frames_until(rig, [&] { return m.modal_kind.empty(); });
    // The flight may have started within the frame that ended the previous wait, so up to one
    // frame of its 0.58 s can be missing from the measured time.
    EXPECT_GE(flying, 0.58 - FRAME) << "the icon lands before the draft ends";
    EXPECT_LT(flying, 1.0);
    EXPECT_FALSE(m.draft_confirming);
    EXPECT_TRUE(A::action_feedback(m)->flights.empty());
    EXPECT_TRUE(m.pending_arrival_slots.empty());
    EXPECT_FALSE(A::storage_label(m)->is_visible());
    ASSERT_TRUE(m.resume_pending);
    // remainder() gives the signed distance to the nearest beat, so a deadline a hair before a
    // beat passes too; fmod would return almost a full beat there.
    EXPECT_NEAR(std::remainder(m.resume_deadline, B), 0.0, 1e-6) << "on a beat";

    rig.run_to_resume();
    EXPECT_FALSE(m.paused);
    // The battle clock stands at the deadline itself when play goes on, so the battle is back on
    // the beat it was promised.
    EXPECT_NEAR(m.sim.rhythm_time(), m.resume_deadline, 1e-6);
}

TEST(MainDrafts, ANewWeaponsSlotShowsEmptyUntilItsIconLands) {
    // Seeds until a regular offer holds a weapon the battle does not own yet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        // Each attempt plays one step longer before the deal, so the draft is dealt at a different
        // moment. After 20 attempts without a suitable offer the test is skipped, not failed.
        rig.frame(0.1 + attempt * Main::STEP);
        deal_draft(m, DraftKind::regular);
        int pick = -1;
        for (size_t i = 0; i < m.sim.pending_choices.size(); ++i) {
            const Dict card = DraftCard::make(m.sim, m.sim.pending_choices[i]);
            const int64_t module = card.get(Key("module")).as_int(-1);
            // Level 0 means the weapon is not owned. Cards without a module give -1 and must be
            // ruled out before indexing module_levels.
            if (module >= 0 && module < 12 &&
                m.sim.module_levels[static_cast<size_t>(module)] == 0) {
                pick = static_cast<int>(i);
            }
        }
        if (pick < 0) continue;
        const std::string id = m.sim.pending_choices[static_cast<size_t>(pick)];
        rig.frame(FRAME);
        ASSERT_EQ(m.modal_kind, "draft");
        // -1 marks an empty slot. The first one is where the new weapon must go, and it has to be
        // found before the card is applied and fills it.
        const auto empty_slot = std::find(m.sim.module_slots.begin(), m.sim.module_slots.end(), -1);
        ASSERT_NE(empty_slot, m.sim.module_slots.end());
        const auto slot = static_cast<int32_t>(empty_slot - m.sim.module_slots.begin());

        // Confirms without the buttons, so no guard has to pass and the flight state can be
        // checked at once.
        A::confirm_draft(m, {id});
        EXPECT_EQ(m.modal_kind, "upgrade_flight") << id;
        // While this slot is listed it still shows empty, although the simulation has already
        // equipped the weapon. The list must be empty again when the flight ends.
        EXPECT_EQ(m.pending_arrival_slots, std::vector<int32_t>{slot}) << id;
        frames_until(rig, [&] { return m.modal_kind.empty(); });
        EXPECT_TRUE(m.pending_arrival_slots.empty());
        // One suitable offer is enough.
        return;
    }
    GTEST_SKIP() << "no offer with a new weapon";
}

// The number of ids must match the draft: one for a regular draft, three for a boss draft. A
// refused confirmation leaves cards, flags and screen as they were.
TEST(MainDrafts, ConfirmationsTheDraftCannotTakeAreIgnored) {
    struct Case {
        const char* name;
        bool boss;
        int ids;
        bool inactive;
    };
    const Case cases[] = {
        {"no card for a regular draft", false, 0, false},
        {"two cards for a regular draft", false, 2, false},
        {"two cards for a boss draft", true, 2, false},
        {"the right count while the application is away", false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        rig.frame(0.1);
        deal_draft(m, c.boss ? DraftKind::boss : DraftKind::regular);
        rig.frame(FRAME);
        ASSERT_EQ(m.modal_kind, "draft");
        const std::vector<std::string> offer = m.sim.pending_choices;
        // Set after the draft has opened, so in the last case this flag is the one thing that
        // stands against an otherwise correct choice.
        m.application_inactive = c.inactive;

        // Takes the first `ids` cards of the offer; 0 gives an empty batch.
        A::confirm_draft(m, std::vector<std::string>(offer.begin(), offer.begin() + c.ids));
        EXPECT_EQ(m.modal_kind, "draft");
        EXPECT_EQ(m.sim.pending_choices, offer) << "nothing applied";
        EXPECT_FALSE(m.draft_confirming);
        EXPECT_TRUE(A::draft_layer(m)->is_visible()) << "the screen stays";
    }
}

// The screen stops taking input once it has committed to a choice. If the battle then refuses that
// choice, the screen must be released again, or the player would be stuck in front of cards that
// cannot be pressed.
TEST(MainDrafts, ARefusedChoiceLeavesTheCardsOnOfferToChooseAgain) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    deal_draft(m, DraftKind::regular);
    rig.frame(FRAME);
    const std::vector<std::string> offer = m.sim.pending_choices;
    UpgradeDraft* draft = A::upgrade_draft(m);
    frames_until(rig, [&] { return draft->input_ready(); });
    draft->card_buttons()[0]->pressed.emit();
    draft->confirm_button()->pressed.emit();
    ASSERT_FALSE(draft->input_ready()) << "committed to the choice";

    // No frame has run since the confirm button, so the refused id arrives while the screen is
    // still committed.
    A::confirm_draft(m, {"no-such-card"});
    EXPECT_EQ(m.modal_kind, "draft");
    EXPECT_EQ(m.sim.pending_choices, offer);
    EXPECT_FALSE(m.draft_confirming);
    frames_until(rig, [&] { return draft->input_ready(); });
    EXPECT_TRUE(draft->input_ready()) << "the player can choose again";
}

TEST(MainDrafts, LosingFocusDuringAFlightEndsItsArrivals) {
    // Outside test mode, where the focus counts.
    MainRig rig({"--"});
    Main& m = *rig.main;
    A::launch_endless(m);
    rig.run_to_resume();
    rig.frame(0.1);
    ASSERT_FALSE(m.paused);
    deal_draft(m, DraftKind::regular);
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "draft");
    pick_and_confirm(rig, 1);
    frames_until(rig, [&] { return m.modal_kind != "draft"; });
    ASSERT_EQ(m.modal_kind, "upgrade_flight");
    // Planted by hand so there is an arrival to clear whichever card was picked.
    m.pending_arrival_slots = {3};
    const int64_t epoch = m.selection_epoch;

    m.on_focus_lost();
    // A higher epoch makes the sequence waiting for the flight give up, so it cannot end the pause
    // that has just opened.
    EXPECT_GT(m.selection_epoch, epoch);
    EXPECT_FALSE(m.draft_confirming);
    EXPECT_TRUE(A::action_feedback(m)->flights.empty());
    EXPECT_TRUE(m.pending_arrival_slots.empty());
    EXPECT_EQ(m.modal_kind, "pause");
    EXPECT_TRUE(m.sim.pending_choices.empty()) << "the upgrade stays applied";
}

// The icon's target was computed for the old layout. After a resize it must point to where the
// field now draws the weapon, or the icon would land beside its slot.
TEST(MainDrafts, AResizeDuringTheFlightSendsArrivingWeaponsToTheirNewPlace) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    deal_draft(m, DraftKind::regular);
    rig.frame(FRAME);
    const auto empty_slot = std::find(m.sim.module_slots.begin(), m.sim.module_slots.end(), -1);
    ASSERT_NE(empty_slot, m.sim.module_slots.end());
    const auto slot = static_cast<size_t>(empty_slot - m.sim.module_slots.begin());
    // A weapon arriving in the empty slot, its icon on the way.
    m.sim.module_levels[4] = 1;
    ASSERT_TRUE(m.sim.equip_module(4, static_cast<int>(slot)));
    // Listed as arriving by hand, as a confirmed draft would do for a new weapon.
    m.pending_arrival_slots = {static_cast<int32_t>(slot)};
    ActionFeedback& feedback = *A::action_feedback(m);
    // The end point is arbitrary and lies away from the weapon, so a target that was not updated
    // shows up at once.
    feedback.fly_icon(4, {10.0, 10.0}, {20.0, 20.0});
    // A copy, because the resize changes the flight in place.
    const Vec2 old_end = feedback.flights.at(0).end;

    m.on_resize({720.0, 1280.0});
    ASSERT_EQ(feedback.flights.size(), 1u);
    EXPECT_NE(feedback.flights[0].end.x, old_end.x);
    EXPECT_NEAR(feedback.flights[0].end.x, m.field->module_visual_position(4).x, 1e-6);
    EXPECT_NEAR(feedback.flights[0].end.y, m.field->module_visual_position(4).y, 1e-6);
}

// Two runs of the same flight differ in the epoch alone. Left alone it clears the flags and sets a
// resume; with the epoch moved on it must leave everything to whatever screen took over.
TEST(MainDrafts, AScreenChangeEndsAWaitingFlightUntouched) {
    struct Case {
        const char* name;
        bool screen_change;
        bool ends_in_resume;
    };
    const Case cases[] = {
        {"left alone, the flight ends in a resume", false, true},
        {"a screen change during the wait", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        Main& m = *rig.main;
        rig.run_to_resume();
        rig.frame(0.1);
        deal_draft(m, DraftKind::regular);
        rig.frame(FRAME);
        pick_and_confirm(rig, 1);
        frames_until(rig, [&] { return m.modal_kind != "draft"; });
        ASSERT_EQ(m.modal_kind, "upgrade_flight");
        // Stands in for a screen change: nothing else is touched, so the flags checked below show
        // what the waiting sequence did by itself.
        if (c.screen_change) ++m.selection_epoch;

        // Longer than the flight needs. In the changed case `modal_kind` never empties, so the
        // full 1.5 s pass and a late reaction would be caught.
        frames_until(
            rig, [&] { return m.modal_kind.empty(); }, 1.5);
        EXPECT_EQ(m.resume_pending, c.ends_in_resume);
        EXPECT_EQ(m.draft_confirming, !c.ends_in_resume) << "the sequence touched nothing";
        EXPECT_EQ(m.modal_kind, c.ends_in_resume ? "" : "upgrade_flight");
    }
}

TEST(MainDrafts, ABossDraftTakesThreeCardsInOneBatchAndFliesThemAll) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    deal_draft(m, DraftKind::boss);
    const std::vector<std::string> offer = m.sim.pending_choices;
    ASSERT_EQ(offer.size(), 6u);

    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "draft");
    UpgradeDraft* draft = A::upgrade_draft(m);
    EXPECT_TRUE(draft->boss());
    EXPECT_EQ(draft->required(), 3);
    EXPECT_EQ(draft->card_buttons().size(), 6u);
    // rfind with position 0 can match at the very start only, which makes this a prefix check.
    EXPECT_EQ(m.last_draft_key.rfind("boss:", 0), 0u) << m.last_draft_key;

    pick_and_confirm(rig, 3);
    frames_until(rig, [&] { return m.modal_kind != "draft"; });
    ASSERT_EQ(m.modal_kind, "upgrade_flight");
    // The three cards go in as one batch, so no partly taken draft is left on offer; each still
    // gets a flight of its own.
    EXPECT_TRUE(m.sim.pending_choices.empty()) << "all three at once";
    EXPECT_EQ(A::action_feedback(m)->flights.size(), 3u);

    frames_until(rig, [&] { return m.modal_kind.empty(); });
    EXPECT_TRUE(m.resume_pending);
}

TEST(MainDrafts, AQueuedDraftOpensRightAfterTheFlight) {
    MainRig rig;
    Main& m = *rig.main;
    rig.run_to_resume();
    rig.frame(0.1);
    // Queued ahead of deal_draft, which adds a second draft and opens one, so one is still waiting
    // when the first is confirmed.
    Drafts::queue_draft(m.sim, DraftKind::regular, 1);
    deal_draft(m, DraftKind::regular);
    rig.frame(FRAME);
    ASSERT_EQ(m.modal_kind, "draft");
    const std::string first_key = m.last_draft_key;

    pick_and_confirm(rig, 1);
    frames_until(rig, [&] { return m.modal_kind == "upgrade_flight"; });
    // The next cards are dealt as soon as the first choice is applied, but their screen waits for
    // the icon to land.
    ASSERT_FALSE(m.sim.pending_choices.empty()) << "the second draft is dealt";
    frames_until(rig, [&] { return m.modal_kind != "upgrade_flight"; });
    EXPECT_EQ(m.modal_kind, "draft");
    // A resume here would let the battle run for a moment with cards still on offer.
    EXPECT_FALSE(m.resume_pending) << "no resume in between";
    EXPECT_NE(m.last_draft_key, first_key);
    EXPECT_TRUE(A::draft_layer(m)->is_visible());
}

TEST(MainDrafts, SwitchingAutoTellsThePlayer) {
    MainRig rig;
    Main& m = *rig.main;
    A::auto_button(m)->pressed.emit();
    EXPECT_TRUE(m.auto_build);
    EXPECT_EQ(m.notice_text(), "Автовыбор включён: сборка развивается сама.");
    A::auto_button(m)->pressed.emit();
    EXPECT_FALSE(m.auto_build);
    EXPECT_EQ(m.notice_text(), "Улучшения снова выбираешь ты.");
}

}  // namespace
}  // namespace zivolo
