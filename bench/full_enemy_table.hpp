#pragma once

// A battle whose enemy table is full, for the benchmarks that need cap load:
// a late wave's plan (every regular kind, pairs and rows), a boss, and
// regular kinds to fill the rest.

#include "../tests/core/battle/support/battle_waves_access.hpp"
#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"

namespace zivolo {

// Nobody dies, so the table stays full however long the benchmark runs.
inline void make_tough(BattleSimulation& b) {
    for (int i = 0; i < b.enemies.size(); ++i) {
        b.enemies.enemy_hp[static_cast<size_t>(i)] = 1e9f;
        b.enemies.enemy_max_hp[static_cast<size_t>(i)] = 1e9f;
    }
}

inline void fill_table(BattleSimulation& b) {
    const int64_t planned = static_cast<int64_t>(BattleWavesTestAccess::wave_queue(b).size());
    for (int64_t e = BattleWavesTestAccess::wave_spawn_index(b);
         e < planned && b.enemies.size() < BattleSimulation::MAX_ENEMIES - 1; ++e) {
        BattleWavesTestAccess::spawn_wave_entry(b, e);
        BattleWavesTestAccess::wave_spawn_index(b) = e + 1;
    }
    if (b.enemies.size() < BattleSimulation::MAX_ENEMIES) {
        BattleWavesTestAccess::spawn_enemy(b, EnemyRoster::BASTION, true);
    }
    int kind = 0;
    while (b.enemies.size() < BattleSimulation::MAX_ENEMIES) {
        kind = (kind + 1) % 18;
        if (!EnemyRoster::is_boss(kind)) BattleWavesTestAccess::spawn_enemy(b, kind, true);
    }
    make_tough(b);
}

}  // namespace zivolo
