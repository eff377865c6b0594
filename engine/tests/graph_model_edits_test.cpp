#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/graph/model/node_graph.hpp"
#include "graph_model_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;
namespace clip = quorvexia::engine::clip;

namespace graph_model_edits_test {

const std::vector<std::string> kOscInputs{"cycles", "phase",    "phase_offset",
                                          "level",  "exponent", "pulse_width"};

// Colorize (id 3) between the default graph's curve and output.
NodeGraph with_colorize() {
  NodeGraph g = NodeGraph::default_graph();
  kinds::Colorize colorize;
  colorize.default_color = {0.2f, 0.4f, 0.6f};
  g.nodes_mut().push_back(wired(NodeSpec::defaults_for(colorize, 3, {400, 0}), "frame", 1, "frame"));
  EXPECT_TRUE(g.set_connection_keyed(2, "frame", Connection{3, "frame"}));
  return g;
}

TEST(GraphModelEdits, InputDefaultsAreReadAndSetByKey) {
  NodeGraph g = NodeGraph::default_graph();
  EXPECT_EQ(g.input_default_keyed(0, "pulse_width"), 0.5f);
  EXPECT_EQ(g.input_default_keyed(9, "pulse_width"), std::nullopt);
  EXPECT_EQ(g.input_default_keyed(0, "spin"), std::nullopt);

  // On a connected input the default changes and the wire stays.
  ASSERT_TRUE(g.set_input_default_keyed(1, "x", 0.25f));
  EXPECT_EQ(g.input_default_keyed(1, "x"), 0.25f);
  EXPECT_EQ(g.nodes()[1].inputs.at("x").connection, (Connection{0, "out"}));

  // A schema key missing from the map reads as none and is created by a set.
  g.nodes_mut()[0].inputs.erase("level");
  EXPECT_EQ(g.input_default_keyed(0, "level"), std::nullopt);
  ASSERT_TRUE(g.set_input_default_keyed(0, "level", 0.75f));
  EXPECT_EQ(g.nodes()[0].inputs.at("level"), (InputBinding{std::nullopt, 0.75f}));
}

TEST(GraphModelEdits, RefusedEditsChangeNothing) {
  const NodeGraph original = with_colorize();
  struct Case {
    const char* name;
    std::function<std::expected<void, GraphError>(NodeGraph&)> edit;
    GraphError expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::string> colorize_inputs{
      "frame", "color", "preserve_brightness", "preserve_saturation", "fade_ends", "mix"};
  const std::vector<Case> cases = {
      {"default on a missing node", [](NodeGraph& g) { return g.set_input_default_keyed(9, "x", 1); },
       GraphError::MissingStableId{9}},
      {"default on an unknown key", [](NodeGraph& g) { return g.set_input_default_keyed(0, "spin", 1); },
       GraphError::UnknownInputKey{0, "spin", kOscInputs}},
      {"infinite default", [&](NodeGraph& g) { return g.set_input_default_keyed(0, "phase", inf); },
       GraphError::NonFiniteDefault{0, "phase"}},
      {"NaN default", [&](NodeGraph& g) { return g.set_input_default_keyed(0, "phase", nan); },
       GraphError::NonFiniteDefault{0, "phase"}},
      {"colour on a non-Colorize node",
       [](NodeGraph& g) { return g.set_color_input_default_keyed(1, "color", {}); },
       GraphError::UnknownInputKey{1, "color", {"x", "y", "z", "scale", "rotation", "color"}}},
      {"colour on the frame input",
       [&](NodeGraph& g) { return g.set_color_input_default_keyed(3, "frame", {}); },
       GraphError::UnknownInputKey{3, "frame", colorize_inputs}},
      {"colour on a missing node",
       [](NodeGraph& g) { return g.set_color_input_default_keyed(8, "color", {}); },
       GraphError::MissingStableId{8}},
      {"non-finite colour",
       [&](NodeGraph& g) {
         return g.set_color_input_default_keyed(3, "color", {0, nan, 0});
       },
       GraphError::NonFiniteDefault{3, "color"}},
      {"wire from a missing source",
       [](NodeGraph& g) {
         return g.set_connection_keyed(77, "spin", Connection{9, "out"});
       },
       GraphError::MissingStableId{9}},
      {"wire from a missing output, checked before the target",
       [](NodeGraph& g) {
         return g.set_connection_keyed(77, "spin", Connection{0, "frame"});
       },
       GraphError::UnknownOutputKey{0, "frame", {"out", "quadrature", "phase"}}},
      {"wire into a missing target",
       [](NodeGraph& g) {
         return g.set_connection_keyed(77, "x", Connection{0, "out"});
       },
       GraphError::MissingStableId{77}},
      {"wire into an unknown key",
       [](NodeGraph& g) {
         return g.set_connection_keyed(0, "spin", Connection{0, "out"});
       },
       GraphError::UnknownInputKey{0, "spin", kOscInputs}},
      {"clear an unknown key", [](NodeGraph& g) { return g.set_connection_keyed(0, "spin", std::nullopt); },
       GraphError::UnknownInputKey{0, "spin", kOscInputs}},
      {"remove past the end", [](NodeGraph& g) { return g.remove_node(4); }, GraphError::MissingNode{4}},
      {"remove the output", [](NodeGraph& g) { return g.remove_node(2); }, GraphError::CannotRemoveOutput{}},
      {"re-kind a missing node", [](NodeGraph& g) { return g.set_node_config(50, kinds::Circle{}); },
       GraphError::MissingStableId{50}},
  };
  for (const Case& c : cases) {
    NodeGraph g = original;
    ASSERT_TRUE(g.validate());
    const auto result = c.edit(g);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name << ": " << result.error();
    EXPECT_EQ(g, original) << c.name;
    EXPECT_TRUE(g.structure_validated()) << c.name;
  }
  EXPECT_EQ(GraphError(GraphError::NonFiniteDefault{0, "phase"}).message(),
            "non-finite value for input 'phase' on node stable_id 0; defaults must be finite numbers");
}

TEST(GraphModelEdits, ColorizeColourLivesInTheKind) {
  NodeGraph g = with_colorize();
  EXPECT_EQ(g.color_input_default_keyed(3, "color"), (ColorTriple{0.2f, 0.4f, 0.6f}));
  EXPECT_EQ(g.color_input_default_keyed(3, "frame"), std::nullopt);
  EXPECT_EQ(g.color_input_default_keyed(1, "color"), std::nullopt);  // a curve's colour has no stored default
  g.nodes_mut().push_back(node(kinds::Color{}, 4));
  EXPECT_EQ(g.color_input_default_keyed(4, "color"), std::nullopt);

  ASSERT_TRUE(g.validate());
  const NodeGraph snapshot = g;
  ASSERT_TRUE(g.set_color_input_default_keyed(3, "color", {1, 0, 0}));
  EXPECT_EQ(g.color_input_default_keyed(3, "color"), (ColorTriple{1, 0, 0}));
  EXPECT_EQ(snapshot.color_input_default_keyed(3, "color"), (ColorTriple{0.2f, 0.4f, 0.6f}));
}

TEST(GraphModelEdits, ConnectionsAreSetAndClearedByKey) {
  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.validate());
  // Clearing keeps the default.
  ASSERT_TRUE(g.set_input_default_keyed(1, "y", 0.3f));
  ASSERT_TRUE(g.set_connection_keyed(1, "y", std::nullopt));
  EXPECT_EQ(g.nodes()[1].inputs.at("y"), (InputBinding{std::nullopt, 0.3f}));
  EXPECT_FALSE(g.structure_validated());

  // A missing binding is created with the kind's default, then wired.
  g.nodes_mut()[1].inputs.erase("scale");
  ASSERT_TRUE(g.set_connection_keyed(1, "scale", Connection{0, "phase"}));
  EXPECT_EQ(g.nodes()[1].inputs.at("scale"), (InputBinding{Connection{0, "phase"}, 1.0f}));

  // Port types are not checked here: validation reports them.
  ASSERT_TRUE(g.set_connection_keyed(2, "frame", Connection{0, "out"}));
  EXPECT_TRUE(g.validate().error().is<GraphError::TypeMismatch>());
}

TEST(GraphModelEdits, RemovingANodeClearsEveryWireFromIt) {
  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.set_input_default_keyed(1, "x", 0.4f));
  ASSERT_TRUE(g.validate());
  ASSERT_TRUE(g.remove_node(0));
  EXPECT_FALSE(g.structure_validated());
  ASSERT_EQ(g.nodes().size(), 2u);
  EXPECT_EQ(g.nodes()[0].stable_id, 1u);
  EXPECT_EQ(g.nodes()[0].inputs.at("x"), (InputBinding{std::nullopt, 0.4f}));
  EXPECT_FALSE(g.nodes()[0].inputs.at("y").connection);
  EXPECT_EQ(g.nodes()[1].inputs.at("frame").connection, (Connection{1, "frame"}));
  EXPECT_TRUE(g.validate());
}

TEST(GraphModelEdits, ChangingAKindKeepsBindingsWithSameKeyAndPortType) {
  NodeGraph g = NodeGraph::default_graph();
  g.nodes_mut().push_back(node(kinds::Phasor{}, 3));
  ASSERT_TRUE(g.set_connection_keyed(0, "level", Connection{3, "out"}));
  ASSERT_TRUE(g.set_input_default_keyed(0, "level", 0.7f));
  ASSERT_TRUE(g.set_input_default_keyed(0, "cycles", 4.0f));
  g.nodes_mut()[0].position = {5, 6};

  ASSERT_TRUE(g.set_node_config(0, kinds::Noise{true}));
  const NodeSpec& noise = g.nodes()[0];
  EXPECT_TRUE(noise.kind.is<kinds::Noise>());
  EXPECT_EQ(noise.stable_id, 0u);
  EXPECT_EQ(noise.position, (NodePosition{5, 6}));
  // "level" exists on both kinds as a scalar: wire and default kept.
  EXPECT_EQ(noise.inputs.at("level"), (InputBinding{Connection{3, "out"}, 0.7f}));
  // Everything else takes the Noise defaults; Oscillator-only inputs are gone.
  EXPECT_EQ(noise.inputs.at("detail"), (InputBinding{std::nullopt, 0.5f}));
  EXPECT_EQ(noise.inputs.at("speed"), (InputBinding{std::nullopt, 0.5f}));
  EXPECT_EQ(noise.inputs.size(), 4u);
  EXPECT_FALSE(noise.inputs.contains("cycles"));
  // Wires from the node's outputs stay even though Noise has no "quadrature".
  EXPECT_EQ(g.nodes()[1].inputs.at("y").connection, (Connection{0, "quadrature"}));
  EXPECT_TRUE(g.validate().error().is<GraphError::UnknownOutputKey>());

  // A key shared with another port type is not carried over: Merge "a" is a
  // frame, Add "a" a scalar.
  NodeGraph m = circle_to_output();
  m.nodes_mut().push_back(wired(node(kinds::Merge{}, 2), "a", 0, "frame"));
  ASSERT_TRUE(m.set_node_config(2, kinds::Add{}));
  EXPECT_EQ(m.nodes()[2].inputs.at("a"), (InputBinding{std::nullopt, 0.0f}));
}

TEST(GraphModelEdits, PhasorSyncRateByStableId) {
  NodeGraph g = NodeGraph::default_graph();
  g.nodes_mut().push_back(node(kinds::Phasor{true, clip::SyncRate::Bpm4x, false}, 7));
  EXPECT_EQ(g.phasor_sync_rate_by_stable_id(7), clip::SyncRate::Bpm4x);
  EXPECT_EQ(g.phasor_sync_rate_by_stable_id(0), std::nullopt);
  EXPECT_EQ(g.phasor_sync_rate_by_stable_id(8), std::nullopt);
}

TEST(GraphModelEdits, PositionalImport) {
  std::vector<PositionalNodeSpec> editor(3);
  editor[0].kind = kinds::Oscillator{};
  editor[0].stable_id = 10;
  editor[0].position = {1, 2};
  editor[0].inputs = {{false, 0, 0, 2.0f}, {false, 0, 0, std::numeric_limits<float>::infinity()}};
  editor[1].kind = kinds::ParametricCurve{};
  editor[1].stable_id = 11;
  editor[1].inputs = {{true, 0, 1, 0.3f},   // x from the oscillator's "quadrature"
                      {true, 0, 5, 0.4f},   // y from port 5 of a kind with three outputs
                      {true, 9, 0, 0.5f}};  // z from a node past the list
  editor[2].kind = kinds::Output{};
  editor[2].stable_id = 12;
  editor[2].inputs = {{true, 1, 0, 0.0f},  {false, 0, 0, 1.0f}, {false, 0, 0, 1.0f}, {false, 0, 0, 0.0f},
                      {false, 0, 0, 0.0f}, {false, 0, 0, 0.0f}, {false, 0, 0, 9.0f}};  // one entry too many

  const NodeGraph g = NodeGraph::from_positional_nodes(editor, 2);
  EXPECT_EQ(g.output_node_stable_id(), 12u);
  EXPECT_FALSE(g.structure_validated());
  ASSERT_EQ(g.nodes().size(), 3u);
  const NodeSpec& osc = g.nodes()[0];
  EXPECT_EQ(osc.stable_id, 10u);
  EXPECT_EQ(osc.position, (NodePosition{1, 2}));
  EXPECT_EQ(osc.inputs.at("cycles"), (InputBinding{std::nullopt, 2.0f}));
  EXPECT_EQ(osc.inputs.at("phase"), (InputBinding{std::nullopt, 0.0f}));  // non-finite: the kind's default
  EXPECT_EQ(osc.inputs.at("pulse_width"), (InputBinding{std::nullopt, 0.5f}));  // list too short
  EXPECT_EQ(osc.inputs.size(), 6u);
  const NodeSpec& curve = g.nodes()[1];
  EXPECT_EQ(curve.inputs.at("x"), (InputBinding{Connection{10, "quadrature"}, 0.3f}));
  EXPECT_EQ(curve.inputs.at("y"), (InputBinding{std::nullopt, 0.4f}));
  EXPECT_EQ(curve.inputs.at("z"), (InputBinding{std::nullopt, 0.5f}));
  EXPECT_EQ(g.nodes()[2].inputs.at("frame").connection, (Connection{11, "frame"}));
  EXPECT_EQ(g.nodes()[2].inputs.size(), 6u);
  EXPECT_TRUE(g.validate());

  EXPECT_EQ(NodeGraph::from_positional_nodes(editor, 3).output_node_stable_id(), 0u);
  EXPECT_TRUE(NodeGraph::from_positional_nodes({}, 0).nodes().empty());
}

}  // namespace graph_model_edits_test
