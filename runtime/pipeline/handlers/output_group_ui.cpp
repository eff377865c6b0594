// Output-group edits made in the GUI: clip assignments and effect edits are
// recorded as undo steps of the one group they touch; the rest take the
// plain path. The project revision moves when the handler reports a change
// of the project document, whether or not a step was recorded.
#include <variant>

#include "runtime/pipeline/command/output_group_command.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "runtime/pipeline/undo/slices.hpp"

namespace quorvexia::runtime {

namespace {

using G = OutputGroupCommand;

struct GroupCapture {
  UndoSubject subject = UndoSubject::EditEffect;
  std::optional<MergeKey> key;
};

// The subject and merge key of a recorded edit; none for the plain variants.
std::optional<GroupCapture> capture_of(const OutputGroupCommand& command,
                                       std::optional<std::uint64_t> gesture) {
  return std::visit(
      [&](const auto& c) -> std::optional<GroupCapture> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, G::SetGroupClip>) {
          return GroupCapture{c.clip_id ? UndoSubject::AssignOutput : UndoSubject::ClearOutput, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::AddEffect>) {
          return GroupCapture{UndoSubject::AddEffect, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::RemoveEffect>) {
          return GroupCapture{UndoSubject::RemoveEffect, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::MoveEffect>) {
          return GroupCapture{UndoSubject::ReorderEffects, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::SetEffectEnabled>) {
          return GroupCapture{UndoSubject::ToggleEffect, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::SetEffectRetriggerOnEnable> ||
                             std::is_same_v<C, G::SetEffectExclusiveGroup>) {
          return GroupCapture{UndoSubject::EditEffect, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::SetEffectNameOverride>) {
          return GroupCapture{UndoSubject::RenameEffect, std::nullopt};
        } else if constexpr (std::is_same_v<C, G::SetEffectGraphAndControls>) {
          return GroupCapture{UndoSubject::EditEffectGraph,
                              MergeKey{MergeKey::GroupControl{c.value, c.group}, gesture}};
        } else if constexpr (std::is_same_v<C, G::SetEffectControlValue> ||
                             std::is_same_v<C, G::SetEffectControlColor> ||
                             std::is_same_v<C, G::SetEffectControlColorRgb8> ||
                             std::is_same_v<C, G::SetEffectControlSyncRate>) {
          return GroupCapture{UndoSubject::EditEffect,
                              MergeKey{MergeKey::GroupEffect{c.slot, hash_key(c.key), c.group}, gesture}};
        } else {
          return std::nullopt;
        }
      },
      command.value);
}

}  // namespace

void CommandHandlers::handle_output_group_ui(Pipeline& p, OutputGroupCommand command,
                                             std::optional<std::uint64_t> gesture) {
  const auto capture = capture_of(command, gesture);
  const auto group = command.group_id();
  if (!capture || !group) {
    if (dispatch_output_group_command(p, std::move(command))) ++p.project_revision;
    return;
  }
  const OutputGroupSlice slice(*group);
  auto before = slice.snapshot(p);
  const UndoSelection selection_before{p.selected_cell, p.selected_layer};
  const auto started = p.clock().now();
  if (dispatch_output_group_command(p, std::move(command))) ++p.project_revision;
  auto after = slice.snapshot(p);
  if (output_group_state_eq(before, after)) return;
  p.undo_history->record(capture->key, capture->subject,
                        UndoPayload(OutputGroupPayload{std::move(before), std::move(after)}),
                        selection_before, UndoSelection{p.selected_cell, p.selected_layer}, started);
}

}  // namespace quorvexia::runtime
