#pragma once

// A fake clock whose monotonic clocks also move on a little at every reading,
// as a real clock does while work runs, so that work cut into time slices
// (the offline catch-up's 6 ms a frame) ends each slice after a set number of
// readings. The wall clock moves only when told to.

#include <cstdint>

#include "platform/clock.hpp"

namespace zivolo {

class TickingClock : public FakeClock {
public:
    using FakeClock::FakeClock;

    uint64_t ticks_usec() const override {
        _drift += usec_per_read;
        return FakeClock::ticks_usec() + _drift;
    }
    uint64_t ticks_msec() const override { return (FakeClock::ticks_usec() + _drift) / 1000; }

    // Microseconds every reading of ticks_usec() adds; 0 keeps it still.
    uint64_t usec_per_read = 0;

private:
    mutable uint64_t _drift = 0;
};

}  // namespace zivolo
