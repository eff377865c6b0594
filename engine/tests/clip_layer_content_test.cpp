#include <gtest/gtest.h>

#include <string>

#include "engine/clip/model/layer.hpp"
#include "engine/graph/model/graph_json.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_layer_content_test {

namespace json = quorvexia::engine::json;
namespace graph = quorvexia::engine::graph;
using quorvexia::engine::clip::FileSettings;
using quorvexia::engine::clip::InputMode;
using quorvexia::engine::clip::Layer;
using quorvexia::engine::clip::LayerContent;
using quorvexia::engine::clip::LayerType;
using quorvexia::engine::clip::MaskCircle;
using quorvexia::engine::clip::MaskLayer;
using quorvexia::engine::clip::MaskMode;
using quorvexia::engine::clip::NodeGraphLayer;
using quorvexia::engine::clip::OutputTransform;
using quorvexia::engine::clip::ParameterType;
using quorvexia::engine::clip::SimpleLayerCommon;
using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

// The common key a content object needs at least, as a default layer
// writes it.
// (Built on first use: the record declarations it writes through are
// static objects of other files.)
const std::string& common_keys() {
  static const std::string keys = [] {
    const std::string text = json::to_json_text(LayerContent{});
    const auto tree = json::parse(text);
    return "\"lissajous\": " + json::to_text(*tree->find("lissajous"));
  }();
  return keys;
}

std::string content_text(std::string_view mode_and_keys) {
  return "{" + std::string(mode_and_keys) + ", " + common_keys() + "}";
}

bool has_key(const std::string& text, std::string_view key) {
  return text.find("\"" + std::string(key) + "\":") != std::string::npos;
}

LayerContent node_graph_content() { return Layer::new_node_graph("G")->content; }

TEST(ClipLayerContent, ModeErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {content_text(R"("mode": "Simple")"),
       "unknown variant `Simple`, expected one of `simple`, `node_graph`, `mask`"},
      {content_text(R"("mode": 1)"), "invalid type: integer `1`, expected variant identifier"},
      {content_text(R"("mode": "node_graph")"), "missing field `graph`"},
      {"{" + common_keys() + "}", "missing field `mode`"},
      {"[]", "missing field `mode`"},
      {R"(["mask"])", "invalid type: sequence, expected struct MaskWrapper"},
      {"5", "invalid type: integer `5`, expected internally tagged enum Tagged"},
      {content_text(R"("mode": "mask", "mask_mode": "Inside")"),
       "unknown variant `Inside`, expected `KeepInside` or `KeepOutside`"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<LayerContent>(c.text), c.error) << c.text;
  EXPECT_EQ(quorvexia::engine::test::text_read_error<LayerContent>(
                R"({"mode": "simple", "mode": "simple", )" + common_keys() + "}"),
            "duplicate field `mode`");
}

TEST(ClipLayerContent, AMaskWithoutItsKeysIsAKeepInsideCircle) {
  const LayerContent c = read_ok<LayerContent>(content_text(R"("mode": "mask", "graph": 7, "unknown": 1)"));
  const auto* mask = std::get_if<MaskLayer>(&c.variant());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->mask_shape, quorvexia::engine::clip::MaskShape{});
  EXPECT_EQ(std::get<MaskCircle>(mask->mask_shape.shape).r, 0.5f);
  EXPECT_EQ(mask->mask_mode, MaskMode::KeepInside);
  EXPECT_EQ(mask->feather, 0.0f);
}

TEST(ClipLayerContent, ReadingReportsNoKeysInsideTheContent) {
  int reports = 0;
  auto r = json::from_text_tree<LayerContent>(content_text(R"("mode": "simple", "graph": 1, "nonsense": 2)"),
                                              [&](std::string_view, std::string_view) { ++reports; });
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(reports, 0);
}

TEST(ClipLayerContent, OptionalSettingsAreWrittenOnlyWhenTheLayerUsesThem) {
  const std::string shape = json::to_json_text(LayerContent{});
  EXPECT_TRUE(has_key(shape, "shape"));
  EXPECT_FALSE(has_key(shape, "text"));
  EXPECT_FALSE(has_key(shape, "vectorization_params"));

  auto text_layer = Layer::new_simple("T", InputMode::Text);
  const std::string text = json::to_json_text(text_layer->content);
  EXPECT_TRUE(has_key(text, "text"));
  EXPECT_FALSE(has_key(text, "shape"));

  struct Case {
    std::string path;
    bool vectorized;
  };
  for (const Case& c : {Case{"/media/a.png", true}, Case{"/media/A.ILD", false}, Case{"/media/b.svg", false},
                        Case{"/media/c.aiff", false}, Case{"/media/noext", true}, Case{"/tmp", false}}) {
    LayerContent file;
    file.common_mut().set_file_source(c.path);
    EXPECT_EQ(has_key(json::to_json_text(file), "vectorization_params"), c.vectorized) << c.path;
  }
  LayerContent no_path;
  no_path.common_mut().set_input_mode(InputMode::File);
  EXPECT_FALSE(has_key(json::to_json_text(no_path), "vectorization_params"));
  LayerContent ndi;
  ndi.common_mut().set_input_mode(InputMode::Ndi);
  EXPECT_TRUE(has_key(json::to_json_text(ndi), "vectorization_params"));

  // A node graph decides by its nodes: the starter graph draws a parametric
  // curve, which needs neither shape nor text settings.
  const std::string graph_text = json::to_json_text(node_graph_content());
  EXPECT_FALSE(has_key(graph_text, "shape"));
  EXPECT_FALSE(has_key(graph_text, "text"));
  EXPECT_TRUE(has_key(graph_text, "graph"));
}

TEST(ClipLayerContent, WritingIsStableAndReadsBack) {
  const LayerContent contents[] = {LayerContent{}, node_graph_content(), LayerContent(MaskLayer{})};
  for (const LayerContent& c : contents) {
    const LayerContent copy = c;
    const std::string text = json::to_json_text(c);
    EXPECT_EQ(text, json::to_json_text(copy));
    const LayerContent back = read_ok<LayerContent>(text);
    EXPECT_EQ(back.layer_type(), c.layer_type());
    EXPECT_EQ(json::to_json_text(back), text);
  }
  // Floats are widened in the value tree.
  MaskLayer mask;
  mask.feather = 0.1f;
  EXPECT_NE(json::to_json_text(LayerContent(mask)).find(R"("feather":0.10000000149011612)"),
            std::string::npos);
}

TEST(ClipLayerContent, NodeGraphOutputTransformLivesOnTheOutputNode) {
  LayerContent c = node_graph_content();
  const LayerContent before = c;
  OutputTransform t;
  t.rotation = 90.0f;
  t.scale_x = 0.5f;
  t.scale_lock = true;
  c.set_output_transform(t);
  const graph::NodeGraph& g = *c.graph();
  EXPECT_EQ(g.input_default_keyed(g.output_node_stable_id(), "rotation"), 0.5f);
  const OutputTransform back = c.output_transform();
  EXPECT_EQ(back.rotation, 90.0f);
  EXPECT_EQ(back.scale_x, 0.5f);
  EXPECT_FALSE(back.scale_lock);
  // The copy taken before shares nothing that changed.
  EXPECT_EQ(before.output_transform().rotation, 0.0f);
  EXPECT_EQ(before.graph()->input_default_keyed(g.output_node_stable_id(), "rotation"), 0.0f);

  c.set_output_shift(0.25f, -0.25f);
  EXPECT_EQ(c.output_shift(), (std::array<float, 2>{0.25f, -0.25f}));
  EXPECT_EQ(c.output_transform().rotation, 90.0f);
}

TEST(ClipLayerContent, WithoutAnOutputNodeTheTransformIsTheIdentity) {
  NodeGraphLayer layer;
  layer.graph = graph::NodeGraph::default_graph();
  layer.graph.set_output_node_stable_id(999);
  LayerContent c(layer);
  const std::string before = json::to_json_text(c);
  OutputTransform t;
  t.shift_x = 0.7f;
  c.set_output_transform(t);
  EXPECT_EQ(json::to_json_text(c), before);
  const OutputTransform id = c.output_transform();
  EXPECT_EQ(id.scale_x, 1.0f);
  EXPECT_EQ(id.shift_x, 0.0f);
  EXPECT_FALSE(id.scale_lock);
  EXPECT_FALSE(c.output_param_wired(ParameterType::ShiftX));
}

TEST(ClipLayerContent, OutputParametersWiredInTheGraph) {
  LayerContent c = node_graph_content();
  graph::NodeGraph& g = *c.graph_mut();
  const std::uint64_t out = g.output_node_stable_id();
  const auto osc = g.add_node(graph::NodeKind{}, {0.0f, 0.0f});
  ASSERT_TRUE(osc);
  ASSERT_TRUE(g.set_connection_keyed(out, "shift_x", graph::Connection{*osc, "out"}));
  EXPECT_TRUE(c.output_param_wired(ParameterType::ShiftX));
  EXPECT_FALSE(c.output_param_wired(ParameterType::ShiftY));
  EXPECT_FALSE(c.output_param_wired(ParameterType::ColorHue));
  // A wired input keeps its wire; only its fallback value changes.
  c.set_output_shift(0.5f, 0.0f);
  EXPECT_TRUE(c.output_param_wired(ParameterType::ShiftX));
  EXPECT_EQ(c.output_shift()[0], 0.5f);
  EXPECT_FALSE(LayerContent{}.output_param_wired(ParameterType::ShiftX));
}

TEST(ClipLayerContent, SimpleLayerShiftKeepsTheRest) {
  LayerContent c;
  OutputTransform t;
  t.scale_x = 0.3f;
  t.rotation = 45.0f;
  t.scale_lock = false;
  c.set_output_transform(t);
  c.set_output_shift(0.1f, 0.2f);
  const OutputTransform back = c.output_transform();
  EXPECT_EQ(back.scale_x, 0.3f);
  EXPECT_EQ(back.rotation, 45.0f);
  EXPECT_FALSE(back.scale_lock);
  EXPECT_EQ(back.shift_y, 0.2f);
}

// The node writer of graph documents: inputs in byte order of their keys,
// 32-bit floats in their shortest form, an empty input map as {}.
TEST(ClipLayerContent, PrettyNodeTextOrdersInputsAndKeepsShortFloats) {
  graph::NodeSpec a = graph::NodeSpec::defaults_for(graph::NodeKind{}, 1, {0.1f, 0.0f});
  a.inputs.clear();
  a.inputs["b"].default_value = 0.1f;
  a.inputs["a"].default_value = 1.0f;
  a.inputs["B"].default_value = 2.0f;
  graph::NodeSpec bare = graph::NodeSpec::defaults_for(graph::NodeKind{}, 2, {0.0f, 0.0f});
  bare.inputs.clear();
  const graph::NodeGraph g(graph::NodeList{a, bare}, 1);
  const std::string text = graph::graph_to_json_text(g, json::Style::Pretty);
  const auto pos_B = text.find("\"B\"");
  const auto pos_a = text.find("\"a\"");
  const auto pos_b = text.find("\"b\"");
  ASSERT_NE(pos_B, std::string::npos);
  EXPECT_LT(pos_B, pos_a);
  EXPECT_LT(pos_a, pos_b);
  EXPECT_NE(text.find("\"default\": 0.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"inputs\": {}"), std::string::npos) << text;
}

}  // namespace clip_layer_content_test
