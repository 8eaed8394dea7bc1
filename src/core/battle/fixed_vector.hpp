#pragma once

// A sequence with a capacity fixed at compile time. It never allocates, so the
// battle's lists (projectiles, beams, queued events) can grow and shrink inside
// a step without touching the heap. Elements keep their order; erasing closes
// the gap. A push beyond the capacity is refused.
//
// Only the elements held are ever built: a new or cleared list touches none of
// its room, and a copy copies only what is held. A battle starts, is restored
// and is copied into a probe many times, and most of its room is empty.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace zivolo {

template <class T, size_t N>
class FixedVector {
public:
    static constexpr size_t CAPACITY = N;

    FixedVector() = default;
    FixedVector(const FixedVector& other) { _append_all(other); }
    FixedVector& operator=(const FixedVector& other) {
        if (this == &other) return *this;
        if constexpr (std::is_trivially_copyable_v<T>) {
            // One block for the whole run: a copy per element of a large
            // element starts a string instruction each time.
            if (other._count > 0) std::memcpy(_storage, other._storage, other._count * sizeof(T));
            _count = other._count;
            return *this;
        }
        const size_t common = _count < other._count ? _count : other._count;
        for (size_t i = 0; i < common; ++i) (*this)[i] = other[i];
        while (_count > other._count) pop_back();
        for (size_t i = common; i < other._count; ++i) {
            new (_slot(i)) T(other[i]);
            ++_count;
        }
        return *this;
    }
    ~FixedVector() { clear(); }

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool full() const { return _count == N; }
    static constexpr size_t capacity() { return N; }

    T& operator[](size_t i) { return *_slot(i); }
    const T& operator[](size_t i) const { return *_slot(i); }
    T& back() { return *_slot(_count - 1); }
    const T& back() const { return *_slot(_count - 1); }
    T* begin() { return _slot(0); }
    T* end() { return _slot(_count); }
    const T* begin() const { return _slot(0); }
    const T* end() const { return _slot(_count); }
    T* data() { return _slot(0); }
    const T* data() const { return _slot(0); }

    // False, and nothing changes, when the sequence is full.
    bool push_back(const T& item) {
        if (_count == N) return false;
        new (_slot(_count)) T(item);
        ++_count;
        return true;
    }
    // Appends a value-initialised element and returns it; null, and nothing
    // changes, when the sequence is full.
    T* emplace_back() {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // One plain copy of a blank, rather than building each member.
            static const T blank{};
            return emplace_copy(blank);
        } else {
            if (_count == N) return nullptr;
            T* slot = new (_slot(_count)) T();
            ++_count;
            return slot;
        }
    }
    // Appends a copy of item and returns it; null, and nothing changes, when
    // the sequence is full. A large plain element is copied in 16-byte pieces:
    // compilers make one string instruction of a single large copy, and its
    // start-up costs more than the copy (an event is over 400 bytes).
    T* emplace_copy(const T& item) {
        if (_count == N) return nullptr;
        T* slot = _slot(_count);
        if constexpr (std::is_trivially_copyable_v<T>) {
            unsigned char* to = reinterpret_cast<unsigned char*>(slot);
            const unsigned char* from = reinterpret_cast<const unsigned char*>(&item);
            constexpr size_t whole = sizeof(T) / 16 * 16;
#pragma GCC unroll 64
            for (size_t k = 0; k < whole; k += 16) std::memcpy(to + k, from + k, 16);
            if constexpr (whole < sizeof(T))
                std::memcpy(to + whole, from + whole, sizeof(T) - whole);
        } else {
            new (slot) T(item);
        }
        ++_count;
        return slot;
    }
    void pop_back() {
        if (_count > 0) _slot(--_count)->~T();
    }
    // Removes the element at index, keeping the order of the rest.
    void erase(size_t index) {
        if (index >= _count) return;
        for (size_t i = index + 1; i < _count; ++i) (*this)[i - 1] = (*this)[i];
        pop_back();
    }
    void clear() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (size_t i = 0; i < _count; ++i) _slot(i)->~T();
        }
        _count = 0;
    }

    friend bool operator==(const FixedVector& a, const FixedVector& b) {
        if (a._count != b._count) return false;
        for (size_t i = 0; i < a._count; ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    T* _slot(size_t i) {
        return reinterpret_cast<T*>(_storage) + i;
    }
    const T* _slot(size_t i) const {
        return reinterpret_cast<const T*>(_storage) + i;
    }
    void _append_all(const FixedVector& other) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (other._count > 0) std::memcpy(_storage, other._storage, other._count * sizeof(T));
            _count = other._count;
            return;
        }
        for (size_t i = 0; i < other._count; ++i) {
            new (_slot(i)) T(other[i]);
            ++_count;
        }
    }

    alignas(T) unsigned char _storage[N * sizeof(T)];
    size_t _count = 0;
};

}  // namespace zivolo
