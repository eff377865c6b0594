// What an edit changed in a node graph, and the undo label that names it
// ("Add Oscillator Node", "Connect Oscillator → Circle Scale X",
// "Move 3 Nodes"). NodeGraph::describe_change compares the graph before and
// after an edit; GraphChange::label gives the text of the undo entry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {

struct GraphChange {
  struct AddNodes {
    std::optional<std::string_view> title;  // when every added node has this kind title
    std::size_t count = 0;
    friend bool operator==(const AddNodes&, const AddNodes&) = default;
  };
  struct DeleteNodes {
    std::optional<std::string_view> title;
    std::size_t count = 0;
    friend bool operator==(const DeleteNodes&, const DeleteNodes&) = default;
  };
  struct Connect {
    std::string input_label;
    std::string_view source_title;
    std::string_view target_title;
    friend bool operator==(const Connect&, const Connect&) = default;
  };
  struct Disconnect {
    std::string input_label;
    std::string_view node_title;
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
  };
  struct EditWires {
    friend bool operator==(const EditWires&, const EditWires&) = default;
  };
  struct EditConfig {
    std::string_view node_title;
    friend bool operator==(const EditConfig&, const EditConfig&) = default;
  };
  struct EditInput {
    std::string input_label;
    std::string_view node_title;
    friend bool operator==(const EditInput&, const EditInput&) = default;
  };
  struct MoveNodes {
    std::size_t count = 0;
    friend bool operator==(const MoveNodes&, const MoveNodes&) = default;
  };
  struct EditGraph {
    friend bool operator==(const EditGraph&, const EditGraph&) = default;
  };

  using Variant = std::variant<AddNodes, DeleteNodes, Connect, Disconnect, EditWires, EditConfig, EditInput,
                               MoveNodes, EditGraph>;
  Variant change;

  template <class C>
  bool is() const {
    return std::holds_alternative<C>(change);
  }
  template <class C>
  const C* get_if() const {
    return std::get_if<C>(&change);
  }

  // The undo entry's subject.
  std::string label() const;

  friend bool operator==(const GraphChange&, const GraphChange&) = default;
};

namespace change {

// The schema label of the kind's input with that key ("Scale X"), or the key
// itself when the kind has no such input.
std::string input_label(const NodeKind& kind, std::string_view key);

}  // namespace change

}  // namespace quorvexia::engine::graph
