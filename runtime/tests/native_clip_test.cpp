// Clips read from their stored JSON form: completion of layer contents, the
// strict checks and the list of dropped keys.

#include <gtest/gtest.h>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/clip/simple_layer_flat.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/native_clip.hpp"

namespace native_clip_test {

using namespace quorvexia::runtime;
namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;

json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? std::move(*v) : json::Value();
}

std::expected<NativeClip, ControlError> parse(std::string_view text) {
  return parse_native_clip(parsed(text));
}

std::string failure(std::string_view text) {
  auto result = parse(text);
  return result ? "parsed" : result.error().message;
}

std::vector<std::string> dropped(std::string_view text) {
  auto result = parse(text);
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
  return result ? result->ignored_fields : std::vector<std::string>{"(failed)"};
}

template <class T>
std::string json_text(const T& value) {
  json::TreeWriter w;
  write_json(w, value);
  return json::to_text(w.take());
}

std::string routing(std::uint64_t id) {
  clip::ModulationRouting r;
  r.id = id;
  r.source_id = 1;
  r.amount = 0.5f;
  return json_text(r);
}

TEST(NativeClip, RefusesWhatTheClipReaderWouldDropOrMisread) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"layers": []})", "a clip must contain at least one layer"},
      {R"({"modulation": {"routings": [)" + routing(1) + "," + routing(2) + "]}}",
       "duplicate modulation routing slots"},
      {R"({"macros": {"link_7": {"params": [{"target": 5}]}}})", "invalid clip data: "},
      {R"({"macros": {"link_1": {"params": 3}}})", "invalid clip data: "},
      {R"({"modulation": {"routings": {"a": 1}}})", "invalid clip data: "},
      {R"({"modulation": {"routings": [{"amount": 1}]}})", "invalid clip data: "},
      {R"({"layers": [{"content": {"mode": "sketch"}}]})", "invalid clip data: "},
      {R"({"layers": 4})", "invalid clip data: "},
  };
  for (const auto& c : cases) {
    const std::string got = failure(c.text);
    EXPECT_TRUE(got.starts_with(c.error) && got != "parsed") << c.text << " -> " << got;
    if (c.error != "invalid clip data: ") {
      EXPECT_EQ(got, c.error);
    }
  }
  // One routing per slot reads, and so does an unknown macros key that is no
  // link; an empty object is a clip of one default layer.
  EXPECT_EQ(failure(R"({"modulation": {"routings": [)" + routing(1) + "]}}"), "parsed");
  auto bare = parse("{}");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->clip.layers.size(), 1u);
  EXPECT_TRUE(bare->ignored_fields.empty());
}

TEST(NativeClip, ListsDroppedKeysClipPassFirstThenContents) {
  struct Case {
    std::string text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {R"({"name": "x", "layers": [{"input_mode": "Text", "content": {"mode": "simple"}}]})",
       {"layers.0.input_mode", "name"}},
      {R"({"layers": [{"content": {"mode": "simple", "graph": {"nodes": 1}, "zz": 1}, "qq": 2}]})",
       {"layers.0.qq", "layers.0.content.graph", "layers.0.content.zz"}},
      {R"({"layers": [{"content": {"mode": "node_graph", "feather": 0.5}}]})", {"layers.0.content.feather"}},
      {R"({"layers": [{"content": {"mode": "mask", "feather": 0.5}}]})", {}},
      {R"({"layers": [{"content": {"mode": "simple", "opacity": 1}}, {"content": {"opacity": 1}}]})",
       {"layers.0.content.opacity", "layers.1.content.opacity"}},
      {R"({"layers": [{"content": {"mode": "simple", "camera": {"fov_x": 1}}}]})",
       {"layers.0.content.camera.fov_x"}},
      {R"({"modulation": {"routings": [)" + routing(1).insert(1, R"("extra": 1, )") + "]}}", {}},
      {R"({"a.b": 1})", {"a.b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(dropped(c.text), c.paths) << c.text;
}

TEST(NativeClip, SkippedKeyPathsAreDotted) {
  EXPECT_EQ(clip::dotted_key_path("", "name"), "name");
  EXPECT_EQ(clip::dotted_key_path("layers[0]", "input_mode"), "layers.0.input_mode");
  EXPECT_EQ(clip::dotted_key_path("layers[1].content", "opacity"), "layers.1.content.opacity");
  EXPECT_EQ(clip::dotted_key_path("a[0][12]", "k"), "a.0.12.k");
  EXPECT_EQ(clip::dotted_key_path("[3]", "k"), "3.k");
}

clip::LayerContent new_content(clip::InputMode mode) {
  return clip::Layer::new_simple("", mode).value().content;
}

TEST(NativeClip, ASparseContentBecomesANewLayersContentOfItsKind) {
  struct Case {
    std::string content;
    clip::LayerContent expected;
  };
  const Case cases[] = {
      {R"({"mode": "simple", "input_mode": "Text"})", new_content(clip::InputMode::Text)},
      {R"({"mode": "simple", "input_mode": "Synth"})", new_content(clip::InputMode::Lissajous)},
      {R"({"mode": "simple", "input_mode": "Draw"})", new_content(clip::InputMode::Draw)},
      {R"({"mode": "simple"})", new_content(clip::InputMode::Shape)},
      {R"({"mode": "mask"})", clip::Layer::new_mask("").value().content},
      {R"({"mode": "node_graph"})", clip::Layer::new_node_graph("").value().content},
  };
  for (const auto& c : cases) {
    auto result = parse(R"({"layers": [{"content": )" + c.content + "}]}");
    ASSERT_TRUE(result.has_value()) << c.content << ": " << result.error().message;
    EXPECT_EQ(json_text(result->clip.layers[0].content), json_text(c.expected)) << c.content;
    EXPECT_TRUE(result->ignored_fields.empty()) << c.content;
  }

  // A setting given is kept; the rest are the kind's defaults.
  auto text =
      parse(R"({"layers": [{"content": {"mode": "simple", "input_mode": "Text", "color_override": true}}]})");
  ASSERT_TRUE(text.has_value()) << text.error().message;
  clip::LayerContent expected = new_content(clip::InputMode::Text);
  expected.common_mut().color_override = true;
  EXPECT_EQ(json_text(text->clip.layers[0].content), json_text(expected));
}

TEST(NativeClip, CompletionAddsOnlyWhatTheReaderWouldSupply) {
  const json::Value defaults = [] {
    json::TreeWriter w;
    write_json(w, new_content(clip::InputMode::Text));
    return w.take();
  }();
  json::Value target = parsed(R"({"mode": "simple", "input_mode": "Text"})");
  std::vector<std::string> path;
  fill_missing(target, defaults, defaults, path);
  EXPECT_TRUE(path.empty());
  // Every key added comes from the template, and the result reads as the
  // template does.
  for (const auto& m : *target.object()) EXPECT_NE(defaults.find(m.key), nullptr) << m.key;
  auto read = json::from_tree<clip::LayerContent>(target);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, new_content(clip::InputMode::Text));

  // Lists and scalars are never merged.
  json::Value list = parsed("[1]");
  fill_missing(list, parsed("[1, 2]"), defaults, path);
  EXPECT_EQ(json::to_text(list), "[1]");
}

TEST(NativeClip, AGivenGraphIsKeptExactly) {
  clip::LayerContent content = clip::Layer::new_node_graph("").value().content;
  auto* graph = content.graph_mut();
  ASSERT_NE(graph, nullptr);
  ASSERT_GT(graph->nodes().size(), 1u);
  // The template's graph less its last node.
  auto nodes = graph->nodes();
  json::TreeWriter w;
  write_json(w, content);
  json::Value written = w.take();
  json::Value* given_graph = nullptr;
  for (auto& m : *written.object()) {
    if (m.key == "graph") given_graph = &m.value;
  }
  ASSERT_NE(given_graph, nullptr);
  auto* node_list = [&]() -> json::Array* {
    for (auto& m : *given_graph->object()) {
      if (m.key == "nodes") return m.value.array();
    }
    return nullptr;
  }();
  ASSERT_NE(node_list, nullptr);
  node_list->pop_back();
  const std::string given_text = json::to_text(*given_graph);
  const std::string clip_text =
      R"({"layers": [{"content": {"mode": "node_graph", "graph": )" + given_text + "}}]}";
  auto result = parse(clip_text);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(json_text(*result->clip.layers[0].content.graph()), given_text);
  EXPECT_EQ(result->clip.layers[0].content.graph()->nodes().size(), nodes.size() - 1);

  // Nothing inside a given graph is completed from the template's: without
  // its required output node id the graph does not read.
  std::erase_if(*given_graph->object(), [](const json::Member& m) { return m.key == "output_node_stable_id"; });
  const std::string incomplete =
      R"({"layers": [{"content": {"mode": "node_graph", "graph": )" + json::to_text(*given_graph) + "}}]}";
  EXPECT_TRUE(failure(incomplete).starts_with("invalid clip data: ")) << failure(incomplete);
}

TEST(NativeClip, IdCellAndLibraryOriginAreReadButNotChecked) {
  auto result =
      parse(R"({"id": 5, "row": 3, "column": 2, "library_origin": {"pack_id": "p", "item_id": "i"}})");
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->clip.id, 5u);
  EXPECT_TRUE(result->ignored_fields.empty());
  EXPECT_EQ(dropped(R"({"library_origin": {"pack_id": "p", "item_id": "i", "pack_name": "n"}})"),
            (std::vector<std::string>{"library_origin.pack_name"}));
}

}  // namespace native_clip_test
