#pragma once

// A node input named by a parameter id, resolved in the published project:
// the node and its kind's schema entry for the input. Only scalar inputs take
// values by id; frame inputs take wires and colour inputs live in the node's
// configuration.
//
// Thread ownership: pure functions of the clips passed; any thread.

#include <cstddef>
#include <expected>
#include <span>

#include "engine/clip/model/clip.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/schema/port_schema.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/param_id/param_id.hpp"

namespace quorvexia::runtime {

struct NodeInput {
  std::size_t index = 0;  // among the inputs of the node kind's schema
  const engine::graph::NodeSpec* node = nullptr;
  engine::graph::InputSpec spec;

  // The node's stored value for the input, else the kind's default.
  float current_value() const;
  // Whether the node's entry for the input holds a wire.
  bool connected() const;
  // What a write of `v` stores: a switch changes only when `v` crosses 0.5;
  // any value is limited to the input's range.
  float write_value(float v) const;
};

namespace node_inputs {

std::expected<NodeInput, ControlError> resolve(std::span<const engine::clip::Clip> clips, const ParamId& id);

}  // namespace node_inputs
}  // namespace quorvexia::runtime
