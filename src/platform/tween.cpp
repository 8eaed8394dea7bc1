/*
 * Runs tweens: setup calls collect tracks, timed calls and end calls, and step() then drives them
 * from one shared clock. Each step applies the due tracks first, then the timed calls, and runs
 * the end calls once nothing is left. The done flag is final: a kill, an expired owner or normal
 * completion sets it, and later steps do nothing. Callbacks may change the tween while it is
 * stepping, which shapes much of step().
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

// The usual overshoot of a back-out curve: about 10 % past the end.
constexpr float BACK_OVERSHOOT = 1.70158f;

}  // namespace

float Tween::ease(Ease ease, float t) {
    // Written as a negation so that NaN also yields 0.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float u = 1.0f - t;
    switch (ease) {
        case Ease::linear:
            return t;
        case Ease::quad_in:
            return t * t;
        case Ease::quad_out:
            return 1.0f - u * u;
        case Ease::quad_in_out:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
        case Ease::cubic_out:
            return 1.0f - u * u * u;
        case Ease::back_out: {
            // s runs from -1 to 0, making the sum 0 at the start and 1 at the end; at t = 0.5 it
            // is already about 1.088.
            const float s = t - 1.0f;
            return 1.0f + (BACK_OVERSHOOT + 1.0f) * s * s * s + BACK_OVERSHOOT * s * s;
        }
    }
    return t;
}

Tween& Tween::track(float from, float to, double duration, Ease ease,
                    std::function<void(float)> apply, double delay) {
    Track track;
    track.from = from;
    track.to = to;
    track.delay = std::isfinite(delay) ? std::max(0.0, delay) : 0.0;
    track.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    track.ease = ease;
    track.apply = std::move(apply);
    _tracks.push_back(std::move(track));
    return *this;
}

Tween& Tween::call_at(double time, std::function<void()> call) {
    Call entry;
    entry.time = std::isfinite(time) ? std::max(0.0, time) : 0.0;
    entry.call = std::move(call);
    // Kept in time order; equal times fire in the order they were added.
    auto at = std::upper_bound(_calls.begin(), _calls.end(), entry.time,
                               [](double t, const Call& c) { return t < c.time; });
    _calls.insert(at, std::move(entry));
    return *this;
}

Tween& Tween::on_finished(std::function<void()> call) {
    _finished.push_back(std::move(call));
    return *this;
}

Tween& Tween::bind(std::weak_ptr<const void> owner) {
    _owner = std::move(owner);
    // A separate flag is needed because an empty weak_ptr also counts as expired, which would stop
    // every unbound tween.
    _bound = true;
    return *this;
}

void Tween::kill() {
    _done = true;
}

double Tween::duration() const {
    double end = 0.0;
    for (const auto& t : _tracks) end = std::max(end, t.delay + t.duration);
    for (const auto& c : _calls) end = std::max(end, c.time);
    return end;
}

bool Tween::step(double dt) {
    if (_done) return false;
    if (owner_gone()) {
        _done = true;
        return false;
    }
    if (std::isfinite(dt) && dt > 0.0) _elapsed += dt;

    // Indexes, not iterators: a setter or a call may add tracks or calls.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        if (_tracks[i].finished || _elapsed < _tracks[i].delay) continue;
        const Track& t = _tracks[i];
        // With delay 0.2, duration 0.4 and the clock at 0.3, local is 0.25, so a linear track from
        // 10 to 20 applies 12.5. A zero duration goes straight to the end value and avoids
        // dividing by zero.
        const double local = t.duration > 0.0 ? (_elapsed - t.delay) / t.duration : 1.0;
        const bool end = local >= 1.0;
        const float value =
            end ? t.to : t.from + (t.to - t.from) * ease(t.ease, static_cast<float>(local));
        _tracks[i].finished = end;
        // The function is copied because adding a track inside it can reallocate _tracks, which
        // would also leave t dangling.
        auto apply = _tracks[i].apply;
        if (apply) apply(value);
        // Checked after every callback, since it may have killed the tween or destroyed the owner.
        if (_done || owner_gone()) {
            _done = true;
            return false;
        }
    }
    for (size_t i = 0; i < _calls.size(); ++i) {
        if (_calls[i].fired || _elapsed < _calls[i].time) continue;
        // Marked before the call runs: the call may insert an earlier entry, after which index i
        // names a different one.
        _calls[i].fired = true;
        auto call = _calls[i].call;
        if (call) call();
        if (_done || owner_gone()) {
            _done = true;
            return false;
        }
    }

    // Evaluated after the callbacks, so work they added keeps the tween alive. A tween with no
    // tracks or calls finishes on its first step.
    const bool tracks_done =
        std::all_of(_tracks.begin(), _tracks.end(), [](const Track& t) { return t.finished; });
    const bool calls_done =
        std::all_of(_calls.begin(), _calls.end(), [](const Call& c) { return c.fired; });
    if (!tracks_done || !calls_done) return true;

    _done = true;
    // Moved to a local list so that an end call which registers another can't disturb this loop.
    const auto finished = std::move(_finished);
    _finished.clear();
    for (const auto& call : finished) {
        if (owner_gone()) break;
        if (call) call();
    }
    return false;
}

}  // namespace zivolo
