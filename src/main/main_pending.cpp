// Operations of the run flow that are called at their places in the start-up,
// the frame, the lifecycle and the offline catch-up, and wait for the run flow
// itself: the hangar never opens (so every start goes straight into the
// battle) and a won stage is not yet finished.

#include "main/main.hpp"

namespace zivolo {

bool Main::_finish_campaign() {
    return false;
}
void Main::_show_hangar() {}

}  // namespace zivolo
