#pragma once

// A per-run ledger of the profile: one entry per RunId, kept in the order in
// which the ids first arrived. Writing a known id again keeps its place. Only
// the newest CAPACITY runs are kept: beyond that the first-inserted entries
// drop out, so an old run can no longer be claimed twice but is simply
// forgotten.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zivolo {

template <class T>
class RunLedger {
public:
    static constexpr size_t CAPACITY = 128;

    struct Entry {
        std::string id;
        T value;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }

    // The entry of a run, or null when the ledger holds none.
    const T* find(std::string_view id) const {
        for (const Entry& e : _entries) {
            if (e.id == id) return &e.value;
        }
        return nullptr;
    }
    bool contains(std::string_view id) const { return find(id) != nullptr; }

    // Writes a run's entry: a new id goes to the back, a known one is replaced
    // in place. Then the oldest entries drop until CAPACITY remain.
    void set(std::string_view id, T value) {
        for (Entry& e : _entries) {
            if (e.id == id) {
                e.value = std::move(value);
                return;
            }
        }
        _entries.push_back(Entry{std::string(id), std::move(value)});
        if (_entries.size() > CAPACITY) {
            _entries.erase(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(
                                                                    _entries.size() - CAPACITY));
        }
    }

    // Entries oldest first.
    const std::vector<Entry>& entries() const { return _entries; }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    friend bool operator==(const RunLedger&, const RunLedger&) = default;

private:
    std::vector<Entry> _entries;
};

}  // namespace zivolo
