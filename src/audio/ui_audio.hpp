#pragma once

// The interface's way to ask for its click and its ring ticks without holding
// whoever plays them: calls to the broadcast group "ui_audio", whose member is
// the controller.

#include <string_view>

namespace zivolo {

class UiAudio {
public:
    static constexpr std::string_view GROUP = "ui_audio";
    static constexpr std::string_view PLAY_UI_FEEDBACK = "play_ui_feedback";
    static constexpr std::string_view PLAY_ROTATION_FEEDBACK = "play_rotation_feedback";

    // The click of a pressed button (sound and vibration); how many members heard it.
    static int play_ui_feedback();
    // One tick of a turned ring or tower preview.
    static int play_rotation_feedback();
};

}  // namespace zivolo
