// The battle as one keyed record, and the checkpoint at the start of its wave.

#include "core/battle_simulation.hpp"

namespace zivolo {

Dict BattleSimulation::snapshot() const {
    return {};
}

bool BattleSimulation::restore(const Dict& source) {
    (void)source;
    return false;
}

bool BattleSimulation::refresh_wave_checkpoint() {
    return false;
}

Dict BattleSimulation::get_wave_checkpoint() const {
    return _wave_checkpoint;
}

bool BattleSimulation::restore_wave_checkpoint(const Dict& data) {
    (void)data;
    return false;
}

bool BattleSimulation::retry_wave() {
    return false;
}

std::span<const std::string_view> BattleSimulation::_state_keys() {
    return {};
}

}  // namespace zivolo
