// Tempo, tap, frame-rate and global-parameter requests.

#include "runtime/control/dispatch/global_state.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/control/parameter_apply/parameter_apply.hpp"
#include "runtime/control/state_view.hpp"
#include "runtime/pipeline/state.hpp"

namespace quorvexia::runtime {

namespace {

MutationResult one_command(PipelineCommand command, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.push_back(std::move(command));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

}  // namespace

MutationResult SetBpmMutation::apply(const ControlContext&) && {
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

MutationResult SetGlobalParamMutation::apply(const ControlContext& context) && {
  const PipelineState& state = context.state;
  ControlStateView view;
  view.selected_clip_id = state.selected_clip_id;
  view.clips = context.clips();
  if (state.output_groups) view.output_groups = *state.output_groups;
  view.bpm = state.bpm;
  view.blackout = state.blackout;
  view.speed = state.project.speed_multiplier;
  // A NaN would pass a clamp unchanged; it counts as 0.
  const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  auto commands = ParameterApply::apply_one(view, ControlTarget(target::GlobalOutput{param}), false, clamped);
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::GlobalParam{param}}});
}

}  // namespace quorvexia::runtime
