// The graph runtime of a node-graph layer: the layer's own graph, its
// compiled form (made on first need, kept until the layer stack hands over
// the graph again) with the nodes that read from outside, and the evaluator
// that carries the graph's node states from tick to tick.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/node_values.hpp"
#include "engine/clip_handler/text_sources.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::clip_handler {

struct NodeGraphRuntime {
  SourceNodes sources;
  // Stable ids of the Draw nodes upstream of the output, found once per
  // compilation: the passes of every tick split the point budget among them.
  std::vector<std::uint64_t> draw_nodes;
  graph::EvalSources eval_sources;  // of every pass, storage kept across them
  graph::Evaluator evaluator;
  std::optional<graph::CompiledGraph> compiled;
  graph::NodeGraph graph;  // shares its node list with the layer's content
  TextSources text_sources;
  NodeValues node_values;      // for the editors
  std::uint64_t layer_id = 0;  // owner of the graph's audio inputs

  NodeGraphRuntime(graph::NodeGraph graph, std::uint64_t layer_id, graph::Evaluator evaluator);

  // Whether a compiled graph is available: compiles a graph that validates;
  // a failing graph is validated again on the next call.
  bool ensure_compiled();
  // Takes over the layer's graph again; the next pass compiles it anew.
  void replace_graph(graph::NodeGraph next);
};

}  // namespace quorvexia::engine::clip_handler
