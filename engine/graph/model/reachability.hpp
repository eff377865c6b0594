// Upstream reachability over stable ids: which nodes feed a given node
// through chains of wires (NodeGraph::upstream_of builds the adjacency from
// a graph; the clip runtime uses it when it budgets points).
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph::reachability {

using Adjacency = std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>;

// Every id reachable from `start` through the adjacency lists, `start`
// included. Walks with an explicit stack, so chains of any length are safe.
std::set<std::uint64_t> reach(std::uint64_t start, const Adjacency& adjacency);

}  // namespace quorvexia::engine::graph::reachability
