/*
 * Proves the checks in restore by breaking them one at a time. Two good records, one endless and
 * one campaign, are built from seeded battles; each case changes a copy through small typed
 * handles and names what it breaks. The refusing test runs its cases against one busy battle and
 * compares that battle's snapshot after each refusal, so a restore that fills in some fields
 * before it says no is caught. Two more tests mark the other side of the border: changes that must
 * be accepted, and an endless wave whose timing is rescaled on load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "support/battle_snapshot_fixtures.hpp"

namespace zivolo {
namespace {

using namespace fixtures;
constexpr double INF = std::numeric_limits<double>::infinity();
// Each ordered comparison with NaN is false, so a test written as health < 0 would let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double BEAT = BattleSimulation::BEAT_INTERVAL;

// Typed handles into a record being broken.
Int32Array& ints(Dict& d, const char* key) {
    // The key must be present with this exact type, since neither pointer is checked. The
    // reference points into the record, so it has to be used before that key is set anew or
    // erased.
    return *d.find(key)->get<Int32Array>();
}
Float32Array& floats(Dict& d, const char* key) {
    return *d.find(key)->get<Float32Array>();
}
List& list(Dict& d, const char* key) {
    return *d.find(key)->list();
}
Dict& dict(Dict& d, const char* key) {
    return *d.find(key)->dict();
}
Dict& item(Dict& d, const char* key, size_t i = 0) {
    // The index isn't checked. In the endless record projectile 0 is a core charge and projectile
    // 1 a shell, so the cases pick their index by the kind of body a rule is about.
    return *list(d, key)[i].dict();
}

// An endless record with a chain of three (the last three enemies), a boss,
// bodies in flight, a beam, queued drafts and recipes.
Dict endless_record() {
    auto b = battle(31);
    arm(*b, {0, 1, 8});
    Waves::spawn_enemy(*b, 8, false);
    // Added after the boss, so that the chain takes the last three places in the enemy columns,
    // which member relies on.
    add_chain(*b, 3);
    return enrich(b->snapshot());
}

Dict campaign_record() {
    auto b = battle(32);
    b->configure_campaign(2);
    return b->snapshot();
}

// Used by the refusing and the accepting test alike, so breaks may also hold a change that is
// allowed. campaign picks the base record the change is made on.
struct Case {
    const char* name;
    bool campaign;
    std::function<void(Dict&)> breaks;
};

// Index of the chain members in the endless record: the last three enemies.
size_t member(Dict& d, size_t k) {
    // k is the place in the chain, 0 for the head and 2 for the tail. With ten enemies on the
    // field, k = 0 gives index 7 and k = 2 gives index 9.
    return ints(d, "enemy_ids").size() - 3 + k;
}
int64_t member_id(Dict& d, size_t k) {
    // Widened to 64 bits, the width of the keys in the chain dictionaries; cases that write an id
    // back into a column cast it down again.
    return ints(d, "enemy_ids")[member(d, k)];
}

// Needed for the refusals below to mean something: with a bad base record, a case would be refused
// whatever it changed. One battle takes both, so a battle holding an endless record can go on to
// load a campaign one.
TEST(BattleSnapshotValidation, BaseRecordsAreAccepted) {
    auto b = battle(1);
    EXPECT_TRUE(b->restore(endless_record()));
    EXPECT_TRUE(b->restore(campaign_record()));
}

// Each rule broken once by a hand-made change of a valid record: refused, and
// the battle that was asked to take it stays exactly as it was.
TEST(BattleSnapshotValidation, RefusesEachBrokenRuleAndChangesNothing) {
    const Case cases[] = {
        // Shape.
        {"version 9", false, [](Dict& d) { d.set("version", 9); }},
        {"version 0", false, [](Dict& d) { d.set("version", 0); }},
        {"no version", false, [](Dict& d) { d.erase("version"); }},
        {"version as a real", false, [](Dict& d) { d.set("version", 8.0); }},
        {"no rng_state", false, [](Dict& d) { d.erase("rng_state"); }},
        {"no kills", false, [](Dict& d) { d.erase("kills"); }},
        {"no _draft_queue", false, [](Dict& d) { d.erase("_draft_queue"); }},
        {"kills as a real", false, [](Dict& d) { d.set("kills", 3.0); }},
        {"health as an integer", false, [](Dict& d) { d.set("health", 220); }},
        {"enemy_hp as a list", false, [](Dict& d) { d.set("enemy_hp", List()); }},
        {"health not finite", false, [](Dict& d) { d.set("health", NaN); }},
        {"center not finite", false, [](Dict& d) { d.set("center", Vec2{INF, 0.0}); }},
        {"enemy hp not finite", false, [](Dict& d) { floats(d, "enemy_hp")[0] = INF; }},
        {"arena 179 wide", false,
         [](Dict& d) {
             // The center moves with the arena, 179 / 2 = 89.5 and 400 / 2 = 200, so the width is
             // the one thing wrong.
             d.set("arena", Rect2{0, 0, 179, 400});
             d.set("center", Vec2{89.5, 200});
         }},
        {"center off the arena's centre", false,
         [](Dict& d) { d.set("center", Vec2{0.0, 0.0}); }},
        // Values.
        {"negative health", false, [](Dict& d) { d.set("health", -1.0); }},
        {"max_health 0", false, [](Dict& d) { d.set("max_health", 0.0); }},
        {"wave 0", false, [](Dict& d) { d.set("wave", 0); }},
        {"wave_total 0", false, [](Dict& d) { d.set("wave_total", 0); }},
        {"more wave kills than total", false,
         [](Dict& d) { d.set("wave_kills", d.get("wave_total").as_int() + 1); }},
        {"negative battle_energy", false, [](Dict& d) { d.set("battle_energy", -1); }},
        {"negative core_shot_cooldown", false, [](Dict& d) { d.set("core_shot_cooldown", -1.0); }},
        {"wave started after now", false,
         [](Dict& d) { d.set("wave_started_at", d.get("elapsed").as_real() + 1.0); }},
        {"clock before zero", false,
         [](Dict& d) { d.set("rhythm_offset", -d.get("elapsed").as_real() - 1.0); }},
        {"spawn delay over two beats", false,
         [](Dict& d) { d.set("wave_spawn_delay", 2.0 * BEAT + 0.01); }},
        {"campaign with a spawn delay", true, [](Dict& d) { d.set("wave_spawn_delay", 0.1); }},
        {"rotation resume beat -2", false, [](Dict& d) { d.set("_rotation_resume_beat", -2); }},
        {"negative pulse_energy", false, [](Dict& d) { d.set("pulse_energy", -0.5); }},
        {"negative core_ricochet_level", false,
         [](Dict& d) { d.set("core_ricochet_level", -1); }},
        {"12 research levels", false, [](Dict& d) { ints(d, "research_levels").pop_back(); }},
        {"core research 0", false, [](Dict& d) { ints(d, "research_levels")[0] = 0; }},
        {"research beyond 10^9", false,
         [](Dict& d) { ints(d, "research_levels")[3] = 1000000001; }},
        {"unknown advanced card", false,
         [](Dict& d) { dict(d, "advanced_levels").set("cannon:wings", 1); }},
        {"advanced level 11", false,
         [](Dict& d) { dict(d, "advanced_levels").set("laser:fan", 11); }},
        {"negative stun", false, [](Dict& d) { floats(d, "enemy_stun")[0] = -0.1f; }},
        {"221 reflected hits", false,
         [](Dict& d) {
             // Pads with copies of the first hit, so it is the count that gets refused and not an
             // entry. The list has to hold one hit already, since front on an empty list is
             // undefined.
             List& l = list(d, "_reflected_hits");
             while (l.size() < 221) l.push_back(l.front());
         }},
        {"reflected hit without damage", false,
         [](Dict& d) { item(d, "_reflected_hits").erase("damage"); }},
        {"reflected hit with negative damage", false,
         [](Dict& d) { item(d, "_reflected_hits").set("damage", -1.0); }},
        {"core volley ahead of the clock", false,
         [](Dict& d) {
             // There are four core charges to a beat, so clock / (BEAT / 4) is the current volley.
             // With a beat of 0.631578 and a clock of 10 seconds that is 63.3, cut to 63, and the
             // case claims volley 65, which hasn't come yet.
             const double clock = d.get("elapsed").as_real() + d.get("rhythm_offset").as_real();
             d.set("_last_core_subdivision", static_cast<int64_t>(clock / (BEAT / 4.0)) + 2);
         }},
        {"core volley -2", false, [](Dict& d) { d.set("_last_core_subdivision", -2); }},
        {"11 module levels", false, [](Dict& d) { ints(d, "module_levels").pop_back(); }},
        {"11 rate levels", false, [](Dict& d) { ints(d, "rate_levels").pop_back(); }},
        {"13 module cooldowns", false,
         [](Dict& d) { floats(d, "_module_cooldowns").push_back(0.0f); }},
        {"5 slots", false, [](Dict& d) { ints(d, "module_slots").pop_back(); }},
        {"weapon level 11", false, [](Dict& d) { ints(d, "module_levels")[0] = 11; }},
        {"negative damage level", false, [](Dict& d) { ints(d, "damage_levels")[2] = -1; }},
        {"11 crit levels", false, [](Dict& d) { ints(d, "crit_levels").pop_back(); }},
        {"slot holding 12", false, [](Dict& d) { ints(d, "module_slots")[5] = 12; }},
        {"weapon in two slots", false, [](Dict& d) { ints(d, "module_slots")[5] = 0; }},
        {"slot holding an unowned weapon", false,
         [](Dict& d) { ints(d, "module_slots")[5] = 11; }},
        {"a column one short", false, [](Dict& d) { floats(d, "_enemy_cooldowns").pop_back(); }},
        {"quota column one short", false,
         [](Dict& d) { d.find("_enemy_quota")->get<Bytes>()->pop_back(); }},
        {"enemy kind 24", false, [](Dict& d) { ints(d, "enemy_kinds")[0] = 24; }},
        {"two cards on offer", false,
         [](Dict& d) { d.set("pending_choices", List{Value("cannon"), Value("laser")}); }},
        {"unknown card on offer", false,
         [](Dict& d) {
             // Three entries, the right number for an offer, so the unknown ids are what fails and
             // not the count.
             d.set("pending_choices", List{Value("x"), Value("y"), Value("z")});
         }},
        {"97 projectiles", false,
         [](Dict& d) {
             List& l = list(d, "projectiles");
             while (l.size() < 97) l.push_back(l.front());
         }},
        {"9 focus beams", false,
         [](Dict& d) {
             List& l = list(d, "focus_beams");
             while (l.size() < 9) l.push_back(l.front());
         }},
        {"321 events", false,
         [](Dict& d) {
             List& l = list(d, "_events");
             // Built by the simulation's own event type, so the padding is well formed and it is
             // the length that is refused.
             Value e = BattleEvent::make(BattleEventType::hit, {}, {}, 0, 1.0).to_dict();
             while (l.size() < 321) l.push_back(e);
         }},
        {"negative queued drafts", false,
         [](Dict& d) {
             d.set("_queued_drafts", -1);
             d.set("_draft_queue", List());
         }},
        {"active recipe not unlocked", false,
         [](Dict& d) { list(d, "combos").push_back(Value("resonance")); }},
        {"unknown recipe", false,
         [](Dict& d) { list(d, "unlocked_combos").push_back(Value("fire_storm")); }},
        {"recipe unlocked twice", false,
         [](Dict& d) { list(d, "unlocked_combos").push_back(Value("bulwark")); }},
        {"11 combo timers", false, [](Dict& d) { floats(d, "_combo_timers").pop_back(); }},
        {"spawn index past the queue", false,
         [](Dict& d) {
             // An index equal to the queue's length means that nothing is left to spawn; this is
             // one more, 13 for a queue of 12.
             d.set("_wave_spawn_index", static_cast<int64_t>(ints(d, "_wave_queue").size()) + 1);
         }},
        {"two reward flags in endless", false, [](Dict& d) { d.set("_wave_reward_flags", 2); }},
        {"21 reward flags in a campaign", true, [](Dict& d) { d.set("_wave_reward_flags", 21); }},
        {"negative mark time", false, [](Dict& d) { d.set("_combo_mark_time", -1.0); }},
        {"4 cannon charges", false, [](Dict& d) { d.set("_combo_cannon_charges", 4); }},
        {"pulse quality 1.5", false, [](Dict& d) { d.set("pulse_quality", 1.5); }},
        {"negative streak", false, [](Dict& d) { d.set("pulse_streak", -1); }},
        {"negative pulse damage level", false, [](Dict& d) { d.set("pulse_damage_level", -1); }},
        {"pulse radius level 11", false, [](Dict& d) { d.set("pulse_radius_level", 11); }},
        {"negative last pulse damage", false, [](Dict& d) { d.set("pulse_last_damage", -1.0); }},
        {"negative last pulse radius", false, [](Dict& d) { d.set("pulse_last_radius", -1.0); }},
        {"research multiplier below 1", false,
         [](Dict& d) { floats(d, "_weapon_multipliers")[4] = 0.5f; }},
        {"12 research multipliers", false,
         [](Dict& d) { floats(d, "_weapon_multipliers").pop_back(); }},
        {"planned kind 24", false, [](Dict& d) { ints(d, "_wave_queue").back() = 24; }},
        {"core mechanic level 11", false, [](Dict& d) { d.set("core_mechanic_level", 11); }},
        {"negative core damage level", false, [](Dict& d) { d.set("core_damage_level", -1); }},
        {"negative pulse charge", false, [](Dict& d) { d.set("pulse_charge", -1); }},
        {"pulse chain without charge", false,
         [](Dict& d) {
             d.set("pulse_chain_active", true);
             // The expected beat is filled in too, so what the active chain lacks is the charge.
             d.set("pulse_expected_beat", 3.0);
         }},
        {"projectile position not finite", false,
         [](Dict& d) { item(d, "projectiles", 1).set("position", Vec2{NaN, 1.0}); }},
        {"projectile ttl not finite", false,
         [](Dict& d) { item(d, "projectiles", 1).set("ttl", INF); }},
        {"projectile of an unknown kind", false,
         [](Dict& d) { item(d, "projectiles", 1).set("kind", "arrow"); }},
        {"projectile without hit ids", false,
         [](Dict& d) { item(d, "projectiles", 1).erase("hit_ids"); }},
        {"core charge from a weapon", false,
         [](Dict& d) { item(d, "projectiles", 0).set("module", 0); }},
        {"shell from the core", false,
         [](Dict& d) { item(d, "projectiles", 1).set("module", -1); }},
        {"9 bounces", false, [](Dict& d) { item(d, "projectiles", 2).set("bounces", 9); }},
        {"rank 0", false, [](Dict& d) { item(d, "projectiles", 2).set("rank", 0); }},
        {"7 pierces", false, [](Dict& d) { item(d, "projectiles", 2).set("pierces", 7); }},
        {"generation 2", false, [](Dict& d) { item(d, "projectiles", 2).set("generation", 2); }},
        {"blast radius 201", false,
         [](Dict& d) { item(d, "projectiles", 3).set("explosion_radius", 201.0); }},
        {"secondary as an integer", false,
         [](Dict& d) { item(d, "projectiles", 3).set("secondary", 1); }},
        {"beam of another weapon", false, [](Dict& d) { item(d, "focus_beams").set("module", 7); }},
        {"beam ttl not finite", false, [](Dict& d) { item(d, "focus_beams").set("ttl", NaN); }},
        {"event without a value", false,
         [](Dict& d) {
             Dict e = BattleEvent::make(BattleEventType::hit, {}, {}, 0, 1.0).to_dict();
             e.erase("value");
             list(d, "_events").push_back(e);
         }},
        {"event with a real that is not finite", false,
         [](Dict& d) {
             Dict e = BattleEvent::make(BattleEventType::explosion, {}, {}, 0, 1.0).to_dict();
             e.set("radius", INF);
             list(d, "_events").push_back(e);
         }},
        {"event of an unknown type", false,
         [](Dict& d) {
             Dict e = BattleEvent::make(BattleEventType::hit, {}, {}, 0, 1.0).to_dict();
             // The type is replaced after to_dict, since make takes the enum and couldn't produce
             // an unknown name.
             e.set("type", "fireworks");
             list(d, "_events").push_back(e);
         }},
        {"unknown wave kind", false, [](Dict& d) { d.set("wave_kind", "huge"); }},
        {"unknown pulse grade", false, [](Dict& d) { d.set("last_pulse_grade", "great"); }},
        // Campaign rules.
        {"unknown mode", false, [](Dict& d) { d.set("mode", "arcade"); }},
        {"stage 11", true,
         [](Dict& d) {
             // Stage and wave move together, because a campaign wave that differs from its stage
             // is refused by another rule.
             d.set("campaign_stage", 11);
             d.set("wave", 11);
         }},
        {"spawn window 200", true,
         [](Dict& d) {
             // Both keys carry the window, so both get 200; a mismatch between them would
             // otherwise blur what is tested.
             d.set("campaign_spawn_seconds", 200.0);
             d.set("spawn_seconds", 200.0);
         }},
        {"no weapon track open", false,
         [](Dict& d) {
             Int32Array& r = ints(d, "research_levels");
             // Starts at 1 because index 0 is the core's own level, and a 0 there is refused by a
             // rule of its own.
             for (size_t i = 1; i < r.size(); ++i) r[i] = 0;
         }},
        {"campaign with three weapon tracks", true,
         [](Dict& d) {
             Int32Array& r = ints(d, "research_levels");
             // Leaves the core at index 0 and the weapon tracks 1, 2 and 3 open. A campaign needs
             // more than these three.
             for (size_t i = 4; i < r.size(); ++i) r[i] = 0;
         }},
        {"4 stars", true, [](Dict& d) { d.set("campaign_reward_stars", 4); }},
        {"negative boss actions", true, [](Dict& d) { d.set("_boss_actions", -1); }},
        {"boss id -2", true, [](Dict& d) { d.set("_campaign_boss_id", -2); }},
        {"unknown draft kind", false, [](Dict& d) { d.set("draft_kind", "grand"); }},
        {"boss draft of one card", false, [](Dict& d) { d.set("draft_kind", "boss"); }},
        {"draft source stage 0", false, [](Dict& d) { d.set("draft_source_stage", 0); }},
        {"draft queue one short", false, [](Dict& d) { list(d, "_draft_queue").pop_back(); }},
        {"queued boss draft of one card", false,
         [](Dict& d) { item(d, "_draft_queue").set("kind", "boss"); }},
        {"queued draft from stage 0", false,
         [](Dict& d) { item(d, "_draft_queue").set("source_stage", 0); }},
        {"endless with a star", false, [](Dict& d) { d.set("campaign_reward_stars", 1); }},
        {"endless with a complete stage", false,
         [](Dict& d) { d.set("campaign_complete", true); }},
        {"endless with spawn times", false,
         [](Dict& d) { d.set("_wave_spawn_times", Float32Array{0.0f}); }},
        {"campaign wave off its stage", true, [](Dict& d) { d.set("wave", 3); }},
        {"campaign times one short", true,
         [](Dict& d) { floats(d, "_wave_spawn_times").pop_back(); }},
        {"campaign total off its queue", true,
         [](Dict& d) { d.set("wave_total", d.get("wave_total").as_int() - 1); }},
        {"boss planned twice", true,
         [](Dict& d) {
             Int32Array& q = ints(d, "_wave_queue");
             // Overwrites the last planned entry and adds none, so the queue length, the spawn
             // times and wave_total still agree.
             q[q.size() - 1] = CampaignCatalog::boss_kind(2);
         }},
        {"boss off 0.55 of the window", true,
         [](Dict& d) {
             const Int32Array& q = ints(d, "_wave_queue");
             Float32Array& t = floats(d, "_wave_spawn_times");
             for (size_t i = 0; i < q.size(); ++i) {
                 // In a window of 150 seconds the boss is due at 0.55 * 150 = 82.5; this moves it
                 // to about 82.51, so the rule's tolerance has to be smaller than a hundredth of a
                 // second.
                 if (q[i] == CampaignCatalog::boss_kind(2)) t[i] += 0.01f;
             }
         }},
        {"first spawn after 0", true, [](Dict& d) { floats(d, "_wave_spawn_times")[0] = 0.5f; }},
        {"last spawn before the window's end", true,
         [](Dict& d) { floats(d, "_wave_spawn_times").back() = 149.0f; }},
        {"spawn times going back", true,
         [](Dict& d) {
             Float32Array& t = floats(d, "_wave_spawn_times");
             // Entries 1 to 3 become, say, 4.0, 4.5 and 4.0, so the step from 2 to 3 goes back by
             // half a second. The first time, which has a rule of its own, isn't touched.
             t[3] = t[1];
             t[2] = t[1] + 0.5f;
         }},
        {"boss defeated before it spawned", true,
         [](Dict& d) { d.set("campaign_boss_defeated", true); }},
        {"stage complete without its boss", true,
         [](Dict& d) {
             d.set("campaign_complete", true);
             d.set("campaign_reward_stars", 2);
             // Kills, stars and the complete flag all say the stage is won; what is missing is
             // campaign_boss_defeated.
             d.set("wave_kills", d.get("wave_total").as_int());
         }},
        {"stars before the stage is won", true,
         [](Dict& d) { d.set("campaign_reward_stars", 1); }},
        // Chain rules.
        {"plan groups one short", false, [](Dict& d) { ints(d, "_wave_chain_ids").pop_back(); }},
        {"next chain id 0", false, [](Dict& d) { d.set("_next_chain_id", 0); }},
        {"enemy id 0", false, [](Dict& d) { ints(d, "enemy_ids")[0] = 0; }},
        {"two enemies with one id", false,
         [](Dict& d) { ints(d, "enemy_ids")[1] = ints(d, "enemy_ids")[0]; }},
        {"group beyond the next chain id", false,
         [](Dict& d) { d.set("_next_chain_id", 1); }},
        {"unchained enemy with a place", false,
         [](Dict& d) { ints(d, "enemy_chain_orders")[0] = 0; }},
        {"place 4", false, [](Dict& d) { ints(d, "enemy_chain_orders")[member(d, 2)] = 4; }},
        {"chained enemy without history", false,
         [](Dict& d) { dict(d, "_chain_history").erase(Key(member_id(d, 1))); }},
        {"two members at one place", false,
         [](Dict& d) {
             // The tail moves to place 1 and names the head as its leader, which is right for that
             // place, so the clash with the member already there is what remains.
             ints(d, "enemy_chain_orders")[member(d, 2)] = 1;
             ints(d, "enemy_leader_ids")[member(d, 2)] = static_cast<int32_t>(member_id(d, 0));
         }},
        {"follower without a leader", false,
         [](Dict& d) { ints(d, "enemy_leader_ids")[member(d, 1)] = -1; }},
        {"leader in another group", false,
         [](Dict& d) {
             // Enemy 0 is on the field but outside the chain, so the leader exists and the group
             // is what doesn't match.
             ints(d, "enemy_leader_ids")[member(d, 1)] = ints(d, "enemy_ids")[0];
         }},
        {"leader two places ahead", false,
         [](Dict& d) {
             // The tail at place 2 names the head at place 0; it has to name the member at place
             // 1.
             ints(d, "enemy_leader_ids")[member(d, 2)] = static_cast<int32_t>(member_id(d, 0));
         }},
        {"planned group of one", false,
         [](Dict& d) {
             const int32_t g = static_cast<int32_t>(d.get("_next_chain_id").as_int());
             // Moves the counter past g, since a group the counter hasn't reached is refused by
             // itself. That leaves a properly numbered group with a single planned entry at place
             // 0.
             d.set("_next_chain_id", g + 1);
             ints(d, "_wave_chain_ids").back() = g;
             ints(d, "_wave_chain_orders").back() = 0;
         }},
        {"planned entry with a place but no group", false,
         [](Dict& d) { ints(d, "_wave_chain_orders").back() = 0; }},
        {"history of a dead enemy", false,
         [](Dict& d) {
             // Borrows a good history, so the entry itself is in order and the problem is id 9999,
             // which stands for an enemy that isn't on the field.
             dict(d, "_chain_history")
                 .set(Key(int64_t{9999}), *dict(d, "_chain_history").at(0).value.dict());
         }},
        {"history of different lengths", false,
         [](Dict& d) {
             Dict& h = *dict(d, "_chain_history").at(0).value.dict();
             h.find("times")->get<Float32Array>()->push_back(99.0f);
         }},
        {"history of nine samples", false,
         [](Dict& d) {
             Dict& h = *dict(d, "_chain_history").at(0).value.dict();
             // Both arrays get nine equal samples, so their lengths match and time doesn't run
             // back; nine is simply too many.
             h.set("positions", Vec2Array(9, Vec2f{1.0f, 1.0f}));
             h.set("times", Float32Array(9, 1.0f));
         }},
        {"history as a list of points", false,
         [](Dict& d) {
             Dict& h = *dict(d, "_chain_history").at(0).value.dict();
             // The point itself is fine, but it comes in a list of values where a packed Vec2Array
             // is expected.
             h.set("positions", List{Value(Vec2{1.0, 1.0})});
         }},
        {"history going back in time", false,
         [](Dict& d) {
             Dict& h = *dict(d, "_chain_history").at(0).value.dict();
             h.set("positions", Vec2Array(2, Vec2f{1.0f, 1.0f}));
             // Both arrays hold two samples, so the lengths agree and the step from 2.0 back to
             // 1.0 is what is left.
             h.set("times", Float32Array{2.0f, 1.0f});
         }},
        {"no tail for a live chain", false, [](Dict& d) { dict(d, "_chain_tail_ids").clear(); }},
        {"tail not the last member", false,
         [](Dict& d) { dict(d, "_chain_tail_ids").at(0).value = Value(member_id(d, 1)); }},
        {"tail of a group with no members", false,
         [](Dict& d) { dict(d, "_chain_tail_ids").set(Key(int64_t{5}), member_id(d, 2)); }},
        // Values that would corrupt the battle later.
        {"enemy id not yet handed out", false,
         [](Dict& d) { ints(d, "enemy_ids")[0] = static_cast<int32_t>(d.get("_next_enemy_id").as_int()); }},
        {"next enemy id beyond 32 bits", false,
         [](Dict& d) { d.set("_next_enemy_id", int64_t{1} << 40); }},
        {"version as a text", false, [](Dict& d) { d.set("version", "8"); }},
        {"clock beyond the battle's range", false,
         [](Dict& d) {
             // 2.0e9 seconds is about 1.27e10 core volleys at four a beat, more than a 32-bit
             // count holds. The volley counter is set to -1 so that it isn't ahead of the clock.
             d.set("rhythm_offset", 2.0e9);
             d.set("_last_core_subdivision", -1);
         }},
        {"beat counter beyond any clock", false,
         [](Dict& d) { d.set("_last_attack_beat", int64_t{1} << 40); }},
        {"counter near overflow", false,
         [](Dict& d) { d.set("kills", std::numeric_limits<int64_t>::max()); }},
        {"enemy far outside any arena", false,
         [](Dict& d) { d.find("enemy_positions")->get<Vec2Array>()->at(0) = Vec2f{3e38f, 0.0f}; }},
    };

    // Built once and copied for each case, so a change doesn't carry over into the next one.
    const Dict endless = endless_record();
    const Dict campaign = campaign_record();
    // Busy with a fight of its own, so a partial load has something to overwrite and shows in the
    // snapshot.
    auto target = busy_endless(3);
    const Dict before = target->snapshot();
    for (const Case& c : cases) {
        Dict broken = c.campaign ? campaign : endless;
        c.breaks(broken);
        EXPECT_FALSE(target->restore(broken)) << c.name;
        // The same battle serves all cases without a reset. Comparing after each one makes the
        // first failure name the case that left a mark.
        EXPECT_EQ(target->snapshot(), before) << c.name;
    }
}

TEST(BattleSnapshotValidation, AcceptsWhatTheRulesAllow) {
    const Case cases[] = {
        {"further keys", false, [](Dict& d) { d.set("notes", "kept aside"); }},
        {"no cards taken", false, [](Dict& d) { d.set("advanced_levels", Dict()); }},
        {"an advanced card at 0", false,
         [](Dict& d) { dict(d, "advanced_levels").set("sonic:range", 0); }},
        {"center within the tolerance", false,
         [](Dict& d) {
             Vec2 c = *d.get("center").get<Vec2>();
             // A millionth off the exact centre: the rule is a tolerance, not equality.
             c.x += 0.000001;
             d.set("center", c);
         }},
        {"spawn delay of two beats", false, [](Dict& d) { d.set("wave_spawn_delay", 2.0 * BEAT); }},
        {"campaign of the long window", true,
         [](Dict& d) {
             d.set("campaign_spawn_seconds", 300.0);
             d.set("spawn_seconds", 300.0);
             // All times double with the window, from 150 to 300 seconds. The first stays at 0,
             // the boss goes from 82.5 to 165, which is 0.55 * 300, and the last lands on the new
             // end.
             for (float& t : floats(d, "_wave_spawn_times")) t *= 2.0f;
         }},
    };
    const Dict endless = endless_record();
    const Dict campaign = campaign_record();
    for (const Case& c : cases) {
        Dict fine = c.campaign ? campaign : endless;
        c.breaks(fine);
        auto b = battle(2);
        EXPECT_TRUE(b->restore(fine)) << c.name;
    }
}

// The record is 100 - 80 = 20 seconds into a window of 50, which is 0.4 of it. Restore keeps that
// share: 0.4 * 40 = 16 seconds into the endless window of 40.
TEST(BattleSnapshotValidation, RescalesAnEndlessWaveSavedOnAnotherWindow) {
    Dict d = endless_record();
    d.set("elapsed", 100.0);
    d.set("wave_started_at", 80.0);
    d.set("rhythm_offset", 0.0);
    // With the offset at 0 the clock is the 100 seconds of elapsed, about volley 633, so volley 10
    // lies in the past as the volley rule demands.
    d.set("_last_core_subdivision", 10);
    d.set("spawn_seconds", 50.0);
    auto b = battle(2);
    ASSERT_TRUE(b->restore(d));
    // Checks the difference, so it doesn't matter which of the two times restore moves. The
    // tolerance leaves room for rounding.
    EXPECT_NEAR(b->elapsed - b->wave_started_at, 16.0, 1e-9);
    EXPECT_EQ(b->snapshot().get("spawn_seconds").as_real(), 40.0);
}

}  // namespace
}  // namespace zivolo
