/*
 * Builds a battle record filled to its limits and restores it into a live battle. record() starts
 * from the snapshot of a new BattleSimulation, so the keys it does not set keep that battle's
 * values, and then overwrites the enemy, chain, projectile, beam and event entries. The enemy
 * arrays run in parallel: index i in each describes the enemy with id i + 1, and the chain tables
 * refer to those ids. battle() passes the record to restore() and gives its caller ownership of
 * the result.
 */
#pragma once

// The record of a battle at its caps: 220 enemies (chains among them), 96
// projectiles, 8 focus beams and 320 queued events, built from a fresh
// battle's own record so that it passes every rule.

#include <cstdlib>
#include <memory>
#include <utility>

#include "core/battle/battle_simulation.hpp"

namespace zivolo::cap_load {

constexpr int CHAINS = 20;  // of three members each
constexpr int CHAIN_LENGTH = 3;

inline Dict record() {
    BattleSimulation fresh;
    Dict d = fresh.snapshot();
    const Vec2 c = *d.get("center").get<Vec2>();
    const size_t n = BattleSimulation::MAX_ENEMIES;

    Vec2Array positions;
    Float32Array hp, radii, phase, stun, speeds, cooldowns;
    Int32Array kinds, ids, groups, places, leaders;
    Dict history;
    Dict tails;
    for (size_t i = 0; i < n; ++i) {
        const int32_t id = static_cast<int32_t>(i + 1);
        // Twenty columns 24 units apart, with a new row every 20 enemies: i = 45 lands in column 5
        // of row 2, at (-120, -252) from the centre.
        const float x = static_cast<float>(c.x - 240.0 + static_cast<double>(i % 20) * 24.0);
        const float y = static_cast<float>(c.y - 300.0 + static_cast<double>(i / 20) * 24.0);
        positions.push_back({x, y});
        hp.push_back(40.0f);
        radii.push_back(12.0f);
        phase.push_back(0.0f);
        stun.push_back(0.0f);
        speeds.push_back(30.0f);
        cooldowns.push_back(0.8f);
        ids.push_back(id);
        // Integer division groups consecutive enemies, so the first 60 form the chains and the
        // rest take the else branch. For i = 4 this gives chain 1 and place 1: id 5, stored as
        // group 2 with leader 4.
        const int chain = static_cast<int>(i) / CHAIN_LENGTH;
        if (chain < CHAINS) {
            const int32_t place = static_cast<int32_t>(i % CHAIN_LENGTH);
            kinds.push_back(16);
            groups.push_back(chain + 1);
            places.push_back(place);
            leaders.push_back(place == 0 ? -1 : id - 1);
            Vec2Array trail(8, Vec2f{x, y});
            Float32Array times = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
            history.set(Key(int64_t{id}),
                        Dict{{"positions", std::move(trail)}, {"times", std::move(times)}});
            // Tails are keyed by the stored group number, which starts at 1: group 1 maps to id 3,
            // group 2 to id 6.
            if (place == CHAIN_LENGTH - 1) tails.set(Key(int64_t{chain + 1}), id);
        } else {
            kinds.push_back(static_cast<int32_t>(i % 4));
            groups.push_back(0);
            places.push_back(-1);
            leaders.push_back(-1);
        }
    }
    d.set("enemy_positions", std::move(positions));
    // Passed without a move because the next line still needs the array; current and maximum
    // health are therefore equal.
    d.set("enemy_hp", hp);
    d.set("enemy_max_hp", std::move(hp));
    d.set("enemy_radii", std::move(radii));
    d.set("enemy_kinds", std::move(kinds));
    d.set("enemy_ids", std::move(ids));
    d.set("enemy_phase", std::move(phase));
    d.set("enemy_stun", std::move(stun));
    d.set("_enemy_speeds", std::move(speeds));
    d.set("_enemy_cooldowns", std::move(cooldowns));
    d.set("_enemy_quota", Bytes(n, 0));
    d.set("enemy_chain_ids", std::move(groups));
    d.set("enemy_chain_orders", std::move(places));
    d.set("enemy_leader_ids", std::move(leaders));
    d.set("_chain_history", std::move(history));
    d.set("_chain_tail_ids", std::move(tails));
    // Ids 1 to n are taken, so the counter must start past them; the chain counter below likewise
    // follows the last group used.
    d.set("_next_enemy_id", static_cast<long long>(n + 1));
    d.set("_next_chain_id", CHAINS + 1);

    List shots;
    for (int i = 0; i < BattleSimulation::MAX_PROJECTILES; ++i) {
        Projectile p;
        p.id = i + 1;
        p.kind = ProjectileKind::ricochet;
        p.module = 4;
        p.position = {c.x + i, c.y - i};
        p.previous = p.position;
        p.velocity = {200.0, 100.0};
        p.ttl = 2.0;
        p.damage = 15.0;
        p.radius = 6.0;
        // Ids 1 to 8 belong to enemies in the table above.
        for (int k = 0; k < 8; ++k) p.hit_ids.push_back(k + 1);
        shots.emplace_back(p.to_dict());
    }
    d.set("projectiles", std::move(shots));
    d.set("_next_projectile_id", BattleSimulation::MAX_PROJECTILES + 1);
    List beams;
    for (int i = 0; i < BattleSimulation::MAX_FOCUS_BEAMS; ++i) {
        FocusBeam f;
        f.from = c;
        f.to = {c.x + 10.0 * i, c.y + 100.0};
        f.ttl = 1.0;
        f.duration = 2.0;
        f.damage = 5.0;
        f.radius = 30.0;
        beams.emplace_back(f.to_dict());
    }
    d.set("focus_beams", std::move(beams));
    List events;
    for (int i = 0; i < BattleSimulation::MAX_EVENTS; ++i) {
        events.emplace_back(BattleEvent::make(BattleEventType::hit, c, {c.x + i, c.y}, 0, 12.5)
                                .with(EventKey::damage, 12.5)
                                .with(EventKey::critical, false)
                                .with(EventKey::enemy_id, int64_t{i + 1})
                                .to_dict());
    }
    d.set("_events", std::move(events));
    return d;
}

inline std::unique_ptr<BattleSimulation> battle() {
    auto b = std::make_unique<BattleSimulation>();
    // A refused record ends the process, in release builds too, so no caller goes on with a battle
    // that is not at its caps.
    if (!b->restore(record())) std::abort();
    return b;
}

}  // namespace zivolo::cap_load
