#pragma once

// The shape of a release front and of a tap's gain ring as numbers, before any
// drawing: how far a ring has grown, and which details a release of a given
// energy gains (segments, rays, forks, echoes, sparks, shock rays). A small
// release is a plain thin ring with four ticks; each energy stage adds detail,
// and a release that clears the arena is drawn at the top stage.

namespace zivolo {

// What a release front shows.
struct FrontFeatures {
    double stage = 0.0;       // 0..8; 8 for a release that clears the arena
    int segments = 4;         // ticks around the ring, 4 to 14
    bool rays = false;        // from stage 1
    bool forks = false;       // from stage 2, on even segments
    bool echoes = false;      // from stage 4
    bool sparks = false;      // from stage 6, rhombi on odd segments
    bool shock_rays = false;  // only a release that clears the arena

    friend bool operator==(const FrontFeatures&, const FrontFeatures&) = default;
};

class PulseFrontLayout {
public:
    // A front leaves the core at this radius (or its full radius, if smaller).
    static constexpr float FRONT_START_RADIUS = 22.0f;
    // A gain ring leaves the core at this radius.
    static constexpr float GAIN_START_RADIUS = 38.0f;
    static constexpr double CLEAR_READY_STAGE = 8.0;
    static constexpr int MIN_SEGMENTS = 4;
    static constexpr int MAX_SEGMENTS = 14;

    // The energy stage of the released amount, or the top stage when the
    // release clears the arena.
    static double stage(double energy, bool clear_ready);
    static int segment_count(double stage);
    static FrontFeatures features(double energy, bool clear_ready);

    // A front's radius at progress p (0 new, 1 at its end): a fast start that
    // slows as it reaches the pulse radius `sigma`.
    static float pulse_front_radius(float sigma, float p);
    // A gain ring's radius at progress p, growing toward its target `sigma`.
    static float gain_radius(float sigma, float p);
};

}  // namespace zivolo
