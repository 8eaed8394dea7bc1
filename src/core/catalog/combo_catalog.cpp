/*
 * Answers lookups over the header's parallel recipe tables and holds no state. The uses test rests
 * on partner, and info first turns the id into the index shared by all tables.
 */
#include "core/catalog/combo_catalog.hpp"

namespace zivolo {

int ComboCatalog::index_of(std::string_view id) {
    for (int i = 0; i < COUNT; ++i) {
        if (IDS[i] == id) return i;
    }
    return -1;
}

std::string_view ComboCatalog::strip_card_prefix(std::string_view id) {
    if (id.starts_with(CARD_PREFIX)) id.remove_prefix(CARD_PREFIX.size());
    return id;
}

// Tests >= 0 because weapon 0 is a real partner: recipe 0 pairs {0, 1}, so partner(0, 1) returns
// 0.
bool ComboCatalog::uses(int index, ModuleKind weapon) {
    return partner(index, weapon) >= 0;
}

ModuleKind ComboCatalog::partner(int index, ModuleKind weapon) {
    if (index < 0 || index >= COUNT) return -1;
    const auto& pair = PAIRS[index];
    if (pair[0] == weapon) return pair[1];
    if (pair[1] == weapon) return pair[0];
    return -1;
}

Dict ComboCatalog::info(std::string_view id) {
    const int i = index_of(id);
    if (i < 0) return {};
    return Dict{
        {"id", IDS[i]},
        {"title", TITLES[i]},
        {"description", DESCRIPTIONS[i]},
        {"requires", List{PAIRS[i][0], PAIRS[i][1]}},
        {"cost", 0},
    };
}

}  // namespace zivolo
