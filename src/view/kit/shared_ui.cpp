/*
 * Builds the shared widgets with their looks already set and paints the shared glow and backdrop
 * straight onto a canvas. The factories hand a fresh widget to the caller through unique_ptr, and
 * the panel takes its look from the style function. The backdrop splits into a kept layer (colour
 * bands, two glows, the caller's own drawing) and parts drawn anew on each call (dust, edge
 * rails). Dust positions follow from index, size and time alone, so no particle state is stored.
 */
#include "view/kit/shared_ui.hpp"

#include <cmath>
#include <vector>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control.hpp"
#include "platform/text_util.hpp"
#include "platform/tween.hpp"

namespace zivolo {

const Color SharedUI::INK = Color::from_hex(0xeef4ff);
const Color SharedUI::QUIET = Color::from_hex(0x93a3cb);
const Color SharedUI::CYAN = Color::from_hex(0x51ddff);
const Color SharedUI::VIOLET = Color::from_hex(0xab7bff);
const Color SharedUI::PINK = Color::from_hex(0xf16bdf);
const Color SharedUI::GOLD = Color::from_hex(0xffd57b);

namespace {

constexpr const char* REVEAL_SLOT = "reveal";
constexpr int GLOW_DISCS = 24;
constexpr int BACKDROP_BANDS = 32;
constexpr int DUST_POINTS = 34;
constexpr uint64_t BACKDROP_LAYER = Canvas::layer_id("shared_ui_background");

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

// std::fmod keeps the sign of its first argument, so a negative remainder is moved up by one
// period: -5 with period 320 gives 315. A period that is zero, negative or NaN gives 0.
double positive_mod(double value, double period) {
    if (!(period > 0.0)) return 0.0;
    const double m = std::fmod(value, period);
    return m < 0.0 ? m + period : m;
}

}  // namespace

std::unique_ptr<NeonButton> SharedUI::button(std::string text, Color tint, bool primary) {
    // The caption is copied here, not moved, because button_glyph reads it again below.
    auto b = std::make_unique<NeonButton>(text);
    b->tint = tint;
    b->primary = primary;
    b->glyph = button_glyph(text);
    b->set_font_size(BUTTON_FONT_SIZE);
    return b;
}

UiGlyph SharedUI::button_glyph(std::string_view text) {
    if (TextUtil::code_point_count(text) < 4) return "";
    const std::string t = TextUtil::to_upper(text);
    // The first match wins, so the order of these tests is their priority: "Назад в ангар" gets
    // "back", although "АНГАР" alone would give "arsenal" further down. "АРСЕНАЛ" counts here only
    // in a caption that starts with "‹".
    if (contains(t, "НАЗАД") || (contains(t, "АРСЕНАЛ") && t.starts_with("‹"))) return "back";
    if (contains(t, "ПРОДОЛЖИТЬ") || contains(t, "В БОЙ") || contains(t, "ДАЛЬШЕ")) return "play";
    if (contains(t, "МАСТЕРСК") || contains(t, "АНГАР") || contains(t, "СМЕНИТЬ") ||
        contains(t, "КОМБО")) {
        return "arsenal";
    }
    if (contains(t, "ГОТОВО") || contains(t, "ПОНЯТНО") || contains(t, "ПРИМЕНИТЬ")) return "check";
    if (contains(t, "СБРОС")) return "reset";
    if (contains(t, "СТРАНИЦА") || contains(t, "ЛИЦЕНЗИЯ")) return "stages";
    if (contains(t, "ЗВУК")) return "sound";
    return "";
}

std::unique_ptr<UISymbol> SharedUI::symbol(UiGlyph id, Color tint, double extent) {
    auto s = std::make_unique<UISymbol>(std::move(id), tint);
    s->set_custom_minimum_size({extent, extent});
    return s;
}

void SharedUI::reveal(Control& control, double duration) {
    if (!control.is_in_tree()) return;
    auto tween = control.animate(REVEAL_SLOT);
    if (!tween) return;
    // Lowered only once a tween is in hand; doing it before the two returns above could leave a
    // control stuck at 0.16. The callback keeps a bare pointer, so the control has to outlive the
    // tween.
    control.set_opacity(REVEAL_START_OPACITY);
    Control* target = &control;
    tween->track(REVEAL_START_OPACITY, 1.0f, duration, Ease::cubic_out,
                 [target](float v) { target->set_opacity(v); });
}

std::unique_ptr<Label> SharedUI::label(std::string text, float font_size, Color tint, bool wrap) {
    auto l = std::make_unique<Label>(std::move(text), font_size, tint);
    l->set_mouse_filter(MouseFilter::ignore);
    l->set_shadow(Color::from_hex(0x01040a, 0.7f), {0.0, 1.0});
    l->set_wrap(wrap);
    return l;
}

StyleBox SharedUI::style(Color tint, float inner_margin) {
    StyleBox s;
    s.fill = Color::from_hex(0x081728, 0.96f);
    s.border = tint.with_alpha(0.3f);
    s.set_border_width(1.0f);
    s.border_top = 2.0f;
    s.corner_radius = 16.0f;
    s.shadow = tint.with_alpha(0.07f);
    s.shadow_size = 7.0f;
    s.shadow_offset = {0.0, 3.0};
    s.set_margins(inner_margin);
    return s;
}

std::unique_ptr<Panel> SharedUI::panel(Color tint, float inner_margin) {
    auto p = std::make_unique<Panel>(style(tint, inner_margin));
    p->set_mouse_filter(MouseFilter::pass);
    return p;
}

void SharedUI::glow(Canvas& canvas, Vec2f center, float radius, Color tint, float strength) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    // Each disc is very faint and they add up where they overlap: the centre lies under all 24,
    // the rim under one. At strength 1 a disc has alpha 0.004, which builds up to about 0.09 in
    // the middle.
    const Color layer = tint.with_alpha(std::clamp(0.004f * strength, 0.0f, 1.0f));
    for (int i = 0; i < GLOW_DISCS; ++i) {
        const float r = radius * static_cast<float>(GLOW_DISCS - i) / GLOW_DISCS;
        canvas.fill_disc(center, r, layer);
    }
}

void SharedUI::background(Canvas& canvas, Vec2 size, double time) {
    background(canvas, size, time, {}, {});
}

void SharedUI::background(Canvas& canvas, Vec2 size, double time, std::span<const double> key,
                          const std::function<void(Canvas&)>& still) {
    const double w = size.x, h = size.y;
    if (!(w > 0.0) || !(h > 0.0)) return;
    if (!std::isfinite(time)) time = 0.0;

    // The bands and the glows stand still: painted once per size, then copied.
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Lists what the kept picture depends on. Time must stay out of it, or the layer would be
    // repainted as the clock runs; the 1 or 0 tells a backdrop with an extra drawing and an empty
    // key from the plain one.
    std::vector<double> version = {w, h, still ? 1.0 : 0.0};
    version.insert(version.end(), key.begin(), key.end());
    canvas.draw_layer(
        BACKDROP_LAYER, {0.0, 0.0, w, h}, Canvas::layer_version(version), [&](Canvas& c) {
            const Color top = Color::from_hex(0x06121f);
            const Color bottom = Color::from_hex(0x030811);
            for (int i = 0; i < BACKDROP_BANDS; ++i) {
                // The outer bands reach past the edges, so the screen's border is
                // as opaque as the rest of it.
                const double y0 = i == 0 ? -1.0 : h * i / BACKDROP_BANDS;
                const double y1 = h * (i + 1) / BACKDROP_BANDS;
                const float t = (static_cast<float>(i) + 0.5f) / BACKDROP_BANDS;
                // Bands overlap by a pixel so no seam shows between them.
                c.fill_rect({-1.0, y0, w + 2.0, y1 - y0 + 1.0}, top.blend(bottom, t));
            }
            glow(c, {0.0f, 0.38f * fh}, 0.95f * fw, Color::from_hex(0x302190), 1.8f);
            glow(c, {0.96f * fw, 0.7f * fh}, 0.8f * fw, Color::from_hex(0x102e65), 1.3f);
            if (still) still(c);
        });

    for (int i = 0; i < DUST_POINTS; ++i) {
        const double x = positive_mod(113.0 * i + 37.0, w);
        // Time is subtracted because y grows downward, so the points rise, at 2, 3 or 4 pixels a
        // second depending on the index; positive_mod brings a point that leaves at the top back
        // in at the bottom.
        const double y = positive_mod(173.0 * i + 61.0 - time * (2 + i % 3), h);
        const float r = i % 3 == 0 ? 1.3f : 0.8f;
        const float alpha = static_cast<float>(0.08 + 0.04 * std::sin(time + i));
        canvas.fill_disc({static_cast<float>(x), static_cast<float>(y)}, r, CYAN.with_alpha(alpha));
    }

    canvas.stroke_line({18.0f, 0.0f}, {18.0f, fh}, 1.0f, CYAN.with_alpha(0.06f));
    canvas.stroke_line({fw - 18.0f, 0.0f}, {fw - 18.0f, fh}, 1.0f, VIOLET.with_alpha(0.06f));
}

std::string SharedUI::number(int64_t value) {
    // Tenths round half away from zero on the written decimal, whatever the C library does.
    const double v = static_cast<double>(value);
    // The limits are tested from the largest down. From 100000 up to a million, integer division
    // cuts off instead of rounding, so 199999 gives "199к"; negative amounts pass every test and
    // come out as plain digits.
    if (value >= 1000000000) return TextUtil::format_fixed(v / 1e9, 1) + "млд";
    if (value >= 1000000) return TextUtil::format_fixed(v / 1e6, 1) + "м";
    if (value >= 100000) return std::to_string(value / 1000) + "к";
    if (value >= 10000) return TextUtil::format_fixed(v / 1000.0, 1) + "к";
    return std::to_string(value);
}

}  // namespace zivolo
