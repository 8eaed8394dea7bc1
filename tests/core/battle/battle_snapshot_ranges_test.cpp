// Fields that play grows have ranges: a record is refused when a value lies
// beyond what play can reach, and a battle restored from any accepted record
// still saves into a record that restore accepts, however long it runs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "support/automatic_choice.hpp"

namespace zivolo {
namespace {

// Thirty steps make one second of play, so the 300 steps between two releases in play are ten
// seconds and a run of 10000 steps is about 333 seconds.
constexpr double STEP = 1.0 / 30.0;
// Close to the largest float, about 3.4e38: still finite when stored in a Float32Array, but
// doubling it overflows to infinity.
constexpr float FLOAT_TOP = 3.0e38f;

// A seasoned automatic endless battle some waves in: enemies on the field,
// bodies in flight, weapons, cards and recipes.
Dict battle_record() {
    // Strong enough to last the ten thousand steps of every case.
    constexpr int32_t PERMANENT[3] = {200, 60, 10};
    auto b = std::make_unique<BattleSimulation>();
    b->reset(1841);
    b->apply_permanent_upgrades(PERMANENT);
    for (int32_t& l : b->module_levels) l = 3;
    for (int s = 0; s < BattleSimulation::SLOT_COUNT; ++s) b->equip_module(s * 2, s);
    // Runs at least 4000 steps, about 133 seconds, and then on until a step ends with 20 enemies
    // and a body in flight together. The cap of 20000 steps ends the loop even if that doesn't
    // happen; the checks below then still demand one enemy and one projectile.
    for (int i = 0; i < 20000 && (i < 4000 || b->enemies.size() < 20 || b->projectiles.empty());
         ++i) {
        choose_automatically(*b);
        b->step(STEP);
        b->drain_events();
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns a Dict.
    EXPECT_FALSE(b->game_over);
    EXPECT_GT(b->enemies.size(), 0);
    EXPECT_GT(b->projectiles.size(), 0u);
    return b->snapshot();
}

// Sets a key of every projectile in flight.
void set_projectiles(Dict& d, const char* key, Value v) {
    // The same value goes into every entry. With an empty list nothing would change and a case
    // would test the base record, which is why battle_record demands a projectile.
    for (Value& p : *d.find("projectiles")->list()) p.dict()->set(key, v);
}
void set_column(Dict& d, const char* key, float v) {
    for (float& x : *d.find(key)->get<Float32Array>()) x = v;
}

// Steps of play until the battle is over: cards taken, taps on every beat and
// a release every ten seconds. The number of steps played.
int play(BattleSimulation& b, int steps) {
    int i = 0;
    for (; i < steps && !b.game_over; ++i) {
        // The chooser is asked only while cards are on offer. A negative answer ends the run
        // early, and the returned count then falls short of steps.
        if (!b.pending_choices.empty() && choose_automatically(b) < 0) break;
        b.trigger_rhythm_pulse();
        // True first at i = 299, the 300th step, then at 599, so each release has ten seconds of
        // beats behind it.
        if (i % 300 == 299) b.release_energy_pulse();
        b.step(STEP);
        b.drain_events();
    }
    return i;
}

// The name doubles as the search key in the joined lists of refused and accepted cases, so a name
// that is looked up must not be contained in another one.
struct Case {
    const char* name;
    std::function<void(Dict&)> edit;
};

// What play grows, at values past any it reaches.
const Case CASES[] = {
    {"kills 2^53", [](Dict& d) { d.set("kills", int64_t{1} << 53); }},
    {"kills 2^52", [](Dict& d) { d.set("kills", int64_t{1} << 52); }},
    {"bosses_killed 2^52", [](Dict& d) { d.set("bosses_killed", int64_t{1} << 52); }},
    {"battle_energy 2^53", [](Dict& d) { d.set("battle_energy", int64_t{1} << 53); }},
    {"level 2^53", [](Dict& d) { d.set("level", int64_t{1} << 53); }},
    {"wave 2^53", [](Dict& d) { d.set("wave", int64_t{1} << 53); }},
    {"wave_total 2^53",
     [](Dict& d) {
         d.set("wave_total", int64_t{1} << 53);
         d.set("xp_goal", int64_t{1} << 53);
     }},
    {"_reward_count 2^53", [](Dict& d) { d.set("_reward_count", int64_t{1} << 53); }},
    {"_queued_drafts 2^53", [](Dict& d) { d.set("_queued_drafts", int64_t{1} << 53); }},
    {"pulse_streak 2^53", [](Dict& d) { d.set("pulse_streak", int64_t{1} << 53); }},
    {"_boss_actions 2^53", [](Dict& d) { d.set("_boss_actions", int64_t{1} << 53); }},
    {"_next_projectile_id 2^53",
     [](Dict& d) { d.set("_next_projectile_id", (int64_t{1} << 53) - 1); }},
    {"core_damage_level 2^53", [](Dict& d) { d.set("core_damage_level", int64_t{1} << 53); }},
    {"core_crit_level 2^53", [](Dict& d) { d.set("core_crit_level", int64_t{1} << 53); }},
    {"pulse_damage_level 2^53", [](Dict& d) { d.set("pulse_damage_level", int64_t{1} << 53); }},
    {"pulse_charge 2^53", [](Dict& d) { d.set("pulse_charge", int64_t{1} << 53); }},
    {"_damage_multiplier 1e308", [](Dict& d) { d.set("_damage_multiplier", 1e308); }},
    {"_damage_multiplier 1e30", [](Dict& d) { d.set("_damage_multiplier", 1e30); }},
    {"_weapon_multipliers 3e38", [](Dict& d) { set_column(d, "_weapon_multipliers", FLOAT_TOP); }},
    {"pulse_energy 1e308", [](Dict& d) { d.set("pulse_energy", 1e308); }},
    {"pulse_energy 1e30", [](Dict& d) { d.set("pulse_energy", 1e30); }},
    {"_wave_strength -1e308", [](Dict& d) { d.set("_wave_strength", -1e308); }},
    {"_wave_strength 1e308", [](Dict& d) { d.set("_wave_strength", 1e308); }},
    {"health 1e308",
     [](Dict& d) {
         // max_health goes up with health, so the record doesn't hold a health above its maximum.
         // 1e308 is finite, but twice that is beyond a double.
         d.set("health", 1e308);
         d.set("max_health", 1e308);
     }},
    {"shield_charge 1e308", [](Dict& d) { d.set("shield_charge", 1e308); }},
    {"_combo_heal_bank 1e308", [](Dict& d) { d.set("_combo_heal_bank", 1e308); }},
    {"enemy speed -2.3e36", [](Dict& d) { set_column(d, "_enemy_speeds", -2.3e36f); }},
    {"enemy speed 3e38", [](Dict& d) { set_column(d, "_enemy_speeds", FLOAT_TOP); }},
    {"enemy hp 3e38",
     [](Dict& d) {
         set_column(d, "enemy_hp", FLOAT_TOP);
         set_column(d, "enemy_max_hp", FLOAT_TOP);
     }},
    {"enemy hp -3e38", [](Dict& d) { set_column(d, "enemy_hp", -FLOAT_TOP); }},
    {"enemy phase 3e38", [](Dict& d) { set_column(d, "enemy_phase", FLOAT_TOP); }},
    {"enemy stun 3e38", [](Dict& d) { set_column(d, "enemy_stun", FLOAT_TOP); }},
    {"enemy cooldown -3e38", [](Dict& d) { set_column(d, "_enemy_cooldowns", -FLOAT_TOP); }},
    {"combo timers 3e38", [](Dict& d) { set_column(d, "_combo_timers", FLOAT_TOP); }},
    {"projectile damage 1e308", [](Dict& d) { set_projectiles(d, "damage", 1e308); }},
    {"projectile damage 1e100", [](Dict& d) { set_projectiles(d, "damage", 1e100); }},
    {"projectile bounce power 1e308", [](Dict& d) { set_projectiles(d, "bounce_power", 1e308); }},
    {"projectile radius 1e308", [](Dict& d) { set_projectiles(d, "radius", 1e308); }},
    {"projectile speed 1e300",
     [](Dict& d) {
         // Each component is finite, but its square, 1e600, is not, so a length computed from the
         // squares would be infinite.
         set_projectiles(d, "velocity", Vec2{1e300, -1e300});
     }},
    {"projectile id 2^53", [](Dict& d) { set_projectiles(d, "id", int64_t{1} << 53); }},
    {"ring angle 1e308", [](Dict& d) { d.set("ring_angle", 1e308); }},
    // Found by the fuzz target: a queued draft's wave becomes the open
    // draft's when it is dealt.
    {"queued draft from wave 2^62",
     [](Dict& d) {
         Dict draft{{"kind", "regular"}, {"required", 1}, {"source_stage", int64_t{1} << 62}};
         d.find("_draft_queue")->list()->emplace_back(std::move(draft));
         // The count has to follow the list: a record where the two differ is refused for that
         // alone, and the huge source_stage would not be what is tested.
         d.set("_queued_drafts", d.get("_queued_drafts").as_int() + 1);
     }},
    {"open draft from wave 2^62", [](Dict& d) { d.set("draft_source_stage", int64_t{1} << 62); }},
    // At the limits themselves: accepted, and play stops there.
    {"counts at their limit",
     [](Dict& d) {
         for (const char* k :
              {"kills", "bosses_killed", "battle_energy", "level", "wave", "_reward_count",
               "pulse_streak", "_boss_actions", "_next_projectile_id"}) {
             d.set(k, BattleSimulation::COUNTER_LIMIT);
         }
     }},
    {"card levels at their limit",
     [](Dict& d) {
         for (const char* k : {"core_damage_level", "core_crit_level", "pulse_damage_level"}) {
             d.set(k, BattleSimulation::LEVEL_LIMIT);
         }
         for (const char* k : {"damage_levels", "crit_levels", "ricochet_levels"}) {
             for (int32_t& v : *d.find(k)->get<Int32Array>()) v = BattleSimulation::LEVEL_LIMIT;
         }
     }},
    {"bonuses and energy at their limit",
     [](Dict& d) {
         d.set("_damage_multiplier", BattleSimulation::MULTIPLIER_LIMIT);
         // The column stores floats, so the limit is narrowed first and the rounded number is what
         // restore has to accept.
         set_column(d, "_weapon_multipliers",
                    static_cast<float>(BattleSimulation::MULTIPLIER_LIMIT));
         d.set("pulse_energy", BattleSimulation::ENERGY_LIMIT);
         set_projectiles(d, "damage", BattleSimulation::BODY_DAMAGE_LIMIT);
         set_projectiles(d, "bounce_power", BattleSimulation::BOUNCE_POWER_LIMIT);
         set_column(d, "_enemy_speeds", BattleSimulation::SPEED_LIMIT);
         d.set("_wave_strength", BattleSimulation::STRENGTH_LIMIT);
     }},
};

// Sorts each case by what restore says. Refusal is a good outcome; an accepted record is played
// for up to 10000 steps and must still give a snapshot that a new battle takes.
TEST(BattleSnapshotRanges, AValuePastPlayIsRefusedOrTheBattleStillSavesLater) {
    const Dict base = battle_record();
    {
        // Control: if the base record failed to load, the edited ones could be refused for the
        // same reason and the loop would prove nothing.
        BattleSimulation plain;
        ASSERT_TRUE(plain.restore(base)) << "the unchanged record loads";
    }
    std::string refused;
    std::string accepted;
    for (const Case& c : CASES) {
        Dict d = base;
        c.edit(d);
        auto b = std::make_unique<BattleSimulation>();
        if (!b->restore(d)) {
            refused += std::string(c.name) + "; ";
            continue;
        }
        accepted += std::string(c.name) + "; ";
        // The count is ignored: a battle that ends early must still save into a record that loads.
        play(*b, 10000);
        BattleSimulation again;
        EXPECT_TRUE(again.restore(b->snapshot())) << c.name << ": accepted, then refused";
    }
    // Puts both lists in the test report, since cases not named below may go either way without
    // failing.
    RecordProperty("refused", refused);
    RecordProperty("accepted", accepted);
    // The issue's own cases are all refused at load.
    for (const char* name :
         {"kills 2^53", "_damage_multiplier 1e308", "pulse_energy 1e308", "_wave_strength -1e308",
          "enemy speed -2.3e36", "queued draft from wave 2^62"}) {
        EXPECT_NE(refused.find(name), std::string::npos) << name;
    }
    // The limits are inclusive. Were one of these refused, the loop would skip its run and play at
    // the limit would go untested.
    for (const char* name : {"counts at their limit", "card levels at their limit",
                             "bonuses and energy at their limit"}) {
        EXPECT_NE(accepted.find(name), std::string::npos) << name;
    }
}

// Guards the reach of the other test: play stops at game over, so a base battle that died after
// 500 steps would leave the accepted cases with little of their run.
TEST(BattleSnapshotRanges, UntouchedPlayRunsTheTenThousandSteps) {
    auto b = std::make_unique<BattleSimulation>();
    ASSERT_TRUE(b->restore(battle_record()));
    const int steps = play(*b, 10000);
    EXPECT_EQ(steps, 10000) << "the edge cases get the whole run";
    BattleSimulation again;
    EXPECT_TRUE(again.restore(b->snapshot()));
}

}  // namespace
}  // namespace zivolo
