#pragma once

// Small builders shared by the node-graph model tests.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph::test {

// A node of the kind with every schema input at its default, at (0, 0).
inline NodeSpec node(NodeKind kind, std::uint64_t id) {
  return NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f});
}

// Wires input `key` of `n` from (from, port), creating the binding if needed.
inline NodeSpec& wire(NodeSpec& n, const std::string& key, std::uint64_t from, const std::string& port) {
  n.inputs[key].connection = Connection{from, port};
  return n;
}

inline NodeSpec wired(NodeSpec n, const std::string& key, std::uint64_t from, const std::string& port) {
  wire(n, key, from, port);
  return n;
}

// Circle (id 0) -> Output (id 1): the smallest valid graph.
inline NodeGraph circle_to_output() {
  NodeList nodes;
  nodes.push_back(node(kinds::Circle{}, 0));
  nodes.push_back(wired(node(kinds::Output{}, 1), "frame", 0, "frame"));
  return NodeGraph(std::move(nodes), 1);
}

// Number of bindings holding a connection, over all nodes.
inline std::size_t connection_count(const NodeGraph& g) {
  std::size_t n = 0;
  for (const NodeSpec& s : g.nodes())
    for (const auto& [key, b] : s.inputs) n += b.connection ? 1 : 0;
  return n;
}

}  // namespace quorvexia::engine::graph::test
