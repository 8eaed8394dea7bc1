#include "platform/timer_queue.hpp"

#include <cmath>

namespace zivolo {

namespace {

// Frame times summed in floating point land a hair short of a round delay;
// a timer of 0.4 s started at 0 must run on the fourth step of 0.1 s.
constexpr double DUE_TOLERANCE = 1e-9;

}  // namespace

TimerId TimerQueue::add(double seconds, std::function<void()> call, std::weak_ptr<const void> owner,
                        bool bound) {
    const double delay = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    Timer timer;
    timer.id = _next++;
    timer.due = _now + delay;
    timer.call = std::move(call);
    timer.owner = std::move(owner);
    timer.bound = bound;
    _timers.push_back(std::move(timer));
    return _timers.back().id;
}

TimerId TimerQueue::after(double seconds, std::function<void()> call) {
    return add(seconds, std::move(call), {}, false);
}

TimerId TimerQueue::after(double seconds, std::function<void()> call,
                          std::weak_ptr<const void> owner) {
    return add(seconds, std::move(call), std::move(owner), true);
}

bool TimerQueue::cancel(TimerId id) {
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->id == id) {
            _timers.erase(it);
            return true;
        }
    }
    return false;
}

void TimerQueue::clear() {
    _timers.clear();
}

void TimerQueue::step(double dt) {
    if (std::isfinite(dt) && dt > 0.0) _now += dt;
    const TimerId first_new = _next;
    for (;;) {
        // The earliest due timer that existed before this step; ids break ties.
        size_t pick = _timers.size();
        for (size_t i = 0; i < _timers.size(); ++i) {
            const Timer& t = _timers[i];
            if (t.id >= first_new || t.due > _now + DUE_TOLERANCE) continue;
            if (pick == _timers.size() || t.due < _timers[pick].due ||
                (t.due == _timers[pick].due && t.id < _timers[pick].id)) {
                pick = i;
            }
        }
        if (pick == _timers.size()) return;
        Timer timer = std::move(_timers[pick]);
        _timers.erase(_timers.begin() + static_cast<std::ptrdiff_t>(pick));
        if (timer.bound && timer.owner.expired()) continue;
        if (timer.call) timer.call();
    }
}

}  // namespace zivolo
