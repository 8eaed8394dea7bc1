#pragma once

// One-shot timers on the frame time: a call that runs once, a given number of
// seconds of step() time from now.
//
// Timers that fall due in the same step run in the order of their due times,
// and timers due at the same time in the order they were started. A timer
// started during a step, even with no delay, runs at the earliest in the next
// step. A timer bound to an owner is dropped unrun once the owner is gone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zivolo {

using TimerId = uint64_t;

class TimerQueue {
public:
    // Runs `call` once after `seconds` (negative or not finite counts as 0).
    TimerId after(double seconds, std::function<void()> call);
    TimerId after(double seconds, std::function<void()> call, std::weak_ptr<const void> owner);
    // False when the timer already ran, was cancelled or never existed.
    bool cancel(TimerId id);
    // Advances the clock by `dt` seconds and runs what fell due.
    void step(double dt);
    void clear();
    size_t pending() const { return _timers.size(); }
    // Seconds of step() time since the queue was made.
    double now() const { return _now; }

private:
    struct Timer {
        TimerId id = 0;
        double due = 0.0;
        std::function<void()> call;
        std::weak_ptr<const void> owner;
        bool bound = false;
    };

    TimerId add(double seconds, std::function<void()> call, std::weak_ptr<const void> owner,
                bool bound);

    std::vector<Timer> _timers;
    double _now = 0.0;
    TimerId _next = 1;
};

}  // namespace zivolo
