/*
 * Draws a round button whose colour, glow and motion follow the stored energy, the position in the
 * beat and a flash that dies away. update_visuals feeds in the energy and phase and moves the
 * flash and ripples on; animate_press and flash_release start new ones between those calls. The
 * released amount is kept apart from the stored one and weighted by the flash, so the button still
 * glows from a release after its store has emptied. Drawing reads this state and changes nothing
 * in it except the cached glow texture.
 */
#include "view/hud/pulse_button.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "view/battlefield/energy_palette.hpp"

namespace zivolo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr float PI_F = std::numbers::pi_v<float>;
constexpr float TAU_F = 2.0f * PI_F;

const Color DISABLED_INK = Color::from_hex(0x53677a);
const Color SHADOW{0.01f, 0.025f, 0.05f, 0.48f};
const Color BODY = Color::from_hex(0x173141);
const Color INNER_BODY = Color::from_hex(0x102434);
const Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

constexpr float AMOUNT_FONT_SIZE = 16.0f;
constexpr float AMOUNT_MIN_FONT_SIZE = 9.0f;
constexpr float CAPTION_FONT_SIZE = 10.0f;

double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

float f(double v) {
    return static_cast<float>(v);
}

// Callers add up several terms that can pass 1, such as 0.4 + 0.4 * k + 0.6 * flash, so the clamp
// belongs here.
Color alpha(Color c, double a) {
    return c.with_alpha(static_cast<float>(std::clamp(a, 0.0, 1.0)));
}

}  // namespace

PulseButton::PulseButton() {
    set_cursor(CursorShape::pointing_hand);
    clear_look();
}

void PulseButton::on_entered_tree() {
    clear_look();
}

// ---- Feeding --------------------------------------------------------------------------

void PulseButton::set_energy(double value) {
    // A non-finite or negative amount is stored as 0, so the drawing code can count on a usable
    // number.
    stored_energy = std::max(0.0, finite_or(value, 0.0));
}

void PulseButton::update_visuals(double delta, double phase, double energy) {
    delta = std::max(0.0, finite_or(delta, 0.0));
    phase = finite_or(phase, 0.0);
    // Keeps the fraction of the beat: 3.25 becomes 0.25, and because floor rounds down, -0.25
    // becomes 0.75.
    beat_phase = phase - std::floor(phase);
    set_energy(energy);
    _flash = std::max(0.0, _flash - FLASH_FALL_PER_SECOND * delta);
    for (double& age : _ripples) age += RIPPLE_GROWTH_PER_SECOND * delta;
    // Ripple age is a share of its life, not seconds. Ripples must go at 1, because draw_ripples
    // raises 1 - age to the power 1.5, which is NaN for a negative base.
    std::erase_if(_ripples, [](double age) { return age >= 1.0; });
}

void PulseButton::animate_press() {
    // Forgets the last release, so the press flash takes its colour from the stored energy.
    _released_energy = 0.0;
    // The larger value wins, so a press during a bright release flash does not dim it.
    _flash = std::max(_flash, GAIN_FLASH);
}

void PulseButton::flash_release(double value) {
    _released_energy = std::max(0.0, finite_or(value, 0.0));
    _flash = 1.0;
    _ripples.push_back(0.0);
    // New ripples join at the back, so the front one is the oldest and gives way when the limit is
    // passed.
    if (static_cast<int>(_ripples.size()) > MAX_RIPPLES) _ripples.erase(_ripples.begin());
}

// ---- What it shows ------------------------------------------------------------------------

double PulseButton::beat_pulse() const {
    // Distance to the nearest beat, before or after it, so the swell rises and falls
    // symmetrically. At phase 0.95 it is 0.05, which gives (1 - 0.3)^2 = 0.49; from a sixth of a
    // beat away the result is 0.
    const double near = std::min(beat_phase, 1.0 - beat_phase);
    const double b = std::max(0.0, 1.0 - 6.0 * near);
    return b * b;
}

double PulseButton::strength() const {
    // The release counts in proportion to the flash: with 10 stored, 100 released and the flash at
    // 0.5, the strength is that of 50 and sinks back to that of 10 as the flash fades.
    return EnergyPalette::strength(std::max(stored_energy, _released_energy * _flash));
}

Color PulseButton::ink_color() const {
    const bool flaring = _released_energy > 0.0 && _flash > 0.0;
    if (is_disabled()) {
        if (_released_energy <= 0.0) return DISABLED_INK;
        // A disabled button can still show a release: its tint is mixed in by the flash and fades
        // back to the disabled ink.
        return DISABLED_INK.blend(EnergyPalette::release_tint(_released_energy), f(_flash));
    }
    return EnergyPalette::release_tint(flaring ? _released_energy : stored_energy);
}

std::string PulseButton::amount_text() const {
    return EnergyPalette::display(stored_energy);
}

float PulseButton::disc_radius() const {
    // On an 88 px button this is 38.7 px, which leaves a margin inside the control; the clickable
    // circle in has_point reaches the full 44 px.
    return f(0.44 * std::min(size().x, size().y));
}

bool PulseButton::has_point(Vec2 local) const {
    const double r = 0.5 * std::min(size().x, size().y);
    const double dx = local.x - size().x * 0.5, dy = local.y - size().y * 0.5;
    // Compares squared distances, so the corners of the control's rectangle do not count as the
    // button.
    return dx * dx + dy * dy <= r * r;
}

std::vector<uint8_t> PulseButton::glow_pixels() {
    // Starts out opaque white; the loop rewrites the alpha bytes alone, so draw_glow can give the
    // one texture whatever colour it needs.
    std::vector<uint8_t> rgba(static_cast<size_t>(GLOW_SIZE) * GLOW_SIZE * 4, 255);
    const double c = (GLOW_SIZE - 1) * 0.5;
    for (int y = 0; y < GLOW_SIZE; ++y) {
        for (int x = 0; x < GLOW_SIZE; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            // Halfway out the alpha is 0.5^2.2, about 0.22. In the corners d exceeds 1, and the
            // max keeps pow from getting a negative base.
            const double a = std::pow(std::max(0.0, 1.0 - d), 2.2);
            rgba[(static_cast<size_t>(y) * GLOW_SIZE + x) * 4 + 3] = Color::to_byte(f(a));
        }
    }
    return rgba;
}

// ---- Drawing ------------------------------------------------------------------------------

TextureId PulseButton::glow_texture(Canvas& canvas) {
    const Vec2f known = canvas.texture_size(_glow);
    // A texture id has meaning only for the canvas that made it. The size check also catches a
    // canvas that no longer knows the texture, and in both cases the glow is built again.
    if (_glow_canvas == &canvas && known.x == GLOW_SIZE && known.y == GLOW_SIZE) return _glow;
    _glow_canvas = &canvas;
    _glow = canvas.create_texture(GLOW_SIZE, GLOW_SIZE, glow_pixels());
    return _glow;
}

void PulseButton::draw_glow(Canvas& canvas, TextureId glow, Vec2f c, float half,
                            Color color) const {
    // Without a texture the glow is left out and the rest of the button is still drawn.
    if (glow == NO_TEXTURE || !(half > 0.0f)) return;
    canvas.draw_texture(glow, {c.x - half, c.y - half, 2.0 * half, 2.0 * half}, color);
}

void PulseButton::draw_ripples(Canvas& canvas, Vec2f c, float rho, Color ink_now) const {
    // Every live ripple takes the colour of the latest release, including those started by an
    // earlier one.
    const Color release = ink(EnergyPalette::release_tint(_released_energy));
    for (double a : _ripples) {
        // g is the fading strength and v the distance covered, fast at first. At half its life a
        // ripple has g = 0.35 and v = 0.875, so its arcs are about 20 px out.
        const double g = std::pow(1.0 - a, 1.5);
        const double v = 1.0 - std::pow(1.0 - a, 3.0);
        const float radius = rho - 3.0f + f(23.0 * v);
        for (int i = 0; i < 3; ++i) {
            const float start = f(i * 2.0 * PI / 3.0 + 0.6 * a);
            // Each arc spans a third of the circle less 0.06 rad, which leaves a small gap between
            // the three.
            const float end = start + TAU_F / 3.0f - 0.06f;
            const Color arc = release.lightened(0.1f * i);
            canvas.stroke_arc(c, radius, start, end, 0, 6.0f, alpha(arc, 0.18 * g));
            canvas.stroke_arc(c, radius, start, end, 0, 1.8f,
                              alpha(arc.lightened(0.25f), 0.85 * g));
        }
        if (a > 0.15) canvas.stroke_circle(c, rho + f(10.0 * v), 1.0f, alpha(ink_now, 0.3 * g));
        for (int k = 0; k < 9; ++k) {
            const double angle = k * 2.0 * PI / 9.0 + 0.22 * a;
            // The spokes' tips run from 7 px inside the disc's edge to 20 px outside it, while
            // their length shrinks from 7 to 3 px.
            const double outer = rho - 7.0 + 27.0 * v;
            const double inner = outer - (3.0 + 4.0 * g);
            const Vec2f dir{f(std::cos(angle)), f(std::sin(angle))};
            const Vec2f from{c.x + dir.x * f(inner), c.y + dir.y * f(inner)};
            const Vec2f to{c.x + dir.x * f(outer), c.y + dir.y * f(outer)};
            const Color spark = release.lightened(0.1f * (k % 3));
            canvas.stroke_line(from, to, 1.8f, alpha(spark, g));
            canvas.fill_disc(to, f(1.3 * g), alpha(spark.lightened(0.65f), g));
        }
    }
}

void PulseButton::draw(Canvas& canvas) {
    const Vec2 s = size();
    if (!(s.x > 0.0) || !(s.y > 0.0)) return;
    const Vec2f c{f(s.x * 0.5), f(s.y * 0.5)};
    const float rho = disc_radius();
    const double beta = beat_pulse();
    const double k = strength();
    const double flash = _flash;
    const Color paint = ink(ink_color());
    const TextureId glow = glow_texture(canvas);

    // Ripples and the large glow come before the body, which is opaque and hides whatever lies
    // inside its radius. The ripples therefore seem to come out from under the edge.
    draw_ripples(canvas, c, rho, paint);

    canvas.fill_disc({c.x, c.y + 4.0f}, rho + 1.0f, ink(SHADOW));
    draw_glow(canvas, glow, c, rho + 20.0f,
              alpha(paint, 0.12 + 0.15 * beta + 0.24 * k + 0.25 * flash));

    canvas.fill_disc(c, rho, ink(BODY).blend(paint, f(0.035 + 0.06 * k)).with_alpha(1.0f));
    canvas.fill_disc({c.x, c.y + 2.0f}, std::max(0.0f, rho - 4.0f),
                     ink(INNER_BODY).blend(paint, 0.05f).with_alpha(1.0f));

    canvas.stroke_circle(c, rho, 1.5f, alpha(paint, 0.45 + 0.25 * beta + 0.2 * k));
    canvas.stroke_arc(c, rho - 1.0f, -0.9f * PI_F, -0.15f * PI_F, 0, 1.3f,
                      alpha(paint.lightened(0.5f), 0.4 + 0.3 * beta));

    if (k > 0.0) {
        canvas.stroke_circle(c, rho + 3.0f, 4.0f, alpha(paint, 0.12 + 0.18 * k + 0.08 * beta));
        canvas.stroke_circle(c, rho + 3.0f, 0.9f, alpha(paint, 0.35 + 0.35 * k));
    }

    draw_glow(canvas, glow, {c.x, c.y - 7.0f}, f(23.0 + 9.0 * k + 8.0 * flash),
              alpha(paint, 0.4 + 0.4 * k + 0.6 * flash));

    // The emblem swells a little on the beat.
    const Color emblem = paint.blend(ink(WHITE), f(0.8 * flash)).with_alpha(1.0f);
    // Moving the origin to the emblem's centre, 13 px above the button's, makes the swell grow
    // from there. At full beat and strength the factor is 1.045.
    canvas.save();
    canvas.translate(c.x, c.y - 13.0f);
    canvas.scale(f(1.0 + beta * (0.02 + 0.025 * k)));
    for (int i = 0; i < 3; ++i) {
        const float start = f(i * 2.0 * PI / 3.0 + 0.15 * beat_phase);
        canvas.stroke_arc({0.0f, 0.0f}, 15.0f, start, start + 1.1f, 0, 1.6f,
                          alpha(emblem, 0.7 + 0.3 * k));
    }
    canvas.fill_disc({0.0f, 0.0f}, 7.0f, alpha(emblem, 0.32));
    canvas.fill_disc({0.0f, 0.0f}, 3.2f, emblem.lightened(0.3f));
    canvas.restore();

    if (flash > 0.0) {
        // Four diagonal ticks move outwards and shorten as the flash fades: from rho - 7 to rho -
        // 3 at full flash, and from rho - 1 to rho + 1 at half.
        const double from = rho - 7.0 + 12.0 * (1.0 - flash);
        const double to = from + 4.0 * flash;
        for (int i = 0; i < 4; ++i) {
            const double angle = PI / 4.0 + i * PI / 2.0;
            const Vec2f dir{f(std::cos(angle)), f(std::sin(angle))};
            canvas.stroke_line({c.x + dir.x * f(from), c.y + dir.y * f(from)},
                               {c.x + dir.x * f(to), c.y + dir.y * f(to)}, 1.5f,
                               alpha(paint.lightened(0.4f), 0.8 * flash));
        }
    }

    TextStyle caption;
    caption.size = CAPTION_FONT_SIZE;
    caption.align = TextAlign::center;
    caption.color = paint.lightened(0.2f).with_alpha(1.0f);
    canvas.draw_text({c.x, c.y + 33.0f}, CAPTION, caption);

    const std::string amount = amount_text();
    TextStyle number = caption;
    number.size = AMOUNT_FONT_SIZE;
    // Steps down a pixel at a time until the number fits 1.55 radii, 62 px for a radius of 40. At
    // the minimum size it is drawn even if it is still too wide.
    while (number.size > AMOUNT_MIN_FONT_SIZE &&
           canvas.text_width(amount, number.size) > 1.55f * rho) {
        number.size -= 1.0f;
    }
    number.color = paint.lightened(0.35f).with_alpha(1.0f);
    canvas.draw_text({c.x, c.y + 17.0f}, amount, number);
}

}  // namespace zivolo
