#pragma once

// The player's tower outside the battle: the core and the ring of six slots
// with the weapons of a TowerBuild.
//
// On the hangar's home tab it is interactive: the ring turns by itself in
// short steps on the music's beats (0.32 rad per second of beat-warped time,
// so only during the first 40 % of each beat), and a finger or the mouse turns
// it one to one around the tower's centre. Every 30 degrees turned asks the
// "ui_audio" group for a rotation tick. On the defeat screen it shows the same
// build broken and motionless and lets every press through to what lies
// behind it.
//
// Timing. The preview follows the music clock when one is set, else its own
// sum of frame times. After any anchor (a new clock, a new build, the end of a
// drag, a visibility change, a clock that jumped or went back) the ring rests
// until the next beat boundary and then resumes its beat steps.
//
// Pointer. Only one pointer turns the ring: the first left-button or touch
// press on it starts the drag, and everything else is ignored until that
// pointer comes up. Mouse events the system synthesised from a touch are
// always ignored. While a drag runs the owner hands every event to
// input_before() from its pass before the controls, so other fingers and
// synthesised mouse events reach nothing else; focus changes of the
// application should end the drag with cancel_pointer().

#include <array>
#include <numbers>

#include "audio/music.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/control.hpp"
#include "platform/value.hpp"
#include "view/screens/tower_build.hpp"

namespace zivolo {

class NeonArena : public Control {
public:
    // One rotation tick per boundary of these sectors crossed.
    static constexpr double ROTATION_SECTOR = 2.0 * std::numbers::pi / 12.0;
    // Radians per second of beat-warped time while idle.
    static constexpr double IDLE_TURN_SPEED = 0.32;
    // A clock step longer than this between two frames is a jump, not motion.
    static constexpr double MAX_CLOCK_STEP = 0.5;
    // The core's beat swell fades out over this share of the beat.
    static constexpr double BEAT_SWELL_SHARE = 0.4;
    // Closer than this to the centre a pointer has no usable direction.
    static constexpr double DEAD_RADIUS = 16.0;
    // The strip under the tower kept for the caption when interactive.
    static constexpr double CAPTION_ROOM = 24.0;
    static constexpr double MAX_LEVEL = 1'000'000'000.0;
    static constexpr int NO_POINTER = -2;
    static constexpr int MOUSE_POINTER = -1;
    static constexpr const char* CAPTION = "ПОВЕРНИ ПАЛЬЦЕМ";

    NeonArena();

    // Takes the pointer, shows the caption and ticks; set before attaching.
    bool interactive = true;
    // The defeat variant: broken ring, red glow, no beat swell, no movement.
    bool broken = false;
    // The owner paints the still glow behind the tower (paint_glow) into its
    // cached backdrop, so the preview leaves it out.
    bool glow_in_backdrop = false;
    // The ring's angle as drawn, radians, never wrapped.
    double angle = 0.0;
    // The weapon in each slot (ModuleKind) or -1; each weapon at most once.
    std::array<int, TowerBuild::SLOT_COUNT> module_slots{-1, -1, -1, -1, -1, -1};
    // The level of each weapon, 0 for one not owned.
    std::array<int, TowerBuild::WEAPON_COUNT> module_levels{};

    // Shows `build`: ends any drag, then keeps only the sound parts of it (a
    // slot holds a weapon only if that weapon is owned and not already in an
    // earlier slot).
    void setup_build(const TowerBuild& build);
    // The same from a keyed record, read defensively: "module_levels" and
    // "module_slots" as lists or integer arrays, "ring_angle" as a finite
    // number; whatever is missing or unusable stays empty (angle 0).
    void setup_build(const Value& build);
    // The clock to follow; an empty one falls back to the preview's own time.
    void setup_music_clock(MusicClock clock);
    // Ends any drag and lets the ring rest until the next beat boundary.
    void cancel_pointer();

    // The owner's pass before the controls. While a drag runs it takes every
    // touch and synthesised mouse event that is not another control's, so a
    // second finger lands nowhere; the drag's own pointer goes on to the
    // preview through the controls.
    void input_before(InputEvent& event);

    bool dragging() const { return _pointer_id != NO_POINTER; }
    // NO_POINTER, MOUSE_POINTER or the dragging touch's index.
    int pointer_id() const { return _pointer_id; }
    // 1 on the beat, falling to 0 at 40 % of it; always 0 when broken.
    double beat_strength() const { return _beat_strength; }
    // The beat boundary from which the idle rotation may run again.
    double resume_time() const { return _resume_time; }
    // The clock the preview follows now, in seconds (never below 0).
    double clock_time() const;
    // The glow behind the tower, drawn with the preview's top-left at `origin`.
    void paint_glow(Canvas& canvas, Vec2 origin) const;
    // Where the tower stands, in local coordinates.
    Vec2 tower_center() const;
    // The drawing scale of the tower (1 draws the ring with radius 54).
    double unit() const;

    // Beat-warped time: 2.5 times real time in the first 40 % of each beat,
    // standing still for the rest, one beat per beat overall.
    static double rhythm_time(double t);

    bool has_point(Vec2 local) const override;

protected:
    void draw(Canvas& canvas) override;
    bool gui_input(const InputEvent& event, Vec2 local) override;
    void process(double dt) override;
    void on_visibility_changed() override;
    void on_exited_tree() override;

private:
    bool _takes_pointer() const { return interactive && !broken; }
    void _anchor_clock();
    void _advance_angle(double amount);
    void _begin_pointer(int pointer, Vec2 local);
    void _move_pointer(Vec2 local);
    bool _pointer_event(const InputEvent& event, Vec2 local);

    double _time = 0.0;
    int _pointer_id = NO_POINTER;
    double _previous_angle = 0.0;
    bool _has_direction = false;
    MusicClock _music_clock;
    double _last_music_time = -1.0;
    double _resume_time = 0.0;
    double _beat_strength = 0.0;
};

}  // namespace zivolo
