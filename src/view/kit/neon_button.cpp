/*
 * Paints a button in one of two looks, a cut-corner plate with caption and glyph or a capsule
 * whose contents are child controls, and animates the press. Pressing and releasing drive two
 * values: _press shrinks the whole drawing and _feedback multiplies the brightness. Both rest at 0
 * and 1 and are put back there when the button is hidden. The moving lights run on _time, gathered
 * in process, while the badge pulses on _clock. Minimum size and caption fitting use the same
 * paddings, so they must change together.
 */
#include "view/kit/neon_button.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "audio/ui_audio.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/style_box.hpp"
#include "platform/text_wrap.hpp"
#include "platform/tween.hpp"

namespace zivolo {

namespace {

constexpr float PRESS_SHRINK = 0.025f;
constexpr float HOVER_BOOST = 0.3f;
constexpr float PRESSED_BRIGHTNESS = 1.22f;
constexpr double PRESS_IN_SECONDS = 0.055;
constexpr double PRESS_OUT_SECONDS = 0.24;
constexpr double BRIGHTNESS_OUT_SECONDS = 0.2;
constexpr const char* FEEDBACK_SLOT = "press_feedback";

constexpr double TEXT_PAD_X = NeonButton::TEXT_PAD_X;
constexpr double TEXT_PAD_Y = NeonButton::TEXT_PAD_Y;
constexpr double GLYPH_ROOM = NeonButton::GLYPH_ROOM;
constexpr double GLYPH_SHIFT = 12.0;
constexpr double GLYPH_X = 22.0;

const Color DISABLED_EDGE = Color::from_hex(0x52617d);
const Color TEXT = Color::from_hex(0xf0f5ff);
const Color DISABLED_TEXT = Color::from_hex(0x74809a);
const Color CAPSULE_FILL = Color::from_hex(0x0a1a33);
const Color PLATE_NAVY = Color::from_hex(0x0a1426);
const Color MINT = Color::from_hex(0x85edbc);
const Color MAGENTA = Color::from_hex(0xe05eff);
const Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// std::fmod keeps the sign of its first argument, so a negative result is moved up by one period:
// -5 with period 20 gives 15. A period that isn't positive gives 0.
float positive_fmod(double value, double period) {
    if (!(period > 0.0)) return 0.0f;
    const double m = std::fmod(value, period);
    return static_cast<float>(m < 0.0 ? m + period : m);
}

// The plate: a rectangle with its four corners cut by `cut`.
std::array<Vec2f, 8> octagon(const Rect2& r, float cut) {
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
    // The points run around the outline in order, so the same array serves as a filled polygon and
    // as a closed stroke.
    return {{{x0 + cut, y0},
             {x1 - cut, y0},
             {x1, y0 + cut},
             {x1, y1 - cut},
             {x1 - cut, y1},
             {x0 + cut, y1},
             {x0, y1 - cut},
             {x0, y0 + cut}}};
}

Rect2 inset(const Rect2& r, double by) {
    // A rectangle smaller than twice the inset ends with size 0 rather than a negative one.
    return {r.x + by, r.y + by, std::max(0.0, r.w - 2 * by), std::max(0.0, r.h - 2 * by)};
}

// The largest size from `size` down to the floor at which every line fits.
template <class Width, class LineHeight>
float fit_font_size(float size, double room_w, double room_h, const std::vector<std::string>& lines,
                    Width width, LineHeight line_height) {
    // A requested size below the floor is raised to it, so the result is never smaller than
    // MIN_FONT_SIZE.
    size = std::max(size, NeonButton::MIN_FONT_SIZE);
    auto fits = [&](float s) {
        // Height is checked for all lines together, width for each line on its own.
        if (line_height(s) * static_cast<double>(lines.size()) > room_h) return false;
        for (const auto& line : lines) {
            if (width(line, s) > room_w) return false;
        }
        return true;
    };
    while (size > NeonButton::MIN_FONT_SIZE && !fits(size)) size -= 1.0f;
    // Steps of 1 from a fractional size can land below the floor, so the result is raised to it
    // again.
    return std::max(size, NeonButton::MIN_FONT_SIZE);
}

}  // namespace

NeonButton::NeonButton(std::string text) : Button(std::move(text)), _clock(&Clock::system()) {
    set_cursor(CursorShape::pointing_hand);
    clear_look();
}

// ---- State ------------------------------------------------------------------------------

Color NeonButton::edge_color() const {
    return is_disabled() ? DISABLED_EDGE : tint;
}

float NeonButton::brightness() const {
    // Hovering adds and the press multiplies: a plain button goes from 0.44 to 0.74 under the
    // pointer, and a primary one that is hovered and held reaches 1.3 × 1.22, about 1.59. Values
    // above 1 are expected, so the drawing code caps the opacities it derives from this.
    float b = (selected || primary) ? 1.0f : 0.44f;
    if (is_hovered() && !is_disabled()) b += HOVER_BOOST;
    return b * _feedback;
}

// Runs the same fit as draw_caption but measures through the tree, so it can be asked outside
// drawing. Without a tree it falls back on rough proportions of the font size.
float NeonButton::fitted_font_size() const {
    const auto lines = TextWrap::split_lines(text());
    const double room_w = size().x - TEXT_PAD_X - (glyph.empty() ? 0.0 : GLYPH_ROOM);
    const double room_h = size().y - TEXT_PAD_Y;
    const ControlTree* t = tree();
    return fit_font_size(
        font_size(), room_w, room_h, lines,
        [t](const std::string& line, float s) {
            return t ? t->text_width(line, s) : 0.55f * s * static_cast<float>(line.size());
        },
        [t](float s) { return t ? t->font_metrics(s).line_height : 1.2f * s; });
}

Vec2 NeonButton::content_minimum_size() const {
    // A capsule ignores its own text and takes the largest width and the largest height among its
    // visible children that fill it.
    if (capsule) {
        Vec2 content;
        for (size_t i = 0; i < child_count(); ++i) {
            const Control* c = child(i);
            if (!c->is_visible() || !c->fills_parent()) continue;
            const Vec2 m = c->minimum_size();
            content = {std::max(content.x, m.x), std::max(content.y, m.y)};
        }
        return content;
    }
    if (text().empty()) return {};
    const ControlTree* t = tree();
    // Without a tree there is no font to measure with, so the content asks for no room.
    if (!t) return {};
    double widest = 0.0;
    for (const auto& line : TextWrap::split_lines(text()))
        widest = std::max<double>(widest, t->text_width(line, font_size()));
    const double lines = static_cast<double>(TextWrap::split_lines(text()).size());
    // Measured at the full font size with the same paddings that fitting subtracts, so a button
    // given this size keeps its caption unshrunk.
    return {widest + TEXT_PAD_X + (glyph.empty() ? 0.0 : GLYPH_ROOM),
            t->font_metrics(font_size()).line_height * lines + TEXT_PAD_Y};
}

double NeonButton::height_for_width(double width) const {
    // The minimum height is the lower bound. Children of a capsule may need more at a given width,
    // for example when their text wraps, so each is asked with that width.
    double h = minimum_size().y;
    if (!capsule) return h;
    for (size_t i = 0; i < child_count(); ++i) {
        const Control* c = child(i);
        if (c->is_visible() && c->fills_parent()) h = std::max(h, c->height_for_width(width));
    }
    return h;
}

void NeonButton::on_entered_tree() {
    // Its whole look is its own drawing, whatever frames were set on it.
    clear_look();
}

void NeonButton::process(double dt) {
    // One infinite or NaN step would spoil _time for good, and with it the position of every
    // moving light.
    if (std::isfinite(dt) && dt > 0.0) _time += dt;
}

void NeonButton::on_visibility_changed() {
    Button::on_visibility_changed();
    if (is_visible_in_tree()) return;
    // The animation has to stop before the values are reset. A button hidden in the middle of a
    // press then comes back at full size and normal brightness.
    stop_feedback();
    _press = 0.0f;
    _feedback = 1.0f;
}

void NeonButton::stop_feedback() {
    stop_animation(FEEDBACK_SLOT);
}

void NeonButton::on_button_down() {
    // The life token is taken before the sound call and checked after it, so no member is touched
    // if the button was destroyed meanwhile.
    const auto alive = life();
    UiAudio::play_ui_feedback();
    if (alive.expired()) return;
    auto tween = animate(FEEDBACK_SLOT);
    // With no tween to run, the pressed look is set at once instead.
    if (!tween) {
        _press = 1.0f;
        _feedback = PRESSED_BRIGHTNESS;
        return;
    }
    // Starting from the current value, not from 0, avoids a jump when a press begins while the
    // last release is still easing back.
    tween->track(_press, 1.0f, PRESS_IN_SECONDS, Ease::quad_out, [this](float v) { _press = v; });
    tween->track(_feedback, PRESSED_BRIGHTNESS, PRESS_IN_SECONDS, Ease::quad_out,
                 [this](float v) { _feedback = v; });
}

void NeonButton::on_button_up() {
    auto tween = animate(FEEDBACK_SLOT);
    if (!tween) {
        _press = 0.0f;
        _feedback = 1.0f;
        return;
    }
    // back_out runs past its target before settling, so _press dips below 0 and the button swells
    // slightly beyond full size as it springs back.
    tween->track(_press, 0.0f, PRESS_OUT_SECONDS, Ease::back_out, [this](float v) { _press = v; });
    tween->track(_feedback, 1.0f, BRIGHTNESS_OUT_SECONDS, Ease::quad_out,
                 [this](float v) { _feedback = v; });
}

// ---- Drawing ----------------------------------------------------------------------------

void NeonButton::draw(Canvas& canvas) {
    const Vec2 s = size();
    if (!(s.x > 0.0) || !(s.y > 0.0)) return;
    canvas.save();
    const float cx = static_cast<float>(s.x * 0.5), cy = static_cast<float>(s.y * 0.5);
    // Moving to the centre, scaling and moving back shrinks the button around its middle. At
    // _press 1 the scale is 0.975.
    canvas.translate(cx, cy);
    canvas.scale(1.0f - PRESS_SHRINK * _press);
    canvas.translate(-cx, -cy);

    const Color edge = ink(edge_color());
    const float bright = brightness();
    if (capsule) {
        draw_capsule(canvas, edge, bright);
    } else {
        draw_plate(canvas, edge, bright);
        draw_caption(canvas);
        if (!glyph.empty()) {
            // The glyph follows the height up to a limit: a button 40 high gives radius 10.4, and
            // from about 46 on it stays 12.
            const float r = static_cast<float>(std::min(12.0, 0.26 * s.y));
            const Color g = is_disabled() ? edge.darkened(0.3f) : edge;
            UISymbol::draw_symbol(canvas, glyph, {static_cast<float>(GLYPH_X), cy}, r, g);
        }
    }
    // Drawn for both looks and before the restore, so the badge shrinks with the pressed button.
    draw_badge(canvas);
    canvas.restore();
}

void NeonButton::draw_capsule(Canvas& canvas, Color edge, float bright) const {
    const Vec2 s = size();
    const Rect2 pill = inset({0, 0, s.x, s.y}, 3.0);
    // The ends stay nearly half round up to a height of 100, where the radius stops growing at 48.
    const float radius = static_cast<float>(std::min(0.48 * s.y, 48.0));

    StyleBox look;
    look.fill = ink(CAPSULE_FILL).blend(edge, selected ? 0.11f : 0.025f).with_alpha(1.0f);
    // A hovered or held capsule lights its border by as much as a plate's outline rises.
    const float lift = bright - ((selected || primary) ? 1.0f : 0.44f);
    // A plain hovered capsule has lift 0.3 and gets 0.36 + 0.15 = 0.51. A selected one that is
    // hovered and held would reach about 1.09, hence the clamp.
    look.border = edge.with_alpha(std::clamp((selected ? 0.8f : 0.36f) + 0.5f * lift, 0.0f, 1.0f));
    look.set_border_width(1.0f);
    look.corner_radius = radius;
    look.shadow = edge.with_alpha(selected ? 0.16f : 0.08f);
    look.shadow_size = selected ? 9.0f : 4.0f;
    look.draw(canvas, pill);

    // The inner pill sinks while the button is held down.
    const Rect2 inner = inset(pill, 4.0);
    const float sink = is_pressed_down() ? 0.34f : 0.16f;
    canvas.fill_rounded_rect(inner, std::max(0.0f, radius - 4.0f), ink(BLACK).with_alpha(sink));

    const float top = static_cast<float>(pill.y + 1.5);
    // The highlight starts and ends 0.7 of the radius in from the sides, clear of most of the
    // rounding. On a very narrow capsule the two ends cross and the line is left out.
    const float left = static_cast<float>(pill.x + radius * 0.7f);
    const float right = static_cast<float>(pill.x + pill.w - radius * 0.7f);
    if (right > left)
        canvas.stroke_line({left, top}, {right, top}, 1.0f, ink(WHITE).with_alpha(0.1f));

    if (selected) {
        canvas.fill_disc({static_cast<float>(s.x - 18.0), static_cast<float>(s.y * 0.5)}, 4.0f,
                         edge);
    }
    // The light travels between 50 and the width less 50, so a capsule of 100 or less has no path
    // for it.
    if (rare && s.x > 100.0) {
        // One pass takes 1 / 0.22, about 4.5 seconds, whatever the width. At half a pass on a
        // capsule 300 wide the light is at 150.
        const double pass = 1.0 / 0.22;
        const float t = positive_fmod(_time, pass) / static_cast<float>(pass);
        const float x = static_cast<float>(50.0 + (s.x - 100.0) * t);
        const std::array<Vec2f, 3> light = {Vec2f{x - 12.0f, top}, Vec2f{x, top},
                                            Vec2f{x + 12.0f, top}};
        const Color glow = ink(WHITE).blend(edge, 0.3f);
        // Zero opacity at both outer points makes the short line fade out to either side.
        const std::array<Color, 3> colors = {glow.with_alpha(0.0f), glow.with_alpha(0.75f),
                                             glow.with_alpha(0.0f)};
        canvas.stroke_polyline(light, colors, 2.0f);
    }
}

void NeonButton::draw_plate(Canvas& canvas, Color edge, float bright) const {
    const Vec2 s = size();
    const Rect2 plate = inset({0, 0, s.x, s.y}, 3.0);
    // The corner cut grows with the height, 9 for a button 50 high, and stops at 13.
    const float cut = static_cast<float>(std::min(13.0, 0.18 * s.y));
    const auto outline = octagon(plate, cut);
    const bool enabled = !is_disabled();

    if (selected || primary) {
        const Color glow = edge.with_alpha(std::min(1.0f, 0.025f * bright));
        // Three faint strokes of falling width lie over each other, so the glow is strongest near
        // the outline and thins outward.
        for (float width : {12.0f, 7.0f, 3.0f}) canvas.stroke_polyline(outline, width, glow, true);
    }

    Color top_fill, bottom_fill;
    if (primary) {
        top_fill = ink(Color::from_hex(enabled ? 0x8834d6 : 0x283049));
        bottom_fill = ink(Color::from_hex(enabled ? 0x3b197b : 0x121b2d));
    } else {
        // The blend is made opaque again, so nothing behind the button shows through the plate.
        top_fill = ink(PLATE_NAVY).blend(edge, enabled ? 0.18f : 0.02f).with_alpha(1.0f);
        bottom_fill = ink(PLATE_NAVY).blend(edge, 0.07f).with_alpha(1.0f);
    }
    if (enabled && is_pressed_down()) {
        top_fill = top_fill.lightened(0.15f);
        bottom_fill = bottom_fill.lightened(0.1f);
    }
    // A vertical gradient: each corner takes the colour of its height.
    std::array<Color, 8> colors;
    for (size_t i = 0; i < outline.size(); ++i) {
        // On a plate 44 high with a cut of 9 the eight points fall at 0, 0.2, 0.8 and 1 of the
        // gradient. The lower bound of 1 avoids dividing by zero on a flat plate.
        const float t = static_cast<float>((outline[i].y - plate.y) / std::max(1.0, plate.h));
        colors[i] = top_fill.blend(bottom_fill, std::clamp(t, 0.0f, 1.0f));
    }
    canvas.fill_polygon(outline, colors);

    canvas.stroke_polyline(outline, 1.5f, edge.with_alpha(std::min(1.0f, 0.55f * bright)), true);
    const auto inner = octagon(inset(plate, 3.0), std::max(0.0f, cut - 1.2f));
    canvas.stroke_polyline(inner, 1.0f, ink(WHITE).with_alpha(0.05f), true);

    // The edge lines run only between the corner cuts; on a plate narrower than two cuts the ends
    // would cross, so they are skipped.
    const float x0 = static_cast<float>(plate.x) + cut,
                x1 = static_cast<float>(plate.x + plate.w) - cut;
    const float top = static_cast<float>(plate.y + 1.5);
    const float bottom = static_cast<float>(plate.y + plate.h - 1.5);
    if (x1 > x0) {
        canvas.stroke_line({x0, top}, {x1, top}, 1.0f,
                           ink(WHITE).blend(edge, 0.4f).with_alpha(0.22f * std::min(1.0f, bright)));
        canvas.stroke_line({x0, bottom}, {x1, bottom}, 1.5f, ink(BLACK).with_alpha(0.3f));
    }

    if (!primary) return;
    if (x1 > x0) {
        canvas.stroke_line({x0, bottom - 1.0f}, {x1, bottom - 1.0f}, 1.5f,
                           ink(MAGENTA).with_alpha(enabled ? 0.85f : 0.3f));
    }
    // The streak's start moves 42 pixels a second from 12 to 12 short of the right side. On a
    // button 234 wide the path is 210 and takes 5 seconds.
    const double travel = s.x - 24.0;
    if (!enabled || travel <= 0.0) return;
    // The streak runs along the top edge and wraps back to the left end.
    const float x = 12.0f + positive_fmod(_time * 42.0, travel);
    canvas.save();
    // The streak is 35 long and near the right end would run past the plate's corner. The clip
    // cuts it there and keeps it to the top 4 pixels.
    canvas.clip_rect({plate.x + cut, plate.y, std::max(0.0, plate.w - 2.0 * cut), 4.0});
    const std::array<Vec2f, 3> streak = {Vec2f{x, top}, Vec2f{x + 17.5f, top},
                                         Vec2f{x + 35.0f, top}};
    const Color light = ink(WHITE).blend(ink(MAGENTA), 0.25f);
    const std::array<Color, 3> fade = {light.with_alpha(0.0f), light.with_alpha(0.8f),
                                       light.with_alpha(0.0f)};
    canvas.stroke_polyline(streak, fade, 2.0f);
    canvas.restore();
}

void NeonButton::draw_caption(Canvas& canvas) const {
    if (text().empty()) return;
    const Vec2 s = size();
    const auto lines = TextWrap::split_lines(text());
    const bool has_glyph = !glyph.empty();
    const double room_w = s.x - TEXT_PAD_X - (has_glyph ? GLYPH_ROOM : 0.0);
    // Fitting measures with the canvas that draws the text, so the size found matches the widths
    // drawn.
    const float fs = fit_font_size(
        font_size(), room_w, s.y - TEXT_PAD_Y, lines,
        [&canvas](const std::string& line, float size) { return canvas.text_width(line, size); },
        [&canvas](float size) { return canvas.font_metrics(size).line_height; });
    const FontMetrics m = canvas.font_metrics(fs);
    const double block = m.line_height * static_cast<double>(lines.size());
    // The block of lines is centred on the full height; the vertical padding only limits the size.
    const double top = (s.y - block) * 0.5;
    TextStyle style;
    style.size = fs;
    style.color = ink(is_disabled() ? DISABLED_TEXT : TEXT);
    style.align = TextAlign::center;
    // With a glyph on the left the caption moves right by 12, so the pair looks centred together.
    const float x = static_cast<float>(s.x * 0.5 + (has_glyph ? GLYPH_SHIFT : 0.0));
    for (size_t i = 0; i < lines.size(); ++i) {
        // Spare leading is split above and below the glyphs: with line height 24, ascent 18 and
        // descent 4 the baseline is 19 below the top of its line.
        const double baseline = top + m.line_height * static_cast<double>(i) +
                                (m.line_height - m.ascent - m.descent) * 0.5 + m.ascent;
        canvas.draw_text({x, static_cast<float>(baseline)}, lines[i], style);
    }
}

void NeonButton::draw_badge(Canvas& canvas) const {
    if (!affordable || is_disabled()) return;
    const Vec2f c{static_cast<float>(size().x - 17.0), 15.0f};
    // Kept in double until after the sine, because a float can't hold every millisecond count
    // beyond about 4.7 hours.
    const double ms = static_cast<double>(_clock->ticks_msec());
    // One pulse lasts 2π / 0.0022, about 2.9 seconds, and moves the halo's opacity between 0.12
    // and 0.34.
    const float pulse = static_cast<float>(0.5 + 0.5 * std::sin(0.0022 * ms));
    const Color mint = ink(MINT);
    canvas.fill_disc(c, 10.0f, mint.with_alpha(0.12f + 0.22f * pulse));
    canvas.fill_disc(c, 7.0f, mint);
    const Color arrow = ink(Color::from_hex(0x0b2a22));
    const std::array<Vec2f, 3> head = {Vec2f{c.x, c.y - 4.6f}, Vec2f{c.x + 3.6f, c.y - 0.6f},
                                       Vec2f{c.x - 3.6f, c.y - 0.6f}};
    canvas.fill_polygon(head, arrow);
    canvas.stroke_line({c.x, c.y - 1.5f}, {c.x, c.y + 4.2f}, 1.8f, arrow);
}

}  // namespace zivolo
