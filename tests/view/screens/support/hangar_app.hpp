#pragma once

// A headless host around one hangar for the hangar's tests: the application
// hands every event to the hangar's pass before the controls, as the
// controller does, and the helpers press, drag and look through its controls.

#include <functional>
#include <string>
#include <vector>

#include "core/profile/progression.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/label.hpp"
#include "view/kit/support/kit_tree_app.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo::testing {

struct HangarApp : KitTreeApp {
    Hangar* hangar = nullptr;
    // Keys that neither the hangar nor the controls took.
    int keys_after = 0;
    void input_before(InputEvent& event) override {
        if (hangar) hangar->input_before(event);
    }
    void input_after(InputEvent& event) override {
        KitTreeApp::input_after(event);
        if (event.kind == InputKind::Key) ++keys_after;
    }
};

inline Vec2 centre(const Control& c) {
    const Rect2 r = c.global_rect();
    return {r.x + r.w * 0.5, r.y + r.h * 0.5};
}

// Every control under `root` (itself included), depth first.
inline void visit(const Control& root, const std::function<void(const Control&)>& see) {
    see(root);
    for (size_t i = 0; i < root.child_count(); ++i) visit(*root.child(i), see);
}

// The texts of every visible label under `root`, in tree order.
inline std::vector<std::string> label_texts(const Control& root) {
    std::vector<std::string> texts;
    visit(root, [&](const Control& c) {
        const auto* label = dynamic_cast<const Label*>(&c);
        if (label && c.is_visible_in_tree()) texts.push_back(label->text());
    });
    return texts;
}

// The first visible label under `root` showing exactly `text`, or null.
inline const Label* find_label(const Control& root, const std::string& text) {
    const Label* found = nullptr;
    visit(root, [&](const Control& c) {
        const auto* label = dynamic_cast<const Label*>(&c);
        if (!found && label && c.is_visible_in_tree() && label->text() == text) found = label;
    });
    return found;
}

// A left click, and a left-button drag, through the host's event queue.
// Presses reach the hangar without drawing a frame; only the per-frame pass
// needs a step().
inline void click_at(HeadlessDriver& driver, Vec2 p) {
    driver.mouse_press(p);
    driver.pump();
    driver.mouse_release(p);
    driver.pump();
}
inline void drag(HeadlessDriver& driver, Vec2 from, Vec2 to) {
    driver.mouse_press(from);
    driver.pump();
    driver.mouse_move(to, mouse_mask(MOUSE_LEFT));
    driver.pump();
    driver.mouse_release(to);
    driver.pump();
}

// One hangar on a headless host of `width` x `height`, showing `profile`, with
// every signal it emits written into `log` as "name(arguments)".
struct HangarHost {
    HangarHost(int width = 360, int height = 640) : driver(app, width, height) {
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
        hangar = app.tree.root().add_child(std::make_unique<Hangar>());
        app.hangar = hangar;
        hangar->setup(&profile);
        auto selection = [](const char* name, const BattleSelection& s) {
            return std::string(name) + "(" + s.mode + ", " + std::to_string(s.stage) + ", " +
                   (s.hard ? "hard" : "normal") + ")";
        };
        hangar->launch_requested.connect(
            [this, selection](BattleSelection s) { log.push_back(selection("launch", s)); });
        hangar->selection_changed.connect(
            [this, selection](BattleSelection s) { log.push_back(selection("selection", s)); });
        hangar->continue_requested.connect([this] { log.push_back("continue()"); });
        hangar->reset_requested.connect([this] { log.push_back("reset()"); });
        hangar->weapon_upgrade_requested.connect(
            [this](int i) { log.push_back("weapon_upgrade(" + std::to_string(i) + ")"); });
        hangar->global_upgrade_requested.connect(
            [this](int i) { log.push_back("global_upgrade(" + std::to_string(i) + ")"); });
        hangar->exchange_requested.connect(
            [this](std::string t) { log.push_back("exchange(" + t + ")"); });
        settle(1.0 / 60.0);
    }

    // A frame of `dt` seconds without drawing it: drawing a large window on
    // the software renderer is what makes these tests slow.
    void settle(double dt) {
        driver.pump();
        app.frame(dt);
        app.tree.layout();
    }

    // The control is laid out first, so the press lands where it now stands.
    void click(const Control& c) {
        app.tree.layout();
        testing::click_at(driver, centre(c));
    }
    void drag(Vec2 from, Vec2 to) { testing::drag(driver, from, to); }
    std::string take_log() {
        std::string all;
        for (const auto& entry : log) all += (all.empty() ? "" : " ") + entry;
        log.clear();
        return all;
    }

    Progression profile;
    HangarApp app;
    HeadlessDriver driver;
    Hangar* hangar = nullptr;
    std::vector<std::string> log;
};

}  // namespace zivolo::testing
