#include <gtest/gtest.h>

#include <functional>

#include "engine/graph/model/change_labels.hpp"
#include "graph_model_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;
namespace clip = quorvexia::engine::clip;

namespace graph_model_change_test {

// Oscillator (0), Circle (1), Output (2); the circle feeds the output.
NodeGraph base() {
  NodeList nodes;
  nodes.push_back(node(kinds::Oscillator{}, 0));
  nodes.push_back(node(kinds::Circle{}, 1));
  nodes.push_back(wired(node(kinds::Output{}, 2), "frame", 1, "frame"));
  return NodeGraph(std::move(nodes), 2);
}

TEST(GraphModelChange, EditsAreClassifiedAndLabelled) {
  struct Case {
    const char* name;
    std::function<void(NodeGraph&)> edit;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"add one oscillator", [](NodeGraph& g) { ASSERT_TRUE(g.add_node(kinds::Oscillator{}, {})); },
       "Add Oscillator Node"},
      {"add two circles",
       [](NodeGraph& g) {
         ASSERT_TRUE(g.add_node(kinds::Circle{}, {}));
         ASSERT_TRUE(g.add_node(kinds::Circle{}, {}));
       },
       "Add 2 Circle Nodes"},
      {"add a circle and a square",
       [](NodeGraph& g) {
         ASSERT_TRUE(g.add_node(kinds::Circle{}, {}));
         ASSERT_TRUE(g.add_node(kinds::Square{}, {}));
       },
       "Add 2 Nodes"},
      {"delete one", [](NodeGraph& g) { ASSERT_TRUE(g.remove_node(0)); }, "Delete Oscillator Node"},
      {"delete and add",
       [](NodeGraph& g) {
         ASSERT_TRUE(g.remove_node(0));
         ASSERT_TRUE(g.add_node(kinds::Circle{}, {}));
       },
       "Edit Node Graph"},
      {"connect",
       [](NodeGraph& g) {
         ASSERT_TRUE(g.set_connection_keyed(1, "scale_x", Connection{0, "out"}));
       },
       "Connect Oscillator \u2192 Circle Scale X"},
      {"disconnect", [](NodeGraph& g) { ASSERT_TRUE(g.set_connection_keyed(2, "frame", std::nullopt)); },
       "Disconnect Output Frame"},
      {"rewire two inputs",
       [](NodeGraph& g) {
         ASSERT_TRUE(g.set_connection_keyed(1, "scale_x", Connection{0, "out"}));
         ASSERT_TRUE(g.set_connection_keyed(1, "scale_y", Connection{0, "quadrature"}));
       },
       "Edit Wires"},
      {"change the waveform",
       [](NodeGraph& g) { g.nodes_mut()[0].kind = kinds::Oscillator{clip::WaveformType::Square}; },
       "Edit Oscillator"},
      {"change a default", [](NodeGraph& g) { ASSERT_TRUE(g.set_input_default_keyed(1, "scale_y", 0.9f)); },
       "Edit Circle Scale Y"},
      {"drag three nodes",
       [](NodeGraph& g) {
         for (NodeSpec& n : g.nodes_mut()) n.position[0] += 10;
       },
       "Move 3 Nodes"},
      {"drag one node", [](NodeGraph& g) { g.nodes_mut()[2].position[1] = -4; }, "Move Node"},
      {"change the output id", [](NodeGraph& g) { g.set_output_node_stable_id(1); }, "Edit Node Graph"},
      {"remove a binding", [](NodeGraph& g) { g.nodes_mut()[0].inputs.erase("phase"); }, "Edit Node Graph"},
  };
  for (const Case& c : cases) {
    const NodeGraph before = base();
    NodeGraph after = before;
    c.edit(after);
    const auto change = NodeGraph::describe_change(before, after);
    ASSERT_TRUE(change) << c.name;
    EXPECT_EQ(change->label(), c.label) << c.name;
  }
}

TEST(GraphModelChange, VariantsCarryTheirFields) {
  const NodeGraph before = base();
  EXPECT_EQ(NodeGraph::describe_change(before, base()), std::nullopt);

  NodeGraph added = before;
  ASSERT_TRUE(added.add_node(kinds::Oscillator{}, {}));
  EXPECT_EQ(NodeGraph::describe_change(before, added), (GraphChange{GraphChange::AddNodes{"Oscillator", 1}}));

  NodeGraph connected = before;
  ASSERT_TRUE(connected.set_connection_keyed(1, "scale_x", Connection{0, "out"}));
  EXPECT_EQ(NodeGraph::describe_change(before, connected),
            (GraphChange{GraphChange::Connect{"Scale X", "Oscillator", "Circle"}}));

  // A wire from an id that no node carries names its source "Node"; a wire
  // on a key the schema lacks is labelled with the key.
  NodeGraph dangling = before;
  wire(dangling.nodes_mut()[1], "spin", 42, "out");
  EXPECT_EQ(NodeGraph::describe_change(before, dangling)->label(), "Connect Node \u2192 Circle spin");

  // Wire changes win over kind changes; kind changes over defaults; defaults
  // over moves.
  NodeGraph mixed = before;
  mixed.nodes_mut()[0].kind = kinds::Oscillator{clip::WaveformType::Saw};
  ASSERT_TRUE(mixed.set_input_default_keyed(1, "scale_x", 0.1f));
  mixed.nodes_mut()[1].position = {3, 3};
  EXPECT_EQ(NodeGraph::describe_change(before, mixed)->label(), "Edit Oscillator");
  ASSERT_TRUE(mixed.set_connection_keyed(1, "scale_y", Connection{0, "out"}));
  EXPECT_EQ(NodeGraph::describe_change(before, mixed)->label(), "Connect Oscillator \u2192 Circle Scale Y");

  // Defaults compare bit for bit: -0 differs from +0.
  NodeGraph signed_zero = before;
  ASSERT_TRUE(signed_zero.set_input_default_keyed(0, "phase", -0.0f));
  EXPECT_EQ(NodeGraph::describe_change(before, signed_zero)->label(), "Edit Oscillator Phase");

  EXPECT_EQ(change::input_label(kinds::Circle{}, "scale_x"), "Scale X");
  EXPECT_EQ(change::input_label(kinds::Circle{}, "spin"), "spin");
  EXPECT_EQ((GraphChange{GraphChange::DeleteNodes{std::nullopt, 4}}).label(), "Delete 4 Nodes");
}

}  // namespace graph_model_change_test
