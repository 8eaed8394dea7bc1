#pragma once

// The ten campaign stages: their difficulty, their boss and the curve along
// which a stage's regular enemies enter during its spawn window.

#include <array>
#include <optional>
#include <string_view>

#include "platform/value.hpp"

namespace zivolo {

using BossAbility = std::string_view;

// One stage as the battle, the profile and the stage list see it.
struct StageInfo {
    int stage = 0;
    std::string_view name;  // the boss name shown to the player
    int boss_kind = 0;      // EnemyKind of the boss
    BossAbility ability;
    double radius = 0.0;
    double difficulty = 0.0;
    int quota = 0;  // every entry of the spawn queue, the boss included
    double spawn_seconds = 0.0;
    double boss_seconds = 0.0;

    // {"stage", "name", "boss_kind", "ability", "radius", "difficulty",
    // "quota", "spawn_seconds", "boss_seconds"}.
    Dict to_dict() const;
};

class CampaignCatalog {
public:
    static constexpr int STAGE_COUNT = 10;
    // Length of a stage's spawn window.
    static constexpr double SPAWN_SECONDS = 150.0;
    // The boss enters 0.55 of the way through the window.
    static constexpr double BOSS_SECONDS = 82.5;
    static constexpr int QUOTA_BASE = 600;
    static constexpr int QUOTA_PER_STAGE = 24;

    // By stage - 1.
    static constexpr std::array<double, STAGE_COUNT> DIFFICULTY = {
        7.0, 8.0, 7.5, 9.0, 8.0, 9.5, 8.5, 9.5, 9.0, 10.0,
    };
    // The one list of boss kinds: an EnemyKind is a boss exactly when listed here.
    // Warden, Broodmother, Bastion, Teleporter, Discharger, Shepherd, Regenerator,
    // Rammer, Jammer, Conductor.
    static constexpr std::array<int, STAGE_COUNT> BOSS_KINDS = {
        4, 8, 12, 13, 18, 19, 20, 21, 22, 23,
    };
    static constexpr std::array<std::string_view, STAGE_COUNT> NAMES = {
        "Страж",   "Матка",       "Бастион", "Призма",    "Разрядник",
        "Пастырь", "Регенератор", "Таран",   "Глушитель", "Дирижёр",
    };
    static constexpr std::array<BossAbility, STAGE_COUNT> ABILITIES = {
        "heavy_strike", "brood",        "armored_guard", "teleport", "double_strike",
        "rally",        "regeneration", "ram",           "drain",    "conduct",
    };
    static constexpr std::array<double, STAGE_COUNT> RADII = {
        44.0, 48.0, 52.0, 46.0, 46.0, 50.0, 48.0, 54.0, 50.0, 56.0,
    };

    static bool is_stage(int stage) { return stage >= 1 && stage <= STAGE_COUNT; }
    // 600 + 24 x stage, 0 outside 1..10.
    static int quota(int stage);
    // The stage's record, nothing outside 1..10.
    static std::optional<StageInfo> stage(int stage);
    // The stage's record as a keyed record, empty outside 1..10.
    static Dict stage_info(int stage);
    // Boss kind, boss radius and difficulty of a stage: -1, 0 and 0 outside 1..10.
    static int boss_kind(int stage) { return is_stage(stage) ? BOSS_KINDS[stage - 1] : -1; }
    static double boss_radius(int stage) { return is_stage(stage) ? RADII[stage - 1] : 0.0; }
    static double difficulty(int stage) { return is_stage(stage) ? DIFFICULTY[stage - 1] : 0.0; }
    // True when the EnemyKind is one of the bosses.
    static bool is_boss(int kind);
    // Stage whose boss this kind is, 0 for any other kind.
    static int stage_of_boss(int kind);
    // Boss name and ability id of a boss kind, "" for any other kind.
    static std::string_view boss_name(int kind);
    static BossAbility ability(int kind);
    // Seconds after the stage start at which the regular entry at this fraction
    // of the queue spawns. The fraction is clamped to [0, 1]; a fraction that is
    // not a number counts as 0.
    static double regular_spawn_time(double fraction);
};

}  // namespace zivolo
