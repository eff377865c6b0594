// The modulation model's costs that scale with a clip's size: keeping one
// routing per slot (every path that changes a routing list runs it, the show
// thread included) and reading and writing a clip's modulation state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/json/record.hpp"

namespace {

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;

// `n` routings over distinct slots, or, with conflicts, every slot claimed twice.
std::vector<qc::ModulationRouting> routings(std::size_t n, bool conflicts) {
  std::vector<qc::ModulationRouting> list;
  list.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t slot = conflicts ? i / 2 : i;
    const auto param = static_cast<qc::ParameterType>(slot % qc::kParameterTypeCount);
    list.push_back(qc::ModulationRouting{i + 1,
                                         i % 7,
                                         {qc::ParameterOwner::of(qc::OwnerKind::Shape), param},
                                         slot / qc::kParameterTypeCount,
                                         0.5f,
                                         false,
                                         std::nullopt});
  }
  return list;
}

// Times only the pass itself: each iteration starts from a fresh copy.
void BM_KeepLastPerSlot(benchmark::State& state) {
  const auto source = routings(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  std::vector<qc::ModulationRouting> list;
  for (auto _ : state) {
    list = source;
    const auto start = std::chrono::steady_clock::now();
    qc::keep_last_per_slot(list);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(list.data());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeepLastPerSlot)
    ->ArgNames({"routings", "conflicts"})
    ->ArgsProduct({{10, 1000, 10000}, {0, 1}})
    ->UseManualTime();

// 50 modulators of every kind and 500 routings, a tenth of them with a curve.
qc::ClipModulationState sample_state() {
  qc::ClipModulationState s;
  for (int i = 0; i < 50; ++i) (void)s.try_add_modulator(static_cast<qc::ModulatorType>(i % 5));
  for (int i = 0; i < 500; ++i) {
    const qc::ModulationTarget target{qc::ParameterOwner::of(static_cast<qc::OwnerKind>(9 + i % 10)),
                                      static_cast<qc::ParameterType>(i % qc::kParameterTypeCount)};
    auto r = s.try_add_routing(static_cast<std::uint64_t>(i % 50), target, static_cast<std::uint64_t>(i / 50),
                               0.25f + 0.001f * static_cast<float>(i));
    if (r && i % 10 == 0) (*r)->curve = qc::RemapCurve{};
  }
  return s;
}

void BM_WriteModulationText(benchmark::State& state) {
  const qc::ClipModulationState s = sample_state();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = qj::to_json_text(s);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteModulationText);

void BM_WriteModulationTree(benchmark::State& state) {
  const qc::ClipModulationState s = sample_state();
  const std::size_t bytes = qj::to_json_text(s).size();
  for (auto _ : state) {
    qj::Value tree = qj::to_json_tree(s);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteModulationTree);

// As clips are read: parsed into a tree first.
void BM_ReadModulationTextTree(benchmark::State& state) {
  const std::string text = qj::to_json_text(sample_state());
  for (auto _ : state) {
    auto s = qj::from_text_tree<qc::ClipModulationState>(text);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadModulationTextTree);

void BM_ReadModulationText(benchmark::State& state) {
  const std::string text = qj::to_json_text(sample_state());
  for (auto _ : state) {
    auto s = qj::from_text<qc::ClipModulationState>(text);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadModulationText);

}  // namespace
