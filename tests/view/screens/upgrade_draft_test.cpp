// The upgrade draft driven through real pointer events on a headless host:
// the opening guard, the selection rules of regular and boss drafts, the
// confirmation and its cancellation, the icon rectangles for the upgrade
// flights, the swallowed pointer and screenshots with real card texts.

#include "view/screens/upgrade_draft.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "platform/clock.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

using Ids = std::vector<std::string>;

// The title repeats the id, and the defaults describe an installed card without the limited or
// combo marks, so a test sets only the fields it is about.
Dict card(const std::string& id, int module = 0, const std::string& ownership = "equipped") {
    Dict d;
    d.set("id", id);
    d.set("module", module);
    d.set("ownership", ownership);
    d.set("title", id);
    d.set("description", "Описание " + id);
    d.set("next_level", 2);
    return d;
}

// The module equals the index, so the icon kind reported later tells which card it came from:
// card3 has kind 3.
std::vector<Dict> cards(int n) {
    std::vector<Dict> out;
    for (int i = 0; i < n; ++i) out.push_back(card("card" + std::to_string(i), i));
    return out;
}

Vec2 center(const Rect2& r) {
    return {r.x + r.w * 0.5, r.y + r.h * 0.5};
}

class UpgradeDraftTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a host
    // that did not start or with a null draft.
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        // The tree takes ownership and the fixture keeps a plain pointer, valid as long as the
        // app's tree holds the draft.
        draft = app.tree.root().add_child(std::make_unique<UpgradeDraft>(clock));
        // Each confirmation is recorded whole, so the tests can check how often it came as well as
        // the ids and their order.
        draft->confirmed.connect([this](std::vector<std::string> ids) { sent.push_back(ids); });
        driver.step();
    }

    // Opens and waits out the guard.
    void open_ready(const std::vector<Dict>& offer, int count = 1, bool boss = false) {
        // The first step lays the cards out. The guard is measured on the fake clock, not on frame
        // time, and it is a frame that notices its end, so the second step must follow the advance
        // or the cards stay disabled.
        draft->open(offer, count, boss);
        driver.step();
        clock.advance_seconds(0.41);
        driver.step();
    }

    // Presses reach the controls without drawing a frame, which keeps the
    // tables fast.
    void click(Vec2 p) {
        // The queue is pumped after each half, so the press has been dealt with before the release
        // arrives.
        driver.mouse_press(p);
        driver.pump();
        driver.mouse_release(p);
        driver.pump();
    }

    // The rectangle is read at the moment of the tap, because opening another offer can move the
    // cards. An index outside the offer throws from at() instead of reading past the end.
    void tap_card(size_t i) { click(center(draft->card_buttons().at(i)->global_rect())); }
    void tap_confirm() { click(center(draft->confirm_button()->global_rect())); }

    // The order of these members matters. The driver is built on the app, and destruction runs
    // backwards: first the driver, then the app with its tree and the draft, and last the clock
    // that was handed to the draft.
    FakeClock clock;
    testing::KitTreeApp app;
    HeadlessDriver driver{app, 360, 640};
    UpgradeDraft* draft = nullptr;
    std::vector<Ids> sent;
};

TEST_F(UpgradeDraftTest, HiddenUntilOpened) {
    EXPECT_FALSE(draft->is_visible());
    // The middle of the 360 x 640 window, a place where an open draft would take the press.
    click({180, 320});
    EXPECT_EQ(app.game_presses, 1) << "a hidden draft lets presses reach the battle";
}

TEST_F(UpgradeDraftTest, TapsWithinTheGuardDoNothing) {
    draft->open(cards(3));
    driver.step();
    EXPECT_TRUE(draft->card_buttons()[0]->is_disabled());
    // No frame follows this advance, and 0.3 s is still inside the guard, so the tap meets a
    // disabled card.
    clock.advance_seconds(0.3);
    tap_card(0);
    EXPECT_TRUE(draft->selected_ids().empty());

    // Brings the total to 0.41 s. The clock alone changes nothing on the buttons until the next
    // frame looks at it.
    clock.advance_seconds(0.11);
    driver.step();  // the first frame after the guard enables the cards
    EXPECT_FALSE(draft->card_buttons()[0]->is_disabled());
    tap_card(0);
    EXPECT_EQ(draft->selected_ids(), Ids{"card0"});
}

struct SelectionCase {
    const char* name;
    int cards;
    int count;
    bool boss;
    // Card indexes in the order they are tapped; a repeated index is a second tap on the same
    // card. The expected ids below are in order of selection.
    std::vector<size_t> taps;
    Ids selected;
    bool confirm_enabled;
};

TEST_F(UpgradeDraftTest, SelectionRules) {
    // With one card to pick, a tap on another replaces the choice; a boss draft ignores taps
    // beyond its count. In the last row 5, 0, 3 fill it, the second tap on 0 leaves 5, 3, and card
    // 1 joins at the end. Confirming needs the full count.
    const SelectionCase cases[] = {
        {"regular pick", 3, 1, false, {1}, {"card1"}, true},
        {"regular replaces", 3, 1, false, {0, 2}, {"card2"}, true},
        {"regular deselects", 3, 1, false, {0, 2, 2}, {}, false},
        {"boss partial", 6, 3, true, {0, 4}, {"card0", "card4"}, false},
        {"boss full", 6, 3, true, {5, 0, 3}, {"card5", "card0", "card3"}, true},
        {"boss fourth ignored", 6, 3, true, {5, 0, 3, 1}, {"card5", "card0", "card3"}, true},
        {"boss toggle off and on", 6, 3, true, {5, 0, 3, 0, 1}, {"card5", "card3", "card1"}, true},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same draft is opened again for each row, so a choice left over from the previous row
        // would show up in the comparison.
        open_ready(cards(c.cards), c.count, c.boss);
        for (size_t t : c.taps) tap_card(t);
        EXPECT_EQ(draft->selected_ids(), c.selected);
        EXPECT_EQ(!draft->confirm_button()->is_disabled(), c.confirm_enabled);
        for (int i = 0; i < c.cards; ++i) {
            // The highlight on each button is checked apart from the id list, since the two could
            // drift apart when a card is replaced or deselected.
            const bool in = std::find(c.selected.begin(), c.selected.end(),
                                      "card" + std::to_string(i)) != c.selected.end();
            EXPECT_EQ(draft->card_buttons()[static_cast<size_t>(i)]->selected, in) << "card " << i;
        }
    }
}

TEST_F(UpgradeDraftTest, RequiredCountIsClamped) {
    // The count is held to the number of cards first and to at least 1 after that. With no cards,
    // 2 becomes 0 and then 1, so an empty offer still requires a choice that nobody can make.
    struct Case {
        const char* name;
        int cards;
        int count;
        int required;
    } cases[] = {{"more than offered", 3, 5, 3},
                 {"zero", 3, 0, 1},
                 {"negative", 4, -2, 1},
                 {"no cards", 0, 2, 1},
                 {"boss", 6, 3, 3}};
    for (const Case& c : cases) {
        // The required count is settled inside open(), so no frame and no waiting is needed before
        // reading it.
        draft->open(cards(c.cards), c.count, true);
        EXPECT_EQ(draft->required(), c.required) << c.name;
    }
}

TEST_F(UpgradeDraftTest, ACardWithoutAnIdCannotBeChosen) {
    std::vector<Dict> offer = cards(3);
    offer[1].set("id", "");
    // Waits out the guard, so that the tap below is refused because of the card and not because
    // the draft has only just opened.
    open_ready(offer);
    tap_card(1);
    EXPECT_TRUE(draft->selected_ids().empty());
}

TEST_F(UpgradeDraftTest, ConfirmSendsTheIdsInTapOrderAfterTheFlash) {
    // Five cards with two to choose, tapped as 3 and then 1, so that tap order and card order
    // differ and the checks below can tell them apart.
    open_ready(cards(5), 2, true);
    tap_card(3);
    tap_card(1);
    tap_confirm();
    EXPECT_TRUE(draft->confirm_button()->is_disabled());
    EXPECT_TRUE(draft->card_buttons()[0]->is_disabled()) << "input closes on confirming";
    EXPECT_TRUE(sent.empty()) << "the flash comes first";
    // The flash runs on frame time: the fake clock is not moved from here on, and still the
    // confirmation arrives.
    driver.step(0.05);
    EXPECT_GT(draft->card_buttons()[3]->modulate().r, 1.2f) << "a chosen card flashes";
    EXPECT_FLOAT_EQ(draft->card_buttons()[0]->modulate().r, 1.0f) << "the others stay";
    EXPECT_TRUE(sent.empty());
    driver.steps(3, 0.1);  // 0.35 s in all
    // Stops the test here if nothing was sent, before the first entry is read.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Ids{"card3", "card1"}));

    // After sending, the cards stay closed and the selection stays as it was, so the icon
    // rectangles can still be asked for.
    tap_card(0);
    tap_confirm();
    driver.steps(3, 0.11);
    EXPECT_EQ(sent.size(), 1u) << "no second confirmation until reopened";
    EXPECT_EQ(draft->selected_ids(), (Ids{"card3", "card1"}));

    const std::vector<Dict> rects = draft->selected_icon_rects();
    ASSERT_EQ(rects.size(), 2u);
    const char* order[] = {"card1", "card3"};  // card order, not tap order
    const int kinds[] = {1, 3};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rects[i].get(Key("id")).as_text(), order[i]);
        EXPECT_EQ(rects[i].get(Key("kind")).as_int(), kinds[i]);
        // The typed get yields a pointer, so a value of the wrong kind is caught by the null check
        // before it is read.
        const Rect2* r = rects[i].get(Key("rect")).get<Rect2>();
        ASSERT_NE(r, nullptr);
        // Follows the card order of the result: entry 0 is card1 and entry 1 is card3.
        const Rect2 cr = draft->card_buttons()[i == 0 ? 1 : 3]->global_rect();
        EXPECT_GT(r->w, 10.0);
        EXPECT_GE(r->x, cr.x);
        EXPECT_GE(r->y, cr.y);
        EXPECT_LE(r->x + r->w, cr.x + cr.w * 0.5) << "the icon stands at the card's left";
        EXPECT_LE(r->y + r->h, cr.y + cr.h);
        // The tint travels as four floats. Only the first, red, is compared, with the cyan that a
        // plain installed card gets.
        const Float32Array* tint = rects[i].get(Key("tint")).get<Float32Array>();
        ASSERT_NE(tint, nullptr);
        ASSERT_EQ(tint->size(), 4u);
        EXPECT_FLOAT_EQ((*tint)[0], SharedUI::CYAN.r);
    }
}

TEST_F(UpgradeDraftTest, ClosingOrReopeningCancelsAPendingConfirmation) {
    // Both ways of cancelling run on one draft, so the second round also shows that a draft closed
    // in the middle of its flash opens normally again.
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopen" : "close");
        open_ready(cards(3));
        tap_card(0);
        tap_confirm();
        driver.step(0.1);  // within the flash
        if (reopen) {
            draft->open(cards(3));
        } else {
            draft->close();
        }
        // Together with the first 0.1 s this makes 0.5 s, well past the 0.35 s by which the
        // ordinary confirmation has been sent.
        driver.steps(4, 0.1);
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(UpgradeDraftTest, TheControllerMayCloseOrReopenFromTheSignal) {
    // The controller reads the icons, then closes the screen or, after a
    // boss, may open the next draft at once.
    std::vector<Dict> rects;
    bool reopen = false;
    // This slot joins the fixture's own. It refers to locals of the test, so the draft must not
    // confirm again once the body has ended; no frame runs after that.
    draft->confirmed.connect([&](const std::vector<std::string>&) {
        // The icons have to be read first, because both open() and close() clear the selection
        // they are built from.
        rects = draft->selected_icon_rects();
        if (reopen) {
            draft->open(cards(3));
        } else {
            draft->close();
        }
    });
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "reopen" : "close");
        reopen = again;
        open_ready(cards(3));
        tap_card(2);
        tap_confirm();
        driver.steps(4, 0.1);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].get(Key("id")).as_text(), "card2");
        // Reopening from inside the signal must last: if the draft hid itself after its slots
        // returned, the new offer would vanish at once.
        EXPECT_EQ(draft->is_visible(), again);
        EXPECT_TRUE(draft->selected_ids().empty());
        // Emptied so that the next round cannot pass its size check on the rectangles of this one.
        rects.clear();
    }
    // One confirmation for each round, so reopening from the slot did not send the old choice
    // twice.
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(UpgradeDraftTest, TakesEveryPointerEvent) {
    open_ready(cards(3));
    click({4, 4});      // the dimmed corner
    click({180, 620});  // below the panel
    // A touch above the panel must be held back just like the mouse clicks.
    driver.touch_press(2, {180, 10});
    driver.touch_release(2, {180, 10});
    driver.step();
    EXPECT_EQ(app.game_presses, 0);
    EXPECT_TRUE(draft->selected_ids().empty());
}

TEST_F(UpgradeDraftTest, CardLooks) {
    struct Case {
        const char* name;
        Dict data;
        int kind;
        const char* caption;
        const char* boss_caption;
        Color tint;
        bool rare;
    };
    Dict combo = card("combo:storm_lens", -2, "combo");
    // The icon comes from the first entry of the list, here 2. The next record names its weapons
    // instead of numbering them, and "homing" resolves to kind 7.
    combo.set("requires", List{Value(2), Value(1)});
    Dict combo_named = card("combo:x", -2, "combo");
    combo_named.set("requires", List{Value("homing"), Value("laser")});
    Dict limited = card("cannon:crit", 0, "equipped");
    limited.set("limited", true);
    // Copied from the limited card with one more mark, which shows that basic outweighs limited:
    // the card loses the violet tint and is no longer rare.
    Dict basic = limited;
    basic.set("basic", true);
    // Only an id: the missing module reads as kind -1 and the missing ownership gets the captions
    // of an installed card.
    Dict bare;
    bare.set("id", "core:damage");
    const Case cases[] = {
        {"combo", combo, 2, "СВЯЗЬ ОРУДИЙ", "КОМБО", SharedUI::VIOLET, true},
        {"combo by weapon id", combo_named, 7, "СВЯЗЬ ОРУДИЙ", "КОМБО", SharedUI::VIOLET, true},
        {"new", card("mines", 11, "new"), 11, "НОВОЕ ОРУДИЕ", "НОВОЕ", Color::from_hex(0xf5cd70),
         false},
        {"stored", card("laser", 1, "stored"), 1, "НА СКЛАДЕ", "СКЛАД", SharedUI::CYAN, false},
        {"limited", limited, 0, "УСТАНОВЛЕНО", "В СЛОТЕ", SharedUI::VIOLET, true},
        {"limited basic", basic, 0, "УСТАНОВЛЕНО", "В СЛОТЕ", SharedUI::CYAN, false},
        {"bare record", bare, -1, "УСТАНОВЛЕНО", "В СЛОТЕ", SharedUI::CYAN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpgradeDraft::card_icon_kind(c.data), c.kind);
        EXPECT_EQ(UpgradeDraft::card_caption(c.data, false), c.caption);
        EXPECT_EQ(UpgradeDraft::card_caption(c.data, true), c.boss_caption);
        EXPECT_EQ(UpgradeDraft::card_tint(c.data), c.tint);
        EXPECT_EQ(UpgradeDraft::card_is_rare(c.data), c.rare);
        // The functions above work on the record alone. Opening the draft checks that the button
        // was given the same tint and rarity.
        draft->open({c.data});
        EXPECT_EQ(draft->card_buttons()[0]->rare, c.rare);
        EXPECT_EQ(draft->card_buttons()[0]->tint, c.tint);
    }
}

// ---- Screenshots ------------------------------------------------------------------

struct Screen {
    int width;
    int height;
    // Chooses between six cards with three to pick and three cards with one to pick.
    bool boss;
};

// Used for the test's name as well as the picture's, so it keeps to letters, digits and
// underscores, as GoogleTest requires, and differs for every size and kind: "boss_540x960".
std::string screen_name(const Screen& s) {
    return std::string(s.boss ? "boss" : "regular") + "_" + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

// Real cards of a young battle: the first offers of its pool and a combo.
std::vector<Dict> battle_cards(int n) {
    BattleSimulation battle;
    battle.reset(7);
    std::vector<std::string> ids = battle.available_upgrades();
    std::vector<Dict> out;
    const std::string combo =
        std::string(ComboCatalog::CARD_PREFIX) + std::string(ComboCatalog::IDS[0]);
    // The combo goes in first and counts towards n, so six cards are the combo and five from the
    // pool. If it has no info, the pool fills its place.
    Dict combo_info = battle.get_upgrade_info(combo);
    if (!combo_info.empty()) {
        // The id is written into the record here because the draft tells its cards apart by it.
        combo_info.set("id", combo);
        out.push_back(combo_info);
    }
    for (const std::string& id : ids) {
        // Stops at n cards. A short pool yields fewer, which the caller catches by checking the
        // size.
        if (static_cast<int>(out.size()) >= n) break;
        Dict info = battle.get_upgrade_info(id);
        if (info.empty()) continue;
        info.set("id", id);
        out.push_back(info);
    }
    return out;
}

// UpgradeDraftTest is tied to a 360 x 640 window, so this suite builds its own host in the size of
// each parameter.
class UpgradeDraftScreenshotTest : public ::testing::TestWithParam<Screen> {};

TEST_P(UpgradeDraftScreenshotTest, CardsFitTheScreen) {
    const Screen screen = GetParam();
    FakeClock clock;
    testing::KitTreeApp app;
    HeadlessDriver driver{app, screen.width, screen.height};
    ASSERT_TRUE(driver.ok());
    app.tree.set_canvas(driver.host().canvas());
    app.tree.set_size(driver.host().interface_size());
    UpgradeDraft* draft = app.tree.root().add_child(std::make_unique<UpgradeDraft>(clock));
    const std::vector<Dict> offer = battle_cards(screen.boss ? 6 : 3);
    ASSERT_EQ(offer.size(), screen.boss ? 6u : 3u);
    draft->open(offer, screen.boss ? 3 : 1, screen.boss);
    driver.step();
    // Passes the opening guard, which follows the clock; the two frames after it pass the fade-in,
    // which follows frame time.
    clock.advance_seconds(0.5);
    driver.steps(2, 0.15);  // past the cards' fade-in
    const Vec2 p = center(draft->card_buttons()[1]->global_rect());
    driver.mouse_press(p);
    // Whole frames instead of bare pumping, so the picture saved below shows the chosen card.
    driver.step();
    driver.mouse_release(p);
    driver.step();
    ASSERT_EQ(draft->selected_ids().size(), 1u);

    // Cards stack inside the window, in order, without overlapping the
    // confirm button or each other.
    const Rect2 confirm = draft->confirm_button()->global_rect();
    // Starting at 0 makes the first card prove that it is not above the window's top edge; after
    // that each card must begin at or below the end of the one before.
    double last_bottom = 0.0;
    for (const NeonButton* c : draft->card_buttons()) {
        const Rect2 r = c->global_rect();
        EXPECT_GE(r.y, last_bottom);
        EXPECT_GE(r.x, 0.0);
        EXPECT_LE(r.x + r.w, screen.width);
        EXPECT_LT(r.y + r.h, confirm.y);
        EXPECT_GT(r.h, 40.0);
        last_bottom = r.y + r.h;
    }
    EXPECT_LE(confirm.y + confirm.h, screen.height);
    // The caption has to fit its button without shrinking below the smallest size the button
    // allows.
    EXPECT_GE(draft->confirm_button()->fitted_font_size(), NeonButton::MIN_FONT_SIZE);
    EXPECT_TRUE(driver.save_png(std::string(ZIVOLO_BINARY_DIR) + "/upgrade_draft_" +
                                screen_name(screen) + ".png"));
}

// Both kinds of draft run in both window sizes, four tests in all, each writing its own picture.
INSTANTIATE_TEST_SUITE_P(Screens, UpgradeDraftScreenshotTest,
                         ::testing::Values(Screen{360, 640, false}, Screen{540, 960, false},
                                           Screen{360, 640, true}, Screen{540, 960, true}),
                         [](const auto& info) { return screen_name(info.param); });

}  // namespace
}  // namespace zivolo
