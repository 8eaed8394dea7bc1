// The hangar's home tab: the choice of the next battle (mode, stage,
// difficulty) above the turning tower preview, the reward of the chosen stage
// and the buttons that continue or launch a battle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "audio/ui_audio.hpp"
#include "core/profile/progression.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/text_util.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/neon_arena.hpp"

namespace zivolo {

namespace {

constexpr const char* ANY_RESOURCES = "Искры · Детали · Ядра";
constexpr const char* LOCKED = "ЭТАП ЗАКРЫТ";
constexpr const char* LAUNCH = "В БОЙ  ›";
constexpr float STAGE_TITLE_MIN_FONT = 12.0f;
constexpr double MIN_PREVIEW_HEIGHT = 70.0;

// The pattern must hold exactly one int conversion. snprintf cuts the result at 95 bytes, and
// Cyrillic letters take two bytes each in UTF-8, so a long caption uses up the buffer twice as
// fast as its letter count suggests.
std::string printf_text(const char* format, int value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A zero or negative amount counts as nothing. _refresh_home uses this to show the general
// resource names in place of an empty price list.
bool nothing_to_pay(const ResourceAmounts& r) {
    return r.sparks <= 0 && r.details <= 0 && r.cores <= 0;
}

}  // namespace

// Creates the tab's controls with placeholder texts and wires their signals. Captions, visibility
// and the disabled states come from _refresh_home, and rectangles and most font sizes from
// _layout_home, so a new control usually needs a line in all three.
void Hangar::_build_home() {
    home = make_child<Control>();
    home->set_mouse_filter(MouseFilter::ignore);

    struct ModeButton {
        const char* text;
        Color tint;
    };
    const std::array<ModeButton, 3> modes{{{"КАМПАНИЯ", SharedUI::CYAN},
                                           {"СЛОЖНАЯ", SharedUI::PINK},
                                           {"БЕСКОНЕЧНО", SharedUI::VIOLET}}};
    for (size_t i = 0; i < modes.size(); ++i) {
        mode_buttons[i] = home->add_child(SharedUI::button(modes[i].text, modes[i].tint));
        // The handler outlives the loop, so it captures its own copy of the number. The order of
        // the modes table is binding: _choose_mode and _refresh_home both read 0 as campaign, 1 as
        // hard and 2 as endless.
        const int index = static_cast<int>(i);
        mode_buttons[i]->pressed.connect([this, index] { _choose_mode(index); });
    }

    previous_stage_button = home->add_child(SharedUI::button("‹", SharedUI::CYAN));
    previous_stage_button->pressed.connect([this] { _change_stage(-1); });
    next_stage_button = home->add_child(SharedUI::button("›", SharedUI::CYAN));
    next_stage_button->pressed.connect([this] { _change_stage(+1); });

    // The stage's texts and the reward panel take the presses of stage swipes.
    auto takes_stage_presses = [this](Control& c, bool on_reward) {
        c.set_mouse_filter(MouseFilter::stop);
        // The flag is captured by value because the handler runs long after this function has
        // returned. It decides whether a press counts as one on the reward, which is what lets a
        // tap open the stage details.
        c.input_handler = [this, on_reward](const InputEvent& e, Vec2) {
            return on_reward ? _reward_input(e) : _stage_input(e, false);
        };
    };
    stage_title = home->add_child(SharedUI::label("", 22.0f, SharedUI::INK));
    stage_title->set_h_align(Align::center);
    takes_stage_presses(*stage_title, false);
    stage_subtitle = home->add_child(SharedUI::label("", 13.0f, SharedUI::QUIET));
    stage_subtitle->set_h_align(Align::center);
    takes_stage_presses(*stage_subtitle, false);
    hard_line =
        home->add_child(SharedUI::label("Враги: ×3 прочность и урон", 13.0f, SharedUI::PINK));
    hard_line->set_h_align(Align::center);
    takes_stage_presses(*hard_line, false);

    preview = home->make_child<NeonArena>();

    stage_list_button = home->add_child(SharedUI::button("", SharedUI::CYAN));
    stage_list_button->glyph = "stages";
    stage_list_button->pressed.connect([this] { show_stage_list(); });
    endless_line =
        home->add_child(SharedUI::label("∞  СКОЛЬКО ВОЛН ВЫДЕРЖИШЬ?", 15.0f, SharedUI::GOLD));
    endless_line->set_h_align(Align::center);
    endless_line->set_v_align(Align::center);

    reward_panel = home->add_child(SharedUI::panel(SharedUI::CYAN, 8.0f));
    takes_stage_presses(*reward_panel, true);
    reward_title = home->add_child(SharedUI::label("", 11.0f, SharedUI::CYAN));
    reward_text = home->add_child(SharedUI::label("", 14.0f, SharedUI::INK));
    reward_text->set_ellipsis(true);

    // The caption for 0 is only a placeholder: the button stays hidden until _refresh_home finds
    // has_continue set on the first tab.
    continue_button = home->add_child(SharedUI::button(continue_caption(0), SharedUI::CYAN));
    continue_button->glyph = "play";
    continue_button->pressed.connect([this] { continue_requested.emit(); });
    continue_button->hide();

    start_button = home->add_child(SharedUI::button(LAUNCH, SharedUI::PINK, true));
    start_button->glyph = "play";
    // selection() is evaluated at the moment of the press, so the signal carries the mode and
    // stage chosen by then, not those in force when the button was built.
    start_button->pressed.connect([this] { launch_requested.emit(selection()); });
}

// Without a profile, only stage 1 of the normal campaign is open.
bool Hangar::_stage_unlocked(int stage, bool hard) const {
    if (!_profile) return stage == 1 && !hard;
    return _profile->campaign_unlocked(stage, hard);
}

// Derives every caption, highlight and disabled state from the current selection and the profile,
// keeping nothing from the previous call. Code that changes selected_mode, selected_stage or
// selected_hard has to call it afterwards, as _choose_mode and _change_stage do. Before the
// controls exist it returns at once.
void Hangar::_refresh_home() {
    if (!_built) return;
    const bool endless = selected_mode == "endless";
    // Endless mode overrides selected_hard, so the three highlights stay mutually exclusive and
    // the warning about tougher enemies appears in the hard campaign only.
    const bool hard = !endless && selected_hard;
    const std::optional<CampaignInfo> info =
        _profile ? _profile->campaign_info(selected_stage, selected_hard) : std::nullopt;
    const bool unlocked = endless || _stage_unlocked(selected_stage, selected_hard);

    mode_buttons[0]->selected = !endless && !hard;
    mode_buttons[1]->selected = hard;
    mode_buttons[2]->selected = endless;

    if (endless) {
        stage_title->set_text("БЕСКОНЕЧНАЯ ОБОРОНА");
        stage_subtitle->set_text("Новая сборка · Без ограничения волн");
        reward_title->set_text("РЕСУРСЫ И РЕКОРД");
        reward_text->set_text(ANY_RESOURCES);
    } else {
        // A stage with no info or an empty title gets a numbered name: stage 3 becomes "Сектор
        // 03", which is then put in capitals like the other titles.
        const std::string title =
            info && !info->title.empty() ? info->title : printf_text("Сектор %02d", selected_stage);
        stage_title->set_text(TextUtil::to_upper(title));
        const std::string length = info ? duration_text(info->duration) : duration_text(0.0);
        const std::string difficulty =
            info ? TextUtil::format_fixed(info->stage.difficulty, 1) : std::string("—");
        stage_subtitle->set_text(std::string(selected_hard ? "Сложный" : "Обычный") + " · " +
                                 length + " · Сложность " + difficulty + "/10");
        if (unlocked) {
            // The reward is shown only for an open stage; a closed one uses the same two labels to
            // say what has to be finished first.
            reward_title->set_text("НАГРАДА ЗА 3 ЗВЕЗДЫ  ·  УСЛОВИЯ ›");
            reward_text->set_text(
                !info || nothing_to_pay(info->rewards) ? ANY_RESOURCES : cost_text(info->rewards));
        } else {
            reward_title->set_text(LOCKED);
            // Two reasons can close a hard stage. If the hard campaign itself is not open yet, or
            // there is no profile, the text points to the normal campaign; otherwise only the
            // stage before this one is missing.
            const bool hard_closed =
                selected_hard && !(_profile && _profile->campaign_hard_unlocked());
            reward_text->set_text(hard_closed ? "Пройди обычный этап 10"
                                              : "Заверши предыдущий этап");
        }
    }
    hard_line->set_visible(hard);
    start_button->set_text(unlocked ? LAUNCH : LOCKED);
    start_button->set_disabled(!unlocked);

    previous_stage_button->set_visible(!endless);
    next_stage_button->set_visible(!endless);
    // At either end of the range the arrow is greyed out, which matches the clamp in
    // _change_stage: from stage 1, a step back would change nothing.
    previous_stage_button->set_disabled(selected_stage <= 1);
    next_stage_button->set_disabled(selected_stage >= STAGE_COUNT);
    stage_list_button->set_visible(!endless);
    stage_list_button->set_text(printf_text("СПИСОК ЭТАПОВ  ·  %02d / 10", selected_stage));
    endless_line->set_visible(endless);

    continue_button->set_visible(has_continue && current_tab == 0);
    // Has to stay last. _layout_home measures the texts and gives room to hard_line and
    // continue_button only while they are visible, so a layout made before the changes above would
    // use stale sizes.
    _resize_content();
}

// An index outside 0 to 2 is clamped to the nearest mode. A swipe in progress is dropped first, so
// its release cannot change the stage of the newly chosen mode.
void Hangar::_choose_mode(int index) {
    _cancel_stage_gesture();
    const int mode = std::clamp(index, 0, 2);
    if (mode < 2) {
        const bool hard = mode == 1;
        // The stage jumps only when the campaign's difficulty really changes. Going from normal
        // stage 4 to endless and back to normal keeps stage 4, because endless leaves
        // _last_campaign_hard alone; going on to hard picks the first unfinished hard stage.
        if (hard != _last_campaign_hard) selected_stage = _first_unfinished_stage(hard);
        _last_campaign_hard = hard;
    }
    selected_mode = mode == 2 ? "endless" : "campaign";
    selected_hard = mode == 1;
    _refresh_home();
    selection_changed.emit(selection());
}

// Returns the first open stage that has no stars. With stages 1 to 3 open and 3, 1 and 0 stars,
// that is stage 3; if all three had stars, it would still be 3, as the last open one. With no
// profile or no open stage the answer is 1.
int Hangar::_first_unfinished_stage(bool hard) const {
    if (!_profile) return 1;
    int last_unlocked = 0;
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        if (!_profile->campaign_unlocked(stage, hard)) continue;
        if (_profile->campaign_best_stars(stage, hard) == 0) return stage;
        last_unlocked = stage;
    }
    return last_unlocked > 0 ? last_unlocked : 1;
}

// The common gate for arrows, keys and swipes: they work only while the home tab is on screen in
// campaign mode and neither the stage list nor the details are open.
bool Hangar::_stage_navigation_active() const {
    return _built && is_visible_in_tree() && current_tab == 0 && selected_mode == "campaign" &&
           !stage_list && !stage_detail;
}

// Returns true only if the stage really changed, and callers play the feedback sound on that
// result. On the last stage, +1 clamps back to the same number and ends here with no refresh and
// no signal.
bool Hangar::_change_stage(int direction) {
    if (!_stage_navigation_active()) return false;
    const int stage = std::clamp(selected_stage + direction, 1, STAGE_COUNT);
    if (stage == selected_stage) return false;
    selected_stage = stage;
    _refresh_home();
    selection_changed.emit(selection());
    return true;
}

// Handler for the controls that take stage presses. A press records the pointer and its start;
// later events of that same pointer keep the gesture alive or finish it. The result tells whether
// the event was used here.
bool Hangar::_stage_input(const InputEvent& event, bool on_reward) {
    if (event.kind != InputKind::Press) {
        // The rest of a gesture reaches the control that took its press.
        if (_stage_pointer == NO_GESTURE || event.from_touch || event.pointer != _stage_pointer)
            return false;
        // Finger ids are zero or above, so a finger's release always ends the gesture. The mouse
        // needs its left button for that: letting go of the right one in the middle of a swipe
        // leaves the gesture running.
        const bool ends = event.kind == InputKind::Release || event.kind == InputKind::Cancel;
        if (ends && (_stage_pointer >= 0 || event.button == MOUSE_LEFT))
            _finish_stage_gesture(event.position, event.kind == InputKind::Cancel);
        return true;
    }
    if (!_stage_navigation_active()) return false;
    // A mouse event synthesised from a touch is used up without effect; otherwise one finger would
    // count as two pointers.
    if (event.from_touch) return true;
    const bool mouse = event.is_left_mouse();
    // Only the first pointer starts a gesture. A second finger is still consumed, but it does not
    // move the start point.
    if ((mouse || event.is_touch()) && _stage_pointer == NO_GESTURE) {
        _stage_pointer = mouse ? NeonArena::MOUSE_POINTER : event.pointer;
        _stage_start = event.position;
        _stage_opens_reward = on_reward;
    }
    return true;
}

// Sees events ahead of the controls' own pass. The order of claims matters: a running drag of the
// preview comes first, then the check that stage navigation is possible, then the arrow keys, and
// last the rest of a stage gesture whose pointer no control holds any more.
void Hangar::input_before(InputEvent& event) {
    if (event.accepted) return;
    if (preview && preview->dragging()) {
        preview->input_before(event);
        if (event.accepted) return;
    }
    // If the tab is left or a dialog opens in mid-swipe, the gesture is forgotten, so its later
    // release does nothing.
    if (!_stage_navigation_active()) {
        _cancel_stage_gesture();
        return;
    }
    if (event.kind == InputKind::Key) {
        // A pressed arrow key is accepted even at the first or last stage, where nothing changes,
        // so it does not go on to other handlers. Only a real change makes a sound.
        if (event.pressed && (event.key == KeyCode::Left || event.key == KeyCode::Right)) {
            if (_change_stage(event.key == KeyCode::Left ? -1 : +1)) UiAudio::play_ui_feedback();
            event.accept();
        }
        return;
    }
    if (_stage_pointer == NO_GESTURE) return;
    const bool own = event.pointer == _stage_pointer && !event.from_touch;
    // While the control that took the press still holds its pointer, the
    // controls' pass hands it the rest of the gesture (and forgets the hold).
    const ControlTree* t = tree();
    if (own && t && t->holder(event.pointer)) return;
    if (_stage_pointer >= 0) {
        // A touch gesture: every finger and every synthesised mouse event stays here.
        if (!event.is_touch() && !event.from_touch) return;
        event.accept();
        if (own && event.kind == InputKind::Release) _finish_stage_gesture(event.position, false);
        if (own && event.kind == InputKind::Cancel) _finish_stage_gesture(event.position, true);
        return;
    }
    // During a mouse gesture, fingers are swallowed so that they cannot press other controls.
    if (event.from_touch || event.is_touch()) {
        event.accept();
        return;
    }
    if (event.kind == InputKind::Motion) {
        event.accept();
    } else if (event.kind == InputKind::Release && event.button == MOUSE_LEFT) {
        event.accept();
        _finish_stage_gesture(event.position, false);
    } else if (event.kind == InputKind::Cancel && event.button == MOUSE_LEFT) {
        event.accept();
        _finish_stage_gesture(event.position, true);
    }
}

// Judges the whole gesture by the line from its start to its end; the path between them does not
// count. Moving left goes to the next stage and moving right to the previous one.
void Hangar::_finish_stage_gesture(Vec2 point, bool cancelled) {
    const Vec2 travel{point.x - _stage_start.x, point.y - _stage_start.y};
    const bool on_reward = _stage_opens_reward;
    // Clears the state only after travel and on_reward have been read, and before a stage changes
    // or the details open, so both begin with no gesture pending.
    _cancel_stage_gesture();
    if (cancelled) return;
    const double dx = std::abs(travel.x);
    const double dy = std::abs(travel.y);
    // The movement has to be long enough and clearly more horizontal than vertical. A long
    // vertical drag fails this test and the tap test below, and so does nothing.
    if (dx >= SWIPE_DISTANCE && dx > SWIPE_SLOPE * dy) {
        if (_change_stage(travel.x < 0.0 ? +1 : -1)) UiAudio::play_ui_feedback();
        return;
    }
    if (std::hypot(dx, dy) < TAP_DISTANCE && on_reward) show_stage_details();
}

void Hangar::_cancel_stage_gesture() {
    _stage_pointer = NO_GESTURE;
    _stage_opens_reward = false;
}

// Starts at 22 times the scale, but at least 16, and shrinks by one until the title fits or
// reaches the minimum. With s = 0.95 the sizes run 20.9, 19.9 and so on down to 12.9, then 11.9,
// so a fractional start can end slightly below 12. Without a tree nothing can be measured and the
// starting size stays.
void Hangar::_fit_stage_title(double width, double s) {
    float size = static_cast<float>(std::max(16.0, 22.0 * s));
    const ControlTree* t = tree();
    while (t && size > STAGE_TITLE_MIN_FONT && t->text_width(stage_title->text(), size) > width) {
        size -= 1.0f;
    }
    stage_title->set_font_size(size);
}

// Places rows from the top down to y and from the bottom up to bottom, then gives the gap between
// them to the preview. Fonts are set before minimum_size() is read, since the row heights depend
// on them.
void Hangar::_layout_home(double width, double height, double s) {
    const bool endless = selected_mode == "endless";
    const double gap = 8.0 * s;
    const float button_font = static_cast<float>(std::max(11.0, SharedUI::BUTTON_FONT_SIZE * s));
    double y = 0.0;

    // Three equal buttons, unless one caption would not fit its third: then
    // each takes its caption's room and they share what is left.
    const double mode_h = std::max(36.0, 44.0 * s);
    const double row = std::max(0.0, width - 2.0 * gap);
    const float mode_font = std::max(NeonButton::MIN_FONT_SIZE, button_font - 2.0f);
    std::array<double, 3> needs{};
    double total = 0.0;
    bool equal = true;
    for (size_t i = 0; i < mode_buttons.size(); ++i) {
        const ControlTree* t = tree();
        needs[i] =
            (t ? t->text_width(mode_buttons[i]->text(), mode_font) : 0.0) + NeonButton::TEXT_PAD_X;
        total += needs[i];
        equal = equal && needs[i] <= row / 3.0;
    }
    double x = 0.0;
    for (size_t i = 0; i < mode_buttons.size(); ++i) {
        // For a row of 360, needs of 90, 100 and 140 exceed an equal third of 120 but total 330,
        // so each button gets 10 more: 100, 110 and 150. Needs of 100, 120 and 180 total 400 and
        // are scaled down to 90, 108 and 162. The test for a zero total keeps the last branch from
        // dividing by zero.
        const double w = equal || total <= 0.0 ? row / 3.0
                         : total <= row        ? needs[i] + (row - total) / 3.0
                                               : row * needs[i] / total;
        mode_buttons[i]->set_font_size(mode_font);
        mode_buttons[i]->set_rect({x, y, w, mode_h});
        x += w + gap;
    }
    y += mode_h + gap;

    // Endless mode hides the arrows, so they take no width and the title gains their room.
    const double arrow = endless ? 0.0 : std::max(34.0, 40.0 * s);
    const double title_w = std::max(0.0, width - 2.0 * (arrow + gap));
    _fit_stage_title(title_w, s);
    const double title_h = std::max(arrow, stage_title->minimum_size().y);
    previous_stage_button->set_rect({0.0, y, arrow, arrow});
    next_stage_button->set_rect({width - arrow, y, arrow, arrow});
    stage_title->set_rect({arrow + gap, y, title_w, title_h});
    y += title_h + 2.0 * s;

    const float small_font = static_cast<float>(std::max(11.0, 13.0 * s));
    stage_subtitle->set_font_size(small_font);
    hard_line->set_font_size(small_font);
    // Both lines use the same font size, so one measured height serves for both.
    const double line_h = stage_subtitle->minimum_size().y;
    stage_subtitle->set_rect({0.0, y, width, line_h});
    y += line_h;
    if (hard_line->is_visible()) {
        hard_line->set_rect({0.0, y, width, line_h});
        y += line_h;
    }
    y += gap;

    // From the bottom up: start, continue, reward panel, map button.
    double bottom = height;
    const double start_h = std::max(46.0, 58.0 * s);
    start_button->set_font_size(static_cast<float>(std::max(14.0, 21.0 * s)));
    // With height 600 and s = 1 the button spans 542 to 600 and bottom moves to 534; a visible
    // continue button then spans 488 to 534 and leaves bottom at 480.
    start_button->set_rect({0.0, bottom - start_h, width, start_h});
    bottom -= start_h + gap;
    if (continue_button->is_visible()) {
        const double continue_h = std::max(38.0, 46.0 * s);
        continue_button->set_font_size(button_font);
        continue_button->set_rect({0.0, bottom - continue_h, width, continue_h});
        bottom -= continue_h + gap;
    }
    reward_title->set_font_size(static_cast<float>(std::max(10.0, 11.0 * s)));
    reward_text->set_font_size(static_cast<float>(std::max(11.0, 14.0 * s)));
    const double reward_pad = 10.0 * s;
    const double reward_h =
        reward_title->minimum_size().y + reward_text->minimum_size().y + 2.0 * reward_pad;
    reward_panel->set_rect({0.0, bottom - reward_h, width, reward_h});
    reward_title->set_rect({reward_pad, bottom - reward_h + reward_pad, width - 2.0 * reward_pad,
                            reward_title->minimum_size().y});
    reward_text->set_rect({reward_pad, bottom - reward_pad - reward_text->minimum_size().y,
                           width - 2.0 * reward_pad, reward_text->minimum_size().y});
    bottom -= reward_h + gap;
    const double map_h = std::max(36.0, 42.0 * s);
    stage_list_button->set_font_size(std::max(10.0f, button_font - 2.0f));
    stage_list_button->set_rect({0.0, bottom - map_h, width, map_h});
    endless_line->set_font_size(static_cast<float>(std::max(12.0, 15.0 * s)));
    // Shares its rectangle with the stage list button. _refresh_home shows only one of the two at
    // a time.
    endless_line->set_rect({0.0, bottom - map_h, width, map_h});
    bottom -= map_h + gap;

    // The preview keeps at least 70 units of height. With y at 160 and bottom at 210 only 50 are
    // free, so it reaches 20 past bottom instead of shrinking further.
    preview->set_rect({0.0, y, width, std::max(MIN_PREVIEW_HEIGHT, bottom - y)});
}

}  // namespace zivolo
