#pragma once

// The metronome strip of the battle interface: a comb of ticks that swells on
// every beat of the music, a cursor that crosses the centre mark exactly on
// the beat, and two lines of text: the grade of the last tap or the streak of
// exact taps above, the stored energy and the last gain or release below.
// It never takes the pointer: presses on it are rhythm taps of the battle.

#include <cstdint>
#include <string>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

class RhythmReadout : public Control {
public:
    // How long the text tells of a gain or a release.
    static constexpr double FEEDBACK_SECONDS = 0.75;
    // Narrower strips say less.
    static constexpr double NARROW_WIDTH = 170.0;
    static constexpr double LINE_Y = 34.0;
    static constexpr double EDGE = 9.0;

    RhythmReadout();

    double phase = 0.0;
    int64_t streak = 0;
    bool suspended = false;
    double stored_energy = 0.0;
    double feedback = 0.0;
    double quality = 0.0;
    double last_gain = 0.0;
    double gain_multiplier = 1.0;
    double release_feedback = 0.0;
    double released_energy = 0.0;

    // Every frame, with the real frame time even while the battle is paused.
    void update_beat(double delta, double beat_phase, int64_t streak_now, bool frozen);
    void set_energy(double value);
    // A tap charged `gain` at `tap_quality` (0..1) with the streak and its multiplier.
    void show_gain(double gain, double tap_quality, int64_t streak_now, double multiplier = 1.0);
    // The stored energy went out as a pulse.
    void show_release(double energy);

    // The upper line for a strip `width` wide.
    std::string label_text(double width) const;
    // The lower line for a strip `width` wide.
    std::string detail_text(double width) const;
    // The grade of the last tap: "ТОЧНО", "В ТАКТ" or "ЗАРЯД".
    std::string grade_text() const;
    // The strip's colour now: the release, the last tap's quality, or calm cyan.
    Color tint() const;
    // 1 on the beat, fading over the beat.
    double beat_accent() const;
    // Where the cursor stands, in the strip's coordinates.
    double cursor_x(double width) const;

protected:
    void draw(Canvas& canvas) override;

private:
    void show_pulse(double tap_quality, int64_t streak_now);
    std::string feedback_label() const;
};

}  // namespace zivolo
