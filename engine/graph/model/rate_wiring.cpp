#include "engine/graph/model/rate_wiring.hpp"

#include <ostream>
#include <span>
#include <vector>

#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/model/graph_internal.hpp"

namespace quorvexia::engine::graph {

namespace {

// Looks a node up by stable id through a prebuilt index.
struct NodeFinder {
  const NodeList& nodes;
  model_detail::FirstIndex index;

  explicit NodeFinder(const NodeList& list) : nodes(list), index(model_detail::first_index_by_id(list)) {}
  const NodeSpec* find(std::uint64_t id) const {
    const std::size_t* i = model_detail::find_index(index, id);
    return i ? &nodes[*i] : nullptr;
  }
};

// Searches upstream for the node that makes (id, output key) vary per
// point. Depth first, inputs in key order, the first answer wins; the
// visited set stops revisits (and so cycles). Runs on an explicit stack.
std::optional<RateOrigin> find_origin(const NodeFinder& finder, std::uint64_t start_id,
                                      std::string_view start_key,
                                      std::unordered_set<std::uint64_t>& visited) {
  struct Frame {
    const NodeSpec* node;
    InputMap::const_iterator next;
  };
  std::vector<Frame> stack;
  std::optional<RateOrigin> answer;

  // Enters a node; true when it is the answer.
  auto enter = [&](std::uint64_t id, std::string_view key) {
    const NodeSpec* node = finder.find(id);
    if (!node) return false;
    if (!visited.insert(id).second) return false;
    const auto rate = schema::rate::output_rate(node->kind, key);
    if (rate == OutputRate::Point) {
      answer = RateOrigin{id, node->kind.title()};
      return true;
    }
    if (rate == OutputRate::Inputs) stack.push_back({node, node->inputs.begin()});
    return false;
  };

  if (enter(start_id, start_key)) return answer;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->inputs.end()) {
      stack.pop_back();
      continue;
    }
    const auto& [key, binding] = *top.next;
    const NodeSpec* node = top.node;
    ++top.next;  // `top` may move once enter() pushes
    if (!binding.connection) continue;
    if (schema::rate::input_rate(node->kind, key) != InputRate::Point) continue;
    if (enter(binding.connection->from_node, binding.connection->from_port)) return answer;
  }
  return std::nullopt;
}

}  // namespace

namespace schema::rate {

std::optional<InputRate> input_rate(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  const auto index = schema.input_index(key);
  if (!index || schema.inputs[*index].port_type == PortType::Frame) return std::nullopt;
  const InputRates& rates = kind_info(kind).input_rates;
  switch (rates.mode) {
    case InputRates::Mode::AllPoint:
      return InputRate::Point;
    case InputRates::Mode::AllFrame:
      return InputRate::Frame;
    case InputRates::Mode::Listed:
      for (std::string_view k : rates.point_keys)
        if (k == key) return InputRate::Point;
      return InputRate::Frame;
  }
  return InputRate::Frame;
}

std::optional<OutputRate> output_rate(const NodeKind& kind, std::string_view key) {
  const NodeSchema schema = schema_for(kind);
  const auto index = schema.output_index(key);
  if (!index || schema.outputs[*index].port_type == PortType::Frame) return std::nullopt;
  const KindInfo& info = kind_info(kind);
  return info.output_rate_of != nullptr ? info.output_rate_of(kind) : info.output_rate;
}

}  // namespace schema::rate

std::optional<RateOrigin> NodeGraph::per_point_origin(std::uint64_t stable_id, std::string_view output_key,
                                                      std::unordered_set<std::uint64_t>& visited) const {
  const NodeFinder finder(nodes_.get());
  return find_origin(finder, stable_id, output_key, visited);
}

std::vector<FrameRateWiring> NodeGraph::frame_rate_wirings() const {
  std::vector<FrameRateWiring> warnings;
  const NodeFinder finder(nodes_.get());
  std::unordered_set<std::uint64_t> visited;
  for (const NodeSpec& node : nodes_) {
    for (const auto& [key, binding] : node.inputs) {
      if (!binding.connection) continue;
      if (schema::rate::input_rate(node.kind, key) != InputRate::Frame) continue;
      const Connection& wire = *binding.connection;
      visited.clear();
      const auto origin = find_origin(finder, wire.from_node, wire.from_port, visited);
      if (!origin) continue;
      const NodeSpec* source = finder.find(wire.from_node);
      if (!source) continue;
      FrameRateWiring w;
      w.node_stable_id = node.stable_id;
      w.node_title = node.kind.title();
      w.input_key = key;
      w.source_stable_id = wire.from_node;
      w.source_title = source->kind.title();
      w.source_output_key = wire.from_port;
      if (origin->stable_id != wire.from_node) w.origin = origin;
      warnings.push_back(std::move(w));
    }
  }
  return warnings;
}

std::string FrameRateWiring::message() const {
  std::string out = "node " + std::to_string(node_stable_id) + " (" + std::string(node_title) + ") input " +
                    input_key + " is read once per frame, but node " + std::to_string(source_stable_id) +
                    " (" + std::string(source_title) + ") output " + source_output_key + " varies per point";
  if (origin)
    out += " (from node " + std::to_string(origin->stable_id) + " (" + std::string(origin->title) + "))";
  out +=
      ", so only its value at the frame's first point is used; to change it over time wire a Phasor or BPM's "
      "beat "
      "phase instead";
  return out;
}

std::ostream& operator<<(std::ostream& os, const FrameRateWiring& w) { return os << w.message(); }

}  // namespace quorvexia::engine::graph
