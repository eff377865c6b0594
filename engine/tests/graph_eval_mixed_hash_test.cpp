// The benchmark's mixed graph evaluated for 600 ticks at 1, 4 and 16 lasers:
// every frame and every scalar the evaluators computed, hashed bit for bit,
// must stay exactly what it was. The per-point kernels are tuned for speed;
// this pins that tuning never changes a single bit of a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <tuple>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/tests/evaluator_test_access.hpp"
#include "engine/tests/frame_bit_hash.hpp"

namespace quorvexia::engine::graph {
namespace {

using Hash = quorvexia::engine::test::BitHash;
using quorvexia::engine::test::hash_frame;
using quorvexia::engine::test::hash_scalar;

// Hashes what one evaluator left in its caches, by stable id and port so
// that the order of the compiled nodes does not matter.
void hash_caches(Hash& h, const CompiledGraph& g, const Evaluator& ev) {
  std::vector<std::tuple<std::uint64_t, std::size_t, std::size_t, const Scalar*>> scalars;
  EvaluatorTestAccess::for_each_cached_scalar(ev, [&](const ScalarKey& k, const Scalar& v) {
    scalars.emplace_back(g.nodes[k.node].stable_id, k.port, k.count, &v);
  });
  std::sort(scalars.begin(), scalars.end());
  for (const auto& [id, port, count, value] : scalars) {
    h.u64(id);
    h.u64(port);
    h.u64(count);
    hash_scalar(h, *value);
  }
  std::vector<std::pair<std::uint64_t, const Frame*>> frames;
  EvaluatorTestAccess::for_each_cached_frame(
      ev, [&](std::size_t node, const Frame& f) { frames.emplace_back(g.nodes[node].stable_id, &f); });
  std::sort(frames.begin(), frames.end());
  for (const auto& [id, frame] : frames) {
    h.u64(id);
    hash_frame(h, **frame);
  }
}

// Ticks the graph 600 times at 60 fps for `lasers` lasers, as the benchmark
// does, and hashes every laser's output frame and caches after each tick.
std::uint64_t run_hash(std::uint32_t lasers) {
  const CompiledGraph compiled = CompiledGraph::resolve(bench::mixed_graph()).value();
  std::vector<Evaluator> evaluators(lasers);
  EvalSources sources = bench::mixed_graph_sources(lasers);
  Hash h;
  double t = 0.0;
  for (int tick = 0; tick < 600; ++tick) {
    t += 1.0 / 60.0;
    bench::at_time(sources, t);
    for (std::uint32_t l = 0; l < lasers; ++l) {
      bench::for_laser(sources, l);
      const auto frame = evaluators[l].evaluate_frame_with_sources(compiled, sources);
      EXPECT_TRUE(frame.has_value());
      if (!frame) return 0;
      hash_frame(h, **frame);
      hash_caches(h, compiled, evaluators[l]);
    }
  }
  return h.h;
}

TEST(MixedGraphResults, BitIdenticalOver600Ticks) {
  const struct {
    std::uint32_t lasers;
    std::uint64_t hash;
  } cases[] = {{1, 0xc2fa8105e22b5062ULL}, {4, 0x29ad1b43c040459eULL}, {16, 0x6ae9cd6496089985ULL}};
  for (const auto& c : cases) {
    const std::uint64_t got = run_hash(c.lasers);
    EXPECT_EQ(got, c.hash) << c.lasers << " lasers: 0x" << std::hex << got;
  }
}

}  // namespace
}  // namespace quorvexia::engine::graph
