#pragma once

// Amounts of the three resources: sparks dropped by enemies, details earned by
// waves, cores earned by bosses. The same shape serves as a wallet, a price, a
// reward and a run's totals.

#include <cstdint>

#include "platform/value.hpp"

namespace zivolo {

struct ResourceAmounts {
    int64_t details = 0;
    int64_t cores = 0;
    int64_t sparks = 0;

    // Key order of the keyed record. Readers go by key; the order only follows
    // what each screen lists first.
    enum class Order { details_first, sparks_first };

    // {"details", "cores", "sparks"}, or {"sparks", "details", "cores"}.
    Dict to_dict(Order order = Order::details_first) const;
    // Reads the three keys by name; a missing key or one that is not an
    // integer counts as 0.
    static ResourceAmounts from_dict(const Dict& record);

    friend bool operator==(const ResourceAmounts&, const ResourceAmounts&) = default;
};

}  // namespace zivolo
