/*
 * Builds draft cards from the battle's upgrade info.
 */
#include "main/draft_card.hpp"

namespace zivolo {

Dict DraftCard::make(const BattleSimulation& sim, std::string_view id) {
    Dict card = sim.get_upgrade_info(id);
    // Checked before the id is set, which would make an unknown card non-empty.
    if (card.empty()) return {};
    card.set("id", std::string(id));
    return card;
}

std::vector<Dict> DraftCard::make_all(const BattleSimulation& sim,
                                      std::span<const std::string> ids) {
    std::vector<Dict> cards;
    cards.reserve(ids.size());
    for (const std::string& id : ids) {
        Dict card = make(sim, id);
        // Skipping shifts later cards forward, so indexes may differ from ids.
        if (!card.empty()) cards.push_back(std::move(card));
    }
    return cards;
}

}  // namespace zivolo
