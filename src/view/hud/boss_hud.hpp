#pragma once

// The boss's name plate and health bar, laid over the battle while a boss is
// alive. A pale trailing bar follows the health down so a heavy hit stays
// readable, and an energy pulse that strikes the boss prints its damage on the
// plate for a moment with a short flash of the bar.
//
// The plate reads the battle: update_from_sim every frame and consume_events
// with every drained batch. Its timers run on battle time (the battle's
// `elapsed`), so the trailing bar and the pulse text stand still while the
// battle is paused. It ignores the pointer and is 54 px high.

#include <cstdint>
#include <span>
#include <string>

#include "core/battle/battle_event.hpp"
#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/value.hpp"

namespace zivolo {

class BattleSimulation;

class BossHUD : public Control {
public:
    static constexpr double PULSE_SECONDS = 0.85;
    static constexpr double FLASH_SECONDS = 0.18;
    static constexpr double PLATE_HEIGHT = 54.0;
    // Longest stretch of battle time one update moves the timers by.
    static constexpr double MAX_DELTA = 0.12;
    // Share of the full bar the trailing bar falls per second of battle time.
    static constexpr double TRAIL_SPEED = 0.55;
    static constexpr float TITLE_FONT_SIZE = 16.0f;
    static constexpr float TITLE_MIN_FONT_SIZE = 10.0f;
    static constexpr float VALUE_FONT_SIZE = 14.0f;
    // Room kept between the title and the value text, sides included.
    static constexpr double TITLE_SPARE = 38.0;
    // The energy pulse as a source of damage.
    static constexpr int PULSE_MODULE = 12;

    static const Color PINK;   // outline, health bar
    static const Color CYAN;   // top accent
    static const Color PULSE;  // pulse text and flash
    static const Color HEALTH_INK;

    BossHUD();

    // Reads the boss of the battle; a null battle clears the plate and hides it.
    void update_from_sim(const BattleSimulation* battle);
    void update_from_sim(const BattleSimulation& battle) { update_from_sim(&battle); }
    // Updates from the battle, then shows the energy pulse hits on the boss in
    // this batch.
    void consume_events(std::span<const BattleEvent> events, const BattleSimulation& battle);

    // The same two readings from a BossInfo record and the battle clock.
    void update_from_info(const Dict& info, double clock);
    void consume_events(std::span<const BattleEvent> events, const Dict& info, double clock);

    // The boss as last read; empty when there is none.
    Dict boss_data;
    // hp / max(1, max_hp), 0..1.
    double health_fraction = 0.0;

    double trailing_health() const { return _trailing_health; }
    int64_t boss_id() const { return _boss_id; }
    double pulse_damage() const { return _pulse_damage; }
    double pulse_remaining() const { return _pulse_remaining; }
    double pulse_flash() const { return _pulse_flash; }

    // "БОСС · " and the name in capitals.
    std::string title_text() const;
    // The last pulse's damage while it shows, else "".
    std::string pulse_feedback_text() const;
    // "current / maximum".
    std::string health_text() const;
    // What the value slot shows now: the pulse text while it lasts, else the health.
    std::string value_text() const;
    // The largest title size, 16 down to 10, that leaves the value text its room.
    float title_font_size() const;
    // The bar, in local coordinates.
    Rect2 bar_rect() const;

    // "ИМПУЛЬС −12,5к", "ИМПУЛЬС <0,01".
    static std::string pulse_text(double damage);
    // "12.3к", "10000"; below 0 or not finite reads 0.
    static std::string amount_text(double amount);

protected:
    void draw(Canvas& canvas) override;

private:
    void _clear_pulse();
    void _read_hits(std::span<const BattleEvent> events);
    float _text_width(std::string_view text, float size, bool bold) const;

    double _trailing_health = 0.0;
    int64_t _boss_id = -1;
    double _last_clock = 0.0;
    double _pulse_damage = 0.0;
    double _pulse_remaining = 0.0;
    double _pulse_flash = 0.0;
};

}  // namespace zivolo
