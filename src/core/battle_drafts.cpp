// Drafts and upgrade cards: the research gate, the card pool, dealing and
// applying cards, and the automatic choice.

#include "core/battle_simulation.hpp"

namespace zivolo {

bool BattleSimulation::configure_research(std::span<const int32_t> levels) {
    (void)levels;
    return false;
}

bool BattleSimulation::research_allows(std::string_view id) const {
    (void)id;
    return false;
}

// Looks the id up in the catalog first, as the levels are stored by catalog position and not by
// name.
int BattleSimulation::advanced_level(std::string_view id) const {
    const int i = WeaponCatalog::advanced_index(id);
    // A negative index means the id has no advanced entry. It must be caught before the cast to
    // size_t, which would turn -1 into a huge index and read far outside advanced_levels. Such an
    // id reads as level 0, so callers can't tell it from a known card at level 0.
    return i < 0 ? 0 : advanced_levels[static_cast<size_t>(i)];
}

std::vector<std::string> BattleSimulation::available_upgrades() const {
    return {};
}

bool BattleSimulation::choose_upgrade(std::string_view id) {
    (void)id;
    return false;
}

// The ids are a borrowed view that is not kept, so the caller's strings need to live only for the
// call.
bool BattleSimulation::choose_upgrade_batch(std::span<const std::string> ids) {
    (void)ids;
    return false;
}

std::vector<std::string> BattleSimulation::choose_best_upgrade_batch() const {
    return {};
}

int BattleSimulation::suggested_replacement_slot(std::string_view id) const {
    (void)id;
    return 0;
}

// The record is empty for any id, so look a key up before reading its value.
Dict BattleSimulation::get_upgrade_info(std::string_view id) const {
    (void)id;
    return {};
}

std::vector<Dict> BattleSimulation::weapon_base_stats(int index) {
    (void)index;
    return {};
}

void BattleSimulation::_queue_draft(DraftKind kind, int64_t required) {
    (void)kind;
    (void)required;
}

void BattleSimulation::_open_draft() {}

bool BattleSimulation::_apply_upgrade_card(std::string_view id) {
    (void)id;
    return false;
}

}  // namespace zivolo
