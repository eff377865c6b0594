#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_stateful_test {

using quorvexia::engine::graph::test::GraphBuilder;

TEST(GraphEvalStateful, EnvelopeTriggerWaitsForItsTimeAndShowsProgress) {
  GraphBuilder b;
  const auto env = b.add(kinds::Envelope{});
  const auto out = b.add(kinds::Output{});
  b.set(env, "hit", 0.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvalSources src;
  ev.trigger_envelope(env, 1.0f);
  src.time_seconds = 0.5;
  ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value();
  EXPECT_EQ(EvaluatorTestAccess::envelope_triggers(ev).count(env), 1u);
  EXPECT_TRUE(ev.capture_preview(cg, src, std::nullopt).envelope_progress.empty());

  src.time_seconds = 1.0;
  ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value();
  EXPECT_TRUE(EvaluatorTestAccess::envelope_triggers(ev).empty());
  src.time_seconds = 1.25;
  EXPECT_FLOAT_EQ(ev.capture_preview(cg, src, std::nullopt).envelope_progress.at(env), 0.25f);
  src.time_seconds = 9.0;
  EXPECT_EQ(ev.capture_preview(cg, src, std::nullopt).envelope_progress.at(env), 1.0f);
}

TEST(GraphEvalStateful, EnvelopesCompleteAndResetForTheClipRuntime) {
  GraphBuilder b;
  const auto env = b.add(kinds::Envelope{});
  const auto out = b.add(kinds::Output{});
  b.set(env, "hit", 0.0f);
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvalSources src;
  EXPECT_TRUE(ev.envelopes_complete());
  EXPECT_EQ(ev.envelope_state(env), nullptr);
  ev.trigger_envelope(env, 1.0f);
  src.time_seconds = 1.1;
  ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value();
  ASSERT_NE(ev.envelope_state(env), nullptr);
  EXPECT_EQ(ev.envelope_state(env)->stage, EnvelopeStage::Running);
  EXPECT_FALSE(ev.envelopes_complete());

  ev.trigger_envelope(env, 5.0f);
  ev.reset_envelopes();
  EXPECT_TRUE(ev.envelopes_complete());
  EXPECT_TRUE(EvaluatorTestAccess::envelope_triggers(ev).empty());
  EXPECT_EQ(ev.envelope_state(env)->stage, EnvelopeStage::Idle);
}

TEST(GraphEvalStateful, PhasorResetNeedsAStateThatRan) {
  GraphBuilder b;
  const auto ph = b.add(kinds::Phasor{});
  const auto out = b.add(kinds::Output{});
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  EvalSources src;
  EXPECT_FALSE(ev.request_phasor_reset(ph));
  ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value();
  EXPECT_TRUE(ev.request_phasor_reset(ph));
  EXPECT_TRUE(EvaluatorTestAccess::phasor_states(ev).at(ph).reset_pending);
  EXPECT_FALSE(ev.request_phasor_reset(ph + 1));
}

TEST(GraphEvalStateful, RandomStateIsPerLaserUnlessSynced) {
  for (bool sync : {false, true}) {
    GraphBuilder b;
    const auto rnd = b.add(kinds::Random{RandomParams{8, sync}});
    const auto out = b.add(kinds::Output{});
    b.set(rnd, "position", 0.3f).set(rnd, "min", 0.0f).set(rnd, "max", 1.0f).set(rnd, "seed", 3.0f);
    const CompiledGraph cg = b.compile(out);
    Evaluator ev;
    EvalSources src;
    src.laser_count = 2;
    const float l0 = ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value().front();
    src.laser_index = 1;
    const float l1 = ev.evaluate_scalar_unchecked(cg, src, 0, 0, 1).value().front();
    if (sync) {
      EXPECT_EQ(l0, l1);
    } else {
      EXPECT_NE(l0, l1);
    }
  }
}

TEST(GraphEvalStateful, LaserChaseDimsOnlyWithSeveralLasers) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto chase = b.add(kinds::LaserChase{});
  const auto out = b.add(kinds::Output{});
  b.wire(chase, "frame", input, "frame").wire(out, "frame", chase, "frame");
  const CompiledGraph cg = b.compile(out);
  EvalSources src;
  src.source_frames[0] =
      std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{FrameSegment::Point{0, 0, 200, 200, 200}}});
  Evaluator ev;
  ev.evaluate_with_sources(cg, src).value();
  EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, 1)->get(), src.source_frames[0].get());
  const float one = EvaluatorTestAccess::eval_scalar(ev, cg, src, 1, 1, 1).first();
  EXPECT_EQ(one, 1.0f);
  src.laser_count = 8;
  src.laser_index = 7;
  ev.evaluate_with_sources(cg, src).value();
  const float b7 = EvaluatorTestAccess::eval_scalar(ev, cg, src, 1, 1, 1).first();
  EXPECT_GE(b7, 0.0f);
  EXPECT_LE(b7, 1.0f);
}

// A random chase reshuffles its order each time the phase starts over. The
// order comes from the evaluator's seed: the same seed and ticks repeat it,
// and evaluating another graph instance in between changes nothing.
TEST(GraphEvalStateful, RandomChaseRepeatsForTheSameSeedAndSharesNothing) {
  GraphBuilder b;
  const auto chase = b.add(kinds::LaserChase{.direction = ChaseDirection::Random});
  const auto out = b.add(kinds::Output{});
  b.wire(out, "frame", chase, "frame");
  const CompiledGraph cg = b.compile(out);
  const std::size_t node = b.pos(chase);
  constexpr int kSlots = 8, kCycles = 30;
  // The lit laser's slot position along the order, tick by tick: the phase
  // walks each cycle's slots and starts over.
  const auto tick = [&](Evaluator& ev, int step) {
    EvalSources src;
    src.laser_count = kSlots;
    CompiledGraph g = cg;
    g.nodes[node].inputs[1].default_value = (static_cast<float>(step % kSlots) + 0.5f) / kSlots;
    std::vector<float> lit;
    for (std::uint32_t laser = 0; laser < kSlots; ++laser) {
      src.laser_index = laser;
      lit.push_back(ev.evaluate_scalar_unchecked(g, src, node, 1, 1).value().front());
    }
    return lit;
  };
  const auto run = [&](Evaluator& ev, Evaluator* other) {
    std::vector<std::vector<float>> seen;
    for (int step = 0; step < kSlots * kCycles; ++step) {
      seen.push_back(tick(ev, step));
      if (other != nullptr) tick(*other, step + 3);
    }
    return seen;
  };
  Evaluator a(7), again(7), interleaved(7), other_seed(8), neighbour(8);
  const auto first = run(a, nullptr);
  EXPECT_EQ(run(again, nullptr), first);
  EXPECT_EQ(run(interleaved, &neighbour), first);
  EXPECT_NE(run(other_seed, nullptr), first);
}

}  // namespace graph_eval_stateful_test
}  // namespace quorvexia::engine::graph
