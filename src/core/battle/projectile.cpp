/*
 * Turns a projectile into a keyed record and back, so that a saved battle can restore its shots.
 * to_dict writes the kind as a name and from_dict maps the name back through the same table.
 * Reading goes through one RecordReader that gathers failures, and the result is judged once,
 * after the last key. Both methods go through the keys in the same order, which lets the reader
 * step from entry to entry without look-ups.
 */
#include "core/battle/projectile.hpp"

#include <array>

#include "core/battle/record_reader.hpp"

namespace zivolo {

namespace {
// Indexed by the enum's value, so the order must follow ProjectileKind: mine is 4 and takes entry
// 4. These words go into saved records; renaming one makes records that hold the old word
// unreadable.
constexpr std::array<std::string_view, 5> KIND_NAMES = {"core_charge", "cannon", "ricochet",
                                                        "homing", "mine"};
}

std::string_view projectile_kind_name(ProjectileKind kind) {
    // A value outside the enum gives an empty name, which parse_projectile_kind matches to
    // nothing.
    const size_t i = static_cast<size_t>(kind);
    return i < KIND_NAMES.size() ? KIND_NAMES[i] : std::string_view();
}

std::optional<ProjectileKind> parse_projectile_kind(std::string_view text) {
    for (size_t i = 0; i < KIND_NAMES.size(); ++i) {
        if (KIND_NAMES[i] == text) return static_cast<ProjectileKind>(i);
    }
    return std::nullopt;
}

Dict Projectile::to_dict() const {
    Dict d;
    d.reserve(24);
    d.append_distinct("id", static_cast<long long>(id));
    d.append_distinct("kind", projectile_kind_name(kind));
    d.append_distinct("module", static_cast<long long>(module));
    d.append_distinct("position", position);
    d.append_distinct("previous", previous);
    d.append_distinct("velocity", velocity);
    d.append_distinct("target_id", static_cast<long long>(target_id));
    d.append_distinct("ttl", ttl);
    d.append_distinct("damage", damage);
    d.append_distinct("radius", radius);
    d.append_distinct("bounces", static_cast<long long>(bounces));
    d.append_distinct("timer", timer);
    d.append_distinct("hit_ids", Int32Array(hit_ids.begin(), hit_ids.end()));
    d.append_distinct("rank", static_cast<long long>(rank));
    d.append_distinct("pierces", static_cast<long long>(pierces));
    d.append_distinct("bounce_power", bounce_power);
    d.append_distinct("secondary", secondary);
    d.append_distinct("generation", static_cast<long long>(generation));
    d.append_distinct("split_done", split_done);
    d.append_distinct("payload_done", payload_done);
    d.append_distinct("explosion_radius", explosion_radius);
    d.append_distinct("chain_triggered", chain_triggered);
    return d;
}

std::optional<Projectile> Projectile::from_dict(const Dict& record) {
    RecordReader r(record);
    Projectile p;
    p.id = r.integer("id");
    // Kept aside because p.kind can't hold an unknown name; read second to stay in step with the
    // written order.
    const std::optional<ProjectileKind> kind = parse_projectile_kind(r.text("kind"));
    p.module = r.integer("module");
    p.position = r.point("position");
    p.previous = r.point("previous");
    p.velocity = r.point("velocity");
    p.target_id = r.integer("target_id");
    p.ttl = r.real("ttl");
    p.damage = r.real("damage");
    p.radius = r.real("radius");
    p.bounces = r.integer("bounces");
    p.timer = r.real("timer");
    // Refers into the record or to the reader's shared empty array; copied only after the size
    // check.
    const Int32Array& hits = r.ints("hit_ids");
    p.rank = r.integer("rank");
    p.pierces = r.integer("pierces");
    p.bounce_power = r.real("bounce_power");
    p.secondary = r.flag_or("secondary", false);
    p.generation = r.integer_or("generation", 0);
    p.split_done = r.flag_or("split_done", false);
    p.payload_done = r.flag_or("payload_done", false);
    p.explosion_radius = r.real_or("explosion_radius", 0.0);
    p.chain_triggered = r.flag_or("chain_triggered", false);
    // hit_ids has room for MAX_HIT_IDS, so the length is settled before the first push_back.
    if (!r.ok() || !kind || hits.size() > MAX_HIT_IDS) return std::nullopt;
    p.kind = *kind;
    for (int32_t id : hits) p.hit_ids.push_back(id);
    return p;
}

}  // namespace zivolo
