#pragma once

// Signals: the small lists of callbacks through which controls and screens
// tell their owner that something happened (a button was pressed, a control
// was shown or hidden).
//
// A handler may connect or disconnect handlers, or even destroy the object
// that owns the signal, while the signal is being emitted: emit() calls the
// handlers that were connected when it began, from a copy of the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace zivolo {

using ConnectionId = uint64_t;

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler at the end of the list; the id disconnects it later.
    ConnectionId connect(Handler handler) {
        const ConnectionId id = _next++;
        _handlers.emplace_back(id, std::move(handler));
        return id;
    }
    // False when no handler has this id.
    bool disconnect(ConnectionId id) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
            if (it->first == id) {
                _handlers.erase(it);
                return true;
            }
        }
        return false;
    }
    void disconnect_all() { _handlers.clear(); }
    size_t connection_count() const { return _handlers.size(); }

    // Calls the handlers in the order they were connected.
    void emit(Args... args) const {
        const auto handlers = _handlers;
        for (const auto& entry : handlers) {
            if (entry.second) entry.second(args...);
        }
    }

private:
    std::vector<std::pair<ConnectionId, Handler>> _handlers;
    ConnectionId _next = 1;
};

}  // namespace zivolo
