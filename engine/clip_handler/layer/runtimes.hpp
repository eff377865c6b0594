// A layer's graph runtime: the preset graph of a simple layer or the
// layer's own node graph, each behind its own allocation, with the
// evaluator that either one owns.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "engine/clip/model/layer_content.hpp"
#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::clip_handler {

struct PresetGraphRuntime;
struct NodeGraphRuntime;

class LayerGraph {
 public:
  // A node-graph runtime for LayerType NodeGraph (the content's graph, or an
  // empty one when the content holds none); a preset runtime otherwise.
  static LayerGraph make(clip::LayerType type, std::uint64_t layer_id, std::uint64_t clip_id,
                         const clip::LayerContent& content, graph::Evaluator evaluator);

  LayerGraph(LayerGraph&&) noexcept;
  LayerGraph& operator=(LayerGraph&&) noexcept;
  ~LayerGraph();

  PresetGraphRuntime* preset();
  const PresetGraphRuntime* preset() const;
  NodeGraphRuntime* node();
  const NodeGraphRuntime* node() const;
  bool is_node() const { return runtime_.index() == 1; }

  graph::Evaluator& evaluator();
  const graph::Evaluator& evaluator() const;
  // The evaluator, a fresh one left behind.
  graph::Evaluator take_evaluator();
  // Whether the runtime's graph reads which laser it is drawn for: the node
  // graph, or the preset once one is built.
  bool is_laser_dependent() const;

 private:
  using Runtime = std::variant<std::unique_ptr<PresetGraphRuntime>, std::unique_ptr<NodeGraphRuntime>>;
  explicit LayerGraph(Runtime runtime);
  Runtime runtime_;
};

}  // namespace quorvexia::engine::clip_handler
