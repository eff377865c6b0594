#pragma once

// Requests on the layers of a clip: add, delete and select a layer, patch
// its properties, convert it to a node graph or bake it into a drawing,
// extract it into a new clip, choose a video input's NDI source and replace
// a drawing's objects. Each checks ids and values against the newest
// published state; the structural ones send one clip command, the property
// and source ones go through the clip-edit path.
//
// Thread ownership: the host thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/clip/draw_document.hpp"
#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// Object ids nonzero and unique ("draw object ids must be nonzero and
// unique"), then every anchor's six coordinates finite ("draw coordinates
// must be finite"); objects in order, the first failure ends it.
std::expected<void, ControlError> validate_draw_objects(std::span<const engine::clip::DrawObject> objects);

// Inserts a layer built from `kind` (named "{display name} {layer count + 1}"
// unless named) at `index`, or appends it; index ≤ layer count and an
// opacity within 0..=1 are checked first. {"layer_id", "layers"}.
struct CreateLayerMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;  // none: the selected clip
  std::optional<std::uint64_t> index;
  std::optional<std::string> name;
  std::optional<float> opacity;
  std::optional<bool> visible;
  NewLayer kind;
  MutationResult apply(const ControlContext& context) && override;
};

// Without a layer id: the active layer when it is in the clip, else the
// first. A clip's last layer stays: "cannot delete last layer".
struct DeleteLayerMutation final : Mutation {
  std::optional<std::uint64_t> clip_id;
  std::optional<std::uint64_t> layer_id;
  MutationResult apply(const ControlContext& context) && override;
};

// Makes a layer of the selected clip the active layer: {"active_layer"}.
struct SelectLayerMutation final : Mutation {
  std::optional<std::uint64_t> layer_id;
  MutationResult apply(const ControlContext& context) && override;
};

// The properties as given (unchecked but the index, which must name an
// existing position), then the input mode as a second edit.
struct PatchLayerMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  std::optional<std::uint64_t> index;
  std::optional<std::string> name;
  std::optional<float> opacity;
  std::optional<bool> visible;
  std::optional<engine::clip::InputMode> input_mode;
  MutationResult apply(const ControlContext& context) && override;
};

// The body's "target": exactly "graph" or "draw".
enum class ConversionTarget : std::uint8_t { Graph, Draw };
inline constexpr std::array<std::string_view, 2> kConversionTargetNames = {"graph", "draw"};
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ConversionTarget& out);
void write_json(engine::json::Writer& w, ConversionTarget target);

// A simple layer into a node graph (in place when `replace`), or any layer
// baked into a new drawing layer (never in place).
struct ConvertLayerMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  ConversionTarget target = ConversionTarget::Graph;
  bool replace = false;
  MutationResult apply(const ControlContext& context) && override;
};

// Moves a layer out into a new clip at a free cell; the clip keeps one layer
// at least. Answers with the new clip.
struct ExtractLayerMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  MutationResult apply(const ControlContext& context) && override;
};

// The name is stored as given (surrounding spaces kept) but must not be
// blank; none clears the choice.
struct SetNdiSourceMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  std::optional<std::string> source;
  MutationResult apply(const ControlContext& context) && override;
};

struct SetDrawObjectsMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;
  engine::clip::DrawObjectList objects;
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
