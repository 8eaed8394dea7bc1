#pragma once

// Reaches into the controller for tests: the private steps they drive on
// their own and the layers they look at.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"

namespace zivolo {

struct MainTestAccess {
    using Probe = std::function<void(std::string_view reader, std::span<const BattleEvent>)>;

    static void dispatch_events(Main& m) { m._dispatch_events(); }
    static void request_resume(Main& m) { m._request_resume(); }
    static void set_dispatch_probe(Main& m, Probe probe) { m._dispatch_probe = std::move(probe); }
    static Control* hangar_layer(Main& m) { return m._hangar_layer; }
    static Control* modal_layer(Main& m) { return m._modal_layer; }
    static Label* notice(Main& m) { return m._notice; }
    static ControlTree& tree(Main& m) { return m._tree; }
    static std::string clock(double seconds) { return Main::_clock(seconds); }
};

}  // namespace zivolo
