// Saving and taking back a battle at its caps: 220 enemies (chains among them),
// 96 projectiles, 8 focus beams and 320 queued events. A boss draft restores
// such a record into its probe, so restore with validation is on the game's
// path, not only at load.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "cap_load_record.hpp"
#include "core/battle/battle_simulation.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {
namespace {

void BM_SnapshotCapLoad(benchmark::State& state) {
    const auto b = cap_load::battle();
    for (auto _ : state) {
        Dict d = b->snapshot();
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_SnapshotCapLoad);

void BM_RestoreCapLoad(benchmark::State& state) {
    const Dict record = cap_load::battle()->snapshot();
    auto b = std::make_unique<BattleSimulation>();
    for (auto _ : state) {
        const bool ok = b->restore(record);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_RestoreCapLoad);

// What a probe costs: the record taken and put back into another battle.
void BM_SnapshotAndRestoreCapLoad(benchmark::State& state) {
    const auto b = cap_load::battle();
    auto probe = std::make_unique<BattleSimulation>();
    for (auto _ : state) {
        const bool ok = probe->restore(b->snapshot());
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SnapshotAndRestoreCapLoad);

void BM_EncodeCapLoad(benchmark::State& state) {
    const Value record(cap_load::battle()->snapshot());
    size_t bytes = 0;
    for (auto _ : state) {
        std::optional<Bytes> out = ValueCodec::encode(record);
        bytes = out ? out->size() : 0;
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeCapLoad);

void BM_DecodeAndRestoreCapLoad(benchmark::State& state) {
    const std::optional<Bytes> bytes = ValueCodec::encode(Value(cap_load::battle()->snapshot()));
    auto b = std::make_unique<BattleSimulation>();
    for (auto _ : state) {
        std::optional<Value> v = ValueCodec::decode(*bytes);
        const bool ok = v && v->is_dict() && b->restore(*v->dict());
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_DecodeAndRestoreCapLoad);

}  // namespace
}  // namespace zivolo
