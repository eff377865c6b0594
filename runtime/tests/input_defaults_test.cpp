// Input defaults and graph writes: reading the default forms, the colour rule
// for each kind of input, and turning a whole-graph write into a node graph.

#include <gtest/gtest.h>

#include <string>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "runtime/control/dispatch/input_defaults.hpp"

namespace input_defaults_test {

using namespace quorvexia::runtime::input_defaults;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;

std::string key_of(const graph::NodeKind& kind, std::size_t index) {
  return std::string(graph::schema_for(kind).inputs[index].key);
}

std::string first_key_of_type(const graph::NodeKind& kind, graph::PortType type) {
  for (const auto& input : graph::schema_for(kind).inputs)
    if (input.port_type == type) return std::string(input.key);
  return {};
}

TEST(InputDefaultRead, NumbersAndThreeNumberArraysOnly) {
  const auto two = json::from_text<InputDefault>("2");
  ASSERT_TRUE(two);
  ASSERT_NE(two->scalar(), nullptr);
  EXPECT_EQ(*two->scalar(), 2.0f);

  const auto red = json::from_text<InputDefault>("[1, 0, 0.5]");
  ASSERT_TRUE(red);
  ASSERT_NE(red->colour(), nullptr);
  EXPECT_EQ(*red->colour(), (InputDefault::Rgb{1.0f, 0.0f, 0.5f}));
  // The reader leaves the range to the colour rule.
  EXPECT_TRUE(json::from_text<InputDefault>("[1.2, 0, 0]"));

  struct Case {
    const char* text;
    const char* message_part;
  } refused[] = {
      {"[1, 0]", "invalid length 2"},
      {"[1, 0, 0, 0]", "invalid length 4"},
      {"\"red\"", "string \"red\""},
      {"null", "unit value"},
      {"{\"r\": 1}", "map"},
      {"[1, \"g\", 0]", "string \"g\""},
  };
  for (const auto& c : refused) {
    const auto read = json::from_text<InputDefault>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_NE(read.error().message.find(c.message_part), std::string::npos) << read.error().message;
    EXPECT_NE(read.error().message.find("a number, or [r, g, b] (each 0..1) for a colour input"),
              std::string::npos)
        << read.error().message;
  }
}

TEST(InputDefaultWrite, ScalarAsNumberColourAsArray) {
  EXPECT_EQ(json::to_json_text(InputDefault{2.5f}), "2.5");
  const json::Value colour = InputDefault{InputDefault::Rgb{1.0f, 0.0f, 0.25f}}.to_json();
  ASSERT_TRUE(colour.is_array());
  const auto back = json::from_tree<InputDefault>(colour);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->colour(), (InputDefault::Rgb{1.0f, 0.0f, 0.25f}));
}

TEST(KindLookups, NameAndPortTypeByKey) {
  const graph::NodeKind colorize = graph::kinds::Colorize{};
  EXPECT_EQ(kind_name(colorize), "Colorize");
  EXPECT_EQ(kind_name(graph::NodeKind(graph::kinds::MultiplyAdd{})), "MultiplyAdd");
  const auto port = port_type(colorize, key_of(colorize, 1));
  EXPECT_EQ(port.index, 1u);
  EXPECT_EQ(port.type, graph::PortType::Color);
  const auto none = port_type(colorize, "no_such_input");
  EXPECT_EQ(none.index, graph::schema_for(colorize).inputs.size());
  EXPECT_FALSE(none.type);
}

TEST(SetColourDefault, OnlyTheThreeOwnColoursTakeOne) {
  for (graph::NodeKind kind : {graph::NodeKind(graph::kinds::ParametricCurve{}),
                               graph::NodeKind(graph::kinds::Dotter{}), graph::NodeKind(graph::kinds::Colorize{})}) {
    const std::size_t index = kind.is<graph::kinds::Colorize>() ? 1 : 5;
    ASSERT_EQ(graph::schema_for(kind).inputs[index].port_type, graph::PortType::Color) << kind.name();
    ASSERT_TRUE(set_colour_default(kind, 4, key_of(kind, index), 0.25f, 0.5f, 1.0f)) << kind.name();
    graph::ColorTriple stored{};
    if (auto* k = kind.get_if<graph::kinds::ParametricCurve>()) stored = k->default_color;
    if (auto* k = kind.get_if<graph::kinds::Dotter>()) stored = k->default_color;
    if (auto* k = kind.get_if<graph::kinds::Colorize>()) stored = k->default_color;
    EXPECT_EQ(stored, (graph::ColorTriple{0.25f, 0.5f, 1.0f})) << kind.name();
  }
}

TEST(SetColourDefault, RefusalsSayHowToDoItRightAndLeaveTheKind) {
  const graph::NodeKind colorize = graph::kinds::Colorize{};
  // A colour input of a kind without a colour of its own.
  const graph::NodeKind channels = graph::kinds::ToChannelsRgb{};
  const std::string channels_colour = first_key_of_type(channels, graph::PortType::Color);
  ASSERT_FALSE(channels_colour.empty());
  const graph::NodeKind output = graph::kinds::Output{};
  const std::string output_frame = first_key_of_type(output, graph::PortType::Frame);
  const graph::NodeKind curve = graph::kinds::ParametricCurve{};
  const std::string curve_scalar = key_of(curve, 0);

  struct Case {
    graph::NodeKind kind;
    std::string key;
    graph::ColorTriple rgb;
    std::string message;
  } cases[] = {
      {colorize, key_of(colorize, 1), {1.2f, 0.0f, 0.0f}, "colour channels are 0..1, got [1.2, 0, 0]"},
      {colorize, key_of(colorize, 1), {0.0f, -0.5f, 0.0f}, "colour channels are 0..1, got [0, -0.5, 0]"},
      {colorize, key_of(colorize, 1), {0.0f, 0.0f, std::nanf("")}, "colour channels are 0..1, got [0, 0, nan]"},
      {channels, channels_colour, {1.0f, 0.0f, 0.0f},
       "`" + channels_colour + "` on ToChannelsRgb node 9 has no colour of its own: connect a Color node (or another "
                            "colour output) to it, or colour the frame with a Colorize node"},
      {output, output_frame, {1.0f, 0.0f, 0.0f},
       "`" + output_frame + "` on Output node 9 is a frame input; its default takes a number, not [r, g, b]"},
      {curve, curve_scalar, {1.0f, 0.0f, 0.0f},
       "`" + curve_scalar + "` on ParametricCurve node 9 is a scalar input; its default takes a number, not [r, g, b]"},
  };
  for (auto& c : cases) {
    graph::NodeKind kind = c.kind;
    const auto set = set_colour_default(kind, 9, c.key, c.rgb[0], c.rgb[1], c.rgb[2]);
    ASSERT_FALSE(set) << c.message;
    EXPECT_EQ(set.error(), c.message);
    EXPECT_EQ(kind, c.kind) << c.message;
  }

  graph::NodeKind kind = colorize;
  const auto unknown = set_colour_default(kind, 3, "hue", 1, 1, 1);
  ASSERT_FALSE(unknown);
  std::string keys;
  for (const auto& input : graph::schema_for(colorize).inputs)
    keys += (keys.empty() ? "`" : ", `") + std::string(input.key) + "`";
  EXPECT_EQ(unknown.error(), "Colorize node 3 has no input `hue`; its inputs are " + keys);
}

TEST(GraphWriteIntoGraph, ColoursIntoKindsScalarsIntoBindings) {
  const graph::NodeKind colorize = graph::kinds::Colorize{};
  const std::string colour_key = key_of(colorize, 1);
  const std::string frame_key = key_of(colorize, 0);
  const std::string text = R"({"nodes": [
      {"kind": "TrimPath", "inputs": {}, "stable_id": 4, "position": [10, -2]},
      {"kind": {"Colorize": {"default_color": [1, 1, 1]}}, "stable_id": 5,
       "inputs": {")" + colour_key + R"(": {"default": [0.5, 0.25, 0]},
                  ")" + frame_key + R"(": {"default": 3, "connection": {"from_node": 4, "from_port": "out"}}}},
      {"kind": "Output", "inputs": {}}],
    "output_node_stable_id": 0})";
  auto write = json::from_text<GraphWrite>(text);
  ASSERT_TRUE(write) << write.error().message;
  auto graph = std::move(*write).into_graph();
  ASSERT_TRUE(graph) << graph.error();
  ASSERT_EQ(graph->nodes().size(), 3u);
  EXPECT_EQ(graph->output_node_stable_id(), 0u);
  EXPECT_EQ(graph->nodes()[0].stable_id, 4u);
  EXPECT_EQ(graph->nodes()[0].position, (graph::NodePosition{10.0f, -2.0f}));
  // Without "stable_id" and "position": 0 at the origin; no ids are assigned.
  EXPECT_EQ(graph->nodes()[2].stable_id, 0u);
  EXPECT_EQ(graph->nodes()[2].position, (graph::NodePosition{0.0f, 0.0f}));

  const graph::NodeSpec& node = graph->nodes()[1];
  EXPECT_EQ(node.kind.get_if<graph::kinds::Colorize>()->default_color, (graph::ColorTriple{0.5f, 0.25f, 0.0f}));
  EXPECT_EQ(node.inputs.at(colour_key).default_value, 0.0f);
  EXPECT_FALSE(node.inputs.at(colour_key).connection);
  EXPECT_EQ(node.inputs.at(frame_key).default_value, 3.0f);
  EXPECT_EQ(node.inputs.at(frame_key).connection, (graph::Connection{4, "out"}));
}

TEST(GraphWriteIntoGraph, FailsAtTheFirstBadColourNamingNodeAndInput) {
  const graph::NodeKind colorize = graph::kinds::Colorize{};
  const std::string colour_key = key_of(colorize, 1);
  const std::string text = R"({"nodes": [
      {"kind": {"Colorize": {}}, "inputs": {")" + colour_key + R"(": {"default": [1, 1, 1]}}},
      {"kind": "TrimPath", "inputs": {}},
      {"kind": {"Colorize": {}}, "stable_id": 7, "inputs": {")" + colour_key + R"(": {"default": [1.2, 0, 0]}}}],
    "output_node_stable_id": 0})";
  auto write = json::from_text<GraphWrite>(text);
  ASSERT_TRUE(write) << write.error().message;
  const auto graph = std::move(*write).into_graph();
  ASSERT_FALSE(graph);
  EXPECT_EQ(graph.error(), "at nodes[2].inputs." + colour_key + ".default: colour channels are 0..1, got [1.2, 0, 0]");
}

TEST(GraphWriteRead, RequiredKeysAndUnknownKeysReportedWithTheirPath) {
  EXPECT_FALSE(json::from_text<GraphWrite>(R"({"nodes": []})"));
  EXPECT_FALSE(json::from_text<GraphWrite>(R"({"nodes": [{"kind": "TrimPath"}], "output_node_stable_id": 0})"));
  EXPECT_FALSE(json::from_text<GraphWrite>(
      R"({"nodes": [{"kind": "TrimPath", "inputs": {"x": {}}}], "output_node_stable_id": 0})"));

  std::vector<std::string> unknown;
  const auto read = json::from_text<GraphWrite>(
      R"({"nodes": [{"kind": "TrimPath", "inputs": {"x": {"default": 1, "wire": 2}}, "colour": 1}],
          "output_node_stable_id": 0, "extra": true})",
      [&](std::string_view parent, std::string_view key) { unknown.push_back(std::string(parent) + "|" + std::string(key)); });
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(unknown.size(), 3u);
  for (const char* want : {"nodes[0].inputs.x|wire", "nodes[0]|colour", "|extra"}) {
    EXPECT_NE(std::find(unknown.begin(), unknown.end(), want), unknown.end()) << want;
  }
}

}  // namespace input_defaults_test
