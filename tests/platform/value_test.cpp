/*
 * Covers Value, its record type Dict, the Key type and the tolerant comparison approx_equal. Dict
 * is checked as an ordered map: entries stay in the order they were added, an erase closes the
 * gap, and integer and text keys never match each other. Records are grown, copied, moved and
 * erased at small and large sizes, because lookups have to agree with the entry order after each
 * of these. The last test also passes records between threads.
 */
#include "platform/value.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zivolo;

TEST(Value, ReportsExactTypes) {
    struct Case {
        const char* name;
        Value value;
        Value::Type type;
    };
    const Case cases[] = {
        {"nil", Value(), Value::Type::Nil},
        {"bool", Value(true), Value::Type::Bool},
        {"int", Value(3), Value::Type::Int},
        {"real", Value(3.0), Value::Type::Real},
        {"text", Value("x"), Value::Type::Text},
        {"vec2", Value(Vec2{1, 2}), Value::Type::Vec2},
        {"rect2", Value(Rect2{1, 2, 3, 4}), Value::Type::Rect2},
        {"list", Value(List{Value(1)}), Value::Type::List},
        {"bytes", Value(Bytes{1, 2}), Value::Type::Bytes},
        {"int32 array", Value(Int32Array{1}), Value::Type::Int32Array},
        {"float32 array", Value(Float32Array{1.5f}), Value::Type::Float32Array},
        {"vec2 array", Value(Vec2Array{{1, 2}}), Value::Type::Vec2Array},
        {"dict", Value(Dict{{"a", 1}}), Value::Type::Dict},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.type(), c.type) << c.name;
    EXPECT_NE(Value(Int32Array{1, 2}), Value(List{Value(1), Value(2)}));
    // Equality includes the type, so an int and a real of the same amount differ.
    EXPECT_NE(Value(1), Value(1.0));
}

TEST(Dict, KeepsInsertionOrderAndSeparatesKeyKinds) {
    Dict d;
    for (int i = 40; i > 0; --i) d.set(Key(std::to_string(i)), i);
    d.set(Key(int64_t{5}), "int five");
    // The texts run from 40 down to 1, so "5" sits at index 40 - 5 = 35. Setting it again keeps
    // that place and the size: 40 texts and the integer 5 make 41.
    d.set("5", 500);  // replaces in place
    ASSERT_EQ(d.size(), 41u);
    EXPECT_EQ(d.at(0).key, Key("40"));
    EXPECT_EQ(d.at(35).value, Value(500));
    EXPECT_EQ(d.get(Key(int64_t{5})).as_text(), "int five");
    EXPECT_TRUE(d.erase("40"));
    EXPECT_EQ(d.at(0).key, Key("39"));
    // The erase moved the later entries down by one, and lookup by key has to follow them to their
    // new places.
    EXPECT_EQ(d.get("39").as_int(), 39);
    Dict copy = d;
    // Changing the copy must leave the original as it was, whether or not the two share storage
    // until then.
    copy.set("39", 0);
    EXPECT_EQ(d.get("39").as_int(), 39);
    EXPECT_NE(copy, d);
}

TEST(ApproxEqual, UsesRelativeAndAbsoluteTolerance) {
    // The allowed difference lies between 0.000009 and 0.00002 near 1, and between 0.5 and 1.5
    // near 100000, so it grows with the numbers. Against 0 a relative limit would allow nothing,
    // so the last check needs the absolute one.
    EXPECT_TRUE(approx_equal(1.0, 1.000009));
    EXPECT_FALSE(approx_equal(1.0, 1.00002));
    EXPECT_TRUE(approx_equal(100000.0, 100000.5));
    EXPECT_FALSE(approx_equal(100000.0, 100001.5));
    EXPECT_TRUE(approx_equal(Vec2{0, 1}, Vec2{0.000001, 1}));
}

TEST(ApproxEqual, ComparesValuesDeeply) {
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool equal;
    };
    // The tolerance reaches reals inside lists, records and packed float arrays. Types, integers,
    // lengths, keys and the order of keys must still match exactly.
    const Case cases[] = {
        {"reals within tolerance", Value(2.0), Value(2.000001), true},
        {"int is not a real", Value(2), Value(2.0), false},
        {"float32 arrays", Value(Float32Array{1.0f, 2.0f}), Value(Float32Array{1.000001f, 2.0f}),
         true},
        {"float32 arrays of other length", Value(Float32Array{1.0f}),
         Value(Float32Array{1.0f, 2.0f}), false},
        {"vec2 arrays", Value(Vec2Array{{1, 2}}), Value(Vec2Array{{1, 2.1f}}), false},
        {"rect2", Value(Rect2{0, 0, 10, 10}), Value(Rect2{0, 0, 10.000001, 10}), true},
        {"int32 arrays exactly", Value(Int32Array{1}), Value(Int32Array{2}), false},
        {"nested record", Value(Dict{{"p", Vec2{1, 1}}, {"l", List{Value(0.5)}}}),
         Value(Dict{{"p", Vec2{1, 1.000001}}, {"l", List{Value(0.500001)}}}), true},
        {"record keys in other order", Value(Dict{{"a", 1}, {"b", 2}}),
         Value(Dict{{"b", 2}, {"a", 1}}), false},
        {"int key against text key", Value(Dict{{1, 0}}), Value(Dict{{"1", 0}}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(approx_equal(c.a, c.b), c.equal) << c.name;
}

TEST(Dict, LargeRecordsFindKeysAfterCopyAndErase) {
    Dict d;
    for (int i = 0; i < 40; ++i) d.set(Key(int64_t{i}), i * 10);
    Dict copy = d;
    // Erasing 30 of 40 entries takes the copy from a large record to a small one, and the
    // remaining keys must still be found. The original keeps its entries.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(copy.erase(Key(int64_t{i}))) << "erase " << i;
    EXPECT_EQ(copy.size(), 10u);
    EXPECT_EQ(copy.get(Key(int64_t{35})).as_int(), 350);
    EXPECT_FALSE(copy.contains(Key(int64_t{3})));
    EXPECT_EQ(d.get(Key(int64_t{3})).as_int(), 30);
    Dict moved = std::move(copy);
    EXPECT_EQ(moved.get(Key(int64_t{39})).as_int(), 390);
    moved.set(Key(int64_t{3}), 3);
    // Keys 30 to 39 take up indexes 0 to 9, so the erased key 3 comes back at the end and not at
    // its old place.
    EXPECT_EQ(moved.at(10).key, Key(int64_t{3}));
}

TEST(Dict, ARecordThatKeepsGrowingFindsEveryKeyByEachWayOfAdding) {
    Dict d;
    for (int i = 0; i < 700; ++i) {
        const Key text(std::to_string(i));
        // Three ways of adding take turns, and the text of i is new on each pass. That is why the
        // last branch may dereference insert_new at once: it returns null only for a key already
        // present, as the check after the branches shows.
        if (i % 3 == 0) {
            d.set(text, i);
        } else if (i % 3 == 1) {
            d.append_distinct(text, i);
        } else {
            *d.insert_new(text) = Value(i);
        }
        d.set(Key(int64_t{i}), -i);
        EXPECT_EQ(d.insert_new(text), nullptr) << i;
    }
    ASSERT_EQ(d.size(), 1400u);
    const Dict copy = d;
    for (int i = 0; i < 700; ++i) {
        // The fallbacks are numbers that cannot be expected here: i is never -1 and -i is never 1.
        // With a fallback of 0, a missing entry for i = 0 would go unnoticed.
        EXPECT_EQ(copy.get(Key(std::to_string(i))).as_int(-1), i);
        EXPECT_EQ(copy.get(Key(int64_t{i})).as_int(1), -i);
        // Each pass adds a text key and then an integer key, so the text of i is at 2 * i and the
        // integer right after it.
        EXPECT_EQ(copy.at(static_cast<size_t>(2 * i)).key, Key(std::to_string(i)));
    }
    EXPECT_FALSE(copy.contains(Key("700")));
    EXPECT_FALSE(copy.contains(Key(int64_t{-1})));
    EXPECT_TRUE(d.erase(Key("0")));
    EXPECT_EQ(d.get(Key("699")).as_int(), 699);
    // With the text "0" gone, the integer 0 that followed it is now first.
    EXPECT_EQ(d.at(0).key, Key(int64_t{0}));
}

TEST(Key, TextsOfEveryLengthCopyMoveAndCompareByTheirBytes) {
    // The lengths lie on both sides of 8, 16 and 24 bytes, so a mistake in storing or comparing
    // text at such a boundary would show.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 25u, 40u}) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
        const Key key(text);
        EXPECT_TRUE(key.is_text());
        EXPECT_EQ(key.as_text(), text) << n;
        EXPECT_EQ(Key(std::string_view(text)), key) << n;
        EXPECT_EQ(Key(text.c_str()).hash(), key.hash()) << n;
        EXPECT_TRUE(key.is_text(text)) << n;
        EXPECT_FALSE(key.is_text(text + "!")) << n;
        // Calling back() on an empty string is undefined, and n - 1 would wrap around to a huge
        // length.
        if (n > 0) {
            std::string other = text;
            // The texts hold only letters, so # always changes the last byte, the one a comparison
            // that stops early would miss.
            other.back() = '#';
            EXPECT_NE(Key(other), key) << n;
            EXPECT_FALSE(key.is_text(other)) << n;
            EXPECT_NE(Key(text.substr(0, n - 1)), key) << n;
        }
        Key copy = key;
        Key moved = std::move(copy);
        EXPECT_EQ(moved, key) << n;
        // Reading a moved-from object is intended here: Key promises an empty text afterwards, not
        // just some valid state.
        EXPECT_EQ(copy.as_text(), "") << "a moved-from key is an empty text";
        copy = moved;
        // Overwrites the text the copy was made from. The copy must still hold its own.
        moved = Key(int64_t{7});
        EXPECT_EQ(copy.as_text(), text) << n;
        EXPECT_EQ(moved.as_int(), 7);
        EXPECT_NE(moved, key);
    }
    // An integer 0 and an empty text are different keys. Asking a key for the other kind gives 0
    // or an empty text instead of failing.
    EXPECT_NE(Key(int64_t{0}), Key(""));
    EXPECT_FALSE(Key(int64_t{0}).is_text(""));
    EXPECT_EQ(Key().as_text(), "");
    EXPECT_EQ(Key("x").as_int(), 0);
    EXPECT_EQ(Key(int64_t{-3}).as_text(), "");
}

// Records of every size, dropped and made again many times over (more than the
// thread keeps), made on one thread and dropped on another, before and after
// that thread ends: each keeps exactly its own entries.
TEST(Dict, RecordsMadeAgainOverFreedOnesKeepTheirEntries) {
    const auto record = [](int size, int seed) {
        Dict d;
        d.reserve(static_cast<size_t>(size));
        // The value carries the seed, so an entry left over from another record is recognised:
        // seed 3 gives 3000, 3001 and so on. Sizes stay below 1000, so the numbers of two seeds
        // never overlap.
        for (int i = 0; i < size; ++i) d.append_distinct(Key(int64_t{i}), Value(seed * 1000 + i));
        return d;
    };
    const auto holds = [](const Dict& d, int size, int seed) {
        if (d.size() != static_cast<size_t>(size)) return false;
        for (int i = 0; i < size; ++i) {
            // The fallback -1 cannot be an expected value, since that would take i = 999.
            if (d.get(Key(int64_t{i})).as_int(-1) != seed * 1000 + i) return false;
        }
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<Dict> made;
        for (int n = 0; n < 4000; ++n) made.push_back(record(n % 70, n));
        // Replaces every second record while its neighbours stay alive, so storage is given back
        // and taken again between records in use. Record 72 goes from 2 entries to 7, and its seed
        // from 72 to -72.
        for (int n = 0; n < 4000; n += 2) made[static_cast<size_t>(n)] = record(n % 13, -n);
        for (int n = 0; n < 4000; ++n) {
            const bool even = n % 2 == 0;
            ASSERT_TRUE(holds(made[static_cast<size_t>(n)], even ? n % 13 : n % 70, even ? -n : n))
                << round << " " << n;
        }
    }

    std::vector<Dict> from_worker;
    std::vector<Dict> for_worker;
    for (int n = 0; n < 500; ++n) for_worker.push_back(record(n % 40, n));
    // The worker uses both vectors by reference, and the main thread leaves them alone until the
    // join. It fills one with new records, drops those made on the main thread and makes others in
    // their place.
    std::thread worker([&] {
        for (int n = 0; n < 500; ++n) from_worker.push_back(record(n % 40, -n));
        for_worker.clear();
        for (int n = 0; n < 500; ++n) for_worker.push_back(record(n % 20, n));
    });
    worker.join();
    std::vector<Dict> again;
    for (int n = 0; n < 500; ++n) {
        ASSERT_TRUE(holds(from_worker[static_cast<size_t>(n)], n % 40, -n)) << n;
        ASSERT_TRUE(holds(for_worker[static_cast<size_t>(n)], n % 20, n)) << n;
    }
    // These records were made on a thread that has ended by now. Dropping them here and building
    // new ones at once checks that storage from that thread can be given back and used again
    // without mixing up entries.
    from_worker.clear();
    for_worker.clear();
    for (int n = 0; n < 500; ++n) again.push_back(record(n % 40, n));
    for (int n = 0; n < 500; ++n) ASSERT_TRUE(holds(again[static_cast<size_t>(n)], n % 40, n)) << n;
}
