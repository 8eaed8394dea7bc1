#pragma once

// The 24 kinds of enemy and their base values before the wave, the stage and
// the difficulty scale them. A kind is numbered by its place in KINDS; that
// number is its EnemyKind. Ten kinds are bosses (CampaignCatalog::BOSS_KINDS);
// they have no budget cost, since endless waves place them by hand.

#include <array>
#include <string_view>

namespace zivolo {

using EnemyKind = int;

struct EnemyKindInfo {
    std::string_view name;
    double hit_points = 0.0;
    double radius = 0.0;    // px
    double speed = 0.0;     // px per second of motion time
    double hit = 0.0;       // damage of one attack on the core before scaling
    double cooldown = 0.0;  // seconds before the next attack may start
    // Distance from the centre at which it stops to attack; 0 for melee kinds,
    // which stop at 30 px plus their radius.
    double stop = 0.0;
    double cost = 0.0;  // budget cost in an endless wave
};

class EnemyRoster {
public:
    static constexpr int COUNT = 24;

    static constexpr EnemyKind GRUNT = 0;
    static constexpr EnemyKind RUNNER = 1;
    static constexpr EnemyKind BRUTE = 2;
    static constexpr EnemyKind SHOOTER = 3;
    static constexpr EnemyKind WARDEN = 4;
    static constexpr EnemyKind SPLITTER = 5;
    static constexpr EnemyKind PLATED = 6;
    static constexpr EnemyKind DASHER = 7;
    static constexpr EnemyKind BROODMOTHER = 8;
    static constexpr EnemyKind WEAVER = 9;
    static constexpr EnemyKind IRONCLAD = 10;
    static constexpr EnemyKind ARTILLERY = 11;
    static constexpr EnemyKind BASTION = 12;
    static constexpr EnemyKind TELEPORTER = 13;
    static constexpr EnemyKind TWIN_GUNNER = 14;
    static constexpr EnemyKind SPRINTER = 15;
    static constexpr EnemyKind ARMORED_CHAIN = 16;
    static constexpr EnemyKind SNIPER = 17;
    static constexpr EnemyKind DISCHARGER = 18;
    static constexpr EnemyKind SHEPHERD = 19;
    static constexpr EnemyKind REGENERATOR = 20;
    static constexpr EnemyKind RAMMER = 21;
    static constexpr EnemyKind JAMMER = 22;
    static constexpr EnemyKind CONDUCTOR = 23;

    // Melee kinds stop this far beyond their own radius.
    static constexpr double MELEE_REACH = 30.0;
    // Every boss stops this far from the centre.
    static constexpr double BOSS_STOP = 135.0;

    // Discharger strikes twice in quick succession, then rests; Rammer hits
    // hard on its ram and lightly on the way back.
    static constexpr std::array<EnemyKindInfo, COUNT> KINDS = {{
        {"Grunt", 12, 10, 32, 1.7, 1.7, 0, 1.0},
        {"Runner", 10, 8, 53, 1.2, 1.7, 0, 0.85},
        {"Brute", 30, 15, 23, 3.2, 1.7, 0, 2.0},
        {"Shooter", 16, 11, 28, 2.4, 3.0, 155, 1.4},
        {"Warden", 320, 28, 17, 7, 5.5, BOSS_STOP, 0},
        {"Splitter", 20, 12, 31, 2.0, 1.7, 0, 1.6},
        {"Plated", 26, 14, 25, 2.7, 1.7, 0, 1.8},
        {"Dasher", 14, 10, 39, 2.2, 1.7, 0, 1.3},
        {"Broodmother", 420, 30, 15, 9, 4.0, BOSS_STOP, 0},
        {"Weaver", 18, 10, 36, 1.9, 1.7, 0, 1.4},
        {"Ironclad", 34, 16, 21, 3.7, 1.7, 0, 2.2},
        {"Artillery", 18, 11, 25, 7.0, 4.2, 170, 1.6},
        {"Bastion", 520, 32, 12, 11, 4.0, BOSS_STOP, 0},
        {"Teleporter", 460, 28, 21, 9, 4.0, BOSS_STOP, 0},
        {"TwinGunner", 24, 13, 26, 1.6, 3.4, 150, 1.8},
        {"Sprinter", 15, 12, 47, 1.4, 1.3, 0, 1.2},
        {"ArmoredChain", 42, 18, 19, 4.0, 1.7, 0, 2.6},
        {"Sniper", 22, 15, 22, 5.2, 4.8, 180, 1.9},
        {"Discharger", 360, 33, 20, 6, 5.5, BOSS_STOP, 0},
        {"Shepherd", 400, 36, 16, 4, 5.0, BOSS_STOP, 0},
        {"Regenerator", 380, 34, 15, 4, 5.0, BOSS_STOP, 0},
        {"Rammer", 500, 39, 30, 12, 2.0, BOSS_STOP, 0},
        {"Jammer", 430, 36, 17, 8, 5.0, BOSS_STOP, 0},
        {"Conductor", 550, 40, 18, 16, 3.5, BOSS_STOP, 0},
    }};

    static bool is_kind(int kind) { return kind >= 0 && kind < COUNT; }
    // The kind's base values; a kind outside 0..23 reads as a Grunt.
    static const EnemyKindInfo& info(EnemyKind kind) { return KINDS[is_kind(kind) ? kind : 0]; }
    // Listed in CampaignCatalog::BOSS_KINDS.
    static bool is_boss(EnemyKind kind);
    // Shooter, Artillery, TwinGunner and Sniper attack from afar.
    static bool is_ranged(EnemyKind kind) {
        return kind == SHOOTER || kind == ARTILLERY || kind == TWIN_GUNNER || kind == SNIPER;
    }
    // Distance from the centre at which an enemy of this kind and body radius
    // stops to attack.
    static double stop_distance(EnemyKind kind, double radius) {
        const double s = info(kind).stop;
        return s > 0.0 ? s : MELEE_REACH + radius;
    }
};

}  // namespace zivolo
