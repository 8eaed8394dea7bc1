// The battle interface over the battlefield: the top bar, the six slot panels,
// the bottom row with the energy button and the rhythm readout, and their
// placement from the window's size.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "main/main.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/overlay.hpp"
#include "platform/sdl/progress_bar.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/hud/rhythm_readout.hpp"
#include "view/kit/ability_icon.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"

namespace zivolo {

namespace {

Color hex(uint32_t rgb) {
    return Color::from_hex(rgb);
}

// Interface scale of a window `w` wide.
double interface_scale(double w) {
    // A window 540 wide gives 1.0. The clamp holds the scale at 0.66 below about 356 and at 1.4
    // above 756, so controls stop shrinking or growing past those widths.
    return std::clamp(w / 540.0, 0.66, 1.4);
}

std::string format_int(const char* format, int64_t a) {
    // snprintf cuts longer text to 63 bytes and still ends it with a zero. The format must hold
    // exactly one long long specifier, which is why the argument is cast.
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<long long>(a));
    return text;
}

std::string format_pair(const char* format, int64_t a, int64_t b) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<long long>(a), static_cast<long long>(b));
    return text;
}

std::string format_ints(const char* format, int64_t a, int64_t b, int64_t c) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<long long>(a), static_cast<long long>(b),
                  static_cast<long long>(c));
    return text;
}

constexpr double TOP_SIDE = 20.0;
constexpr double BOTTOM_ROW_TOP = 86.0;  // above the window's bottom
constexpr double BOTTOM_ROW_HEIGHT = 78.0;
constexpr double READOUT_HEIGHT = 66.0;
// The combo line is 16 high, so its lower edge lies 88 above the bottom, two units clear of the
// row that starts at 86.
constexpr double COMBO_LINE_TOP = 104.0;  // above the window's bottom
constexpr float SLOT_CORNER = 10.0f;

}  // namespace

// ---- Factories -------------------------------------------------------------------------

Label* Main::_label(Control& parent, std::string text, float size, uint32_t color, bool wrap) {
    // The parent holds the new label; the returned pointer is only for later text, colour and
    // placement updates.
    return parent.add_child(SharedUI::label(std::move(text), size, hex(color), wrap));
}

NeonButton* Main::_button(Control& parent, std::string text, std::function<void()> action,
                          std::optional<Color> accent) {
    // Without an accent the button is cyan. The font size set next is a default that callers
    // override after this returns.
    NeonButton* b = parent.add_child(SharedUI::button(std::move(text), accent.value_or(hex(CYAN))));
    b->set_font_size(LABEL_FONT_SIZE);
    b->set_cursor(CursorShape::pointing_hand);
    b->pressed.connect(std::move(action));
    return b;
}

StyleBox Main::_box(Color fill, Color border, float radius) {
    StyleBox box;
    box.fill = fill;
    box.border = border;
    box.set_border_width(1.0f);
    box.corner_radius = radius;
    // Only the side margins are set; the top and bottom ones keep whatever StyleBox starts with.
    box.margin_left = box.margin_right = 12.0f;
    return box;
}

// ---- Building ----------------------------------------------------------------------------

void Main::_build_ui() {
    // The battle layer has to exist before the slot panels and the drag preview are built, because
    // both helpers dereference _battle_layer to add their children.
    Control& root = _tree.root();
    // The interface layer lets presses through; only its buttons take theirs.
    _battle_layer = root.make_child<Control>();
    _battle_layer->set_fill_parent(true);
    _battle_layer->set_mouse_filter(MouseFilter::ignore);
    Control& layer = *_battle_layer;

    _title = _label(layer, "REZEZA", 31.0f, INK);
    _status = _label(layer, "", 13.0f, MUTED);
    _core_health = _label(layer, "", 13.0f, CYAN);
    // The readout's box ends at the right margin, so aligning to the end keeps its text away from
    // the status line, which starts at the left margin.
    _core_health->set_h_align(Align::end);
    _wave_bar = layer.make_child<ProgressBar>();
    _wave_bar->set_mouse_filter(MouseFilter::ignore);
    // Fill and border share one colour, so the one-unit border that _box adds does not show as an
    // outline.
    _wave_bar->set_track_style(_box(hex(WAVE_TRACK), hex(WAVE_TRACK), 2.0f));
    _wave_bar->set_fill_style(_box(hex(CYAN), hex(CYAN), 2.0f));
    // The range matches the share of kills that _update_hud computes, already clamped to 0..1.
    _wave_bar->set_range(0.0, 1.0);

    // The button handlers capture this, so the controls must not deliver a press after Main is
    // gone.
    _pause_button = _button(layer, "II", [this] { _toggle_pause(); });
    _pause_button->set_font_size(24.0f);
    _music_button = _button(layer, "♫", [this] { _toggle_music(); });
    _music_button->set_font_size(23.0f);
    _music_button->set_tooltip("Включить или выключить музыку. Ритм сохраняется.");

    _build_slot_panels();

    // This text is only the starting state; _update_hud rewrites it and its tint from auto_build.
    _auto_button = _button(layer, "АВТО: ВЫКЛ", [this] { _toggle_auto(); });
    _auto_button->set_font_size(13.0f);
    _auto_button->set_tooltip("Автоматически выбирать улучшения для текущей сборки.");
    _help_button = _button(layer, "?", [this] { _show_auto_help(); });
    _help_button->set_tooltip("Как работает автовыбор");
    _combo_line = _label(layer, "", 12.0f, MUTED);

    _pulse_button = layer.make_child<PulseButton>();
    _pulse_button->set_release_mode(true);
    _pulse_button->set_tooltip("Выпустить накопленную энергию");
    // The button starts disabled. _update_hud enables it only while there is energy, the battle is
    // not paused and the game is not over.
    _pulse_button->set_disabled(true);
    _pulse_button->pressed.connect([this] { _release_energy(); });
    _rhythm_readout = layer.make_child<RhythmReadout>();

    _storage_label = _label(layer, "НА СКЛАД", 13.0f, STORED_WEAPON_COLOR);
    _storage_label->set_h_align(Align::center);
    _storage_label->hide();

    _build_drag_preview();

    // The dimmer behind a sheet takes every press while it shows.
    auto* modal = root.make_child<Overlay>(Color{0.015f, 0.025f, 0.05f, 0.73f});
    modal->set_fill_parent(true);
    modal->hide();
    // A press beside the sheet's buttons neither taps nor closes: the sheet
    // ends by its own buttons or the back action.
    modal->input_handler = [](const InputEvent&, Vec2) { return true; };
    _modal_layer = modal;
    _build_sheet();
}

void Main::_build_slot_panels() {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        // Each panel keeps raw pointers to its frame and the frame's children, which layout and
        // refresh reuse instead of building controls again.
        SlotPanel& p = _slot_panels[static_cast<size_t>(i)];
        p.frame = _battle_layer->make_child<Control>();
        // Seen by the pointer for its tooltip, but the press falls through:
        // slot presses are found by position before the controls.
        p.frame->set_mouse_filter(MouseFilter::pass);
        // The handler looks the panel up by index at draw time, so a style replaced by
        // _update_slot_panels is drawn without installing a new handler.
        p.frame->draw_handler = [this, i](Canvas& canvas, const Control& c) {
            const SlotPanel& panel = _slot_panels[static_cast<size_t>(i)];
            panel.style.draw(canvas, {0.0, 0.0, c.size().x, c.size().y});
        };
        p.icon = p.frame->make_child<AbilityIcon>();
        // The name and level start with the texts of an empty slot; the refresh replaces them, and
        // the fitting step then sets their font size.
        p.name = _label(*p.frame, "ПУСТО", 10.0f, MUTED);
        p.name->set_h_align(Align::center);
        p.level = _label(*p.frame, "—", 10.0f, MUTED);
        p.level->set_h_align(Align::center);
        p.badge = _label(*p.frame, "✦", 12.0f, COMBO_COLOR);
        p.badge->set_h_align(Align::center);
        p.badge->hide();
    }
}

void Main::_build_drag_preview() {
    _drag_preview = _battle_layer->make_child<Control>();
    _drag_preview->set_mouse_filter(MouseFilter::ignore);
    // The preview's size does not depend on the window, so its children are placed once here in
    // its own coordinates and _layout leaves them alone.
    _drag_preview->set_size(DRAG_PREVIEW_SIZE);
    _drag_preview->draw_handler = [](Canvas& canvas, const Control& c) {
        const StyleBox box = SharedUI::style(hex(CYAN), 6.0f);
        box.draw(canvas, {0.0, 0.0, c.size().x, c.size().y});
    };
    _drag_preview_icon = _drag_preview->make_child<AbilityIcon>();
    // Half of the width left beside the icon goes on each side, which centres it; the name's box
    // starts at 60, below it.
    _drag_preview_icon->set_rect({(DRAG_PREVIEW_SIZE.x - DRAG_PREVIEW_ICON) / 2.0, 10.0,
                                  DRAG_PREVIEW_ICON, DRAG_PREVIEW_ICON});
    _drag_preview_name = _label(*_drag_preview, "", 12.0f, SLOT_NAME_COLOR);
    _drag_preview_name->set_h_align(Align::center);
    _drag_preview_name->set_rect({2.0, 60.0, DRAG_PREVIEW_SIZE.x - 4.0, 18.0});
    _drag_preview->hide();
}

// ---- Layout --------------------------------------------------------------------------------

Rect2 Main::_slot_rect(int slot) const {
    const Vec2 size = _tree.size();
    // What is left after two side margins and one gap fewer than there are slots is shared
    // equally. As an illustration, with six slots, sides of 10 and gaps of 6, a window 400 wide
    // would give (400 - 20 - 30) / 6, about 58.3 each.
    const double width = (size.x - 2.0 * SLOT_SIDE - (SLOT_COUNT - 1) * SLOT_GAP) / SLOT_COUNT;
    // The row hangs from the window's bottom, so a change of height moves the slots without
    // resizing them.
    return {SLOT_SIDE + slot * (width + SLOT_GAP), size.y - SLOT_BOTTOM, std::max(0.0, width),
            SLOT_HEIGHT};
}

void Main::_layout() {
    // Before _build_ui has run there are no controls to place, and the helpers below dereference
    // them unchecked.
    if (!_battle_layer) return;
    const Vec2 size = _tree.size();
    const double w = size.x, h = size.y;
    const double s = interface_scale(w);

    _layout_top(w, s);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        _layout_slot_panel(_slot_panels[static_cast<size_t>(i)], _slot_rect(i));
    }
    _layout_bottom(w, h, s);

    // The arena fills the window between the top bar and the slot row; the
    // battle refuses a rectangle too small for it and keeps its own.
    const Vec2 center_before = sim.center;
    // A short window still asks for at least ARENA_MIN_HEIGHT, so the subtraction cannot request a
    // negative height.
    sim.configure_arena({ARENA_SIDE, ARENA_TOP, w - 2.0 * ARENA_SIDE,
                         std::max(ARENA_MIN_HEIGHT, h - ARENA_HEIGHT_MARGIN)});
    // A moved centre means that gestures and effects begun under the old geometry no longer match
    // what is on screen, so they are dropped. A resize that leaves the centre in place does not
    // interrupt the player.
    if (sim.center.x != center_before.x || sim.center.y != center_before.y) {
        _cancel_pointer();
        _cancel_slot_press();
        if (field) field->clear_effects();
    }
    if (field && _wave_banner) _wave_banner->set_clearance(field->combo_label_rect().y - 10.0);
    _layout_notice();
    _layout_sheet();
    // Weapons still flying in land on the ring where it now stands.
    if (field && !pending_arrival_slots.empty())
        field->set_pending_module_slots(pending_arrival_slots);
    _retarget_arrivals();
}

void Main::_layout_top(double w, double s) {
    // At scale 1.0 the buttons are 48 by 42. At 1.4 the products 67.2 and 58.8 are cut to 60 and
    // 52, and at 0.66 the lower limits of 40 and 36 apply.
    const double button_w = std::clamp(48.0 * s, 40.0, 60.0);
    const double button_h = std::clamp(42.0 * s, 36.0, 52.0);
    const double top = 14.0;
    _pause_button->set_rect({w - TOP_SIDE - button_w, top, button_w, button_h});
    _music_button->set_rect({w - TOP_SIDE - 2.0 * button_w - 8.0, top, button_w, button_h});
    // The title ends 8 units left of the music button. In a window 540 wide that is 540 - 20 - 96
    // - 16 = 408, leaving the title 388 units.
    const double title_right = w - TOP_SIDE - 2.0 * button_w - 16.0;
    _title->set_rect({TOP_SIDE, top, std::max(0.0, title_right - TOP_SIDE), 42.0});

    // The line starts below whichever is taller, the title or the buttons: 14 + 42 + 8 = 64 at
    // scale 1.0, and 74 when the buttons reach 52.
    const double line_y = top + std::max(42.0, button_h) + 8.0;
    const double half = std::max(0.0, (w - 2.0 * TOP_SIDE) / 2.0);
    // The status box runs 30 units past the middle to fit longer wave counts. It overlaps the
    // health box there, but that box's text is aligned to the far end.
    _status->set_rect({TOP_SIDE, line_y, half + 30.0, 18.0});
    _core_health->set_rect({TOP_SIDE + half, line_y, half, 18.0});
    _wave_bar->set_rect({TOP_SIDE, line_y + 24.0, std::max(0.0, w - 2.0 * TOP_SIDE), 4.0});
    // The boss plate sits under the wave bar, above the arena.
    if (_boss_layer) {
        // The layer was created to fill its parent, which has to be switched off for the explicit
        // rectangle below to apply.
        _boss_layer->set_fill_parent(false);
        // The plate starts 10 units under the wave bar's top and ends 6 above the arena; its
        // height falls to zero if no room remains.
        const double boss_top = line_y + 34.0;
        _boss_layer->set_rect({TOP_SIDE, boss_top, std::max(0.0, w - 2.0 * TOP_SIDE),
                               std::max(0.0, ARENA_TOP - 6.0 - boss_top)});
    }
}

void Main::_layout_slot_panel(SlotPanel& panel, Rect2 rect) {
    panel.frame->set_rect(rect);
    // The icon leaves 5 units on each side until a limit applies: a slot 40 wide gets 30, one
    // under 26 still gets 16, and one over 46 stays at 36.
    const double icon = std::clamp(rect.w - 10.0, 16.0, 36.0);
    panel.icon->set_rect({(rect.w - icon) / 2.0, 5.0, icon, icon});
    // With an icon of 36 the name covers 43 to 58 and the level 58 to 73, so the two lines touch
    // without overlapping.
    panel.name->set_rect({1.0, 5.0 + icon + 2.0, std::max(0.0, rect.w - 2.0), 15.0});
    panel.level->set_rect({1.0, 5.0 + icon + 17.0, std::max(0.0, rect.w - 2.0), 15.0});
    panel.badge->set_rect({rect.w - 16.0, 1.0, 15.0, 15.0});
    // Fitting reads the name's width, so it must follow the rectangles set above.
    _fit_slot_texts(panel);
}

void Main::_fit_slot_texts(SlotPanel& panel) {
    // Both labels were given the same width, so the name's width serves for the level too.
    const double room = panel.name->size().x;
    // The key covers what the fit depends on: both texts, the width and the font generation. While
    // it is unchanged the text measuring below is skipped, which matters because each refresh
    // comes through here.
    std::string key = panel.name->text() + "|" + panel.level->text() + "|" + std::to_string(room) +
                      "|" + std::to_string(_tree.fonts_generation());
    if (key == panel.fitted_key) return;
    panel.fitted_key = std::move(key);
    constexpr float SMALLEST = 7.0f;
    // The starting size is a fifth of the width, kept within 9 to 13; a width of 50 starts at 10.
    const float base = static_cast<float>(std::clamp(room / 5.0, 9.0, 13.0));
    for (Label* label : {panel.name, panel.level}) {
        // Each label shrinks on its own in half steps, so a long name does not make the level
        // smaller. At 7 the shrinking stops even if the text is still too wide.
        float size = base;
        while (size > SMALLEST && _tree.text_width(label->text(), size) > room) size -= 0.5f;
        label->set_font_size(size);
    }
}

void Main::_layout_bottom(double w, double h, double s) {
    const double row_top = h - BOTTOM_ROW_TOP;
    // At scale 1.0 the energy button is 76 across. The upper limit is the row's own height, so 1.4
    // gives 78 rather than 106.4 and the button never leaves the row.
    const double d = std::clamp(76.0 * s, 60.0, BOTTOM_ROW_HEIGHT);
    const double energy_x = w - SLOT_SIDE - d;
    _pulse_button->set_rect({energy_x, row_top + (BOTTOM_ROW_HEIGHT - d) / 2.0, d, d});

    // Scale 1.0 gives 104; the limits hold it at 88 in narrow windows and 132 in wide ones.
    const double auto_w = std::clamp(104.0 * s, 88.0, 132.0);
    const double button_h = 36.0;
    const double button_y = row_top + (BOTTOM_ROW_HEIGHT - button_h) / 2.0;
    _auto_button->set_rect({SLOT_SIDE, button_y, auto_w, button_h});
    const double help_x = SLOT_SIDE + auto_w + 6.0;
    // The height is used for both sides, making this button square.
    _help_button->set_rect({help_x, button_y, button_h, button_h});

    const double readout_x = help_x + button_h + 8.0;
    // The readout takes the space left between the help and energy buttons, less a gap of 8 on
    // each side, and shrinks to nothing when they meet.
    _rhythm_readout->set_rect({readout_x, row_top + (BOTTOM_ROW_HEIGHT - READOUT_HEIGHT) / 2.0,
                               std::max(0.0, energy_x - 8.0 - readout_x), READOUT_HEIGHT});
    _combo_line->set_rect(
        {SLOT_SIDE, h - COMBO_LINE_TOP, std::max(0.0, w - 2.0 * SLOT_SIDE), 16.0});
    // The label spans the window so that its centred text sits in the middle; it ends 4 units
    // above the slot row.
    _storage_label->set_rect({0.0, h - SLOT_BOTTOM - 22.0, w, 18.0});
}

// ---- Refresh ---------------------------------------------------------------------------------

void Main::_update_hud() {
    // The field gets this flag even when the interface has not been built, so it comes before the
    // guard.
    if (field) field->set_pulse_clear_ready(sim.pulse_clear_ready());
    if (!_battle_layer) return;

    // A wave with no enemies counted yet would otherwise divide by zero in the bar below; the text
    // still shows the real total.
    const int64_t total = std::max<int64_t>(1, sim.wave_total);
    if (sim.is_campaign()) {
        _status->set_text(format_ints("ЭТАП %02lld · %lld/%lld", sim.campaign_stage, sim.wave_kills,
                                      sim.wave_total));
    } else {
        _status->set_text(
            format_ints("ВОЛНА %lld · %lld/%lld", sim.wave, sim.wave_kills, sim.wave_total));
    }
    _core_health->set_text(format_int("ЯДРО %lld%%", _health_percent()));
    // The warning colour replaces the cyan: multiplied into it, it came out grey.
    _core_health->set_color(hex(sim.health < 0.3 * sim.max_health ? LOW_HEALTH_TINT : CYAN));
    // Seven kills of twenty fill 0.35 of the bar, and kills beyond the total leave it full.
    _wave_bar->set_value(
        std::clamp(static_cast<double>(sim.wave_kills) / static_cast<double>(total), 0.0, 1.0));

    _auto_button->set_text(auto_build ? "АВТО: ВКЛ" : "АВТО: ВЫКЛ");
    // White leaves the button's own colours as they are, while the other tint marks automatic
    // choice as off.
    _auto_button->set_modulate(auto_build ? Color{1, 1, 1, 1} : hex(AUTO_OFF_TINT));
    const bool muted = music.muted();
    _music_button->set_text(muted ? "♪×" : "♫");
    _music_button->set_modulate(muted ? hex(MUTED) : Color{1, 1, 1, 1});

    // The catalog is fetched once and handed on to the slot panels, so they do not ask for it
    // again per slot and agree with the line below.
    const std::vector<Dict> combos = sim.combo_catalog();
    int64_t ready = 0, active = 0;
    for (const Dict& row : combos) {
        ready += row.get(Key("available")).as_bool();
        active += row.get(Key("active")).as_bool();
    }
    // A ready combo takes over the line; the target and active counts return when none is
    // available.
    if (ready > 0) {
        _combo_line->set_text(format_int("КОМБО ГОТОВО: %lld", ready));
        _combo_line->set_color(hex(COMBO_COLOR));
    } else {
        _combo_line->set_text(
            format_pair("ЦЕЛЕЙ %lld · КОМБО %lld", sim.core_target_count(), active));
        _combo_line->set_color(hex(MUTED));
    }

    const double energy = sim.pulse_energy;
    _pulse_button->set_energy(energy);
    _rhythm_readout->set_energy(energy);
    // Written as a negated comparison, the test also disables the button when energy is not a
    // number.
    _pulse_button->set_disabled(!(energy > 0.0) || paused || sim.game_over);

    _update_slot_panels(combos);
}

int64_t Main::_health_percent() const {
    // Multiplied before dividing, so 29 of 100 reads 29 and not 28.
    const double share = 100.0 * sim.health / std::max(1.0, sim.max_health);
    // The cast drops the fraction, so 0.4 of 100 reads 0. A value that is not finite gives 0, and
    // the clamp comes first because casting a double outside the integer's range is undefined.
    return std::isfinite(share) ? static_cast<int64_t>(std::clamp(share, -1e9, 1e9)) : 0;
}

bool Main::_slot_has_ready_combo(int slot) const {
    // This form fetches the catalog for a single question; loops over slots should pass one they
    // already hold.
    return _slot_has_ready_combo(slot, sim.combo_catalog());
}

bool Main::_slot_has_ready_combo(int slot, const std::vector<Dict>& combos) const {
    // An index outside the row, such as -1 for no slot, answers false before it can reach the
    // array.
    if (slot < 0 || slot >= SLOT_COUNT) return false;
    const int kind = sim.module_slots[static_cast<size_t>(slot)];
    if (kind < 0) return false;
    for (const Dict& row : combos) {
        if (!row.get(Key("available")).as_bool()) continue;
        const List* needs = row.get(Key("requires")).list();
        if (!needs) continue;
        // One matching requirement is enough. An entry that is not an integer falls back to -1,
        // which cannot match because empty slots were turned away above.
        for (const Value& v : *needs) {
            if (v.as_int(-1) == kind) return true;
        }
    }
    return false;
}

StyleBox Main::_slot_style(int kind, bool combo_ready, bool highlighted) {
    // The range check protects the colour table; a kind of -1 takes the empty tint.
    const bool weapon = kind >= 0 && kind < CombatSymbols::WEAPON_COUNT;
    Color tint = weapon ? AbilityIcon::COLORS[static_cast<size_t>(kind)] : hex(SLOT_EMPTY_TINT);
    // Later assignments win, so a drop target is cyan even when its weapon also has a ready combo.
    if (combo_ready) tint = hex(COMBO_COLOR);
    if (highlighted) tint = hex(CYAN);
    const bool lit = highlighted || combo_ready;
    // The fill takes only a trace of the tint, and only for a weapon. The border takes 35 percent
    // of it, or the full tint when the slot is lit, so an empty drop target still stands out.
    StyleBox box =
        _box(weapon ? hex(SLOT_FILL).blend(tint, 0.055f) : hex(SLOT_FILL),
             lit ? tint : (weapon ? hex(SLOT_EMPTY_TINT).blend(tint, 0.35f) : hex(SLOT_EMPTY_TINT)),
             SLOT_CORNER);
    box.set_border_width(lit ? 2.0f : 1.0f);
    box.shadow = tint.with_alpha(lit ? 0.45f : 0.1f);
    box.shadow_size = lit ? 10.0f : 4.0f;
    return box;
}

void Main::_update_slot_panels(const std::vector<Dict>& combos) {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        SlotPanel& p = _slot_panels[static_cast<size_t>(i)];
        const bool arriving = std::find(pending_arrival_slots.begin(), pending_arrival_slots.end(),
                                        i) != pending_arrival_slots.end();
        // A weapon still flying in is shown as an empty slot until it lands, although the battle
        // may already hold it there.
        const int kind = arriving ? -1 : sim.module_slots[static_cast<size_t>(i)];
        const bool weapon = kind >= 0 && kind < BattleSimulation::MODULE_COUNT;
        // Levels are stored by weapon kind, not by slot, so the kind read above is the index.
        const int level = weapon ? sim.module_levels[static_cast<size_t>(kind)] : 0;
        const bool combo_ready = weapon && _slot_has_ready_combo(i, combos);
        const bool highlighted = slot_drag_active && slot_drop_index == i;
        const bool pressed = slot_press_index == i;

        p.icon->kind = weapon ? kind : -1;
        p.icon->active = level > 0;
        p.level->set_text(level > 0 ? "УР. " + std::to_string(level) : "—");
        p.level->set_color(weapon ? AbilityIcon::COLORS[static_cast<size_t>(kind)] : hex(MUTED));
        p.name->set_text(weapon ? std::string(MODULE_NAMES[static_cast<size_t>(kind)]) : "ПУСТО");
        p.name->set_color(weapon ? hex(SLOT_NAME_COLOR) : hex(MUTED));
        p.name->set_opacity(level > 0 ? 1.0f : 0.5f);
        p.badge->set_visible(combo_ready);
        p.frame->set_tooltip(combo_ready ? "Доступно комбо · нажми на оружие"
                                         : "Нажми: замена и комбо. Удерживай: перестановка.");
        // Only the slot being dragged fades; a press that has not become a drag leaves it opaque.
        p.frame->set_opacity(slot_drag_active && pressed ? DRAGGED_SLOT_OPACITY : 1.0f);

        // The texts may have changed just above, so they are fitted again without waiting for a
        // layout.
        _fit_slot_texts(p);

        // Kind 3 with a ready combo and no gesture gives "3:true:false:false". The style is
        // rebuilt only when this text differs from the stored one.
        std::string key = std::to_string(kind) + ":" + (combo_ready ? "true" : "false") + ":" +
                          (highlighted ? "true" : "false") + ":" + (pressed ? "true" : "false");
        if (key != p.style_key) {
            p.style = _slot_style(kind, combo_ready, highlighted);
            p.style_key = std::move(key);
        }
    }
}

}  // namespace zivolo
