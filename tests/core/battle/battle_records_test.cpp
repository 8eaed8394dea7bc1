/*
 * Checks the small building blocks of a battle one by one: event records, the seeded random
 * stream, the enemy table, the id map and the records written into saves. Record tests turn an
 * object into a Dict and back, expect equality, then spoil one key at a time and expect from_dict
 * to give nothing. Container tests drive the object through its public calls and compare it with
 * hand-worked results or with a std::map. Each test builds its own objects, so no state passes
 * between them and their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "core/battle/battle_event.hpp"
#include "core/battle/chain_history.hpp"
#include "core/battle/draft_context.hpp"
#include "core/battle/enemy_table.hpp"
#include "core/battle/fixed_id_map.hpp"
#include "core/battle/focus_beam.hpp"
#include "core/battle/projectile.hpp"
#include "core/battle/random_stream.hpp"
#include "core/battle/reflected_hit.hpp"

namespace zivolo {
namespace {

// Collects the keys in the order the Dict iterates them, so a test can pin the written order,
// which lookups by key would not show.
std::vector<std::string> keys_of(const Dict& d) {
    std::vector<std::string> out;
    for (const DictEntry& e : d) out.emplace_back(e.key.as_text());
    return out;
}

// A valid event whose extras cover reals, an integer, a text and flags. The literal forms matter:
// 3 makes streak an integer, while 4.0 makes energy a real. The refusal test starts from this
// record too, so it must stay acceptable to from_dict.
BattleEvent pulse_release() {
    const Vec2 c = {270, 452.5};
    return BattleEvent::make(BattleEventType::pulse, c, c, -1, 190.0)
        .with(EventKey::radius, 190.0)
        .with(EventKey::energy, 4.0)
        .with(EventKey::damage, 2.5344)
        .with(EventKey::quality, 0.84)
        .with(EventKey::streak, 3)
        .with(EventKey::grade, "perfect")
        .with(EventKey::rhythm, true)
        .with(EventKey::clear_ready, false);
}

// Each index goes to its name and back, so a shared name would fail twice: parse_type can return
// just one of the two types, and the set would come out short. A new type needs the 38 here raised
// with it.
TEST(BattleEventRecord, TheThirtyEightTypesHaveDistinctNames) {
    std::set<std::string_view> names;
    for (int i = 0; i < BattleEvent::TYPE_COUNT; ++i) {
        const auto type = static_cast<BattleEventType>(i);
        const std::string_view name = BattleEvent::type_name_of(type);
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(BattleEvent::parse_type(name), type) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 38u);
    EXPECT_EQ(BattleEvent::type_name_of(BattleEventType::campaign_victory), "campaign_victory");
    EXPECT_EQ(BattleEvent::type_name_of(BattleEventType::pulse), "pulse");
    EXPECT_FALSE(BattleEvent::parse_type("victory").has_value());
}

// The near misses are built from the real names, so this also limits new names: a key that equals
// another key plus "s", or another key without its first letter, would parse and fail here.
TEST(BattleEventRecord, NamesReadBackAsTheirTypeOrKeyAndNearMissesAsNothing) {
    for (int i = 0; i < BattleEvent::KEY_COUNT; ++i) {
        const auto key = static_cast<EventKey>(i);
        const std::string name(BattleEvent::key_name(key));
        EXPECT_EQ(BattleEvent::parse_key(name), key) << name;
        EXPECT_FALSE(BattleEvent::parse_key(name + "s").has_value()) << name;
        EXPECT_FALSE(BattleEvent::parse_key(name.substr(1)).has_value()) << name;
    }
    for (int i = 0; i < BattleEvent::TYPE_COUNT; ++i) {
        const std::string name(BattleEvent::type_name_of(static_cast<BattleEventType>(i)));
        EXPECT_FALSE(BattleEvent::parse_type(name + name).has_value()) << name;
        EXPECT_FALSE(BattleEvent::parse_type(name.substr(0, name.size() - 1)).has_value()) << name;
    }
    EXPECT_FALSE(BattleEvent::parse_key("").has_value());
    EXPECT_FALSE(BattleEvent::parse_type("").has_value());
}

TEST(BattleEventRecord, WritesBaseKeysThenExtrasInOrderAndReadsThemBack) {
    const BattleEvent e = pulse_release();
    const Dict d = e.to_dict();
    // The six base keys come first, from type to value, then the extras in the order of the with
    // calls in pulse_release.
    const std::vector<std::string> expected = {
        "type",   "from",   "to",      "module", "color", "value",  "radius",
        "energy", "damage", "quality", "streak", "grade", "rhythm", "clear_ready"};
    EXPECT_EQ(keys_of(d), expected);
    EXPECT_EQ(d.get("type").as_text(), "pulse");
    EXPECT_EQ(d.get("color").as_int(), -1);
    EXPECT_TRUE(d.get("streak").is_int());
    EXPECT_TRUE(d.get("value").is_real());
    EXPECT_EQ(d.get("grade").as_text(), "perfect");

    const std::optional<BattleEvent> back = BattleEvent::from_dict(d);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, e);
    EXPECT_EQ(back->to_dict(), d);
}

// Setting an extra checks its kind. An integer given for a real key is widened, but a real is not
// narrowed to an integer and a text does not become a flag.
TEST(BattleEventRecord, ExtrasOfTheWrongKindAreIgnored) {
    const Vec2 p = {1, 1};
    const BattleEvent e = BattleEvent::make(BattleEventType::boss, p, p, 23, 10.0)
                              .with(EventKey::name, "Дирижёр")
                              .with(EventKey::radius, 56)    // an integer for a real key
                              .with(EventKey::total, 3.5)    // a real for an integer key
                              .with(EventKey::kill, "yes");  // a text for a flag
    EXPECT_EQ(e.name, std::string_view("Дирижёр"));
    EXPECT_TRUE(e.has(EventKey::radius));
    EXPECT_EQ(e.radius, 56.0);
    EXPECT_FALSE(e.has(EventKey::total));
    EXPECT_FALSE(e.has(EventKey::kill));
    // Just name and radius were stored; the two refused extras do not count.
    EXPECT_EQ(e.extra_count(), 2);
    EXPECT_TRUE(e.to_dict().get("radius").is_real());
}

// On a key both sides hold, the merged value wins but the key keeps its earlier place:
// projectile_id was first with 9 and stays first with 10, although the merged event set it last.
// The other merged keys follow in their own order.
TEST(BattleEventRecord, MergedExtrasFollowTheirOwnOrderAndWin) {
    const Vec2 p = {5, 5};
    const BattleEvent launch = BattleEvent::make(BattleEventType::core_shot, p, p, -1, 2.0)
                                   .with(EventKey::projectile_id, 9)
                                   .merge_extras(BattleEvent()
                                                     .with(EventKey::manual, false)
                                                     .with(EventKey::projectile, true)
                                                     .with(EventKey::scheduled_time, 6.31578)
                                                     .with(EventKey::projectile_id, 10));
    const std::vector<std::string> expected = {
        "type",  "from",          "to",     "module",     "color",
        "value", "projectile_id", "manual", "projectile", "scheduled_time"};
    EXPECT_EQ(keys_of(launch.to_dict()), expected);
    EXPECT_EQ(launch.projectile_id, 10);
    EXPECT_DOUBLE_EQ(launch.scheduled_time, 6.31578);
}

// A text of exactly CAPACITY characters is kept whole; one more and the extra is left unset
// instead of being cut short.
TEST(BattleEventRecord, TextsBeyondTheCapacityAreNotStored) {
    const std::string long_name(EventText::CAPACITY + 1, 'x');
    const std::string fits(EventText::CAPACITY, 'y');
    BattleEvent e;
    e.with(EventKey::name, long_name).with(EventKey::recipe, fits);
    EXPECT_FALSE(e.has(EventKey::name));
    EXPECT_EQ(e.recipe, std::string_view(fits));
}

TEST(BattleEventRecord, RefusesBrokenRecords) {
    struct Case {
        const char* name;
        const char* key;
        Value value;
    };
    // Each case spoils one key of a good record. Reading is stricter than with: an integer for the
    // real base key value refuses the record. A non-finite extra also refuses it, whereas an extra
    // of the wrong type is merely dropped, as shown further down.
    const Case cases[] = {
        {"unknown type", "type", Value("victory")},
        {"module as a real", "module", Value(2.0)},
        {"value as an integer", "value", Value(3)},
        {"value not finite", "value", Value(std::numeric_limits<double>::infinity())},
        {"from not a point", "from", Value(1.0)},
        {"a non-finite extra", "energy", Value(std::numeric_limits<double>::quiet_NaN())},
    };
    for (const Case& c : cases) {
        Dict d = pulse_release().to_dict();
        d.set(c.key, c.value);
        EXPECT_FALSE(BattleEvent::from_dict(d).has_value()) << c.name;
    }
    // Base keys have no default, so losing one refuses the record.
    Dict missing = pulse_release().to_dict();
    missing.erase("color");
    EXPECT_FALSE(BattleEvent::from_dict(missing).has_value());

    Dict extra = pulse_release().to_dict();
    extra.set("unheard_of", 1);
    extra.set("streak", 2.0);  // a known key of the wrong type is left out
    const std::optional<BattleEvent> e = BattleEvent::from_dict(extra);
    ASSERT_TRUE(e.has_value());
    EXPECT_FALSE(e->has(EventKey::streak));
    EXPECT_FALSE(e->to_dict().contains("unheard_of"));
}

// After 17 draws the seed and state are carried to a stream that began elsewhere, and the next 50
// draws must agree. The seed is set before the state because set_seed restarts the stream, as the
// check with fresh shows; the other order would lose the position.
TEST(RandomStreamTest, StateRestoresTheStreamExactly) {
    RandomStream a(1841);
    for (int i = 0; i < 17; ++i) a.next_u64();
    RandomStream b(5);
    b.set_seed(a.seed());
    b.set_state(a.state());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(a.next_u64(), b.next_u64()) << "draw " << i;

    RandomStream fresh(1841);
    a.set_seed(1841);
    EXPECT_EQ(a.next_u64(), fresh.next_u64());
    EXPECT_NE(RandomStream(1).next_u64(), RandomStream(2).next_u64());
}

// Integer ranges include both ends, while real ranges leave out the upper one.
TEST(RandomStreamTest, DrawsStayInTheirRanges) {
    RandomStream r(7);
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t k = r.randi_range(3, 4);
        ASSERT_TRUE(k == 3 || k == 4);
        seen.insert(k);
        const int64_t e = r.randi_range(0, 3);
        ASSERT_GE(e, 0);
        ASSERT_LE(e, 3);
        const double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
        const double u = r.randf_range(0.92, 1.08);
        ASSERT_GE(u, 0.92);
        ASSERT_LT(u, 1.08);
    }
    // Both 3 and 4 must have turned up, so neither end is shut out.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(r.randi_range(5, 5), 5);
    // With the ends reversed the first argument comes back.
    EXPECT_EQ(r.randi_range(5, 2), 5);
    // The full span holds 2^64 values, a count that does not fit in 64 bits. No result can be out
    // of range, so the call only has to return.
    const int64_t big = r.randi_range(INT64_MIN, INT64_MAX);
    (void)big;
}

// Removal keeps the rows packed, so an index may name another enemy afterwards, while an id keeps
// finding its own through index_of.
TEST(EnemyTableTest, RemovalMovesTheLastEnemyIntoTheGap) {
    EnemyTable t;
    for (int32_t id = 1; id <= 5; ++id) {
        const int i = t.append(id);
        ASSERT_EQ(i, id - 1);
        t.enemy_hp[static_cast<size_t>(i)] = static_cast<float>(10 * id);
    }
    EXPECT_EQ(t.append(3), -1) << "ids are unique";
    // The ids 1, 2, 3, 4, 5 become 1, 5, 3, 4, and the hp of 50 must move along with id 5.
    t.remove_at(1);  // id 2 goes, id 5 takes its place
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t.enemy_ids[1], 5);
    EXPECT_EQ(t.enemy_hp[1], 50.0f);
    EXPECT_EQ(t.index_of(5), 1);
    EXPECT_EQ(t.index_of(2), -1);
    // Index 3 now holds id 4. Being last, it leaves no gap to fill, and the other rows stay where
    // they are.
    t.remove_at(3);  // the last one
    EXPECT_EQ(t.size(), 3);
    EXPECT_EQ(t.index_of(4), -1);
    EXPECT_EQ(t.index_of(3), 2);

    t.clear();
    EXPECT_EQ(t.index_of(1), -1);
    for (int32_t id = 100; id < 100 + EnemyTable::CAPACITY; ++id) ASSERT_GE(t.append(id), 0);
    EXPECT_TRUE(t.full());
    // Id 1 is not in the table, so this refusal comes from the full table and not from a
    // duplicate.
    EXPECT_EQ(t.append(1), -1);
}

// The ids are written straight into the array, past append, so lookups need rebuild_index first.
// It fails when two live rows share an id, here 4 at rows 0 and 2.
TEST(EnemyTableTest, RebuildIndexRefusesSharedIds) {
    EnemyTable t;
    ASSERT_TRUE(t.set_size(3));
    t.enemy_ids = {};
    t.enemy_ids[0] = 4;
    t.enemy_ids[1] = 9;
    t.enemy_ids[2] = 7;
    ASSERT_TRUE(t.rebuild_index());
    EXPECT_EQ(t.index_of(7), 2);
    t.enemy_ids[2] = 4;
    EXPECT_FALSE(t.rebuild_index());
    EXPECT_FALSE(t.set_size(EnemyTable::CAPACITY + 1));
}

// Runs the same random sets and erases on both maps. Keys come from just 400 values, so
// overwrites, erases of absent keys and reinsertions all come up often.
TEST(FixedIdMapTest, AgreesWithAnOrdinaryMapUnderChurn) {
    FixedIdMap m;
    std::map<int32_t, int32_t> ref;
    RandomStream r(3);
    for (int i = 0; i < 20000; ++i) {
        const int32_t key = static_cast<int32_t>(r.randi_range(1, 400));
        // New entries stop at 300, so every set is expected to succeed; past that the step erases
        // instead.
        if (r.randf() < 0.55 && ref.size() < 300) {
            const int32_t v = static_cast<int32_t>(r.randi_range(0, 1000));
            ASSERT_TRUE(m.set(key, v));
            ref[key] = v;
        } else {
            ASSERT_EQ(m.erase(key), ref.erase(key) == 1) << "op " << i;
        }
        ASSERT_EQ(m.size(), ref.size());
    }
    for (int32_t key = 1; key <= 400; ++key) {
        const auto it = ref.find(key);
        // An absent key reads as -1, which cannot be mistaken for a stored value because those run
        // from 0 to 1000.
        ASSERT_EQ(m.get(key), it == ref.end() ? -1 : it->second) << "key " << key;
    }
    const auto entries = m.sorted_entries();
    ASSERT_EQ(entries.size(), ref.size());
    // A std::map iterates by rising key, which is the order sorted_entries must give.
    const std::vector<std::pair<int32_t, int32_t>> want(ref.begin(), ref.end());
    EXPECT_EQ(entries, want);
}

TEST(BattleRecords, RoundTripAndRefusals) {
    Projectile p;
    p.id = 12;
    p.kind = ProjectileKind::homing;
    p.module = 7;
    p.position = {10, 20};
    p.previous = {9, 19};
    p.velocity = {235, 0};
    p.target_id = 4;
    p.ttl = 6.0;
    p.damage = 28.5;
    p.radius = 3;
    p.timer = 0.0;
    p.hit_ids.push_back(4);
    p.hit_ids.push_back(8);
    p.rank = 2;
    p.explosion_radius = 38;
    const Dict pd = p.to_dict();
    EXPECT_EQ(pd.get("kind").as_text(), "homing");
    EXPECT_EQ(Projectile::from_dict(pd), p);
    Dict old = pd;  // older saves lack the late keys
    old.erase("secondary");
    old.erase("generation");
    old.erase("explosion_radius");
    ASSERT_TRUE(Projectile::from_dict(old).has_value());
    // The missing key reads as 0.0, not as the 38 set above.
    EXPECT_EQ(Projectile::from_dict(old)->explosion_radius, 0.0);
    Dict bad_kind = pd;
    bad_kind.set("kind", "arrow");
    EXPECT_FALSE(Projectile::from_dict(bad_kind).has_value());
    Dict bad_ttl = pd;
    // An integer is refused for a real key, even though 6 equals the stored 6.0.
    bad_ttl.set("ttl", 6);
    EXPECT_FALSE(Projectile::from_dict(bad_ttl).has_value());

    FocusBeam f;
    f.from = {1, 2};
    f.to = {3, 4};
    f.ttl = 1.1;
    f.duration = 1.1;
    f.damage = 9;
    f.target_id = 5;
    f.radius = 15;
    EXPECT_EQ(FocusBeam::from_dict(f.to_dict()), f);
    Dict fd = f.to_dict();
    // Unlike the projectile's late keys, this one has no default.
    fd.erase("radius");
    EXPECT_FALSE(FocusBeam::from_dict(fd).has_value());

    const ReflectedHit h{33, 1.5};
    EXPECT_EQ(ReflectedHit::from_dict(h.to_dict()), h);
    EXPECT_FALSE(ReflectedHit::from_dict(Dict{{"id", 1.0}, {"damage", 1.0}}).has_value());

    const DraftContext c{DraftKind::boss, 3, 7};
    EXPECT_EQ(DraftContext::from_dict(c.to_dict()), c);
    EXPECT_FALSE(
        DraftContext::from_dict(Dict{{"kind", "rare"}, {"required", 1}, {"source_stage", 1}})
            .has_value());

    ChainHistory ch;
    ch.push({1, 1}, 0.5f);
    ch.push({2, 2}, 0.6f);
    EXPECT_EQ(ChainHistory::from_dict(ch.to_dict()), ch);
    // Times that run backwards, 0.6 then 0.5, refuse the history.
    const Dict backwards{{"positions", Vec2Array{{1, 1}, {2, 2}}},
                         {"times", Float32Array{0.6f, 0.5f}}};
    EXPECT_FALSE(ChainHistory::from_dict(backwards).has_value());
    // A history without points is refused as well, even though its two arrays agree in length.
    const Dict empty{{"positions", Vec2Array{}}, {"times", Float32Array{}}};
    EXPECT_FALSE(ChainHistory::from_dict(empty).has_value());
}

// Eleven pushes numbered 0 to 10 overflow the eight places, so 0, 1 and 2 drop out. The rest stay
// oldest first: 3 at the front and 10 at index 7.
TEST(BattleRecords, ChainHistoryKeepsTheNewestEight) {
    ChainHistory h;
    for (int i = 0; i < 11; ++i) h.push({static_cast<float>(i), 0}, static_cast<float>(i));
    ASSERT_EQ(h.count, 8);
    EXPECT_EQ(h.times[0], 3.0f);
    EXPECT_EQ(h.positions[7].x, 10.0f);
}

}  // namespace
}  // namespace zivolo
