// The command handlers: each family goes to its handler module; a family
// whose handler is not built yet is logged at debug level and changes
// nothing.
#include "runtime/pipeline/handlers/command_handlers.hpp"

#include "runtime/pipeline/recording/control.hpp"

#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/control/dispatch/cue_patch.hpp"
#include "runtime/control/dispatch/laser_setup.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/handlers/control_commands.hpp"
#include "runtime/pipeline/handlers/laser_commands.hpp"
#include "runtime/pipeline/handlers/laser_setup.hpp"
#include "runtime/pipeline/handlers/output_commands.hpp"
#include "runtime/pipeline/handlers/output_group_commands.hpp"
#include "runtime/pipeline/handlers/timeline_edits.hpp"
#include "runtime/pipeline/handlers/ui_edits.hpp"
#include "runtime/pipeline/pipeline.hpp"

#include <algorithm>

namespace quorvexia::runtime {

void CommandHandlers::handle_laser_command(Pipeline& p, LaserCommand command) {
  handlers::handle_laser_command(p, std::move(command));
}
LaserSetupReply CommandHandlers::handle_laser_setup(Pipeline& p, Box<LaserSetupOperation> operation) {
  if (!operation) return std::unexpected(ControlError{ErrorCode::BadRequest, "empty laser setup operation"});
  return handlers::handle_laser_setup(p, std::move(*operation));
}
void CommandHandlers::handle_output_command(Pipeline& p, OutputCommand command) {
  handlers::handle_output_command(p, std::move(command));
}
bool CommandHandlers::dispatch_output_group_command(Pipeline& p, OutputGroupCommand command) {
  return handlers::dispatch_output_group_command(p, std::move(command));
}
void CommandHandlers::handle_cue_edit_ui(Pipeline& p, CueEdit edit, std::optional<std::uint64_t> gesture) {
  runtime::handle_cue_edit_ui(p, std::move(edit), gesture);
}
void CommandHandlers::handle_timeline_edit_ui(Pipeline& p, TimelineEdit edit,
                                              std::optional<std::uint64_t> gesture) {
  runtime::handle_timeline_edit_ui(p, std::move(edit), gesture);
}
void CommandHandlers::handle_control_command(Pipeline& p, ControlCommand command) {
  runtime::handle_control_command(p, std::move(command));
}
void CommandHandlers::handle_recording_command(Pipeline& p, RecordingCommand command) {
  ::quorvexia::runtime::handle_recording_command(p, std::move(command));
}
std::expected<void, ControlError> CommandHandlers::validate_timeline_edit(const Pipeline& p,
                                                                          const TimelineEdit& edit) {
  return runtime::validate_timeline_edit(p, edit);
}
// The same checks the control requests run against the published state, run
// here against the show's own: the state may have changed since.
std::expected<void, ControlError> CommandHandlers::validate_cue_patch(const Pipeline& p, const CueCommand& command) {
  const CueItemPatch* item = nullptr;
  const CueListPatch* list = nullptr;
  if (const auto* c = std::get_if<CueCommand::CreateItem>(&command.value)) item = c->patch.get();
  if (const auto* c = std::get_if<CueCommand::PatchItem>(&command.value)) item = c->patch.get();
  if (const auto* c = std::get_if<CueCommand::CreateList>(&command.value)) list = c->patch.get();
  if (const auto* c = std::get_if<CueCommand::PatchList>(&command.value)) list = c->patch.get();
  if (item) return validate_item_patch_values(p.clips, p.output_groups->group_list(), *item);
  if (list) return validate_list_patch_values(*list);
  return {};
}
bool CommandHandlers::recording_in_progress(const Pipeline& p) { return p.recording.writer_count() > 0; }
std::expected<void, std::string> CommandHandlers::recording_admission(const Pipeline& p) {
  if (auto refused = p.recording.admission_error()) return std::unexpected(std::move(*refused));
  return {};
}
std::expected<void, ControlError> CommandHandlers::recording_admission_result(const Pipeline& p,
                                                                              std::uint64_t session) {
  return p.recording.admission_result(session);
}
bool CommandHandlers::audio_input_device_exists(const Pipeline& p, const std::string& name) {
  const auto& devices = p.audio_input_devices;
  return std::find(devices.begin(), devices.end(), name) != devices.end();
}
ControlError CommandHandlers::receipt_error(const ClipEditStatus& status) {
  return clip_edits::receipt_error(status);
}

}  // namespace quorvexia::runtime
