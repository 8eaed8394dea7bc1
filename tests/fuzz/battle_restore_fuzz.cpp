// Feeds arbitrary bytes to the battle's restore as a run file's battle record:
// whatever loads, played a while, must save into a record that loads again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "battle_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!zivolo::fuzz::battle_round_trip_holds(std::span<const uint8_t>(data, size))) std::abort();
    return 0;
}
