/*
 * Checks the binary form of Value in both directions: what is encoded must decode to an equal
 * value of the same type, and what the decoder accepts must encode back to the same bytes. A value
 * is a tag byte followed by its body, with counts and lengths as four little-endian bytes; an
 * envelope puts one more such length in front of a keyed record. Small helpers build those bytes
 * by hand, so malformed input can be made that the encoder would refuse to write. The last test
 * applies repeatable random damage to a realistic record and holds the decoder to the same rule.
 */
#include "platform/value_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace zivolo;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure it
// returns empty bytes, which the decoder refuses, so the caller's own check fails as well.
Bytes encode_ok(const Value& v) {
    std::optional<Bytes> b = ValueCodec::encode(v);
    EXPECT_TRUE(b.has_value());
    return b.value_or(Bytes{});
}

// Shifting instead of copying memory gives the same order on any machine: 258 becomes 02 01 00 00.
Bytes le32(uint32_t n) {
    return Bytes{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                 static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
}

// Joins the parts in order, so a table row can spell out tag, length and body separately.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The tag in the encoded bytes is the number of the enum entry, so renumbering Value::Type changes
// what existing bytes mean.
uint8_t tag(Value::Type t) {
    return static_cast<uint8_t>(t);
}

// A small battle as the snapshot keeps it: packed enemy columns, a few keyed
// records for projectiles and slots, integer-keyed ledgers and settings.
Dict battle_like_record(int enemies, int projectiles) {
    // Built without random numbers: equal arguments give equal records and therefore equal bytes,
    // which the damage test needs to be repeatable.
    Dict r;
    r.set("version", 8);
    r.set("seed", int64_t{1841});
    r.set("rng_state", int64_t{-6'148'914'691'236'517'206});
    r.set("rhythm_time", 12.631578);
    r.set("mode", "endless");
    r.set("paused", false);
    r.set("arena", Rect2{0, 0, 540, 960});
    r.set("core_position", Vec2{270, 480});
    Float32Array hp, speed;
    Int32Array kind;
    Vec2Array pos;
    // The four columns grow together, so one index is the same enemy in each. Enemy 8 gets hp 84,
    // speed 41, kind 8 and position (24, 952).
    for (int i = 0; i < enemies; ++i) {
        hp.push_back(10.5f * static_cast<float>(i));
        speed.push_back(40.0f + static_cast<float>(i % 7));
        kind.push_back(i % 24);
        pos.push_back(Vec2f{static_cast<float>(i) * 3.0f, 960.0f - static_cast<float>(i)});
    }
    Dict table;
    table.set("hp", hp);
    table.set("speed", speed);
    table.set("kind", kind);
    table.set("position", pos);
    r.set("enemies", table);
    List shots;
    for (int i = 0; i < projectiles; ++i) {
        // The products are doubles even for i = 0, so damage is stored as the real 0.0 there and
        // not as an int, while module stays an int.
        shots.push_back(Dict{{"module", i % 12},
                             {"position", Vec2{1.5 * i, 2.5 * i}},
                             {"damage", 3.25 * i},
                             {"pierce", i % 2 == 0}});
    }
    r.set("projectiles", shots);
    Dict slots;
    // Slots 0 and 3 hold -1 and the others their own index. The int64_t key makes these integer
    // keys, unlike the text keys around them.
    for (int i = 0; i < 6; ++i) slots.set(int64_t{i}, i % 3 == 0 ? Value(-1) : Value(i));
    r.set("slots", slots);
    r.set("levels", Int32Array{1, 0, 3});
    r.set("notes", Bytes{0, 1, 2, 254, 255});
    r.set("title", "Сектор 3 — ёлка");
    // The last item is a nil, so the record also covers an empty place inside a list.
    r.set("drafts", List{Value("cannon:projectiles"), Value("core:damage"), Value()});
    return r;
}

}  // namespace

TEST(ValueCodec, EveryTypeRoundTripsWithItsExactType) {
    struct Case {
        const char* name;
        Value value;
    };
    const Case cases[] = {
        {"nil", Value()},
        {"bool true", Value(true)},
        {"bool false", Value(false)},
        {"int min", Value(std::numeric_limits<int64_t>::min())},
        {"int max", Value(std::numeric_limits<int64_t>::max())},
        {"real", Value(-0.631578)},
        {"real negative zero", Value(-0.0)},
        {"real infinity", Value(std::numeric_limits<double>::infinity())},
        {"empty text", Value("")},
        {"text", Value("Не удалось сохранить бой.")},
        {"vec2", Value(Vec2{-1.25, 1e300})},
        {"rect2", Value(Rect2{1, 2, 3, 4.5})},
        {"empty list", Value(List{})},
        {"list of mixed", Value(List{Value(1), Value(1.0), Value("1"), Value(Int32Array{1})})},
        {"bytes", Value(Bytes{0, 255, 7})},
        {"int32 array", Value(Int32Array{std::numeric_limits<int32_t>::min(), 0, 7})},
        {"float32 array", Value(Float32Array{1.5f, -0.0f, 3.0e38f})},
        {"vec2 array", Value(Vec2Array{{1, 2}, {-3, 4.5f}})},
        {"empty dict", Value(Dict{})},
        {"nested dict", Value(Dict{{"a", Dict{{int64_t{7}, List{Value(Dict{})}}}}})},
    };
    for (const auto& c : cases) {
        std::optional<Value> back = ValueCodec::decode(encode_ok(c.value));
        // ASSERT, because the checks below dereference the result.
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(back->type(), c.value.type()) << c.name;
        EXPECT_EQ(*back, c.value) << c.name;
    }
    // -0.0 == 0.0, so check the sign survives separately.
    EXPECT_TRUE(std::signbit(ValueCodec::decode(encode_ok(Value(-0.0)))->as_real()));
}

TEST(ValueCodec, NanBitsSurvive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is not equal to itself, so comparing values would fail even after a perfect round trip.
    // Encoding, decoding and encoding again compares the bits instead, for a 64-bit real and a
    // packed 32-bit one.
    Bytes once = encode_ok(Value(List{Value(nan), Value(Float32Array{std::nanf("")})}));
    std::optional<Value> back = ValueCodec::decode(once);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan(back->list()->at(0).as_real()));
    EXPECT_EQ(encode_ok(*back), once);
}

TEST(ValueCodec, KeepsInsertionOrderAndKeepsIntAndTextKeysApart) {
    Dict d;
    d.set("z", 1);
    d.set(int64_t{1}, "int one");
    d.set("1", "text one");
    d.set(int64_t{-5}, 2);
    d.set("a", 3);
    // Adds 40 entries, 100 down to 61, to the five above.
    for (int i = 100; i > 60; --i) d.set(int64_t{i}, i);  // past the hashed-index size
    std::optional<Value> back = ValueCodec::decode(encode_ok(Value(d)));
    ASSERT_TRUE(back && back->is_dict());
    const Dict& r = *back->dict();
    ASSERT_EQ(r.size(), d.size());
    // Compares entry by entry, since lookups by key alone would not notice a changed order.
    for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(r.at(i).key, d.at(i).key) << "entry " << i;
    EXPECT_EQ(r.get(int64_t{1}).as_text(), "int one");
    EXPECT_EQ(r.get("1").as_text(), "text one");
    EXPECT_TRUE(r.at(1).key.is_int());
    EXPECT_TRUE(r.at(2).key.is_text());
    EXPECT_EQ(r.get(int64_t{61}).as_int(), 61);
}

TEST(ValueCodec, PackedArraysAreNotLists) {
    Value packed(Int32Array{1, 2});
    Value list(List{Value(1), Value(2)});
    EXPECT_NE(encode_ok(packed), encode_ok(list));
    EXPECT_TRUE(ValueCodec::decode(encode_ok(packed))->is(Value::Type::Int32Array));
    EXPECT_TRUE(ValueCodec::decode(encode_ok(list))->is_list());
}

TEST(ValueCodec, RealisticRecordRoundTripsExactly) {
    Dict record = battle_like_record(220, 300);
    std::optional<Bytes> env = ValueCodec::encode_envelope(record);
    ASSERT_TRUE(env);
    std::optional<Dict> back = ValueCodec::decode_envelope_exact(*env);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
    // The second encoding must match the first byte for byte, so nothing about the record may
    // depend on how it was built.
    EXPECT_EQ(*ValueCodec::encode_envelope(*back), *env);
}

TEST(ValueCodec, RefusesMalformedInput) {
    using T = Value::Type;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Each row breaks one rule. The count rows promise more than the bytes left can hold: three
    // int32 need 12 bytes and get 8, two float pairs need 16 and get 12, and list items take at
    // least a byte each, so 0xFFFFFFFF of them cannot fit in three. In a record a key starts with
    // its own tag, 0 for an integer of eight bytes and 1 for a text with a length, which makes 2
    // unknown. The literal 13 must stay a number that no type uses.
    const Case cases[] = {
        {"empty input", {}},
        {"unknown tag", {13}},
        {"tag far out of range", {200}},
        {"bool byte 2", {tag(T::Bool), 2}},
        {"int cut short", {tag(T::Int), 1, 2, 3}},
        {"text longer than the input", cat({{tag(T::Text)}, le32(5), {'a', 'b'}})},
        {"text not UTF-8", cat({{tag(T::Text)}, le32(1), {0xC3}})},
        {"text overlong slash", cat({{tag(T::Text)}, le32(2), {0xC0, 0xAF}})},
        {"text surrogate", cat({{tag(T::Text)}, le32(3), {0xED, 0xA0, 0x80}})},
        {"list count beyond bytes left", cat({{tag(T::List)}, le32(0xFFFFFFFF), {0, 0, 0}})},
        {"dict count beyond bytes left", cat({{tag(T::Dict)}, le32(0x10000000)})},
        {"int32 array count beyond bytes left", cat({{tag(T::Int32Array)}, le32(3), Bytes(8)})},
        {"vec2 array count beyond bytes left", cat({{tag(T::Vec2Array)}, le32(2), Bytes(12)})},
        {"unknown key tag", cat({{tag(T::Dict)}, le32(1), {2}, Bytes(8), {0}})},
        {"text key not UTF-8", cat({{tag(T::Dict)}, le32(1), {1}, le32(1), {0xFF}, {0}})},
        {"repeated key",
         cat({{tag(T::Dict)}, le32(2), {1}, le32(1), {'k', 0}, {1}, le32(1), {'k', 0}})},
        {"trailing byte", {tag(T::Nil), 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ValueCodec::decode(c.bytes).has_value()) << c.name;
    }
}

TEST(ValueCodec, LimitsNestingDepth) {
    // Wraps a nil in the given number of one-item lists: depth 0 is the bare nil, depth 2 a list
    // holding a list holding nil.
    auto nested = [](size_t depth) {
        Value v;
        for (size_t i = 0; i < depth; ++i) v = Value(List{v});
        return v;
    };
    Value deepest = nested(ValueCodec::MAX_DEPTH);
    ASSERT_TRUE(ValueCodec::decode(encode_ok(deepest)));
    EXPECT_FALSE(ValueCodec::encode(nested(ValueCodec::MAX_DEPTH + 1)));

    // Hand-made bytes one level deeper than allowed, alternating lists and records.
    Bytes deep;
    // The bound is inclusive, so this makes MAX_DEPTH + 1 containers. They are written by hand
    // because the encoder refuses to produce them.
    for (size_t i = 0; i <= ValueCodec::MAX_DEPTH; ++i) {
        if (i % 2 == 0) {
            deep.push_back(tag(Value::Type::List));
            Bytes one = le32(1);
            deep.insert(deep.end(), one.begin(), one.end());
        } else {
            // A record with one entry: key tag 0 and eight zero bytes for the integer key 0. The
            // entry's value is whatever the next round, or the final nil, appends.
            Bytes entry = cat({{tag(Value::Type::Dict)}, le32(1), {0}, Bytes(8)});
            deep.insert(deep.end(), entry.begin(), entry.end());
        }
    }
    deep.push_back(tag(Value::Type::Nil));
    EXPECT_FALSE(ValueCodec::decode(deep));
}

TEST(ValueCodec, LimitsSizeAndValueCount) {
    // Encoding refuses what decoding would refuse.
    EXPECT_FALSE(ValueCodec::encode(Value(Bytes(ValueCodec::MAX_BYTES))));
    EXPECT_FALSE(ValueCodec::encode(Value(std::string("\xFF"))));
    EXPECT_FALSE(ValueCodec::encode(Value(Dict{{"\xC3", 1}})));
    // The list itself counts as a value: MAX_VALUES items make one too many, and MAX_VALUES - 1
    // items use up the budget exactly.
    EXPECT_FALSE(ValueCodec::encode(Value(List(ValueCodec::MAX_VALUES))));
    EXPECT_TRUE(ValueCodec::encode(Value(List(ValueCodec::MAX_VALUES - 1))));

    Bytes too_big(ValueCodec::MAX_BYTES + 1, tag(Value::Type::Nil));
    EXPECT_FALSE(ValueCodec::decode(too_big));

    // A list of more nils than the value budget allows.
    Bytes many = cat({{tag(Value::Type::List)}, le32(ValueCodec::MAX_VALUES)});
    // Appends as many nils as the count promises, so the list is complete and not refused for
    // being cut short.
    many.resize(many.size() + ValueCodec::MAX_VALUES, tag(Value::Type::Nil));
    EXPECT_FALSE(ValueCodec::decode(many));
}

TEST(ValueCodec, AppendLeavesBufferAloneOnFailure) {
    // The two bytes stand for data already in the buffer. A failed append must leave them and add
    // nothing, not even the tag of the refused text; a successful one writes after them.
    Bytes out{9, 9};
    EXPECT_FALSE(ValueCodec::append_encoded(Value(std::string("\xFF")), out));
    EXPECT_EQ(out, (Bytes{9, 9}));
    EXPECT_TRUE(ValueCodec::append_encoded(Value(true), out));
    EXPECT_EQ(out, (Bytes{9, 9, tag(Value::Type::Bool), 1}));
}

TEST(ValueCodec, EnvelopeLoaders) {
    Dict record{{"version", 6}, {"currency", 5}};
    Bytes env = *ValueCodec::encode_envelope(record);
    Bytes payload(env.begin() + 4, env.end());
    // Confirms that the first four bytes are the payload length before the rows below build
    // envelopes on that assumption.
    ASSERT_EQ(le32(static_cast<uint32_t>(payload.size())), Bytes(env.begin(), env.begin() + 4));
    Bytes trailing = cat({env, {0xAB, 0xCD}});
    // A correct envelope around a valid value, so the type of the payload is the only reason to
    // refuse it.
    Bytes list_payload = encode_ok(Value(List{}));
    Bytes list_env = cat({le32(static_cast<uint32_t>(list_payload.size())), list_payload});

    struct Case {
        const char* name;
        Bytes file;
        bool exact_ok;
        bool prefix_ok;
    };
    // The exact loader wants the length to cover the rest of the file, while the prefix loader
    // tolerates bytes after the record. Neither accepts a length one too small: for the exact
    // loader a byte is left over, and for the prefix loader the record is cut before its last
    // byte.
    const Case cases[] = {
        {"well formed", env, true, true},
        {"trailing bytes", trailing, false, true},
        {"three bytes", Bytes{1, 0, 0}, false, false},
        {"length zero", le32(0), false, false},
        {"length zero with bytes after", cat({le32(0), payload}), false, false},
        {"length beyond the file", cat({le32(static_cast<uint32_t>(payload.size() + 1)), payload}),
         false, false},
        {"length shorter than the record",
         cat({le32(static_cast<uint32_t>(payload.size() - 1)), payload}), false, false},
        {"record is not a keyed record", list_env, false, false},
    };
    for (const auto& c : cases) {
        std::optional<Dict> exact = ValueCodec::decode_envelope_exact(c.file);
        std::optional<Dict> prefix = ValueCodec::decode_envelope_prefix(c.file);
        EXPECT_EQ(exact.has_value(), c.exact_ok) << c.name;
        EXPECT_EQ(prefix.has_value(), c.prefix_ok) << c.name;
        if (exact) {
            EXPECT_EQ(*exact, record) << c.name;
        }
        if (prefix) {
            EXPECT_EQ(*prefix, record) << c.name;
        }
    }
}

// Damaged saves: every truncation and many deterministic mutations of a
// realistic record either fail or decode to a record that encodes back to
// exactly the same bytes.
TEST(ValueCodec, SurvivesTruncatedAndMutatedInput) {
    const Bytes good = *ValueCodec::encode_envelope(battle_like_record(12, 6));
    // Drops the four length bytes so that the damage below reaches the value decoder directly,
    // without an envelope check in front.
    const Bytes good_payload(good.begin() + 4, good.end());
    // The fixed seed and the standard's exact definition of this generator make a failing mutation
    // come back on the next run.
    std::mt19937_64 rng(20261231);
    // A plain remainder is used because the results of the library's distributions may differ
    // between implementations. n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };

    size_t decoded = 0;
    size_t refused = 0;
    auto feed = [&](const Bytes& payload) {
        std::optional<Value> v = ValueCodec::decode(payload);
        if (!v) {
            ++refused;
            return;
        }
        ++decoded;
        std::optional<Bytes> again = ValueCodec::encode(*v);
        ASSERT_TRUE(again);
        // Stricter than a round trip of values: accepted bytes must be the one encoding of what
        // they mean. A bool byte of 2 read as true would come back as 1 and fail here.
        ASSERT_EQ(*again, payload);
    };

    // Covers each proper prefix, from no bytes to all but the last.
    for (size_t len = 0; len < good_payload.size(); ++len) {
        feed(Bytes(good_payload.begin(), good_payload.begin() + static_cast<long>(len)));
    }
    constexpr int MUTATIONS = 100'000;
    Bytes m;
    for (int i = 0; i < MUTATIONS; ++i) {
        m = good_payload;
        const int edits = 1 + static_cast<int>(pick(3));
        for (int e = 0; e < edits; ++e) {
            const size_t at = pick(m.size());
            switch (pick(6)) {
                case 0:
                    m[at] ^= static_cast<uint8_t>(1u << pick(8));
                    break;
                case 1:
                    m[at] = static_cast<uint8_t>(rng());
                    break;
                case 2: {  // a wild count or length
                    // The fifth number is drawn whether or not it is picked, so each pass through
                    // this case uses up the same amount of random numbers.
                    const uint32_t wild[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF,
                                             static_cast<uint32_t>(rng())};
                    const uint32_t n = wild[pick(5)];
                    // Writes the number in little-endian order, as the format stores counts, and
                    // stops at the end of the buffer: two bytes before the end only the low two
                    // are written.
                    for (size_t k = 0; k < 4 && at + k < m.size(); ++k) {
                        m[at + k] = static_cast<uint8_t>(n >> (8 * k));
                    }
                    break;
                }
                case 3:
                    m.insert(m.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
                    break;
                case 4:
                    m.erase(m.begin() + static_cast<long>(at));
                    break;
                case 5:
                    // at may be 0, which empties the buffer.
                    m.resize(at);
                    break;
            }
            // An erase or a cut can leave nothing, and the next edit would then call pick(0), a
            // division by zero.
            if (m.empty()) m.push_back(static_cast<uint8_t>(rng()));
        }
        feed(m);
        // A failed ASSERT inside feed returns only from the lambda, so the loop has to stop
        // itself; otherwise one defect could be reported up to 100,000 times.
        if (HasFatalFailure()) return;
    }
    // The test means something only when both outcomes happen often.
    EXPECT_GT(decoded, 1000u);
    EXPECT_GT(refused, 10'000u);

    // The same damage through both envelope loaders, with the length in front.
    Bytes env = good;
    for (int i = 0; i < 2000; ++i) {
        env = good;
        env[pick(env.size())] = static_cast<uint8_t>(rng());
        // A third of the rounds are also cut short, possibly to nothing; env is copied afresh at
        // the start of the next round.
        if (i % 3 == 0) env.resize(pick(env.size()));
        std::optional<Dict> a = ValueCodec::decode_envelope_exact(env);
        std::optional<Dict> b = ValueCodec::decode_envelope_prefix(env);
        // Compared as bytes: a damaged real may have become NaN.
        if (a) {
            // Whatever the exact loader accepts, the prefix loader must accept too, and its record
            // must encode back to the whole file.
            ASSERT_TRUE(b);
            EXPECT_EQ(ValueCodec::encode_envelope(*b), env);
        }
    }
}
