/*
 * Saves the filled part of a history as two parallel arrays and rebuilds it from them, refusing a
 * bad record whole.
 */
#include "core/battle/chain_history.hpp"

#include "core/battle/record_reader.hpp"

namespace zivolo {

Dict ChainHistory::to_dict() const {
    Vec2Array p(positions.begin(), positions.begin() + count);
    Float32Array t(times.begin(), times.begin() + count);
    Dict d;
    d.reserve(2);
    d.append_distinct("positions", std::move(p));
    d.append_distinct("times", std::move(t));
    return d;
}

std::optional<ChainHistory> ChainHistory::from_dict(const Dict& record) {
    RecordReader r(record);
    const Vec2Array& p = r.points("positions");
    const Float32Array& t = r.floats("times");
    // This comes before the loop because the size bounds the writes into the eight fixed slots.
    if (!r.ok() || p.size() != t.size() || p.empty() || p.size() > CAPACITY) return std::nullopt;
    ChainHistory h;
    for (size_t i = 0; i < p.size(); ++i) {
        // Equal times pass; 1.0, 2.0, 1.5 fails at i = 2.
        if (i > 0 && t[i] < t[i - 1]) return std::nullopt;
        h.positions[i] = p[i];
        h.times[i] = t[i];
    }
    h.count = static_cast<int>(p.size());
    return h;
}

}  // namespace zivolo
