// Rhythm energy: taps graded on the beat and the energy pulse.

#include "core/battle_simulation.hpp"

namespace zivolo {

Dict BattleSimulation::pulse_gain_preview(double music_time) const {
    (void)music_time;
    return {};
}

bool BattleSimulation::trigger_rhythm_pulse(double music_time) {
    (void)music_time;
    return false;
}

Dict BattleSimulation::pulse_release_preview() const {
    return {};
}

double BattleSimulation::pulse_arena_radius() const {
    return 0.0;
}

bool BattleSimulation::pulse_clear_ready() const {
    return false;
}

bool BattleSimulation::release_energy_pulse() {
    return false;
}

// Ends a perfect-tap streak whose next beat passed without a perfect tap.
void BattleSimulation::_expire_pulse_combo(double clock) {
    (void)clock;
}

double BattleSimulation::_pulse_multiplier_for(int64_t streak) {
    (void)streak;
    return 1.0;
}

}  // namespace zivolo
