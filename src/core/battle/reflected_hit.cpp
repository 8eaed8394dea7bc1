/*
 * Writes a reflected hit as a two-key record and reads it back, yielding nothing unless both the
 * id and a finite damage were found.
 */
#include "core/battle/reflected_hit.hpp"

#include "core/battle/record_reader.hpp"

namespace zivolo {

Dict ReflectedHit::to_dict() const {
    return Dict{{"id", static_cast<long long>(id)}, {"damage", damage}};
}

std::optional<ReflectedHit> ReflectedHit::from_dict(const Dict& record) {
    RecordReader r(record);
    ReflectedHit h;
    h.id = r.integer("id");
    h.damage = r.real("damage");
    if (!r.ok()) return std::nullopt;
    return h;
}

}  // namespace zivolo
