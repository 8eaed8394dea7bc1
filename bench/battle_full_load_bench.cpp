// One fixed step of a battle at full load: the enemy table full (220), the
// projectile list full (96, topped up before every step), all eight focus
// beams, every weapon owned at level 10 with every advanced card, six in the
// ring. The offline catch-up fits as many steps as it can into 6 ms of a frame,
// and a frame on screen runs up to six, so this bounds both.
//
// Each step is timed on its own; the reported time is the mean, and the
// counters give the median and the 90th percentile in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"

using namespace zivolo;

namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr int STEPS_PER_SCENE = 150;  // the crowd is put back every 5 s of battle

// Small deterministic generator for the scene, apart from the battle's own.
struct SceneRandom {
    uint64_t s = 0x9e3779b97f4a7c15ull;
    double next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
};

constexpr std::array<int, 13> WALKER_KINDS = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 14, 15, 17};

std::unique_ptr<BattleSimulation> full_scene(std::array<int, 6> loadout) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(1841);
    for (int32_t& l : b->module_levels) l = BattleSimulation::MAX_MODULE_LEVEL;
    for (int32_t& a : b->advanced_levels) a = WeaponCatalog::ADVANCED_MAX_LEVEL;
    b->core_mechanic_level = 10;
    for (int s = 0; s < 6; ++s) b->equip_module(loadout[static_cast<size_t>(s)], s);
    b->health = b->max_health = 1e12;

    // The crowd: spread over the arena and its edges, too tough to fall.
    b->enemies.clear();
    SceneRandom r;
    const Rect2 a = b->arena;
    for (int i = 0; b->enemies.size() < BattleSimulation::MAX_ENEMIES; ++i) {
        const int index = b->enemies.append(1000000 + i);
        const size_t k = static_cast<size_t>(index);
        const int kind = WALKER_KINDS[static_cast<size_t>(i) % WALKER_KINDS.size()];
        const EnemyKindInfo& info = EnemyRoster::info(kind);
        b->enemies.enemy_positions[k] = {static_cast<float>(a.x - 20 + r.next() * (a.w + 40)),
                                         static_cast<float>(a.y - 20 + r.next() * (a.h + 40))};
        b->enemies.enemy_kinds[k] = kind;
        b->enemies.enemy_hp[k] = b->enemies.enemy_max_hp[k] = 1e30f;
        b->enemies.enemy_radii[k] = static_cast<float>(info.radius);
        b->enemies._enemy_speeds[k] = static_cast<float>(info.speed);
        b->enemies._enemy_cooldowns[k] = static_cast<float>(1.0 + r.next());
        b->enemies.enemy_chain_orders[k] = -1;
        b->enemies.enemy_leader_ids[k] = -1;
    }
    b->resume_on_beat(0.0);
    b->drain_events();
    return b;
}

// Fills the projectile list and the focus beams up again, as the weapons
// would at full load: a mix of every kind, aimed into the crowd.
void top_up(BattleSimulation& b, SceneRandom& r, int64_t& next_id) {
    static constexpr ProjectileKind MIX[8] = {
        ProjectileKind::core_charge, ProjectileKind::core_charge, ProjectileKind::cannon,
        ProjectileKind::cannon,      ProjectileKind::ricochet,    ProjectileKind::homing,
        ProjectileKind::homing,      ProjectileKind::mine};
    while (!b.projectiles.full()) {
        const ProjectileKind kind = MIX[next_id % 8];
        const int target = static_cast<int>(r.next() * b.enemies.size());
        const Vec2f t = b.enemies.enemy_positions[static_cast<size_t>(target)];
        const double angle = std::atan2(t.y - b.center.y, t.x - b.center.x);
        Projectile p;
        p.id = next_id++;
        p.kind = kind;
        p.position =
            p.previous = {b.center.x + 24 * std::cos(angle), b.center.y + 24 * std::sin(angle)};
        p.target_id = b.enemies.enemy_ids[static_cast<size_t>(target)];
        p.damage = 20.0;
        p.rank = 10;
        p.pierces = 6;
        switch (kind) {
            case ProjectileKind::core_charge:
                p.module = -1;
                p.velocity = {600 * std::cos(angle), 600 * std::sin(angle)};
                p.ttl = 1.0;
                p.radius = 3;
                break;
            case ProjectileKind::cannon:
                p.module = 0;
                p.velocity = {430 * std::cos(angle), 430 * std::sin(angle)};
                p.ttl = 15.0;
                p.radius = 3;
                break;
            case ProjectileKind::ricochet:
                p.module = 4;
                p.velocity = {300 * std::cos(angle), 300 * std::sin(angle)};
                p.ttl = 15.0;
                p.radius = 7;
                p.bounces = 8;
                p.bounce_power = 1.1;
                break;
            case ProjectileKind::homing:
                p.module = 7;
                p.velocity = {235 * std::cos(angle), 235 * std::sin(angle)};
                p.ttl = 15.0;
                p.radius = 3;
                p.explosion_radius = 62;
                break;
            case ProjectileKind::mine:
                p.module = 11;
                p.position = p.previous = {t.x + 40.0, t.y};
                p.ttl = 10.0;
                p.radius = 10;
                p.timer = 0.45;
                break;
        }
        b.projectiles.push_back(p);
    }
    SceneRandom beams = r;
    while (b.focus_beams.size() < static_cast<size_t>(BattleSimulation::MAX_FOCUS_BEAMS)) {
        const int target = static_cast<int>(beams.next() * b.enemies.size());
        FocusBeam beam;
        beam.from = b.center;
        beam.to = {b.enemies.enemy_positions[static_cast<size_t>(target)].x,
                   b.enemies.enemy_positions[static_cast<size_t>(target)].y};
        beam.ttl = beam.duration = 4.75 * BattleSimulation::BEAT_INTERVAL;
        beam.damage = 9.0;
        beam.target_id = b.enemies.enemy_ids[static_cast<size_t>(target)];
        beam.radius = 42.0;
        b.focus_beams.push_back(beam);
    }
}

void run_full_load(benchmark::State& state, std::array<int, 6> loadout) {
    const std::unique_ptr<BattleSimulation> scene = full_scene(loadout);
    auto battle = std::make_unique<BattleSimulation>(*scene);
    std::vector<BattleEvent> events;
    events.reserve(BattleSimulation::MAX_EVENTS);
    std::vector<double> micros;
    micros.reserve(1 << 16);
    SceneRandom r;
    int64_t next_id = 10000000;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ == STEPS_PER_SCENE) {
            *battle = *scene;
            steps = 1;
        }
        top_up(*battle, r, next_id);
        battle->health = battle->max_health;
        const auto t0 = std::chrono::steady_clock::now();
        battle->step(STEP);
        const auto t1 = std::chrono::steady_clock::now();
        battle->drain_events(events);
        benchmark::DoNotOptimize(events.data());
        const double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
    }
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["max_us"] = micros.back();
}

void BM_FullLoadStep(benchmark::State& state) {
    // Cannon, laser, lightning, blades, rockets and sonic: the six whose
    // volleys walk the whole table.
    run_full_load(state, {0, 1, 2, 3, 7, 10});
}
BENCHMARK(BM_FullLoadStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_FullLoadStepAreaWeapons(benchmark::State& state) {
    run_full_load(state, {6, 8, 9, 11, 4, 5});
}
BENCHMARK(BM_FullLoadStepAreaWeapons)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
