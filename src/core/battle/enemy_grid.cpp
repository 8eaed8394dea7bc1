#include "core/battle/enemy_grid.hpp"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZIVOLO_SWEEP_QUADS 1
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
// As EnemyGrid::sweep_pairs, four slots at a time, for processors with the
// wider registers. Each lane does the same operations in the same order (no fused
// steps), so every key and every answer is the same.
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
constexpr Packing PACKING = packing();

[[gnu::target("avx")]] int sweep_quads(const EnemyGrid& grid, const EnemyGrid::Runs& runs,
                                       const EnemyGrid::Sweep& s, EnemyGrid::Touches& out) {
    const double* xs = grid.x();
    const double* ys = grid.y();
    const double* rs = grid.radius();
    const int32_t* ids = grid.id();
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
            // Lanes past the run count for nothing.
            hit &= (1 << std::min(4, end - k)) - 1;
            // Every lane's key is written; the touching slots and their ids
            // are packed to the front.
            _mm256_storeu_pd(out.key.data() + k, key);
            const __m128i order = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(PACKING.order[static_cast<size_t>(hit)].data()));
            const __m128i slots = _mm_add_epi32(_mm_set1_epi32(k), lanes);
            const __m128i id = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.slot.data() + n),
                             _mm_shuffle_epi8(slots, order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.id.data() + n),
                             _mm_shuffle_epi8(id, order));
            n += PACKING.count[static_cast<size_t>(hit)];
        }
    }
    return n;
}

bool avx_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}
const bool WIDE_SWEEP = avx_available();
#endif

int pairs_form(const EnemyGrid& grid, const EnemyGrid::Runs& runs, const EnemyGrid::Sweep& s,
               EnemyGrid::Touches& out) {
    return grid.sweep_pairs(runs, s, out);
}

}  // namespace

#if defined(ZIVOLO_SWEEP_QUADS)
const EnemyGrid::SweepForm EnemyGrid::_sweep_form = WIDE_SWEEP ? sweep_quads : pairs_form;
#else
const EnemyGrid::SweepForm EnemyGrid::_sweep_form = pairs_form;
#endif

bool EnemyGrid::wide_sweep() {
#if defined(ZIVOLO_SWEEP_QUADS)
    return WIDE_SWEEP;
#else
    return false;
#endif
}

void EnemyGrid::build(const EnemyTable& table, Rect2 area, Stamp stamp) {
    _stamp = stamp;
    const double w = std::isfinite(area.w) && area.w > 0.0 ? area.w : TARGET_CELL;
    const double h = std::isfinite(area.h) && area.h > 0.0 ? area.h : TARGET_CELL;
    _columns = std::clamp(static_cast<int>(std::ceil(w / TARGET_CELL)), 1, MAX_SIDE);
    _rows = std::clamp(static_cast<int>(std::ceil(h / TARGET_CELL)), 1, MAX_SIDE);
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
    int i = 0;
#if defined(__SSE2__)
    // Two enemies at a time: the same bucket arithmetic as _row and _column,
    // lane by lane, so every enemy lands where they would put it.
    {
        const __m128d origin = _mm_set_pd(_origin.y, _origin.x);
        const __m128d inverse = _mm_set_pd(_inverse.y, _inverse.x);
        const __m128d last = _mm_set_pd(_last.y, _last.x);
        const __m128d zero = _mm_setzero_pd();
        for (; i + 2 <= n; i += 2) {
            const size_t k = static_cast<size_t>(i);
            const __m128 pair = _mm_loadu_ps(&table.enemy_positions[k].x);
            const __m128d p0 = _mm_cvtps_pd(pair);
            const __m128d p1 = _mm_cvtps_pd(_mm_movehl_ps(pair, pair));
            const __m128d b0 = _mm_mul_pd(_mm_sub_pd(p0, origin), inverse);
            const __m128d b1 = _mm_mul_pd(_mm_sub_pd(p1, origin), inverse);
            const __m128i c0 = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(b0, zero), last));
            const __m128i c1 = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(b1, zero), last));
            const int cell0 =
                _mm_cvtsi128_si32(_mm_srli_si128(c0, 4)) * _columns + _mm_cvtsi128_si32(c0);
            const int cell1 =
                _mm_cvtsi128_si32(_mm_srli_si128(c1, 4)) * _columns + _mm_cvtsi128_si32(c1);
            cell_of[k] = static_cast<uint16_t>(cell0);
            cell_of[k + 1] = static_cast<uint16_t>(cell1);
            ++_start[static_cast<size_t>(cell0)];
            ++_start[static_cast<size_t>(cell1)];
        }
    }
#endif
    for (; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Vec2f p = table.enemy_positions[k];
        const size_t cell = static_cast<size_t>(_row(p.y) * _columns + _column(p.x));
        cell_of[k] = static_cast<uint16_t>(cell);
        ++_start[cell];
    }
    _max_radius = _largest_radius(table);
    // Each count becomes the end of its bucket; filling from the last enemy
    // down moves it back to the start, and each bucket lists its enemies by
    // index.
    _running_sums(blocks);
    _start[cells] = static_cast<uint16_t>(n);
    for (int i = n - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        const size_t slot = --_start[cell_of[k]];
        const Vec2f p = table.enemy_positions[k];
        _x[slot] = p.x;
        _y[slot] = p.y;
        _radius[slot] = table.enemy_radii[k];
        _id[slot] = table.enemy_ids[k];
        _index[slot] = i;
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
        v = _mm_add_epi16(v, carry);
        _mm_storeu_si128(at, v);
        const __m128i last = _mm_shufflehi_epi16(v, 0xFF);
        carry = _mm_unpackhi_epi64(last, last);
    }
#endif
    unsigned sum = b > 0 ? _start[b * 8 - 1] : 0u;
    for (size_t c = b * 8; c < blocks * 8; ++c) {
        sum += _start[c];
        _start[c] = static_cast<uint16_t>(sum);
    }
}

// The largest of max(0, radius) over the table; a radius that is not a
// number counts for nothing. Four running maxima, so the compares overlap:
// each takes a radius only when it is larger, as std::max would.
double EnemyGrid::_largest_radius(const EnemyTable& table) {
    const int n = table.size();
    const float* r = table.enemy_radii.data();
    int i = 0;
    float largest = 0.0f;
#if defined(__SSE2__)
    __m128 most = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) most = _mm_max_ps(_mm_loadu_ps(r + i), most);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, most);
    for (float v : lanes) largest = std::max(largest, v);
#endif
    for (; i < n; ++i) largest = std::max(largest, r[i]);
    return largest;
}

}  // namespace zivolo
