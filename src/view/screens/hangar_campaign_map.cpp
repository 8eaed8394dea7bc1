// The hangar's campaign overlays: the map of the ten stages of the selected
// difficulty with their star rewards, and the conditions of one stage (its
// three star tiers, which bonuses are still to be won, the reward of every
// win). Both are built anew whenever they open and change nothing but the
// hangar's battle selection.

#include <algorithm>

#include "core/profile/progression.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/overlay.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "platform/sdl/v_box.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/neon_arena.hpp"
#include "view/screens/stage_card.hpp"

namespace zivolo {

namespace {

// Opens, lays out and closes two layers that are children of the hangar. The public pointers
// stage_list and stage_detail double as the open flags: while one is set, the layout code uses the
// controls belonging to that layer without further checks, so they are set and cleared together. A
// map card leads either to the conditions of its stage or to _select_list_stage(), which closes
// the map, updates the home tab and emits the selection. After a layer is filled,
// _layout_overlays() has to run, since it gives the contents their places.
const Color MAP_BACKDROP = Color::from_hex(0x020711, 0.98f);
const Color CONDITIONS_BACKDROP = Color::from_hex(0x020514, 0.88f);
// The conditions panel keeps this far from the sides and, at least, from the top.
constexpr double CONDITIONS_SIDE = 20.0;
constexpr double CONDITIONS_TOP = 24.0;
constexpr double CONDITIONS_ROOM = 48.0;
constexpr double SCROLL_BAR_ROOM = 8.0;

}  // namespace

// The profile may have no record for a stage and return an empty optional; the callers then fall
// back to a default CampaignInfo, so a card or panel appears all the same.
std::optional<CampaignInfo> Hangar::_campaign_info(int stage, bool hard) const {
    if (_profile) return _profile->campaign_info(stage, hard);
    // No profile yet: the bare stage, of which only the first normal one is open.
    CampaignInfo info;
    info.unlocked = _stage_unlocked(stage, hard);
    info.hard = hard;
    // Thresholds count up from 1, so the first tier asks for one star, the second for two and so
    // on, while the rewards keep their defaults.
    for (size_t i = 0; i < info.reward_tiers.size(); ++i)
        info.reward_tiers[i].threshold = static_cast<int>(i) + 1;
    return info;
}

// ---- Campaign map ----------------------------------------------------------------------

void Hangar::show_stage_list() {
    // Gestures end and an open map is removed even before the hangar is built; only the opening
    // itself needs the built interface.
    cancel_pointer();
    close_stage_list();
    if (!_built) return;
    const double s = _scale();
    stage_list = add_child(std::make_unique<Overlay>());
    stage_list->set_fill_parent(true);
    // The map all but hides the hangar: it paints the hangar's own backdrop
    // under its 98 % veil instead, so the home tab need not be drawn under it.
    stage_list->set_opaque(true);
    // Because the overlay is declared opaque, this handler has to paint its whole area. It reads
    // the hangar's _time at each draw, so the backdrop is painted for the same moment as the
    // hangar's own.
    stage_list->draw_handler = [this](Canvas& canvas, const Control& map) {
        SharedUI::background(canvas, map.size(), _time);
        canvas.fill_rect({0.0, 0.0, map.size().x, map.size().y}, ink(MAP_BACKDROP));
    };
    _stage_list_heading =
        stage_list->add_child(_text(selected_hard ? "СЛОЖНАЯ КАМПАНИЯ" : "КАРТА КАМПАНИИ", 24,
                                    selected_hard ? SharedUI::PINK : SharedUI::CYAN, 2));
    _stage_list_line =
        stage_list->add_child(_text("10 секторов · 3 награды в каждом", 13, SharedUI::QUIET, 2));

    stage_scroll = stage_list->make_child<ScrollContainer>();
    auto* cards = stage_scroll->make_child<VBox>();
    cards->set_separation(10.0 * s);
    // Keeps the cards at the minimum width that _layout_overlays() sets, instead of stretching
    // them into the strip left for the scroll bar.
    cards->set_h_size_flags(SIZE_SHRINK_BEGIN);
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        const std::optional<CampaignInfo> info = _campaign_info(stage, selected_hard);
        // Cards are added for every stage in order, with or without a record, so the card of stage
        // n is stage_cards[n - 1].
        auto* card = cards->add_child(
            std::make_unique<StageCard>(stage, info.value_or(CampaignInfo{}), s, size().x));
        card->help_button->pressed.connect([this, stage] { _show_stage_conditions(stage); });
        card->select_button->pressed.connect([this, stage] { _select_list_stage(stage); });
        stage_cards.push_back(card);
    }

    stage_list_back = stage_list->add_child(SharedUI::button("НАЗАД", SharedUI::CYAN));
    stage_list_back->pressed.connect([this] { close_stage_list(); });
    // Conditions already open stay on top of a map opened under them.
    _raise_overlays();
    // Must follow the creation of the heading, line, scroll area and back button, since the layout
    // uses all four as soon as stage_list is set.
    _layout_overlays();
    SharedUI::reveal(*stage_list);
}

// The members are cleared before the layer is removed, so anything that runs during the removal
// already finds the map closed and no pointer into it is left. Calling this with no map open does
// nothing.
void Hangar::close_stage_list() {
    if (!stage_list) return;
    Overlay* closing = stage_list;
    stage_list = nullptr;
    stage_cards.clear();
    stage_scroll = nullptr;
    stage_list_back = nullptr;
    _stage_list_heading = nullptr;
    _stage_list_line = nullptr;
    remove_child(closing);
}

// Picking a card also switches the mode to the campaign but keeps the difficulty. The signal comes
// last, so listeners find the map closed and the home tab refreshed. It is emitted even when the
// stage was already selected.
void Hangar::_select_list_stage(int stage) {
    selected_stage = std::clamp(stage, 1, STAGE_COUNT);
    selected_mode = "campaign";
    close_stage_list();
    _refresh_home();
    selection_changed.emit(selection());
}

// ---- Stage conditions ----------------------------------------------------------------------

void Hangar::_show_stage_conditions(int stage) {
    const std::optional<CampaignInfo> info = _campaign_info(stage, selected_hard);
    show_stage_details(info.value_or(CampaignInfo{}));
}

void Hangar::show_stage_details() {
    const std::optional<CampaignInfo> info = _campaign_info(selected_stage, selected_hard);
    show_stage_details(info.value_or(CampaignInfo{}));
}

// The record is read only while the panel is built, and the labels receive texts of their own, so
// the caller need not keep it alive.
void Hangar::show_stage_details(const CampaignInfo& info) {
    cancel_pointer();
    close_stage_details();
    if (!_built) return;
    // The panel is at most CONDITIONS_HEIGHT px tall on any screen, so its
    // texts do not grow past their phone size.
    const double s = std::min(1.0, _scale());
    // Stands in for _text(), which would scale to the screen without the limit of 1.0. On a screen
    // of scale 1.5 these texts keep their size for scale 1.0, and at 0.8 they follow the screen.
    auto text = [s](std::string line, double base_size, Color tint, int max_lines = 0) {
        return std::make_unique<FitLabel>(std::move(line), font_at(base_size, s), tint, max_lines);
    };
    stage_detail = add_child(std::make_unique<Overlay>(CONDITIONS_BACKDROP));
    stage_detail->set_fill_parent(true);
    _conditions_panel =
        stage_detail->add_child(SharedUI::panel(SharedUI::GOLD, static_cast<float>(16.0 * s)));
    auto* rows = _conditions_panel->make_child<VBox>();
    rows->set_separation(10.0 * s);
    rows->set_mouse_filter(MouseFilter::ignore);

    // The texts scroll when the panel is short; the button stays at the bottom.
    _conditions_scroll = rows->make_child<ScrollContainer>();
    // The scroll area takes the height the button leaves over, so long texts scroll instead of
    // pushing the button out of the panel.
    _conditions_scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* lines = _conditions_scroll->make_child<VBox>();
    lines->set_separation(8.0 * s);
    lines->set_mouse_filter(MouseFilter::pass);
    lines->add_child(text("ТРИ ЗВЕЗДЫ ЭТАПА", 22, SharedUI::GOLD, 2));
    lines->add_child(text("Лечение учитывается: важна прочность на финише.", 13, SharedUI::QUIET));
    for (const RewardTier& tier : info.reward_tiers) {
        const Color tint = tier.claimed ? SharedUI::QUIET : SharedUI::GOLD;
        auto* row = lines->add_child(SharedUI::panel(tint, static_cast<float>(10.0 * s)));
        auto* texts = row->make_child<VBox>();
        texts->set_separation(3.0);
        texts->set_mouse_filter(MouseFilter::ignore);
        texts->add_child(
            text(StageCard::tier_stars(tier.threshold) + "  " + std::string(tier.description), 15,
                 tint, 2));
        texts->add_child(
            text(tier.claimed ? std::string("Бонус уже получен") : "+ " + cost_text(tier.rewards),
                 13, tier.claimed ? SharedUI::QUIET : SharedUI::INK));
    }
    lines->add_child(text("ЗА КАЖДУЮ ПОБЕДУ", 14, SharedUI::INK, 1));
    lines->add_child(text(cost_text(info.repeat_rewards), 14, SharedUI::GOLD));
    lines->add_child(
        text("Бонус каждой звезды выдаётся один раз. При повторе остаётся награда за победу.", 12,
             SharedUI::QUIET));
    // This line follows the hangar's selected difficulty, not the hard flag of the record passed
    // in.
    if (selected_hard) {
        lines->add_child(
            text("Сложный режим: враги имеют ×3 прочность и урон.", 13, SharedUI::PINK));
    }

    conditions_button = rows->add_child(SharedUI::button("ПОНЯТНО", SharedUI::CYAN));
    conditions_button->set_custom_minimum_size({0.0, std::max(44.0, 50.0 * s)});
    conditions_button->pressed.connect([this] { close_stage_details(); });
    // No raising is needed here: the layer was added last and so already lies above the map.
    _layout_overlays();
    SharedUI::reveal(*_conditions_panel);
}

// As with the map, the pointers are cleared before the removal; a second call finds nothing open
// and returns.
void Hangar::close_stage_details() {
    if (!stage_detail) return;
    Overlay* closing = stage_detail;
    stage_detail = nullptr;
    _conditions_panel = nullptr;
    _conditions_scroll = nullptr;
    conditions_button = nullptr;
    remove_child(closing);
}

// The flag marks the event as coming from the reward panel, where a short travel counts as a tap
// that opens the conditions.
bool Hangar::_reward_input(const InputEvent& event) {
    return _stage_input(event, true);
}

// ---- Stacking and layout -----------------------------------------------------------------------

void Hangar::_raise_overlays() {
    if (stage_list) stage_list->move_to_front();
    if (stage_detail) stage_detail->move_to_front();
}

void Hangar::_layout_overlays() {
    if (!_built) return;
    const double w = size().x, h = size().y, s = _scale();
    const double margin = 20.0 * s;
    // Clamped at zero, so a very narrow hangar gives no negative widths. At a width of 400 and
    // scale 1 the margins are 20 and the contents 360 wide.
    const double inner = std::max(0.0, w - 2.0 * margin);
    const double gap = 8.0 * s;

    if (stage_list) {
        double y = 16.0 * s;
        // The heading may wrap to a second line, so its height is measured for the width, and
        // everything below starts from the result.
        const double heading_h = _stage_list_heading->height_for_width(inner);
        _stage_list_heading->set_rect({margin, y, inner, heading_h});
        y += heading_h + 2.0 * s;
        const double line_h = _stage_list_line->height_for_width(inner);
        _stage_list_line->set_rect({margin, y, inner, line_h});
        y += line_h + 2.0 * gap;

        // The button is placed from the bottom edge and the scroll area gets what remains. At
        // height 800 and scale 1 the button is 52 tall and starts at 736, so the scroll area ends
        // at 728; if nothing remains, its height is 0.
        const double back_h = std::max(44.0, 52.0 * s);
        const double back_y = h - back_h - 12.0 * s;
        stage_list_back->set_font_size(static_cast<float>(std::max(15.0, 17.0 * s)));
        stage_list_back->set_rect({margin, back_y, inner, back_h});
        stage_scroll->set_rect(
            {margin, y, inner + SCROLL_BAR_ROOM, std::max(0.0, back_y - gap - y)});
        // The cards are as wide as the heading, while the scroll area reaches 8 px further right,
        // which leaves the bar room beside them.
        if (Control* cards = stage_scroll->child(0)) cards->set_custom_minimum_size({inner, 0.0});
    }

    if (stage_detail) {
        // The room of 48 is twice the top distance, so a shortened panel sits centred with 24 px
        // above and below. At height 600 it is 552 tall and starts at 24; at height 900 it reaches
        // its limit of 590 and starts at 155.
        const double panel_h = std::max(0.0, std::min(CONDITIONS_HEIGHT, h - CONDITIONS_ROOM));
        const double panel_y = std::max(CONDITIONS_TOP, (h - panel_h) * 0.5);
        _conditions_panel->set_rect(
            {CONDITIONS_SIDE, panel_y, std::max(0.0, w - 2.0 * CONDITIONS_SIDE), panel_h});
    }
}

}  // namespace zivolo
