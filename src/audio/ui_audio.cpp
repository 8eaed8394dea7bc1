/*
 * Passes each feedback request to the shared broadcast groups and returns the result of that call.
 */
#include "audio/ui_audio.hpp"

#include "platform/broadcast_groups.hpp"

namespace zivolo {

int UiAudio::play_ui_feedback() {
    return BroadcastGroups::shared().call(GROUP, PLAY_UI_FEEDBACK);
}

int UiAudio::play_rotation_feedback() {
    return BroadcastGroups::shared().call(GROUP, PLAY_ROTATION_FEEDBACK);
}

}  // namespace zivolo
