// Compiling a node-graph layer's graph.
#include "engine/clip_handler/node_graph_runtime.hpp"

#include <utility>

#include "engine/clip_handler/draw_budget.hpp"

namespace quorvexia::engine::clip_handler {

NodeGraphRuntime::NodeGraphRuntime(graph::NodeGraph g, std::uint64_t id, graph::Evaluator ev)
    : evaluator(std::move(ev)), graph(std::move(g)), layer_id(id) {}

bool NodeGraphRuntime::ensure_compiled() {
  if (compiled) return true;
  if (!graph.validate()) return false;
  auto resolved = graph::CompiledGraph::resolve(graph);
  if (!resolved) return false;
  compiled = std::move(*resolved);
  sources = SourceNodes::of(compiled->nodes);
  draw_nodes = reachable_draw_nodes(graph);
  eval_sources = graph::EvalSources{};  // its maps were by the positions of the graph before
  return true;
}

void NodeGraphRuntime::replace_graph(graph::NodeGraph next) {
  graph = std::move(next);
  compiled.reset();
}

}  // namespace quorvexia::engine::clip_handler
