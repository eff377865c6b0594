#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/graph/model/graph_json.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/model/rate_wiring.hpp"
#include "graph_model_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;

namespace graph_model_validation_test {

NodeGraph graph_of(std::vector<NodeSpec> nodes, std::uint64_t output) {
  return NodeGraph(std::move(nodes), output);
}

TEST(GraphModelValidation, EachFailureHasItsVariantAndMessage) {
  struct Case {
    const char* name;
    std::function<NodeGraph()> build;
    GraphError expected;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"empty", [] { return NodeGraph(); }, GraphError::OutputMissing{}, "graph has no nodes"},
      {"duplicate ids",
       [] {
         return graph_of({node(kinds::Circle{}, 1), node(kinds::Circle{}, 255), node(kinds::Output{}, 3),
                          node(kinds::Circle{}, 4), node(kinds::Circle{}, 255), node(kinds::Circle{}, 3)},
                         3);
       },
       GraphError::DuplicateStableId{255, 1, 4}, "duplicate stable_id 0xff at nodes[1] and nodes[4]"},
      {"output id names nobody", [] { return graph_of({node(kinds::Output{}, 1)}, 9); },
       GraphError::OutputNotFoundStable{9}, "output node stable_id 9 not found"},
      {"output is a circle",
       [] {
         return graph_of({node(kinds::Output{}, 1), node(kinds::Circle{}, 7)}, 7);
       },
       GraphError::OutputNotFrame{7}, "node with stable_id 7 is not an Output node"},
      {"unknown input key",
       [] {
         NodeSpec osc = node(kinds::Oscillator{}, 3);
         osc.inputs["spin"] = InputBinding{};
         return graph_of({node(kinds::Output{}, 0), osc}, 0);
       },
       GraphError::UnknownInputKey{
           3, "spin", {"cycles", "phase", "phase_offset", "level", "exponent", "pulse_width"}},
       R"(unknown input key 'spin' on node stable_id 3; available: ["cycles", "phase", "phase_offset", "level", "exponent", "pulse_width"])"},
      {"wire from a missing node",
       [] { return graph_of({wired(node(kinds::Output{}, 0), "frame", 12, "frame")}, 0); },
       GraphError::MissingStableId{12}, "referenced node with stable_id 12 does not exist"},
      {"wire from a missing output",
       [] {
         return graph_of({node(kinds::Circle{}, 4), wired(node(kinds::Output{}, 0), "frame", 4, "out")}, 0);
       },
       GraphError::UnknownOutputKey{4, "out", {"frame"}},
       R"(unknown output key 'out' on node stable_id 4; available: ["frame"])"},
      {"scalar into a frame input",
       [] {
         return graph_of({node(kinds::Output{}, 10), node(kinds::Circle{}, 11), node(kinds::Oscillator{}, 12),
                          node(kinds::Circle{}, 13), node(kinds::Circle{}, 14),
                          wired(node(kinds::Brightness{}, 15), "frame", 12, "out")},
                         10);
       },
       GraphError::TypeMismatch{2, 0, 5, 0, PortType::Scalar, PortType::Frame}, "type mismatch: 2:0 -> 5:0"},
      {"colour into a scalar input",
       [] {
         return graph_of({node(kinds::Output{}, 0), node(kinds::Color{}, 1),
                          wired(node(kinds::Circle{}, 2), "scale_y", 1, "color")},
                         0);
       },
       GraphError::TypeMismatch{1, 0, 2, 1, PortType::Color, PortType::Scalar}, "type mismatch: 1:0 -> 2:1"},
      {"two nodes feeding each other",
       [] {
         // The search from node 0 (the output, which feeds nothing) finds no
         // loop; from node 1 it reaches the loop of nodes 2 and 3.
         return graph_of({node(kinds::Output{}, 0), node(kinds::Oscillator{}, 1),
                          wired(wired(node(kinds::Add{}, 2), "a", 1, "out"), "b", 3, "out"),
                          wired(node(kinds::Add{}, 3), "a", 2, "out")},
                         0);
       },
       GraphError::CycleDetected{1}, "cycle detected at node 1"},
      {"self loop",
       [] {
         return graph_of({node(kinds::Output{}, 0), wired(node(kinds::Sin{}, 5), "value", 5, "out")}, 0);
       },
       GraphError::CycleDetected{1}, "cycle detected at node 1"},
  };
  for (const Case& c : cases) {
    const NodeGraph g = c.build();
    const auto result = g.validate();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name << ": " << result.error();
    EXPECT_EQ(result.error().message(), c.message) << c.name;
    EXPECT_FALSE(g.structure_validated()) << c.name;
  }
}

TEST(GraphModelValidation, ChecksRunInOrderAndStopAtTheFirst) {
  // Duplicate ids are reported before the missing output, and the output
  // before unknown keys.
  NodeSpec bad = node(kinds::Circle{}, 1);
  bad.inputs["spin"] = InputBinding{};
  EXPECT_TRUE(
      graph_of({bad, node(kinds::Circle{}, 1)}, 99).validate().error().is<GraphError::DuplicateStableId>());
  EXPECT_TRUE(graph_of({bad, node(kinds::Circle{}, 2)}, 99)
                  .validate()
                  .error()
                  .is<GraphError::OutputNotFoundStable>());
  // Within a node, bindings go in key order: "frame" (missing source)
  // before "scale_x" (unknown output key).
  NodeSpec out = node(kinds::Output{}, 0);
  wire(out, "scale_x", 1, "nope");
  wire(out, "frame", 9, "frame");
  const auto e = graph_of({out, node(kinds::Oscillator{}, 1)}, 0).validate();
  EXPECT_EQ(e.error(), GraphError{GraphError::MissingStableId{9}});
}

TEST(GraphModelValidation, ValidationMarkIsSetBySuccessAndClearedByStructuralEdits) {
  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.validate());
  EXPECT_TRUE(g.structure_validated());
  ASSERT_TRUE(g.validate());  // passes at once

  ASSERT_TRUE(g.set_input_default_keyed(0, "level", 0.5f));
  EXPECT_TRUE(g.structure_validated());
  ASSERT_TRUE(g.set_connection_keyed(1, "z", Connection{0, "phase"}));
  EXPECT_FALSE(g.structure_validated());

  // Structural edits that break the graph are caught by the next check.
  ASSERT_TRUE(g.validate());
  ASSERT_TRUE(g.set_connection_keyed(0, "cycles", Connection{1, "frame"}));
  EXPECT_EQ(g.validate().error().message(), "type mismatch: 1:0 -> 0:0");
  ASSERT_TRUE(g.set_connection_keyed(0, "cycles", std::nullopt));
  ASSERT_TRUE(g.validate());
  g.set_output_node_stable_id(1);
  EXPECT_TRUE(g.validate().error().is<GraphError::OutputNotFrame>());
}

TEST(GraphModelValidation, DebugFormNamesVariantAndFields) {
  EXPECT_EQ(GraphError(GraphError::DuplicateStableId{255, 1, 4}).debug_string(),
            "DuplicateStableId { stable_id: 255, first_idx: 1, second_idx: 4 }");
  EXPECT_EQ(
      GraphError(GraphError::TypeMismatch{2, 0, 5, 0, PortType::Scalar, PortType::Frame}).debug_string(),
      "TypeMismatch { from_node: 2, from_port: 0, to_node: 5, to_port: 0, from_type: Scalar, to_type: Frame "
      "}");
  EXPECT_EQ(GraphError(GraphError::UnknownInputKey{3, "spin", {"a"}}).debug_string(),
            R"(UnknownInputKey { node_stable_id: 3, key: "spin", available: ["a"] })");
  EXPECT_EQ(GraphError(GraphError::MissingPort{1, 2}).message(), "node 1 has no port 2");
  EXPECT_EQ(GraphError(GraphError::MissingNode{6}).message(), "referenced node 6 does not exist");
  EXPECT_EQ(GraphError(GraphError::CannotRemoveOutput{}).message(), "cannot remove the output node");
}

// A chain far deeper than any call stack could follow node by node: a
// circle through `n` Merge nodes into the output.
NodeGraph long_frame_chain(std::size_t n) {
  NodeList nodes;
  nodes.reserve(n + 2);
  nodes.push_back(node(kinds::Circle{}, 0));
  for (std::size_t i = 1; i <= n; ++i) nodes.push_back(wired(node(kinds::Merge{}, i), "a", i - 1, "frame"));
  nodes.push_back(wired(node(kinds::Output{}, n + 1), "frame", n, "frame"));
  return NodeGraph(std::move(nodes), n + 1);
}

constexpr std::size_t kLongChain = 200000;

TEST(GraphModelValidation, VeryLongChainsAreWalkedWithoutRecursion) {
  const NodeGraph g = long_frame_chain(kLongChain);
  ASSERT_TRUE(g.validate()) << g.validate().error();
  EXPECT_EQ(g.upstream_of(kLongChain + 1).size(), kLongChain + 2);
  EXPECT_FALSE(g.is_fx_input_wired_to_output());

  // The same chain read from a file: it reads, compares equal and validates.
  auto read = graph_from_json_text(graph_to_json_text(g));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, g);
  ASSERT_TRUE(read->validate());

  // Closing the loop from the far end back to the first Merge: the search
  // from node 0 runs through the whole chain before it meets it.
  ASSERT_TRUE(read->set_connection_keyed(1, "b", Connection{kLongChain, "frame"}));
  const auto e = read->validate();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), GraphError{GraphError::CycleDetected{0}});

  // The FxInput at the far end of the chain reaches the output.
  NodeGraph fx = g;
  ASSERT_TRUE(fx.set_node_config(0, kinds::FxInput{}));
  EXPECT_TRUE(fx.is_fx_input_wired_to_output());
}

TEST(GraphModelValidation, VeryLongScalarChainsAreSearchedForRatesWithoutRecursion) {
  // Oscillator -> n Add nodes -> Polygon "sides" (per frame): one warning
  // whose origin is the oscillator at the far end.
  NodeList nodes;
  nodes.push_back(node(kinds::Oscillator{}, 0));
  for (std::size_t i = 1; i <= kLongChain; ++i)
    nodes.push_back(wired(node(kinds::Add{}, i), "a", i - 1, "out"));
  nodes.push_back(wired(node(kinds::Polygon{}, kLongChain + 1), "sides", kLongChain, "out"));
  nodes.push_back(wired(node(kinds::Output{}, kLongChain + 2), "frame", kLongChain + 1, "frame"));
  const NodeGraph g(std::move(nodes), kLongChain + 2);
  ASSERT_TRUE(g.validate());
  const auto warnings = g.frame_rate_wirings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].source_stable_id, kLongChain);
  ASSERT_TRUE(warnings[0].origin);
  EXPECT_EQ(warnings[0].origin->stable_id, 0u);
}

TEST(GraphModelValidation, LaserDependence) {
  struct Case {
    const char* name;
    NodeSpec extra;
    bool expected;
  };
  NodeSpec spread = node(kinds::Phasor{}, 5);
  spread.inputs.at("spread").default_value = 0.25f;
  NodeSpec wired_spread = wired(node(kinds::Phasor{}, 5), "spread", 0, "frame");
  NodeSpec no_spread = node(kinds::Phasor{}, 5);
  no_spread.inputs.erase("spread");
  kinds::Random unsynced_random;
  unsynced_random.params.sync_across_lasers = false;
  const std::vector<Case> cases = {
      {"laser index", node(kinds::LaserIndex{}, 5), true},
      {"laser chase", node(kinds::LaserChase{}, 5), true},
      {"random synced", node(kinds::Random{}, 5), false},
      {"random per laser", node(unsynced_random, 5), true},
      {"noise per laser", node(kinds::Noise{false}, 5), true},
      {"noise synced", node(kinds::Noise{true}, 5), false},
      {"phasor spread 0.25", spread, true},
      {"phasor spread 0", node(kinds::Phasor{}, 5), false},
      {"phasor spread wired", wired_spread, true},
      {"phasor without spread binding", no_spread, false},
  };
  for (const Case& c : cases) {
    NodeGraph g = circle_to_output();
    g.nodes_mut().push_back(c.extra);
    EXPECT_EQ(g.is_laser_dependent(), c.expected) << c.name;
  }
  EXPECT_FALSE(NodeGraph().is_laser_dependent());
}

TEST(GraphModelValidation, FxInputWiredToOutput) {
  // FxInput -> Brightness -> Output.
  NodeGraph through =
      graph_of({node(kinds::FxInput{}, 4), wired(node(kinds::Brightness{}, 5), "frame", 4, "frame"),
                wired(node(kinds::Output{}, 6), "frame", 5, "frame")},
               6);
  EXPECT_TRUE(through.is_fx_input_wired_to_output());

  // FxInput feeds only a node that does not reach the output.
  NodeGraph side =
      graph_of({node(kinds::FxInput{}, 4), wired(node(kinds::Brightness{}, 5), "frame", 4, "frame"),
                node(kinds::Circle{}, 7), wired(node(kinds::Output{}, 6), "frame", 7, "frame")},
               6);
  EXPECT_FALSE(side.is_fx_input_wired_to_output());

  // The output id names the FxInput itself.
  EXPECT_TRUE(graph_of({node(kinds::FxInput{}, 4)}, 4).is_fx_input_wired_to_output());
  // No FxInput, no nodes, or no output node.
  EXPECT_FALSE(circle_to_output().is_fx_input_wired_to_output());
  EXPECT_FALSE(NodeGraph().is_fx_input_wired_to_output());
  EXPECT_FALSE(graph_of({node(kinds::FxInput{}, 4)}, 9).is_fx_input_wired_to_output());
  // Wires from missing nodes are ignored, cycles do not loop.
  NodeGraph loop = graph_of(
      {node(kinds::FxInput{}, 4), wired(wired(node(kinds::Merge{}, 5), "a", 5, "frame"), "b", 77, "frame"),
       wired(node(kinds::Output{}, 6), "frame", 5, "frame")},
      6);
  EXPECT_FALSE(loop.is_fx_input_wired_to_output());
}

}  // namespace graph_model_validation_test
