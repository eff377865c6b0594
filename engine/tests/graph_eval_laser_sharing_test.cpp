// Laser passes that share the values of laser-independent nodes give the
// very frames and scalars of evaluating every laser in full: for graphs with
// and without laser-dependent nodes, with lasers joining late, and over 600
// ticks of the benchmark's graphs at 1, 4 and 16 lasers. Also which nodes
// count as laser-dependent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/mixed_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/laser_sharing.hpp"
#include "engine/tests/evaluator_test_access.hpp"
#include "engine/tests/frame_bit_hash.hpp"
#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_laser_sharing_test {

using quorvexia::engine::graph::test::GraphBuilder;
using quorvexia::engine::test::frame_bits;
using quorvexia::engine::test::scalar_bits;

// Every scalar and frame `full` has cached is cached by `shared` with the
// same bits (the shared evaluator also keeps values of other passes).
void expect_caches_cover(const Evaluator& full, const Evaluator& shared, const std::string& where) {
  EvaluatorTestAccess::for_each_cached_scalar(full, [&](const ScalarKey& k, const Scalar& v) {
    const Scalar* s = EvaluatorTestAccess::cached_scalar(shared, k.node, k.port, k.count);
    ASSERT_NE(s, nullptr) << where << " node " << k.node << " port " << k.port << " count " << k.count;
    EXPECT_EQ(scalar_bits(*s), scalar_bits(v)) << where << " node " << k.node << " port " << k.port;
  });
  EvaluatorTestAccess::for_each_cached_frame(full, [&](std::size_t node, const Frame& f) {
    const Frame* s = EvaluatorTestAccess::cached_frame(shared, node);
    ASSERT_NE(s, nullptr) << where << " frame node " << node;
    EXPECT_EQ(frame_bits(**s), frame_bits(*f)) << where << " frame node " << node;
  });
}

// The lasers on at a tick: `lasers`, or `late_lasers` from tick `late_from` on.
struct Schedule {
  int ticks = 120;
  std::uint32_t lasers = 4;
  std::uint32_t late_lasers = 4;
  int late_from = 0;
  std::uint32_t at(int tick) const { return tick >= late_from ? late_lasers : lasers; }
};

void at_tick(EvalSources& s, int tick) { bench::at_time(s, (tick + 1) / 60.0); }

// A tick for the clip (no particular laser), then every laser: once as a
// full evaluation, once as a laser pass that shares. Frames and caches must
// match pass for pass.
void expect_passes_match_full_evaluation(const CompiledGraph& g, EvalSources sources, const Schedule& plan) {
  Evaluator full, shared;
  for (int tick = 0; tick < plan.ticks; ++tick) {
    at_tick(sources, tick);
    EvalSources clip = sources;
    clip.laser_index = 0;
    clip.laser_count = 1;
    clip.laser_position = 0.0f;
    const auto a = full.evaluate_frame_with_sources(g, clip);
    const auto b = shared.evaluate_frame_with_sources(g, clip);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(frame_bits(**a), frame_bits(**b)) << "tick " << tick;
    std::vector<Frame> held;  // every laser's frame is held until the tick is done
    sources.laser_count = plan.at(tick);
    for (std::uint32_t l = 0; l < sources.laser_count; ++l) {
      bench::for_laser(sources, l);
      const auto want = full.evaluate_frame_with_sources(g, sources);
      const auto got = shared.evaluate_frame_for_laser(g, sources);
      ASSERT_TRUE(want && got);
      const std::string where = "tick " + std::to_string(tick) + " laser " + std::to_string(l);
      ASSERT_EQ(frame_bits(**got), frame_bits(**want)) << where;
      expect_caches_cover(full, shared, where);
      if (::testing::Test::HasFatalFailure()) return;
      held.push_back(*got);
    }
  }
}

// One evaluator per laser evaluating in full (as the lasers ran before they
// shared), against one evaluator whose tick starts without a clip frame and
// then runs a shared pass per laser. Frames are compared every tick, the
// caches every 20th.
void expect_shared_matches_own_evaluators(const CompiledGraph& g, EvalSources sources, std::uint32_t lasers,
                                          int ticks) {
  std::vector<Evaluator> own(lasers);
  Evaluator shared;
  sources.laser_count = lasers;
  for (int tick = 0; tick < ticks; ++tick) {
    at_tick(sources, tick);
    shared.begin_tick(g, sources);
    for (std::uint32_t l = 0; l < lasers; ++l) {
      bench::for_laser(sources, l);
      const auto want = own[l].evaluate_frame_with_sources(g, sources);
      const auto got = shared.evaluate_frame_for_laser(g, sources);
      ASSERT_TRUE(want && got);
      const std::string where = "tick " + std::to_string(tick) + " laser " + std::to_string(l);
      ASSERT_EQ(frame_bits(**got), frame_bits(**want)) << where;
      if (tick % 20 == 0) expect_caches_cover(own[l], shared, where);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Shapes, a morph with per-laser tracks, colour from a shared oscillator,
// copies counted by the laser index, a chase, a phasor spread across the
// lasers and a rotation from a counter and a random value.
CompiledGraph laser_graph() {
  GraphBuilder b;
  const auto circle = b.add(kinds::Circle{});
  const auto star = b.add(kinds::Star{});
  const auto osc = b.add(kinds::Oscillator{});
  const auto spread = b.add(kinds::Phasor{});
  const auto slow = b.add(kinds::Phasor{});
  const auto laser = b.add(kinds::LaserIndex{});
  const auto copies = b.add(kinds::Add{});
  const auto morph = b.add(kinds::FrameSwitch{BlendMode::Morph});
  const auto color = b.add(kinds::Color{ColorSpace::Hsv});
  const auto colorize = b.add(kinds::Colorize{});
  const auto dup = b.add(kinds::Duplicator{});
  const auto counter = b.add(kinds::Counter{});
  const auto random = b.add(kinds::Random{});
  const auto turn = b.add(kinds::Multiply{});
  const auto chase = b.add(kinds::LaserChase{});
  const auto bright = b.add(kinds::Brightness{});
  const auto out = b.add(kinds::Output{});
  b.set(spread, "speed_hz", 0.7f).set(spread, "spread", 0.25f).set(slow, "speed_hz", 0.3f);
  b.wire(copies, "a", laser, "index").set(copies, "b", 1.0f);
  b.wire(morph, "a", circle, "frame").wire(morph, "b", star, "frame").wire(morph, "selector", slow, "out");
  b.wire(color, "channel_0", osc, "out");
  b.wire(colorize, "frame", morph, "frame").wire(colorize, "color", color, "color");
  b.wire(dup, "frame", colorize, "frame").wire(dup, "amount", copies, "out");
  b.wire(random, "trigger", slow, "out");
  b.wire(turn, "a", counter, "count").wire(turn, "b", random, "out");
  b.wire(chase, "frame", dup, "frame").wire(chase, "phase", slow, "out");
  b.wire(bright, "frame", chase, "frame").wire(bright, "brightness", spread, "out");
  b.wire(out, "frame", bright, "frame").wire(out, "rotation", turn, "out");
  return b.compile(out);
}

// Nothing depends on the laser: every pass hands out the clip's frame.
CompiledGraph shared_graph() {
  GraphBuilder b;
  const auto circle = b.add(kinds::Circle{});
  const auto osc = b.add(kinds::Oscillator{});
  const auto phasor = b.add(kinds::Phasor{});
  const auto color = b.add(kinds::Color{ColorSpace::Hsv});
  const auto colorize = b.add(kinds::Colorize{});
  const auto out = b.add(kinds::Output{});
  b.set(phasor, "speed_hz", 0.5f);
  b.wire(color, "channel_0", osc, "out").wire(color, "channel_2", phasor, "out");
  b.wire(colorize, "frame", circle, "frame").wire(colorize, "color", color, "color");
  b.wire(out, "frame", colorize, "frame").wire(out, "rotation", phasor, "out");
  return b.compile(out);
}

TEST(GraphEvalLaserSharing, PassesGiveTheFramesAndScalarsOfFullEvaluations) {
  const struct {
    const char* name;
    CompiledGraph graph;
    EvalSources sources;
  } graphs[] = {
      {"laser graph", laser_graph(), EvalSources{}},
      {"shared graph", shared_graph(), EvalSources{}},
      {"mixed graph", CompiledGraph::resolve(bench::mixed_graph()).value(), bench::mixed_graph_sources(1)},
      {"half graph", CompiledGraph::resolve(bench::mixed_graph(bench::LaserPart::Half)).value(),
       bench::mixed_graph_sources(1)},
  };
  const Schedule plans[] = {{120, 4, 4, 0}, {120, 2, 5, 60}, {40, 1, 1, 0}};
  for (const auto& g : graphs) {
    for (const Schedule& plan : plans) {
      SCOPED_TRACE(std::string(g.name) + ", lasers " + std::to_string(plan.lasers) + " then " +
                   std::to_string(plan.late_lasers));
      expect_passes_match_full_evaluation(g.graph, g.sources, plan);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(GraphEvalLaserSharing, BenchmarkGraphsOver600TicksMatchOneEvaluatorPerLaser) {
  for (const bench::LaserPart part : {bench::LaserPart::Most, bench::LaserPart::Half}) {
    const CompiledGraph g = CompiledGraph::resolve(bench::mixed_graph(part)).value();
    for (const std::uint32_t lasers : {1u, 4u, 16u}) {
      SCOPED_TRACE(std::to_string(lasers) + " lasers");
      expect_shared_matches_own_evaluators(g, bench::mixed_graph_sources(lasers), lasers, 600);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(GraphEvalLaserSharing, ALaserPassOfAnotherTickStartsAfresh) {
  const CompiledGraph g = laser_graph();
  Evaluator stale, full;
  EvalSources s;
  s.laser_count = 3;
  at_tick(s, 0);
  stale.begin_tick(g, s);
  ASSERT_TRUE(stale.evaluate_frame_for_laser(g, s));
  ASSERT_TRUE(full.evaluate_frame_with_sources(g, s));
  for (int tick = 1; tick < 4; ++tick) {  // no begin_tick: the clock tells
    at_tick(s, tick);
    bench::for_laser(s, 2);
    const auto got = stale.evaluate_frame_for_laser(g, s);
    const auto want = full.evaluate_frame_with_sources(g, s);
    ASSERT_TRUE(got && want);
    EXPECT_EQ(frame_bits(**got), frame_bits(**want)) << "tick " << tick;
  }
  EXPECT_EQ(stale.tick_count(), 1u);  // passes count no ticks
}

TEST(GraphEvalLaserSharing, LaserDependentNodes) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto laser = b.add(kinds::LaserIndex{});
  const auto sum = b.add(kinds::Add{});       // osc + laser
  const auto plain = b.add(kinds::Abs{});     // |osc|
  const auto still = b.add(kinds::Phasor{});  // spread 0
  const auto spread = b.add(kinds::Phasor{});
  const auto synced = b.add(kinds::Noise{true});
  const auto per_laser = b.add(kinds::Noise{false});
  const auto random = b.add(kinds::Random{});  // synchronised, but its trigger hits are counted per laser
  const auto counter = b.add(kinds::Counter{});
  const auto cut = b.add(kinds::FrameSwitch{BlendMode::Cut});
  const auto morph = b.add(kinds::FrameSwitch{BlendMode::Morph});
  const auto circle = b.add(kinds::Circle{});
  const auto chase = b.add(kinds::LaserChase{});
  const auto out = b.add(kinds::Output{});
  b.wire(sum, "a", osc, "out").wire(sum, "b", laser, "index").wire(plain, "value", osc, "out");
  b.set(spread, "spread", 0.25f);
  b.wire(cut, "a", circle, "frame").wire(morph, "a", circle, "frame");
  b.wire(chase, "frame", cut, "frame").wire(out, "frame", chase, "frame");
  const CompiledGraph g = b.compile(out);
  LaserDependence d;
  d.mark(g);
  const struct {
    std::uint64_t id;
    bool depends;
  } expected[] = {{osc, false},   {laser, true},   {sum, true},       {plain, false}, {still, false},
                  {spread, true}, {synced, false}, {per_laser, true}, {random, true}, {counter, true},
                  {cut, false},   {morph, true},   {circle, false},   {chase, true},  {out, true}};
  for (const auto& e : expected) EXPECT_EQ(d.depends(b.pos(e.id)), e.depends) << "node " << e.id;

  // A wiring cycle, or a chain too long to share, shares nothing.
  GraphBuilder cyclic;
  const auto x = cyclic.add(kinds::Add{});
  const auto y = cyclic.add(kinds::Add{});
  const auto shape = cyclic.add(kinds::Circle{});
  cyclic.wire(x, "a", y, "out").wire(y, "a", x, "out");
  d.mark(cyclic.compile(shape));
  EXPECT_TRUE(d.depends(cyclic.pos(shape)));

  GraphBuilder chain;
  std::uint64_t last = chain.add(kinds::Oscillator{});
  for (std::size_t i = 0; i < kMaxSharedChain; ++i) {
    const auto next = chain.add(kinds::Abs{});
    chain.wire(next, "value", last, "out");
    last = next;
  }
  d.mark(chain.compile(last));
  EXPECT_TRUE(d.depends(0));
  EXPECT_EQ(d.size(), kMaxSharedChain + 1);
}

}  // namespace graph_eval_laser_sharing_test
}  // namespace quorvexia::engine::graph
