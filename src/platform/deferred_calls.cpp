/*
 * Queues calls in a vector that run() swaps out before looping, so a call may defer more
 * meanwhile.
 */
#include "platform/deferred_calls.hpp"

#include <utility>

namespace zivolo {

void DeferredCalls::defer(std::function<void()> call) {
    _calls.push_back({std::move(call), {}, false});
}

void DeferredCalls::defer(std::function<void()> call, std::weak_ptr<const void> owner) {
    _calls.push_back({std::move(call), std::move(owner), true});
}

void DeferredCalls::run() {
    std::vector<Entry> batch;
    batch.swap(_calls);
    for (auto& entry : batch) {
        // An unowned entry's empty weak_ptr also reads as expired; `bound` tells the two apart.
        if (entry.bound && entry.owner.expired()) continue;
        if (entry.call) entry.call();
    }
}

}  // namespace zivolo
