// Operations of the controller that belong to the offline catch-up. Each is
// called at its place in the start-up, the frame, the lifecycle and the run
// flow, and does little or nothing yet: time away is not caught up.

#include "main/main.hpp"

namespace zivolo {

bool Main::_settle_offline_rewards() {
    return true;
}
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
void Main::_enable_endless_background() {}

}  // namespace zivolo
