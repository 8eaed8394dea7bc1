#pragma once

// The twelve combo recipes: each pairs two weapons of the ring and adds an
// effect to their volleys. A recipe's place in IDS indexes the battle's combo
// timers; "combo:" followed by its id is its draft card.

#include <array>
#include <string_view>

#include "core/catalog/weapon_catalog.hpp"
#include "platform/value.hpp"

namespace zivolo {

using ComboId = std::string_view;

class ComboCatalog {
public:
    static constexpr int COUNT = 12;
    // Prefix of a combo's draft card id.
    static constexpr std::string_view CARD_PREFIX = "combo:";

    static constexpr std::array<std::string_view, COUNT> IDS = {
        "prism_shards",  "ion_hunt",     "razor_return",    "bulwark",
        "storm_lens",    "resonance",    "shrapnel_garden", "static_barrier",
        "medical_orbit", "guided_prism", "overload_net",    "echo_cannon",
    };
    // The two partner weapons of each recipe, in recipe order.
    static constexpr std::array<std::array<ModuleKind, 2>, COUNT> PAIRS = {{
        {0, 1},
        {6, 7},
        {3, 4},
        {5, 9},
        {2, 8},
        {1, 10},
        {0, 11},
        {5, 6},
        {3, 9},
        {1, 7},
        {2, 11},
        {0, 10},
    }};
    static constexpr std::array<std::string_view, COUNT> TITLES = {
        "Призматические осколки", "Ионная охота",      "Режущий отскок", "Ремонтный барьер",
        "Грозовая линза",         "Резонанс",          "Осколочный сад", "Статический барьер",
        "Лечебная орбита",        "Прицельная призма", "Разрядная сеть", "Эхо пушки",
    };
    static constexpr std::array<std::string_view, COUNT> DESCRIPTIONS = {
        "Попадания пушки вызывают небольшие взрывы.",
        "Попадания ракет выпускают цепные разряды.",
        "При отскоке от стены шар выпускает удар клинков.",
        "Щит накапливает энергию для следующего лечения.",
        "Удерживаемый луч выпускает молнии к двум соседним целям.",
        "Звуковая волна продолжает удар узким дальним лучом.",
        "Взрыв мины выпускает три коротких осколка.",
        "Поглощённый щитом удар вызывает электрическую волну вокруг ядра.",
        "Ремонт сопровождается круговым ударом клинков.",
        "Призма отмечает цель: ракеты наводятся на неё и бьют сильнее.",
        "Взрыв мины выпускает молнии к трём соседним целям.",
        "Звуковая волна усиливает три следующих снаряда пушки и их пробитие.",
    };

    // Place of a recipe id in IDS, -1 for any other text.
    static int index_of(std::string_view id);
    // The recipe id without a leading "combo:".
    static std::string_view strip_card_prefix(std::string_view id);
    // True when the recipe needs this weapon.
    static bool uses(int index, ModuleKind weapon);
    // The partner of a weapon in a recipe, -1 when the recipe does not use it.
    static ModuleKind partner(int index, ModuleKind weapon);
    // ComboInfo {"id", "title", "description", "requires", "cost"} of a recipe,
    // an empty record for any other id. "requires" is a fresh list.
    static Dict info(std::string_view id);
};

}  // namespace zivolo
