// The in-battle sheets over the dimmer: the pause, the help and the music
// credits, a slot's sheet with its storage and combo pages, the sound,
// music and vibration switches, and where the pause action leads from each
// screen. Opening a sheet pauses the battle; closing it resumes on the next
// beat, or leaves the battle as paused as it was when the chain began.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "main/main.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

Color hex(uint32_t rgb) {
    return Color::from_hex(rgb);
}

// On a window 400 wide the sheet is 400 - 2 * 20 = 360 wide, and its text and buttons get 360 - 2
// * 22 = 316. The sides come off first, then the padding, so changing either one also moves where
// long subtitles wrap.
constexpr double SHEET_SIDE = 20.0;
constexpr double SHEET_BOTTOM = 28.0;
constexpr double SHEET_MIN_TOP = 32.0;
constexpr double SHEET_PADDING = 22.0;
constexpr double TITLE_HEIGHT = 38.0;
constexpr double SUBTITLE_GAP = 6.0;
// Room for two lines of the short subtitles.
constexpr double SHORT_SUBTITLE_HEIGHT = 44.0;
constexpr double BUTTON_HEIGHT = 50.0;
constexpr double INFO_BUTTON_HEIGHT = 66.0;
constexpr double BUTTON_GAP = 10.0;
// Six weapons fill three rows of two in the grid of _layout_sheet, while combos take a full-width
// row each. Raising either size makes the sheet taller, not its rows tighter.
constexpr int INVENTORY_PAGE_SIZE = 6;
constexpr int COMBO_PAGE_SIZE = 3;
constexpr uint32_t RESET_TINT = 0xd7858d;

constexpr std::string_view PAUSE_SUBTITLE = "Бой на паузе. Можно вернуться позже.";
// Over a finished battle whose result has not been saved yet.
constexpr std::string_view OUTCOME_WAITING_SUBTITLE =
    "Итог боя ещё не сохранён. Повторим автоматически.";
constexpr std::string_view SLOT_SUBTITLE =
    "Замени оружие или включи открытую связь.\n"
    "Для перестановки удерживай нижнюю иконку и перетащи её.";
constexpr std::string_view HELP_TEXT =
    "Каждое касание копит энергию, и чем ближе к доле, тем больше. Круглая кнопка выпускает "
    "всё накопленное. Промах энергии не отнимает, второе касание на той же доле ничего не "
    "добавляет.\n\n"
    "Нажми на нижний слот, чтобы заменить оружие или открыть его комбо. Удерживай и "
    "перетаскивай иконки, чтобы переставить их. Новое оружие занимает свободное место, "
    "остальное ждёт на складе.\n\n"
    "Цвет карточки: жёлтая — новое оружие, синяя — оружие со склада, зелёная — уже "
    "установленное, фиолетовая открывает комбо, которому нужны оба орудия в зиволе.\n\n"
    "За 40 секунд приходят 150–200 врагов, каждая пройденная волна даёт одно улучшение. "
    "Музыка играет и в меню, бой возвращается на долю. АВТО само выбирает и ставит оружие.";

// The three pages of one chain: moving between them keeps the pause state the chain began with,
// and the pause action closes any of them. A new slot page has to be listed here too, or
// _show_slot_menu would refuse to come back from it.
bool is_slot_sheet(std::string_view kind) {
    return kind == "slot" || kind == "slot_inventory" || kind == "slot_combos";
}

// Sheets whose text runs long get the room it needs.
bool has_long_text(std::string_view kind) {
    // This sets only a lower bound on the subtitle's height, 88 instead of 44. The measured text
    // still wins when it is taller.
    return kind == "help" || kind == "onboarding" || kind == "credits" || kind == "reset" ||
           kind == "offline_loading";
}

std::string on_off(bool on) {
    return on ? "ВКЛ" : "ВЫКЛ";
}

// The format must take exactly two ints, since nothing checks it against the arguments. snprintf
// cuts the result at 255 bytes, and a Cyrillic letter takes two bytes in UTF-8, so a much longer
// text could lose its end in the middle of a letter.
std::string page_text(const char* format, int a, int b) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Rounds up and never returns less than one: with six to a page, 0 and 6 items give 1 page, 7 give
// 2. Callers clamp their page to 0..pages - 1, which needs that minimum to be a valid range.
int page_count(size_t count, int page_size) {
    return std::max(1, static_cast<int>((count + static_cast<size_t>(page_size) - 1) /
                                        static_cast<size_t>(page_size)));
}

}  // namespace

// The core in window coordinates; the battle's own lie inside the battlefield.
Vec2 Main::_core_on_screen() const {
    // Without a battlefield the offset is zero and the result is the plain battle position.
    const Vec2 origin = field ? field->global_position() : Vec2{};
    return {origin.x + sim.center.x, origin.y + sim.center.y};
}

// ---- The sheet --------------------------------------------------------------------------

void Main::_build_sheet() {
    // Presses on the sheet's own face fall through to the dimmer, like the
    // space around it; only its buttons take theirs.
    _sheet = _modal_layer->make_child<Control>();
    _sheet->set_mouse_filter(MouseFilter::ignore);
    _sheet->draw_handler = [](Canvas& canvas, const Control& c) {
        SharedUI::style(hex(CYAN), 14.0f).draw(canvas, {0.0, 0.0, c.size().x, c.size().y});
    };
    _sheet_title = _label(*_sheet, "", 27.0f, INK);
    _sheet_subtitle = _label(*_sheet, "", 14.0f, MUTED, true);
    _build_offline_widgets();
}

// One sheet serves all kinds: this drops the last kind's buttons and swaps the texts, but adds no
// buttons and places nothing. The caller adds its buttons next and ends with _layout_sheet. The
// pause flags are left alone here; _begin_utility and _toggle_pause own them.
void Main::_open_sheet(std::string_view kind, std::string_view title, std::string_view subtitle) {
    _clear_modal_buttons();
    // Has to be set before _layout_sheet runs, which picks the button rows by this name.
    modal_kind = std::string(kind);
    if (_modal_layer) _modal_layer->show();
    if (_sheet_title) _sheet_title->set_text(std::string(title));
    if (_sheet_subtitle) _sheet_subtitle->set_text(std::string(subtitle));
    if (_sheet) SharedUI::reveal(*_sheet);
}

// The order of the calls is the order on the sheet, because _layout_sheet hands out places by
// position in menu_buttons. The result is null when there is no sheet, so callers check it before
// disabling a button.
NeonButton* Main::_sheet_button(std::string text, std::function<void()> action,
                                std::optional<Color> accent) {
    if (!_sheet) return nullptr;
    NeonButton* b = _button(*_sheet, std::move(text), std::move(action), accent);
    menu_buttons.push_back(b);
    return b;
}

NeonButton* Main::_info_button(std::string heading, std::string description,
                               std::function<void()> action) {
    // The button's own text stays empty and two child labels carry the words. The heading must be
    // made first: _layout_sheet places child 0 as the heading and child 1 as the description, and
    // _show_slot_combos colours child 0.
    NeonButton* b = _sheet_button("", std::move(action));
    if (!b) return nullptr;
    // The row has a fixed height, so a description with too many lines is cut at the button's edge
    // instead of running over the next row.
    b->set_clip_contents(true);
    Label* head = _label(*b, std::move(heading), 16.0f, INK);
    head->set_ellipsis(true);
    _label(*b, std::move(description), 13.0f, MUTED, true);
    return b;
}

void Main::_clear_modal_buttons() {
    // Freed after the frame: the press that rebuilt the sheet may be one of them.
    for (NeonButton* b : menu_buttons) {
        b->hide();
        b->queue_free();
    }
    // The list empties at once although the buttons live a little longer. The next sheet therefore
    // counts and places only its own buttons, and the action that is running keeps the values it
    // captured.
    menu_buttons.clear();
}

void Main::_layout_sheet() {
    // Works everything out again from the window size, modal_kind and the current buttons, keeping
    // nothing from the last pass. It can be called at any time, and must be called after the last
    // button is added.
    if (!_sheet) return;
    const Vec2 size = _tree.size();
    const double w = size.x, h = size.y;
    const double sheet_w = std::max(0.0, w - 2.0 * SHEET_SIDE);
    const double inner_w = std::max(0.0, sheet_w - 2.0 * SHEET_PADDING);
    _fit_sheet_title(inner_w);

    double subtitle_h = SHORT_SUBTITLE_HEIGHT;
    if (_sheet_subtitle && !_sheet_subtitle->text().empty()) {
        // A line to spare, so the last line of a long text never meets the buttons.
        subtitle_h = std::max(subtitle_h, _sheet_subtitle->height_for_width(inner_w) +
                                              _sheet_subtitle->line_height());
    }
    if (has_long_text(modal_kind)) subtitle_h = std::max(subtitle_h, 2.0 * SHORT_SUBTITLE_HEIGHT);

    // Rows of buttons: how many share a row, and the row's height.
    struct Row {
        int count;
        double height;
    };
    std::vector<Row> rows;
    const int n = static_cast<int>(menu_buttons.size());
    if (modal_kind == "help" && n == 2) {
        rows.push_back({2, BUTTON_HEIGHT});
    } else if (modal_kind == "slot_inventory" && n >= 3) {
        // The last three buttons are back, forward and the way to the slot; those before them are
        // weapons. Five weapons make n = 8 and rows of 2, 2, 1, 2 and 1. Adding another fixed
        // button to that page means changing this 3.
        const int weapons = n - 3;
        for (int i = 0; i < weapons; i += 2)
            rows.push_back({std::min(2, weapons - i), BUTTON_HEIGHT});
        rows.push_back({2, BUTTON_HEIGHT});
        rows.push_back({1, BUTTON_HEIGHT});
    } else if (modal_kind == "slot_combos" && n >= 3) {
        // The same three closing buttons as in the inventory, with a taller full-width row for
        // each combo above them. A page without combos keeps just the two closing rows.
        for (int i = 0; i < n - 3; ++i) rows.push_back({1, INFO_BUTTON_HEIGHT});
        rows.push_back({2, BUTTON_HEIGHT});
        rows.push_back({1, BUTTON_HEIGHT});
    } else {
        for (int i = 0; i < n; ++i) rows.push_back({1, BUTTON_HEIGHT});
    }
    double buttons_h = 0.0;
    // Counts a gap after the last row as well; the sheet's height below takes that one back.
    for (const Row& r : rows) buttons_h += r.height + BUTTON_GAP;

    const double subtitle_y = SHEET_PADDING + TITLE_HEIGHT + SUBTITLE_GAP;
    const double content_y = subtitle_y + subtitle_h + BUTTON_GAP;
    // The offline result's amounts and detail text sit between the subtitle
    // and the buttons; on other sheets they hide.
    double content_h = _layout_offline_widgets(content_y, inner_w, SHEET_PADDING);
    // The gap is added only under real content, so sheets without offline widgets do not gain an
    // empty strip.
    if (content_h > 0.0) content_h += BUTTON_GAP;

    // For a pause sheet with a short subtitle, subtitle_y is 22 + 38 + 6 = 66 and content_y is 66
    // + 44 + 10 = 120. Five buttons take 5 * 60 = 300, so the height is 120 + 300 + 22 - 10 = 432.
    // In a window 800 high its top lands at 800 - 432 - 28 = 340.
    double sheet_h = content_y + content_h + buttons_h + SHEET_PADDING - BUTTON_GAP;
    // When this cap applies, the top below comes to h - (h - 64) - 28 = 36, just clear of the
    // minimum of 32, so the whole sheet fits the window with its buttons in reach.
    if (modal_kind == "offline_result") sheet_h = std::min(sheet_h, std::max(0.0, h - 64.0));
    // A window too short for the sheet keeps its height and its top in view.
    const double top = std::max(SHEET_MIN_TOP, h - sheet_h - SHEET_BOTTOM);
    _sheet->set_rect({SHEET_SIDE, top, sheet_w, sheet_h});

    _sheet_title->set_rect({SHEET_PADDING, SHEET_PADDING, inner_w, TITLE_HEIGHT});
    _sheet_subtitle->set_rect({SHEET_PADDING, subtitle_y, inner_w, subtitle_h});

    // The offline result's buttons stand on the sheet's bottom edge.
    double y = modal_kind == "offline_result" ? sheet_h - SHEET_PADDING - (buttons_h - BUTTON_GAP)
                                              : content_y + content_h;
    // Runs on across the rows, so it is the index of the next button to place. In each branch
    // above the row counts add up to n, which leaves no button without a place.
    size_t next = 0;
    for (const Row& r : rows) {
        // Half-width cells stay half width in a row of one, as in the weapon grid.
        const int columns = (modal_kind == "slot_inventory" && r.count == 1 && &r != &rows.back() &&
                             &r != &rows[rows.size() - 2])
                                ? 2
                                : r.count;
        // With 316 of inner width and two columns a cell is (316 - 10) / 2 = 153 wide. A lone last
        // weapon gets those 153 too, not the full 316.
        const double cell_w = (inner_w - (columns - 1) * BUTTON_GAP) / columns;
        for (int c = 0; c < r.count && next < menu_buttons.size(); ++c, ++next) {
            NeonButton* b = menu_buttons[next];
            b->set_rect(
                {SHEET_PADDING + c * (cell_w + BUTTON_GAP), y, std::max(0.0, cell_w), r.height});
            // An info button's heading above its description.
            if (b->child_count() >= 2) {
                // The labels keep 14 from either side. In a row 66 high the heading covers 8 to 30
                // and the description 30 to 62, which leaves 4 free at the bottom.
                const double bw = std::max(0.0, cell_w - 28.0);
                if (b->child(0)) b->child(0)->set_rect({14.0, 8.0, bw, 22.0});
                if (b->child(1)) b->child(1)->set_rect({14.0, 30.0, bw, r.height - 34.0});
            }
        }
        y += r.height + BUTTON_GAP;
    }
}

// ---- Pause routing -------------------------------------------------------------------------

void Main::_toggle_pause() {
    // The order of these checks decides who gets the pause action: first the hangar, then results
    // and drafts that must be answered and so ignore it, then sheets with their own way to close,
    // then a finished battle. Only what is left pauses or resumes the fight. A new sheet kind
    // needs its branch before the last two steps, or the action would treat it as the pause sheet.
    if (_hangar_visible()) {
        if (_hangar) _hangar->close_top_panel();
        return;
    }
    if (modal_kind == "campaign_result" || modal_kind == "defeat") return;
    // A result waiting to be acknowledged stays on top: under it there is
    // nothing to pause.
    if (offline_calculating || modal_kind == "offline_result" || !offline_summary.empty()) return;
    // Comes before the draft check, so a slot being held is let go even when the action then does
    // nothing more.
    _cancel_slot_press();
    if (draft_confirming || modal_kind == "draft") return;
    if (modal_kind == "onboarding") {
        _finish_onboarding();
        return;
    }
    if (modal_kind == "reset") {
        _cancel_reset();
        return;
    }
    if (modal_kind == "help" || modal_kind == "credits" || is_slot_sheet(modal_kind)) {
        _close_utility();
        return;
    }
    if (sim.game_over || sim.campaign_complete) {
        // A finished battle whose result could not be saved waits here; the
        // pause sheet stays within reach so the player is not stuck.
        if (modal_kind == "pause") {
            // Only the sheet goes away. The battle is over, so no resume is asked for and the
            // pause flag stays as it is.
            if (_modal_layer) _modal_layer->hide();
            _clear_modal_buttons();
            modal_kind.clear();
        } else if (modal_kind.empty()) {
            _show_menu("ПАУЗА", OUTCOME_WAITING_SUBTITLE);
        }
        return;
    }
    // A battle waiting for its beat still has paused set, but counts as running here. Pausing
    // again during that wait calls the resume off and brings the pause sheet back, instead of
    // asking for a second resume.
    if (!paused || resume_pending) {
        paused = true;
        resume_pending = false;
        accumulator = 0.0;
        _cancel_pointer();
        _save_run();
        _show_menu("ПАУЗА", PAUSE_SUBTITLE);
        return;
    }
    // Reached only when the battle is paused with no resume on its way, which is the state the
    // pause sheet leaves.
    if (_modal_layer) _modal_layer->hide();
    _clear_modal_buttons();
    modal_kind.clear();
    slot_menu_index = -1;
    _request_resume();
}

// ---- Pause sheet and switches ----------------------------------------------------------------

void Main::_show_menu(std::string_view title, std::string_view subtitle) {
    resume_pending = false;
    slot_menu_index = -1;
    _open_sheet("pause", title, subtitle);
    // Continue goes through the same routing as the pause action. In a live battle it reaches the
    // resume at the end; over a finished one it just closes the sheet.
    _sheet_button("ПРОДОЛЖИТЬ", [this] { _toggle_pause(); });
    _sheet_button("МАСТЕРСКАЯ", [this] { _open_hangar_from_battle(); });
    // The part up to the colon must match the prefix that _toggle_sound passes to _rewrite_switch,
    // or the label would keep its old state after a press. The vibration button below has the same
    // tie.
    _sheet_button("ЗВУК: " + on_off(!sound.muted()), [this] { _toggle_sound(); });
    _sheet_button("ВИБРАЦИЯ: " + on_off(haptics.enabled), [this] { _toggle_haptics(); });
    _sheet_button(
        "ТЕСТ: СБРОСИТЬ ПРОГРЕСС", [this] { _show_reset_confirmation(); }, hex(RESET_TINT));
    _layout_sheet();
}

void Main::_rewrite_switch(std::string_view prefix, bool on) {
    // Finds the button by how its text starts and changes it in place, so the sheet is neither
    // rebuilt nor laid out again. If no such button is showing, nothing is rewritten and the
    // setting has still changed.
    for (NeonButton* b : menu_buttons) {
        if (b->text().starts_with(prefix)) b->set_text(std::string(prefix) + " " + on_off(on));
    }
}

void Main::_toggle_sound() {
    sound.set_muted(!sound.muted());
    _rewrite_switch("ЗВУК:", !sound.muted());
    _save_run();
}

void Main::_toggle_haptics() {
    haptics.enabled = !haptics.enabled;
    _rewrite_switch("ВИБРАЦИЯ:", haptics.enabled);
    // Felt only when it has just been switched on.
    haptics.play("upgrade");
    _save_run();
}

void Main::_toggle_music() {
    // The music clock runs on muted, so the beat stays where it was.
    music.set_muted(!music.muted());
    // The pause sheet has no music switch to rewrite, so a notice and the HUD show the new state.
    notify(music.muted() ? "Музыка выключена" : "Музыка включена", 2.0);
    _update_hud();
    _save_run();
}

// ---- Sheets that return to the battle ---------------------------------------------------------

void Main::_begin_utility(std::string_view kind, std::string_view title,
                          std::string_view subtitle) {
    // A sheet reached from another of its chain keeps the chain's start.
    const bool chained = (kind == "credits" && modal_kind == "help") ||
                         (is_slot_sheet(kind) && is_slot_sheet(modal_kind));
    // Has to be read before paused is set below. A battle that was only waiting for its beat is
    // recorded as running, so closing the sheet asks for the resume again instead of leaving it
    // paused.
    if (!chained) utility_was_paused = paused && !resume_pending;
    paused = true;
    resume_pending = false;
    _cancel_pointer();
    _cancel_slot_press();
    accumulator = 0.0;
    _open_sheet(kind, title, subtitle);
}

void Main::_close_utility() {
    // Put back first, because the last branch below reads it to choose between resuming and
    // staying paused.
    paused = utility_was_paused;
    if (_modal_layer) _modal_layer->hide();
    _clear_modal_buttons();
    modal_kind.clear();
    slot_menu_index = -1;
    accumulator = 0.0;
    _update_hud();
    // An upgrade choice still open comes before resuming: its draft is shown again, and the battle
    // is not resumed from here. With automatic building on, the choice is not put to the player.
    if (!sim.pending_choices.empty() && !auto_build && !sim.game_over) {
        _forget_draft_key();
        _show_draft();
    } else if (!paused && !sim.game_over) {
        _request_resume();
    }
}

// ---- Help and music credits -------------------------------------------------------------------

void Main::_show_auto_help() {
    // Refuses to open over any other sheet, so a caller that comes from one must empty modal_kind
    // first, as _return_from_music_credits does.
    if (draft_confirming || !modal_kind.empty() || _sheet_open() || sim.game_over) return;
    _begin_utility("help", "КАК ИГРАТЬ", HELP_TEXT);
    _sheet_button("ПОНЯТНО", [this] { _close_utility(); });
    _sheet_button("МУЗЫКА", [this] { _show_music_credits(); });
    _layout_sheet();
}

void Main::_show_music_credits() {
    // Opened only from the help, which makes it part of that chain: _begin_utility keeps the pause
    // state recorded when the help was opened.
    if (modal_kind != "help") return;
    const std::string subtitle = std::string(Music::TITLE) + "\n" + std::string(Music::AUTHOR) +
                                 " · " + std::string(Music::LICENSE) + "\n\n" +
                                 std::string(Music::EDIT_DESCRIPTION);
    _begin_utility("credits", "МУЗЫКА", subtitle);
    _sheet_button("СТРАНИЦА ТРЕКА ↗", [this] { _open_credit_link(Music::SOURCE_URL); });
    _sheet_button("АВТОР ↗", [this] { _open_credit_link(Music::AUTHOR_URL); });
    _sheet_button("ЛИЦЕНЗИЯ CC BY 3.0 ↗", [this] { _open_credit_link(Music::LICENSE_URL); });
    _sheet_button("НАЗАД К ПОДСКАЗКАМ", [this] { _return_from_music_credits(); });
    _layout_sheet();
}

void Main::_open_credit_link(std::string_view url) {
    // The sheet stays; a browser that cannot be reached is told.
    if (!_open_url || !_open_url(url)) notify("Не удалось открыть ссылку.");
}

void Main::_return_from_music_credits() {
    if (modal_kind != "credits") return;
    // With modal_kind emptied below, the help opens as a new chain and _begin_utility records the
    // pause state afresh. Without this line it would find the pause set by the credits, and a
    // battle that was running before the help would stay paused after it closes.
    paused = utility_was_paused;
    resume_pending = false;
    if (_modal_layer) _modal_layer->hide();
    _clear_modal_buttons();
    modal_kind.clear();
    _show_auto_help();
}

// ---- Slot sheets
// ---------------------------------------------------------------------------------

void Main::_show_slot_menu(int slot) {
    // The slot number is checked before it indexes module_slots. A different kind of sheet is not
    // replaced; only the slot pages may lead here from an open one.
    if (slot < 0 || slot >= SLOT_COUNT || sim.game_over || draft_confirming) return;
    if (!modal_kind.empty() && !is_slot_sheet(modal_kind)) return;
    slot_menu_index = slot;
    const int kind = sim.module_slots[static_cast<size_t>(slot)];
    // A number outside the name table, such as a negative one, is shown as a free slot.
    const bool filled = kind >= 0 && kind < static_cast<int>(MODULE_NAMES.size());
    const std::string name =
        filled ? std::string(MODULE_NAMES[static_cast<size_t>(kind)]) : "СВОБОДНЫЙ СЛОТ";
    _begin_utility("slot", std::to_string(slot + 1) + " · " + name, SLOT_SUBTITLE);
    // Written once more after _begin_utility, which cancels the pointer and the slot press on its
    // way. The actions of the buttons below read this index when pressed.
    slot_menu_index = slot;

    _sheet_button(
        filled ? "СМЕНИТЬ ОРУЖИЕ" : "УСТАНОВИТЬ ОРУЖИЕ", [this] { _show_slot_inventory(); },
        hex(STORED_WEAPON_COLOR));
    NeonButton* combos = _sheet_button(
        _slot_has_ready_combo(slot) ? "КОМБО ГОТОВО ✦" : "КОМБО", [this] { _show_slot_combos(); },
        hex(COMBO_COLOR));
    // The combo page lists the recipes of the weapon in the slot, and _show_slot_combos returns at
    // once for an empty one.
    if (combos) combos->set_disabled(!filled);
    NeonButton* remove = _sheet_button("СНЯТЬ НА СКЛАД", [this] { _remove_slot_weapon(); });
    if (remove) remove->set_disabled(!filled);
    _sheet_button("ГОТОВО", [this] { _close_utility(); });
    _layout_sheet();
}

void Main::_show_slot_inventory() {
    if ((modal_kind != "slot" && modal_kind != "slot_inventory") || slot_menu_index < 0 ||
        slot_menu_index >= SLOT_COUNT) {
        return;
    }
    std::vector<int32_t> stored;
    for (int k = 0; k < BattleSimulation::MODULE_COUNT; ++k) {
        // Storage is not kept as a list of its own: it is whatever has a level above zero and
        // stands in no slot.
        if (sim.module_levels[static_cast<size_t>(k)] > 0 && !sim.is_equipped(k))
            stored.push_back(k);
    }
    const int pages = page_count(stored.size(), INVENTORY_PAGE_SIZE);
    // The page is remembered between visits while the storage can shrink. With seven weapons and
    // page 1 open, installing one leaves six, so there is one page and this brings the number back
    // to 0.
    inventory_page = std::clamp(inventory_page, 0, pages - 1);
    const size_t first = static_cast<size_t>(inventory_page * INVENTORY_PAGE_SIZE);
    // The clamp above keeps first within the list. Eight stored weapons on page 1 give entries 6
    // and 7; an empty storage gives 0 to 0 and no buttons.
    inventory_ids.assign(stored.begin() + static_cast<std::ptrdiff_t>(first),
                         stored.begin() + static_cast<std::ptrdiff_t>(std::min(
                                              stored.size(), first + INVENTORY_PAGE_SIZE)));

    const std::string subtitle =
        stored.empty() ? "На складе пока пусто. Новые орудия занимают\nсвободные места, "
                         "остальные ждут здесь."
                       : page_text(
                             "Нажми на оружие, чтобы установить его.\nСнятое сохранит "
                             "прокачку · страница %d/%d",
                             inventory_page + 1, pages);
    const int slot = slot_menu_index;
    _begin_utility("slot_inventory", "ОРУЖИЕ ДЛЯ СЛОТА " + std::to_string(slot + 1), subtitle);
    slot_menu_index = slot;
    for (int32_t k : inventory_ids) {
        const std::string text = std::string(MODULE_NAMES[static_cast<size_t>(k)]) + " · ур. " +
                                 std::to_string(sim.module_levels[static_cast<size_t>(k)]) +
                                 "\nУСТАНОВИТЬ";
        // The weapon number is captured by value, because inventory_ids is filled anew each time
        // the page is built.
        _sheet_button(
            text, [this, k] { _set_slot_weapon(k); }, hex(STORED_WEAPON_COLOR));
    }
    NeonButton* back = _sheet_button("← НАЗАД", [this] { _change_slot_inventory_page(-1); });
    if (back) back->set_disabled(inventory_page == 0);
    NeonButton* forward = _sheet_button("ДАЛЬШЕ →", [this] { _change_slot_inventory_page(1); });
    if (forward) forward->set_disabled(inventory_page >= pages - 1);
    _sheet_button("К СЛОТУ", [this, slot] { _show_slot_menu(slot); });
    _layout_sheet();
}

void Main::_change_slot_inventory_page(int direction) {
    if (modal_kind != "slot_inventory") return;
    // May step outside the pages for a moment; the rebuild that follows clamps it.
    inventory_page += direction < 0 ? -1 : 1;
    _show_slot_inventory();
}

void Main::_set_slot_weapon(int weapon) {
    if (modal_kind != "slot_inventory" || slot_menu_index < 0 || sim.is_equipped(weapon)) return;
    const int slot = slot_menu_index;
    // A refused change ends here with the page still open: no feedback, no save.
    if (!sim.equip_module(weapon, slot)) return;
    haptics.play("upgrade");
    if (_action_feedback && _sheet) {
        // The sheet's place is read before _show_slot_menu lays it out again, so the icon starts
        // from the page the player pressed.
        const Rect2 r = _sheet->global_rect();
        _action_feedback->fly_icon(weapon, {r.x + r.w / 2.0, r.y + r.h / 2.0}, _core_on_screen());
    }
    _save_run();
    _update_hud();
    // Still inside the slot chain, so the pause state from its start is kept and closing later
    // resumes a battle that was running.
    _show_slot_menu(slot);
}

void Main::_remove_slot_weapon() {
    if (modal_kind != "slot" || slot_menu_index < 0) return;
    const int slot = slot_menu_index;
    if (!sim.unequip_module(slot)) return;
    _save_run();
    _update_hud();
    _show_slot_menu(slot);
}

void Main::_show_slot_combos() {
    if ((modal_kind != "slot" && modal_kind != "slot_combos") || slot_menu_index < 0 ||
        slot_menu_index >= SLOT_COUNT) {
        return;
    }
    const int slot = slot_menu_index;
    const int kind = sim.module_slots[static_cast<size_t>(slot)];
    // An empty slot has no combos to list, and the number indexes MODULE_NAMES below.
    if (kind < 0 || kind >= static_cast<int>(MODULE_NAMES.size())) return;

    std::vector<Dict> recipes;
    for (Dict& row : sim.combo_catalog()) {
        const List* needs = row.get(Key("requires")).list();
        if (!needs) continue;
        // An entry read as -1 cannot match, since kind is at least 0 by now.
        const bool uses = std::any_of(needs->begin(), needs->end(),
                                      [kind](const Value& v) { return v.as_int(-1) == kind; });
        if (uses) recipes.push_back(std::move(row));
    }
    const int pages = page_count(recipes.size(), COMBO_PAGE_SIZE);
    slot_combo_page = std::clamp(slot_combo_page, 0, pages - 1);
    const size_t first = static_cast<size_t>(slot_combo_page * COMBO_PAGE_SIZE);
    const size_t last = std::min(recipes.size(), first + COMBO_PAGE_SIZE);

    const std::string own = std::string(MODULE_NAMES[static_cast<size_t>(kind)]);
    _begin_utility("slot_combos", "КОМБО · " + own,
                   page_text("Нужны редкая карточка и два орудия в зиволе.\nВключение бесплатно · "
                             "страница %d/%d",
                             slot_combo_page + 1, pages));
    slot_menu_index = slot;
    // Holds the ids of the page on show and no others; _activate_slot_combo accepts nothing
    // outside this list.
    slot_combo_ids.clear();
    for (size_t i = first; i < last; ++i) {
        const Dict& row = recipes[i];
        const std::string id = row.get(Key("id")).as_text();
        slot_combo_ids.push_back(id);
        // Ends as the required weapon that is not the slot's own: for needs of 3 and 5 with 3 in
        // the slot it becomes 5. If no other is named it stays the slot's weapon.
        int other = kind;
        if (const List* needs = row.get(Key("requires")).list()) {
            for (const Value& v : *needs) {
                if (v.as_int(-1) != kind) other = static_cast<int>(v.as_int(-1));
            }
        }
        const std::string other_name = other >= 0 && other < static_cast<int>(MODULE_NAMES.size())
                                           ? std::string(MODULE_NAMES[static_cast<size_t>(other)])
                                           : own;
        const bool active = row.get(Key("active")).as_bool();
        const bool available = row.get(Key("available")).as_bool();
        std::string state = "ВКЛЮЧИТЬ";
        // The order matters: an active combo says so whatever else holds, a missing card is named
        // before a missing weapon, and the offer to switch on is left when none of these apply.
        if (active) {
            state = "АКТИВНО";
        } else if (!row.get(Key("unlocked")).as_bool()) {
            state = "НУЖНА КАРТОЧКА";
        } else if (!sim.is_equipped(other)) {
            state = "УСТАНОВИ " + other_name;
        }
        NeonButton* b =
            _info_button(row.get(Key("title")).as_text() + " · " + state,
                         own + " + " + other_name + ". " + row.get(Key("description")).as_text(),
                         [this, id] { _activate_slot_combo(id); });
        if (!b) continue;
        // The catalog's own flag decides whether the button can be pressed, apart from the words
        // worked out above.
        b->set_disabled(!available);
        if (auto* heading = dynamic_cast<Label*>(b->child(0))) {
            heading->set_color(
                hex(available ? COMBO_COLOR : (active ? EQUIPPED_WEAPON_COLOR : MUTED)));
        }
    }
    NeonButton* back = _sheet_button("← НАЗАД", [this] { _change_slot_combo_page(-1); });
    if (back) back->set_disabled(slot_combo_page == 0);
    NeonButton* forward = _sheet_button("ДАЛЬШЕ →", [this] { _change_slot_combo_page(1); });
    if (forward) forward->set_disabled(slot_combo_page >= pages - 1);
    _sheet_button("К СЛОТУ", [this, slot] { _show_slot_menu(slot); });
    _layout_sheet();
}

void Main::_change_slot_combo_page(int direction) {
    if (modal_kind != "slot_combos") return;
    slot_combo_page += direction < 0 ? -1 : 1;
    _show_slot_combos();
}

void Main::_activate_slot_combo(std::string_view id) {
    if (modal_kind != "slot_combos") return;
    // The id must belong to the page on show, which turns away a press left over from an earlier
    // one.
    if (std::find(slot_combo_ids.begin(), slot_combo_ids.end(), id) == slot_combo_ids.end()) return;
    // Feedback, the save and the notice follow only a combo the battle accepted.
    if (!sim.activate_combo(id)) return;
    haptics.play("upgrade");
    if (_action_feedback) _action_feedback->burst_at(_core_on_screen(), hex(COMBO_COLOR));
    _save_run();
    _update_hud();
    // Builds the page again so that the states match the battle now; the page number is kept.
    _show_slot_combos();
    notify("Комбо включено", 2.0);
}

}  // namespace zivolo
