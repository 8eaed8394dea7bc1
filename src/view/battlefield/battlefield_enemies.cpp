// The enemy layer: bodies in three crowd tiers, beat poses, chain links,
// state marks, boss motifs and health bars.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/rhythm.hpp"
#include "platform/sdl/canvas.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;

const Color FLASH_WHITE = Color::from_hex(0xfff1d8);
const Color INSET_DARK = Color::from_hex(0x0a121f);
const Color DEEP_BLUE = Color::from_hex(0x0b1a36);
const Color PALE = Color::from_hex(0xf4f1ff);
const Color PALE_PINK = Color::from_hex(0xffcfe4);
const Color CREAM = Color::from_hex(0xfff0c4);
const Color STUN_PALE = Color::from_hex(0xb9edff, 0.8f);
const Color STUN_BLUE = Color::from_hex(0x8fbfff, 0.7f);
const Color LINK_SHADOW = Color::from_hex(0x061018, 0.65f);
const Color BAR_TRACK = Color::from_hex(0x061018, 0.78f);
const Color BACKING_DARK = Color::from_hex(0x08101c, 0.85f);

// Returns the point at distance r from c in direction a, in whatever frame c is given: screen
// positions for the marks around a body, body radii inside a BodyFrame.
Vec2f polar(Vec2f c, float r, float a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Eases x from 0 to 1 between a and b with no slope at either end, so motion starts and stops
// softly. Outside the range it holds 0 or 1. Between 0 and 0.4, x = 0.1 gives t = 0.25 and a
// result of about 0.156. a and b must differ, because their difference is the divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Fills a smaller copy of a body outline at the origin of the current canvas frame, so it belongs
// inside a BodyFrame, where scale reads as a share of the body. The dark ink takes some of the
// kind's own hue.
void dark_inset(Canvas& canvas, std::span<const Vec2f> polygon, float scale, Color kind) {
    BattlefieldShapes::draw_polygon_at(canvas, polygon, {0, 0}, 0.0f, {scale, scale},
                                       INSET_DARK.blend(kind.darkened(0.7f), 0.35f));
}

// The canvas in an enemy's facing frame, one unit per body radius.
class BodyFrame {
public:
    // Translate, rotate, scale, in this order: the scales then act along and across the facing
    // rather than along the screen axes. Stroke widths given inside the frame are scaled with
    // everything else, which is why callers multiply pixel widths by 1 / radius.
    BodyFrame(Canvas& canvas, Vec2f p, float facing, float sx, float sy) : _canvas(canvas) {
        canvas.save();
        canvas.translate(p.x, p.y);
        canvas.rotate(facing);
        canvas.scale(sx, sy);
    }
    // Pairs with the save in the constructor, so the frame lasts exactly as long as the object's
    // scope. Copying is deleted because a copy would restore the canvas a second time.
    ~BodyFrame() { _canvas.restore(); }
    BodyFrame(const BodyFrame&) = delete;
    BodyFrame& operator=(const BodyFrame&) = delete;

private:
    Canvas& _canvas;
};

}  // namespace

// ---- Beat motion --------------------------------------------------------------------

float Battlefield::_enemy_turn_step(int kind) {
    // The result does double duty. Its size is the turn per beat, 30 degrees for the first group
    // and 15 for the second and for bosses. Its being above 0 marks a kind as spinning:
    // _enemy_pose then ignores the core for its heading, and _draw_enemy adds an orientation mark.
    switch (kind) {
        case 3:
        case 9:
        case 15:
        case 17:
            return PI / 6.0f;
        case 2:
        case 6:
        case 10:
        case 16:
            return PI / 12.0f;
        default:
            return BattlefieldShapes::is_boss_kind(kind) ? PI / 12.0f : 0.0f;
    }
}

Battlefield::BeatPose Battlefield::_enemy_beat_pose(int kind, int32_t id, double phase,
                                                    float accent) {
    const float b = accent;
    // One full sine per beat, at rest at phase 0 and 0.5, so the rocking joins up from one beat to
    // the next. Even and odd ids rock in opposite directions, which keeps a group from swaying as
    // one.
    const float sway = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    const float hand = id % 2 == 0 ? 1.0f : -1.0f;
    // Bosses are settled before the switch and get the smallest change: at accent 1 they are 1.8 %
    // longer and 1.2 % narrower, with no rocking.
    if (BattlefieldShapes::is_boss_kind(kind)) return {0.0f, 1.0f + 0.018f * b, 1.0f - 0.012f * b};
    switch (kind) {
        case 2:
        case 6:
        case 10:
        case 16:
            return {0.0f, 1.0f + 0.035f * b, 1.0f - 0.025f * b};
        case 15:
            return {0.0f, 1.0f + 0.06f * b, 1.0f - 0.04f * b};
        // These kinds pull in along the facing and widen across it, the reverse of the others: at
        // accent 1 the scales are 0.86 and 1.06. Kind 11 uses the same scales and rocks as well,
        // by up to 0.11 radians.
        case 3:
        case 9:
        case 17:
            return {0.0f, 1.0f - 0.14f * b, 1.0f + 0.06f * b};
        case 11:
            return {0.11f * sway * hand, 1.0f - 0.14f * b, 1.0f + 0.06f * b};
        default:
            // Light walkers stretch on the beat and rock from side to side.
            return {0.065f * sway * hand, 1.0f + 0.08f * b, 1.0f - 0.065f * b};
    }
}

float Battlefield::_enemy_step_rotation(int kind, int32_t id, int64_t beat_index, double phase) {
    const float step = _enemy_turn_step(kind);
    // Kinds that do not spin leave here, which also keeps a step of 0 out of the division below.
    if (step <= 0.0f) return 0.0f;
    const int64_t cycle = std::llround(TAU / step);  // 12 or 24 beats to a full turn
    // The second modulo brings a negative beat into range: with a cycle of 12, beat -1 becomes 11.
    // Since one cycle is a full turn, wrapping does not show, and the small number keeps its
    // precision as a float in a long battle.
    const int64_t beat = ((beat_index % cycle) + cycle) % cycle;
    // Each turn happens in the first 40 % of the beat, while enemies walk.
    const float eased = smoothstep(0.0f, 0.4f, static_cast<float>(phase));
    const float hand = id % 2 == 0 ? 1.0f : -1.0f;
    // For a step of 30 degrees, beat 2 at phase 0.2 is eased to 0.5 and gives 2.5 steps, or 75
    // degrees; odd ids get -75. From phase 0.4 on the angle rests at beat + 1 steps, exactly where
    // the next beat starts, so the heading does not jump.
    return (static_cast<float>(beat) + eased) * step * hand;
}

Battlefield::EnemyPose Battlefield::_enemy_pose(int index, double phase, float accent,
                                                int64_t beat_index) const {
    const EnemyTable& t = sim->enemies;
    const auto i = static_cast<size_t>(index);
    // The clamp keeps a kind outside the shape range usable as a shape index.
    const int kind = std::clamp(t.enemy_kinds[i], 0, BattlefieldShapes::SHAPE_COUNT - 1);
    const int32_t id = t.enemy_ids[i];
    const Vec2f at = t.enemy_positions[i];
    EnemyPose pose;
    pose.position = _shaken(at);
    const float r = t.enemy_radii[i];
    // A radius that is not finite or not above 0 becomes 0, the value on which _draw_enemy and
    // _queue_crowd_body skip the body. The marks rely on that, since they divide by the radius.
    pose.radius = std::isfinite(r) && r > 0.0f ? r : 0.0f;
    // Kept in double so the reduction of a large id to one turn stays exact enough. Id 10, for
    // instance, gives 7.0, which wraps to about 0.717 radians.
    double base = 0.0;
    if (_enemy_turn_step(kind) > 0.0f) {
        // Spinning kinds ignore the core; their ids spread their headings.
        base = std::fmod(static_cast<double>(id) * 0.7, 2.0 * std::numbers::pi);
    } else {
        // Aims from the battle position, not the shaken one, so screen shake moves a body without
        // twisting it.
        base = std::atan2(sim->center.y - at.y, sim->center.x - at.x);
    }
    const BeatPose beat = _enemy_beat_pose(kind, id, phase, accent);
    // Three parts add up: the base heading, the rocking of the beat pose and the stepped turn. The
    // last is 0 for kinds that face the core.
    pose.facing =
        static_cast<float>(base) + beat.angle + _enemy_step_rotation(kind, id, beat_index, phase);
    pose.scale = {beat.sx, beat.sy};
    pose.flash = std::clamp(_hit_flash(id), 0.0f, 1.0f);
    return pose;
}

// ---- The layer --------------------------------------------------------------------------

void Battlefield::_draw_enemies(Canvas& canvas) {
    // Runs in passes: the tiers, then a pose for each enemy, then batched bodies, links and single
    // enemies. The poses have to be complete before the links, because a link reads the pose of a
    // leader that may stand later in the table.
    const EnemyTable& t = sim->enemies;
    const int n = std::clamp(t.size(), 0, EnemyTable::CAPACITY);
    // Both tiers are set before the early return, so an empty field clears them. Bosses count
    // towards n: 36 enemies are still drawn in full, 37 start crowd mode and 76 start the batches.
    _crowd_mode = n > CROWD_MODE_ENEMIES;
    _crowd_batch = n > CROWD_BATCH_ENEMIES;
    if (n == 0) return;
    const double phase = sim->beat_phase();
    const float accent = BattlefieldShapes::beat_accent(phase);
    // The small addition counts a time that rounding left just short of a beat as that beat:
    // 7.9999999 becomes 8, not 7. One beat too few would set spinning bodies back a whole step.
    const double beats = std::floor(sim->rhythm_time() / Rhythm::BEAT_SECONDS + 0.000001);
    // Converting a non-finite double to an integer is undefined in C++, so such a time counts as
    // beat 0.
    const int64_t beat_index = std::isfinite(beats) ? static_cast<int64_t>(beats) : 0;
    for (int i = 0; i < n; ++i) {
        _poses[static_cast<size_t>(i)] = _enemy_pose(i, phase, accent, beat_index);
    }
    // Batched bodies go down first, so links, connecting strokes, details and health bars land on
    // top of them. Without batching, the links lie under the bodies.
    if (_crowd_batch) _draw_crowd_bodies(canvas);
    _draw_enemy_links(canvas);
    for (int i = 0; i < n; ++i) _draw_enemy(canvas, i, accent);
}

void Battlefield::_draw_crowd_bodies(Canvas& canvas) {
    const EnemyTable& t = sim->enemies;
    // The queue belongs to _shapes and outlives a drawing, so it is emptied before this frame's
    // bodies are added.
    _shapes.clear_crowd();
    for (int i = 0; i < t.size(); ++i) {
        const int kind = std::clamp(t.enemy_kinds[static_cast<size_t>(i)], 0, 23);
        // Bosses stay out of the batch because _draw_enemy still draws their bodies one by one;
        // queueing them too would draw them twice.
        if (BattlefieldShapes::is_boss_kind(kind)) continue;
        const EnemyPose& pose = _poses[static_cast<size_t>(i)];
        // Here the hit flash is mixed into the body colour itself, up to 0.75 towards the flash
        // colour at full flash.
        const Color color =
            BattlefieldShapes::enemy_color(kind).blend(FLASH_WHITE, 0.75f * pose.flash);
        _queue_crowd_body(kind, pose, color);
    }
    _shapes.draw_crowd(canvas);
}

void Battlefield::_queue_crowd_body(int kind, const EnemyPose& pose, Color color) {
    if (pose.radius <= 0.0f) return;
    if (kind == 5) {
        // A Splitter is the two Grunts it will split into, side by side.
        const float c = std::cos(pose.facing), s = std::sin(pose.facing);
        // The two bodies sit across the facing: with radius 20 and no stretch, 8.6 to either side,
        // each of radius 13. The offset must match the one in _draw_enemy, which draws the stroke
        // joining them.
        const float off = 0.43f * pose.radius * pose.scale.y;
        for (float side : {-1.0f, 1.0f}) {
            const Vec2f at{pose.position.x - s * off * side, pose.position.y + c * off * side};
            _shapes.queue_crowd_body(0, at, pose.facing, 0.65f * pose.radius, color, pose.scale);
        }
        return;
    }
    _shapes.queue_crowd_body(kind, pose.position, pose.facing, pose.radius, color, pose.scale);
}

void Battlefield::_draw_enemy_links(Canvas& canvas) {
    const EnemyTable& t = sim->enemies;
    for (int i = 0; i < t.size(); ++i) {
        const auto k = static_cast<size_t>(i);
        // A link is drawn from each follower to its leader. A leader id of -1 means there is none,
        // and a leader no longer found in the table, or an enemy leading itself, gives no line.
        if (t.enemy_leader_ids[k] == -1) continue;
        const int j = t.index_of(t.enemy_leader_ids[k]);
        if (j < 0 || j == i) continue;
        const EnemyPose& a = _poses[k];
        const EnemyPose& b = _poses[static_cast<size_t>(j)];
        const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Bodies that touch need no link between them.
        if (d - a.radius - b.radius < 3.0f) continue;
        // The gap test above guarantees a distance of at least 3 plus both radii, so d is not 0
        // here. Each end stops 1.5 short of its body, so at the smallest gap of 3 the line shrinks
        // to nothing and never runs backwards.
        const float ux = dx / d, uy = dy / d;
        const Vec2f from{a.position.x + ux * (a.radius + 1.5f),
                         a.position.y + uy * (a.radius + 1.5f)};
        const Vec2f to{b.position.x - ux * (b.radius + 1.5f),
                       b.position.y - uy * (b.radius + 1.5f)};
        // The shadow lies one pixel lower and goes first, so the coloured line stays on top.
        canvas.stroke_line({from.x, from.y + 1.0f}, {to.x, to.y + 1.0f}, 1.5f, LINK_SHADOW);
        const Color kind = BattlefieldShapes::enemy_color(t.enemy_kinds[k]);
        canvas.stroke_line(from, to, 0.8f, kind.with_alpha(0.32f));
    }
}

void Battlefield::_draw_enemy(Canvas& canvas, int index, float accent) {
    const EnemyTable& t = sim->enemies;
    const auto i = static_cast<size_t>(index);
    // Uses the pose that _draw_enemies stored for this index in the current drawing, so body,
    // links and marks agree on one position and facing.
    const EnemyPose& pose = _poses[i];
    if (pose.radius <= 0.0f) return;
    const int kind = std::clamp(t.enemy_kinds[i], 0, 23);
    const bool boss = BattlefieldShapes::is_boss_kind(kind);
    const Color color = BattlefieldShapes::enemy_color(kind);
    const float r = pose.radius, f = pose.flash;
    const Vec2f p = pose.position;

    // Drawn before glow and body, so the stun marks lie beneath both.
    if (t.enemy_stun[i] > 0.0f) _draw_paralysis(canvas, pose);

    // Exactly one glow at most. A boss has one at all times, reaching 0.425 at full accent and
    // full flash. Others swap their faint resting glow for a stronger one while hit, and in crowd
    // mode they lose the resting glow, leaving only the hits lit.
    if (boss) {
        _shapes.draw_glow(canvas, p, 1.85f * r, color, 0.13f + 0.045f * accent + 0.25f * f);
    } else if (f > 0.02f) {
        _shapes.draw_glow(canvas, p, 2.0f * r, color, 0.2f * f);
    } else if (!_crowd_mode) {
        _shapes.draw_glow(canvas, {p.x, p.y + 3.0f}, 1.55f * r, color, 0.055f);
    }

    // A batched body is already on the canvas; only the body is skipped below, while details,
    // marks and the health bar still follow.
    const bool batched = _crowd_batch && !boss;
    if (kind == 5) {
        const float c = std::cos(pose.facing), s = std::sin(pose.facing);
        const float off = 0.43f * r * pose.scale.y;
        const Vec2f left{p.x + s * off, p.y - c * off}, right{p.x - s * off, p.y + c * off};
        // Joins the two halves. It is also drawn for a batched pair, where it lies over the bodies
        // instead of under them.
        canvas.stroke_line(left, right, 3.0f, color.darkened(0.25f));
        if (!batched) {
            for (Vec2f at : {left, right}) {
                _shapes.draw_flat_enemy(canvas, 0, at, pose.facing, 0.65f * r, color, f, pose.scale,
                                        _crowd_mode);
            }
        }
    } else if (!batched) {
        _shapes.draw_flat_enemy(canvas, kind, p, pose.facing, r, color, f, pose.scale, _crowd_mode);
    }

    // From here on everything lies over the body, and later marks cover earlier ones; the health
    // bar comes last so nothing of this enemy hides it.
    _draw_enemy_details(canvas, index, kind, pose);
    if (kind >= 18) _draw_boss_motif(canvas, index, kind, pose, accent);
    if (_enemy_turn_step(kind) > 0.0f) _draw_enemy_orientation_mark(canvas, kind, pose);
    if (t.enemy_chain_orders[i] == 0) _draw_chain_head_mark(canvas, kind, pose);
    if (!boss) _draw_health_bar(canvas, index, kind, pose);
}

// ---- Marks -----------------------------------------------------------------------------------

void Battlefield::_draw_paralysis(Canvas& canvas, const EnemyPose& pose) {
    const float r = pose.radius;
    // Reduced to one turn in double before narrowing, so the motion stays smooth however long the
    // view clock has run. At 0.55 radians per second a turn takes about 11.4 s.
    const float spin = static_cast<float>(std::fmod(0.55 * _visual_time, 2.0 * std::numbers::pi));
    for (int k = 0; k < 3; ++k) {
        const float a = spin + TAU * static_cast<float>(k) / 3.0f;
        // The tangent at angle a. The chevron's feet lie 3 pixels to either side along it and 2
        // pixels nearer the body than the tip, so it points outward.
        const float tx = -std::sin(a), ty = std::cos(a);
        // The outer chevron in pale cyan, a blue one just inside it.
        for (int layer = 0; layer < 2; ++layer) {
            const float in = layer == 0 ? 0.0f : 1.4f;
            const Vec2f tip = polar(pose.position, r + 6.0f - in, a);
            const Vec2f base = polar(pose.position, r + 4.0f - in, a);
            const std::array<Vec2f, 3> chevron = {Vec2f{base.x - 3.0f * tx, base.y - 3.0f * ty},
                                                  tip,
                                                  Vec2f{base.x + 3.0f * tx, base.y + 3.0f * ty}};
            canvas.stroke_polyline(chevron, 1.0f, layer == 0 ? STUN_PALE : STUN_BLUE);
        }
    }
}

void Battlefield::_draw_enemy_details(Canvas& canvas, int index, int kind, const EnemyPose& pose) {
    const EnemyTable& t = sim->enemies;
    const auto i = static_cast<size_t>(index);
    const float r = pose.radius;
    const Color color = BattlefieldShapes::enemy_color(kind);
    const Color light = color.lightened(0.45f);
    const Vec2f p = pose.position;
    // What this number means depends on the kind: a count of plates for 6, a running time for 7, a
    // wind-up for 14 and 17.
    const float phase = t.enemy_phase[i];
    auto shape = [&](int k) { return _shapes.outline(k); };
    auto dot = [&](Vec2f c, float radius, Color ink) { canvas.fill_disc(c, radius, ink); };

    // Marks that keep their pixel sizes, in the facing frame without the pose.
    switch (kind) {
        case 6: {
            // Rounds up, so a part of a plate still shows as one: 1.2 gives 2 arcs, 5 is cut to 3,
            // and 0 or less gives none. The arcs fill from one side: first at -0.65 radians from
            // the facing, then dead ahead, then at +0.65.
            const int plates =
                phase > 0.0f ? static_cast<int>(std::ceil(std::min(phase, 3.0f))) : 0;
            for (int k = 0; k < plates; ++k) {
                const float a = pose.facing - 0.65f + 0.65f * static_cast<float>(k);
                canvas.stroke_arc(p, r + 2.5f, a - 0.21f, a + 0.21f, 8, 2.0f, PALE_PINK);
            }
            break;
        }
        case 10:
            for (int k = 0; k < 4; ++k) {
                const float a = pose.facing + PI / 2.0f * static_cast<float>(k);
                canvas.stroke_arc(p, 0.9f * r, a - 0.22f, a + 0.22f, 8, 2.0f,
                                  color.lightened(0.55f));
            }
            break;
        default:
            break;
    }

    // Stays in force until the method returns, so the shapes below are in body radii. Its divisor
    // twin px undoes the scaling for strokes: at radius 20 px is 0.05, and a width of 1.4 * px
    // comes out at 1.4 pixels before the beat stretch.
    BodyFrame frame(canvas, p, pose.facing, r * pose.scale.x, r * pose.scale.y);
    const float px = 1.0f / r;  // one screen pixel in the body's frame
    switch (kind) {
        case 2:
            dark_inset(canvas, shape(2), 0.45f, color);
            BattlefieldShapes::draw_polygon_at(canvas, shape(2), {0, 0}, 0, {0.2f, 0.2f}, light);
            break;
        case 3:
            dark_inset(canvas, shape(3), 0.55f, color);
            dot({0, 0}, 0.18f, light);
            break;
        case 4:
            dark_inset(canvas, shape(4), 0.6f, color);
            // Turned against the body, so the Warden's core seems to hold still.
            BattlefieldShapes::draw_polygon_at(canvas, shape(3), {0, 0}, -2.0f * pose.facing,
                                               {0.27f, 0.27f}, light);
            break;
        case 6:
            dot({0, 0}, 0.3f, INSET_DARK);
            break;
        case 7:
            // The line shows for the last 1.3 of every 4.8 units of phase: 3.6 shows it, 5.0 wraps
            // to 0.2 and does not, 8.5 wraps to 3.7 and does. Negative values count as 0.
            if (std::fmod(std::max(0.0f, phase), 4.8f) >= 3.5f) {
                canvas.stroke_line({-0.65f, 0}, {0.8f, 0}, 1.4f * px, CREAM);
            }
            break;
        case 8:
            dark_inset(canvas, shape(8), 0.68f, color);
            for (int k = 0; k < 6; ++k) {
                const float a = PI / 3.0f * static_cast<float>(k);
                BattlefieldShapes::draw_polygon_at(canvas, shape(0), polar({0, 0}, 0.83f, a), a,
                                                   {0.17f, 0.17f}, PALE);
            }
            break;
        case 9: {
            // The buffer is shared by the whole view, so it is emptied before use. The symbol's
            // points are shrunk to body units, a coordinate of 20 landing at 0.8.
            _scratch.clear();
            for (Vec2f q : CombatSymbols::LIGHTNING) _scratch.push_back({0.04f * q.x, 0.04f * q.y});
            canvas.stroke_polyline(_scratch, 1.6f * px, PALE_PINK);
            break;
        }
        case 10:
            dark_inset(canvas, shape(10), 0.6f, color);
            dot({0, 0}, 0.19f, PALE);
            break;
        case 11:
            canvas.stroke_line({-0.6f, 0}, {0.9f, 0}, 1.6f * px, color.lightened(0.55f));
            dot({0.2f, 0}, 0.2f, INSET_DARK);
            break;
        case 12: {
            dark_inset(canvas, shape(12), 0.67f, color);
            BattlefieldShapes::draw_polygon_at(canvas, shape(12), {0, 0}, 0, {0.24f, 0.24f}, PALE);
            for (int k = 0; k < 4; ++k) {
                // Starts at 45 degrees, so the four small copies sit on the diagonals.
                const float a = PI / 4.0f + PI / 2.0f * static_cast<float>(k);
                BattlefieldShapes::draw_polygon_at(canvas, shape(12), polar({0, 0}, 0.73f, a), 0,
                                                   {0.14f, 0.14f}, light);
            }
            break;
        }
        case 13:
            dark_inset(canvas, shape(13), 0.66f, color);
            for (int k = 0; k < 3; ++k) {
                const float a = TAU / 3.0f * static_cast<float>(k);
                BattlefieldShapes::draw_polygon_at(canvas, shape(3), polar({0, 0}, 0.56f, a), a,
                                                   {0.16f, 0.16f}, PALE);
            }
            dot({0, 0}, 0.14f, PALE);
            break;
        case 14:
        case 17:
            BattlefieldShapes::draw_polygon_at(canvas, shape(kind), {0, 0}, 0, {0.48f, 0.48f},
                                               color.darkened(0.65f));
            // The eye brightens while the shot is winding up.
            dot({0, 0}, 0.15f, color.lightened(phase > 0.0f ? 0.7f : 0.3f));
            break;
        case 15:
            BattlefieldShapes::draw_polygon_at(canvas, shape(15), {0, 0}, 0, {0.4f, 0.4f},
                                               color.darkened(0.55f));
            dot({0, 0}, 0.13f, color.lightened(0.65f));
            break;
        case 16:
            BattlefieldShapes::draw_polygon_at(canvas, shape(16), {0, 0}, 0, {0.52f, 0.52f},
                                               color.darkened(0.64f));
            BattlefieldShapes::draw_polygon_at(canvas, shape(16), {0, 0}, 0, {0.23f, 0.23f},
                                               color.lightened(0.22f));
            break;
        // Kinds 0, 1 and 5 have no inner detail, and bosses get theirs from _draw_boss_motif.
        default:
            break;
    }
}

void Battlefield::_draw_boss_motif(Canvas& canvas, int index, int kind, const EnemyPose& pose,
                                   float accent) {
    const EnemyTable& t = sim->enemies;
    const float r = pose.radius;
    const Vec2f p = pose.position;
    const Color color = BattlefieldShapes::enemy_color(kind);
    // The accent lifts the lightening from 0.45 to 0.63 at full beat, so the motif pulses with the
    // music. The soft variant is the same ink at low alpha, used as a wide stroke under a thin
    // one.
    const Color live = color.lightened(0.45f + 0.18f * accent);
    const Color soft = live.with_alpha(0.22f);
    {
        // The enclosing block ends this frame early, because the glow, cross and ring after it are
        // given in screen positions and pixels.
        BodyFrame frame(canvas, p, pose.facing, r * pose.scale.x, r * pose.scale.y);
        const float px = 1.0f / r;
        BattlefieldShapes::draw_polygon_at(canvas, _shapes.outline(kind), {0, 0}, 0, {0.68f, 0.68f},
                                           DEEP_BLUE);
        switch (kind) {
            case 18:
                for (int k = 0; k < 4; ++k) {
                    const float a = PI / 2.0f * static_cast<float>(k) + PI / 4.0f;
                    const float c = std::cos(a), s = std::sin(a);
                    // Turns a point given along and across the arm into the body's frame, so one
                    // zigzag serves all four arms.
                    auto at = [&](float along, float across) {
                        return Vec2f{c * along - s * across, s * along + c * across};
                    };
                    const std::array<Vec2f, 4> vane = {at(0.22f, 0), at(0.42f, 0.09f),
                                                       at(0.56f, -0.09f), at(0.76f, 0)};
                    canvas.stroke_polyline(vane, 5.0f * px, soft);
                    canvas.stroke_polyline(vane, 2.0f * px, live);
                }
                break;
            case 19:
                for (int k = 0; k < 3; ++k) {
                    const float a = TAU / 3.0f * static_cast<float>(k);
                    const Vec2f at = polar({0, 0}, 0.43f, a);
                    canvas.stroke_line({0, 0}, at, 1.3f * px, live);
                    BattlefieldShapes::draw_polygon_at(canvas, _shapes.outline(0), at, a,
                                                       {0.23f, 0.23f}, color);
                }
                break;
            case 20:
                for (int k = 0; k < 6; ++k) {
                    const float a = PI / 3.0f * static_cast<float>(k);
                    const Vec2f at = polar({0, 0}, 0.48f, a);
                    BattlefieldShapes::draw_polygon_at(canvas, _shapes.outline(20), at, 0,
                                                       {0.16f, 0.16f}, color.darkened(0.35f));
                    canvas.fill_disc(at, 0.055f, live);
                }
                break;
            case 21:
                for (float x : {-0.25f, 0.0f, 0.25f}) {
                    const std::array<Vec2f, 3> chevron = {
                        Vec2f{x - 0.16f, -0.3f}, Vec2f{x + 0.1f, 0}, Vec2f{x - 0.16f, 0.3f}};
                    canvas.stroke_polyline(chevron, 5.0f * px, soft);
                    canvas.stroke_polyline(chevron, 1.8f * px, live);
                }
                break;
            case 22:
                for (int k = 0; k < 4; ++k) {
                    const float a = PI / 2.0f * static_cast<float>(k);
                    canvas.stroke_arc({0, 0}, 0.48f, a - 0.27f, a + 0.27f, 8, 1.8f * px, live);
                    canvas.stroke_line(polar({0, 0}, 0.65f, a), polar({0, 0}, 0.85f, a), 1.6f * px,
                                       live);
                }
                canvas.fill_disc({0, 0}, 0.21f, Color::from_hex(0x000000));
                break;
            case 23:
                for (int k = 0; k < 5; ++k) {
                    const float a = TAU / 5.0f * static_cast<float>(k);
                    const Vec2f at = polar({0, 0}, 0.48f, a);
                    canvas.stroke_line({0, 0}, at, 1.0f * px, live.with_alpha(0.3f));
                    BattlefieldShapes::draw_polygon_at(canvas, _shapes.outline(3), at, a,
                                                       {0.12f, 0.09f}, live);
                }
                // The conductor's baton turns against the body.
                BattlefieldShapes::draw_polygon_at(canvas, _shapes.outline(2), {0, 0},
                                                   -2.0f * pose.facing, {0.24f, 0.24f}, color);
                canvas.fill_disc({0, 0}, 0.12f, CREAM);
                break;
            default:
                break;
        }
        // Drawn after the motif so it covers the middle, where the spokes of kind 19 meet.
        if (kind == 18 || kind == 19 || kind == 21) canvas.fill_disc({0, 0}, 0.13f, live);
    }
    if (kind == 18 || kind == 19 || kind == 21) _shapes.draw_glow(canvas, p, 0.4f * r, live, 0.45f);
    if (kind == 20) {
        // The healer's cross stays upright on screen.
        const float arm = 0.16f * r;
        canvas.stroke_line({p.x - arm, p.y}, {p.x + arm, p.y}, 4.0f, live);
        canvas.stroke_line({p.x, p.y - arm}, {p.x, p.y + arm}, 4.0f, live);
    }
    // While the phase is above 0 a broken ring circles 6 pixels outside the body: four arcs of
    // 0.55 radians each, turning by the view clock and not with the body.
    if (t.enemy_phase[static_cast<size_t>(index)] > 0.0f) {
        const float spin =
            static_cast<float>(std::fmod(0.8 * _visual_time, 2.0 * std::numbers::pi));
        const Color ring = live.with_alpha(0.6f + 0.3f * accent);
        for (int k = 0; k < 4; ++k) {
            const float a = spin + PI / 2.0f * static_cast<float>(k);
            canvas.stroke_arc(p, r + 6.0f, a - 0.275f, a + 0.275f, 8, 2.0f, ring);
        }
    }
}

void Battlefield::_draw_enemy_orientation_mark(Canvas& canvas, int kind, const EnemyPose& pose) {
    const float r = pose.radius;
    const Color color = BattlefieldShapes::enemy_color(kind);
    BodyFrame frame(canvas, pose.position, pose.facing, r * pose.scale.x, r * pose.scale.y);
    const float px = 1.0f / r;
    // The stroke lies off the centre line, from -0.19 to -0.01 across the facing, so it breaks the
    // symmetry of the body and makes each turn visible.
    const Vec2f a{0.62f, -0.19f}, b{0.62f, -0.01f};
    // In a crowd, bodies under radius 30 keep only the light stroke; the dark backing and the two
    // strokes at the rear are left out.
    if (!_crowd_mode || r >= 30.0f) {
        canvas.stroke_line(a, b, 3.5f * px, BACKING_DARK);
        for (float y : {-0.17f, 0.17f}) {
            canvas.stroke_line({-0.39f, y}, {-0.59f, y}, 1.6f * px, BACKING_DARK);
        }
    }
    canvas.stroke_line(a, b, 1.45f * px, color.lightened(0.78f));
}

void Battlefield::_draw_chain_head_mark(Canvas& canvas, int kind, const EnemyPose& pose) {
    const float r = pose.radius;
    const Color color = BattlefieldShapes::enemy_color(kind);
    // Scaled by 1, so the points carry the radius themselves, stroke widths are plain pixels, and
    // the mark turns with the body but does not stretch on the beat.
    BodyFrame frame(canvas, pose.position, pose.facing, 1.0f, 1.0f);
    const Vec2f a{-0.2f * r, -0.43f * r}, b{0.08f * r, -0.43f * r};
    canvas.stroke_line(a, b, 3.0f, BACKING_DARK);
    canvas.stroke_line(a, b, 1.0f, color.lightened(0.7f));
}

void Battlefield::_draw_health_bar(Canvas& canvas, int index, int kind, const EnemyPose& pose) {
    const EnemyTable& t = sim->enemies;
    const auto i = static_cast<size_t>(index);
    const float hp = t.enemy_hp[i], max_hp = t.enemy_max_hp[i];
    // No bar until health falls below 95 %: 96 of 100 shows none, 94 does. Written as a negation
    // so that a NaN on either side also shows none.
    if (!(hp < 0.95f * max_hp)) return;
    const float r = pose.radius;
    // At least 16 pixels wide so small enemies stay readable: radius 20 gives 33, radius 9 would
    // give 14.85 and gets 16. The bar uses screen axes and does not turn with the body.
    const float w = std::max(16.0f, 1.65f * r);
    const float y = pose.position.y - r - 7.0f;
    const float left = pose.position.x - 0.5f * w;
    // The divisor is at least 1, so a maximum of 0 cannot divide by zero. Health 30 of 120 gives
    // 0.25, which fills 8.25 of a 33 pixel bar; health of 0 or less leaves just the track.
    const float fraction = std::clamp(hp / std::max(1.0f, max_hp), 0.0f, 1.0f);
    canvas.stroke_line({left, y}, {left + w, y}, 2.5f, BAR_TRACK);
    if (fraction > 0.0f) {
        canvas.stroke_line({left, y}, {left + w * fraction, y}, 2.5f,
                           BattlefieldShapes::enemy_color(kind).lightened(0.15f));
    }
}

}  // namespace zivolo
