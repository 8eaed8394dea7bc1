/*
 * Runs the menu screen between battles: a shell of header, wallet cards and tab bar around either
 * the home view or a scrolled column of tab content. Setters store their state at once and touch
 * controls only after _build has run, which happens on first entering the tree and replays what
 * was stored. A change of tab or weapon goes through refresh, which throws the old tab content
 * away, builds it anew from the borrowed profile, marks what can be bought and lays everything
 * out. Between refreshes, process polls the profile so that the purchase marks follow its balances
 * and levels.
 */
#include "view/screens/hangar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/profile/progression.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/h_box.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/margin_container.hpp"
#include "platform/sdl/overlay.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "platform/sdl/v_box.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/neon_arena.hpp"
#include "view/screens/wallet_number.hpp"

namespace zivolo {

namespace {

struct TabText {
    const char* title;
    const char* subtitle;
};
// Indexed by current_tab: 0 is home, 1 the arsenal, 2 the upgrades. TAB_BUTTONS keeps the same
// order, and code below tests these numbers directly.
constexpr std::array<TabText, Hangar::TAB_COUNT> TAB_TEXTS{{
    {"REZEZA", "ОРБИТАЛЬНАЯ ОБОРОНА"},
    {"АРСЕНАЛ", "ИССЛЕДУЙ. СОБИРАЙ. УСИЛИВАЙ."},
    {"УСИЛЕНИЯ", "ПОСТОЯННОЕ РАЗВИТИЕ"},
}};

struct TabButton {
    const char* text;
    const Color* tint;
    const char* glyph;
};
// Tints are held by address, so the table can be constexpr without reading the colours' values.
constexpr std::array<TabButton, Hangar::TAB_COUNT> TAB_BUTTONS{{
    {"БОЙ", &SharedUI::CYAN, "play"},
    {"АРСЕНАЛ", &SharedUI::VIOLET, "arsenal"},
    {"УСИЛЕНИЯ", &SharedUI::GOLD, "upgrades"},
}};

struct WalletCard {
    const char* heading;
    uint32_t color;
    const char* glyph;
};
// Left to right; these colours tell the resources apart on every screen.
constexpr std::array<WalletCard, 3> WALLET_CARDS{{
    {"ИСКРЫ", 0x65e5f2, "sparks"},
    {"ДЕТАЛИ", 0xa5c8dd, "details"},
    {"ЯДРА", 0xab7bff, "cores"},
}};

constexpr float WALLET_FONT_SIZE = 22.0f;
constexpr float WALLET_MIN_FONT_SIZE = 10.0f;
constexpr double WALLET_TEXT_WIDTH = 64.0;
constexpr double WALLET_TARGET_DROP = 8.0;
// Room right of the column for the scroll bar.
constexpr double SCROLL_BAR_ROOM = 8.0;
// The resource glyphs of cost rows.
constexpr double COST_GLYPH = 22.0;
constexpr double BUTTON_COLUMN_SEPARATION = 6.0;

// Pairs a glyph with a pointer to the matching member, so one loop can read all three amounts of a
// price.
struct CostPart {
    const char* glyph;
    int64_t ResourceAmounts::*amount;
};
// Sparks, details, cores: the order of every price.
constexpr std::array<CostPart, 3> COST_PARTS{{
    {"sparks", &ResourceAmounts::sparks},
    {"details", &ResourceAmounts::details},
    {"cores", &ResourceAmounts::cores},
}};

// The layout is drawn up for a width of 540, where the scale is 1. A width of 360 gives about
// 0.67, 320 would give 0.59 and is held at 0.66, and from 756 upward it stays at 1.4.
double layout_scale(double width) {
    return std::clamp(width / 540.0, 0.66, 1.4);
}

}  // namespace

// Creates no controls; they wait for on_entered_tree, so the setters must cope with an unbuilt
// screen.
Hangar::Hangar() {
    set_fill_parent(true);
    // Its backdrop covers the battle, which need not be drawn beneath it.
    set_opaque(true);
}

Hangar::~Hangar() = default;

// ---- Numbers ------------------------------------------------------------------------

std::string Hangar::number(int64_t value) {
    return WalletNumber::format(value);
}

// Parts of zero or less are skipped, and the separator is added only when text already stands
// before it. Sparks and cores without details therefore give two parts with a single " · " between
// them.
std::string Hangar::cost_text(const ResourceAmounts& cost) {
    std::string text;
    auto add = [&](int64_t amount, const char* unit) {
        if (amount <= 0) return;
        if (!text.empty()) text += " · ";
        text += number(amount) + unit;
    };
    add(cost.sparks, " искр");
    add(cost.details, " дет.");
    add(cost.cores, " яд.");
    return text.empty() ? "Бесплатно" : text;
}

// Minutes are not split into hours: 89.6 seconds rounds to 90 and reads "1:30", while 3600 reads
// "60:00". Negative lengths read "0:00".
std::string Hangar::duration_text(double seconds) {
    // A broken length reads as no length rather than as garbage.
    const double rounded = std::isfinite(seconds) ? std::round(seconds) : 0.0;
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    // The upper bound also keeps the text far below the buffer's 48 bytes.
    const int64_t total = static_cast<int64_t>(std::clamp(rounded, 0.0, 1.0e12));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02d", static_cast<long long>(total / 60),
                  static_cast<int>(total % 60));
    return buffer;
}

// Index 0 has its own colour, so weapon 1 takes entry 0 of the table and weapon 12 takes entry 11.
// Indexes beyond either end are clamped to the nearest entry.
Color Hangar::weapon_color(int index) {
    if (index == 0) return SharedUI::CYAN;
    return CombatSymbols::COLORS[static_cast<size_t>(std::clamp(index - 1, 0, 11))];
}

// ---- Operations -----------------------------------------------------------------------

void Hangar::setup(const Progression* profile) {
    // The profile is borrowed and read again on visible frames, so it must stay alive until
    // another pointer, or null, is set here. With null the wallet shows zeros and the tab content
    // stays empty.
    _profile = profile;
    if (_built) refresh();
}

void Hangar::setup_build(const TowerBuild& build) {
    if (build == _last_build) return;
    // Kept even when nothing is built yet, because _build hands it to the preview later.
    _last_build = build;
    if (_built) preview->setup_build(_last_build);
}

void Hangar::setup_music_clock(MusicClock clock) {
    _music_clock = std::move(clock);
    if (_built) preview->setup_music_clock(_music_clock);
}

void Hangar::show_continue(bool value) {
    has_continue = value;
    if (!_built) return;
    // The wish is stored in has_continue, but the button itself shows only on the home tab. The
    // layout is redone at once because a control has appeared or gone.
    continue_button->set_visible(value && current_tab == 0);
    _resize_content();
}

std::string Hangar::continue_caption(int retry_wave) {
    if (retry_wave <= 0) return "ПРОДОЛЖИТЬ БОЙ";
    return "ПОВТОРИТЬ ВОЛНУ " + std::to_string(retry_wave);
}

void Hangar::set_continue_caption(int retry_wave) {
    _continue_wave = std::max(0, retry_wave);
    if (_built) continue_button->set_text(continue_caption(_continue_wave));
}

// Any mode other than "endless" counts as campaign. Hard is dropped for endless, but
// _last_campaign_hard is left alone there, so the last campaign choice is still remembered.
void Hangar::set_selection(const std::string& mode, int stage, bool hard) {
    selected_mode = mode == "endless" ? "endless" : "campaign";
    selected_stage = std::clamp(stage, 1, STAGE_COUNT);
    const bool campaign = selected_mode == "campaign";
    selected_hard = campaign && hard;
    if (campaign) _last_campaign_hard = selected_hard;
    if (_built) _refresh_home();
}

void Hangar::select_tab(int index) {
    // Ends a running gesture before the controls under it are rebuilt.
    cancel_pointer();
    current_tab = std::clamp(index, 0, TAB_COUNT - 1);
    // Leaves an open weapon detail, so returning to the arsenal starts at its list.
    selected_index = -1;
    if (!_built) return;
    scroll_area->scroll_to_top();
    refresh();
    _fade_in_content(SharedUI::REVEAL_SECONDS);
}

void Hangar::select_weapon(int index) {
    cancel_pointer();
    current_tab = 1;
    // Both the tab and the index must be set before refresh, which builds the detail instead of
    // the list when the index is not negative.
    selected_index = std::clamp(index, 0, RESEARCH_COUNT - 1);
    if (!_built) return;
    scroll_area->scroll_to_top();
    refresh();
    // The footer fades in with the detail it belongs to.
    _fade_in_content(SharedUI::REVEAL_SECONDS);
}

// Gives points in global coordinates, a little below the centre of a card: one at y 100 with
// height 56 yields 100 + 28 + 8 = 136. Before the build the targets keep their default values.
WalletTargets Hangar::wallet_targets() const {
    WalletTargets targets;
    if (!_built) return targets;
    auto centre = [&](const Panel* card) {
        const Rect2 r = card->global_rect();
        return Vec2{r.x + r.w * 0.5, r.y + r.h * 0.5 + WALLET_TARGET_DROP};
    };
    targets.sparks = centre(wallet_cards[0]);
    targets.details = centre(wallet_cards[1]);
    targets.cores = centre(wallet_cards[2]);
    return targets;
}

void Hangar::set_wallet_animating(bool value) {
    _wallet_animating = value;
    if (!_built) return;
    // Opacity is used instead of visibility or text, so refresh can go on updating and fitting the
    // amounts while they are unseen.
    for (Label* amount : wallet_amounts) amount->set_opacity(value ? 0.0f : 1.0f);
}

void Hangar::refresh() {
    if (!_built) return;
    const int64_t amounts[3] = {_profile ? _profile->sparks : 0, _profile ? _profile->details : 0,
                                _profile ? _profile->cores : 0};
    for (size_t i = 0; i < 3; ++i) _set_wallet_amount(*wallet_amounts[i], amounts[i]);

    for (int i = 0; i < TAB_COUNT; ++i)
        tab_buttons[static_cast<size_t>(i)]->selected = i == current_tab;
    home->set_visible(current_tab == 0);
    scroll_area->set_visible(current_tab != 0);
    back_button->set_visible(current_tab == 1 && selected_index >= 0);
    title_label->set_text(TAB_TEXTS[static_cast<size_t>(current_tab)].title);
    subtitle_label->set_text(TAB_TEXTS[static_cast<size_t>(current_tab)].subtitle);

    // Old content goes first, because the builders below fill the same column and button lists
    // again.
    _clear_tab_content();
    if (_profile) {
        if (current_tab == 1 && selected_index < 0) _build_arsenal();
        if (current_tab == 1 && selected_index >= 0) _build_weapon_detail(selected_index);
        if (current_tab == 2) _build_upgrades();
    }

    _refresh_home();
    // Forced, since the buttons were just created without marks while the profile's numbers may be
    // the same as at the last check.
    _sync_affordability(true);
    // Comes after the builders because the scroll area's height depends on whether a purchase
    // footer now exists.
    _resize_content();
    queue_layout();
}

void Hangar::_clear_tab_content() {
    // The raw pointers are dropped before the column is emptied, so later passes over these lists
    // cannot reach a removed button.
    weapon_buttons.clear();
    global_buttons.clear();
    exchange_buttons.clear();
    upgrade_button = nullptr;
    // The footer stands beside the scroll area, not in the column, so clearing the column would
    // leave it on screen.
    if (purchase_footer) {
        remove_child(purchase_footer);
        purchase_footer = nullptr;
    }
    column->clear_children();
}

// Goes back one level per call, innermost first, and returns false when there is nothing left to
// close. From a weapon detail with no stage panels open, the first call shows the arsenal list,
// the second goes home and the third returns false.
bool Hangar::close_top_panel() {
    if (stage_detail) {
        close_stage_details();
        return true;
    }
    if (stage_list) {
        close_stage_list();
        return true;
    }
    if (current_tab == 1 && selected_index >= 0) {
        selected_index = -1;
        refresh();
        return true;
    }
    if (current_tab == 1 || current_tab == 2) {
        select_tab(0);
        return true;
    }
    return false;
}

void Hangar::cancel_pointer() {
    _cancel_stage_gesture();
    // Callers may come here before the build, when there is no preview yet.
    if (preview) preview->cancel_pointer();
}

// ---- Pieces of the tab content -----------------------------------------------------------

double Hangar::_scale() const {
    return layout_scale(size().x);
}

float Hangar::_font(double base) const {
    return font_at(base, _scale());
}

// Text shrinks less than the layout around it. A base of 20 at scale 0.66 gives 17 instead of
// 13.2, while at scale 1.4 it grows in full to 28.
float Hangar::font_at(double base, double s) {
    return static_cast<float>(std::max(base * 0.85, base * s));
}

std::unique_ptr<FitLabel> Hangar::_text(std::string text, double base_size, Color tint,
                                        int max_lines) const {
    return std::make_unique<FitLabel>(std::move(text), _font(base_size), tint, max_lines);
}

// Unlike cost_text, this keeps a cell for a zero amount, so the three resources hold the same
// places in each price. Negative amounts show as zero.
std::unique_ptr<Control> Hangar::_cost_row(const ResourceAmounts& cost, int font_size) const {
    auto row = std::make_unique<HBox>();
    row->set_mouse_filter(MouseFilter::ignore);
    row->set_separation(6.0);
    for (const CostPart& part : COST_PARTS) {
        auto* cell = row->make_child<HBox>();
        cell->set_mouse_filter(MouseFilter::ignore);
        cell->set_h_size_flags(SIZE_EXPAND_FILL);
        cell->set_separation(4.0);
        auto glyph = SharedUI::symbol(part.glyph, UISymbol::currency_color(part.glyph), COST_GLYPH);
        glyph->set_v_size_flags(SIZE_SHRINK_CENTER);
        cell->add_child(std::move(glyph));
        auto amount =
            _text(number(std::max<int64_t>(0, cost.*part.amount)), font_size, SharedUI::INK, 1);
        amount->set_h_size_flags(SIZE_EXPAND_FILL);
        amount->set_v_size_flags(SIZE_SHRINK_CENTER);
        cell->add_child(std::move(amount));
    }
    return row;
}

// Lays a column of lines over the whole button and returns it for the caller to fill. Its
// containers ignore the pointer so that presses still reach the button; the button owns them, so
// the result must not outlive it.
VBox* Hangar::_button_column(NeonButton& button, int inset) const {
    auto* frame = button.make_child<MarginContainer>();
    frame->set_fill_parent(true);
    frame->set_margins(inset);
    frame->set_mouse_filter(MouseFilter::ignore);
    auto* lines = frame->make_child<VBox>();
    lines->set_separation(BUTTON_COLUMN_SEPARATION);
    lines->set_alignment(Align::center);
    lines->set_mouse_filter(MouseFilter::ignore);
    return lines;
}

// ---- Shell ------------------------------------------------------------------------------

void Hangar::on_entered_tree() {
    // The screen may enter the tree more than once, and a second build would duplicate its
    // controls.
    if (_built) return;
    _build();
}

void Hangar::_build() {
    _build_shell();
    _build_home();
    // Set before the replay below, because set_wallet_animating, set_continue_caption and refresh
    // do nothing to the controls while it is false. The preview must already exist here, so
    // _build_home comes earlier.
    _built = true;
    preview->setup_build(_last_build);
    if (_music_clock) preview->setup_music_clock(_music_clock);
    set_wallet_animating(_wallet_animating);
    set_continue_caption(_continue_wave);
    refresh();
}

void Hangar::_build_shell() {
    title_label = add_child(SharedUI::label(TAB_TEXTS[0].title, 30.0f, SharedUI::INK));
    subtitle_label = add_child(SharedUI::label(TAB_TEXTS[0].subtitle, 12.0f, SharedUI::QUIET));

    reset_button = add_child(SharedUI::button("", SharedUI::QUIET));
    reset_button->glyph = "reset";
    reset_button->set_tooltip("Сбросить прогресс");
    reset_button->pressed.connect([this] { reset_requested.emit(); });

    for (size_t i = 0; i < 3; ++i) {
        const Color color = Color::from_hex(WALLET_CARDS[i].color);
        wallet_cards[i] = add_child(SharedUI::panel(color, 6.0f));
        auto glyph = SharedUI::symbol(WALLET_CARDS[i].glyph, color, 18.0);
        glyph->set_mouse_filter(MouseFilter::ignore);
        _wallet_glyphs[i] = add_child(std::move(glyph));
        _wallet_headings[i] = add_child(SharedUI::label(WALLET_CARDS[i].heading, 11.0f, color));
        wallet_amounts[i] = add_child(SharedUI::label("0", WALLET_FONT_SIZE, SharedUI::INK));
    }

    auto scroll = std::make_unique<ScrollContainer>();
    scroll_area = add_child(std::move(scroll));
    _column = scroll_area->make_child<VBox>();
    _column->set_mouse_filter(MouseFilter::pass);
    // Both members point to the same box.
    column = _column;

    back_button = add_child(SharedUI::button("АРСЕНАЛ", SharedUI::VIOLET));
    back_button->glyph = "back";
    back_button->pressed.connect([this] {
        selected_index = -1;
        refresh();
    });

    for (size_t i = 0; i < TAB_BUTTONS.size(); ++i) {
        const TabButton& tab = TAB_BUTTONS[i];
        tab_buttons[i] = add_child(SharedUI::button(tab.text, *tab.tint));
        tab_buttons[i]->glyph = tab.glyph;
        // Copied into the handler, so each button keeps its own tab number after the loop has
        // moved on.
        const int index = static_cast<int>(i);
        tab_buttons[i]->pressed.connect([this, index] { select_tab(index); });
    }
}

void Hangar::_set_wallet_amount(Label& label, int64_t value) {
    label.set_text(number(value));
    _fit_wallet_amount(label);
}

// Works from the label's present width, or from 64 while it has not been laid out. The size goes
// down from 22 in steps of one and stops at 10 even if the text is still too wide; outside a tree
// nothing can be measured and it stays at 22.
void Hangar::_fit_wallet_amount(Label& label) {
    // A narrow phone leaves the amount less than its usual 64 px.
    const double room =
        label.size().x > 0.0 ? std::min(WALLET_TEXT_WIDTH, label.size().x) : WALLET_TEXT_WIDTH;
    float size = WALLET_FONT_SIZE;
    const ControlTree* t = tree();
    while (t && size > WALLET_MIN_FONT_SIZE && t->text_width(label.text(), size) > room) {
        size -= 1.0f;
    }
    label.set_font_size(size);
}

// Compares the profile's address, balances and levels with the last snapshot and leaves early when
// they match, which makes it cheap enough to run per frame. A purchase or reward made elsewhere is
// thus noticed without a signal.
void Hangar::_sync_affordability(bool force) {
    if (!_built) return;
    const uintptr_t id = reinterpret_cast<uintptr_t>(_profile);
    const std::array<int64_t, 3> wallet{_profile ? _profile->details : 0,
                                        _profile ? _profile->cores : 0,
                                        _profile ? _profile->sparks : 0};
    const Int32Array empty;
    // Bound by reference, so an unchanged profile costs no copy; without a profile they refer to
    // the local empty array.
    const Int32Array& research = _profile ? _profile->research_levels : empty;
    const Int32Array& globals = _profile ? _profile->levels : empty;
    if (!force && id == _afford_profile_id && wallet == _afford_wallet &&
        research == _afford_research && globals == _afford_globals) {
        return;
    }
    _afford_profile_id = id;
    _afford_wallet = wallet;
    _afford_research = research;
    _afford_globals = globals;

    bool any_research = false;
    bool any_global = false;
    for (int i = 0; i < RESEARCH_COUNT; ++i) {
        const bool can = _profile && _profile->can_buy_research(i);
        _research_affordable[static_cast<size_t>(i)] = can;
        any_research = any_research || can;
    }
    for (int i = 0; i < GLOBAL_COUNT; ++i) {
        const bool can = _profile && _profile->can_buy_global(i);
        _global_affordable[static_cast<size_t>(i)] = can;
        any_global = any_global || can;
    }
    // A tab is marked as soon as a single item behind it can be bought.
    tab_buttons[1]->affordable = any_research;
    tab_buttons[2]->affordable = any_global;

    for (NeonButton* card : weapon_buttons) {
        // A card without a usable index reads as -1 and counts as not affordable, which also
        // guards the array access below.
        const int64_t index = card->meta("index").as_int(-1);
        // Weapon cards are only marked here, not disabled as the global cards below are, so
        // affordability does not stop a press on them.
        card->affordable = index >= 0 && index < RESEARCH_COUNT &&
                           _research_affordable[static_cast<size_t>(index)];
    }
    for (NeonButton* card : global_buttons) {
        const int64_t index = card->meta("index").as_int(-1);
        const bool can =
            index >= 0 && index < GLOBAL_COUNT && _global_affordable[static_cast<size_t>(index)];
        card->set_disabled(!can);
        card->affordable = can;
    }
    // The button exists only while a weapon detail is built; _clear_tab_content sets it to null
    // otherwise.
    if (upgrade_button && selected_index >= 0 && selected_index < RESEARCH_COUNT) {
        const bool can = _research_affordable[static_cast<size_t>(selected_index)];
        upgrade_button->set_disabled(!can);
        upgrade_button->affordable = can;
    }
}

void Hangar::_fade_in_content(double duration) {
    if (!_built) return;
    if (current_tab == 0) {
        SharedUI::reveal(*home, duration);
        return;
    }
    SharedUI::reveal(*scroll_area, duration);
    // The footer is outside the scroll area and would not fade along with it.
    if (purchase_footer) SharedUI::reveal(*purchase_footer, duration);
}

void Hangar::on_visibility_changed() {
    if (!is_visible_in_tree()) {
        // A gesture begun before the screen was hidden must not carry on when it is shown again.
        cancel_pointer();
        return;
    }
    _fade_in_content(SHOW_FADE_SECONDS);
}

void Hangar::process(double dt) {
    if (!is_visible_in_tree()) return;
    // A broken or negative step leaves the backdrop's clock where it was, but the purchase marks
    // are still checked.
    if (std::isfinite(dt) && dt > 0.0) _time += dt;
    _sync_affordability(false);
}

void Hangar::layout_children() {
    Control::layout_children();
    _resize_content();
}

// Works downward from the header with y as the running top edge, then places the tab bar from the
// bottom and gives the space between to the content. It reads the visibility and footer that
// refresh has set, so those must be settled first.
void Hangar::_resize_content() {
    if (!_built) return;
    const double w = size().x;
    const double h = size().y;
    const double s = layout_scale(w);
    const double margin = 20.0 * s;
    const double inner = std::max(0.0, w - 2.0 * margin);

    // Header: title and subtitle at the left, reset at the right.
    double y = 12.0 * s;
    const double reset_extent = 44.0 * s;
    title_label->set_font_size(static_cast<float>(std::max(18.0, 28.0 * s)));
    subtitle_label->set_font_size(static_cast<float>(std::max(10.0, 12.0 * s)));
    // Measured after the fonts are set, because the heights follow from them.
    const double title_h = title_label->minimum_size().y;
    const double subtitle_h = subtitle_label->minimum_size().y;
    title_label->set_rect({margin, y, inner - reset_extent, title_h});
    subtitle_label->set_rect({margin, y + title_h, inner - reset_extent, subtitle_h});
    reset_button->set_rect({w - margin - reset_extent, y + 2.0 * s, reset_extent, reset_extent});
    y += std::max(title_h + subtitle_h, reset_extent) + 8.0 * s;

    // Wallet: three equal cards, each its glyph beside its heading and amount.
    const double gap = 8.0 * s;
    const double card_w = std::max(0.0, (inner - 2.0 * gap) / 3.0);
    const double card_h = std::max(48.0, 56.0 * s);
    // Unlike the card, its inside never shrinks below full size, so the text gives up the room. At
    // a width of 320 a card is about 94 wide, and padding, glyph and gap take 42 of it, leaving
    // about 52 for the amount.
    const double up = std::max(1.0, s);
    const double glyph = 20.0 * up;
    const double pad = 8.0 * up;
    for (size_t index = 0; index < 3; ++index) {
        const double x = margin + static_cast<double>(index) * (card_w + gap);
        wallet_cards[index]->set_rect({x, y, card_w, card_h});
        _wallet_glyphs[index]->set_rect({x + pad, y + (card_h - glyph) * 0.5, glyph, glyph});
        const double text_x = x + pad + glyph + 6.0 * up;
        const double text_w = std::max(0.0, x + card_w - pad - text_x);
        Label& heading = *_wallet_headings[index];
        Label& amount = *wallet_amounts[index];
        heading.set_font_size(static_cast<float>(11.0 * up));
        // The width must be in place before the fit, which reads it from the label; the height is
        // measured only after the font is final.
        amount.set_size({text_w, amount.size().y});
        _fit_wallet_amount(amount);
        const double heading_h = heading.minimum_size().y;
        const double amount_h = amount.minimum_size().y;
        // Centres heading and amount as one block, or starts at the card's top edge when they are
        // taller than the card.
        const double top = y + std::max(0.0, (card_h - heading_h - amount_h) * 0.5);
        heading.set_rect({text_x, top, text_w, heading_h});
        amount.set_rect({text_x, top + heading_h, text_w, amount_h});
    }
    y += card_h + 10.0 * s;

    // Tab bar at the bottom, the buttons sharing the width.
    // Tall enough that a tab's caption sits under its affordability badge.
    const double tab_h = std::max(60.0, 60.0 * s);
    const double tab_y = h - tab_h - 10.0 * s;
    // The bar reaches nearer the edges than the content, for the captions' sake.
    const double tab_margin = 12.0 * s;
    const double tab_w = std::max(0.0, (w - 2.0 * tab_margin - 2.0 * gap) / 3.0);
    // On the narrowest phones the captions take the glyphs' room: all three
    // lose their glyph when one caption could not stand beside it.
    bool glyphs_fit = true;
    for (const TabButton& tab : TAB_BUTTONS) {
        // Measured at the button's smallest font, so the glyphs go only when even that leaves too
        // little room.
        const double room = tab_w - NeonButton::TEXT_PAD_X - NeonButton::GLYPH_ROOM;
        if (tree() && tree()->text_width(tab.text, NeonButton::MIN_FONT_SIZE) > room)
            glyphs_fit = false;
    }
    for (size_t i = 0; i < tab_buttons.size(); ++i) {
        // Taken from the table on each layout, so the glyphs come back when the window widens.
        tab_buttons[i]->glyph = glyphs_fit ? TAB_BUTTONS[i].glyph : "";
        tab_buttons[i]->set_font_size(static_cast<float>(std::max(11.0, 15.0 * s)));
        tab_buttons[i]->set_rect(
            {tab_margin + static_cast<double>(i) * (tab_w + gap), tab_y, tab_w, tab_h});
    }
    // Kept in a member because draw_over draws the dividing line at this height.
    _tab_line_y = tab_y - 6.0 * s;

    // Content between them.
    double content_top = y;
    // On a very short window the bar can rise above the content's top; the space is then empty
    // instead of negative.
    const double content_bottom = std::max(content_top, _tab_line_y - 6.0 * s);
    if (back_button->is_visible()) {
        const double back_h = std::max(36.0, 42.0 * s);
        back_button->set_font_size(static_cast<float>(std::max(12.0, 15.0 * s)));
        back_button->set_rect({margin, content_top, std::min(inner, 200.0 * s), back_h});
        content_top += back_h + gap;
    }
    // The purchase footer of a weapon detail stands under the scroll area.
    double scroll_bottom = content_bottom;
    // The footer sits at the bottom of the content unless that would squeeze the scroll area below
    // MIN_SCROLL_HEIGHT. Then it is pushed down, past the content's bottom edge if need be, and
    // the scroll area keeps exactly that minimum.
    if (purchase_footer) {
        const double footer_h = purchase_footer->height_for_width(inner);
        const double footer_y =
            std::max(content_top + MIN_SCROLL_HEIGHT + gap, content_bottom - footer_h);
        purchase_footer->set_rect({margin, footer_y, inner, footer_h});
        scroll_bottom = footer_y - gap;
    }
    // The scroll bar runs in the right margin, beside the column.
    scroll_area->set_rect({margin, content_top, inner + SCROLL_BAR_ROOM,
                           std::max(MIN_SCROLL_HEIGHT, scroll_bottom - content_top)});
    // The column is held to the inner width, so it does not spread into the strip reserved for the
    // scroll bar.
    column->set_h_size_flags(SIZE_SHRINK_BEGIN);
    column->set_custom_minimum_size({inner, 0.0});
    _column->set_separation(12.0 * s);
    // Starts at y, not content_top, since the back button never shows together with the home view.
    home->set_rect({margin, y, inner, std::max(0.0, content_bottom - y)});
    _layout_home(inner, std::max(0.0, content_bottom - y), s);
    _layout_overlays();
}

void Hangar::draw(Canvas& canvas) {
    // The preview's glow stands still while the preview shows whole: it is
    // kept with the backdrop instead of being blended anew every frame.
    const bool glow_still =
        preview != nullptr && preview->is_visible_in_tree() && preview->effective_opacity() >= 1.0f;
    // Set before the early return, so the preview learns in both cases whether the backdrop
    // carries its glow.
    if (preview != nullptr) preview->glow_in_backdrop = glow_still;
    if (!glow_still) {
        SharedUI::background(canvas, size(), _time);
        return;
    }
    // The canvas is local to this screen, so the preview's global position is made relative to it.
    const Vec2 at = preview->global_position(), own = global_position();
    const Vec2 origin{at.x - own.x, at.y - own.y};
    // Lists what the kept glow depends on: the preview's place, its size and whether the tower is
    // broken. Anything new that changes the still glow belongs here too.
    const double key[] = {origin.x, origin.y, preview->size().x, preview->size().y,
                          preview->broken ? 1.0 : 0.0};
    SharedUI::background(canvas, size(), _time, key,
                         [&](Canvas& c) { preview->paint_glow(c, origin); });
}

void Hangar::draw_over(Canvas& canvas) {
    // The line's height is worked out only by a layout after the build.
    if (!_built) return;
    Color line = SharedUI::CYAN;
    line.a = 0.17f;
    const float y = static_cast<float>(_tab_line_y);
    canvas.stroke_line({0.0f, y}, {static_cast<float>(size().x), y}, 1.0f, ink(line));
}

}  // namespace zivolo
