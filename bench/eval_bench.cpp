// Per-tick cost of evaluating a 30-node mixed graph (signal sources,
// arithmetic, colour, per-point camera, duplicator, trim, output) for 1, 4
// and 16 lasers, each laser evaluated with its own index. The counter
// "per_node" is the time per node evaluation (seconds; shown in ns).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/tests/evaluator_test_access.hpp"

namespace {

using namespace quorvexia::engine;
using namespace quorvexia::engine::graph;
using quorvexia::bench::at_time;
using quorvexia::bench::for_laser;
using quorvexia::bench::mixed_graph;
using quorvexia::bench::mixed_graph_sources;

void BM_EvaluateMixedGraph(benchmark::State& state) {
  const std::uint32_t lasers = static_cast<std::uint32_t>(state.range(0));
  const NodeGraph graph = mixed_graph();
  const CompiledGraph compiled = CompiledGraph::resolve(graph).value();
  std::vector<Evaluator> evaluators(lasers);
  EvalSources sources = mixed_graph_sources(lasers);
  double t = 0.0;
  for (auto _ : state) {
    t += 1.0 / 60.0;
    at_time(sources, t);
    for (std::uint32_t l = 0; l < lasers; ++l) {
      for_laser(sources, l);
      auto frame = evaluators[l].evaluate_frame_with_sources(compiled, sources);
      benchmark::DoNotOptimize(frame);
    }
  }
  const double nodes = static_cast<double>(compiled.nodes.size()) * lasers;
  state.counters["per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nodes));
}
BENCHMARK(BM_EvaluateMixedGraph)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

// A whole show's tick: 16 playing clips, each with its own instance of the
// graph, on 8 lasers each (128 evaluations per tick). "budget" is the tick's
// time (wall clock) over 1.67 ms, a tenth of a core at 60 fps.
void BM_EvaluateShowTick(benchmark::State& state) {
  constexpr std::size_t kClips = 16;
  constexpr std::uint32_t kLasers = 8;
  constexpr double kTickBudgetSeconds = 0.1 / 60.0;
  std::vector<CompiledGraph> clips;
  for (std::size_t c = 0; c < kClips; ++c) clips.push_back(CompiledGraph::resolve(mixed_graph()).value());
  std::vector<Evaluator> evaluators(kClips * kLasers);
  EvalSources sources = mixed_graph_sources(kLasers);
  double t = 0.0;
  double busy = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t += 1.0 / 60.0;
    at_time(sources, t);
    for (std::size_t c = 0; c < kClips; ++c) {
      for (std::uint32_t l = 0; l < kLasers; ++l) {
        for_laser(sources, l);
        auto frame = evaluators[c * kLasers + l].evaluate_frame_with_sources(clips[c], sources);
        benchmark::DoNotOptimize(frame);
      }
    }
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["budget"] =
      benchmark::Counter(busy / kTickBudgetSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EvaluateShowTick)->Unit(benchmark::kMicrosecond);

// The same graph without frame work: the scalar and colour side only (a
// colour node read at the ring's point count), to show dispatch overhead.
void BM_EvaluateScalarSide(benchmark::State& state) {
  const NodeGraph graph = mixed_graph();
  const CompiledGraph compiled = CompiledGraph::resolve(graph).value();
  Evaluator ev;
  EvalSources sources;
  double t = 0.0;
  const std::size_t color_node = compiled.index_by_stable_id.at(20);
  for (auto _ : state) {
    t += 1.0 / 60.0;
    sources.time_seconds = t;
    auto v = ev.evaluate_scalar_unchecked(compiled, sources, 19, 0, 500);
    benchmark::DoNotOptimize(v);
    auto c = EvaluatorTestAccess::eval_color(ev, compiled, sources, color_node, 0, 500);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_EvaluateScalarSide)->Unit(benchmark::kMicrosecond);

}  // namespace
