#include "core/battle/enemy_grid.hpp"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zivolo {

void EnemyGrid::build(const EnemyTable& table, Rect2 area, Stamp stamp) {
    _stamp = stamp;
    const double w = std::isfinite(area.w) && area.w > 0.0 ? area.w : TARGET_CELL;
    const double h = std::isfinite(area.h) && area.h > 0.0 ? area.h : TARGET_CELL;
    _columns = std::clamp(static_cast<int>(std::ceil(w / TARGET_CELL)), 1, MAX_SIDE);
    _rows = std::clamp(static_cast<int>(std::ceil(h / TARGET_CELL)), 1, MAX_SIDE);
    _origin = {std::isfinite(area.x) ? area.x : 0.0, std::isfinite(area.y) ? area.y : 0.0};
    _inverse_w = static_cast<double>(_columns) / w;
    _inverse_h = static_cast<double>(_rows) / h;
    _last_column = static_cast<double>(_columns - 1);
    _last_row = static_cast<double>(_rows - 1);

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
        const __m128d inverse = _mm_set_pd(_inverse_h, _inverse_w);
        const __m128d last = _mm_set_pd(_last_row, _last_column);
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
