// Per-tick cost of an output group's chain of three effects (colour tints,
// each with a phasor driving its mix) over a 500-point frame, evaluated once
// per laser for 1, 4 and 16 lasers. "Cached" keeps each effect's compiled
// graph between ticks; "Recompiled" edits every graph each tick, so every
// evaluation validates and compiles its graph again, as an uncached
// evaluation would. The counter "allocs" is heap allocations per tick.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/tint_effects.hpp"
#include "engine/fx/evaluation.hpp"
#include "engine/graph/kinds/frame_effects.hpp"
#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/kinds/media.hpp"
#include "engine/graph/kinds/routing.hpp"
#include "testing/alloc_counter.hpp"

namespace {

namespace engine = quorvexia::engine;
namespace fx = quorvexia::engine::fx;
namespace graph = quorvexia::engine::graph;

// A tint whose mix a Phasor drives.
fx::EffectInstance tint(std::string id, graph::ColorTriple color, float speed_hz) {
  graph::NodeSpec phasor = quorvexia::bench::bench_node(graph::kinds::Phasor{}, 3);
  phasor.inputs["speed_hz"].default_value = speed_hz;
  return quorvexia::bench::tint_effect(std::move(id), color, std::move(phasor));
}

using quorvexia::bench::frame_of_500_points;

void run_chain(benchmark::State& state, bool recompile) {
  const auto lasers = static_cast<std::uint32_t>(state.range(0));
  std::vector<fx::EffectInstance> chain = {tint("fx-a", {1.0f, 0.0f, 0.0f}, 0.5f),
                                           tint("fx-b", {0.0f, 1.0f, 0.0f}, 1.0f),
                                           tint("fx-c", {0.0f, 0.0f, 1.0f}, 2.0f)};
  const graph::Frame input = frame_of_500_points();
  fx::FxEvaluators evaluators;
  const fx::ControlSnapshots controls;
  fx::EvalTime time;
  std::size_t allocations = 0;
  std::size_t points = 0;
  for (auto _ : state) {
    time.seconds += 1.0 / 60.0;
    if (recompile)
      for (fx::EffectInstance& e : chain) e.edit_graph();
    const std::size_t before = quorvexia::heap::thread_allocations();
    for (std::uint32_t l = 0; l < lasers; ++l) {
      graph::Frame frame = input;
      const fx::LaserContext laser = fx::LaserContext::member(l, lasers);
      for (const fx::EffectInstance& e : chain) {
        auto out = fx::evaluate_effect_with_inputs(e, evaluators.evaluator(1, e.id, l), frame, time, laser,
                                                   controls);
        if (!out) state.SkipWithError("evaluation failed");
        frame = std::move(*out);
      }
      points += frame->size();
      benchmark::DoNotOptimize(frame);
    }
    allocations += quorvexia::heap::thread_allocations() - before;
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(points);
}

void BM_FxChainCached(benchmark::State& state) { run_chain(state, false); }
void BM_FxChainRecompiled(benchmark::State& state) { run_chain(state, true); }

BENCHMARK(BM_FxChainCached)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FxChainRecompiled)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
