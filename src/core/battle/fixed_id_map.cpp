/*
 * Stores integer pairs in a ring of slots: a key starts at its hashed slot and steps on by one
 * until it meets itself or a free slot. Lookups stop at the first free slot, so no gap may open
 * between a key's home and its place, and erase shifts entries to keep that true.
 */
#include "core/battle/fixed_id_map.hpp"

#include <algorithm>

namespace zivolo {

size_t FixedIdMap::_home(int32_t key) {
    // Fibonacci hashing spreads consecutive ids over the table.
    const uint32_t h = static_cast<uint32_t>(key) * 2654435769u;
    // The top nine bits give 0 to 511, one value per slot: key 1 lands on 316, key 2 on 120.
    return static_cast<size_t>(h >> 23) & (SLOTS - 1);
}

long FixedIdMap::_slot_of(int32_t key) const {
    size_t i = _home(key);
    for (size_t n = 0; n < SLOTS; ++n) {
        if (!_used[i]) return -1;
        if (_keys[i] == key) return static_cast<long>(i);
        i = (i + 1) & (SLOTS - 1);
    }
    return -1;
}

int32_t FixedIdMap::get(int32_t key, int32_t fallback) const {
    const long s = _slot_of(key);
    return s < 0 ? fallback : _values[static_cast<size_t>(s)];
}

bool FixedIdMap::set(int32_t key, int32_t value) {
    size_t i = _home(key);
    for (size_t n = 0; n < SLOTS; ++n) {
        if (!_used[i]) {
            // Only a new key is refused at the limit; replacing a value still works. One slot
            // therefore stays free, which is what ends the loop in erase.
            if (_size >= MAX_SIZE) return false;
            _used[i] = 1;
            _keys[i] = key;
            _values[i] = value;
            ++_size;
            return true;
        }
        if (_keys[i] == key) {
            _values[i] = value;
            return true;
        }
        i = (i + 1) & (SLOTS - 1);
    }
    return false;
}

bool FixedIdMap::erase(int32_t key) {
    const long found = _slot_of(key);
    if (found < 0) return false;
    size_t hole = static_cast<size_t>(found);
    size_t i = hole;
    // Pull later members of the probe run back into the hole whenever their
    // home slot does not lie between the hole and their own slot.
    for (;;) {
        i = (i + 1) & (SLOTS - 1);
        if (!_used[i]) break;
        const size_t home = _home(_keys[i]);
        // Distances wrap around the ring. With the hole at 510 and a key in slot 1, home 511 gives
        // 2 against 511 and the key stays, while home 510 gives 3 against 0 and it moves.
        const size_t dist_i = (i - home) & (SLOTS - 1);
        const size_t dist_hole = (hole - home) & (SLOTS - 1);
        if (dist_hole < dist_i) {
            _keys[hole] = _keys[i];
            _values[hole] = _values[i];
            hole = i;
        }
    }
    _used[hole] = 0;
    _keys[hole] = 0;
    _values[hole] = 0;
    --_size;
    return true;
}

void FixedIdMap::clear() {
    _keys.fill(0);
    _values.fill(0);
    _used.fill(0);
    _size = 0;
}

std::vector<std::pair<int32_t, int32_t>> FixedIdMap::sorted_entries() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    out.reserve(_size);
    for (size_t i = 0; i < SLOTS; ++i) {
        if (_used[i]) out.emplace_back(_keys[i], _values[i]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Looks keys up instead of comparing slots, as insertion order can place equal entries
// differently. With equal sizes and unique keys, checking one direction is enough.
bool operator==(const FixedIdMap& a, const FixedIdMap& b) {
    if (a._size != b._size) return false;
    for (size_t i = 0; i < FixedIdMap::SLOTS; ++i) {
        if (!a._used[i]) continue;
        const long s = b._slot_of(a._keys[i]);
        if (s < 0 || b._values[static_cast<size_t>(s)] != a._values[i]) return false;
    }
    return true;
}

}  // namespace zivolo
