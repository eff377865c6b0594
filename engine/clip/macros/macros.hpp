// A clip's six macro links: each knob's value and the parameters it drives,
// with the output range, inversion and layer scope of each, and their stored
// form inside the clip object (key "macros").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/json/fwd.hpp"
#include "engine/show/automation_override.hpp"

namespace quorvexia::engine::graph {
struct NodeSpec;
}

namespace quorvexia::engine::clip {

struct Clip;
class LayerList;
struct Modulator;

// Names one assignment among a clip's links: its target, and its layer when
// it is layer-scoped (none when it is global).
struct MacroSlot {
  MacroTarget target{};
  std::optional<std::uint64_t> layer_id;
  friend bool operator==(const MacroSlot&, const MacroSlot&) = default;
};

// Where a driven parameter sits: link index 0 to 5, index in its params.
struct MacroPosition {
  std::size_t link = 0;
  std::size_t index = 0;
  friend bool operator==(const MacroPosition&, const MacroPosition&) = default;
};

// One parameter a link drives. Fields in their written order.
struct MacroParam {
  MacroTarget target{};
  // The values link values 0 and 1 map onto; the first may be the larger.
  std::array<float, 2> range{0.0f, 1.0f};
  bool inverted = false;       // swaps the two ends of `range` when applied
  std::uint64_t layer_id = 0;  // the layer the assignment was made on
  bool all_layers = false;     // drives the target on the clip's layers

  // A node input is always layer-scoped, a modulator's parameter always
  // global, any other parameter layer-scoped unless all_layers is set.
  bool is_layer_scoped() const;
  // The target, with the layer only when layer-scoped.
  MacroSlot slot_key() const;
  // The node a node-input param drives: in the layer with its layer_id, else
  // the first layer; null for a parameter target or a missing node.
  const graph::NodeSpec* target_node(const LayerList& layers) const;
  // Whether this speed param currently does nothing because its phasor
  // follows the tempo (PhasorBpmSync at 0.5 or more; a Phasor node's
  // bpm_sync for a "speed_hz" input).
  bool speed_overridden_by_bpm_sync(const LayerList& layers, const std::vector<Modulator>& modulators) const;

  friend bool operator==(const MacroParam&, const MacroParam&) = default;
};

struct MacroLink {
  float value = 0.5f;              // knob position 0..1 (not checked on reading)
  std::vector<MacroParam> params;  // in the order they were assigned

  // Writes value × range of every param (see macro_value_for) into the clip,
  // in each of its scopes; failed writes are skipped.
  void apply_to_clip(Clip& clip) const;
  // The knob value that reproduces the current value of what a link with
  // exactly one param drives; none otherwise, when the value cannot be read
  // or the result is not a number.
  std::optional<float> calculate_reverse_sync_value(const Clip& clip) const;

  // Values as floats (a NaN value is never equal) and params in order.
  friend bool operator==(const MacroLink&, const MacroLink&) = default;
};

// Always exactly six links, link 1 at position 0.
struct Macros {
  std::array<MacroLink, kMacroLinkCount> links{};

  // ---- slots (a link index above 5 gives none, false or no change) ----

  // The first param, by link then index, whose slot key is (target, layer).
  std::optional<MacroPosition> find_slot(const MacroTarget& target,
                                         std::optional<std::uint64_t> layer_id) const;
  // The layer's own assignment, else the all-layers one.
  std::optional<MacroPosition> resolve(const MacroTarget& target, std::uint64_t layer_id) const;
  std::optional<std::size_t> find_link_for_param(const MacroTarget& target, std::uint64_t layer_id) const;
  std::optional<std::size_t> slot_position(std::size_t link, const MacroSlot& slot) const;
  // Removes the param of that slot from the link; false when none matches.
  bool clear_slot(std::size_t link, const MacroSlot& slot);
  // Moves the target to the link (removing its slot key from every other
  // link); true when a param was appended, false when the link already
  // covered it (its range and inversion stay).
  bool assign_param_with_range(std::size_t link, MacroTarget target, std::uint64_t layer_id,
                               std::array<float, 2> range);
  // Switches one param between its layer and all layers, removing the
  // params its new key collides with.
  void set_all_layers(std::size_t link, std::size_t index, bool all_layers);

  // ---- pruning and merging ----

  // Removes the layer-scoped params of that layer from every link.
  void remove_layer_params(std::uint64_t layer_id);
  // Removes every param driving that modulator from every link.
  void remove_modulator_params(std::uint64_t modulator_id);
  // A copy keeping the global params and that layer's own ones.
  Macros for_extracted_layer(std::uint64_t layer_id) const;
  // Appends another clip's params re-addressed through the maps: layer map
  // pairs (source id, destination id) in order, modulator map source id to
  // destination id. An all-layers param becomes one param per brought-over
  // layer. A link that had no params takes the source link's value.
  void merge_from(const Macros& other, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& layer_map,
                  const std::map<std::uint64_t, std::uint64_t>& modulator_map);

  friend bool operator==(const Macros&, const Macros&) = default;
};

// JSON. A param is {"target", "range", "inverted", "layer_id"} plus
// "all_layers": true only when set; "target", "range" and "inverted" are
// required (also the array form of three to five values).
//
// The macros object holds "link_1" ... "link_6", each written only when the
// link drives something (so the value of a link without params reads back as
// 0.5); a link is {"value", "params"}. Reading takes a missing or null link
// as the default link, an array of up to six links, and reads each link's
// params leniently: a param that cannot be read is dropped with the warning
// "Dropped unrecoverable project data while loading: ..." and the rest stay.
// In messages the macros object is "struct StoredMacros" and a link
// "struct StoredMacroLink".
// Diagnostic texts with the record and field names:
// "MacroParam { target: ..., range: (0.0, 1.0), inverted: false, layer_id: 0, all_layers: false }",
// "MacroLink { value: 0.5, params: [...] }", "Macros { links: [...] }".
std::string to_string(const MacroParam& p);
std::string to_string(const MacroLink& l);
std::string to_string(const Macros& m);

std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, MacroParam& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, MacroLink& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, Macros& out);
void write_json(json::Writer& w, const MacroParam& p);
void write_json(json::Writer& w, const MacroLink& l);
void write_json(json::Writer& w, const Macros& m);

}  // namespace quorvexia::engine::clip
