#include "engine/graph/model/change_labels.hpp"

#include <bit>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvexia::engine::graph {

namespace {

std::string count_label(std::string_view verb, const std::optional<std::string_view>& title,
                        std::size_t count) {
  std::string out(verb);
  if (count == 1) {
    out += ' ';
    out += title ? *title : std::string_view("Node");
    if (title) out += " Node";
    return out;
  }
  out += ' ';
  out += std::to_string(count);
  if (title) {
    out += ' ';
    out += *title;
  }
  out += " Nodes";
  return out;
}

// The kind title shared by every node, if there is one.
std::optional<std::string_view> common_title(const std::vector<const NodeSpec*>& nodes) {
  if (nodes.empty()) return std::nullopt;
  const std::string_view first = nodes.front()->kind.title();
  for (const NodeSpec* n : nodes)
    if (n->kind.title() != first) return std::nullopt;
  return first;
}

bool same_connection(const std::optional<Connection>& a, const std::optional<Connection>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->from_node == b->from_node && a->from_port == b->from_port;
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

std::string GraphChange::label() const {
  struct Label {
    std::string operator()(const AddNodes& c) const { return count_label("Add", c.title, c.count); }
    std::string operator()(const DeleteNodes& c) const { return count_label("Delete", c.title, c.count); }
    std::string operator()(const Connect& c) const {
      return "Connect " + std::string(c.source_title) + " \u2192 " + std::string(c.target_title) + " " +
             c.input_label;
    }
    std::string operator()(const Disconnect& c) const {
      return "Disconnect " + std::string(c.node_title) + " " + c.input_label;
    }
    std::string operator()(const EditWires&) const { return "Edit Wires"; }
    std::string operator()(const EditConfig& c) const { return "Edit " + std::string(c.node_title); }
    std::string operator()(const EditInput& c) const {
      return "Edit " + std::string(c.node_title) + " " + c.input_label;
    }
    std::string operator()(const MoveNodes& c) const {
      return c.count == 1 ? std::string("Move Node") : "Move " + std::to_string(c.count) + " Nodes";
    }
    std::string operator()(const EditGraph&) const { return "Edit Node Graph"; }
  };
  return std::visit(Label{}, change);
}

namespace change {

std::string input_label(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  if (const auto i = schema.input_index(key)) return std::string(schema.inputs[*i].label);
  return std::string(key);
}

}  // namespace change

std::optional<GraphChange> NodeGraph::describe_change(const NodeGraph& before, const NodeGraph& after) {
  if (before.content_eq(after)) return std::nullopt;

  const NodeList& old_nodes = before.nodes().get();
  const NodeList& new_nodes = after.nodes().get();

  // Stable id -> first node carrying it, on each side.
  std::unordered_map<std::uint64_t, const NodeSpec*> old_by_id, new_by_id;
  old_by_id.reserve(old_nodes.size());
  new_by_id.reserve(new_nodes.size());
  for (const NodeSpec& n : old_nodes) old_by_id.try_emplace(n.stable_id, &n);
  for (const NodeSpec& n : new_nodes) new_by_id.try_emplace(n.stable_id, &n);

  std::vector<const NodeSpec*> added, removed;
  for (const NodeSpec& n : new_nodes)
    if (!old_by_id.contains(n.stable_id)) added.push_back(&n);
  for (const NodeSpec& n : old_nodes)
    if (!new_by_id.contains(n.stable_id)) removed.push_back(&n);
  if (!added.empty() && !removed.empty()) return GraphChange{GraphChange::EditGraph{}};
  if (!added.empty()) return GraphChange{GraphChange::AddNodes{common_title(added), added.size()}};
  if (!removed.empty()) return GraphChange{GraphChange::DeleteNodes{common_title(removed), removed.size()}};

  // Same ids on both sides: pair them in the old order.
  std::vector<std::pair<const NodeSpec*, const NodeSpec*>> pairs;
  pairs.reserve(old_nodes.size());
  for (const NodeSpec& n : old_nodes) pairs.emplace_back(&n, new_by_id.at(n.stable_id));

  // Wire changes, seen from the bindings of the new nodes.
  std::size_t wire_changes = 0;
  const NodeSpec* changed_node = nullptr;
  const InputMap::value_type* changed_binding = nullptr;
  for (const auto& [old_node, new_node] : pairs) {
    for (const auto& entry : new_node->inputs) {
      const auto old = old_node->inputs.find(entry.first);
      const std::optional<Connection> none;
      const auto& old_conn = old == old_node->inputs.end() ? none : old->second.connection;
      if (same_connection(old_conn, entry.second.connection)) continue;
      if (++wire_changes == 1) {
        changed_node = new_node;
        changed_binding = &entry;
      }
    }
  }
  if (wire_changes >= 2) return GraphChange{GraphChange::EditWires{}};
  if (wire_changes == 1) {
    const auto& [key, binding] = *changed_binding;
    std::string label = change::input_label(changed_node->kind, key);
    if (!binding.connection)
      return GraphChange{GraphChange::Disconnect{std::move(label), changed_node->kind.title()}};
    std::string_view source_title = "Node";
    for (const NodeSpec& n : new_nodes)
      if (n.stable_id == binding.connection->from_node) {
        source_title = n.kind.title();
        break;
      }
    return GraphChange{GraphChange::Connect{std::move(label), source_title, changed_node->kind.title()}};
  }

  for (const auto& [old_node, new_node] : pairs)
    if (!(old_node->kind == new_node->kind))
      return GraphChange{GraphChange::EditConfig{new_node->kind.title()}};

  for (const auto& [old_node, new_node] : pairs) {
    for (const auto& [key, binding] : new_node->inputs) {
      const auto old = old_node->inputs.find(key);
      if (old == old_node->inputs.end()) continue;
      if (!same_bits(old->second.default_value, binding.default_value))
        return GraphChange{
            GraphChange::EditInput{change::input_label(new_node->kind, key), new_node->kind.title()}};
    }
  }

  std::size_t moved = 0;
  for (const auto& [old_node, new_node] : pairs)
    if (old_node->position[0] != new_node->position[0] || old_node->position[1] != new_node->position[1])
      ++moved;
  if (moved > 0) return GraphChange{GraphChange::MoveNodes{moved}};

  return GraphChange{GraphChange::EditGraph{}};
}

}  // namespace quorvexia::engine::graph
