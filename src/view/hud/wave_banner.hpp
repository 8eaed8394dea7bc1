#pragma once

// The ribbon that announces the next wave of an endless battle: a dark band
// across the overlay with "ВОЛНА n ПРОЙДЕНА" over "ВОЛНА n+1", fading in and
// out over its 1.5 s and crossed once by a light sweep.
//
// It covers the whole window, ignores the pointer and runs on the frame time
// the controller hands it, also while the battle is paused. While it shows,
// the controller counts the wave transition as running. The band never
// reaches below the clearance, so it leaves the combo plate uncovered; when
// that leaves too little room it draws nothing but still runs its 1.5 s.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/color.hpp"
#include "platform/sdl/control.hpp"

namespace zivolo {

class WaveBanner : public Control {
public:
    static constexpr double DURATION = 1.5;
    static constexpr double FADE_IN_SECONDS = 0.18;
    static constexpr double FADE_OUT_START = 1.02;
    static constexpr double SWEEP_SECONDS = 0.65;
    static constexpr double TOP_LIMIT = 136.0;
    static constexpr double MAX_BAND_HEIGHT = 130.0;
    static constexpr double MIN_BAND_HEIGHT = 52.0;
    static const Color ACCENT;
    static const Color TEXT_INK;

    // How the two lines sit in the band: sizes in pixels, baselines in local y.
    struct TextLayout {
        std::string first;
        std::string second;
        float first_size = 0.0f;
        float second_size = 0.0f;
        double gap = 0.0;
        double first_baseline = 0.0;
        double second_baseline = 0.0;
        bool chevron = false;
        double chevron_y = 0.0;  // centre of the chevron
    };

    WaveBanner();

    // Starts the ribbon for `completed` cleared and `next` coming (each at least 1).
    void show_wave(int64_t completed, int64_t next);
    // Ages the ribbon by the frame time; it hides itself at the end.
    void update_visuals(double delta);
    // Ends the ribbon at once.
    void clear_effects();
    // Lowest y the band may reach; not finite means no limit.
    void set_clearance(double bottom);
    double clearance() const { return _clearance; }

    double elapsed = DURATION;
    int64_t completed_wave = 0;
    int64_t next_wave = 1;

    // The band in local coordinates; empty when there is no room for it.
    std::optional<Rect2> ribbon_rect() const;
    // Empty when there is no band.
    std::optional<TextLayout> text_layout() const;
    // Fades in over 0.18 s and out over the last 0.48 s.
    double opacity() const;

    static double smoothstep(double edge0, double edge1, double x);

protected:
    void draw(Canvas& canvas) override;

private:
    float _text_width(const std::string& text, float size, bool bold) const;
    double _line_height(float size) const;

    double _clearance = std::numeric_limits<double>::infinity();
};

}  // namespace zivolo
