// The command dispatcher: every command the show thread applies passes
// here. Tracked commands are checked against the current show before
// anything changes and answered by exactly one receipt; the families go to
// their handlers, and handlers that report a change of the project document
// raise the project revision.
#include <fmt/format.h>

#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/loop/tracked_checks.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

using P = PipelineCommand;

// What the tracked path reads back after applying a command.
struct TrackedFollowUp {
  std::optional<std::vector<LayerShape>> layer_shapes;
  std::optional<std::uint64_t> clip_id;
  std::optional<std::uint64_t> clip_edit_token;
  std::optional<std::uint64_t> recording_session;
};

ClipCommand* clip_command_of(PipelineCommand& command) {
  if (auto* c = std::get_if<P::Clip>(&command.value)) return c->command.get();
  if (auto* c = std::get_if<P::ClipUi>(&command.value)) return c->command.get();
  return nullptr;
}

}  // namespace

void Pipeline::handle_command(PipelineCommand command) {
  CommandHandlers& h = *services.handlers;
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, P::RecordingSession>) {
          current_session = c.session_id;
          if (c.command) h.handle_recording_command(*this, std::move(*c.command));
          current_session = 0;
        } else if constexpr (std::is_same_v<T, P::Tracked>) {
          handle_tracked(std::move(c));
        } else if constexpr (std::is_same_v<T, P::Clip>) {
          if (c.command && h.dispatch_clip_command(*this, std::move(*c.command))) ++project_revision;
        } else if constexpr (std::is_same_v<T, P::ClipUi>) {
          if (c.command) h.handle_clip_command(*this, std::move(*c.command), c.gesture);
        } else if constexpr (std::is_same_v<T, P::Laser>) {
          h.handle_laser_command(*this, std::move(c.command));
        } else if constexpr (std::is_same_v<T, P::LaserSetup>) {
          (void)h.handle_laser_setup(*this, std::move(c.operation));
        } else if constexpr (std::is_same_v<T, P::Output>) {
          h.handle_output_command(*this, std::move(c.command));
        } else if constexpr (std::is_same_v<T, P::OutputGroup>) {
          if (h.dispatch_output_group_command(*this, std::move(c.command))) ++project_revision;
        } else if constexpr (std::is_same_v<T, P::OutputGroupUi>) {
          if (!c.command) return;
          // Only the clip and effect edits are recorded for undo; the rest
          // take the plain path.
          const std::size_t i = c.command->index();
          const bool plain = (i >= 1 && i <= output_group_command_index::kMoveLaserInGroup) ||
                             i == output_group_command_index::kSetGroupDmxPatch;
          if (plain) {
            if (h.dispatch_output_group_command(*this, std::move(*c.command))) ++project_revision;
          } else {
            h.handle_output_group_ui(*this, std::move(*c.command), c.gesture);
          }
        } else if constexpr (std::is_same_v<T, P::Control>) {
          h.handle_control_command(*this, std::move(c.command));
        } else if constexpr (std::is_same_v<T, P::CueEditUi>) {
          if (c.edit) h.handle_cue_edit_ui(*this, std::move(*c.edit), c.gesture);
        } else if constexpr (std::is_same_v<T, P::TimelineEditUi>) {
          if (c.edit) h.handle_timeline_edit_ui(*this, std::move(*c.edit), c.gesture);
        }
      },
      command.value);
}

void Pipeline::handle_tracked(PipelineCommand::Tracked tracked) {
  const std::uint64_t token = tracked.token;
  if (!tracked.command) {
    command_receipts.push(
        CommandReceipt{ControlError{ErrorCode::BadRequest, "empty tracked command"}, nullptr, token});
    return;
  }
  PipelineCommand inner = std::move(*tracked.command);

  // Laser setup answers with its own reply.
  if (auto* setup = std::get_if<P::LaserSetup>(&inner.value)) {
    auto reply = services.handlers->handle_laser_setup(*this, std::move(setup->operation));
    if (reply) {
      command_receipts.push(CommandReceipt{std::nullopt, std::move(*reply), token});
    } else {
      command_receipts.push(CommandReceipt{std::move(reply.error()), nullptr, token});
    }
    return;
  }

  TrackedFollowUp follow;
  // A recording started through the control API gets a session id of its
  // own, so its events can be told apart.
  if (auto* control = std::get_if<P::Control>(&inner.value)) {
    if (auto* rec = std::get_if<ControlCommand::Recording>(&control->command.value)) {
      if (rec->command && !rec->command->is_stop()) {
        const std::uint64_t session = next_external_recording_session_id();
        follow.recording_session = session;
        inner = PipelineCommand{P::RecordingSession{std::move(rec->command), session}};
      }
    }
  }

  if (auto refused = validate_tracked(*this, inner); !refused) {
    command_receipts.push(CommandReceipt{std::move(refused.error()), nullptr, token});
    return;
  }

  if (ClipCommand* clip = clip_command_of(inner)) {
    if (auto* replace = std::get_if<ClipCommand::ReplaceClip>(&clip->value)) {
      if (replace->token == 0) replace->token = token;
      follow.clip_edit_token = replace->token;
    } else if (auto* edits = std::get_if<ClipCommand::ApplyClipEdits>(&clip->value)) {
      if (edits->token == 0) edits->token = token;
      follow.clip_edit_token = edits->token;
    } else if (auto* convert = std::get_if<ClipCommand::ConvertLayer>(&clip->value)) {
      follow.clip_id = convert->clip_id;
    } else if (auto* draw = std::get_if<ClipCommand::ConvertLayerToDraw>(&clip->value)) {
      follow.clip_id = draw->clip_id;
    }
    if (follow.clip_id) {
      auto found = require_tracked_clip(clips, *follow.clip_id);
      if (!found) {
        command_receipts.push(CommandReceipt{std::move(found.error()), nullptr, token});
        return;
      }
      follow.layer_shapes = layer_shapes(**found);
    }
  }

  handle_command(std::move(inner));

  std::optional<ControlError> error;
  if (follow.layer_shapes) {
    auto found = require_tracked_clip(clips, *follow.clip_id);
    if (!found) {
      error = std::move(found.error());
    } else if (layer_shapes(**found) == *follow.layer_shapes) {
      error = ControlError{ErrorCode::BadRequest,
                           "layer cannot be converted; Draw conversion needs a rendered vector frame"};
    }
  } else if (follow.clip_edit_token) {
    const ClipEditReceipt* receipt = nullptr;
    for (const auto& r : clip_edit_receipts) {
      if (r.token == *follow.clip_edit_token) {
        receipt = &r;
        break;
      }
    }
    if (receipt) {
      if (receipt->status.kind == ClipEditStatus::Kind::PartiallyApplied) {
        error = ControlError{ErrorCode::BadRequest,
                             "clip edit partially applied; authoritative state must be re-read"};
      } else if (receipt->status.kind != ClipEditStatus::Kind::Applied) {
        error = services.handlers->receipt_error(receipt->status);
      }
    }
  } else if (follow.recording_session) {
    if (auto admitted = services.handlers->recording_admission_result(*this, *follow.recording_session);
        !admitted) {
      error = std::move(admitted.error());
    }
  }
  command_receipts.push(CommandReceipt{std::move(error), nullptr, token});
}

}  // namespace quorvexia::runtime
