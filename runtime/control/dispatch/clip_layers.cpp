// Layer requests.

#include "runtime/control/dispatch/clip_layers.hpp"

#include <fmt/format.h>
#include <cmath>
#include <unordered_set>

#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/tagged.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/pipeline/command/clip_command.hpp"

namespace quorvexia::runtime {

namespace {
namespace clip = engine::clip;
}  // namespace

// Helpers named apart from the other requests' (the folder compiles in batches).
namespace layer_req {

const engine::json::EnumSpec kConversionTargetSpec{kConversionTargetNames};

ControlError bad_request(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

std::expected<const clip::Layer*, ControlError> require_layer(const ControlContext& context,
                                                              const clip::Clip& c, std::uint64_t layer_id) {
  if (const auto* layer = c.layers.find(layer_id)) return layer;
  const bool active = context.state.selected_clip_id == c.id;
  return std::unexpected(ControlError{
      ErrorCode::LayerNotFound,
      fmt::format("layer {} not found in {} {}", layer_id, active ? "active clip" : "clip", c.id)});
}

// A request without a layer id means the active layer when it is in the
// clip, else the clip's first layer.
std::uint64_t chosen_layer(const ControlContext& context, const clip::Clip& c,
                           std::optional<std::uint64_t> layer_id) {
  if (layer_id) return *layer_id;
  const auto active = context.state.selected_layer_id;
  if (active && c.layers.find(*active)) return *active;
  return c.layers.empty() ? 0 : c.layers[0].id;
}

bool is_simple(const clip::Layer& layer) { return layer.content.layer_type() == clip::LayerType::Simple; }

bool valid_opacity(float opacity) { return std::isfinite(opacity) && opacity >= 0.0f && opacity <= 1.0f; }

ControlError cell_taken(std::uint64_t row, std::uint64_t column) {
  return ControlError{ErrorCode::CellOccupied,
                      fmt::format("row {}, column {} already holds a clip", row + 1, column + 1)};
}

bool cell_free(const ControlContext& context, std::uint64_t row, std::uint64_t column) {
  for (const auto& c : context.clips()) {
    if (c.row == row && c.column == column) return false;
  }
  return true;
}

// The clip and one of its layers, both found.
struct Target {
  const clip::Clip* clip = nullptr;
  const clip::Layer* layer = nullptr;
};

std::expected<Target, ControlError> require_clip_layer(const ControlContext& context, std::uint64_t clip_id,
                                                       std::uint64_t layer_id) {
  auto found = context.require_clip(clip_id);
  if (!found) return std::unexpected(std::move(found.error()));
  auto layer = require_layer(context, **found, layer_id);
  if (!layer) return std::unexpected(std::move(layer.error()));
  return Target{*found, *layer};
}

template <class Op>
ClipEdit source_edit(std::uint64_t layer_id, Op op) {
  return ClipEdit::Content{clip::LayerScope::specific(layer_id), clip::ContentEdit{std::move(op)}};
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

}  // namespace layer_req

std::expected<void, ControlError> validate_draw_objects(std::span<const clip::DrawObject> objects) {
  std::unordered_set<std::uint64_t> seen;
  for (const auto& object : objects) {
    if (object.id == 0 || !seen.insert(object.id).second) {
      return std::unexpected(layer_req::bad_request("draw object ids must be nonzero and unique"));
    }
    for (const auto& a : object.anchors) {
      for (const auto* p : {&a.point, &a.in_handle, &a.out_handle}) {
        if (!std::isfinite((*p)[0]) || !std::isfinite((*p)[1])) {
          return std::unexpected(layer_req::bad_request("draw coordinates must be finite"));
        }
      }
    }
  }
  return {};
}

engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ConversionTarget& out) {
  return engine::json::read_enum(r, v, layer_req::kConversionTargetSpec, out);
}

void write_json(engine::json::Writer& w, ConversionTarget target) {
  engine::json::write_enum(w, layer_req::kConversionTargetSpec, target);
}

MutationResult CreateLayerMutation::apply(const ControlContext& context) && {
  auto found = context.require_target_clip(clip_id);
  if (!found) return std::unexpected(std::move(found.error()));
  const clip::Clip& target = **found;
  if (index && *index > target.layers.size()) {
    return std::unexpected(ControlError{ErrorCode::IndexOutOfBounds, "layer index out of bounds"});
  }
  if (opacity && !layer_req::valid_opacity(*opacity))
    return std::unexpected(layer_req::bad_request("layer opacity must be in 0..=1"));
  auto built = kind.build(std::move(name), target.layers.size() + 1);
  if (!built) return std::unexpected(layer_req::bad_request(std::move(built.error())));
  if (visible) built->visible = *visible;
  if (opacity) built->opacity = *opacity;
  const std::uint64_t layer_id = built->id;
  std::optional<std::size_t> at;
  if (index) at = static_cast<std::size_t>(*index);
  return send_clip_command(
      ClipCommand(ClipCommand::InsertLayer{target.id, at, make_box<clip::Layer>(std::move(*built))}),
      Snapshot{snapshot::LayerCreated{layer_id, target.id}});
}

MutationResult DeleteLayerMutation::apply(const ControlContext& context) && {
  auto found = context.require_target_clip(clip_id);
  if (!found) return std::unexpected(std::move(found.error()));
  const clip::Clip& target = **found;
  auto layer = layer_req::require_layer(context, target, layer_req::chosen_layer(context, target, layer_id));
  if (!layer) return std::unexpected(std::move(layer.error()));
  if (target.layers.size() < 2) return std::unexpected(layer_req::bad_request("cannot delete last layer"));
  return send_clip_command(ClipCommand(ClipCommand::DeleteLayer{target.id, (*layer)->id}),
                           Snapshot{snapshot::Layers{target.id}});
}

MutationResult SelectLayerMutation::apply(const ControlContext& context) && {
  auto found = context.require_target_clip(std::nullopt);
  if (!found) return std::unexpected(std::move(found.error()));
  const clip::Clip& target = **found;
  auto layer = layer_req::require_layer(context, target, layer_req::chosen_layer(context, target, layer_id));
  if (!layer) return std::unexpected(std::move(layer.error()));
  const std::uint64_t id = (*layer)->id;
  return send_clip_command(ClipCommand(ClipCommand::SelectLayer{target.id, id}),
                           Snapshot{snapshot::ActiveLayer{id}});
}

MutationResult PatchLayerMutation::apply(const ControlContext& context) && {
  auto t = layer_req::require_clip_layer(context, clip_id, layer_id);
  if (!t) return std::unexpected(std::move(t.error()));
  if (index && *index >= t->clip->layers.size()) {
    return std::unexpected(ControlError{ErrorCode::IndexOutOfBounds, "layer index out of bounds"});
  }
  clip::LayerEdit::Patch patch;
  patch.name = std::move(name);
  patch.visible = visible;
  patch.opacity = opacity;
  if (index) patch.to_index = static_cast<std::size_t>(*index);
  std::vector<ClipEdit> edits;
  edits.push_back(ClipEdit::Layer{layer_id, clip::LayerEdit{std::move(patch)}});
  if (input_mode)
    edits.push_back(layer_req::source_edit(layer_id, clip::ContentEdit::SetInputMode{*input_mode}));
  return clip_edits::poll_clip_edits_snapshot(*t->clip, std::move(edits), snapshot::Layers{clip_id});
}

MutationResult ConvertLayerMutation::apply(const ControlContext& context) && {
  auto t = layer_req::require_clip_layer(context, clip_id, layer_id);
  if (!t) return std::unexpected(std::move(t.error()));
  std::vector<std::uint64_t> before;
  for (const auto& l : t->clip->layers) before.push_back(l.id);
  snapshot::LayerConverted converted{std::move(before), clip_id, layer_id, target == ConversionTarget::Draw,
                                     replace};
  if (target == ConversionTarget::Draw) {
    if (replace) {
      return std::unexpected(
          layer_req::bad_request("replace applies to target graph only; a Draw bake always adds a new layer "
                                 "and hides the original"));
    }
    return send_clip_command(ClipCommand(ClipCommand::ConvertLayerToDraw{clip_id, layer_id}),
                             Snapshot{std::move(converted)});
  }
  if (!layer_req::is_simple(*t->layer))
    return std::unexpected(layer_req::bad_request("graph conversion requires a simple layer"));
  return send_clip_command(ClipCommand(ClipCommand::ConvertLayer{clip_id, layer_id, replace}),
                           Snapshot{std::move(converted)});
}

MutationResult ExtractLayerMutation::apply(const ControlContext& context) && {
  auto t = layer_req::require_clip_layer(context, clip_id, layer_id);
  if (!t) return std::unexpected(std::move(t.error()));
  if (t->clip->layers.size() < 2)
    return std::unexpected(layer_req::bad_request("cannot extract the last layer"));
  if (!layer_req::cell_free(context, row, column)) return std::unexpected(layer_req::cell_taken(row, column));
  auto new_id = clip::draw_clip_id();
  if (!new_id) return std::unexpected(layer_req::bad_request(std::move(new_id.error())));
  return send_clip_command(
      ClipCommand(ClipCommand::ExtractLayerToCell{clip_id, layer_id, static_cast<std::size_t>(row),
                                                  static_cast<std::size_t>(column), *new_id}),
      Snapshot{snapshot::Clip{*new_id}});
}

MutationResult SetNdiSourceMutation::apply(const ControlContext& context) && {
  auto t = layer_req::require_clip_layer(context, clip_id, layer_id);
  if (!t) return std::unexpected(std::move(t.error()));
  if (!layer_req::is_simple(*t->layer))
    return std::unexpected(layer_req::bad_request("NDI selection requires a simple layer"));
  if (source && layer_req::is_blank(*source))
    return std::unexpected(layer_req::bad_request("NDI source name cannot be empty"));
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip, layer_req::source_edit(layer_id, clip::ContentEdit::SetNdiSource{std::move(source)}),
      snapshot::Layers{clip_id});
}

MutationResult SetDrawObjectsMutation::apply(const ControlContext& context) && {
  if (auto valid = validate_draw_objects(objects); !valid) return std::unexpected(std::move(valid.error()));
  auto t = layer_req::require_clip_layer(context, clip_id, layer_id);
  if (!t) return std::unexpected(std::move(t.error()));
  if (!layer_req::is_simple(*t->layer)) {
    return std::unexpected(
        layer_req::bad_request("draw document requires a simple layer; graph Draw nodes use node config"));
  }
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip, layer_req::source_edit(layer_id, clip::ContentEdit::SetDrawObjects{std::move(objects)}),
      snapshot::Layers{clip_id});
}

}  // namespace quorvexia::runtime
