#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/graph/model/graph_json.hpp"
#include "engine/json/value.hpp"
#include "graph_model_test_support.hpp"
#include "json_test_support.hpp"

using namespace quorvexia::engine::graph;
using namespace quorvexia::engine::graph::test;
namespace json = quorvexia::engine::json;

namespace graph_model_json_test {

// Reads a graph the way every caller does: parse, document tree, read.
std::expected<NodeGraph, json::Error> read_tree(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  if (!parsed) return std::unexpected(json::Error{"parse failed"});
  return graph_from_json_value(json::to_tree(std::move(*parsed)));
}

// One Output node (id 2) at (-200, 0.1) fed from node 1, with one
// unconnected input.
NodeGraph small_graph() {
  NodeSpec out;
  out.kind = kinds::Output{};
  out.inputs["frame"] = InputBinding{Connection{1, "frame"}, 0.0f};
  out.inputs["scale_x"] = InputBinding{std::nullopt, 0.1f};
  out.stable_id = 2;
  out.position = {-200.0f, 0.1f};
  NodeList nodes;
  nodes.push_back(std::move(out));
  return NodeGraph(std::move(nodes), 2);
}

TEST(GraphModelJson, DirectAndValueWritingOrderMembersDifferently) {
  const NodeGraph g = small_graph();
  EXPECT_EQ(
      graph_to_json_text(g),
      R"({"nodes":[{"kind":"Output","inputs":{"frame":{"connection":{"from_node":1,"from_port":"frame"},)"
      R"("default":0.0},"scale_x":{"default":0.1}},"stable_id":2,"position":[-200.0,0.1]}],)"
      R"("output_node_stable_id":2})");
  EXPECT_EQ(
      json::to_text(graph_to_json_value(g)),
      R"({"nodes":[{"inputs":{"frame":{"connection":{"from_node":1,"from_port":"frame"},"default":0.0},)"
      R"("scale_x":{"default":0.10000000149011612}},"kind":"Output","position":[-200.0,0.10000000149011612],)"
      R"("stable_id":2}],"output_node_stable_id":2})");
}

TEST(GraphModelJson, BothWritingsReadBackToEqualGraphs) {
  NodeGraph g = NodeGraph::default_graph();
  ASSERT_TRUE(g.set_input_default_keyed(0, "phase", 0.3f));
  ASSERT_TRUE(
      g.add_node(kinds::Phasor{true, quorvexia::engine::clip::SyncRate::Bpm2x, false}, {1e-7f, 3.4e38f}));
  g.nodes_mut().back().stable_id = std::numeric_limits<std::uint64_t>::max();

  const auto direct = graph_from_json_text(graph_to_json_text(g));
  ASSERT_TRUE(direct) << direct.error().message;
  EXPECT_EQ(*direct, g);
  EXPECT_FALSE(direct->structure_validated());

  const auto pretty = graph_from_json_text(graph_to_json_text(g, json::Style::Pretty));
  ASSERT_TRUE(pretty) << pretty.error().message;
  EXPECT_EQ(*pretty, g);

  const auto via_value = graph_from_json_value(graph_to_json_value(g));
  ASSERT_TRUE(via_value) << via_value.error().message;
  EXPECT_EQ(*via_value, g);
  // The largest id keeps every digit.
  EXPECT_NE(graph_to_json_text(g).find("18446744073709551615"), std::string::npos);
}

TEST(GraphModelJson, ReadingFailuresCarryTheirMessages) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string out_node = R"({"kind":"Output","inputs":{}})";
  const std::vector<Case> cases = {
      {"graph not an object", "5", "invalid type: integer `5`, expected struct NodeGraph"},
      {"nodes missing", R"({"output_node_stable_id":0})", "missing field `nodes`"},
      {"output id missing", R"({"nodes":[]})", "missing field `output_node_stable_id`"},
      {"nodes not an array", R"({"nodes":{},"output_node_stable_id":0})",
       "invalid type: map, expected a sequence"},
      {"node kind and inputs missing", R"({"nodes":[{}],"output_node_stable_id":0})", "missing field `kind`"},
      {"node inputs missing", R"({"nodes":[{"kind":"Output"}],"output_node_stable_id":0})",
       "missing field `inputs`"},
      {"inputs not a map", R"({"nodes":[{"kind":"Output","inputs":[]}],"output_node_stable_id":0})",
       "invalid type: sequence, expected a map"},
      {"negative stable id",
       R"({"nodes":[{"kind":"Output","inputs":{},"stable_id":-1}],"output_node_stable_id":0})",
       "invalid value: integer `-1`, expected u64"},
      {"fractional stable id",
       R"({"nodes":[{"kind":"Output","inputs":{},"stable_id":3.0}],"output_node_stable_id":0})",
       "invalid type: floating point `3.0`, expected u64"},
      {"negative output id", R"({"nodes":[],"output_node_stable_id":-4})",
       "invalid value: integer `-4`, expected u64"},
      {"binding without default",
       R"({"nodes":[{"kind":"Output","inputs":{"frame":{"connection":null}}}],"output_node_stable_id":0})",
       "missing field `default`"},
      {"boolean default",
       R"({"nodes":[{"kind":"Output","inputs":{"frame":{"default":true}}}],"output_node_stable_id":0})",
       "invalid type: boolean `true`, expected f32"},
      {"null default",
       R"({"nodes":[{"kind":"Output","inputs":{"frame":{"default":null}}}],"output_node_stable_id":0})",
       "invalid type: unit value, expected f32"},
      {"default beyond f32",
       R"({"nodes":[{"kind":"Output","inputs":{"x":{"default":1e300}}}],"output_node_stable_id":0})",
       "invalid value: floating point `1e300`, expected a finite f32"},
      {"negative default beyond f32",
       R"({"nodes":[{"kind":"Output","inputs":{"x":{"default":-1e39}}}],"output_node_stable_id":0})",
       "invalid value: floating point `-1e39`, expected a finite f32"},
      {"short position",
       R"({"nodes":[{"kind":"Output","inputs":{},"position":[1]}],"output_node_stable_id":0})",
       "invalid length 1, expected an array of length 2"},
      {"long position",
       R"({"nodes":[{"kind":"Output","inputs":{},"position":[1,2,3]}],"output_node_stable_id":0})",
       "invalid length 3, expected fewer elements in array"},
      {"position not an array",
       R"({"nodes":[{"kind":"Output","inputs":{},"position":"a"}],"output_node_stable_id":0})",
       "invalid type: string \"a\", expected an array of length 2"},
      {"coordinate beyond f32",
       R"({"nodes":[{"kind":"Output","inputs":{},"position":[0,1e40]}],"output_node_stable_id":0})",
       "invalid value: floating point `1e40`, expected a finite f32"},
      {"connection not an object",
       R"({"nodes":[{"kind":"Output","inputs":{"a":{"connection":5,"default":0}}}],"output_node_stable_id":0})",
       "invalid type: integer `5`, expected struct Connection"},
      {"connection without source",
       R"({"nodes":[{"kind":"Output","inputs":{"a":{"connection":{"from_port":"x"},"default":0}}}],"output_node_stable_id":0})",
       "missing field `from_node`"},
      {"connection without port",
       R"({"nodes":[{"kind":"Output","inputs":{"a":{"connection":{"from_node":1},"default":0}}}],"output_node_stable_id":0})",
       "missing field `from_port`"},
      {"port not a string",
       R"({"nodes":[{"kind":"Output","inputs":{"a":{"connection":{"from_node":1,"from_port":5},"default":0}}}],"output_node_stable_id":0})",
       "invalid type: integer `5`, expected a string"},
      {"short node array", R"({"nodes":[["Output"]],"output_node_stable_id":0})",
       "invalid length 1, expected struct NodeSpec with 4 elements"},
      {"short graph array", R"([[]])", "invalid length 1, expected struct NodeGraph with 2 elements"},
      {"unknown kind beside sound nodes",
       "{\"nodes\":[" + out_node + R"(,{"kind":"Bogus","inputs":{}}],"output_node_stable_id":0})",
       "unknown variant `Bogus`, expected one of "},
  };
  for (const Case& c : cases) {
    const std::string message = quorvexia::engine::test::error_text(read_tree(c.text));
    if (std::string_view(c.name).starts_with("unknown kind"))
      EXPECT_TRUE(message.starts_with(c.message)) << c.name << ": " << message;
    else
      EXPECT_EQ(message, c.message) << c.name;
  }
}

TEST(GraphModelJson, ReadingFillsOptionalKeysAndChecksNoGraphRules) {
  // Two nodes without ids (both 0), no positions, a null connection, an
  // integer default, keys the kind lacks, a wire to a missing node and an
  // output id that names nobody: all of it reads.
  const auto g = read_tree(R"({"nodes":[
      {"kind":"Output","inputs":{"frame":{"connection":null,"default":1},"spin":{"default":2}}},
      {"kind":{"Circle":{}},"inputs":{"scale_x":{"connection":{"from_node":99,"from_port":"nope"},"default":0.5}}}],
      "output_node_stable_id":42})");
  ASSERT_TRUE(g) << g.error().message;
  ASSERT_EQ(g->nodes().size(), 2u);
  EXPECT_EQ(g->nodes()[0].stable_id, 0u);
  EXPECT_EQ(g->nodes()[1].stable_id, 0u);
  EXPECT_EQ(g->nodes()[0].position, (NodePosition{0, 0}));
  EXPECT_FALSE(g->nodes()[0].inputs.at("frame").connection);
  EXPECT_EQ(g->nodes()[0].inputs.at("frame").default_value, 1.0f);
  EXPECT_EQ(g->nodes()[1].inputs.at("scale_x").connection, (Connection{99, "nope"}));
  EXPECT_EQ(g->output_node_stable_id(), 42u);
  // Written back: "connection" left out when unconnected, 1 as 1.0.
  const std::string text = graph_to_json_text(*g);
  EXPECT_NE(text.find(R"("frame":{"default":1.0})"), std::string::npos) << text;
  EXPECT_EQ(text.find("null"), std::string::npos) << text;
}

TEST(GraphModelJson, UnknownMembersAreSkippedAtEveryLevelAndDropped) {
  const auto g = read_tree(R"({"extra":[1,2],"nodes":[{"kind":"Output","note":"x","stable_id":5,
      "inputs":{"frame":{"why":true,"default":0,"connection":{"from_node":1,"from_port":"frame","w":0}}}}],
      "output_node_stable_id":5})");
  ASSERT_TRUE(g) << g.error().message;
  const std::string text = graph_to_json_text(*g);
  for (const char* dropped : {"extra", "note", "why", "\"w\""})
    EXPECT_EQ(text.find(dropped), std::string::npos) << dropped;
  EXPECT_EQ(g->nodes()[0].inputs.at("frame").connection, (Connection{1, "frame"}));
}

TEST(GraphModelJson, ArrayFormsRead) {
  const auto g = read_tree(R"([[["Output",{"frame":[[1,"frame"],0.5],"scale_x":[null,2]},7,[3,4]],
                                 ["Merge",{}]],7])");
  ASSERT_TRUE(g) << g.error().message;
  ASSERT_EQ(g->nodes().size(), 2u);
  const NodeSpec& out = g->nodes()[0];
  EXPECT_EQ(out.stable_id, 7u);
  EXPECT_EQ(out.position, (NodePosition{3, 4}));
  EXPECT_EQ(out.inputs.at("frame"), (InputBinding{Connection{1, "frame"}, 0.5f}));
  EXPECT_EQ(out.inputs.at("scale_x"), (InputBinding{std::nullopt, 2.0f}));
  EXPECT_EQ(g->nodes()[1].stable_id, 0u);
  EXPECT_EQ(g->output_node_stable_id(), 7u);
}

TEST(GraphModelJson, TextReaderRefusesRepeatedKeysWhileTreesKeepTheLast) {
  const std::string text =
      R"({"nodes":[{"kind":"Output","inputs":{},"stable_id":1,"stable_id":2}],"output_node_stable_id":0})";
  const auto direct = graph_from_json_text(text);
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().message, "duplicate field `stable_id`");
  const auto tree = read_tree(text);
  ASSERT_TRUE(tree) << tree.error().message;
  EXPECT_EQ(tree->nodes()[0].stable_id, 2u);

  // A repeated input key is refused like a record's key; a tree keeps the last.
  const std::string repeated =
      R"({"nodes":[{"kind":"Output","inputs":{"frame":{"default":1},"frame":{"default":2}}}],"output_node_stable_id":0})";
  const auto inputs = graph_from_json_text(repeated);
  ASSERT_FALSE(inputs);
  EXPECT_EQ(inputs.error().message, "duplicate field `frame`");
  EXPECT_EQ(inputs.error().path, "nodes[0].inputs");
  const auto inputs_tree = read_tree(repeated);
  ASSERT_TRUE(inputs_tree) << inputs_tree.error().message;
  EXPECT_EQ(inputs_tree->nodes()[0].inputs.at("frame").default_value, 2.0f);
}

TEST(GraphModelJson, ContentEqualityIgnoresMemberOrderButNotNodeOrder) {
  const auto a =
      read_tree(R"({"nodes":[{"kind":"Brightness","inputs":{"brightness":{"default":0.5}},"stable_id":1},
                                        {"stable_id":2,"inputs":{},"kind":"Output"}],"output_node_stable_id":2})");
  const auto b = read_tree(
      R"({"output_node_stable_id":2,"nodes":[{"stable_id":1,"inputs":{"brightness":{"default":0.5}},"kind":"Brightness"},
                                        {"kind":"Output","inputs":{},"stable_id":2}]})");
  const auto c = read_tree(R"({"nodes":[{"stable_id":2,"inputs":{},"kind":"Output"},
                                        {"kind":"Brightness","inputs":{"brightness":{"default":0.5}},"stable_id":1}],"output_node_stable_id":2})");
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a->content_eq(*b));
  EXPECT_FALSE(a->content_eq(*c));
}

TEST(GraphModelJson, FileTextNeverHoldsNonFiniteNumbers) {
  NodeGraph g = small_graph();
  g.nodes_mut()[0].inputs.at("scale_x").default_value = std::numeric_limits<float>::infinity();
  g.nodes_mut()[0].position[1] = std::numeric_limits<float>::quiet_NaN();
  // Plain writing shows null, which cannot be read back...
  const auto plain = graph_from_json_text(graph_to_json_text(g));
  ASSERT_FALSE(plain);
  // ...while file text substitutes finite values and reads back.
  const auto file = graph_from_json_text(graph_to_file_text(g));
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(file->nodes()[0].inputs.at("scale_x").default_value, 0.0f);
  EXPECT_EQ(file->nodes()[0].position, (NodePosition{-200.0f, 0.0f}));
}

}  // namespace graph_model_json_test
