#pragma once

// Time sources. Everything that reads time takes a Clock, so tests hand in a
// FakeClock and move time themselves.

#include <cstdint>

namespace zivolo {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall clock, seconds since the Unix epoch.
    virtual double unix_time() const = 0;
    // Monotonic clocks from an arbitrary origin.
    virtual uint64_t ticks_msec() const = 0;
    virtual uint64_t ticks_usec() const = 0;

    // The process-wide real clock.
    static Clock& system();
};

// The operating system's clocks.
class SystemClock : public Clock {
public:
    double unix_time() const override;
    uint64_t ticks_msec() const override;
    uint64_t ticks_usec() const override;
};

// A clock that moves only when told to.
class FakeClock : public Clock {
public:
    explicit FakeClock(double unix_time = 1'700'000'000.0, uint64_t usec = 0)
        : _unix(unix_time), _usec(usec) {}
    double unix_time() const override { return _unix; }
    uint64_t ticks_msec() const override { return _usec / 1000; }
    uint64_t ticks_usec() const override { return _usec; }

    // Moves both the wall clock and the monotonic clocks forward.
    void advance_usec(uint64_t usec) {
        _usec += usec;
        _unix += static_cast<double>(usec) / 1e6;
    }
    void advance_seconds(double seconds) { advance_usec(static_cast<uint64_t>(seconds * 1e6)); }
    void set_unix_time(double t) { _unix = t; }

private:
    double _unix;
    uint64_t _usec;
};

}  // namespace zivolo
