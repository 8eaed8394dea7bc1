#pragma once

// The twelve weapons of the ring: their ids, titles, base damage, the sixteen
// advanced upgrade cards and the texts of their cards.
//
// A weapon is numbered by its place in IDS; that number is its ModuleKind. The
// negative kinds and 12 name the other sources and cards of a battle. All
// members are constants or pure functions.

#include <array>
#include <cstdint>
#include <string_view>

namespace zivolo {

using ModuleKind = int;
using WeaponId = std::string_view;

// One advanced upgrade card: "prefix:stat", a short title, a one-line description.
struct AdvancedUpgrade {
    std::string_view id;
    std::string_view title;
    std::string_view description;
};

// The two parts of a card id. Both views point into the id that was split,
// except the stat "mechanic" of an id without ":", which is a constant.
struct SplitId {
    std::string_view prefix;
    std::string_view stat;
};

class WeaponCatalog {
public:
    static constexpr int COUNT = 12;
    static constexpr int ADVANCED_COUNT = 16;
    // Every advanced card may be taken this many times in a run.
    static constexpr int ADVANCED_MAX_LEVEL = 10;

    // ModuleKind values that are not weapons.
    static constexpr ModuleKind CORE = -1;  // the central emitter, also an empty slot
    static constexpr ModuleKind EMPTY = -1;
    static constexpr ModuleKind COMBO_CARD = -2;
    static constexpr ModuleKind PULSE_CARD = -3;
    static constexpr ModuleKind PULSE = 12;  // the energy pulse as a source of damage

    static constexpr ModuleKind CANNON = 0;
    static constexpr ModuleKind LASER = 1;
    static constexpr ModuleKind LIGHTNING = 2;
    static constexpr ModuleKind BLADES = 3;
    static constexpr ModuleKind RICOCHET = 4;
    static constexpr ModuleKind SHIELD = 5;
    static constexpr ModuleKind FIELD = 6;
    static constexpr ModuleKind HOMING = 7;
    static constexpr ModuleKind FOCUS = 8;
    static constexpr ModuleKind HEALING = 9;
    static constexpr ModuleKind SONIC = 10;
    static constexpr ModuleKind MINES = 11;

    static constexpr std::array<std::string_view, COUNT> IDS = {
        "cannon", "laser",  "lightning", "blades",  "ricochet", "shield",
        "field",  "homing", "focus",     "healing", "sonic",    "mines",
    };
    // Weapon names on cards and in the arsenal.
    static constexpr std::array<std::string_view, COUNT> TITLES = {
        "Пушка",       "Призма", "Молния", "Клинки", "Рикошет",        "Секторный щит",
        "Электрополе", "Ракеты", "Фокус",  "Ремонт", "Звуковая волна", "Мины",
    };
    // Damage of one hit at level 1 before every factor; for healing the base of
    // the amount healed. The shield deals none.
    static constexpr std::array<double, COUNT> DAMAGE = {
        22.0, 20.0, 16.0, 12.0, 18.0, 0.0, 9.0, 28.0, 9.0, 8.0, 18.0, 40.0,
    };
    // In draft-pool order.
    static constexpr std::array<AdvancedUpgrade, ADVANCED_COUNT> ADVANCED = {{
        {"core:projectiles", "параллельный залп", "Добавляет заряды рядом с основным."},
        {"cannon:projectiles", "параллельный залп", "Добавляет снаряды рядом с основным."},
        {"laser:reflection", "отражение", "Луч отражается от стен арены."},
        {"laser:fan", "веер", "Добавляет слабые боковые лучи."},
        {"lightning:paralysis", "паралич", "Разряды могут ненадолго остановить врага."},
        {"blades:count", "число клинков", "Добавляет вращающиеся клинки."},
        {"blades:orbit", "волна орбиты", "Клинки периодически отходят дальше от ядра."},
        {"blades:spin", "вращение", "Клинки вращаются быстрее и бьют сильнее."},
        {"ricochet:split", "разделение", "Первый отскок выпускает два слабых шара."},
        {"shield:reflection", "ответный удар", "Возвращает атакующему часть поглощённого урона."},
        {"homing:daughters", "дочерние ракеты",
         "Попадание выпускает слабые ракеты к соседним целям."},
        {"healing:rate", "частота лечения", "Учащает лечение на музыкальных долях."},
        {"sonic:range", "дальность", "Волна достигает более далёких врагов."},
        {"sonic:width", "ширина", "Расширяет сектор звуковой волны."},
        {"sonic:knockback", "отталкивание", "Волна сильнее отбрасывает врагов."},
        {"mines:chain", "цепная реакция", "Взрыв может подорвать соседние мины."},
    }};
    // Description of the card that raises an owned weapon's level.
    static constexpr std::array<std::string_view, COUNT> MECHANICS = {
        "Улучшает залп пушки и увеличивает дальность полёта снарядов.",
        "Расширяет луч призмы.",
        "Молния поражает больше целей в цепи.",
        "Увеличивает радиус удара клинков.",
        "Шар летит дольше и делает больше отскоков.",
        "Расширяет защищённый сектор щита.",
        "Увеличивает электрополе и усиливает замедление врагов.",
        "Улучшает залп ракет.",
        "Луч фокуса держится дольше и поражает большую область.",
        "Ремонт восстанавливает больше прочности.",
        "Волна становится шире и сильнее отталкивает врагов.",
        "Увеличивает радиус взрыва мин.",
    };
    // Description of a weapon's card while it is not owned yet.
    static constexpr std::array<std::string_view, COUNT> INTRODUCTIONS = {
        "Стреляет снарядами по врагам перед собой.",
        "Выпускает луч, который проходит сквозь всех врагов на линии.",
        "Выпускает разряд, который перескакивает между соседними врагами.",
        "Клинки без остановки бьют врагов вокруг ядра.",
        "Запускает шар, который пролетает сквозь врагов и отскакивает от стен.",
        "Поглощает часть урона, который приходит из его сектора.",
        "Электрическое поле поражает врагов рядом с ядром.",
        "Выпускает ракеты, которые доворачивают за выбранным врагом.",
        "Удерживает луч на выбранной точке и поражает врагов рядом с ней.",
        "Время от времени восстанавливает прочность ядра.",
        "Волна бьёт и отбрасывает врагов перед модулем.",
        "Ставит мины, которые взрываются, когда рядом оказывается враг.",
    };

    // Prefix before the first ":" and the stat after it ("mechanic" without a
    // ":"); anything after a second ":" is dropped.
    static SplitId split_id(std::string_view id);
    // ModuleKind of the id's prefix, -1 when the prefix is not a weapon.
    static ModuleKind type_for(std::string_view id);
    // ModuleKind of a weapon id, -1 for any other text.
    static ModuleKind index_of(std::string_view weapon_id);
    // True for 0..11.
    static bool is_weapon(ModuleKind kind) { return kind >= 0 && kind < COUNT; }
    // Id and title of a weapon, "" for any other kind.
    static std::string_view id(ModuleKind kind);
    static std::string_view title(ModuleKind kind);
    // Place of an advanced card in ADVANCED, -1 for any other id.
    static constexpr int advanced_index(std::string_view id) {
        for (int i = 0; i < ADVANCED_COUNT; ++i) {
            if (ADVANCED[static_cast<size_t>(i)].id == id) return i;
        }
        return -1;
    }
    // Same lookup by prefix and stat, without joining them.
    static int advanced_index(std::string_view prefix, std::string_view stat);
    static bool is_advanced(std::string_view id) { return advanced_index(id) >= 0; }
};

}  // namespace zivolo
