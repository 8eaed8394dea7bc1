// Waves: building an endless wave or a campaign stage, spawning its entries on
// schedule and settling its end.

#include "core/battle_simulation.hpp"

namespace zivolo {

double BattleSimulation::wave_spawn_seconds() const {
    return is_campaign() ? campaign_spawn_seconds : WAVE_SPAWN_SECONDS;
}

Dict BattleSimulation::boss_info() const {
    return {};
}

// Builds the next endless wave (a campaign hands over to its stage).
void BattleSimulation::_begin_wave() {}

// Builds the campaign stage's whole spawn plan and begins it.
void BattleSimulation::_begin_campaign() {}

// Seconds after wave_started_at at which queue entry index spawns.
double BattleSimulation::_scheduled_spawn_time(int64_t index) const {
    (void)index;
    return 0.0;
}

// Spawns one queue entry, behind its chain's tail when it has one.
void BattleSimulation::_spawn_wave_entry(int64_t index) {
    (void)index;
}

// Opens a queued draft and settles a cleared wave or stage.
void BattleSimulation::_resolve_rewards_and_wave() {}

int BattleSimulation::_spawn_enemy(int kind, bool quota, std::optional<Vec2> point,
                                   double strength) {
    (void)kind;
    (void)quota;
    (void)point;
    (void)strength;
    return -1;
}

void BattleSimulation::_record_kill(bool quota) {
    (void)quota;
}

bool BattleSimulation::_is_boss(int kind) {
    return CampaignCatalog::is_boss(kind);
}

double BattleSimulation::_early_wave_health_factor() const {
    return 1.0;
}

double BattleSimulation::_early_wave_damage_factor() const {
    return 1.0;
}

}  // namespace zivolo
