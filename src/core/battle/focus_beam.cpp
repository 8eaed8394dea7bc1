/*
 * Turns a beam into a keyed record and back, using the same nine keys on both sides.
 */
#include "core/battle/focus_beam.hpp"

#include "core/battle/record_reader.hpp"

namespace zivolo {

Dict FocusBeam::to_dict() const {
    Dict d;
    d.reserve(9);
    d.append_distinct("from", from);
    d.append_distinct("to", to);
    d.append_distinct("ttl", ttl);
    d.append_distinct("duration", duration);
    d.append_distinct("timer", timer);
    d.append_distinct("damage", damage);
    // The cast fixes one integer type, whichever type int64_t is on the platform.
    d.append_distinct("module", static_cast<long long>(module));
    d.append_distinct("target_id", static_cast<long long>(target_id));
    d.append_distinct("radius", radius);
    return d;
}

std::optional<FocusBeam> FocusBeam::from_dict(const Dict& record) {
    RecordReader r(record);
    FocusBeam b;
    b.from = r.point("from");
    b.to = r.point("to");
    b.ttl = r.real("ttl");
    b.duration = r.real("duration");
    b.timer = r.real("timer");
    b.damage = r.real("damage");
    b.module = r.integer("module");
    b.target_id = r.integer("target_id");
    b.radius = r.real("radius");
    // One check after all the reads covers every field, so a beam comes back whole or not at all.
    if (!r.ok()) return std::nullopt;
    return b;
}

}  // namespace zivolo
