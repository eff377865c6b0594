#include "engine/graph/model/reachability.hpp"

namespace quorvexia::engine::graph {

namespace reachability {

std::set<std::uint64_t> reach(std::uint64_t start, const Adjacency& adjacency) {
  std::set<std::uint64_t> seen;
  std::vector<std::uint64_t> stack{start};
  while (!stack.empty()) {
    const std::uint64_t id = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second) continue;
    const auto it = adjacency.find(id);
    if (it == adjacency.end()) continue;
    for (std::uint64_t next : it->second)
      if (!seen.contains(next)) stack.push_back(next);
  }
  return seen;
}

}  // namespace reachability

std::set<std::uint64_t> NodeGraph::upstream_of(std::uint64_t stable_id) const {
  reachability::Adjacency adjacency;
  adjacency.reserve(nodes_.size());
  for (const NodeSpec& node : nodes_) {
    std::vector<std::uint64_t> sources;
    for (const auto& [key, binding] : node.inputs)
      if (binding.connection) sources.push_back(binding.connection->from_node);
    // A later node with the same id replaces the earlier entry.
    adjacency.insert_or_assign(node.stable_id, std::move(sources));
  }
  return reachability::reach(stable_id, adjacency);
}

}  // namespace quorvexia::engine::graph
