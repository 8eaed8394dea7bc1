/*
 * Reads the standard library's wall and steady clocks behind the Clock interface.
 */
#include "platform/clock.hpp"

#include <chrono>

namespace zivolo {

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

double SystemClock::unix_time() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

uint64_t SystemClock::ticks_msec() const {
    return ticks_usec() / 1000;
}

uint64_t SystemClock::ticks_usec() const {
    using namespace std::chrono;
    // Set on the first call, so ticks count from then; ticks_msec() goes through here and shares
    // the origin.
    static const auto origin = steady_clock::now();
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now() - origin).count());
}

}  // namespace zivolo
