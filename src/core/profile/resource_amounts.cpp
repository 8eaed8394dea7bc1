/*
 * Turns the amounts into a keyed record and back; reading by key makes both orders equivalent.
 */
#include "core/profile/resource_amounts.hpp"

namespace zivolo {

Dict ResourceAmounts::to_dict(Order order) const {
    if (order == Order::sparks_first) {
        return Dict{{"sparks", sparks}, {"details", details}, {"cores", cores}};
    }
    return Dict{{"details", details}, {"cores", cores}, {"sparks", sparks}};
}

ResourceAmounts ResourceAmounts::from_dict(const Dict& record) {
    ResourceAmounts a;
    // Nothing is clamped here: a stored -5 comes back as -5.
    a.details = record.get("details").as_int(0);
    a.cores = record.get("cores").as_int(0);
    a.sparks = record.get("sparks").as_int(0);
    return a;
}

}  // namespace zivolo
