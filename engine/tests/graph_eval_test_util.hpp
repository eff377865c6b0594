// Small graph builder for the evaluator tests.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/tests/evaluator_test_access.hpp"

namespace quorvexia::engine::graph::test {

struct GraphBuilder {
  NodeList nodes;
  std::uint64_t next_id = 100;

  std::uint64_t add(NodeKind kind) {
    const std::uint64_t id = next_id++;
    nodes.push_back(NodeSpec::defaults_for(std::move(kind), id, {0.0f, 0.0f}));
    return id;
  }
  NodeSpec& node(std::uint64_t id) {
    for (NodeSpec& n : nodes)
      if (n.stable_id == id) return n;
    ADD_FAILURE() << "no node " << id;
    return nodes.front();
  }
  std::size_t pos(std::uint64_t id) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].stable_id == id) return i;
    return nodes.size();
  }
  GraphBuilder& set(std::uint64_t id, const std::string& key, float v) {
    node(id).inputs[key].default_value = v;
    return *this;
  }
  GraphBuilder& wire(std::uint64_t to, const std::string& key, std::uint64_t from, const std::string& port) {
    node(to).inputs[key].connection = Connection{from, port};
    return *this;
  }
  NodeGraph graph(std::uint64_t output) const { return NodeGraph(nodes, output); }
  CompiledGraph compile(std::uint64_t output) const {
    auto cg = CompiledGraph::resolve(graph(output));
    EXPECT_TRUE(cg.has_value());
    return cg ? std::move(*cg) : CompiledGraph{};
  }
};

}  // namespace quorvexia::engine::graph::test
