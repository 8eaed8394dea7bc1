#include "core/battle/focus_beam.hpp"

#include "core/battle/record_reader.hpp"

namespace zivolo {

Dict FocusBeam::to_dict() const {
    Dict d;
    d.reserve(9);
    d.set("from", from);
    d.set("to", to);
    d.set("ttl", ttl);
    d.set("duration", duration);
    d.set("timer", timer);
    d.set("damage", damage);
    d.set("module", static_cast<long long>(module));
    d.set("target_id", static_cast<long long>(target_id));
    d.set("radius", radius);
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
    if (!r.ok()) return std::nullopt;
    return b;
}

}  // namespace zivolo
