// DAC arming and routing requests.

#include "runtime/control/dispatch/dac.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <vector>

#include "engine/laser/laser.hpp"
#include "runtime/control/dispatch/dto.hpp"
#include "runtime/dac/arming_gate.hpp"

namespace quorvexia::runtime {

namespace {

template <class T>
std::span<const T> items(const Shared<std::vector<T>>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

bool is_virtual(const DacState& dac) { return dac_kind_name(dac.device.dac_type) == "virtual"; }

PipelineCommand output(OutputCommand::Variant command) {
  return PipelineCommand(PipelineCommand::Output{OutputCommand(std::move(command))});
}

MutationResult arming(const ControlContext& context, const std::optional<std::string>& dac, bool arm) {
  auto name = resolve_dac_name(context.state, dac);
  if (!name) return std::unexpected(std::move(name.error()));
  std::vector<PipelineCommand> commands;
  if (arm) {
    commands.push_back(output(OutputCommand::ArmDac{*name}));
  } else {
    commands.push_back(output(OutputCommand::DisarmDac{*name}));
  }
  return MutationOutcome(
      outcome::Commands{std::move(commands), Snapshot{snapshot::DacArm{std::move(*name), arm}}});
}

}  // namespace

std::expected<std::string, ControlError> resolve_dac_name(const PipelineState& state,
                                                          const std::optional<std::string>& dac) {
  const auto dacs = items(state.dacs);
  if (dac) {
    for (const DacState& d : dacs) {
      if (d.device.stable_id == *dac) return *dac;
    }
    return std::unexpected(ControlError{ErrorCode::DacNotFound, fmt::format("dac '{}' not found", *dac)});
  }
  const DacState* pick = nullptr;
  for (const DacState& d : dacs) {
    if (is_virtual(d)) continue;
    if (d.connected) return d.device.stable_id;
    if (!pick) pick = &d;
  }
  if (pick) return pick->device.stable_id;
  return std::unexpected(ControlError{ErrorCode::DacNotFound, "no DAC available"});
}

bool effective_armed(const PipelineState& state, const engine::laser::Laser& laser) {
  if (!laser.dac) return false;
  for (const auto& a : items(state.dac_arming)) {
    if (a.dac_name == *laser.dac) return a.armed;
  }
  return false;
}

MutationResult ArmDacMutation::apply(const ControlContext& context) && { return arming(context, dac, true); }

MutationResult DisarmDacMutation::apply(const ControlContext& context) && {
  return arming(context, dac, false);
}

MutationResult ArmAllDacsMutation::apply(const ControlContext& context) && {
  const auto lasers = items(context.state.lasers);
  std::vector<std::string> taken;
  for (const DacState& d : items(context.state.dacs)) {
    const std::string& name = d.device.stable_id;
    if (!d.connected || std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
    const bool drives_a_laser =
        std::any_of(lasers.begin(), lasers.end(), [&](const auto& l) { return l.dac && *l.dac == name; });
    if (drives_a_laser) taken.push_back(name);
  }
  std::vector<PipelineCommand> commands;
  commands.reserve(taken.size());
  for (auto& name : taken) commands.push_back(output(OutputCommand::ArmDac{std::move(name)}));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{}});
}

MutationResult DisarmAllDacsMutation::apply(const ControlContext& context) && {
  std::vector<PipelineCommand> commands;
  for (const auto& a : items(context.state.dac_arming)) {
    if (a.armed) commands.push_back(output(OutputCommand::DisarmDac{a.dac_name}));
  }
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{}});
}

MutationResult RouteClipToDacMutation::apply(const ControlContext& context) && {
  auto name = resolve_dac_name(context.state, dac_name);
  if (!name) return std::unexpected(std::move(name.error()));
  const auto lasers = items(context.state.lasers);
  const auto laser =
      std::find_if(lasers.begin(), lasers.end(), [&](const auto& l) { return l.dac && *l.dac == *name; });
  if (laser == lasers.end()) {
    return std::unexpected(
        ControlError{ErrorCode::NoLaserBoundToDac, fmt::format("no laser is bound to DAC '{}'", *name)});
  }
  const auto groups = items(context.state.output_groups);
  const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
    return std::find(g.laser_ids.begin(), g.laser_ids.end(), laser->id) != g.laser_ids.end();
  });
  if (group == groups.end()) {
    return std::unexpected(ControlError{
        ErrorCode::LaserNotInOutputGroup,
        fmt::format("laser {} (bound to DAC '{}') is not in any output group", laser->id, *name)});
  }
  const std::optional<std::uint64_t> clip = clip_id ? clip_id : context.state.selected_clip_id;
  if (!clip) {
    return std::unexpected(ControlError{ErrorCode::ClipNotFound, "no clip_id provided and no clip selected"});
  }
  if (auto found = context.require_clip(*clip); !found) return std::unexpected(std::move(found.error()));
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand(
      PipelineCommand::OutputGroup{OutputGroupCommand(OutputGroupCommand::SetGroupClip{*clip, group->id})}));
  return MutationOutcome(
      outcome::Commands{std::move(commands),
                        Snapshot{snapshot::ClipRoutedToDac{std::move(*name), laser->id, group->id, *clip}}});
}

}  // namespace quorvexia::runtime
