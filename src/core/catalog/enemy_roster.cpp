/*
 * Forwards the boss test to the campaign catalog's own list.
 */
#include "core/catalog/enemy_roster.hpp"

#include "core/catalog/campaign_catalog.hpp"

namespace zivolo {

bool EnemyRoster::is_boss(EnemyKind kind) {
    return CampaignCatalog::is_boss(kind);
}

}  // namespace zivolo
