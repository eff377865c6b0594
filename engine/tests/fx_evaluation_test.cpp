// Effect evaluation: evaluators by group, effect and laser, the compiled
// graph kept between ticks, graphs that fail or hold cycles, the effect's
// input slot and previews.
#include <gtest/gtest.h>

#include "engine/fx/controls.hpp"
#include "engine/fx/evaluation.hpp"
#include "engine/graph/catalog/catalog.hpp"
#include "fx_test_support.hpp"

namespace quorvexia::engine::fx {
namespace fx_evaluation_test {

using graph::test::node;
using graph::test::wired;
using test::tint_effect;

// One red stroke of three points.
graph::Frame red_stroke() {
  Stroke s;
  for (float x : {-0.5f, 0.0f, 0.5f}) s.points.push_back(PathPoint{x, 0.0f, 0.0f, 255, 0, 0});
  return std::make_shared<const FrameGraph>(FrameGraph{FrameSegment{s}});
}

EvalTime at(double seconds) {
  EvalTime t;
  t.seconds = seconds;
  return t;
}

// The colour of the first point of the first stroke.
std::array<std::uint8_t, 3> first_color(const graph::Frame& f) {
  const auto& p = std::get<Stroke>(f->at(0).value).points.at(0);
  return {p.r, p.g, p.b};
}

graph::Frame run(const EffectInstance& e, EffectEvaluator& ev, double seconds,
                 graph::Frame input = red_stroke(), LaserContext laser = {}) {
  auto out = evaluate_effect_with_inputs(e, ev, input, at(seconds), laser, ControlSnapshots{});
  EXPECT_TRUE(out.has_value()) << (out ? "" : ::testing::PrintToString(out.error()));
  return out ? *out : nullptr;
}

TEST(FxEvaluation, EvaluatorsAreKeptPerGroupEffectAndLaser) {
  FxEvaluators all;
  EffectEvaluator& a = all.evaluator(1, "fx-1", 0);
  EXPECT_EQ(&all.evaluator(1, "fx-1", 0), &a);
  EXPECT_NE(&all.evaluator(1, "fx-1", 1), &a);
  EXPECT_NE(&all.evaluator(2, "fx-1", 0), &a);
  EXPECT_NE(&all.evaluator(1, "fx-2", 0), &a);
  EXPECT_EQ(all.size(), 4u);
  all.remove_effect(1, "fx-1");
  EXPECT_EQ(all.size(), 2u);
  all.retain([](std::uint32_t group, std::string_view) { return group == 2; });
  EXPECT_EQ(all.size(), 1u);
}

TEST(FxEvaluation, TheSameKeyContinuesItsStateAndAnotherLaserKeepsItsOwn) {
  // The phasor (1 Hz) drives how much of the white tint covers the red.
  const EffectInstance e = tint_effect(/*phasor_drives_mix=*/true);
  FxEvaluators all;
  run(e, all.evaluator(1, e.id, 0), 0.0);
  const auto continued = first_color(run(e, all.evaluator(1, e.id, 0), 0.25));
  const auto fresh = first_color(run(e, all.evaluator(1, e.id, 1), 0.25));
  EXPECT_NE(continued, fresh);
  // The second laser's state started at its own first call.
  EXPECT_EQ(first_color(run(e, all.evaluator(1, e.id, 1), 0.5)), continued);
}

TEST(FxEvaluation, AnUnchangedGraphCompilesOnceAndEditsTakeEffectOnTheNextCall) {
  EffectInstance e = tint_effect();
  EffectEvaluator cached;
  const auto fresh_run = [&](double t) {
    EffectEvaluator fresh;
    return first_color(run(e, fresh, t));
  };
  for (int tick = 0; tick < 5; ++tick)
    EXPECT_EQ(first_color(run(e, cached, tick * 0.1)), fresh_run(tick * 0.1));
  EXPECT_EQ(cached.compilations(), 1u);

  // A control write moves only the defaults: refreshed in place.
  ASSERT_TRUE(set_control_value(e, "mix", 0.0f));
  EXPECT_EQ(first_color(run(e, cached, 1.0)), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(first_color(run(e, cached, 1.0)), fresh_run(1.0));
  EXPECT_EQ(cached.compilations(), 1u);

  // A colour is a node parameter: compiled again.
  ASSERT_TRUE(set_control_color(e, "tint", {0.0f, 0.0f, 1.0f}));
  ASSERT_TRUE(set_control_value(e, "mix", 1.0f));
  EXPECT_EQ(first_color(run(e, cached, 1.1)), fresh_run(1.1));
  EXPECT_EQ(cached.compilations(), 2u);

  // Rewiring the output straight to the input bypasses the colorize.
  ASSERT_TRUE(e.edit_graph().set_connection_keyed(2, "frame", graph::Connection{0, "frame"}));
  EXPECT_EQ(first_color(run(e, cached, 1.2)), (std::array<std::uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(cached.compilations(), 3u);

  // Replacing the effect by a copy of an older state is seen too.
  const EffectInstance older = tint_effect();
  EXPECT_EQ(first_color(run(older, cached, 1.3)),
            first_color(run(older, *std::make_unique<EffectEvaluator>(), 1.3)));
}

TEST(FxEvaluation, GraphsThatFailAndGraphsWithCycles) {
  EffectEvaluator ev;
  EffectInstance empty;
  auto failed = evaluate_effect_with_inputs(empty, ev, red_stroke(), at(0), {}, ControlSnapshots{});
  ASSERT_FALSE(failed.has_value());
  ASSERT_TRUE(failed.error().is<graph::EvalError::Graph>());
  EXPECT_EQ(failed.error().get_if<graph::EvalError::Graph>()->error.message(), "graph has no nodes");

  EffectInstance lost = tint_effect();
  lost.edit_graph().set_output_node_stable_id(77);
  auto not_found = evaluate_effect_with_inputs(lost, ev, red_stroke(), at(0), {}, ControlSnapshots{});
  ASSERT_FALSE(not_found.has_value());
  EXPECT_EQ(not_found.error().get_if<graph::EvalError::Graph>()->error.message(),
            "output node stable_id 77 not found");

  // Two adders feeding each other beside the effect's road: still evaluated.
  EffectInstance cyclic = tint_effect();
  graph::NodeList& nodes = cyclic.edit_graph().nodes_mut();
  nodes.push_back(wired(node(graph::kinds::Add{}, 20), "a", 21, "out"));
  nodes.push_back(wired(node(graph::kinds::Add{}, 21), "a", 20, "out"));
  ASSERT_FALSE(cyclic.graph().validate().has_value());
  const graph::Frame out = run(cyclic, ev, 0.0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->size(), 1u);
}

TEST(FxEvaluation, TheInputReachesOnlyAnFxInputAtTheFirstPosition) {
  EffectEvaluator ev;
  const EffectInstance e = tint_effect();
  const graph::Frame empty = run(e, ev, 0.0, std::make_shared<const FrameGraph>());
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
  const graph::Frame input = red_stroke();
  EXPECT_EQ(run(e, ev, 0.1, input)->size(), 1u);
  EXPECT_EQ(input->size(), 1u);  // the input is never changed
  EXPECT_EQ(first_color(input), (std::array<std::uint8_t, 3>{255, 0, 0}));

  EffectInstance moved = tint_effect();
  graph::NodeList& nodes = moved.edit_graph().nodes_mut();
  std::swap(nodes[0], nodes[3]);  // the phasor first, the input last
  EffectEvaluator other;
  const graph::Frame none = run(moved, other, 0.0);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->empty());

  const graph::EvalSources s = effect_sources(input, at(3.0), LaserContext::member(1, 3), ControlSnapshots{});
  EXPECT_EQ(s.source_frames.at(0), input);
  EXPECT_EQ(s.time_seconds, 3.0);
  EXPECT_EQ(s.laser_position, 0.5f);
}

TEST(FxEvaluation, APreviewHoldsTheFocusedNodeEvenOffTheOutputsRoad) {
  EffectInstance e = tint_effect();
  graph::NodeList& nodes = e.edit_graph().nodes_mut();
  nodes.push_back(node(graph::catalog::circle(), 30));  // feeds nothing
  EffectEvaluator ev;
  auto out = evaluate_effect_with_preview(e, ev, red_stroke(), at(0), {}, ControlSnapshots{}, 30);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->frame->size(), 1u);
  EXPECT_TRUE(out->preview.frames.contains(30));
  EXPECT_TRUE(out->preview.frames.contains(1));

  EffectInstance empty;
  EXPECT_FALSE(evaluate_effect_with_preview(empty, ev, red_stroke(), at(0), {}, ControlSnapshots{}, 30));
}

}  // namespace fx_evaluation_test
}  // namespace quorvexia::engine::fx
