#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/kinds/routing.hpp"
#include "engine/graph/kinds/steps.hpp"
#include "engine/tests/clip_edit_fixtures.hpp"

namespace clip_edit_test {

using namespace clip_edit_fixtures;
namespace graph = quorvexia::engine::graph;
using clip::ClipEdit;
using clip::ClipEditError;
using clip::ComponentOwner;
using clip::ContentEdit;
using clip::EditOutcome;
using clip::GraphEdit;
using clip::InputMode;
using clip::LayerEdit;
using clip::LayerScope;
using clip::MacroEdit;
using clip::MacroTarget;
using clip::ModulatorRef;
using clip::ModulatorType;
using clip::SourceMatchMode;
using clip::WriteTarget;
using P = clip::ParameterType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const ClipEditError kRejected = ClipEditError::TargetRejected{};

// Applies an edit that must be refused with `expected`, and checks that the
// clip is exactly as it was.
void expect_refused(clip::Clip& c, const ClipEdit& edit, const ClipEditError& expected) {
  const clip::Clip before = c;
  const auto result = apply_clip_edit(c, edit);
  ASSERT_FALSE(result) << "edit succeeded";
  EXPECT_EQ(result.error(), expected);
  EXPECT_TRUE(clip::Clip::content_eq(c, before)) << "refused edit changed the clip";
  EXPECT_EQ(c.macros, before.macros);
}

ClipEdit write(LayerScope scope, WriteTarget target, float v) {
  return ClipEdit::WriteParam{scope, std::move(target), v};
}
ClipEdit layer(std::uint64_t id, LayerEdit op) { return ClipEdit::Layer{id, std::move(op)}; }
ClipEdit graph_op(std::uint64_t id, GraphEdit::Variant op) {
  return ClipEdit::Graph{id, GraphEdit{std::move(op)}};
}
ClipEdit content(LayerScope scope, ContentEdit::Variant op) {
  return ClipEdit::Content{scope, ContentEdit{std::move(op)}};
}
ClipEdit macro(std::size_t link, MacroEdit::Variant op) {
  return ClipEdit::Macro{link, MacroEdit{std::move(op)}};
}

std::vector<std::string> names(const clip::Clip& c) {
  std::vector<std::string> out;
  for (const clip::Layer& l : c.layers) out.push_back(l.name);
  return out;
}

TEST(ClipEdits, WriteParamChecksBeforeWriting) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), graph_layer(2)});
  add_modulators(c, {ModulatorType::Oscillator, ModulatorType::Oscillator});
  const auto hue = WriteTarget::component(ComponentOwner::Color, P::ColorHue);
  for (float v : {kNaN, kInf}) {
    expect_refused(c, write(LayerScope::all(), hue, v), kRejected);
    expect_refused(c, write(LayerScope::specific(2), WriteTarget::node_input(0, "cycles"), v), kRejected);
  }
  expect_refused(c, write(LayerScope::all(), hue, std::nextafter(360.0f, 400.0f)), kRejected);
  const auto osc = [](std::uint8_t n) {
    return WriteTarget::modulator(ModulatorRef::by_position(ModulatorType::Oscillator, n), P::OscCycles);
  };
  expect_refused(c, write(LayerScope::all(), osc(0), 2.0f), ClipEditError::ModulatorNotFound{});
  expect_refused(c, write(LayerScope::all(), osc(3), 2.0f), ClipEditError::ModulatorNotFound{});
  expect_refused(
      c, write(LayerScope::specific(1), WriteTarget::component(ComponentOwner::Text, P::TextTrim), 0.5f),
      kRejected);

  ASSERT_EQ(apply_clip_edit(c, write(LayerScope::all(), osc(2), 2.0f)), EditOutcome{});
  EXPECT_EQ(c.modulation.modulators[1].oscillator.cycles, 2.0f);
  ASSERT_TRUE(apply_clip_edit(c, write(LayerScope::all(), hue, 360.0f)));
  ASSERT_TRUE(apply_clip_edit(
      c, ClipEdit::WriteColorRgb{LayerScope::specific(1), ComponentOwner::Color, {0, 255, 0}}));
  expect_refused(c, ClipEdit::WriteColorRgb{LayerScope::specific(1), ComponentOwner::Camera, {0, 255, 0}},
                 kRejected);
}

TEST(ClipEdits, LayerChanges) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape), simple_layer(2, InputMode::Shape),
                          simple_layer(3, InputMode::Shape)});
  for (float ok : {1.0f, 0.0f}) EXPECT_TRUE(apply_clip_edit(c, layer(1, {LayerEdit::SetOpacity{ok}})));
  for (float bad : {1.0000001f, -0.0001f, kNaN})
    expect_refused(c, layer(1, {LayerEdit::SetOpacity{bad}}), kRejected);
  expect_refused(c, layer(9, {LayerEdit::SetName{"x"}}), ClipEditError::LayerNotFound{});
  // An index past the end refuses the whole patch, name included.
  expect_refused(c, layer(1, {LayerEdit::Patch{"renamed", std::nullopt, std::nullopt, 3}}), kRejected);
  EXPECT_EQ(names(c), (std::vector<std::string>{"L1", "L2", "L3"}));

  ASSERT_TRUE(apply_clip_edit(c, layer(1, {LayerEdit::Patch{"A", false, 0.5f, 2}})));
  EXPECT_EQ(names(c), (std::vector<std::string>{"L2", "L3", "A"}));
  EXPECT_FALSE(c.layers[2].visible);
  EXPECT_EQ(c.layers[2].opacity, 0.5f);
  ASSERT_TRUE(apply_clip_edit(c, layer(1, {LayerEdit::Patch{std::nullopt, std::nullopt, std::nullopt, 0}})));
  EXPECT_EQ(names(c), (std::vector<std::string>{"A", "L2", "L3"}));
  ASSERT_TRUE(apply_clip_edit(c, layer(2, {LayerEdit::Patch{std::nullopt, std::nullopt, std::nullopt, 1}})));
  EXPECT_EQ(names(c), (std::vector<std::string>{"A", "L2", "L3"}));
}

graph::NodeGraph graph_with_ids_3_and_7() {
  graph::NodeList nodes;
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 3, {0.0f, 0.0f}));
  nodes.push_back(graph::NodeSpec::defaults_for(graph::kinds::Oscillator{}, 7, {0.0f, 0.0f}));
  return graph::NodeGraph(std::move(nodes), 3);
}

TEST(ClipEdits, GraphEditsOnAWorkingCopy) {
  clip::Clip c = clip_of({graph_layer(1, graph_with_ids_3_and_7()), simple_layer(2, InputMode::Shape),
                          graph_layer(3, graph::NodeGraph())});
  const clip::Clip snapshot = c;
  EXPECT_EQ(apply_clip_edit(c, graph_op(1, GraphEdit::AddNode{graph::kinds::Oscillator{}, {1.0f, 2.0f}})),
            (EditOutcome{8}));
  EXPECT_EQ(snapshot.layers[0].content.graph()->nodes().size(), 2u);  // the snapshot keeps its graph
  EXPECT_EQ(apply_clip_edit(c, graph_op(3, GraphEdit::AddNode{graph::kinds::Output{}, {0.0f, 0.0f}})),
            (EditOutcome{0}));

  graph::kinds::Envelope nan_envelope;
  nan_envelope.width = kNaN;
  expect_refused(c, graph_op(1, GraphEdit::AddNode{nan_envelope, {0.0f, 0.0f}}), kRejected);
  expect_refused(c, graph_op(1, GraphEdit::SetNodeConfig{7, nan_envelope}), kRejected);
  expect_refused(c, graph_op(1, GraphEdit::AddNode{graph::kinds::Oscillator{}, {kInf, 0.0f}}), kRejected);
  expect_refused(c, graph_op(1, GraphEdit::SetNodePosition{7, {0.0f, kNaN}}), kRejected);
  expect_refused(c, graph_op(1, GraphEdit::SetInputDefault{7, "cycles", kNaN}), kRejected);
  expect_refused(c, graph_op(1, GraphEdit::RemoveNode{44}),
                 ClipEditError::Graph{graph::GraphError::MissingStableId{44}});
  EXPECT_EQ(ClipEditError(ClipEditError::Graph{graph::GraphError::MissingStableId{44}}).message(),
            "referenced node with stable_id 44 does not exist");
  expect_refused(c, graph_op(1, GraphEdit::RemoveNode{3}),
                 ClipEditError::Graph{graph::GraphError::CannotRemoveOutput{}});
  expect_refused(c, graph_op(2, GraphEdit::RemoveNode{3}), ClipEditError::NotAGraphLayer{});
  expect_refused(c, graph_op(9, GraphEdit::RemoveNode{3}), ClipEditError::LayerNotFound{});
  // A graph that does not validate is refused whole.
  expect_refused(c, graph_op(1, GraphEdit::SetGraph{graph::NodeGraph()}),
                 ClipEditError::Graph{graph::GraphError::OutputMissing{}});

  ASSERT_TRUE(apply_clip_edit(c, graph_op(1, GraphEdit::SetInputDefault{7, "cycles", 4.0f})));
  EXPECT_EQ(c.layers[0].content.graph()->input_default_keyed(7, "cycles"), 4.0f);
  EXPECT_TRUE(c.layers[0].content.graph()->structure_validated());
}

TEST(ClipEdits, RemovingANodeDropsTheMacroParamsOnIt) {
  clip::Clip c = clip_of({graph_layer(1, graph_with_ids_3_and_7())});
  c.macros.links[0].params.push_back(
      clip::MacroParam{MacroTarget::node_input(7, "cycles"), {0, 1}, false, 1, false});
  c.macros.links[1].params.push_back(
      clip::MacroParam{MacroTarget::node_input(3, "scale_x"), {0, 1}, false, 1, false});
  ASSERT_TRUE(apply_clip_edit(c, graph_op(1, GraphEdit::RemoveNode{7})));
  EXPECT_TRUE(c.macros.links[0].params.empty());
  EXPECT_EQ(c.macros.links[1].params.size(), 1u);
}

TEST(ClipEdits, SourceEditsOverOneOrAllLayers) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Text), simple_layer(2, InputMode::Shape)});
  ASSERT_TRUE(apply_clip_edit(
      c, content(LayerScope::all(), ContentEdit::SetText{"hi", SourceMatchMode::RequireMatching})));
  EXPECT_EQ(common_of(c, 0).source.get_if<clip::TextSettings>()->text, "hi");
  EXPECT_EQ(common_of(c, 1).input_mode(), InputMode::Shape);
  expect_refused(
      c, content(LayerScope::specific(2), ContentEdit::SetText{"x", SourceMatchMode::RequireMatching}),
      kRejected);
  ASSERT_TRUE(apply_clip_edit(
      c, content(LayerScope::specific(2), ContentEdit::SetText{"co", SourceMatchMode::Coerce})));
  clip::TextSettings expected;
  expected.text = "co";
  EXPECT_EQ(*common_of(c, 1).source.get_if<clip::TextSettings>(), expected);

  clip::Clip shapes = clip_of({simple_layer(1, InputMode::Shape)});
  expect_refused(shapes,
                 content(LayerScope::all(), ContentEdit::SetText{"x", SourceMatchMode::RequireMatching}),
                 kRejected);
  clip::Clip none = clip_of({});
  expect_refused(none, content(LayerScope::all(), ContentEdit::SetInputMode{InputMode::Text}),
                 ClipEditError::LayerNotFound{});
  expect_refused(shapes, content(LayerScope::specific(5), ContentEdit::SetInputMode{InputMode::Text}),
                 ClipEditError::LayerNotFound{});
}

TEST(ClipEdits, FilePathsAreAllOrNothing) {
  clip::Clip c = clip_of(
      {simple_layer(1, InputMode::File), simple_layer(2, InputMode::File), simple_layer(3, InputMode::File)});
  auto& list = c.layers.make_mut();
  list[0].content.common_mut().source.get_if<clip::FileSettings>()->ilda_speed = 2.0f;
  list[0].content.common_mut().source.get_if<clip::FileSettings>()->image_path = "/a.ild";
  list[2].content.common_mut().source.get_if<clip::FileSettings>()->image_path = "/c.ild";
  const auto set = [](std::string p, SourceMatchMode m = SourceMatchMode::RequireMatching) {
    return ContentEdit::SetFilePath{std::move(p), m};
  };
  // The same path keeps the file settings.
  ASSERT_TRUE(apply_clip_edit(c, content(LayerScope::specific(1), set("/a.ild"))));
  EXPECT_EQ(common_of(c, 0).source.get_if<clip::FileSettings>()->ilda_speed, 2.0f);
  // An empty path over a set one fails at the third layer: no layer changes.
  expect_refused(c, content(LayerScope::all(), set("")), ClipEditError::EmptyFilePath{});
  ASSERT_TRUE(apply_clip_edit(c, content(LayerScope::specific(2), set(""))));  // no path: nothing to replace
  expect_refused(c, content(LayerScope::specific(1), set(std::string("/bad\xff.ild"))), kRejected);
  expect_refused(c,
                 content(LayerScope::specific(1),
                         ContentEdit::SetFontPath{std::string("\xc3"), SourceMatchMode::Coerce}),
                 kRejected);

  clip::Clip shape = clip_of({simple_layer(1, InputMode::Shape)});
  ASSERT_TRUE(apply_clip_edit(shape, content(LayerScope::all(), set("", SourceMatchMode::Coerce))));
  EXPECT_EQ(*common_of(shape, 0).source.get_if<clip::FileSettings>(), clip::FileSettings{});
  ASSERT_TRUE(apply_clip_edit(shape, content(LayerScope::all(), set("/b.ild"))));
  EXPECT_EQ(common_of(shape, 0).source.get_if<clip::FileSettings>()->image_path, "/b.ild");
}

TEST(ClipEdits, MacroEditChecks) {
  clip::Clip c = clip_of({graph_layer(1), simple_layer(2, InputMode::Shape)});
  expect_refused(c, macro(6, MacroEdit::SetValue{0.5f}), kRejected);
  for (float bad : {kNaN, 1.5f, -0.1f}) expect_refused(c, macro(0, MacroEdit::SetValue{bad}), kRejected);
  EXPECT_TRUE(apply_clip_edit(c, macro(0, MacroEdit::SetValue{0.5f})));

  const MacroTarget frame_in = MacroTarget::node_input(2, "frame");
  expect_refused(c, macro(0, MacroEdit::Assign{frame_in, 1}), kRejected);
  expect_refused(c, macro(0, MacroEdit::Assign{MacroTarget::node_input(0, "cycles"), 2}),
                 ClipEditError::NotAGraphLayer{});
  expect_refused(c, macro(0, MacroEdit::Assign{MacroTarget::node_input(0, "cycles"), 9}),
                 ClipEditError::LayerNotFound{});
  expect_refused(c, macro(0, MacroEdit::Assign{MacroTarget::node_input(5, "cycles"), 1}),
                 ClipEditError::Graph{graph::GraphError::MissingStableId{5}});
  const auto missing_key =
      apply_clip_edit(c, macro(0, MacroEdit::Assign{MacroTarget::node_input(2, "nope"), 1}));
  ASSERT_FALSE(missing_key);
  EXPECT_EQ(
      missing_key.error().message().rfind("unknown input key 'nope' on node stable_id 2; available: ", 0), 0u)
      << missing_key.error().message();
  expect_refused(
      c, macro(0, MacroEdit::Assign{MacroTarget::param(clip::MacroOwner::modulator(3), P::NoiseLevel), 1}),
      ClipEditError::ModulatorNotFound{});

  ASSERT_TRUE(apply_clip_edit(c, macro(0, MacroEdit::Assign{MacroTarget::node_input(0, "cycles"), 1})));
  const clip::MacroSlot node_slot{MacroTarget::node_input(0, "cycles"), 1};
  EXPECT_EQ(c.macros.links[0].params.front().range, (std::array<float, 2>{0.0f, 32.0f}));
  expect_refused(c, macro(0, MacroEdit::SetAllLayers{node_slot, true}), kRejected);
  expect_refused(c, macro(1, MacroEdit::Clear{node_slot}), ClipEditError::MacroAssignmentNotFound{});
  expect_refused(c, macro(0, MacroEdit::SetRange{node_slot, {0.0f, kInf}}), kRejected);
  ASSERT_TRUE(apply_clip_edit(c, macro(0, MacroEdit::SetRange{node_slot, {5.0f, 1.0f}})));
  ASSERT_TRUE(apply_clip_edit(c, macro(0, MacroEdit::SetInverted{node_slot, true})));
  EXPECT_EQ(c.macros.links[0].params.front().range, (std::array<float, 2>{5.0f, 1.0f}));
  EXPECT_TRUE(c.macros.links[0].params.front().inverted);
  ASSERT_TRUE(apply_clip_edit(c, macro(0, MacroEdit::Clear{node_slot})));
  EXPECT_TRUE(c.macros.links[0].params.empty());
}

TEST(ClipEdits, AssigningSyncsTheKnobToTheParameter) {
  clip::Clip c = clip_of({simple_layer(1, InputMode::Shape)});
  c.layers.make_mut()[0].content.common_mut().color = clip::LayerColor::hsl(90.0f, 1.0f, 0.5f);
  const MacroTarget hue = MacroTarget::param(clip::MacroOwner::of(clip::MacroOwnerKind::Color), P::ColorHue);
  ASSERT_TRUE(apply_clip_edit(c, macro(2, MacroEdit::Assign{hue, 1})));
  EXPECT_EQ(c.macros.links[2].params.front().range, (std::array<float, 2>{0.0f, 360.0f}));
  EXPECT_EQ(c.macros.links[2].value, 0.25f);
  // Switching it to all layers and back needs the layer to exist.
  const clip::MacroSlot slot{hue, 1};
  ASSERT_TRUE(apply_clip_edit(c, macro(2, MacroEdit::SetAllLayers{slot, true})));
  c.macros.links[2].params.front().layer_id = 77;
  expect_refused(c, macro(2, MacroEdit::SetAllLayers{clip::MacroSlot{hue, std::nullopt}, false}),
                 ClipEditError::LayerNotFound{});
}

}  // namespace clip_edit_test

namespace clip_edit_test {

TEST(ClipEdits, DiagnosticTexts) {
  EXPECT_EQ(to_string(layer(3, {LayerEdit::SetOpacity{0.5f}})), "Layer { layer_id: 3, op: SetOpacity(0.5) }");
  EXPECT_EQ(to_string(content(LayerScope::specific(2),
                              ContentEdit::SetWaveform{clip::OscillatorAxis::Y, clip::WaveformType::Square,
                                                       SourceMatchMode::Coerce})),
            "Content { scope: Specific(2), op: SetWaveform { axis: Y, waveform: Square, mode: Coerce } }");
  EXPECT_EQ(to_string(graph_op(1, GraphEdit::Disconnect{4, "x"})),
            "Graph { layer_id: 1, op: Disconnect { to_node_stable_id: 4, to_input: \"x\" } }");
  EXPECT_EQ(to_string(macro(
                2, MacroEdit::Clear{clip::MacroSlot{MacroTarget::node_input(4, "gain"), std::nullopt}})),
            "Macro { link_index: 2, op: Clear { slot: MacroSlot { target: NodeInput { node_stable_id: 4, "
            "input_key: "
            "\"gain\" }, layer_id: none } } }");
  EXPECT_EQ(to_string(ClipEdit::Modulation{clip::ModulationEdit{clip::ModulationEdit::RemoveRouting{5}}}),
            "Modulation(RemoveRouting { routing_id: 5 })");
  EXPECT_EQ(ClipEditError(ClipEditError::EmptyFilePath{}).message(),
            "an empty path can't replace a layer's file");
  EXPECT_EQ(ClipEditError(ClipEditError::TargetRejected{}).debug_string(), "TargetRejected");
}

}  // namespace clip_edit_test
