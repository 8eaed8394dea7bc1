/*
 * Stores a tower build as a keyed record and reads it back under the same three keys. Reading
 * checks both arrays and the angle first and only then fills a TowerBuild, so a rejected record
 * yields no half-filled one. Both directions must agree on key names and element types.
 */
#include "view/screens/tower_build.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

Dict TowerBuild::to_dict() const {
    Dict d;
    d.set("module_slots", Int32Array(module_slots.begin(), module_slots.end()));
    d.set("module_levels", Int32Array(module_levels.begin(), module_levels.end()));
    d.set("ring_angle", ring_angle);
    return d;
}

std::optional<TowerBuild> TowerBuild::from_dict(const Value& value) {
    const Dict* d = value.dict();
    if (!d) return std::nullopt;
    const auto* slots = d->get("module_slots").get<Int32Array>();
    const auto* levels = d->get("module_levels").get<Int32Array>();
    if (!slots || slots->size() != SLOT_COUNT) return std::nullopt;
    if (!levels || levels->size() != WEAPON_COUNT) return std::nullopt;
    const bool slots_ok = std::all_of(slots->begin(), slots->end(), [](int32_t s) {
        return s >= EMPTY_SLOT && s < WEAPON_COUNT;
    });
    const bool levels_ok =
        std::all_of(levels->begin(), levels->end(), [](int32_t l) { return l >= 0; });
    if (!slots_ok || !levels_ok) return std::nullopt;

    double angle = 0.0;
    if (const Value* a = d->find("ring_angle")) {
        if (!a->is_int() && !a->is_real()) return std::nullopt;
        angle = a->as_number();
        if (!std::isfinite(angle)) return std::nullopt;
    }

    TowerBuild build;
    // The length checks above make these copies fit: std::copy has no bound of its own, so a
    // longer list would write past the fixed arrays.
    std::copy(slots->begin(), slots->end(), build.module_slots.begin());
    std::copy(levels->begin(), levels->end(), build.module_levels.begin());
    build.ring_angle = angle;
    return build;
}

}  // namespace zivolo
