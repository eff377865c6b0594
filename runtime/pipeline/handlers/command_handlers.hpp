// The command handlers the dispatcher hands each family to, and the checks
// of other subsystems that the validation of tracked commands calls. The
// handler issues fill them in; until then a command without its handler is
// logged and changes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "runtime/control/dispatch/error.hpp"
#include "runtime/pipeline/command/box.hpp"

namespace quorvexia::engine::json {
struct Value;
}  // namespace quorvexia::engine::json

namespace quorvexia::runtime {

class Pipeline;
struct ClipCommand;
struct ClipEditStatus;
struct ControlCommand;
struct CueCommand;
struct CueEdit;
struct LaserCommand;
struct LaserSetupOperation;
struct OutputCommand;
struct OutputGroupCommand;
struct RecordingCommand;
struct TimelineEdit;

using LaserSetupReply = std::expected<std::shared_ptr<const engine::json::Value>, ControlError>;

class CommandHandlers {
 public:
  virtual ~CommandHandlers() = default;

  // True when the project document changed.
  virtual bool dispatch_clip_command(Pipeline& p, ClipCommand command);
  // A GUI clip command, recorded for undo by the handler itself.
  virtual void handle_clip_command(Pipeline& p, ClipCommand command, std::optional<std::uint64_t> gesture);
  virtual void handle_laser_command(Pipeline& p, LaserCommand command);
  virtual LaserSetupReply handle_laser_setup(Pipeline& p, Box<LaserSetupOperation> operation);
  virtual void handle_output_command(Pipeline& p, OutputCommand command);
  // True when the project document changed.
  virtual bool dispatch_output_group_command(Pipeline& p, OutputGroupCommand command);
  // The GUI paths with undo capture of output groups, cue edits and
  // timeline edits.
  virtual void handle_output_group_ui(Pipeline& p, OutputGroupCommand command,
                                      std::optional<std::uint64_t> gesture);
  virtual void handle_cue_edit_ui(Pipeline& p, CueEdit edit, std::optional<std::uint64_t> gesture);
  virtual void handle_timeline_edit_ui(Pipeline& p, TimelineEdit edit, std::optional<std::uint64_t> gesture);
  virtual void handle_control_command(Pipeline& p, ControlCommand command);
  virtual void handle_recording_command(Pipeline& p, RecordingCommand command);

  // Checks of tracked commands that belong to other subsystems.
  virtual std::expected<void, ControlError> validate_timeline_edit(const Pipeline& p,
                                                                   const TimelineEdit& edit);
  virtual std::expected<void, ControlError> validate_cue_patch(const Pipeline& p, const CueCommand& command);
  // Recording admission: whether a recorder is active or pending, whether
  // a new recording may start (else the reason), and the admission outcome
  // of a session just started.
  virtual bool recording_in_progress(const Pipeline& p);
  virtual std::expected<void, std::string> recording_admission(const Pipeline& p);
  virtual std::expected<void, ControlError> recording_admission_result(const Pipeline& p,
                                                                       std::uint64_t session);
  // Audio input devices known now, besides the timeline's audio track.
  virtual bool audio_input_device_exists(const Pipeline& p, const std::string& name);
  // The error the control API makes of a clip-edit status that is neither
  // applied nor partly applied.
  virtual ControlError receipt_error(const ClipEditStatus& status);
};

}  // namespace quorvexia::runtime
