// Screenshots of the hangar's tabs and overlays at three screen sizes, each
// checked for fit: every label's lines stay inside its box at 7 px or more,
// every child inside its parent, and the shell's parts and the overlays' parts
// apart from each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/research_catalog.hpp"
#include "core/profile/progression.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/overlay.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/neon_arena.hpp"
#include "view/screens/support/hangar_app.hpp"

namespace zivolo {
namespace {

using testing::HangarApp;
using testing::HangarHost;
using testing::visit;

constexpr double SLACK = 1.0;

std::string describe(const Control& c) {
    const auto* label = dynamic_cast<const Label*>(&c);
    if (label) return "label \"" + label->text() + "\"";
    const auto* button = dynamic_cast<const Button*>(&c);
    if (button) return "button \"" + button->text() + "\"";
    return "control";
}

// Labels keep their lines inside their boxes; children stay inside parents
// (the scrolled content of a scroll area excepted).
void expect_fits(const Control& root, const ControlTree& tree, const std::string& scene) {
    visit(root, [&](const Control& c) {
        if (!c.is_visible_in_tree()) return;
        if (const auto* label = dynamic_cast<const Label*>(&c)) {
            if (label->text().empty()) return;
            EXPECT_GE(label->font_size(), 7.0f) << scene << ": " << describe(c);
            const auto& lines = label->lines_for_width(c.size().x);
            for (const auto& line : lines) {
                EXPECT_LE(tree.text_width(line, label->font_size()), c.size().x + SLACK)
                    << scene << ": " << describe(c) << " line \"" << line << "\"";
            }
            EXPECT_LE(static_cast<double>(lines.size()) * label->line_height(), c.size().y + SLACK)
                << scene << ": " << describe(c) << " is cut at the bottom";
        }
        if (const auto* button = dynamic_cast<const NeonButton*>(&c)) {
            // A caption fits beside its glyph, at the size the button draws it.
            const double room = c.size().x - NeonButton::TEXT_PAD_X -
                                (button->glyph.empty() ? 0.0 : NeonButton::GLYPH_ROOM);
            if (!button->capsule && !button->text().empty()) {
                EXPECT_LE(tree.text_width(button->text(), button->fitted_font_size()), room + SLACK)
                    << scene << ": " << describe(c);
            }
        }
        if (dynamic_cast<const ScrollContainer*>(&c)) return;
        for (size_t i = 0; i < c.child_count(); ++i) {
            const Control& child = *c.child(i);
            if (!child.is_visible()) continue;
            const Rect2 r = child.rect();
            const bool inside = r.x >= -SLACK && r.y >= -SLACK && r.x + r.w <= c.size().x + SLACK &&
                                r.y + r.h <= c.size().y + SLACK;
            EXPECT_TRUE(inside) << scene << ": " << describe(child) << " at (" << r.x << ", " << r.y
                                << ", " << r.w << " x " << r.h << ") leaves its parent "
                                << describe(c) << " of " << c.size().x << " x " << c.size().y;
        }
    });
}

void expect_apart(const std::vector<const Control*>& parts, const std::string& scene) {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i] || !parts[i]->is_visible_in_tree()) continue;
        const Rect2 a = parts[i]->global_rect();
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (!parts[j] || !parts[j]->is_visible_in_tree()) continue;
            const Rect2 b = parts[j]->global_rect();
            const bool apart = a.x + a.w <= b.x + SLACK || b.x + b.w <= a.x + SLACK ||
                               a.y + a.h <= b.y + SLACK || b.y + b.h <= a.y + SLACK;
            EXPECT_TRUE(apart) << scene << ": " << describe(*parts[i]) << " and "
                               << describe(*parts[j]) << " overlap";
        }
    }
}

void expect_shell_apart(const Hangar& h, const std::string& scene) {
    expect_apart({h.title_label, h.reset_button, h.wallet_cards[0], h.wallet_cards[1],
                  h.wallet_cards[2], h.back_button, h.scroll_area, h.purchase_footer,
                  h.tab_buttons[0], h.tab_buttons[1], h.tab_buttons[2]},
                 scene);
    expect_apart({h.subtitle_label, h.reset_button}, scene);
}

// The home tab's visible parts apart, inside the home area, above the tab
// bar, with room for the preview.
void expect_home_apart(const Hangar& h, const std::string& scene) {
    std::vector<const Control*> parts;
    for (size_t i = 0; i < h.home->child_count(); ++i) {
        const Control* c = h.home->child(i);
        if (c == h.reward_title || c == h.reward_text) continue;  // inside the panel
        parts.push_back(c);
    }
    expect_apart(parts, scene);
    EXPECT_LE(h.home->global_rect().y + h.home->size().y, h.tab_buttons[0]->global_rect().y)
        << scene;
    EXPECT_GE(h.preview->size().y, 70.0) << scene;
}

struct Shot {
    int width;
    int height;
};

class HangarScreens : public ::testing::TestWithParam<Shot> {
protected:
    void SetUp() override { ASSERT_TRUE(host.driver.ok()); }

    std::string name(const std::string& scene) const {
        return "hangar_" + scene + "_" + std::to_string(GetParam().width) + "x" +
               std::to_string(GetParam().height) + ".png";
    }

    // Past every fade; then checks the fit and writes the picture.
    void shoot(const std::string& scene) {
        host.settle(0.3);
        driver.step();
        const std::string file = name(scene);
        expect_fits(*hangar, app.tree, file);
        expect_shell_apart(*hangar, file);
        EXPECT_TRUE(driver.save_png(std::string(ZIVOLO_BINARY_DIR) + "/" + file));
    }

    // The same scene scrolled to its end, when there is more below.
    void shoot_end(ScrollContainer& scroll, const std::string& scene) {
        if (!(scroll.max_scroll() > 0.0)) return;
        scroll.set_scroll(scroll.max_scroll());
        shoot(scene + "_end");
    }

    HangarHost host{GetParam().width, GetParam().height};
    Progression& profile = host.profile;
    HangarApp& app = host.app;
    HeadlessDriver& driver = host.driver;
    Hangar* hangar = host.hangar;
};

TEST_P(HangarScreens, Home) {
    profile.sparks = 123456;
    profile.details = 4321;
    profile.cores = 17;
    for (auto& stars : profile.campaign_stars_normal) stars = 3;
    hangar->set_selection("campaign", 10, true);
    hangar->show_continue(true);
    hangar->refresh();
    shoot("home_hard");
    expect_home_apart(*hangar, name("home_hard"));

    hangar->set_selection("endless", 1);
    shoot("home_endless");
    expect_home_apart(*hangar, name("home_endless"));
}

TEST_P(HangarScreens, Arsenal) {
    // Tracks at levels 0 (locked), 1, 2 and 3: a wallet of 450 sparks and 180
    // details pays for levels 0 and 1 only.
    profile.research_levels = {1, 3, 1, 2, 1, 0, 1, 0, 0, 2, 1, 0, 0};
    profile.sparks = 450;
    profile.details = 180;
    hangar->select_tab(1);
    shoot("arsenal");

    shoot_end(*hangar->scroll_area, "arsenal");
}

TEST_P(HangarScreens, WeaponDetails) {
    struct Case {
        const char* scene;
        int index;
        int level;
    };
    const Case cases[] = {
        {"detail_level0", 5, 0},
        {"detail_mid", 1, 3},
        {"detail_top", 11, ResearchCatalog::max_level(11) + 2},
    };
    profile.sparks = 100000;
    profile.details = 100000;
    profile.cores = 100;
    for (const Case& c : cases) {
        profile.research_levels[static_cast<size_t>(c.index)] = c.level;
        hangar->select_weapon(c.index);
        shoot(c.scene);
        shoot_end(*hangar->scroll_area, c.scene);
    }
}

TEST_P(HangarScreens, UpgradesAndExchange) {
    profile.sparks = 4000;
    profile.details = 60;
    profile.levels = {3, 2, 0};
    profile.exchange_count = 0;
    hangar->select_tab(2);
    shoot("upgrades");
    shoot_end(*hangar->scroll_area, "upgrades");
}

TEST_P(HangarScreens, CampaignMaps) {
    profile.campaign_stars_normal = {3, 1, 2, 0, 0, 0, 0, 0, 0, 0};
    hangar->set_selection("campaign", 2);
    hangar->show_stage_list();
    shoot("map_normal");
    expect_apart({hangar->stage_scroll, hangar->stage_list_back}, name("map_normal"));
    shoot_end(*hangar->stage_scroll, "map_normal");

    profile.campaign_stars_normal = {3, 3, 3, 2, 1, 1, 1, 1, 1, 1};
    profile.campaign_stars_hard = {3, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    hangar->close_top_panel();
    hangar->set_selection("campaign", 1, true);
    hangar->show_stage_list();
    shoot("map_hard");
}

TEST_P(HangarScreens, StageConditions) {
    profile.campaign_stars_normal = {3, 3, 3, 2, 1, 1, 1, 1, 1, 1};
    profile.campaign_stars_hard = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    hangar->set_selection("campaign", 1, true);
    hangar->show_stage_list();
    hangar->show_stage_details(*profile.campaign_info(1, true));
    shoot("conditions_hard");

    hangar->close_top_panel();
    hangar->close_top_panel();
    hangar->set_selection("campaign", 4, false);
    hangar->show_stage_details();
    shoot("conditions_normal");
}

INSTANTIATE_TEST_SUITE_P(Sizes, HangarScreens,
                         ::testing::Values(Shot{360, 640}, Shot{540, 960}, Shot{1080, 1920},
                                           Shot{320, 568}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace zivolo
