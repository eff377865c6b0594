#include "engine/graph/compiled/compiled_graph.hpp"

#include <string>

#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph {
namespace {

std::vector<std::string> input_keys(const NodeSchema& schema) {
  std::vector<std::string> keys;
  keys.reserve(schema.inputs.size());
  for (const InputSpec& in : schema.inputs) keys.emplace_back(in.key);
  return keys;
}

std::vector<std::string> output_keys(const NodeSchema& schema) {
  std::vector<std::string> keys;
  keys.reserve(schema.outputs.size());
  for (const OutputSpec& out : schema.outputs) keys.emplace_back(out.key);
  return keys;
}

}  // namespace

std::expected<CompiledGraph, GraphError> CompiledGraph::resolve(const NodeGraph& graph) {
  const GraphNodes& doc = graph.nodes();
  CompiledGraph out;
  out.index_by_stable_id.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) out.index_by_stable_id.insert_or_assign(doc[i].stable_id, i);

  out.nodes.reserve(doc.size());
  for (const NodeSpec& spec : doc) {
    const NodeSchema schema = schema_for(spec.kind);
    for (const auto& [key, binding] : spec.inputs) {
      if (!schema.input_index(key)) {
        return std::unexpected(GraphError::UnknownInputKey{spec.stable_id, key, input_keys(schema)});
      }
    }
    CompiledNode node;
    node.inputs.reserve(schema.inputs.size());
    for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
      InputSlot slot;
      const auto it = spec.inputs.find(schema.inputs[i].key);
      if (it == spec.inputs.end()) {
        slot.default_value = spec.kind.default_input_value(i);
      } else {
        slot.default_value = it->second.default_value;
        if (const auto& conn = it->second.connection) {
          const auto src = out.index_by_stable_id.find(conn->from_node);
          if (src == out.index_by_stable_id.end()) {
            return std::unexpected(GraphError::MissingStableId{conn->from_node});
          }
          const NodeSchema src_schema = schema_for(doc[src->second].kind);
          const auto port = src_schema.output_index(conn->from_port);
          if (!port) {
            return std::unexpected(
                GraphError::UnknownOutputKey{conn->from_node, conn->from_port, output_keys(src_schema)});
          }
          slot.connected = true;
          slot.source = src->second;
          slot.port = *port;
        }
      }
      node.inputs.push_back(slot);
    }
    node.kind = spec.kind;
    node.stable_id = spec.stable_id;
    out.nodes.push_back(std::move(node));
  }

  const auto output = out.index_by_stable_id.find(graph.output_node_stable_id());
  if (output == out.index_by_stable_id.end()) {
    return std::unexpected(GraphError::OutputNotFoundStable{graph.output_node_stable_id()});
  }
  out.output_index = output->second;
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> CompiledGraph::input_slot_index(
    std::uint64_t stable_id, std::string_view key) const {
  const auto it = index_by_stable_id.find(stable_id);
  if (it == index_by_stable_id.end()) return std::nullopt;
  const auto input = schema_for(nodes[it->second].kind).input_index(key);
  if (!input) return std::nullopt;
  return std::pair{it->second, *input};
}

bool CompiledGraph::refresh_defaults_from(const NodeGraph& graph) {
  const GraphNodes& doc = graph.nodes();
  if (doc.size() != nodes.size()) return false;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    CompiledNode& node = nodes[n];
    const NodeSpec& spec = doc[n];
    if (!(node.kind == spec.kind) || node.stable_id != spec.stable_id) return false;
    const NodeSchema schema = schema_for(spec.kind);
    if (node.inputs.size() != schema.inputs.size()) return false;
    for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
      const auto it = spec.inputs.find(schema.inputs[i].key);
      node.inputs[i].default_value =
          it == spec.inputs.end() ? spec.kind.default_input_value(i) : it->second.default_value;
    }
  }
  return true;
}

}  // namespace quorvexia::engine::graph
