/*
 * Turns the beat, the taps and the energy flow into a small metronome strip with two lines of
 * text. The feeding methods store cleaned values, and the const methods derive text, colour and
 * positions from them, so draw holds no state of its own. Two countdowns, feedback and
 * release_feedback, decide what the text tells. A gain clears the release countdown and a release
 * clears the gain's, and update_beat runs both down by the frame time.
 */
#include "view/hud/rhythm_readout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/catalog/rhythm.hpp"
#include "platform/sdl/canvas.hpp"
#include "view/battlefield/energy_palette.hpp"

namespace zivolo {

namespace {

// An odd count puts the middle tick, index 9, exactly on the centre mark.
constexpr int TICKS = 19;
constexpr float LABEL_FONT_SIZE = 10.0f;
constexpr float DETAIL_FONT_SIZE = 11.0f;
constexpr float MIN_FONT_SIZE = 7.0f;
constexpr double LABEL_BASELINE = 11.0;
constexpr double DETAIL_BASELINE = 60.0;
// Room for a rounding error when a tap's error is read back from its quality.
constexpr double GRADE_TOLERANCE = 0.00001;

const Color QUIET = Color::from_hex(0x526b83);
const Color CALM = Color::from_hex(0x60deda);
const Color WEAK_TAP = Color::from_hex(0x589cda);
const Color EXACT_TAP = Color::from_hex(0x94eaff);

// Replaces NaN and both infinities, so a bad input can't stick in the stored state.
double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

float f(double v) {
    return static_cast<float>(v);
}

// Clamping lets callers pass a computed opacity without checking its range.
Color alpha(Color c, double a) {
    return c.with_alpha(f(std::clamp(a, 0.0, 1.0)));
}

std::string format_gain(double gain, const std::string& amount) {
    char text[64];
    std::snprintf(text, sizeof text, "+%.1f · %s", gain, amount.c_str());
    return text;
}

}  // namespace

RhythmReadout::RhythmReadout() {
    set_mouse_filter(MouseFilter::ignore);
}

// ---- Feeding ------------------------------------------------------------------------------

void RhythmReadout::update_beat(double delta, double beat_phase, int64_t streak_now, bool frozen) {
    // A negative delta would lengthen the countdowns and an infinite one would end them at once,
    // so both count as 0.
    delta = std::max(0.0, finite_or(delta, 0.0));
    beat_phase = finite_or(beat_phase, 0.0);
    // Subtracting the floor wraps negative phases too: 2.25 gives 0.25 and -0.25 gives 0.75.
    phase = beat_phase - std::floor(beat_phase);
    streak = streak_now;
    suspended = frozen;
    // Both countdowns run whether or not the battle is frozen, so a message doesn't hang through a
    // pause.
    feedback = std::max(0.0, feedback - delta);
    release_feedback = std::max(0.0, release_feedback - delta);
}

void RhythmReadout::set_energy(double value) {
    stored_energy = std::max(0.0, finite_or(value, 0.0));
}

void RhythmReadout::show_gain(double gain, double tap_quality, int64_t streak_now,
                              double multiplier) {
    last_gain = std::max(0.0, finite_or(gain, 0.0));
    gain_multiplier = std::max(1.0, finite_or(multiplier, 1.0));
    // Without this the release, which is tested first in tint and the texts, would hide the new
    // gain.
    release_feedback = 0.0;
    show_pulse(tap_quality, streak_now);
}

void RhythmReadout::show_pulse(double tap_quality, int64_t streak_now) {
    // The clamp matters to grade_text, which turns quality back into a time of 0 to half a beat.
    quality = std::clamp(finite_or(tap_quality, 0.0), 0.0, 1.0);
    streak = streak_now;
    feedback = FEEDBACK_SECONDS;
}

void RhythmReadout::show_release(double energy) {
    released_energy = std::max(0.0, finite_or(energy, 0.0));
    release_feedback = FEEDBACK_SECONDS;
    feedback = 0.0;
    last_gain = 0.0;
}

// ---- What it shows ------------------------------------------------------------------------

double RhythmReadout::beat_accent() const {
    // The fourth power makes a sharp hit with a quick fall: 1 at phase 0, about 0.32 at 0.25 and
    // 0.06 at 0.5.
    return std::pow(1.0 - phase, 4.0);
}

double RhythmReadout::cursor_x(double width) const {
    const double left = EDGE, right = width - EDGE;
    // The half-beat shift puts phase 0 in the centre, and the jump from right to left falls at
    // phase 0.5. With width 218 the track runs from 9 to 209, so phase 0.25 stands at 159.
    return left + (right - left) * std::fmod(phase + 0.5, 1.0);
}

Color RhythmReadout::tint() const {
    // A release is tested before a tap, in the same order as in the texts.
    if (release_feedback > 0.0) return EnergyPalette::release_tint(released_energy);
    if (feedback > 0.0) return WEAK_TAP.blend(EXACT_TAP, f(quality));
    return CALM;
}

std::string RhythmReadout::grade_text() const {
    // The tap's distance from its beat, read back from its quality.
    const double error = (1.0 - quality) * Rhythm::BEAT_SECONDS / 2.0;
    // The narrower window must be tested first, because an exact tap also lies within the wider
    // one. Quality 1 gives error 0, and quality 0 gives half a beat.
    if (error <= Rhythm::PERFECT_WINDOW_SECONDS + GRADE_TOLERANCE) return "ТОЧНО";
    if (error <= Rhythm::HIT_WINDOW_SECONDS + GRADE_TOLERANCE) return "В ТАКТ";
    return "ЗАРЯД";
}

std::string RhythmReadout::feedback_label() const {
    if (suspended) return "МУЗЫКА ПРОДОЛЖАЕТСЯ";
    if (release_feedback > 0.0) return "РАЗРЯД";
    if (feedback <= 0.0) return "РИТМ";
    return grade_text();
}

std::string RhythmReadout::label_text(double width) const {
    if (suspended && width < NARROW_WIDTH) return "РИТМ · ПАУЗА";
    // The streak stays on show after the tap's countdown ends, and on a wide strip also while
    // suspended; only a running release replaces it. A streak of 3 at 1.5 reads "3 ПОДРЯД ·
    // ×1.50".
    if (streak > 1 && release_feedback <= 0.0) {
        char text[64];
        std::snprintf(text, sizeof text, "%lld ПОДРЯД · ×%.2f", static_cast<long long>(streak),
                      gain_multiplier);
        return text;
    }
    return feedback_label();
}

std::string RhythmReadout::detail_text(double width) const {
    if (release_feedback > 0.0) return "−" + EnergyPalette::display(released_energy) + " ЭНЕРГИИ";
    const std::string amount = EnergyPalette::display(stored_energy);
    // A tap that brought no energy leaves the plain amount on show.
    const bool gain_shown = feedback > 0.0 && last_gain > 0.0;
    if (width < NARROW_WIDTH)
        return gain_shown ? format_gain(last_gain, amount) : "ЗАРЯД " + amount;
    return gain_shown ? format_gain(last_gain, "ЭНЕРГИЯ " + amount) : "ЭНЕРГИЯ " + amount;
}

// ---- Drawing ------------------------------------------------------------------------------

void RhythmReadout::draw(Canvas& canvas) {
    const double w = size().x;
    // The negated test also stops a NaN width, and it keeps the division by half the width below
    // away from zero.
    if (!(w > 2.0 * EDGE)) return;
    const double left = EDGE, right = w - EDGE, center = w * 0.5;
    const double b = beat_accent();
    const Color paint = ink(tint());
    const Color quiet = ink(QUIET);
    const float line = f(LINE_Y);

    canvas.stroke_line({f(left), line}, {f(right), line}, 1.0f, alpha(quiet, 0.45));

    // The metronome comb, tallest in the middle, swelling on the beat.
    for (int i = 0; i < TICKS; ++i) {
        const double x = left + (right - left) * i / (TICKS - 1);
        // n is 1 at the centre and falls to 18 / w at the outer ticks, 0.1 for a width of 180. The
        // middle tick's half height thus swings between 5.1 and 17.
        const double n = 1.0 - std::fabs(x - center) / (w * 0.5);
        const double half = 3.0 + 14.0 * n * (0.15 + 0.85 * b);
        canvas.stroke_line({f(x), f(LINE_Y - half)}, {f(x), f(LINE_Y + half)}, 2.0f,
                           alpha(paint, 0.18 + 0.42 * b));
    }

    const Vec2f cursor{f(cursor_x(w)), line};
    canvas.fill_disc(cursor, 5.5f, alpha(paint, 0.1));
    canvas.fill_disc(cursor, 2.4f, paint);

    const float cx = f(center);
    const std::array<Vec2f, 4> diamond = {Vec2f{cx, line - 7.0f}, Vec2f{cx + 4.0f, line},
                                          Vec2f{cx, line + 7.0f}, Vec2f{cx - 4.0f, line}};
    canvas.fill_polygon(diamond, alpha(paint, 0.35 + 0.65 * b));

    const float room = f(w - 2.0 * EDGE);
    // Steps the size down by 1 until the text fits, but not below the floor, where the text is
    // drawn whatever its width.
    auto fitted = [&canvas, room](const std::string& text, float size) {
        while (size > MIN_FONT_SIZE && canvas.text_width(text, size) > room) size -= 1.0f;
        return size;
    };
    TextStyle style;
    style.align = TextAlign::left;

    const std::string label = label_text(w);
    style.size = fitted(label, LABEL_FONT_SIZE);
    style.color = (suspended ? quiet : paint).with_alpha(1.0f);
    canvas.draw_text({f(EDGE), f(LABEL_BASELINE)}, label, style);

    const std::string detail = detail_text(w);
    style.size = fitted(detail, DETAIL_FONT_SIZE);
    style.color = paint.with_alpha(1.0f);
    canvas.draw_text({f(EDGE), f(DETAIL_BASELINE)}, detail, style);
}

}  // namespace zivolo
