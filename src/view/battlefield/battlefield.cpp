// The battlefield's interface to the controller and the tower layer, its
// rest state and the order of its drawing layers.

#include "view/battlefield/battlefield.hpp"

#include <algorithm>
#include <cmath>

#include "core/battle/battle_simulation.hpp"
#include "platform/sdl/canvas.hpp"
#include "view/battlefield/combat_symbols.hpp"
#include "view/battlefield/energy_palette.hpp"
#include "view/battlefield/focus_beam_layer.hpp"
#include "view/battlefield/projectile_layer.hpp"
#include "view/battlefield/tower_layer.hpp"
#include "view/battlefield/trace_layer.hpp"

namespace zivolo {

namespace {

const Color CLEAR_READY_RED = Color::from_hex(0xff454c);
const Color RESTING_RHYTHM_TINT = Color::from_hex(0x63eee0);
constexpr float TAP_RISE_SECONDS = 0.07f;
// Pixels of outward push on a module when the tap amount is 1.
constexpr float TAP_PUSH = 8.0f;

// Eases from 0 at a to 1 at b with no slope at either end; a quarter of the way gives about 0.16.
// The two bounds must differ, as their distance is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

const Color Battlefield::CORE_SHOT_COLOR = Color::from_hex(0xc5eee9);
// An alias of the symbols' table, not a copy, so both names give the same colours.
const std::array<Color, Battlefield::MODULE_COUNT>& Battlefield::MODULE_COLORS =
    CombatSymbols::COLORS;

Battlefield::Battlefield() {
    // Taps on the battle belong to the controller, not to this view.
    set_mouse_filter(MouseFilter::ignore);
    _core_rhythm_tint = RESTING_RHYTHM_TINT;
    _tap_tint = RESTING_RHYTHM_TINT;
    _particles.reserve(MAX_PARTICLES);
    _projectile_tracks.reserve(MAX_RIBBONS);
    _enemy_flash.reserve(2 * BattleSimulation::MAX_ENEMIES);
    _pending_module_slots.reserve(BattleSimulation::SLOT_COUNT);
    _scratch.reserve(64);
}

// Returns the effects to rest without touching the simulation. A new effect field needs its reset
// here, or it would carry over past the clearing.
void Battlefield::clear_effects() {
    _pending_module_slots.clear();
    _pulse_clear_ready = false;
    _clear_ready_light = 0.0f;
    _particles.clear();
    _trails.clear();
    _projectile_tracks.clear();
    _enemy_flash.clear();
    // Age 0 would mean a tap that has just begun, so rest is an envelope that has already run out.
    _tap_age = TAP_RESPONSE_SECONDS;
    _tap_power = 0.0f;
    _combo_pop = 0.0f;
    _combo_visible = 0.0f;
    _combo_streak = 0;
    _module_recoil.fill(0.0f);
    _core_flash = 0.0f;
    _core_attack_flash = 0.0f;
    _core_attack_angle = 0.0f;
    _core_rhythm_glow = 0.0f;
    _core_rhythm_strength = 0.0f;
    _core_rhythm_tint = RESTING_RHYTHM_TINT;
    _manual_indicator = 0.0f;
    _upgrade_glow = 0.0f;
    _blade_flash = 0.0f;
    _shield_flash = 0.0f;
    _field_flash = 0.0f;
    _shake = 0.0f;
    _shake_offset = {0.0f, 0.0f};
    _changed();
}

// ---- Tap envelope -------------------------------------------------------------------

void Battlefield::touch_gain(Vec2 point, double quality, double gain) {
    (void)point;
    // A refused tap returns before anything is written, so the previous tap's envelope keeps
    // running. The size of an accepted gain plays no further part.
    if (!sim || !std::isfinite(gain) || gain <= 0.0) return;
    const float q =
        std::isfinite(quality) ? std::clamp(static_cast<float>(quality), 0.0f, 1.0f) : 0.0f;
    _tap_age = 0.0f;
    // Even the poorest accepted tap shows: quality 0 gives 0.35, 0.5 gives 0.675 and 1 gives 1.
    _tap_power = 0.35f + 0.65f * q;
    _tap_tint = _pulse_clear_ready ? CLEAR_READY_RED : EnergyPalette::tint(sim->pulse_energy);
    _changed();
}

// Drives the push of the modules: it climbs for TAP_RISE_SECONDS, then eases back to 0 at
// TAP_RESPONSE_SECONDS. Halfway up the rise, a tap of full power gives 0.5.
float Battlefield::tower_tap_amount() const {
    const float env = _tap_age < TAP_RISE_SECONDS
                          ? smoothstep(0.0f, TAP_RISE_SECONDS, _tap_age)
                          : 1.0f - smoothstep(TAP_RISE_SECONDS, TAP_RESPONSE_SECONDS, _tap_age);
    return std::clamp(env * _tap_power, 0.0f, 1.0f);
}

// Unlike tower_tap_amount, this has no rise: it is brightest at age 0 and fades from there. The
// max keeps the base from going negative, where a fractional power would give NaN.
float Battlefield::tower_tap_light() const {
    return _tap_power * std::pow(std::max(0.0f, 1.0f - _tap_age / TAP_RESPONSE_SECONDS), 0.8f);
}

// ---- Modules --------------------------------------------------------------------------

Vec2 Battlefield::module_visual_position(int module) const {
    if (!sim) return {};
    Vec2 p = sim->module_position(module);
    if (sim->is_equipped(module)) {
        const double dx = p.x - sim->center.x, dy = p.y - sim->center.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // A module exactly on the centre has no direction to move in, and dividing by its length
        // would fail.
        if (len > 0.000001) {
            // Dividing by the length here makes the products below plain pixels: for an offset of
            // (30, 40) and amount 1, push is 0.16 and the module moves by (4.8, 6.4), which is 8
            // pixels.
            const double push = TAP_PUSH * tower_tap_amount() / len;
            p = {p.x + dx * push, p.y + dy * push};
        }
    }
    return {p.x + _shake_offset.x, p.y + _shake_offset.y};
}

void Battlefield::set_pending_module_slots(std::span<const int32_t> slots) {
    // The list is emptied before the span is read, so the span must not view this same list.
    _pending_module_slots.clear();
    for (int32_t s : slots) {
        // is_module_visible indexes module_slots with the stored values and does not check them
        // again, so out-of-range slots have to be dropped here.
        if (s < 0 || s >= BattleSimulation::SLOT_COUNT) continue;
        if (std::find(_pending_module_slots.begin(), _pending_module_slots.end(), s) !=
            _pending_module_slots.end()) {
            continue;
        }
        _pending_module_slots.push_back(s);
    }
    _changed();
}

// An equipped module stays hidden as long as a pending slot holds it.
bool Battlefield::is_module_visible(int module) const {
    if (!sim || !sim->is_equipped(module)) return false;
    for (int32_t s : _pending_module_slots) {
        if (sim->module_slots[static_cast<size_t>(s)] == module) return false;
    }
    return true;
}

// ---- Clear-ready and the combo plate ------------------------------------------------------

void Battlefield::set_pulse_clear_ready(bool value) {
    // Without this return, repeating the same value would count as a change each time and keep
    // draw_field from reusing a still picture.
    if (value == _pulse_clear_ready) return;
    _pulse_clear_ready = value;
    // Switching on starts from at least 0.2, so the light shows at once; switching off drops it
    // straight to 0.
    _clear_ready_light = value ? std::max(0.2f, _clear_ready_light) : 0.0f;
    const Color tint = value ? CLEAR_READY_RED : EnergyPalette::tint(sim ? sim->pulse_energy : 0.0);
    _tap_tint = tint;
    _core_rhythm_tint = tint;
    _changed();
}

std::string Battlefield::combo_label() const {
    // The simulation's streak decides whether the label may show, while the number printed is the
    // view's own. Either one below 2 hides it.
    if (!sim || sim->pulse_streak < 2 || _combo_streak < 2) return {};
    return "КОМБО ×" + std::to_string(_combo_streak);
}

Rect2 Battlefield::combo_label_rect() const {
    if (!sim) return {};
    const Rect2& a = sim->arena;
    // An arena 200 wide gives a plate of 176; from 214 upward it stays at 190.
    const double w = std::max(0.0, std::min(190.0, a.w - 24.0));
    double x = sim->center.x;
    const double lo = a.x + w / 2.0 + 8.0, hi = a.x + a.w - w / 2.0 - 8.0;
    // std::clamp requires ordered bounds. An arena narrower than 16 pixels reverses them, and the
    // plate then stays on the tower's centre.
    if (lo <= hi) x = std::clamp(x, lo, hi);
    // The pop lifts the plate by up to 3 pixels per unit, but its top edge never comes closer than
    // 6 pixels to the arena's top.
    const double y = std::max(sim->center.y - (116.0 + 3.0 * _combo_pop), a.y + 20.0);
    return {x - w / 2.0, y - 14.0, w, 28.0};
}

// ---- Drawing ---------------------------------------------------------------------------------

void Battlefield::draw(Canvas& canvas) {
    draw_field(canvas);
}

// Code that alters the view's own state calls this, because the counter is how such a change
// reaches _picture_version.
void Battlefield::_changed() {
    _redraw_requested = true;
    ++_changes;
}

uint64_t Battlefield::_picture_version() const {
    // The size and counter take 3 places and the battle's list 21, which leaves 24 for module
    // slots and levels together. Adding values may mean enlarging the array.
    std::array<double, 48> v{};
    size_t n = 0;
    v[n++] = static_cast<double>(_changes);
    v[n++] = size().x;
    v[n++] = size().y;
    if (sim) {
        const BattleSimulation& b = *sim;
        // Enemies, projectiles and beams enter by number only; their movement shows up through
        // values such as elapsed that advance with the battle.
        for (double d : {b.elapsed,
                         b.rhythm_time(),
                         b.ring_angle,
                         b.pulse_energy,
                         static_cast<double>(b.pulse_streak),
                         b.health,
                         b.max_health,
                         b.shield_charge,
                         static_cast<double>(b.wave),
                         static_cast<double>(b.campaign_stage),
                         b.game_over ? 1.0 : 0.0,
                         b.is_manual_aim_active() ? 1.0 : 0.0,
                         static_cast<double>(b.enemies.size()),
                         static_cast<double>(b.projectiles.size()),
                         static_cast<double>(b.focus_beams.size()),
                         b.arena.x,
                         b.arena.y,
                         b.arena.w,
                         b.arena.h,
                         b.center.x,
                         b.center.y}) {
            v[n++] = d;
        }
        for (int32_t s : b.module_slots) v[n++] = s;
        for (int32_t l : b.module_levels) v[n++] = l;
    }
    return Canvas::layer_version(std::span<const double>(v.data(), n));
}

void Battlefield::draw_field(Canvas& canvas) {
    // The sprite needs a canvas, so it is made at the first drawing.
    if (_shapes.glow_texture() == NO_TEXTURE) _shapes.make_glow_texture(canvas);
    // Cleared before drawing, so a request raised while the layers are drawn is kept for the next
    // frame.
    _redraw_requested = false;
    // A battlefield that stands still since the last drawing (a paused battle
    // under a sheet) is kept as one picture and copied.
    const uint64_t version = _picture_version();
    // Two equal versions in a row are needed: the first frame of a pause is drawn directly, the
    // second goes through the layer, and later ones can reuse it. A moving battle thus never pays
    // for painting a layer it would use once.
    const bool still = version == _drawn_version && size().x > 0.0 && size().y > 0.0;
    _drawn_version = version;
    if (still) {
        // Mixing in the address gives each battlefield its own layer.
        const auto id = Canvas::layer_id("battlefield") ^ reinterpret_cast<uintptr_t>(this);
        canvas.draw_layer(id, {0.0, 0.0, size().x, size().y}, version,
                          [this](Canvas& c) { _draw_layers(c); });
        return;
    }
    _draw_layers(canvas);
}

void Battlefield::_draw_layers(Canvas& canvas) {
    canvas.save();
    _draw_background(canvas);
    // The helpers in this branch read sim without testing it, so they must not be called outside
    // it.
    if (sim) {
        // Traces take two passes over the same trails: this one lies beneath the enemies, the
        // later one above tower and beams.
        _draw_traces(canvas, true);
        _draw_enemies(canvas);
        // The tower covers the enemies; point effects cover the tower.
        _draw_tower(canvas);
        _draw_projectiles(canvas);
        _draw_focus_beams(canvas);
        _draw_traces(canvas, false);
        _draw_particles(canvas);
        _draw_combo_plate(canvas);
    }
    canvas.restore();
}

// Requires a battle, since it reads the arena. It is built afresh for each layer and holds a
// pointer to this view's shapes, so it must not outlive the view.
EffectContext Battlefield::_effect_context() const {
    return EffectContext{&_shapes, sim->arena, _shake_offset, _visual_time};
}

void Battlefield::_draw_background(Canvas& canvas) {
    _backdrop.draw(canvas, {0.0, 0.0, size().x, size().y}, sim, _shapes, _visual_time);
}

void Battlefield::_draw_traces(Canvas& canvas, bool under) {
    TraceLayer::draw(canvas, _effect_context(), _trails, under);
}

void Battlefield::_draw_tower(Canvas& canvas) {
    TowerLayer::draw_structure(canvas, *this);
}

void Battlefield::_draw_projectiles(Canvas& canvas) {
    ProjectileLayer::draw(canvas, _effect_context(), _projectile_tracks,
                          {sim->projectiles.data(), sim->projectiles.size()});
}

void Battlefield::_draw_focus_beams(Canvas& canvas) {
    FocusBeamLayer::draw(canvas, _effect_context(),
                         {sim->focus_beams.data(), sim->focus_beams.size()});
}

void Battlefield::_draw_combo_plate(Canvas& canvas) {
    TowerLayer::draw_combo_label(canvas, *this);
}

void Battlefield::_draw_particles(Canvas& canvas) {
    const std::span<const Vec2f> shard = _shapes.outline(0);
    for (const Spark& s : _particles) {
        // Falls from 1 to 0 as life runs out. A spark with no duration gets 0 and is drawn fully
        // transparent instead of dividing by zero.
        const float f = s.duration > 0.0f ? std::clamp(s.life / s.duration, 0.0f, 1.0f) : 0.0f;
        const Vec2f p = _shaken(s.point);
        const Color c = s.tint.with_alpha(0.85f * f);
        if (s.shard) {
            // The size stops shrinking at 30 percent, while the alpha goes on to 0, so a spark
            // fades out before it becomes a speck.
            const float k = s.size * std::max(0.3f, f);
            BattlefieldShapes::draw_polygon_at(canvas, shard, p, s.rotation, {k, k}, c);
        } else if (s.streak) {
            // The tail trails behind the motion by 0.035 of the velocity: 200 gives 7 pixels.
            const Vec2f tail{p.x - 0.035f * s.velocity.x, p.y - 0.035f * s.velocity.y};
            canvas.stroke_line(tail, p, s.size * std::max(0.3f, f), c);
        } else {
            canvas.fill_disc(p, s.size * std::max(0.25f, f), c);
        }
    }
}

float Battlefield::_hit_flash(int32_t enemy_id) const {
    // Looking up with find adds no entry, and an enemy without one has no flash. A stored value of
    // half HIT_FLASH_SECONDS gives 0.5.
    const auto it = _enemy_flash.find(enemy_id);
    return it == _enemy_flash.end() ? 0.0f : it->second / HIT_FLASH_SECONDS;
}

}  // namespace zivolo
