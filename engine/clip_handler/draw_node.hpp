// The draw nodes of a layer's graph rendered before evaluation: each node's
// drawing turned into a stroke frame within its point share and handed to
// the evaluator as that node's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/clip_handler/draw.hpp"

namespace quorvexia::engine::graph {
class Evaluator;
struct CompiledGraph;
struct EvalSources;
}  // namespace quorvexia::engine::graph

namespace quorvexia::engine::clip_handler {

// What the layer handler assembles for one tick's draw nodes.
struct DrawInputs {
  std::optional<std::uint64_t> provisional_target;  // none: the layer's own drawing
  DrawNodeCaches* caches = nullptr;
  std::span<const clip::DrawObject> layer_objects;  // for draw nodes without a document
  const ProvisionalStroke* provisional = nullptr;
  std::uint64_t provisional_revision = 0;
  bool graph_mode = false;  // a node-graph layer, not a simple draw layer's preset graph

  // Renders the draw node at `node_index` with `budget` points (and
  // `provisional_budget` for the stroke being drawn), stores the frame in
  // `sources` as that node's frame and returns it; nothing for other kinds.
  std::optional<SharedFrameGraph> render_node(graph::Evaluator& evaluator, const graph::CompiledGraph& graph,
                                              std::size_t node_index, graph::EvalSources& sources,
                                              std::uint32_t budget, std::uint32_t provisional_budget) const;
};

}  // namespace quorvexia::engine::clip_handler
