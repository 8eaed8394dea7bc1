// Operations of the controller that belong to the profile, the rewards, the
// run flow, the offline catch-up and the sheets. Each is called at its
// place in the start-up, the frame and the lifecycle, and does little or
// nothing yet: a profile always starts fresh and is never written, the hangar
// never opens (so every start goes straight into the battle), and a sheet is
// the dimmer alone, closed by a press on it.

#include "main/main.hpp"

namespace zivolo {

// ---- Profile -----------------------------------------------------------

bool Main::_load_profile() {
    return false;
}

// ---- Offline catch-up ------------------------------------------------------------------

void Main::_settle_offline_rewards() {}
bool Main::_start_offline_catchup() {
    return false;
}
bool Main::_advance_offline_catchup(int64_t budget_usec) {
    (void)budget_usec;
    return true;
}
void Main::_finish_offline_catchup() {
    offline_calculating = false;
}
double Main::_offline_simulated_seconds() const {
    return 0.0;
}
void Main::_set_sheet_subtitle(std::string text) {
    (void)text;
}
void Main::_show_offline_result() {}
bool Main::_endless_background_allowed() const {
    return false;
}

// ---- Run flow and rewards ------------------------------------------------------------------

bool Main::_finish_campaign() {
    return false;
}
void Main::_show_hangar() {}
void Main::_present_resources() {}
void Main::_reset_resource_tracking() {}
bool Main::_claim_resources() {
    return false;
}
void Main::_collect_battle_resources() {}
bool Main::_sync_boss_rewards() {
    return false;
}

// ---- Sheets ------------------------------------------------------------------------------------

void Main::_show_menu(std::string_view title, std::string_view subtitle) {
    (void)title;
    (void)subtitle;
    // Until the sheet has its buttons, the dimmer alone says the battle waits.
    resume_pending = false;
    modal_kind = "pause";
    if (_modal_layer) _modal_layer->show();
}

void Main::_toggle_pause() {
    if (_hangar_visible() || sim.game_over) return;
    if (!paused || resume_pending) {
        paused = true;
        resume_pending = false;
        accumulator = 0.0;
        _cancel_pointer();
        _save_run();
        _show_menu("ПАУЗА", "Бой на паузе. Можно вернуться позже.");
        return;
    }
    if (_modal_layer) _modal_layer->hide();
    modal_kind.clear();
    menu_slot = -1;
    _request_resume();
}

void Main::_layout_sheet() {}

void Main::_show_slot_menu(int slot) {
    menu_slot = slot;
    paused = true;
    accumulator = 0.0;
    _cancel_pointer();
    _show_menu(slot >= 0 && slot < SLOT_COUNT && sim.module_slots[static_cast<size_t>(slot)] < 0
                   ? "СВОБОДНЫЙ СЛОТ"
                   : "СЛОТ",
               "");
    modal_kind = "slot";
}

void Main::_toggle_music() {
    music.set_muted(!music.muted());
    _save_run();
    _update_hud();
}

void Main::_show_auto_help() {
    paused = true;
    accumulator = 0.0;
    _cancel_pointer();
    _show_menu("АВТОВЫБОР", "");
    modal_kind = "auto_help";
}

}  // namespace zivolo
