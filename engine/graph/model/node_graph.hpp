// The node-graph document: nodes of the node kinds, each with one binding
// per input (a default value or a wire from another node's output), stable
// ids, editor positions and the id of the node whose result is the graph's
// output.
//
// A NodeGraph is a value. Copies share the node list (one atomic reference
// count) and every change goes through copy-on-write access, so snapshots,
// undo entries and GUI copies never see later edits. Nodes are addressed by
// stable id everywhere outside one evaluation; list positions are not stable.
//
// The keyed edits, validation, reachability, rate wiring and change
// descriptions are members here and implemented beside it (graph_edits.cpp,
// validation.cpp, reachability.cpp, rate_wiring.cpp, change_labels.cpp);
// include rate_wiring.hpp or change_labels.hpp for their result types.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/graph/model/graph_error.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::graph {

struct FrameRateWiring;
struct RateOrigin;
struct GraphChange;

// A node's place on the editor canvas: x then y.
using NodePosition = std::array<float, 2>;

// The wire feeding an input: the source node's stable id and output key.
struct Connection {
  std::uint64_t from_node = 0;
  std::string from_port;
  friend bool operator==(const Connection&, const Connection&) = default;
};

// One input of a node. While a connection is present its value is used and
// the default stays stored but is ignored. (JSON key of `default_value`:
// "default".)
struct InputBinding {
  std::optional<Connection> connection;
  float default_value = 0.0f;
  friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

// Bindings by input key, in ascending byte order of the key.
using InputMap = std::map<std::string, InputBinding, std::less<>>;

struct NodeSpec {
  NodeKind kind;
  InputMap inputs;
  std::uint64_t stable_id = 0;
  NodePosition position{0.0f, 0.0f};

  // A node with one unconnected binding per input of the kind's port schema,
  // each holding the kind's default for that input.
  static NodeSpec defaults_for(NodeKind kind, std::uint64_t stable_id, NodePosition position);

  // Key of the schema input at `index`; none past the schema's inputs.
  std::optional<std::string_view> input_key_at(std::size_t index) const;
  // Number of inputs in the kind's port schema (not of entries in `inputs`).
  std::size_t schema_input_count() const;
  // The binding stored under the key of schema input `index`; null when the
  // index is out of range or the node holds no such binding.
  const InputBinding* input_at(std::size_t index) const;
  InputBinding* input_at(std::size_t index);

  // Same kind (with parameters), bindings, stable id and position; floats
  // compare numerically (-0 equals +0, NaN equals nothing).
  friend bool operator==(const NodeSpec&, const NodeSpec&) = default;
};

using NodeList = std::vector<NodeSpec>;

// The node list behind one shared allocation. Copies share it; mutable
// access deep-copies it first when anyone else holds it. Thread ownership:
// a GraphNodes is changed on one thread; copies (and the list they share)
// may be read and dropped on any thread.
class GraphNodes {
 public:
  GraphNodes() = default;
  // Moves the list into a new allocation held by this value alone.
  explicit GraphNodes(NodeList nodes);

  const NodeList& get() const { return list_ ? *list_ : empty_list(); }
  // Copy-on-write access: unique afterwards.
  NodeList& make_mut();
  // The list as a shared immutable value (counts as a holder).
  std::shared_ptr<const NodeList> shared() const;
  bool shares_with(const GraphNodes& other) const { return list_ && list_ == other.list_; }
  // Number of holders of the list (0 for a graph that never had nodes).
  long use_count() const { return list_.use_count(); }

  std::size_t size() const { return get().size(); }
  bool empty() const { return get().empty(); }
  const NodeSpec& operator[](std::size_t i) const { return get()[i]; }
  const NodeSpec& back() const { return get().back(); }
  NodeList::const_iterator begin() const { return get().begin(); }
  NodeList::const_iterator end() const { return get().end(); }

  friend bool operator==(const GraphNodes& a, const GraphNodes& b) { return a.get() == b.get(); }

 private:
  static const NodeList& empty_list();
  std::shared_ptr<NodeList> list_;
};

// One input of a node as the GUI editor holds it, by position.
struct PositionalInput {
  bool connected = false;
  std::size_t from_node = 0;  // the source node's position in the list
  std::size_t from_port = 0;  // the source's output position in its kind's schema
  float default_value = 0.0f;
};

// A node as the GUI editor holds it: one entry per schema input in schema
// order (the list may be shorter).
struct PositionalNodeSpec {
  std::vector<PositionalInput> inputs;
  NodeKind kind;
  std::uint64_t stable_id = 0;
  NodePosition position{0.0f, 0.0f};
};

// Thread ownership: a NodeGraph is edited on one thread (the GUI's or the
// control API's); const reads and copies, which share the node list, may
// happen on any thread.
class NodeGraph {
 public:
  // An empty graph whose output id is 0 (see default_graph for the graph of
  // a new node-graph layer).
  NodeGraph() = default;
  NodeGraph(GraphNodes nodes, std::uint64_t output_node_stable_id);
  NodeGraph(NodeList nodes, std::uint64_t output_node_stable_id);

  // A copy shares the node list and starts unvalidated.
  NodeGraph(const NodeGraph& other)
      : nodes_(other.nodes_), output_node_stable_id_(other.output_node_stable_id_) {}
  NodeGraph& operator=(const NodeGraph& other);
  // A move keeps the validation mark; the source is left empty.
  NodeGraph(NodeGraph&& other) noexcept;
  NodeGraph& operator=(NodeGraph&& other) noexcept;
  ~NodeGraph() = default;

  // The graph of a new node-graph layer: a sine Oscillator (id 0) drawing a
  // ParametricCurve (id 1) through x = "out", y = "quadrature", into the
  // Output node (id 2).
  static NodeGraph default_graph();

  // ---- fields ----
  const GraphNodes& nodes() const { return nodes_; }
  // Copy-on-write mutable access for changes outside the keyed edits. Any
  // change may alter the structure, so the validation mark is cleared.
  NodeList& nodes_mut();
  std::uint64_t output_node_stable_id() const { return output_node_stable_id_; }
  // Clears the validation mark.
  void set_output_node_stable_id(std::uint64_t id);
  // Set by a successful validate(); cleared by structural edits and copies.
  bool structure_validated() const { return structure_validated_.load(std::memory_order_acquire); }

  // ---- look-ups (first node in list order) ----
  std::optional<std::size_t> output_node_index() const;
  std::optional<std::size_t> index_for_stable_id(std::uint64_t stable_id) const;

  // Node lists and output ids equal (the validation mark is ignored).
  friend bool operator==(const NodeGraph& a, const NodeGraph& b) {
    return a.output_node_stable_id_ == b.output_node_stable_id_ && a.nodes_ == b.nodes_;
  }
  // Equality of the compact JSON texts: unlike ==, any two non-finite
  // numbers in the same place compare equal.
  bool content_eq(const NodeGraph& other) const;

  // ---- keyed reads (graph_edits.cpp) ----
  // The stored default of that input; none without a binding under the key.
  std::optional<float> input_default_keyed(std::uint64_t stable_id, std::string_view key) const;
  // The colour parameter of a Colorize node for its "color" input; none for
  // any other node or key.
  std::optional<ColorTriple> color_input_default_keyed(std::uint64_t stable_id, std::string_view key) const;
  // The sync rate of the first node with the id when it is a Phasor.
  std::optional<clip::SyncRate> phasor_sync_rate_by_stable_id(std::uint64_t stable_id) const;

  // ---- keyed edits (graph_edits.cpp); a refused edit changes nothing ----
  // Sets an input's default (creating the binding if missing; any wire
  // stays). Errors: MissingStableId, UnknownInputKey, NonFiniteDefault.
  std::expected<void, GraphError> set_input_default_keyed(std::uint64_t stable_id, std::string_view key,
                                                          float value);
  // Sets a Colorize node's colour. Errors: MissingStableId, UnknownInputKey,
  // NonFiniteDefault.
  std::expected<void, GraphError> set_color_input_default_keyed(std::uint64_t stable_id, std::string_view key,
                                                                ColorTriple color);
  // Sets (source given) or clears the wire into an input. Errors, in order:
  // MissingStableId (source), UnknownOutputKey, MissingStableId (target),
  // UnknownInputKey.
  std::expected<void, GraphError> set_connection_keyed(std::uint64_t target_stable_id,
                                                       std::string_view target_key,
                                                       std::optional<Connection> source);
  // Removes the node at a list position and every wire from it. Errors:
  // MissingNode, CannotRemoveOutput.
  std::expected<void, GraphError> remove_node(std::size_t index);
  // Replaces a node's kind, keeping bindings whose key and port type both
  // kinds share. Errors: MissingStableId.
  std::expected<void, GraphError> set_node_config(std::uint64_t stable_id, NodeKind kind);

  // The id the add-node edit gives a new node: the largest id plus one, 0 in
  // an empty graph. Error: StableIdExhausted when the largest is 2^64 - 1.
  std::expected<std::uint64_t, GraphError> next_stable_id() const;
  // Appends NodeSpec::defaults_for(kind, next_stable_id(), position) and
  // answers its id. Error: StableIdExhausted.
  std::expected<std::uint64_t, GraphError> add_node(NodeKind kind, NodePosition position);

  // Imports the editor's positional form. Never fails: wires to missing
  // nodes or ports are dropped, non-finite defaults become the kind's
  // default, an output position past the end gives output id 0.
  static NodeGraph from_positional_nodes(std::vector<PositionalNodeSpec> nodes, std::size_t output_position);

  // ---- validation (validation.cpp) ----
  // Checks output node, duplicate ids, input and output keys, port types and
  // cycles; the first failure is returned. Iterative, so graphs of any size
  // and depth are checked without exhausting the stack.
  std::expected<void, GraphError> validate() const;
  // Whether the graph's output can differ per laser.
  bool is_laser_dependent() const;
  // Whether the first FxInput node's frame reaches the output node.
  bool is_fx_input_wired_to_output() const;

  // ---- reachability (reachability.cpp) ----
  // The id itself plus every node id from which a chain of wires leads to it.
  std::set<std::uint64_t> upstream_of(std::uint64_t stable_id) const;

  // ---- rate wiring (rate_wiring.cpp; types in rate_wiring.hpp) ----
  // The node that makes the output vary per point, searching upstream
  // through outputs that follow their inputs. `visited` bounds the search.
  std::optional<RateOrigin> per_point_origin(std::uint64_t stable_id, std::string_view output_key,
                                             std::unordered_set<std::uint64_t>& visited) const;
  // Every wire that feeds a per-point value into a once-per-frame input.
  std::vector<FrameRateWiring> frame_rate_wirings() const;

  // ---- change description (change_labels.cpp; type in change_labels.hpp) ----
  static std::optional<GraphChange> describe_change(const NodeGraph& before, const NodeGraph& after);

 private:
  void clear_validated() { structure_validated_.store(false, std::memory_order_release); }
  void mark_validated() const { structure_validated_.store(true, std::memory_order_release); }

  GraphNodes nodes_;
  std::uint64_t output_node_stable_id_ = 0;
  mutable std::atomic<bool> structure_validated_{false};
};

// ---- JSON form (graph_json.cpp) ----
// Records: NodeGraph {"nodes", "output_node_stable_id"}, NodeSpec {"kind",
// "inputs", "stable_id", "position"}, InputBinding {"connection" (only when
// connected), "default"}, Connection {"from_node", "from_port"}. Reading
// refuses a "default" or coordinate that is not a finite 32-bit float.
QV_JSON_DECLARE(Connection);
QV_JSON_DECLARE(InputBinding);
QV_JSON_DECLARE(NodeSpec);
QV_JSON_DECLARE(NodeGraph);

}  // namespace quorvexia::engine::graph
