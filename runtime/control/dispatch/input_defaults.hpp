#pragma once

// The forms in which control requests write node-graph data, and the rules
// that turn them into engine data: an input default (a number, or an RGB
// colour for a colour input), the whole-graph write and its conversion into
// a NodeGraph, and the one rule by which a colour default reaches a node.
// Input bindings hold only numbers, so a colour default is written into the
// node's own configuration, which only three kinds have.
//
// Thread ownership: pure functions over values the caller owns; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/graph/model/node_graph.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::runtime::input_defaults {

// One input's default as a request carries it. Read from a JSON number or an
// array of exactly three numbers; the 0..1 range of a colour is checked by
// set_colour_default, not by the reader.
struct InputDefault {
  using Rgb = std::array<float, 3>;
  std::variant<float, Rgb> value = 0.0f;

  const float* scalar() const { return std::get_if<float>(&value); }
  const Rgb* colour() const { return std::get_if<Rgb>(&value); }
  // A JSON number, or an array of three numbers.
  engine::json::Value to_json() const;
  friend bool operator==(const InputDefault&, const InputDefault&) = default;
};

struct InputWrite {
  InputDefault default_value;  // JSON key "default"
  std::optional<engine::graph::Connection> connection;
};

struct NodeWrite {
  engine::graph::NodeKind kind;
  // In ascending byte order of the key.
  std::map<std::string, InputWrite, std::less<>> inputs;
  std::uint64_t stable_id = 0;
  engine::graph::NodePosition position{0.0f, 0.0f};
};

// A whole node graph as a client writes it.
struct GraphWrite {
  std::vector<NodeWrite> nodes;
  std::uint64_t output_node_stable_id = 0;

  // The graph the write describes: colour defaults go into their nodes'
  // configuration (the binding then holds 0), scalar defaults into the
  // bindings. Assigns no ids and checks nothing beyond the colours:
  // references, types, duplicate ids and cycles are the graph validation's.
  // Fails at the first bad colour with "at nodes[N].inputs.KEY.default: …".
  std::expected<engine::graph::NodeGraph, std::string> into_graph() &&;
};

QV_JSON_DECLARE(InputDefault);
QV_JSON_DECLARE(InputWrite);
QV_JSON_DECLARE(NodeWrite);
QV_JSON_DECLARE(GraphWrite);

// The kind's serialised name ("Circle", "ParametricCurve").
std::string_view kind_name(const engine::graph::NodeKind& kind);

// The first schema input of the kind with the key: its index and port type.
// Without one, the number of inputs and no port type.
struct PortLookup {
  std::size_t index = 0;
  std::optional<engine::graph::PortType> type;
};
PortLookup port_type(const engine::graph::NodeKind& kind, std::string_view key);

// Writes a colour default for the input `key` of the node `node_id` (used
// only in messages) into the kind. Only ParametricCurve and Dotter (input 5)
// and Colorize (input 1) keep a colour of their own; every other case is
// refused with a message saying how to do it right, the kind untouched.
std::expected<void, std::string> set_colour_default(engine::graph::NodeKind& kind, std::uint64_t node_id,
                                                    std::string_view key, float r, float g, float b);

}  // namespace quorvexia::runtime::input_defaults
