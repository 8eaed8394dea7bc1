// Enemies: movement on motion time, chains, attacks on the core and bosses.

#include "core/battle_simulation.hpp"

namespace zivolo {

// Samples every chained enemy's position at the time the step began.
void BattleSimulation::_record_chain_history(double time) {
    (void)time;
}

// Moves every enemy by the step's motion time and lets those in reach attack.
void BattleSimulation::_move_enemies(double dt, double motion) {
    (void)dt;
    (void)motion;
}

bool BattleSimulation::_move_chain_follower(int index, double motion) {
    (void)index;
    (void)motion;
    return false;
}

void BattleSimulation::_hurt_core(int index, double base_damage) {
    (void)index;
    (void)base_damage;
}

void BattleSimulation::_boss_attack(int index) {
    (void)index;
}

void BattleSimulation::_campaign_boss_attack(int index) {
    (void)index;
}

void BattleSimulation::_rally_escorts(double distance) {
    (void)distance;
}

void BattleSimulation::_remove_enemy(int index) {
    enemies.remove_at(index);
}

}  // namespace zivolo
