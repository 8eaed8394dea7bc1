#pragma once

// The rule book of permanent research: thirteen tracks, the central emitter and
// the twelve weapons, each a sequence of milestones bought level by level
// between runs. Inside a battle the catalog gates the upgrade cards and the
// combos.
//
// A track is named by its ResearchIndex: 0 the central emitter, i the weapon of
// ModuleKind i - 1. Level arrays hold one entry per track in that order. The
// catalog holds no state; milestone lists are rebuilt on every call.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.hpp"

namespace zivolo {

using ResearchIndex = int;

// One step of a track.
struct ResearchMilestone {
    int level = 0;          // from 1, consecutive within the track
    std::string_view kind;  // "weapon", "stat" or "combo"
    std::string id;         // track id, "track:stat" or "combo:recipe"
    std::string title;
    std::string description;
    std::vector<std::string> unlocks;  // card ids this step opens, for display

    // {"level", "kind", "id", "title", "description", "unlocks"}.
    Dict to_dict() const;
};

// The advanced stats of a track in milestone order, without allocating.
struct ResearchStatList {
    static constexpr int CAPACITY = 8;
    std::array<std::string_view, CAPACITY> stats{};
    int count = 0;

    const std::string_view* begin() const { return stats.data(); }
    const std::string_view* end() const { return stats.data() + count; }
    // 0-based place of a stat, -1 when the track has no such stat.
    int position(std::string_view stat) const;
};

class ResearchCatalog {
public:
    static constexpr int WEAPON_COUNT = 13;
    // Damage percentage per level bought past the end of a track.
    static constexpr int BONUS_PERCENT = 5;
    // Highest level a level array may hold.
    static constexpr int64_t MAX_LEVEL = 1000000000;

    static constexpr std::array<std::string_view, WEAPON_COUNT> IDS = {
        "core",  "cannon", "laser", "lightning", "blades", "ricochet", "shield",
        "field", "homing", "focus", "healing",   "sonic",  "mines",
    };
    static constexpr std::array<std::string_view, WEAPON_COUNT> TITLES = {
        "Излучатель",  "Пушка",  "Призма", "Молния", "Клинки",         "Рикошет", "Секторный щит",
        "Электрополе", "Ракеты", "Фокус",  "Ремонт", "Звуковая волна", "Мины",
    };
    // Title of every stat milestone, by stat.
    struct StatTitle {
        std::string_view stat;
        std::string_view title;
    };
    static constexpr std::array<StatTitle, 17> STAT_TITLES = {{
        {"crit", "Критический удар"},
        {"pierce", "Пробитие"},
        {"ricochet", "Отскоки"},
        {"projectiles", "Дополнительные снаряды"},
        {"reflection", "Отражение"},
        {"fan", "Веер лучей"},
        {"paralysis", "Паралич"},
        {"count", "Число клинков"},
        {"orbit", "Радиус орбиты"},
        {"spin", "Скорость вращения"},
        {"split", "Разделение шара"},
        {"daughters", "Дочерние ракеты"},
        {"rate", "Частота ремонта"},
        {"range", "Дальность волны"},
        {"width", "Ширина волны"},
        {"knockback", "Сила отталкивания"},
        {"chain", "Цепной взрыв"},
    }};

    static bool is_index(ResearchIndex index) { return index >= 0 && index < WEAPON_COUNT; }
    // Track of a track id ("core" or a weapon id), -1 for any other text.
    static ResearchIndex index_of(std::string_view track_id);
    // Milestone title of a stat, "" for an unknown stat.
    static std::string_view stat_title(std::string_view stat);
    // The track's advanced stats in milestone order; empty outside 0..12.
    static ResearchStatList advanced_stats(ResearchIndex index);

    // Every step of the track, level 1 first; empty outside 0..12.
    static std::vector<ResearchMilestone> milestones(ResearchIndex index);
    // Number of milestones of the track, 0 outside 0..12.
    static int max_level(ResearchIndex index);
    // Research of a new profile: the base weapons of the starting tracks.
    static Int32Array initial_levels();
    // Every track at its last milestone: everything open.
    static Int32Array default_unlocked();

    static std::string_view weapon_description(ResearchIndex index);
    static std::string_view stat_description(ResearchIndex index, std::string_view stat);
    // Whether a track at this level has opened the stat.
    static bool stat_available(ResearchIndex index, std::string_view stat, int64_t level);
    // Level of the track's milestone for a recipe ("combo:" prefix allowed), -1
    // when the track has none.
    static int combo_requirement(ResearchIndex index, std::string_view recipe);
    // Whether both partner tracks have reached their milestone for the recipe.
    static bool combo_available(std::string_view recipe, std::span<const int32_t> levels);
    // The card gate: whether research lets this card id into a draft.
    static bool allows(std::span<const int32_t> levels, std::string_view id);
    // Levels bought past the track's last milestone, 0 outside 0..12.
    static int64_t damage_bonus_levels(ResearchIndex index, int64_t level);
    // ResourceAmounts {"details", "cores", "sparks"} of going from level to
    // level + 1; empty outside 0..12, below 0 or at MAX_LEVEL and above.
    static Dict cost(ResearchIndex index, int64_t level);
    // The track's research record at this level; empty outside 0..12, below 0
    // or above MAX_LEVEL.
    static Dict info(ResearchIndex index, int64_t level);
};

}  // namespace zivolo
