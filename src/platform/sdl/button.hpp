#pragma once

// A push button: a frame per state, a caption (one line per '\n', centred)
// and the signals of a press. It is the base of the kit's own buttons, which
// clear the frames and draw themselves.
//
// A press is the left mouse button or a finger going down on the button and
// coming up on it again: `pressed` fires on that release. Going down fires
// `button_down`, the end of the hold (a release anywhere, a cancel, the button
// hidden or disabled) fires `button_up`. A disabled button still swallows the
// presses that land on it but does nothing with them. Buttons never take
// keyboard focus.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/sdl/style_box.hpp"

namespace zivolo {

class Button : public Control {
public:
    enum class State : uint8_t { normal, hover, pressed, disabled };
    static constexpr float DEFAULT_FONT_SIZE = 18.0f;

    explicit Button(std::string text = "");

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;

    void set_text(std::string text);
    const std::string& text() const { return _text; }
    void set_font_size(float size);
    float font_size() const { return _font_size; }

    void set_disabled(bool disabled);
    bool is_disabled() const { return _disabled; }
    // A pointer went down on the button and has not come up yet.
    bool is_held() const { return _held_pointer != NOT_HELD; }
    // Held with the pointer still on the button: it would press if let go now.
    bool is_pressed_down() const { return is_held() && _held_inside; }
    // The state the button shows now.
    State state() const;

    // A state without a frame of its own shows the normal frame; none at all
    // draws no frame.
    void set_style(State state, std::optional<StyleBox> style);
    const std::optional<StyleBox>& style(State state) const;
    void set_text_color(State state, Color color);
    Color text_color(State state) const;
    // No frames and clear captions: for buttons that draw themselves.
    void clear_look();

protected:
    Vec2 content_minimum_size() const override;
    void draw(Canvas& canvas) override;
    bool gui_input(const InputEvent& event, Vec2 local) override;
    void on_visibility_changed() override;
    // Taken out of the tree, it forgets its hold without a word: nothing may
    // react to a button that is being removed.
    void on_exited_tree() override;
    // The hold began or ended; subclasses start and stop their feedback here.
    virtual void on_button_down() {}
    virtual void on_button_up() {}

private:
    static constexpr int NOT_HELD = -1000;

    void end_hold(bool press);
    static size_t index(State s) { return static_cast<size_t>(s); }

    std::string _text;
    std::vector<std::string> _lines;  // the text split at its line breaks
    float _font_size = DEFAULT_FONT_SIZE;
    bool _disabled = false;
    int _held_pointer = NOT_HELD;
    bool _held_inside = false;
    std::array<std::optional<StyleBox>, 4> _styles;
    std::array<Color, 4> _text_colors;
};

}  // namespace zivolo
