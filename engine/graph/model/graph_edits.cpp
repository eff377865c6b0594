// Keyed reads and edits of a node graph: nodes by stable id, inputs and
// outputs by key. Every edit checks everything first and then changes the
// node list through copy-on-write access.
#include <cmath>
#include <limits>
#include <utility>

#include "engine/graph/model/graph_internal.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::graph {

using model_detail::input_keys;
using model_detail::output_keys;

namespace {

// Position of the Colorize input whose colour lives in the kind's parameters.
constexpr std::size_t kColorizeColorInput = 1;

bool is_colorize_color_key(const NodeSpec& node, std::string_view key) {
  if (!node.kind.is<kinds::Colorize>()) return false;
  const NodeSchema schema = schema_for(node.kind);
  return kColorizeColorInput < schema.inputs.size() && schema.inputs[kColorizeColorInput].key == key;
}

}  // namespace

// ---- reads ------------------------------------------------------------------------

std::optional<float> NodeGraph::input_default_keyed(std::uint64_t stable_id, std::string_view key) const {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::nullopt;
  const NodeSpec& node = nodes_[*idx];
  const auto it = node.inputs.find(key);
  if (it == node.inputs.end()) return std::nullopt;
  return it->second.default_value;
}

std::optional<ColorTriple> NodeGraph::color_input_default_keyed(std::uint64_t stable_id,
                                                                std::string_view key) const {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::nullopt;
  const NodeSpec& node = nodes_[*idx];
  if (!is_colorize_color_key(node, key)) return std::nullopt;
  return node.kind.get_if<kinds::Colorize>()->default_color;
}

std::optional<clip::SyncRate> NodeGraph::phasor_sync_rate_by_stable_id(std::uint64_t stable_id) const {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::nullopt;
  const auto* phasor = nodes_[*idx].kind.get_if<kinds::Phasor>();
  if (!phasor) return std::nullopt;
  return phasor->bpm_sync_rate;
}

// ---- edits ------------------------------------------------------------------------

std::expected<void, GraphError> NodeGraph::set_input_default_keyed(std::uint64_t stable_id,
                                                                   std::string_view key, float value) {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::unexpected(GraphError::MissingStableId{stable_id});
  const NodeSchema schema = schema_for(nodes_[*idx].kind);
  if (!schema.input_index(key))
    return std::unexpected(GraphError::UnknownInputKey{stable_id, std::string(key), input_keys(schema)});
  if (!std::isfinite(value))
    return std::unexpected(GraphError::NonFiniteDefault{stable_id, std::string(key)});

  // A default is not structure: the validation mark stays.
  NodeSpec& node = nodes_.make_mut()[*idx];
  if (auto it = node.inputs.find(key); it != node.inputs.end())
    it->second.default_value = value;
  else
    node.inputs.emplace(std::string(key), InputBinding{std::nullopt, value});
  return {};
}

std::expected<void, GraphError> NodeGraph::set_color_input_default_keyed(std::uint64_t stable_id,
                                                                         std::string_view key,
                                                                         ColorTriple color) {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::unexpected(GraphError::MissingStableId{stable_id});
  const NodeSpec& found = nodes_[*idx];
  if (!is_colorize_color_key(found, key))
    return std::unexpected(
        GraphError::UnknownInputKey{stable_id, std::string(key), input_keys(schema_for(found.kind))});
  for (float c : color)
    if (!std::isfinite(c)) return std::unexpected(GraphError::NonFiniteDefault{stable_id, std::string(key)});

  nodes_.make_mut()[*idx].kind.get_if<kinds::Colorize>()->default_color = color;
  return {};
}

std::expected<void, GraphError> NodeGraph::set_connection_keyed(std::uint64_t target_stable_id,
                                                                std::string_view target_key,
                                                                std::optional<Connection> source) {
  if (source) {
    const auto src = index_for_stable_id(source->from_node);
    if (!src) return std::unexpected(GraphError::MissingStableId{source->from_node});
    const NodeSchema src_schema = schema_for(nodes_[*src].kind);
    if (!src_schema.output_index(source->from_port))
      return std::unexpected(
          GraphError::UnknownOutputKey{source->from_node, source->from_port, output_keys(src_schema)});
  }
  const auto idx = index_for_stable_id(target_stable_id);
  if (!idx) return std::unexpected(GraphError::MissingStableId{target_stable_id});
  const NodeSchema schema = schema_for(nodes_[*idx].kind);
  const auto input = schema.input_index(target_key);
  if (!input)
    return std::unexpected(
        GraphError::UnknownInputKey{target_stable_id, std::string(target_key), input_keys(schema)});

  NodeSpec& node = nodes_mut()[*idx];
  auto it = node.inputs.find(target_key);
  if (it == node.inputs.end())
    it = node.inputs
             .emplace(std::string(target_key),
                      InputBinding{std::nullopt, node.kind.default_input_value(*input)})
             .first;
  it->second.connection = std::move(source);
  return {};
}

std::expected<void, GraphError> NodeGraph::remove_node(std::size_t index) {
  if (index >= nodes_.size()) return std::unexpected(GraphError::MissingNode{index});
  const std::uint64_t removed = nodes_[index].stable_id;
  if (removed == output_node_stable_id_) return std::unexpected(GraphError::CannotRemoveOutput{});

  NodeList& list = nodes_mut();
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  for (NodeSpec& node : list)
    for (auto& [key, binding] : node.inputs)
      if (binding.connection && binding.connection->from_node == removed) binding.connection.reset();
  return {};
}

std::expected<void, GraphError> NodeGraph::set_node_config(std::uint64_t stable_id, NodeKind kind) {
  const auto idx = index_for_stable_id(stable_id);
  if (!idx) return std::unexpected(GraphError::MissingStableId{stable_id});

  NodeSpec& node = nodes_mut()[*idx];
  InputMap old_inputs = std::move(node.inputs);
  const NodeSchema old_schema = schema_for(node.kind);
  NodeSpec fresh = NodeSpec::defaults_for(std::move(kind), node.stable_id, node.position);
  const NodeSchema new_schema = schema_for(fresh.kind);
  for (const InputSpec& in : new_schema.inputs) {
    const auto old = old_inputs.find(in.key);
    if (old == old_inputs.end()) continue;
    const auto old_index = old_schema.input_index(in.key);
    if (!old_index || old_schema.inputs[*old_index].port_type != in.port_type) continue;
    fresh.inputs.insert_or_assign(std::string(in.key), std::move(old->second));
  }
  node.kind = std::move(fresh.kind);
  node.inputs = std::move(fresh.inputs);
  return {};
}

std::expected<std::uint64_t, GraphError> NodeGraph::next_stable_id() const {
  if (nodes_.empty()) return 0;
  std::uint64_t largest = 0;
  for (const NodeSpec& node : nodes_) largest = std::max(largest, node.stable_id);
  if (largest == std::numeric_limits<std::uint64_t>::max())
    return std::unexpected(GraphError::StableIdExhausted{});
  return largest + 1;
}

std::expected<std::uint64_t, GraphError> NodeGraph::add_node(NodeKind kind, NodePosition position) {
  const auto id = next_stable_id();
  if (!id) return id;
  nodes_mut().push_back(NodeSpec::defaults_for(std::move(kind), *id, position));
  return *id;
}

NodeGraph NodeGraph::from_positional_nodes(std::vector<PositionalNodeSpec> nodes,
                                           std::size_t output_position) {
  // Bindings first, while every source kind can still be read.
  std::vector<InputMap> bindings(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const PositionalNodeSpec& pos = nodes[n];
    const NodeSchema schema = schema_for(pos.kind);
    for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
      InputBinding binding{std::nullopt, pos.kind.default_input_value(i)};
      if (i < pos.inputs.size()) {
        const PositionalInput& entry = pos.inputs[i];
        // A non-finite default could never be stored; keep the kind's own.
        if (std::isfinite(entry.default_value)) binding.default_value = entry.default_value;
        if (entry.connected && entry.from_node < nodes.size()) {
          const NodeSchema src_schema = schema_for(nodes[entry.from_node].kind);
          if (entry.from_port < src_schema.outputs.size())
            binding.connection = Connection{nodes[entry.from_node].stable_id,
                                            std::string(src_schema.outputs[entry.from_port].key)};
        }
      }
      bindings[n].insert_or_assign(std::string(schema.inputs[i].key), std::move(binding));
    }
  }

  const std::uint64_t output_id = output_position < nodes.size() ? nodes[output_position].stable_id : 0;
  NodeList list;
  list.reserve(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n)
    list.push_back(
        NodeSpec{std::move(nodes[n].kind), std::move(bindings[n]), nodes[n].stable_id, nodes[n].position});
  return NodeGraph(std::move(list), output_id);
}

}  // namespace quorvexia::engine::graph
