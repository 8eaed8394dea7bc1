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

#include <array>
#include <cstdint>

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

    // What a bucket holds of an enemy, copied out of the table so a search
    // reads one place in memory.
    struct Entry {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
        int32_t id = 0;
        int32_t index = 0;  // in the table
    };

    static constexpr int MAX_SIDE = 32;          // buckets along each side at most
    static constexpr double TARGET_CELL = 32.0;  // px

    // Sorts every enemy of the table into the buckets over area.
    void build(const EnemyTable& table, Rect2 area, Stamp stamp);
    const Stamp& stamp() const { return _stamp; }
    // Largest body radius in the table when it was built.
    double max_radius() const { return _max_radius; }

    // Calls visit(entry) once for every enemy whose centre may lie in the box
    // [x0, x1] x [y0, y1], in no particular order.
    template <class Visit>
    void visit_box(double x0, double y0, double x1, double y1, Visit&& visit) const {
        const int c0 = _column(x0), c1 = _column(x1);
        const int r0 = _row(y0), r1 = _row(y1);
        // The buckets of one row lie side by side, so each row is one run.
        for (int r = r0; r <= r1; ++r) {
            const int end = _start[static_cast<size_t>(r * _columns + c1 + 1)];
            for (int k = _start[static_cast<size_t>(r * _columns + c0)]; k < end; ++k) {
                visit(_items[static_cast<size_t>(k)]);
            }
        }
    }

private:
    static int _bucket(double v, double origin, double inverse, int count) {
        const double b = (v - origin) * inverse;
        // Below 0 and not a number go to the first bucket, past the last to
        // the last; truncation is the floor here.
        return static_cast<int>(plane::clamp_between(b, 0.0, static_cast<double>(count - 1)));
    }
    int _column(double x) const { return _bucket(x, _origin.x, _inverse_w, _columns); }
    int _row(double y) const { return _bucket(y, _origin.y, _inverse_h, _rows); }

    Stamp _stamp;
    Vec2 _origin;
    double _inverse_w = 1.0;
    double _inverse_h = 1.0;
    int _columns = 1;
    int _rows = 1;
    double _max_radius = 0.0;
    std::array<uint16_t, MAX_SIDE * MAX_SIDE + 1> _start{};
    std::array<Entry, EnemyTable::CAPACITY> _items{};
};

}  // namespace zivolo
