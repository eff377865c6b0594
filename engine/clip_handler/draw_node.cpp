// Rendering one draw node of a compiled graph.
#include "engine/clip_handler/draw_node.hpp"

#include <span>

#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/kinds/media.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

constexpr std::size_t kExplodeInput = 3;  // progress, trail, tail_fade, explode

float explode_value(graph::Evaluator& evaluator, const graph::CompiledGraph& g,
                    const graph::CompiledNode& node, const graph::EvalSources& sources) {
  if (node.inputs.size() <= kExplodeInput) {
    return 0.0f;
  }
  const graph::InputSlot& slot = node.inputs[kExplodeInput];
  if (!slot.connected) {
    return slot.default_value;
  }
  float value = slot.default_value;
  if (!evaluator.evaluate_scalar_into(g, sources, slot.source, slot.port, std::span(&value, 1))) {
    return slot.default_value;
  }
  return value;
}

}  // namespace

std::optional<SharedFrameGraph> DrawInputs::render_node(graph::Evaluator& evaluator,
                                                        const graph::CompiledGraph& g, std::size_t node_index,
                                                        graph::EvalSources& sources, std::uint32_t budget,
                                                        std::uint32_t provisional_budget) const {
  if (node_index >= g.nodes.size() || caches == nullptr) {
    return std::nullopt;
  }
  const graph::CompiledNode& node = g.nodes[node_index];
  const graph::kinds::Draw* draw = node.kind.get_if<graph::kinds::Draw>();
  if (draw == nullptr) {
    return std::nullopt;
  }
  const float explode = explode_value(evaluator, g, node, sources);
  bool takes_provisional = provisional != nullptr && !provisional->is_black();
  if (takes_provisional) {
    takes_provisional = graph_mode ? (provisional_target && *provisional_target == node.stable_id)
                                   : !provisional_target.has_value();
  }
  const std::span<const clip::DrawObject> objects =
      draw->document ? std::span<const clip::DrawObject>(draw->document->objects()) : layer_objects;
  DrawNodeCacheEntry& entry = caches->entry(node.stable_id, draw->document, objects);
  const DrawRenderRequest request{budget, provisional_budget, explode,
                                  takes_provisional ? provisional : nullptr, provisional_revision};
  SharedFrameGraph frame = render_drawing(entry, objects, request);
  sources.source_frames[node_index] = frame;
  return frame;
}

}  // namespace quorvexia::engine::clip_handler
