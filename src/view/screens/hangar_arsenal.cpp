// The hangar's arsenal tab: the grid of the 13 research tracks (the central
// emitter and the twelve weapons), and the detail of one track with its base
// combat stats, its sequence of milestones and the purchase footer.

#include <algorithm>
#include <cstdio>

#include "core/battle/battle_simulation.hpp"
#include "core/profile/progression.hpp"
#include "platform/sdl/grid.hpp"
#include "platform/sdl/h_box.hpp"
#include "platform/sdl/margin_container.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/progress_bar.hpp"
#include "platform/sdl/v_box.hpp"
#include "view/kit/ability_icon.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

// Builds the arsenal tab inside the scrolling column: either a grid with one card per track, or
// the detail of a single track. Pressing a card calls select_weapon() with its index, and the
// detail ends by building the purchase footer, whose button only emits weapon_upgrade_requested.
// Everything is read from the profile while building, so a changed level or price shows after the
// next rebuild. The builders use _profile and _column without checking them, so both must be set
// first. They append to weapon_buttons and overwrite upgrade_button and purchase_footer, so the
// content of an earlier build has to be cleared before they run again.
const Color LOCKED_TRACK = Color::from_hex(0x607489);
const Color LOCKED_FILL = Color::from_hex(0x263548);
const Color BAR_TRACK = Color::from_hex(0x172c3d);
const Color OTHER_MILESTONE = Color::from_hex(0x365362);
const Color LEARNED = Color::from_hex(0x75dfac);

// Insets of an arsenal card's content: left, top, right, bottom.
constexpr double CARD_LEFT = 7.0, CARD_TOP = 10.0, CARD_RIGHT = 12.0, CARD_BOTTOM = 10.0;
// The card's texts keep below its affordability badge at the top right.
constexpr double BADGE_ROOM = 16.0;

// The format must hold exactly one %lld, which the cast to long long matches on every platform.
// The buffer keeps at most 63 bytes; the longest caption here, "УРОВЕНЬ " with 15 bytes of UTF-8
// and up to 20 characters of number, stays well below that.
std::string level_text(const char* format, int64_t level) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(level));
    return buffer;
}

// An empty text counts as absent, so a card never shows a blank title. The result is a copy and
// does not depend on the record staying alive.
std::string text_or(const Dict& record, const char* key, const char* fallback) {
    const std::string& text = record.get(key).as_text();
    return text.empty() ? std::string(fallback) : text;
}

// For containers that only arrange other controls. Those laid over a card would otherwise take the
// press meant for the button beneath them. The pointer is handed back so that the call can wrap
// the creation of the control.
template <class T>
T* ignoring(T* control) {
    control->set_mouse_filter(MouseFilter::ignore);
    return control;
}

}  // namespace

void Hangar::_build_arsenal() {
    const double s = _scale();
    _column->add_child(_text("ОРУДИЯ РЕАКТОРА", 20, SharedUI::VIOLET, 2));
    _column->add_child(_text(
        "Открытые технологии — в начале. Выбери орудие, чтобы увидеть свойства и следующий шаг.",
        13, SharedUI::QUIET));

    auto* grid = ignoring(_column->make_child<Grid>(2));
    grid->set_h_separation(10.0 * s);
    grid->set_v_separation(10.0 * s);

    // Each track's record is fetched once and kept under its research index, so the sorting below
    // and the cards work from the same state.
    std::array<Dict, RESEARCH_COUNT> infos;
    std::vector<int> order;
    for (int index = 0; index < RESEARCH_COUNT; ++index) {
        infos[static_cast<size_t>(index)] = _profile->research_info(index);
        if (infos[static_cast<size_t>(index)].get("unlocked").as_bool(false))
            order.push_back(index);
    }
    // The second pass adds the locked tracks after the open ones, and both groups keep their index
    // order. With tracks 0, 2 and 5 open the order is 0, 2, 5, 1, 3, 4, 6 and so on up to 12.
    for (int index = 0; index < RESEARCH_COUNT; ++index) {
        if (!infos[static_cast<size_t>(index)].get("unlocked").as_bool(false))
            order.push_back(index);
    }

    // The icon follows the screen scale but never drops below 48 px, a floor that holds for scales
    // under two thirds.
    const double icon = std::max(48.0, 72.0 * s);
    for (const int index : order) {
        const Dict& info = infos[static_cast<size_t>(index)];
        const bool unlocked = info.get("unlocked").as_bool(false);
        const Color tint = unlocked ? weapon_color(index) : LOCKED_TRACK;
        const int64_t level = info.get("level").as_int(0);

        auto* card = grid->make_child<NeonButton>();
        card->capsule = true;
        card->tint = tint;
        card->set_custom_minimum_size({0.0, std::max(88.0, 112.0 * s)});
        card->set_h_size_flags(SIZE_EXPAND_FILL);
        // The position in weapon_buttons is the display order, not the research index: with tracks
        // 0, 2 and 5 open, the second card is track 2. Code that walks the cards has to read this
        // mark to know the track.
        card->set_meta("index", index);
        card->pressed.connect([this, index] { select_weapon(index); });

        auto* frame = ignoring(card->make_child<MarginContainer>());
        frame->set_fill_parent(true);
        frame->set_margins(CARD_LEFT, CARD_TOP, CARD_RIGHT, CARD_BOTTOM);
        auto* row = ignoring(frame->make_child<HBox>());
        row->set_separation(8.0 * s);

        auto* glyph = row->make_child<AbilityIcon>();
        // Icon kinds start one below the research index: track 0 gets -1, and tracks 1 to 12 get 0
        // to 11.
        glyph->kind = index - 1;
        glyph->active = unlocked;
        glyph->set_custom_minimum_size({icon, icon});
        glyph->set_v_size_flags(SIZE_SHRINK_CENTER);

        auto* room = ignoring(row->make_child<MarginContainer>());
        room->set_margins(0.0, BADGE_ROOM, 0.0, 0.0);
        room->set_h_size_flags(SIZE_EXPAND_FILL);
        auto* texts = ignoring(room->make_child<VBox>());
        texts->set_separation(3.0);
        texts->set_v_size_flags(SIZE_SHRINK_CENTER);
        texts->add_child(_text(text_or(info, "title", "Орудие"), 15,
                               unlocked ? SharedUI::INK : SharedUI::QUIET, 2));
        texts->add_child(
            _text(unlocked ? level_text("УР. %lld", level) : std::string("ЗАКРЫТО"), 12, tint, 1));
        // The range is at least 1 wide, so a missing or zero unlock_level does not leave it empty.
        // With an unlock_level of 8, level 2 fills a quarter of the bar.
        auto* bar = texts->make_child<ProgressBar>();
        // Full once every milestone is open, and it stays full past the last one.
        bar->set_range(
            0.0, static_cast<double>(std::max<int64_t>(1, info.get("unlock_level").as_int(0))));
        bar->set_value(static_cast<double>(level));
        bar->set_custom_minimum_size({0.0, 5.0});
        StyleBox back;
        back.fill = BAR_TRACK;
        back.corner_radius = 2.5f;
        // Copied from the track style, so both share the corner radius and differ only in colour.
        StyleBox fill = back;
        fill.fill = unlocked ? tint : LOCKED_FILL;
        bar->set_track_style(back);
        bar->set_fill_style(fill);
        weapon_buttons.push_back(card);
    }
}

// Appends, from top to bottom, the heading panel, the base stats and the milestones to the column,
// then builds the footer outside it. An empty record for the index ends the build before anything
// is added, so there is no footer or upgrade button either.
void Hangar::_build_weapon_detail(int index) {
    const Dict info = _profile->research_info(index);
    if (info.empty()) return;
    const double s = _scale();
    const Color color = weapon_color(index);
    const bool unlocked = info.get("unlocked").as_bool(false);
    const int64_t level = info.get("level").as_int(0);

    auto* panel = _column->add_child(SharedUI::panel(color, static_cast<float>(14.0 * s)));
    auto* rows = ignoring(panel->make_child<VBox>());
    rows->set_separation(8.0 * s);
    auto* top = ignoring(rows->make_child<HBox>());
    top->set_separation(12.0 * s);
    auto* glyph = top->make_child<AbilityIcon>();
    glyph->kind = index - 1;
    const double icon = std::max(56.0, 76.0 * s);
    glyph->set_custom_minimum_size({icon, icon});
    glyph->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* names = ignoring(top->make_child<VBox>());
    names->set_h_size_flags(SIZE_EXPAND_FILL);
    names->set_v_size_flags(SIZE_SHRINK_CENTER);
    names->set_separation(4.0);
    names->add_child(_text(text_or(info, "title", "Орудие"), 22, SharedUI::INK, 2));
    names->add_child(
        _text(unlocked ? level_text("УРОВЕНЬ %lld", level) : std::string("ЗАКРЫТАЯ ТЕХНОЛОГИЯ"), 13,
              color, 1));
    rows->add_child(_text(info.get("description").as_text(), 13, SharedUI::QUIET));

    // The stats depend on the index alone, not on the researched level, hence "base". A track
    // without stats loses the heading as well, so no empty section appears.
    const std::vector<Dict> stats = BattleSimulation::weapon_base_stats(index);
    if (!stats.empty()) {
        _column->add_child(_text("БАЗОВЫЕ СВОЙСТВА В БОЮ", 13, SharedUI::INK, 1));
        auto* grid = ignoring(_column->make_child<Grid>(2));
        grid->set_h_separation(8.0 * s);
        grid->set_v_separation(8.0 * s);
        for (const Dict& stat : stats) {
            auto* cell = grid->add_child(SharedUI::panel(color, static_cast<float>(10.0 * s)));
            cell->set_h_size_flags(SIZE_EXPAND_FILL);
            auto* lines = ignoring(cell->make_child<VBox>());
            lines->set_separation(2.0);
            lines->add_child(_text(stat.get("label").as_text(), 11, SharedUI::QUIET, 2));
            lines->add_child(_text(stat.get("value").as_text(), 16, SharedUI::INK, 2));
        }
    }

    _column->add_child(_text("ПОСЛЕДОВАТЕЛЬНОСТЬ ОТКРЫТИЙ", 13, SharedUI::INK, 1));
    const List* milestones = info.get("milestones").list();
    // A missing list is treated as an empty one. The conditional yields a temporary copy that
    // lives until the loop ends, so pointers to its entries must not be kept beyond it.
    for (const Value& entry : milestones ? *milestones : List{}) {
        const Dict* milestone = entry.dict();
        if (!milestone) continue;
        const int64_t at = milestone->get("level").as_int(0);
        // At level 3 the milestone of level 3 is learned, that of level 4 is next, and that of
        // level 6 is neither and stays muted. If no milestone sits exactly one level up, none is
        // highlighted as next.
        const bool learned = at <= level;
        const bool next = at == level + 1;
        auto* row = _column->add_child(SharedUI::panel(next ? SharedUI::VIOLET : OTHER_MILESTONE,
                                                       static_cast<float>(10.0 * s)));
        auto* line = ignoring(row->make_child<HBox>());
        line->set_separation(10.0 * s);
        const Color mark = learned ? LEARNED : next ? SharedUI::VIOLET : SharedUI::QUIET;
        auto* badge = ignoring(line->make_child<VBox>());
        badge->set_separation(2.0);
        badge->set_custom_minimum_size({std::max(44.0, 52.0 * s), 0.0});
        badge->set_v_size_flags(SIZE_SHRINK_CENTER);
        auto symbol = SharedUI::symbol(learned ? "check" : "lock", mark, std::max(24.0, 28.0 * s));
        symbol->set_h_size_flags(SIZE_SHRINK_CENTER);
        badge->add_child(std::move(symbol));
        auto* step = badge->add_child(_text(level_text("УР. %lld", at), 11, mark, 1));
        step->set_h_align(Align::center);
        auto* texts = ignoring(line->make_child<VBox>());
        texts->set_h_size_flags(SIZE_EXPAND_FILL);
        texts->set_v_size_flags(SIZE_SHRINK_CENTER);
        texts->set_separation(3.0);
        texts->add_child(_text(text_or(*milestone, "title", "Новое свойство"), 15,
                               learned || next ? SharedUI::INK : SharedUI::QUIET, 2));
        texts->add_child(_text(milestone->get("description").as_text(), 12, SharedUI::QUIET));
    }
    _column->add_child(
        _text("После открытия всех свойств каждое исследование добавляет 5% к силе этого орудия.",
              12, SharedUI::QUIET));

    _build_purchase_footer(index, info);
}

// The footer is a child of the hangar, not of the column, so it stays in place while the detail
// scrolls. Emptying the column therefore does not remove it.
void Hangar::_build_purchase_footer(int index, const Dict& info) {
    const double s = _scale();
    const Color color = weapon_color(index);
    purchase_footer = add_child(SharedUI::panel(color, static_cast<float>(12.0 * s)));
    auto* rows = ignoring(purchase_footer->make_child<VBox>());
    rows->set_separation(8.0 * s);
    rows->add_child(
        _text(text_or(info, "next_title", "Следующее улучшение"), 15, SharedUI::INK, 2));
    // A record without a cost dictionary gives a price of zero in all resources.
    const Value& cost = info.get("cost");
    rows->add_child(
        _cost_row(cost.dict() ? ResourceAmounts::from_dict(*cost.dict()) : ResourceAmounts{}));

    const bool unlocked = info.get("unlocked").as_bool(false);
    upgrade_button =
        rows->add_child(SharedUI::button(unlocked ? "УЛУЧШИТЬ" : "ИССЛЕДОВАТЬ", color));
    upgrade_button->glyph = "upgrades";
    upgrade_button->set_font_size(static_cast<float>(std::max(15.0, 17.0 * s)));
    upgrade_button->set_custom_minimum_size({0.0, std::max(44.0, 50.0 * s)});
    // The profile decides whether the purchase is possible, and both the disabled state and the
    // affordable mark take that one answer so that they cannot disagree here.
    const bool can = _profile->can_buy_research(index);
    upgrade_button->set_disabled(!can);
    upgrade_button->affordable = can;
    upgrade_button->pressed.connect([this, index] { weapon_upgrade_requested.emit(index); });
    // A newly added child lies above its older siblings, so without this a rebuild under an open
    // map or open conditions would put the footer on top of them.
    _raise_overlays();
}

}  // namespace zivolo
