/*
 * Shares ownership of each tween with the caller of create() until a step() finds it no longer
 * running and drops it.
 */
#include "platform/animator.hpp"

#include <algorithm>

namespace zivolo {

std::shared_ptr<Tween> Animator::create() {
    auto tween = std::make_shared<Tween>();
    _tweens.push_back(tween);
    return tween;
}

void Animator::step(double dt) {
    // Tweens created during this step wait for the next one.
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count && i < _tweens.size(); ++i) {
        // Holds its own reference, because a call made by the tween may run create() and
        // reallocate the vector.
        const std::shared_ptr<Tween> tween = _tweens[i];
        tween->step(dt);
    }
    // Erasing waits until the loop is over, so that indexes do not shift under it.
    std::erase_if(_tweens, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });
}

void Animator::kill_all() {
    for (const auto& tween : _tweens) tween->kill();
}

size_t Animator::running_count() const {
    return static_cast<size_t>(std::count_if(_tweens.begin(), _tweens.end(),
                                             [](const auto& t) { return t->is_running(); }));
}

}  // namespace zivolo
