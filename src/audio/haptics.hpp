#pragma once

// Short vibrations of a few fixed kinds, on Android only. Vibrations come at
// least GAP_MS apart whatever their kind; one asked for sooner is dropped.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/vibrator.hpp"

namespace zivolo {

// The kind of a vibration: "gain", "release", "boss", "defeat", "wave",
// "upgrade" or "ui" (any other text vibrates as "ui").
using HapticKind = std::string_view;

class Haptics {
public:
    static constexpr int64_t GAP_MS = 45;
    static constexpr std::string_view ANDROID = "Android";

    struct Pattern {
        int duration_ms = 0;
        double amplitude = 0.0;
    };

    // `os_name` is the platform's name for the operating system; `vibrator`
    // may be null (no motor) and must outlive this object.
    Haptics(const Clock& clock, std::string os_name, Vibrator* vibrator);

    bool enabled = true;

    // Gives one vibration of the kind. For "gain", `strength` is the tap's
    // quality, clamped to [0, 1]; the other kinds ignore it.
    void play(HapticKind kind, double strength = 1.0);

    // Duration and amplitude of a kind.
    static Pattern pattern(HapticKind kind, double strength = 1.0);

private:
    const Clock& _clock;
    bool _android;
    Vibrator* _vibrator;
    int64_t _last_msec = -1000;
};

}  // namespace zivolo
