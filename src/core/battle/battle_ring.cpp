// The ring of six weapon slots, manual aim and the weapons' places on it.

#include <cmath>
#include <numbers>

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

bool is_slot(int slot) {
    return slot >= 0 && slot < BattleSimulation::SLOT_COUNT;
}

double wrap_angle(double a) {
    double r = std::fmod(a, TAU);
    if (r < 0.0) r += TAU;
    // Adding TAU to a tiny negative remainder can round to TAU itself; returning 0 then keeps the
    // result in [0, TAU).
    return r < TAU ? r : 0.0;
}

}  // namespace

bool BattleSimulation::is_equipped(int module) const {
    // The weapon test must come first, because the module number then indexes module_levels. A
    // module with a level but no slot is not equipped.
    if (!WeaponCatalog::is_weapon(module) || module_levels[static_cast<size_t>(module)] <= 0) {
        return false;
    }
    for (int32_t held : module_slots) {
        if (held == module) return true;
    }
    return false;
}

bool BattleSimulation::equip_module(int module, int slot) {
    if (game_over || !WeaponCatalog::is_weapon(module) || !is_slot(slot)) return false;
    if (module_levels[static_cast<size_t>(module)] <= 0) return false;
    if (module_slots[static_cast<size_t>(slot)] == module) return true;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        // A module already on the ring trades places instead of being copied, so it never fills
        // two slots. Moving it from slot 1 to slot 4 puts what slot 4 held, or its emptiness, into
        // slot 1.
        if (module_slots[static_cast<size_t>(s)] == module) return swap_slots(s, slot);
    }
    module_slots[static_cast<size_t>(slot)] = module;
    return true;
}

bool BattleSimulation::unequip_module(int slot) {
    // A negative entry marks an empty slot, and emptying it again reports false.
    if (game_over || !is_slot(slot) || module_slots[static_cast<size_t>(slot)] < 0) return false;
    module_slots[static_cast<size_t>(slot)] = -1;
    return true;
}

bool BattleSimulation::swap_slots(int first, int second) {
    if (game_over || !is_slot(first) || !is_slot(second) || first == second) return false;
    std::swap(module_slots[static_cast<size_t>(first)], module_slots[static_cast<size_t>(second)]);
    return true;
}

double BattleSimulation::module_forward_angle(int module) const {
    int slot = 0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        if (module_slots[static_cast<size_t>(s)] == module) {
            slot = s;
            break;
        }
    }
    // A module that is not on the ring is treated as if in slot 0. The sum is not wrapped, so it
    // can exceed a full turn.
    return ring_angle + static_cast<double>(slot) * TAU / SLOT_COUNT;
}

Vec2 BattleSimulation::module_position(int module) const {
    if (!is_equipped(module)) return center;
    const double a = module_forward_angle(module);
    return {center.x + RING_RADIUS * std::cos(a), center.y + RING_RADIUS * std::sin(a)};
}

void BattleSimulation::set_manual_angle(double angle) {
    if (game_over || !std::isfinite(angle)) return;
    ring_angle = wrap_angle(angle);
    // Restarts the hold that step counts down; the ring does not turn by itself while it is above
    // 0. Clearing the resume beat cancels a restart left by an earlier release.
    _aim_time = MANUAL_AIM_SECONDS;
    _rotation_resume_beat = -1;
}

void BattleSimulation::release_manual_aim(double music_time) {
    if (game_over || !is_manual_aim_active() || !std::isfinite(music_time)) return;
    const double clock = music_time >= 0.0 ? music_time : rhythm_time();
    if (std::fabs(clock) > MAX_CLOCK_SECONDS) return;
    // With the hold gone, the resume beat alone keeps the ring still. A release during beat 12
    // sets beat 13.
    _aim_time = 0.0;
    // Auto-rotation restarts exactly on the next beat.
    _rotation_resume_beat = Rhythm::beat_index(clock) + 1;
}

}  // namespace zivolo
