// The arena background, the tower, the combo plate and the release fronts and
// gain rings on a headless canvas: pictures for a person to look at, written
// into the build tree, and checks that rings and glows never spill past the
// arena's edge.

#include "view/battlefield/tower_layer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "core/catalog/rhythm.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/arena_backdrop.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/battlefield/pulse_fronts.hpp"
#include "view/battlefield/support/battlefield_access.hpp"

namespace zivolo {
namespace {

// Each canvas in these tests is made at this size, and draw_scene works out its zoom offset from
// the same two numbers, so a canvas of another size would show the focus off centre.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
const Color BLACK{0, 0, 0, 1};

// A battle caught just after a beat, so the tower swells a little.
void settle_on_beat(BattleSimulation& b) {
    // Thirty whole beats put the phase on a beat whatever BEAT_SECONDS is, and 0.03 s moves just
    // past it. Only the clock is written; no battle step runs, so nothing else in the battle
    // changes.
    b.elapsed = 30 * Rhythm::BEAT_SECONDS + 0.03;
}

// Six weapons on the ring at different levels.
void fill_ring(BattleSimulation& b) {
    const int weapons[6] = {0, 1, 3, 5, 7, 10};
    const int levels[6] = {1, 3, 5, 4, 7, 10};
    for (int s = 0; s < 6; ++s) {
        b.module_slots[static_cast<size_t>(s)] = weapons[s];
        // Slots are indexed by position but levels by weapon id. Slot 3 holds weapon 5, so
        // levels[3] = 4 goes to module_levels[5], not module_levels[3].
        b.module_levels[static_cast<size_t>(weapons[s])] = levels[s];
    }
    b.ring_angle = 0.35;
    // A share of the capacity instead of a fixed charge keeps the shield 60 % full whatever the
    // capacity is.
    b.shield_charge = 0.6 * b.shield_capacity();
}

// Empties the battle's event queue into a local batch and sets the view's clear-ready flag before
// the view consumes that batch. The flag describes the battle as it stands now, after the events
// took place, which is why release() also calls this once before it releases.
void feed(Battlefield& view, BattleSimulation& b) {
    std::vector<BattleEvent> events;
    b.drain_events(events);
    view.set_pulse_clear_ready(b.pulse_clear_ready());
    view.consume_events(events);
}

// Background, the fronts and rings under the enemies, the tower and the combo
// plate, in the battlefield's order. A zoom above 1 enlarges the scene around
// `focus`.
void draw_scene(OffscreenCanvas& screen, Battlefield& view, const BattleSimulation& b,
                ArenaBackdrop& backdrop, float zoom = 1.0f, Vec2f focus = {}) {
    Canvas& c = screen.canvas();
    c.begin_frame(zoom);
    c.clear(BLACK);
    // The visible area is WIDTH / zoom by HEIGHT / zoom scene units, so half of it minus the focus
    // brings the focus to the middle. At zoom 3 half the width is 540 / 6 = 90, and a focus at x =
    // 270 shifts the scene by -180.
    if (zoom != 1.0f)
        c.translate(WIDTH / (2.0f * zoom) - focus.x, HEIGHT / (2.0f * zoom) - focus.y);
    // Has to come before the backdrop and the pen: the backdrop draws with the same shapes object,
    // and the pen is given the glow texture when it is built.
    view.shapes().make_glow_texture(c);
    backdrop.draw(c, {0, 0, WIDTH, HEIGHT}, &b, view.shapes(),
                  BattlefieldTestAccess::visual_time(view));
    PulseFronts pen(c, b.arena, view.shapes().glow_texture());
    const Vec2f shake = BattlefieldTestAccess::shake_offset(view);
    for (const CombatTrace& t : view.trails()) {
        // The life of a trace runs down, so f is the share left and 1 - f the progress. With 0.13
        // s left of 0.52 s, f is 0.25 and the progress 0.75. The clamp keeps both within 0 to 1
        // once the life has fallen below zero.
        const float f = std::clamp(t.life / t.duration, 0.0f, 1.0f);
        // The pen knows only the canvas, the arena and the texture, so the shake must be added to
        // its points here. The tower and the combo plate get the view itself.
        const Vec2f at{t.start.x + shake.x, t.start.y + shake.y};
        // Traces of other kinds match neither test and are left out of the pictures.
        if (t.kind == TraceKind::pulse) pen.draw_pulse_front(t, at, 1.0f - f, f);
        if (t.kind == TraceKind::music_gain) pen.draw_music_gain(t, at, 1.0f - f, f);
    }
    TowerLayer::draw_structure(c, view);
    TowerLayer::draw_combo_label(c, view);
    c.end_frame();
}

// Counts the pixels that stand out from near-black. The corners of the area are cut to whole
// pixels, its right and bottom edges are excluded, and it is not clipped to the image here, so
// callers pass areas within the canvas.
int lit_pixels(const OffscreenCanvas& screen, const Rect2& area) {
    const Image img = screen.image();
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y) {
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x) {
            const Rgba p = img.pixel(x, y);
            // The three channels are added and compared before the choice of 1 or 0. A dim (8, 8,
            // 8) sums to exactly 24 and does not count; alpha plays no part.
            n += p.r + p.g + p.b > 24 ? 1 : 0;
        }
    }
    return n;
}

// Lit pixels farther than `margin` outside the rectangle.
int lit_outside(const OffscreenCanvas& screen, const Rect2& r, int margin) {
    const Image img = screen.image();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // With x = 60, a width of 420 and a margin of 1, columns 59 to 480 count as inside: 58
            // is the last one outside on the left and 481 the first on the right.
            const bool outside = x < r.x - margin || x >= r.x + r.w + margin || y < r.y - margin ||
                                 y >= r.y + r.h + margin;
            const Rgba p = img.pixel(x, y);
            // Any light at all counts here, unlike in lit_pixels, so the faintest spill is found.
            // That works only on a frame cleared to black where nothing but the pen has drawn; the
            // backdrop would light the outside too.
            if (outside && p.r + p.g + p.b > 0) ++n;
        }
    }
    return n;
}

// All pictures go into one directory, so two calls with the same name would leave a single file. A
// failed write is reported but does not end the test, and the pixel checks after it still run.
void save(const OffscreenCanvas& screen, const std::string& name) {
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/tower_" + name + ".png"))
        << name;
}

// ---- Pure parts ----------------------------------------------------------------------

TEST(TowerLayer, HealthArcColourAndSpan) {
    struct Case {
        const char* name;
        double health, max_health;
        float span;
        uint32_t colour;
    } cases[] = {
        {"full", 220, 220, 2 * 3.14159265f, 0x75e4d4},
        {"just above 35 %", 78, 220, 2 * 3.14159265f * 78 / 220, 0x75e4d4},
        {"at 35 %", 35, 100, 2 * 3.14159265f * 0.35f, 0xff8d77},
        {"none left", 0, 220, 0, 0xff8d77},
        {"more than the maximum", 300, 220, 2 * 3.14159265f, 0x75e4d4},
        {"no maximum counts as 1", 0.5, 0, 3.14159265f, 0x75e4d4},
    };
    for (const Case& c : cases) {
        const float span = TowerLayer::health_arc_span(c.health, c.max_health);
        EXPECT_NEAR(span, c.span, 1e-5) << c.name;
        // The colour is asked for with the share won back from the span, so it is tested on the
        // clamped value: 300 of 220 counts as 1. The border belongs to the warning side: 0.35
        // gives the warm colour, while 78 / 220, about 0.355, does not.
        EXPECT_EQ(TowerLayer::health_color(span / (2 * 3.14159265f)), Color::from_hex(c.colour))
            << c.name;
    }
}

// The sizes follow from 0.6 × size × letters against a room of 174 px. Twenty letters need 192 px
// at 16, 180 at 15 and 168 at 14, so 14 is the first size that fits. Sixty letters still need 324
// px at 9, yet the shrinking ends there.
TEST(TowerLayer, ComboTextShrinksDownToNinePixels) {
    // A text 0.6 of its size wide per letter.
    const auto measure = [](int letters) {
        // The returned function outlives this call, so it must hold its own copy of letters and
        // not a reference.
        return [letters](float size) { return 0.6f * size * static_cast<float>(letters); };
    };
    struct Case {
        const char* name;
        int letters;
        float size;
    } cases[] = {
        {"a short label keeps 16 px", 9, 16},
        {"one that fits at 14 px", 20, 14},
        {"a very long streak stops at 9 px", 60, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TowerLayer::combo_text_size(174, measure(c.letters)), c.size) << c.name;
    }
}

TEST(ArenaBackdrop, StageTints) {
    struct Case {
        const char* name;
        int64_t stage;
        uint32_t tint;
    } cases[] = {
        {"stage 1", 1, 0x1259e0}, {"stage 7", 7, 0x087e87},   {"stage 10", 10, 0x8a5b55},
        {"below 1", 0, 0x1259e0}, {"above 10", 11, 0x8a5b55}, {"far below", -40, 0x1259e0},
    };
    // Stages outside 1 to 10 take the tint of the nearest end, so a stage of 0, -40 or 11 still
    // gets a valid colour.
    for (const Case& c : cases) {
        EXPECT_EQ(ArenaBackdrop::stage_tint(c.stage), Color::from_hex(c.tint)) << c.name;
    }
    BattleSimulation b;
    b.reset(3);
    // The stage is set while the battle is still endless, so the first check shows that the mode
    // decides: 7 is stored, but the tint stays that of stage 1 until the mode becomes campaign.
    b.campaign_stage = 7;
    EXPECT_EQ(ArenaBackdrop::battle_tint(&b), Color::from_hex(0x1259e0)) << "endless";
    b.mode = BattleMode::campaign;
    EXPECT_EQ(ArenaBackdrop::battle_tint(&b), Color::from_hex(0x087e87)) << "campaign stage 7";
    EXPECT_EQ(ArenaBackdrop::battle_tint(nullptr), Color::from_hex(0x1259e0)) << "no battle";
}

TEST(ArenaBackdrop, StarsComeFromTheGivenStream) {
    // Two streams with equal seeds must give equal stars. Building a backdrop moves the stream it
    // was given, which is why each backdrop has its own.
    RandomStream a(73919), b(73919);
    const ArenaBackdrop one(a), two(b);
    for (size_t i = 0; i < ArenaBackdrop::STAR_COUNT; ++i) {
        const ArenaBackdrop::Star& s = one.stars()[i];
        EXPECT_EQ(s.at, two.stars()[i].at) << i;
        EXPECT_TRUE(s.at.x >= 0 && s.at.x < 1 && s.at.y >= 0 && s.at.y < 1) << i;
        EXPECT_TRUE(s.radius >= 0.5f && s.radius <= 1.3f) << i;
    }
    RandomStream fresh(73919);
    // Replays the draws on a third stream and compares the states. A change in the number of draws
    // per star would shift every value that the caller later takes from the same stream, even if
    // the stars still looked right.
    for (int i = 0; i < 3 * ArenaBackdrop::STAR_COUNT; ++i) fresh.randf();
    EXPECT_EQ(a, fresh) << "three draws per star";
}

// ---- Clipping on the canvas ---------------------------------------------------------------

TEST(PulseFronts, RingsLargerThanTheArenaStayInsideIt) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    const Rect2 arena{60, 150, 420, 640};
    // This is the exact middle of the arena: 210 px to the sides, 320 px to the top and bottom and
    // about 383 px to a corner. A ring wider than 210 px crosses the sides, and one wider than 320
    // px crosses all four edges.
    const Vec2f core{270, 470};
    struct Case {
        const char* name;
        TraceKind kind;
        // sigma is stored as the trace's scale_value, and p is the progress from which the
        // remaining life is worked out.
        float sigma, p, energy;
        bool clear_ready;
    } cases[] = {
        {"a clear-ready front past every edge", TraceKind::pulse, 400, 0.6f, 2000, true},
        {"a strong front past the side edges", TraceKind::pulse, 330, 0.7f, 500, false},
        {"a gain ring past the side edges", TraceKind::music_gain, 250, 0.6f, -1, false},
    };
    for (const Case& c : cases) {
        Canvas& canvas = screen.canvas();
        canvas.begin_frame(1.0f);
        canvas.clear(BLACK);
        CombatTrace t;
        t.kind = c.kind;
        t.start = t.end = core;
        t.duration = 0.52f;
        // A progress of 0.6 leaves 0.52 × 0.4 = 0.208 s. The pen gets the same p and 1 - p below,
        // so the trace and the arguments agree just as they do in draw_scene.
        t.life = t.duration * (1 - c.p);
        t.tint = Color::from_hex(0xff6c5b);
        t.scale_value = c.sigma;
        t.angle = 0.3f;
        t.energy = c.energy;
        t.clear_ready = c.clear_ready;
        t.quality = 1;
        t.charge = 12;
        // Without a glow texture this check is about the rings alone; the sprite has its own test
        // below.
        PulseFronts pen(canvas, arena, NO_TEXTURE);
        if (c.kind == TraceKind::pulse) {
            pen.draw_pulse_front(t, core, c.p, 1 - c.p);
        } else {
            pen.draw_music_gain(t, core, c.p, 1 - c.p);
        }
        canvas.end_frame();
        // The antialiased fringe may reach a pixel past the edge, no further.
        EXPECT_EQ(lit_outside(screen, arena, 1), 0) << c.name;
        // Keeps the check above from passing on an empty picture, since a front that drew nothing
        // would spill nothing either.
        EXPECT_GT(lit_pixels(screen, arena), 500) << c.name;
    }
}

TEST(PulseFronts, AGlowOnTheArenaEdgeShowsOnlyItsInnerHalf) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    Battlefield view;
    Canvas& canvas = screen.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(BLACK);
    // A missing sprite would also leave the outside dark, so the test ends here if it cannot be
    // made.
    ASSERT_TRUE(view.shapes().make_glow_texture(canvas));
    const Rect2 arena{100, 100, 300, 300};
    PulseFronts pen(canvas, arena, view.shapes().glow_texture());
    // The centre lies on the left edge, x = 100, so half of the glow falls outside the arena and
    // has to be cut away.
    pen.draw_pulse_glow({100, 250}, 40, Color{1, 1, 1, 1}, 2.0f);
    canvas.end_frame();
    // The margin is 0 and not 1 as for the rings, because the cut through the sprite must leave no
    // fringe at all.
    EXPECT_EQ(lit_outside(screen, arena, 0), 0);
    // Cut sharply: bright right at the edge, inside.
    const Rgba edge = screen.pixel(101, 250);
    // White at an opacity of 0.7 over black comes to about 0.7 × 255 = 178, which lies between the
    // two bounds. Without the cap the 2.0 passed in would push it towards 255 and over the upper
    // one.
    EXPECT_GT(edge.r, 120) << "opacity capped at 0.7 of the sprite's full middle";
    EXPECT_LT(edge.r, 200);
    EXPECT_EQ(screen.pixel(99, 250).r, 0);
}

// ---- Pictures ----------------------------------------------------------------------------

TEST(TowerScreenshots, ArenaBackground) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    // No slot keeps a weapon id and every level is 0, so the picture does not depend on what
    // reset() hands out.
    b.module_slots = {-1, -1, -1, -1, -1, -1};
    b.module_levels.fill(0);
    settle_on_beat(b);
    Battlefield view;
    // The view holds a pointer and not a copy. The battle must live as long as the view uses it,
    // and later writes to b, such as the campaign mode below, need no second hand-over.
    view.sim = &b;
    // A fixed seed gives the same stars on each run, so pictures from two runs can be compared.
    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    draw_scene(screen, view, b, backdrop);
    save(screen, "arena_background");
    // A quarter of the canvas is 129600 pixels, far more than scattered stars on black would
    // light.
    EXPECT_GT(lit_pixels(screen, {0, 0, WIDTH, HEIGHT}), WIDTH * HEIGHT / 4);

    // A campaign stage takes its own tint.
    b.mode = BattleMode::campaign;
    // The stage alone would change nothing: battle_tint uses it only once the mode is campaign.
    b.campaign_stage = 8;
    draw_scene(screen, view, b, backdrop);
    save(screen, "arena_background_stage_8");
}

TEST(TowerScreenshots, SixSlotsFilledWithACombo) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    fill_ring(b);
    settle_on_beat(b);
    b.pulse_energy = 48;
    b.health = 0.72 * b.max_health;
    b.pulse_streak = 12;
    Battlefield view;
    view.sim = &b;
    // The ring is turned by hand, so the aimed weapons show their chevrons.
    BattleSimulationTestAccess::aim_time(b) = 1.0;
    // The view runs for 0.6 s before the events arrive, not after, so their traces are just 0.06 s
    // old when the scene is drawn.
    for (int i = 0; i < 6; ++i) view.update_visuals(0.1);

    std::vector<BattleEvent> events;
    const Vec2 centre = b.center;
    // The events are made by hand, so their energy of 48 and streak of 12 have to match the fields
    // set on the battle above.
    events.push_back(BattleEvent::make(BattleEventType::pulse_gain, centre, centre, -1, 2.0)
                         .with(EventKey::energy, 48.0)
                         .with(EventKey::quality, 0.95)
                         .with(EventKey::streak, int64_t{12}));
    const Vec2 cannon = b.module_position(0);
    events.push_back(
        BattleEvent::make(BattleEventType::shot, cannon, {cannon.x + 60, cannon.y - 120}, 0, 5));
    events.push_back(BattleEvent::make(BattleEventType::core_shot, centre,
                                       {centre.x - 80, centre.y - 140}, -1, 3));
    view.consume_events(events);
    view.update_visuals(0.06);
    // The plate checks below need this label, so a wrong one ends the test.
    ASSERT_EQ(view.combo_label(), "КОМБО ×12");

    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    draw_scene(screen, view, b, backdrop);
    save(screen, "six_slots_combo");
    EXPECT_GT(lit_pixels(screen, {b.center.x - 90, b.center.y - 90, 180, 180}), 12000);
    const Rect2 plate = view.combo_label_rect();
    EXPECT_GT(lit_pixels(screen, plate), 300) << "the combo plate";
    // Draws again on the same canvas; draw_scene clears it first, so nothing of the full picture
    // remains. At 3.2 the frame spans about 169 by 300 scene units.
    draw_scene(screen, view, b, backdrop, 3.2f,
               {static_cast<float>(b.center.x), static_cast<float>(b.center.y) - 40});
    save(screen, "six_slots_combo_closeup");
}

TEST(TowerScreenshots, HealthArcWarnsBelowAThird) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    // Halfway between two beats the swell is out of the way, and the point sampled at
    // HEALTH_RADIUS lies on the arc.
    b.elapsed = 30 * Rhythm::BEAT_SECONDS + 0.5 * Rhythm::BEAT_SECONDS;  // off the beat
    Battlefield view;
    view.sim = &b;
    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    // A point on the arc a quarter turn from its start, on the core's right.
    const int x = static_cast<int>(std::lround(b.center.x + TowerLayer::HEALTH_RADIUS));
    const int y = static_cast<int>(std::lround(b.center.y));
    // Both shares have to stay above 0.25. The sampled point is a quarter turn along the arc, and
    // a shorter arc would end before reaching it.
    struct Case {
        const char* name;
        double share;
        bool warm;
    } cases[] = {{"healthy", 0.9, false}, {"at 35 %", 0.35, true}};
    for (const Case& c : cases) {
        b.health = c.share * b.max_health;
        draw_scene(screen, view, b, backdrop);
        const Rgba p = screen.pixel(x, y);
        // The healthy colour 0x75e4d4 has more green than red and the warning colour 0xff8d77 more
        // red than green, so comparing the two channels tells them apart without relying on exact
        // blended values.
        EXPECT_EQ(p.r > p.g, c.warm) << c.name << ": " << int(p.r) << " " << int(p.g);
    }
}

// A release at the given stored energy, caught at `p` of its way.
void release(BattleSimulation& b, Battlefield& view, double energy, float p) {
    b.pulse_energy = energy;
    feed(view, b);  // the clear-ready state as the controller hands it over
    // A failed assertion returns from this helper only; the calling test would carry on without a
    // front.
    ASSERT_TRUE(b.release_energy_pulse());
    feed(view, b);
    // The front's whole way takes 0.52 s, so p = 0.45 moves the view on by 0.234 s.
    view.update_visuals(0.52 * p);
}

TEST(TowerScreenshots, ReleaseAtLowEnergy) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    settle_on_beat(b);
    Battlefield view;
    view.sim = &b;
    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    release(b, view, 2.0, 0.45f);
    draw_scene(screen, view, b, backdrop);
    save(screen, "release_low_energy");
    EXPECT_GT(lit_pixels(screen, b.arena), 30000);
    draw_scene(screen, view, b, backdrop, 3.0f,
               {static_cast<float>(b.center.x) + 60, static_cast<float>(b.center.y) - 60});
    save(screen, "release_low_energy_closeup");
}

// One weak enemy near the core: a release of 1500 now clears the arena.
void make_clear_ready(BattleSimulation& b) {
    b.reset(1841);
    settle_on_beat(b);
    // Emptied first, so that the enemy added next is the only one a release has to kill.
    b.enemies.clear();
    const int k = BattleSimulationTestAccess::add_enemy(b, {b.center.x + 90, b.center.y - 60}, 0);
    const auto s = static_cast<size_t>(k);
    // Radius and health are overwritten after the enemy is added, so the values of its kind do not
    // matter. Health and maximum change together and leave it at full health, 1 of 1.
    b.enemies.enemy_radii[s] = 10.0f;
    b.enemies.enemy_hp[s] = 1.0f;
    b.enemies.enemy_max_hp[s] = 1.0f;
    b.pulse_energy = 1500.0;
}

TEST(TowerScreenshots, ReleaseAtClearReadyEnergy) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    {
        BattleSimulation b;
        make_clear_ready(b);
        ASSERT_TRUE(b.pulse_clear_ready());
        Battlefield view;
        view.sim = &b;
        // The stored energy shows the clear-ready red before the release.
        feed(view, b);
        view.update_visuals(0.3);
        draw_scene(screen, view, b, backdrop);
        save(screen, "clear_ready_stored");
    }
    // Each progress needs a fresh battle and view, since a front left over from the first pass
    // could spoil the count of one.
    for (float p : {0.3f, 0.65f}) {
        BattleSimulation b;
        make_clear_ready(b);
        Battlefield view;
        view.sim = &b;
        release(b, view, 1500.0, p);
        int fronts = 0;
        // The state is read from the trace itself. By now release() has set the view's flag a
        // second time, from the battle as it stands after the pulse, and the front must still be
        // marked clear-ready.
        for (const CombatTrace& t : view.trails()) {
            if (t.kind != TraceKind::pulse) continue;
            ++fronts;
            EXPECT_TRUE(t.clear_ready) << p;
        }
        EXPECT_EQ(fronts, 1) << p;
        draw_scene(screen, view, b, backdrop);
        // The progress in percent keeps the pictures of the two passes apart, with names ending in
        // 30 and 65.
        const std::string name = "release_clear_ready_" + std::to_string(static_cast<int>(p * 100));
        save(screen, name);
        EXPECT_GT(lit_pixels(screen, b.arena), 60000);
        // Close to the top-right corner of the arena, where the front is cut.
        draw_scene(
            screen, view, b, backdrop, 2.5f,
            {static_cast<float>(b.arena.x + b.arena.w) - 90, static_cast<float>(b.arena.y) + 170});
        save(screen, name + "_closeup");
    }
}

// Perfect taps in a row, a beat apart on the view's clock: three gain rings at
// different ages, the streak shown on the combo plate.
void tap_run(BattleSimulation& b, Battlefield& view, int taps) {
    const Vec2 centre = b.center;
    for (int i = 1; i <= taps; ++i) {
        // No battle step runs here, so the stored energy and streak are raised by hand and then
        // repeated in the event to keep the two in agreement.
        b.pulse_energy += 3.0;
        b.pulse_streak = i;
        std::vector<BattleEvent> events;
        events.push_back(BattleEvent::make(BattleEventType::pulse_gain, centre, centre, -1, 3.0)
                             .with(EventKey::energy, b.pulse_energy)
                             .with(EventKey::quality, 1.0)
                             .with(EventKey::streak, int64_t{i}));
        // Read after the energy has grown, so that each ring starts under the state its own tap
        // brought about.
        view.set_pulse_clear_ready(b.pulse_clear_ready());
        view.consume_events(events);
        // The shorter last step leaves the newest rings at ages of 0.1, 0.26 and 0.42 s; a fourth
        // would already be 0.58 s old.
        view.update_visuals(i == taps ? 0.1 : 0.16);
    }
}

TEST(TowerScreenshots, RunOfPerfectTaps) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    RandomStream rng(Battlefield::VISUAL_SEED);
    ArenaBackdrop backdrop(rng);
    {
        BattleSimulation b;
        b.reset(1841);
        fill_ring(b);
        settle_on_beat(b);
        b.enemies.clear();  // nothing to clear: the rings keep their cold look
        Battlefield view;
        view.sim = &b;
        tap_run(b, view, 9);
        EXPECT_FALSE(BattlefieldTestAccess::pulse_clear_ready(view));
        int rings = 0;
        for (const CombatTrace& t : view.trails()) rings += t.kind == TraceKind::music_gain;
        // Nine taps each sent a gain event, yet no more than the limit may remain in the trails.
        EXPECT_EQ(rings, Battlefield::MAX_GAIN_FRONTS);
        draw_scene(screen, view, b, backdrop);
        save(screen, "perfect_taps");
        EXPECT_GT(lit_pixels(screen, {b.center.x - 150, b.center.y - 150, 300, 300}), 30000);
    }
    {
        // While a release would clear the arena the rings take the warm accents.
        BattleSimulation b;
        make_clear_ready(b);
        // Replaces the 1500 that make_clear_ready stored; six taps of 3 then raise it to 1418.
        b.pulse_energy = 1400.0;
        Battlefield view;
        view.sim = &b;
        tap_run(b, view, 6);
        draw_scene(screen, view, b, backdrop);
        save(screen, "perfect_taps_clear_ready");
    }
}

}  // namespace
}  // namespace zivolo
