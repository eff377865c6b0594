// Input defaults and graph writes: reading them and turning them into the
// engine's node graph.

#include "runtime/control/dispatch/input_defaults.hpp"

#include <fmt/format.h>

#include <cmath>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"

namespace quorvexia::runtime::input_defaults {

namespace json = engine::json;
namespace graph = engine::graph;

namespace {

constexpr std::string_view kExpected = "a number, or [r, g, b] (each 0..1) for a colour input";

constexpr std::string_view kNoOwnColourAdvice =
    "connect a Color node (or another colour output) to it, or colour the frame with a Colorize node";

using json::field;

const auto kInputWrite = json::record<InputWrite>(
    "InputWrite", field("default", &InputWrite::default_value).required(),
    field("connection", &InputWrite::connection).skip_if(json::is_none<graph::Connection>));

const auto kNodeWrite = json::record<NodeWrite>(
    "NodeWrite", field("kind", &NodeWrite::kind).required(), field("inputs", &NodeWrite::inputs).required(),
    field("stable_id", &NodeWrite::stable_id), field("position", &NodeWrite::position));

const auto kGraphWrite =
    json::record<GraphWrite>("GraphWrite", field("nodes", &GraphWrite::nodes).required(),
                             field("output_node_stable_id", &GraphWrite::output_node_stable_id).required());

// The kind's own colour parameter for the input at `index`, if it has one.
graph::ColorTriple* own_colour(graph::NodeKind& kind, std::size_t index) {
  if (index == 5) {
    if (auto* curve = kind.get_if<graph::kinds::ParametricCurve>()) return &curve->default_color;
    if (auto* dotter = kind.get_if<graph::kinds::Dotter>()) return &dotter->default_color;
  }
  if (index == 1) {
    if (auto* colorize = kind.get_if<graph::kinds::Colorize>()) return &colorize->default_color;
  }
  return nullptr;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, InputDefault& out) {
  if (v.is_number()) {
    float f = 0.0f;
    QV_JSON_TRY(json::read_json(r, v, f));
    out.value = f;
    return {};
  }
  if (v.is_array()) {
    if (v.size() != 3) return r.fail(v, json::invalid_length(v.size(), kExpected));
    InputDefault::Rgb rgb{};
    std::size_t i = 0;
    for (const json::Node item : v.items()) {
      json::PathScope scope(r, i);
      if (!item.is_number()) return r.fail(item, json::invalid_type(json::describe(item), kExpected));
      QV_JSON_TRY(json::read_json(r, item, rgb[i]));
      ++i;
    }
    out.value = rgb;
    return {};
  }
  return r.fail(v, json::invalid_type(json::describe(v), kExpected));
}

void write_json(json::Writer& w, const InputDefault& v) {
  if (const float* s = v.scalar()) {
    json::write_json(w, *s);
  } else {
    json::write_json(w, *v.colour());
  }
}

json::Value InputDefault::to_json() const { return json::to_json_tree(*this); }

QV_JSON_DEFINE(InputWrite, kInputWrite);
QV_JSON_DEFINE(NodeWrite, kNodeWrite);
QV_JSON_DEFINE(GraphWrite, kGraphWrite);

std::string_view kind_name(const graph::NodeKind& kind) {
  // The serialised form is the bare name or {"Name": {...}}: the name is
  // always the variant's name.
  return kind.name();
}

PortLookup port_type(const graph::NodeKind& kind, std::string_view key) {
  const graph::NodeSchema schema = graph::schema_for(kind);
  for (std::size_t i = 0; i < schema.inputs.size(); ++i) {
    if (schema.inputs[i].key == key) return PortLookup{i, schema.inputs[i].port_type};
  }
  return PortLookup{schema.inputs.size(), std::nullopt};
}

std::expected<void, std::string> set_colour_default(graph::NodeKind& kind, std::uint64_t node_id,
                                                    std::string_view key, float r, float g, float b) {
  const std::string_view name = kind_name(kind);
  const PortLookup port = port_type(kind, key);
  if (!port.type) {
    std::string keys;
    for (const graph::InputSpec& input : graph::schema_for(kind).inputs) {
      if (!keys.empty()) keys += ", ";
      keys += fmt::format("`{}`", input.key);
    }
    return std::unexpected(fmt::format("{} node {} has no input `{}`; its inputs are {}", name, node_id, key, keys));
  }
  if (*port.type != graph::PortType::Color) {
    const std::string_view type = *port.type == graph::PortType::Frame ? "frame" : "scalar";
    return std::unexpected(fmt::format("`{}` on {} node {} is a {} input; its default takes a number, not [r, g, b]",
                                       key, name, node_id, type));
  }
  // Written so that NaN fails too.
  const auto in_range = [](float c) { return c >= 0.0f && c <= 1.0f; };
  if (!in_range(r) || !in_range(g) || !in_range(b)) {
    return std::unexpected(fmt::format("colour channels are 0..1, got [{}, {}, {}]", r, g, b));
  }
  graph::ColorTriple* colour = own_colour(kind, port.index);
  if (!colour) {
    return std::unexpected(
        fmt::format("`{}` on {} node {} has no colour of its own: {}", key, name, node_id, kNoOwnColourAdvice));
  }
  *colour = {r, g, b};
  return {};
}

std::expected<graph::NodeGraph, std::string> GraphWrite::into_graph() && {
  graph::NodeList list;
  list.reserve(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    NodeWrite& write = nodes[n];
    graph::NodeSpec node;
    node.kind = std::move(write.kind);
    for (auto& [key, input] : write.inputs) {
      graph::InputBinding binding;
      if (const InputDefault::Rgb* rgb = input.default_value.colour()) {
        auto set = set_colour_default(node.kind, write.stable_id, key, (*rgb)[0], (*rgb)[1], (*rgb)[2]);
        if (!set) return std::unexpected(fmt::format("at nodes[{}].inputs.{}.default: {}", n, key, set.error()));
        binding.default_value = 0.0f;
      } else {
        binding.default_value = *input.default_value.scalar();
      }
      binding.connection = std::move(input.connection);
      node.inputs.emplace(key, std::move(binding));
    }
    node.stable_id = write.stable_id;
    node.position = write.position;
    list.push_back(std::move(node));
  }
  return graph::NodeGraph(std::move(list), output_node_stable_id);
}

}  // namespace quorvexia::runtime::input_defaults
