#include <gtest/gtest.h>

#include "engine/tests/graph_eval_test_util.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_preview_test {

using quorvexia::engine::graph::test::GraphBuilder;

Scalar varying(std::vector<float> v) { return Scalar::varying(std::move(v)); }

TEST(GraphEvalPreview, LiveValueOfScalars) {
  EXPECT_EQ(LiveScalar::of(Scalar::uniform(0.5f, 10)), LiveScalar{LiveScalar::Value{0.5f}});
  EXPECT_EQ(LiveScalar::of(varying(std::vector<float>(100, 0.25f))), LiveScalar{LiveScalar::Value{0.25f}});
  EXPECT_EQ(LiveScalar::of(varying({})), LiveScalar{LiveScalar::Value{0.0f}});

  std::vector<float> ramp(100);
  for (std::size_t i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i) / 99.0f;
  const auto r = std::get<LiveScalar::Range>(LiveScalar::of(varying(ramp)).value);
  EXPECT_EQ(r.min, 0.0f);
  EXPECT_EQ(r.max, 1.0f);
  EXPECT_EQ(r.samples.front(), 0.0f);
  EXPECT_EQ(r.samples.back(), 1.0f);

  const auto two = std::get<LiveScalar::Range>(LiveScalar::of(varying({0.0f, 1.0f})).value);
  for (std::size_t k = 0; k < 31; ++k) EXPECT_EQ(two.samples[k], 0.0f) << k;
  EXPECT_EQ(two.samples[31], 1.0f);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto skipped = std::get<LiveScalar::Range>(LiveScalar::of(varying({nan, 2.0f, -1.0f})).value);
  EXPECT_EQ(skipped.min, -1.0f);
  EXPECT_EQ(skipped.max, 2.0f);
}

TEST(GraphEvalPreview, PreviewsReadTheCachesWithoutReEvaluating) {
  // A counter stepping on triggers: evaluating it again would not step,
  // but a phasor would advance; the preview must show the tick's values.
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto phasor = b.add(kinds::Phasor{});
  const auto bright = b.add(kinds::Brightness{});
  const auto unused = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.set(phasor, "speed_hz", 1.0f);
  b.wire(bright, "frame", input, "frame").wire(bright, "brightness", phasor, "out");
  b.wire(out, "frame", bright, "frame");
  b.set(unused, "a", 2.0f).set(unused, "b", 3.0f);
  const NodeGraph graph = b.graph(out);
  const CompiledGraph cg = b.compile(out);
  EvalSources src;
  src.source_frames[0] =
      std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{FrameSegment::Point{0, 0, 200, 200, 200}}});
  Evaluator ev;
  ev.evaluate_with_sources(cg, src).value();
  src.time_seconds = 0.5;
  ev.evaluate_with_sources(cg, src).value();
  const Frame* out_frame = EvaluatorTestAccess::cached_frame(ev, b.pos(out));
  ASSERT_NE(out_frame, nullptr);
  const FrameGraph* out_list = out_frame->get();

  // Later clock: a re-evaluation would advance the phasor to 0.75.
  src.time_seconds = 0.75;
  const GraphPreview preview = ev.capture_preview(cg, src, std::nullopt);
  EXPECT_EQ(preview.scalars.at(OutputRef{phasor, 0}), LiveScalar{LiveScalar::Value{0.5f}});
  EXPECT_EQ(preview.scalars.at(OutputRef{unused, 0}), LiveScalar{LiveScalar::Value{5.0f}});
  EXPECT_EQ(preview.frames.at(out).get(), out_list);  // shared, not copied

  const ScalarSnapshot snap = ev.scalar_value_snapshot(graph.nodes().get());
  EXPECT_EQ(snap.at(OutputRef{phasor, 0}), LiveScalar{LiveScalar::Value{0.5f}});
  const FrameSnapshot frames = ev.frame_value_snapshot(graph.nodes().get());
  EXPECT_EQ(frames.at(bright), *EvaluatorTestAccess::cached_frame(ev, b.pos(bright)));

  // Entries past a shorter document's list are left out.
  NodeList shorter(graph.nodes().begin(), graph.nodes().begin() + 2);
  EXPECT_EQ(ev.frame_value_snapshot(shorter).count(out), 0u);
}

TEST(GraphEvalPreview, FocusedFrameNode) {
  GraphBuilder b;
  const auto input = b.add(kinds::FxInput{});
  const auto dup = b.add(kinds::Duplicator{});
  const auto add = b.add(kinds::Add{});
  const auto out = b.add(kinds::Output{});
  b.wire(dup, "frame", input, "frame");
  const CompiledGraph cg = b.compile(out);
  Evaluator ev;
  ev.evaluate_with_sources(cg, EvalSources{}).value();
  EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, b.pos(dup)), nullptr);
  ev.evaluate_frame_node(cg, EvalSources{}, 4242);
  ev.evaluate_frame_node(cg, EvalSources{}, add);
  EXPECT_EQ(EvaluatorTestAccess::cached_frame(ev, b.pos(add)), nullptr);
  ev.evaluate_frame_node(cg, EvalSources{}, dup);
  EXPECT_NE(EvaluatorTestAccess::cached_frame(ev, b.pos(dup)), nullptr);
}

}  // namespace graph_eval_preview_test
}  // namespace quorvexia::engine::graph
