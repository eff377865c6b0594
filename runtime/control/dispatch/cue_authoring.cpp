// The cue authoring requests.

#include "runtime/control/dispatch/cue_authoring.hpp"

#include <algorithm>

#include "engine/show/cue.hpp"
#include "runtime/control/dispatch/cue_patch.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;

PipelineCommand cue_authoring_command(CueCommand::Variant command) {
  return PipelineCommand::control(ControlCommand(ControlCommand::Cue{make_box<CueCommand>(std::move(command))}));
}

std::expected<const engine::CueList*, ControlError> require_authored_list(const ControlContext& context,
                                                                          std::uint64_t list_id) {
  const engine::CueList* list = context.state.cues ? context.state.cues->list(list_id) : nullptr;
  if (!list) return std::unexpected(ControlError{ErrorCode::CueListNotFound, "cue list not found"});
  return list;
}

std::span<const output_group::OutputGroup> published_groups(const ControlContext& context) {
  const auto& groups = context.state.output_groups;
  return groups ? std::span<const output_group::OutputGroup>(*groups) : std::span<const output_group::OutputGroup>();
}

ControlError cue_index_refusal() { return ControlError{ErrorCode::IndexOutOfBounds, "cue index out of bounds"}; }

// Settles once the published recent creations hold the request's token; a
// creation the show thread could not carry out records none, and the
// request then ends by the settlement time limit.
struct CueCreatedPoller {
  std::string key;
  std::uint64_t token = 0;

  PollAnswer operator()(const PipelineState& state) const {
    if (!state.created_cues) return poll::NotYet{};
    for (const auto& [t, id] : *state.created_cues) {
      if (t == token) return poll::Settled{sorted_object({{key, json::Value(id)}})};
    }
    return poll::NotYet{};
  }
};

MutationResult cue_creation(std::string key, std::uint64_t token, CueCommand::Variant command) {
  return MutationOutcome(outcome::Poll{cue_authoring_command(std::move(command)), CueCreatedPoller{std::move(key), token}});
}

MutationResult cue_patch_sent(CueCommand::Variant command) {
  std::vector<PipelineCommand> commands;
  commands.push_back(cue_authoring_command(std::move(command)));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::CueState{}}});
}

}  // namespace

MutationResult CreateCueListMutation::apply(const ControlContext&) && {
  if (auto checked = validate_list_patch_values(patch); !checked) return std::unexpected(std::move(checked.error()));
  const std::uint64_t token = next_clip_edit_token();
  return cue_creation("cue_list_id", token,
                      CueCommand::CreateList{token, make_box<CueListPatch>(std::move(patch))});
}

MutationResult PatchCueListMutation::apply(const ControlContext& context) && {
  if (auto list = require_authored_list(context, list_id); !list) return std::unexpected(std::move(list.error()));
  if (auto checked = validate_list_patch_values(patch); !checked) return std::unexpected(std::move(checked.error()));
  return cue_patch_sent(CueCommand::PatchList{list_id, make_box<CueListPatch>(std::move(patch))});
}

MutationResult CreateCueItemMutation::apply(const ControlContext& context) && {
  auto list = require_authored_list(context, list_id);
  if (!list) return std::unexpected(std::move(list.error()));
  if (patch.index && *patch.index > (*list)->items.size()) return std::unexpected(cue_index_refusal());
  if (auto checked = validate_item_patch_values(context.clips(), published_groups(context), patch); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  const std::uint64_t token = next_clip_edit_token();
  return cue_creation("cue_item_id", token,
                      CueCommand::CreateItem{list_id, token, make_box<CueItemPatch>(std::move(patch))});
}

MutationResult PatchCueItemMutation::apply(const ControlContext& context) && {
  auto list = require_authored_list(context, list_id);
  if (!list) return std::unexpected(std::move(list.error()));
  const auto& items = (*list)->items;
  if (std::none_of(items.begin(), items.end(), [&](const engine::CueItem& i) { return i.id == item_id; })) {
    return std::unexpected(ControlError{ErrorCode::CueItemNotFound, "cue item not found"});
  }
  if (patch.index && *patch.index >= items.size()) return std::unexpected(cue_index_refusal());
  if (auto checked = validate_item_patch_values(context.clips(), published_groups(context), patch); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return cue_patch_sent(CueCommand::PatchItem{list_id, item_id, make_box<CueItemPatch>(std::move(patch))});
}

}  // namespace quorvexia::runtime
