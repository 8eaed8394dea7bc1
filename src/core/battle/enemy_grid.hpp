#pragma once

// A coarse grid of buckets over the arena that finds the enemies near a
// projectile's path without walking the whole table. It only narrows the
// search: the caller still measures every enemy it hands back, so what counts
// as a hit is decided by the same measure as before. Enemies beyond the arena
// fall into the border buckets, so none is ever missed.
//
// The grid is a picture of the table when it was built: it holds table
// indices, and a kill or a spawn changes them. build() takes a stamp of the
// table, and the caller rebuilds once the stamp no longer matches.

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZIVOLO_SWEEP_QUADS 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/battle/enemy_table.hpp"
#include "core/battle/plane_math.hpp"
#include "platform/value.hpp"

namespace zivolo {

class EnemyGrid {
public:
    // Counts that change whenever an enemy joins or leaves the table.
    struct Stamp {
        int64_t size = -1;
        int64_t kills = 0;
        int64_t next_id = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    // What a bucket holds of an enemy. The buckets' contents lie in parallel
    // columns (below), so a search reads them side by side; the 32-bit
    // columns of the table are widened once here, exactly.
    struct Entry {
        double x = 0.0;
        double y = 0.0;
        double radius = 0.0;
        int32_t id = 0;
        int32_t index = 0;  // in the table
    };

    static constexpr int MAX_SIDE = 32;  // buckets along each side at most
    // Narrow and tall: a search walks one run per row it covers, so tall rows
    // mean fewer runs, and narrow columns keep each run close to the box.
    static constexpr double CELL_WIDTH = 16.0;   // px
    static constexpr double CELL_HEIGHT = 48.0;  // px

    // Sorts every enemy of the table into the buckets over area, each
    // bucket listing its enemies by index.
    void build(const EnemyTable& table, Rect2 area, Stamp stamp) {
        _build(table, area, stamp, true);
    }
    // The same with the registers every processor has; both give the same grid.
    void build_pairs(const EnemyTable& table, Rect2 area, Stamp stamp) {
        _build(table, area, stamp, false);
    }
    const Stamp& stamp() const { return _stamp; }
    // Largest body radius in the table when it was built.
    double max_radius() const { return _max_radius; }

    // The runs of slots over a box, one per row of buckets: run i is
    // [first[i * stride], last[i * stride]) for i below count.
    struct Runs {
        const uint16_t* first;
        const uint16_t* last;
        int count;
        int stride;
    };
    Runs runs(double x0, double y0, double x1, double y1) const {
#if defined(__SSE2__)
        return _runs(_mm_set_pd(y0, x0), _mm_set_pd(y1, x1));
#else
        return _runs(_column(x0), _row(y0), _column(x1), _row(y1));
#endif
    }
    // The runs over the box around the segment from a to b grown by pad on
    // every side, as runs() of min(a, b) - pad and max(a, b) + pad.
    Runs runs_along(Vec2 a, Vec2 b, double pad) const {
#if defined(__SSE2__)
        // Lane by lane as std::min and std::max, which keep a when b is not
        // less (or more).
        const __m128d va = _mm_loadu_pd(&a.x), vb = _mm_loadu_pd(&b.x);
        const __m128d grow = _mm_set1_pd(pad);
        return _runs(_mm_sub_pd(_mm_min_pd(vb, va), grow), _mm_add_pd(_mm_max_pd(vb, va), grow));
#else
        return runs(std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad, std::max(a.x, b.x) + pad,
                    std::max(a.y, b.y) + pad);
#endif
    }
    // Calls visit(begin, end) for runs of slots that together hold every
    // enemy whose centre may lie in the box [x0, x1] x [y0, y1], each once, in
    // no particular order. A slot's enemy is read with x(), y() and so on.
    template <class Visit>
    void visit_runs(double x0, double y0, double x1, double y1, Visit&& visit) const {
        const Runs r = runs(x0, y0, x1, y1);
        for (int i = 0; i < r.count; ++i) {
            const size_t at = static_cast<size_t>(i * r.stride);
            visit(int{r.first[at]}, int{r.last[at]});
        }
    }
    // Calls visit(entry) once for every enemy whose centre may lie in the box,
    // in no particular order.
    template <class Visit>
    void visit_box(double x0, double y0, double x1, double y1, Visit&& visit) const {
        visit_runs(x0, y0, x1, y1, [&](int begin, int end) {
            for (int k = begin; k < end; ++k) visit(entry(k));
        });
    }

    // A segment swept by a body: from a along d, 1 / |d|^2 (0 when d is
    // nothing), and the body's own radius.
    struct Sweep {
        Vec2 a;
        Vec2 d;
        double inverse;
        double own;
    };
    // What a sweep writes: the slots whose bodies it touches, in the runs'
    // order, with their ids, and for every slot it visited the squared
    // distance from a to the closest point of the segment to its centre.
    // A sweep clears nothing: it sets the slots and ids it counts and the keys
    // of the slots it visits. A reader that looks further sets those places
    // itself first.
    static constexpr size_t SLOTS = EnemyTable::CAPACITY + 3;
    struct Touches {
        // Each enemy once, and room for a last store of four.
        std::array<int32_t, EnemyTable::CAPACITY + 4> slot;
        std::array<int32_t, EnemyTable::CAPACITY + 4> id;
        std::array<double, SLOTS> key;  // by slot
    };
    // Writes every slot of the runs whose body the sweep touches and returns
    // how many, two slots at a time, which every processor can.
    int sweep_pairs(const Runs& runs, const Sweep& s, Touches& out) const;
    static bool wide_sweep();
#if defined(ZIVOLO_SWEEP_QUADS)
    // The same four slots at a time, only where wide_sweep() holds; both give
    // the same. It lies in this header so a search built for the same
    // registers takes it whole, with nothing passed through memory.
    [[gnu::target("avx")]] int sweep_quads(const Runs& runs, const Sweep& s, Touches& out) const {
        return sweep_quads(runs, s, out, [](__m128i) { return 15; });
    }
    // The same, counting only the touching slots whose lanes keep(ids)
    // leaves set in its mask of four, given the ids of four slots.
    template <class Keep>
    [[gnu::target("avx")]] int sweep_quads(const Runs& runs, const Sweep& s, Touches& out,
                                           Keep keep) const;
#endif

    // The enemy in a slot. Each column has room for three slots past the
    // last enemy, so a search may read four slots from any slot it visits.
    Entry entry(int slot) const {
        const size_t k = static_cast<size_t>(slot);
        return {_x[k], _y[k], _radius[k], _id[k], _index[k]};
    }
    const double* x() const {
        return _x.data();
    }
    const double* y() const {
        return _y.data();
    }
    const double* radius() const {
        return _radius.data();
    }
    const int32_t* id() const {
        return _id.data();
    }
    const int32_t* index() const {
        return _index.data();
    }

private:
    static int _bucket(double v, double origin, double inverse, double last) {
        const double b = (v - origin) * inverse;
        // Below 0 and not a number go to the first bucket, past the last to
        // the last; truncation is the floor here.
        return static_cast<int>(plane::clamp_between(b, 0.0, last));
    }
#if defined(__SSE2__)
    // Column and row of both corners at once, each lane as _bucket.
    Runs _runs(__m128d low, __m128d high) const {
        const __m128d origin = _mm_loadu_pd(&_origin.x);
        const __m128d inverse = _mm_loadu_pd(&_inverse.x);
        const __m128d last = _mm_loadu_pd(&_last.x);
        const __m128d zero = _mm_setzero_pd();
        const __m128i from = _mm_cvttpd_epi32(
            _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(low, origin), inverse), zero), last));
        const __m128i to = _mm_cvttpd_epi32(
            _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(high, origin), inverse), zero), last));
        return _runs(_mm_cvtsi128_si32(from), _mm_cvtsi128_si32(_mm_srli_si128(from, 4)),
                     _mm_cvtsi128_si32(to), _mm_cvtsi128_si32(_mm_srli_si128(to, 4)));
    }
#endif
    Runs _runs(int c0, int r0, int c1, int r1) const {
        // The buckets of one row lie side by side, so each row is one run.
        const uint16_t* row = _start.data() + static_cast<size_t>(r0 * _columns);
        return {row + c0, row + c1 + 1, r1 - r0 + 1, _columns};
    }
    int _column(double x) const {
        return _bucket(x, _origin.x, _inverse.x, _last.x);
    }
    int _row(double y) const {
        return _bucket(y, _origin.y, _inverse.y, _last.y);
    }
    void _build(const EnemyTable& table, Rect2 area, Stamp stamp, bool wide);
    void _running_sums(size_t blocks);

    Stamp _stamp;
    // Each x next to its y, so both are read at once.
    Vec2 _origin;
    Vec2 _inverse = {1.0, 1.0};  // buckets per px across and down
    Vec2 _last;                  // the last column and row
    int _columns = 1;
    int _rows = 1;
    double _max_radius = 0.0;
    std::array<uint16_t, MAX_SIDE * MAX_SIDE + 1> _start{};
    std::array<double, SLOTS> _x{};
    std::array<double, SLOTS> _y{};
    std::array<double, SLOTS> _radius{};
    std::array<int32_t, SLOTS> _id{};
    std::array<int32_t, SLOTS> _index{};
};

#if defined(ZIVOLO_SWEEP_QUADS)
namespace enemy_grid_detail {

// Byte orders that move the 32-bit lanes named by a mask of four to the front.
struct Packing {
    std::array<std::array<uint8_t, 16>, 16> order{};
    std::array<uint8_t, 16> count{};
};
constexpr Packing packing() {
    Packing p;
    for (int mask = 0; mask < 16; ++mask) {
        int n = 0;
        for (int lane = 0; lane < 4; ++lane) {
            if (((mask >> lane) & 1) == 0) continue;
            for (int b = 0; b < 4; ++b) {
                p.order[static_cast<size_t>(mask)][static_cast<size_t>(n * 4 + b)] =
                    static_cast<uint8_t>(lane * 4 + b);
            }
            ++n;
        }
        p.count[static_cast<size_t>(mask)] = static_cast<uint8_t>(n);
    }
    return p;
}
inline constexpr Packing PACKING = packing();

}  // namespace enemy_grid_detail

// As sweep_pairs, four slots at a time. Each lane does the same operations in
// the same order (no fused steps), so every key and every answer is the same.
template <class Keep>
[[gnu::target("avx")]] inline int EnemyGrid::sweep_quads(const Runs& runs, const Sweep& s,
                                                         Touches& out, Keep keep) const {
    using enemy_grid_detail::PACKING;
    const double* xs = _x.data();
    const double* ys = _y.data();
    const double* rs = _radius.data();
    const int32_t* ids = _id.data();
    const __m256d ax = _mm256_set1_pd(s.a.x), ay = _mm256_set1_pd(s.a.y);
    const __m256d dx = _mm256_set1_pd(s.d.x), dy = _mm256_set1_pd(s.d.y);
    const __m256d inv = _mm256_set1_pd(s.inverse), own = _mm256_set1_pd(s.own);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    int n = 0;
    // Held in registers: the stores below could otherwise be runs.
    const uint16_t* firsts = runs.first;
    const uint16_t* lasts = runs.last;
    const int count = runs.count;
    const size_t stride = static_cast<size_t>(runs.stride);
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * stride;
        const int end = lasts[at];
        for (int k = firsts[at]; k < end; k += 4) {
            const __m256d cx = _mm256_loadu_pd(xs + k);
            const __m256d cy = _mm256_loadu_pd(ys + k);
            const __m256d reach = _mm256_add_pd(_mm256_loadu_pd(rs + k), own);
            const __m256d to = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(cx, ax), dx),
                                             _mm256_mul_pd(_mm256_sub_pd(cy, ay), dy));
            const __m256d t = _mm256_min_pd(one, _mm256_max_pd(zero, _mm256_mul_pd(to, inv)));
            const __m256d lx = _mm256_mul_pd(dx, t), ly = _mm256_mul_pd(dy, t);
            const __m256d ox = _mm256_sub_pd(_mm256_add_pd(ax, lx), cx);
            const __m256d oy = _mm256_sub_pd(_mm256_add_pd(ay, ly), cy);
            const __m256d off = _mm256_add_pd(_mm256_mul_pd(ox, ox), _mm256_mul_pd(oy, oy));
            const __m256d key = _mm256_add_pd(_mm256_mul_pd(lx, lx), _mm256_mul_pd(ly, ly));
            int hit = _mm256_movemask_pd(
                _mm256_and_pd(_mm256_cmp_pd(reach, zero, _CMP_GE_OQ),
                              _mm256_cmp_pd(off, _mm256_mul_pd(reach, reach), _CMP_NGT_UQ)));
            const __m128i id = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + k));
            // Lanes past the run count for nothing.
            hit &= ((1 << std::min(4, end - k)) - 1) & keep(id);
            // Every lane's key is written; the touching slots and their ids
            // are packed to the front.
            _mm256_storeu_pd(out.key.data() + k, key);
            const __m128i order = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(PACKING.order[static_cast<size_t>(hit)].data()));
            const __m128i slots = _mm_add_epi32(_mm_set1_epi32(k), lanes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.slot.data() + n),
                             _mm_shuffle_epi8(slots, order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.id.data() + n),
                             _mm_shuffle_epi8(id, order));
            n += PACKING.count[static_cast<size_t>(hit)];
        }
    }
    return n;
}
#endif

}  // namespace zivolo
