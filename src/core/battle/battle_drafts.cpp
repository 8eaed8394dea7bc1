// Drafts and upgrade cards: the research gate, the card pool, dealing and
// applying cards, and the automatic choice.

#include <algorithm>
#include <memory>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/research_catalog.hpp"
#include "platform/text_util.hpp"

namespace zivolo {

namespace {

using W = WeaponCatalog;

// Card ids joined once, so the pool and the offer hold views of constants.
constexpr std::array<std::string_view, W::COUNT> DAMAGE_IDS = {
    "cannon:damage",   "laser:damage",   "lightning:damage", "blades:damage",
    "ricochet:damage", "shield:damage",  "field:damage",     "homing:damage",
    "focus:damage",    "healing:damage", "sonic:damage",     "mines:damage",
};
// Read by weapon number in step with W::IDS, so a new weapon takes the same place in each of these
// tables. The shield and healing entries just keep the places aligned: _upgrade_pool asks
// has_hit_stats first.
constexpr std::array<std::string_view, W::COUNT> CRIT_IDS = {
    "cannon:crit", "laser:crit",  "lightning:crit", "blades:crit",  "ricochet:crit", "shield:crit",
    "field:crit",  "homing:crit", "focus:crit",     "healing:crit", "sonic:crit",    "mines:crit",
};
constexpr std::array<std::string_view, W::COUNT> PIERCE_IDS = {
    "cannon:pierce",   "laser:pierce",   "lightning:pierce", "blades:pierce",
    "ricochet:pierce", "shield:pierce",  "field:pierce",     "homing:pierce",
    "focus:pierce",    "healing:pierce", "sonic:pierce",     "mines:pierce",
};
// The filled places 0, 4 and 7 must agree with has_ricochet_stat, which decides in _upgrade_pool
// whether an entry is read.
constexpr std::array<std::string_view, W::COUNT> RICOCHET_IDS = {
    "cannon:ricochet", "", "", "", "ricochet:ricochet", "", "", "homing:ricochet", "", "", "", "",
};
// Same order as ComboCatalog::IDS: _upgrade_pool tests a recipe there and adds the card at the
// same place here, and _open_draft turns a recipe number back into its card id through this table.
constexpr std::array<std::string_view, ComboCatalog::COUNT> COMBO_CARD_IDS = {
    "combo:prism_shards",  "combo:ion_hunt",     "combo:razor_return",    "combo:bulwark",
    "combo:storm_lens",    "combo:resonance",    "combo:shrapnel_garden", "combo:static_barrier",
    "combo:medical_orbit", "combo:guided_prism", "combo:overload_net",    "combo:echo_cannon",
};

constexpr size_t REGULAR_DRAFT_CARDS = 3;
// Also the size of the marks in choose_best_upgrade_batch, so it has to stay the largest number of
// cards a draft can deal.
constexpr size_t BOSS_DRAFT_CARDS = 6;

constexpr std::string_view CORE_TITLE = "Излучатель";
constexpr std::string_view PULSE_TITLE = "Импульс";

// Shield and healing deal no hits, so they have no crit or pierce cards.
bool has_hit_stats(int m) {
    return m != W::SHIELD && m != W::HEALING;
}
bool has_ricochet_stat(int m) {
    return m == W::CANNON || m == W::RICOCHET || m == W::HOMING;
}
bool is_basic_stat(std::string_view stat) {
    return stat == "mechanic" || stat == "damage" || stat == "crit" || stat == "pierce" ||
           stat == "ricochet";
}

// A stat that a weapon (0..11) or the core (-1) takes as a plain card.
bool basic_stat_fits(int m, std::string_view stat) {
    if (!is_basic_stat(stat)) return false;
    // The core takes all five plain stats. For weapons, mechanic and damage fit each one, while
    // the tests below narrow the other three: the shield takes "damage" but not "crit".
    if (m < 0) return true;
    if ((stat == "crit" || stat == "pierce") && !has_hit_stats(m)) return false;
    if (stat == "ricochet" && !has_ricochet_stat(m)) return false;
    return true;
}

// Used by _upgrade_score, which raises the first weapon of this group while the ring has none of
// them.
bool is_strong_partner(int m) {
    return m == W::LASER || m == W::BLADES || m == W::FIELD || m == W::SONIC || m == W::MINES;
}

// Used by suggested_replacement_slot to hold on to the last weapon of this group in the ring.
bool is_chaining_weapon(int m) {
    return m == W::LASER || m == W::LIGHTNING || m == W::RICOCHET;
}

// Keeps a negative level from giving a next level below 1 or from shrinking the divisor of the
// damage gain in get_upgrade_info.
int64_t clamp_level(int64_t v) {
    return std::max<int64_t>(0, v);
}

// Two decimals at most, trailing zeros dropped, a decimal comma.
std::string stat_number(double value) {
    std::string s = TextUtil::format_fixed(value, 2, ',');
    // Only digits after a comma may be trimmed, or 100 would lose its own zeros. "15,50" becomes
    // "15,5", and "18,00" loses both zeros and then the comma.
    if (s.find(',') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == ',') s.pop_back();
    }
    // A tiny negative value such as -0.001 rounds to zero but can keep its sign through the
    // trimming.
    if (s == "-0") s = "0";
    return s;
}

Dict stat_row(std::string_view label, std::string value) {
    return Dict{{"label", label}, {"value", std::move(value)}};
}

}  // namespace

// ---- Research gate ---------------------------------------------------------

bool BattleSimulation::configure_research(std::span<const int32_t> levels) {
    // Research is set once, and only before the battle clock has moved, so the card gate can't
    // change through this call in the middle of a run.
    if (elapsed != 0.0 || _research_configured) return false;
    // The size test comes first so that levels[0] is there to read. Entry 0 must be at least 1,
    // while the others may be 0.
    if (levels.size() != static_cast<size_t>(RESEARCH_COUNT) || levels[0] < 1) return false;
    if (!_research_has_draft_capacity(levels, is_campaign())) return false;
    for (int32_t v : levels) {
        if (v < 0 || v > ResearchCatalog::MAX_LEVEL) return false;
    }
    // Nothing is written until all the checks have passed, so a refused call leaves the battle as
    // it was and can be tried again with other levels.
    std::copy(levels.begin(), levels.end(), research_levels.begin());
    _research_configured = true;
    return true;
}

// The same gate serves _upgrade_pool, which decides what can be dealt, and _apply_upgrade_card,
// which decides what can be taken, so the two agree.
bool BattleSimulation::research_allows(std::string_view id) const {
    return ResearchCatalog::allows(research_levels, id);
}

int BattleSimulation::advanced_level(std::string_view id) const {
    const int i = WeaponCatalog::advanced_index(id);
    // An id outside the advanced table counts as level 0, so callers can test or multiply by the
    // result without looking the id up first.
    return i < 0 ? 0 : advanced_levels[static_cast<size_t>(i)];
}

// ---- The card pool -----------------------------------------------------------

void BattleSimulation::_upgrade_pool(UpgradePool& pool) const {
    // The order of the adds below is part of the result: _open_draft picks by random index, so
    // moving a line would deal other cards from the same random stream.
    pool.clear();
    const auto add = [&](std::string_view id) {
        if (research_allows(id)) pool.push_back(id);
    };
    // These plain stat cards have no level test here. Taking one goes through _count_up with
    // LEVEL_LIMIT and is not refused at a high level, so they stay in the pool.
    add("core:damage");
    add("core:crit");
    add("core:pierce");
    add("core:ricochet");
    add("pulse:damage");
    // Cards with a hard cap leave the pool once it is reached, because _apply_upgrade_card refuses
    // them from then on and the player would hold a card that can't be taken.
    if (pulse_radius_level < MAX_MODULE_LEVEL) add("pulse:radius");
    if (core_mechanic_level < MAX_MODULE_LEVEL) add("core:mechanic");
    for (int m = 0; m < MODULE_COUNT; ++m) {
        const size_t s = static_cast<size_t>(m);
        if (module_levels[s] < MAX_MODULE_LEVEL) add(W::IDS[s]);
        // Stat cards are offered for weapons not owned yet as well; taking one also brings the
        // weapon in at level 1.
        add(DAMAGE_IDS[s]);
        if (has_hit_stats(m)) {
            add(CRIT_IDS[s]);
            add(PIERCE_IDS[s]);
        }
        if (has_ricochet_stat(m)) add(RICOCHET_IDS[s]);
    }
    for (int r = 0; r < ComboCatalog::COUNT; ++r) {
        const std::string_view recipe = ComboCatalog::IDS[static_cast<size_t>(r)];
        // A recipe is unlocked once, so its card is left out after that.
        if (std::find(unlocked_combos.begin(), unlocked_combos.end(), recipe) ==
            unlocked_combos.end()) {
            add(COMBO_CARD_IDS[static_cast<size_t>(r)]);
        }
    }
    for (size_t a = 0; a < W::ADVANCED.size(); ++a) {
        // The weapon an advanced card belongs to need not be owned: _apply_upgrade_card grants it
        // along with the card.
        if (advanced_levels[a] < W::ADVANCED_MAX_LEVEL) add(W::ADVANCED[a].id);
    }
}

// Copies the ids into strings of their own, because the pool holds views. Recipe cards are
// included here; setting them apart is a step of _open_draft.
std::vector<std::string> BattleSimulation::available_upgrades() const {
    UpgradePool pool;
    _upgrade_pool(pool);
    std::vector<std::string> out;
    out.reserve(pool.size());
    for (std::string_view id : pool) out.emplace_back(id);
    return out;
}

// ---- Queue and deal ----------------------------------------------------------

void BattleSimulation::_queue_draft(DraftKind kind, int64_t required) {
    // The stage or wave is stored at the moment the draft is earned, since the draft may open
    // later, behind others in the queue.
    _draft_queue.push_back(DraftContext{kind, required, is_campaign() ? campaign_stage : wave});
    _count_up(_queued_drafts);
    _count_up(_reward_count);
}

void BattleSimulation::_open_draft() {
    // One draft is open at a time, and a non-empty pending_choices marks it. The choose methods
    // therefore empty the list before they call this to bring up the next draft.
    if (_queued_drafts <= 0 || !pending_choices.empty()) return;
    // The counter rules over the queue: missing entries are filled with regular one-card drafts.
    // With 3 queued and 1 entry stored, two are added. As the counter is at least 1 here, front()
    // below has an entry to read.
    while (static_cast<int64_t>(_draft_queue.size()) < _queued_drafts) {
        _draft_queue.push_back(DraftContext{DraftKind::regular, 1, wave});
    }
    // The counter and the queue shrink together, oldest draft first, so they stay in step for the
    // next call.
    _queued_drafts -= 1;
    const DraftContext context = _draft_queue.front();
    _draft_queue.erase(_draft_queue.begin());
    draft_kind = context.kind;
    draft_required_count = context.required;
    draft_source_stage = context.source_stage;

    UpgradePool pool;
    _upgrade_pool(pool);
    // Recipe cards leave the pool, last first: the recipe list runs in reverse
    // catalog order.
    FixedVector<int, ComboCatalog::COUNT> recipes;
    // Walking down makes the erase harmless to the loop, as the places still to be visited lie in
    // front of the one removed.
    for (size_t i = pool.size(); i-- > 0;) {
        if (!pool[i].starts_with(ComboCatalog::CARD_PREFIX)) continue;
        recipes.push_back(ComboCatalog::index_of(ComboCatalog::strip_card_prefix(pool[i])));
        pool.erase(i);
    }

    const size_t n = draft_kind == DraftKind::boss ? BOSS_DRAFT_CARDS : REGULAR_DRAFT_CARDS;
    // A pool smaller than the draft deals what it has: a regular draft with 2 cards left offers 2.
    // It also keeps the upper bound of the random pick from falling below 0.
    const size_t deals = std::min(n, pool.size());
    for (size_t k = 0; k < deals; ++k) {
        const size_t pick =
            static_cast<size_t>(_rng.randi_range(0, static_cast<int64_t>(pool.size()) - 1));
        _choice_ids.append(pending_choices, pool[pick]);
        // Removing the dealt card keeps the cards of one draft distinct, which the choose methods
        // count on because they find cards by id.
        pool.erase(pick);
    }

    // The random draw stands last, so it is spent only when there is a recipe to offer and a dealt
    // card to replace. Reordering these tests would shift every later draw of the battle.
    if (!recipes.empty() && !pending_choices.empty() && _rng.randf() < COMBO_CARD_CHANCE) {
        const int recipe =
            _weighted_recipe_card(std::span<const int>(recipes.data(), recipes.size()));
        const size_t at = static_cast<size_t>(
            _rng.randi_range(0, static_cast<int64_t>(pending_choices.size()) - 1));
        // The recipe card takes the place of a dealt one, so the draft keeps its size, and at most
        // one recipe appears in it.
        pending_choices[at].assign(COMBO_CARD_IDS[static_cast<size_t>(recipe)]);
    }
    _emit(BattleEventType::draft, center, center, -1, static_cast<double>(pending_upgrade_count()));
}

int BattleSimulation::_weighted_recipe_card(std::span<const int> recipes) {
    // Recipes whose partners already sit in the ring come up more often.
    const auto weight = [this](int r) -> int64_t {
        const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(r)];
        // Both partners in the ring weigh 6, both owned but not both equipped 3, one owned 2, none
        // 1. The tests run from strongest to weakest, since equipped partners would also pass the
        // later ones.
        if (is_equipped(pair[0]) && is_equipped(pair[1])) return 6;
        const bool a = module_levels[static_cast<size_t>(pair[0])] > 0;
        const bool b = module_levels[static_cast<size_t>(pair[1])] > 0;
        if (a && b) return 3;
        if (a || b) return 2;
        return 1;
    };
    int64_t total = 0;
    for (int r : recipes) total += weight(r);
    // Draws a ticket from 1 to the total and walks the list until the weights use it up. With
    // weights 6, 2 and 1 the total is 9; a ticket of 7 leaves 1 after the first and -1 after the
    // second, so the second recipe wins.
    int64_t c = _rng.randi_range(1, total);
    for (int r : recipes) {
        c -= weight(r);
        if (c <= 0) return r;
    }
    // The ticket is at most the total, so the loop has returned by now. The list must not be
    // empty, which _open_draft checks before calling.
    return recipes.back();
}

// ---- Applying a card -----------------------------------------------------------

bool BattleSimulation::_apply_upgrade_card(std::string_view id) {
    // Each refusal in this method returns false before any level, slot or counter has changed, so
    // callers may treat false as "nothing happened".
    if (!research_allows(id)) return false;
    const SplitId parts = W::split_id(id);
    const int m = W::type_for(id);
    int card_module = m;

    // A new weapon goes into the first empty slot, or waits in storage.
    const auto equip_first_empty = [this](int weapon) {
        // A negative slot is empty. With a full ring nothing is written, and the weapon is owned
        // through its level alone.
        for (int32_t& slot : module_slots) {
            if (slot < 0) {
                slot = weapon;
                return;
            }
        }
    };

    // Advanced ids are tested before the prefixes because they share them: "shield:reflection"
    // would otherwise reach the weapon branch and be refused there as no plain stat.
    const int advanced = W::advanced_index(id);
    if (advanced >= 0) {
        int32_t& a = advanced_levels[static_cast<size_t>(advanced)];
        if (a >= W::ADVANCED_MAX_LEVEL) return false;
        a += 1;
        // An advanced card for a weapon not owned yet also grants the weapon at level 1, or the
        // upgrade would belong to nothing in the ring.
        if (W::is_weapon(m) && module_levels[static_cast<size_t>(m)] == 0) {
            module_levels[static_cast<size_t>(m)] = 1;
            equip_first_empty(m);
        }
        card_module = W::is_weapon(m) ? m : W::CORE;
    } else if (parts.prefix == "pulse") {
        if (parts.stat == "damage") {
            _count_up(pulse_damage_level, 1, LEVEL_LIMIT);
        } else if (parts.stat == "radius" && pulse_radius_level < MAX_MODULE_LEVEL) {
            // At the cap the condition above fails and control falls to the refusal below, unlike
            // damage, which leaves its limit to _count_up.
            pulse_radius_level += 1;
        } else {
            return false;
        }
        card_module = W::PULSE_CARD;
    } else if (parts.prefix == "combo") {
        // For a recipe card the part after the colon names the recipe, not a stat.
        const int r = ComboCatalog::index_of(parts.stat);
        if (r < 0) return false;
        const std::string_view recipe = ComboCatalog::IDS[static_cast<size_t>(r)];
        if (std::find(unlocked_combos.begin(), unlocked_combos.end(), recipe) !=
            unlocked_combos.end()) {
            return false;
        }
        unlocked_combos.emplace_back(recipe);
        card_module = W::COMBO_CARD;
    } else if (parts.prefix == "core") {
        if (parts.stat == "damage") {
            _count_up(core_damage_level, 1, LEVEL_LIMIT);
        } else if (parts.stat == "crit") {
            _count_up(core_crit_level, 1, LEVEL_LIMIT);
        } else if (parts.stat == "pierce") {
            _count_up(core_pierce_level, 1, LEVEL_LIMIT);
        } else if (parts.stat == "ricochet") {
            _count_up(core_ricochet_level, 1, LEVEL_LIMIT);
        } else if (parts.stat == "mechanic" && core_mechanic_level < MAX_MODULE_LEVEL) {
            core_mechanic_level += 1;
        } else {
            return false;
        }
        card_module = W::CORE;
    } else if (W::is_weapon(m)) {
        const size_t s = static_cast<size_t>(m);
        if (!basic_stat_fits(m, parts.stat)) return false;
        const bool mechanic = parts.stat == "mechanic";
        if (mechanic && module_levels[s] >= MAX_MODULE_LEVEL) return false;
        // Has to be read before the level changes, as it decides below whether the weapon needs a
        // slot.
        const bool acquired = module_levels[s] == 0;
        // A stat card on a new weapon gives both the weapon at level 1 and the stat. A mechanic
        // card skips this line, since its own step takes the level from 0 to 1; otherwise it would
        // end at 2.
        if (acquired && !mechanic) module_levels[s] = 1;
        if (mechanic) {
            module_levels[s] += 1;
        } else if (parts.stat == "damage") {
            _level_up(damage_levels[s]);
        } else if (parts.stat == "crit") {
            _level_up(crit_levels[s]);
        } else if (parts.stat == "pierce") {
            _level_up(pierce_levels[s]);
        } else {
            // Only ricochet is left here, because basic_stat_fits has turned away anything but the
            // five plain stats.
            _level_up(ricochet_levels[s]);
        }
        // Any plain card clears the weapon's running cooldown, whether the weapon is new or
        // already owned.
        _module_cooldowns[s] = 0.0f;
        if (acquired) equip_first_empty(m);
        // Comes after the levels and the slot are set, so the charge is filled to the capacity
        // that holds with this card.
        if (m == W::SHIELD) shield_charge = shield_capacity();
    } else {
        return false;
    }

    // Reached by accepted cards alone, so level counts the cards applied, and the event carries
    // the count with this card in it.
    _count_up(level);
    _emit(BattleEventType::upgrade, center, center, card_module, static_cast<double>(level));
    return true;
}

// ---- Choices ---------------------------------------------------------------------

bool BattleSimulation::choose_upgrade(std::string_view id) {
    // Serves drafts that ask for exactly one card; those that ask for more go through
    // choose_upgrade_batch.
    if (game_over || draft_required_count != 1 || pending_choices.empty()) return false;
    if (std::find(pending_choices.begin(), pending_choices.end(), id) == pending_choices.end()) {
        return false;
    }
    // A refused card leaves the draft open, so another one can still be chosen.
    if (!_apply_upgrade_card(id)) return false;
    // Must come before _open_draft, which does nothing while choices remain. The id may be a view
    // into one of these strings, so it is not read after this line.
    _choice_ids.recycle(pending_choices);
    _open_draft();
    return true;
}

bool BattleSimulation::choose_upgrade_batch(std::span<const std::string> ids) {
    if (game_over || pending_choices.empty()) return false;
    // The count must match exactly; a partial choice is refused rather than kept for later.
    if (static_cast<int64_t>(ids.size()) != draft_required_count) return false;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (std::find(pending_choices.begin(), pending_choices.end(), ids[i]) ==
            pending_choices.end()) {
            return false;
        }
        // Compares each id with those before it, so naming one dealt card twice can't apply it
        // twice.
        for (size_t j = 0; j < i; ++j) {
            if (ids[j] == ids[i]) return false;
        }
    }

    // Every card is tried on a copy first, so a refusal halfway leaves the live
    // battle as it was. Cards draw nothing from the random stream, so the copy
    // and the live battle end alike.
    // The probe starts from nothing: a wave it would deal is thrown away.
    BattleSimulation& probe = _fresh_scratch(Scratch::probe);
    if (!probe.restore(snapshot())) return false;
    for (const std::string& id : ids) {
        if (!probe._apply_upgrade_card(id)) return false;
    }
    // The results can be dropped: the probe has just accepted the same cards in the same order
    // from the same state.
    for (const std::string& id : ids) _apply_upgrade_card(id);
    _choice_ids.recycle(pending_choices);
    _open_draft();
    return true;
}

// Scores share one scale across all kinds of cards, so changing one number shifts its rank against
// the rest. The method reads the battle as it stands and changes nothing.
double BattleSimulation::_upgrade_score(std::string_view id) const {
    const SplitId parts = W::split_id(id);
    if (parts.prefix == "pulse") return 24.0;
    if (parts.prefix == "combo") {
        const int r = ComboCatalog::index_of(parts.stat);
        if (r < 0) return 18.0;
        const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(r)];
        return is_equipped(pair[0]) && is_equipped(pair[1]) ? 84.0 : 18.0;
    }
    if (parts.prefix == "core") return parts.stat == "mechanic" ? 88.0 : 49.0;
    const int m = W::type_for(id);
    if (!W::is_weapon(m)) return 0.0;

    const size_t s = static_cast<size_t>(m);
    // Without a positive maximum the battle counts as unhurt, which avoids the division and leaves
    // the health bonuses out.
    const double share = max_health > 0.0 ? health / max_health : 1.0;
    // Covers stored weapons as well as new ones, since both would need a slot.
    if (!is_equipped(m)) {
        bool empty_slot = false;
        bool attacker_in_ring = false;
        bool strong_in_ring = false;
        for (int32_t w : module_slots) {
            if (w < 0) {
                empty_slot = true;
                // An empty slot holds a negative number and must not reach the weapon tests below.
                continue;
            }
            if (w != W::SHIELD && w != W::HEALING) attacker_in_ring = true;
            if (is_strong_partner(w)) strong_in_ring = true;
        }
        // A free slot makes a weapon worth 70, a full ring 12. The rules below only raise that
        // through max: in a campaign ring with no attacker, a weapon that hits gets 90, above the
        // core mechanic's 88.
        double score = empty_slot ? 70.0 : 12.0;
        if (is_campaign() && has_hit_stats(m) && !attacker_in_ring) score = std::max(score, 90.0);
        if (m == W::HEALING && share < 0.8) score = std::max(score, 80.0);
        if (m == W::SHIELD && !is_equipped(W::HEALING) && share < 0.6) {
            score = std::max(score, 68.0);
        }
        if (is_strong_partner(m) && !strong_in_ring) score = std::max(score, 65.0);
        return score;
    }

    // Weapons already in the ring start close to the core's plain stats at 49, so the small terms
    // below settle the order between them.
    double score = parts.stat == "mechanic" ? 52.0 : 50.0;
    if (m == W::CANNON || m == W::LASER || m == W::LIGHTNING || m == W::FIELD || m == W::HOMING ||
        m == W::FOCUS) {
        score += 4.0;
    }
    if (m == W::HEALING && share < 0.8) score += 25.0;
    if (m == W::SHIELD && share < 0.6) score += 15.0;
    // Each level already held costs 0.6, which spreads the picks over the stats. Cannon damage
    // scores 54 at level 0 and 48.6 at level 9, where a plain core card at 49 overtakes it.
    if (parts.stat == "damage") score -= 0.6 * damage_levels[s];
    if (parts.stat == "crit") score -= 0.6 * crit_levels[s];
    if (parts.stat == "pierce") score -= 0.6 * pierce_levels[s];
    return score;
}

int BattleSimulation::_best_upgrade_from(std::span<const std::string> offer,
                                         std::span<const bool> taken) const {
    int best = -1;
    double best_score = 0.0;
    for (size_t i = 0; i < offer.size(); ++i) {
        // A mark list shorter than the offer leaves the remaining cards free to pick. When all are
        // taken, the result stays -1.
        if (i < taken.size() && taken[i]) continue;
        const double score = _upgrade_score(offer[i]);
        // The first card dealt wins a tie.
        if (best < 0 || score > best_score) {
            best = static_cast<int>(i);
            best_score = score;
        }
    }
    return best;
}

std::vector<std::string> BattleSimulation::choose_best_upgrade_batch() const {
    std::vector<std::string> picks;
    if (pending_choices.empty()) return picks;
    std::array<bool, BOSS_DRAFT_CARDS> taken{};
    const size_t offered = std::min(pending_choices.size(), taken.size());
    const std::span<const std::string> offer(pending_choices.data(), offered);
    // Takes the best card left, one at a time. The scores are not adjusted for cards picked
    // earlier in the same batch, as nothing is applied here.
    for (int64_t k = 0; k < draft_required_count; ++k) {
        const int best = _best_upgrade_from(offer, std::span<const bool>(taken.data(), offered));
        // When the draft asks for more cards than it offers, the answer is an empty list, since
        // choose_upgrade_batch would refuse a short one.
        if (best < 0) return {};
        taken[static_cast<size_t>(best)] = true;
        picks.push_back(pending_choices[static_cast<size_t>(best)]);
    }
    return picks;
}

int BattleSimulation::suggested_replacement_slot(std::string_view id) const {
    for (int s = 0; s < SLOT_COUNT; ++s) {
        // A free slot is taken at once. Past this loop every slot holds a weapon, so the levels
        // below can be indexed by it without a test.
        if (module_slots[static_cast<size_t>(s)] < 0) return s;
    }
    const int incoming = W::type_for(id);
    int chaining = 0;
    for (int32_t w : module_slots) {
        if (is_chaining_weapon(w)) ++chaining;
    }
    const bool hurt = max_health > 0.0 && health < 0.6 * max_health;

    // The weakest, least linked weapon makes room.
    int best = 0;
    double best_score = 0.0;
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int w = module_slots[static_cast<size_t>(s)];
        const size_t k = static_cast<size_t>(w);
        // A mechanic level weighs as much as three stat levels: mechanic 4 with damage 2 gives 14.
        // The lowest sum is the slot to give up.
        double score = 3.0 * module_levels[k] + damage_levels[k] + crit_levels[k] +
                       pierce_levels[k] + ricochet_levels[k];
        // Shield and healing are held on to more firmly while health is below 60 percent.
        if (w == W::SHIELD || w == W::HEALING) score += hurt ? 7.0 : 1.0;
        // Protects the only chaining weapon in the ring, unless the incoming one chains too and
        // can stand in for it.
        if (chaining == 1 && is_chaining_weapon(w) && !is_chaining_weapon(incoming)) score += 6.0;
        for (int r = 0; r < ComboCatalog::COUNT; ++r) {
            // Each active recipe that uses the weapon adds 5, so a weapon in two of them is 10
            // harder to replace.
            if (ComboCatalog::uses(r, w) && _combo_active(r)) score += 5.0;
        }
        // Slot 0 sets the first score to beat; on a tie the lower slot stays.
        if (s == 0 || score < best_score) {
            best = s;
            best_score = score;
        }
    }
    return best;
}

// ---- Card descriptions ---------------------------------------------------------

Dict BattleSimulation::get_upgrade_info(std::string_view id) const {
    // An id has one ":" at most.
    if (std::count(id.begin(), id.end(), ':') > 1) return {};
    const SplitId parts = W::split_id(id);
    const int advanced = W::advanced_index(id);
    const int m = W::type_for(id);

    std::string_view kind;
    std::string_view title;
    std::string description;
    std::string_view stat = parts.stat;
    std::string_view ownership = "equipped";
    int module = W::CORE;
    int64_t current = 0;
    bool limited = false;
    bool basic = false;
    int recipe = -1;

    if (parts.prefix == "combo") {
        recipe = ComboCatalog::index_of(parts.stat);
        if (recipe < 0) return {};
        const size_t r = static_cast<size_t>(recipe);
        kind = "combo";
        title = ComboCatalog::TITLES[r];
        description = ComboCatalog::DESCRIPTIONS[r];
        stat = "recipe";
        ownership = "combo";
        module = W::COMBO_CARD;
        limited = true;
    } else if (parts.prefix == "pulse") {
        kind = "pulse";
        title = PULSE_TITLE;
        module = W::PULSE_CARD;
        if (parts.stat == "radius") {
            description = "Увеличивает радиус импульса.";
            current = pulse_radius_level;
            limited = true;
        } else if (parts.stat == "damage") {
            // The description stays empty on purpose: the damage text near the end is written only
            // when nothing has filled it.
            current = pulse_damage_level;
        } else {
            return {};
        }
    } else if (parts.prefix == "core" || W::is_weapon(m)) {
        const bool core = parts.prefix == "core";
        // Advanced cards skip this test because their stats are not among the five plain ones.
        // Other ids that don't fit get an empty Dict, as unknown ones do.
        if (advanced < 0 && !basic_stat_fits(core ? -1 : m, parts.stat)) return {};
        // For the core, m may be negative; the index is held at 0 and the weapon tables are not
        // read with it, since each use asks for the core first.
        const size_t s = static_cast<size_t>(std::max(0, m));
        kind = core ? "core" : "weapon";
        title = core ? CORE_TITLE : W::TITLES[s];
        module = core ? W::CORE : m;
        const bool owned = core || module_levels[s] > 0;
        if (!core) ownership = !owned ? "new" : is_equipped(m) ? "equipped" : "stored";
        const bool mechanic = parts.stat == "mechanic";
        limited = advanced >= 0 || mechanic;
        // Marks the card that brings in a new weapon. It is limited as well, and this flag is what
        // keeps its rarity at "common" below.
        basic = !core && mechanic && !owned;

        if (advanced >= 0) {
            current = advanced_levels[static_cast<size_t>(advanced)];
            description = W::ADVANCED[static_cast<size_t>(advanced)].description;
        } else if (!owned) {
            description = W::INTRODUCTIONS[s];
        } else if (mechanic) {
            description = core ? std::string_view("Добавляет цель центральному излучателю.")
                               : W::MECHANICS[s];
        } else if (parts.stat == "crit") {
            description = "Повышает шанс и силу крита.";
        } else if (parts.stat == "pierce") {
            description = m == W::CANNON || m == W::HOMING ? "Снаряды пробивают больше целей."
                                                           : "Усиливает удары против брони.";
        } else if (parts.stat == "ricochet") {
            description = "Добавляет отскоки и усиливает урон после них.";
        }

        if (advanced < 0) {
            if (mechanic) {
                current = core ? core_mechanic_level : module_levels[s];
            } else if (parts.stat == "damage") {
                current = core ? core_damage_level : damage_levels[s];
            } else if (parts.stat == "crit") {
                current = core ? core_crit_level : crit_levels[s];
            } else if (parts.stat == "pierce") {
                current = core ? core_pierce_level : pierce_levels[s];
            } else {
                current = core ? core_ricochet_level : ricochet_levels[s];
            }
        }
    } else {
        return {};
    }

    // A damage card of the core, the pulse or an owned weapon shows its gain;
    // a weapon not owned yet has its introduction instead.
    if (parts.stat == "damage" && description.empty() && advanced < 0) {
        const std::string_view word = m == W::SHIELD    ? "Запас щита"
                                      : m == W::HEALING ? "Лечение"
                                                        : "Урон";
        // One more step of 18 percent, measured against the steps already held, so the shown gain
        // shrinks: 18% at level 0, 15,25% at level 1, 9,47% at level 5.
        const double gain = 18.0 / (1.0 + 0.18 * static_cast<double>(clamp_level(current)));
        // Once the gain is under 0.01, from level 9995 on, two decimals could show it as nothing,
        // so a fixed text stands in.
        const std::string amount = gain < 0.01 ? std::string("<0,01") : stat_number(gain);
        description = std::string(word) + " +" + amount + "%.";
    }

    Dict info;
    info.set("title", title);
    info.set("weapon_title", title);
    info.set("description", description);
    info.set("short_description", description);
    info.set("module", module);
    // A recipe has no levels and reports 1; other cards report the level they would reach, so at
    // least 1.
    info.set("next_level",
             Value(static_cast<long long>(recipe >= 0 ? 1 : clamp_level(current) + 1)));
    info.set("stat", stat);
    info.set("ownership", ownership);
    info.set("kind", kind);
    info.set("limited", limited);
    info.set("basic", basic);
    info.set("rarity", limited && !basic ? "rare" : "common");
    if (recipe >= 0) {
        const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(recipe)];
        info.set("requires", List{pair[0], pair[1]});
        info.set("recipe", ComboCatalog::IDS[static_cast<size_t>(recipe)]);
    }
    return info;
}

// ---- Hangar stats ----------------------------------------------------------------

std::vector<Dict> BattleSimulation::weapon_base_stats(int index) {
    // Index 0 is the core and index 1 onward the weapons, one place ahead of the weapon numbers
    // used elsewhere; an index outside that gives an empty list.
    if (index < 0 || index >= RESEARCH_COUNT) return {};
    if (index == 0) {
        return {
            stat_row("Урон заряда", stat_number(CORE_CHARGE_DAMAGE * PLAYER_DAMAGE_SCALE)),
            stat_row("Зарядов за долю", stat_number(CORE_CHARGES_PER_BEAT)),
            stat_row("Целей", stat_number(CORE_BASE_TARGETS)),
            stat_row("Дальность", stat_number(CORE_RANGE)),
        };
    }
    const int m = index - 1;
    const size_t s = static_cast<size_t>(m);
    const auto seconds = [](double beats) { return stat_number(beats * BEAT_INTERVAL) + " с"; };
    // Taken from the catalog's base damage with no levels applied, as the method is not tied to a
    // running battle.
    const std::string hit = stat_number(W::DAMAGE[s] * PLAYER_DAMAGE_SCALE);
    const std::string interval = seconds(BEAT_STRIDES[s]);
    switch (m) {
        // In these rows some figures come from constants and others are literal text. The literal
        // ones don't follow a change of the weapon's numbers and have to be edited here too.
        case W::CANNON:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Снарядов", "1"),
                    stat_row("Дальность цели", stat_number(MODULE_TARGET_RANGE))};
        case W::LASER:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Макс. путь луча", "470"), stat_row("Ширина луча", "16")};
        case W::LIGHTNING:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Целей в цепи", "2"), stat_row("Между целями", "125")};
        case W::BLADES:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Клинков", "2"), stat_row("Радиус орбиты", stat_number(BLADE_RADIUS))};
        case W::RICOCHET:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Отскоков", "2"), stat_row("Время полёта", "6 с")};
        case W::SHIELD:
            return {stat_row("Запас щита", "24"), stat_row("Сектор", "90°"),
                    stat_row("Поглощение", "70%"), stat_row("За долю", "+3,5 защиты")};
        case W::FIELD:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Радиус поля", "78"),
                    stat_row("Замедление", "Открывается улучшением")};
        case W::HOMING:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Ракет", "1"), stat_row("Радиус взрыва", "35")};
        case W::FOCUS:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Удержание луча", seconds(FOCUS_DURATION_BEATS[0])),
                    stat_row("Радиус удара", "15")};
        case W::HEALING:
            // Healing scales its base value by HEALING_SCALE instead of the damage scale, so the
            // hit text computed above is not used.
            return {stat_row("Лечение", stat_number(W::DAMAGE[s] * HEALING_SCALE)),
                    stat_row("Интервал", interval), stat_row("Ритм лечения", "Раз в 4 доли")};
        case W::SONIC:
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Дальность / сектор", "125 / 80°"), stat_row("Отталкивание", "19")};
        // Takes whatever number has no case of its own, so a weapon added after the mines would
        // show their rows until it gets one.
        default:  // mines
            return {stat_row("Урон попадания", hit), stat_row("Интервал", interval),
                    stat_row("Радиус взрыва", "50"), stat_row("Взведение", "0,45 с")};
    }
}

}  // namespace zivolo
