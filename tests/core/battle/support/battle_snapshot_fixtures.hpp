#pragma once

// Battles in the states a save must carry: armed rings, chains, bosses, bodies
// in flight, queued drafts and campaign stages.

#include <initializer_list>
#include <memory>
#include <vector>

#include "battle_simulation_access.hpp"
#include "battle_waves_access.hpp"
#include "core/battle/battle_simulation.hpp"

namespace zivolo::fixtures {

using Access = BattleSimulationTestAccess;
using Waves = BattleWavesTestAccess;

inline std::unique_ptr<BattleSimulation> battle(int64_t seed = 42) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    return b;
}

// Owns the weapons at level 2 and puts them into the ring in order.
inline void arm(BattleSimulation& b, std::initializer_list<int> weapons) {
    int slot = 0;
    for (int m : weapons) {
        b.module_levels[static_cast<size_t>(m)] = 2;
        if (slot < BattleSimulation::SLOT_COUNT) b.equip_module(m, slot++);
    }
}

// A chain of enemies walking in from the right, head first, with the records
// a spawned chain keeps.
inline void add_chain(BattleSimulation& b, int length, int kind = 16) {
    const int32_t group = static_cast<int32_t>(Access::next_chain_id(b)++);
    int32_t leader = -1;
    for (int k = 0; k < length; ++k) {
        const Vec2 at = {b.center.x + 200.0 + 30.0 * k, b.center.y};
        const int i = Access::add_enemy(b, at, kind);
        if (i < 0) return;
        const size_t s = static_cast<size_t>(i);
        b.enemies.enemy_chain_ids[s] = group;
        b.enemies.enemy_chain_orders[s] = k;
        b.enemies.enemy_leader_ids[s] = leader;
        b.enemies._enemy_speeds[s] = 20.0f;
        // It counts for the wave as if the wave had planned it.
        b.enemies._enemy_quota[s] = 1;
        b.wave_total += 1;
        b.enemies._chain_history[s].push(b.enemies.enemy_positions[s],
                                         static_cast<float>(b.elapsed));
        leader = b.enemies.enemy_ids[s];
        Access::chain_tail_ids(b).set(group, leader);
    }
}

inline Dict projectile_record(int64_t id, ProjectileKind kind, int module, Vec2 at) {
    Projectile p;
    p.id = id;
    p.kind = kind;
    p.module = module;
    p.position = at;
    p.previous = at;
    p.velocity = {120.0, -40.0};
    p.ttl = 1.5;
    p.damage = 12.0;
    p.radius = 4.0;
    p.rank = 2;
    p.pierces = 1;
    p.hit_ids.push_back(1);
    if (kind == ProjectileKind::homing) p.explosion_radius = 38.0;
    return p.to_dict();
}

inline Dict beam_record(Vec2 from, Vec2 to) {
    FocusBeam f;
    f.from = from;
    f.to = to;
    f.ttl = 0.9;
    f.duration = 1.1;
    f.damage = 6.0;
    f.radius = 30.0;
    f.target_id = 1;
    return f.to_dict();
}

// Adds bodies in flight, a beam, a pending reflection, queued drafts and an
// unlocked recipe to a battle's record; the battle should hold enemies.
inline Dict enrich(const Dict& snapshot) {
    Dict d = snapshot;
    const Vec2 c = *d.get("center").get<Vec2>();
    List shots;
    shots.emplace_back(projectile_record(1, ProjectileKind::core_charge, -1, {c.x + 10, c.y}));
    shots.emplace_back(projectile_record(2, ProjectileKind::cannon, 0, {c.x, c.y - 40}));
    shots.emplace_back(projectile_record(3, ProjectileKind::ricochet, 4, {c.x - 30, c.y}));
    shots.emplace_back(projectile_record(4, ProjectileKind::homing, 7, {c.x, c.y + 50}));
    shots.emplace_back(projectile_record(5, ProjectileKind::mine, 11, {c.x + 60, c.y + 60}));
    d.set("projectiles", std::move(shots));
    d.set("_next_projectile_id", 6);
    d.set("focus_beams", List{Value(beam_record(c, {c.x + 100, c.y}))});
    const Int32Array& ids = *d.get("enemy_ids").get<Int32Array>();
    if (!ids.empty()) {
        d.set("_reflected_hits", List{Value(ReflectedHit{ids.front(), 3.5}.to_dict())});
    }
    d.set("_queued_drafts", 2);
    d.set("_draft_queue", List{Value(DraftContext{DraftKind::regular, 1, 1}.to_dict()),
                               Value(DraftContext{DraftKind::regular, 1, 1}.to_dict())});
    d.set("unlocked_combos", List{Value("prism_shards"), Value("bulwark")});
    d.set("combos", List{Value("prism_shards")});
    d.set("advanced_levels", Dict{{"cannon:projectiles", 2}, {"laser:fan", 1}});
    d.set("pulse_energy", 37.5);
    return d;
}

// A lively endless battle: an armed ring, a chain, a boss, everything enrich
// adds, stepped for a while.
inline std::unique_ptr<BattleSimulation> busy_endless(int64_t seed) {
    auto b = battle(seed);
    arm(*b, {0, 1, 2, 3, 6, 8, 9});
    add_chain(*b, 3);
    Waves::spawn_enemy(*b, 8, false);
    auto rich = std::make_unique<BattleSimulation>();
    if (!rich->restore(enrich(b->snapshot()))) return b;
    for (int i = 0; i < 20; ++i) rich->step(1.0 / 30.0);
    return rich;
}

// A campaign stage a little way in, with a few kills.
inline std::unique_ptr<BattleSimulation> busy_campaign(int64_t seed, int64_t stage) {
    auto b = battle(seed);
    if (!b->configure_campaign(stage, stage % 2 == 0)) return b;
    arm(*b, {0, 4, 5, 7, 10, 11});
    for (int i = 0; i < 150; ++i) b->step(1.0 / 30.0);
    for (int k = 0; k < 3 && b->enemies.size() > 1; ++k) Waves::kill(*b, 0);
    return b;
}

}  // namespace zivolo::fixtures
