/*
 * Fills, times, lays out and paints the receipt of a campaign stage. open() creates the child
 * controls the first time, loads texts and amounts from the Dict and sets the elapsed time to
 * zero. process() advances that time, and both the lighting of the stars and the release of the
 * close button depend on it. layout_children() places the children and leaves the star centres and
 * radii for draw(), which paints the stars straight on the canvas.
 */
#include "view/screens/campaign_result.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/profile/resource_amounts.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"

namespace zivolo {

namespace {

// Ids and headings are paired by index, and open() lists its amounts in the same order, so a
// change of order has to be made in all three places.
constexpr const char* RESOURCE_IDS[3] = {"sparks", "details", "cores"};
constexpr const char* RESOURCE_HEADINGS[3] = {"ИСКРЫ", "ДЕТАЛИ", "ЯДРА"};

// Clamps the 64-bit value before narrowing it, so a huge number cannot wrap in the cast: with
// limits 0 and 3, 5000000000 gives 3 and -2 gives 0. lo must not exceed hi.
int read_int(const Dict& info, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
    return static_cast<int>(std::clamp(info.get(key).as_int(fallback), lo, hi));
}

// Ten corners 36 degrees apart alternate between r and 0.45 r, for example 40 and 18. Starting at
// -90 degrees turns the first tip upwards, as y grows downwards.
void draw_star(Canvas& canvas, Vec2f c, float r, Color color) {
    std::array<Vec2f, 10> points{};
    for (int i = 0; i < 10; ++i) {
        const double a = -std::numbers::pi / 2.0 + i * std::numbers::pi / 5.0;
        const double radius = (i % 2 == 0) ? r : r * 0.45;
        points[i] = {c.x + static_cast<float>(radius * std::cos(a)),
                     c.y + static_cast<float>(radius * std::sin(a))};
    }
    canvas.fill_polygon(points, color);
}

// The height is measured with the label's current font, so the font size has to be set before this
// call.
void place_label(Label* label, double x, double y, double w) {
    label->set_rect({x, y, w, label->height_for_width(w)});
}

}  // namespace

CampaignResult::CampaignResult() {
    set_fill_parent(true);
    // Its backdrop covers the battle, which need not be drawn beneath it.
    set_opaque(true);
    set_mouse_filter(MouseFilter::stop);
    hide();
}

CampaignResult::~CampaignResult() = default;

std::string CampaignResult::subtitle_for(int64_t stage, bool hard) {
    char buf[64];
    // Stage 3 reads "03" and 12 stays "12". The buffer holds even a 20-character number, with two
    // bytes for each Cyrillic letter in UTF-8.
    std::snprintf(buf, sizeof buf, "ЭТАП %02lld  ·  %s", static_cast<long long>(stage),
                  hard ? "СЛОЖНЫЙ" : "ОБЫЧНЫЙ");
    return buf;
}

// Runs its body once; later openings reuse the same controls and change their contents. The font
// sizes given here are those of scale 1, and layout_children() replaces them.
void CampaignResult::_build() {
    if (_built) return;
    _built = true;
    _title = add_child(SharedUI::label("", 30.0f, SharedUI::INK, true));
    _title->set_h_align(Align::center);
    _subtitle = add_child(SharedUI::label("", 15.0f, SharedUI::QUIET, true));
    _subtitle->set_h_align(Align::center);
    _record = add_child(SharedUI::label("", 16.0f, SharedUI::GOLD, true));
    _record->set_h_align(Align::center);
    for (int i = 0; i < 3; ++i) {
        const Color tint = UISymbol::currency_color(RESOURCE_IDS[i]);
        Column& col = _columns[i];
        // The parts of a column are siblings of its panel, not its children, so the layout gives
        // them all rectangles in the screen's own coordinates.
        col.panel = add_child(SharedUI::panel(tint, 8.0f));
        col.symbol = add_child(SharedUI::symbol(RESOURCE_IDS[i], tint, 26.0));
        col.heading = add_child(SharedUI::label(RESOURCE_HEADINGS[i], 12.0f, tint));
        col.heading->set_h_align(Align::center);
        col.amount = add_child(SharedUI::label("", 20.0f, SharedUI::INK));
        col.amount->set_h_align(Align::center);
        col.amount->set_ellipsis(true);
    }
    close_button = add_child(SharedUI::button(CLOSE_TEXT, SharedUI::PINK, true));
    close_button->glyph = "arsenal";
    close_button->pressed.connect([this] { _press_close(); });
}

void CampaignResult::open(const Dict& info) {
    _build();
    _info = info;
    _elapsed = 0.0;
    const Value& title = _info.get("title");
    _title->set_text(title.is_text() ? title.as_text() : DEFAULT_TITLE);
    _subtitle->set_text(
        subtitle_for(_info.get("stage").as_int(1), _info.get("hard").as_bool(false)));
    _stars = read_int(_info, "stars", 0, 0, 3);
    const int previous = read_int(_info, "previous_stars", 0, 0, 3);
    // Equalling the old result is no record: 2 stars after 2 reads as saved, 2 after 1 as a
    // record. A missing previous count is 0.
    _record->set_text(_stars > previous ? NEW_RECORD : RESULT_SAVED);
    const Dict* rewards_dict = _info.get("rewards").dict();
    const ResourceAmounts rewards =
        rewards_dict ? ResourceAmounts::from_dict(*rewards_dict) : ResourceAmounts{};
    const int64_t amounts[3] = {rewards.sparks, rewards.details, rewards.cores};
    for (int i = 0; i < 3; ++i) {
        std::string text = "+";
        text += SharedUI::number(amounts[i]);
        _columns[i].amount->set_text(std::move(text));
    }
    // Refused at once, since the button may still be enabled from the previous opening until
    // process() next runs.
    close_button->set_disabled(true);
    show();
    queue_layout();
}

bool CampaignResult::star_lit(int index) const {
    if (index < 0 || index >= 3) return false;
    // With two stars earned, star 0 lights after 0.18 s, star 1 after 0.38 s, and star 2 stays
    // dark.
    return index < _stars && _elapsed > STAR_DELAY + STAR_STEP * index;
}

std::string CampaignResult::title_text() const {
    return _title ? _title->text() : std::string();
}
std::string CampaignResult::subtitle_text() const {
    return _subtitle ? _subtitle->text() : std::string();
}
std::string CampaignResult::record_text() const {
    return _record ? _record->text() : std::string();
}
std::string CampaignResult::amount_text(int index) const {
    if (!_built || index < 0 || index >= 3) return {};
    return _columns[index].amount->text();
}

void CampaignResult::_press_close() {
    // Tests the guard itself instead of relying on the button's state, which is refreshed only
    // once per process() call.
    if (!is_visible_in_tree() || _elapsed < BUTTON_GUARD) return;
    // Hiding comes before the signal, so a second press during the emission fails the visibility
    // test, and a listener may call open() again without being undone.
    hide();
    closed.emit();
}

void CampaignResult::process(double dt) {
    // A NaN would stay in the sum for good and make both time comparisons false: the guard would
    // open and no star would light.
    if (std::isfinite(dt) && dt > 0.0) _elapsed += dt;
    if (close_button) close_button->set_disabled(_elapsed < BUTTON_GUARD);
}

double CampaignResult::_scale() const {
    // A width of 540 is scale 1; 270 would give 0.5 and is held at 0.66, 1080 would give 2 and is
    // held at 1.4.
    return std::clamp(size().x / 540.0, 0.66, 1.4);
}

void CampaignResult::layout_children() {
    Control::layout_children();
    if (!_built) return;
    const double s = _scale();
    const Vec2 sz = size();
    // At width 540 the column is 460 wide and starts at 40. The first term wins only below a width
    // of 330, where the scale no longer shrinks: 300 gives 273.6.
    const double cw = std::min(sz.x - 40.0 * s, 460.0 * s);
    const double x = (sz.x - cw) / 2.0;

    _title->set_font_size(static_cast<float>(30.0 * s));
    _subtitle->set_font_size(static_cast<float>(15.0 * s));
    _record->set_font_size(static_cast<float>(16.0 * s));

    // Laid out from 0 first, then the whole column is centred in the window.
    double y = 0.0;
    const double title_h = _title->height_for_width(cw);
    const double subtitle_h = _subtitle->height_for_width(cw);
    y += title_h + 8.0 * s;
    const double subtitle_y = y;
    y += subtitle_h + 28.0 * s;
    const double star_top = y;
    const float big = static_cast<float>(40.0 * s);
    const float small = static_cast<float>(30.0 * s);
    // At scale 1 the row is 100 high. The side stars reach down to 80, which leaves 20 before the
    // record line.
    y += 2.0 * big + 20.0 * s;
    const double record_y = y;
    y += _record->height_for_width(cw) + 28.0 * s;
    const double panels_y = y;
    const double panel_h = 104.0 * s;
    y += panel_h + 40.0 * s;
    const double button_y = y;
    const double button_h = 56.0 * s;
    y += button_h;

    // If the content is too tall to centre, it starts at this margin and runs past the bottom edge
    // instead of losing its title.
    const double top = std::max(24.0 * s, (sz.y - y) / 2.0);
    place_label(_title, x, top, cw);
    place_label(_subtitle, x, top + subtitle_y, cw);

    const float cx = static_cast<float>(sz.x / 2.0);
    const float star_mid = static_cast<float>(top + star_top + big);
    const float gap = static_cast<float>(std::min(cw / 3.0, 110.0 * s));
    _star_centers = {Vec2f{cx - gap, star_mid + 10.0f * static_cast<float>(s)},
                     Vec2f{cx, star_mid - 4.0f * static_cast<float>(s)},
                     Vec2f{cx + gap, star_mid + 10.0f * static_cast<float>(s)}};
    _star_radii = {small, big, small};

    place_label(_record, x, top + record_y, cw);

    const double pgap = 10.0 * s;
    const double pw = (cw - 2.0 * pgap) / 3.0;
    for (int i = 0; i < 3; ++i) {
        Column& col = _columns[i];
        const double px = x + i * (pw + pgap);
        const double py = top + panels_y;
        col.panel->set_rect({px, py, pw, panel_h});
        const double sym = 26.0 * s;
        col.symbol->set_rect({px + (pw - sym) / 2.0, py + 12.0 * s, sym, sym});
        col.heading->set_font_size(static_cast<float>(12.0 * s));
        col.amount->set_font_size(static_cast<float>(20.0 * s));
        place_label(col.heading, px + 4.0, py + 44.0 * s, pw - 8.0);
        place_label(col.amount, px + 4.0, py + 64.0 * s, pw - 8.0);
    }

    const double bw = std::min(cw, 300.0 * s);
    close_button->set_font_size(static_cast<float>(SharedUI::BUTTON_FONT_SIZE * s));
    close_button->set_rect({(sz.x - bw) / 2.0, top + button_y, bw, button_h});
}

void CampaignResult::draw(Canvas& canvas) {
    const Vec2 sz = size();
    const float s = static_cast<float>(_scale());
    const float w = static_cast<float>(sz.x);
    const float h = static_cast<float>(sz.y);
    // The two glows stand still: they are kept with the backdrop.
    const double key[] = {s, _star_centers[1].y};
    SharedUI::background(canvas, sz, _elapsed, key, [&](Canvas& c) {
        SharedUI::glow(c, {w * 0.3f, h * 0.3f}, 220.0f * s, SharedUI::VIOLET, 0.5f);
        SharedUI::glow(c, {w * 0.5f, _star_centers[1].y}, 170.0f * s, SharedUI::GOLD, 0.35f);
    });
    for (int i = 0; i < 3; ++i) {
        const Vec2f c = _star_centers[i];
        const float r = _star_radii[i];
        // Radii are zero until the first layout after open().
        if (!(r > 0.0f)) continue;
        if (star_lit(i)) {
            SharedUI::glow(canvas, c, r * 1.8f, SharedUI::GOLD, 0.7f);
            draw_star(canvas, c, r, SharedUI::GOLD);
            draw_star(canvas, c, r * 0.5f, SharedUI::GOLD.lightened(0.45f));
        } else {
            draw_star(canvas, c, r, Color::from_hex(0x2a3046));
            draw_star(canvas, c, r * 0.78f, Color::from_hex(0x161b2b));
        }
    }
}

}  // namespace zivolo
