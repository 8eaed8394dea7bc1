#pragma once

// The circular button of the battle interface that releases the stored rhythm
// energy and shows how much is stored: a dark disc that breathes on the
// music's beat, lit by the stored energy's strength, with the amount under an
// emblem. A release flares in the released amount's colour and sends
// ripples out; a gain gives a small flash.
//
// The controller feeds it every frame (update_visuals), on every energy gain
// (animate_press) and release (flash_release), keeps it disabled unless the
// battle holds energy and runs, and connects `pressed` to the release. The
// pointer hits only the disc, not the corners of its rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/sdl/button.hpp"
#include "platform/sdl/canvas.hpp"

namespace zivolo {

class PulseButton : public Button {
public:
    static constexpr int MAX_RIPPLES = 8;
    static constexpr double FLASH_FALL_PER_SECOND = 3.5;
    static constexpr double RIPPLE_GROWTH_PER_SECOND = 2.1;
    static constexpr double GAIN_FLASH = 0.24;
    static constexpr int GLOW_SIZE = 48;
    static constexpr const char* CAPTION = "РАЗРЯД";

    PulseButton();

    bool release_mode = false;
    double stored_energy = 0.0;
    double beat_phase = 0.0;

    void set_release_mode(bool enabled) { release_mode = enabled; }
    // The battle's energy; not finite or below 0 counts as 0.
    void set_energy(double value);
    // Every frame: `delta` seconds (0 while the battle is frozen), the music's
    // beat phase and the battle's energy.
    void update_visuals(double delta, double phase, double energy);
    // An energy gain: a small flash, and the last release is forgotten.
    void animate_press();
    // A release of `value`: a full flash in its colour and a new ripple.
    void flash_release(double value);

    double released_energy() const { return _released_energy; }
    double flash() const { return _flash; }
    // Ages of the ripples as fractions of their life, oldest first.
    const std::vector<double>& ripples() const { return _ripples; }

    // 1 on the beat, 0 farther than a sixth of a beat from it.
    double beat_pulse() const;
    // How strongly the button lights now: the stored energy, or a fresh release while it flares.
    double strength() const;
    // The button's colour now (grey while disabled, flaring toward the release).
    Color ink_color() const;
    // The amount printed on the button: always the energy still stored.
    std::string amount_text() const;
    // The disc's radius in the current size.
    float disc_radius() const;

    // The halo image: white, opacity (max(0, 1 - d))^2.2 from the centre.
    static std::vector<uint8_t> glow_pixels();

    bool has_point(Vec2 local) const override;

protected:
    void draw(Canvas& canvas) override;
    void on_entered_tree() override;

private:
    TextureId glow_texture(Canvas& canvas);
    void draw_ripples(Canvas& canvas, Vec2f c, float rho, Color ink) const;
    void draw_glow(Canvas& canvas, TextureId glow, Vec2f c, float half, Color color) const;

    double _released_energy = 0.0;
    double _flash = 0.0;
    std::vector<double> _ripples;
    Canvas* _glow_canvas = nullptr;
    TextureId _glow = NO_TEXTURE;
};

}  // namespace zivolo
