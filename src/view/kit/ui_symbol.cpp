/*
 * Draws small vector glyphs chosen by a text id. draw_symbol checks the radius, packs centre and
 * radius into a Frame, derives one stroke width and hands all of it to the drawing function for
 * that id. Those functions place their points in unit coordinates, so a glyph scales with the
 * radius, and they paint back to front, later shapes covering earlier ones. The widget's own draw
 * only works out centre and radius from its size and goes through the same call.
 */
#include "view/kit/ui_symbol.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/sdl/canvas.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// Points of the glyph frame: unit coordinates around the centre, scaled by r.
struct Frame {
    Vec2f c;
    float r;
    Vec2f at(float x, float y) const { return {c.x + x * r, c.y + y * r}; }
    // Angle 0 points right and, with y growing downward, rising angles turn clockwise: -PI / 2 is
    // the top.
    Vec2f polar(float radius, float angle) const {
        return {c.x + radius * r * std::cos(angle), c.y + radius * r * std::sin(angle)};
    }
};

const Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

void draw_sparks(Canvas& canvas, const Frame& f, float w, Color color) {
    const std::array<Vec2f, 6> bolt = {f.at(0.18f, -0.95f), f.at(-0.52f, 0.12f),
                                       f.at(-0.04f, 0.12f), f.at(-0.2f, 0.95f),
                                       f.at(0.52f, -0.16f), f.at(0.04f, -0.16f)};
    canvas.fill_polygon(bolt, color);
    const std::array<Vec2f, 3> shine = {f.at(0.08f, -0.62f), f.at(-0.26f, -0.06f),
                                        f.at(0.02f, -0.06f)};
    // Multiplied by the colour's own alpha, so the white shine fades together with a translucent
    // glyph.
    canvas.stroke_polyline(shine, w * 0.7f, WHITE.with_alpha(0.8f * color.a));
}

void draw_details(Canvas& canvas, const Frame& f, float w, Color color) {
    constexpr int TEETH = 8;
    std::vector<Vec2f> gear;
    gear.reserve(TEETH * 4);
    for (int i = 0; i < TEETH; ++i) {
        const float a = static_cast<float>(i) * 2.0f * PI / TEETH;
        const float half_tooth = 0.2f;
        // Four points a tooth, in rising angle so that the outline does not cross itself: root,
        // tip, tip, root. Teeth stand 0.785 rad apart and each root spans 0.36 to either side,
        // which leaves a valley of about 0.065 rad before the next tooth.
        gear.push_back(f.polar(0.7f, a - 0.36f));
        gear.push_back(f.polar(0.95f, a - half_tooth));
        gear.push_back(f.polar(0.95f, a + half_tooth));
        gear.push_back(f.polar(0.7f, a + 0.36f));
    }
    canvas.fill_polygon(gear, color);
    canvas.fill_disc(f.c, 0.34f * f.r, color.darkened(0.7f));
    canvas.stroke_circle(f.c, 0.34f * f.r, w * 0.8f, color.lightened(0.55f));
}

void draw_cores(Canvas& canvas, const Frame& f, float w, Color color) {
    std::array<Vec2f, 6> hex;
    for (int i = 0; i < 6; ++i) hex[i] = f.polar(0.95f, -PI / 2 + static_cast<float>(i) * PI / 3);
    canvas.fill_polygon(hex, color.darkened(0.72f));
    canvas.stroke_polyline(hex, w, color, true);
    const std::array<Vec2f, 4> diamond = {f.at(0, -0.5f), f.at(0.36f, 0), f.at(0, 0.5f),
                                          f.at(-0.36f, 0)};
    canvas.fill_polygon(diamond, color);
    canvas.fill_disc(f.c, 0.12f * f.r, color.lightened(0.75f));
}

void draw_play(Canvas& canvas, const Frame& f, float w, Color color) {
    const std::array<Vec2f, 3> tri = {f.at(-0.5f, -0.72f), f.at(0.78f, 0), f.at(-0.5f, 0.72f)};
    canvas.fill_polygon(tri, color.with_alpha(0.35f * color.a));
    canvas.stroke_polyline(tri, w, color, true);
}

void draw_arsenal(Canvas& canvas, const Frame& f, float w, Color color) {
    canvas.stroke_circle(f.c, 0.8f * f.r, w, color);
    for (int i = 0; i < 3; ++i) {
        const float a = -PI / 2 + static_cast<float>(i) * 2.0f * PI / 3;
        canvas.stroke_line(f.polar(0.22f, a), f.polar(0.8f, a), w, color);
    }
    canvas.fill_disc(f.c, 0.16f * f.r, color);
}

void draw_upgrades(Canvas& canvas, const Frame& f, float w, Color color) {
    for (int i = 0; i < 3; ++i) {
        // The chevrons sit at -0.5, -0.05 and 0.4 from the top down, at 100, 78 and 56 percent of
        // the colour's alpha.
        const float y = -0.5f + 0.45f * static_cast<float>(i);
        const std::array<Vec2f, 3> chevron = {f.at(-0.62f, y + 0.36f), f.at(0, y - 0.22f),
                                              f.at(0.62f, y + 0.36f)};
        const float fade = 1.0f - 0.22f * static_cast<float>(i);
        canvas.stroke_polyline(chevron, w * 1.15f, color.with_alpha(color.a * fade));
    }
}

void draw_lock(Canvas& canvas, const Frame& f, float w, Color color) {
    const Vec2f top = f.at(0, -0.2f);
    // PI to 2 * PI is the upper half of the circle here. The two legs go on down to 0.0, just past
    // the body's top edge at -0.02, so no gap shows between shackle and body.
    canvas.stroke_arc(top, 0.42f * f.r, PI, 2.0f * PI, 0, w, color);
    canvas.stroke_line(f.at(-0.42f, -0.2f), f.at(-0.42f, 0.0f), w, color);
    canvas.stroke_line(f.at(0.42f, -0.2f), f.at(0.42f, 0.0f), w, color);
    const Rect2 body{f.c.x - 0.68 * f.r, f.c.y - 0.02 * f.r, 1.36 * f.r, 0.94 * f.r};
    canvas.fill_rounded_rect(body, 0.14f * f.r, color);
    canvas.fill_disc(f.at(0, 0.36f), 0.13f * f.r, color.darkened(0.75f));
    canvas.stroke_line(f.at(0, 0.4f), f.at(0, 0.62f), w * 0.9f, color.darkened(0.75f));
}

void draw_chest(Canvas& canvas, const Frame& f, float w, Color color) {
    const Rect2 lid{f.c.x - 0.86 * f.r, f.c.y - 0.66 * f.r, 1.72 * f.r, 0.5 * f.r};
    const Rect2 box{f.c.x - 0.86 * f.r, f.c.y - 0.12 * f.r, 1.72 * f.r, 0.8 * f.r};
    canvas.fill_rounded_rect(lid, 0.18f * f.r, color.darkened(0.15f));
    canvas.fill_rect(box, color.darkened(0.45f));
    canvas.stroke_rect(box, w, color);
    // The lid ends at -0.16 and the box starts at -0.12; this line runs along the middle of that
    // gap and is wide enough to close it. The clasp spans the seam and so is painted last.
    canvas.stroke_line(f.at(-0.86f, -0.14f), f.at(0.86f, -0.14f), w * 1.2f, color.lightened(0.3f));
    const Rect2 clasp{f.c.x - 0.15 * f.r, f.c.y - 0.3 * f.r, 0.3 * f.r, 0.42 * f.r};
    canvas.fill_rect(clasp, color.lightened(0.6f));
}

void draw_check(Canvas& canvas, const Frame& f, float w, Color color) {
    const std::array<Vec2f, 3> tick = {f.at(-0.66f, 0.02f), f.at(-0.18f, 0.5f),
                                       f.at(0.72f, -0.52f)};
    canvas.stroke_polyline(tick, w * 1.4f, color);
}

void draw_stages(Canvas& canvas, const Frame& f, float w, Color color) {
    for (int i = 0; i < 3; ++i) {
        const float y = -0.55f + 0.55f * static_cast<float>(i);
        canvas.fill_disc(f.at(-0.62f, y), 0.13f * f.r, color);
        canvas.stroke_line(f.at(-0.3f, y), f.at(0.75f, y), w, color);
    }
}

void draw_back(Canvas& canvas, const Frame& f, float w, Color color) {
    const std::array<Vec2f, 3> chevron = {f.at(0.3f, -0.66f), f.at(-0.36f, 0), f.at(0.3f, 0.66f)};
    canvas.stroke_polyline(chevron, w * 1.3f, color);
}

void draw_reset(Canvas& canvas, const Frame& f, float w, Color color) {
    // Clockwise from the top, round the right and the bottom, up to the top left.
    const float start = -0.45f * PI;
    // From -81 to about 220 degrees, a sweep of some 300 that leaves the top left open for the
    // arrow head.
    const float end = 1.22f * PI;
    canvas.stroke_arc(f.c, 0.66f * f.r, start, end, 0, w * 1.1f, color);
    const Vec2f tip = f.polar(0.66f, end);
    // The head points along the arc's way at its end.
    const Vec2f along{-std::sin(end), std::cos(end)};
    const Vec2f out{std::cos(end), std::sin(end)};
    const float h = 0.36f * f.r;
    // The nose lies h ahead of the arc's end; the two rear corners lie 0.55 h to either side and
    // 0.2 h behind it, so the head overlaps the end of the stroke.
    const std::array<Vec2f, 3> head = {Vec2f{tip.x + along.x * h, tip.y + along.y * h},
                                       Vec2f{tip.x + out.x * h * 0.55f - along.x * h * 0.2f,
                                             tip.y + out.y * h * 0.55f - along.y * h * 0.2f},
                                       Vec2f{tip.x - out.x * h * 0.55f - along.x * h * 0.2f,
                                             tip.y - out.y * h * 0.55f - along.y * h * 0.2f}};
    canvas.fill_polygon(head, color);
}

void draw_sound(Canvas& canvas, const Frame& f, float w, Color color) {
    const std::array<Vec2f, 6> speaker = {f.at(-0.8f, -0.26f), f.at(-0.42f, -0.26f),
                                          f.at(0.06f, -0.68f), f.at(0.06f, 0.68f),
                                          f.at(-0.42f, 0.26f), f.at(-0.8f, 0.26f)};
    canvas.fill_polygon(speaker, color);
    canvas.stroke_arc(f.at(0.06f, 0), 0.58f * f.r, -0.3f * PI, 0.3f * PI, 0, w, color);
}

}  // namespace

UISymbol::UISymbol(UiGlyph kind, Color tint) : _kind(std::move(kind)), _tint(tint) {
    set_mouse_filter(MouseFilter::ignore);
}

bool UISymbol::is_glyph(std::string_view id) {
    // Looks only in GLYPHS, while draw_symbol has its own chain of ids; a new glyph needs an entry
    // in both for the two to agree.
    return std::find(GLYPHS.begin(), GLYPHS.end(), id) != GLYPHS.end();
}

Color UISymbol::currency_color(std::string_view id) {
    if (id == "sparks") return Color::from_hex(0x65e5f2);
    if (id == "details") return Color::from_hex(0xa5c8dd);
    // Any id other than the two above gets this violet, not only "cores".
    return Color::from_hex(0xab7bff);
}

bool UISymbol::draw_symbol(Canvas& canvas, std::string_view id, Vec2f center, float radius,
                           Color color) {
    // Written as a negated test so that NaN is refused along with zero and negative radii.
    if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
    const Frame f{center, radius};
    // The stroke is 11 percent of the radius but never under 1.4 pixels, a floor that holds for
    // radii below about 12.7.
    const float w = std::max(1.4f, 0.11f * radius);
    if (id == "sparks") {
        draw_sparks(canvas, f, w, color);
    } else if (id == "details") {
        draw_details(canvas, f, w, color);
    } else if (id == "cores") {
        draw_cores(canvas, f, w, color);
    } else if (id == "play") {
        draw_play(canvas, f, w, color);
    } else if (id == "arsenal") {
        draw_arsenal(canvas, f, w, color);
    } else if (id == "upgrades") {
        draw_upgrades(canvas, f, w, color);
    } else if (id == "lock") {
        draw_lock(canvas, f, w, color);
    } else if (id == "chest") {
        draw_chest(canvas, f, w, color);
    } else if (id == "check") {
        draw_check(canvas, f, w, color);
    } else if (id == "stages") {
        draw_stages(canvas, f, w, color);
    } else if (id == "back") {
        draw_back(canvas, f, w, color);
    } else if (id == "reset") {
        draw_reset(canvas, f, w, color);
    } else if (id == "sound") {
        draw_sound(canvas, f, w, color);
    } else {
        // Reached before anything is painted, so an unknown id leaves the canvas untouched.
        return false;
    }
    return true;
}

void UISymbol::draw(Canvas& canvas) {
    const Vec2 s = size();
    // The shorter side decides, so the glyph keeps its proportions in an oblong widget. A 28 by 28
    // widget gives a radius of 12.04, leaving about 2 pixels on each side for stroke width.
    const float radius = static_cast<float>(0.43 * std::min(s.x, s.y));
    draw_symbol(canvas, _kind, {static_cast<float>(s.x * 0.5), static_cast<float>(s.y * 0.5)},
                radius, ink(_tint));
}

}  // namespace zivolo
