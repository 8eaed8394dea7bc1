/*
 * Paints the connector from the visible children's current rectangles and claim marks at each
 * draw, so it keeps no copy of the columns that could go stale.
 */
#include "view/kit/ui_reward_track.hpp"

#include "platform/sdl/canvas.hpp"

namespace zivolo {

namespace {

const Color BASE = Color::from_hex(0x22475a);
const Color CLAIMED = Color::from_hex(0x75dfac);
const Color OPEN = Color::from_hex(0x6594a8);
const Color DISC = Color::from_hex(0x071220);

}  // namespace

RewardTrack::RewardTrack() {
    set_mouse_filter(MouseFilter::ignore);
}

bool RewardTrack::is_claimed(const Control& column) {
    // The type is tested before the value is read, so a mark that is not a bool counts as
    // unclaimed.
    const Value& mark = column.meta("claimed");
    return mark.is_bool() && mark.as_bool();
}

std::vector<Vec2f> RewardTrack::column_centers() const {
    std::vector<Vec2f> centers;
    for (const Control* column : visible_children()) {
        const Rect2 r = column->rect();
        centers.push_back({static_cast<float>(r.x + r.w * 0.5), static_cast<float>(CENTER_Y)});
    }
    return centers;
}

void RewardTrack::draw(Canvas& canvas) {
    const auto columns = visible_children();
    // A lone column gets neither line nor ring, and front() and back() below need centers to be
    // non-empty.
    if (columns.size() < 2) return;
    const auto centers = column_centers();
    canvas.stroke_line(centers.front(), centers.back(), 3.0f, ink(BASE));
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool claimed = is_claimed(*columns[i]);
        // A segment turns green by the claim of the column it leads into.
        if (claimed && i > 0) {
            canvas.stroke_line(centers[i - 1], centers[i], 3.0f, ink(CLAIMED).with_alpha(0.7f));
        }
        // Painted after the base line and the segment leading in, so it covers both inside the
        // ring's 23 pixels.
        canvas.fill_disc(centers[i], RING_RADIUS, ink(DISC));
        const Color ring = claimed ? CLAIMED.with_alpha(0.75f) : OPEN.with_alpha(0.4f);
        canvas.stroke_circle(centers[i], RING_RADIUS, 2.0f, ink(ring));
    }
}

}  // namespace zivolo
