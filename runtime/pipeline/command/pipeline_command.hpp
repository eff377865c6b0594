// PipelineCommand: the one message that carries a change of the show from the
// GUI, the host services and the control API into the show thread, with the
// classification of each command by what it does to the project document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "runtime/pipeline/command/box.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/command/output_group_command.hpp"

namespace quorvexia::runtime {

struct ClipCommand;
struct CueEdit;
struct TimelineEdit;
// One laser-setup request of the control API (create, update, paste or delete
// lasers, zones and profiles, import a configuration, drive test patterns).
struct LaserSetupOperation;

// What a command does to the project document.
enum class ProjectEffect : std::uint8_t {
  Edit = 0,      // changes it; counted as a project edit
  Document = 1,  // replaces it or marks its saved state; not counted
  NoEffect = 2,  // live playback, selection, devices, controllers, previews
};

struct PipelineCommand {
  struct RecordingSession {
    Box<RecordingCommand> command;
    std::uint64_t session_id = 0;  // the recording events of this command carry it
  };
  struct Tracked {
    Box<PipelineCommand> command;
    std::uint64_t token = 0;  // the receipt token
  };
  struct Clip {
    Box<ClipCommand> command;
  };
  struct ClipUi {
    std::optional<std::uint64_t> gesture;
    Box<ClipCommand> command;
  };
  struct Laser {
    LaserCommand command;
  };
  struct LaserSetup {
    Box<LaserSetupOperation> operation;
  };
  struct Output {
    OutputCommand command;
  };
  struct OutputGroup {
    OutputGroupCommand command;
  };
  struct OutputGroupUi {
    std::optional<std::uint64_t> gesture;
    Box<OutputGroupCommand> command;
  };
  struct Control {
    ControlCommand command;
  };
  struct CueEditUi {
    std::optional<std::uint64_t> gesture;
    Box<runtime::CueEdit> edit;
  };
  struct TimelineEditUi {
    std::optional<std::uint64_t> gesture;
    Box<runtime::TimelineEdit> edit;
  };

  using Variant = std::variant<RecordingSession, Tracked, Clip, ClipUi, Laser, LaserSetup, Output,
                               OutputGroup, OutputGroupUi, Control, CueEditUi, TimelineEditUi>;
  Variant value;

  PipelineCommand(Variant v);
  PipelineCommand(PipelineCommand&&) noexcept;
  PipelineCommand& operator=(PipelineCommand&&) noexcept;
  ~PipelineCommand();
  std::size_t index() const { return value.index(); }

  // A plain (unrecorded) clip command.
  static PipelineCommand from(ClipCommand command);
  // A control command; a tracked wrapper around a command.
  static PipelineCommand control(ControlCommand command);
  static PipelineCommand tracked(PipelineCommand command, std::uint64_t token);

  // Pure classification, looking through tracked wrappers at any depth.
  ProjectEffect project_effect() const;
};

// Positions of the top-level variants; undo grouping and the project effect
// rules depend on them.
namespace pipeline_command_index {
inline constexpr std::size_t kRecordingSession = 0;
inline constexpr std::size_t kTracked = 1;
inline constexpr std::size_t kClip = 2;
inline constexpr std::size_t kClipUi = 3;
inline constexpr std::size_t kLaser = 4;
inline constexpr std::size_t kLaserSetup = 5;
inline constexpr std::size_t kOutput = 6;
inline constexpr std::size_t kOutputGroup = 7;
inline constexpr std::size_t kOutputGroupUi = 8;
inline constexpr std::size_t kControl = 9;
inline constexpr std::size_t kCueEditUi = 10;
inline constexpr std::size_t kTimelineEditUi = 11;
}  // namespace pipeline_command_index

// The project effect of each family on its own.
ProjectEffect project_effect_of(const ClipCommand& command);
ProjectEffect project_effect_of(const OutputCommand& command);
ProjectEffect project_effect_of(const OutputGroupCommand& command);
ProjectEffect project_effect_of(const ControlCommand& command);

}  // namespace quorvexia::runtime
