// Making a layer's graph runtime and reaching its evaluator.
#include "engine/clip_handler/layer/runtimes.hpp"

#include <utility>

#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/clip_handler/preset_runtime.hpp"

namespace quorvexia::engine::clip_handler {

LayerGraph::LayerGraph(Runtime runtime) : runtime_(std::move(runtime)) {}
LayerGraph::LayerGraph(LayerGraph&&) noexcept = default;
LayerGraph& LayerGraph::operator=(LayerGraph&&) noexcept = default;
LayerGraph::~LayerGraph() = default;

LayerGraph LayerGraph::make(clip::LayerType type, std::uint64_t layer_id, std::uint64_t clip_id,
                            const clip::LayerContent& content, graph::Evaluator evaluator) {
  if (type == clip::LayerType::NodeGraph) {
    const graph::NodeGraph* g = content.graph();
    return LayerGraph(std::make_unique<NodeGraphRuntime>(g != nullptr ? *g : graph::NodeGraph{}, layer_id,
                                                         std::move(evaluator)));
  }
  return LayerGraph(std::make_unique<PresetGraphRuntime>(clip_id, layer_id, std::move(evaluator)));
}

PresetGraphRuntime* LayerGraph::preset() {
  auto* p = std::get_if<0>(&runtime_);
  return p != nullptr ? p->get() : nullptr;
}
const PresetGraphRuntime* LayerGraph::preset() const {
  const auto* p = std::get_if<0>(&runtime_);
  return p != nullptr ? p->get() : nullptr;
}
NodeGraphRuntime* LayerGraph::node() {
  auto* p = std::get_if<1>(&runtime_);
  return p != nullptr ? p->get() : nullptr;
}
const NodeGraphRuntime* LayerGraph::node() const {
  const auto* p = std::get_if<1>(&runtime_);
  return p != nullptr ? p->get() : nullptr;
}

graph::Evaluator& LayerGraph::evaluator() {
  if (NodeGraphRuntime* n = node()) return n->evaluator;
  return preset()->evaluator;
}
const graph::Evaluator& LayerGraph::evaluator() const {
  if (const NodeGraphRuntime* n = node()) return n->evaluator;
  return preset()->evaluator;
}

graph::Evaluator LayerGraph::take_evaluator() { return std::exchange(evaluator(), graph::Evaluator{}); }

bool LayerGraph::is_laser_dependent() const {
  if (const NodeGraphRuntime* n = node()) return n->graph.is_laser_dependent();
  const PresetGraphRuntime* p = preset();
  return p != nullptr && p->preset && p->preset->graph.is_laser_dependent();
}

}  // namespace quorvexia::engine::clip_handler
