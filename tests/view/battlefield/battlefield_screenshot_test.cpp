// Pictures of the battlefield written into the build tree, for a person to
// look at; each test also checks that the picture is not empty.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/battle/projectile.hpp"
#include "core/battle/support/battle_simulation_access.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "core/catalog/rhythm.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/battlefield/battlefield.hpp"

namespace zivolo {
namespace {

constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
const Color NIGHT = Color::from_hex(0x050b14);
const Color ARENA = Color::from_hex(0x0a1524);

// The regular kinds of the endless waves.
constexpr std::array<int, 14> REGULAR_KINDS = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17};
// With the regular kinds this covers 0 to 23, each once. The ten entries fill the five rows of two
// in the boss picture.
constexpr std::array<int, 10> BOSS_KINDS = {4, 8, 12, 13, 18, 19, 20, 21, 22, 23};

// The arena stands in for the background layer, which is drawn elsewhere.
// A zoom above 1 enlarges the scene around `focus`.
void draw(OffscreenCanvas& screen, Battlefield& view, const BattleSimulation& b, float zoom = 1.0f,
          Vec2 focus = {}) {
    Canvas& c = screen.canvas();
    // The zoom applies to the whole frame, so all coordinates below stay in battlefield pixels.
    c.begin_frame(zoom);
    c.clear(NIGHT);
    if (zoom != 1.0f) {
        // Moves the focus to the middle of the visible part. At zoom 3 that part is 180 by 320, so
        // the focus lands on (90, 160). At zoom 1 the focus is ignored and the scene stays where
        // it is.
        c.translate(static_cast<float>(WIDTH / (2.0 * zoom) - focus.x),
                    static_cast<float>(HEIGHT / (2.0 * zoom) - focus.y));
    }
    const Rect2 a = b.arena;
    c.fill_rect(a, ARENA);
    c.stroke_rect(a, 1.0f, Color::from_hex(0x1d3346));
    view.draw_field(c);
    c.end_frame();
}

// Lit pixels that differ from both backgrounds.
int lit_pixels(const OffscreenCanvas& screen) {
    const Image img = screen.image();
    int n = 0;
    // Looks at every second pixel both ways, a quarter of the picture, so the thresholds in the
    // tests are for this count and not for all pixels.
    for (int y = 0; y < img.height(); y += 2) {
        for (int x = 0; x < img.width(); x += 2) {
            const Rgba p = img.pixel(x, y);
            // The channel sums of the two backgrounds are 36 and 67. The arena's border colour
            // sums to exactly 150, which is why the test is strictly greater.
            n += p.r + p.g + p.b > 150 ? 1 : 0;
        }
    }
    return n;
}

void save(const OffscreenCanvas& screen, const std::string& name) {
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/battlefield_" + name + ".png"))
        << name;
}

// Enemies of every regular kind spread over the arena around the core, some
// hurt, stunned or winding up, ArmoredChains in lines of three and TwinGunners
// in pairs, caught 10 % into a beat.
void place_crowd(BattleSimulation& b, int count) {
    b.enemies.clear();
    b.elapsed = 40 * Rhythm::BEAT_SECONDS + 0.1 * Rhythm::BEAT_SECONDS;
    int placed = 0;
    int chain = 1;
    // Here i counts groups while placed counts bodies and is moved on by the inner loop. One round
    // of the fourteen kinds places 17 bodies, because kind 14 comes as two and kind 16 as three.
    for (int i = 0; placed < count; ++i) {
        const int kind = REGULAR_KINDS[static_cast<size_t>(i) % REGULAR_KINDS.size()];
        // The square root spreads the bodies evenly by area; without it they would crowd near the
        // core. The turn of 2.39996 radians, about 137.5 degrees, keeps successive bodies from
        // lining up.
        const double t = std::sqrt((placed + 0.5) / count);
        const double a = 2.39996 * placed;
        const Vec2 dir{std::cos(a), std::sin(a)};
        // An oval ring that starts 82 px from the core, so that the core stays free, and reaches
        // 232 px sideways and 287 px up and down.
        const Vec2 head{b.center.x + dir.x * (82.0 + 150.0 * t),
                        b.center.y + dir.y * (82.0 + 205.0 * t)};
        const int members = kind == 16 ? 3 : kind == 14 ? 2 : 1;
        const double radius = EnemyRoster::info(kind).radius;
        int32_t leader = -1;
        // The second condition cuts a chain short when the count is reached, so exactly the
        // requested number is placed.
        for (int m = 0; m < members && placed < count; ++m, ++placed) {
            // Followers trail behind their leader, across the way to the core.
            const double back = m * (2.0 * radius + 9.0);
            // Steps along the direction to the core turned by a quarter. The spacing is one
            // diameter plus 9 px, which leaves a 9 px gap between members.
            const Vec2 at{head.x - dir.y * back, head.y + dir.x * back};
            const int k = BattleSimulationTestAccess::add_enemy(b, at, kind);
            const auto s = static_cast<size_t>(k);
            b.enemies.enemy_radii[s] = static_cast<float>(radius);
            b.enemies.enemy_max_hp[s] = 100.0f;
            // Every fourth body is hurt and keeps 35 to 75 of its 100 points, so the picture has
            // bodies at several levels of health.
            b.enemies.enemy_hp[s] = placed % 4 == 1 ? 35.0f + 10.0f * (placed % 5) : 100.0f;
            if (kind == 6) b.enemies.enemy_phase[s] = static_cast<float>(placed % 4);
            if (kind == 7) b.enemies.enemy_phase[s] = placed % 2 == 0 ? 3.9f : 1.0f;
            if (kind == 17 || kind == 14) b.enemies.enemy_phase[s] = placed % 2 == 0 ? 0.4f : 0.0f;
            if (placed % 9 == 4) b.enemies.enemy_stun[s] = 0.8f;
            // Bodies outside a chain get id 0 and order -1, which is why chain ids start at 1.
            b.enemies.enemy_chain_ids[s] = members > 1 ? chain : 0;
            b.enemies.enemy_chain_orders[s] = members > 1 ? m : -1;
            b.enemies.enemy_leader_ids[s] = leader;
            // Updated after each member, so a follower names the body right in front of it, and
            // the first member keeps -1.
            if (members > 1) leader = b.enemies.enemy_ids[s];
        }
        chain += members > 1 ? 1 : 0;
    }
}

// Sends made-up hits straight to the view and leaves the battle untouched. Every third enemy that
// is hit also gets a burst: with a spacing of 7, hits fall on 0, 7, 14 and 21, and bursts on 0 and
// 21.
void hit_some(Battlefield& view, const BattleSimulation& b, int every) {
    std::vector<BattleEvent> events;
    for (int i = 0; i < b.enemies.size(); i += every) {
        const auto s = static_cast<size_t>(i);
        const Vec2f p = b.enemies.enemy_positions[s];
        const Vec2 at{p.x, p.y};
        events.push_back(BattleEvent::make(BattleEventType::hit, at, at, i % 3 == 0 ? 0 : 2, 6)
                             .with(EventKey::enemy_id, int64_t{b.enemies.enemy_ids[s]})
                             .with(EventKey::critical, i % 2 == 0));
        if (i % (3 * every) == 0) {
            events.push_back(BattleEvent::make(BattleEventType::burst, at, at, 0, 20));
        }
    }
    view.consume_events(events);
    // Moves the effects on by 0.05 s so that they are drawn under way and not at their first
    // instant.
    view.update_visuals(0.05);
}

TEST(BattlefieldScreenshots, FirstSecondsOfEndlessWaveOne) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    Battlefield view;
    // The view holds a plain pointer, so the battle is declared first and is destroyed after the
    // view.
    view.sim = &b;
    std::vector<BattleEvent> events;
    // Five seconds of play in 150 steps, with a pulse every 19 steps, about 0.63 s. In each step
    // the battle moves first, then its events reach the view, and then the view's effects advance
    // by the same time.
    for (int i = 0; i < 150; ++i) {
        if (i % 19 == 0) b.trigger_rhythm_pulse();
        b.step(1.0 / 30.0);
        b.drain_events(events);
        view.set_pulse_clear_ready(b.pulse_clear_ready());
        view.consume_events(events);
        view.update_visuals(1.0 / 30.0);
    }
    draw(screen, view, b);
    save(screen, "endless_wave_1");
    EXPECT_GT(b.enemies.size(), 0);
    EXPECT_GT(lit_pixels(screen), 30);
}

TEST(BattlefieldScreenshots, CrowdsOfEveryKind) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    for (int count : {36, 37, 76, 220}) {
        BattleSimulation b;
        b.reset(7);
        Battlefield view;
        view.sim = &b;
        place_crowd(b, count);
        hit_some(view, b, 7);
        draw(screen, view, b);
        save(screen, std::to_string(count) + "_enemies");
        // The demand grows with the crowd: 144 sampled pixels for 36 enemies and 880 for 220,
        // about four per body.
        EXPECT_GT(lit_pixels(screen), 40 * count / 10) << count;
        draw(screen, view, b, 3.0f, {b.center.x + 20.0, b.center.y - 150.0});
        save(screen, std::to_string(count) + "_enemies_closeup");
    }
}

TEST(BattlefieldScreenshots, EveryBoss) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(7);
    b.enemies.clear();
    b.elapsed = 12 * Rhythm::BEAT_SECONDS + 0.02;  // just after a beat
    Battlefield view;
    view.sim = &b;
    for (size_t i = 0; i < BOSS_KINDS.size(); ++i) {
        const int kind = BOSS_KINDS[i];
        // Two columns 220 px apart, filled left then right, with rows 118 px apart. Entry 5 goes
        // to the right column of the third row.
        const Vec2 at{b.center.x + (i % 2 == 0 ? -110.0 : 110.0),
                      b.arena.y + 70.0 + 118.0 * static_cast<double>(i / 2)};
        const int k = BattleSimulationTestAccess::add_enemy(b, at, kind);
        const auto s = static_cast<size_t>(k);
        b.enemies.enemy_radii[s] =
            static_cast<float>(EnemyRoster::info(kind).radius) * (kind < 18 ? 1.4f : 1.0f);
        b.enemies.enemy_max_hp[s] = 500.0f;
        b.enemies.enemy_hp[s] = 250.0f;
        // Some wind up an attack.
        if (i % 3 == 1) b.enemies.enemy_phase[s] = 0.8f;
    }
    hit_some(view, b, 4);
    draw(screen, view, b);
    save(screen, "bosses");
    // Each close-up is centred halfway between two rows. At zoom 2.2 it shows about 245 by 436 px,
    // enough for both columns; the last one has only the fifth row.
    for (int row = 0; row < 5; row += 2) {
        draw(screen, view, b, 2.2f, {b.center.x, b.arena.y + 70.0 + 118.0 * (row + 0.5)});
        save(screen, "bosses_closeup_" + std::to_string(row / 2));
    }
    EXPECT_GT(lit_pixels(screen), 400);
}

// A boss in the middle of a wave, with shells, rockets, a ricochet ball, mines,
// lightning and focus beams on screen, drawn through the whole draw callback.
TEST(BattlefieldScreenshots, BossFightWithEveryKindOfShot) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    const int loadout[6] = {0, 7, 8, 11, 2, 4};
    for (int slot = 0; slot < 6; ++slot) {
        // The level is set before the module is put in its slot, and a refused module ends the
        // test, since the checks below depend on these weapons.
        b.module_levels[static_cast<size_t>(loadout[slot])] = 6;
        ASSERT_TRUE(b.equip_module(loadout[slot], slot));
    }
    // Comes before the boss is added, because placing the crowd clears all enemies and also
    // rewrites the elapsed time.
    place_crowd(b, 40);
    const int boss =
        BattleSimulationTestAccess::add_enemy(b, {b.center.x + 40, b.center.y - 200}, 12);
    const auto s = static_cast<size_t>(boss);
    b.enemies.enemy_radii[s] = 44.0f;
    b.enemies.enemy_max_hp[s] = 5000.0f;
    b.enemies.enemy_hp[s] = 3800.0f;
    // The crowd set the clock directly, so the battle is told to carry on from that time before it
    // is stepped.
    b.resume_on_beat(b.elapsed);

    Battlefield view;
    view.sim = &b;
    std::vector<BattleEvent> events;
    bool mines = false;
    bool beams = false;
    for (int i = 0; i < 150; ++i) {
        if (i % 19 == 0) b.trigger_rhythm_pulse();
        b.step(1.0 / 30.0);
        b.drain_events(events);
        view.consume_events(events);
        view.update_visuals(1.0 / 30.0);
        // Gathered over all steps, because a mine or a beam may come and go before the last frame
        // is drawn.
        for (const Projectile& p : b.projectiles) mines |= p.kind == ProjectileKind::mine;
        beams |= !b.focus_beams.empty();
    }
    draw(screen, view, b);
    save(screen, "boss_fight");
    EXPECT_TRUE(mines) << "mines were laid";
    EXPECT_TRUE(beams) << "focus beams struck";
    EXPECT_GT(b.projectiles.size(), 0u);
    EXPECT_GT(lit_pixels(screen), 2000);
}

}  // namespace
}  // namespace zivolo

namespace zivolo {
namespace {

// A paused battle under a sheet: the still battlefield is kept as one picture
// and copied, exactly as drawn, and anything that changes it is drawn anew.
TEST(BattlefieldStill, IsCopiedWhileNothingChangesAndRedrawnWhenSomethingDoes) {
    OffscreenCanvas screen(WIDTH, HEIGHT);
    ASSERT_TRUE(screen.ok());
    BattleSimulation b;
    b.reset(1841);
    b.module_levels[0] = 1;
    ASSERT_TRUE(b.equip_module(0, 0));
    Battlefield view;
    view.sim = &b;
    view.set_rect({0, 0, WIDTH, HEIGHT});
    std::vector<BattleEvent> events;
    for (int i = 0; i < 90; ++i) {
        b.step(1.0 / 30.0);
        b.drain_events(events);
        view.consume_events(events);
        view.update_visuals(1.0 / 30.0);
    }
    // Hits every enemy, so the still picture contains effects as well as bodies.
    hit_some(view, b, 1);
    // Returns the raw pixels, so the comparisons below are exact to the byte. The frame is cleared
    // each time, which means a match cannot come from what an earlier frame left behind.
    auto shot = [&] {
        Canvas& c = screen.canvas();
        c.begin_frame(1.0f);
        c.clear(NIGHT);
        view.draw_field(c);
        c.end_frame();
        return screen.image().rgba();
    };
    const auto drawn = shot();
    // Paused: updates of no time.
    for (int i = 0; i < 3; ++i) {
        // A paused game still calls the update, so an update of zero time must not change the
        // picture.
        view.update_visuals(0.0);
        EXPECT_EQ(shot(), drawn) << "still frame " << i;
    }
    // Changes the battle without any time passing and without an event, so the view has to notice
    // the move itself or it would show the old picture.
    ASSERT_TRUE(b.swap_slots(0, 3));
    const auto swapped = shot();
    EXPECT_NE(swapped, drawn) << "a weapon moved while paused";
    view.update_visuals(0.0);
    // The picture made after the swap must be kept in its turn and copied like the first.
    EXPECT_EQ(shot(), swapped);
    hit_some(view, b, 2);
    EXPECT_NE(shot(), swapped) << "new effects";
}

}  // namespace
}  // namespace zivolo
