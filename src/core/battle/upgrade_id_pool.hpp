#pragma once

// Spare strings with room for any card id. A draft dealt inside a battle step
// fills its offer from them, and a choice hands the offer's strings back, so
// dealing cards never touches the heap once a run is under way.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zivolo {

class UpgradeIdPool {
public:
    // The longest card id is a few dozen bytes.
    static constexpr size_t ID_ROOM = 32;
    // A boss draft deals six cards.
    static constexpr size_t CAPACITY = 6;

    UpgradeIdPool() { _fill(); }
    // A copy starts with its own spares: copied strings keep no spare room.
    UpgradeIdPool(const UpgradeIdPool&) { _fill(); }
    UpgradeIdPool& operator=(const UpgradeIdPool&) { return *this; }
    UpgradeIdPool(UpgradeIdPool&&) noexcept = default;
    UpgradeIdPool& operator=(UpgradeIdPool&&) noexcept = default;

    // Appends id to list in a spare string when one is left.
    void append(std::vector<std::string>& list, std::string_view id) {
        if (_count == 0) {
            list.emplace_back(id);
            return;
        }
        std::string& spare = _spares[--_count];
        spare.assign(id);
        list.push_back(std::move(spare));
    }

    // Empties list, keeping its strings as spares with their room.
    void recycle(std::vector<std::string>& list) {
        for (std::string& s : list) {
            if (_count == CAPACITY) break;
            std::string& spare = _spares[_count++];
            spare = std::move(s);
            spare.reserve(ID_ROOM);
        }
        list.clear();
    }

    size_t spare_count() const { return _count; }

private:
    void _fill() {
        for (std::string& s : _spares) s.reserve(ID_ROOM);
        _count = CAPACITY;
    }

    std::array<std::string, CAPACITY> _spares;
    size_t _count = 0;
};

}  // namespace zivolo
