#pragma once

// The battle's queue of events: a fixed room filled in order, emptied by the
// reader, the oldest pushed out at the front. It never allocates.
//
// Most events of a step are hits built in their slot from a mould. A slot
// remembers whether the event it holds has every extra it lacks at its blank
// value; a mould whose extras all lie in the leading bytes then overwrites
// only those bytes of such a slot (a hit touches 128 of its 432 bytes), and
// the event left there is the mould in every field. An event whose base keys
// are written next skips their bytes too; only padding keeps what it held.
//
// Only the slots held are ever copied: a battle is copied into a probe many
// times, and most of the room is empty.

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/battle/battle_event.hpp"

namespace zivolo {

template <size_t N>
class BattleEventQueue {
    static_assert(std::is_trivially_copyable_v<BattleEvent>);

public:
    static constexpr size_t CAPACITY = N;

    BattleEventQueue() = default;
    BattleEventQueue(const BattleEventQueue& other) { _copy_held(other); }
    BattleEventQueue& operator=(const BattleEventQueue& other) {
        // The slots past the ones copied keep their own contents and marks.
        if (this != &other) _copy_held(other);
        return *this;
    }

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    bool full() const { return _count == N; }
    static constexpr size_t capacity() { return N; }

    const BattleEvent& operator[](size_t i) const { return *_slot(i); }
    const BattleEvent& back() const { return *_slot(_count - 1); }
    const BattleEvent* begin() const { return _slot(0); }
    const BattleEvent* end() const { return _slot(_count); }

    // Appends a copy of event; false, and nothing changes, when full.
    bool push_back(const BattleEvent& event) {
        if (_count == N) return false;
        _copy_bytes<0, sizeof(BattleEvent)>(_slot(_count), &event);
        _blank_rest[_count++] = false;
        return true;
    }
    // Appends a blank event and returns it; null when full.
    BattleEvent* emplace_back() {
        static const BattleEvent blank{};
        return emplace_from(blank);
    }
    // Appends a copy of a mould made by BattleEvent::shape (or a blank event)
    // and returns it; null when full. The caller may then write the base keys,
    // the fields of the mould's extras and more extras through with().
    BattleEvent* emplace_from(const BattleEvent& mould) { return _emplace<0>(mould); }
    // An event of a mould with its base keys set, the caller writes the
    // fields of the mould's extras; "color" follows "module". A full queue
    // pushes its oldest event out when evicts, else gives null.
    BattleEvent* emplace_event(const BattleEvent& mould, BattleEventType type, Vec2 from, Vec2 to,
                               int module, double value, bool evicts) {
        BattleEvent* e = _emplace_base(mould, type, module, value, evicts);
        if (e == nullptr) return nullptr;
        e->from = from;
        e->to = to;
        return e;
    }
    // The same for an event that starts and ends at one point of the enemy
    // table, widened once for both.
    BattleEvent* emplace_event_at(const BattleEvent& mould, BattleEventType type, const Vec2f& at,
                                  int module, double value, bool evicts) {
        BattleEvent* e = _emplace_base(mould, type, module, value, evicts);
        if (e == nullptr) return nullptr;
#if defined(__SSE2__)
        const __m128d p =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&at))));
        _mm_storeu_pd(&e->from.x, p);
        _mm_storeu_pd(&e->to.x, p);
#else
        e->from = e->to = {static_cast<double>(at.x), static_cast<double>(at.y)};
#endif
        return e;
    }
    // Removes the oldest event. Out of line: only a full queue does it.
    [[gnu::noinline]] void pop_front() {
        if (_count == 0) return;
        --_count;
        std::memmove(_storage, _slot(1), _count * sizeof(BattleEvent));
        std::memmove(_blank_rest.data(), _blank_rest.data() + 1, _count);
    }
    void clear() {
        _count = 0;
    }

    friend bool operator==(const BattleEventQueue& a, const BattleEventQueue& b) {
        if (a._count != b._count) return false;
        for (size_t i = 0; i < a._count; ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    BattleEvent* _slot(size_t i) {
        return reinterpret_cast<BattleEvent*>(_storage) + i;
    }
    const BattleEvent* _slot(size_t i) const {
        return reinterpret_cast<const BattleEvent*>(_storage) + i;
    }
    // A mould's copy with every base key but the two points set; the caller
    // writes the points. The base keys are written here, so their leading
    // bytes need no copy.
    BattleEvent* _emplace_base(const BattleEvent& mould, BattleEventType type, int module,
                               double value, bool evicts) {
        if (_count == N) [[unlikely]] {
            if (!evicts) return nullptr;
            pop_front();
        }
        BattleEvent* e = _emplace<BattleEvent::BASE_BYTES>(mould);
        e->type = type;
        e->module = module;
        e->color = module;
        e->value = value;
        return e;
    }
    // The mould into the next slot; a slot whose rest is blank and a mould
    // with no extra past the leading bytes take only those, from SKIP on.
    template <size_t SKIP>
    BattleEvent* _emplace(const BattleEvent& mould) {
        static_assert(SKIP % 16 == 0 && SKIP <= BattleEvent::BASE_BYTES);
        // The count in a register: the copy could alias it.
        const size_t n = _count;
        if (n == N) return nullptr;
        BattleEvent* slot = _slot(n);
        if (_blank_rest[n] && slot->lead_only() && mould.lead_only()) {
            _copy_bytes<SKIP, BattleEvent::LEAD_BYTES>(slot, &mould);
        } else {
            _copy_bytes<0, sizeof(BattleEvent)>(slot, &mould);
        }
        _blank_rest[n] = true;
        _count = n + 1;
        return slot;
    }
    // In 16-byte pieces: compilers make one string instruction of a single
    // large copy, and its start-up costs more than the copy.
    template <size_t FROM, size_t TO>
    static void _copy_bytes(BattleEvent* to, const BattleEvent* from) {
        static_assert(FROM % 16 == 0 && TO % 16 == 0 && TO <= sizeof(BattleEvent));
        unsigned char* t = reinterpret_cast<unsigned char*>(to);
        const unsigned char* f = reinterpret_cast<const unsigned char*>(from);
#pragma GCC unroll 64
        for (size_t k = FROM; k < TO; k += 16) std::memcpy(t + k, f + k, 16);
    }
    void _copy_held(const BattleEventQueue& other) {
        if (other._count > 0) {
            std::memcpy(_storage, other._storage, other._count * sizeof(BattleEvent));
            std::memcpy(_blank_rest.data(), other._blank_rest.data(), other._count);
        }
        _count = other._count;
    }

    alignas(BattleEvent) unsigned char _storage[N * sizeof(BattleEvent)];
    // Per slot: the event it holds has every extra it lacks at its blank value.
    std::array<bool, N> _blank_rest{};
    size_t _count = 0;
};

}  // namespace zivolo
