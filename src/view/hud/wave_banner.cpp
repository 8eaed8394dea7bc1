/*
 * Runs a short announcement from a single clock, elapsed. show_wave sets it to 0, update_visuals
 * moves it on and hides the control at DURATION, and the fade and the sweep are both computed from
 * it. Every draw works out the band and the text layout afresh, so a changed window size or
 * clearance takes effect at once. The layout also works without a control tree, on estimated font
 * measures.
 */
#include "view/hud/wave_banner.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/text_util.hpp"

namespace zivolo {

const Color WaveBanner::ACCENT = Color::from_hex(0x75e9ff);
const Color WaveBanner::TEXT_INK = Color::from_hex(0xf3fbff);

namespace {

const Color BAND = Color::from_hex(0x030a16);

constexpr double BOTTOM_MARGIN = 16.0;
constexpr double CENTRE_SHARE = 0.3;
constexpr double WIDE_OVERLAY = 432.0;
constexpr double TALL_BAND = 100.0;
constexpr double WIDE_GAP = 22.0;
constexpr double NARROW_GAP = 4.0;
constexpr double BAND_PADDING = 14.0;
constexpr double TEXT_SIDES = 32.0;
constexpr double EDGE_LINE_WIDTH = 400.0;
constexpr double SWEEP_OVERSHOOT = 40.0;
constexpr float SWEEP_SKEW = 16.0f;

float f(double v) {
    return static_cast<float>(v);
}

}  // namespace

WaveBanner::WaveBanner() {
    set_mouse_filter(MouseFilter::ignore);
    set_fill_parent(true);
    // Together with elapsed starting at DURATION, this keeps the ribbon idle until the first
    // show_wave.
    hide();
}

double WaveBanner::smoothstep(double edge0, double edge1, double x) {
    // Equal or reversed edges would divide by zero or flip the ramp, so they give a plain step at
    // edge0.
    if (!(edge1 > edge0)) return x < edge0 ? 0.0 : 1.0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    // The slope is zero at both ends: t 0.25 gives about 0.16 and t 0.5 gives 0.5.
    return t * t * (3.0 - 2.0 * t);
}

// ---- Life -----------------------------------------------------------------------------

void WaveBanner::show_wave(int64_t completed, int64_t next) {
    completed_wave = std::max<int64_t>(1, completed);
    next_wave = std::max<int64_t>(1, next);
    // A call while a ribbon is still running restarts it from the fade-in with the new numbers.
    elapsed = 0.0;
    show();
}

void WaveBanner::update_visuals(double delta) {
    // A hidden ribbon doesn't age, so elapsed keeps its value until the next show_wave.
    if (!is_visible()) return;
    // A negative or non-finite frame time counts as 0, so the clock can't run back or become NaN.
    const double step = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    elapsed = std::min(DURATION, elapsed + step);
    if (elapsed >= DURATION) hide();
}

void WaveBanner::clear_effects() {
    // Moving the clock to the end as well makes opacity 0 and lets readers of elapsed see the
    // ribbon as finished.
    elapsed = DURATION;
    hide();
}

void WaveBanner::set_clearance(double bottom) {
    // Infinity drops out of the minimum in ribbon_rect, which leaves the window's bottom margin as
    // the limit.
    _clearance = std::isfinite(bottom) ? bottom : std::numeric_limits<double>::infinity();
}

double WaveBanner::opacity() const {
    // The two ramps don't overlap, so their product is 1 from 0.18 s to 1.02 s. It is 0.5 at 0.09
    // s and again at 1.26 s.
    return smoothstep(0.0, FADE_IN_SECONDS, elapsed) *
           (1.0 - smoothstep(FADE_OUT_START, DURATION, elapsed));
}

// ---- Layout ---------------------------------------------------------------------------

std::optional<Rect2> WaveBanner::ribbon_rect() const {
    const Vec2 s = size();
    // In a window 720 high with no clearance the limit is 704, the band gets its full 130 and its
    // centre stays at 216, so it spans 151 to 281. A clearance of 200 leaves 64, and the band is
    // pushed up to span 136 to 200.
    const double bottom_limit = std::min(s.y - BOTTOM_MARGIN, _clearance);
    const double band = std::min(MAX_BAND_HEIGHT, bottom_limit - TOP_LIMIT);
    // The check also guards the clamp below: a band no taller than the free space keeps the
    // clamp's lower bound from passing its upper one.
    if (!(band >= MIN_BAND_HEIGHT)) return std::nullopt;
    const double half = 0.5 * band;
    const double centre = std::clamp(CENTRE_SHARE * s.y, TOP_LIMIT + half, bottom_limit - half);
    return Rect2{0.0, centre - half, s.x, band};
}

float WaveBanner::_text_width(const std::string& text, float size, bool bold) const {
    if (tree() && tree()->canvas()) {
        return tree()->canvas()->text_width(text, size,
                                            bold ? FontWeight::bold : FontWeight::regular);
    }
    // Without a canvas the width is estimated per code point, not per byte, since a Cyrillic
    // letter takes two bytes in UTF-8.
    return 0.55f * size * static_cast<float>(TextUtil::code_point_count(text));
}

double WaveBanner::_line_height(float size) const {
    return tree() ? tree()->font_metrics(size).line_height : 1.2 * size;
}

std::optional<WaveBanner::TextLayout> WaveBanner::text_layout() const {
    const std::optional<Rect2> band = ribbon_rect();
    if (!band) return std::nullopt;
    TextLayout t;
    t.first = "ВОЛНА " + std::to_string(completed_wave) + " ПРОЙДЕНА";
    t.second = "ВОЛНА " + std::to_string(next_wave);
    const bool wide = band->w >= WIDE_OVERLAY;
    t.first_size = wide ? 17.0f : 15.0f;
    t.second_size = wide ? 32.0f : 27.0f;
    // The gap takes one of two exact values, and the chevron test further down relies on that.
    t.gap = band->h >= TALL_BAND ? WIDE_GAP : NARROW_GAP;

    // Too tall for the band: the big line gives way first, the small one with it.
    while (_line_height(t.first_size) + _line_height(t.second_size) + t.gap >
               band->h - BAND_PADDING &&
           t.second_size > 16.0f) {
        t.second_size -= 1.0f;
        // Both lines shrink in step until the small one reaches 11; after that only the big one
        // goes on, down to 16.
        if (t.first_size > 11.0f) t.first_size -= 1.0f;
    }
    // Height is settled first, then each line is narrowed on its own. Shrinking for width can't
    // break the height fit, as it only makes lines lower.
    const double room = band->w - TEXT_SIDES;
    while (t.first_size > 10.0f && _text_width(t.first, t.first_size, false) > room) {
        t.first_size -= 1.0f;
    }
    while (t.second_size > 16.0f && _text_width(t.second, t.second_size, true) > room) {
        t.second_size -= 1.0f;
    }

    const double h1 = _line_height(t.first_size);
    const double h2 = _line_height(t.second_size);
    // Centres the block of both lines and the gap. With line heights 20.4 and 38.4 and a gap of 22
    // in a band of 130, the block is 80.8 high and starts 24.6 below the band's top.
    const double top = band->y + 0.5 * (band->h - (h1 + t.gap + h2));
    // Each baseline sits below its line's ascent, the spare leading split around the glyphs.
    const auto baseline = [this](float size, double line_top) {
        const FontMetrics m = tree() ? tree()->font_metrics(size)
                                     : FontMetrics{0.8f * size, 0.2f * size, 1.2f * size};
        return line_top + 0.5 * (m.line_height - m.ascent - m.descent) + m.ascent;
    };
    t.first_baseline = baseline(t.first_size, top);
    t.second_baseline = baseline(t.second_size, top + h1 + t.gap);
    // Comparing doubles for equality works here because gap was assigned from this very constant
    // and not computed.
    t.chevron = t.gap == WIDE_GAP;
    t.chevron_y = top + h1 + 0.5 * t.gap;
    return t;
}

// ---- Drawing --------------------------------------------------------------------------

void WaveBanner::draw(Canvas& canvas) {
    if (elapsed >= DURATION) return;
    const std::optional<Rect2> band_rect = ribbon_rect();
    const std::optional<TextLayout> text = text_layout();
    if (!band_rect || !text) return;
    const Rect2 band = *band_rect;
    const float a = f(opacity());
    if (!(a > 0.0f)) return;
    const double w = band.w;

    // The band darkens toward its edges so the text reads on any battle.
    const float y0 = f(band.y), y1 = f(band.y + band.h), ym = f(band.y + 0.5 * band.h);
    const float x1 = f(w);
    const Color edge = ink(BAND.with_alpha(0.45f * a));
    const Color middle = ink(BAND.with_alpha(0.6f * a));
    // The two quads share the middle line and its colour there, so the gradient passes through
    // without a seam.
    const std::array<Vec2f, 4> upper = {{{0, y0}, {x1, y0}, {x1, ym}, {0, ym}}};
    const std::array<Vec2f, 4> lower = {{{0, ym}, {x1, ym}, {x1, y1}, {0, y1}}};
    canvas.fill_polygon(upper, std::array<Color, 4>{edge, edge, middle, middle});
    canvas.fill_polygon(lower, std::array<Color, 4>{middle, middle, edge, edge});

    const double line_w = std::min(EDGE_LINE_WIDTH, w);
    const float lx0 = f(0.5 * (w - line_w)), lx1 = f(0.5 * (w + line_w));
    const Color line = ink(ACCENT.with_alpha(0.24f * a));
    // Half the stroke's width of 1.5 is the offset, which keeps each line wholly inside the band.
    canvas.stroke_line({lx0, y0 + 0.75f}, {lx1, y0 + 0.75f}, 1.5f, line);
    canvas.stroke_line({lx0, y1 - 0.75f}, {lx1, y1 - 0.75f}, 1.5f, line);

    // The sweep crosses once, from off the left edge to past the right one.
    if (elapsed < SWEEP_SECONDS) {
        const double t = elapsed / SWEEP_SECONDS;
        // At t 0 the centre is at -40. The widest bar reaches 16 for its half width and 16 for the
        // skew, so its rightmost point is at -8, still off the band.
        const float cx = f(-SWEEP_OVERSHOOT + (w + 2.0 * SWEEP_OVERSHOOT) * t);
        const float fade = f(1.0 - t);
        // The saved state is restored after the bars, so the clip doesn't reach the text drawn
        // later.
        canvas.save();
        canvas.clip_rect(band);
        // Nested bars add up: the core is painted four times and the rim once, which gives a soft
        // edge without a gradient.
        for (const float bar : {32.0f, 23.0f, 14.0f, 5.0f}) {
            const float hw = 0.5f * bar;
            const std::array<Vec2f, 4> q = {{{cx - hw + SWEEP_SKEW, y0},
                                             {cx + hw + SWEEP_SKEW, y0},
                                             {cx + hw - SWEEP_SKEW, y1},
                                             {cx - hw - SWEEP_SKEW, y1}}};
            canvas.fill_polygon(q, ink(TEXT_INK.with_alpha(0.05f * fade * a)));
        }
        canvas.restore();
    }

    const float cx = f(0.5 * w);
    TextStyle first;
    first.size = text->first_size;
    first.align = TextAlign::center;
    first.color = ink(ACCENT.with_alpha(0.88f * a));
    canvas.draw_text({cx, f(text->first_baseline)}, text->first, first);

    if (text->chevron) {
        const float cy = f(text->chevron_y);
        const std::array<Vec2f, 3> v = {
            {{cx - 7.0f, cy - 3.0f}, {cx, cy + 3.0f}, {cx + 7.0f, cy - 3.0f}}};
        canvas.stroke_polyline(v, 1.6f, ink(ACCENT.with_alpha(0.7f * a)));
    }

    TextStyle second;
    second.size = text->second_size;
    second.align = TextAlign::center;
    second.weight = FontWeight::bold;
    second.color = ink(TEXT_INK.with_alpha(a));
    canvas.draw_text({cx, f(text->second_baseline)}, text->second, second);
}

}  // namespace zivolo
