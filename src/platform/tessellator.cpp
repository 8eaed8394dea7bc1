/*
 * Appends triangles for fills, strokes, textured quads and meshes to one Geometry that the caller
 * owns and must keep alive. The fill methods other than the ring band end in fill_points and the
 * stroke methods in stroke_points; both workers map points to device pixels, drop near repeats,
 * then emit vertices before the indices that refer to them. Shape builders write their local
 * outline to _local while the workers overwrite _device, _colors and _normals, so a span handed to
 * a worker must not view those three. Since that scratch space is shared between calls, one
 * instance cannot serve two threads at once. Indices are offset by the vertex count found at the
 * start of the shape, which lets shapes accumulate in the same output.
 */
#include "platform/tessellator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
// Joins sharper than this many half-widths are cut short instead of spiking.
constexpr float MITER_LIMIT = 4.0f;
// Points closer than this (device pixels) are one point.
constexpr float MERGE_DISTANCE = 1e-4f;
// Largest gap between an arc and its chords, in device pixels.
constexpr float ARC_TOLERANCE = 0.2f;

Vec2f operator+(Vec2f a, Vec2f b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2f operator-(Vec2f a, Vec2f b) {
    return {a.x - b.x, a.y - b.y};
}
Vec2f operator*(Vec2f a, float s) {
    return {a.x * s, a.y * s};
}
float dot(Vec2f a, Vec2f b) {
    return a.x * b.x + a.y * b.y;
}
// Twice the signed area of the triangle (0, a, b). With y pointing down, a positive value means
// the turn from a to b is clockwise on screen.
float cross(Vec2f a, Vec2f b) {
    return a.x * b.y - a.y * b.x;
}
float length(Vec2f a) {
    return std::sqrt(dot(a, a));
}
bool finite(Vec2f p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A zero-length input gives the zero vector instead of dividing by zero, so a degenerate edge
// yields no offset rather than NaN.
Vec2f normalized(Vec2f a) {
    float len = length(a);
    return len > 0.0f ? a * (1.0f / len) : Vec2f{0.0f, 0.0f};
}

// Offset of a join whose two unit normals are n0 and n1: it projects to 1 on
// both, so edges offset along it stay parallel to the originals.
Vec2f miter(Vec2f n0, Vec2f n1, Vec2f fallback) {
    // Dividing the sum of the normals by 1 + cos of the angle between them gives the unit
    // projection. For a right angle with normals (0, -1) and (1, 0), c is 1 and the result is (1,
    // -1), about 1.41 long.
    float c = 1.0f + dot(n0, n1);
    // Must come before the division: for opposite normals both the sum and c approach zero, and
    // the quotient would be meaningless.
    if (c < 1e-4f) return fallback;  // the path turns straight back
    Vec2f m = (n0 + n1) * (1.0f / c);
    float len2 = dot(m, m);
    // The squared length equals 2 / c, so the limit of 4 is reached when c drops below 0.125. Only
    // the length is cut; the direction of the join is kept.
    if (len2 > MITER_LIMIT * MITER_LIMIT) m = m * (MITER_LIMIT / std::sqrt(len2));
    return m;
}

// Coverage of a small shape of inradius rho drawn with an inset core and a
// linear fringe of width f, compared with its true area (exact for a disc).
float small_shape_alpha(float rho, float f) {
    // From three fringe widths upward the correction is under one percent and is skipped. At rho =
    // 3, f = 1 the ratio would be 9 / 9.083, or about 0.99.
    if (f <= 0.0f || rho >= 3.0f * f) return 1.0f;
    float ri = std::max(0.0f, rho - 0.5f * f);
    float ro = ri + f;
    // Areas here are divided by pi: the full core plus the integral of the linear ramp from ri to
    // ro. With rho = 0.5 and f = 1, ri is 0, ro is 1 and drawn is 1/3, so the alpha becomes 0.25 /
    // 0.333 = 0.75.
    float drawn = ri * ri + f * (ro + 2.0f * ri) / 3.0f;
    return std::min(1.0f, rho * rho / drawn);
}

// Points on an edge count as inside. `sign` is the winding of the polygon, which lets one test
// serve both orientations.
bool point_in_triangle(Vec2f p, Vec2f a, Vec2f b, Vec2f c, float sign) {
    return sign * cross(b - a, p - a) >= 0.0f && sign * cross(c - b, p - b) >= 0.0f &&
           sign * cross(a - c, p - c) >= 0.0f;
}

}  // namespace

// ---- Helpers --------------------------------------------------------------------

void Tessellator::set_transform(const Transform2D& t) {
    _transform = t;
}

// Red goes in the lowest byte and alpha in the highest, the order in which push() takes them apart
// again. Colour channels are not multiplied by alpha, so a scale of 0 gives the same hue fully
// transparent and a fringe fades without darkening.
uint32_t Tessellator::pack(Color c, float alpha_scale) const {
    uint32_t r = Color::to_byte(c.r);
    uint32_t g = Color::to_byte(c.g);
    uint32_t b = Color::to_byte(c.b);
    uint32_t a = Color::to_byte(c.a * _alpha * alpha_scale);
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Returns the first of `count` new slots. The caller must fill all of them, since resize leaves
// zeros that would refer to vertex 0, and must finish before the next call, which may move the
// storage.
int* Tessellator::grow_indices(size_t count) {
    auto& idx = _out->indices;
    size_t at = idx.size();
    idx.resize(at + count);
    return idx.data() + at;
}

void Tessellator::to_device(std::span<const Vec2f> points) {
    _device.clear();
    for (Vec2f p : points) _device.push_back(_transform.apply(p));
}

int Tessellator::auto_point_count(float device_radius, float span) {
    span = std::fabs(span);
    // NaN or infinity must not reach the conversion to int below, where it would be undefined
    // behaviour. The non-finite points that result are rejected later by the workers.
    if (!std::isfinite(device_radius) || !std::isfinite(span)) return 2;
    span = std::min(span, TAU);
    float step = PI / 4.0f;
    // A chord spanning angle s leaves a gap of r * (1 - cos(s / 2)), solved here for s. The test
    // on the radius also keeps the argument of acos within its domain and avoids dividing by zero;
    // smaller arcs use the eighth-turn step.
    if (device_radius > ARC_TOLERANCE * 2.0f) {
        step = std::min(step, 2.0f * std::acos(1.0f - ARC_TOLERANCE / device_radius));
    }
    // The extra one counts the end point. For radius 10 the step is about 0.4007, so a full turn
    // needs ceil(15.68) = 16 chords and 17 points, while a quarter turn needs 4 chords and 5
    // points.
    int count = static_cast<int>(std::ceil(span / step)) + 1;
    // A full turn counts its start point twice, so 9 points mean 8 distinct corners.
    int least = span >= TAU - 1e-4f ? 9 : 2;
    return std::clamp(count, least, 512);
}

void Tessellator::arc_points(Vec2f center, float radius, float start, float end, int count,
                             std::vector<Vec2f>& out) {
    out.clear();
    // A single point has no step, and count - 1 would be a zero divisor. The output has already
    // been cleared, so callers see an empty arc.
    if (count < 2) return;
    // One rotation per step instead of a sine and cosine per point.
    double step = (static_cast<double>(end) - start) / (count - 1);
    // The rotation runs in double because rounding error builds up with each step; only the
    // emitted points are narrowed to float.
    double cs = std::cos(step), sn = std::sin(step);
    double x = std::cos(static_cast<double>(start)), y = std::sin(static_cast<double>(start));
    for (int i = 0; i < count; ++i) {
        out.push_back(
            {center.x + radius * static_cast<float>(x), center.y + radius * static_cast<float>(y)});
        // y still needs the old x on the next line, so the new x is held back until both are
        // computed.
        double nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
    }
}

// ---- Triangulation ------------------------------------------------------------------

bool Tessellator::triangulate(std::span<const Vec2f> points, std::vector<int>& indices) {
    indices.clear();
    int n = static_cast<int>(points.size());
    if (n < 3) return false;
    // Starts the shoelace sum with the closing edge, from the last point to the first, which the
    // loop does not visit.
    float area2 = cross(points.back(), points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i) area2 += cross(points[i], points[i + 1]);
    // Written as a negated comparison so that a NaN area is rejected along with a zero one.
    // `indices` is still empty at this point.
    if (!(std::fabs(area2) > 1e-9f)) return false;
    float sign = area2 > 0.0f ? 1.0f : -1.0f;
    auto at = [&](int i) { return points[static_cast<size_t>(i)]; };

    // Convex polygons, the common case, are a fan.
    bool convex = true;
    // Beginning with the last two points makes the first pass test the corner at the last point,
    // so the n passes cover all n corners including the two at the seam. Straight corners give 0
    // and still count as convex.
    Vec2f a = points[points.size() - 2], b = points.back();
    for (size_t i = 0; i < points.size() && convex; ++i) {
        Vec2f c = points[i];
        if (sign * cross(b - a, c - b) < 0.0f) convex = false;
        a = b;
        b = c;
    }
    if (convex) {
        // n points give n - 2 triangles. Five points become (0,1,2), (0,2,3), (0,3,4), in the
        // winding of the input.
        indices.resize(static_cast<size_t>(3 * (n - 2)));
        int* w = indices.data();
        for (int i = 1; i + 1 < n; ++i, w += 3) w[0] = 0, w[1] = i, w[2] = i + 1;
        return true;
    }

    // Ear clipping over a ring of the remaining vertices.
    thread_local std::vector<int> next, prev;
    // The lists are kept per thread to reuse their memory. The first n entries are rewritten on
    // each call, so nothing carries over from an earlier polygon.
    next.resize(static_cast<size_t>(n));
    prev.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        next[static_cast<size_t>(i)] = (i + 1) % n;
        prev[static_cast<size_t>(i)] = (i + n - 1) % n;
    }
    int remaining = n;
    int v = 0;
    int misses = 0;
    // On each pass next and prev link exactly `remaining` vertices in a ring, and v is one of
    // them. A clip removes one vertex and emits one triangle, so n - 3 clips plus the final
    // triangle give n - 2.
    while (remaining > 3) {
        int p = prev[static_cast<size_t>(v)];
        int q = next[static_cast<size_t>(v)];
        a = at(p), b = at(v);
        Vec2f c = at(q);
        // The comparison is strict: a straight corner would produce a triangle without area, so it
        // is not taken as an ear.
        bool ear = sign * cross(b - a, c - b) > 0.0f;
        if (ear) {
            // Walks the rest of the ring, from the vertex after q up to but not including p.
            // Vertices already clipped are no longer linked and so cannot block an ear.
            for (int k = next[static_cast<size_t>(q)]; k != p; k = next[static_cast<size_t>(k)]) {
                Vec2f x = at(k);
                // Another ring vertex may share its position with a corner, for instance where an
                // outline touches itself. It would pass the inclusive triangle test and block a
                // valid ear, so it is compared by position and skipped.
                if ((x == a) || (x == b) || (x == c)) continue;
                if (point_in_triangle(x, a, b, c, sign)) {
                    ear = false;
                    break;
                }
            }
        }
        // A ring with no ear left is not simple; clipping anyway still ends.
        if (ear || misses > remaining) {
            indices.insert(indices.end(), {p, v, q});
            next[static_cast<size_t>(p)] = q;
            prev[static_cast<size_t>(q)] = p;
            --remaining;
            misses = 0;
            // v has just been unlinked, so the search must move to a vertex still in the ring.
            v = q;
        } else {
            // Counts failed corners since the last clip. With 5 vertices left, six misses in a row
            // exceed a full lap, and the next corner is clipped whether or not it is an ear, so
            // the loop cannot run forever.
            ++misses;
            v = q;
        }
    }
    int p = prev[static_cast<size_t>(v)];
    int q = next[static_cast<size_t>(v)];
    indices.insert(indices.end(), {p, v, q});
    return true;
}

// ---- Fills ------------------------------------------------------------------------------

void Tessellator::fill_points(std::span<const Vec2f> points, const Color* colors, Color color) {
    // Device points without repeats (a closing repeat of the first point included).
    _device.clear();
    // Stays empty for a single colour; otherwise it runs parallel to _device, so each point
    // dropped below must drop its colour too.
    _colors.clear();
    const float merge2 = MERGE_DISTANCE * MERGE_DISTANCE;
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2f d = _transform.apply(points[i]);
        // One bad point cancels the whole shape. Nothing has been written to the output yet, so no
        // cleanup is needed.
        if (!finite(d)) return;
        // The distance is measured to the last point kept, not the last one read, so a run of tiny
        // steps still yields a point once it has moved far enough. Of a group of repeats, the
        // first one's colour survives.
        if (!_device.empty() && dot(d - _device.back(), d - _device.back()) < merge2) continue;
        _device.push_back(d);
        if (colors) _colors.push_back(colors[i]);
    }
    // A loop because several trailing points may lie on the first one. The size check leaves at
    // least one point for the comparison.
    while (_device.size() > 1 &&
           dot(_device.front() - _device.back(), _device.front() - _device.back()) < merge2) {
        _device.pop_back();
        if (colors) _colors.pop_back();
    }
    // Also filters out shapes that shrank to fewer than three distinct points, or to no area,
    // under the transform. Past this line the perimeter below cannot be zero.
    if (!triangulate(_device, _tris)) return;

    size_t n = _device.size();
    int base = static_cast<int>(_out->vertices.size());
    if (_fringe <= 0.0f) {
        uint32_t solid = pack(color, 1.0f);
        for (size_t i = 0; i < n; ++i) push(_device[i], colors ? pack(_colors[i], 1.0f) : solid);
        int* w = grow_indices(_tris.size());
        for (int t : _tris) *w++ = base + t;
        return;
    }

    // Edge i runs from point i to point i + 1; its normal is turned outward below.
    float area2 = 0.0f, perimeter = 0.0f;
    _normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2f a = _device[i], b = _device[i + 1 == n ? 0 : i + 1];
        area2 += cross(a, b);
        Vec2f e = b - a;
        float len = std::sqrt(dot(e, e));
        perimeter += len;
        float inv = len > 0.0f ? 1.0f / len : 0.0f;
        // For positive area this is the outward side: on the square (0,0), (1,0), (1,1), (0,1) the
        // top edge (1, 0) gets the normal (0, -1). Negative area means the opposite winding, and
        // the normals are flipped below.
        _normals[i] = {e.y * inv, -e.x * inv};
    }
    if (area2 < 0.0f) {
        for (Vec2f& nm : _normals) nm = nm * -1.0f;
    }
    // Small shapes: the core shrinks to nothing and the colour fades by coverage.
    float rho = std::fabs(area2) / perimeter;
    // rho is twice the area over the perimeter, which is the radius for a disc. Capping the inset
    // at rho stops the core from turning inside out. A 0.8 px square with a 1 px fringe has rho
    // 0.4, so the core collapses to its centre, the outset grows to 0.6 and fade is 0.16 * 3 =
    // 0.48.
    float inset = std::min(0.5f * _fringe, rho);
    float outset = _fringe - inset;
    float fade = small_shape_alpha(rho, _fringe);

    uint32_t core = pack(color, fade), edge = pack(color, 0.0f);
    _out->vertices.reserve(_out->vertices.size() + 2 * n);
    for (size_t i = 0; i < n; ++i) {
        Vec2f n0 = _normals[i == 0 ? n - 1 : i - 1], n1 = _normals[i];
        Vec2f m = miter(n0, n1, n0);
        if (colors) {
            core = pack(_colors[i], fade);
            edge = pack(_colors[i], 0.0f);
        }
        // Core and edge vertices alternate, so point i has its core at 2i and its transparent edge
        // at 2i + 1. The index code below depends on this order.
        push(_device[i] - m * inset, core);
        push(_device[i] + m * outset, edge);
    }
    // Room for the interior plus two triangles of fringe per edge. A square needs 6 + 24 = 30
    // indices over 8 vertices.
    int* w = grow_indices(_tris.size() + 6 * n);
    for (int t : _tris) *w++ = base + 2 * t;
    for (size_t i = 0; i < n; ++i) {
        int in0 = base + static_cast<int>(2 * i);
        int in1 = base + static_cast<int>(i + 1 == n ? 0 : 2 * (i + 1));
        w[0] = in0, w[1] = in0 + 1, w[2] = in1 + 1, w[3] = in0, w[4] = in1 + 1, w[5] = in1;
        w += 6;
    }
}

void Tessellator::fill_polygon(std::span<const Vec2f> points, Color color) {
    fill_points(points, nullptr, color);
}

void Tessellator::fill_polygon(std::span<const Vec2f> points, std::span<const Color> colors) {
    // fill_points reads colors[i] for each point without a bounds check, so the lengths must agree
    // before it is called.
    if (colors.size() != points.size()) return;
    fill_points(points, colors.data(), Color{});
}

void Tessellator::fill_rect(float x, float y, float w, float h, Color color) {
    // The negated comparisons turn away NaN as well as zero and negative sizes.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    Vec2f pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    fill_points(pts, nullptr, color);
}

namespace {

// Outline of a rectangle with arcs of `radius` in its corners, clockwise from the top left.
void rounded_rect_points(float x, float y, float w, float h, float radius, int corner_points,
                         std::vector<Vec2f>& out) {
    out.clear();
    // Callers must have checked that w and h are positive, because std::clamp requires its upper
    // bound not to be below the lower one.
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(w, h));
    Vec2f centers[4] = {{x + radius, y + radius},
                        {x + w - radius, y + radius},
                        {x + w - radius, y + h - radius},
                        {x + radius, y + h - radius}};
    // The first corner's arc, then the same turned a quarter at a time.
    thread_local std::vector<Vec2f> unit;
    // This arc runs from the left side of the corner circle, (-radius, 0), to its top, (0,
    // -radius). At radius 0 all points of a corner coincide, and the worker merges them into one
    // plain corner.
    Tessellator::arc_points({0.0f, 0.0f}, radius, PI, 1.5f * PI, std::max(2, corner_points), unit);
    for (int c = 0; c < 4; ++c) {
        for (Vec2f u : unit) {
            Vec2f r = u;
            // (x, y) to (-y, x) is a clockwise quarter turn on screen. For the top right corner it
            // takes (-r, 0) to (0, -r), which is where that arc must begin.
            for (int q = 0; q < c; ++q) r = {-r.y, r.x};
            out.push_back({centers[c].x + r.x, centers[c].y + r.y});
        }
    }
}

void chamfered_rect_points(float x, float y, float w, float h, float chamfer,
                           std::vector<Vec2f>& out) {
    // At either limit some points coincide and are merged later. A 10 by 6 rectangle with chamfer
    // 5 gets k = 3, so the two points on each short side meet and a hexagon remains.
    float k = std::clamp(chamfer, 0.0f, 0.5f * std::min(w, h));
    out.assign({{x + k, y},
                {x + w - k, y},
                {x + w, y + k},
                {x + w, y + h - k},
                {x + w - k, y + h},
                {x + k, y + h},
                {x, y + h - k},
                {x, y + k}});
}

}  // namespace

void Tessellator::fill_rounded_rect(float x, float y, float w, float h, float radius, Color color) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    // The radius is limited here as well as in rounded_rect_points, because the point count has to
    // fit the arc actually drawn. It is scaled since the arc tolerance is in device pixels.
    float device_r = std::min(radius, 0.5f * std::min(w, h)) * _transform.average_scale();
    int count = auto_point_count(device_r, 0.5f * PI);
    rounded_rect_points(x, y, w, h, radius, count, _local);
    fill_points(_local, nullptr, color);
}

void Tessellator::fill_chamfered_rect(float x, float y, float w, float h, float chamfer,
                                      Color color) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    chamfered_rect_points(x, y, w, h, chamfer, _local);
    fill_points(_local, nullptr, color);
}

void Tessellator::fill_disc(Vec2f center, float radius, Color color, int point_count) {
    if (!(radius > 0.0f)) return;
    // An automatic count includes the repeated end of the turn, so one is taken off to get
    // distinct corners. Requests below 3 cannot form a polygon and fall back to the automatic
    // count.
    int count = point_count >= 3 ? point_count
                                 : auto_point_count(radius * _transform.average_scale(), TAU) - 1;
    // Corners sit a little outside the circle so the polygon has the disc's area.
    float n = static_cast<float>(count);
    // A regular n-gon of circumradius R has area n / 2 * R * R * sin(TAU / n); setting that equal
    // to pi * radius * radius gives this factor. With 8 corners it is about 1.054, with 16 about
    // 1.013.
    float r = radius * std::sqrt(TAU / (n * std::sin(TAU / n)));
    // Ends one step short of a full turn so the first corner is not emitted twice.
    arc_points(center, r, 0.0f, TAU * (n - 1.0f) / n, count, _local);
    fill_points(_local, nullptr, color);
}

void Tessellator::fill_ring(Vec2f center, float inner_radius, float outer_radius, float start,
                            float end, int point_count, Color color) {
    inner_radius = std::max(0.0f, inner_radius);
    if (!(outer_radius > inner_radius)) return;
    // The small tolerance lets a span that lost a little to float rounding, such as (start + TAU)
    // - start, still count as a full turn.
    bool full = std::fabs(end - start) >= TAU - 1e-4f;
    if (inner_radius <= 0.0f) {
        if (full) {
            fill_disc(center, outer_radius, color, point_count);
            return;
        }
        // A sector: the centre and the arc.
        int count = point_count >= 2
                        ? point_count
                        : auto_point_count(outer_radius * _transform.average_scale(), end - start);
        arc_points(center, outer_radius, start, end, count, _local);
        // Appending the centre closes the sector with two straight sides. Beyond half a turn the
        // outline is concave there, and triangulate goes through ear clipping.
        _local.push_back(center);
        fill_points(_local, nullptr, color);
        return;
    }
    // A band is a stroke along its middle circle.
    float mid = 0.5f * (inner_radius + outer_radius);
    // Radii 4 and 6 become a stroke of width 2 at radius 5. The ends of a partial band are
    // therefore the butt ends of a stroke, and stroke_arc closes a full turn.
    stroke_arc(center, mid, start, end, point_count, outer_radius - inner_radius, color);
}

// ---- Strokes ----------------------------------------------------------------------------

void Tessellator::stroke_points(std::span<const Vec2f> points, const Color* colors, Color color,
                                float width, bool closed) {
    float half = 0.5f * width * _transform.average_scale();
    if (!(half > 0.0f) || !std::isfinite(half)) return;
    const float merge2 = MERGE_DISTANCE * MERGE_DISTANCE;
    _device.clear();
    _colors.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2f d = _transform.apply(points[i]);
        if (!finite(d)) return;
        if (!_device.empty() && dot(d - _device.back(), d - _device.back()) < merge2) continue;
        _device.push_back(d);
        // Filled even for a single colour, unlike in fill_points, because the two-point case below
        // reads _colors directly.
        _colors.push_back(colors ? colors[i] : color);
    }
    if (closed) {
        while (_device.size() > 1 && length(_device.front() - _device.back()) < MERGE_DISTANCE) {
            _device.pop_back();
            _colors.pop_back();
        }
        // Two distinct points have no area to go round, so a closed path of that size is drawn as
        // one open segment.
        if (_device.size() < 3) closed = false;
    }
    size_t n = _device.size();
    if (n < 2) return;

    float f = _fringe;
    float fade = 1.0f;
    // Lines thinner than the fringe keep the fringe's width and fade by coverage.
    if (f > 0.0f && 2.0f * half < f) {
        // A 0.5 px line with a 1 px fringe gets fade 0.5 and half 0.5, so core is 0 and outer is
        // 1. The ramp rises to 0.5 over a total width of 2, which sums to the same 0.5 px of
        // coverage.
        fade = 2.0f * half / f;
        half = 0.5f * f;
    }
    float core = f > 0.0f ? half - 0.5f * f : half;
    float outer = f > 0.0f ? half + 0.5f * f : half;
    bool thin = f > 0.0f && core <= 1e-4f;

    size_t segments = closed ? n : n - 1;
    _normals.resize(segments);
    for (size_t i = 0; i < segments; ++i) {
        Vec2f t = normalized(_device[(i + 1) % n] - _device[i]);
        _normals[i] = {-t.y, t.x};
    }
    if (!closed && n == 2 && f > 0.0f) {
        float len = length(_device[1] - _device[0]);
        // The same fading applied along the length, multiplied with any fading for width, so a
        // short thin dash loses alpha for both.
        if (len < f) fade *= len / f;
        // A single segment is a box: a core and a fringe all round, as a rectangle is filled.
        Vec2f m = _normals[0];
        Vec2f t{m.y, -m.x};
        // Limited to half the length so the core ends meet at the midpoint instead of crossing.
        // For a 0.6 px segment with a 1 px fringe both move in by 0.3.
        float in = std::min(0.5f * f, 0.5f * len);
        Vec2f a = _device[0] + t * in, b = _device[1] - t * in;
        Vec2f a_out = _device[0] - t * (0.5f * f), b_out = _device[1] + t * (0.5f * f);
        float side = std::max(core, 0.0f);
        uint32_t c0 = pack(_colors[0], fade), c1 = pack(_colors[1], fade);
        uint32_t e0 = pack(_colors[0], 0.0f), e1 = pack(_colors[1], 0.0f);
        int base = static_cast<int>(_out->vertices.size());
        // Vertices 0 to 3 are the core corners and 4 to 7 the matching outer corners in the same
        // order. The table below relies on that: two core triangles, then two for each of the four
        // sides, make 30 indices.
        push(a + m * side, c0);
        push(b + m * side, c1);
        push(b - m * side, c1);
        push(a - m * side, c0);
        push(a_out + m * outer, e0);
        push(b_out + m * outer, e1);
        push(b_out - m * outer, e1);
        push(a_out - m * outer, e0);
        int* w = grow_indices(30);
        int tris[30] = {0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 1, 1, 5, 6,
                        1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
        for (int i = 0; i < 30; ++i) w[i] = base + tris[i];
        return;
    }

    // Each cross-section is `k` vertices from the left edge to the right edge;
    // neighbouring sections are joined by k - 1 quads.
    int k = f <= 0.0f ? 2 : (thin ? 3 : 4);
    uint32_t solid_core = pack(color, fade), solid_edge = pack(color, 0.0f);
    auto emit_section = [&](Vec2f p, Vec2f m, size_t vertex, bool cap) {
        uint32_t c = colors ? pack(_colors[vertex], fade) : solid_core;
        uint32_t e = colors ? pack(_colors[vertex], 0.0f) : solid_edge;
        // A cap section is transparent across its whole width, which makes the line fade out
        // lengthwise at its ends.
        if (cap) c = e;
        if (f <= 0.0f) {
            push(p + m * half, c);
            push(p - m * half, c);
        } else if (thin) {
            push(p + m * outer, e);
            push(p, c);
            push(p - m * outer, e);
        } else {
            push(p + m * outer, e);
            push(p + m * core, c);
            push(p - m * core, c);
            push(p - m * outer, e);
        }
    };
    // s0 and s1 are the first vertices of two sections, each holding k consecutive vertices in the
    // same side-to-side order.
    auto join_sections = [&](int s0, int s1) {
        int* w = grow_indices(static_cast<size_t>(6 * (k - 1)));
        for (int j = 0; j + 1 < k; ++j) {
            int a = s0 + j, b = s0 + j + 1, c = s1 + j + 1, d = s1 + j;
            w[0] = a, w[1] = b, w[2] = c, w[3] = a, w[4] = c, w[5] = d;
            w += 6;
        }
    };

    int first_section = static_cast<int>(_out->vertices.size());
    for (size_t i = 0; i < n; ++i) {
        Vec2f m;
        Vec2f p = _device[i];
        if (closed) {
            // Adding segments before subtracting keeps the unsigned index from wrapping below zero
            // at the first point, whose previous edge is the closing one.
            Vec2f n0 = _normals[(i + segments - 1) % segments], n1 = _normals[i];
            m = miter(n0, n1, n0);
        } else if (i == 0) {
            m = _normals[0];
        } else if (i == n - 1) {
            m = _normals[segments - 1];
        } else {
            m = miter(_normals[i - 1], _normals[i], _normals[i - 1]);
        }
        // Butt ends: the ramp straddles the end point, half inside, half beyond.
        if (!closed && f > 0.0f && (i == 0 || i == n - 1)) {
            Vec2f t = i == 0 ? Vec2f{-_normals[0].y, _normals[0].x}
                             : Vec2f{_normals[segments - 1].y, -_normals[segments - 1].x};
            // t points out of the line at this end.
            float seg =
                i == 0 ? length(_device[1] - _device[0]) : length(_device[n - 1] - _device[n - 2]);
            float in = std::min(0.5f * f, 0.5f * seg);
            if (i == n - 1) {
                // The previous point's section was the last thing emitted, so it starts exactly k
                // vertices back. The cap must come after this section, or s - k would point at the
                // wrong vertices.
                int s = static_cast<int>(_out->vertices.size());
                emit_section(p - t * in, m, i, false);
                join_sections(s - k, s);
                int cap = static_cast<int>(_out->vertices.size());
                emit_section(p + t * (0.5f * f), m, i, true);
                join_sections(s, cap);
            } else {
                // At the start the cap is emitted first and the solid section second, which leaves
                // the solid one directly behind the next point's section, where s - k expects it.
                int cap = static_cast<int>(_out->vertices.size());
                emit_section(p + t * (0.5f * f), m, i, true);
                int s = static_cast<int>(_out->vertices.size());
                emit_section(p - t * in, m, i, false);
                join_sections(cap, s);
                first_section = s;
            }
            continue;
        }
        int s = static_cast<int>(_out->vertices.size());
        emit_section(p, m, i, false);
        if (i > 0) join_sections(s - k, s);
    }
    if (closed) {
        // The loop joined each section to the one before it; this adds the missing strip from the
        // last point back to the first. Four points give three joins in the loop and one here.
        int last = static_cast<int>(_out->vertices.size()) - k;
        join_sections(last, first_section);
    }
}

void Tessellator::stroke_polyline(std::span<const Vec2f> points, float width, Color color,
                                  bool closed) {
    stroke_points(points, nullptr, color, width, closed);
}

void Tessellator::stroke_polyline(std::span<const Vec2f> points, std::span<const Color> colors,
                                  float width, bool closed) {
    if (colors.size() != points.size()) return;
    stroke_points(points, colors.data(), Color{}, width, closed);
}

void Tessellator::stroke_segments(std::span<const Vec2f> points, float width, Color color) {
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty span. Each pair
    // is a stroke of its own, with butt ends and no join to its neighbours.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        stroke_points(points.subspan(i, 2), nullptr, color, width, false);
    }
}

void Tessellator::stroke_line(Vec2f from, Vec2f to, float width, Color color) {
    // If both ends fall on the same device point they are merged, and nothing is drawn.
    Vec2f pts[2] = {from, to};
    stroke_points(pts, nullptr, color, width, false);
}

void Tessellator::stroke_arc(Vec2f center, float radius, float start, float end, int point_count,
                             float width, Color color) {
    if (!(radius > 0.0f)) return;
    bool full = std::fabs(end - start) >= TAU - 1e-4f;
    int count = point_count >= 2
                    ? point_count
                    : auto_point_count(radius * _transform.average_scale(), end - start);
    if (full) {
        // A whole circle closes on itself rather than meeting end to end.
        int n = std::max(3, count - 1);
        // Keeps the direction of the sweep but limits it to one turn, so a longer span does not
        // overlap itself.
        float dir = end >= start ? 1.0f : -1.0f;
        arc_points(center, radius, start, start + dir * TAU * static_cast<float>(n - 1) / n, n,
                   _local);
        stroke_points(_local, nullptr, color, width, true);
        return;
    }
    arc_points(center, radius, start, end, count, _local);
    stroke_points(_local, nullptr, color, width, false);
}

void Tessellator::stroke_circle(Vec2f center, float radius, float width, Color color,
                                int point_count) {
    // stroke_arc takes one point off for a full turn, so one is added here: asking for 12 passes
    // 13 and draws 12 corners. Zero is passed through to request the automatic count.
    stroke_arc(center, radius, 0.0f, TAU, point_count > 0 ? point_count + 1 : 0, width, color);
}

void Tessellator::stroke_rect(float x, float y, float w, float h, float width, Color color) {
    // No size check is needed. With zero height or width the repeated corners merge, two points
    // remain, and the outline becomes a single line.
    Vec2f pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    stroke_points(pts, nullptr, color, width, true);
}

void Tessellator::stroke_rounded_rect(float x, float y, float w, float h, float radius, float width,
                                      Color color) {
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    float device_r = std::min(radius, 0.5f * std::min(w, h)) * _transform.average_scale();
    int count = auto_point_count(device_r, 0.5f * PI);
    rounded_rect_points(x, y, w, h, radius, count, _local);
    stroke_points(_local, nullptr, color, width, true);
}

void Tessellator::stroke_chamfered_rect(float x, float y, float w, float h, float chamfer,
                                        float width, Color color) {
    // Beyond skipping empty shapes, this guards the std::clamp in the outline helper, which needs
    // a non-negative upper bound.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    chamfered_rect_points(x, y, w, h, chamfer, _local);
    stroke_points(_local, nullptr, color, width, true);
}

// ---- Textures and meshes --------------------------------------------------------------------

void Tessellator::textured_rect(float x, float y, float w, float h, Vec2f uv0, Vec2f uv1,
                                Color tint) {
    Vec2f corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Paired with the corners by position: uv0 belongs to (x, y) and uv1 to the opposite corner.
    // Exchanging a component between them mirrors the image along that axis.
    Vec2f uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
    int base = static_cast<int>(_out->vertices.size());
    for (int i = 0; i < 4; ++i) {
        Vec2f d = _transform.apply(corners[i]);
        if (!finite(d)) {
            // Takes back the corners already pushed. Indices are written only after the loop, so
            // none refer to the removed vertices.
            _out->vertices.resize(static_cast<size_t>(base));
            return;
        }
        push(d, pack(tint, 1.0f));
        // push() has stored the solid texel's coordinate, which must be replaced for the texture
        // to show.
        _out->vertices.back().u = uvs[i].x;
        _out->vertices.back().v = uvs[i].y;
    }
    int* out = grow_indices(6);
    out[0] = base, out[1] = base + 1, out[2] = base + 2;
    out[3] = base, out[4] = base + 2, out[5] = base + 3;
}

void Tessellator::mesh(const Mesh& mesh, const Transform2D& instance, Color modulate) {
    if (!mesh.is_valid()) return;
    mesh_unchecked(mesh, instance, modulate);
}

void Tessellator::mesh_instances(const Mesh& mesh, std::span<const Transform2D> transforms,
                                 std::span<const Color> colors) {
    // Validity does not depend on the transform, so one check covers all instances. An instance
    // with non-finite positions is dropped on its own and the rest are still drawn.
    if (!mesh.is_valid()) return;
    for (size_t i = 0; i < transforms.size(); ++i) {
        mesh_unchecked(mesh, transforms[i], i < colors.size() ? colors[i] : Color{1, 1, 1, 1});
    }
}

void Tessellator::mesh_unchecked(const Mesh& mesh, const Transform2D& instance, Color modulate) {
    Transform2D t = _transform * instance;
    int base = static_cast<int>(_out->vertices.size());
    const size_t n = mesh.positions.size();
    // A colour list shorter than the positions is ignored as a whole, so mesh.colors[i] is read
    // only when it covers each vertex.
    const bool has_colors = mesh.colors.size() >= n;
    const uint32_t plain = pack(modulate, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        Vec2f d = t.apply(mesh.positions[i]);
        if (!finite(d)) {
            _out->vertices.resize(static_cast<size_t>(base));
            return;
        }
        push(d, has_colors ? pack(mesh.colors[i] * modulate, 1.0f) : plain);
    }
    // Mesh indices count from the mesh's own first vertex and are shifted by base to where this
    // copy was placed.
    int* w = grow_indices(mesh.indices.size());
    for (uint32_t i : mesh.indices) *w++ = base + static_cast<int>(i);
    // Runs last because it moves vertices that were just pushed and appends a ring after them; the
    // interior triangles follow the moved vertices without changes to their indices.
    if (_fringe > 0.0f && mesh.outline.size() >= 3) feather_outline(mesh.outline, base);
}

void Tessellator::feather_outline(const std::vector<uint32_t>& outline, int base) {
    const size_t n = outline.size();
    auto vertex = [&](size_t k) -> CanvasVertex& {
        return _out->vertices[static_cast<size_t>(base) + outline[k]];
    };
    float area2 = 0.0f;
    _normals.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const CanvasVertex& a = vertex(k);
        const CanvasVertex& b = vertex(k + 1 == n ? 0 : k + 1);
        area2 += a.x * b.y - b.x * a.y;
        Vec2f e = normalized(Vec2f{b.x - a.x, b.y - a.y});
        _normals[k] = {e.y, -e.x};
    }
    // Without area there is no outward side. Returning before any vertex has moved leaves the mesh
    // drawn without a fringe.
    if (std::fabs(area2) < 1e-9f) return;
    if (area2 < 0.0f) {
        for (Vec2f& nm : _normals) nm = nm * -1.0f;
    }
    // The edge vertices move in by half the fringe and a transparent copy sits
    // half the fringe outside, as for a filled polygon.
    int ring = static_cast<int>(_out->vertices.size());
    float half = 0.5f * _fringe;
    // This has to be a second pass: the normals come from the unmoved positions, and moving
    // vertices while computing them would skew the neighbouring edges.
    for (size_t k = 0; k < n; ++k) {
        Vec2f m = miter(_normals[k == 0 ? n - 1 : k - 1], _normals[k], _normals[k]);
        CanvasVertex& v = vertex(k);
        // Copied before v moves, so both offsets start from the ideal edge. Colour and texture
        // coordinate are copied too, and only alpha is cleared. v must not be used after the
        // push_back below, which may reallocate the vertices it refers to.
        CanvasVertex outer = v;
        outer.x += m.x * half;
        outer.y += m.y * half;
        outer.a = 0;
        v.x -= m.x * half;
        v.y -= m.y * half;
        _out->vertices.push_back(outer);
    }
    int* w = grow_indices(6 * n);
    for (size_t k = 0; k < n; ++k) {
        size_t j = k + 1 == n ? 0 : k + 1;
        // Inner vertices are looked up through the outline list, since they can lie anywhere in
        // the mesh, while the outer ones were appended in outline order and are consecutive from
        // ring.
        int i0 = base + static_cast<int>(outline[k]), i1 = base + static_cast<int>(outline[j]);
        int o0 = ring + static_cast<int>(k), o1 = ring + static_cast<int>(j);
        w[0] = i0, w[1] = o0, w[2] = o1, w[3] = i0, w[4] = o1, w[5] = i1;
        w += 6;
    }
}

}  // namespace zivolo
