#include "engine/graph/model/node_graph.hpp"

#include <utility>

#include "engine/json/writer.hpp"
#include "engine/util/sole_owner.hpp"

namespace quorvexia::engine::graph {

// ---- NodeSpec ---------------------------------------------------------------------

NodeSpec NodeSpec::defaults_for(NodeKind kind, std::uint64_t stable_id, NodePosition position) {
  NodeSpec node;
  node.kind = std::move(kind);
  node.stable_id = stable_id;
  node.position = position;
  const NodeSchema schema = schema_for(node.kind);
  for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
    // A key listed twice keeps the later entry.
    node.inputs.insert_or_assign(std::string(schema.inputs[i].key),
                                 InputBinding{std::nullopt, node.kind.default_input_value(i)});
  }
  return node;
}

std::optional<std::string_view> NodeSpec::input_key_at(std::size_t index) const {
  const NodeSchema schema = schema_for(kind);
  if (index >= schema.inputs.size()) return std::nullopt;
  return schema.inputs[index].key;
}

std::size_t NodeSpec::schema_input_count() const { return schema_for(kind).inputs.size(); }

const InputBinding* NodeSpec::input_at(std::size_t index) const {
  const auto key = input_key_at(index);
  if (!key) return nullptr;
  const auto it = inputs.find(*key);
  return it == inputs.end() ? nullptr : &it->second;
}

InputBinding* NodeSpec::input_at(std::size_t index) {
  return const_cast<InputBinding*>(std::as_const(*this).input_at(index));
}

// ---- GraphNodes -------------------------------------------------------------------

GraphNodes::GraphNodes(NodeList nodes) : list_(std::make_shared<NodeList>(std::move(nodes))) {}

const NodeList& GraphNodes::empty_list() {
  static const NodeList empty;
  return empty;
}

NodeList& GraphNodes::make_mut() {
  if (!list_) {
    list_ = std::make_shared<NodeList>();
  } else if (!sole_owner(list_)) {
    // Someone else holds the list: give this graph its own deep copy and
    // leave theirs untouched.
    list_ = std::make_shared<NodeList>(*list_);
  }
  return *list_;
}

std::shared_ptr<const NodeList> GraphNodes::shared() const {
  if (!list_) return std::make_shared<const NodeList>();
  return list_;
}

// ---- NodeGraph --------------------------------------------------------------------

NodeGraph::NodeGraph(GraphNodes nodes, std::uint64_t output_node_stable_id)
    : nodes_(std::move(nodes)), output_node_stable_id_(output_node_stable_id) {}

NodeGraph::NodeGraph(NodeList nodes, std::uint64_t output_node_stable_id)
    : nodes_(std::move(nodes)), output_node_stable_id_(output_node_stable_id) {}

NodeGraph& NodeGraph::operator=(const NodeGraph& other) {
  if (this != &other) {
    nodes_ = other.nodes_;
    output_node_stable_id_ = other.output_node_stable_id_;
    clear_validated();
  }
  return *this;
}

NodeGraph::NodeGraph(NodeGraph&& other) noexcept
    : nodes_(std::move(other.nodes_)),
      output_node_stable_id_(other.output_node_stable_id_),
      structure_validated_(other.structure_validated()) {
  other.nodes_ = GraphNodes();
  other.clear_validated();
}

NodeGraph& NodeGraph::operator=(NodeGraph&& other) noexcept {
  if (this != &other) {
    nodes_ = std::move(other.nodes_);
    output_node_stable_id_ = other.output_node_stable_id_;
    structure_validated_.store(other.structure_validated(), std::memory_order_release);
    other.nodes_ = GraphNodes();
    other.clear_validated();
  }
  return *this;
}

NodeGraph NodeGraph::default_graph() {
  NodeList nodes;
  nodes.reserve(3);
  nodes.push_back(NodeSpec::defaults_for(kinds::Oscillator{clip::WaveformType::Sine}, 0, {-200.0f, 0.0f}));

  NodeSpec curve = NodeSpec::defaults_for(
      kinds::ParametricCurve{clip::ResolutionSetting::High, ColorTriple{1.0f, 1.0f, 1.0f}}, 1,
      {200.0f, 0.0f});
  curve.inputs.at("x").connection = Connection{0, "out"};
  curve.inputs.at("y").connection = Connection{0, "quadrature"};
  nodes.push_back(std::move(curve));

  NodeSpec output = NodeSpec::defaults_for(kinds::Output{}, 2, {600.0f, 0.0f});
  output.inputs.at("frame").connection = Connection{1, "frame"};
  nodes.push_back(std::move(output));

  return NodeGraph(std::move(nodes), 2);
}

NodeList& NodeGraph::nodes_mut() {
  clear_validated();
  return nodes_.make_mut();
}

void NodeGraph::set_output_node_stable_id(std::uint64_t id) {
  output_node_stable_id_ = id;
  clear_validated();
}

std::optional<std::size_t> NodeGraph::output_node_index() const {
  return index_for_stable_id(output_node_stable_id_);
}

std::optional<std::size_t> NodeGraph::index_for_stable_id(std::uint64_t stable_id) const {
  const NodeList& list = nodes_.get();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].stable_id == stable_id) return i;
  return std::nullopt;
}

bool NodeGraph::content_eq(const NodeGraph& other) const {
  json::TextWriter a(json::Style::Compact);
  json::TextWriter b(json::Style::Compact);
  write_json(a, *this);
  write_json(b, other);
  return a.text() == b.text();
}

}  // namespace quorvexia::engine::graph
