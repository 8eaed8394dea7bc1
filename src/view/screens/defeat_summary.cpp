/*
 * Copies the lost run's numbers into one keyed record, with the rewards nested sparks first and
 * the tower added only when one is held.
 */
#include "view/screens/defeat_summary.hpp"

namespace zivolo {

Dict DefeatSummary::to_dict() const {
    Dict d;
    d.set("mode", mode);
    d.set("stage", Value(static_cast<long long>(stage)));
    d.set("wave", Value(static_cast<long long>(wave)));
    d.set("elapsed", elapsed);
    d.set("kills", Value(static_cast<long long>(kills)));
    d.set("rewards", rewards.to_dict(ResourceAmounts::Order::sparks_first));
    if (build) d.set("build", build->to_dict());
    d.set("can_retry", can_retry);
    return d;
}

}  // namespace zivolo
