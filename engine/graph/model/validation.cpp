// Structural validation of a node graph and the two whole-graph questions of
// the clip runtime and the effect rack. Every walk keeps its own explicit
// stack: a graph read from a file or the API may hold a chain of any length,
// and none of it may exhaust the thread's stack.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/graph/laser_reads.hpp"
#include "engine/graph/model/graph_internal.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph {

using model_detail::input_keys;
using model_detail::output_keys;

namespace {

// Depth-first search for a wiring cycle. consumers[i] lists, in node order
// and within a node in key order, the nodes with a wire from node i.
// Answers the first root (in list order) whose search meets a node that is
// still on its path.
std::optional<std::size_t> find_cycle_root(const std::vector<std::vector<std::size_t>>& consumers) {
  enum class Mark : std::uint8_t { Unvisited, OnPath, Finished };
  const std::size_t n = consumers.size();
  std::vector<Mark> mark(n, Mark::Unvisited);
  struct Frame {
    std::size_t node;
    std::size_t next;  // next consumer to look at
  };
  std::vector<Frame> stack;
  for (std::size_t root = 0; root < n; ++root) {
    if (mark[root] == Mark::Finished) continue;
    mark[root] = Mark::OnPath;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const auto& next = consumers[top.node];
      if (top.next == next.size()) {
        mark[top.node] = Mark::Finished;
        stack.pop_back();
        continue;
      }
      const std::size_t c = next[top.next++];
      if (mark[c] == Mark::OnPath) return root;
      if (mark[c] == Mark::Unvisited) {
        mark[c] = Mark::OnPath;
        stack.push_back({c, 0});  // `top` is not used after this
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, GraphError> NodeGraph::validate() const {
  if (structure_validated()) return {};
  const NodeList& nodes = nodes_.get();
  if (nodes.empty()) return std::unexpected(GraphError::OutputMissing{});

  // Duplicate stable ids; the map then serves every look-up by id.
  std::unordered_map<std::uint64_t, std::size_t> by_id;
  by_id.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto [it, inserted] = by_id.try_emplace(nodes[i].stable_id, i);
    if (!inserted) return std::unexpected(GraphError::DuplicateStableId{nodes[i].stable_id, it->second, i});
  }

  // Output node.
  const auto out = by_id.find(output_node_stable_id_);
  if (out == by_id.end()) return std::unexpected(GraphError::OutputNotFoundStable{output_node_stable_id_});
  if (!nodes[out->second].kind.is<kinds::Output>())
    return std::unexpected(GraphError::OutputNotFrame{output_node_stable_id_});

  // Input keys, wire sources, output keys and port types; the wires found
  // here feed the cycle search.
  std::vector<std::vector<std::size_t>> consumers(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const NodeSpec& node = nodes[i];
    const NodeSchema schema = schema_for(node.kind);
    for (const auto& [key, binding] : node.inputs) {
      const auto input = schema.input_index(key);
      if (!input)
        return std::unexpected(GraphError::UnknownInputKey{node.stable_id, key, input_keys(schema)});
      if (!binding.connection) continue;
      const Connection& wire = *binding.connection;
      const auto src = by_id.find(wire.from_node);
      if (src == by_id.end()) return std::unexpected(GraphError::MissingStableId{wire.from_node});
      const NodeSchema src_schema = schema_for(nodes[src->second].kind);
      const auto output = src_schema.output_index(wire.from_port);
      if (!output)
        return std::unexpected(
            GraphError::UnknownOutputKey{wire.from_node, wire.from_port, output_keys(src_schema)});
      const PortType from_type = src_schema.outputs[*output].port_type;
      const PortType to_type = schema.inputs[*input].port_type;
      if (from_type != to_type)
        return std::unexpected(GraphError::TypeMismatch{src->second, *output, i, *input, from_type, to_type});
      consumers[src->second].push_back(i);
    }
  }

  if (const auto root = find_cycle_root(consumers)) return std::unexpected(GraphError::CycleDetected{*root});

  mark_validated();
  return {};
}

bool NodeGraph::is_laser_dependent() const {
  for (const NodeSpec& node : nodes_) {
    bool spread_set = false;
    if (node.kind.is<kinds::Phasor>()) {
      const auto spread = node.inputs.find("spread");
      spread_set =
          spread != node.inputs.end() && (spread->second.connection || spread->second.default_value != 0.0f);
    }
    if (kind_reads_laser(node.kind, spread_set)) return true;
  }
  return false;
}

bool NodeGraph::is_fx_input_wired_to_output() const {
  const NodeList& nodes = nodes_.get();
  if (nodes.empty()) return false;
  const NodeSpec* fx = nullptr;
  for (const NodeSpec& node : nodes)
    if (node.kind.is<kinds::FxInput>()) {
      fx = &node;
      break;
    }
  if (!fx) return false;
  const auto index = model_detail::first_index_by_id(nodes);
  const std::size_t* out = model_detail::find_index(index, output_node_stable_id_);
  if (!out) return false;

  std::vector<bool> visited(nodes.size(), false);
  std::vector<std::size_t> stack{*out};
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    if (visited[i]) continue;
    visited[i] = true;
    if (nodes[i].stable_id == fx->stable_id) return true;
    for (const auto& [key, binding] : nodes[i].inputs) {
      if (!binding.connection) continue;
      const std::size_t* src = model_detail::find_index(index, binding.connection->from_node);
      if (src && !visited[*src]) stack.push_back(*src);
    }
  }
  return false;
}

}  // namespace quorvexia::engine::graph
