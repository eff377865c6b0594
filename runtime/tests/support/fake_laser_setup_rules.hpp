// LaserSetupRules for the show thread's tests: validation refuses only what
// the test names (and unknown lasers), patches become a few plain commands,
// and every call is written down.
#pragma once

#include <fmt/format.h>
#include <string>
#include <vector>

#include "runtime/control/dispatch/laser_setup_rules.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime::testing {

class FakeLaserSetupRules final : public LaserSetupRules {
 public:
  std::expected<void, ControlError> validate(const LaserSetupOperation& operation,
                                             const PipelineState& state) const override {
    calls.push_back(fmt::format("validate {} with {} lasers", operation.index(), state.lasers->size()));
    if (refusal) return std::unexpected(*refusal);
    return {};
  }
  std::vector<PipelineCommand> laser_patch_commands(std::uint32_t laser_id,
                                                    const LaserPatch& patch) const override {
    calls.push_back(fmt::format("laser patch {}", laser_id));
    std::vector<PipelineCommand> out;
    if (patch.name) out.push_back(laser(LaserCommand::RenameLaser{laser_id, *patch.name}));
    if (patch.dac) out.push_back(laser(LaserCommand::SetLaserDac{laser_id, *patch.dac}));
    if (patch.corners) out.push_back(laser(LaserCommand::SetLaserCorners{laser_id, *patch.corners}));
    return out;
  }
  std::vector<PipelineCommand> profile_patch_commands(std::uint32_t profile_id,
                                                      const ProfilePatch& patch) const override {
    calls.push_back(fmt::format("profile patch {}", profile_id));
    std::vector<PipelineCommand> out;
    if (patch.name) out.push_back(output(OutputCommand::RenameLaserProfile{*patch.name, profile_id}));
    if (patch.pps) out.push_back(output(OutputCommand::SetLaserProfilePps{profile_id, *patch.pps}));
    if (patch.red_gamma)
      out.push_back(output(OutputCommand::SetLaserProfileRedGamma{profile_id, *patch.red_gamma}));
    return out;
  }
  std::expected<engine::laser_profile::LaserProfile, ControlError> require_profile(
      const std::vector<engine::laser_profile::LaserProfile>& profiles,
      std::uint32_t profile_id) const override {
    for (const auto& p : profiles) {
      if (p.id == profile_id) return p;
    }
    return std::unexpected(
        ControlError{ErrorCode::LaserProfileNotFound, fmt::format("laser profile {} not found", profile_id)});
  }
  ProfilePatch reset_patch(const engine::laser_profile::LaserProfile&) const override {
    ProfilePatch patch;
    patch.pps = 30000;
    patch.red_gamma = 2.2f;
    return patch;
  }

  static PipelineCommand laser(LaserCommand::Variant v) {
    return PipelineCommand{PipelineCommand::Laser{LaserCommand{std::move(v)}}};
  }
  static PipelineCommand output(OutputCommand::Variant v) {
    return PipelineCommand{PipelineCommand::Output{OutputCommand{std::move(v)}}};
  }

  std::optional<ControlError> refusal;
  mutable std::vector<std::string> calls;
};

}  // namespace quorvexia::runtime::testing
