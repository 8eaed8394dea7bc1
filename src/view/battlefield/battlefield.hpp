#pragma once

// The battle's view: draws the whole battle every frame from the battle's
// public fields, and keeps only presentation state of its own between frames:
// traces and sparks made from battle events, flash timers, the recoil and aim
// of the twelve modules, the tap envelope, the clear-ready light, the combo
// plate, screen shake, projectile ribbons and per-enemy hit flashes.
//
// The view never writes into the battle and never draws from the battle's
// random stream: its cosmetic randomness (spark directions, trace angles,
// chain zigzags, shake) comes from a stream of its own, so nothing drawn can
// change the course of a battle.
//
// Time. Every timer here runs on the frame time handed to update_visuals; the
// controller hands 0 while the battle is paused or over, which freezes every
// effect exactly as it is.
//
// Pools. At most MAX_PARTICLES sparks (new ones are not made when full), at
// most MAX_TRAILS traces (the oldest gives way), MAX_PULSE_FRONTS release
// fronts and MAX_GAIN_FRONTS tap rings, no impact trace from
// IMPACT_TRACE_LIMIT live traces on, at most MAX_RIBBONS projectile ribbons.
//
// Units. Positions are the battle's own coordinates (logical pixels), drawn
// unchanged plus the shake offset; times are seconds, angles radians.

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/battle/battle_event.hpp"
#include "core/battle/enemy_table.hpp"
#include "core/battle/random_stream.hpp"
#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/value.hpp"
#include "view/battlefield/arena_backdrop.hpp"
#include "view/battlefield/battlefield_shapes.hpp"
#include "view/battlefield/combat_trace.hpp"
#include "view/battlefield/effect_context.hpp"
#include "view/battlefield/projectile_ribbon.hpp"
#include "view/battlefield/spark.hpp"

namespace zivolo {

class BattleSimulation;
class Canvas;

class Battlefield : public Control {
public:
    static constexpr int MAX_PARTICLES = 300;
    static constexpr int MAX_TRAILS = 80;
    static constexpr int MAX_PULSE_FRONTS = 4;
    static constexpr int MAX_GAIN_FRONTS = 3;
    static constexpr int MAX_RIBBONS = 128;
    // Impacts are the most frequent event; they yield to everything else.
    static constexpr int IMPACT_TRACE_LIMIT = 54;
    static constexpr float TAP_RESPONSE_SECONDS = 0.34f;
    static constexpr float HIT_FLASH_SECONDS = 0.14f;
    static constexpr float IDLE_AIM_SECONDS = 0.15f;
    static constexpr int64_t VISUAL_SEED = 73919;
    static constexpr int MODULE_COUNT = 12;
    // More live enemies than this draw non-boss bodies as shaded meshes ...
    static constexpr int CROWD_MODE_ENEMIES = 36;
    // ... and more than this draw them in instance batches.
    static constexpr int CROWD_BATCH_ENEMIES = 75;
    // The colour of the core and of its volleys.
    static const Color CORE_SHOT_COLOR;
    static const std::array<Color, MODULE_COUNT>& MODULE_COLORS;

    Battlefield();

    // The battle to draw, set once by the controller; with none only the
    // background is drawn.
    const BattleSimulation* sim = nullptr;

    // ---- Driven by the controller -------------------------------------------
    // The events of one dispatch, in the order the battle raised them.
    void consume_events(std::span<const BattleEvent> events);
    // Advances every effect by delta seconds (0 freezes them).
    void update_visuals(double delta);
    // Returns the presentation to rest; keeps the aim, the tap tint, the view
    // clock and the random stream.
    void clear_effects();
    // A tap that charged energy; ignores a gain that is not above 0.
    void touch_gain(Vec2 point, double quality, double gain);
    // Ring slots whose new module is still flying in; they draw empty sockets.
    void set_pending_module_slots(std::span<const int32_t> slots);
    void set_pulse_clear_ready(bool value);

    // ---- Read by the tower layer and the controller -------------------------
    // The tap envelope: a rise over 0.07 s and a fall until 0.34 s, 0..1.
    float tower_tap_amount() const;
    float tower_tap_light() const;
    // Where a module is drawn: its ring position pushed out by a tap, plus shake.
    Vec2 module_visual_position(int module) const;
    bool is_module_visible(int module) const;
    // "КОМБО ×n" while a perfect-tap streak of 2 or more is shown, else "".
    std::string combo_label() const;
    Rect2 combo_label_rect() const;

    // Set when something changed that should be drawn; the tree draws every
    // frame, so this only tells tests and the controller that one is due.
    bool redraw_requested() const { return _redraw_requested; }

    // ---- Drawing --------------------------------------------------------------
    // The draw callback: every layer in order, in the battle's coordinates.
    void draw_field(Canvas& canvas);

    // The live pools, oldest first.
    std::span<const Spark> particles() const { return _particles; }
    const std::deque<CombatTrace>& trails() const { return _trails; }
    // The crowd tiers of the latest drawing.
    bool crowd_mode() const { return _crowd_mode; }
    bool crowd_batch() const { return _crowd_batch; }
    const BattlefieldShapes& shapes() const { return _shapes; }
    BattlefieldShapes& shapes() { return _shapes; }

protected:
    void draw(Canvas& canvas) override;

private:
    friend struct BattlefieldTestAccess;
    // The tower layer draws from the presentation state kept here.
    friend class TowerLayer;

    // An enemy's facing and its beat pose (scales along and across the facing).
    struct BeatPose {
        float angle = 0.0f;
        float sx = 1.0f;
        float sy = 1.0f;
    };
    struct EnemyPose {
        Vec2f position;  // plus the shake offset
        float facing = 0.0f;
        float radius = 0.0f;
        Vec2f scale = {1.0f, 1.0f};
        float flash = 0.0f;
    };

    // ---- Event intake (battlefield_events.cpp) --------------------------------
    void _consume_event(const BattleEvent& event);
    void _recoil_and_aim(const BattleEvent& event);
    Color _event_color(const BattleEvent& event) const;
    void _consume_pulse_gain(const BattleEvent& event);
    void _consume_pulse(const BattleEvent& event);
    // The new trace, so the caller can set the fields of its kind.
    CombatTrace& _add_trace(TraceKind kind, Vec2f start, Vec2f end, Color tint, float duration,
                            float scale_value = 1.0f);
    void _add_sparks(Vec2f origin, Color tint, int count, float speed, bool shards = false);
    void _update_idle_aim();
    // Brought up to date by the projectile layer.
    void _sync_projectile_tracks(double delta);
    float _random(float lo, float hi);

    // ---- Layers (battlefield.cpp) ---------------------------------------------
    EffectContext _effect_context() const;
    void _changed();
    // Names what the next drawing would show.
    uint64_t _picture_version() const;
    void _draw_layers(Canvas& canvas);
    void _draw_background(Canvas& canvas);
    void _draw_traces(Canvas& canvas, bool under);
    void _draw_tower(Canvas& canvas);
    void _draw_projectiles(Canvas& canvas);
    void _draw_focus_beams(Canvas& canvas);
    void _draw_particles(Canvas& canvas);
    void _draw_combo_plate(Canvas& canvas);
    Vec2f _shaken(Vec2f p) const { return {p.x + _shake_offset.x, p.y + _shake_offset.y}; }
    float _hit_flash(int32_t enemy_id) const;

    // ---- Enemies (battlefield_enemies.cpp) ------------------------------------
    void _draw_enemies(Canvas& canvas);
    EnemyPose _enemy_pose(int index, double phase, float accent, int64_t beat_index) const;
    void _draw_enemy(Canvas& canvas, int index, float accent);
    void _draw_crowd_bodies(Canvas& canvas);
    void _queue_crowd_body(int kind, const EnemyPose& pose, Color color);
    void _draw_enemy_links(Canvas& canvas);
    void _draw_paralysis(Canvas& canvas, const EnemyPose& pose);
    void _draw_enemy_details(Canvas& canvas, int index, int kind, const EnemyPose& pose);
    void _draw_boss_motif(Canvas& canvas, int index, int kind, const EnemyPose& pose, float accent);
    void _draw_chain_head_mark(Canvas& canvas, int kind, const EnemyPose& pose);
    void _draw_enemy_orientation_mark(Canvas& canvas, int kind, const EnemyPose& pose);
    void _draw_health_bar(Canvas& canvas, int index, int kind, const EnemyPose& pose);
    // Pure functions of the beat motion.
    static BeatPose _enemy_beat_pose(int kind, int32_t id, double phase, float accent);
    // Radians turned per beat; 0 for kinds that face the core.
    static float _enemy_turn_step(int kind);
    static float _enemy_step_rotation(int kind, int32_t id, int64_t beat_index, double phase);

    BattlefieldShapes _shapes;
    RandomStream _visual_rng{VISUAL_SEED};
    // Takes its stars from the view's own stream, so it follows _visual_rng.
    ArenaBackdrop _backdrop{_visual_rng};
    bool _redraw_requested = false;
    // Counts the changes of what is drawn; with the battle's state it names
    // the picture, so a still battlefield is drawn once and then copied.
    uint64_t _changes = 0;
    uint64_t _drawn_version = 0;

    std::vector<Spark> _particles;
    // The oldest gives way at the front, the newest joins at the back.
    std::deque<CombatTrace> _trails;
    std::vector<std::pair<int64_t, ProjectileRibbon>> _projectile_tracks;
    // Enemy id to hit-flash seconds left; ids are never reused within a run.
    std::unordered_map<int32_t, float> _enemy_flash;

    std::array<float, MODULE_COUNT> _module_recoil{};
    std::array<float, MODULE_COUNT> _module_aim{};
    std::array<float, MODULE_COUNT> _module_angles{};
    float _core_flash = 0.0f;
    float _core_attack_flash = 0.0f;
    float _core_attack_angle = 0.0f;
    float _core_rhythm_glow = 0.0f;
    float _core_rhythm_strength = 0.0f;
    Color _core_rhythm_tint;
    float _upgrade_glow = 0.0f;
    float _blade_flash = 0.0f;
    float _shield_flash = 0.0f;
    float _field_flash = 0.0f;
    float _manual_indicator = 0.0f;
    float _shake = 0.0f;
    Vec2f _shake_offset;
    float _tap_age = TAP_RESPONSE_SECONDS;
    float _tap_power = 0.0f;
    Color _tap_tint;
    bool _pulse_clear_ready = false;
    float _clear_ready_light = 0.0f;
    int _combo_streak = 0;
    float _combo_pop = 0.0f;
    float _combo_visible = 0.0f;
    std::vector<int32_t> _pending_module_slots;
    double _visual_time = 0.0;
    float _aim_timer = 0.0f;

    // Tiers and poses of the current drawing, by enemy table index.
    bool _crowd_mode = false;
    bool _crowd_batch = false;
    std::array<EnemyPose, EnemyTable::CAPACITY> _poses{};
    // Scratch for one drawing, reused so a frame allocates nothing.
    std::vector<Vec2f> _scratch;
};

}  // namespace zivolo
