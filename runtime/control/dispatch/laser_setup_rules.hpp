// What the show thread's laser-setup handler needs of the laser-setup
// request layer: the check of an operation against a state, the commands a
// patch becomes, the profile look-up and the factory-values patch. The
// request layer implements it; the handler only calls it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/laser_setup.hpp"

namespace quorvexia::runtime {

struct PipelineCommand;
struct PipelineState;

class LaserSetupRules {
 public:
  virtual ~LaserSetupRules() = default;
  // Nothing when the operation may go ahead against this state.
  virtual std::expected<void, ControlError> validate(const LaserSetupOperation& operation,
                                                     const PipelineState& state) const = 0;
  // One command per field the patch names, in a fixed order.
  virtual std::vector<PipelineCommand> laser_patch_commands(std::uint32_t laser_id,
                                                            const LaserPatch& patch) const = 0;
  virtual std::vector<PipelineCommand> profile_patch_commands(std::uint32_t profile_id,
                                                              const ProfilePatch& patch) const = 0;
  // The profile with the id, or a not-found error.
  virtual std::expected<engine::laser_profile::LaserProfile, ControlError> require_profile(
      const std::vector<engine::laser_profile::LaserProfile>& profiles, std::uint32_t profile_id) const = 0;
  // Every tuning value back to the factory value; the name is not part of it.
  virtual ProfilePatch reset_patch(const engine::laser_profile::LaserProfile& profile) const = 0;
};

// The request layer's rules (laser_setup_requests.cpp): the same checks and
// commands the requests use, for the show thread's handler.
std::shared_ptr<const LaserSetupRules> make_laser_setup_rules();

}  // namespace quorvexia::runtime
