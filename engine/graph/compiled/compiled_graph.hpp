// A node-graph document compiled for evaluation: stable ids turned into list
// positions once, every input of every node a slot that either names a source
// node and output port by position or holds a constant. The evaluator reaches
// an input's source through two positions, without hashing or text
// comparison. A compiled graph owns copies of everything it needs; the
// document may change or go away afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/graph/model/graph_error.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {

class NodeGraph;

// One input of a compiled node. `source` and `port` are meaningful only when
// connected; the default is kept for connected slots too.
struct InputSlot {
  bool connected = false;
  std::size_t source = 0;  // position of the source node
  std::size_t port = 0;    // position of the source's output in its kind's schema
  float default_value = 0.0f;
  friend bool operator==(const InputSlot&, const InputSlot&) = default;
};

struct CompiledNode {
  std::vector<InputSlot> inputs;  // one per schema input, in schema order
  NodeKind kind;
  std::uint64_t stable_id = 0;
};

// Integer hashing for maps keyed by stable ids and positions: a cheap
// bit mixer (not for untrusted keys).
struct FastIdHash {
  std::size_t operator()(std::uint64_t x) const noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
};

// Thread ownership: built on one thread, then read-only; any thread may read
// it, and evaluators on several threads may share one.
struct CompiledGraph {
  std::vector<CompiledNode> nodes;  // in the document's node order
  std::unordered_map<std::uint64_t, std::size_t, FastIdHash> index_by_stable_id;
  std::size_t output_index = 0;

  // Compiles a document. Errors: UnknownInputKey, MissingStableId,
  // UnknownOutputKey, OutputNotFoundStable. Port types, cycles and the kind
  // of the output node are not checked here (validation does that); a
  // graph with a cycle compiles.
  static std::expected<CompiledGraph, GraphError> resolve(const NodeGraph& graph);

  // (node position, input index) of the first schema input with that key on
  // the node with that stable id; none when either is missing.
  std::optional<std::pair<std::size_t, std::size_t>> input_slot_index(std::uint64_t stable_id,
                                                                      std::string_view key) const;

  // Copies the document's defaults into the slots when the document still
  // has this graph's structure (same node count, kinds with parameters,
  // stable ids and slot counts) and answers true; answers false when the
  // document must be compiled again. Wires are not compared: the caller
  // refreshes only when it knows no wire changed. Allocates nothing.
  bool refresh_defaults_from(const NodeGraph& graph);
};

}  // namespace quorvexia::engine::graph
