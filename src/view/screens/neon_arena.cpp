/*
 * Shows a tower whose ring turns with the beat of the music or under a dragging pointer. A build
 * is reduced to checked slots, levels and an angle, which drawing then reads. Idle turning and
 * dragging both go through _advance_angle, the one place that plays the ticks. Each frame compares
 * the clock with the last time seen, and ending a drag anchors it anew, so the ring rests until
 * the next beat. The owner may offer events through input_before first, which keeps a drag alive
 * when its pointer is not held by this control.
 */
#include "view/screens/neon_arena.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/ui_audio.hpp"
#include "core/catalog/rhythm.hpp"
#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "view/battlefield/tower_visual.hpp"
#include "view/kit/shared_ui.hpp"

namespace zivolo {

namespace {

constexpr double B = Rhythm::BEAT_SECONDS;
constexpr double PI = std::numbers::pi;
// More sector boundaries than any single frame can cross; guards the tick loop.
constexpr double MAX_TICKS_PER_MOVE = 24.0;

const Color GLOW_INTACT = Color::from_hex(0x4fc8cb);
const Color GLOW_BROKEN = Color::from_hex(0xff7777);

// One entry of a list read defensively: a number, and whether it was an integer.
struct NumberEntry {
    bool usable = false;
    bool integer = false;
    double value = 0.0;
};

// The first `limit` entries of a generic list or a 32-bit integer array;
// empty for anything else.
std::vector<NumberEntry> read_numbers(const Value& v, size_t limit) {
    std::vector<NumberEntry> out;
    if (const auto* ints = v.get<Int32Array>()) {
        for (size_t i = 0; i < ints->size() && i < limit; ++i) {
            out.push_back({true, true, static_cast<double>((*ints)[i])});
        }
    } else if (const List* list = v.list()) {
        for (size_t i = 0; i < list->size() && i < limit; ++i) {
            const Value& e = (*list)[i];
            NumberEntry n;
            if (e.is_int()) {
                n = {true, true, static_cast<double>(e.as_int())};
            } else if (e.is_real() && std::isfinite(e.as_real())) {
                n = {true, false, e.as_real()};
            }
            // An unusable entry is stored too, as a default one, so that later entries keep their
            // position and still match their slot or weapon.
            out.push_back(n);
        }
    }
    return out;
}

}  // namespace

NeonArena::NeonArena() {
    set_mouse_filter(MouseFilter::pass);
}

// ---- Build -------------------------------------------------------------------------------

void NeonArena::setup_build(const TowerBuild& build) {
    // Typed builds take the same route as raw dictionaries, so both pass the same checks.
    setup_build(Value(build.to_dict()));
}

// Ends any drag and clears the old tower first. A value that is not a dictionary therefore leaves
// an empty tower at angle 0.
void NeonArena::setup_build(const Value& build) {
    cancel_pointer();
    module_slots.fill(TowerBuild::EMPTY_SLOT);
    module_levels.fill(0);
    angle = 0.0;
    const Dict* d = build.dict();
    if (!d) return;

    // Levels must be read before slots, because a slot is accepted only if its weapon has a level
    // above 0.
    const auto levels = read_numbers(d->get("module_levels"), TowerBuild::WEAPON_COUNT);
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].usable) continue;
        // Fractions are cut and the range is enforced: 2.9 becomes 2 and -1 becomes 0.
        module_levels[i] =
            static_cast<int>(std::clamp(std::trunc(levels[i].value), 0.0, MAX_LEVEL));
    }

    const auto slots = read_numbers(d->get("module_slots"), TowerBuild::SLOT_COUNT);
    std::array<bool, TowerBuild::WEAPON_COUNT> placed{};
    for (size_t s = 0; s < slots.size(); ++s) {
        if (!slots[s].usable || !slots[s].integer) continue;
        const double kind = slots[s].value;
        if (kind < 0.0 || kind >= TowerBuild::WEAPON_COUNT) continue;
        const auto k = static_cast<size_t>(kind);
        // Each weapon appears once at most. With levels 2 and 0, slots listing 0, 1, 0 keep only
        // the first entry: weapon 1 has no level and the second 0 is a repeat.
        if (module_levels[k] <= 0 || placed[k]) continue;
        placed[k] = true;
        module_slots[s] = static_cast<int>(k);
    }

    const Value& ring = d->get("ring_angle");
    if (ring.is_int() || (ring.is_real() && std::isfinite(ring.as_real()))) {
        angle = ring.as_number();
    }
}

// ---- Clock ----------------------------------------------------------------------------------

void NeonArena::setup_music_clock(MusicClock clock) {
    _music_clock = std::move(clock);
    _anchor_clock();
}

// Falls back to the preview's own running time when there is no music clock or it returns a value
// that is not finite. Negative music time reads as 0.
double NeonArena::clock_time() const {
    if (_music_clock) {
        const double t = _music_clock();
        if (std::isfinite(t)) return std::max(0.0, t);
    }
    return _time;
}

// Turns clock time into motion time that advances only during the first w seconds of each beat and
// then stands still. At 3B the result is MOTION_SPEED times 3w; it grows to 4w within that beat
// and holds there until 4B.
double NeonArena::rhythm_time(double t) {
    const double k = static_cast<double>(Rhythm::beat_index(t));
    const double p = std::clamp(t - k * B, 0.0, B);
    const double w = Rhythm::MOTION_SHARE * B;
    return Rhythm::MOTION_SPEED * (k * w + std::min(p, w));
}

void NeonArena::_anchor_clock() {
    const double t = clock_time();
    _last_music_time = t;
    // The next beat is always a later one: anywhere inside beat 4, the ring waits until 5B.
    _resume_time = static_cast<double>(Rhythm::beat_index(t) + 1) * B;
}

void NeonArena::process(double dt) {
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    _time += dt;
    const double t = clock_time();

    double phase = std::fmod(t, B) / B;
    if (phase < 0.0) phase += 1.0;
    // The swell falls from 1 on the beat to 0 at BEAT_SWELL_SHARE of it. Squaring makes it fade
    // faster: halfway down, 0.5 becomes 0.25.
    const double swell = std::max(0.0, 1.0 - phase / BEAT_SWELL_SHARE);
    _beat_strength = broken ? 0.0 : swell * swell;

    // A negative last time marks a clock not anchored yet, the state on_exited_tree leaves behind.
    if (_last_music_time < 0.0 || t < _last_music_time || t - _last_music_time > MAX_CLOCK_STEP) {
        // A clock that jumps or runs back moves nothing; the ring waits for the next beat.
        _anchor_clock();
    } else if (!dragging() && !broken && t >= _resume_time) {
        // Motion before the resume beat is not counted. If the last frame was at 4.9B, the resume
        // time is 5B and it is now 5.1B, only the last 0.1B turns the ring.
        const double from = std::max(_last_music_time, _resume_time);
        _advance_angle(IDLE_TURN_SPEED * std::max(0.0, rhythm_time(t) - rhythm_time(from)));
    }
    _last_music_time = t;
}

void NeonArena::_advance_angle(double amount) {
    const double previous = angle;
    angle += amount;
    // The angle has already changed here; a preview that is not interactive, is broken or is
    // hidden just turns without sound.
    if (!interactive || broken || !is_visible_in_tree()) return;
    // Counts the sector boundaries passed in either direction: going from 0.9 to 2.1 sectors
    // crosses two and plays two ticks.
    double crossed =
        std::fabs(std::floor(angle / ROTATION_SECTOR) - std::floor(previous / ROTATION_SECTOR));
    if (!std::isfinite(crossed)) return;
    crossed = std::min(crossed, MAX_TICKS_PER_MOVE);
    for (int i = 0; i < static_cast<int>(crossed); ++i) UiAudio::play_rotation_feedback();
}

// ---- Pointer -----------------------------------------------------------------------------------

void NeonArena::cancel_pointer() {
    _pointer_id = NO_POINTER;
    _has_direction = false;
    _anchor_clock();
}

Vec2 NeonArena::tower_center() const {
    const Vec2 s = size();
    return interactive ? Vec2{s.x / 2.0, (s.y - CAPTION_ROOM) / 2.0} : Vec2{s.x / 2.0, s.y / 2.0};
}

bool NeonArena::has_point(Vec2 local) const {
    // The defeat screen's tower lets every press through to what lies behind it.
    return _takes_pointer() && Control::has_point(local);
}

// A press inside the dead radius starts the drag but gives no direction, so the first move outside
// it only sets the reference angle.
void NeonArena::_begin_pointer(int pointer, Vec2 local) {
    const Vec2 c = tower_center();
    _pointer_id = pointer;
    _previous_angle = std::atan2(local.y - c.y, local.x - c.x);
    _has_direction = std::hypot(local.x - c.x, local.y - c.y) >= DEAD_RADIUS;
}

void NeonArena::_move_pointer(Vec2 local) {
    const Vec2 c = tower_center();
    const double dx = local.x - c.x;
    const double dy = local.y - c.y;
    if (std::hypot(dx, dy) < DEAD_RADIUS) {
        // Too close to the centre to tell a direction; the ring waits for the finger outside.
        _has_direction = false;
        return;
    }
    const double direction = std::atan2(dy, dx);
    // The remainder picks the shorter way round. A move from 179 to -179 degrees counts as +2, not
    // -358, so crossing the left side does not spin the ring back.
    if (_has_direction) _advance_angle(std::remainder(direction - _previous_angle, 2.0 * PI));
    _previous_angle = direction;
    _has_direction = true;
}

bool NeonArena::_pointer_event(const InputEvent& event, Vec2 local) {
    if (event.from_touch) return true;
    if (event.kind == InputKind::Key || event.kind == InputKind::Wheel) return false;
    if (event.kind == InputKind::Press) {
        if (!_takes_pointer()) return false;
        if (!event.is_touch() && !event.is_left_mouse()) return false;
        // A second press during a drag is used up but does not take the drag over.
        if (!dragging()) _begin_pointer(event.pointer, local);
        return true;
    }
    // What a pointer held here but not dragging sends (a second finger, the rest
    // of a drag the owner ended) is swallowed by the tree without a word from us.
    if (!dragging() || event.pointer != _pointer_id) return false;
    if (!_takes_pointer()) {
        cancel_pointer();
        return false;
    }
    switch (event.kind) {
        case InputKind::Motion:
            if (!event.is_touch() && (event.buttons & mouse_mask(MOUSE_LEFT)) == 0) {
                // The button came up where we never heard it (outside the window).
                cancel_pointer();
                break;
            }
            _move_pointer(local);
            break;
        case InputKind::Release:
            if (event.is_touch() || event.button == MOUSE_LEFT) {
                // The release position is applied before the drag ends, so movement since the last
                // motion event is not lost.
                _move_pointer(local);
                cancel_pointer();
            }
            break;
        case InputKind::Cancel:
            cancel_pointer();
            break;
        default:
            break;
    }
    return true;
}

bool NeonArena::gui_input(const InputEvent& event, Vec2 local) {
    return _pointer_event(event, local);
}

// Does nothing unless a drag is running. It follows the dragging pointer beyond this control's
// bounds and keeps new fingers from pressing other controls meanwhile.
void NeonArena::input_before(InputEvent& event) {
    if (event.accepted || !dragging()) return;
    if (!is_visible_in_tree() || !_takes_pointer()) {
        cancel_pointer();
        return;
    }
    if (!event.is_pointer() || event.kind == InputKind::Wheel) return;
    if (event.from_touch) {
        event.accept();
        return;
    }
    ControlTree* t = tree();
    Control* holder = t ? t->holder(event.pointer) : nullptr;
    if (event.pointer == _pointer_id) {
        // Held by this preview: the controls' pass delivers it here.
        if (holder == this) return;
        // The event carries a screen position here, so it is converted to local coordinates first.
        if (_pointer_event(event, to_local(event.position))) event.accept();
        return;
    }
    // A pointer another control held before the drag began stays with it.
    if (!event.is_touch() || event.kind == InputKind::Cancel || holder) return;
    event.accept();
}

// ---- Visibility
// ----------------------------------------------------------------------------------

void NeonArena::on_visibility_changed() {
    cancel_pointer();
}

void NeonArena::on_exited_tree() {
    // Ends the drag without reading the clock, whose owner may be going away
    // with the interface; the first frame back in the tree anchors again.
    _pointer_id = NO_POINTER;
    _has_direction = false;
    _last_music_time = -1.0;
}

// ---- Drawing
// ---------------------------------------------------------------------------------------

double NeonArena::unit() const {
    const Vec2 s = size();
    const double tower_height = interactive ? s.y - 28.0 : s.y;
    // The tighter direction sets the scale. An interactive preview of 360 by 173 allows 2 across
    // but (173 - 28) / 145 = 1 down, so the scale is 1. The lower limit of 0.1 keeps it positive
    // at tiny or zero sizes.
    return std::max(0.1, std::min(s.x / 180.0, tower_height / 145.0));
}

// origin shifts the glow into the caller's coordinates, so it can also be painted from outside;
// draw() skips it when glow_in_backdrop is set.
void NeonArena::paint_glow(Canvas& canvas, Vec2 origin) const {
    const Vec2 t = tower_center();
    const Vec2 c{origin.x + t.x, origin.y + t.y};
    SharedUI::glow(canvas, {static_cast<float>(c.x), static_cast<float>(c.y)},
                   86.0f * static_cast<float>(unit()), ink(broken ? GLOW_BROKEN : GLOW_INTACT),
                   0.8f);
}

void NeonArena::draw(Canvas& canvas) {
    const Vec2 c = tower_center();
    const Vec2f center{static_cast<float>(c.x), static_cast<float>(c.y)};
    const auto u = static_cast<float>(unit());
    if (!glow_in_backdrop) paint_glow(canvas, {0.0, 0.0});
    TowerVisual::draw_preview(canvas, center, u, static_cast<float>(angle), module_slots,
                              module_levels, clock_time(), broken,
                              static_cast<float>(_beat_strength));
    // The caption appears only while the preview accepts a pointer.
    if (!_takes_pointer()) return;
    TextStyle caption;
    caption.size = size().x < 400.0 ? 10.0f : 11.0f;
    caption.color = ink(SharedUI::QUIET).with_alpha(0.65f);
    caption.align = TextAlign::center;
    canvas.draw_text({static_cast<float>(size().x / 2.0), static_cast<float>(size().y - 5.0)},
                     CAPTION, caption);
}

}  // namespace zivolo
