#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/graph/model/node_debug.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "graph_model_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;

namespace graph_model_document_test {

TEST(GraphModelDocument, DefaultGraphWiresOscillatorThroughCurveToOutput) {
  const NodeGraph g = NodeGraph::default_graph();
  ASSERT_EQ(g.nodes().size(), 3u);
  EXPECT_EQ(g.output_node_stable_id(), 2u);
  EXPECT_FALSE(g.structure_validated());

  const NodeSpec& osc = g.nodes()[0];
  const NodeSpec& curve = g.nodes()[1];
  const NodeSpec& out = g.nodes()[2];
  EXPECT_EQ(osc.stable_id, 0u);
  EXPECT_EQ(curve.stable_id, 1u);
  EXPECT_EQ(out.stable_id, 2u);
  ASSERT_TRUE(osc.kind.is<kinds::Oscillator>());
  EXPECT_EQ(osc.kind.get_if<kinds::Oscillator>()->waveform, quorvexia::engine::clip::WaveformType::Sine);
  ASSERT_TRUE(curve.kind.is<kinds::ParametricCurve>());
  EXPECT_EQ(curve.kind.get_if<kinds::ParametricCurve>()->default_color, (ColorTriple{1, 1, 1}));
  EXPECT_TRUE(out.kind.is<kinds::Output>());
  EXPECT_EQ(osc.position, (NodePosition{-200, 0}));
  EXPECT_EQ(curve.position, (NodePosition{200, 0}));
  EXPECT_EQ(out.position, (NodePosition{600, 0}));

  EXPECT_EQ(connection_count(g), 3u);
  EXPECT_EQ(curve.inputs.at("x").connection, (Connection{0, "out"}));
  EXPECT_EQ(curve.inputs.at("y").connection, (Connection{0, "quadrature"}));
  EXPECT_EQ(out.inputs.at("frame").connection, (Connection{1, "frame"}));
  // Wiring kept the defaults the schema gave.
  EXPECT_EQ(curve.inputs.at("scale").default_value, 1.0f);
  // One binding per schema input.
  EXPECT_EQ(osc.inputs.size(), osc.schema_input_count());
  EXPECT_EQ(curve.inputs.size(), curve.schema_input_count());
  EXPECT_TRUE(g.validate().has_value());
}

TEST(GraphModelDocument, DefaultsForTakesKindDefaultsIncludingParameterOverrides) {
  kinds::Spirograph spiro;
  spiro.rose_n = 7;
  spiro.rose_d = 3;
  const NodeSpec n = NodeSpec::defaults_for(spiro, 9, {1.5f, -2.0f});
  EXPECT_EQ(n.stable_id, 9u);
  EXPECT_EQ(n.position, (NodePosition{1.5f, -2.0f}));
  EXPECT_EQ(n.inputs.at("size").default_value, 0.5f);
  EXPECT_EQ(n.inputs.at("rose_n").default_value, 7.0f);
  EXPECT_EQ(n.inputs.at("rose_d").default_value, 3.0f);
  for (const auto& [key, b] : n.inputs) EXPECT_FALSE(b.connection) << key;
}

TEST(GraphModelDocument, CopiesShareTheListAndEditsCopyItFirst) {
  NodeGraph original = NodeGraph::default_graph();
  const NodeList* before = &original.nodes().get();

  // An edit of a graph nobody else holds works in place.
  ASSERT_TRUE(original.set_input_default_keyed(0, "cycles", 3.0f));
  EXPECT_EQ(&original.nodes().get(), before);

  NodeGraph copy = original;
  EXPECT_TRUE(copy.nodes().shares_with(original.nodes()));
  EXPECT_EQ(original.nodes().use_count(), 2);

  ASSERT_TRUE(copy.set_input_default_keyed(0, "cycles", 5.0f));
  ASSERT_TRUE(copy.set_connection_keyed(1, "x", std::nullopt));
  EXPECT_FALSE(copy.nodes().shares_with(original.nodes()));
  EXPECT_EQ(&original.nodes().get(), before);
  EXPECT_EQ(original.input_default_keyed(0, "cycles"), 3.0f);
  EXPECT_EQ(copy.input_default_keyed(0, "cycles"), 5.0f);
  EXPECT_TRUE(original.nodes()[1].inputs.at("x").connection.has_value());
  EXPECT_FALSE(copy.nodes()[1].inputs.at("x").connection.has_value());

  // A shared immutable snapshot of the list survives edits of its graph.
  const auto snapshot = copy.nodes().shared();
  ASSERT_TRUE(copy.remove_node(0));
  EXPECT_EQ(snapshot->size(), 3u);
  EXPECT_EQ(copy.nodes().size(), 2u);
}

TEST(GraphModelDocument, CopyComparesEqualAndStartsUnvalidated) {
  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.validate());
  ASSERT_TRUE(g.structure_validated());
  const NodeGraph copy = g;
  EXPECT_EQ(copy, g);
  EXPECT_FALSE(copy.structure_validated());
  NodeGraph assigned;
  assigned = g;
  EXPECT_FALSE(assigned.structure_validated());
  // A move keeps the mark and leaves the source empty.
  NodeGraph moved = std::move(g);
  EXPECT_TRUE(moved.structure_validated());
  EXPECT_EQ(moved, copy);
}

TEST(GraphModelDocument, LookupsTakeTheFirstNodeAndAnswerNoneWhenAbsent) {
  const NodeGraph empty;
  EXPECT_EQ(empty.index_for_stable_id(0), std::nullopt);
  EXPECT_EQ(empty.output_node_index(), std::nullopt);

  NodeList nodes;
  nodes.push_back(node(kinds::Circle{}, 4));
  nodes.push_back(node(kinds::Output{}, 7));
  nodes.push_back(node(kinds::Output{}, 7));
  const NodeGraph g(std::move(nodes), 7);
  EXPECT_EQ(g.index_for_stable_id(7), 1u);
  EXPECT_EQ(g.output_node_index(), 1u);
  EXPECT_EQ(g.index_for_stable_id(4), 0u);
  EXPECT_EQ(g.index_for_stable_id(5), std::nullopt);
}

TEST(GraphModelDocument, InputAtFollowsTheSchemaNotTheMap) {
  NodeSpec osc = node(kinds::Oscillator{}, 0);
  ASSERT_EQ(osc.schema_input_count(), 6u);
  EXPECT_EQ(osc.input_key_at(2), "phase_offset");
  EXPECT_EQ(osc.input_key_at(6), std::nullopt);
  EXPECT_EQ(osc.input_at(6), nullptr);
  ASSERT_NE(osc.input_at(0), nullptr);
  EXPECT_EQ(osc.input_at(0)->default_value, 1.0f);  // cycles
  osc.inputs.erase("level");
  osc.inputs["spin"] = InputBinding{std::nullopt, 2.0f};
  EXPECT_EQ(osc.input_at(3), nullptr);      // "level" is missing from the map
  EXPECT_EQ(osc.schema_input_count(), 6u);  // the schema's count, not the map's
}

TEST(GraphModelDocument, PlainAndContentEquality) {
  const NodeGraph a = NodeGraph::default_graph();
  NodeGraph moved = a;
  moved.nodes_mut()[1].position[0] += 1.0f;
  EXPECT_NE(moved, a);
  EXPECT_FALSE(moved.content_eq(a));

  NodeGraph other_output = a;
  other_output.set_output_node_stable_id(1);
  EXPECT_NE(other_output, a);
  EXPECT_FALSE(other_output.content_eq(a));

  // A NaN default equals nothing under ==, but both write as null.
  NodeGraph nan1 = a;
  NodeGraph nan2 = a;
  nan1.nodes_mut()[0].inputs.at("phase").default_value = std::numeric_limits<float>::quiet_NaN();
  nan2.nodes_mut()[0].inputs.at("phase").default_value = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(nan1, nan2);
  EXPECT_TRUE(nan1.content_eq(nan2));
  EXPECT_FALSE(nan1.content_eq(a));

  // -0 equals +0 under == but not under content equality.
  NodeGraph neg = a;
  neg.nodes_mut()[0].inputs.at("phase").default_value = -0.0f;
  EXPECT_EQ(neg, a);
  EXPECT_FALSE(neg.content_eq(a));
  EXPECT_TRUE(a.content_eq(NodeGraph::default_graph()));
}

TEST(GraphModelDocument, AddNodeTakesLargestIdPlusOne) {
  NodeGraph empty;
  auto id = empty.add_node(kinds::Circle{}, {10, 20});
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 0u);
  EXPECT_EQ(empty.nodes()[0].position, (NodePosition{10, 20}));
  EXPECT_EQ(empty.nodes()[0].inputs.size(), 2u);

  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.add_node(kinds::Noise{}, {}));  // id 3
  EXPECT_EQ(g.nodes().back().stable_id, 3u);
  ASSERT_TRUE(g.remove_node(3));
  EXPECT_EQ(g.next_stable_id(), 3u);  // the largest id is free again
  ASSERT_TRUE(g.remove_node(0));      // ids below the largest are not reused
  EXPECT_EQ(g.next_stable_id(), 3u);

  NodeList nodes;
  nodes.push_back(node(kinds::Output{}, std::numeric_limits<std::uint64_t>::max()));
  NodeGraph full(std::move(nodes), std::numeric_limits<std::uint64_t>::max());
  const auto refused = full.add_node(kinds::Circle{}, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<GraphError::StableIdExhausted>());
  EXPECT_EQ(refused.error().message(), "graph stable id space is exhausted");
  EXPECT_EQ(full.nodes().size(), 1u);
}

TEST(GraphModelDocument, DebugTextOfTheNodeList) {
  NodeList nodes;
  nodes.push_back(node(kinds::Output{}, 2));
  nodes[0].inputs = {{"frame", InputBinding{Connection{1, "frame"}, 0.5f}}, {"rotation", InputBinding{}}};
  nodes[0].position = {-200.0f, 0.25f};
  nodes.push_back(node(kinds::Phasor{}, 3));
  nodes[1].inputs.clear();
  EXPECT_EQ(
      to_string(GraphNodes(std::move(nodes))),
      "GraphNodes([NodeSpec { kind: Output, inputs: {\"frame\": InputBinding { connection: "
      "Some(Connection { from_node: 1, from_port: \"frame\" }), default: 0.5 }, \"rotation\": "
      "InputBinding { connection: None, default: 0.0 }}, stable_id: 2, position: [-200.0, 0.25] }, "
      "NodeSpec { kind: {\"Phasor\":{\"bpm_sync\":false,\"bpm_sync_rate\":\"bpm\",\"unbounded\":false}}, "
      "inputs: {}, stable_id: 3, position: [0.0, 0.0] }])");
  EXPECT_EQ(to_string(GraphNodes()), "GraphNodes([])");
}

}  // namespace graph_model_document_test
