// Battle input: rhythm taps at the music's time, the ring turned by a circular
// drag, slot presses that open a slot's sheet or, held, drag a weapon to
// another slot, and the release of the stored energy.
//
// Presses are taken after the controls, so buttons keep theirs; once a ring
// drag or a slot press runs, its moves and its release are caught before the
// controls, so a finger sliding over a button is not taken by it.

#include <algorithm>
#include <cmath>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/kit/ability_icon.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double length(Vec2 v) {
    return std::hypot(v.x, v.y);
}

double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

Vec2 minus(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

bool contains(const Rect2& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

Vec2 rect_center(const Rect2& r) {
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}

int64_t sector_of(double angle) {
    return static_cast<int64_t>(std::floor(angle / Main::ROTATION_SECTOR));
}

bool left_held(const InputEvent& event) {
    return (event.buttons & mouse_mask(MOUSE_LEFT)) != 0;
}

}  // namespace

// ---- Input passes ------------------------------------------------------------------------

void Main::input_before(InputEvent& event) {
    if (!_started) return;
    // Over the battle the hangar keeps its stage keys, swipes and tower drag.
    if (_hangar && _hangar_visible()) {
        _hangar->input_before(event);
        return;
    }
    if (!event.is_pointer()) return;
    if (_handle_slot_input(event)) {
        event.accept();
        return;
    }
    if (!dragging) return;
    if (drag_touch_id >= 0) {
        if (event.pointer != drag_touch_id) return;
        if (event.kind == InputKind::Release || event.kind == InputKind::Cancel) {
            _pointer_up(event.position, event.kind == InputKind::Cancel, event.time_usec);
            event.accept();
        } else if (event.kind == InputKind::Motion) {
            _pointer_move(event.position);
            event.accept();
        }
        return;
    }
    // A mouse drag hears only the real mouse.
    if (!event.is_real_mouse()) return;
    if (event.kind == InputKind::Release && event.button == MOUSE_LEFT) {
        _pointer_up(event.position, false, event.time_usec);
        event.accept();
    } else if (event.kind == InputKind::Cancel && event.button == MOUSE_LEFT) {
        _pointer_up(event.position, true, event.time_usec);
        event.accept();
    } else if (event.kind == InputKind::Motion) {
        // Held motion turns; motion without the button means it was let go
        // outside the window.
        if (left_held(event)) {
            _pointer_move(event.position);
        } else {
            _cancel_pointer(event.time_usec);
        }
        event.accept();
    }
}

void Main::input_controls(InputEvent& event) {
    _tree.input(event);
}

void Main::input_after(InputEvent& event) {
    if (!_started) return;
    // The pause key works on every screen.
    if (event.is_action_pressed("pause_battle")) {
        _toggle_pause();
        event.accept();
        return;
    }
    if (paused || sim.game_over || _hangar_visible() || _sheet_open()) return;
    if (event.is_action_pressed("pulse")) {
        _pulse(std::nullopt, event.time_usec);
        event.accept();
        return;
    }
    if (event.kind != InputKind::Press) return;
    if (event.is_touch()) {
        // A second finger during a ring drag is swallowed: no tap, no drag.
        if (!dragging) _pointer_down(event.position, event.pointer, event.time_usec);
        if (dragging) event.accept();
        return;
    }
    if (!event.is_left_mouse() || event.device < 0) return;
    if (dragging && drag_touch_id >= 0) return;
    _pointer_down(event.position, -1, event.time_usec);
    if (dragging) event.accept();
}

// ---- Input time ----------------------------------------------------------------------------

double Main::_event_age(uint64_t event_usec) const {
    if (event_usec == 0) return 0.0;
    const uint64_t now = _clocks.ticks_usec();
    // Events reach the game at the start of a frame, so one that claims to be
    // older than the frame before happened then at the earliest.
    const uint64_t at = std::clamp(event_usec, std::min(_frame_usec, now), now);
    return static_cast<double>(now - at) / 1e6;
}

double Main::_event_music_time(uint64_t event_usec) {
    const double now = music.transport_time();
    return std::max(0.0, now - _event_age(event_usec));
}

// ---- Rhythm taps and the release ----------------------------------------------------------

void Main::_pulse(std::optional<Vec2> point, uint64_t event_usec) {
    if (paused || application_inactive || sim.game_over || sim.campaign_complete) return;
    _tap_point = point;
    // Graded when the finger landed, not when the frame got to it.
    sim.trigger_rhythm_pulse(_event_music_time(event_usec));
    _dispatch_events();
    _update_hud();
}

void Main::_release_energy() {
    if (paused || sim.game_over) return;
    if (!sim.release_energy_pulse()) return;
    _dispatch_events();
    _update_hud();
}

// ---- Ring drag ---------------------------------------------------------------------------------

void Main::_pointer_down(Vec2 point, int touch_id, uint64_t event_usec) {
    if (dragging || slot_press_index >= 0 || paused || sim.game_over) return;
    if (!finite(point) || _sheet_open()) return;
    const Vec2 size = _tree.size();
    if (!contains({0.0, 0.0, size.x, size.y}, point)) return;

    // Every press that no control took is a tap, wherever it lands.
    _pulse(point, event_usec);
    if (!contains(sim.arena, point)) return;
    // The tap may have ended the battle or opened something.
    if (paused || sim.game_over) return;

    dragging = true;
    drag_engaged = false;
    drag_touch_id = touch_id;
    drag_start = drag_previous_point = point;
    drag_angle = sim.ring_angle;
    drag_angle_valid = length(minus(point, sim.center)) >= DRAG_CENTER_RADIUS;
    drag_last_sector = sector_of(sim.ring_angle);
}

void Main::_pointer_move(Vec2 point) {
    if (!dragging || paused || sim.game_over || !finite(point)) return;
    if (!drag_engaged) {
        if (length(minus(point, drag_start)) < DRAG_DEADZONE) return;
        // The ring may have turned by itself since the press.
        drag_angle = sim.ring_angle;
        drag_last_sector = sector_of(drag_angle);
        drag_engaged = true;
    }
    const Vec2 previous = minus(drag_previous_point, sim.center);
    const Vec2 offset = minus(point, sim.center);
    drag_previous_point = point;

    // Near the core an angle means nothing: such moves only set a new reference.
    if (length(offset) < DRAG_CENTER_RADIUS) {
        drag_angle_valid = false;
        return;
    }
    if (!drag_angle_valid) {
        drag_angle_valid = true;
        return;
    }
    const Vec2 segment = minus(offset, previous);
    const double segment_squared = dot(segment, segment);
    if (segment_squared > 0.0) {
        const double t = std::clamp(-dot(previous, segment) / segment_squared, 0.0, 1.0);
        const Vec2 nearest = {previous.x + segment.x * t, previous.y + segment.y * t};
        if (length(nearest) < DRAG_CENTER_RADIUS) return;
    }

    const double cross = previous.x * offset.y - previous.y * offset.x;
    drag_angle += std::atan2(cross, dot(previous, offset));
    sim.set_manual_angle(drag_angle);

    const int64_t sector = sector_of(drag_angle);
    const int64_t ticks =
        std::min<int64_t>(MAX_TICKS_PER_MOVE, std::llabs(sector - drag_last_sector));
    for (int64_t i = 0; i < ticks; ++i) sound.play_rotation_tick();
    _drag_ticks_played += ticks;
    drag_last_sector = sector;
}

void Main::_pointer_up(Vec2 point, bool cancelled, uint64_t event_usec) {
    if (!dragging) return;
    if (!cancelled) _pointer_move(point);
    _cancel_pointer(event_usec);
}

void Main::_cancel_pointer(uint64_t event_usec) {
    // The ring turns by itself again from the next beat after the release.
    if (dragging && drag_engaged) sim.release_manual_aim(_event_music_time(event_usec));
    dragging = false;
    drag_engaged = false;
    drag_angle_valid = false;
    drag_touch_id = -1;
}

// ---- Slot presses ------------------------------------------------------------------------------

int Main::_slot_at_point(Vec2 point) const {
    if (!finite(point)) return -1;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (contains(_slot_rect(i), point)) return i;
    }
    return -1;
}

bool Main::_handle_slot_input(const InputEvent& event) {
    const auto shown = [](const Control* layer) { return layer && layer->is_visible(); };
    if (_hangar_visible() || shown(_draft_layer) || shown(_campaign_result_layer) ||
        shown(_defeat_layer) || draft_confirming) {
        return false;
    }
    const bool ends = event.kind == InputKind::Release || event.kind == InputKind::Cancel;

    if (slot_press_index >= 0) {
        if (event.kind == InputKind::Key || event.kind == InputKind::Wheel) return false;
        if (slot_pointer_id >= 0) {
            if (event.pointer == slot_pointer_id) {
                if (ends) {
                    _finish_slot_press(event.position, event.kind == InputKind::Cancel);
                } else if (event.kind == InputKind::Motion) {
                    _move_slot_press(event.position);
                }
            }
            return true;
        }
        if (event.is_real_mouse()) {
            if (ends && event.button == MOUSE_LEFT) {
                _finish_slot_press(event.position, event.kind == InputKind::Cancel);
            } else if (event.kind == InputKind::Motion) {
                if (left_held(event)) {
                    _move_slot_press(event.position);
                } else {
                    _cancel_slot_press();
                }
            }
        }
        return true;
    }

    if (event.kind != InputKind::Press) return false;
    if (dragging || _sheet_open() || sim.game_over || application_inactive) return false;
    if (!event.is_touch() && !(event.is_left_mouse() && event.device >= 0)) return false;
    const int slot = _slot_at_point(event.position);
    if (slot < 0) return false;

    slot_press_index = slot;
    slot_pointer_id = event.is_touch() ? event.pointer : -1;
    // The hold counts from the press itself.
    slot_press_elapsed = _event_age(event.time_usec);
    slot_press_origin = slot_pointer_position = event.position;
    slot_press_canceled = false;
    slot_drag_active = false;
    slot_drop_index = -1;
    _update_hud();
    return true;
}

void Main::_update_slot_hold(double delta) {
    if (slot_press_index < 0) return;
    if (application_inactive || _sheet_open() || sim.game_over) {
        _cancel_slot_press();
        return;
    }
    slot_press_elapsed += delta;
    if (slot_drag_active || slot_press_canceled || slot_press_elapsed < SLOT_HOLD_SECONDS) return;
    const int kind = sim.module_slots[static_cast<size_t>(slot_press_index)];
    // An empty slot has nothing to drag.
    if (kind < 0) return;

    _cancel_pointer();
    slot_drag_active = true;
    slot_drop_index = slot_press_index;
    if (_drag_preview) {
        _drag_preview_icon->kind = kind;
        _drag_preview_icon->active = sim.module_levels[static_cast<size_t>(kind)] > 0;
        _drag_preview_name->set_text(std::string(MODULE_NAMES[static_cast<size_t>(kind)]));
        _drag_preview->show();
        _move_drag_preview(slot_pointer_position);
    }
    sound.play_ui();
    _update_hud();
}

void Main::_move_drag_preview(Vec2 point) {
    if (!_drag_preview) return;
    const Vec2 size = _tree.size();
    const double x = std::clamp(point.x - DRAG_PREVIEW_SIZE.x / 2.0, 4.0,
                                std::max(4.0, size.x - DRAG_PREVIEW_SIZE.x - 4.0));
    const double y = std::clamp(point.y - DRAG_PREVIEW_LIFT, 4.0,
                                std::max(4.0, size.y - DRAG_PREVIEW_SIZE.y - 4.0));
    _drag_preview->set_position({x, y});
    _drag_preview->set_opacity(slot_drop_index >= 0 ? 1.0f : DRAG_PREVIEW_OFF_SLOT_OPACITY);
}

void Main::_move_slot_press(Vec2 point) {
    if (slot_press_index < 0 || !finite(point)) return;
    slot_pointer_position = point;
    if (!slot_drag_active) {
        if (length(minus(point, slot_press_origin)) > SLOT_TAP_SLOP) slot_press_canceled = true;
        return;
    }
    slot_drop_index = _slot_at_point(point);
    _move_drag_preview(point);
    _update_hud();
}

void Main::_finish_slot_press(Vec2 point, bool cancelled) {
    if (slot_press_index < 0) return;
    const int origin = slot_press_index;
    const bool was_drag = slot_drag_active;
    const bool tap = !cancelled && !slot_press_canceled && finite(point) &&
                     length(minus(point, slot_press_origin)) <= SLOT_TAP_SLOP;
    const int target = finite(point) ? _slot_at_point(point) : -1;

    if (was_drag && !cancelled && target >= 0 && target != origin &&
        sim.swap_slots(origin, target)) {
        haptics.play("upgrade");
        const int moved = sim.module_slots[static_cast<size_t>(target)];
        if (moved >= 0) {
            if (_action_feedback)
                _action_feedback->fly_icon(moved, rect_center(_slot_rect(origin)),
                                           rect_center(_slot_rect(target)),
                                           AbilityIcon::COLORS[static_cast<size_t>(moved)]);
        }
        _save_run();
        sound.play_ui();
    }
    _cancel_slot_press();
    if (!was_drag && tap) {
        // Every slot's sheets open on their first pages.
        inventory_page = 0;
        slot_combo_page = 0;
        sound.play_ui();
        _show_slot_menu(origin);
    }
}

void Main::_cancel_slot_press() {
    slot_press_index = -1;
    slot_pointer_id = -1;
    slot_press_elapsed = 0.0;
    slot_press_origin = slot_pointer_position = {};
    slot_press_canceled = false;
    slot_drag_active = false;
    slot_drop_index = -1;
    if (_drag_preview) _drag_preview->hide();
    _update_hud();
}

}  // namespace zivolo
