#pragma once

// The enemies of a battle as parallel columns: the same index in every column
// is the same enemy. The capacity is fixed, so spawning and dying never
// allocate. An enemy is removed by moving the last enemy into its place, so
// loops that can kill run from the last index to the first.
//
// 32-bit columns stay 32-bit. The id lookup follows every append, removal and
// clear; after writing columns wholesale (a restore) call rebuild_index.

#include <array>
#include <cstdint>

#include "core/battle/chain_history.hpp"
#include "core/battle/fixed_id_map.hpp"
#include "platform/value.hpp"

namespace zivolo {

class EnemyTable {
public:
    static constexpr int CAPACITY = 220;

    int size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool full() const { return _count >= CAPACITY; }

    // Appends an enemy with this id and neutral columns (zero reals, kind 0, not
    // chained, no history); the caller fills the rest. The new index, or -1 when
    // the table is full or the id is already in it.
    int append(int32_t id);
    // Moves the last enemy into index and shortens every column by one.
    void remove_at(int index);
    // Empties every column, the histories and the id lookup.
    void clear();

    // Index of the enemy with this id, -1 when it is not in the table.
    int index_of(int32_t id) const { return _count == 0 ? -1 : _enemy_index_by_id.get(id, -1); }
    bool contains_id(int32_t id) const { return index_of(id) >= 0; }

    // Sets the number of enemies after the columns were written directly; the
    // entries past the new end are neutral again. False when n is out of range.
    bool set_size(int n);
    // Rebuilds the id lookup from enemy_ids; false when two enemies share an id.
    bool rebuild_index();

    // Moves every enemy and every point of its history by shift.
    void translate(Vec2 shift);

    std::array<Vec2f, CAPACITY> enemy_positions{};
    std::array<float, CAPACITY> enemy_hp{};
    std::array<float, CAPACITY> enemy_max_hp{};
    std::array<float, CAPACITY> enemy_radii{};
    std::array<int32_t, CAPACITY> enemy_kinds{};  // EnemyKind 0..23
    std::array<int32_t, CAPACITY> enemy_ids{};    // unique in the run, from 1
    // Counter by kind: plates left, dash cycle, weave phase, wind-up left.
    std::array<float, CAPACITY> enemy_phase{};
    std::array<float, CAPACITY> enemy_stun{};            // seconds of paralysis left
    std::array<int32_t, CAPACITY> enemy_chain_ids{};     // 0 = not chained
    std::array<int32_t, CAPACITY> enemy_chain_orders{};  // 0 = head, -1 = not chained
    std::array<int32_t, CAPACITY> enemy_leader_ids{};    // id followed, -1 none
    std::array<float, CAPACITY> _enemy_speeds{};         // px per second of motion time
    std::array<float, CAPACITY> _enemy_cooldowns{};      // seconds until the next attack
    std::array<uint8_t, CAPACITY> _enemy_quota{};        // 1 = counts for the wave
    // Recent path of a chained enemy; empty for the others.
    std::array<ChainHistory, CAPACITY> _chain_history{};

    friend bool operator==(const EnemyTable& a, const EnemyTable& b);

private:
    void _reset_row(int i);
    void _copy_row(int from, int to);

    int _count = 0;
    FixedIdMap _enemy_index_by_id;
};

}  // namespace zivolo
