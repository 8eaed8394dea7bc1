#pragma once

// The whole battle as a plain model object: the arena and the core at its
// centre, the ring of six weapon slots, the enemies, projectiles and focus
// beams, the waves or the campaign stage, drafts, combos, rhythm energy, one
// seeded random stream and the queue of events for the views. No drawing,
// sound, files or input.
//
// Everything runs on the beat grid of the music. The controller resets the one
// battle for every run and advances it with step() in fixed steps of 1/30 s;
// views read the public fields every frame and never change them. Commands
// refuse invalid input by returning false or doing nothing, never half-way.
//
// Units: lengths in arena pixels, times in seconds of battle time, angles in
// radians. The rhythm clock is rhythm_time() = elapsed + rhythm_offset, aligned
// with the music transport; enemies and the ring move on the beat-warped motion
// time of that clock.

#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/battle/battle_event.hpp"
#include "core/battle/battle_event_queue.hpp"
#include "core/battle/battle_types.hpp"
#include "core/battle/blade_state.hpp"
#include "core/battle/draft_context.hpp"
#include "core/battle/enemy_grid.hpp"
#include "core/battle/enemy_table.hpp"
#include "core/battle/fixed_id_map.hpp"
#include "core/battle/fixed_vector.hpp"
#include "core/battle/focus_beam.hpp"
#include "core/battle/projectile.hpp"
#include "core/battle/random_stream.hpp"
#include "core/battle/reflected_hit.hpp"
#include "core/battle/sonic_properties.hpp"
#include "core/battle/upgrade_id_pool.hpp"
#include "core/catalog/campaign_catalog.hpp"
#include "core/catalog/rhythm.hpp"
#include "core/catalog/weapon_catalog.hpp"
#include "platform/value.hpp"

namespace zivolo {

class BattleSimulation {
public:
    // ---- Constants ---------------------------------------------------------

    static constexpr int64_t SAVE_VERSION = 8;
    static constexpr int MAX_ENEMIES = EnemyTable::CAPACITY;  // 220
    static constexpr int MAX_PROJECTILES = 96;
    static constexpr int MAX_FOCUS_BEAMS = 8;
    static constexpr int MAX_EVENTS = 320;
    static constexpr int MAX_MODULE_LEVEL = 10;
    static constexpr int SLOT_COUNT = 6;
    static constexpr int MODULE_COUNT = WeaponCatalog::COUNT;  // 12
    static constexpr int RESEARCH_COUNT = 13;                  // by ResearchIndex
    static constexpr int COMBO_COUNT = 12;
    static constexpr int ADVANCED_COUNT = WeaponCatalog::ADVANCED_COUNT;  // 16
    static constexpr int ENEMY_COUNT = 24;

    static constexpr double BEAT_INTERVAL = Rhythm::BEAT_SECONDS;
    static constexpr double RHYTHM_EPSILON = Rhythm::RHYTHM_EPSILON;
    static constexpr double RING_RADIUS = 54.0;
    static constexpr double BLADE_RADIUS = 76.0;
    static constexpr int CORE_BASE_TARGETS = 1;
    static constexpr int CORE_CHARGES_PER_BEAT = 4;
    static constexpr double CORE_CHARGE_DAMAGE = 2.0;
    static constexpr double CORE_CHARGE_INTERVAL = BEAT_INTERVAL / 4.0;  // a quarter-beat
    static constexpr double CORE_CHARGE_SPEED = 600.0;
    static constexpr double PLAYER_DAMAGE_SCALE = 0.9;
    static constexpr double HEALING_SCALE = 0.85;
    static constexpr double PULSE_DAMAGE_SCALE = 0.88;
    static constexpr double PULSE_BOSS_DAMAGE_SCALE = 3.0;
    static constexpr double PULSE_COMBO_GAIN = 0.05;
    static constexpr double CORE_RANGE = 235.0;
    static constexpr double WAVE_SPAWN_SECONDS = 40.0;
    static constexpr double CHAIN_FOLLOW_DELAY = 0.18;
    static constexpr double CHAIN_GAP = 6.0;
    static constexpr double COMBO_CARD_CHANCE = 0.14;
    static constexpr double BOSS_ESCORT_FACTOR = 0.7;
    static constexpr double EARLY_ENDLESS_TEMPO_HEALTH = 95.0 / 101.0;
    static constexpr double EARLY_ENDLESS_TEMPO_DAMAGE = 0.75;
    static constexpr double CAMPAIGN_HEALTH_SCALE = 0.38;
    static constexpr double CAMPAIGN_DAMAGE_SCALE = 0.32;
    static constexpr double MODULE_TARGET_RANGE = 245.0;
    // Half-width of a weapon's preferred front cone: 50 degrees, in radians.
    static constexpr double MODULE_FRONT_HALF_ANGLE = 50.0 * std::numbers::pi / 180.0;
    // Beats between two volleys by ModuleKind; 0 never fires. Healing's entry
    // is replaced by healing_beat_stride().
    static constexpr std::array<int, MODULE_COUNT> BEAT_STRIDES = {1, 2, 3, 1, 4, 0,
                                                                   1, 2, 3, 4, 3, 4};
    // Life of a focus beam in beats at weapon levels 1 to 4.
    static constexpr std::array<double, 4> FOCUS_DURATION_BEATS = {1.75, 2.25, 2.75, 3.25};
    static constexpr const std::array<std::string_view, MODULE_COUNT>& MODULE_IDS =
        WeaponCatalog::IDS;
    static constexpr const std::array<std::string_view, MODULE_COUNT>& MODULE_TITLES =
        WeaponCatalog::TITLES;

    // The ring turns by this many radians per second of motion time.
    static constexpr double RING_TURN_SPEED = 0.32;
    // A manual aim holds the ring this long unless renewed or released.
    static constexpr double MANUAL_AIM_SECONDS = 3.0;
    // A frame hitch never advances the battle by more than this per step.
    static constexpr double MAX_STEP_SECONDS = 0.1;
    static constexpr double MIN_ARENA_WIDTH = 180.0;
    static constexpr double MIN_ARENA_HEIGHT = 220.0;
    // Bounds on clock readings and arena coordinates: beyond them beat indexes
    // no longer fit the integer counters and 32-bit positions lose every pixel.
    static constexpr double MAX_CLOCK_SECONDS = 1.0e9;
    static constexpr double MAX_ARENA_EXTENT = 1.0e6;
    static constexpr Rect2 DEFAULT_ARENA = {24.0, 145.0, 492.0, 615.0};
    // What play grows stops at these, and restore refuses a record beyond
    // them, so a battle that loads always saves again. The clock's own bound
    // keeps real play far below each: under 2^37 kills or launches in
    // MAX_CLOCK_SECONDS, under 10^8 cards, under 10^10 energy from taps.
    static constexpr int64_t COUNTER_LIMIT = int64_t{1} << 50;  // counts and ids
    static constexpr int64_t LEVEL_LIMIT = 1'000'000'000;       // card levels
    static constexpr double ENERGY_LIMIT = 1.0e12;              // stored pulse energy
    // Permanent bonuses: a profile's levels (at most 10^9) give at most 5e7.
    static constexpr double MULTIPLIER_LIMIT = 1.0e9;
    // Enemies walk at most 80 px/s; a follower's pull or a step backwards
    // would carry a faster or a negative one out of every arena.
    static constexpr float SPEED_LIMIT = 1.0e4f;
    // A wave's strength is 0.84 to 1.3, a stage's 1 to 1.43; every enemy's
    // health and hit is multiplied by it.
    static constexpr double STRENGTH_LIMIT = 100.0;
    // A body's damage grows by its bounce power at each of at most 8 bounces:
    // at every limit above, launches stay under 1e30 and bounce powers under
    // 5e7, so these keep a bounced body's damage finite.
    static constexpr double BODY_DAMAGE_LIMIT = 1.0e100;
    static constexpr double BOUNCE_POWER_LIMIT = 1.0e9;
    static constexpr double START_HEALTH = 220.0;

    // ---- Life cycle ----------------------------------------------------------

    // A battle reset with seed 42.
    BattleSimulation();

    // Seeds the random stream, puts every field back to its start value (the
    // arena stays as it was) and begins endless wave 1.
    void reset(int64_t seed_value = 42);

    // Moves the battle into a new arena: everything keeps its offset from the
    // centre, nothing is scaled. Ignored unless position and size are finite,
    // within MAX_ARENA_EXTENT, and the size is at least 180 x 220.
    void configure_arena(Rect2 value);

    // The profile's permanent bonuses, once per run and before the first step:
    // values are the three global levels, weapon_levels the 13 research-track
    // levels (or none). Ignored when already applied, after the first step, or
    // when the sizes are wrong. Negative levels count as 0.
    void apply_permanent_upgrades(std::span<const int32_t> values,
                                  std::span<const int32_t> weapon_levels = {});

    // Turns a fresh endless run into a campaign stage 1..10 and restarts the
    // random stream, so the stage depends only on the seed. False, changing
    // nothing, unless the run has not started, is endless, has no kills and no
    // cards on offer, and its research opens at least four weapons.
    bool configure_campaign(int64_t stage, bool hard = false);
    bool is_campaign() const { return mode == BattleMode::campaign; }

    // ---- The ring ------------------------------------------------------------
    // Six slots around the core, 2π/6 apart, turned together by ring_angle.
    // A weapon is owned when its module_levels entry is above 0; owned weapons
    // out of the ring wait in storage and do nothing.

    // The weapon (0..11) is owned and sits in a slot.
    bool is_equipped(int module) const;
    // Puts an owned weapon into slot 0..5: swaps when it sits in another slot,
    // otherwise the weapon that was there goes back to storage.
    bool equip_module(int module, int slot);
    // Empties a slot; the weapon stays owned.
    bool unequip_module(int slot);
    // Exchanges two different slots (either may be empty).
    bool swap_slots(int first, int second);
    // Forward angle of a weapon: ring_angle plus its slot's place; its slot 0
    // angle when it sits in none.
    double module_forward_angle(int module) const;
    // RING_RADIUS from the centre along its forward angle when equipped, else
    // the centre.
    Vec2 module_position(int module) const;

    // Holds the ring at an angle for MANUAL_AIM_SECONDS; the controller repeats
    // it every frame of a drag. Ignored when over or not finite.
    void set_manual_angle(double angle);
    // Ends a manual aim; the ring turns again from the next beat of the given
    // music time (or of rhythm_time() when negative).
    void release_manual_aim(double music_time = -1.0);
    bool is_manual_aim_active() const { return _aim_time > 0.0; }

    // ---- Clock ---------------------------------------------------------------

    // The battle clock aligned with the music transport.
    double rhythm_time() const { return elapsed + rhythm_offset; }
    // Position in the current beat, 0 <= p < 1.
    double beat_phase() const;
    // Re-anchors the battle clock to the music when a pause ends at music time
    // phase_seconds: exactly on a beat, that beat's actions run in the next
    // step; inside a beat, they wait for the next one. Ignored for a negative
    // or non-finite time, or one beyond MAX_CLOCK_SECONDS.
    void resume_on_beat(double phase_seconds = 0.0);

    // Advances the battle by min(delta, 0.1) s. Does nothing when over, won,
    // for delta <= 0 or not finite, or when the clock would pass
    // MAX_CLOCK_SECONDS.
    void step(double delta);

    // Hands over the queued events in the order they were raised and leaves the
    // queue empty.
    std::vector<BattleEvent> drain_events();
    // The same into a list the caller keeps, reusing its storage.
    void drain_events(std::vector<BattleEvent>& out);

    // ---- Derived values ------------------------------------------------------

    // Drafts earned and not dealt, plus 1 while cards are on offer.
    int64_t pending_upgrade_count() const;
    // The field weapon's level while it sits in a slot, else 0.
    int field_level() const;

    // ---- Waves (battle_waves.cpp) --------------------------------------------

    // The spawn window: the campaign's in a campaign battle, else 40 s.
    double wave_spawn_seconds() const;
    // BossInfo {"id", "kind", "name", "hp", "max_hp", "radius", "alive",
    // "spawned", "stage"} for the boss plate.
    Dict boss_info() const;

    // ---- Damage and the central emitter (battle_damage.cpp) ------------------

    // Targets of one core volley.
    int core_target_count() const;

    // ---- Rhythm energy (battle_pulse.cpp) ------------------------------------
    // Taps are graded against the nearest beat of the music time handed in (a
    // negative time means rhythm_time()).

    // {"eligible", "beat", "quality", "base_gain", "multiplier", "gain",
    // "streak", "grade"} of a tap at that time, changing nothing; empty for a
    // non-finite time.
    Dict pulse_gain_preview(double music_time = -1.0) const;
    // One tap; true when it was counted.
    bool trigger_rhythm_pulse(double music_time = -1.0);
    // {"energy", "damage", "radius"} of a release now.
    Dict pulse_release_preview() const;
    // Distance from the centre to the farthest corner of the arena.
    double pulse_arena_radius() const;
    // A release now would kill every enemy on the arena, and there is one.
    bool pulse_clear_ready() const;
    // Spends all energy in one blast; true when it fired.
    bool release_energy_pulse();

    // ---- Weapons (battle_weapons.cpp) ----------------------------------------

    // 0 while the weapon is out of the ring.
    double field_radius() const;
    double shield_arc() const;
    double shield_capacity() const;
    double shield_recovery() const;
    // Table index of the enemy the weapon aims at, -1 for none.
    int module_target_index(int module) const;
    // Parallel lanes of the core (module < 0) or the cannon.
    int parallel_projectile_count(int module) const;
    // Beats between two healing volleys.
    int healing_beat_stride() const;
    SonicProperties sonic_properties() const;
    // At a rhythm clock reading; a negative time means rhythm_time().
    BladeState blade_state(double time = -1.0) const;

    // ---- Drafts and upgrade cards (battle_drafts.cpp) ------------------------

    // The profile's research for this run; once, before the first step.
    bool configure_research(std::span<const int32_t> levels);
    bool research_allows(std::string_view id) const;
    // Level of an advanced card, 0 when never taken or not one.
    int advanced_level(std::string_view id) const;
    // The card pool in its order, filtered by research.
    std::vector<std::string> available_upgrades() const;
    // Takes the one card of a one-card draft.
    bool choose_upgrade(std::string_view id);
    // Takes exactly draft_required_count distinct cards on offer, all or none.
    bool choose_upgrade_batch(std::span<const std::string> ids);
    // The automatic choice, in pick order; empty when no draft is open.
    std::vector<std::string> choose_best_upgrade_batch() const;
    // Slot 0..5 where the automatic choice puts a chosen weapon.
    int suggested_replacement_slot(std::string_view id) const;
    // UpgradeInfo of a card, empty for an invalid id.
    Dict get_upgrade_info(std::string_view id) const;
    // WeaponStatRow {"label", "value"} rows of the base stats of a research
    // track (0 the core, i the weapon i - 1); empty outside 0..12.
    static std::vector<Dict> weapon_base_stats(int index);

    // ---- Combos (battle_combos.cpp) ------------------------------------------

    // ComboState rows of the twelve recipes, in catalog order.
    std::vector<Dict> combo_catalog() const;
    bool activate_combo(std::string_view id);

    // ---- Snapshot and wave checkpoint (battle_snapshot.cpp) ------------------

    Dict snapshot() const;
    // False leaves the battle unchanged.
    bool restore(const Dict& source);
    bool refresh_wave_checkpoint();
    // A copy of the checkpoint, empty when there is none.
    Dict get_wave_checkpoint() const;
    bool restore_wave_checkpoint(const Dict& data);
    bool retry_wave();

    // ---- State ---------------------------------------------------------------
    // Every field's initializer is its start value: reset() rebuilds the whole
    // object from them, so a new field resets with the run by being declared
    // with its start value.

    Rect2 arena = DEFAULT_ARENA;  // kept across resets
    Vec2 center = {DEFAULT_ARENA.x + DEFAULT_ARENA.w / 2.0,
                   DEFAULT_ARENA.y + DEFAULT_ARENA.h / 2.0};
    double elapsed = 0.0;  // battle time; each step adds at most 0.1
    double rhythm_offset = 0.0;
    double ring_angle = 0.0;  // 0 <= a < 2π

    double health = START_HEALTH;
    double max_health = START_HEALTH;
    int64_t kills = 0;
    int64_t bosses_killed = 0;
    int64_t battle_energy = 0;
    bool game_over = false;

    BattleMode mode = BattleMode::endless;
    int64_t campaign_stage = 1;
    bool campaign_hard = false;
    double campaign_spawn_seconds = CampaignCatalog::SPAWN_SECONDS;
    bool campaign_complete = false;
    int64_t campaign_reward_stars = 0;
    bool campaign_boss_spawned = false;
    bool campaign_boss_defeated = false;

    int64_t wave = 1;
    WaveKind wave_kind = WaveKind::easy;
    int64_t wave_kills = 0;
    int64_t wave_total = 0;
    double wave_started_at = 0.0;
    double wave_spawn_delay = 0.0;

    int64_t level = 1;  // cards applied in the run + 1

    // Weapon levels by ModuleKind.
    std::array<int32_t, MODULE_COUNT> module_levels{};
    std::array<int32_t, MODULE_COUNT> damage_levels{};
    std::array<int32_t, MODULE_COUNT> crit_levels{};
    std::array<int32_t, MODULE_COUNT> pierce_levels{};
    std::array<int32_t, MODULE_COUNT> ricochet_levels{};
    std::array<int32_t, MODULE_COUNT> rate_levels{};  // kept for saves; always 0
    // ModuleKind in each ring slot, -1 empty.
    std::array<int32_t, SLOT_COUNT> module_slots = {-1, -1, -1, -1, -1, -1};

    // Levels of the central emitter.
    int64_t core_mechanic_level = 0;
    int64_t core_damage_level = 0;
    int64_t core_crit_level = 0;
    int64_t core_pierce_level = 0;
    int64_t core_ricochet_level = 0;
    int64_t core_rate_level = 0;  // kept for saves; always 0

    // Level 0..10 of each advanced card, in WeaponCatalog::ADVANCED order.
    std::array<int32_t, ADVANCED_COUNT> advanced_levels{};
    // Research gate of the run by ResearchIndex; every track open after reset.
    std::array<int32_t, RESEARCH_COUNT> research_levels{};

    double shield_charge = 0.0;

    FixedVector<Projectile, MAX_PROJECTILES> projectiles;
    FixedVector<FocusBeam, MAX_FOCUS_BEAMS> focus_beams;
    EnemyTable enemies;

    // The open draft: cards on offer in dealt order (empty = none open).
    std::vector<std::string> pending_choices;
    int64_t draft_required_count = 1;
    DraftKind draft_kind = DraftKind::regular;
    int64_t draft_source_stage = 1;

    // Combo recipes unlocked by cards, and those activated, in order.
    std::vector<std::string> combos;
    std::vector<std::string> unlocked_combos;

    // Rhythm energy and the last tap and release.
    double pulse_energy = 0.0;
    int64_t pulse_streak = 0;
    double pulse_quality = 0.0;
    PulseGrade last_pulse_grade = PulseGrade::normal;
    double pulse_last_damage = 0.0;
    double pulse_last_radius = 0.0;
    int64_t pulse_damage_level = 0;
    int64_t pulse_radius_level = 0;

    // Kept for saves: written as stated, never read back by any rule.
    double core_shot_cooldown = 0.0;
    int64_t xp = 0;       // follows wave_kills
    int64_t xp_goal = 0;  // wave_total at the wave's start
    double pulse_interval = 9.0;
    double pulse_cooldown = 0.0;
    bool pulse_chain_active = false;
    bool pulse_suspended = false;
    int64_t pulse_charge = 0;
    int64_t pulse_upgrade_level = 0;
    double pulse_expected_beat = 0.0;
    double last_pulse_multiplier = 1.0;

private:
    friend struct BattleSimulationTestAccess;

    // Builds the start state without resetting (no wave begun, stream unseeded).
    struct FreshState {};
    explicit BattleSimulation(FreshState);
    void _reserve_lists();
    // Battles kept for the thread and put back to the start state (no wave
    // begun) on every use: what restore builds aside, and the probes. A new
    // one each time would allocate some 300 KB and touch fresh pages. With
    // target, the battle is placed half a page apart from the battle it will
    // be moved into (see battle_snapshot.cpp).
    enum class Scratch { aside, probe };
    static BattleSimulation& _fresh_scratch(Scratch which,
                                            const BattleSimulation* target = nullptr);

    // ---- Core of the step (battle_simulation.cpp) ---------------------------

    // Queues an event. When the queue is full, a wave start, a wave or stage
    // end, or the energy pulse striking a boss pushes the oldest event out;
    // anything else is dropped. True when queued.
    bool _emit(const BattleEvent& event);
    bool _emit(BattleEventType type, Vec2 from, Vec2 to, int module, double value);
    static bool _evicts_when_full(const BattleEvent& event);
    // The same queueing, the event built in its place in the queue: its base
    // keys set, the caller adds the extras. evicts is what _evicts_when_full
    // will say of the finished event. Null when the event is dropped. With a
    // shape (BattleEvent::shape) the event carries its extra keys already, and
    // the caller writes their fields.
    BattleEvent* _emit_new(BattleEventType type, Vec2 from, Vec2 to, int module, double value,
                           bool evicts = false);
    BattleEvent* _emit_new(const BattleEvent& shape, BattleEventType type, Vec2 from, Vec2 to,
                           int module, double value, bool evicts = false);
    // Motion time of a rhythm clock reading.
    static double _rhythm_time(double time) { return Rhythm::motion_time(time); }
    // Empties the enemy table with its chain records and id lookup; projectiles
    // and focus beams stay.
    void _clear_enemies();
    static Int32Array _zeros(size_t count);
    // Adds to a count of play or a card level, stopping at its limit.
    static void _count_up(int64_t& count, int64_t by = 1, int64_t limit = COUNTER_LIMIT) {
        count = count < limit - by ? count + by : limit;
    }
    static void _level_up(int32_t& level) {
        level = level < LEVEL_LIMIT ? level + 1 : static_cast<int32_t>(LEVEL_LIMIT);
    }
    // Research opens at least one weapon track (four for a campaign).
    static bool _research_has_draft_capacity(std::span<const int32_t> levels, bool campaign);

    void _rotate_ring(double before, double clock, double motion);
    void _count_down_combo_timers(double dt);
    void _spawn_due_entries();
    void _fire_core_volleys(double before, double clock);
    void _run_beat_actions(double clock);

    // ---- Waves (battle_waves.cpp) -------------------------------------------
    // Tests of waves and enemies set up spawn plans and scripted fights.
    friend struct BattleWavesTestAccess;
    void _begin_wave();
    void _begin_campaign();
    double _scheduled_spawn_time(int64_t index) const;
    void _spawn_wave_entry(int64_t index);
    void _resolve_rewards_and_wave();
    // Spawns one enemy (at a random edge without a point); its table index,
    // or -1 when refused.
    int _spawn_enemy(int kind, bool quota = false, std::optional<Vec2> point = std::nullopt,
                     double strength = 1.0);
    void _record_kill(bool quota);
    // Asked for every enemy in the hot loops, so a table rather than a search.
    static constexpr std::array<bool, ENEMY_COUNT> BOSS_KIND_TABLE = [] {
        std::array<bool, ENEMY_COUNT> t{};
        for (int k : CampaignCatalog::BOSS_KINDS) t[static_cast<size_t>(k)] = true;
        return t;
    }();
    static bool _is_boss(int kind) {
        return kind >= 0 && kind < ENEMY_COUNT && BOSS_KIND_TABLE[static_cast<size_t>(kind)];
    }
    double _early_wave_health_factor() const;
    double _early_wave_damage_factor() const;

    // ---- Enemies (battle_enemies.cpp) ---------------------------------------
    void _record_chain_history(double time);
    void _move_enemies(double dt, double motion);
    bool _move_chain_follower(int index, double motion);
    void _hurt_core(int index, double base_damage);
    void _boss_attack(int index);
    void _campaign_boss_attack(int index);
    void _rally_escorts(double distance);
    // Removes an enemy and mends its chain.
    void _remove_enemy(int index);

    // ---- Damage and the central emitter (battle_damage.cpp) -----------------
    double _damage_factor(int module) const;
    // (interval, damage factor) of a source.
    std::pair<double, double> _attack_profile(int module) const;
    void _damage_enemy(int index, double amount, int module);
    // What a source brings to every blow it strikes: its pierce and crit ranks.
    struct Blow {
        int module = 0;
        int pierce = 0;
        int crit = 0;
        double rank = 0.0;  // the pierce rank as a real
        double pierce_factor = 1.0;
        double crit_chance = 0.0;  // with crit ranks only
        double crit_factor = 1.0;  // of a critical blow
    };
    Blow _blow_of(int module) const;
    // _damage_enemy once its index and amount are known to be good; the
    // second out of line, for the blows that draw or may push an event out.
    void _strike(size_t i, double amount, const Blow& blow);
    void _strike_apart(size_t i, double amount, int module);
    // An area's blow: the source, the amount and the wards are the same for
    // every enemy struck, so what is left of it is known by ward beforehand.
    struct AreaBlow;
    void _strike_in_area(size_t i, const AreaBlow& a);
    // A blow of d lands: health, the hit event, and the fall.
    void _land(size_t i, int module, double d, bool critical, bool boss);
    // The rest of a blow that left the enemy at index with no health.
    void _enemy_falls(int index, int module, Vec2 at);
    double _damage_after_protection(int index, double amount, int penetration,
                                    bool ignore_flat_armor = false) const;
    bool _fire_core(double scheduled_time);
    double _core_expected_damage(int index, double amount) const;
    // Damage of the core charges in flight, by enemy table index.
    void _core_incoming_damage(std::array<double, MAX_ENEMIES>& incoming) const;
    // What the choice of a core target weighs for each enemy, by table index;
    // an enemy out of range, or already taken by the volley, is not in it.
    struct CoreTargetScore {
        double score = 0.0;
        bool in_range = false;
        bool doomed = false;
    };
    using CoreTargetScores = std::array<CoreTargetScore, MAX_ENEMIES>;
    // The score of one enemy, from the square of its distance to the core.
    CoreTargetScore _core_target_score(size_t index, double squared_distance,
                                       const std::array<double, MAX_ENEMIES>& incoming) const;
    // Scores the enemies in range that may be among the first `most` targets
    // of a volley and lists their indices in table order; returns how many.
    // Entries not listed are left as they were, unless `most` reaches the
    // table's size: then every enemy is scored.
    int _core_target_scores(const std::array<double, MAX_ENEMIES>& incoming, int most,
                            CoreTargetScores& out, std::array<int, MAX_ENEMIES>& listed) const;
    // Lists, in table order, a few enemies among which the first `most`
    // targets surely are (not all of them in range); -1 when it cannot tell.
    int _core_target_candidates(const std::array<double, MAX_ENEMIES>& incoming, int most,
                                std::array<int, MAX_ENEMIES>& listed) const;
    // The order in which a volley takes its targets, the first order.size()
    // of it: those in range, the ones not doomed first, each group by score
    // and then by table index (what taking the best one again and again, each
    // one taken left out, gives). Returns how many were written.
    int _core_target_order(const CoreTargetScores& scores, std::span<int> order) const;
    // The same over the listed indices only, given in table order.
    int _core_target_order(const CoreTargetScores& scores, std::span<const int> listed,
                           std::span<int> order) const;
    // Nearest enemy strictly within radius whose id is not excluded, -1 none.
    int _nearest_to(Vec2 point, double radius, std::span<const int32_t> excluded) const;
    // The same choice by walking the whole table.
    int _nearest_in_table(Vec2 point, double radius, std::span<const int32_t> excluded) const;
    void _area_damage(Vec2 point, double radius, double damage, int module);
    void _explode(Vec2 point, double radius, double damage, int module);
    friend struct BattleDamageTestAccess;

    // ---- Rhythm energy (battle_pulse.cpp) -----------------------------------
    void _expire_pulse_combo(double clock);
    static double _pulse_multiplier_for(int64_t streak);
    // What a tap at a rhythm clock reading would give.
    struct PulseTap {
        bool eligible = false;
        int64_t beat = 0;
        double quality = 0.0;
        double base_gain = 0.0;
        double multiplier = 1.0;
        double gain = 0.0;
        int64_t streak = 0;
        PulseGrade grade = PulseGrade::normal;
    };
    // Nothing for a clock that is not finite or beyond MAX_CLOCK_SECONDS.
    std::optional<PulseTap> _grade_tap(double clock) const;

    // ---- Weapons (battle_weapons.cpp) ---------------------------------------
    void _flush_reflections();
    void _update_focus(double dt);
    // Every focus beam strikes once, in list order, on a new beat.
    void _tick_focus_beams();
    void _fire_module(int module);
    void _fire_blades(double damage);
    void _fire_laser_ray(Vec2 origin, Vec2 direction, double damage, int64_t rank, bool fan);
    void _try_paralysis(int index);
    // Heals the core by HEALING_SCALE of amount; returns what was restored.
    double _heal_core(double amount);
    // Volley damage D of a weapon: its base damage with every bonus.
    double _volley_damage(int module) const;
    void _fire_projectile_volley(int module);
    void _fire_laser();
    void _fire_lightning();
    void _fire_field();
    void _fire_healing();
    void _fire_sonic();
    void _fire_mines();
    void _fire_focus();
    // Combo hooks inside the volleys (battle_combo_hooks.cpp); each hands
    // over to its recipe's effect.
    void _combo_mark_laser_target(int index);
    // The healing a volley adds from the shield's bank.
    double _combo_bulwark_bonus();
    void _combo_medical_orbit(double amount);
    void _combo_resonance();
    void _combo_echo_cannon();
    void _combo_storm_lens(const FocusBeam& beam);
    friend struct BattleWeaponsTestAccess;

    // ---- Projectiles (battle_projectiles.cpp) -------------------------------
    // Adds one projectile and raises its launch event, with the extra keys of
    // *extra when given. The new projectile, or null at MAX_PROJECTILES.
    Projectile* _launch(ProjectileKind kind, int module, Vec2 position, Vec2 velocity,
                        int64_t target_id, double damage, int64_t rank, bool secondary = false,
                        const BattleEvent* extra = nullptr);
    void _update_projectiles(double dt);
    void _split_ricochet(Projectile& parent);
    void _homing_payload(Projectile& parent, Vec2 point, int64_t victim);
    void _trigger_mine_chain(const Projectile& parent);
    // Projectiles alive: during an update the spent ones wait for the end of it
    // to leave the list, so the list never shifts under the update.
    int _live_projectile_count() const;
    void _compact_projectiles();
    void _refresh_enemy_grid();
    bool _enemy_near_mine(Vec2 point);
    void _steer_rocket(Projectile& p, Vec2 turn);
    void _take_contacts(Projectile& p, bool wide);
    // Combo hooks at a projectile's hits, bounces and bursts
    // (battle_combo_hooks.cpp).
    void _combo_prism_shards(const Projectile& shell, Vec2 point);
    void _combo_ion_hunt(const Projectile& rocket, Vec2 point, int64_t victim);
    void _combo_razor_return(const Projectile& ball);
    void _combo_overload_net(const Projectile& mine);
    void _combo_shrapnel_garden(const Projectile& mine);
    // Only within one update: which entries are spent, a bit each, and the
    // broad phase.
    std::array<uint64_t, (MAX_PROJECTILES + 63) / 64> _projectile_spent{};
    int _spent_projectiles = 0;
    EnemyGrid _enemy_grid;
    // True while no enemy has moved since the grid was last built: from the
    // projectile update until something pushes an enemy or the step ends.
    // Area hits then search the grid instead of the whole table.
    bool _enemy_grid_live = false;
    // Whether contacts are searched four slots at a time; tests turn it off
    // to run the form every processor has.
    bool _wide_contacts = EnemyGrid::wide_sweep();

    // ---- Drafts (battle_drafts.cpp) -----------------------------------------
    void _queue_draft(DraftKind kind, int64_t required);
    void _open_draft();
    bool _apply_upgrade_card(std::string_view id);
    friend struct BattleDraftsTestAccess;
    // Every card id the pool can hold, in pool order before the filters.
    static constexpr int UPGRADE_POOL_CAPACITY = 96;
    using UpgradePool = FixedVector<std::string_view, UPGRADE_POOL_CAPACITY>;
    // The card pool without allocating; views of static ids.
    void _upgrade_pool(UpgradePool& pool) const;
    // Index into ComboCatalog::IDS of a recipe drawn by weight from recipes.
    int _weighted_recipe_card(std::span<const int> recipes);
    double _upgrade_score(std::string_view id) const;
    // Place in the offer of the best card left, -1 when none is left.
    int _best_upgrade_from(std::span<const std::string> offer, std::span<const bool> taken) const;
    // Room for the offer's ids, so dealing inside a step does not allocate.
    UpgradeIdPool _choice_ids;

    // ---- Snapshot (battle_snapshot.cpp) -------------------------------------
    // The state keys of a snapshot, in the order restore assigns them.
    static std::span<const std::string_view> _state_keys();
    // Rules a migrated record must pass before restore changes anything
    // (battle_validation.cpp).
    bool _valid_snapshot(const Dict& data) const;
    static bool _valid_campaign_state(const Dict& data);
    static bool _valid_chains(const Dict& data);
    // Writes a validated record into this battle; false when a value does not
    // convert, and then the battle is unusable and must be dropped.
    bool _assign_state(const Dict& data);

    // ---- Combos (battle_combos.cpp) -----------------------------------------
    // By recipe index in ComboCatalog::IDS.
    bool _combo_active(int recipe) const;
    // Active and its timer at 0: starts the cooldown and returns true.
    bool _combo_ready(int recipe, double cooldown);
    void _combo_chain(Vec2 origin, int count, double radius, double damage, int module,
                      std::string_view recipe, std::span<const int32_t> excluded);
    // The static barrier's burst around the core, when the combo is active.
    void _fire_static_barrier();
    friend struct BattleCombosTestAccess;
    // The effects at their places in the volleys and the projectile update,
    // one for each combo hook there; each does nothing while its recipe is
    // not active or not ready.
    // A non-secondary cannon shell hit an enemy whose centre was at point.
    void _combo_fire_prism_shards(const Projectile& shell, Vec2 point);
    // A rocket hit the enemy victim whose centre was at point.
    void _combo_fire_ion_hunt(const Projectile& rocket, Vec2 point, int64_t victim);
    // A ricochet ball bounced off a wall.
    void _combo_fire_razor_return(const Projectile& ball);
    // A mine burst, right after its own explosion: overload net first.
    void _combo_fire_overload_net(const Projectile& mine);
    void _combo_fire_shrapnel_garden(const Projectile& mine);
    // After a focus beam's beat tick.
    void _combo_fire_storm_lens(const FocusBeam& beam);
    // After the sonic cone: resonance first.
    void _combo_fire_resonance();
    void _combo_fire_echo_cannon();
    // Bulwark's half of the bank for a healing volley; empties the bank.
    double _combo_take_bulwark_bank();
    // After the heal, with the volley's amount before the healing scale.
    void _combo_fire_medical_orbit(double amount);
    // A laser volley with a target marks it for the rockets.
    void _combo_fire_guided_prism_mark(int index);

    // ---- Private state ------------------------------------------------------

    int64_t _last_attack_beat = 0;        // last beat whose per-beat actions ran
    int64_t _last_core_subdivision = -1;  // last quarter-beat whose volley ran
    double _aim_time = 0.0;               // manual aim hold left
    int64_t _rotation_resume_beat = -1;   // beat at which auto-rotation restarts

    int64_t _campaign_boss_id = -1;
    int64_t _boss_actions = 0;

    // Spawn plan of the current wave, one entry per planned enemy.
    Int32Array _wave_queue;          // EnemyKind
    Int32Array _wave_chain_ids;      // 0 = not chained
    Int32Array _wave_chain_orders;   // -1 = not chained
    Float32Array _wave_spawn_times;  // campaign only: seconds after the stage start
    int64_t _wave_spawn_index = 0;
    int64_t _wave_reward_flags = 0;
    double _wave_strength = 1.0;

    int64_t _next_enemy_id = 1;
    int64_t _next_chain_id = 1;
    int64_t _next_projectile_id = 1;
    // Chain group -> id of its last living member. Chain histories live in the
    // enemy table beside their enemy.
    FixedIdMap _chain_tail_ids;

    double _damage_multiplier = 1.0;
    std::array<float, RESEARCH_COUNT> _weapon_multipliers = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool _meta_applied = false;
    bool _research_configured = false;

    FixedVector<ReflectedHit, MAX_ENEMIES> _reflected_hits;

    std::vector<DraftContext> _draft_queue;
    int64_t _queued_drafts = 0;
    int64_t _reward_count = 0;  // kept for saves: drafts earned in the run

    std::array<float, COMBO_COUNT> _combo_timers{};
    double _combo_heal_bank = 0.0;
    int64_t _combo_mark_id = -1;
    double _combo_mark_time = 0.0;
    int64_t _combo_cannon_charges = 0;
    bool _combo_barrier_pending = false;

    int64_t _rhythm_pulse_last_beat = -1;
    int64_t _rhythm_pulse_last_hit_beat = -1;

    // Kept for saves, written as stated and never read back.
    std::array<float, MODULE_COUNT> _module_cooldowns{};
    double _core_cooldown = 0.0;
    double _spawn_cooldown = 0.25;
    int64_t _pulse_last_beat = -1;

    BattleEventQueue<MAX_EVENTS> _events;
    RandomStream _rng;

    // The battle as it stood at the start of the current wave; not saved with
    // the snapshot.
    Dict _wave_checkpoint;

    // Only within one projectile update, once a burst has asked: which of the
    // first _mines_listed_up_to projectiles are mines, a bit each (0 while not
    // listed). Last in the battle, so that the members the step reads most
    // keep their places.
    std::array<uint64_t, 2> _mine_bits{};
    size_t _mines_listed_up_to = 0;
    // Only within one projectile update: bodies launched while the list was
    // full of live and spent ones, in launch order. They join the list when it
    // is closed up, in the order closing it up at each launch would give.
    FixedVector<Projectile, 16> _launched_while_full;
};

}  // namespace zivolo
