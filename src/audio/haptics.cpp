/*
 * Turns a requested kind into a duration and an amplitude and hands them to the motor, unless
 * haptics are off, the system is not Android, there is no motor, or the last vibration was too
 * recent.
 */
#include "audio/haptics.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

Haptics::Haptics(const Clock& clock, std::string os_name, Vibrator* vibrator)
    : _clock(clock), _android(os_name == ANDROID), _vibrator(vibrator) {}

Haptics::Pattern Haptics::pattern(HapticKind kind, double strength) {
    if (kind == "gain") {
        // A bad reading counts as the weakest tap.
        const double q = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 0.0;
        // Adding 0.5 before the floor rounds to the nearest millisecond: q = 0.5 gives 19 ms at
        // amplitude 0.30.
        return {static_cast<int>(std::floor(14.0 + q * 10.0 + 0.5)), 0.18 + (0.42 - 0.18) * q};
    }
    if (kind == "release") return {42, 0.65};
    if (kind == "boss" || kind == "defeat") return {65, 0.65};
    if (kind == "wave" || kind == "upgrade") return {28, 0.38};
    return {12, 0.22};
}

void Haptics::play(HapticKind kind, double strength) {
    if (!enabled || !_android || !_vibrator) return;
    const int64_t now = static_cast<int64_t>(_clock.ticks_msec());
    // A dropped request leaves _last_msec alone, so a rapid series cannot postpone the next
    // vibration.
    if (now - _last_msec < GAP_MS) return;
    _last_msec = now;
    const Pattern p = pattern(kind, strength);
    _vibrator->vibrate(p.duration_ms, p.amplitude);
}

}  // namespace zivolo
