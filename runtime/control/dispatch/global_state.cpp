// Tempo, tap, frame-rate, timecode-transport, global-parameter and
// onboarding-reset requests.

#include "runtime/control/dispatch/global_state.hpp"

#include <algorithm>
#include <cmath>

#include "engine/json/record.hpp"
#include "runtime/control/parameter_apply/parameter_apply.hpp"
#include "runtime/control/state_view.hpp"
#include "runtime/pipeline/state/state.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

namespace {

MutationResult one_command(PipelineCommand command, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.push_back(std::move(command));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

PipelineCommand transport(TimecodeCommand::Variant command) {
  return PipelineCommand::control(ControlCommand(ControlCommand::Timecode{TimecodeCommand{std::move(command)}}));
}

const engine::json::EnumSpec kOnboardingScopeSpec{kResetOnboardingScopeNames};

// The view the controllers' parameter mapping reads, from the published
// state: the same values the show thread's own view holds.
ControlStateView published_view(const ControlContext& context) {
  const PipelineState& state = context.state;
  ControlStateView view;
  view.selected_clip_id = state.selected_clip_id;
  view.selected_layer_id = state.selected_layer_id;
  view.timecode_rate = state.timecode_rate;
  view.timecode_length_frames = state.timeline_end_frame.value_or(sync::max_position(state.timecode_rate));
  view.timecode_position_frames = state.timecode_position;
  view.speed = state.project.speed_multiplier;
  view.bpm = state.bpm;
  view.blackout = state.blackout;
  view.cue_list_loop = state.cue_loop_enabled();
  view.audio_muted = state.project.timeline.audio_muted;
  view.cue_list_playing = state.cue_playback == CuePlayback::Playing;
  view.timecode_playing = state.timecode_playing;
  view.clips = context.clips();
  if (state.output_groups) view.output_groups = *state.output_groups;
  return view;
}

}  // namespace

MutationResult SetBpmMutation::apply(const ControlContext&) && {
  // The show thread's clamp would let a NaN through to the beat clock.
  if (!std::isfinite(bpm)) return std::unexpected(ControlError{ErrorCode::BadRequest, "bpm must be finite"});
  return one_command(PipelineCommand::control(ControlCommand(ControlCommand::SetBpm{bpm})),
                     Snapshot{snapshot::Bpm{}});
}

MutationResult SetFpsMutation::apply(const ControlContext&) && {
  return one_command(PipelineCommand::control(ControlCommand(ControlCommand::SetFps{fps})),
                     Snapshot{snapshot::Fps{}});
}

MutationResult TapTempoMutation::apply(const ControlContext&) && {
  return one_command(PipelineCommand::control(ControlCommand(ControlCommand::TapTempo{})),
                     Snapshot{snapshot::Bpm{}});
}

MutationResult ResyncBpmMutation::apply(const ControlContext&) && {
  return one_command(PipelineCommand::control(ControlCommand(ControlCommand::ResyncBeat{})),
                     Snapshot{snapshot::Bpm{}});
}

MutationResult TimecodePlayMutation::apply(const ControlContext&) && {
  return one_command(transport(TimecodeCommand::Play{}), Snapshot{snapshot::Empty{}});
}

MutationResult TimecodePauseMutation::apply(const ControlContext&) && {
  return one_command(transport(TimecodeCommand::Pause{}), Snapshot{snapshot::Empty{}});
}

MutationResult TimecodeStopRewindMutation::apply(const ControlContext& context) && {
  std::vector<PipelineCommand> commands;
  commands.push_back(transport(TimecodeCommand::Stop{}));
  commands.push_back(transport(TimecodeCommand::Seek{TimecodePosition{0, context.state.timecode_rate}}));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

MutationResult TimecodeSetLoopMutation::apply(const ControlContext&) && {
  return one_command(transport(TimecodeCommand::SetLoop{enabled}), Snapshot{snapshot::Empty{}});
}

MutationResult TimecodeSeekFrameMutation::apply(const ControlContext& context) && {
  const PipelineState& state = context.state;
  const std::uint64_t limit = state.timeline_end_frame.value_or(sync::max_position(state.timecode_rate));
  return one_command(transport(TimecodeCommand::Seek{TimecodePosition{std::min(frame, limit), state.timecode_rate}}),
                     Snapshot{snapshot::TimecodePosition{}});
}

engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ResetOnboardingScope& out) {
  return engine::json::read_enum(r, v, kOnboardingScopeSpec, out);
}

void write_json(engine::json::Writer& w, ResetOnboardingScope scope) { engine::json::write_enum(w, kOnboardingScopeSpec, scope); }

MutationResult ResetOnboardingMutation::apply(const ControlContext&) && {
  ResetOnboardingFlags flags;
  const bool all = scopes.empty() || std::ranges::find(scopes, ResetOnboardingScope::All) != scopes.end();
  auto is = [&](ResetOnboardingScope scope) { return all || std::ranges::find(scopes, scope) != scopes.end(); };
  using S = ResetOnboardingScope;
  flags.welcome = is(S::Welcome);
  flags.agreement = is(S::Agreement);
  flags.assign_output_hint = is(S::AssignOutputHint);
  flags.missing_laser_hint = is(S::MissingLaserHint);
  flags.modulation_drag_hint = is(S::ModulationDragHint);
  flags.laser_receiver_hint = is(S::LaserReceiverHint);
  flags.node_graph_tour = is(S::NodeGraphTour);
  flags.laser_setup_tour = is(S::LaserSetupTour);
  flags.shape_3d_tour = is(S::Shape3dTour);
  flags.effects_tour = is(S::EffectsTour);
  flags.library_tour = is(S::LibraryTour);
  flags.timeline_tour = is(S::TimelineTour);
  return MutationOutcome(outcome::ResetOnboarding{flags});
}

MutationResult SetGlobalParamMutation::apply(const ControlContext& context) && {
  if (!std::isfinite(value)) {
    return std::unexpected(ControlError{ErrorCode::BadRequest, "value is not a finite number"});
  }
  const ControlStateView view = published_view(context);
  const float clamped = std::clamp(value, 0.0f, 1.0f);
  auto commands = ParameterApply::apply_one(view, ControlTarget(target::GlobalOutput{param}), false, clamped);
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::GlobalParam{param}}});
}

}  // namespace quorvexia::runtime
