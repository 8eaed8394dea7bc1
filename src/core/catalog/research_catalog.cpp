/*
 * Works out what each level of a research track opens, from one milestone order: the base weapon,
 * the advanced stats, then the combos in recipe order. The milestones method builds these steps in
 * full, while max_level, stat_available and combo_requirement compute places in the same order
 * without building them, so a change to the order has to reach all four. The card gate in allows
 * splits an id and hands it to the stat or combo check; info joins steps, price and bonus into one
 * record.
 */
#include "core/catalog/research_catalog.hpp"

#include <algorithm>

#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/weapon_catalog.hpp"

namespace zivolo {

namespace {

// Module kinds start at 0 while track 0 is the core, so a weapon constant is shifted by one to
// become a track index.
constexpr ResearchIndex CORE_TRACK = 0;
constexpr ResearchIndex SHIELD_TRACK = WeaponCatalog::SHIELD + 1;
constexpr ResearchIndex HEALING_TRACK = WeaponCatalog::HEALING + 1;

// Each track's own stats, after the shared crit, pierce and ricochet.
constexpr std::array<std::array<std::string_view, 3>, ResearchCatalog::WEAPON_COUNT> SPECIAL_STATS =
    {{
        {"projectiles"},
        {"projectiles"},
        {"reflection", "fan"},
        {"paralysis"},
        {"count", "orbit", "spin"},
        {"split"},
        {"reflection"},
        {},
        {"daughters"},
        {},
        {"rate"},
        {"range", "width", "knockback"},
        {"chain"},
    }};

// A track listed here gets ricochet as its third stat, after crit and pierce, so adding one moves
// that track's own stats and combos up a level.
bool has_ricochet_stat(ResearchIndex index) {
    return index == CORE_TRACK || index == WeaponCatalog::CANNON + 1 ||
           index == WeaponCatalog::RICOCHET + 1 || index == WeaponCatalog::HOMING + 1;
}

// Recipes that use the track's weapon, in catalog order.
int combo_count(ResearchIndex index) {
    if (index < 1 || index >= ResearchCatalog::WEAPON_COUNT) return 0;
    int n = 0;
    for (int r = 0; r < ComboCatalog::COUNT; ++r) {
        if (ComboCatalog::uses(r, index - 1)) ++n;
    }
    return n;
}

std::string join_id(std::string_view prefix, std::string_view stat) {
    std::string s;
    s.reserve(prefix.size() + 1 + stat.size());
    s.append(prefix).append(":").append(stat);
    return s;
}

List text_list(const std::vector<std::string>& texts) {
    List out;
    out.reserve(texts.size());
    for (const std::string& t : texts) out.emplace_back(t);
    return out;
}

}  // namespace

Dict ResearchMilestone::to_dict() const {
    return Dict{
        {"level", level},
        {"kind", kind},
        {"id", id},
        {"title", title},
        {"description", description},
        {"unlocks", text_list(unlocks)},
    };
}

int ResearchStatList::position(std::string_view stat) const {
    for (int i = 0; i < count; ++i) {
        if (stats[i] == stat) return i;
    }
    return -1;
}

ResearchIndex ResearchCatalog::index_of(std::string_view track_id) {
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        if (IDS[i] == track_id) return i;
    }
    return -1;
}

std::string_view ResearchCatalog::stat_title(std::string_view stat) {
    for (const StatTitle& t : STAT_TITLES) {
        if (t.stat == stat) return t.title;
    }
    return "";
}

ResearchStatList ResearchCatalog::advanced_stats(ResearchIndex index) {
    ResearchStatList list;
    if (!is_index(index)) return list;
    // There is no bounds check: a track adds at most crit, pierce, ricochet and three own stats,
    // six in all, within the CAPACITY of 8. Wider SPECIAL_STATS rows have to keep that sum in
    // range.
    auto add = [&list](std::string_view stat) { list.stats[list.count++] = stat; };
    if (index != SHIELD_TRACK && index != HEALING_TRACK) {
        add("crit");
        add("pierce");
    }
    if (has_ricochet_stat(index)) add("ricochet");
    for (std::string_view stat : SPECIAL_STATS[index]) {
        if (!stat.empty()) add(stat);
    }
    return list;
}

std::vector<ResearchMilestone> ResearchCatalog::milestones(ResearchIndex index) {
    std::vector<ResearchMilestone> out;
    if (!is_index(index)) return out;
    const std::string_view track = IDS[index];

    ResearchMilestone base;
    base.level = 1;
    base.kind = "weapon";
    base.id = std::string(track);
    base.title = "Базовое оружие";
    base.description = std::string(weapon_description(index));
    base.description.append(" ").append(stat_description(index, "mechanic"));
    base.unlocks = {std::string(track), join_id(track, "mechanic"), join_id(track, "damage")};
    out.push_back(std::move(base));

    for (std::string_view stat : advanced_stats(index)) {
        ResearchMilestone m;
        // The list already holds the earlier steps, so size + 1 keeps levels consecutive: with the
        // base on 1, the first stat lands on 2. The level test in stat_available relies on this.
        m.level = static_cast<int>(out.size()) + 1;
        m.kind = "stat";
        m.id = join_id(track, stat);
        m.title = std::string(stat_title(stat));
        m.description = std::string(stat_description(index, stat));
        m.unlocks = {m.id};
        out.push_back(std::move(m));
    }

    if (index == CORE_TRACK) return out;
    const ModuleKind weapon = index - 1;
    for (int r = 0; r < ComboCatalog::COUNT; ++r) {
        const ModuleKind other = ComboCatalog::partner(r, weapon);
        if (other < 0) continue;
        ResearchMilestone m;
        m.level = static_cast<int>(out.size()) + 1;
        m.kind = "combo";
        m.id = std::string(ComboCatalog::CARD_PREFIX).append(ComboCatalog::IDS[r]);
        m.title = std::string(ComboCatalog::TITLES[r]);
        m.description = std::string(ComboCatalog::DESCRIPTIONS[r]);
        m.description.append(" Пара: «")
            .append(TITLES[other + 1])
            .append("». Исследуй оба орудия.");
        m.unlocks = {m.id};
        out.push_back(std::move(m));
    }
    return out;
}

// Has to equal the length of the milestones list. The cannon has 1 base, 4 stats (crit, pierce,
// ricochet, projectiles) and 3 combos (recipes 0, 6 and 11), which gives 8.
int ResearchCatalog::max_level(ResearchIndex index) {
    if (!is_index(index)) return 0;
    return 1 + advanced_stats(index).count + combo_count(index);
}

// One entry per track in IDS order; allows refuses an array of another size. A 1 opens the base
// weapon but no combo, since a combo milestone follows at least one stat and so needs level 3 or
// more.
Int32Array ResearchCatalog::initial_levels() {
    return {1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0};
}

Int32Array ResearchCatalog::default_unlocked() {
    Int32Array levels(WEAPON_COUNT);
    for (int i = 0; i < WEAPON_COUNT; ++i) levels[i] = max_level(i);
    return levels;
}

std::string_view ResearchCatalog::weapon_description(ResearchIndex index) {
    if (!is_index(index)) return "";
    if (index == CORE_TRACK) {
        return "Автоматически выпускает энергетические заряды по врагам вокруг ядра.";
    }
    return WeaponCatalog::INTRODUCTIONS[index - 1];
}

std::string_view ResearchCatalog::stat_description(ResearchIndex index, std::string_view stat) {
    if (!is_index(index)) return "";
    // Texts in the weapon catalog win; the shared ones below serve a stat that has no entry there.
    const int advanced = WeaponCatalog::advanced_index(IDS[index], stat);
    if (advanced >= 0) return WeaponCatalog::ADVANCED[advanced].description;
    if (stat == "mechanic") {
        if (index == CORE_TRACK) return "Добавляет цели центральному излучателю.";
        return WeaponCatalog::MECHANICS[index - 1];
    }
    if (stat == "damage") {
        if (index == SHIELD_TRACK) return "Увеличивает запас защиты щита.";
        if (index == HEALING_TRACK) return "Усиливает восстановление прочности.";
        return "Увеличивает урон этого орудия.";
    }
    if (stat == "crit") return "Повышает шанс и силу критического попадания.";
    if (stat == "pierce") {
        if (index == CORE_TRACK || index == WeaponCatalog::CANNON + 1 ||
            index == WeaponCatalog::HOMING + 1) {
            return "Снаряды проходят через больше целей и лучше пробивают броню.";
        }
        return "Удары лучше пробивают броню врагов.";
    }
    if (stat == "ricochet") return "Добавляет отскоки от стен и усиливает снаряд после отскока.";
    return "";
}

bool ResearchCatalog::stat_available(ResearchIndex index, std::string_view stat, int64_t level) {
    if (!is_index(index) || level < 1) return false;
    if (stat.empty() || stat == "mechanic" || stat == "damage") return true;
    const int p = advanced_stats(index).position(stat);
    // Place 0 opens at level 2, after the base weapon; the cannon's projectiles stat has place 3
    // and needs level 5. Without the p >= 0 test an unknown stat would give -1 + 2 = 1 and open at
    // level 1.
    return p >= 0 && level >= p + 2;
}

int ResearchCatalog::combo_requirement(ResearchIndex index, std::string_view recipe) {
    if (index < 1 || index >= WEAPON_COUNT) return -1;
    const int r = ComboCatalog::index_of(ComboCatalog::strip_card_prefix(recipe));
    if (r < 0 || !ComboCatalog::uses(r, index - 1)) return -1;
    int earlier = 0;
    for (int k = 0; k < r; ++k) {
        if (ComboCatalog::uses(k, index - 1)) ++earlier;
    }
    // Counts the base, the stats and the track's earlier recipes, then adds the recipe itself. For
    // shrapnel_garden (recipe 6) the cannon's one earlier recipe is 0, so its track needs 1 + 4 +
    // 1 + 1 = 7.
    return 1 + advanced_stats(index).count + earlier + 1;
}

bool ResearchCatalog::combo_available(std::string_view recipe, std::span<const int32_t> levels) {
    const std::string_view id = ComboCatalog::strip_card_prefix(recipe);
    const int r = ComboCatalog::index_of(id);
    if (r < 0 || levels.size() != WEAPON_COUNT) return false;
    for (ModuleKind w : ComboCatalog::PAIRS[r]) {
        const int need = combo_requirement(w + 1, id);
        // The need < 1 test matters because level 0 would pass a comparison with -1. Both partners
        // have to pass: static_barrier takes shield level 4 and field level 5.
        if (need < 1 || levels[w + 1] < need) return false;
    }
    return true;
}

bool ResearchCatalog::allows(std::span<const int32_t> levels, std::string_view id) {
    if (levels.size() != WEAPON_COUNT) return false;
    // An id has at most one colon; cannon:crit:crit is refused here, before the split.
    if (std::count(id.begin(), id.end(), ':') > 1) return false;
    const SplitId parts = WeaponCatalog::split_id(id);
    // Pulse cards belong to no track, so these two stats are open whatever the levels are.
    if (parts.prefix == "pulse") return parts.stat == "damage" || parts.stat == "radius";
    if (parts.prefix == "combo") return combo_available(parts.stat, levels);
    const ResearchIndex track = index_of(parts.prefix);
    if (track < 0) return false;
    // Level 0 fails in stat_available, so a track not yet researched gets no card, not even for
    // mechanic or damage.
    return stat_available(track, parts.stat, levels[track]);
}

int64_t ResearchCatalog::damage_bonus_levels(ResearchIndex index, int64_t level) {
    if (!is_index(index)) return 0;
    // Milestone levels give no bonus: cannon level 10 against a max_level of 8 gives 2, which info
    // reports as 10 percent. The clamp turns lower levels into 0.
    return std::max<int64_t>(0, level - max_level(index));
}

Dict ResearchCatalog::cost(ResearchIndex index, int64_t level) {
    if (!is_index(index) || level < 0 || level >= MAX_LEVEL) return {};
    // The level being bought sets the price: going from 0 to 1 costs 120 details, 0 cores and 300
    // sparks, from 2 to 3 costs 240, 1 and 600. Sparks near MAX_LEVEL reach about 150 billion,
    // hence the 64-bit arithmetic.
    const int64_t n = level + 1;
    return Dict{
        {"details", Value(static_cast<long long>(60 * (n + 1)))},
        {"cores", Value(static_cast<long long>(std::max<int64_t>(0, (n - 1) / 2)))},
        {"sparks", Value(static_cast<long long>(150 * (n + 1)))},
    };
}

Dict ResearchCatalog::info(ResearchIndex index, int64_t level) {
    // MAX_LEVEL itself still has a record, though its cost is empty because no further level can
    // be bought.
    if (!is_index(index) || level < 0 || level > MAX_LEVEL) return {};
    const std::vector<ResearchMilestone> steps = milestones(index);
    const int64_t length = static_cast<int64_t>(steps.size());

    Dict d;
    d.set("index", index);
    d.set("module", index - 1);
    d.set("id", IDS[index]);
    d.set("title", TITLES[index]);
    d.set("description", weapon_description(index));
    d.set("level", Value(static_cast<long long>(level)));
    d.set("unlocked", level > 0);
    d.set("cost", cost(index, level));
    if (level < length) {
        // Places start at 0 and levels at 1, so steps[level] is the first step not yet bought:
        // level 0 shows the base weapon, cannon level 1 shows crit.
        const ResearchMilestone& next = steps[static_cast<size_t>(level)];
        d.set("next_title", next.title);
        d.set("next_description", next.description);
        d.set("next_unlocks", text_list(next.unlocks));
    } else {
        // Past the last milestone every level is plain power.
        d.set("next_title", "Мощность +5%");
        if (index == SHIELD_TRACK) {
            d.set("next_description", "Усиливает запас и восстановление щита ещё на 5%.");
        } else if (index == HEALING_TRACK) {
            d.set("next_description", "Усиливает восстановление прочности ещё на 5%.");
        } else {
            d.set("next_description", "Увеличивает урон этого орудия ещё на 5%.");
        }
        d.set("next_unlocks", List{});
    }
    List rows;
    rows.reserve(steps.size());
    for (const ResearchMilestone& m : steps) {
        Dict row = m.to_dict();
        row.set("unlocked", level >= m.level);
        rows.emplace_back(std::move(row));
    }
    d.set("milestones", std::move(rows));
    d.set("unlock_level", Value(static_cast<long long>(length)));
    d.set("bonus_percent",
          Value(static_cast<long long>(damage_bonus_levels(index, level) * BONUS_PERCENT)));
    return d;
}

}  // namespace zivolo
