// The hangar's arsenal and upgrades tabs on a headless host: what every
// button sends (and that disabled ones send nothing), affordability against
// wallets just below and at a price, the grid order, the texts of locked,
// mid-track and finished tracks, the exchange's prices, and the scrolling
// column under drag and wheel.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/catalog/research_catalog.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/progress_bar.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/support/hangar_app.hpp"

namespace zivolo {
namespace {

using testing::find_label;
using testing::HangarHost;
using testing::label_texts;
using testing::visit;

class HangarTabs : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(host.driver.ok()); }

    Hangar& hangar() { return *host.hangar; }
    Progression& profile() { return host.profile; }
    void rich() {
        profile().sparks = Progression::MAX_AMOUNT;
        profile().details = Progression::MAX_AMOUNT;
        profile().cores = Progression::MAX_AMOUNT;
    }
    NeonButton* card(int index) {
        for (NeonButton* b : hangar().weapon_buttons) {
            if (b->meta("index").as_int(-1) == index) return b;
        }
        return nullptr;
    }
    bool has_text(const Control& root, const std::string& text) {
        return find_label(root, text) != nullptr;
    }
    // Scrolls the column until `button` stands at its top, so a click reaches it.
    void scroll_to(const Control& button) {
        ScrollContainer& scroll = *hangar().scroll_area;
        scroll.set_scroll(scroll.scroll() + button.global_rect().y - scroll.global_rect().y);
        host.app.tree.layout();
    }

    HangarHost host;
};

TEST_F(HangarTabs, EveryButtonSendsItsSignal) {
    struct Case {
        const char* name;
        std::function<void(HangarTabs&)> arrange;
        std::function<NeonButton*(HangarTabs&)> button;
        const char* sent;
        bool disabled;
    };
    const Case cases[] = {
        {"upgrade of an affordable track",
         [](HangarTabs& t) {
             t.rich();
             t.hangar().select_weapon(4);
         },
         [](HangarTabs& t) { return t.hangar().upgrade_button; }, "weapon_upgrade(4)", false},
        {"research of a locked track",
         [](HangarTabs& t) {
             t.rich();
             t.hangar().select_weapon(12);
         },
         [](HangarTabs& t) { return t.hangar().upgrade_button; }, "weapon_upgrade(12)", false},
        {"upgrade the wallet cannot pay", [](HangarTabs& t) { t.hangar().select_weapon(0); },
         [](HangarTabs& t) { return t.hangar().upgrade_button; }, "", true},
        {"hull",
         [](HangarTabs& t) {
             t.rich();
             t.hangar().select_tab(2);
         },
         [](HangarTabs& t) { return t.hangar().global_buttons[0]; }, "global_upgrade(0)", false},
        {"power",
         [](HangarTabs& t) {
             t.rich();
             t.hangar().select_tab(2);
         },
         [](HangarTabs& t) { return t.hangar().global_buttons[1]; }, "global_upgrade(1)", false},
        {"power the wallet cannot pay", [](HangarTabs& t) { t.hangar().select_tab(2); },
         [](HangarTabs& t) { return t.hangar().global_buttons[1]; }, "", true},
        {"exchange for details",
         [](HangarTabs& t) {
             t.profile().sparks = 3000;
             t.hangar().select_tab(2);
         },
         [](HangarTabs& t) { return t.hangar().exchange_buttons[0]; }, "exchange(details)", false},
        {"exchange for a core",
         [](HangarTabs& t) {
             t.profile().sparks = 10000;
             t.hangar().select_tab(2);
         },
         [](HangarTabs& t) { return t.hangar().exchange_buttons[1]; }, "exchange(cores)", false},
        {"exchange the sparks cannot pay",
         [](HangarTabs& t) {
             t.profile().sparks = 9999;
             t.hangar().select_tab(2);
         },
         [](HangarTabs& t) { return t.hangar().exchange_buttons[1]; }, "", true},
        {"arsenal card opens its detail, sends nothing",
         [](HangarTabs& t) { t.hangar().select_tab(1); }, [](HangarTabs& t) { return t.card(7); },
         "", false},
    };
    for (const Case& c : cases) {
        profile() = Progression();
        hangar().select_tab(0);
        c.arrange(*this);
        host.settle(1.0 / 60.0);
        NeonButton* button = c.button(*this);
        ASSERT_NE(button, nullptr) << c.name;
        ASSERT_TRUE(button->is_visible_in_tree()) << c.name;
        if (hangar().column->is_visible_in_tree() && button != hangar().upgrade_button)
            scroll_to(*button);
        EXPECT_EQ(button->is_disabled(), c.disabled) << c.name;
        host.take_log();
        host.click(*button);
        EXPECT_EQ(host.take_log(), c.sent) << c.name;
    }
    EXPECT_EQ(hangar().selected_index, 7) << "the last card opened its detail";
    EXPECT_EQ(host.app.game_presses, 0) << "the hangar takes every press";
}

TEST_F(HangarTabs, PurchaseRefreshInsideThePressKeepsTheDetail) {
    // As the controller does: buy, then refresh from inside the button's own signal.
    rich();
    hangar().weapon_upgrade_requested.connect([this](int index) {
        profile().buy_research(index);
        hangar().refresh();
    });
    hangar().select_weapon(2);
    host.settle(1.0 / 60.0);
    ASSERT_TRUE(has_text(*hangar().column, "УРОВЕНЬ 1"));
    host.click(*hangar().upgrade_button);
    host.settle(1.0 / 60.0);
    EXPECT_EQ(hangar().selected_index, 2);
    EXPECT_TRUE(has_text(*hangar().column, "УРОВЕНЬ 2"));
    ASSERT_NE(hangar().upgrade_button, nullptr);
    EXPECT_TRUE(hangar().upgrade_button->is_visible_in_tree());
}

TEST_F(HangarTabs, AffordabilityAtAndJustBelowAPrice) {
    enum class What { research, global };
    struct Case {
        const char* name;
        What what;
        int index;
        int level;                           // of the track, or of the upgrade
        int64_t ResourceAmounts::*short_of;  // null: the wallet holds the price exactly
    };
    const Case cases[] = {
        {"research 3 at its price", What::research, 3, 1, nullptr},
        {"research 3, one spark short", What::research, 3, 1, &ResourceAmounts::sparks},
        {"research 3, one detail short", What::research, 3, 1, &ResourceAmounts::details},
        {"locked research 9 at its price", What::research, 9, 0, nullptr},
        {"locked research 9, one spark short", What::research, 9, 0, &ResourceAmounts::sparks},
        {"research 1 at level 4 at its price", What::research, 1, 4, nullptr},
        {"research 1 at level 4, one core short", What::research, 1, 4, &ResourceAmounts::cores},
        {"hull at its price", What::global, 0, 0, nullptr},
        {"hull, one detail short", What::global, 0, 0, &ResourceAmounts::details},
        {"power at its price", What::global, 1, 3, nullptr},
        {"power, one core short", What::global, 1, 3, &ResourceAmounts::cores},
    };
    for (const Case& c : cases) {
        // Everything else out of reach, so the tab badges answer for this one alone.
        profile() = Progression();
        profile().research_levels = Int32Array(13, 20);
        profile().levels = {20, 20, 0};
        auto& levels = c.what == What::research ? profile().research_levels : profile().levels;
        levels[static_cast<size_t>(c.index)] = c.level;
        ResourceAmounts price;
        if (c.what == What::research) {
            price = ResourceAmounts::from_dict(ResearchCatalog::cost(c.index, c.level));
        } else {
            price = *profile().global_cost(c.index);
        }
        ResourceAmounts wallet = price;
        if (c.short_of) {
            ASSERT_GT(price.*c.short_of, 0) << c.name;
            wallet.*c.short_of -= 1;
        }
        profile().sparks = wallet.sparks;
        profile().details = wallet.details;
        profile().cores = wallet.cores;
        const bool affordable = c.short_of == nullptr;

        if (c.what == What::research) {
            hangar().select_tab(1);
            EXPECT_EQ(card(c.index)->affordable, affordable) << c.name << ": card badge";
            EXPECT_FALSE(card(c.index)->is_disabled()) << c.name << ": cards always open";
            EXPECT_EQ(hangar().tab_buttons[1]->affordable, affordable) << c.name << ": tab badge";
            hangar().select_weapon(c.index);
            EXPECT_EQ(hangar().upgrade_button->affordable, affordable) << c.name;
            EXPECT_EQ(hangar().upgrade_button->is_disabled(), !affordable) << c.name;
        } else {
            hangar().select_tab(2);
            NeonButton* button = hangar().global_buttons[static_cast<size_t>(c.index)];
            EXPECT_EQ(button->affordable, affordable) << c.name;
            EXPECT_EQ(button->is_disabled(), !affordable) << c.name;
            EXPECT_EQ(hangar().tab_buttons[2]->affordable, affordable) << c.name << ": tab badge";
        }
    }
}

TEST_F(HangarTabs, FramePassFollowsTheWalletButLeavesTheExchange) {
    hangar().select_tab(2);
    host.settle(1.0 / 60.0);
    NeonButton* hull = hangar().global_buttons[0];
    NeonButton* details = hangar().exchange_buttons[0];
    EXPECT_TRUE(hull->is_disabled());
    EXPECT_TRUE(details->is_disabled());
    profile().sparks = 5000;
    profile().details = 100;
    host.settle(1.0 / 60.0);
    EXPECT_FALSE(hull->is_disabled()) << "the frame's pass saw the new wallet";
    EXPECT_TRUE(hull->affordable);
    EXPECT_TRUE(details->is_disabled()) << "the exchange waits for the next refresh";
    EXPECT_FALSE(details->affordable);
    hangar().refresh();
    EXPECT_FALSE(hangar().exchange_buttons[0]->is_disabled());

    // The exchange never lights the tab's badge.
    profile() = Progression();
    profile().sparks = 3000;
    hangar().refresh();
    EXPECT_FALSE(hangar().exchange_buttons[0]->is_disabled());
    EXPECT_FALSE(hangar().tab_buttons[2]->affordable);
}

TEST_F(HangarTabs, GridPutsOpenTracksFirst) {
    Int32Array levels(13, 0);
    levels[3] = 2;
    levels[0] = 1;
    profile().research_levels = levels;
    hangar().select_tab(1);
    std::vector<int64_t> order;
    for (NeonButton* b : hangar().weapon_buttons) order.push_back(b->meta("index").as_int(-1));
    EXPECT_EQ(order, (std::vector<int64_t>{0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(has_text(*card(3), "УР. 2"));
    EXPECT_TRUE(has_text(*card(5), "ЗАКРЫТО"));
    EXPECT_TRUE(has_text(*hangar().column, "ОРУДИЯ РЕАКТОРА"));
}

TEST_F(HangarTabs, TrackTextsFromLockedToFinished) {
    const int top = ResearchCatalog::max_level(5);
    struct Case {
        const char* name;
        int level;
        const char* card_level;
        const char* detail_level;
        const char* button;
        double bar_ratio;
        int learned;  // milestone rows with the "check" glyph
    };
    const Case cases[] = {
        {"locked", 0, "ЗАКРЫТО", "ЗАКРЫТАЯ ТЕХНОЛОГИЯ", "ИССЛЕДОВАТЬ", 0.0, 0},
        {"mid-track", 2, "УР. 2", "УРОВЕНЬ 2", "УЛУЧШИТЬ", 2.0 / top, 2},
        {"past the last milestone", top + 3, nullptr, nullptr, "УЛУЧШИТЬ", 1.0, top},
    };
    for (const Case& c : cases) {
        profile().research_levels[5] = c.level;
        hangar().select_tab(1);
        NeonButton* track = card(5);
        const std::string card_level =
            c.card_level ? c.card_level : "УР. " + std::to_string(c.level);
        EXPECT_TRUE(has_text(*track, card_level)) << c.name;
        EXPECT_TRUE(has_text(*track, "Рикошет")) << c.name;
        const ProgressBar* bar = nullptr;
        visit(*track, [&](const Control& x) {
            if (!bar) bar = dynamic_cast<const ProgressBar*>(&x);
        });
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_NEAR(bar->ratio(), c.bar_ratio, 1e-9) << c.name;

        hangar().select_weapon(5);
        const std::string detail_level =
            c.detail_level ? c.detail_level : "УРОВЕНЬ " + std::to_string(c.level);
        EXPECT_TRUE(has_text(*hangar().column, detail_level)) << c.name;
        EXPECT_EQ(hangar().upgrade_button->text(), c.button) << c.name;
        EXPECT_EQ(hangar().upgrade_button->glyph, "upgrades") << c.name;
        int learned = 0;
        visit(*hangar().column, [&](const Control& x) {
            const auto* glyph = dynamic_cast<const UISymbol*>(&x);
            if (glyph && glyph->kind() == "check") ++learned;
        });
        EXPECT_EQ(learned, c.learned) << c.name;
        const std::vector<std::string> footer = label_texts(*hangar().purchase_footer);
        ASSERT_FALSE(footer.empty()) << c.name;
        if (c.level > top) {
            EXPECT_EQ(footer.front(), "Мощность +5%") << c.name;
        }
        EXPECT_TRUE(has_text(*hangar().column, "БАЗОВЫЕ СВОЙСТВА В БОЮ")) << c.name;
        EXPECT_TRUE(has_text(*hangar().column, "ПОСЛЕДОВАТЕЛЬНОСТЬ ОТКРЫТИЙ")) << c.name;
    }
}

TEST_F(HangarTabs, UpgradeAndExchangeTexts) {
    profile().exchange_count = Progression::EXCHANGE_STEPS;
    profile().sparks = Progression::MAX_AMOUNT;
    hangar().select_tab(2);
    const Control& hull = *hangar().global_buttons[0];
    EXPECT_TRUE(has_text(hull, "Корпус  ·  УРОВЕНЬ 0"));
    EXPECT_TRUE(has_text(hull, "+20 к прочности ядра."));
    // The first hull level: 100 sparks, 40 details and no cores, zeros shown.
    EXPECT_EQ(label_texts(hull),
              (std::vector<std::string>{"Корпус  ·  УРОВЕНЬ 0", "+20 к прочности ядра.", "100",
                                        "40", "0"}));
    EXPECT_TRUE(has_text(*hangar().global_buttons[1], "+5% урона всех орудий."));

    // Past the 32nd exchange the price is out of reach.
    EXPECT_EQ(label_texts(*hangar().exchange_buttons[0]),
              (std::vector<std::string>{"Получить 20 деталей", "1.0млд искр"}));
    EXPECT_EQ(label_texts(*hangar().exchange_buttons[1]),
              (std::vector<std::string>{"Получить 1 ядро", "1.0млд искр"}));
    EXPECT_TRUE(hangar().exchange_buttons[0]->is_disabled());
    EXPECT_TRUE(hangar().exchange_buttons[1]->is_disabled());
    EXPECT_TRUE(has_text(*hangar().column, "ОБМЕН ИСКР"));
    EXPECT_TRUE(has_text(*hangar().column, "После каждого обмена обе цены растут в 1,5 раза."));
}

TEST_F(HangarTabs, ColumnScrollsByDragAndWheel) {
    hangar().select_tab(1);
    host.settle(1.0 / 60.0);
    ScrollContainer& scroll = *hangar().scroll_area;
    ASSERT_GT(scroll.max_scroll(), 100.0);
    // A drag that starts on a card scrolls and opens nothing.
    const Vec2 from = testing::centre(*hangar().weapon_buttons[2]);
    host.drag(from, {from.x, from.y - 90.0});
    EXPECT_NEAR(scroll.scroll(), 90.0, 0.5);
    EXPECT_EQ(hangar().selected_index, -1);
    EXPECT_TRUE(host.log.empty());

    host.driver.mouse_move(testing::centre(scroll));
    host.driver.mouse_wheel(0, -1);
    host.driver.pump();
    EXPECT_NEAR(scroll.scroll(), 90.0 + ScrollContainer::WHEEL_STEP, 0.5);

    // A tab change goes back to the top.
    hangar().select_tab(2);
    EXPECT_EQ(scroll.scroll(), 0.0);
}

}  // namespace
}  // namespace zivolo
