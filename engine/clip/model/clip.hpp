// A clip: one cell of the clip grid holding a stack of layers, the clip's
// modulators and routings, its six macro links and a little GUI state; the
// placement of clips on the grid; and the clip's stored JSON form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/macros/macros.hpp"
#include "engine/clip/model/grid_cell.hpp"
#include "engine/clip/model/layer.hpp"
#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/frame/frame.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// The library pack item a clip was made from.
struct LibraryOrigin {
  std::string pack_id;
  std::string item_id;
  friend bool operator==(const LibraryOrigin&, const LibraryOrigin&) = default;
};

// The live video source a clip's first layer receives.
struct ClipVideoSource {
  enum class Kind : std::uint8_t { Ndi, Syphon, Spout };
  Kind kind = Kind::Ndi;
  std::string name;
  friend bool operator==(const ClipVideoSource&, const ClipVideoSource&) = default;
};

// A plain value: the show thread, the GUI and the web API each hold their
// own copies. Copies share the layer list until one side changes its layers,
// so copying a clip never copies layer contents. A clip always holds at
// least one layer.
struct Clip {
  std::uint64_t id = 0;  // from the clip id sequence, like layer ids
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  std::optional<LibraryOrigin> library_origin;
  Macros macros;
  BoardSet collapsed_boards;
  LayerList layers;
  ClipModulationState modulation;
  DarkRunSplitting dark_run_splitting;
  // Error text of a failing layer source, set by the show thread for the
  // GUI's badge; never stored or read.
  std::optional<std::string> source_error;

  // Defined out of line: the record is large.
  Clip();
  Clip(const Clip&);
  Clip(Clip&&) noexcept;
  Clip& operator=(const Clip&);
  Clip& operator=(Clip&&) noexcept;
  ~Clip();

  // A new clip at (0, 0) with one default layer and the boards "layers",
  // "camera", "dotter", "duplicator", "output" and "macros" collapsed. Draws
  // its own id first, then its layer's; fails only when no id is left.
  static std::expected<Clip, std::string> make_default();
  static std::expected<Clip, std::string> new_at_column(std::uint64_t column);

  // The NDI, Syphon or Spout source of an Ndi first layer (Spout, then
  // Syphon, then NDI, the first that is set); none otherwise, and none for a
  // clip built without layers.
  std::optional<ClipVideoSource> video_source() const;
  // The grid cell's label: "" without layers, the layer's letter for one
  // ("N" node graph, "M" mask, else the input mode's: S L F N R T D), the
  // layer count for more.
  std::string slot_indicator() const;
  // The first layer's content, unsharing the layer list first; null for a
  // clip built without layers (the list is then left as it is).
  LayerContent* layer_content_mut();
  // The content of the layer with `layer_id`, else of the first layer; null
  // for a clip built without layers.
  const LayerContent* layer_content_or_first(std::optional<std::uint64_t> layer_id) const;
  // Whether an output parameter of a layer is driven by a routing scoped to
  // that layer or by a wire in the layer's graph.
  bool output_param_driven(std::uint64_t layer_id, ParameterType param) const;
  // Makes modulator and routing ids consistent (duplicate modulator ids
  // fail; next_modulator_id is raised past every modulator; routings without
  // or sharing an id get fresh ones). A failure leaves the clip unchanged.
  std::expected<void, ModulationIdentityError> try_ensure_stable_ids();

  // ---- macros (macro_assign.cpp) ----

  // Stores the value in link `link` and writes the mapped value to every
  // parameter the link drives; false (nothing changes) for a link above 5.
  bool apply_macro_value(std::size_t link, float value);
  // The scopes a param writes to: present entries name a layer, an absent
  // entry no particular layer (every layer, or a modulator). A global param
  // gives way on every layer that has its own assignment of the target.
  std::vector<std::optional<std::uint64_t>> macro_param_scopes(const MacroParam& param) const;
  // Moves every link that drives exactly one parameter to where that
  // parameter now is; links with other counts keep their values.
  void sync_single_param_links();
  // The natural range of a target: a parameter's metadata range; a node
  // input's range unless it is the open default; none otherwise.
  std::optional<std::array<float, 2>> macro_target_bounds(const MacroTarget& target,
                                                          std::uint64_t layer_id) const;
  // After the graph of `layer_id` changed: removes node-input params that
  // name a node that layer's graph no longer holds.
  void prune_stale_macro_node_params(std::uint64_t layer_id);

  // Whether the two clips are the same as stored: their compact texts are
  // equal byte for byte (ids and cells included, runtime state not).
  static bool content_eq(const Clip& a, const Clip& b);
};

// The modulation state with consistent ids (see Clip::try_ensure_stable_ids),
// leaving `state` as it is.
std::expected<ClipModulationState, ModulationIdentityError> with_stable_ids(const ClipModulationState& state);

// ---- the clip grid ----

struct ClipMove {
  std::uint64_t id = 0;
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  friend bool operator==(const ClipMove&, const ClipMove&) = default;
};

// A free cell for a new clip, searched from the cell of the clip `near`
// (else (0, 0)): in reading order within `max_columns` (a project's limit,
// MaxColumns::to_option, never below 2), or down the columns of an
// unlimited grid. An unlimited grid whose columns 0 to 99 are full to the
// last used row gives the first cell of the row after it.
GridCell find_empty_slot(std::span<const Clip> clips, std::optional<std::uint64_t> near,
                         std::optional<std::uint64_t> max_columns);

// Moves every clip at or beyond the column limit into the first free cell
// within it, row by row, in (row, column) order of the clips moved, and
// reports each move. Nothing happens without a limit.
std::vector<ClipMove> redistribute_clips(std::span<Clip> clips, std::optional<std::uint64_t> max_columns);

// ---- JSON ----

// {"id", "column", "row", "library_origin" (when set), "macros",
// "collapsed_boards" (when not empty, sorted), "layers", "modulation",
// "dark_run_splitting"}. Reading accepts the older single "content" key for
// a clip without layers, draws a missing id after every other key, gives a
// clip without layers one default layer, and fails with "invalid modulation
// identity: DuplicateModulatorId(7)" when the modulator ids cannot be made
// stable (the clip itself is returned exactly as stored).
json::Status read_json(json::Reader& r, json::Node v, LibraryOrigin& out);
void write_json(json::Writer& w, const LibraryOrigin& o);
json::Status read_json(json::Reader& r, json::Node v, Clip& out);
void write_json(json::Writer& w, const Clip& clip);

// Reads a clip from an already parsed document tree.
std::expected<Clip, json::Error> clip_from_json_value(const json::Value& tree);

}  // namespace quorvexia::engine::clip
