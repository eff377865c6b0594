#include "engine/clip/model/layer_content.hpp"

#include <algorithm>

#include "engine/graph/presets/blocks.hpp"
#include "engine/input/handler.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::array<std::string_view, 3> kLayerTypeNames = {"Simple", "NodeGraph", "Mask"};

// The node kinds that draw with shape settings.
constexpr std::array<std::string_view, 17> kShapeNodeKindNames = {
    "Circle", "Square",     "Polygon",    "Star",           "Wave",    "Rose",
    "Spiral", "Spirograph", "Rosette",    "WaveformTunnel", "Line",    "SpectrumBars",
    "Cube",   "Pyramid",    "Octahedron", "Sphere",         "Cylinder"};

bool graph_has_kind(const graph::NodeGraph& g, auto&& pred) {
  return std::ranges::any_of(g.nodes().get(), [&](const graph::NodeSpec& n) { return pred(n.kind.name()); });
}

// The path of a File source that goes to the picture loader and vectorizer.
bool file_source_is_bitmap(const SimpleLayerCommon& common) {
  const auto* file = common.source.get_if<FileSettings>();
  return file && file->image_path && input::is_bitmap_file_source(*file->image_path);
}

// The output node's inputs that carry the output transform, in the order
// they are stored.
struct OutputKey {
  std::string_view key;
  float OutputTransform::*field;
  ParameterType param;
};
constexpr std::array<OutputKey, 5> kOutputKeys = {{
    {"scale_x", &OutputTransform::scale_x, ParameterType::ScaleX},
    {"scale_y", &OutputTransform::scale_y, ParameterType::ScaleY},
    {"shift_x", &OutputTransform::shift_x, ParameterType::ShiftX},
    {"shift_y", &OutputTransform::shift_y, ParameterType::ShiftY},
    {"rotation", &OutputTransform::rotation, ParameterType::Rotation},
}};
// The graph holds the rotation in units of 180° (the Rotation parameter's
// graph scale), as output_transform_of reads it.
constexpr float kRotationGraphScale = 180.0f;

OutputTransform identity_transform() {
  OutputTransform t;
  t.scale_lock = false;
  return t;
}

}  // namespace

std::string_view name(LayerType t) { return kLayerTypeNames[static_cast<std::size_t>(t) % 3]; }

LayerContent::LayerContent() = default;
LayerContent::LayerContent(const LayerContent&) = default;
LayerContent::LayerContent(LayerContent&&) noexcept = default;
LayerContent& LayerContent::operator=(const LayerContent&) = default;
LayerContent& LayerContent::operator=(LayerContent&&) noexcept = default;
LayerContent::~LayerContent() = default;

bool operator==(const LayerContent& a, const LayerContent& b) { return a.content_ == b.content_; }

const SimpleLayerCommon& LayerContent::common() const {
  if (const auto* g = std::get_if<NodeGraphLayer>(&content_)) return g->common;
  if (const auto* m = std::get_if<MaskLayer>(&content_)) return m->common;
  return std::get<SimpleLayerCommon>(content_);
}

SimpleLayerCommon& LayerContent::common_mut() {
  return const_cast<SimpleLayerCommon&>(std::as_const(*this).common());
}

const graph::NodeGraph* LayerContent::graph() const {
  const auto* g = std::get_if<NodeGraphLayer>(&content_);
  return g ? &g->graph : nullptr;
}

graph::NodeGraph* LayerContent::graph_mut() {
  auto* g = std::get_if<NodeGraphLayer>(&content_);
  return g ? &g->graph : nullptr;
}

OutputTransform LayerContent::output_transform() const {
  const graph::NodeGraph* g = graph();
  if (!g) return common().output;
  const auto index = g->output_node_index();
  if (!index) return identity_transform();
  return graph::output_transform_of(g->nodes()[*index]);
}

std::array<float, 2> LayerContent::output_shift() const {
  const OutputTransform t = output_transform();
  return {t.shift_x, t.shift_y};
}

void LayerContent::set_output_transform(const OutputTransform& t) {
  graph::NodeGraph* g = graph_mut();
  if (!g) {
    common_mut().output = t;
    return;
  }
  const auto index = g->output_node_index();
  if (!index) return;
  // Through the copy-on-write access: a list that a copy shares is never
  // changed.
  graph::NodeSpec& node = g->nodes_mut()[*index];
  for (const OutputKey& k : kOutputKeys) {
    const auto it = node.inputs.find(k.key);
    if (it == node.inputs.end()) continue;
    const float v = t.*k.field;
    it->second.default_value = k.param == ParameterType::Rotation ? v / kRotationGraphScale : v;
  }
}

void LayerContent::set_output_shift(float x, float y) {
  OutputTransform t = output_transform();
  t.shift_x = x;
  t.shift_y = y;
  set_output_transform(t);
}

bool LayerContent::output_param_wired(ParameterType p) const {
  const graph::NodeGraph* g = graph();
  if (!g) return false;
  const auto k = std::ranges::find(kOutputKeys, p, &OutputKey::param);
  if (k == kOutputKeys.end()) return false;
  const auto index = g->output_node_index();
  if (!index) return false;
  const graph::NodeSpec& node = g->nodes()[*index];
  const auto it = node.inputs.find(k->key);
  return it != node.inputs.end() && it->second.connection.has_value();
}

bool needs_text(const SimpleLayerCommon& common, const graph::NodeGraph* graph) {
  if (graph) return graph_has_kind(*graph, [](std::string_view n) { return n == "Text"; });
  return common.input_mode() == InputMode::Text;
}

bool needs_shape(const SimpleLayerCommon& common, const graph::NodeGraph* graph) {
  if (graph)
    return graph_has_kind(*graph, [](std::string_view n) {
      return std::ranges::find(kShapeNodeKindNames, n) != kShapeNodeKindNames.end();
    });
  return common.input_mode() == InputMode::Shape;
}

bool needs_vectorization_params(const SimpleLayerCommon& common, const graph::NodeGraph* graph) {
  if (graph) {
    if (graph_has_kind(*graph, [](std::string_view n) { return n == "Ndi"; })) return true;
    return graph_has_kind(*graph, [](std::string_view n) { return n == "File"; }) &&
           file_source_is_bitmap(common);
  }
  switch (common.input_mode()) {
    case InputMode::Ndi:
      return true;
    case InputMode::File:
      return file_source_is_bitmap(common);
    default:
      return false;
  }
}

}  // namespace quorvexia::engine::clip
