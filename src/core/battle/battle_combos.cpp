// Combo recipes: the extra effects of two linked weapons. A recipe is unlocked
// by its card, activated once by the player, and from then on works whenever
// both partners sit in the ring.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/plane_math.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "core/catalog/research_catalog.hpp"

namespace zivolo {

namespace {

using W = WeaponCatalog;

// Recipe indexes in ComboCatalog::IDS.
constexpr int PRISM_SHARDS = 0;
// These numbers also index ComboCatalog::PAIRS and _combo_timers, so a change of order in the
// catalog must be followed here.
constexpr int ION_HUNT = 1;
constexpr int RAZOR_RETURN = 2;
constexpr int BULWARK = 3;
constexpr int STORM_LENS = 4;
constexpr int RESONANCE = 5;
constexpr int SHRAPNEL_GARDEN = 6;
constexpr int STATIC_BARRIER = 7;
constexpr int MEDICAL_ORBIT = 8;
constexpr int GUIDED_PRISM = 9;
constexpr int OVERLOAD_NET = 10;
constexpr int ECHO_CANNON = 11;

constexpr double TWO_BEATS = 2.0 * BattleSimulation::BEAT_INTERVAL;
constexpr double MARK_SECONDS = 3.0 * BattleSimulation::BEAT_INTERVAL;
constexpr int ECHO_CHARGES = 3;
constexpr double CHAIN_RADIUS = 130.0;
constexpr double RESONANCE_LENGTH = 300.0;

std::string_view recipe_id(int r) {
    return ComboCatalog::IDS[static_cast<size_t>(r)];
}

bool contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// ---- Recipe rows and activation ----------------------------------------------

std::vector<Dict> BattleSimulation::combo_catalog() const {
    std::vector<Dict> rows;
    rows.reserve(ComboCatalog::COUNT);
    for (int r = 0; r < ComboCatalog::COUNT; ++r) {
        const std::string_view id = recipe_id(r);
        const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(r)];
        const bool unlocked = contains(unlocked_combos, id);
        const bool activated = contains(combos, id);
        const bool allowed = ResearchCatalog::combo_available(id, research_levels);
        const bool paired = is_equipped(pair[0]) && is_equipped(pair[1]);
        Dict row = ComboCatalog::info(id);
        row.set("unlocked", unlocked);
        row.set("activated", activated);
        // Tells that the recipe is switched on and both partners are equipped; a cooldown still
        // running does not show here.
        row.set("active", activated && paired);
        row.set("research_allowed", allowed);
        // The same conditions as in activate_combo, apart from game_over. Keep the two in step, or
        // a row offers what activation refuses.
        row.set("available", unlocked && !activated && allowed && paired);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool BattleSimulation::activate_combo(std::string_view id) {
    if (game_over) return false;
    const int r = ComboCatalog::index_of(id);
    if (r < 0) return false;
    const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(r)];
    if (!contains(unlocked_combos, id) || contains(combos, id)) return false;
    if (!ResearchCatalog::combo_available(id, research_levels)) return false;
    if (!is_equipped(pair[0]) || !is_equipped(pair[1])) return false;
    // Reached only after every test, so a refusal changes nothing. The id stays listed when a
    // partner leaves the ring; _combo_active looks at the pair each time, so the effect pauses and
    // comes back with the partner.
    combos.emplace_back(id);
    return true;
}

bool BattleSimulation::_combo_active(int recipe) const {
    // Asked on every hit of some weapons: no search while none is activated.
    if (combos.empty() || recipe < 0 || recipe >= ComboCatalog::COUNT) return false;
    const auto& pair = ComboCatalog::PAIRS[static_cast<size_t>(recipe)];
    return contains(combos, recipe_id(recipe)) && is_equipped(pair[0]) && is_equipped(pair[1]);
}

// A true answer also starts the cooldown, so ask only after the caller's own conditions hold;
// otherwise a call that does nothing would spend it. A false answer leaves the timer as it was.
bool BattleSimulation::_combo_ready(int recipe, double cooldown) {
    if (recipe < 0 || recipe >= ComboCatalog::COUNT) return false;
    // The cooling timer first: it is the cheaper look.
    float& timer = _combo_timers[static_cast<size_t>(recipe)];
    if (timer > 0.0f || !_combo_active(recipe)) return false;
    timer = static_cast<float>(cooldown);
    return true;
}

// ---- Shared routines ---------------------------------------------------------

void BattleSimulation::_combo_chain(Vec2 origin, int count, double radius, double damage,
                                    int module, std::string_view recipe,
                                    std::span<const int32_t> excluded) {
    // A chain never strikes one enemy twice.
    HitIdList struck;
    for (int32_t id : excluded) struck.push_back(id);
    // Each link searches from the last enemy struck, so the radius limits one link and not the
    // whole chain: three links of 130 can end up to 390 from the origin.
    Vec2 previous = origin;
    for (int j = 0; j < count; ++j) {
        const int index =
            _nearest_to(previous, radius, std::span<const int32_t>(struck.begin(), struck.size()));
        if (index < 0) return;
        const size_t s = static_cast<size_t>(index);
        // Id and position are copied before the blow: a kill removes the row and another enemy may
        // take its index.
        const int32_t id = enemies.enemy_ids[s];
        const Vec2 at = plane::widen(enemies.enemy_positions[s]);
        struck.push_back(id);
        BattleEvent link =
            BattleEvent::make(BattleEventType::chain, previous, at, module, static_cast<double>(j));
        if (!recipe.empty()) {
            link.with(EventKey::recipe, recipe).with(EventKey::enemy_id, static_cast<int64_t>(id));
        }
        // Sent before the damage, so the link comes ahead of the hit and burst events it causes.
        _emit(link);
        _damage_enemy(index, damage, module);
        previous = at;
    }
}

namespace {

// The radius goes in twice, as the event's plain value and under its own key.
BattleEvent combo_event(Vec2 from, Vec2 to, int module, double radius, int recipe) {
    return BattleEvent::make(BattleEventType::combo, from, to, module, radius)
        .with(EventKey::recipe, recipe_id(recipe))
        .with(EventKey::radius, radius);
}

}  // namespace

// ---- Effects at their places in the step -------------------------------------

void BattleSimulation::_fire_static_barrier() {
    // Has no cooldown of its own: while the recipe is active, every call explodes.
    if (!_combo_active(STATIC_BARRIER)) return;
    constexpr double RADIUS = 88.0;
    // With damage level 5 on the field the factor is 1 + 0.18 * 5 = 1.9 before the other
    // multipliers, which makes 15.2.
    _explode(center, RADIUS, 8.0 * _damage_factor(W::FIELD), W::FIELD);
    _emit(combo_event(center, center, W::FIELD, RADIUS, STATIC_BARRIER));
}

void BattleSimulation::_combo_fire_prism_shards(const Projectile& shell, Vec2 point) {
    // Tested before _combo_ready, so a secondary shell does not use up the cooldown.
    if (shell.kind != ProjectileKind::cannon || shell.secondary) return;
    if (!_combo_ready(PRISM_SHARDS, 0.3)) return;
    constexpr double RADIUS = 42.0;
    // The amount comes from the shell, 12 for a shell of 40, but the laser is the source, so the
    // laser's pierce and crit ranks apply to the blow.
    _explode(point, RADIUS, shell.damage * 0.3, W::LASER);
    _emit(combo_event(point, point, W::LASER, RADIUS, PRISM_SHARDS));
}

void BattleSimulation::_combo_fire_ion_hunt(const Projectile& rocket, Vec2 point, int64_t victim) {
    if (rocket.kind != ProjectileKind::homing || !_combo_ready(ION_HUNT, 0.5)) return;
    // Excluding the rocket's victim sends both links to other enemies. Enemy ids are 32-bit, hence
    // the narrowing.
    const int32_t first = static_cast<int32_t>(victim);
    // The hunt's links carry no recipe: they draw as the field's arcs.
    _combo_chain(point, 2, CHAIN_RADIUS, rocket.damage * 0.4, W::FIELD, {},
                 std::span<const int32_t>(&first, 1));
}

void BattleSimulation::_combo_fire_razor_return(const Projectile& ball) {
    // The ball's kind is not tested here, so the caller must pass ricochet balls only.
    if (!_combo_ready(RAZOR_RETURN, 0.35)) return;
    constexpr double RADIUS = 70.0;
    _explode(ball.position, RADIUS, 12.0 * _damage_factor(W::BLADES), W::BLADES);
    _emit(combo_event(ball.position, ball.position, W::BLADES, RADIUS, RAZOR_RETURN));
}

void BattleSimulation::_combo_fire_overload_net(const Projectile& mine) {
    if (!_combo_ready(OVERLOAD_NET, TWO_BEATS)) return;
    // Nobody is excluded, so the first link may strike an enemy the mine has just hit. A mine of
    // 60 gives 21 to each of up to three enemies.
    _combo_chain(mine.position, 3, CHAIN_RADIUS, mine.damage * 0.35, W::LIGHTNING,
                 recipe_id(OVERLOAD_NET), {});
}

void BattleSimulation::_combo_fire_shrapnel_garden(const Projectile& mine) {
    if (!_combo_ready(SHRAPNEL_GARDEN, TWO_BEATS)) return;
    // The mine may sit in the list that the launches below grow.
    const Vec2 at = mine.position;
    const double damage = mine.damage * 0.25;
    constexpr double SHARD_SPEED = 300.0;
    for (int k = 0; k < 3; ++k) {
        // Asked before each launch, so a nearly full pool gives fewer shards. The event below is
        // sent and the cooldown spent even when none leaves.
        if (_live_projectile_count() >= MAX_PROJECTILES) break;
        // Gives 0, 120 and 240 degrees, the same directions for every mine.
        const double a = k * 2.0 * std::numbers::pi / 3.0;
        Projectile* shard =
            _launch(ProjectileKind::cannon, W::CANNON, at,
                    plane::scale(plane::from_angle(a), SHARD_SPEED), -1, damage, 1, true);
        if (shard == nullptr) break;
        // Set before the next launch grows the list this pointer points into. At speed 300 a life
        // of 1.2 s carries a shard at most 360 units.
        shard->ttl = 1.2;
        shard->pierces = 1;
        shard->bounces = 0;
    }
    constexpr double RADIUS = 25.0;
    _emit(combo_event(at, at, W::CANNON, RADIUS, SHRAPNEL_GARDEN));
}

void BattleSimulation::_combo_fire_storm_lens(const FocusBeam& beam) {
    if (!_combo_ready(STORM_LENS, TWO_BEATS)) return;
    // The chain starts at the beam's end and leaves out the beam's own target, so the links spread
    // to its neighbours.
    const int32_t target = static_cast<int32_t>(beam.target_id);
    _combo_chain(beam.to, 2, CHAIN_RADIUS, beam.damage * 0.5, W::LIGHTNING, recipe_id(STORM_LENS),
                 std::span<const int32_t>(&target, 1));
}

void BattleSimulation::_combo_fire_resonance() {
    if (!_combo_ready(RESONANCE, TWO_BEATS)) return;
    // A narrow strip straight ahead of the sonic weapon.
    const Vec2 origin = module_position(W::SONIC);
    const Vec2 forward = plane::from_angle(module_forward_angle(W::SONIC));
    const double damage = W::DAMAGE[W::LASER] * _damage_factor(W::LASER) * 0.6;
    // Backwards, because a death moves the last enemy into the gap: that one has had its turn
    // already, and a forward loop would skip it. Enemies spawned by a death join at the end and
    // are not struck by this strip.
    for (int i = enemies.size() - 1; i >= 0; --i) {
        if (i >= enemies.size()) continue;
        const size_t s = static_cast<size_t>(i);
        const Vec2 offset = plane::sub(plane::widen(enemies.enemy_positions[s]), origin);
        // The distance ahead and the distance to the side of the centre line. An offset of (100,
        // 20) with forward (1, 0) gives 100 and 20: an enemy of radius 12 is struck, since 20 is
        // not above 12 + 8, and one of radius 10 is missed. The length test uses the centre alone,
        // so an enemy centred just behind the weapon is spared even if its body overlaps the
        // strip.
        const double along = plane::dot(offset, forward);
        const double across = std::fabs(plane::cross(offset, forward));
        if (along < 0.0 || along > RESONANCE_LENGTH) continue;
        if (across > static_cast<double>(enemies.enemy_radii[s]) + 8.0) continue;
        _damage_enemy(i, damage, W::LASER);
    }
    const Vec2 end = plane::add(origin, plane::scale(forward, RESONANCE_LENGTH));
    _emit(BattleEvent::make(BattleEventType::laser, origin, end, W::LASER, 1.0)
              .with(EventKey::recipe, recipe_id(RESONANCE)));
}

void BattleSimulation::_combo_fire_echo_cannon() {
    // No cooldown here: each call while active refills the charges.
    if (!_combo_active(ECHO_CANNON)) return;
    // Set, not added: charges never pile up beyond three.
    _combo_cannon_charges = ECHO_CHARGES;
    constexpr double RADIUS = 14.0;
    _emit(combo_event(module_position(W::SONIC), module_position(W::CANNON), W::CANNON, RADIUS,
                      ECHO_CANNON));
}

double BattleSimulation::_combo_take_bulwark_bank() {
    // While the recipe is off the bank keeps what it holds.
    if (!_combo_active(BULWARK)) return 0.0;
    // Half is paid and the whole bank is emptied: 20 banked returns 10, and the rest is gone.
    const double share = _combo_heal_bank * 0.5;
    _combo_heal_bank = 0.0;
    return share;
}

void BattleSimulation::_combo_fire_medical_orbit(double amount) {
    if (!_combo_ready(MEDICAL_ORBIT, TWO_BEATS)) return;
    constexpr double RADIUS = 100.0;
    // A heal of 20 sends 15 at each enemy within 100 of the core, before its protection. An amount
    // of 0 still spends the cooldown and sends the event.
    _explode(center, RADIUS, amount * 0.75, W::BLADES);
    _emit(combo_event(center, center, W::BLADES, RADIUS, MEDICAL_ORBIT));
}

void BattleSimulation::_combo_fire_guided_prism_mark(int index) {
    // A negative index, as _nearest_to returns when it finds nobody, is turned away here.
    if (!_combo_active(GUIDED_PRISM) || index < 0 || index >= enemies.size()) return;
    const size_t s = static_cast<size_t>(index);
    // Kept by id, since a death can shift table indexes while the mark lasts. There is one mark: a
    // new target replaces the old one and the time starts afresh.
    _combo_mark_id = enemies.enemy_ids[s];
    _combo_mark_time = MARK_SECONDS;
    constexpr double RADIUS = 12.0;
    _emit(combo_event(module_position(W::LASER), plane::widen(enemies.enemy_positions[s]),
                      W::HOMING, RADIUS, GUIDED_PRISM));
}

}  // namespace zivolo
