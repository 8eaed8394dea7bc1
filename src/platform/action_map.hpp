#pragma once

// Named input actions and the keys bound to them. The game asks for an action
// by name ("pause_battle", "pulse") and never for a key, so bindings can
// change without touching the game.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_code.hpp"

namespace zivolo {

class ActionMap {
public:
    // An empty map.
    ActionMap() = default;

    // The game's bindings: "pause_battle" on Escape and P, "pulse" on Space.
    static ActionMap defaults();

    // Binds `key` to `action`; a key serves one action, so an earlier binding
    // of the same key is replaced. An empty action name or KeyCode::Unknown
    // changes nothing and returns false.
    bool bind(std::string_view action, KeyCode key);
    // Removes every key of `action`.
    void clear(std::string_view action);

    // The action bound to `key`, or "".
    std::string_view action_for(KeyCode key) const;
    // The keys bound to `action`, in the order they were bound.
    std::vector<KeyCode> keys_of(std::string_view action) const;

private:
    std::vector<std::pair<KeyCode, std::string>> _bindings;
};

}  // namespace zivolo
