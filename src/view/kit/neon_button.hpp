#pragma once

// The kit's push button, drawn entirely by itself: a cut-cornered neon plate
// with a caption and an optional glyph, or a pill-shaped capsule that a screen
// lays its own content over.
//
// A press going down asks the "ui_audio" group for the interface click and
// starts the press feedback (the drawing shrinks a little and brightens); the
// press itself is the `pressed` signal of Button. A disabled button takes no
// presses at all. The look's properties are public; a change shows at the
// next draw.

#include <string>

#include "platform/clock.hpp"
#include "platform/color.hpp"
#include "platform/sdl/button.hpp"
#include "view/kit/ui_symbol.hpp"

namespace zivolo {

class NeonButton : public Button {
public:
    static constexpr float MIN_FONT_SIZE = 10.0f;
    // Room a plate's caption keeps from the edges, and the glyph's share of it.
    static constexpr double TEXT_PAD_X = 24.0;
    static constexpr double TEXT_PAD_Y = 12.0;
    static constexpr double GLYPH_ROOM = 28.0;

    explicit NeonButton(std::string text = "");

    // Edge, glow and glyph colour.
    Color tint = Color::from_hex(0x52dbff);
    // Full-strength outline and glow; a capsule is tinted and marked.
    bool selected = false;
    // The main action: violet fill and a travelling light.
    bool primary = false;
    // A pill without text or glyph. The content a screen lays over it (the
    // children that fill it) sets its minimum and its height for a width.
    bool capsule = false;
    // At the left end of a plate; "" for none.
    UiGlyph glyph;
    // A capsule's travelling highlight.
    bool rare = false;
    // The badge telling that the player can afford what this buys.
    bool affordable = false;

    // The badge's halo pulses on this clock; the system clock by default.
    void set_clock(const Clock& clock) { _clock = &clock; }

    // 0 at rest, 1 fully pressed in (it overshoots a little on the way back).
    float press_amount() const { return _press; }
    // The press feedback's brightness factor: 1 at rest, up to 1.22 while held.
    float feedback_brightness() const { return _feedback; }
    // The caption's edge colour: the tint, or grey while disabled.
    Color edge_color() const;
    // Strength of the outline: 1 selected or primary, else 0.44; +0.3 under an
    // enabled hover; times the press feedback.
    float brightness() const;
    // The font size the caption is drawn at in the current size: the button's
    // font size shrunk until every line fits, never below MIN_FONT_SIZE.
    float fitted_font_size() const;
    // Seconds of frames while shown; drives the travelling lights.
    double running_time() const { return _time; }

    double height_for_width(double width) const override;

protected:
    Vec2 content_minimum_size() const override;
    void draw(Canvas& canvas) override;
    void process(double dt) override;
    void on_visibility_changed() override;
    void on_entered_tree() override;
    void on_button_down() override;
    void on_button_up() override;

private:
    void stop_feedback();
    void draw_capsule(Canvas& canvas, Color edge, float bright) const;
    void draw_plate(Canvas& canvas, Color edge, float bright) const;
    void draw_caption(Canvas& canvas) const;
    void draw_badge(Canvas& canvas) const;

    const Clock* _clock;
    float _press = 0.0f;
    float _feedback = 1.0f;
    double _time = 0.0;
};

}  // namespace zivolo
