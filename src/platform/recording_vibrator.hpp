#pragma once

// A vibration motor that only writes down what it was asked, for test mode and
// tests.

#include <vector>

#include "platform/vibrator.hpp"

namespace zivolo {

class RecordingVibrator : public Vibrator {
public:
    struct Pulse {
        int duration_ms = 0;
        double amplitude = 0.0;
    };

    void vibrate(int duration_ms, double amplitude) override {
        _pulses.push_back({duration_ms, amplitude});
    }
    const std::vector<Pulse>& pulses() const { return _pulses; }
    void clear() { _pulses.clear(); }

private:
    std::vector<Pulse> _pulses;
};

}  // namespace zivolo
