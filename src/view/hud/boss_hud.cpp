/*
 * Turns a boss record and the battle clock into a small display state, the health share, the
 * trailing share and the pulse timers, and draws the plate from it. Both consume_events overloads
 * update that state first and read hits afterwards, so hits are matched against the current boss
 * id and a new pulse starts with full timers. While the pulse timer runs, the pulse text takes the
 * place of the health numbers, which also changes the room left for the title. Time comes from
 * differences between successive clocks, so the plate has no timer of its own.
 */
#include "view/hud/boss_hud.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/battle/battle_simulation.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/text_util.hpp"

namespace zivolo {

const Color BossHUD::PINK = Color::from_hex(0xff6cb7);
const Color BossHUD::CYAN = Color::from_hex(0x57dcff);
const Color BossHUD::PULSE = Color::from_hex(0xffcc84);
const Color BossHUD::HEALTH_INK = Color::from_hex(0x9db1c9);

namespace {

const Color PLATE_FILL = Color::from_hex(0x0b0c19);
const Color TITLE_INK = Color::from_hex(0xfbe9f3);
const Color TRACK = Color::from_hex(0x1b0d1e);
const Color TRAIL = Color::from_hex(0xffbd8f, 0.45f);
const Color FLASH_LINE = Color::from_hex(0xfff4de);

constexpr float CHAMFER = 7.0f;
constexpr double SIDE = 12.0;
// The bar ends at 33 + 12 = 45, which leaves 9 px below it on the 54 px plate.
constexpr double BAR_TOP = 33.0;
constexpr double BAR_HEIGHT = 12.0;
constexpr double TEXT_SIDE = 14.0;
constexpr float TEXT_BASELINE = 23.0f;

float f(double v) {
    return static_cast<float>(v);
}

double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

BossHUD::BossHUD() {
    set_mouse_filter(MouseFilter::ignore);
    set_custom_minimum_size({0.0, PLATE_HEIGHT});
    // Stays hidden until an update reports a living boss.
    hide();
}

// ---- Reading the battle ---------------------------------------------------------------

void BossHUD::update_from_sim(const BattleSimulation* battle) {
    if (!battle) {
        boss_data.clear();
        _clear_pulse();
        // With the id reset, a boss with any other id is taken as new, so its trailing bar starts
        // level with its health instead of sliding from an old value.
        _boss_id = -1;
        hide();
        return;
    }
    update_from_info(battle->boss_info(), battle->elapsed);
}

void BossHUD::consume_events(std::span<const BattleEvent> events, const BattleSimulation& battle) {
    update_from_sim(battle);
    // The update has just set the visibility from the alive flag. Once the boss is dead the batch
    // is passed over, so a killing pulse prints no damage.
    if (is_visible()) _read_hits(events);
}

void BossHUD::consume_events(std::span<const BattleEvent> events, const Dict& info, double clock) {
    update_from_info(info, clock);
    if (is_visible()) _read_hits(events);
}

void BossHUD::update_from_info(const Dict& info, double clock) {
    boss_data = info;
    const bool alive = info.get(Key("alive")).as_bool();
    set_visible(alive);

    // An unusable clock is read as no time passed: the last value stands in and delta becomes 0.
    clock = finite_or(clock, _last_clock);
    // A clock that ran backwards belongs to a restored or retried battle.
    if (clock < _last_clock) _clear_pulse();
    // The lower bound covers a clock that went back, the upper one a long gap. From 10.0 to 12.0
    // the timers move by 0.12 and not by 2, so the trailing bar drops at most 0.55 * 0.12 = 0.066
    // of the bar in one update.
    const double delta = std::clamp(clock - _last_clock, 0.0, MAX_DELTA);
    // Takes the real clock even when delta was cut, so skipped time is dropped and not caught up
    // later. It is set before the early returns below, so time spent without a boss does not count
    // either.
    _last_clock = clock;

    if (!alive) {
        _clear_pulse();
        _boss_id = -1;
        return;
    }

    const double hp = finite_or(info.get(Key("hp")).as_number(), 0.0);
    const double max_hp = finite_or(info.get(Key("max_hp")).as_number(), 0.0);
    // The floor of 1 prevents a division by zero when the maximum is missing or zero, and the
    // clamp holds overhealing at a full bar.
    health_fraction = std::clamp(hp / std::max(1.0, max_hp), 0.0, 1.0);

    const int64_t id = info.get(Key("id")).as_int(-1);
    if (id != _boss_id) {
        // A new boss starts with its own bar, without a slide.
        _boss_id = id;
        _trailing_health = health_fraction;
        _clear_pulse();
        return;
    }
    // Slides down at a fixed speed but never below the real health: with health 0.5 and trailing
    // 0.8, a step of 0.1 s gives 0.745. Healing above the trailing value lifts it at once.
    _trailing_health = std::max(health_fraction, _trailing_health - TRAIL_SPEED * delta);
    _pulse_remaining = std::max(0.0, _pulse_remaining - delta);
    _pulse_flash = std::max(0.0, _pulse_flash - delta);
}

void BossHUD::_read_hits(std::span<const BattleEvent> events) {
    // Pulse hits on the boss within one batch are added together and shown as one number.
    double sum = 0.0;
    for (const BattleEvent& e : events) {
        if (e.type != BattleEventType::hit || e.module != PULSE_MODULE) continue;
        // The id is compared only if the event carries one, so a field left at its default cannot
        // match the boss.
        if (!e.has(EventKey::enemy_id) || e.enemy_id != _boss_id) continue;
        if (std::isfinite(e.value) && e.value > 0.0) sum += e.value;
    }
    // A batch without pulse damage leaves the running text and flash alone.
    if (!(sum > 0.0)) return;
    // The latest pulse replaces the one shown; it does not add up.
    _pulse_damage = std::min(sum, std::numeric_limits<double>::max());
    _pulse_remaining = PULSE_SECONDS;
    _pulse_flash = FLASH_SECONDS;
}

void BossHUD::_clear_pulse() {
    _pulse_damage = 0.0;
    _pulse_remaining = 0.0;
    _pulse_flash = 0.0;
}

// ---- Texts ----------------------------------------------------------------------------

std::string BossHUD::pulse_text(double damage) {
    damage = finite_or(damage, 0.0);
    std::string amount;
    // Zero, negative and non-finite damage end up here too. With two decimals such a small amount
    // would otherwise read as zero.
    if (damage < 0.01) return "ИМПУЛЬС <0,01";
    // The unit is chosen from the unrounded value: 1500000 gives 1,5м, 12500 gives 12,5к, 250
    // gives 250,0 and 0.5 gives 0,50.
    if (damage >= 1000000.0) {
        amount = TextUtil::format_fixed(damage / 1000000.0, 1, ',') + "м";
    } else if (damage >= 10000.0) {
        amount = TextUtil::format_fixed(damage / 1000.0, 1, ',') + "к";
    } else if (damage >= 1.0) {
        amount = TextUtil::format_fixed(damage, 1, ',');
    } else {
        amount = TextUtil::format_fixed(damage, 2, ',');
    }
    return "ИМПУЛЬС −" + amount;
}

std::string BossHUD::amount_text(double amount) {
    if (!std::isfinite(amount) || amount < 0.0) amount = 0.0;
    if (amount >= 10000.0) return TextUtil::format_fixed(amount / 1000.0, 1) + "к";
    // Rounds up so that a boss with 0.2 health left reads 1 and not 0. The value is below 10000
    // here, so the cast cannot overflow.
    return std::to_string(static_cast<int64_t>(std::ceil(amount)));
}

std::string BossHUD::title_text() const {
    return "БОСС · " + TextUtil::to_upper(boss_data.get(Key("name")).as_text());
}

std::string BossHUD::pulse_feedback_text() const {
    return _pulse_remaining > 0.0 ? pulse_text(_pulse_damage) : std::string();
}

std::string BossHUD::health_text() const {
    // Reads the raw record and not health_fraction, so the numbers are not capped at the maximum
    // as the bar is; amount_text deals with bad values.
    return amount_text(boss_data.get(Key("hp")).as_number()) + " / " +
           amount_text(boss_data.get(Key("max_hp")).as_number());
}

std::string BossHUD::value_text() const {
    return _pulse_remaining > 0.0 ? pulse_feedback_text() : health_text();
}

float BossHUD::_text_width(std::string_view text, float size, bool bold) const {
    // Without a canvas there are no font metrics, yet the title size can still be asked for. The
    // estimate counts code points because a Cyrillic letter takes two bytes in UTF-8: ten letters
    // at size 16 give 88 px.
    if (tree() && tree()->canvas()) {
        return tree()->canvas()->text_width(text, size,
                                            bold ? FontWeight::bold : FontWeight::regular);
    }
    // Outside a tree: the tree's own rough estimate.
    return 0.55f * size * static_cast<float>(TextUtil::code_point_count(text));
}

float BossHUD::title_font_size() const {
    const std::string title = title_text();
    const bool pulse = _pulse_remaining > 0.0;
    // The value is measured in the weight it is drawn with, bold during a pulse. On a 300 px plate
    // with an 80 px value the title gets 300 - 80 - 38 = 182 px. The loop below gives up at the
    // minimum size even if the title is still too wide; the clip in draw cuts the rest.
    const double room = size().x - _text_width(value_text(), VALUE_FONT_SIZE, pulse) - TITLE_SPARE;
    float s = TITLE_FONT_SIZE;
    while (s > TITLE_MIN_FONT_SIZE && _text_width(title, s, true) > room) s -= 1.0f;
    return s;
}

Rect2 BossHUD::bar_rect() const {
    return {SIDE, BAR_TOP, std::max(0.0, size().x - 2.0 * SIDE), BAR_HEIGHT};
}

// ---- Drawing --------------------------------------------------------------------------

void BossHUD::draw(Canvas& canvas) {
    const double w = size().x;
    // Narrower than two chamfers the outline would cross itself. Written as a negation, the test
    // also turns away a NaN width.
    if (!(w > 2.0 * CHAMFER)) return;
    const Rect2 plate{0.0, 0.0, w, PLATE_HEIGHT};

    // Plate: dark body, a faint pink glow toward the top, outline and accent.
    canvas.fill_chamfered_rect(plate, CHAMFER, ink(PLATE_FILL.with_alpha(0.96f)));
    const std::array<Vec2f, 4> sheen = {{{CHAMFER, 1.0f},
                                         {f(w - CHAMFER), 1.0f},
                                         {f(w - 1.0), f(PLATE_HEIGHT * 0.55)},
                                         {1.0f, f(PLATE_HEIGHT * 0.55)}}};
    const Color sheen_top = ink(PINK.with_alpha(0.07f));
    const Color sheen_bottom = ink(PINK.with_alpha(0.0f));
    // Colours pair with the sheen's corners by index, top two first, so the glow fades out
    // downwards. Reordering one array means reordering the other.
    const std::array<Color, 4> sheen_colors = {sheen_top, sheen_top, sheen_bottom, sheen_bottom};
    canvas.fill_polygon(sheen, sheen_colors);
    canvas.stroke_chamfered_rect({0.5, 0.5, w - 1.0, PLATE_HEIGHT - 1.0}, CHAMFER, 1.4f,
                                 ink(PINK.with_alpha(0.45f)));
    const float accent_end = f(0.58 * w);
    const std::array<Vec2f, 2> accent = {{{CHAMFER, 1.0f}, {accent_end, 1.0f}}};
    const std::array<Color, 2> accent_colors = {ink(CYAN), ink(CYAN.with_alpha(0.15f))};
    canvas.stroke_polyline(accent, accent_colors, 2.0f);

    // Texts: the value right-aligned, the title shrunk to leave it room.
    const bool pulse = _pulse_remaining > 0.0;
    TextStyle value_style;
    value_style.size = VALUE_FONT_SIZE;
    value_style.align = TextAlign::right;
    value_style.weight = pulse ? FontWeight::bold : FontWeight::regular;
    value_style.color = ink(pulse ? PULSE : HEALTH_INK);
    const std::string value = value_text();
    canvas.draw_text({f(w - TEXT_SIDE), TEXT_BASELINE}, value, value_style);

    TextStyle title_style;
    title_style.size = title_font_size();
    title_style.weight = FontWeight::bold;
    title_style.color = ink(TITLE_INK);
    const double value_width = canvas.text_width(value, VALUE_FONT_SIZE, value_style.weight);
    canvas.save();
    // Ends 8 px before the value. A title that fitted in title_font_size ends at least 10 px
    // before it, so the clip touches only titles that are too long at the minimum size.
    canvas.clip_rect({0.0, 0.0, std::max(0.0, w - TEXT_SIDE - value_width - 8.0), PLATE_HEIGHT});
    canvas.draw_text({f(TEXT_SIDE), TEXT_BASELINE}, title_text(), title_style);
    canvas.restore();

    // Health bar: track, trailing part, health, flash.
    const Rect2 bar = bar_rect();
    if (!(bar.w > 0.0)) return;
    canvas.fill_rect(bar, ink(TRACK.with_alpha(0.95f)));
    const double health_w = bar.w * health_fraction;
    // Starts where the health ends, so the translucent strip lies on the track and does not tint
    // the health.
    if (_trailing_health > health_fraction) {
        canvas.fill_rect(
            {bar.x + health_w, bar.y, bar.w * (_trailing_health - health_fraction), bar.h},
            ink(TRAIL));
    }
    if (health_w > 0.0) {
        const float x0 = f(bar.x), x1 = f(bar.x + health_w);
        const float y0 = f(bar.y), y1 = f(bar.y + bar.h);
        const std::array<Vec2f, 4> fill = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
        const Color left = ink(PINK.darkened(0.38f));
        const Color right = ink(PINK.lightened(0.12f));
        const Color left_low = ink(PINK.darkened(0.55f));
        const Color right_low = ink(PINK.darkened(0.2f));
        // Same clockwise order as the corners in fill, from the top left: lighter to the right,
        // darker along the bottom.
        const std::array<Color, 4> fill_colors = {left, right, right_low, left_low};
        canvas.fill_polygon(fill, fill_colors);
        canvas.stroke_line({x0, y0 + 1.2f}, {x1, y0 + 1.2f}, 1.2f,
                           ink(PINK.lightened(0.65f).with_alpha(0.75f)));
        // The bright edge is 2 px wide, but on a shorter remnant it starts at the bar's left end
        // and shrinks with it instead of sticking out to the left.
        const float mark = std::max(x0, x1 - 2.0f);
        canvas.fill_rect({mark, bar.y - 1.0, x1 - mark, bar.h + 2.0},
                         ink(Color::from_hex(0xffe6f3)));
    }
    canvas.stroke_rect(bar, 1.0f, ink(PINK.with_alpha(0.22f)));
    // Drawn last so it covers the whole bar. It fades evenly: with 0.09 s of 0.18 s left, k is 0.5
    // and the tint's alpha 0.07. The pulse text outlasts it.
    if (_pulse_flash > 0.0) {
        const float k = f(std::clamp(_pulse_flash / FLASH_SECONDS, 0.0, 1.0));
        canvas.fill_rect(bar, ink(PULSE.with_alpha(0.14f * k)));
        canvas.stroke_rect(bar, 1.5f, ink(FLASH_LINE.with_alpha(0.85f * k)));
    }
}

}  // namespace zivolo
