#pragma once

// The tweens of the interface, advanced together by the frame time.
//
// create() hands out a new tween that starts on the next step(); finished and
// killed tweens are dropped after each step. A tween's setters and calls may
// create, kill or finish other tweens while the animator steps.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/tween.hpp"

namespace zivolo {

class Animator {
public:
    std::shared_ptr<Tween> create();
    // Advances every running tween by `dt` seconds.
    void step(double dt);
    // Kills every tween.
    void kill_all();
    size_t running_count() const;

private:
    std::vector<std::shared_ptr<Tween>> _tweens;
};

}  // namespace zivolo
