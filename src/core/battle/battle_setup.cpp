// Setting a battle up: the arena, the profile's permanent bonuses and the
// campaign stage.

#include <algorithm>
#include <cmath>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

namespace {

bool within_extent(double v) {
    return std::isfinite(v) && std::fabs(v) <= BattleSimulation::MAX_ARENA_EXTENT;
}

Vec2 moved(Vec2 p, Vec2 shift) {
    return {p.x + shift.x, p.y + shift.y};
}

}  // namespace

// Moves the battle to a new arena. An unusable rectangle is ignored as a whole, so arena and
// centre always change together.
void BattleSimulation::configure_arena(Rect2 value) {
    if (!within_extent(value.x) || !within_extent(value.y) || !within_extent(value.w) ||
        !within_extent(value.h)) {
        return;
    }
    if (value.w < MIN_ARENA_WIDTH || value.h < MIN_ARENA_HEIGHT) return;

    const Vec2 next = {value.x + value.w / 2.0, value.y + value.h / 2.0};
    // Everything moves with the centre and keeps its place relative to it. Going from 800 to 1000
    // wide at the same origin moves the centre from 400 to 500, a shift of 100.
    const Vec2 shift = {next.x - center.x, next.y - center.y};
    arena = value;
    center = next;
    enemies.translate(shift);
    for (Projectile& p : projectiles) {
        p.position = moved(p.position, shift);
        p.previous = moved(p.previous, shift);
    }
    for (FocusBeam& beam : focus_beams) {
        beam.from = moved(beam.from, shift);
        beam.to = moved(beam.to, shift);
    }
}

void BattleSimulation::apply_permanent_upgrades(std::span<const int32_t> values,
                                                std::span<const int32_t> weapon_levels) {
    // The bonuses add to current values, so they may be applied only once and only before time has
    // run.
    if (_meta_applied || elapsed > 0.0 || values.size() != 3) return;
    if (!weapon_levels.empty() && weapon_levels.size() != static_cast<size_t>(RESEARCH_COUNT)) {
        return;
    }
    const auto level = [](int32_t v) { return static_cast<double>(std::max<int32_t>(0, v)); };
    health += 20.0 * level(values[0]);
    max_health = health;
    _damage_multiplier += 0.05 * level(values[1]);
    // Dividing shortens the interval without ever reaching 0: level 20 gives 9 / 2 = 4.5.
    pulse_interval = 9.0 / (1.0 + 0.05 * level(values[2]));
    for (size_t i = 0; i < weapon_levels.size(); ++i) {
        _weapon_multipliers[i] = static_cast<float>(1.0 + 0.05 * level(weapon_levels[i]));
    }
    _meta_applied = true;
}

bool BattleSimulation::configure_campaign(int64_t stage, bool hard) {
    if (elapsed != 0.0 || mode != BattleMode::endless) return false;
    // The clamp comes before the narrowing to int, so a huge stage number can't wrap round to a
    // valid one.
    if (!CampaignCatalog::is_stage(static_cast<int>(std::clamp<int64_t>(stage, 0, 1000)))) {
        return false;
    }
    if (kills > 0 || !pending_choices.empty()) return false;
    // The last check before anything changes; a refused call leaves the endless battle as it was.
    if (!_research_has_draft_capacity(research_levels, true)) return false;

    mode = BattleMode::campaign;
    campaign_stage = stage;
    campaign_hard = hard;
    wave = stage;
    // The endless wave 1 that reset began disappears with its event.
    _clear_enemies();
    _events.clear();
    // Seeding again with the same seed undoes the draws made for the discarded wave, so they don't
    // affect the campaign.
    _rng.set_seed(_rng.seed());
    _next_enemy_id = 1;
    _next_chain_id = 1;
    _begin_campaign();
    return true;
}

}  // namespace zivolo
