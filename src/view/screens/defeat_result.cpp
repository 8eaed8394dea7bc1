/*
 * Fills, lays out and paints the screen of a lost battle: a broken tower, the battle's figures,
 * the resources and two buttons. open() builds the children once, loads the Dict and stamps the
 * clock; _locked() joins that stamp with the busy flag, and process() applies the result to the
 * buttons. _choose() sets the flag and emits one of two signals but leaves the screen shown, so
 * the listener has to call close(), or set_busy(false) to allow another choice. _time moves only
 * the picture and has no part in the guard.
 */
#include "view/screens/defeat_result.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/profile/resource_amounts.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/defeat_summary.hpp"
#include "view/screens/neon_arena.hpp"

namespace zivolo {

namespace {

// _build() and open() both walk this order, so the amounts in open() must keep to sparks, details,
// cores.
constexpr const char* RESOURCE_IDS[3] = {"sparks", "details", "cores"};
constexpr int EMBER_COUNT = 9;

void place_label(Label* label, double x, double y, double w) {
    label->set_rect({x, y, w, label->height_for_width(w)});
}

// Taking the floor keeps the result in 0..1 for negative input too: 2.75 gives 0.75 and -0.25 also
// gives 0.75.
double fraction(double v) {
    return v - std::floor(v);
}

}  // namespace

const Color DefeatResult::RED = Color::from_hex(0xff817f);

// Only the address of the clock is kept, so the clock must outlive this screen.
DefeatResult::DefeatResult(const Clock& clock) : _clock(&clock) {
    set_fill_parent(true);
    // Its backdrop covers the battle, which need not be drawn beneath it.
    set_opaque(true);
    set_mouse_filter(MouseFilter::stop);
    hide();
}

DefeatResult::~DefeatResult() = default;

std::string DefeatResult::subtitle_for(bool campaign, int64_t stage, int64_t wave) {
    char buf[96];
    // A campaign shows the stage padded to two digits and ignores the wave; otherwise the wave is
    // shown unpadded and the stage is ignored.
    if (campaign) {
        std::snprintf(buf, sizeof buf, "КАМПАНИЯ · СЕКТОР %02lld", static_cast<long long>(stage));
    } else {
        std::snprintf(buf, sizeof buf, "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА %lld",
                      static_cast<long long>(wave));
    }
    return buf;
}

std::string DefeatResult::stats_for(double elapsed, int64_t kills) {
    // A run of days still reads as minutes; a broken time reads as none.
    const double capped = std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, 1e12) : 0.0;
    // Rounding to whole seconds before the split keeps the seconds below 60: 119.6 becomes 120 and
    // reads "2:00". The cap above keeps the value within the range of long long.
    const long long total = std::llround(capped);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%lld:%02lld В БОЮ    ·    %lld ВРАГОВ", total / 60, total % 60,
                  static_cast<long long>(std::max<int64_t>(kills, 0)));
    return buf;
}

void DefeatResult::_build() {
    if (_built) return;
    _built = true;
    // The arena is set up through its own pointer first, because add_child() takes over ownership
    // and it should join the screen already broken and not interactive.
    auto arena = std::make_unique<NeonArena>();
    arena->interactive = false;
    arena->broken = true;
    tower = add_child(std::move(arena));
    _title = add_child(SharedUI::label("", 28.0f, RED, true));
    _title->set_h_align(Align::center);
    _subtitle = add_child(SharedUI::label("", 14.0f, SharedUI::QUIET, true));
    _subtitle->set_h_align(Align::center);
    _stats = add_child(SharedUI::label("", 15.0f, SharedUI::INK, true));
    _stats->set_h_align(Align::center);
    _heading = add_child(SharedUI::label(RESOURCES_HEADING, 13.0f, SharedUI::QUIET));
    _heading->set_h_align(Align::center);
    for (int i = 0; i < 3; ++i) {
        const Color tint = UISymbol::currency_color(RESOURCE_IDS[i]);
        Column& col = _columns[i];
        col.panel = add_child(SharedUI::panel(tint, 8.0f));
        col.symbol = add_child(SharedUI::symbol(RESOURCE_IDS[i], tint, 24.0));
        col.amount = add_child(SharedUI::label("", 19.0f, SharedUI::INK));
        col.amount->set_h_align(Align::begin);
    }
    // This text is provisional: open() sets the one that fits the mode.
    retry_button = add_child(SharedUI::button(RETRY_WAVE, RED, true));
    retry_button->glyph = "reset";
    retry_button->pressed.connect([this] { _choose(true); });
    menu_button = add_child(SharedUI::button(MENU_TEXT, SharedUI::CYAN));
    menu_button->glyph = "arsenal";
    menu_button->pressed.connect([this] { _choose(false); });
}

bool DefeatResult::is_campaign() const {
    // Anything but exactly "campaign" gets the endless subtitle and the wave text on the retry
    // button.
    return _info.get("mode").as_text() == "campaign";
}

bool DefeatResult::can_retry() const {
    // Retry is offered unless the receipt forbids it; a missing key allows it.
    return _info.get("can_retry").as_bool(true);
}

void DefeatResult::open(const DefeatSummary& summary) {
    // Goes through the Dict overload, so both ways of opening share the same defaults and the same
    // reset.
    open(summary.to_dict());
}

void DefeatResult::open(const Dict& info) {
    _build();
    _info = info;
    _opened_ms = _clock->ticks_msec();
    _time = 0.0;
    // The choice that ended the previous showing left this flag set; without the reset both
    // buttons would stay locked.
    _busy = false;

    const Value& title = _info.get("title");
    _title->set_text(title.is_text() ? title.as_text() : DEFAULT_TITLE);
    const bool campaign = is_campaign();
    _subtitle->set_text(
        subtitle_for(campaign, _info.get("stage").as_int(1), _info.get("wave").as_int(1)));
    _stats->set_text(stats_for(_info.get("elapsed").as_number(0.0), _info.get("kills").as_int(0)));
    const Dict* rewards_dict = _info.get("rewards").dict();
    const ResourceAmounts rewards =
        rewards_dict ? ResourceAmounts::from_dict(*rewards_dict) : ResourceAmounts{};
    const int64_t amounts[3] = {rewards.sparks, rewards.details, rewards.cores};
    for (int i = 0; i < 3; ++i) _columns[i].amount->set_text(SharedUI::number(amounts[i]));

    const Value& build = _info.get("build");
    // The tower gets a dict at each opening, an empty one when the receipt has none or holds
    // another type.
    tower->setup_build(build.is_dict() ? build : Value(Dict{}));
    retry_button->set_text(campaign ? RETRY_STAGE : RETRY_WAVE);
    retry_button->set_disabled(true);
    menu_button->set_disabled(true);

    show();
    queue_layout();
    SharedUI::reveal(*this, FADE_SECONDS);
}

// May be called before the first open(), when there is no tower yet. It emits nothing and leaves
// the busy flag alone.
void DefeatResult::close() {
    hide();
    if (tower) tower->cancel_pointer();
}

// Clearing the flag does not by itself enable the buttons: the time guard and can_retry() still
// count.
void DefeatResult::set_busy(bool value) {
    _busy = value;
    _update_actions();
}

bool DefeatResult::_locked() const {
    if (_busy) return true;
    // A clock that stepped back counts as no time passed.
    const uint64_t now = _clock->ticks_msec();
    // The first test must stay in front: with unsigned numbers, an opening at 5000 and a clock at
    // 4990 would subtract to a huge value and unlock the buttons.
    return now < _opened_ms || now - _opened_ms < BUTTON_GUARD_MS;
}

void DefeatResult::_update_actions() {
    if (!_built) return;
    const bool locked = _locked();
    // A forbidden retry disables this button alone, so the menu stays reachable once the lock
    // ends.
    retry_button->set_disabled(locked || !can_retry());
    menu_button->set_disabled(locked);
}

void DefeatResult::_choose(bool retry) {
    // The conditions are tested again here because the buttons' state dates from the last update
    // and the guard is a matter of the clock.
    if (!is_visible_in_tree() || _locked()) return;
    if (retry && !can_retry()) return;
    // Set before the signal, so a press made while listeners run is refused. Nothing follows the
    // emission, so a listener's close(), open() or set_busy(false) stands.
    _busy = true;
    _update_actions();
    if (retry) {
        retry_requested.emit();
    } else {
        menu_requested.emit();
    }
}

void DefeatResult::process(double dt) {
    if (std::isfinite(dt) && dt > 0.0) _time += dt;
    // Has to run on each frame, as no event marks the end of the guard.
    _update_actions();
}

std::string DefeatResult::title_text() const {
    return _title ? _title->text() : std::string();
}
std::string DefeatResult::subtitle_text() const {
    return _subtitle ? _subtitle->text() : std::string();
}
std::string DefeatResult::stats_text() const {
    return _stats ? _stats->text() : std::string();
}
std::string DefeatResult::amount_text(int index) const {
    if (!_built || index < 0 || index >= 3) return {};
    return _columns[index].amount->text();
}

double DefeatResult::_scale() const {
    return std::clamp(size().x / 540.0, 0.66, 1.4);
}

void DefeatResult::layout_children() {
    Control::layout_children();
    if (!_built) return;
    const double s = _scale();
    const Vec2 sz = size();
    const double cw = std::min(sz.x - 40.0 * s, 460.0 * s);
    const double x = (sz.x - cw) / 2.0;

    // Font sizes come first, because the heights measured below depend on them.
    _title->set_font_size(static_cast<float>(28.0 * s));
    _subtitle->set_font_size(static_cast<float>(14.0 * s));
    _stats->set_font_size(static_cast<float>(15.0 * s));
    _heading->set_font_size(static_cast<float>(13.0 * s));

    // The tower takes what the window spares beyond the fixed rows.
    const double title_h = _title->height_for_width(cw);
    const double subtitle_h = _subtitle->height_for_width(cw);
    const double stats_h = _stats->height_for_width(cw);
    const double heading_h = _heading->height_for_width(cw);
    const double panel_h = 64.0 * s;
    const double retry_h = 56.0 * s;
    const double menu_h = 48.0 * s;
    // These gaps repeat the steps of y further down. One changed in a single place would put the
    // column off centre or give the tower a wrong height.
    const double fixed = title_h + 6.0 * s + subtitle_h + 16.0 * s + 16.0 * s + stats_h + 24.0 * s +
                         heading_h + 10.0 * s + panel_h + 32.0 * s + retry_h + 10.0 * s + menu_h;
    const double margin = 28.0 * s;
    // At scale 1 with fixed rows of 360, a window 600 high leaves the tower 184; 800 would leave
    // 384 and is cut to 300, 500 would leave 84 and is raised to 120.
    const double tower_h = std::clamp(sz.y - fixed - 2.0 * margin, 120.0 * s, 300.0 * s);
    const double total = fixed + tower_h;
    // With that raised tower the column is 480 high, so it starts at the margin of 28 and ends at
    // 508, past the edge of the 500 window.
    double y = std::max(margin, (sz.y - total) / 2.0);

    place_label(_title, x, y, cw);
    y += title_h + 6.0 * s;
    place_label(_subtitle, x, y, cw);
    y += subtitle_h + 16.0 * s;
    tower->set_rect({x, y, cw, tower_h});
    y += tower_h + 16.0 * s;
    place_label(_stats, x, y, cw);
    y += stats_h + 24.0 * s;
    place_label(_heading, x, y, cw);
    y += heading_h + 10.0 * s;

    const double pgap = 10.0 * s;
    const double pw = (cw - 2.0 * pgap) / 3.0;
    for (int i = 0; i < 3; ++i) {
        Column& col = _columns[i];
        const double px = x + i * (pw + pgap);
        col.panel->set_rect({px, y, pw, panel_h});
        const double sym = 24.0 * s;
        col.symbol->set_rect({px + 10.0 * s, y + (panel_h - sym) / 2.0, sym, sym});
        col.amount->set_font_size(static_cast<float>(19.0 * s));
        const double ax = px + 10.0 * s + sym + 6.0 * s;
        // The amount gets what remains right of the symbol. At scale 1 a panel of about 146.7
        // leaves 98.7; the floor of zero keeps a very narrow window from producing a negative
        // width.
        const double aw = std::max(0.0, px + pw - 8.0 * s - ax);
        const double ah = col.amount->height_for_width(aw);
        col.amount->set_rect({ax, y + (panel_h - ah) / 2.0, aw, ah});
    }
    y += panel_h + 32.0 * s;

    const double bw = std::min(cw, 300.0 * s);
    const double bx = (sz.x - bw) / 2.0;
    retry_button->set_font_size(static_cast<float>(SharedUI::BUTTON_FONT_SIZE * s));
    menu_button->set_font_size(static_cast<float>(SharedUI::BUTTON_FONT_SIZE * s));
    retry_button->set_rect({bx, y, bw, retry_h});
    y += retry_h + 10.0 * s;
    menu_button->set_rect({bx, y, bw, menu_h});
}

void DefeatResult::draw(Canvas& canvas) {
    const Vec2 sz = size();
    const float s = static_cast<float>(_scale());
    const float w = static_cast<float>(sz.x);
    const float h = static_cast<float>(sz.y);
    // Before the first open() there is no tower, and the upper half of the screen stands in for
    // it.
    const Rect2 tr = tower ? tower->rect() : Rect2{0, 0, sz.x, sz.y * 0.5};
    const Vec2f tower_center{static_cast<float>(tr.x + tr.w / 2.0),
                             static_cast<float>(tr.y + tr.h / 2.0)};
    // The glow behind the tower stands still: it is kept with the backdrop.
    const double key[] = {tower_center.x, tower_center.y, s};
    SharedUI::background(canvas, sz, _time, key, [&](Canvas& c) {
        SharedUI::glow(c, tower_center, 230.0f * s, RED, 0.55f);
    });
    // Embers drift up from the lower part of the screen and sink back.
    for (int i = 0; i < EMBER_COUNT; ++i) {
        // Steps of 0.618034 scatter the embers without clumping: the first seeds are 0.13, 0.748
        // and 0.366. The seed sets both the place across the screen and the starting phase.
        const double seed = fraction(i * 0.618034 + 0.13);
        // Positions follow from _time and the index alone, so no ember state is stored. Rates of
        // 0.12 to 0.17 cycles per second make a cycle last about 6 to 8 seconds.
        const double phase = _time * (0.12 + 0.05 * fraction(i * 0.37)) + seed;
        // Runs smoothly from 0 at a whole phase to 1 at a half and back. It lifts the ember by up
        // to 0.3 of the height and raises its alpha from 0.35 to 0.8.
        const double rise = 0.5 - 0.5 * std::cos(phase * 2.0 * 3.14159265358979);
        const float ex = w * static_cast<float>(0.08 + 0.84 * seed);
        const float ey = h * static_cast<float>(0.92 - 0.3 * rise - 0.05 * fraction(i * 0.29));
        const float r = (1.6f + 1.4f * static_cast<float>(fraction(i * 0.71))) * s;
        const float a = static_cast<float>(0.35 + 0.45 * rise);
        SharedUI::glow(canvas, {ex, ey}, r * 4.0f, RED, 0.25f * a);
        canvas.fill_disc({ex, ey}, r, RED.with_alpha(a));
    }
}

}  // namespace zivolo
