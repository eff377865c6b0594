#pragma once

// The node-graph requests: read a node-graph layer's graph, replace it,
// add, remove and connect nodes, disconnect an input, replace a node's
// configuration and set an input's default. Every edit goes to the show
// thread as one clip edit, checked on a copy of the clip first, and the
// reply is rendered from the state in which its receipt arrived.
//
// Without `layer_id` a request addresses the selected layer when the clip
// has it, else the clip's first layer.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/graph/model/node_graph.hpp"
#include "runtime/control/dispatch/input_defaults.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/control/dispatch/text_fonts.hpp"

namespace quorvexia::runtime::node_graph {

struct Address {
  std::optional<std::uint64_t> clip_id;  // none: the selected clip
  std::optional<std::uint64_t> layer_id;
};

struct GetGraphMutation final : Mutation {
  Address at;
  MutationResult apply(const ControlContext& context) && override;
};

// Validated before anything else, so a bad graph is named even for a
// missing clip. A Text node's font resolves to its file, except one the
// node of the same id already had.
struct SetGraphMutation final : Mutation {
  Address at;
  engine::graph::NodeGraph graph;
  std::shared_ptr<const text_fonts::FontSource> fonts = text_fonts::engine_font_source();
  MutationResult apply(const ControlContext& context) && override;
};

// Replies with the id the show thread gave the node. A Text node without a
// font gets the default font.
struct AddNodeMutation final : Mutation {
  Address at;
  engine::graph::NodeKind kind;
  std::optional<engine::graph::NodePosition> position;  // none: (0, 0)
  std::shared_ptr<const text_fonts::FontSource> fonts = text_fonts::engine_font_source();
  MutationResult apply(const ControlContext& context) && override;
};

struct RemoveNodeMutation final : Mutation {
  Address at;
  std::uint64_t node_stable_id = 0;
  MutationResult apply(const ControlContext& context) && override;
};

// Warns about the frame-rate wirings the connection adds, only those.
struct ConnectNodesMutation final : Mutation {
  Address at;
  std::uint64_t from_node_stable_id = 0;
  std::string from_port_key;
  std::uint64_t to_node_stable_id = 0;
  std::string to_port_key;
  MutationResult apply(const ControlContext& context) && override;
};

// A Text node's font resolves to its file unless it is the node's current
// font.
struct SetNodeConfigMutation final : Mutation {
  Address at;
  std::uint64_t node_stable_id = 0;
  engine::graph::NodeKind kind;
  std::shared_ptr<const text_fonts::FontSource> fonts = text_fonts::engine_font_source();
  MutationResult apply(const ControlContext& context) && override;
};

struct DisconnectInputMutation final : Mutation {
  Address at;
  std::uint64_t node_stable_id = 0;
  std::string input_key;
  MutationResult apply(const ControlContext& context) && override;
};

// A scalar goes into the input's binding; a colour into the node's own
// configuration, which only the kinds with a colour of their own have.
struct SetNodeInputDefaultMutation final : Mutation {
  Address at;
  std::uint64_t node_stable_id = 0;
  std::string input_key;
  input_defaults::InputDefault value;
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime::node_graph
