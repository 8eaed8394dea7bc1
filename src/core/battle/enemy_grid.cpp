#include "core/battle/enemy_grid.hpp"

#include <algorithm>
#include <cmath>

#if defined(ZIVOLO_SWEEP_QUADS)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/battle/plane_math.hpp"

namespace zivolo {

namespace {

using namespace plane;

// Whether a body touches is hard to guess, so it is counted, not branched on;
// each enemy is visited once, so n stays in bounds.
inline void take(EnemyGrid::Touches& out, int& n, int slot, int32_t id, int touching) {
    out.slot[static_cast<size_t>(n)] = slot;
    out.id[static_cast<size_t>(n)] = id;
    n += touching;
}

}  // namespace

int EnemyGrid::sweep_pairs(const Runs& runs, const Sweep& s, Touches& out) const {
    const double* xs = _x.data();
    const double* ys = _y.data();
    const double* rs = _radius.data();
    int n = 0;
    for (int i = 0; i < runs.count; ++i) {
        const size_t at = static_cast<size_t>(i * runs.stride);
        const int end = runs.last[at];
        int k = runs.first[at];
#if defined(__SSE2__)
        // Two slots at a time, each lane the same arithmetic as below.
        const __m128d ax = _mm_set1_pd(s.a.x), ay = _mm_set1_pd(s.a.y);
        const __m128d dx = _mm_set1_pd(s.d.x), dy = _mm_set1_pd(s.d.y);
        const __m128d inv = _mm_set1_pd(s.inverse), own = _mm_set1_pd(s.own);
        const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
        for (; k < end; k += 2) {
            const __m128d cx = _mm_loadu_pd(xs + k);
            const __m128d cy = _mm_loadu_pd(ys + k);
            const __m128d reach = _mm_add_pd(_mm_loadu_pd(rs + k), own);
            const __m128d to =
                _mm_add_pd(_mm_mul_pd(_mm_sub_pd(cx, ax), dx), _mm_mul_pd(_mm_sub_pd(cy, ay), dy));
            const __m128d t = _mm_min_pd(one, _mm_max_pd(zero, _mm_mul_pd(to, inv)));
            const __m128d lx = _mm_mul_pd(dx, t), ly = _mm_mul_pd(dy, t);
            const __m128d ox = _mm_sub_pd(_mm_add_pd(ax, lx), cx);
            const __m128d oy = _mm_sub_pd(_mm_add_pd(ay, ly), cy);
            const __m128d off = _mm_add_pd(_mm_mul_pd(ox, ox), _mm_mul_pd(oy, oy));
            const __m128d key = _mm_add_pd(_mm_mul_pd(lx, lx), _mm_mul_pd(ly, ly));
            const int hit = _mm_movemask_pd(_mm_and_pd(
                _mm_cmpge_pd(reach, zero), _mm_cmpngt_pd(off, _mm_mul_pd(reach, reach))));
            _mm_storeu_pd(out.key.data() + k, key);
            take(out, n, k, _id[static_cast<size_t>(k)], hit & 1);
            // The second lane may lie past the run: then it counts for nothing.
            take(out, n, k + 1, _id[static_cast<size_t>(k) + 1],
                 (hit >> 1) & (k + 1 < end ? 1 : 0));
        }
#endif
        for (; k < end; ++k) {
            const double reach = rs[k] + s.own;
            const Vec2 c = {xs[k], ys[k]};
            // The closest point of the segment to the centre.
            const double t = clamp_unit(dot(sub(c, s.a), s.d) * s.inverse);
            const Vec2 along = scale(s.d, t);
            const Vec2 off = sub(add(s.a, along), c);
            out.key[static_cast<size_t>(k)] = dot(along, along);
            take(out, n, k, _id[static_cast<size_t>(k)],
                 (reach >= 0.0) & !(dot(off, off) > reach * reach) ? 1 : 0);
        }
    }
    return n;
}

namespace {

#if defined(ZIVOLO_SWEEP_QUADS)
bool avx_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}
const bool WIDE_SWEEP = avx_available();
#endif

}  // namespace

bool EnemyGrid::wide_sweep() {
#if defined(ZIVOLO_SWEEP_QUADS)
    return WIDE_SWEEP;
#else
    return false;
#endif
}

namespace {

// Where each enemy's bucket lies across and down, and the bucket it makes.
struct Buckets {
    Vec2 origin;
    Vec2 inverse;
    Vec2 last;
    int columns;
};

#if defined(__SSE2__)
// Column and row pairs (c0 r0 c1 r1 | c2 r2 c3 r3) of four enemies become
// their four buckets, row * columns + column, in 16 bits: neither is above 31.
inline __m128i four_buckets(__m128i first, __m128i second, __m128i weights) {
    const __m128i cells = _mm_madd_epi16(_mm_packs_epi32(first, second), weights);
    return _mm_packs_epi32(cells, cells);
}

// Counts four enemies into their buckets and notes where each went.
inline void count_four(__m128i cells, uint16_t* start, uint16_t* cell_of) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cell_of), cells);
    ++start[_mm_extract_epi16(cells, 0)];
    ++start[_mm_extract_epi16(cells, 1)];
    ++start[_mm_extract_epi16(cells, 2)];
    ++start[_mm_extract_epi16(cells, 3)];
}

// The enemies below the returned count, four at a time: the same bucket
// arithmetic as EnemyGrid's _row and _column, lane by lane. Their radii go
// into four running maxima, each taking a radius only when it is larger, as
// std::max would, so one that is not a number counts for nothing.
int count_fours_pairs(const EnemyTable& t, const Buckets& b, uint16_t* start, uint16_t* cell_of,
                      float* most) {
    const int n = t.size();
    const Vec2f* at = t.enemy_positions.data();
    const float* r = t.enemy_radii.data();
    __m128 largest = _mm_setzero_ps();
    const __m128d origin = _mm_loadu_pd(&b.origin.x);
    const __m128d inverse = _mm_loadu_pd(&b.inverse.x);
    const __m128d last = _mm_loadu_pd(&b.last.x);
    const __m128d zero = _mm_setzero_pd();
    const __m128i weights = _mm_set1_epi32(1 | (b.columns << 16));
    const auto pair = [&](__m128 two) {
        const __m128d b0 = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(two), origin), inverse);
        const __m128d b1 =
            _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(two, two)), origin), inverse);
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(b0, zero), last)),
                                  _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(b1, zero), last)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const float* p = &at[i].x;
        const __m128i cells =
            four_buckets(pair(_mm_loadu_ps(p)), pair(_mm_loadu_ps(p + 4)), weights);
        count_four(cells, start, cell_of + i);
        largest = _mm_max_ps(_mm_loadu_ps(r + i), largest);
    }
    _mm_storeu_ps(most, largest);
    return i;
}
#endif

#if defined(ZIVOLO_SWEEP_QUADS)
// As count_fours_pairs, each pair of enemies in one wide register.
[[gnu::target("avx")]] int count_fours_quads(const EnemyTable& t, const Buckets& b, uint16_t* start,
                                             uint16_t* cell_of, float* most) {
    const int n = t.size();
    const Vec2f* at = t.enemy_positions.data();
    const float* r = t.enemy_radii.data();
    __m128 largest = _mm_setzero_ps();
    const __m256d origin = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&b.origin.x));
    const __m256d inverse = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&b.inverse.x));
    const __m256d last = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(&b.last.x));
    const __m256d zero = _mm256_setzero_pd();
    const __m128i weights = _mm_set1_epi32(1 | (b.columns << 16));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const float* p = &at[i].x;
        // A lambda would not take the target, so both pairs are spelt out.
        const __m256d v0 =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(p)), origin), inverse);
        const __m256d v1 =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(p + 4)), origin), inverse);
        const __m128i cells = four_buckets(
            _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v0, zero), last)),
            _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v1, zero), last)), weights);
        count_four(cells, start, cell_of + i);
        largest = _mm_max_ps(_mm_loadu_ps(r + i), largest);
    }
    _mm_storeu_ps(most, largest);
    return i;
}
#endif

int count_fours(const EnemyTable& t, const Buckets& b, uint16_t* start, uint16_t* cell_of,
                float* most, bool wide) {
#if defined(ZIVOLO_SWEEP_QUADS)
    if (wide && WIDE_SWEEP) return count_fours_quads(t, b, start, cell_of, most);
#endif
#if defined(__SSE2__)
    return count_fours_pairs(t, b, start, cell_of, most);
#else
    (void)t, (void)b, (void)start, (void)cell_of, (void)most, (void)wide;
    return 0;
#endif
}

#if defined(ZIVOLO_SWEEP_QUADS)
// Each slot's enemy read from the table four slots at a time, so every column
// is written in whole fours; the values are the plain loop's in _build.
[[gnu::target("avx")]] int fill_slots_quads(const EnemyTable& t, int n, const int32_t* index,
                                            double* xs, double* ys, double* rs, int32_t* ids) {
    const float* pos = &t.enemy_positions[0].x;
    const float* r = t.enemy_radii.data();
    const int32_t* id = t.enemy_ids.data();
    int s = 0;
    for (; s + 4 <= n; s += 4) {
        const size_t k0 = static_cast<size_t>(index[s]), k1 = static_cast<size_t>(index[s + 1]);
        const size_t k2 = static_cast<size_t>(index[s + 2]), k3 = static_cast<size_t>(index[s + 3]);
        const __m128 p01 = _mm_loadh_pi(
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pos + 2 * k0))),
            reinterpret_cast<const __m64*>(pos + 2 * k1));
        const __m128 p23 = _mm_loadh_pi(
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pos + 2 * k2))),
            reinterpret_cast<const __m64*>(pos + 2 * k3));
        _mm256_storeu_pd(xs + s,
                         _mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0))));
        _mm256_storeu_pd(ys + s,
                         _mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128 r01 = _mm_unpacklo_ps(_mm_load_ss(r + k0), _mm_load_ss(r + k1));
        const __m128 r23 = _mm_unpacklo_ps(_mm_load_ss(r + k2), _mm_load_ss(r + k3));
        _mm256_storeu_pd(rs + s, _mm256_cvtps_pd(_mm_movelh_ps(r01, r23)));
        const __m128i i01 =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(id[k0]), _mm_cvtsi32_si128(id[k1]));
        const __m128i i23 =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(id[k2]), _mm_cvtsi32_si128(id[k3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ids + s), _mm_unpacklo_epi64(i01, i23));
    }
    return s;
}
#endif

// The slots below the returned count filled; the rest are left to the caller.
int fill_slots(const EnemyTable& t, int n, const int32_t* index, double* xs, double* ys, double* rs,
               int32_t* ids, bool wide) {
#if defined(ZIVOLO_SWEEP_QUADS)
    if (wide && WIDE_SWEEP) return fill_slots_quads(t, n, index, xs, ys, rs, ids);
#endif
    (void)t, (void)n, (void)index, (void)xs, (void)ys, (void)rs, (void)ids, (void)wide;
    return 0;
}

}  // namespace

void EnemyGrid::_build(const EnemyTable& table, Rect2 area, Stamp stamp, bool wide) {
    _stamp = stamp;
    const double w = std::isfinite(area.w) && area.w > 0.0 ? area.w : CELL_WIDTH;
    const double h = std::isfinite(area.h) && area.h > 0.0 ? area.h : CELL_HEIGHT;
    _columns = std::clamp(static_cast<int>(std::ceil(w / CELL_WIDTH)), 1, MAX_SIDE);
    _rows = std::clamp(static_cast<int>(std::ceil(h / CELL_HEIGHT)), 1, MAX_SIDE);
    _origin = {std::isfinite(area.x) ? area.x : 0.0, std::isfinite(area.y) ? area.y : 0.0};
    _inverse.x = static_cast<double>(_columns) / w;
    _inverse.y = static_cast<double>(_rows) / h;
    _last.x = static_cast<double>(_columns - 1);
    _last.y = static_cast<double>(_rows - 1);

    const size_t cells = static_cast<size_t>(_columns * _rows);
    const int n = table.size();
    std::array<uint16_t, EnemyTable::CAPACITY> cell_of;
    // Whole blocks of eight counts, so the sums below can run eight at a time.
    const size_t blocks = (cells + 7) / 8;
    std::fill(_start.begin(), _start.begin() + static_cast<std::ptrdiff_t>(blocks * 8),
              uint16_t{0});
    // The largest of max(0, radius) over the table comes along.
    std::array<float, 4> most{};
    int i = count_fours(table, {_origin, _inverse, _last, _columns}, _start.data(), cell_of.data(),
                        most.data(), wide);
    float largest = 0.0f;
    for (float v : most) largest = std::max(largest, v);
    for (; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Vec2f p = table.enemy_positions[k];
        const size_t cell = static_cast<size_t>(_row(p.y) * _columns + _column(p.x));
        cell_of[k] = static_cast<uint16_t>(cell);
        ++_start[cell];
        largest = std::max(largest, table.enemy_radii[k]);
    }
    _max_radius = largest;
    // Each count becomes the end of its bucket; filling from the last enemy
    // down moves it back to the start, and each bucket lists its enemies by
    // index.
    _running_sums(blocks);
    _start[cells] = static_cast<uint16_t>(n);
    // Each enemy's slot first, from the last down, so each bucket lists its
    // enemies by index; then every slot reads its enemy, in slot order.
    int k = n - 1;
    for (; k >= 1; k -= 2) {
        _index[--_start[cell_of[static_cast<size_t>(k)]]] = k;
        _index[--_start[cell_of[static_cast<size_t>(k - 1)]]] = k - 1;
    }
    if (k == 0) _index[--_start[cell_of[0]]] = 0;
    int s =
        fill_slots(table, n, _index.data(), _x.data(), _y.data(), _radius.data(), _id.data(), wide);
    for (; s < n; ++s) {
        const size_t at = static_cast<size_t>(s);
        const size_t e = static_cast<size_t>(_index[at]);
        const Vec2f p = table.enemy_positions[e];
        _x[at] = p.x;
        _y[at] = p.y;
        _radius[at] = table.enemy_radii[e];
        _id[at] = table.enemy_ids[e];
    }
}

// Replaces the counts of the first blocks * 8 buckets by their running sums.
void EnemyGrid::_running_sums(size_t blocks) {
    size_t b = 0;
#if defined(__SSE2__)
    // Eight sums at a time by shifted adds, the total so far carried along.
    __m128i carry = _mm_setzero_si128();
    for (; b < blocks; ++b) {
        __m128i* at = reinterpret_cast<__m128i*>(_start.data() + b * 8);
        __m128i v = _mm_loadu_si128(at);
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 8));
        // The block's own total goes on the carry apart, so the carry waits
        // on one add per block.
        const __m128i last = _mm_shufflehi_epi16(v, 0xFF);
        _mm_storeu_si128(at, _mm_add_epi16(v, carry));
        carry = _mm_add_epi16(carry, _mm_unpackhi_epi64(last, last));
    }
#endif
    unsigned sum = b > 0 ? _start[b * 8 - 1] : 0u;
    for (size_t c = b * 8; c < blocks * 8; ++c) {
        sum += _start[c];
        _start[c] = static_cast<uint16_t>(sum);
    }
}

}  // namespace zivolo
