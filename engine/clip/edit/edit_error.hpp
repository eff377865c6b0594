// What applying a clip edit reports: the id of what it created, or why it
// was refused.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/graph/model/graph_error.hpp"

namespace quorvexia::engine::clip {

// The stable id of the node an AddNode created, or the id of the modulator
// or routing a modulation edit created; empty for every other edit.
struct EditOutcome {
  std::optional<std::uint64_t> created_id;
  friend bool operator==(const EditOutcome&, const EditOutcome&) = default;
};

struct ClipEditError {
  // "clip layer no longer exists"
  struct LayerNotFound {
    friend bool operator==(LayerNotFound, LayerNotFound) = default;
  };
  // "clip layer is not a node graph layer"
  struct NotAGraphLayer {
    friend bool operator==(NotAGraphLayer, NotAGraphLayer) = default;
  };
  // A node-graph operation or the validation of the edited graph failed; the
  // graph error's own message.
  struct Graph {
    graph::GraphError error;
    friend bool operator==(const Graph&, const Graph&) = default;
  };
  // "modulator no longer exists"
  struct ModulatorNotFound {
    friend bool operator==(ModulatorNotFound, ModulatorNotFound) = default;
  };
  // "modulator mode does not match the requested edit"
  struct ModulatorModeMismatch {
    friend bool operator==(ModulatorModeMismatch, ModulatorModeMismatch) = default;
  };
  // "routing no longer exists"
  struct RoutingNotFound {
    friend bool operator==(RoutingNotFound, RoutingNotFound) = default;
  };
  // "clip modulation identity space is exhausted"
  struct IdentityExhausted {
    friend bool operator==(IdentityExhausted, IdentityExhausted) = default;
  };
  // "clip edit target rejected the value"
  struct TargetRejected {
    friend bool operator==(TargetRejected, TargetRejected) = default;
  };
  // "macro assignment no longer exists"
  struct MacroAssignmentNotFound {
    friend bool operator==(MacroAssignmentNotFound, MacroAssignmentNotFound) = default;
  };
  // "an empty path can't replace a layer's file"
  struct EmptyFilePath {
    friend bool operator==(EmptyFilePath, EmptyFilePath) = default;
  };

  using Variant = std::variant<LayerNotFound, NotAGraphLayer, Graph, ModulatorNotFound, ModulatorModeMismatch,
                               RoutingNotFound, IdentityExhausted, TargetRejected, MacroAssignmentNotFound,
                               EmptyFilePath>;
  Variant error;

  ClipEditError();
  template <class E>
  requires std::is_constructible_v<Variant, E&&> ClipEditError(E&& e) : error(std::forward<E>(e)) {}
  // Out of line: the variant holds a GraphError.
  ClipEditError(const ClipEditError&);
  ClipEditError(ClipEditError&&) noexcept;
  ClipEditError& operator=(const ClipEditError&);
  ClipEditError& operator=(ClipEditError&&) noexcept;
  ~ClipEditError();

  template <class E>
  bool is() const {
    return std::holds_alternative<E>(error);
  }
  template <class E>
  const E* get_if() const {
    return std::get_if<E>(&error);
  }

  // The text a control client is shown.
  std::string message() const;
  // "TargetRejected", "Graph(MissingStableId { stable_id: 4 })".
  std::string debug_string() const;

  friend bool operator==(const ClipEditError&, const ClipEditError&);
};

std::ostream& operator<<(std::ostream& os, const ClipEditError& e);

}  // namespace quorvexia::engine::clip
