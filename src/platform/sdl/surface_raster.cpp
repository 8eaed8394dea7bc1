#include "platform/sdl/surface_raster.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zivolo {

namespace {

// SDL's fixed point for triangle vertices: one bit, so pixel centres are odd.
constexpr int FP_BITS = 1;
// Beyond this many pixels from the origin the edge products could overflow
// SDL's 32-bit arithmetic; such triangles are left to SDL.
constexpr float MAX_COORDINATE = 8192.0f;
// Boxes of at most this many pixels are tested pixel by pixel.
constexpr int SMALL_BOX = 16;
// Stretched pictures kept for the sizes in use (glows of many radii).
constexpr size_t MAX_STRETCHED = 96;

struct Point {
    int x = 0;
    int y = 0;
};

int cross(Point a, Point b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool is_top_left(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// SDL_IntersectRect's result where the two overlap; false where they do not.
inline bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0 || x1 <= x0 || y1 <= y0) return false;
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// floor(n / d) for d > 0, through a double and corrected to the exact
// quotient: an integer division for every row of every small triangle is
// what made the fill slow. |n| stays far below 2^53.
int64_t floor_div(int64_t n, int64_t d, double inverse) {
    // The product is within one of the quotient (truncated, not floored);
    // one step down or up settles it, without a branch.
    auto q = static_cast<int64_t>(static_cast<double>(n) * inverse);
    int64_t r = n - q * d;
    const int64_t below = -static_cast<int64_t>(r < 0);
    q += below;
    r += d & below;
    q += static_cast<int64_t>(r >= d);
    return q;
}

// q + rem / d moved on by dq + drem / d, with 0 <= rem, drem < d.
// Without a branch: the carry comes as often as not along a fading edge.
inline void add_carry(int64_t& q, int64_t& rem, int64_t dq, int64_t drem, int64_t d) {
    rem += drem;
    const int64_t carry = -static_cast<int64_t>(rem >= d);
    q += dq - carry;
    rem -= d & carry;
}

// A quotient N / area stepped along rows and along a row: N grows by fixed
// amounts per pixel and per row and stays non-negative inside the triangle,
// so floor and C's truncation agree. Divisions happen once per triangle and
// only for spans that start far into their row.
struct Stepped {
    int64_t dq = 0, drem = 0;          // per pixel
    int64_t dq_row = 0, drem_row = 0;  // per row
    int64_t q_row = 0, rem_row = 0;    // at the row's first pixel
    int64_t q = 0, rem = 0;            // at the current pixel

    void setup(int64_t n, int64_t step, int64_t step_row, int64_t area, double inverse) {
        q_row = floor_div(n, area, inverse);
        rem_row = n - q_row * area;
        dq = floor_div(step, area, inverse);
        drem = step - dq * area;
        dq_row = floor_div(step_row, area, inverse);
        drem_row = step_row - dq_row * area;
    }
    void next_row(int64_t area) { add_carry(q_row, rem_row, dq_row, drem_row, area); }
    void start(int64_t x, int64_t area, double inverse) {
        const int64_t r = rem_row + x * drem;
        const int64_t carry = floor_div(r, area, inverse);
        q = q_row + x * dq + carry;
        rem = r - carry * area;
    }
    void step(int64_t area) { add_carry(q, rem, dq, drem, area); }
};

// Where one edge lets a row in: w + x * s >= 0 (w with the edge's bias) holds
// for x >= -floor(w / s) when s > 0 and for x <= floor(w / -s) when s < 0.
// floor(w / |s|) is stepped from row to row like the colours.
struct EdgeStep {
    int64_t step = 0;  // s, per pixel
    int64_t w = 0;     // at the row's first pixel
    int64_t dw = 0;    // per row
    int64_t div = 1;   // |s|
    int64_t q = 0, rem = 0, dq = 0, drem = 0;

    void setup(int64_t w0, int64_t s, int64_t t) {
        step = s;
        w = w0;
        dw = t;
        if (s == 0) return;
        div = s > 0 ? s : -s;
        const double inverse = 1.0 / static_cast<double>(div);
        q = floor_div(w0, div, inverse);
        rem = w0 - q * div;
        dq = floor_div(t, div, inverse);
        drem = t - dq * div;
    }
    void next_row() {
        w += dw;
        if (step != 0) add_carry(q, rem, dq, drem, div);
    }
    // Narrows [lo, hi] to this edge's side in the current row.
    void narrow(int64_t& lo, int64_t& hi) const {
        if (step > 0) {
            lo = std::max(lo, -q);
        } else if (step < 0) {
            hi = std::min(hi, q);
        } else if (w < 0) {
            hi = -1;
        }
    }
};

// The destination's channel layout: 32-bit pixels, 8 bits a channel.
struct Layout {
    int rs = 0, gs = 0, bs = 0, as = 0;
    uint32_t amask = 0;
    // Colour in the low three bytes and alpha (if any) in the top one.
    bool fourth_alpha = false;
};

// The layout of a desktop's window (and of the headless picture), with the
// shifts known when compiling: the per-pixel work is mostly shifts.
struct DesktopLayout {
    static constexpr int rs = 16, gs = 8, bs = 0, as = 24;
    uint32_t amask = 0;
};

bool is_desktop(const Layout& l) {
    return l.rs == 16 && l.gs == 8 && l.bs == 0 && (l.amask == 0 || l.as == 24);
}

bool layout_of(const SDL_Surface* s, Layout& out) {
    if (!s || !s->format || s->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat* f = s->format;
    if (f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) return false;
    if (f->Amask != 0 && f->Aloss != 0) return false;
    if (f->format == SDL_PIXELFORMAT_ARGB2101010) return false;
    out.rs = f->Rshift;
    out.gs = f->Gshift;
    out.bs = f->Bshift;
    out.as = f->Ashift;
    out.amask = f->Amask;
    out.fourth_alpha =
        (f->Amask == 0 || f->Ashift == 24) && f->Rshift < 24 && f->Gshift < 24 && f->Bshift < 24;
    return true;
}

#ifdef __SSE2__
// Blends one colour over `count` pixels, four at a time, exactly as the
// scalar loop does: out = src + keep * dst / 255 per byte, with x / 255 taken
// as (x + 1 + (x >> 8)) >> 8, which equals it for every x up to 255 * 255.
// Returns how many pixels it did (a multiple of four).
int blend_span(uint32_t* p, int count, uint32_t src, uint32_t keep, uint32_t mask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i src16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i keep_bytes = _mm_set1_epi32(static_cast<int>(mask));
    auto half = [&](__m128i d16) {
        const __m128i x = _mm_mullo_epi16(d16, keep16);
        const __m128i q =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
        return _mm_add_epi16(q, src16);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(p + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i lo = half(_mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(at, _mm_and_si128(_mm_packus_epi16(lo, hi), keep_bytes));
    }
    return i;
}
#endif

// One pixel of straight-alpha colour over `d`, with SDL's 8-bit rounding.
template <class L>
inline uint32_t blend_pixel(uint32_t d, const L& layout, uint32_t sr, uint32_t sg, uint32_t sb,
                            uint32_t sa) {
    // SDL multiplies only below 255; x * 255 / 255 is x, so always is the same.
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
    const uint32_t keep = 255 - sa;
    const uint32_t r = sr + (keep * ((d >> layout.rs) & 0xff)) / 255;
    const uint32_t g = sg + (keep * ((d >> layout.gs) & 0xff)) / 255;
    const uint32_t b = sb + (keep * ((d >> layout.bs) & 0xff)) / 255;
    uint32_t out = (r << layout.rs) | (g << layout.gs) | (b << layout.bs);
    if (layout.amask != 0) out |= (sa + (keep * ((d >> layout.as) & 0xff)) / 255) << layout.as;
    return out;
}

// A stretched picture (alpha in its top byte, colour laid out as the
// target's) tinted by `col` and blended at (x, y), as SDL's blitter for a
// tinted, blended copy does it: each channel times its tint / 255, alpha
// times the tint's alpha / 255, colour times that alpha / 255, then
// out = src + (255 - alpha) * dst / 255 per byte.
void blend_picture(SDL_Surface* dst, const Layout& layout, const SDL_Surface* picture, int x, int y,
                   SDL_Color col) {
    uint32_t tint = (uint32_t{col.r} << layout.rs) | (uint32_t{col.g} << layout.gs) |
                    (uint32_t{col.b} << layout.bs) | (uint32_t{col.a} << 24);
    const uint32_t mask = layout.amask != 0
                              ? 0xffffffffu
                              : (0xffu << layout.rs) | (0xffu << layout.gs) | (0xffu << layout.bs);
    auto scalar = [&](uint32_t s, uint32_t d) {
        uint32_t out = 0;
        const uint32_t sa = (((s >> 24) & 0xff) * col.a) / 255;
        const uint32_t keep = 255 - sa;
        for (int shift : {0, 8, 16}) {
            const uint32_t m = (tint >> shift) & 0xff;
            const uint32_t c = (((((s >> shift) & 0xff) * m) / 255) * sa) / 255;
            out |= (c + (keep * ((d >> shift) & 0xff)) / 255) << shift;
        }
        out |= (sa + (keep * ((d >> 24) & 0xff)) / 255) << 24;
        return out & mask;
    };
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i tint16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tint)), zero);
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i keep_bytes = _mm_set1_epi32(static_cast<int>(mask));
    auto div255 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i m = div255(_mm_mullo_epi16(s16, tint16));
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xff), 0xff);
        const __m128i pre = div255(_mm_mullo_epi16(m, a));
        const __m128i src =
            _mm_or_si128(_mm_andnot_si128(alpha_lanes, pre), _mm_and_si128(alpha_lanes, m));
        return _mm_add_epi16(src, div255(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a))));
    };
#endif
    for (int row = 0; row < picture->h; ++row) {
        const auto* s = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(picture->pixels) + row * picture->pitch);
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                              (y + row) * dst->pitch) +
                  x;
        int i = 0;
#ifdef __SSE2__
        for (; i + 4 <= picture->w; i += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
            const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), keep_bytes));
        }
#endif
        for (; i < picture->w; ++i) d[i] = scalar(s[i], d[i]);
    }
}

// One colour blended over an upright rectangle, as SDL's blended rectangle
// fill does on the desktop layouts: the colour times its alpha / 255, plus
// (255 - alpha) * dst / 255, per byte.
void fill_rect(SDL_Surface* dst, const Layout& layout, const SDL_Rect& r, SDL_Color col) {
    const uint32_t a = col.a;
    const uint32_t cr = col.r * a / 255, cg = col.g * a / 255, cb = col.b * a / 255;
    const uint32_t keep = 255 - a;
    const bool has_alpha = layout.amask != 0;
    const uint32_t src = (cr << layout.rs) | (cg << layout.gs) | (cb << layout.bs) |
                         (has_alpha ? a << layout.as : 0u);
    const uint32_t mask = has_alpha
                              ? 0xffffffffu
                              : (0xffu << layout.rs) | (0xffu << layout.gs) | (0xffu << layout.bs);
    for (int y = 0; y < r.h; ++y) {
        auto* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) +
                                              (r.y + y) * dst->pitch) +
                  r.x;
        int i = 0;
#ifdef __SSE2__
        i = blend_span(p, r.w, src, keep, mask);
#endif
        for (; i < r.w; ++i) {
            const uint32_t d = p[i];
            uint32_t out = ((cr + keep * ((d >> layout.rs) & 0xff) / 255) << layout.rs) |
                           ((cg + keep * ((d >> layout.gs) & 0xff) / 255) << layout.gs) |
                           ((cb + keep * ((d >> layout.bs) & 0xff) / 255) << layout.bs);
            if (has_alpha) out |= (a + keep * ((d >> layout.as) & 0xff) / 255) << layout.as;
            p[i] = out;
        }
    }
}

// One white-textured triangle filled as SDL_SW_BlitTriangle would (its slow
// path with blending and vertex colours), over the covered span of each row.
template <class L>
void fill_triangle(SDL_Surface* dst, const L& layout, const SDL_Rect& clip, Point d0, Point d1,
                   Point d2, SDL_Color c0, SDL_Color c1, SDL_Color c2) {
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const bool uniform = c0.r == c1.r && c0.g == c1.g && c0.b == c1.b && c0.a == c1.a &&
                         c1.r == c2.r && c1.g == c2.g && c1.b == c2.b && c1.a == c2.a;

    const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
    const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
    SDL_Rect box{min_x >> FP_BITS, min_y >> FP_BITS, (max_x - min_x) >> FP_BITS,
                 (max_y - min_y) >> FP_BITS};
    const SDL_Rect whole{0, 0, dst->w, dst->h};
    if (!intersect(box, whole, box) || !intersect(box, clip, box)) return;

    const bool clockwise = area > 0;
    area = std::abs(area);
    int s0 = (d1.y - d2.y) << FP_BITS, s1 = (d2.y - d0.y) << FP_BITS, s2 = (d0.y - d1.y) << FP_BITS;
    int t0 = (d2.x - d1.x) << FP_BITS, t1 = (d0.x - d2.x) << FP_BITS, t2 = (d1.x - d0.x) << FP_BITS;
    // The first pixel's centre, in the fixed point.
    const int px = (box.x << FP_BITS) + (1 << FP_BITS) / 2;
    const int py = (box.y << FP_BITS) + (1 << FP_BITS) / 2;
    int w0_row = cross(d1, d2, px, py), w1_row = cross(d2, d0, px, py);
    int w2_row = cross(d0, d1, px, py);
    if (!clockwise) {
        s0 = -s0, s1 = -s1, s2 = -s2, t0 = -t0, t1 = -t1, t2 = -t2;
        w0_row = -w0_row, w1_row = -w1_row, w2_row = -w2_row;
    }
    const int b0 = is_top_left(d1, d2, clockwise) ? 0 : -1;
    const int b1 = is_top_left(d2, d0, clockwise) ? 0 : -1;
    const int b2 = is_top_left(d0, d1, clockwise) ? 0 : -1;

    auto* first_row = static_cast<uint8_t*>(dst->pixels) + box.y * dst->pitch + box.x * 4;
    if (box.w * box.h <= SMALL_BOX) {
        // Most triangles are slivers of fading edges a pixel or two in size:
        // each pixel of their box is tested and coloured as SDL does it.
        for (int y = 0; y < box.h; ++y) {
            auto* p = reinterpret_cast<uint32_t*>(first_row + y * dst->pitch);
            int w0 = w0_row + y * t0, w1 = w1_row + y * t1, w2 = w2_row + y * t2;
            for (int x = 0; x < box.w; ++x, w0 += s0, w1 += s1, w2 += s2) {
                if (w0 + b0 < 0 || w1 + b1 < 0 || w2 + b2 < 0) continue;
                const int64_t a0 = w0, a1 = w1, a2 = w2;
                auto mix = [&](uint8_t k0, uint8_t k1, uint8_t k2) {
                    return static_cast<uint32_t>((a0 * k0 + a1 * k1 + a2 * k2) / area);
                };
                p[x] = blend_pixel(p[x], layout, mix(c0.r, c1.r, c2.r), mix(c0.g, c1.g, c2.g),
                                   mix(c0.b, c1.b, c2.b), mix(c0.a, c1.a, c2.a));
            }
        }
        return;
    }

    EdgeStep e0, e1, e2;
    e0.setup(int64_t{w0_row} + b0, s0, t0);
    e1.setup(int64_t{w1_row} + b1, s1, t1);
    e2.setup(int64_t{w2_row} + b2, s2, t2);

    // Vertex colours, interpolated as SDL does: (w0 c0 + w1 c1 + w2 c2) / area.
    // Edges that fade out keep one colour and change only their alpha, and a
    // channel equal at all three corners interpolates to itself exactly.
    const bool same_rgb = c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g &&
                          c0.b == c1.b && c0.b == c2.b;
    const double inv_area = 1.0 / area;
    Stepped cr, cg, cb, ca;
    if (!uniform) {
        auto setup = [&](Stepped& st, int k0, int k1, int k2) {
            st.setup(int64_t{w0_row} * k0 + int64_t{w1_row} * k1 + int64_t{w2_row} * k2,
                     int64_t{s0} * k0 + int64_t{s1} * k1 + int64_t{s2} * k2,
                     int64_t{t0} * k0 + int64_t{t1} * k1 + int64_t{t2} * k2, area, inv_area);
        };
        if (!same_rgb) {
            setup(cr, c0.r, c1.r, c2.r);
            setup(cg, c0.g, c1.g, c2.g);
            setup(cb, c0.b, c1.b, c2.b);
        }
        setup(ca, c0.a, c1.a, c2.a);
    }

    const bool has_alpha = layout.amask != 0;
    const int rs = layout.rs, gs = layout.gs, bs = layout.bs, as = layout.as;
    auto* row = static_cast<uint8_t*>(dst->pixels) + box.y * dst->pitch + box.x * 4;

    // A colour that covers the triangle alike: what SDL computes per pixel
    // from the white texel, done once.
    uint32_t ur = c0.r, ug = c0.g, ub = c0.b;
    const uint32_t ua = c0.a;
    if (ua < 255) {
        ur = ur * ua / 255;
        ug = ug * ua / 255;
        ub = ub * ua / 255;
    }
    const uint32_t ukeep = 255 - ua;
    // The same colour as one pixel in the target's layout, and the bytes a
    // pixel keeps (a target without alpha leaves its spare byte 0).
    const uint32_t uniform_src = (ur << rs) | (ug << gs) | (ub << bs) | (has_alpha ? ua << as : 0u);
    const uint32_t out_mask =
        has_alpha ? 0xffffffffu : (0xffu << rs) | (0xffu << gs) | (0xffu << bs);

    for (int y = 0; y < box.h; ++y, row += dst->pitch) {
        if (y > 0) {
            e0.next_row();
            e1.next_row();
            e2.next_row();
        }
        int64_t lo = 0, hi = box.w - 1;
        e0.narrow(lo, hi);
        e1.narrow(lo, hi);
        e2.narrow(lo, hi);
        if (!uniform && y > 0) {
            if (!same_rgb) {
                cr.next_row(area);
                cg.next_row(area);
                cb.next_row(area);
            }
            ca.next_row(area);
        }
        if (lo > hi) continue;
        auto* p = reinterpret_cast<uint32_t*>(row) + lo;
        const int count = static_cast<int>(hi - lo + 1);

        if (uniform) {
            int i = 0;
#ifdef __SSE2__
            i = blend_span(p, count, uniform_src, ukeep, out_mask);
            p += i;
#endif
            for (; i < count; ++i, ++p) {
                const uint32_t d = *p;
                const uint32_t r = ur + (ukeep * ((d >> rs) & 0xff)) / 255;
                const uint32_t g = ug + (ukeep * ((d >> gs) & 0xff)) / 255;
                const uint32_t b = ub + (ukeep * ((d >> bs) & 0xff)) / 255;
                uint32_t out = (r << rs) | (g << gs) | (b << bs);
                if (has_alpha) out |= (ua + (ukeep * ((d >> as) & 0xff)) / 255) << as;
                *p = out;
            }
            continue;
        }

        ca.start(lo, area, inv_area);
        if (same_rgb) {
            for (int i = 0; i < count; ++i, ++p) {
                const uint32_t sa = static_cast<uint32_t>(ca.q);
                ca.step(area);
                *p = blend_pixel(*p, layout, c0.r, c0.g, c0.b, sa);
            }
            continue;
        }
        cr.start(lo, area, inv_area);
        cg.start(lo, area, inv_area);
        cb.start(lo, area, inv_area);
        for (int i = 0; i < count; ++i, ++p) {
            const auto sr = static_cast<uint32_t>(cr.q), sg = static_cast<uint32_t>(cg.q);
            const auto sb = static_cast<uint32_t>(cb.q), sa = static_cast<uint32_t>(ca.q);
            cr.step(area);
            cg.step(area);
            cb.step(area);
            ca.step(area);
            *p = blend_pixel(*p, layout, sr, sg, sb, sa);
        }
    }
}

const float* xy_of(const CanvasVertex& v) {
    return &v.x;
}

}  // namespace

bool SurfaceRaster::supports(const SDL_Surface* surface) {
    Layout layout;
    return layout_of(surface, layout);
}

SurfaceRaster::~SurfaceRaster() {
    for (auto& [key, s] : _stretched) SDL_FreeSurface(s.pixels);
    for (Image& image : _images) SDL_FreeSurface(image.pixels);
}

void SurfaceRaster::add_image(SDL_Texture* texture, const PixelRect& at,
                              std::span<const uint8_t> rgba) {
    remove_image(texture);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!pixels) return;
    for (int y = 0; y < at.h; ++y) {
        SDL_memcpy(
            static_cast<uint8_t*>(pixels->pixels) + static_cast<ptrdiff_t>(y) * pixels->pitch,
            rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(at.w) * 4,
            static_cast<size_t>(at.w) * 4);
    }
    _images.push_back({texture, at, pixels});
}

void SurfaceRaster::update_image(SDL_Texture* texture, std::span<const uint8_t> rgba) {
    for (const Image& image : _images) {
        if (image.texture == texture) {
            const PixelRect at = image.at;
            add_image(texture, at, rgba);
            return;
        }
    }
}

void SurfaceRaster::remove_image(SDL_Texture* texture) {
    forget_stretched(texture);
    std::erase_if(_images, [&](Image& image) {
        if (image.texture != texture) return false;
        SDL_FreeSurface(image.pixels);
        return true;
    });
}

void SurfaceRaster::forget_stretched(SDL_Texture* image) {
    for (auto it = _stretched.begin(); it != _stretched.end();) {
        if (std::get<0>(it->first) == image) {
            SDL_FreeSurface(it->second.pixels);
            it = _stretched.erase(it);
        } else {
            ++it;
        }
    }
}

const SurfaceRaster::Image* SurfaceRaster::image_at(const PixelRect& t) const {
    for (const Image& image : _images) {
        const PixelRect& a = image.at;
        if (t.x >= a.x && t.y >= a.y && t.x < a.x + a.w && t.y < a.y + a.h) return &image;
    }
    return nullptr;
}

SDL_Surface* SurfaceRaster::stretched(const Image& image, const PixelRect& source, int width,
                                      int height, const SDL_Surface* target) {
    const StretchKey key{image.texture, source.x, source.y, source.w,
                         source.h,      width,    height,   target->format->format};
    auto it = _stretched.find(key);
    if (it != _stretched.end()) {
        it->second.used = ++_uses;
        return it->second.pixels;
    }
    if (_stretched.size() >= MAX_STRETCHED) {
        auto oldest = std::min_element(_stretched.begin(), _stretched.end(), [](auto& a, auto& b) {
            return a.second.used < b.second.used;
        });
        SDL_FreeSurface(oldest->second.pixels);
        _stretched.erase(oldest);
    }
    // The scratch picture SDL makes for a stretched, tinted copy, then laid
    // out as the target is.
    const Uint32 format = image.pixels->format->format;
    SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!scratch) return nullptr;
    SDL_Rect from{source.x, source.y, source.w, source.h};
    SDL_Surface* out = nullptr;
    if (SDL_SoftStretchLinear(image.pixels, &from, scratch, nullptr) == 0) {
        const SDL_PixelFormat* t = target->format;
        out = SDL_CreateRGBSurface(0, width, height, 32, t->Rmask, t->Gmask, t->Bmask, 0xff000000u);
        if (out) {
            for (int y = 0; y < height; ++y) {
                const auto* from_row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(scratch->pixels) + y * scratch->pitch);
                auto* to_row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                                           y * out->pitch);
                for (int x = 0; x < width; ++x) {
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(from_row[x], scratch->format, &r, &g, &b, &a);
                    to_row[x] = SDL_MapRGBA(out->format, r, g, b, a);
                }
            }
        }
    }
    SDL_FreeSurface(scratch);
    if (out) _stretched[key] = {out, ++_uses};
    return out;
}

bool SurfaceRaster::draw(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Surface* target,
                         const PixelRect& white, bool atlas, const Geometry& geometry) {
    const std::vector<CanvasVertex>& v = geometry.vertices;
    const std::vector<int>& idx = geometry.indices;
    const int stride = static_cast<int>(sizeof(CanvasVertex));
    auto sdl_draw = [&](const int* indices, int count) {
        return SDL_RenderGeometryRaw(renderer, texture, &v.data()->x, stride,
                                     reinterpret_cast<const SDL_Color*>(&v.data()->r), stride,
                                     &v.data()->u, stride, static_cast<int>(v.size()), indices,
                                     count, sizeof(int)) == 0;
    };
    // Without pixels of its own SDL draws every triangle, and the pictures
    // still come from their own textures.
    Layout layout;
    const bool direct =
        target && layout_of(target, layout) && SDL_GetRenderTarget(renderer) == nullptr;
    if (!direct && !(atlas && !_images.empty())) {
        return sdl_draw(idx.data(), static_cast<int>(idx.size()));
    }
    if (!direct) target = nullptr;

    const bool desktop = is_desktop(layout);
    int texw = 0, texh = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &texw, &texh);
        // SDL refuses a whole batch whose coordinates leave the texture.
        for (const CanvasVertex& cv : v) {
            if (cv.u < 0.0f || cv.v < 0.0f || cv.u > 1.0f || cv.v > 1.0f) return false;
        }
    }
    for (int k : idx) {
        if (k < 0 || k >= static_cast<int>(v.size())) return false;
    }

    // Where SDL would draw: the clip inside the viewport, inside the surface.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_Rect clip = viewport;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect c;
        SDL_RenderGetClipRect(renderer, &c);
        c.x += viewport.x;
        c.y += viewport.y;
        if (!intersect(viewport, c, clip)) clip = SDL_Rect{0, 0, 0, 0};
    }
    if (target) {
        const SDL_Rect whole{0, 0, target->w, target->h};
        if (!intersect(clip, whole, clip)) clip = SDL_Rect{0, 0, 0, 0};
    }

    SDL_BlendMode saved_blend = SDL_BLENDMODE_NONE;
    Uint8 sr = 0, sg = 0, sb = 0, sa = 0;
    SDL_GetRenderDrawBlendMode(renderer, &saved_blend);
    SDL_GetRenderDrawColor(renderer, &sr, &sg, &sb, &sa);

    // SDL's commands queued and not yet run: they must land before pixels
    // are written here.
    bool queued = true;
    bool locked = false;
    auto own_pixels = [&] {
        if (!target) return false;
        if (queued) {
            SDL_RenderFlush(renderer);
            queued = false;
        }
        if (!locked && SDL_MUSTLOCK(target)) locked = SDL_LockSurface(target) == 0;
        return !SDL_MUSTLOCK(target) || locked;
    };
    auto sdl_pixels = [&] {
        if (locked) {
            SDL_UnlockSurface(target);
            locked = false;
        }
        queued = true;
    };

    // Each vertex once: where SDL puts it, and whether a triangle through it
    // can be filled here.
    _fixed.resize(v.size() * 2);
    _plain.resize(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
        const CanvasVertex& cv = v[k];
        const bool in_range = std::abs(cv.x) < MAX_COORDINATE && std::abs(cv.y) < MAX_COORDINATE;
        const int sx = static_cast<int>(cv.u * static_cast<float>(texw));
        const int sy = static_cast<int>(cv.v * static_cast<float>(texh));
        const bool white_texel =
            sx >= white.x && sy >= white.y && sx < white.x + white.w && sy < white.y + white.h;
        _plain[k] = in_range && white_texel ? 1 : 0;
        _fixed[2 * k] = in_range ? (static_cast<int>(cv.x) + viewport.x) << FP_BITS : 0;
        _fixed[2 * k + 1] = in_range ? (static_cast<int>(cv.y) + viewport.y) << FP_BITS : 0;
    }
    auto point = [&](int k) {
        return Point{_fixed[2 * static_cast<size_t>(k)], _fixed[2 * static_cast<size_t>(k) + 1]};
    };
    auto color = [&](int k) {
        return *reinterpret_cast<const SDL_Color*>(&v[static_cast<size_t>(k)].r);
    };

    auto triangle = [&](const int* t) {
        const CanvasVertex &a = v[static_cast<size_t>(t[0])], &b = v[static_cast<size_t>(t[1])],
                           &c = v[static_cast<size_t>(t[2])];
        const bool one_texel = texture && a.u == b.u && a.u == c.u && a.v == b.v && a.v == c.v;
        if (one_texel && _plain[static_cast<size_t>(t[0])] && _plain[static_cast<size_t>(t[1])] &&
            _plain[static_cast<size_t>(t[2])]) {
            if (own_pixels()) {
                if (desktop) {
                    fill_triangle(target, DesktopLayout{layout.amask}, clip, point(t[0]),
                                  point(t[1]), point(t[2]), color(t[0]), color(t[1]), color(t[2]));
                } else {
                    fill_triangle(target, layout, clip, point(t[0]), point(t[1]), point(t[2]),
                                  color(t[0]), color(t[1]), color(t[2]));
                }
                return;
            }
        }
        // One triangle on its own, as SDL queues it: only its corners go, or
        // SDL would check the whole batch's corners for each one.
        sdl_pixels();
        const CanvasVertex corners[3] = {a, b, c};
        static constexpr int ORDER[3] = {0, 1, 2};
        SDL_RenderGeometryRaw(renderer, texture, &corners[0].x, stride,
                              reinterpret_cast<const SDL_Color*>(&corners[0].r), stride,
                              &corners[0].u, stride, 3, ORDER, 3, sizeof(int));
    };

    // A rectangle of an atlas picture, drawn as SDL draws it from the
    // picture's own texture: stretched and blended in one go, here from the
    // stretched picture kept for that size when SDL would not cut it.
    auto copy_image = [&](const Image& image, const SDL_Rect& s, const SDL_FRect& d,
                          SDL_Color col) {
        SDL_Rect local{s.x - image.at.x, s.y - image.at.y, s.w, s.h};
        const SDL_Rect bounds{0, 0, image.at.w, image.at.h};
        if (!intersect(local, bounds, local)) return;
        const SDL_Rect at{static_cast<int>(d.x) + viewport.x, static_cast<int>(d.y) + viewport.y,
                          static_cast<int>(d.w), static_cast<int>(d.h)};
        SDL_Rect inside;
        const bool whole = at.w > 0 && at.h > 0 && intersect(at, clip, inside) &&
                           inside.x == at.x && inside.y == at.y && inside.w == at.w &&
                           inside.h == at.h;
        if (whole && (local.w != at.w || local.h != at.h) && layout.fourth_alpha) {
            SDL_Surface* picture =
                stretched(image, {local.x, local.y, local.w, local.h}, at.w, at.h, target);
            if (picture && own_pixels()) {
                blend_picture(target, layout, picture, at.x, at.y, col);
                return;
            }
        }
        sdl_pixels();
        SDL_SetTextureAlphaMod(image.texture, col.a);
        SDL_SetTextureColorMod(image.texture, col.r, col.g, col.b);
        SDL_RenderCopyF(renderer, image.texture, &local, &d);
    };

    // SDL's pairing: each triangle with the one before it, when the two share
    // an edge and make an upright rectangle of one colour.
    int prev[3] = {-1, -1, -1};
    const int count = static_cast<int>(idx.size());
    for (int i = 0; i + 2 < count; i += 3) {
        const int k0 = idx[static_cast<size_t>(i)], k1 = idx[static_cast<size_t>(i) + 1],
                  k2 = idx[static_cast<size_t>(i) + 2];
        if (prev[0] == -1) {
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev) shared += (p == k0 || p == k1 || p == k2) ? 1 : 0;
        bool quad = shared == 2;
        int A = -1, B = -1, C = -1, C2 = -1;
        if (quad) {
            const float* q0 = xy_of(v[static_cast<size_t>(k0)]);
            const float* q1 = xy_of(v[static_cast<size_t>(k1)]);
            const float* q2 = xy_of(v[static_cast<size_t>(k2)]);
            const float x0 = q0[0], y0 = q0[1], x1 = q1[0], y1 = q1[1], x2 = q2[0], y2 = q2[1];
            if (x0 <= x1 && y0 <= y1) {
                A = (x0 <= x2 && y0 <= y2) ? k0 : k2;
            } else {
                A = (x1 <= x2 && y1 <= y2) ? k1 : k2;
            }
            if (x0 >= x1 && y0 >= y1) {
                B = (x0 >= x2 && y0 >= y2) ? k0 : k2;
            } else {
                B = (x1 >= x2 && y1 >= y2) ? k1 : k2;
            }
            C = (k0 != A && k0 != B) ? k0 : (k1 != A && k1 != B) ? k1 : k2;
            C2 = (prev[0] != A && prev[0] != B)   ? prev[0]
                 : (prev[1] != A && prev[1] != B) ? prev[1]
                                                  : prev[2];
            const float* a = xy_of(v[static_cast<size_t>(A)]);
            const float* b = xy_of(v[static_cast<size_t>(B)]);
            const float* c = xy_of(v[static_cast<size_t>(C)]);
            const float* c2 = xy_of(v[static_cast<size_t>(C2)]);
            auto square = [&](const float* p) {
                return (a[0] == p[0] && b[1] == p[1]) || (a[1] == p[1] && b[0] == p[0]);
            };
            quad = square(c) && square(c2);
        }
        if (quad) {
            const auto word = [&](int k) {
                uint32_t w;
                SDL_memcpy(&w, &v[static_cast<size_t>(k)].r, 4);
                return w;
            };
            quad = word(A) == word(B) && word(A) == word(C) && word(A) == word(C2);
        }
        if (quad) {
            const SDL_Color col = color(k0);
            const CanvasVertex& a = v[static_cast<size_t>(A)];
            const CanvasVertex& b = v[static_cast<size_t>(B)];
            SDL_Rect s{0, 0, 0, 0};
            if (texture) {
                s.x = static_cast<int>(a.u * static_cast<float>(texw));
                s.y = static_cast<int>(a.v * static_cast<float>(texh));
                s.w = static_cast<int>(b.u * static_cast<float>(texw) - static_cast<float>(s.x));
                s.h = static_cast<int>(b.v * static_cast<float>(texh) - static_cast<float>(s.y));
            }
            const SDL_FRect d{a.x, a.y, b.x - a.x, b.y - a.y};
            const Image* image =
                atlas && texture && s.w > 0 && s.h > 0 ? image_at({s.x, s.y, s.w, s.h}) : nullptr;
            const bool filled = !texture || s.w == 0 || s.h == 0;
            if (!image && !filled) sdl_pixels();
            if (image) {
                copy_image(*image, s, d, col);
            } else if (texture && s.w != 0 && s.h != 0) {
                SDL_SetTextureAlphaMod(texture, col.a);
                SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
                if (s.w > 0 && s.h > 0) {
                    SDL_RenderCopyF(renderer, texture, &s, &d);
                } else {
                    int flags = 0;
                    if (s.w < 0) {
                        flags |= SDL_FLIP_HORIZONTAL;
                        s.w *= -1;
                        s.x -= s.w;
                    }
                    if (s.h < 0) {
                        flags |= SDL_FLIP_VERTICAL;
                        s.h *= -1;
                        s.y -= s.h;
                    }
                    SDL_RenderCopyExF(renderer, texture, &s, &d, 0, nullptr,
                                      static_cast<SDL_RendererFlip>(flags));
                }
            } else if (d.w != 0.0f && d.h != 0.0f) {
                // SDL's rectangle: corner and size cut to whole pixels, at
                // least one pixel, inside the clip.
                const SDL_Rect rect{
                    static_cast<int>(d.x) + viewport.x, static_cast<int>(d.y) + viewport.y,
                    std::max(static_cast<int>(d.w), 1), std::max(static_cast<int>(d.h), 1)};
                SDL_Rect inside;
                if (desktop && own_pixels()) {
                    if (intersect(rect, clip, inside)) fill_rect(target, layout, inside, col);
                } else {
                    sdl_pixels();
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer, col.r, col.g, col.b, col.a);
                    SDL_RenderFillRectF(renderer, &d);
                }
            }
            prev[0] = -1;
        } else {
            triangle(prev);
            prev[0] = k0, prev[1] = k1, prev[2] = k2;
        }
    }
    if (prev[0] != -1) triangle(prev);

    if (locked) SDL_UnlockSurface(target);
    SDL_SetRenderDrawBlendMode(renderer, saved_blend);
    SDL_SetRenderDrawColor(renderer, sr, sg, sb, sa);
    return true;
}

}  // namespace zivolo
