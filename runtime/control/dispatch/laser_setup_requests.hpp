// Laser-setup requests on their way to the show thread and back: the request
// checks its operation against the newest published state, sends it as one
// laser-setup command under a fresh request token, and its reply is the
// first command-receipt payload that carries the token. The show thread
// checks the operation again against its live setup (a request that was
// right a moment ago may meet a setup another client changed) and turns
// patches into ordinary laser and profile commands with the functions here.
//
// Thread ownership: the host thread applies requests and builds replies; the
// show thread calls the rules object (pure functions over its arguments).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/control/dispatch/laser_setup.hpp"
#include "runtime/control/dispatch/laser_setup_rules.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

class CommandReceipts;

struct LaserSetupMutation final : Mutation {
  LaserSetupOperation operation;
  explicit LaserSetupMutation(LaserSetupOperation op) : operation(std::move(op)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// The payload of the oldest held receipt whose "request_token" is the
// unsigned integer `token`, copied; none yet otherwise.
std::optional<engine::json::Value> laser_setup_reply(const CommandReceipts& receipts, std::uint64_t token);

// One laser command per key the patch gives, in a fixed order (name, DAC,
// corners, perspective, raster style, profile, preview placement, NDI on/off,
// NDI size, PONK); Syphon and Spout give none.
std::vector<PipelineCommand> laser_patch_commands(std::uint32_t laser_id, const LaserPatch& patch);
// One profile command per key the patch gives, nested keys each on their own.
std::vector<PipelineCommand> profile_patch_commands(std::uint32_t profile_id, const ProfilePatch& patch);
// Every tuning value at its factory value; the name is left out, and nothing
// of `profile` enters the patch.
ProfilePatch reset_patch(const engine::laser_profile::LaserProfile& profile);
// "laser profile {id} not found" (laser_profile_not_found).
std::expected<engine::laser_profile::LaserProfile, ControlError> require_profile(
    const std::vector<engine::laser_profile::LaserProfile>& profiles, std::uint32_t profile_id);

}  // namespace quorvexia::runtime
