// Clip import and duplication.

#include "runtime/control/dispatch/clip_import.hpp"

#include <fmt/format.h>
#include <cmath>
#include <unordered_set>

#include "engine/clip/model/clip_ids.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/clip_layers.hpp"
#include "runtime/pipeline/command/clip_command.hpp"

namespace quorvexia::runtime {

namespace {
namespace clip = engine::clip;
}  // namespace

// Helpers named apart from the other requests' (the folder compiles in batches).
namespace clip_import {

ControlError bad_request(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

// The checks that need no state: what a stored project needs of a clip.
std::expected<void, ControlError> check_clip(clip::Clip& c) {
  if (c.layers.empty()) return std::unexpected(bad_request("a clip must contain at least one layer"));
  std::unordered_set<std::uint64_t> ids;
  for (const auto& layer : c.layers) {
    if (!ids.insert(layer.id).second) return std::unexpected(bad_request("duplicate layer ids"));
    if (!std::isfinite(layer.opacity) || layer.opacity < 0.0f || layer.opacity > 1.0f) {
      return std::unexpected(bad_request("layer opacity must be in 0..=1"));
    }
    if (const auto* graph = layer.content.graph()) {
      if (auto valid = graph->validate(); !valid)
        return std::unexpected(clip_edits::graph_error(valid.error()));
    }
    if (const auto* draw = layer.content.common().source.get_if<clip::DrawSettings>()) {
      if (auto valid = validate_draw_objects(draw->objects); !valid)
        return std::unexpected(std::move(valid.error()));
    }
  }
  if (!c.try_ensure_stable_ids()) return std::unexpected(bad_request("invalid modulation identities"));
  return {};
}

}  // namespace clip_import

MutationResult ImportClipMutation::apply(const ControlContext& context) && {
  if (auto checked = clip_import::check_clip(clip); !checked)
    return std::unexpected(std::move(checked.error()));
  for (const auto& c : context.clips()) {
    if (c.row == row && c.column == column) {
      return std::unexpected(
          ControlError{ErrorCode::CellOccupied,
                       fmt::format("row {}, column {} already holds a clip", row + 1, column + 1)});
    }
  }
  auto id = clip::draw_clip_id();
  if (!id) return std::unexpected(clip_import::bad_request(std::move(id.error())));
  clip.id = *id;
  clip.row = row;
  clip.column = column;
  clip.library_origin.reset();
  clip.source_error.reset();
  return send_clip_command(ClipCommand(ClipCommand::PasteClip{std::move(clip)}),
                           Snapshot{snapshot::Clip{*id}});
}

MutationResult DuplicateClipMutation::apply(const ControlContext& context) && {
  auto found = context.require_clip(clip_id);
  if (!found) return std::unexpected(std::move(found.error()));
  return ImportClipMutation(**found, row, column).apply(context);
}

}  // namespace quorvexia::runtime
