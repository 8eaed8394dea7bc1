/*
 * Adds, removes, shifts and compares enemies held as rows, live from 0 to _count - 1, beside a map
 * from id to row. append and remove_at change columns, map and count together. A wholesale restore
 * instead writes the columns, calls set_size, then rebuild_index, which fills the map from the
 * first _count ids.
 */
#include "core/battle/enemy_table.hpp"

namespace zivolo {

// A column added to the table needs a line here, in _copy_row and in operator==, or a reused row
// keeps a former enemy's value.
void EnemyTable::_reset_row(int i) {
    const size_t r = static_cast<size_t>(i);
    enemy_positions[r] = Vec2f();
    enemy_hp[r] = 0.0f;
    enemy_max_hp[r] = 0.0f;
    enemy_radii[r] = 0.0f;
    enemy_kinds[r] = 0;
    enemy_ids[r] = 0;
    enemy_phase[r] = 0.0f;
    enemy_stun[r] = 0.0f;
    enemy_chain_ids[r] = 0;
    enemy_chain_orders[r] = -1;
    enemy_leader_ids[r] = -1;
    _enemy_speeds[r] = 0.0f;
    _enemy_cooldowns[r] = 0.0f;
    _enemy_quota[r] = 0;
    _chain_history[r].clear();
}

void EnemyTable::_copy_row(int from, int to) {
    const size_t a = static_cast<size_t>(from);
    const size_t b = static_cast<size_t>(to);
    enemy_positions[b] = enemy_positions[a];
    enemy_hp[b] = enemy_hp[a];
    enemy_max_hp[b] = enemy_max_hp[a];
    enemy_radii[b] = enemy_radii[a];
    enemy_kinds[b] = enemy_kinds[a];
    enemy_ids[b] = enemy_ids[a];
    enemy_phase[b] = enemy_phase[a];
    enemy_stun[b] = enemy_stun[a];
    enemy_chain_ids[b] = enemy_chain_ids[a];
    enemy_chain_orders[b] = enemy_chain_orders[a];
    enemy_leader_ids[b] = enemy_leader_ids[a];
    _enemy_speeds[b] = _enemy_speeds[a];
    _enemy_cooldowns[b] = _enemy_cooldowns[a];
    _enemy_quota[b] = _enemy_quota[a];
    _chain_history[b] = _chain_history[a];
}

int EnemyTable::append(int32_t id) {
    if (full() || contains_id(id)) return -1;
    const int i = _count;
    _reset_row(i);
    enemy_ids[static_cast<size_t>(i)] = id;
    // The count grows only once the map has taken the id, so a refused row stays outside the live
    // range.
    if (!_enemy_index_by_id.set(id, i)) return -1;
    ++_count;
    return i;
}

void EnemyTable::remove_at(int index) {
    if (index < 0 || index >= _count) return;
    const int last = _count - 1;
    // Must run before the copy, which overwrites this row's id. With five enemies, removing row 1
    // erases its id, copies row 4 over it, points the moved id at 1, clears row 4 and sets the
    // count to 4.
    _enemy_index_by_id.erase(enemy_ids[static_cast<size_t>(index)]);
    if (index != last) {
        _copy_row(last, index);
        _enemy_index_by_id.set(enemy_ids[static_cast<size_t>(index)], index);
    }
    _reset_row(last);
    _count = last;
}

void EnemyTable::clear() {
    for (int i = 0; i < _count; ++i) _reset_row(i);
    _count = 0;
    _enemy_index_by_id.clear();
}

bool EnemyTable::set_size(int n) {
    if (n < 0 || n > CAPACITY) return false;
    // Runs to CAPACITY rather than to the old count, since direct writes may have gone past it.
    // The id map is not touched here.
    for (int i = n; i < CAPACITY; ++i) _reset_row(i);
    _count = n;
    return true;
}

bool EnemyTable::rebuild_index() {
    _enemy_index_by_id.clear();
    for (int i = 0; i < _count; ++i) {
        const int32_t id = enemy_ids[static_cast<size_t>(i)];
        // On a duplicate the map is left holding only the rows before it.
        if (_enemy_index_by_id.contains(id)) return false;
        _enemy_index_by_id.set(id, i);
    }
    return true;
}

void EnemyTable::translate(Vec2 shift) {
    for (int i = 0; i < _count; ++i) {
        const size_t r = static_cast<size_t>(i);
        Vec2f& p = enemy_positions[r];
        p.x = static_cast<float>(p.x + shift.x);
        p.y = static_cast<float>(p.y + shift.y);
        // The path shifts with its enemy, so the offsets between them hold, up to float rounding.
        ChainHistory& h = _chain_history[r];
        for (int k = 0; k < h.count; ++k) {
            Vec2f& q = h.positions[static_cast<size_t>(k)];
            q.x = static_cast<float>(q.x + shift.x);
            q.y = static_cast<float>(q.y + shift.y);
        }
    }
}

// Compares live rows in order, so the same enemies in different rows are unequal. The id map takes
// no part.
bool operator==(const EnemyTable& a, const EnemyTable& b) {
    if (a._count != b._count) return false;
    for (int i = 0; i < a._count; ++i) {
        const size_t r = static_cast<size_t>(i);
        if (!(a.enemy_positions[r] == b.enemy_positions[r]) || a.enemy_hp[r] != b.enemy_hp[r] ||
            a.enemy_max_hp[r] != b.enemy_max_hp[r] || a.enemy_radii[r] != b.enemy_radii[r] ||
            a.enemy_kinds[r] != b.enemy_kinds[r] || a.enemy_ids[r] != b.enemy_ids[r] ||
            a.enemy_phase[r] != b.enemy_phase[r] || a.enemy_stun[r] != b.enemy_stun[r] ||
            a.enemy_chain_ids[r] != b.enemy_chain_ids[r] ||
            a.enemy_chain_orders[r] != b.enemy_chain_orders[r] ||
            a.enemy_leader_ids[r] != b.enemy_leader_ids[r] ||
            a._enemy_speeds[r] != b._enemy_speeds[r] ||
            a._enemy_cooldowns[r] != b._enemy_cooldowns[r] ||
            a._enemy_quota[r] != b._enemy_quota[r] ||
            !(a._chain_history[r] == b._chain_history[r])) {
            return false;
        }
    }
    return true;
}

}  // namespace zivolo
