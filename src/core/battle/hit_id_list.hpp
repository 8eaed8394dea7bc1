#pragma once

// The enemies a projectile has struck since its launch or its last bounce.
//
// A ricochet ball may pass through every enemy of the table on one leg, so the
// list holds up to 220 ids; yet most projectiles strike one or two. Copies and
// comparisons therefore touch only the ids held (a short list copies its first
// eight places whole), which keeps moving the projectile list around cheap. It
// never allocates.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zivolo {

class HitIdList {
public:
    static constexpr size_t CAPACITY = 220;

    // The first SHORT ids are always set, so that a short list copies as one
    // fixed block.
    HitIdList() { std::memset(_ids.data(), 0, SHORT * sizeof(int32_t)); }
    HitIdList(const HitIdList& other) { _copy_from(other); }
    HitIdList& operator=(const HitIdList& other) {
        if (this != &other) _copy_from(other);
        return *this;
    }

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool full() const { return _count == CAPACITY; }
    static constexpr size_t capacity() { return CAPACITY; }

    int32_t operator[](size_t i) const { return _ids[i]; }
    const int32_t* begin() const { return _ids.data(); }
    const int32_t* end() const { return _ids.data() + _count; }

    // False, and nothing changes, when the list is full.
    bool push_back(int32_t id) {
        if (_count == CAPACITY) return false;
        _ids[_count++] = id;
        return true;
    }
    // Looks at every id held, without stopping at a match: whether one
    // matches is hard to guess, and the lists are short.
    bool contains(int32_t id) const {
        size_t i = 0;
        bool found = false;
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi32(id);
        __m128i same = _mm_setzero_si128();
        for (; i + 4 <= _count; i += 4) {
            const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_ids.data() + i));
            same = _mm_or_si128(same, _mm_cmpeq_epi32(held, wanted));
        }
        found = _mm_movemask_epi8(same) != 0;
#endif
        for (; i < _count; ++i) found |= _ids[i] == id;
        return found;
    }
    void clear() {
        _count = 0;
    }
    // Keeps the ids for which keep(id) is true, in their order.
    template <class Keep>
    void retain(Keep keep) {
        size_t n = 0;
        for (size_t i = 0; i < _count; ++i) {
            if (keep(_ids[i])) _ids[n++] = _ids[i];
        }
        _count = n;
    }

    friend bool operator==(const HitIdList& a, const HitIdList& b) {
        if (a._count != b._count) return false;
        for (size_t i = 0; i < a._count; ++i) {
            if (a._ids[i] != b._ids[i]) return false;
        }
        return true;
    }

private:
    // Most lists are short: a block of fixed size is a few moves, where a
    // copy of the exact length is a call.
    static constexpr size_t SHORT = 8;

    void _copy_from(const HitIdList& other) {
        _count = other._count;
        if (_count <= SHORT) {
            std::memcpy(_ids.data(), other._ids.data(), SHORT * sizeof(int32_t));
        } else {
            std::copy_n(other._ids.begin(), _count, _ids.begin());
        }
    }

    // The count first, so it shares a cache line with the first ids. Only
    // the first _count entries are ever read as ids.
    size_t _count = 0;
    std::array<int32_t, CAPACITY> _ids;
};

}  // namespace zivolo
