#pragma once

// A decoded sound: interleaved stereo 32-bit samples shared between every
// player that plays it. Copying a clip copies only its loop settings, so each
// player can loop its own copy differently.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zivolo {

struct AudioClip {
    std::string name;  // the path it was loaded from
    std::shared_ptr<const std::vector<float>> samples;
    int sample_rate = 0;
    // A looping clip plays [0, loop_end) once, then [loop_start, loop_end) for ever.
    bool loop = false;
    double loop_start = 0.0;  // seconds into the clip
    double loop_end = 0.0;

    bool empty() const { return !samples || samples->empty() || sample_rate <= 0; }
    size_t frames() const { return samples ? samples->size() / 2 : 0; }
    double length_seconds() const {
        return empty() ? 0.0 : static_cast<double>(frames()) / sample_rate;
    }
};

}  // namespace zivolo
