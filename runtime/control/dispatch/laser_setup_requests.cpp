#include "runtime/control/dispatch/laser_setup_requests.hpp"

#include <limits>

#include <fmt/format.h>

#include "runtime/control/dispatch/laser_setup_validation.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"
#include "runtime/pipeline/state/receipts.hpp"

namespace quorvexia::runtime {

namespace laser_setup_flow {

namespace json = engine::json;
namespace rules = laser_setup_validation;
using engine::laser::Laser;
using engine::laser_profile::LaserProfile;
using Op = LaserSetupOperation;
using Check = std::expected<void, ControlError>;

// A laser whose zone ids reached this has none left to hand out, whatever
// lower ids are free: new zones only ever count upwards.
constexpr std::uint32_t kLastZoneId = std::numeric_limits<std::uint32_t>::max() - 1;

const Laser* find_laser(const std::vector<Laser>& lasers, std::uint32_t id) {
  for (const auto& laser : lasers) {
    if (laser.id == id) return &laser;
  }
  return nullptr;
}

std::expected<const Laser*, ControlError> require_laser(const std::vector<Laser>& lasers, std::uint32_t id) {
  if (const Laser* laser = find_laser(lasers, id)) return laser;
  return std::unexpected(ControlError{ErrorCode::LaserNotFound, fmt::format("laser {} not found", id)});
}

Check require_zone(const Laser& laser, std::uint32_t zone_id) {
  for (const auto& zone : laser.blind_zones) {
    if (zone.id == zone_id) return {};
  }
  return std::unexpected(
      ControlError{ErrorCode::BlindZoneNotFound, fmt::format("blind zone {} not found", zone_id)});
}

Check exists(const std::expected<const Laser*, ControlError>& found) {
  if (!found) return std::unexpected(found.error());
  return {};
}

Check profile_exists(const std::vector<LaserProfile>& profiles, std::uint32_t id) {
  auto found = require_profile(profiles, id);
  if (!found) return std::unexpected(std::move(found.error()));
  return {};
}

#define QV_LASER_CHECK(expr)                                   \
  do {                                                         \
    if (auto qv_check_ = (expr); !qv_check_) return qv_check_; \
  } while (0)

Check validate(const Op& op, const std::vector<Laser>& lasers, const std::vector<LaserProfile>& profiles) {
  return std::visit(
      [&](const auto& o) -> Check {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, Op::CreateLaser>) {
          if (o.source_laser_id) QV_LASER_CHECK(exists(require_laser(lasers, *o.source_laser_id)));
          return rules::validate_laser_patch(o.patch, profiles);
        } else if constexpr (std::is_same_v<O, Op::UpdateLaser>) {
          QV_LASER_CHECK(exists(require_laser(lasers, o.laser_id)));
          return rules::validate_laser_patch(o.patch, profiles);
        } else if constexpr (std::is_same_v<O, Op::DeleteLaser>) {
          return exists(require_laser(lasers, o.laser_id));
        } else if constexpr (std::is_same_v<O, Op::PasteLaserSettings>) {
          QV_LASER_CHECK(exists(require_laser(lasers, o.laser_id)));
          return exists(require_laser(lasers, o.source_laser_id));
        } else if constexpr (std::is_same_v<O, Op::CreateBlindZone>) {
          auto laser = require_laser(lasers, o.laser_id);
          if (!laser) return std::unexpected(laser.error());
          for (const auto& zone : (*laser)->blind_zones) {
            if (zone.id >= kLastZoneId) {
              return std::unexpected(ControlError{ErrorCode::BadRequest, "blind-zone ID space exhausted"});
            }
          }
          return rules::validate_zone(o.patch);
        } else if constexpr (std::is_same_v<O, Op::UpdateBlindZone>) {
          auto laser = require_laser(lasers, o.laser_id);
          if (!laser) return std::unexpected(laser.error());
          QV_LASER_CHECK(require_zone(**laser, o.zone_id));
          return rules::validate_zone(o.patch);
        } else if constexpr (std::is_same_v<O, Op::DeleteBlindZone>) {
          auto laser = require_laser(lasers, o.laser_id);
          if (!laser) return std::unexpected(laser.error());
          return require_zone(**laser, o.zone_id);
        } else if constexpr (std::is_same_v<O, Op::CreateProfile>) {
          if (o.source_profile_id) QV_LASER_CHECK(profile_exists(profiles, *o.source_profile_id));
          if (o.laser_id) QV_LASER_CHECK(exists(require_laser(lasers, *o.laser_id)));
          return rules::validate_profile_patch(o.patch);
        } else if constexpr (std::is_same_v<O, Op::UpdateProfile>) {
          QV_LASER_CHECK(profile_exists(profiles, o.profile_id));
          return rules::validate_profile_patch(o.patch);
        } else if constexpr (std::is_same_v<O, Op::DeleteProfile> || std::is_same_v<O, Op::ResetProfile>) {
          return profile_exists(profiles, o.profile_id);
        } else if constexpr (std::is_same_v<O, Op::ImportConfig>) {
          return rules::validate_config(o.config);
        } else if constexpr (std::is_same_v<O, Op::SetTestOutput>) {
          if (o.laser_id) return exists(require_laser(lasers, *o.laser_id));
          if (o.enabled)
            return std::unexpected(ControlError{ErrorCode::BadRequest, "enabled requires laser_id"});
          return {};
        }
      },
      op.value);
}

#undef QV_LASER_CHECK

PipelineCommand laser(LaserCommand::Variant command) {
  return PipelineCommand{PipelineCommand::Laser{LaserCommand{std::move(command)}}};
}
PipelineCommand output(OutputCommand::Variant command) {
  return PipelineCommand{PipelineCommand::Output{OutputCommand{std::move(command)}}};
}

const std::vector<Laser>& lasers_of(const PipelineState& state) {
  static const std::vector<Laser> none;
  return state.lasers ? *state.lasers : none;
}
const std::vector<LaserProfile>& profiles_of(const PipelineState& state) {
  static const std::vector<LaserProfile> none;
  return state.laser_profiles ? *state.laser_profiles : none;
}

// The payload carrying the request's token, once a state holds it.
struct ReplyPoller {
  std::uint64_t token = 0;
  PollAnswer operator()(const PipelineState& state) const {
    auto reply = laser_setup_reply(state.command_receipts, token);
    if (!reply) return poll::NotYet{};
    return poll::Settled{std::move(*reply)};
  }
};

class RequestRules final : public LaserSetupRules {
 public:
  Check validate(const LaserSetupOperation& operation, const PipelineState& state) const override {
    return operation.validate(lasers_of(state), profiles_of(state));
  }
  std::vector<PipelineCommand> laser_patch_commands(std::uint32_t laser_id,
                                                    const LaserPatch& patch) const override {
    return runtime::laser_patch_commands(laser_id, patch);
  }
  std::vector<PipelineCommand> profile_patch_commands(std::uint32_t profile_id,
                                                      const ProfilePatch& patch) const override {
    return runtime::profile_patch_commands(profile_id, patch);
  }
  std::expected<LaserProfile, ControlError> require_profile(const std::vector<LaserProfile>& profiles,
                                                            std::uint32_t profile_id) const override {
    return runtime::require_profile(profiles, profile_id);
  }
  ProfilePatch reset_patch(const LaserProfile& profile) const override {
    return runtime::reset_patch(profile);
  }
};

}  // namespace laser_setup_flow

std::expected<void, ControlError> LaserSetupOperation::validate(
    const std::vector<engine::laser::Laser>& lasers,
    const std::vector<engine::laser_profile::LaserProfile>& profiles) const {
  return laser_setup_flow::validate(*this, lasers, profiles);
}

MutationResult LaserSetupMutation::apply(const ControlContext& context) && {
  namespace flow = laser_setup_flow;
  if (auto valid = operation.validate(flow::lasers_of(context.state), flow::profiles_of(context.state));
      !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  const std::uint64_t token = next_clip_edit_token();
  operation.request_token = token;
  PipelineCommand command{PipelineCommand::LaserSetup{make_box<LaserSetupOperation>(std::move(operation))}};
  return MutationOutcome(outcome::Poll{std::move(command), flow::ReplyPoller{token}});
}

std::optional<engine::json::Value> laser_setup_reply(const CommandReceipts& receipts, std::uint64_t token) {
  const auto& log = receipts.log();
  for (std::uint64_t k = 0; k < log.size(); ++k) {
    const CommandReceipt* receipt = log.at(k);
    if (!receipt || !receipt->value) continue;
    const engine::json::Value* echoed = receipt->value->find("request_token");
    if (!echoed) continue;
    const auto* value = std::get_if<std::uint64_t>(&echoed->data);
    if (value && *value == token) return *receipt->value;
  }
  return std::nullopt;
}

std::vector<PipelineCommand> laser_patch_commands(std::uint32_t id, const LaserPatch& patch) {
  using flow_laser = LaserCommand;
  namespace flow = laser_setup_flow;
  std::vector<PipelineCommand> out;
  if (patch.name) out.push_back(flow::laser(flow_laser::RenameLaser{id, *patch.name}));
  if (patch.dac) out.push_back(flow::laser(flow_laser::SetLaserDac{id, *patch.dac}));
  if (patch.corners) out.push_back(flow::laser(flow_laser::SetLaserCorners{id, *patch.corners}));
  if (patch.perspective_correction) {
    out.push_back(flow::laser(flow_laser::SetLaserPerspectiveCorrection{id, *patch.perspective_correction}));
  }
  if (patch.raster_output_style) {
    out.push_back(flow::laser(flow_laser::SetLaserRasterOutputStyle{id, *patch.raster_output_style}));
  }
  if (patch.laser_profile_id)
    out.push_back(flow::laser(flow_laser::SetLaserProfile{id, *patch.laser_profile_id}));
  if (patch.laser_cube_position) {
    auto position = *patch.laser_cube_position
                        ? make_box<engine::laser::LaserCubePosition>(**patch.laser_cube_position)
                        : Box<engine::laser::LaserCubePosition>();
    out.push_back(flow::laser(flow_laser::SetLaserCubePosition{id, std::move(position)}));
  }
  if (patch.ndi && patch.ndi->enabled)
    out.push_back(flow::laser(flow_laser::SetLaserNdiOutput{id, *patch.ndi->enabled}));
  if (patch.ndi && patch.ndi->resolution) {
    out.push_back(flow::laser(
        flow_laser::SetLaserNdiResolution{id, patch.ndi->resolution->width, patch.ndi->resolution->height}));
  }
  if (patch.ponk) out.push_back(flow::laser(flow_laser::SetLaserPonkOutput{id, patch.ponk->enabled}));
  return out;
}

std::vector<PipelineCommand> profile_patch_commands(std::uint32_t id, const ProfilePatch& p) {
  using O = OutputCommand;
  namespace flow = laser_setup_flow;
  std::vector<PipelineCommand> out;
  const auto add = [&](O::Variant command) { out.push_back(flow::output(std::move(command))); };
  if (p.name) add(O::RenameLaserProfile{*p.name, id});
  if (p.profile_type) add(O::SetLaserProfileType{id, static_cast<std::uint8_t>(*p.profile_type)});
  if (p.red_voltage) add(O::SetLaserProfileRed{id, p.red_voltage->min, p.red_voltage->max});
  if (p.green_voltage) add(O::SetLaserProfileGreen{id, p.green_voltage->min, p.green_voltage->max});
  if (p.blue_voltage) add(O::SetLaserProfileBlue{id, p.blue_voltage->min, p.blue_voltage->max});
  if (p.red_gamma) add(O::SetLaserProfileRedGamma{id, *p.red_gamma});
  if (p.green_gamma) add(O::SetLaserProfileGreenGamma{id, *p.green_gamma});
  if (p.blue_gamma) add(O::SetLaserProfileBlueGamma{id, *p.blue_gamma});
  if (p.pps) add(O::SetLaserProfilePps{id, *p.pps});
  if (p.color_shift_us) add(O::SetLaserProfileColorShift{id, *p.color_shift_us});
  if (p.scan_speed) add(O::SetLaserProfileScanSpeed{id, *p.scan_speed});
  if (p.motion_response) add(O::SetLaserProfileMotionResponse{id, *p.motion_response});
  if (p.corner_settle_us) add(O::SetLaserProfileCornerSettle{id, *p.corner_settle_us});
  if (p.velocity_brightness_compensation) {
    add(O::SetLaserProfileVelocityBrightnessCompensation{id, *p.velocity_brightness_compensation});
  }
  if (p.dot_max_points) add(O::SetLaserProfileDotMaxPoints{id, *p.dot_max_points});
  if (p.optimize_path_order) add(O::SetLaserProfileOptimizePathOrder{id, *p.optimize_path_order});
  if (p.allow_path_reversal) add(O::SetLaserProfileAllowPathReversal{id, *p.allow_path_reversal});
  if (const auto& d = p.travel_dwells) {
    if (d->lit_before_travel_us) add(O::SetLaserProfileLitBeforeTravel{id, *d->lit_before_travel_us});
    if (d->blank_before_travel_us) add(O::SetLaserProfileBlankBeforeTravel{id, *d->blank_before_travel_us});
    if (d->blank_after_travel_us) add(O::SetLaserProfileBlankAfterTravel{id, *d->blank_after_travel_us});
    if (d->lit_after_travel_us) add(O::SetLaserProfileLitAfterTravel{id, *d->lit_after_travel_us});
  }
  if (p.travel_profile && p.travel_profile->peak_velocity) {
    add(O::SetLaserProfileTravelPeakVelocity{id, *p.travel_profile->peak_velocity});
  }
  if (const auto& a = p.beam_appearance) {
    if (a->beam_divergence) add(O::SetLaserProfileBeamDivergence{id, *a->beam_divergence});
    if (a->scan_angle) add(O::SetLaserProfileScanAngle{id, *a->scan_angle});
    if (a->power) add(O::SetLaserProfilePower{id, *a->power});
  }
  return out;
}

ProfilePatch reset_patch(const engine::laser_profile::LaserProfile&) {
  // A fresh profile holds the factory values.
  ProfilePatch patch = laser_setup_validation::full_patch(engine::laser_profile::LaserProfile{});
  patch.name.reset();
  return patch;
}

std::expected<engine::laser_profile::LaserProfile, ControlError> require_profile(
    const std::vector<engine::laser_profile::LaserProfile>& profiles, std::uint32_t profile_id) {
  for (const auto& profile : profiles) {
    if (profile.id == profile_id) return profile;
  }
  return std::unexpected(
      ControlError{ErrorCode::LaserProfileNotFound, fmt::format("laser profile {} not found", profile_id)});
}

std::shared_ptr<const LaserSetupRules> make_laser_setup_rules() {
  return std::make_shared<const laser_setup_flow::RequestRules>();
}

}  // namespace quorvexia::runtime
