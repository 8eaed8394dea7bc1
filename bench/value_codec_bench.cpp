// Encoding and decoding a keyed record shaped like a full battle snapshot:
// 220-slot enemy columns, a few hundred projectiles and effects as small
// records, the ring and the counters.

#include <benchmark/benchmark.h>

#include "platform/value_codec.hpp"

using namespace zivolo;

namespace {

// Length shared by the enemy columns. The 20 float, 8 integer and 4 point columns built below come
// to 32 x 220 = 7040 leaves.
constexpr int ENEMY_SLOTS = 220;

// Counts the plain values in a tree by recursion. Containers add only what they hold, so an empty
// list or record counts 0, and a module record below counts 4 + 3 = 7: its four plain fields and
// the three inside "stats".
size_t leaf_count(const Value& v) {
    if (const List* l = v.list()) {
        size_t n = 0;
        for (const Value& e : *l) n += leaf_count(e);
        return n;
    }
    if (const Dict* d = v.dict()) {
        size_t n = 0;
        // Only the values are counted; keys add nothing.
        for (const DictEntry& e : *d) n += leaf_count(e.value);
        return n;
    }
    // Typed arrays count once per element, and a Vec2 as one. Without these three cases a 220-slot
    // column would fall through to the last line and count as 1.
    if (const auto* a = v.get<Float32Array>()) return a->size();
    if (const auto* a = v.get<Int32Array>()) return a->size();
    if (const auto* a = v.get<Vec2Array>()) return a->size();
    return 1;
}

// Builds the record from loop indices and constants alone, with no randomness, so both benchmarks
// work on the same content in every run and their byte counts can be compared.
Dict full_battle() {
    Dict enemies;
    const char* reals[] = {"hp",        "max_hp",   "speed",      "armor",  "slow",
                           "slow_time", "burn",     "burn_time",  "shield", "phase",
                           "radius",    "value",    "hit_flash",  "stun",   "mark",
                           "chain_t",   "attack_t", "spawn_time", "angle",  "scale"};
    const char* ints[] = {"kind", "flags", "wave", "chain", "target", "drops", "boss", "id"};
    const char* points[] = {"position", "velocity", "knockback", "goal"};
    for (const char* name : reals) {
        Float32Array c(ENEMY_SLOTS);
        // Gives the slots differing fractional values, from 0 in slot 0 to about 81.03 in slot
        // 219.
        for (int i = 0; i < ENEMY_SLOTS; ++i) c[i] = 0.37f * static_cast<float>(i);
        enemies.set(name, std::move(c));
    }
    for (const char* name : ints) {
        Int32Array c(ENEMY_SLOTS);
        // Small integers that repeat every 24 slots; slot 219 holds 3.
        for (int i = 0; i < ENEMY_SLOTS; ++i) c[i] = i % 24;
        enemies.set(name, std::move(c));
    }
    for (const char* name : points) {
        Vec2Array c(ENEMY_SLOTS);
        for (int i = 0; i < ENEMY_SLOTS; ++i) c[i] = {1.5f * static_cast<float>(i), 3.0f};
        enemies.set(name, std::move(c));
    }
    enemies.set("count", ENEMY_SLOTS);

    List projectiles;
    for (int i = 0; i < 300; ++i) {
        // Each record mixes integers, reals, points and a flag under string keys. The target wraps
        // at 220, the value of ENEMY_SLOTS, so it stays a valid slot index: projectile 299 aims at
        // slot 79.
        projectiles.push_back(Dict{{"module", i % 12},
                                   {"position", Vec2{1.0 * i, 2.0 * i}},
                                   {"velocity", Vec2{-3.0, 4.0}},
                                   {"damage", 12.5 + i},
                                   {"pierce", i % 3},
                                   {"life", 0.75},
                                   {"homing", i % 2 == 0},
                                   {"target", i % 220}});
    }
    List traces;
    for (int i = 0; i < 120; ++i) {
        traces.push_back(Dict{
            {"kind", "lightning"}, {"from", Vec2{0, 0}}, {"to", Vec2{1.0 * i, 5}}, {"t", 0.1 * i}});
    }
    List modules;
    for (int i = 0; i < 6; ++i) {
        // The inner "stats" record adds one more level of nesting than the projectiles and traces
        // have.
        modules.push_back(Dict{{"kind", i},
                               {"level", 3},
                               {"cooldown", 0.25},
                               {"stride", 2},
                               {"stats", Dict{{"damage", 1.5}, {"range", 220.0}, {"count", 2}}}});
    }
    Dict counters;
    // These keys are integers, unlike the string keys elsewhere in the record.
    for (int i = 0; i < 40; ++i) counters.set(int64_t{i}, int64_t{i} * 1000);

    Dict snapshot;
    snapshot.set("version", 8);
    snapshot.set("seed", int64_t{1841});
    // This value needs 35 bits, so it must be kept as a 64-bit integer.
    snapshot.set("rng_state", int64_t{0x5DEECE66D});
    snapshot.set("mode", "endless");
    snapshot.set("rhythm_time", 631.578);
    snapshot.set("arena", Rect2{0, 0, 540, 960});
    snapshot.set("enemies", std::move(enemies));
    snapshot.set("projectiles", std::move(projectiles));
    snapshot.set("traces", std::move(traces));
    snapshot.set("modules", std::move(modules));
    snapshot.set("slots", Int32Array{0, 3, -1, 7, -1, 11});
    snapshot.set("research_levels", Int32Array(13, 5));
    snapshot.set("kills_by_module", std::move(counters));
    return snapshot;
}

void BM_EncodeBattleSnapshot(benchmark::State& state) {
    // Built once before the loop, so the timing covers encoding and the handling of its output
    // buffer, not the building of the record.
    const Dict snapshot = full_battle();
    size_t bytes = 0;
    for (auto _ : state) {
        std::optional<Bytes> out = ValueCodec::encode_envelope(snapshot);
        bytes = out->size();
        benchmark::DoNotOptimize(out);
    }
    // Counted after the loop, so the walk over the tree stays out of the timing.
    state.counters["values"] = static_cast<double>(leaf_count(Value(snapshot)));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeBattleSnapshot)->Unit(benchmark::kMicrosecond);

void BM_DecodeBattleSnapshot(benchmark::State& state) {
    // The input comes from the encoder itself, so this measures the same record as the encoding
    // benchmark.
    const Bytes file = *ValueCodec::encode_envelope(full_battle());
    for (auto _ : state) {
        // The decoded record is also destroyed within the iteration, so freeing it is part of the
        // measured time.
        std::optional<Dict> back = ValueCodec::decode_envelope_exact(file);
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DecodeBattleSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
