// PipelineCommand's constructors, the GUI wrappers of the undoable families,
// and the pinned variant positions.
#include "runtime/pipeline/command/pipeline_command.hpp"

#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"

namespace quorvexia::runtime {

namespace pipeline_command_positions {

template <class V, class Alt, std::size_t I>
constexpr bool at_position = std::is_same_v<std::variant_alternative_t<I, V>, Alt>;

using P = PipelineCommand::Variant;
namespace pi = pipeline_command_index;
static_assert(at_position<P, PipelineCommand::RecordingSession, pi::kRecordingSession>);
static_assert(at_position<P, PipelineCommand::Tracked, pi::kTracked>);
static_assert(at_position<P, PipelineCommand::Clip, pi::kClip>);
static_assert(at_position<P, PipelineCommand::ClipUi, pi::kClipUi>);
static_assert(at_position<P, PipelineCommand::Laser, pi::kLaser>);
static_assert(at_position<P, PipelineCommand::LaserSetup, pi::kLaserSetup>);
static_assert(at_position<P, PipelineCommand::Output, pi::kOutput>);
static_assert(at_position<P, PipelineCommand::OutputGroup, pi::kOutputGroup>);
static_assert(at_position<P, PipelineCommand::OutputGroupUi, pi::kOutputGroupUi>);
static_assert(at_position<P, PipelineCommand::Control, pi::kControl>);
static_assert(at_position<P, PipelineCommand::CueEditUi, pi::kCueEditUi>);
static_assert(at_position<P, PipelineCommand::TimelineEditUi, pi::kTimelineEditUi>);
static_assert(std::variant_size_v<P> == 12);

using C = ClipCommand::Variant;
namespace ci = clip_command_index;
static_assert(at_position<C, ClipCommand::ReplaceClip, ci::kReplaceClip>);
static_assert(at_position<C, ClipCommand::ApplyClipEdits, ci::kApplyClipEdits>);
static_assert(at_position<C, ClipCommand::SelectClip, ci::kSelectClip>);
static_assert(at_position<C, ClipCommand::PasteClip, ci::kPasteClip>);
static_assert(at_position<C, ClipCommand::DeleteClip, ci::kDeleteClip>);
static_assert(at_position<C, ClipCommand::FocusExternalClip, ci::kFocusExternalClip>);
static_assert(at_position<C, ClipCommand::SetDrawProvisional, ci::kSetDrawProvisional>);
static_assert(at_position<C, ClipCommand::Undo, ci::kUndo>);
static_assert(at_position<C, ClipCommand::Redo, ci::kRedo>);
static_assert(std::variant_size_v<C> == 28);

using O = OutputCommand::Variant;
namespace oi = output_command_index;
static_assert(at_position<O, OutputCommand::SetSpeedMultiplier, oi::kSetSpeedMultiplier>);
static_assert(at_position<O, OutputCommand::SetLaserProfileRed, oi::kSetLaserProfileRed>);
static_assert(
    at_position<O, OutputCommand::SetLaserProfileBlankAfterTravel, oi::kSetLaserProfileBlankAfterTravel>);
static_assert(at_position<O, OutputCommand::SetLaserProfileRedGamma, oi::kSetLaserProfileRedGamma>);
static_assert(at_position<O, OutputCommand::ImportLaserConfig, oi::kImportLaserConfig>);
static_assert(std::variant_size_v<O> == 38);

static_assert(std::variant_size_v<LaserCommand::Variant> == 19);

using G = OutputGroupCommand::Variant;
namespace gi = output_group_command_index;
static_assert(at_position<G, OutputGroupCommand::SetGroupClip, gi::kSetGroupClip>);
static_assert(at_position<G, OutputGroupCommand::AddOutputGroup, gi::kAddOutputGroup>);
static_assert(at_position<G, OutputGroupCommand::RemoveOutputGroup, gi::kRemoveOutputGroup>);
static_assert(at_position<G, OutputGroupCommand::MoveLaserInGroup, gi::kMoveLaserInGroup>);
static_assert(at_position<G, OutputGroupCommand::AddEffect, gi::kAddEffect>);
static_assert(at_position<G, OutputGroupCommand::SetGroupDmxPatch, gi::kSetGroupDmxPatch>);
static_assert(std::variant_size_v<G> == 26);

using K = ControlCommand::Variant;
namespace ki = control_command_index;
static_assert(at_position<K, ControlCommand::SetBpm, ki::kSetBpm>);
static_assert(at_position<K, ControlCommand::TapTempo, ki::kTapTempo>);
static_assert(at_position<K, ControlCommand::SetBpmSource, ki::kSetBpmSource>);
static_assert(at_position<K, ControlCommand::SetMasterDmxPatch, ki::kSetMasterDmxPatch>);
static_assert(at_position<K, ControlCommand::Recording, ki::kRecording>);
static_assert(at_position<K, ControlCommand::ReplaceProject, ki::kReplaceProject>);
static_assert(at_position<K, ControlCommand::ApplyTimecodeSetting, ki::kApplyTimecodeSetting>);
static_assert(at_position<K, ControlCommand::RestoreProjectSettings, ki::kRestoreProjectSettings>);
static_assert(at_position<K, ControlCommand::Cue, ki::kCue>);
static_assert(at_position<K, ControlCommand::CueEdit, ki::kCueEdit>);
static_assert(at_position<K, ControlCommand::Timecode, ki::kTimecode>);
static_assert(at_position<K, ControlCommand::Timeline, ki::kTimeline>);
static_assert(at_position<K, ControlCommand::TimelineEdit, ki::kTimelineEdit>);
static_assert(at_position<K, ControlCommand::Audio, ki::kAudio>);
static_assert(at_position<K, ControlCommand::AudioInput, ki::kAudioInput>);
static_assert(std::variant_size_v<K> == 34);

static_assert(at_position<CueCommand::Variant, CueCommand::SelectList, cue_command_index::kSelectList>);
static_assert(at_position<CueCommand::Variant, CueCommand::ReplaceState, cue_command_index::kReplaceState>);
static_assert(at_position<CueCommand::Variant, CueCommand::RemoveItem, cue_command_index::kRemoveItem>);
static_assert(std::variant_size_v<CueEdit::Variant> == 23);
static_assert(std::variant_size_v<TimelineEdit::Variant> == 40);
static_assert(at_position<TimecodeCommand::Variant, TimecodeCommand::ToggleLockClipPlayback,
                          timecode_command_index::kToggleLockClipPlayback>);
static_assert(at_position<TimecodeCommand::Variant, TimecodeCommand::SetLoopClip,
                          timecode_command_index::kSetLoopClip>);

// Commands are moved through channels by the thousand: the large families
// travel boxed, so a command stays about the size of an inline group command.
static_assert(sizeof(PipelineCommand) <= sizeof(OutputGroupCommand) + 16);

}  // namespace pipeline_command_positions

PipelineCommand PipelineCommand::from(ClipCommand command) {
  return PipelineCommand{Clip{make_box<ClipCommand>(std::move(command))}};
}

PipelineCommand PipelineCommand::control(ControlCommand command) {
  return PipelineCommand{Control{std::move(command)}};
}

PipelineCommand PipelineCommand::tracked(PipelineCommand command, std::uint64_t token) {
  return PipelineCommand{Tracked{make_box<PipelineCommand>(std::move(command)), token}};
}

PipelineCommand ClipCommand::into_ui() && {
  return PipelineCommand{PipelineCommand::ClipUi{std::nullopt, make_box<ClipCommand>(std::move(*this))}};
}
PipelineCommand ClipCommand::into_ui_gesture(std::uint64_t gesture) && {
  return PipelineCommand{PipelineCommand::ClipUi{gesture, make_box<ClipCommand>(std::move(*this))}};
}
PipelineCommand OutputGroupCommand::into_ui() && {
  return PipelineCommand{
      PipelineCommand::OutputGroupUi{std::nullopt, make_box<OutputGroupCommand>(std::move(*this))}};
}
PipelineCommand OutputGroupCommand::into_ui_gesture(std::uint64_t gesture) && {
  return PipelineCommand{
      PipelineCommand::OutputGroupUi{gesture, make_box<OutputGroupCommand>(std::move(*this))}};
}
PipelineCommand CueEdit::into_ui() && {
  return PipelineCommand{PipelineCommand::CueEditUi{std::nullopt, make_box<CueEdit>(std::move(*this))}};
}
PipelineCommand CueEdit::into_ui_gesture(std::uint64_t gesture) && {
  return PipelineCommand{PipelineCommand::CueEditUi{gesture, make_box<CueEdit>(std::move(*this))}};
}
PipelineCommand TimelineEdit::into_ui() && {
  return PipelineCommand{
      PipelineCommand::TimelineEditUi{std::nullopt, make_box<TimelineEdit>(std::move(*this))}};
}
PipelineCommand TimelineEdit::into_ui_gesture(std::uint64_t gesture) && {
  return PipelineCommand{PipelineCommand::TimelineEditUi{gesture, make_box<TimelineEdit>(std::move(*this))}};
}

}  // namespace quorvexia::runtime
