/*
 * Fills the slots of a four-place battle event queue with events that use many fields, frees them,
 * writes lighter "mould" events into the same slots and compares field by field with an event
 * built outside the queue. The helpers divide the work: fill_keys dirties an event, hit_mould and
 * write_hit produce the light one, and field_differences names what differs. One test walks reuse
 * after clear, a second walks copying and removal at the front. The last pins the memory layout
 * that the leading-byte and base-byte constants describe.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/battle/battle_event.hpp"
#include "core/battle/battle_event_queue.hpp"

namespace zivolo {
namespace {

using Queue = BattleEventQueue<4>;

// Every field, set or not: a slot reused by a shorter event must not keep
// anything of the one before, even where the keys say nothing.
std::string field_differences(const BattleEvent& a, const BattleEvent& b) {
    // Collects the names of differing fields, each followed by a space. An empty result means
    // equal, which is why the tests compare it with "" and a failure prints the names.
    std::string out;
    const auto check = [&out](bool same, const char* name) {
        if (!same) out += std::string(name) + " ";
    };
#define ZIVOLO_SAME(field) check(a.field == b.field, #field)
    ZIVOLO_SAME(type);
    ZIVOLO_SAME(from);
    ZIVOLO_SAME(to);
    ZIVOLO_SAME(module);
    ZIVOLO_SAME(color);
    ZIVOLO_SAME(value);
    ZIVOLO_SAME(critical);
    ZIVOLO_SAME(boss);
    ZIVOLO_SAME(kill);
    ZIVOLO_SAME(enemy_id);
    ZIVOLO_SAME(radius);
    ZIVOLO_SAME(damage);
    ZIVOLO_SAME(projectile_id);
    ZIVOLO_SAME(manual);
    ZIVOLO_SAME(projectile);
    ZIVOLO_SAME(scheduled_time);
    ZIVOLO_SAME(kind);
    ZIVOLO_SAME(mode);
    ZIVOLO_SAME(recipe);
    ZIVOLO_SAME(name);
    ZIVOLO_SAME(ability);
    ZIVOLO_SAME(grade);
    ZIVOLO_SAME(total);
    ZIVOLO_SAME(stars);
    ZIVOLO_SAME(tier);
    ZIVOLO_SAME(count);
    ZIVOLO_SAME(streak);
    ZIVOLO_SAME(half_width);
    ZIVOLO_SAME(duration);
    ZIVOLO_SAME(angle);
    ZIVOLO_SAME(half_angle);
    ZIVOLO_SAME(quality);
    ZIVOLO_SAME(energy);
    ZIVOLO_SAME(multiplier);
    ZIVOLO_SAME(base_gain);
    ZIVOLO_SAME(hard);
    ZIVOLO_SAME(fan);
    ZIVOLO_SAME(reflected);
    ZIVOLO_SAME(repeat);
    ZIVOLO_SAME(rhythm);
    ZIVOLO_SAME(clear_ready);
#undef ZIVOLO_SAME
    // The event's own equality is asked last and reported as "keys", so a mismatch it finds still
    // shows up when the listed fields agree.
    if (!(a == b)) out += "keys ";
    return out;
}

// Sets as many extra keys as an event holds, from the first-th key on and
// round the list, each to a value unlike its blank one.
void fill_keys(BattleEvent& e, int first, uint64_t skipped = 0) {
    // Counts keys actually set, so a skipped key does not use up one of the MAX_EXTRAS places. The
    // loop ends after one trip round the list even if fewer were found.
    int set = 0;
    for (int n = 0; n < BattleEvent::KEY_COUNT && set < BattleEvent::MAX_EXTRAS; ++n) {
        const int k = (first + n) % BattleEvent::KEY_COUNT;
        // Bit k of the mask stands for key number k. Passing LEAD_KEYS leaves those keys out, and
        // passing its complement sets nothing but them.
        if ((skipped >> k) & 1u) continue;
        const EventKey key = static_cast<EventKey>(k);
        switch (BattleEvent::key_type(key)) {
            case Value::Type::Real:
                // Adding k gives neighbouring keys different values, so a number that ends up in
                // the wrong field is noticed.
                e.with(key, 7.25 + k);
                break;
            case Value::Type::Int:
                e.with(key, int64_t{900} + k);
                break;
            case Value::Type::Bool:
                e.with(key, true);
                break;
            default:
                e.with(key, "stale");
                break;
        }
        ++set;
    }
}

const BattleEvent& hit_mould() {
    // Built once on first use and then shared, so callers may hold the reference. They must copy
    // it before changing anything, as the tests do for their expected event.
    static const BattleEvent mould =
        BattleEvent::shape({EventKey::enemy_id, EventKey::critical, EventKey::boss});
    return mould;
}

// What a hit written into a slot must hold: the mould with these values.
BattleEvent write_hit(BattleEvent& e, int64_t id) {
    // Changes the event in place and returns a copy. critical is not written here, so its value
    // has to come from the mould the event was started from.
    e.type = BattleEventType::hit;
    e.from = e.to = {3.5, -2.0};
    e.module = e.color = 4;
    e.value = 12.5;
    e.enemy_id = id;
    e.boss = true;
    return e;
}

TEST(BattleEventQueue, AMouldInAUsedSlotLeavesNothingOfTheEventBefore) {
    BattleEvent expected = hit_mould();
    write_hit(expected, 77);

    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*occupy)(Queue&, int round);
    };
    const Case cases[] = {
        {"a whole event with every kind of key",
         [](Queue& q, int round) {
             BattleEvent rich = BattleEvent::make(BattleEventType::pulse, {1, 1}, {2, 2}, 12, 9);
             // Rounds 0 to 5 start at keys 0, 12, 24 and so on up to 60, taken round the list, so
             // different fields are dirtied in different rounds.
             fill_keys(rich, 12 * round);
             q.push_back(rich);
         }},
        {"a mould given keys beyond the leading bytes",
         [](Queue& q, int round) {
             BattleEvent* e = q.emplace_from(hit_mould());
             write_hit(*e, 5);
             fill_keys(*e, 12 * round, BattleEvent::LEAD_KEYS);
         }},
        {"a mould given every key of the leading bytes",
         [](Queue& q, int round) {
             BattleEvent* e = q.emplace_from(hit_mould());
             write_hit(*e, 5);
             fill_keys(*e, 12 * round, ~BattleEvent::LEAD_KEYS);
             // Checks the setup itself: with a key outside the leading ones present, this case
             // would no longer exercise what its name says.
             ASSERT_TRUE(e->lead_only());
         }},
        {"a blank event read back with texts",
         [](Queue& q, int round) {
             BattleEvent* e = q.emplace_back();
             e->with(EventKey::streak, round + 1)
                 .with(EventKey::name, "boss")
                 .with(EventKey::kind, "elite");
         }},
    };
    for (const Case& c : cases) {
        // On the heap: a slot that was never written holds whatever was there.
        auto q = std::make_unique<Queue>();
        for (int round = 0; round < 6; ++round) {
            c.occupy(*q, round);
            // Clearing makes the next event land in slot 0 again, on top of what the occupant
            // wrote there.
            q->clear();
            // Odd rounds: the mould with its base keys, which skips their bytes.
            BattleEvent* e = round % 2 == 0
                                 ? q->emplace_from(hit_mould())
                                 : q->emplace_event(hit_mould(), BattleEventType::hit, {3.5, -2.0},
                                                    {3.5, -2.0}, 4, 12.5, false);
            ASSERT_NE(e, nullptr);
            if (round % 2 == 0) write_hit(*e, 77);
            e->enemy_id = 77;
            e->boss = true;
            EXPECT_EQ(field_differences((*q)[0], expected), "") << c.name << ", round " << round;
            q->clear();
        }
    }
}

TEST(BattleEventQueue, CopiesAndThePushedOutFrontKeepEverySlotExact) {
    BattleEvent rich = BattleEvent::make(BattleEventType::boss, {1, 1}, {2, 2}, 3, 4);
    fill_keys(rich, 20);
    BattleEvent expected = hit_mould();
    write_hit(expected, 9);

    auto a = std::make_unique<Queue>();
    for (int i = 0; i < 4; ++i) write_hit(*a->emplace_from(hit_mould()), i);
    auto b = std::make_unique<Queue>();
    // Fills all four slots with rich data before the clear, so slots 1 to 3 still have a used past
    // when the assignment copies hits over them.
    for (int i = 0; i < 4; ++i) b->push_back(rich);
    b->clear();
    b->push_back(rich);
    // b takes a's four hits over its own rich slot; a copy made from b holds
    // b's events and nothing else.
    *b = *a;
    auto c = std::make_unique<Queue>(*b);
    EXPECT_TRUE(*c == *a);
    for (Queue* q : {b.get(), c.get()}) {
        q->clear();
        for (int i = 0; i < 4; ++i) write_hit(*q->emplace_from(hit_mould()), 9);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(field_differences((*q)[i], expected), "") << i;
    }

    // A full queue pushed out at the front: the rest move up in order and the
    // freed last slot takes the next event whole.
    auto d = std::make_unique<Queue>();
    for (int i = 0; i < 3; ++i) write_hit(*d->emplace_from(hit_mould()), i);
    d->push_back(rich);
    ASSERT_TRUE(d->full());
    EXPECT_EQ(d->emplace_from(hit_mould()), nullptr);
    // The ids were 0, 1, 2 and then the rich event. Removing the front leaves 1, 2, rich, so the
    // rich event is now at index 2.
    d->pop_front();
    EXPECT_EQ((*d)[0].enemy_id, 1);
    EXPECT_EQ(field_differences((*d)[2], rich), "");
    write_hit(*d->emplace_from(hit_mould()), 9);
    EXPECT_EQ(field_differences(d->back(), expected), "");
    d->clear();
    for (int i = 0; i < 4; ++i) write_hit(*d->emplace_from(hit_mould()), 9);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(field_differences((*d)[i], expected), "") << i;
}

TEST(BattleEventQueue, TheLeadingKeysLieInTheLeadingBytes) {
    BattleEvent e;
    const auto* base = reinterpret_cast<const unsigned char*>(&e);
    for (int k = 0; k < BattleEvent::KEY_COUNT; ++k) {
        if (!((BattleEvent::LEAD_KEYS >> k) & 1u)) continue;
        const EventKey key = static_cast<EventKey>(k);
        const void* field = nullptr;
        size_t size = 0;
        // The accessors are tried in turn, and the first non-null pointer gives the field's
        // address and size. A key for which all three return null is reported as a text.
        if (double* r = event_fields::real_field(e, key)) {
            field = r;
            size = sizeof(*r);
        } else if (int64_t* n = event_fields::int_field(e, key)) {
            field = n;
            size = sizeof(*n);
        } else if (bool* b = event_fields::bool_field(e, key)) {
            field = b;
            size = sizeof(*b);
        }
        ASSERT_NE(field, nullptr) << BattleEvent::key_name(key) << " is a text";
        const auto at = static_cast<size_t>(static_cast<const unsigned char*>(field) - base);
        // The end of the field counts, not its start: a field that straddles the LEAD_BYTES limit
        // fails.
        EXPECT_LE(at + size, BattleEvent::LEAD_BYTES) << BattleEvent::key_name(key);
    }
    // Before BASE_BYTES only the base keys but "value", and the type's padding.
    const auto offset = [base](const void* field) {
        return static_cast<size_t>(static_cast<const unsigned char*>(field) - base);
    };
    EXPECT_EQ(offset(&e.type), 0u);
    // The type starts at 0 and from at 8, so the bytes between are the type and its padding. The
    // two points take 16 bytes each, which puts module at 40.
    EXPECT_EQ(offset(&e.from), 8u);
    EXPECT_EQ(offset(&e.to), 24u);
    EXPECT_EQ(offset(&e.module), 40u);
    EXPECT_EQ(offset(&e.color) + sizeof(e.color), BattleEvent::BASE_BYTES);
    EXPECT_EQ(offset(&e.value), BattleEvent::BASE_BYTES);
}

}  // namespace
}  // namespace zivolo
