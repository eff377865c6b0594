// What one layer of a clip shows: simple content (one source described by
// the common simple-layer settings), a node graph, or a mask over the layers
// before it. Every kind carries the common settings. Copies share a node
// graph's node list until one of them changes it.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/clip/mask.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/simple_layer.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A node-graph layer: its picture comes from the graph; the common settings
// stay stored with it.
struct NodeGraphLayer {
  SimpleLayerCommon common;
  graph::NodeGraph graph;
  friend bool operator==(const NodeGraphLayer&, const NodeGraphLayer&) = default;
};

// A mask over what the layers before it drew. `feather` is the width of the
// soft edge in frame units, 0 for a hard edge.
struct MaskLayer {
  SimpleLayerCommon common;
  MaskShape mask_shape{};  // a circle at the centre, radius 0.5
  MaskMode mask_mode = MaskMode::KeepInside;
  float feather = 0.0f;
  friend bool operator==(const MaskLayer&, const MaskLayer&) = default;
};

enum class LayerType : std::uint8_t { Simple = 0, NodeGraph = 1, Mask = 2 };
std::string_view name(LayerType t);  // "Simple", "NodeGraph", "Mask"

class LayerContent {
 public:
  using Variant = std::variant<SimpleLayerCommon, NodeGraphLayer, MaskLayer>;

  // Simple content with the default common settings. The special members
  // are defined out of line so that the variant's are not generated in
  // every includer.
  LayerContent();
  LayerContent(const LayerContent&);
  LayerContent(LayerContent&&) noexcept;
  LayerContent& operator=(const LayerContent&);
  LayerContent& operator=(LayerContent&&) noexcept;
  ~LayerContent();
  template <class C>
  requires std::is_constructible_v<Variant, C&&> &&
      (!std::is_same_v<std::remove_cvref_t<C>, LayerContent>)explicit LayerContent(C&& content)
      : content_(std::forward<C>(content)) {}

  LayerType layer_type() const { return static_cast<LayerType>(content_.index()); }
  const Variant& variant() const { return content_; }
  Variant& variant() { return content_; }

  const SimpleLayerCommon& common() const;
  SimpleLayerCommon& common_mut();
  // The graph of a node-graph layer; null for the other kinds. Change a
  // graph only through its own copy-on-write access (NodeGraph::nodes_mut
  // and the keyed edits), never in a list that a copy shares.
  const graph::NodeGraph* graph() const;
  graph::NodeGraph* graph_mut();

  // ---- output transform ----
  // Simple and mask layers: the one in the common settings. Node-graph
  // layers: read from the graph's output node ("scale_x", "scale_y",
  // "shift_x", "shift_y", and "rotation" in units of 180°), a missing input
  // leaving the identity's value, scale lock off; the identity when the
  // graph has no output node.
  OutputTransform output_transform() const;
  std::array<float, 2> output_shift() const;
  // Node-graph layers: stores the five values as the output node's input
  // defaults (wires stay; the scale lock is not stored); nothing when the
  // graph has no output node.
  void set_output_transform(const OutputTransform& t);
  void set_output_shift(float x, float y);
  // Whether ScaleX, ScaleY, ShiftX, ShiftY or Rotation of a node-graph layer
  // comes from a wire into its output node; false for every other case.
  bool output_param_wired(ParameterType p) const;

  friend bool operator==(const LayerContent& a, const LayerContent& b);

 private:
  Variant content_;
};

// Which optional settings a layer uses, from its common settings and, for a
// node-graph layer, its graph (null for the other kinds). They decide which
// of "text", "shape" and "vectorization_params" a layer's JSON carries.
bool needs_text(const SimpleLayerCommon& common, const graph::NodeGraph* graph);
bool needs_shape(const SimpleLayerCommon& common, const graph::NodeGraph* graph);
bool needs_vectorization_params(const SimpleLayerCommon& common, const graph::NodeGraph* graph);

// JSON: one object tagged by "mode" ("simple", "node_graph", "mask") with
// the flat common settings beside it and the kind's own keys ("graph";
// "mask_shape", "mask_mode", "feather"). Written through a value tree, so
// keys come out in byte order and floats widened to 64 bits. Reading reports
// no unknown keys inside the object.
json::Status read_json(json::Reader& r, json::Node v, LayerContent& out);
void write_json(json::Writer& w, const LayerContent& c);

}  // namespace quorvexia::engine::clip
