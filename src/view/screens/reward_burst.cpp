/*
 * Runs the whole show from one clock. play_reward stores the totals and both wallets, resets
 * _elapsed and launches the coins; update then advances _elapsed, and fades, coin positions and
 * wallet counters are computed from it whenever they are asked for. The panel's totals differ:
 * update writes them into the displayed fields, which row_text reads. One index runs through the
 * helpers, 0 for sparks, 1 for details and 2 for cores, and it has to keep matching CURRENCIES.
 */
#include "view/screens/reward_burst.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/wallet_number.hpp"

namespace zivolo {

const Color RewardBurst::SPARKS_COLOR = Color::from_hex(0x65e5f2);
const Color RewardBurst::DETAILS_COLOR = Color::from_hex(0xa5c8dd);
const Color RewardBurst::CORES_COLOR = Color::from_hex(0xab7bff);

namespace {

constexpr double PANEL_HEIGHT = 174.0;
constexpr double FALLBACK_Y = 136.0;
constexpr float COUNTER_TEXT_WIDTH = 39.0f;

const Color PANEL_FILL = Color::from_hex(0x081728, 0.96f);
const Color COUNTER_FILL = Color::from_hex(0x06101d, 0.92f);

Color currency_color(int c) {
    if (c == 0) return RewardBurst::SPARKS_COLOR;
    if (c == 1) return RewardBurst::DETAILS_COLOR;
    return RewardBurst::CORES_COLOR;
}

// An index other than 0 or 1 reads as cores. row_text and counter_text clamp theirs first, so -1
// means sparks there.
int64_t amount_of(const ResourceAmounts& a, int c) {
    if (c == 0) return a.sparks;
    if (c == 1) return a.details;
    return a.cores;
}

// Rounds to the nearest whole amount without leaving the 64-bit range.
int64_t round_amount(double v) {
    // NaN is the one value unequal to itself. It would pass through the clamp, and llround has no
    // meaningful result for it.
    if (!(v == v)) return 0;
    // The bounds lie just inside the int64_t limit of about 9.22e18, so the rounded value fits; an
    // infinity becomes the nearer bound.
    return std::llround(std::clamp(v, -9.0e18, 9.0e18));
}

Vec2f to_f(Vec2 p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

}  // namespace

RewardBurst::RewardBurst() {
    set_fill_parent(true);
    set_mouse_filter(MouseFilter::ignore);
    hide();
}

// Cubic ease with zero slope at both ends: a quarter of the way gives 0.156, halfway exactly 0.5.
// The edges must differ because their distance is the divisor.
double RewardBurst::smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The generator yields 0 to 2^32 - 1, so the share stays below 1. It is seeded at construction and
// play_reward does not reseed it, so successive bursts scatter differently while each new overlay
// repeats the same sequence.
double RewardBurst::_uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(_random()) / 4294967296.0);
}

Vec2 RewardBurst::origin() const {
    return {0.5 * size().x, 0.46 * size().y};
}

Vec2 RewardBurst::target_point(int currency) const {
    const int c = std::clamp(currency, 0, 2);
    const std::optional<Vec2> p = _targets.of(CURRENCIES[static_cast<size_t>(c)]);
    // A point that is no number at all would throw the coins off the screen.
    if (p && std::isfinite(p->x) && std::isfinite(p->y)) return to_local(*p);
    // Without a usable target the counters stand in the middle of three equal columns: at width
    // 600, x is 100, 300 and 500.
    return {size().x * (c + 0.5) / 3.0, FALLBACK_Y};
}

void RewardBurst::play_reward(int64_t details, int64_t cores, const ResourceAmounts& wallet_before,
                              const ResourceAmounts& wallet_after, int64_t sparks) {
    _totals = {std::max<int64_t>(0, details), std::max<int64_t>(0, cores),
               std::max<int64_t>(0, sparks)};
    // Hidden since it was built, the overlay may not have been laid out yet.
    if (parent() && fills_parent()) set_rect({0.0, 0.0, parent()->size().x, parent()->size().y});
    _before = wallet_before;
    _after = wallet_after;
    _elapsed = 0.0;
    // Zeroed here so that the panel opens at +0 even if it is drawn before the first update.
    displayed_sparks = displayed_details = displayed_cores = 0;
    _coins.clear();
    playing = true;
    show();

    const Vec2 o = origin();
    for (int c = 0; c < 3; ++c) {
        // The caps add up to 12 + 12 + 8 = 32, exactly MAX_COINS, so raising one cap makes the
        // loop's size check cut coins from the cores, which are launched last. Below its cap a
        // currency gets one coin per unit: 3 details fly as 3 coins, 500 as 12.
        const int64_t cap = c == 2 ? 8 : 12;
        const int64_t count = std::min(amount_of(_totals, c), cap);
        const Vec2 target = target_point(c);
        for (int64_t i = 0; i < count && static_cast<int>(_coins.size()) < MAX_COINS; ++i) {
            Coin coin;
            const double x = _uniform(-42.0, 42.0);
            const double y = _uniform(-12.0, 22.0);
            coin.origin = {o.x + x, o.y + y};
            // The target is fixed at launch, whereas the counters look theirs up at every draw.
            // New wallet targets set during a burst move the counters but not the coins.
            coin.target = target;
            // The sideways shift spreads coins that share a target over different paths. The curve
            // does not pass through this control point: halfway along its weight is 0.5, so the
            // lift of 55 raises the coin by 27.5.
            const double b = _uniform(-105.0, 105.0);
            // The curve bows upward on its way to the counter.
            coin.bend = {coin.origin.x + 0.48 * (target.x - coin.origin.x) + b,
                         coin.origin.y + 0.48 * (target.y - coin.origin.y) - 55.0};
            // Coins of one currency leave 0.023 s apart, and each currency starts 0.08 s after the
            // one before. The latest possible is the twelfth detail, at 0.28 + 0.253 + 0.08 =
            // 0.613 s; it lands at 1.373 s, just before the counters stop rolling at ROLL_END.
            coin.delay = 0.28 + 0.023 * static_cast<double>(i) + 0.08 * c;
            coin.currency = std::string(CURRENCIES[static_cast<size_t>(c)]);
            _coins.push_back(std::move(coin));
        }
    }
}

// Clearing `playing` is what makes update and draw return early; the clock and the displayed
// amounts keep their last values.
void RewardBurst::cancel() {
    playing = false;
    _coins.clear();
    hide();
}

void RewardBurst::update(double delta) {
    if (!playing) return;
    // Negative and NaN steps add nothing, so the clock cannot run backwards.
    _elapsed += std::isnan(delta) ? 0.0 : std::max(0.0, delta);
    const double u = 1.0 - std::min(1.0, _elapsed / COUNT_UP_SECONDS);
    // Cubic ease-out, quick at first and then settling: at 0.44 s u is 0.5 and a is 0.875, so a
    // total of 200 shows 175.
    const double a = 1.0 - u * u * u;
    // At the end the integer is taken directly, since amounts above 2^53 can lose digits on the
    // way through double.
    displayed_sparks = a >= 1.0 ? _totals.sparks : round_amount(_totals.sparks * a);
    displayed_details = a >= 1.0 ? _totals.details : round_amount(_totals.details * a);
    displayed_cores = a >= 1.0 ? _totals.cores : round_amount(_totals.cores * a);
    if (_elapsed < DURATION) return;
    playing = false;
    displayed_sparks = _totals.sparks;
    displayed_details = _totals.details;
    displayed_cores = _totals.cores;
    _coins.clear();
    hide();
    // Nothing follows the emit, so a handler may call play_reward and this call will not disturb
    // the new burst.
    completed.emit();
}

int64_t RewardBurst::wallet_amount(int currency) const {
    const int64_t before = amount_of(_before, currency);
    const int64_t after = amount_of(_after, currency);
    // The roll is halfway at 0.93 s, where 100 going to 300 reads 200. A falling balance rolls
    // down the same way.
    const double w = smoothstep(ROLL_START, ROLL_END, _elapsed);
    if (w <= 0.0) return before;
    if (w >= 1.0) return after;
    // Subtracting as doubles avoids the overflow that two distant 64-bit balances could cause.
    const double delta = static_cast<double>(after) - static_cast<double>(before);
    return round_amount(static_cast<double>(before) + delta * w);
}

std::string RewardBurst::row_text(int currency) const {
    static constexpr const char* WORDS[3] = {"  ИСКР", "  ДЕТАЛЕЙ", "  ЯДЕР"};
    const int c = std::clamp(currency, 0, 2);
    const int64_t shown = c == 0 ? displayed_sparks : c == 1 ? displayed_details : displayed_cores;
    std::string text = "+";
    text += WalletNumber::format(shown);
    text += WORDS[c];
    return text;
}

std::string RewardBurst::counter_text(int currency) const {
    return WalletNumber::format(wallet_amount(std::clamp(currency, 0, 2)));
}

// The two ramps do not overlap: the first ends at 0.1 s and the second starts at 1.55 s. Opacity
// is 0.5 at 0.05 s and again at 1.7 s.
double RewardBurst::fade() const {
    return std::min(1.0, _elapsed / 0.1) * std::clamp((DURATION - _elapsed) / 0.3, 0.0, 1.0);
}

double RewardBurst::_coin_progress(const Coin& coin) const {
    return std::clamp((_elapsed - coin.delay) / COIN_FLIGHT_SECONDS, 0.0, 1.0);
}

// A quadratic Bezier curve whose weights sum to 1, so it starts exactly at the origin and ends
// exactly on the target. Easing the progress first makes the coin leave and arrive gently.
Vec2 RewardBurst::coin_point(const Coin& coin) const {
    const double t = smoothstep(0.0, 1.0, _coin_progress(coin));
    const double s = 1.0 - t;
    return {s * s * coin.origin.x + 2.0 * s * t * coin.bend.x + t * t * coin.target.x,
            s * s * coin.origin.y + 2.0 * s * t * coin.bend.y + t * t * coin.target.y};
}

// Fades in and out over the first and last eighth of the flight, about 0.095 s each. Waiting and
// landed coins give 0, which _draw_coins skips.
double RewardBurst::coin_opacity(const Coin& coin) const {
    const double p = _coin_progress(coin);
    if (p <= 0.0 || p >= 1.0) return 0.0;
    return std::min(1.0, 8.0 * p) * std::min(1.0, 8.0 * (1.0 - p));
}

// ---- Drawing -------------------------------------------------------------------------

void RewardBurst::draw(Canvas& canvas) {
    if (!playing) return;
    const float f = static_cast<float>(fade());
    if (f <= 0.0f) return;
    canvas.save();
    canvas.set_alpha(f);
    const Vec2f o = to_f(origin());
    const float panel_width = static_cast<float>(std::min(390.0, 0.86 * size().x));
    // Painted back to front: coins come last, so they pass over the panel and land on top of the
    // counters.
    _draw_panel(canvas, o, f);
    _draw_rays(canvas, o);
    _draw_texts(canvas, o, panel_width);
    _draw_counters(canvas);
    _draw_coins(canvas);
    canvas.restore();
}

void RewardBurst::_draw_panel(Canvas& canvas, Vec2f o, float f) {
    // Has to match panel_width in draw, from which _draw_texts places the row glyphs 30 units
    // inside the left edge.
    const float w = static_cast<float>(std::min(390.0, 0.86 * size().x));
    const float h = static_cast<float>(PANEL_HEIGHT);
    SharedUI::glow(canvas, o, 210.0f, SharedUI::VIOLET, 2.0f * f);
    const Rect2 r{o.x - 0.5 * w, o.y - 0.5 * h, w, h};
    const Rect2 shadow{r.x - 7.0, r.y - 4.0, r.w + 14.0, r.h + 14.0};
    canvas.fill_rounded_rect(shadow, 23.0f, SharedUI::CYAN.with_alpha(0.07f));
    canvas.fill_rounded_rect(r, 16.0f, PANEL_FILL);
    canvas.stroke_rounded_rect(r, 16.0f, 1.0f, SharedUI::CYAN.with_alpha(0.3f));
    // The inset of 18 exceeds the corner radius of 16, so the accent lines stay on the straight
    // part of the edge.
    const float left = static_cast<float>(r.x) + 18.0f;
    const float right = static_cast<float>(r.x + r.w) - 18.0f;
    const float top = static_cast<float>(r.y) + 1.0f;
    const float bottom = static_cast<float>(r.y + r.h) - 1.0f;
    canvas.stroke_line({left, top}, {right, top}, 2.0f, SharedUI::CYAN);
    canvas.stroke_line({left, bottom}, {right, bottom}, 2.0f, SharedUI::PINK);
}

// Twelve strokes 30 degrees apart on an ellipse half as high as it is wide. Their inner radius
// grows from 80 to 155 while they fade out over the first half second.
void RewardBurst::_draw_rays(Canvas& canvas, Vec2f o) {
    if (_elapsed >= 0.5) return;
    const float k = static_cast<float>(_elapsed / 0.5);
    const float r0 = 80.0f + 150.0f * static_cast<float>(_elapsed);
    const Color gold = SharedUI::GOLD.with_alpha(0.85f * (1.0f - k));
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 6.0f;
        const float cx = std::cos(a);
        const float sy = 0.5f * std::sin(a);
        const Vec2f from{o.x + cx * r0, o.y + sy * r0};
        const Vec2f to{o.x + cx * (r0 + 16.0f), o.y + sy * (r0 + 16.0f)};
        canvas.stroke_line(from, to, 2.0f, gold);
    }
}

void RewardBurst::_draw_texts(Canvas& canvas, Vec2f o, float panel_width) {
    TextStyle title{19.0f, SharedUI::INK, TextAlign::center, FontWeight::bold};
    title.outline = 2.0f;
    title.outline_color = Color::from_hex(0x020710, 0.8f);
    canvas.draw_text({o.x, o.y - 48.0f}, "ДОБЫЧА ПОЛУЧЕНА", title);

    struct Row {
        float size;
        float baseline;
    };
    const Row rows[3] = {{18.0f, -10.0f}, {18.0f, 22.0f}, {16.0f, 52.0f}};
    const float glyph_x = o.x - 0.5f * panel_width + 30.0f;
    for (int c = 0; c < 3; ++c) {
        const Row& row = rows[c];
        TextStyle style{row.size, currency_color(c), TextAlign::center, FontWeight::bold};
        style.outline = 2.0f;
        style.outline_color = Color::from_hex(0x020710, 0.7f);
        const float y = o.y + row.baseline;
        canvas.draw_text({o.x, y}, row_text(c), style);
        UISymbol::draw_symbol(canvas, CURRENCIES[static_cast<size_t>(c)],
                              {glyph_x, y - 0.36f * row.size}, 8.0f, currency_color(c));
    }
}

void RewardBurst::_draw_counters(Canvas& canvas) {
    for (int c = 0; c < 3; ++c) {
        const Vec2f p = to_f(target_point(c));
        const Color tint = currency_color(c);
        canvas.fill_disc(p, COUNTER_RADIUS, COUNTER_FILL);
        canvas.stroke_circle(p, COUNTER_RADIUS, 2.0f, tint);
        const std::string text = counter_text(c);
        // Long amounts shrink until they fit inside the ring.
        float font = 18.0f;
        // The floor of 7 ends the loop even for text that still does not fit. The ring is 44
        // across, so fitting text leaves at least 2.5 on either side.
        while (font > 7.0f &&
               canvas.text_width(text, font, FontWeight::bold) > COUNTER_TEXT_WIDTH) {
            font -= 1.0f;
        }
        const FontMetrics m = canvas.font_metrics(font, FontWeight::bold);
        // Centres the line's box on the ring: with ascent 16 and descent 4 the baseline falls 6
        // below the centre, and the text spans 10 above to 10 below.
        const float baseline = p.y + 0.5f * (m.ascent - m.descent);
        canvas.draw_text({p.x, baseline}, text,
                         TextStyle{font, tint, TextAlign::center, FontWeight::bold});
    }
}

void RewardBurst::_draw_coins(Canvas& canvas) {
    for (const Coin& coin : _coins) {
        const float a = static_cast<float>(coin_opacity(coin));
        if (a <= 0.0f) continue;
        const Vec2f p = to_f(coin_point(coin));
        const Color tint = UISymbol::currency_color(coin.currency);
        canvas.fill_disc(p, 10.0f, tint.with_alpha(0.12f * a));
        canvas.fill_disc(p, 6.5f, tint.with_alpha(0.22f * a));
        UISymbol::draw_symbol(canvas, coin.currency, p, 5.5f, tint.with_alpha(a));
    }
}

}  // namespace zivolo
