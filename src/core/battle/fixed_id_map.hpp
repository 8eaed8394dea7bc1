#pragma once

// A map from one 32-bit integer to another with a fixed capacity, for the
// battle's lookups by enemy id and chain group. It never allocates; lookups are
// open addressing with linear probing, erasing shifts the probe run back so no
// tombstones build up over a long run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zivolo {

class FixedIdMap {
public:
    // Slots of the table; it holds at most SLOTS - 1 keys.
    static constexpr size_t SLOTS = 512;
    static constexpr size_t MAX_SIZE = SLOTS - 1;

    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    bool contains(int32_t key) const { return _slot_of(key) >= 0; }

    // The value under key, or fallback when absent.
    int32_t get(int32_t key, int32_t fallback = -1) const;
    // Inserts or replaces; false when the key is new and the map is full.
    bool set(int32_t key, int32_t value);
    // False when the key was absent.
    bool erase(int32_t key);
    void clear();

    // Every entry, ordered by key, so records built from the map do not depend
    // on the history of insertions.
    std::vector<std::pair<int32_t, int32_t>> sorted_entries() const;

    friend bool operator==(const FixedIdMap& a, const FixedIdMap& b);

private:
    static size_t _home(int32_t key);
    long _slot_of(int32_t key) const;

    std::array<int32_t, SLOTS> _keys{};
    std::array<int32_t, SLOTS> _values{};
    std::array<uint8_t, SLOTS> _used{};
    size_t _size = 0;
};

}  // namespace zivolo
