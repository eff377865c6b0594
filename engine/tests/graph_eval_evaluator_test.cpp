#include <gtest/gtest.h>

#include "engine/graph/eval/eval_thread.hpp"
#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_evaluator_test {

using quorvexia::engine::graph::test::GraphBuilder;

FrameGraph one_point_frame(float x) {
  return FrameGraph{FrameSegment{FrameSegment::Point{x, 0.0f, 255, 255, 255}}};
}

TEST(GraphEvalEvaluator, ScalarCycleReadsZeroAtReEntry) {
  GraphBuilder b;
  const auto a = b.add(kinds::Add{});
  const auto c = b.add(kinds::Multiply{});
  const auto out = b.add(kinds::Output{});
  b.wire(a, "a", c, "out").set(a, "b", 1.0f);
  b.wire(c, "a", a, "out").set(c, "b", 10.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  // a = (c = (a re-entered: 0) * 10) + 1.
  EXPECT_EQ(ev.evaluate_scalar_unchecked(cg, EvalSources{}, 0, 0, 1).value(), std::vector<float>{1.0f});
  // Asked first, c = (a = (c re-entered: 0) + 1) * 10.
  EXPECT_EQ(ev.evaluate_scalar_unchecked(cg, EvalSources{}, 1, 0, 1).value(), std::vector<float>{10.0f});
}

TEST(GraphEvalEvaluator, FrameSelfLoopGivesAnEmptyFrameAtReEntry) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto merge = b.add(kinds::Merge{});
  const auto out = b.add(kinds::Output{});
  b.wire(merge, "a", input, "frame").wire(merge, "b", merge, "frame").wire(out, "frame", merge, "frame");
  const CompiledGraph cg = b.compile(out);
  EvalSources src;
  src.source_frames[0] = std::make_shared<const FrameGraph>(one_point_frame(0.5f));
  Evaluator ev;
  const auto frame = ev.evaluate_with_sources(cg, src);
  ASSERT_TRUE(frame) << frame.error();
  EXPECT_EQ(*frame, one_point_frame(0.5f));
}

TEST(GraphEvalEvaluator, OutputIsComputedOncePerPointCount) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  const Scalar at100 = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 100);
  const Scalar at1 = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 1);
  EXPECT_EQ(at100.count(), 100u);
  EXPECT_EQ(at1.count(), 1u);
  ASSERT_NE(EvaluatorTestAccess::cached_scalar(ev, 0, 0, 100), nullptr);
  ASSERT_NE(EvaluatorTestAccess::cached_scalar(ev, 0, 0, 1), nullptr);
  // Asked again for 100 points: the cached vector is shared, not recomputed.
  const Scalar again = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 100);
  EXPECT_TRUE(std::get<Scalar::Varying>(again.value)
                  .values.same_allocation(std::get<Scalar::Varying>(at100.value).values));
  (void)osc;
}

TEST(GraphEvalEvaluator, StateIsKeptByStableIdAcrossRecompiles) {
  GraphBuilder b;
  const auto phasor = b.add(kinds::Phasor{});
  const auto out = b.add(kinds::Output{});
  b.set(phasor, "speed_hz", 1.0f);
  Evaluator ev;
  EvalSources src;
  const auto read = [&](const GraphBuilder& g, double t) {
    src.time_seconds = t;
    const CompiledGraph cg = g.compile(out);
    return ev.evaluate_scalar_unchecked(cg, src, g.pos(phasor), 0, 1).value().front();
  };
  EXPECT_EQ(read(b, 0.0), 0.0f);
  EXPECT_EQ(read(b, 0.25), 0.25f);
  // Another node in front moves the phasor in the list; its state follows.
  GraphBuilder moved = b;
  moved.nodes.insert(moved.nodes.begin(), NodeSpec::defaults_for(kinds::Abs{}, 7, {0, 0}));
  EXPECT_EQ(read(moved, 0.5), 0.5f);
  EXPECT_EQ(EvaluatorTestAccess::phasor_states(ev).size(), 1u);
  // Deleted: its state goes at the next evaluation.
  GraphBuilder gone;
  gone.nodes.push_back(b.node(out));
  ev.evaluate_with_sources(gone.compile(out), src).value();
  EXPECT_TRUE(EvaluatorTestAccess::phasor_states(ev).empty());
  EXPECT_EQ(read(b, 0.75), 0.0f);  // fresh state, no elapsed time
}

TEST(GraphEvalEvaluator, DeletingAnEnvelopeDropsItsStateAndTrigger) {
  GraphBuilder b;
  const auto env = b.add(kinds::Envelope{});
  const auto out = b.add(kinds::Output{});
  Evaluator ev;
  ev.trigger_envelope(env, 5.0f);
  ev.trigger_envelope(999, 5.0f);
  ev.evaluate_scalar_unchecked(b.compile(out), EvalSources{}, 0, 0, 1).value();
  EXPECT_EQ(EvaluatorTestAccess::envelope_triggers(ev).count(env), 1u);  // still in the future
  EXPECT_EQ(EvaluatorTestAccess::envelope_triggers(ev).count(999), 0u);
  EXPECT_EQ(EvaluatorTestAccess::envelope_states(ev).count(env), 1u);
  GraphBuilder gone;
  gone.nodes.push_back(b.node(out));
  ev.evaluate_with_sources(gone.compile(out), EvalSources{}).value();
  EXPECT_TRUE(EvaluatorTestAccess::envelope_triggers(ev).empty());
  EXPECT_TRUE(EvaluatorTestAccess::envelope_states(ev).empty());
}

TEST(GraphEvalEvaluator, TickCountAndScalarListForm) {
  GraphBuilder b;
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.set(add, "a", 1.0f).set(add, "b", 2.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EXPECT_EQ(ev.evaluate_scalar_unchecked(cg, EvalSources{}, 0, 0, 3).value(), (std::vector{3.f, 3.f, 3.f}));
  EXPECT_EQ(ev.tick_count(), 0u);
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  EXPECT_EQ(ev.tick_count(), 2u);
}

TEST(GraphEvalEvaluator, PerPointBuffersAreRecycledUnlessStillHeld) {
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  const float* first =
      std::get<Scalar::Varying>(EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 64).value)
          .values.data();
  // Next tick: the unshared vectors go back to the pool and are reused.
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  EXPECT_GE(EvaluatorTestAccess::buffer_pool_size(ev), 1u);
  const Scalar second = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 64);
  const float* reused = std::get<Scalar::Varying>(second.value).values.data();
  EXPECT_TRUE(reused == first || EvaluatorTestAccess::buffer_pool_size(ev) > 0);
  // A vector held outside (a preview) is not taken back.
  const std::vector<float> held_values = std::get<Scalar::Varying>(second.value).values.vector();
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  const Scalar third = EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, 0, 0, 64);
  EXPECT_FALSE(std::get<Scalar::Varying>(third.value)
                   .values.same_allocation(std::get<Scalar::Varying>(second.value).values));
  EXPECT_EQ(std::get<Scalar::Varying>(second.value).values.vector(), held_values);
  (void)osc;
}

TEST(GraphEvalEvaluator, PooledBufferIsZeroFilledToTheExactLength) {
  Evaluator ev;
  const std::vector<float> buf = EvaluatorTestAccess::pooled_buf(ev, 7);
  EXPECT_EQ(buf, std::vector<float>(7, 0.0f));
}

TEST(GraphEvalEvaluator, PoolKeepsAtMost64Vectors) {
  // 80 per-point Abs nodes, each feeding nothing, read at 8 points.
  GraphBuilder b;
  const auto osc = b.add(kinds::Oscillator{});
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 80; ++i) {
    ids.push_back(b.add(kinds::Abs{}));
    b.wire(ids.back(), "value", osc, "out");
  }
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  for (auto id : ids) EvaluatorTestAccess::eval_scalar(ev, cg, EvalSources{}, b.pos(id), 0, 8);
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  EXPECT_EQ(EvaluatorTestAccess::buffer_pool_size(ev), kBufferPoolLimit);
}

TEST(GraphEvalEvaluator, WiredEnvelopePolarity) {
  GraphBuilder b;
  clip::SequencerParams bip;
  bip.bipolar = true;
  const auto seq = b.add(kinds::Sequencer{bip, kDefaultNodeWidth});
  const auto osc = b.add(kinds::Oscillator{});
  const auto e1 = b.add(kinds::Envelope{});
  const auto e2 = b.add(kinds::Envelope{});
  const auto e3 = b.add(kinds::Envelope{});
  const auto out = b.add(kinds::Output{});
  b.wire(e1, "hit", seq, "out").wire(e2, "hit", osc, "out");
  const CompiledGraph cg = b.compile(out);
  EvalSources src;
  src.insert_wired_envelope_polarity(cg.nodes);
  EXPECT_EQ(src.wired_envelope_polarity.size(), 1u);
  EXPECT_EQ(src.wired_envelope_polarity.at(b.pos(e1)), true);
  (void)e3;
}

TEST(GraphEvalEvaluator, FrameInputWiredToAScalarNodeIsUnsupported) {
  GraphBuilder b;
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.wire(out, "frame", add, "out");
  Evaluator ev;
  const auto r = ev.evaluate_with_sources(b.compile(out), EvalSources{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), EvalError{EvalError::UnsupportedNode{0}});
}

TEST(GraphEvalEvaluator, LongChainsStopAtTheNestingLimitInsteadOfOverflowing) {
  constexpr std::size_t kLong = 50000;
  // Scalars: Add(prev, 1) chained.
  GraphBuilder b;
  std::uint64_t prev = b.add(kinds::Add{});
  b.set(prev, "b", 1.0f);
  for (std::size_t i = 1; i < kLong; ++i) {
    const auto next = b.add(kinds::Add{});
    b.nodes.back().inputs["a"].connection = Connection{prev, "out"};
    b.nodes.back().inputs["b"].default_value = 1.0f;
    prev = next;
  }
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  const auto deep = ev.evaluate_scalar_unchecked(cg, EvalSources{}, kLong - 1, 0, 1);
  ASSERT_FALSE(deep);
  EXPECT_TRUE(deep.error().is<EvalError::TooDeep>());
  // Within the limit the chain is exact.
  const auto fine = ev.evaluate_scalar_unchecked(cg, EvalSources{}, 499, 0, 1);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->front(), 500.0f);

  // Frames: Brightness nodes chained into the output.
  GraphBuilder f;
  std::uint64_t last = f.add(kinds::FxInput{});
  for (std::size_t i = 0; i < kLong; ++i) {
    const auto next = f.add(kinds::Brightness{});
    f.nodes.back().inputs["frame"].connection = Connection{last, "frame"};
    last = next;
  }
  const auto fout = f.add(kinds::Output{});
  f.wire(fout, "frame", last, "frame");
  const auto r = ev.evaluate_with_sources(f.compile(fout), EvalSources{});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().is<EvalError::TooDeep>());
}

// On a thread started with the evaluation stack, chains of every port type
// far past the nesting limit end with TooDeep instead of overflowing.
TEST(GraphEvalEvaluator, TheEvaluationStackHoldsTheDeepestChains) {
  constexpr std::size_t kLong = 5000;
  GraphBuilder s;
  std::uint64_t prev = s.add(kinds::Add{});
  for (std::size_t i = 1; i < kLong; ++i) {
    const auto next = s.add(kinds::Multiply{});
    s.nodes.back().inputs["a"].connection = Connection{prev, "out"};
    prev = next;
  }
  const std::size_t scalar_end = s.pos(prev);
  const CompiledGraph scalars = s.compile(s.add(kinds::Output{}));

  GraphBuilder c;
  std::uint64_t colour = c.add(kinds::Color{});
  for (std::size_t i = 0; i < kLong / 2; ++i) {
    const auto split = c.add(kinds::ToChannelsRgb{});
    c.nodes.back().inputs["color"].connection = Connection{colour, "color"};
    colour = c.add(kinds::Color{ColorSpace::Rgb});
    c.nodes.back().inputs["channel_0"].connection = Connection{split, "r"};
  }
  const auto dots = c.add(kinds::Dotter{});
  c.nodes.back().inputs["color"].connection = Connection{colour, "color"};
  const auto input = c.add(kinds::FxInput{});
  c.wire(dots, "frame", input, "frame");
  const auto out = c.add(kinds::Output{});
  c.wire(out, "frame", dots, "frame");
  const CompiledGraph colours = c.compile(out);
  EvalSources with_frame;
  with_frame.source_frames[c.pos(input)] =
      std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{FrameSegment::Point{0, 0, 1, 1, 1}}});

  bool scalar_too_deep = false, colour_too_deep = false;
  SizedThread worker = spawn_evaluation_thread("eval depth", [&] {
    Evaluator ev;
    const auto a = ev.evaluate_scalar_unchecked(scalars, EvalSources{}, scalar_end, 0, 500);
    scalar_too_deep = !a && a.error().is<EvalError::TooDeep>();
    const auto b = ev.evaluate_with_sources(colours, with_frame);
    colour_too_deep = !b && b.error().is<EvalError::TooDeep>();
  });
  EXPECT_GE(worker.stack_bytes(), kEvalThreadStackBytes);
  worker.join();
  EXPECT_TRUE(scalar_too_deep);
  EXPECT_TRUE(colour_too_deep);
}

}  // namespace graph_eval_evaluator_test
}  // namespace quorvexia::engine::graph
