#pragma once

// The handheld's vibration motor. Desktops have none.

namespace zivolo {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    // One vibration of `duration_ms` at `amplitude` in [0, 1].
    virtual void vibrate(int duration_ms, double amplitude) = 0;
};

}  // namespace zivolo
