#include "core/battle/enemy_grid.hpp"

#include <algorithm>
#include <cmath>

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
    std::fill(_start.begin(), _start.begin() + static_cast<std::ptrdiff_t>(cells + 1), uint16_t{0});
    _max_radius = 0.0;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Vec2f p = table.enemy_positions[k];
        const size_t cell = static_cast<size_t>(_row(p.y) * _columns + _column(p.x));
        cell_of[k] = static_cast<uint16_t>(cell);
        ++_start[cell + 1];
        _max_radius = std::max(_max_radius, static_cast<double>(table.enemy_radii[k]));
    }
    for (size_t c = 0; c < cells; ++c) {
        _start[c + 1] = static_cast<uint16_t>(_start[c + 1] + _start[c]);
    }
    // Filled in table order, so each bucket lists its enemies by index.
    std::array<uint16_t, MAX_SIDE * MAX_SIDE> next;
    std::copy(_start.begin(), _start.begin() + static_cast<std::ptrdiff_t>(cells), next.begin());
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        const size_t slot = next[cell_of[k]]++;
        const Vec2f p = table.enemy_positions[k];
        _x[slot] = p.x;
        _y[slot] = p.y;
        _radius[slot] = table.enemy_radii[k];
        _id[slot] = table.enemy_ids[k];
        _index[slot] = i;
    }
}

}  // namespace zivolo
