// The node-graph requests over the test shows: validation before the clip,
// the layer a request addresses, the id the show thread gives a new node,
// input defaults as scalars or as a node's own colour, Text nodes' fonts, and
// the replies rendered from the state the edit made.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/graph/kinds/media.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/node_graph.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/control_show.hpp"

namespace node_graph_requests_test {

using namespace quorvexia::runtime;
using namespace quorvexia::runtime::node_graph;
using quorvexia::runtime::testing::clip_at;
using quorvexia::runtime::testing::clip_edit_token;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::Request;
using quorvexia::runtime::testing::tracked_token;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace json = quorvexia::engine::json;
using input_defaults::InputDefault;

constexpr std::uint64_t kClip = 1;
constexpr std::uint64_t kFirstLayer = 70;
constexpr std::uint64_t kSecondLayer = 71;
// The default graph: a sine Oscillator (0) drawing a ParametricCurve (1)
// into the Output node (2).
constexpr std::uint64_t kOscillator = 0;
constexpr std::uint64_t kCurve = 1;
constexpr std::uint64_t kOutput = 2;

clip::Layer graph_layer(std::uint64_t id) {
  clip::Layer layer;
  layer.id = id;
  layer.content =
      clip::LayerContent(clip::NodeGraphLayer{clip::SimpleLayerCommon{}, graph::NodeGraph::default_graph()});
  return layer;
}

// One clip with two node-graph layers.
PipelineConfig graph_show() {
  PipelineConfig config;
  clip::Clip c = clip_at(kClip, 0, 0);
  c.layers = clip::LayerList({graph_layer(kFirstLayer), graph_layer(kSecondLayer)});
  config.clips = {c};
  return config;
}

const graph::NodeGraph& graph_of(const ControlShow& show, std::uint64_t layer = kFirstLayer) {
  return *show.state.project.clips->front().layers.find(layer)->content.graph();
}

const graph::NodeSpec& node_of(const ControlShow& show, std::uint64_t id, std::uint64_t layer = kFirstLayer) {
  const auto& g = graph_of(show, layer);
  return g.nodes()[*g.index_for_stable_id(id)];
}

template <class M>
M request(std::optional<std::uint64_t> layer = kFirstLayer) {
  M m;
  m.at = Address{kClip, layer};
  return m;
}

std::string key_of(const graph::NodeKind& kind, std::size_t index) {
  return std::string(graph::schema_for(kind).inputs[index].key);
}

TEST(SetGraphRequest, ValidationComesBeforeTheClip) {
  ControlShow show(graph_show());
  SetGraphMutation m;
  m.at = Address{999, std::nullopt};
  m.graph = graph::NodeGraph(graph::NodeList{}, 5);  // no output node
  const auto refused = std::move(m).apply(show.context());
  const std::string text = error_text(refused);
  EXPECT_EQ(text.rfind("invalid_graph: graph validation failed: ", 0), 0u) << text;

  // A valid graph replaces the layer's; the reply counts the settled nodes.
  auto set = request<SetGraphMutation>();
  graph::NodeGraph g = graph::NodeGraph::default_graph();
  g.nodes_mut().pop_back();
  g.nodes_mut().push_back(graph::NodeSpec::defaults_for(graph::kinds::Output{}, 9, {3.0f, 4.0f}));
  g.set_output_node_stable_id(9);
  g.set_connection_keyed(9, "frame", graph::Connection{kCurve, "frame"});
  set.graph = g;
  EXPECT_EQ(reply_text(show.run(std::move(set).apply(show.context()))), R"({"layer_id":70,"node_count":3})");
  EXPECT_EQ(graph_of(show).output_node_stable_id(), 9u);
  EXPECT_EQ(node_of(show, 9).position, (graph::NodePosition{3.0f, 4.0f}));
}

TEST(AddNodeRequest, AtTheOriginWithTheIdTheShowThreadGave) {
  ControlShow show(graph_show());
  auto add = request<AddNodeMutation>();
  add.kind = graph::kinds::Sin{};
  EXPECT_EQ(reply_text(show.run(std::move(add).apply(show.context()))), R"({"node_count":4,"stable_id":3})");
  EXPECT_EQ(node_of(show, 3).position, (graph::NodePosition{0.0f, 0.0f}));
  EXPECT_TRUE(node_of(show, 3).kind.is<graph::kinds::Sin>());

  auto placed = request<AddNodeMutation>();
  placed.kind = graph::kinds::Cos{};
  placed.position = graph::NodePosition{-20.0f, 15.5f};
  EXPECT_EQ(reply_text(show.run(std::move(placed).apply(show.context()))), R"({"node_count":5,"stable_id":4})");
  EXPECT_EQ(node_of(show, 4).position, (graph::NodePosition{-20.0f, 15.5f}));
}

TEST(AddNodeRequest, AReceiptWithoutAnIdOrARefusalFails) {
  for (const auto& status : {ClipEditStatus{ClipEditStatus::Kind::Applied, std::nullopt},
                            ClipEditStatus{ClipEditStatus::Kind::ClipNotFound, std::nullopt},
                            ClipEditStatus{ClipEditStatus::Kind::PartiallyApplied, std::nullopt}}) {
    FakeShowThread show;
    show.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(graph_show().clips);
    std::array<double, 2> timings{};
    auto add = request<AddNodeMutation>();
    add.kind = graph::kinds::Sin{};
    auto outcome = std::move(add).apply(ControlContext{show.state, timings});
    ASSERT_TRUE(outcome);
    Request r(std::move(*outcome));
    show.send(r.take_sent());
    show.receipt(tracked_token(show.received[0]));
    EXPECT_EQ(reply_text(r.poll(show.publish())), "pending");
    show.clip_edit_receipt(clip_edit_token(show.received[0]), status);
    const std::string answer = reply_text(r.poll(show.publish()));
    switch (status.kind) {
      case ClipEditStatus::Kind::Applied:
        EXPECT_EQ(answer, "error bad_request: node create receipt had no id");
        break;
      case ClipEditStatus::Kind::ClipNotFound:
        EXPECT_EQ(answer, "error clip_not_found: clip no longer exists");
        break;
      default:
        EXPECT_EQ(answer, "error bad_request: clip edit partially applied; authoritative state must be re-read");
    }
  }
}

TEST(NodeGraphRequests, WithoutALayerTheSelectedOneElseTheFirst) {
  ControlShow show(graph_show());
  const auto get = [&](std::optional<std::uint64_t> selected) {
    show.state.selected_layer_id = selected;
    auto m = request<GetGraphMutation>(std::nullopt);
    auto reply = show.run(std::move(m).apply(show.context()));
    return reply && *reply && **reply ? *(***reply).find("layer_id") : json::Value();
  };
  EXPECT_EQ(get(kSecondLayer), json::Value(kSecondLayer));
  EXPECT_EQ(get(12345), json::Value(kFirstLayer));  // not a layer of this clip
  EXPECT_EQ(get(std::nullopt), json::Value(kFirstLayer));

  // The read carries the graph's JSON form.
  auto read = request<GetGraphMutation>(kSecondLayer);
  auto reply = show.run(std::move(read).apply(show.context()));
  ASSERT_TRUE(reply && *reply && **reply);
  EXPECT_EQ(*(***reply).find("graph")->find("output_node_stable_id"), json::Value(kOutput));
  EXPECT_EQ((***reply).find("graph")->find("nodes")->array()->size(), 3u);

  auto missing = request<RemoveNodeMutation>(4242);
  EXPECT_EQ(error_text(std::move(missing).apply(show.context())).substr(0, 16), "layer_not_found:");
}

TEST(NodeGraphRequests, EditsSettleWithTheStateTheyMade) {
  ControlShow show(graph_show());

  auto disconnect = request<DisconnectInputMutation>();
  disconnect.node_stable_id = kOutput;
  disconnect.input_key = "frame";
  EXPECT_EQ(reply_text(show.run(std::move(disconnect).apply(show.context()))), R"({"disconnected":true})");
  EXPECT_FALSE(node_of(show, kOutput).inputs.at("frame").connection);

  auto connect = request<ConnectNodesMutation>();
  connect.from_node_stable_id = kCurve;
  connect.from_port_key = "frame";
  connect.to_node_stable_id = kOutput;
  connect.to_port_key = "frame";
  EXPECT_EQ(reply_text(show.run(std::move(connect).apply(show.context()))), R"({"connected":true})");
  EXPECT_EQ(node_of(show, kOutput).inputs.at("frame").connection, (graph::Connection{kCurve, "frame"}));

  auto config = request<SetNodeConfigMutation>();
  config.node_stable_id = kCurve;
  config.kind = graph::kinds::Circle{};
  const std::string configured = reply_text(show.run(std::move(config).apply(show.context())));
  EXPECT_EQ(configured.find(R"({"input_count":)"), 0u) << configured;
  EXPECT_NE(configured.find(R"("kind":{"Circle":)"), std::string::npos) << configured;
  EXPECT_NE(configured.find(R"("node_stable_id":1)"), std::string::npos) << configured;

  auto remove_output = request<RemoveNodeMutation>();
  remove_output.node_stable_id = kOutput;
  EXPECT_EQ(error_text(std::move(remove_output).apply(show.context())).substr(0, 26), "cannot_remove_output_node:");
  auto remove = request<RemoveNodeMutation>();
  remove.node_stable_id = kOscillator;
  EXPECT_EQ(reply_text(show.run(std::move(remove).apply(show.context()))), R"({"node_count":2})");

  // A refused edit sends nothing.
  auto unknown = request<RemoveNodeMutation>();
  unknown.node_stable_id = 77;
  const auto log_before = show.pipeline->command_receipts.log().size();
  EXPECT_EQ(error_text(std::move(unknown).apply(show.context())).substr(0, 15), "node_not_found:");
  EXPECT_EQ(show.pipeline->command_receipts.log().size(), log_before);
}

TEST(SetNodeInputDefaultRequest, ScalarsToBindingsColoursToTheNodesOwnColour) {
  ControlShow show(graph_show());
  const graph::NodeKind curve = graph::kinds::ParametricCurve{};
  const std::string colour_key = key_of(curve, 5);
  const std::string scalar_key = key_of(curve, 0);
  const auto set = [&](std::uint64_t node, const std::string& key, InputDefault value) {
    auto m = request<SetNodeInputDefaultMutation>();
    m.node_stable_id = node;
    m.input_key = key;
    m.value = value;
    return std::move(m).apply(show.context());
  };

  // A colour goes into the curve's own colour: a configuration edit.
  const std::string colour_reply =
      reply_text(show.run(set(kCurve, colour_key, InputDefault{InputDefault::Rgb{0.2f, 0.4f, 0.6f}})));
  EXPECT_EQ(colour_reply, R"({"value":[)" + json::to_text(json::Value(static_cast<double>(0.2f))) + "," +
                              json::to_text(json::Value(static_cast<double>(0.4f))) + "," +
                              json::to_text(json::Value(static_cast<double>(0.6f))) + "]}");
  EXPECT_EQ(node_of(show, kCurve).kind.get_if<graph::kinds::ParametricCurve>()->default_color,
            (graph::ColorTriple{0.2f, 0.4f, 0.6f}));

  // A scalar goes into the binding.
  EXPECT_EQ(reply_text(show.run(set(kCurve, scalar_key, InputDefault{0.25f}))), R"({"value":0.25})");
  EXPECT_EQ(node_of(show, kCurve).inputs.at(scalar_key).default_value, 0.25f);

  const std::string advice =
      "connect a Color node (or another colour output) to it, or colour the frame with a Colorize node";
  struct Case {
    std::uint64_t node;
    std::string key;
    InputDefault value;
    std::string error;
  } refused[] = {
      {kCurve, colour_key, InputDefault{0.5f},
       "bad_request: `" + colour_key +
           "` on ParametricCurve node 1 is a colour input; its default takes [r, g, b] (each 0..1), not a number"},
      {kCurve, scalar_key, InputDefault{InputDefault::Rgb{1.0f, 0.0f, 0.0f}},
       "bad_request: `" + scalar_key +
           "` on ParametricCurve node 1 is a scalar input; its default takes a number, not [r, g, b]"},
      {kCurve, colour_key, InputDefault{InputDefault::Rgb{1.2f, 0.0f, 0.0f}},
       "bad_request: colour channels are 0..1, got [1.2, 0, 0]"},
      {kOutput, "frame", InputDefault{InputDefault::Rgb{1.0f, 0.0f, 0.0f}},
       "bad_request: `frame` on Output node 2 is a frame input; its default takes a number, not [r, g, b]"},
  };
  for (const auto& c : refused) EXPECT_EQ(error_text(set(c.node, c.key, c.value)), c.error);

  // A colour input without a colour of its own refuses a scalar too.
  auto add = request<AddNodeMutation>();
  add.kind = graph::kinds::ToChannelsRgb{};
  ASSERT_EQ(reply_text(show.run(std::move(add).apply(show.context()))), R"({"node_count":4,"stable_id":3})");
  EXPECT_EQ(error_text(set(3, "color", InputDefault{0.5f})),
            "bad_request: `color` on ToChannelsRgb node 3 is a colour input with no colour of its own: " + advice);

  // A missing node, either form, is the edit's own check on the copy.
  EXPECT_EQ(error_text(set(50, scalar_key, InputDefault{0.5f})).substr(0, 15), "node_not_found:");
  EXPECT_EQ(error_text(set(50, colour_key, InputDefault{InputDefault::Rgb{0, 0, 0}})).substr(0, 15),
            "node_not_found:");
}

// Fonts the text-font tests script: two program fonts, a default, and
// lookups that find "mono.ttf" and any absolute path, counted.
struct FontFiles final : text_fonts::FontSource {
  mutable std::vector<std::string> lookups;

  std::vector<text_fonts::FontEntry> bundled_fonts() const override {
    return {{"Hershey Sans", "HersheySans1.svg", "/fonts/HersheySans1.svg"}, {"Mono", "mono.ttf", "/fonts/mono.ttf"}};
  }
  std::shared_ptr<const std::vector<text_fonts::FontEntry>> os_fonts() const override {
    return std::make_shared<const std::vector<text_fonts::FontEntry>>();
  }
  std::optional<std::string> default_font_path() const override { return "/fonts/HersheySans1.svg"; }
  std::optional<std::string> resolve_font_path(const std::string& name) const override {
    lookups.push_back(name);
    if (name == "mono.ttf") return "/fonts/mono.ttf";
    if (name.starts_with("/")) return name;
    return std::nullopt;
  }
};

graph::NodeKind text_kind(std::optional<std::string> font) {
  graph::kinds::Text text;
  text.settings.emplace();
  text.settings->font_path = std::move(font);
  return graph::NodeKind(std::move(text));
}

std::optional<std::string> stored_font(const ControlShow& show, std::uint64_t id) {
  const auto& settings = node_of(show, id).kind.get_if<graph::kinds::Text>()->settings;
  return settings ? settings->font_path : std::nullopt;
}

constexpr std::string_view kUnknownFont =
    "bad_request: font not found: {}; use a font file's path or a bundled font: HersheySans1.svg, mono.ttf";

TEST(TextFontRequests, AddedAndConfiguredTextNodesGetTheirFontFiles) {
  ControlShow show(graph_show());
  auto fonts = std::make_shared<FontFiles>();

  struct Case {
    std::optional<std::string> font;
    std::optional<std::string> stored;  // none: refused
  };
  const Case adds[] = {
      {std::nullopt, "/fonts/HersheySans1.svg"},
      {"", "/fonts/HersheySans1.svg"},
      {"mono.ttf", "/fonts/mono.ttf"},
      {"nope.svg", std::nullopt},
  };
  std::uint64_t next_id = 3;
  for (const Case& c : adds) {
    auto add = request<AddNodeMutation>();
    add.kind = text_kind(c.font);
    add.fonts = fonts;
    auto applied = std::move(add).apply(show.context());
    if (!c.stored) {
      EXPECT_EQ(error_text(applied), fmt::format(fmt::runtime(kUnknownFont), *c.font));
      continue;
    }
    ASSERT_TRUE(show.run(std::move(applied)).value().has_value());
    EXPECT_EQ(stored_font(show, next_id), c.stored) << c.font.value_or("(unset)");
    ++next_id;
  }
  // A Text kind without settings gets the default ones with the default font.
  auto bare = request<AddNodeMutation>();
  bare.kind = graph::kinds::Text{};
  bare.fonts = fonts;
  ASSERT_TRUE(show.run(std::move(bare).apply(show.context())).value().has_value());
  EXPECT_EQ(stored_font(show, next_id), "/fonts/HersheySans1.svg");

  // Node 5 holds "/fonts/mono.ttf": the same string again is not looked up,
  // another is resolved against the program's fonts.
  fonts->lookups.clear();
  auto same = request<SetNodeConfigMutation>();
  same.node_stable_id = 5;
  same.kind = text_kind("/fonts/mono.ttf");
  same.fonts = fonts;
  ASSERT_TRUE(show.run(std::move(same).apply(show.context())).value().has_value());
  EXPECT_TRUE(fonts->lookups.empty());
  auto other = request<SetNodeConfigMutation>();
  other.node_stable_id = 5;
  other.kind = text_kind("missing.ttf");
  other.fonts = fonts;
  EXPECT_EQ(error_text(std::move(other).apply(show.context())), fmt::format(fmt::runtime(kUnknownFont), "missing.ttf"));
  EXPECT_EQ(fonts->lookups, std::vector<std::string>{"missing.ttf"});
  // A node that was no Text node has no previous font.
  auto replaced = request<SetNodeConfigMutation>();
  replaced.node_stable_id = kCurve;
  replaced.kind = text_kind("/fonts/mono.ttf");
  replaced.fonts = fonts;
  ASSERT_TRUE(show.run(std::move(replaced).apply(show.context())).value().has_value());
  EXPECT_EQ(fonts->lookups.back(), "/fonts/mono.ttf");
}

TEST(TextFontRequests, ASetGraphKeepsAFontItsNodeHadAndFailsWholeOnAnUnknownOne) {
  ControlShow show(graph_show());
  auto fonts = std::make_shared<FontFiles>();
  // The layer's graph gets a Text node 3 whose font no lookup finds (a file
  // that has since gone, say).
  auto add = request<SetGraphMutation>();
  graph::NodeGraph g = graph_of(show);
  g.nodes_mut().push_back(graph::NodeSpec::defaults_for(text_kind("/gone/old.svg"), 3, {0.0f, 0.0f}));
  add.graph = g;
  add.fonts = fonts;
  ASSERT_TRUE(show.run(std::move(add).apply(show.context())).value().has_value());
  ASSERT_EQ(stored_font(show, 3), "/gone/old.svg");

  // Kept by id and string: stored as it was, without a lookup; a new Text
  // node beside it gets the default, and two naming one font share its
  // lookup.
  fonts->lookups.clear();
  graph::NodeGraph kept = graph_of(show);
  kept.nodes_mut().push_back(graph::NodeSpec::defaults_for(text_kind(std::nullopt), 4, {1.0f, 0.0f}));
  kept.nodes_mut().push_back(graph::NodeSpec::defaults_for(text_kind("mono.ttf"), 5, {2.0f, 0.0f}));
  kept.nodes_mut().push_back(graph::NodeSpec::defaults_for(text_kind("mono.ttf"), 6, {3.0f, 0.0f}));
  auto keep = request<SetGraphMutation>();
  keep.graph = kept;
  keep.fonts = fonts;
  ASSERT_TRUE(show.run(std::move(keep).apply(show.context())).value().has_value());
  EXPECT_EQ(fonts->lookups, std::vector<std::string>{"mono.ttf"});
  EXPECT_EQ(stored_font(show, 3), "/gone/old.svg");
  EXPECT_EQ(stored_font(show, 4), "/fonts/HersheySans1.svg");
  EXPECT_EQ(stored_font(show, 5), "/fonts/mono.ttf");
  EXPECT_EQ(stored_font(show, 6), "/fonts/mono.ttf");

  // One unknown font fails the whole graph; nothing is sent.
  graph::NodeGraph changed = graph_of(show);
  changed.nodes_mut()[*changed.index_for_stable_id(4)].kind = text_kind("mono.ttf");
  changed.nodes_mut()[*changed.index_for_stable_id(3)].kind = text_kind("renamed.svg");
  auto change = request<SetGraphMutation>();
  change.graph = changed;
  change.fonts = fonts;
  EXPECT_EQ(error_text(std::move(change).apply(show.context())), fmt::format(fmt::runtime(kUnknownFont), "renamed.svg"));
  EXPECT_EQ(stored_font(show, 4), "/fonts/HersheySans1.svg");
}

}  // namespace node_graph_requests_test
