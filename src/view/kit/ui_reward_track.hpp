#pragma once

// A row of reward columns joined by a connector drawn behind them: a base
// line from the first column to the last, green segments into every claimed
// column and a ring at each column's centre, green when claimed. Each column
// says whether it is claimed by its "claimed" mark (a bool, false when absent).

#include <vector>

#include "platform/sdl/h_box.hpp"

namespace zivolo {

class RewardTrack : public HBox {
public:
    static constexpr double CENTER_Y = 18.0;
    static constexpr float RING_RADIUS = 23.0f;

    RewardTrack();

    // Whether a column counts as claimed.
    static bool is_claimed(const Control& column);
    // The centres the connector joins, in the track's coordinates: one per
    // visible column, at its horizontal middle, CENTER_Y from the top.
    std::vector<Vec2f> column_centers() const;

protected:
    void draw(Canvas& canvas) override;
};

}  // namespace zivolo
