#include "platform/hard_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

double db_to_gain(double db) {
    return std::isfinite(db) ? std::pow(10.0, db / 20.0) : 0.0;
}

}  // namespace

HardLimiter::HardLimiter(const Settings& settings, int sample_rate) : _settings(settings) {
    const int rate = std::max(sample_rate, 1);
    _lookahead = std::clamp(static_cast<int>(std::lround(ATTACK_SECONDS * rate)), 1, MAX_LOOKAHEAD);
    _ceiling = std::isfinite(settings.ceiling_db) ? db_to_gain(settings.ceiling_db) : 1.0;
    _pre_gain = std::isfinite(settings.pre_gain_db) ? db_to_gain(settings.pre_gain_db) : 1.0;
    const double release = std::max(settings.release_seconds, 1e-4);
    _release_coefficient = std::exp(-1.0 / (release * rate));
    reset();
}

void HardLimiter::reset() {
    _delay.fill(0.0f);
    _gains.fill(1.0);
    _min_head = 0;
    _min_count = 0;
    _time = 0;
    _cursor = 0;
    _gain_sum = static_cast<double>(_lookahead + 1);
    _release_gain = 1.0;
}

void HardLimiter::process(float* stereo, int frames) {
    const int window = _lookahead + 1;
    for (int i = 0; i < frames; ++i) {
        const double l = stereo[2 * i] * _pre_gain;
        const double r = stereo[2 * i + 1] * _pre_gain;
        const double peak = std::max(std::fabs(l), std::fabs(r));
        // Gain this sample needs to stay under the ceiling.
        const double need = peak > _ceiling ? _ceiling / peak : 1.0;

        // Sliding minimum over the last `window` required gains.
        auto ring = [window](int i) { return i >= window ? i - window : i; };
        while (_min_count > 0) {
            const int back = ring(_min_head + _min_count - 1);
            if (_min_gain[back] < need) break;
            --_min_count;
        }
        {
            const int slot = ring(_min_head + _min_count);
            _min_gain[slot] = need;
            _min_time[slot] = _time;
            ++_min_count;
        }
        if (_min_time[_min_head] <= _time - window) {
            _min_head = ring(_min_head + 1);
            --_min_count;
        }
        const double window_min = _min_gain[_min_head];

        // Recover towards unity, but never above what the window needs.
        _release_gain = std::min(window_min, 1.0 - (1.0 - _release_gain) * _release_coefficient);

        // The mean of the last `window` gains ramps down ahead of each peak.
        _gain_sum += _release_gain - _gains[_cursor];
        _gains[_cursor] = _release_gain;
        const double gain = std::min(_gain_sum / window, 1.0);

        _delay[2 * _cursor] = static_cast<float>(l);
        _delay[2 * _cursor + 1] = static_cast<float>(r);
        _cursor = _cursor + 1 == window ? 0 : _cursor + 1;
        // The oldest sample in the line is `_lookahead` frames old; every gain
        // averaged above had it in view, so the product stays under the
        // ceiling. The clamp only catches rounding.
        const double out_l = _delay[2 * _cursor] * gain;
        const double out_r = _delay[2 * _cursor + 1] * gain;
        stereo[2 * i] = static_cast<float>(std::clamp(out_l, -_ceiling, _ceiling));
        stereo[2 * i + 1] = static_cast<float>(std::clamp(out_r, -_ceiling, _ceiling));
        ++_time;
    }
}

}  // namespace zivolo
