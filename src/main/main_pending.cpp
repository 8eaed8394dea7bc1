// Operations of the controller that belong to the run flow and the offline
// catch-up. Each is called at its place in the start-up, the frame and the
// lifecycle, and does little or nothing yet: the hangar never opens (so every
// start goes straight into the battle) and time away is not caught up.

#include "main/main.hpp"

namespace zivolo {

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

// ---- Run flow ------------------------------------------------------------------

bool Main::_finish_campaign() {
    return false;
}
void Main::_show_hangar() {}

}  // namespace zivolo
