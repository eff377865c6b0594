// GraphError: the one error type of node-graph documents. Validation, the
// keyed edits and node removal return it; the control API and the command
// handlers show it by its message, so it is a plain copyable value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/graph/port_type.hpp"

namespace quorvexia::engine::graph {

struct GraphError {
  // "graph has no nodes"
  struct OutputMissing {
    friend bool operator==(const OutputMissing&, const OutputMissing&) = default;
  };
  // "output node stable_id {} not found"
  struct OutputNotFoundStable {
    std::uint64_t stable_id = 0;
    friend bool operator==(const OutputNotFoundStable&, const OutputNotFoundStable&) = default;
  };
  // "node with stable_id {} is not an Output node"
  struct OutputNotFrame {
    std::uint64_t stable_id = 0;
    friend bool operator==(const OutputNotFrame&, const OutputNotFrame&) = default;
  };
  // "referenced node {} does not exist" (a list position)
  struct MissingNode {
    std::size_t index = 0;
    friend bool operator==(const MissingNode&, const MissingNode&) = default;
  };
  // "referenced node with stable_id {} does not exist"
  struct MissingStableId {
    std::uint64_t stable_id = 0;
    friend bool operator==(const MissingStableId&, const MissingStableId&) = default;
  };
  // "graph stable id space is exhausted"
  struct StableIdExhausted {
    friend bool operator==(const StableIdExhausted&, const StableIdExhausted&) = default;
  };
  // "node {} has no port {}" (list position, port position)
  struct MissingPort {
    std::size_t node = 0;
    std::size_t port = 0;
    friend bool operator==(const MissingPort&, const MissingPort&) = default;
  };
  // "unknown input key '{}' on node stable_id {}; available: [...]"
  struct UnknownInputKey {
    std::uint64_t node_stable_id = 0;
    std::string key;
    std::vector<std::string> available;  // the kind's input keys in schema order
    friend bool operator==(const UnknownInputKey&, const UnknownInputKey&) = default;
  };
  // "unknown output key '{}' on node stable_id {}; available: [...]"
  struct UnknownOutputKey {
    std::uint64_t node_stable_id = 0;
    std::string key;
    std::vector<std::string> available;  // the kind's output keys in schema order
    friend bool operator==(const UnknownOutputKey&, const UnknownOutputKey&) = default;
  };
  // "cycle detected at node {}" (the list position the search started from)
  struct CycleDetected {
    std::size_t index = 0;
    friend bool operator==(const CycleDetected&, const CycleDetected&) = default;
  };
  // "duplicate stable_id 0x{:x} at nodes[{}] and nodes[{}]"
  struct DuplicateStableId {
    std::uint64_t stable_id = 0;
    std::size_t first_idx = 0;
    std::size_t second_idx = 0;
    friend bool operator==(const DuplicateStableId&, const DuplicateStableId&) = default;
  };
  // "type mismatch: {}:{} -> {}:{}" (list and port positions)
  struct TypeMismatch {
    std::size_t from_node = 0;
    std::size_t from_port = 0;
    std::size_t to_node = 0;
    std::size_t to_port = 0;
    PortType from_type = PortType::Scalar;
    PortType to_type = PortType::Scalar;
    friend bool operator==(const TypeMismatch&, const TypeMismatch&) = default;
  };
  // "cannot remove the output node"
  struct CannotRemoveOutput {
    friend bool operator==(const CannotRemoveOutput&, const CannotRemoveOutput&) = default;
  };
  // "non-finite value for input '{}' on node stable_id {}; defaults must be
  // finite numbers". An infinity or NaN cannot be stored in a graph file, so
  // the edits refuse it rather than produce a document that no longer reads.
  struct NonFiniteDefault {
    std::uint64_t node_stable_id = 0;
    std::string key;
    friend bool operator==(const NonFiniteDefault&, const NonFiniteDefault&) = default;
  };

  using Variant =
      std::variant<OutputMissing, OutputNotFoundStable, OutputNotFrame, MissingNode, MissingStableId,
                   StableIdExhausted, MissingPort, UnknownInputKey, UnknownOutputKey, CycleDetected,
                   DuplicateStableId, TypeMismatch, CannotRemoveOutput, NonFiniteDefault>;
  Variant error;

  GraphError();
  template <class E>
  requires std::is_constructible_v<Variant, E&&> GraphError(E&& e) : error(std::forward<E>(e)) {}
  // Defined out of line: the variant's copy, move, destructor and comparison
  // are generated once, not in every file that handles graph errors.
  GraphError(const GraphError&);
  GraphError(GraphError&&) noexcept;
  GraphError& operator=(const GraphError&);
  GraphError& operator=(GraphError&&) noexcept;
  ~GraphError();

  template <class E>
  bool is() const {
    return std::holds_alternative<E>(error);
  }
  template <class E>
  const E* get_if() const {
    return std::get_if<E>(&error);
  }

  // The text shown to the user.
  std::string message() const;
  // Variant and field names, e.g.
  // `DuplicateStableId { stable_id: 255, first_idx: 1, second_idx: 4 }`.
  std::string debug_string() const;

  friend bool operator==(const GraphError&, const GraphError&);
};

// Prints the debugging form (used by test output).
std::ostream& operator<<(std::ostream& os, const GraphError& e);

}  // namespace quorvexia::engine::graph
