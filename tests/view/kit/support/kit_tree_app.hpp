#pragma once

// The smallest application around an interface tree, for driving the kit's
// controls with real pointer events on a headless host, and a listener that
// counts what the controls ask of the "ui_audio" group.

#include <string>
#include <string_view>
#include <vector>

#include "audio/ui_audio.hpp"
#include "platform/broadcast_groups.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/app.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"

namespace zivolo::testing {

struct KitTreeApp : App {
    ControlTree tree;
    Color backdrop = Color::from_hex(0x050b14);
    // Presses that no control took: what the game would see as rhythm taps.
    int game_presses = 0;

    void on_resize(Vec2 size) override { tree.set_size(size); }
    void frame(double dt) override {
        tree.process(dt);
        tree.run_deferred();
    }
    void draw(Canvas& canvas) override {
        canvas.clear(backdrop);
        tree.draw(canvas);
    }
    void input_controls(InputEvent& event) override { tree.input(event); }
    void input_after(InputEvent& event) override {
        if (event.kind == InputKind::Press && !event.from_touch) ++game_presses;
    }
};

class UiAudioListener {
public:
    UiAudioListener() {
        _id = BroadcastGroups::shared().join(
            UiAudio::GROUP, [this](std::string_view call) { calls.emplace_back(call); });
    }
    ~UiAudioListener() { BroadcastGroups::shared().leave(_id); }
    UiAudioListener(const UiAudioListener&) = delete;
    UiAudioListener& operator=(const UiAudioListener&) = delete;

    int count(std::string_view call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    std::vector<std::string> calls;

private:
    BroadcastGroups::MemberId _id = 0;
};

}  // namespace zivolo::testing
