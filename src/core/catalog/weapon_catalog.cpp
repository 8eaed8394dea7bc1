/*
 * Maps card ids to weapon numbers and back by linear search over the header's constant tables.
 * Splitting an id copies no text, so the returned views last only as long as the caller's string.
 */
#include "core/catalog/weapon_catalog.hpp"

namespace zivolo {

SplitId WeaponCatalog::split_id(std::string_view id) {
    const size_t colon = id.find(':');
    if (colon == std::string_view::npos) return {id, "mechanic"};
    std::string_view rest = id.substr(colon + 1);
    const size_t second = rest.find(':');
    if (second != std::string_view::npos) rest = rest.substr(0, second);
    return {id.substr(0, colon), rest};
}

ModuleKind WeaponCatalog::index_of(std::string_view weapon_id) {
    for (int i = 0; i < COUNT; ++i) {
        if (IDS[i] == weapon_id) return i;
    }
    return -1;
}

ModuleKind WeaponCatalog::type_for(std::string_view id) {
    return index_of(split_id(id).prefix);
}

std::string_view WeaponCatalog::id(ModuleKind kind) {
    return is_weapon(kind) ? IDS[kind] : "";
}

std::string_view WeaponCatalog::title(ModuleKind kind) {
    return is_weapon(kind) ? TITLES[kind] : "";
}

int WeaponCatalog::advanced_index(std::string_view prefix, std::string_view stat) {
    for (int i = 0; i < ADVANCED_COUNT; ++i) {
        const std::string_view a = ADVANCED[i].id;
        // The length test comes first, which keeps the separator's index inside a: for "laser" and
        // "fan" a must hold 5 + 1 + 3 = 9 characters.
        if (a.size() == prefix.size() + 1 + stat.size() && a.starts_with(prefix) &&
            a[prefix.size()] == ':' && a.ends_with(stat)) {
            return i;
        }
    }
    return -1;
}

}  // namespace zivolo
