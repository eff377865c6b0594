// The node graph a simple layer is expanded into, with the bookkeeping the
// clip runtime needs to refresh it without rebuilding: the key nodes by list
// position, the clip routings and modulator polarities it was built for, and
// the bindings from layer parameters to node inputs. Also the pieces every
// preset is built from: the growing node list (GraphBuilder), the nodes that
// compute the clip's modulators inside the graph, and the modulated input, a
// chain of Remap and MultiplyAdd nodes in front of an input a routing drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip/modulation/modulator.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::clip {
struct ClipModulationState;
}

namespace quorvexia::engine::graph {

struct SimpleLayerView;

// ---- stable ids of preset nodes ----

// The phasors of the lissajous axes, of the dotter and of a wave shape, and
// the drawing node of a draw layer.
inline constexpr std::uint64_t kXPhasorId = 0x4000000000000001ULL;
inline constexpr std::uint64_t kYPhasorId = 0x4000000000000002ULL;
inline constexpr std::uint64_t kZPhasorId = 0x4000000000000003ULL;
inline constexpr std::uint64_t kDotterPhasorId = 0x4000000000000004ULL;
inline constexpr std::uint64_t kShapePhasorId = 0x4000000000000005ULL;
inline constexpr std::uint64_t kDrawNodeId = 0x4000000000000006ULL;
// Or-ed with the builder counter for every node without an id of its own.
inline constexpr std::uint64_t kGenericIdBits = 0x4001000000000000ULL;
// Or-ed with an oscillator modulator's id for the phasor that drives it.
inline constexpr std::uint64_t kModulatorPhasorBits = 0x4000000100000000ULL;

using IdIndexMap = std::unordered_map<std::uint64_t, std::size_t, FastIdHash>;

// The node input that carries a layer parameter's base value: the clip
// runtime writes the parameter's value in node units plus `offset` there.
struct BaseValueInput {
  std::string input_key;
  std::uint64_t node_stable_id = 0;
  float offset = 0.0f;
  friend bool operator==(const BaseValueInput&, const BaseValueInput&) = default;
};

// The modulator node that feeds a target's Remap node, and whether that
// source was bipolar.
struct RemapSource {
  std::size_t node = 0;
  bool bipolar = false;
  friend bool operator==(const RemapSource&, const RemapSource&) = default;
};

struct SimpleGraphBindings {
  // target -> the MultiplyAdd node in front of the target's input
  std::unordered_map<clip::ModulationTarget, std::size_t> modulated_inputs;
  // target -> where the parameter's current value is written
  std::unordered_map<clip::ModulationTarget, BaseValueInput> base_values;
  // modulator id -> the node that stands for the modulator
  IdIndexMap modulator_nodes;
  // the same pairs; the builder's modulation context is taken from it
  IdIndexMap modulator_sources;
  // modulator id -> its position (from 1) among the clip's modulators of its kind
  std::unordered_map<std::uint64_t, std::uint64_t, FastIdHash> modulator_ordinals;
  std::unordered_map<clip::ModulationTarget, RemapSource> remap_sources;
};

// One modulator the preset depends on the polarity of.
struct BakedPolarity {
  std::uint64_t modulator_id = 0;
  bool bipolar = false;
  friend bool operator==(const BakedPolarity&, const BakedPolarity&) = default;
};

// One per simple layer. Node handles are positions in graph's node list.
struct PresetGraph {
  std::optional<std::size_t> source_node;
  std::optional<std::size_t> curve_node;
  std::optional<std::size_t> x_phasor_node;
  std::optional<std::size_t> y_phasor_node;
  std::optional<std::size_t> z_phasor_node;
  std::optional<std::size_t> x_oscillator_node;
  std::optional<std::size_t> y_oscillator_node;
  std::optional<std::size_t> z_oscillator_node;
  std::optional<std::size_t> shape_phasor_node;
  std::optional<std::size_t> color_node;
  std::optional<std::size_t> colorize_node;
  std::optional<std::size_t> camera_node;
  std::optional<std::size_t> dotter_node;
  std::optional<std::size_t> dotter_phasor_node;
  std::optional<std::size_t> dot_color_node;
  std::optional<std::size_t> duplicator_node;
  // The clip's routings when the preset was built.
  std::vector<clip::ModulationRouting> routings;
  std::vector<BakedPolarity> baked_polarities;
  // The compiled form of `graph`; absent after building.
  std::optional<CompiledGraph> compiled;
  NodeGraph graph;
  SimpleGraphBindings bindings;
  // oscillator modulator id -> the phasor node driving its oscillator node
  IdIndexMap oscillator_phasors;

  // Special members out of line: the record holds node kinds.
  PresetGraph();
  PresetGraph(const PresetGraph&);
  PresetGraph(PresetGraph&&) noexcept;
  PresetGraph& operator=(const PresetGraph&);
  PresetGraph& operator=(PresetGraph&&) noexcept;
  ~PresetGraph();

  // The layer's preset with its defaults refreshed from the view (the
  // conversion into a node-graph layer keeps its graph).
  static PresetGraph for_layer(const SimpleLayerView& view, std::uint64_t layer_id);

  // The compiled graph, refreshed from the document's defaults when its
  // structure still fits, compiled again otherwise. A wiring cycle is
  // tolerated; any other validation or compilation error is returned and
  // the cache stays as it was. The pointer (never null) holds until the
  // next call.
  std::expected<const CompiledGraph*, GraphError> compiled_lenient();
};

// The growing node list of a preset and the counter generic ids come from.
struct GraphBuilder {
  NodeList nodes;
  std::uint64_t next_id = 0;

  std::uint64_t generic_id() const { return kGenericIdBits | next_id; }
  // Appends NodeSpec::defaults_for(kind, id, (0, 0)) and counts it.
  std::size_t add_node(NodeKind kind, std::uint64_t stable_id);
  // Appends a node with a generic id.
  std::size_t add_generic(NodeKind kind) { return add_node(std::move(kind), generic_id()); }
  // Stores a default on the first node with the id, when it has the key.
  void set_input(std::uint64_t stable_id, std::string_view key, float value);
  void set_input_at(std::size_t node, std::string_view key, float value) {
    set_input(nodes[node].stable_id, key, value);
  }
  // Wires the first node with the target id's input from the source's
  // output; a missing target node or key is skipped, the source is not
  // looked up.
  static void connect_input(NodeList& nodes, std::uint64_t target_id, std::string_view target_key,
                            std::uint64_t source_id, std::string_view source_key);
  void connect(std::size_t target, std::string_view target_key, std::size_t source,
               std::string_view source_key) {
    connect_input(nodes, nodes[target].stable_id, target_key, nodes[source].stable_id, source_key);
  }
};

// What a modulated input reads: which routing drives which target, which
// node stands for which modulator, and the clip's modulators.
struct ModulationContext {
  std::unordered_map<clip::ModulationTarget, const clip::ModulationRouting*> routings;
  IdIndexMap modulator_nodes;
  std::span<const clip::Modulator> modulators;
};

// Oscillator and noise modulators swing both ways; a sequencer as its
// setting says; audio and envelope modulators only upwards.
bool is_bipolar(const clip::Modulator& modulator);
// The polarity of the modulator with that id; unipolar when there is none.
bool source_is_bipolar(std::span<const clip::Modulator> modulators, std::uint64_t id);

// Puts the value a routing computes in front of input `key` of node
// `target_node`, or records where the base value goes when no routing
// drives the target (see the bindings).
void add_modulated_input(GraphBuilder& builder, SimpleGraphBindings& bindings,
                         const ModulationContext& context, const clip::ModulationTarget& target,
                         std::size_t target_node, std::string_view key, float base);

// The modulators whose polarity the modulation of a preset depends on: one
// entry per inverted or curved routing (EnvelopeHit aside) whose modulator
// exists, in routing order.
std::vector<BakedPolarity> baked_source_polarity(const clip::ClipModulationState& modulation);

// Appends the nodes that compute each modulator, recording modulator id ->
// node in both maps; answers the phasors of oscillator modulators.
IdIndexMap build_modulator_source_nodes(GraphBuilder& builder, std::span<const clip::Modulator> modulators,
                                        IdIndexMap& nodes_a, IdIndexMap& nodes_b);

}  // namespace quorvexia::engine::graph
