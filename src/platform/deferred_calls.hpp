#pragma once

// Calls put off to the end of the frame: the frame's own work (input, the
// controller, layout) runs first, then run() makes the calls in the order they
// were deferred. A call deferred while run() is working waits for the next
// frame, so a call that defers itself again cannot hold a frame forever. A
// call bound to an owner is dropped once the owner is gone.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace zivolo {

class DeferredCalls {
public:
    void defer(std::function<void()> call);
    void defer(std::function<void()> call, std::weak_ptr<const void> owner);
    // Makes every call deferred before this run began.
    void run();
    void clear() { _calls.clear(); }
    size_t pending() const { return _calls.size(); }

private:
    struct Entry {
        std::function<void()> call;
        std::weak_ptr<const void> owner;
        bool bound = false;
    };
    std::vector<Entry> _calls;
};

}  // namespace zivolo
