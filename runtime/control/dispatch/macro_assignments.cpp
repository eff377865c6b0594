// The macro-assignment request and the assignment list it answers with.

#include "runtime/control/dispatch/macro_assignments.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::runtime::macro_assignments {

namespace {

namespace clip = engine::clip;
namespace json = engine::json;

json::Value target_json(const clip::MacroTarget& target) {
  json::TreeWriter w;
  write_json(w, target);
  return w.take();
}

json::Value optional_id(std::optional<std::uint64_t> id) { return id ? json::Value(*id) : json::Value(); }

json::Value finite_or_null(float v) {
  return std::isfinite(v) ? json::Value(static_cast<double>(v)) : json::Value();
}

json::Value assignment_json(const clip::MacroParam& p) {
  const clip::MacroSlot slot = p.slot_key();
  return sorted_object({
      {"target", target_json(p.target)},
      {"range", json::Value(json::Array{finite_or_null(p.range[0]), finite_or_null(p.range[1])})},
      {"inverted", json::Value(p.inverted)},
      {"layer_id", json::Value(p.layer_id)},
      {"all_layers", json::Value(p.all_layers)},
      {"slot", sorted_object({{"target", target_json(slot.target)}, {"layer_id", optional_id(slot.layer_id)}})},
  });
}

// The layer an assignment is made on: the given one or the selected layer
// when the selection is in this clip; otherwise the given one or the clip's
// first.
std::expected<std::uint64_t, ControlError> assign_layer(const ControlContext& context, const clip::Clip& c,
                                                        std::optional<std::uint64_t> given) {
  const auto selected = context.state.selected_layer_id;
  if (selected && c.layers.find(*selected)) return given.value_or(*selected);
  if (given) return *given;
  if (c.layers.empty()) return std::unexpected(ControlError{ErrorCode::LayerNotFound, "clip has no layers"});
  return c.layers[0].id;
}

std::expected<std::vector<clip::MacroEdit>, ControlError> edits_for(const ControlContext& context,
                                                                  const clip::Clip& c, MacroAssignmentOp op) {
  std::vector<clip::MacroEdit> edits;
  if (auto* assign = std::get_if<Assign>(&op)) {
    auto layer = assign_layer(context, c, assign->layer_id);
    if (!layer) return std::unexpected(std::move(layer.error()));
    edits.push_back({clip::MacroEdit::Assign{std::move(assign->target), *layer}});
  } else if (auto* remove = std::get_if<Remove>(&op)) {
    edits.push_back({clip::MacroEdit::Clear{clip::MacroSlot{std::move(remove->target), remove->layer_id}}});
  } else {
    auto& update = std::get<Update>(op);
    const clip::MacroSlot slot{update.target, update.layer_id};
    if (update.range) {
      std::array<float, 2> range = *update.range;
      // A node input without a layer has no layer to find its bounds in.
      if (const auto bounds = c.macro_target_bounds(update.target, update.layer_id.value_or(0))) {
        for (float& v : range) v = std::clamp(v, (*bounds)[0], (*bounds)[1]);
      }
      edits.push_back({clip::MacroEdit::SetRange{slot, range}});
    }
    if (update.inverted) edits.push_back({clip::MacroEdit::SetInverted{slot, *update.inverted}});
    if (update.all_layers) edits.push_back({clip::MacroEdit::SetAllLayers{slot, *update.all_layers}});
    if (edits.empty()) {
      return std::unexpected(
          ControlError{ErrorCode::BadRequest, "update needs at least one of range, inverted, all_layers"});
    }
  }
  return edits;
}

// Settles the batch with the macro's assignment list in the state that
// applied it.
struct MacroAssignmentPoller {
  std::uint64_t token = 0;
  std::uint64_t clip_id = 0;
  std::size_t macro_index = 0;

  PollAnswer operator()(const PipelineState& state) {
    auto found = clip_edits::applied_receipt(state, token);
    if (auto* answer = std::get_if<PollAnswer>(&found)) return std::move(*answer);
    if (state.project.clips) {
      for (const clip::Clip& c : *state.project.clips) {
        if (c.id == clip_id) return poll::Settled{macro_assignments_json(c, macro_index)};
      }
    }
    return poll::Failed{ControlError{ErrorCode::ClipNotFound, "clip no longer exists"}};
  }
};

}  // namespace

json::Value macro_assignments_json(const clip::Clip& c, std::size_t macro_index) {
  const clip::MacroLink& link = c.macros.links[macro_index];
  json::Array assignments;
  assignments.reserve(link.params.size());
  for (const clip::MacroParam& p : link.params) assignments.push_back(assignment_json(p));
  return sorted_object({{"macro", json::Value(static_cast<std::uint64_t>(macro_index + 1))},
                        {"value", finite_or_null(link.value)},
                        {"assignments", json::Value(std::move(assignments))}});
}

MutationResult EditMacroAssignmentMutation::apply(const ControlContext& context) && {
  auto target = context.require_target_clip(clip_id);
  if (!target) return std::unexpected(std::move(target.error()));
  const clip::Clip& c = **target;
  if (macro_index >= engine::kMacroLinkCount) {
    return std::unexpected(ControlError{ErrorCode::MacroOutOfRange,
                                        fmt::format("macro index {} out of range (1-6)", macro_index + 1)});
  }
  auto macro_edits = edits_for(context, c, std::move(op));
  if (!macro_edits) return std::unexpected(std::move(macro_edits.error()));

  std::vector<ClipEdit> edits;
  edits.reserve(macro_edits->size());
  for (clip::MacroEdit& e : *macro_edits) edits.push_back(ClipEdit::Macro{macro_index, std::move(e)});

  // Tried on a copy first: a bad edit is refused before anything is sent.
  clip::Clip copy = c;
  for (const ClipEdit& edit : edits) {
    if (auto tried = clip::apply_clip_edit(copy, edit); !tried) {
      return std::unexpected(clip_edits::clip_edit_error(tried.error()));
    }
  }
  const std::uint64_t token = next_clip_edit_token();
  return MutationOutcome(outcome::Poll{
      PipelineCommand::from(ClipCommand(ClipCommand::ApplyClipEdits{c.id, std::move(edits), token})),
      MacroAssignmentPoller{token, c.id, macro_index}});
}

}  // namespace quorvexia::runtime::macro_assignments
