// Per-frame cost of the path ordering, Eulerian routing and preview
// flattening. The functions take their frame by value: the input copies are
// made, and the results destroyed, outside the timed region, in batches, so
// that the figures show the algorithms rather than the allocator (on some
// machines returning and refaulting a few megabytes costs more than the
// routing itself). BM_CopyFrame shows what one copy costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bench/stroke_frames.hpp"
#include "engine/frame/euler.hpp"
#include "engine/frame/path_order.hpp"

namespace {

using namespace quorvexia::engine;

PathFrame make_frame(std::size_t strokes, std::size_t points, bool connected) {
  std::mt19937 rng(1234);
  return quorvexia::bench::stroke_frame(rng, strokes, points, connected);
}

// Runs `fn` on fresh copies of `frame`, timing only the calls.
template <class Fn>
void run_batched(benchmark::State& state, const PathFrame& frame, Fn fn) {
  std::size_t points = 0;
  for (const Stroke& s : frame) points += s.points.size();
  const auto batch = static_cast<benchmark::IterationCount>(
      std::clamp<std::size_t>(200000 / std::max<std::size_t>(points, 1), 1, 64));
  std::vector<PathFrame> inputs;
  std::vector<decltype(fn(PathFrame{}))> outputs;
  while (state.KeepRunningBatch(batch)) {
    state.PauseTiming();
    outputs.clear();
    inputs.assign(static_cast<std::size_t>(batch), frame);
    outputs.reserve(static_cast<std::size_t>(batch));
    state.ResumeTiming();
    for (PathFrame& input : inputs) outputs.push_back(fn(std::move(input)));
  }
}

void set_counters(benchmark::State& state) {
  state.counters["strokes"] = static_cast<double>(state.range(0));
  state.counters["points"] = static_cast<double>(state.range(1));
}

void BM_CopyFrame(benchmark::State& state) {
  const PathFrame frame = make_frame(state.range(0), state.range(1), false);
  for (auto _ : state) {
    PathFrame copy = frame;
    benchmark::DoNotOptimize(copy.data());
  }
  set_counters(state);
}

void BM_NearestNeighbourTwoOpt(benchmark::State& state) {
  run_batched(state, make_frame(state.range(0), state.range(1), false),
              [](PathFrame f) { return nn_with_optional_2opt(std::move(f)); });
  set_counters(state);
}

void BM_RouteEulerianConnected(benchmark::State& state) {
  run_batched(state, make_frame(state.range(0), state.range(1), true),
              [](PathFrame f) { return route_eulerian(std::move(f)); });
  set_counters(state);
}

// Scattered strokes meet nowhere, so no junction exists and the router falls
// back to nearest neighbour with 2-opt.
void BM_RouteEulerianScatteredNoJunction(benchmark::State& state) {
  run_batched(state, make_frame(state.range(0), state.range(1), false),
              [](PathFrame f) { return route_eulerian(std::move(f)); });
  set_counters(state);
}

// Scattered junctions shared by several strokes each: the router builds the
// graph, pairs odd ends, chains the components and walks.
void BM_RouteEulerianScatteredJunctions(benchmark::State& state) {
  std::mt19937 rng(1234);
  run_batched(state, quorvexia::bench::junction_frame(rng, state.range(0), state.range(1)),
              [](PathFrame f) { return route_eulerian(std::move(f)); });
  set_counters(state);
}

// The whole routing step of the output with reversal allowed.
void BM_RouteRespectingInputOrder(benchmark::State& state) {
  run_batched(state, make_frame(state.range(0), state.range(1), true), [](PathFrame f) {
    return route_paths_respecting_input_order(std::move(f), true, true).strokes;
  });
  set_counters(state);
}

void BM_FlattenWithBlanking(benchmark::State& state) {
  const PathFrame frame = make_frame(state.range(0), state.range(1), false);
  for (auto _ : state) {
    std::vector<FlatPoint> out = flatten_paths_with_blanking(frame);
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state);
}

void BM_CyclicRouteAlternatives(benchmark::State& state) {
  const PathFrame frame = make_frame(state.range(0), state.range(1), false);
  for (auto _ : state) {
    std::vector<PathFrame> out = cyclic_route_alternatives(frame, true);
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state);
}

void frame_sizes(benchmark::internal::Benchmark* b) {
  for (int strokes : {10, 100, 200, 1000}) {
    for (int points : {4, 300}) b->Args({strokes, points});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CopyFrame)->Apply(frame_sizes);
BENCHMARK(BM_NearestNeighbourTwoOpt)->Apply(frame_sizes);
BENCHMARK(BM_RouteEulerianConnected)->Apply(frame_sizes);
BENCHMARK(BM_RouteEulerianScatteredNoJunction)->Apply(frame_sizes);
BENCHMARK(BM_RouteEulerianScatteredJunctions)->Apply(frame_sizes);
BENCHMARK(BM_RouteRespectingInputOrder)->Apply(frame_sizes);
BENCHMARK(BM_FlattenWithBlanking)->Apply(frame_sizes);
BENCHMARK(BM_CyclicRouteAlternatives)->Args({32, 4})->Args({32, 300})->Unit(benchmark::kMicrosecond);

}  // namespace
