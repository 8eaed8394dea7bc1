/*
 * Turns card records into tappable buttons, tracks which are picked and reports their ids after
 * confirmation. open copies the records and builds one button per record, so an index means the
 * same card in _cards, _card_buttons and _parts. Presses go through toggle and confirm, both gated
 * by input_ready, and refresh then updates the controls from _selected_ids and _committed. confirm
 * locks the input and sends the signal after a flash, unless open or close has raised _generation
 * meanwhile. layout_children places the controls and records _panel and _title_center for draw.
 */
#include "view/screens/upgrade_draft.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "platform/tween.hpp"
#include "view/kit/ability_icon.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"

namespace zivolo {

namespace {

// Names the animation that confirm starts and that open and close stop; all three must use the
// same slot.
constexpr const char* CONFIRM_SLOT = "confirm";
constexpr const char* REVEAL_SLOT = "reveal";
// A colour multiplier: the chosen cards start half again as bright and ease back to 1.
constexpr float FLASH_BRIGHTNESS = 1.5f;

const Color NEW_GOLD = Color::from_hex(0xf5cd70);
const Color STORED_BLUE = Color::from_hex(0x75bcf5);
const Color EQUIPPED_GREEN = Color::from_hex(0x75dfac);
const Color DIM = Color::from_hex(0x020711);

// Treats a missing key, a value that is not text and an empty text alike, so a record may leave
// fields out.
std::string text_or(const Dict& card, const char* key, const std::string& fallback) {
    const Value& v = card.get(Key(key));
    return v.is_text() && !v.as_text().empty() ? v.as_text() : fallback;
}

std::string ownership(const Dict& card) {
    return text_or(card, "ownership", "equipped");
}

std::string card_id(const Dict& card) {
    return text_or(card, "id", "");
}

// Falls back from the weapon title to the plain title and then to the id.
std::string card_title(const Dict& card) {
    return text_or(card, "weapon_title", text_or(card, "title", card_id(card)));
}

std::string card_text(const Dict& card) {
    return text_or(card, "short_description", text_or(card, "description", ""));
}

// A missing level reads as 1. The buffer has room for any 64-bit value: 6 bytes of UTF-8 prefix,
// at most 20 characters of number and the terminator make 27.
std::string level_text(const Dict& card) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "УР. %lld",
                  static_cast<long long>(card.get(Key("next_level")).as_int(1)));
    return buf;
}

// Sizes are designed for a window 540 wide. A width of 360 gives about 0.67, 320 is held at 0.66,
// and from 756 up the scale stays at 1.4.
float scale_for(double width) {
    return std::clamp(static_cast<float>(width / 540.0), 0.66f, 1.4f);
}

}  // namespace

// The labels and the confirm button live as long as the screen, while the cards are rebuilt on
// each open. open and refresh fill in the texts.
UpgradeDraft::UpgradeDraft(const Clock& clock) : _clock(&clock) {
    set_fill_parent(true);
    set_mouse_filter(MouseFilter::stop);
    _title = add_child(SharedUI::label("", 26.0f, SharedUI::INK));
    _title->set_h_align(Align::center);
    _subtitle = add_child(SharedUI::label("", 14.0f, SharedUI::QUIET));
    _subtitle->set_h_align(Align::center);
    _progress = add_child(SharedUI::label("", 14.0f, SharedUI::QUIET));
    _progress->set_h_align(Align::center);
    _confirm_button = add_child(SharedUI::button("", SharedUI::PINK, true));
    _confirm_button->glyph = "";
    _confirm_button->pressed.connect([this] { confirm(); });
    hide();
}

// ---- Cards -----------------------------------------------------------------------

bool UpgradeDraft::card_is_rare(const Dict& card) {
    // A combo is rare whatever its flags say; another card must be limited and not basic.
    if (ownership(card) == "combo") return true;
    return card.get(Key("limited")).as_bool(false) && !card.get(Key("basic")).as_bool(false);
}

// Rarity is tested before ownership, so a new card that is also limited is tinted violet although
// its caption stays gold.
Color UpgradeDraft::card_tint(const Dict& card) {
    if (card_is_rare(card)) return SharedUI::VIOLET;
    if (ownership(card) == "new") return NEW_GOLD;
    return SharedUI::CYAN;
}

// A combo shows the first weapon it requires, given as a number or a name: "laser" gives 1. A
// combo with no requirement or an unknown name uses "module" like the other cards, and -1 stands
// for no module.
int UpgradeDraft::card_icon_kind(const Dict& card) {
    if (ownership(card) == "combo") {
        const List* requires_list = card.get(Key("requires")).list();
        if (requires_list && !requires_list->empty()) {
            const Value& first = requires_list->front();
            if (first.is_int()) return static_cast<int>(first.as_int());
            // Weapons named by id: find their index by their catalog order.
            static const char* const WEAPONS[] = {"cannon",   "laser",   "lightning", "blades",
                                                  "ricochet", "shield",  "field",     "homing",
                                                  "focus",    "healing", "sonic",     "mines"};
            for (int i = 0; i < 12; ++i) {
                if (first.as_text() == WEAPONS[i]) return i;
            }
        }
    }
    return static_cast<int>(card.get(Key("module")).as_int(-1));
}

// Ownership other than combo, new or stored gets the installed wording, and card_caption_color
// falls through to green in the same way. Boss captions are shorter because they sit in the narrow
// status column.
std::string UpgradeDraft::card_caption(const Dict& card, bool boss) {
    const std::string own = ownership(card);
    if (own == "combo") return boss ? "КОМБО" : "СВЯЗЬ ОРУДИЙ";
    if (own == "new") return boss ? "НОВОЕ" : "НОВОЕ ОРУДИЕ";
    if (own == "stored") return boss ? "СКЛАД" : "НА СКЛАДЕ";
    return boss ? "В СЛОТЕ" : "УСТАНОВЛЕНО";
}

Color UpgradeDraft::card_caption_color(const Dict& card) {
    const std::string own = ownership(card);
    if (own == "combo") return SharedUI::VIOLET;
    if (own == "new") return NEW_GOLD;
    if (own == "stored") return STORED_BLUE;
    return EQUIPPED_GREEN;
}

// ---- Opening and closing ----------------------------------------------------------

void UpgradeDraft::open(const std::vector<Dict>& cards, int selection_count, bool is_boss) {
    _cards = cards;
    // Keeps the upper bound at 1 or more, since std::clamp needs low <= high even for an empty
    // offer. With three cards, a request for 5 becomes 3 and a request for 0 becomes 1.
    const int most = std::max(1, static_cast<int>(_cards.size()));
    _required = std::clamp(selection_count, 1, most);
    _boss = is_boss;
    _selected_ids.clear();
    _committed = false;
    // Makes a confirmation callback from the previous opening recognise itself as stale.
    ++_generation;
    // Must come before build_cards: the flash holds plain pointers to the old card buttons, which
    // are about to be removed.
    stop_animation(CONFIRM_SLOT);
    _opened_msec = _clock->ticks_msec();
    _awaiting_guard = true;

    _title->set_text(_boss ? "НАГРАДА ЗА БОССА" : "НОВАЯ ТЕХНОЛОГИЯ");
    _title->set_color(_boss ? SharedUI::GOLD : SharedUI::INK);
    char buf[96];
    std::snprintf(buf, sizeof buf, "Выбери %d из %d · затем подтверди", _required,
                  static_cast<int>(_cards.size()));
    _subtitle->set_text(buf);

    build_cards();
    show();
    // Places the new cards before their reveal starts below.
    layout_children();
    queue_layout();
    refresh();
    for (NeonButton* card : _card_buttons) SharedUI::reveal(*card, CARD_REVEAL_SECONDS);
}

// Also clears the selection, so selected_icon_rects returns nothing afterwards; read the icon
// positions before closing. Setting _committed keeps input_ready false until the next open.
void UpgradeDraft::close() {
    hide();
    ++_generation;
    stop_animation(CONFIRM_SLOT);
    // Removes what is left of an interrupted flash but keeps each card's current opacity.
    for (NeonButton* card : _card_buttons) card->set_modulate({1.0f, 1.0f, 1.0f, card->opacity()});
    _selected_ids.clear();
    _committed = true;
    _awaiting_guard = false;
}

// Drops the old buttons together with both pointer lists, because _parts points at children of
// those buttons.
void UpgradeDraft::build_cards() {
    for (NeonButton* card : _card_buttons) remove_child(card);
    _card_buttons.clear();
    _parts.clear();
    for (size_t i = 0; i < _cards.size(); ++i) {
        const Dict& data = _cards[i];
        auto button = std::make_unique<NeonButton>();
        button->capsule = true;
        button->tint = card_tint(data);
        button->rare = card_is_rare(data);
        NeonButton* card = add_child(std::move(button));
        // The confirm button stays above the cards.
        _confirm_button->move_to_front();
        // The index stays valid because _cards and the buttons are only replaced together, in
        // open.
        card->pressed.connect([this, i] { toggle(i); });

        CardParts parts;
        parts.icon = card->make_child<AbilityIcon>();
        parts.icon->kind = card_icon_kind(data);
        parts.title = card->add_child(SharedUI::label(card_title(data), 18.0f, SharedUI::INK));
        parts.title->set_ellipsis(true);
        parts.text =
            card->add_child(SharedUI::label(card_text(data), 14.0f, SharedUI::QUIET, true));
        parts.text->set_clip_contents(true);
        parts.caption = card->add_child(
            SharedUI::label(card_caption(data, _boss), 12.0f, card_caption_color(data)));
        parts.status = card->add_child(SharedUI::label(level_text(data), 12.0f, SharedUI::INK));
        parts.status->set_h_align(Align::end);
        _card_buttons.push_back(card);
        _parts.push_back(parts);
    }
}

// ---- Input --------------------------------------------------------------------------

bool UpgradeDraft::input_ready() const {
    if (!is_visible_in_tree() || _committed) return false;
    const uint64_t now = _clock->ticks_msec();
    const auto guard_msec = static_cast<uint64_t>(INPUT_GUARD * 1000.0);
    // The first test protects the unsigned subtraction: a clock reading below _opened_msec would
    // wrap to a huge value and pass. Opened at 1000 ms, the screen accepts input from 1400 ms.
    return now >= _opened_msec && now - _opened_msec >= guard_msec;
}

bool UpgradeDraft::is_selected(const std::string& id) const {
    return std::find(_selected_ids.begin(), _selected_ids.end(), id) != _selected_ids.end();
}

// A tap on a picked card unpicks it. With one pick required, a tap on another card moves the pick
// there; with two required and two picked, a third card is ignored until one is released.
void UpgradeDraft::toggle(size_t index) {
    if (!input_ready() || index >= _cards.size()) return;
    const std::string id = card_id(_cards[index]);
    // A card without an id could not be reported in the confirmation, so it cannot be picked.
    if (id.empty()) return;
    const auto found = std::find(_selected_ids.begin(), _selected_ids.end(), id);
    if (found != _selected_ids.end()) {
        _selected_ids.erase(found);
    } else if (static_cast<int>(_selected_ids.size()) < _required) {
        _selected_ids.push_back(id);
    } else if (_required == 1) {
        _selected_ids.assign(1, id);
    }
    refresh();
}

void UpgradeDraft::confirm() {
    if (!input_ready() || static_cast<int>(_selected_ids.size()) != _required) return;
    // Set before the flash so that input_ready turns false at once: a second press cannot send the
    // signal twice, and the picks cannot change.
    _committed = true;
    refresh();
    // The callback reports this copy, independent of later changes to _selected_ids.
    const std::vector<std::string> chosen = _selected_ids;
    const int generation = _generation;
    std::vector<NeonButton*> flashing;
    for (size_t i = 0; i < _cards.size(); ++i) {
        if (is_selected(card_id(_cards[i]))) flashing.push_back(_card_buttons[i]);
    }
    auto tween = animate(CONFIRM_SLOT);
    if (!tween) return;
    tween->track(FLASH_BRIGHTNESS, 1.0f, CONFIRM_SECONDS, Ease::quad_out, [flashing](float b) {
        for (NeonButton* card : flashing) card->set_modulate({b, b, b, card->opacity()});
    });
    tween->call_at(CONFIRM_SECONDS, [this, chosen, generation] {
        // Open and close both raise _generation, so a mismatch means this confirmation was
        // cancelled. The screen does not hide itself after sending; that is left to its owner.
        if (generation != _generation || !is_visible_in_tree()) return;
        confirmed.emit(chosen);
    });
}

bool UpgradeDraft::gui_input(const InputEvent& event, Vec2 local) {
    (void)local;
    // Nothing on this screen reaches the battle beneath it.
    return event.is_pointer();
}

// The guard runs out by time alone, with no event to mark it, so the controls are refreshed each
// frame until it has passed. After that, toggle and confirm refresh on each change.
void UpgradeDraft::process(double dt) {
    (void)dt;
    if (!_awaiting_guard) return;
    refresh();
    if (input_ready()) _awaiting_guard = false;
}

void UpgradeDraft::refresh() {
    const bool ready = input_ready();
    for (size_t i = 0; i < _card_buttons.size(); ++i) {
        NeonButton* card = _card_buttons[i];
        const CardParts& parts = _parts[i];
        const bool selected = is_selected(card_id(_cards[i]));
        card->set_disabled(!ready);
        card->selected = selected;
        // After confirming, ready is false, so only the chosen cards keep an active icon during
        // the flash.
        parts.icon->active = ready || selected;
        parts.status->set_text(selected ? "✓ ВЫБРАНО" : level_text(_cards[i]));
        parts.status->set_color(selected ? card->tint : SharedUI::INK);
        // On boss cards the caption and the status share one rectangle, so exactly one of them may
        // be visible.
        if (_boss) {
            parts.status->set_visible(selected);
            parts.caption->set_visible(!selected);
        } else {
            parts.status->show();
            parts.caption->show();
        }
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "ВЫБРАНО  %d / %d", static_cast<int>(_selected_ids.size()),
                  _required);
    _progress->set_text(buf);
    if (_required > 1) {
        std::snprintf(buf, sizeof buf, "ПРИМЕНИТЬ %d УЛУЧШЕНИЯ  ›", _required);
        _confirm_button->set_text(buf);
    } else {
        _confirm_button->set_text("ПРИМЕНИТЬ УЛУЧШЕНИЕ  ›");
    }
    _confirm_button->set_disabled(!ready || static_cast<int>(_selected_ids.size()) != _required);
}

// Reads the icons' current screen rectangles, so call it while the selection still stands, before
// close or another open.
std::vector<Dict> UpgradeDraft::selected_icon_rects() const {
    std::vector<Dict> out;
    for (size_t i = 0; i < _cards.size(); ++i) {
        const std::string id = card_id(_cards[i]);
        if (id.empty() || !is_selected(id)) continue;
        const Color tint = _card_buttons[i]->tint;
        Dict r;
        r.set("id", id);
        r.set("kind", card_icon_kind(_cards[i]));
        r.set("rect", _parts[i].icon->global_rect());
        r.set("tint", Float32Array{tint.r, tint.g, tint.b, tint.a});
        out.push_back(std::move(r));
    }
    return out;
}

// ---- Layout and drawing -----------------------------------------------------------

void UpgradeDraft::layout_children() {
    Control::layout_children();
    const Vec2 window = size();
    const float s = scale_for(window.x);
    const double margin = 16.0 * s;
    const double n = static_cast<double>(std::max<size_t>(1, _cards.size()));
    const double gap = 10.0 * s;
    const double header = 92.0 * s;
    const double footer = 112.0 * s;
    const double wanted_card = (_boss ? 104.0 : 124.0) * s;

    Rect2 area{0.0, 0.0, window.x, window.y};
    if (!_boss) {
        // A regular draft gets a panel just tall enough for its content. At 540 x 960 with three
        // cards the cards need 3 * 124 + 2 * 10 = 392, the panel is 628 high and starts at y 166.
        const double cards = n * wanted_card + (n - 1.0) * gap;
        const double h = std::min(window.y - 2.0 * margin, header + cards + footer + 2.0 * margin);
        area = {margin * 0.5, (window.y - h) * 0.5, window.x - margin, h};
    }
    _panel = area;

    _title->set_font_size(26.0f * s);
    _subtitle->set_font_size(std::max(11.0f, 14.0f * s));
    _progress->set_font_size(std::max(11.0f, 14.0f * s));
    _confirm_button->set_font_size(SharedUI::BUTTON_FONT_SIZE * s);

    const double inner_x = area.x + margin;
    const double inner_w = area.w - 2.0 * margin;
    const double top = area.y + margin + (_boss ? 12.0 * s : 0.0);
    _title->set_rect({inner_x, top, inner_w, 34.0 * s});
    _title_center = {area.x + area.w * 0.5, top + 17.0 * s};
    _subtitle->set_rect({inner_x, top + 40.0 * s, inner_w, 22.0 * s});

    const double button_h = 54.0 * s;
    const double bottom = area.y + area.h - margin - (_boss ? 12.0 * s : 0.0);
    _confirm_button->set_rect(
        {inner_x + inner_w * 0.1, bottom - button_h, inner_w * 0.8, button_h});
    _progress->set_rect({inner_x, bottom - button_h - 32.0 * s, inner_w, 22.0 * s});

    const double space_top = top + header;
    const double space_bottom = bottom - button_h - 40.0 * s;
    const double space = std::max(0.0, space_bottom - space_top);
    // Cards shrink when the space is short. In the 628 panel 410 is free, so they keep 124 and the
    // spare 18 is split above and below the stack. A window only 400 high leaves 150, or about 43
    // per card. The outer max stops a negative height.
    const double card_h = std::max(0.0, std::min(wanted_card, (space - (n - 1.0) * gap) / n));
    const double stack = n * card_h + (n - 1.0) * gap;
    double y = space_top + (space - stack) * 0.5;
    for (size_t i = 0; i < _card_buttons.size(); ++i) {
        layout_card(i, {inner_x, y, inner_w, card_h}, s);
        y += card_h + gap;
    }
}

// Child rectangles are relative to the card. For a regular card of 492 x 124 at scale 1, the icon
// is 60 wide at x 22, the text starts at x 96, the status spans 364 to 468 and the title gets the
// 262 between them.
void UpgradeDraft::layout_card(size_t index, const Rect2& rect, float s) {
    NeonButton* card = _card_buttons[index];
    const CardParts& parts = _parts[index];
    card->set_rect(rect);
    // Half the height caps the padding, so on a squashed card the icon shrinks to zero rather than
    // going negative.
    const double pad = std::min(rect.h * 0.5, 18.0 * s);
    const double icon = std::max(0.0, std::min(rect.h - 2.0 * pad, 60.0 * s));
    parts.icon->set_rect({pad + 4.0 * s, (rect.h - icon) * 0.5, icon, icon});

    const double text_x = pad + 4.0 * s + icon + 14.0 * s;
    const double right = rect.w - pad - 6.0 * s;
    const double status_w = 104.0 * s;
    const double line = 16.0 * s;
    // Small print stays readable on the narrowest phones.
    parts.title->set_font_size(std::max(13.0f, 18.0f * s));
    parts.text->set_font_size(std::max(10.5f, 13.0f * s));
    parts.caption->set_font_size(std::max(9.5f, 11.0f * s));
    parts.status->set_font_size(std::max(9.5f, 11.0f * s));

    const double top = 12.0 * s;
    parts.status->set_rect({right - status_w, top + 3.0 * s, status_w, line});
    parts.title->set_rect(
        {text_x, top, std::max(0.0, right - status_w - text_x - 6.0 * s), 24.0 * s});
    // A regular card reserves its bottom line for the caption. A boss card puts the caption in the
    // status column and gives that height to the description.
    const double caption_h = _boss ? 0.0 : line + 8.0 * s;
    const double text_top = top + 27.0 * s;
    const double text_h = std::max(0.0, rect.h - text_top - caption_h - 8.0 * s);
    parts.text->set_rect({text_x, text_top, std::max(0.0, right - text_x), text_h});
    if (_boss) {
        parts.caption->set_h_align(Align::end);
        parts.caption->set_rect(parts.status->rect());
    } else {
        parts.caption->set_h_align(Align::begin);
        parts.caption->set_rect(
            {text_x, rect.h - line - 10.0 * s, std::max(0.0, right - text_x), line});
    }
}

void UpgradeDraft::draw(Canvas& canvas) {
    const Vec2 window = size();
    canvas.fill_rect({0.0, 0.0, window.x, window.y}, DIM.with_alpha(_boss ? 0.94f : 0.86f));
    const float s = scale_for(window.x);
    const Color accent = _boss ? SharedUI::GOLD : SharedUI::VIOLET;
    if (!_boss) {
        canvas.fill_rounded_rect(_panel, 18.0f * s, Color::from_hex(0x0a1424, 0.92f));
        canvas.stroke_rounded_rect(_panel, 18.0f * s, 1.5f * s, accent.with_alpha(0.45f));
    }
    const Vec2f c{static_cast<float>(_title_center.x), static_cast<float>(_title_center.y)};
    SharedUI::glow(canvas, c, 120.0f * s, accent, 0.5f);
    // The title's half width, from its letter count: the accent lines keep
    // clear of it.
    size_t letters = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). Cyrillic letters take two
    // bytes each, so counting bytes would nearly double the estimated width.
    for (const char ch : _title->text()) letters += (static_cast<unsigned char>(ch) & 0xc0) != 0x80;
    const float half = static_cast<float>(_title->size().x) * 0.5f;
    // The 44 set aside is the 10 gap plus the 34 line length, which keeps the lines inside the
    // title's box. Sixteen letters at size 26 give about 150 for the half width.
    const float text_half = std::min(half - 44.0f * s, 0.36f * _title->font_size() * letters);
    const float len = 34.0f * s;
    const Color line = accent.with_alpha(0.8f);
    canvas.stroke_line({c.x - text_half - 10.0f * s - len, c.y}, {c.x - text_half - 10.0f * s, c.y},
                       2.0f * s, line);
    canvas.stroke_line({c.x + text_half + 10.0f * s, c.y}, {c.x + text_half + 10.0f * s + len, c.y},
                       2.0f * s, line);
}

}  // namespace zivolo
