/*
 * Stores key and action pairs in a vector that bind() keeps free of duplicate keys, and answers
 * both lookups by scanning it in order.
 */
#include "platform/action_map.hpp"

#include <algorithm>

namespace zivolo {

ActionMap ActionMap::defaults() {
    ActionMap map;
    map.bind("pause_battle", KeyCode::Escape);
    map.bind("pause_battle", KeyCode::P);
    map.bind("pulse", KeyCode::Space);
    return map;
}

bool ActionMap::bind(std::string_view action, KeyCode key) {
    if (action.empty() || key == KeyCode::Unknown) return false;
    // A rebound key keeps its place in the list: after defaults(), binding P to "pulse" makes
    // keys_of("pulse") return P before Space.
    for (auto& [k, name] : _bindings) {
        if (k == key) {
            name = std::string(action);
            return true;
        }
    }
    _bindings.emplace_back(key, std::string(action));
    return true;
}

void ActionMap::clear(std::string_view action) {
    std::erase_if(_bindings, [&](const auto& b) { return b.second == action; });
}

// The result points into the stored name, so use or copy it before the next bind() or clear().
std::string_view ActionMap::action_for(KeyCode key) const {
    for (const auto& [k, name] : _bindings) {
        if (k == key) return name;
    }
    return {};
}

std::vector<KeyCode> ActionMap::keys_of(std::string_view action) const {
    std::vector<KeyCode> keys;
    for (const auto& [k, name] : _bindings) {
        if (name == action) keys.push_back(k);
    }
    return keys;
}

}  // namespace zivolo
