#pragma once

// An application that writes down everything the host tells it, for tests of
// the host and of input.

#include <functional>
#include <string>
#include <vector>

#include "platform/input_event.hpp"
#include "platform/sdl/app.hpp"

namespace zivolo::testing {

class RecordingApp : public App {
public:
    struct Seen {
        std::string pass;  // "before", "controls", "after"
        InputEvent event;
    };

    void frame(double dt) override {
        frames.push_back(dt);
        calls.push_back("frame");
        if (on_frame) on_frame(dt);
    }
    void draw(Canvas&) override {
        ++draws;
        calls.push_back("draw");
    }
    void on_resize(Vec2 size) override { resizes.push_back(size); }
    void on_focus_lost() override { calls.push_back("focus_lost"); }
    void on_focus_gained() override { calls.push_back("focus_gained"); }
    void on_background() override { calls.push_back("background"); }
    void on_foreground() override { calls.push_back("foreground"); }
    void on_close_requested() override {
        calls.push_back("close_requested");
        if (on_close) on_close();
    }
    void on_back() override { calls.push_back("back"); }

    void input_before(InputEvent& e) override { take("before", e); }
    void input_controls(InputEvent& e) override { take("controls", e); }
    void input_after(InputEvent& e) override { take("after", e); }

    // Every event as the first pass saw it.
    std::vector<InputEvent> events() const {
        std::vector<InputEvent> out;
        for (const auto& s : seen) {
            if (s.pass == "before") out.push_back(s.event);
        }
        return out;
    }

    std::vector<double> frames;
    std::vector<std::string> calls;
    std::vector<Vec2> resizes;
    std::vector<Seen> seen;
    int draws = 0;
    // The pass that takes every event ("" for none).
    std::string accepting_pass;
    std::function<void(double)> on_frame;
    std::function<void()> on_close;

private:
    void take(const char* pass, InputEvent& e) {
        if (accepting_pass == pass) e.accept();
        seen.push_back({pass, e});
        calls.push_back(std::string("input_") + pass);
    }
};

}  // namespace zivolo::testing
