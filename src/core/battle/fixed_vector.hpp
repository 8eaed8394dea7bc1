#pragma once

// A sequence with a capacity fixed at compile time. It never allocates, so the
// battle's lists (projectiles, beams, queued events) can grow and shrink inside
// a step without touching the heap. Elements keep their order; erasing closes
// the gap. A push beyond the capacity is refused.

#include <array>
#include <cstddef>
#include <type_traits>

namespace zivolo {

template <class T, size_t N>
class FixedVector {
public:
    static constexpr size_t CAPACITY = N;

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool full() const { return _count == N; }
    static constexpr size_t capacity() { return N; }

    T& operator[](size_t i) { return _items[i]; }
    const T& operator[](size_t i) const { return _items[i]; }
    T& back() { return _items[_count - 1]; }
    const T& back() const { return _items[_count - 1]; }
    T* begin() { return _items.data(); }
    T* end() { return _items.data() + _count; }
    const T* begin() const { return _items.data(); }
    const T* end() const { return _items.data() + _count; }
    T* data() { return _items.data(); }
    const T* data() const { return _items.data(); }

    // False, and nothing changes, when the sequence is full.
    bool push_back(const T& item) {
        if (_count == N) return false;
        _items[_count++] = item;
        return true;
    }
    // Appends a value-initialised element and returns it; null, and nothing
    // changes, when the sequence is full.
    T* emplace_back() {
        if (_count == N) return nullptr;
        if constexpr (std::is_trivially_copyable_v<T>) {
            // One plain copy of a blank, rather than building each member.
            static const T blank{};
            _items[_count] = blank;
        } else {
            _items[_count] = T();
        }
        return &_items[_count++];
    }
    void pop_back() {
        if (_count > 0) _release(--_count);
    }
    // Removes the element at index, keeping the order of the rest.
    void erase(size_t index) {
        if (index >= _count) return;
        for (size_t i = index + 1; i < _count; ++i) _items[i - 1] = _items[i];
        _release(--_count);
    }
    void clear() {
        for (size_t i = 0; i < _count; ++i) _release(i);
        _count = 0;
    }

    friend bool operator==(const FixedVector& a, const FixedVector& b) {
        if (a._count != b._count) return false;
        for (size_t i = 0; i < a._count; ++i) {
            if (!(a._items[i] == b._items[i])) return false;
        }
        return true;
    }

private:
    // Slots past the end are never read, and a push overwrites them; only an
    // element that owns something is reset when it leaves, so clearing the
    // event queue after every step costs nothing.
    void _release(size_t i) {
        if constexpr (!std::is_trivially_destructible_v<T>) _items[i] = T();
    }

    std::array<T, N> _items{};
    size_t _count = 0;
};

}  // namespace zivolo
