// The cue playback requests.

#include "runtime/control/dispatch/cue.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/show/cue.hpp"
#include "runtime/pipeline/command/cue_command.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;

PipelineCommand cue_control_command(CueCommand::Variant command) {
  return PipelineCommand::control(ControlCommand(ControlCommand::Cue{make_box<CueCommand>(std::move(command))}));
}

MutationResult send_cue_commands(std::vector<PipelineCommand> commands, Snapshot snapshot) {
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

MutationResult cue_transport(CueCommand::Variant command) {
  std::vector<PipelineCommand> commands;
  commands.push_back(cue_control_command(std::move(command)));
  return send_cue_commands(std::move(commands), Snapshot{snapshot::CueState{}});
}

std::expected<const engine::CueList*, ControlError> require_cue_list(const ControlContext& context,
                                                                 std::uint64_t list_id) {
  const engine::CueList* list = context.state.cues ? context.state.cues->list(list_id) : nullptr;
  if (!list) {
    return std::unexpected(ControlError{ErrorCode::CueListNotFound, fmt::format("cue list {} not found", list_id)});
  }
  return list;
}

Snapshot cue_id_reply(std::string_view key, std::uint64_t id) {
  return Snapshot{snapshot::Json{sorted_object({{std::string(key), json::Value(id)}})}};
}

}  // namespace

MutationResult CueGoToMutation::apply(const ControlContext& context) && {
  auto list = require_cue_list(context, list_id);
  if (!list) return std::unexpected(std::move(list.error()));
  if (index >= (*list)->items.size()) {
    return std::unexpected(
        ControlError{ErrorCode::CueItemNotFound, fmt::format("cue item index {} out of range", index)});
  }
  std::vector<PipelineCommand> commands;
  commands.push_back(cue_control_command(CueCommand::SelectList{list_id}));
  commands.push_back(cue_control_command(CueCommand::Play{index}));
  return send_cue_commands(std::move(commands), Snapshot{snapshot::CueState{}});
}

MutationResult CuePlayMutation::apply(const ControlContext&) && { return cue_transport(CueCommand::Play{}); }
MutationResult CuePauseMutation::apply(const ControlContext&) && { return cue_transport(CueCommand::Pause{}); }
MutationResult CueStopMutation::apply(const ControlContext&) && { return cue_transport(CueCommand::Stop{}); }
MutationResult CueNextMutation::apply(const ControlContext&) && { return cue_transport(CueCommand::Next{}); }
MutationResult CuePreviousMutation::apply(const ControlContext&) && { return cue_transport(CueCommand::Previous{}); }

MutationResult SelectCueListMutation::apply(const ControlContext& context) && {
  if (auto list = require_cue_list(context, list_id); !list) return std::unexpected(std::move(list.error()));
  std::vector<PipelineCommand> commands;
  commands.push_back(cue_control_command(CueCommand::SelectList{list_id}));
  return send_cue_commands(std::move(commands), cue_id_reply("cue_list_id", list_id));
}

MutationResult DeleteCueListMutation::apply(const ControlContext& context) && {
  if (auto list = require_cue_list(context, list_id); !list) return std::unexpected(std::move(list.error()));
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand::control(
      ControlCommand(ControlCommand::CueEdit{make_box<CueEdit>(CueEdit::RemoveCueList{list_id})})));
  return send_cue_commands(std::move(commands), cue_id_reply("deleted", list_id));
}

MutationResult DeleteCueItemMutation::apply(const ControlContext& context) && {
  auto list = require_cue_list(context, list_id);
  if (!list) return std::unexpected(std::move(list.error()));
  const auto& items = (*list)->items;
  if (std::none_of(items.begin(), items.end(), [&](const engine::CueItem& i) { return i.id == item_id; })) {
    return std::unexpected(
        ControlError{ErrorCode::CueItemNotFound, fmt::format("cue item {} not found", item_id)});
  }
  std::vector<PipelineCommand> commands;
  commands.push_back(cue_control_command(CueCommand::RemoveItem{list_id, item_id}));
  return send_cue_commands(std::move(commands), cue_id_reply("deleted", item_id));
}

}  // namespace quorvexia::runtime
