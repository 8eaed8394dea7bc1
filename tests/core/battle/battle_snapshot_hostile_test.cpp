/*
 * Damages saved battle records at random and checks that restore either refuses them without
 * changing the battle or yields one that can go on running. The first test alters values inside a
 * decoded record through the mutate functions, which call each other down the nested structure.
 * The second flips bits in the encoded bytes, so that the decoder stands in front of restore. Both
 * keep a snapshot of the target and return to it after an accepted record, so rounds do not
 * influence one another. Fixed seeds make a failing round repeatable with the same standard
 * library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "platform/value_codec.hpp"
#include "support/battle_snapshot_fixtures.hpp"

namespace zivolo {
namespace {

using namespace fixtures;
using Rng = std::mt19937_64;

// Values a damaged or forged save is likely to hold.
const int64_t INTS[] = {0,
                        -1,
                        1,
                        2,
                        3,
                        4,
                        7,
                        8,
                        11,
                        12,
                        24,
                        221,
                        320,
                        std::numeric_limits<int32_t>::max(),
                        int64_t{std::numeric_limits<int32_t>::max()} + 1,
                        std::numeric_limits<int64_t>::max(),
                        std::numeric_limits<int64_t>::min()};
// Not-a-number, both infinities, negative zero and very large or tiny values sit beside ordinary
// ones, since a simple range comparison can let NaN through.
const double REALS[] = {0.0,
                        -0.0,
                        -1.0,
                        0.5,
                        1.0,
                        150.0,
                        300.0,
                        1e-300,
                        1e9,
                        2e9,
                        1e300,
                        -1e300,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
const char* const TEXTS[] = {
    "",       "campaign",    "endless", "boss",          "regular", "hard", "perfect",
    "homing", "core_charge", "cannon",  "combo:bulwark", "bulwark", "x"};

template <class T, size_t N>
const T& pick(Rng& rng, const T (&items)[N]) {
    // The upper bound of the distribution is inclusive, hence N - 1.
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Needs n above zero: for 0 the subtraction would wrap to the largest size_t and the result would
// be no valid index. Callers check for empty containers first.
size_t index_below(Rng& rng, size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(rng);
}

// Gives ten kinds of value equal chances. The arrays get 0 to 13 elements, so some have a length
// that a fixed-size field expects and fail, if at all, on their content.
Value any_value(Rng& rng) {
    switch (index_below(rng, 10)) {
        case 0:
            return Value();
        case 1:
            return Value(rng() % 2 == 0);
        case 2:
            return Value(pick(rng, INTS));
        case 3:
            return Value(pick(rng, REALS));
        case 4:
            return Value(pick(rng, TEXTS));
        case 5:
            return Value(Vec2{pick(rng, REALS), pick(rng, REALS)});
        case 6:
            return Value(List{Value(pick(rng, INTS))});
        case 7:
            return Value(Dict{{Key(pick(rng, INTS)), Value(pick(rng, INTS))}});
        case 8:
            return Value(Int32Array(index_below(rng, 14), static_cast<int32_t>(pick(rng, INTS))));
        default:
            return Value(Float32Array(index_below(rng, 14), static_cast<float>(pick(rng, REALS))));
    }
}

// Declared early because mutate_dict and mutate_value call each other.
void mutate_value(Rng& rng, Value& v, int depth);

void mutate_dict(Rng& rng, Dict& d, int depth) {
    // An empty dictionary has no entry to choose, so it gets a new one. Otherwise one call in
    // eight sets an integer key, which may be foreign to the record.
    if (d.empty() || index_below(rng, 8) == 0) {
        d.set(Key(pick(rng, INTS)), any_value(rng));
        return;
    }
    DictEntry& e = d.at(index_below(rng, d.size()));
    switch (index_below(rng, 6)) {
        case 0:
            // The key is copied first, because e refers to the entry being erased. After the erase
            // e must not be used, so the function returns at once.
            d.erase(Key(e.key));
            return;
        case 1:
            e.value = any_value(rng);
            return;
        default:
            mutate_value(rng, e.value, depth + 1);
            return;
    }
}

// Changes the length by one in half of the calls and otherwise overwrites an element with the
// extreme value. An empty array can grow but is left alone by the other two choices.
template <class T>
void mutate_array(Rng& rng, std::vector<T>& a, T extreme) {
    switch (index_below(rng, 4)) {
        case 0:
            if (!a.empty())
                a.erase(a.begin() + static_cast<std::ptrdiff_t>(index_below(rng, a.size())));
            return;
        case 1:
            a.push_back(a.empty() ? extreme : a[index_below(rng, a.size())]);
            return;
        default:
            if (!a.empty()) a[index_below(rng, a.size())] = extreme;
            return;
    }
}

void mutate_value(Rng& rng, Value& v, int depth) {
    // Bounds the recursion. Top-level values of a record start at depth 0, so something nested
    // four levels below is replaced outright and not searched further.
    if (depth > 3) {
        v = any_value(rng);
        return;
    }
    switch (v.type()) {
        case Value::Type::Int: {
            const int64_t old = v.as_int();
            // Wrapping, so the extremes stay extremes instead of overflowing.
            const auto wrap = [](uint64_t x) { return static_cast<int64_t>(x); };
            const uint64_t u = static_cast<uint64_t>(old);
            // For 5 the neighbours are 6, 4, -5 and 10. Negating the smallest int64_t gives the
            // same number again, and adding one to the largest gives the smallest.
            const int64_t near[] = {wrap(u + 1), wrap(u - 1), wrap(0 - u), wrap(u * 2)};
            v = Value(index_below(rng, 2) == 0 ? pick(rng, INTS) : pick(rng, near));
            return;
        }
        case Value::Type::Real: {
            const double old = v.as_real();
            // Small steps matter as much as extremes: a nudge of 1e-7 stays inside a range check
            // but breaks an exact comparison. NaN stays NaN in each of these.
            const double near[] = {old + 0.5, old - 0.5, -old, old * 2.0, old + 1e-7};
            v = Value(index_below(rng, 2) == 0 ? pick(rng, REALS) : pick(rng, near));
            return;
        }
        case Value::Type::Bool:
            v = Value(!v.as_bool());
            return;
        case Value::Type::Text:
            v = Value(pick(rng, TEXTS));
            return;
        case Value::Type::Vec2:
            // One coordinate is kept, so the pair is half valid and a check of y alone would not
            // notice.
            v = Value(Vec2{pick(rng, REALS), v.get<Vec2>()->y});
            return;
        case Value::Type::Int32Array:
            // The cast keeps the low 32 bits, so the largest int64_t arrives as -1 and the
            // smallest as 0.
            mutate_array(rng, *v.get<Int32Array>(), static_cast<int32_t>(pick(rng, INTS)));
            return;
        case Value::Type::Float32Array:
            mutate_array(rng, *v.get<Float32Array>(), static_cast<float>(pick(rng, REALS)));
            return;
        case Value::Type::Vec2Array:
            mutate_array(rng, *v.get<Vec2Array>(),
                         Vec2f{static_cast<float>(pick(rng, REALS)), 0.0f});
            return;
        case Value::Type::Bytes:
            mutate_array(rng, *v.get<Bytes>(), static_cast<uint8_t>(pick(rng, INTS)));
            return;
        case Value::Type::List: {
            List& l = *v.list();
            // A sixth of the calls duplicate an element. A fifth of the remaining five sixths,
            // again a sixth, remove one, and two thirds go deeper into an element. Duplicates test
            // for entries that must be unique.
            if (l.empty() || index_below(rng, 6) == 0) {
                l.push_back(l.empty() ? any_value(rng) : l[index_below(rng, l.size())]);
            } else if (index_below(rng, 5) == 0) {
                l.erase(l.begin() + static_cast<std::ptrdiff_t>(index_below(rng, l.size())));
            } else {
                mutate_value(rng, l[index_below(rng, l.size())], depth + 1);
            }
            return;
        }
        case Value::Type::Dict:
            mutate_dict(rng, *v.dict(), depth);
            return;
        default:
            v = any_value(rng);
            return;
    }
}

// One to three damages anywhere in the record: a key dropped, a value of
// another type, or a value, an element or a nested key changed.
Dict mutated(Rng& rng, const Dict& base) {
    // Works on a copy, so the base can serve later rounds. The base needs at least three entries,
    // as two may be erased before the third choice. A damage can also leave a value as it was, for
    // example by picking the same text.
    Dict d = base;
    const size_t count = 1 + index_below(rng, 3);
    for (size_t k = 0; k < count; ++k) {
        DictEntry& e = d.at(index_below(rng, d.size()));
        switch (index_below(rng, 10)) {
            case 0:
                d.erase(Key(e.key));
                break;
            case 1:
                e.value = any_value(rng);
                break;
            default:
                mutate_value(rng, e.value, 0);
                break;
        }
    }
    return d;
}

// What every battle that took a record must keep while it steps.
void expect_sound(const BattleSimulation& b, const std::string& where) {
    // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
    // line.
    ASSERT_LE(b.enemies.size(), BattleSimulation::MAX_ENEMIES) << where;
    for (int i = 0; i < b.enemies.size(); ++i) {
        // The lookup from id to index must agree with the array order; a duplicate id in a record
        // would break this for one of the two enemies.
        ASSERT_EQ(b.enemies.index_of(b.enemies.enemy_ids[static_cast<size_t>(i)]), i) << where;
    }
    ASSERT_LE(b.projectiles.size(), static_cast<size_t>(BattleSimulation::MAX_PROJECTILES));
    ASSERT_LE(b.focus_beams.size(), static_cast<size_t>(BattleSimulation::MAX_FOCUS_BEAMS));
    // Whatever it has become, it can still be saved and taken back.
    auto probe = std::make_unique<BattleSimulation>();
    EXPECT_TRUE(probe->restore(b.snapshot())) << where;
}

TEST(BattleSnapshotHostile, DamagedRecordsAreRefusedWholeOrRestoreSoundly) {
    auto campaign = battle(13);
    campaign->configure_campaign(5, true);
    for (int i = 0; i < 40; ++i) campaign->step(1.0 / 30.0);
    auto chained = battle(14);
    arm(*chained, {0, 2, 5, 8});
    add_chain(*chained, 4);
    add_chain(*chained, 2);
    Waves::spawn_enemy(*chained, 12, false);
    // Four different shapes of record: linked enemies with several weapons, a hard campaign, a
    // busy endless run, and the state nested in a wave checkpoint. With 2000 rounds each is
    // damaged 500 times.
    const Dict bases[] = {
        enrich(chained->snapshot()),
        campaign->snapshot(),
        busy_endless(15)->snapshot(),
        *chained->get_wave_checkpoint().get("state").dict(),
    };

    Rng rng(20261231);
    auto target = busy_endless(16);
    const Dict untouched = target->snapshot();
    int accepted = 0;
    constexpr int ROUNDS = 2000;
    for (int round = 0; round < ROUNDS; ++round) {
        const Dict& base = bases[static_cast<size_t>(round) % std::size(bases)];
        const Dict record = mutated(rng, base);
        const std::string where = "round " + std::to_string(round);
        if (!target->restore(record)) {
            // A refusal has to be complete. Comparing whole snapshots catches a restore that wrote
            // some fields before it met the bad one.
            ASSERT_EQ(target->snapshot(), untouched) << where;
            continue;
        }
        ++accepted;
        // Some bad values would show only in use, so the battle runs for 0.2 s before it is
        // checked.
        for (int i = 0; i < 6; ++i) target->step(1.0 / 30.0);
        target->drain_events();
        expect_sound(*target, where);
        ASSERT_TRUE(target->restore(untouched)) << where;
    }
    // Some damages are harmless (a real nudged, a flag flipped) and must pass.
    EXPECT_GT(accepted, ROUNDS / 20);
    // The bounds keep the test meaningful: over 100 of the 2000 records must pass, so restore is
    // not refusing everything, and at least one must be refused.
    EXPECT_LT(accepted, ROUNDS);
}

TEST(BattleSnapshotHostile, DamagedBytesNeverReachTheBattleHalfWay) {
    const auto b = busy_endless(17);
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(b->snapshot()));
    ASSERT_TRUE(bytes.has_value());
    Rng rng(7);
    auto target = busy_endless(18);
    const Dict untouched = target->snapshot();
    for (int round = 0; round < 300; ++round) {
        // Damages a fresh copy in each round, so the flips do not add up. Up to four bits change;
        // hitting the same bit twice restores it.
        Bytes damaged = *bytes;
        for (int k = 0; k < 4; ++k)
            damaged[index_below(rng, damaged.size())] ^=
                static_cast<uint8_t>(1u << index_below(rng, 8));
        const std::optional<Value> v = ValueCodec::decode(damaged);
        // Bytes that do not decode, or decode to something other than a dictionary, end the round
        // here, as restore takes a dictionary.
        if (!v || !v->is_dict()) continue;
        if (target->restore(*v->dict())) {
            for (int i = 0; i < 4; ++i) target->step(1.0 / 30.0);
            expect_sound(*target, "round " + std::to_string(round));
            ASSERT_TRUE(target->restore(untouched));
        } else {
            ASSERT_EQ(target->snapshot(), untouched) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace zivolo
