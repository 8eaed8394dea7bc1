// Rhythm energy: tap grades around the beat, one tap per beat, perfect streaks
// and their expiry, energy gain, and the release over the pulse radius.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"
#include "support/battle_damage_access.hpp"
#include "support/battle_simulation_access.hpp"

namespace zivolo {
namespace {

using Access = BattleDamageTestAccess;
using R = EnemyRoster;
// Beat length in seconds. The expected grades fix its size: a tap 0.05 s off scores quality
// 0.841666, which is 1 - 0.05 / (B / 2), so B / 2 is about 0.3158 and B about 0.6316. The absolute
// offsets and qualities in the tables below hold for that length alone, so a new beat interval
// means working them out again.
constexpr double B = BattleSimulation::BEAT_INTERVAL;
// Module number expected on the hit events a release causes. The pulse event itself carries module
// -1, as does a tap's gain event.
constexpr int PULSE = 12;

// Battle passed through Access::quiet before a test touches it, so the tests can count events
// exactly. Positions from at() are offsets from the battle centre, which makes the distance given
// to an enemy directly comparable with the pulse radius.
struct QuietBattle {
    BattleSimulation b;
    QuietBattle() { Access::quiet(b); }
    Vec2 at(double distance, double dy = 0.0) const {
        return {b.center.x + distance, b.center.y + dy};
    }
};

// Keeps queue order, so back() on the result is the latest event of that type.
std::vector<BattleEvent> of_type(const std::vector<BattleEvent>& events, BattleEventType type) {
    std::vector<BattleEvent> out;
    for (const BattleEvent& e : events) {
        if (e.type == type) out.push_back(e);
    }
    return out;
}

// ---- Grading -------------------------------------------------------------------

TEST(BattlePulseTap, GradesAgainstTheNearestBeatWithTheWindowTolerance) {
    struct Case {
        const char* name;
        double time;
        int64_t beat;
        const char* grade;
        double quality;
        double base_gain;
    };
    const double k = 10 * B;
    // Quality falls linearly from 1 on the beat to 0 halfway to the next, and base gain is 0.5 +
    // 0.5 * quality. For 0.08 s late: 1 - 0.08 / 0.3158 = 0.7467, then 0.8733. The grade limits
    // are 0.05 s and 0.1 s, both widened by about a microsecond, which the pairs ending in 09 and
    // 11 enclose. An exact tie rounds up to the later beat, so 3.5 beats grades as beat 4.
    const Case cases[] = {
        {"on the beat", k, 10, "perfect", 1.0, 1.0},
        {"0.05 s late", k + 0.05, 10, "perfect", 0.841666, 0.920833},
        {"0.05 s early", k - 0.05, 10, "perfect", 0.841666, 0.920833},
        {"just inside the perfect tolerance", k + 0.0500009, 10, "perfect", 0.841663, 0.920831},
        {"just past the perfect tolerance", k + 0.0500011, 10, "good", 0.841663, 0.920831},
        {"0.08 s late", k + 0.08, 10, "good", 0.746666, 0.873333},
        {"0.1 s early", k - 0.1, 10, "good", 0.683333, 0.841666},
        {"just inside the good tolerance", k + 0.1000009, 10, "good", 0.683330, 0.841665},
        {"just past the good tolerance", k + 0.1000011, 10, "normal", 0.683330, 0.841665},
        {"0.3 s late", k + 0.3, 10, "normal", 0.049999, 0.524999},
        {"halfway counts for the later beat", k + B / 2, 11, "normal", 0.0, 0.5},
        {"halfway after beat 3", 3.5 * B, 4, "normal", 0.0, 0.5},
        {"halfway after beat 0", 0.5 * B, 1, "normal", 0.0, 0.5},
        {"just before halfway", k + B / 2 - 0.001, 10, "normal", 0.003166, 0.501583},
        {"at time 0", 0.0, 0, "perfect", 1.0, 1.0},
    };
    for (const Case& c : cases) {
        // A fresh battle per case has no tapped beat yet, so even beat 0 must come out eligible.
        BattleSimulation battle;
        const Dict p = battle.pulse_gain_preview(c.time);
        ASSERT_FALSE(p.empty()) << c.name;
        // The fallback -99 matches no expected beat, so an absent key fails here instead of
        // passing as beat 0.
        EXPECT_EQ(p.get("beat").as_int(-99), c.beat) << c.name;
        EXPECT_EQ(p.get("grade").as_text(), c.grade) << c.name;
        EXPECT_NEAR(p.get("quality").as_real(), c.quality, 2e-6) << c.name;
        EXPECT_NEAR(p.get("base_gain").as_real(), c.base_gain, 2e-6) << c.name;
        EXPECT_TRUE(p.get("eligible").as_bool()) << c.name;
        EXPECT_NEAR(p.get("gain").as_real(),
                    p.get("base_gain").as_real() * p.get("multiplier").as_real(), 1e-12)
            << c.name;
    }
}

TEST(BattlePulseTap, APreviewChangesNothingAndRefusesNonFiniteTimes) {
    QuietBattle q;
    // Moves the battle's clock to beat 7, which the preview below reads because it is given no
    // time.
    q.b.resume_on_beat(7 * B);
    const Dict p = q.b.pulse_gain_preview();  // the battle's own clock
    EXPECT_EQ(p.get("beat").as_int(), 7);
    // The preview reports the streak the tap would produce, 1, while the battle's own pulse_streak
    // is still 0 further down.
    EXPECT_EQ(p.get("streak").as_int(), 1);
    const char* keys[] = {"eligible",   "beat", "quality", "base_gain",
                          "multiplier", "gain", "streak",  "grade"};
    ASSERT_EQ(p.size(), 8u);
    // Checks key order as well as presence: entry k must hold the k-th name.
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(p.at(k).key.as_text(), keys[k]);
    EXPECT_EQ(q.b.pulse_energy, 0.0);
    EXPECT_EQ(q.b.pulse_streak, 0);

    // The last value is finite but far too large, and it is refused in the same way as NaN and the
    // infinities.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 2e9};
    for (double t : bad) {
        EXPECT_TRUE(q.b.pulse_gain_preview(t).empty()) << t;
        EXPECT_FALSE(q.b.trigger_rhythm_pulse(t)) << t;
    }
    // A refused time leaves no event at all, unlike a repeated tap on a used beat, which still
    // reports a pulse_tap.
    EXPECT_TRUE(q.b.drain_events().empty());
}

// ---- Taps ----------------------------------------------------------------------

TEST(BattlePulseTap, ACountedTapStoresItsGainAndReportsIt) {
    QuietBattle q;
    // 0.08 s late is past the perfect limit and inside the good one, so the tap earns energy
    // without starting a streak.
    ASSERT_TRUE(q.b.trigger_rhythm_pulse(4 * B + 0.08));
    EXPECT_NEAR(q.b.pulse_energy, 0.873333, 1e-6);
    EXPECT_EQ(q.b.last_pulse_grade, PulseGrade::good);
    EXPECT_NEAR(q.b.pulse_quality, 0.746666, 1e-6);
    EXPECT_EQ(Access::rhythm_pulse_last_beat(q.b), 4);
    // The two beat records differ on purpose: the last beat blocks further taps on it, the last
    // hit beat links perfect taps. A good tap sets the first to 4 and leaves the second at -1.
    EXPECT_EQ(Access::rhythm_pulse_last_hit_beat(q.b), -1);

    ASSERT_TRUE(q.b.trigger_rhythm_pulse(5 * B));
    const auto events = q.b.drain_events();
    ASSERT_EQ(events.size(), 2u);
    // One event per tap, so index 1 belongs to the second. Its value is that tap's gain, while
    // energy is the running total: 0.873333 + 1.0 = 1.873333. The good tap before it built no
    // streak, so this perfect tap starts at streak 1 with multiplier 1.
    const BattleEvent& e = events[1];
    EXPECT_EQ(e.type, BattleEventType::pulse_gain);
    EXPECT_EQ(e.module, -1);
    EXPECT_EQ(e.from, q.b.center);
    EXPECT_NEAR(e.value, 1.0, 1e-12);
    EXPECT_NEAR(e.energy, 1.873333, 1e-6);
    EXPECT_EQ(e.grade, "perfect");
    EXPECT_EQ(e.streak, 1);
    EXPECT_NEAR(e.multiplier, 1.0, 1e-12);
    EXPECT_NEAR(e.base_gain, 1.0, 1e-12);
    EXPECT_NEAR(e.quality, 1.0, 1e-12);
}

TEST(BattlePulseTap, EachBeatTakesOneTap) {
    QuietBattle q;
    ASSERT_TRUE(q.b.trigger_rhythm_pulse(6 * B + 0.01));
    // Clears the first tap's gain event, so the loop can expect exactly one event per repeat.
    q.b.drain_events();
    const double energy = q.b.pulse_energy;
    struct Case {
        const char* name;
        double time;
    };
    // An offset of 0.2 s is below half a beat (about 0.316 s), so both sides still grade to beat
    // 6. Beat 5 was never tapped but lies before the last counted beat, and that is enough to
    // refuse it.
    const Case repeats[] = {
        {"same beat, later", 6 * B + 0.2},
        {"same beat, early side", 6 * B - 0.2},
        {"an earlier beat", 5 * B},
    };
    for (const Case& c : repeats) {
        EXPECT_FALSE(q.b.trigger_rhythm_pulse(c.time)) << c.name;
        const auto events = q.b.drain_events();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].type, BattleEventType::pulse_tap) << c.name;
        EXPECT_TRUE(events[0].repeat) << c.name;
        EXPECT_EQ(events[0].value, 0.0) << c.name;
        // A refused tap is still graded: its event carries the real quality although its value is
        // 0.
        EXPECT_NEAR(events[0].quality, q.b.pulse_gain_preview(c.time).get("quality").as_real(),
                    1e-12)
            << c.name;
        EXPECT_FALSE(q.b.pulse_gain_preview(c.time).get("eligible").as_bool()) << c.name;
        // The fallback -1 separates a gain of zero from a missing key.
        EXPECT_EQ(q.b.pulse_gain_preview(c.time).get("gain").as_real(-1), 0.0) << c.name;
    }
    // Exact comparison, since the refused taps must not add even a rounding error.
    EXPECT_EQ(q.b.pulse_energy, energy);
    EXPECT_EQ(q.b.pulse_streak, 1);
    // 0.2 s before beat 7 is about 0.43 s after beat 6, so the nearest beat is 7 and the tap
    // counts.
    EXPECT_TRUE(q.b.trigger_rhythm_pulse(7 * B - 0.2));  // graded to beat 7
}

TEST(BattlePulseTap, PerfectTapsOnConsecutiveBeatsBuildAStreak) {
    QuietBattle q;
    double energy = 0.0;
    for (int n = 0; n < 11; ++n) {
        // Taps alternate 0.03 s early and late, showing that the streak follows beat numbers and
        // not equal spacing between taps.
        ASSERT_TRUE(q.b.trigger_rhythm_pulse((20 + n) * B + (n % 2 ? 0.03 : -0.03)));
        EXPECT_EQ(q.b.pulse_streak, n + 1);
        // The streak after this tap is n + 1 and the multiplier uses the root of streak - 1, hence
        // sqrt(n). A tap therefore already profits from the streak it extends. The base part is
        // 0.5 + 0.5 * 0.905 = 0.9525; the eleventh tap multiplies it by 1 + 0.05 * sqrt(10) =
        // 1.158114.
        energy += (0.5 + 0.5 * (1.0 - 0.03 / (B / 2))) * (1.0 + 0.05 * std::sqrt(n));
    }
    EXPECT_NEAR(Access::pulse_multiplier_for(11), 1.158114, 1e-6);
    EXPECT_NEAR(q.b.pulse_energy, energy, 1e-9);
    EXPECT_EQ(Access::rhythm_pulse_last_hit_beat(q.b), 30);
    const auto gains = of_type(q.b.drain_events(), BattleEventType::pulse_gain);
    ASSERT_EQ(gains.size(), 11u);
    EXPECT_NEAR(gains.back().multiplier, 1.158114, 1e-6);
    EXPECT_EQ(gains.back().streak, 11);
}

TEST(BattlePulseTap, MultiplierGrowsWithTheRootOfTheStreak) {
    const struct {
        int64_t streak;
        // The rule is 1 + 0.05 * sqrt(streak - 1), with streak 0 held at 1.0 so the root never
        // sees a negative number. Streak 101 gives 1 + 0.05 * 10 = 1.5.
        double multiplier;
    } cases[] = {{0, 1.0}, {1, 1.0}, {2, 1.05}, {5, 1.1}, {10, 1.15}, {101, 1.5}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Access::pulse_multiplier_for(c.streak), c.multiplier, 1e-12)
            << "streak " << c.streak;
    }
}

TEST(BattlePulseTap, AStreakBreaksOnAWeakTapOrASkippedBeat) {
    struct Case {
        const char* name;
        double second_tap;  // after a perfect tap on beat 8
        int64_t streak;
        int64_t last_hit_beat;
    };
    // A tap that is not perfect resets the streak to 0 and the hit beat to -1. A perfect tap after
    // a gap counts as the first of a new streak, so it gives 1 and not 0.
    const Case cases[] = {
        {"perfect on the next beat continues", 9 * B + 0.04, 2, 9},
        {"good on the next beat ends it", 9 * B + 0.06, 0, -1},
        {"normal on the next beat ends it", 9 * B + 0.2, 0, -1},
        {"perfect after a skipped beat starts anew", 10 * B, 1, 10},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        ASSERT_TRUE(q.b.trigger_rhythm_pulse(8 * B)) << c.name;
        ASSERT_TRUE(q.b.trigger_rhythm_pulse(c.second_tap)) << c.name;
        EXPECT_EQ(q.b.pulse_streak, c.streak) << c.name;
        EXPECT_EQ(Access::rhythm_pulse_last_hit_beat(q.b), c.last_hit_beat) << c.name;
    }
}

TEST(BattlePulseTap, AStreakLapsesOnceTheNextPerfectWindowHasPassed) {
    struct Case {
        const char* name;
        double clock;
        int64_t streak;
    };
    // After a hit on beat 8 the streak may still be continued until the perfect window of beat 9
    // closes. That limit uses the same microsecond of slack as the grading; otherwise a tap still
    // graded perfect could find its streak already gone.
    const Case cases[] = {
        {"inside the next beat's window", 9 * B + 0.05, 1},
        {"within the tolerance", 9 * B + 0.0500009, 1},
        {"past the tolerance", 9 * B + 0.0500011, 0},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        ASSERT_TRUE(q.b.trigger_rhythm_pulse(8 * B));
        // Calls the expiry directly with a chosen clock, because stepping could not land this
        // close to the limit.
        Access::expire_pulse_combo(q.b, c.clock);
        EXPECT_EQ(q.b.pulse_streak, c.streak) << c.name;
        EXPECT_EQ(Access::rhythm_pulse_last_hit_beat(q.b), c.streak ? 8 : -1) << c.name;
    }
}

TEST(BattlePulseTap, TheStepEndsALapsedStreakBeforeAnyFurtherTap) {
    QuietBattle q;
    q.b.resume_on_beat(8 * B);
    ASSERT_TRUE(q.b.trigger_rhythm_pulse(8 * B));
    double clock = q.b.rhythm_time();
    // Stops in the last step before the window closes. The clock ends between 9 * B + 0.0167 and 9
    // * B + 0.05, so the streak must still stand.
    while (clock < 9 * B + 0.05 - 1.0 / 30.0) {
        q.b.step(1.0 / 30.0);
        clock = q.b.rhythm_time();
    }
    EXPECT_EQ(q.b.pulse_streak, 1);
    q.b.step(1.0 / 30.0);
    // A second step is needed: after one, the clock could sit exactly at 0.05 s past the beat,
    // still within the tolerance. After two it is at least 0.083 s past.
    q.b.step(1.0 / 30.0);
    EXPECT_EQ(q.b.pulse_streak, 0);
    // The energy stays; only the streak is gone.
    EXPECT_NEAR(q.b.pulse_energy, 1.0, 1e-12);
}

TEST(BattlePulseTap, AnOverOrWonBattleTakesNoTapAndNoRelease) {
    for (int won = 0; won < 2; ++won) {
        QuietBattle q;
        q.b.pulse_energy = 4.0;
        // One enemy with 1 hp at 50 px would make a 4 energy pulse clear ready in a running
        // battle, so the refusals below come from the ended state alone.
        Access::add_enemy(q.b, R::GRUNT, q.at(50), 1.0f);
        (won ? q.b.campaign_complete : q.b.game_over) = true;
        EXPECT_FALSE(q.b.trigger_rhythm_pulse(3 * B)) << won;
        // The fallback is true, so a missing key fails the check.
        EXPECT_FALSE(q.b.pulse_gain_preview(3 * B).get("eligible").as_bool(true)) << won;
        EXPECT_FALSE(q.b.release_energy_pulse()) << won;
        EXPECT_FALSE(q.b.pulse_clear_ready()) << won;
        EXPECT_TRUE(q.b.drain_events().empty()) << won;
        EXPECT_EQ(q.b.pulse_energy, 4.0) << won;
    }
}

// ---- Release -------------------------------------------------------------------

TEST(BattlePulseRelease, DamageAndRadiusGrowWithTheRootOfTheEnergy) {
    struct Case {
        const char* name;
        double energy;
        int64_t damage_level;
        int64_t radius_level;
        double damage;
        double radius;
    };
    // Damage scales with the root of energy: 2.5344 at 4 is 1.2672 * 2, and 12.672 at 100 is
    // 1.2672 * 10. Radius starts at 90 and gains 100 at 4 energy; the same root growth would give
    // 590 at 100, but it ends at the corner distance, about 393.8.
    const Case cases[] = {
        {"4 energy, no cards", 4.0, 0, 0, 2.5344, 190.0},
        {"100 energy reaches the farthest corner", 100.0, 0, 0, 12.672, std::hypot(246.0, 307.5)},
        {"cards add to both", 4.0, 2, 3, 2.5344 * 1.36, 205.0},
        {"no energy", 0.0, 0, 0, 0.0, 90.0},
    };
    for (const Case& c : cases) {
        BattleSimulation battle;
        battle.pulse_energy = c.energy;
        battle.pulse_damage_level = c.damage_level;
        battle.pulse_radius_level = c.radius_level;
        const Dict p = battle.pulse_release_preview();
        EXPECT_EQ(p.get("energy").as_real(), c.energy) << c.name;
        EXPECT_NEAR(p.get("damage").as_real(), c.damage, 1e-9) << c.name;
        EXPECT_NEAR(p.get("radius").as_real(), c.radius, 1e-3) << c.name;
    }
    BattleSimulation battle;
    EXPECT_NEAR(battle.pulse_arena_radius(), std::hypot(246.0, 307.5), 1e-9);
}

TEST(BattlePulseRelease, AReleaseStrikesExactlyTheEnemiesInReach) {
    QuietBattle q;
    q.b.pulse_energy = 4.0;  // 2.5344 damage over 190 px
    // Quality, streak and grade are set by hand to values a new battle would not show, so the
    // pulse event must have copied them from the last tap's state.
    q.b.pulse_quality = 0.75;
    q.b.pulse_streak = 3;
    q.b.last_pulse_grade = PulseGrade::good;
    // Reach is pulse radius plus body radius, here 190 + 10 = 200. At 199.5 this enemy is struck
    // and at 200.5 the next is not. Its 2.5 hp is just under the 2.5344 damage, so it dies.
    Access::add_enemy(q.b, R::GRUNT, q.at(199.5), 2.5f, 10.0f);      // edge within its radius
    Access::add_enemy(q.b, R::GRUNT, q.at(0, -200.5), 2.5f, 10.0f);  // just out of reach
    Access::add_enemy(q.b, R::GRUNT, q.at(-50), 100.0f, 10.0f);      // in reach, survives
    // Ids are taken before the release, because a death removes an entry and can move the others
    // to new indices.
    const int32_t out_id = q.b.enemies.enemy_ids[1];
    const int32_t tough_id = q.b.enemies.enemy_ids[2];
    const int32_t edge_id = q.b.enemies.enemy_ids[0];

    ASSERT_TRUE(q.b.release_energy_pulse());
    const auto events = q.b.drain_events();
    ASSERT_GE(events.size(), 1u);
    const BattleEvent& pulse = events[0];
    EXPECT_EQ(pulse.type, BattleEventType::pulse);
    EXPECT_EQ(pulse.module, -1);
    EXPECT_NEAR(pulse.value, 190.0, 1e-9);
    EXPECT_NEAR(pulse.radius, 190.0, 1e-9);
    EXPECT_NEAR(pulse.energy, 4.0, 1e-12);
    EXPECT_NEAR(pulse.damage, 2.5344, 1e-9);
    EXPECT_NEAR(pulse.quality, 0.75, 1e-12);
    EXPECT_EQ(pulse.streak, 3);
    EXPECT_EQ(pulse.grade, "good");
    EXPECT_TRUE(pulse.rhythm);
    // Checks that the key is present as well as false, since an event that never set it could also
    // read false.
    EXPECT_TRUE(pulse.has(EventKey::clear_ready) && !pulse.clear_ready);

    // From the last index to the first: the tough one, then the edge one dies.
    std::string order;
    for (size_t k = 1; k < events.size(); ++k) {
        order += std::string(events[k].type_name()) + ";";
        if (events[k].type == BattleEventType::hit) {
            EXPECT_EQ(events[k].module, PULSE);
            EXPECT_NEAR(events[k].value, 2.5344, 1e-6);
            EXPECT_NE(events[k].enemy_id, out_id);
        }
    }
    EXPECT_EQ(order, "hit;hit;burst;");
    EXPECT_EQ(events[1].enemy_id, tough_id);
    EXPECT_EQ(events[2].enemy_id, edge_id);

    EXPECT_EQ(q.b.pulse_energy, 0.0);
    EXPECT_NEAR(q.b.pulse_last_damage, 2.5344, 1e-9);
    EXPECT_NEAR(q.b.pulse_last_radius, 190.0, 1e-9);
    EXPECT_EQ(q.b.pulse_streak, 3);  // a release keeps the last tap's streak
    EXPECT_EQ(q.b.enemies.size(), 2);
    ASSERT_GE(q.b.enemies.index_of(out_id), 0);
    // The index is looked up again by id after the removal, and the untouched hp is compared
    // exactly.
    EXPECT_EQ(q.b.enemies.enemy_hp[static_cast<size_t>(q.b.enemies.index_of(out_id))], 2.5f);
    EXPECT_EQ(q.b.kills, 1);

    EXPECT_FALSE(q.b.release_energy_pulse());  // nothing left to release
    EXPECT_TRUE(q.b.drain_events().empty());
}

TEST(BattlePulseRelease, ThePulseStrikesBossesThreeTimesAsHardThroughTheirArmour) {
    struct Case {
        const char* name;
        int kind;
        double taken;
    };
    // 4 energy: 2.5344 released, handed to the hit as 2.816.
    const Case cases[] = {
        {"bastion: x 3 and no armour", R::BASTION, 2.5344 * 3.0},
        {"warden: x 3", R::WARDEN, 2.5344 * 3.0},
        // max(0.704, 2.816 - 3.21) x 0.9
        {"ironclad pays the armour", R::IRONCLAD, 0.704 * 0.9},
        {"plated pays its plate", R::PLATED, 2.5344 * 0.65},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        q.b.pulse_energy = 4.0;
        Access::add_enemy(q.b, c.kind, q.at(100), 1000.0f, 30.0f);
        ASSERT_TRUE(q.b.release_energy_pulse()) << c.name;
        const auto hits = of_type(q.b.drain_events(), BattleEventType::hit);
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_NEAR(hits[0].value, c.taken, 1e-6) << c.name;
        EXPECT_EQ(hits[0].boss, R::is_boss(c.kind)) << c.name;
        EXPECT_FALSE(hits[0].critical) << c.name;
    }
}

TEST(BattlePulseRelease, AFullEventQueueStillTakesThePulseStrikingABoss) {
    QuietBattle q;
    q.b.pulse_energy = 4.0;
    Access::add_enemy(q.b, R::GRUNT, q.at(60), 1000.0f);
    // Added last, so it is struck first, as enemies are visited from the last index down. Both
    // have too much hp to die, which keeps burst events out of the picture.
    Access::add_enemy(q.b, R::BASTION, q.at(100), 1000.0f, 30.0f);
    // Fills the queue to its limit before the release, so room for a new event can come only from
    // displacing an old one.
    for (int k = 0; k < BattleSimulation::MAX_EVENTS; ++k) {
        BattleSimulationTestAccess::emit(
            q.b, BattleEvent::make(BattleEventType::laser, q.b.center, q.b.center, 1, 1.0));
    }
    ASSERT_TRUE(q.b.release_energy_pulse());
    const auto events = q.b.drain_events();
    // The size stays at the limit and the boss hit is the newest entry. The pulse event and the
    // grunt's later hit found no place.
    ASSERT_EQ(events.size(), static_cast<size_t>(BattleSimulation::MAX_EVENTS));
    EXPECT_EQ(events.back().type, BattleEventType::hit);
    EXPECT_TRUE(events.back().boss);
    EXPECT_EQ(of_type(events, BattleEventType::pulse).size(), 0u);
}

TEST(BattlePulseRelease, ClearReadyWhenEveryEnemyOnTheArenaWouldFall) {
    struct Enemy {
        int kind;
        Vec2 offset;
        float hp;
        float radius;
    };
    struct Case {
        const char* name;
        double energy;
        std::vector<Enemy> enemies;
        bool ready;
    };
    // The cases add 30, putting the centre at 330. With radius 10 the body begins at 320, wholly
    // beyond the edge, and its distance also exceeds the reach of 200 for a 4 energy pulse.
    const double off_arena = 300.0;  // below the default arena's bottom edge (307.5)
    // Ready needs energy, at least one enemy on the arena, and a lethal hit on all of those. The
    // bastion's 7.6 hp is under 7.6032, while the ironclad's 1.0 outlasts 0.6336. At 315 with
    // radius 10 a body begins at 305, inside the 307.5 edge, so it counts, and being out of reach
    // it blocks readiness.
    const Case cases[] = {
        {"no energy", 0.0, {{R::GRUNT, {50, 0}, 1.0f, 10.0f}}, false},
        {"an empty arena", 4.0, {}, false},
        {"all in reach and would die",
         4.0,
         {{R::GRUNT, {50, 0}, 2.5f, 10.0f}, {R::RUNNER, {0, 195}, 2.53f, 8.0f}},
         true},
        {"one survives",
         4.0,
         {{R::GRUNT, {50, 0}, 2.5f, 10.0f}, {R::GRUNT, {-50, 0}, 3.0f, 10.0f}},
         false},
        {"one out of reach",
         4.0,
         {{R::GRUNT, {50, 0}, 1.0f, 10.0f}, {R::GRUNT, {0, -201}, 1.0f, 10.0f}},
         false},
        {"a boss falls to three times the pulse", 4.0, {{R::BASTION, {100, 0}, 7.6f, 32.0f}}, true},
        {"an ironclad does not", 4.0, {{R::IRONCLAD, {100, 0}, 1.0f, 16.0f}}, false},
        {"off the arena and out of reach counts for nothing",
         4.0,
         {{R::GRUNT, {50, 0}, 1.0f, 10.0f}, {R::GRUNT, {0, off_arena + 30}, 100.0f, 10.0f}},
         true},
        {"only enemies off the arena", 4.0, {{R::GRUNT, {0, off_arena + 30}, 1.0f, 10.0f}}, false},
        {"a body overlapping the arena edge counts",
         4.0,
         {{R::GRUNT, {50, 0}, 1.0f, 10.0f}, {R::GRUNT, {0, 315}, 100.0f, 10.0f}},
         false},
    };
    for (const Case& c : cases) {
        QuietBattle q;
        q.b.pulse_energy = c.energy;
        for (const Enemy& e : c.enemies) {
            Access::add_enemy(q.b, e.kind, q.at(e.offset.x, e.offset.y), e.hp, e.radius);
        }
        EXPECT_EQ(q.b.pulse_clear_ready(), c.ready) << c.name;
    }
}

TEST(BattlePulseRelease, AReleaseStillStrikesAnEnemyOffTheArenaInReach) {
    QuietBattle q;
    q.b.pulse_energy = 100.0;  // reaches the farthest corner
    // At 330 the enemy is wholly off the arena yet within the radius of about 393.8. It does not
    // count towards readiness, but the release still kills it: the two checks use different sets
    // of enemies.
    Access::add_enemy(q.b, R::GRUNT, q.at(0, 330), 1.0f, 10.0f);
    EXPECT_FALSE(q.b.pulse_clear_ready());
    ASSERT_TRUE(q.b.release_energy_pulse());
    EXPECT_TRUE(q.b.enemies.empty());
    const auto events = q.b.drain_events();
    ASSERT_FALSE(events.empty());
    // The first event is the pulse, and its flag agrees with pulse_clear_ready() before the
    // release, even though no enemy is left afterwards.
    EXPECT_FALSE(events[0].clear_ready);
}

}  // namespace
}  // namespace zivolo
