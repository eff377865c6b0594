// Per-tick cost of evaluating a 30-node mixed graph (signal sources,
// arithmetic, colour, per-point camera, duplicator, trim, output) for 1, 4
// and 16 lasers, each laser evaluated with its own index, and of a whole
// show's tick with and without lasers sharing what does not depend on
// them. The counter "per_node" is the time per node evaluation (seconds;
// shown in ns).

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
using quorvexia::bench::LaserPart;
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
// graph, on 8 lasers each. "each_laser": 128 evaluators, each laser
// evaluated in full on its own. "shared": one evaluator per clip, one tick
// start per clip and one pass per laser that runs only the nodes depending
// on the laser. "budget" is the tick's time (wall clock) over 1.67 ms, a
// tenth of a core at 60 fps.
void BM_EvaluateShowTick(benchmark::State& state, LaserPart part, bool shared) {
  constexpr std::size_t kClips = 16;
  constexpr std::uint32_t kLasers = 8;
  constexpr double kTickBudgetSeconds = 0.1 / 60.0;
  std::vector<CompiledGraph> clips;
  for (std::size_t c = 0; c < kClips; ++c) clips.push_back(CompiledGraph::resolve(mixed_graph(part)).value());
  std::vector<Evaluator> evaluators(shared ? kClips : kClips * kLasers);
  std::vector<Frame> held(kClips * kLasers);  // every laser's frame, kept until the next tick
  EvalSources sources = mixed_graph_sources(kLasers);
  double t = 0.0;
  double busy = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    t += 1.0 / 60.0;
    at_time(sources, t);
    for (std::size_t c = 0; c < kClips; ++c) {
      if (shared) evaluators[c].begin_tick(clips[c], sources);
      for (std::uint32_t l = 0; l < kLasers; ++l) {
        for_laser(sources, l);
        Frame& frame = held[c * kLasers + l];
        frame.reset();
        auto result = shared ? evaluators[c].evaluate_frame_for_laser(clips[c], sources)
                             : evaluators[c * kLasers + l].evaluate_frame_with_sources(clips[c], sources);
        if (result) frame = std::move(*result);
      }
    }
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["budget"] =
      benchmark::Counter(busy / kTickBudgetSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_EvaluateShowTick, most_each_laser, LaserPart::Most, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EvaluateShowTick, most_shared, LaserPart::Most, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EvaluateShowTick, half_each_laser, LaserPart::Half, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EvaluateShowTick, half_shared, LaserPart::Half, true)->Unit(benchmark::kMicrosecond);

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
