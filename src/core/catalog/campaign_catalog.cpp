/*
 * Answers questions about campaign stages from fixed tables and formulas, keeping no state between
 * calls. Stages count from 1 while the tables count from 0, so each lookup shifts by one. Lookups
 * by boss kind first find the stage that owns the boss, then read that stage's row. Unknown stages
 * and kinds give an empty or zero result instead of an error.
 */
#include "core/catalog/campaign_catalog.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

Dict StageInfo::to_dict() const {
    return Dict{
        {"stage", stage},
        {"name", name},
        {"boss_kind", boss_kind},
        {"ability", ability},
        {"radius", radius},
        {"difficulty", difficulty},
        {"quota", quota},
        {"spawn_seconds", spawn_seconds},
        {"boss_seconds", boss_seconds},
    };
}

int CampaignCatalog::quota(int stage) {
    // The first stage already includes one QUOTA_PER_STAGE on top of the base; 0 marks a number
    // that is no stage.
    return is_stage(stage) ? QUOTA_BASE + QUOTA_PER_STAGE * stage : 0;
}

std::optional<StageInfo> CampaignCatalog::stage(int stage) {
    // This check guards the unchecked table reads below: stage 0 would otherwise read index -1.
    if (!is_stage(stage)) return std::nullopt;
    const int i = stage - 1;
    StageInfo s;
    s.stage = stage;
    s.name = NAMES[i];
    s.boss_kind = BOSS_KINDS[i];
    s.ability = ABILITIES[i];
    s.radius = RADII[i];
    s.difficulty = DIFFICULTY[i];
    s.quota = quota(stage);
    s.spawn_seconds = SPAWN_SECONDS;
    s.boss_seconds = BOSS_SECONDS;
    return s;
}

Dict CampaignCatalog::stage_info(int stage) {
    // The class name is needed here because the int parameter hides the method of the same name.
    const std::optional<StageInfo> s = CampaignCatalog::stage(stage);
    return s ? s->to_dict() : Dict{};
}

// The first matching row wins, so a kind listed twice would resolve to its earlier stage. 0 is
// free to mean "no boss" because stages start at 1.
int CampaignCatalog::stage_of_boss(int kind) {
    for (int i = 0; i < STAGE_COUNT; ++i) {
        if (BOSS_KINDS[i] == kind) return i + 1;
    }
    return 0;
}

bool CampaignCatalog::is_boss(int kind) {
    return stage_of_boss(kind) > 0;
}

std::string_view CampaignCatalog::boss_name(int kind) {
    const int s = stage_of_boss(kind);
    return s > 0 ? NAMES[s - 1] : "";
}

BossAbility CampaignCatalog::ability(int kind) {
    const int s = stage_of_boss(kind);
    return s > 0 ? ABILITIES[s - 1] : "";
}

// Maps a share of the spawns to seconds into the window. NaN is replaced first because std::clamp
// would pass it through.
double CampaignCatalog::regular_spawn_time(double fraction) {
    // The spawn rate rises linearly with time, ending at four times its start.
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // With u as the share of the window elapsed, this inverts fraction = 0.4u + 0.6u², whose rate
    // 0.4 + 1.2u climbs from 0.4 to 1.6. Fraction 0 gives 0, 1 gives SPAWN_SECONDS, and 0.5 gives
    // about 0.64 of the window, so the second half of the spawns is packed into the last 36%.
    // Change the constants together, or the ends no longer meet the window.
    return SPAWN_SECONDS * (std::sqrt(0.16 + 2.4 * f) - 0.4) / 1.2;
}

}  // namespace zivolo
