// The places inside the volleys and the projectile update where the combo
// recipes add their effects. Each hook hands over to its effect, which does
// nothing while its recipe is not active or not ready.

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

// A laser volley with a target: guided_prism marks it.
void BattleSimulation::_combo_mark_laser_target(int index) {
    _combo_fire_guided_prism_mark(index);
}

// A healing volley: bulwark pays out half of its bank.
double BattleSimulation::_combo_bulwark_bonus() {
    return _combo_take_bulwark_bank();
}

// After a healing volley's heal: medical_orbit.
void BattleSimulation::_combo_medical_orbit(double amount) {
    _combo_fire_medical_orbit(amount);
}

// After a sonic wave's cone: resonance, then echo_cannon.
void BattleSimulation::_combo_resonance() {
    _combo_fire_resonance();
}
void BattleSimulation::_combo_echo_cannon() {
    _combo_fire_echo_cannon();
}

// After each focus beam's beat tick: storm_lens.
void BattleSimulation::_combo_storm_lens(const FocusBeam& beam) {
    _combo_fire_storm_lens(beam);
}

// A cannon shell's hit: prism_shards.
void BattleSimulation::_combo_prism_shards(const Projectile& shell, Vec2 point) {
    _combo_fire_prism_shards(shell, point);
}

// A rocket's hit: ion_hunt.
void BattleSimulation::_combo_ion_hunt(const Projectile& rocket, Vec2 point, int64_t victim) {
    _combo_fire_ion_hunt(rocket, point, victim);
}

// A ricochet ball's wall bounce: razor_return.
void BattleSimulation::_combo_razor_return(const Projectile& ball) {
    _combo_fire_razor_return(ball);
}

// A mine's burst, right after its explosion: overload_net, then shrapnel_garden.
void BattleSimulation::_combo_overload_net(const Projectile& mine) {
    _combo_fire_overload_net(mine);
}
void BattleSimulation::_combo_shrapnel_garden(const Projectile& mine) {
    _combo_fire_shrapnel_garden(mine);
}

}  // namespace zivolo
