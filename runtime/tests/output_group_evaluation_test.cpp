// A group's effect chain run over its frame: passing untouched when nothing
// is on, enable and control overrides (restored afterwards), the FX editor's
// preview, evaluators per laser and their removal, and errors.
#include <gtest/gtest.h>

#include "engine/graph/node_kind.hpp"
#include "runtime/output_group/manager.hpp"

namespace quorvexia::runtime::output_group {
namespace output_group_evaluation_test {

namespace graph = engine::graph;
using engine::fx::EffectControl;

constexpr std::uint64_t kColorize = 1, kAdd = 3, kLaser = 4;

graph::NodeSpec spec(graph::NodeKind kind, std::uint64_t id) {
  return graph::NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f});
}

// FxInput (0) -> Colorize (1, blue) -> Output (2), with an Add (3) whose "a"
// a control drives, and, when asked, a LaserIndex (4) driving the mix.
EffectInstance tint(std::string id, bool enabled, bool per_laser = false) {
  graph::NodeList nodes;
  nodes.push_back(spec(graph::kinds::FxInput{}, 0));
  graph::NodeSpec colorize = spec(graph::kinds::Colorize{{0.0f, 0.0f, 1.0f}}, kColorize);
  colorize.inputs["frame"].connection = graph::Connection{0, "frame"};
  if (per_laser) colorize.inputs["mix"].connection = graph::Connection{kLaser, "index"};
  nodes.push_back(std::move(colorize));
  graph::NodeSpec output = spec(graph::kinds::Output{}, 2);
  output.inputs["frame"].connection = graph::Connection{kColorize, "frame"};
  nodes.push_back(std::move(output));
  nodes.push_back(spec(graph::kinds::Add{}, kAdd));
  if (per_laser) nodes.push_back(spec(graph::kinds::LaserIndex{}, kLaser));
  EffectInstance e;
  e.id = std::move(id);
  e.name = e.id;
  e.enabled = enabled;
  e.set_graph(graph::NodeGraph(std::move(nodes), 2));
  e.controls = {EffectControl::new_scalar("amount", "Amount", kAdd, "a", 10.0f, 0.0f, 0.0f),
                EffectControl::new_color("tint", "Tint", kColorize, "color", {0.0f, 0.0f, 1.0f})};
  return e;
}

graph::Frame red_line() {
  engine::Stroke s;
  s.points = {engine::PathPoint{-0.5f, 0.0f, 0.0f, 255, 0, 0},
              engine::PathPoint{0.5f, 0.0f, 0.0f, 255, 0, 0}};
  return std::make_shared<const engine::FrameGraph>(engine::FrameGraph{engine::FrameSegment{s}});
}

const engine::PathPoint& first_point(const graph::Frame& frame) {
  return std::get<engine::Stroke>(frame->front().value).points.front();
}

struct Rig {
  OutputGroupManager manager = [] {
    OutputGroup g;
    g.id = 1;
    g.name = "G";
    g.laser_ids = {7, 8, 9};
    return OutputGroupManager::from_groups({g}, {7, 8, 9});
  }();
  graph::Frame input = red_line();
  engine::fx::EvalTime time;
  engine::fx::ControlSnapshots controls;
  ScalarOverrides scalars;
  ColorOverrides colors;
  EnableOverrides enables;

  auto run(LaserContext laser = LaserContext::whole_group()) {
    return manager.evaluate_effects(1, input, time, laser, scalars, colors, enables, controls);
  }
  float previewed_add() const {
    const auto preview = manager.fx_graph_preview();
    const auto& scalar = preview->preview->scalars.at(graph::OutputRef{kAdd, 0});
    return std::get<graph::LiveScalar::Value>(scalar.value).value;
  }
};

TEST(OutputGroupEvaluation, ADisabledChainPassesTheFrameAndAnEnableOverrideRunsIt) {
  Rig rig;
  rig.manager.add_effect(1, tint("fx-tint", false));
  auto out = rig.run();
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->has_value());
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 0u);

  rig.enables[{1, "fx-tint"}] = true;
  out = rig.run();
  ASSERT_TRUE(out.has_value() && out->has_value());
  EXPECT_EQ(first_point(**out).r, 0);
  EXPECT_GT(first_point(**out).b, 0);
  EXPECT_EQ(first_point(rig.input).r, 255);  // the input is never changed
  auto missing = rig.manager.evaluate_effects(5, rig.input, rig.time, LaserContext::whole_group(),
                                              rig.scalars, rig.colors, rig.enables, rig.controls);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

TEST(OutputGroupEvaluation, OverridesAreClampedToTheControlAndTheStoredGraphIsLeftAsItWas) {
  Rig rig;
  rig.manager.add_effect(1, tint("fx-tint", true));
  rig.manager.set_fx_preview_focus(FxPreviewFocus{std::nullopt, "fx-tint", 1});
  for (auto [given, applied] : {std::pair{7.0f, 7.0f}, std::pair{12.0f, 10.0f}, std::pair{-3.0f, 0.0f}}) {
    rig.scalars[{1, "fx-tint", "amount"}] = given;
    ASSERT_TRUE(rig.run().has_value());
    EXPECT_EQ(rig.previewed_add(), applied) << given;
  }
  rig.colors[{1, "fx-tint", "tint"}] = {0.0f, 1.0f, 0.0f};
  auto out = rig.run();
  ASSERT_TRUE(out.has_value() && out->has_value());
  EXPECT_GT(first_point(**out).g, 0);
  EXPECT_EQ(first_point(**out).b, 0);

  const auto stored = rig.manager.groups()[0].effect_chain.effects[0];
  EXPECT_EQ(stored.graph().input_default_keyed(kAdd, "a"), 0.0f);
  EXPECT_EQ(stored.graph().color_input_default_keyed(kColorize, "color"),
            (graph::ColorTriple{0.0f, 0.0f, 1.0f}));
}

TEST(OutputGroupEvaluation, TheEditorPreviewsADisabledEffectAloneAndLosesItWhenTheFocusMoves) {
  Rig rig;
  rig.manager.add_effect(1, tint("fx-a", false));
  rig.manager.add_effect(1, tint("fx-b", false));
  rig.manager.set_fx_preview_focus(FxPreviewFocus{std::nullopt, "fx-b", 1});
  auto out = rig.run();
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->has_value());
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 1u);
  ASSERT_TRUE(rig.manager.fx_graph_preview());
  EXPECT_EQ(rig.manager.fx_graph_preview()->effect_id, "fx-b");

  rig.manager.set_fx_preview_focus(FxPreviewFocus{kAdd, "fx-b", 1});
  EXPECT_TRUE(rig.manager.fx_graph_preview());
  rig.manager.set_fx_preview_focus(FxPreviewFocus{kAdd, "fx-a", 1});
  EXPECT_FALSE(rig.manager.fx_graph_preview());
}

TEST(OutputGroupEvaluation, FanOutKeepsAStatePerLaserAndOnlyTheFirstLaserCapturesThePreview) {
  Rig rig;
  rig.manager.add_effect(1, tint("fx-spread", true, true));
  rig.manager.set_fx_preview_focus(FxPreviewFocus{std::nullopt, "fx-spread", 1});
  const auto contexts = rig.manager.effect_laser_contexts(1, rig.enables);
  ASSERT_EQ(contexts.size(), 3u);
  std::vector<std::uint8_t> blues;
  for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) {
    auto out = rig.run(*it);
    ASSERT_TRUE(out.has_value() && out->has_value());
    blues.push_back(first_point(**out).b);
    EXPECT_EQ(rig.manager.fx_graph_preview() != nullptr, it->index == 0);
  }
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 3u);
  EXPECT_NE(blues.front(), blues.back());  // the last laser is fully tinted, the first not at all

  // Switching a retriggering effect back on restarts every laser's state;
  // removing an effect drops its evaluators.
  EffectInstance retrigger = tint("fx-restart", false);
  retrigger.retrigger_on_enable = true;
  rig.manager.add_effect(1, retrigger);
  rig.enables[{1, "fx-restart"}] = true;
  for (const LaserContext& laser : contexts) ASSERT_TRUE(rig.run(laser).has_value());
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 6u);
  rig.manager.set_effect_enabled(1, 1, true);
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 3u);
  rig.manager.remove_effect(1, 0);
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 0u);
}

TEST(OutputGroupEvaluation, AnEffectThatFailsEndsTheChainWithItsError) {
  Rig rig;
  EffectInstance empty;
  empty.id = "fx-empty";
  empty.set_graph(graph::NodeGraph(graph::NodeList{}, 0));
  rig.manager.add_effect(1, empty);
  rig.manager.add_effect(1, tint("fx-after", true));
  rig.manager.set_fx_preview_focus(FxPreviewFocus{std::nullopt, "fx-after", 1});
  auto out = rig.run();
  ASSERT_FALSE(out.has_value());
  EXPECT_FALSE(rig.manager.fx_graph_preview());
  EXPECT_EQ(rig.manager.effect_evaluator_count(), 1u);  // the effect after it never ran
}

}  // namespace output_group_evaluation_test
}  // namespace quorvexia::runtime::output_group
