#include "core/battle/hit_id_list.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zivolo {
namespace {

HitIdList filled(int32_t first, size_t n) {
    HitIdList list;
    for (size_t i = 0; i < n; ++i) EXPECT_TRUE(list.push_back(first + static_cast<int32_t>(i)));
    return list;
}

std::vector<int32_t> ids_of(const HitIdList& list) {
    return std::vector<int32_t>(list.begin(), list.end());
}

// Short lists copy as a fixed block, longer ones by their length: both must
// give the ids held and nothing of what the target held before.
TEST(HitIdList, CopiesHoldExactlyTheIdsOfTheSource) {
    for (size_t n :
         {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{33}, HitIdList::CAPACITY}) {
        const HitIdList source = filled(100, n);
        const HitIdList built(source);
        HitIdList assigned = filled(5000, HitIdList::CAPACITY);
        assigned = source;
        HitIdList regrown = filled(7000, 3);
        regrown = source;
        const HitIdList* const copies[] = {&built, &assigned, &regrown};
        for (const HitIdList* copy : copies) {
            EXPECT_EQ(ids_of(*copy), ids_of(source)) << n;
            EXPECT_TRUE(*copy == source) << n;
            EXPECT_FALSE(copy->contains(5000)) << n;
            EXPECT_FALSE(copy->contains(7000)) << n;
        }
        // A copy of a list that was cut short holds only what is left.
        HitIdList cut = filled(100, HitIdList::CAPACITY);
        cut.retain([n](int32_t id) { return id < 100 + static_cast<int32_t>(n); });
        const HitIdList of_cut(cut);
        EXPECT_EQ(ids_of(of_cut), ids_of(source)) << n;
    }
}

}  // namespace
}  // namespace zivolo
