/*
 * Lets tests read the battlefield's underscore-named fields and call its static pose helpers
 * without a wider public interface. The functions forward directly and store nothing, so a value
 * shows the state at the moment of the call.
 */
#pragma once

// Reaches into the battlefield's presentation state for tests.

#include <array>
#include <vector>

#include "view/battlefield/battlefield.hpp"

namespace zivolo {

struct BattlefieldTestAccess {
    using F = Battlefield;

    // The index must be a valid module: no range check is made here, and a negative m turns into a
    // huge size_t.
    static float module_recoil(const F& f, int m) {
        return f._module_recoil[static_cast<size_t>(m)];
    }
    static float module_aim(const F& f, int m) { return f._module_aim[static_cast<size_t>(m)]; }
    static float module_angle(const F& f, int m) {
        return f._module_angles[static_cast<size_t>(m)];
    }
    static float hit_flash(const F& f, int32_t id) { return f._hit_flash(id); }
    static size_t flash_entries(const F& f) { return f._enemy_flash.size(); }
    static float shake(const F& f) { return f._shake; }
    static Vec2f shake_offset(const F& f) { return f._shake_offset; }
    static float core_flash(const F& f) { return f._core_flash; }
    static float core_rhythm_glow(const F& f) { return f._core_rhythm_glow; }
    static bool pulse_clear_ready(const F& f) { return f._pulse_clear_ready; }
    static float clear_ready_light(const F& f) { return f._clear_ready_light; }
    static int combo_streak(const F& f) { return f._combo_streak; }
    static float combo_pop(const F& f) { return f._combo_pop; }
    static float combo_visible(const F& f) { return f._combo_visible; }
    static float tap_age(const F& f) { return f._tap_age; }
    static float tap_power(const F& f) { return f._tap_power; }
    static double visual_time(const F& f) { return f._visual_time; }
    // Refers to the live vector, so copy it to compare the state before and after a step.
    static const std::vector<int32_t>& pending_slots(const F& f) { return f._pending_module_slots; }
    // Hands out the battlefield's own stream, not a copy: numbers drawn from it by a test shift
    // the ones the battlefield gets next.
    static RandomStream& visual_rng(F& f) { return f._visual_rng; }

    static float turn_step(int kind) { return F::_enemy_turn_step(kind); }
    static float step_rotation(int kind, int32_t id, int64_t beat, double phase) {
        return F::_enemy_step_rotation(kind, id, beat, phase);
    }
    // Unpacks the nested pose type into an array in the order angle, x scale, y scale.
    static std::array<float, 3> beat_pose(int kind, int32_t id, double phase, float accent) {
        F::BeatPose p = F::_enemy_beat_pose(kind, id, phase, accent);
        return {p.angle, p.sx, p.sy};
    }
};

}  // namespace zivolo
