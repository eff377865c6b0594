// The output commands. Every change that reaches a laser's converted frames
// (geometry aside, which the laser commands own) bumps that laser's change
// epoch after the change; the merge of a laser configuration first parks and
// disarms every DAC, whether it then goes ahead or not.
#include "runtime/pipeline/handlers/output_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <fmt/format.h>

#include "engine/util/log.hpp"
#include "runtime/laser_config_export.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/output_command.hpp"
#include "runtime/pipeline/handlers/laser_commands.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime::handlers {

namespace {

using O = OutputCommand;
using engine::laser_profile::ProfileType;

constexpr std::uint64_t kLargestId = std::numeric_limits<std::uint32_t>::max();

const engine::log::Logger& output_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::output");
  return logger;
}

const engine::log::Logger& import_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::laser_config_import");
  return logger;
}

// The counter already holds the largest id: nothing more may be created.
bool profile_ids_exhausted(const Pipeline& p) { return p.laser_profiles.next_id() >= kLargestId; }

bool refuse_profile_creation(const Pipeline& p) {
  if (!profile_ids_exhausted(p)) return false;
  output_log().warn("Refusing laser profile creation: ID space exhausted");
  return true;
}

void bump_profile_users(Pipeline& p, std::uint32_t profile_id) {
  for (std::uint32_t laser : p.lasers.laser_ids_with_laser_profile(profile_id))
    p.output.bump_laser_epoch(laser);
}

// Whether the laser drives a sound-card (AVB) DAC: named "avb:..." or a
// known device of that type.
bool drives_avb_dac(Pipeline& p, std::uint32_t laser_id) {
  const auto* laser = p.lasers.get_laser(laser_id);
  if (!laser || !laser->dac) return false;
  return laser->dac->starts_with("avb:") || is_discovered_avb_dac(p, *laser->dac);
}

std::string imported_name(const std::set<std::string>& current, std::string name) {
  if (current.contains(name)) return fmt::format("{} (imported)", name);
  return name;
}

void import_laser_config(Pipeline& p, LaserConfigExport config) {
  p.services.output_hooks->capture("laser_profile_imported", {});
  p.services.dacs->park_and_disarm_all(pipeline::DisarmReason::SafetyConfigChange);
  if (!merge_import_fits(p, config)) {
    import_log().warn("Refusing laser config import: ID space exhausted");
    return;
  }

  std::set<std::string> profile_names;
  for (const auto& profile : p.laser_profiles.profile_list()) profile_names.insert(profile.name);
  std::set<std::string> laser_names;
  for (const auto& laser : p.lasers.laser_list()) laser_names.insert(laser.name);
  std::set<std::string> group_names;
  for (const auto& group : p.output_groups->groups()) group_names.insert(group.name);

  std::map<std::uint32_t, std::uint32_t> profile_ids;
  for (auto& profile : config.laser_profiles) {
    const std::uint32_t old_id = profile.id;
    profile.name = imported_name(profile_names, std::move(profile.name));
    if (auto id = p.laser_profiles.import_profile(std::move(profile))) profile_ids[old_id] = *id;
  }
  std::map<std::uint32_t, std::uint32_t> laser_ids;
  for (auto& laser : config.lasers) {
    const std::uint32_t old_id = laser.id;
    laser.name = imported_name(laser_names, std::move(laser.name));
    if (laser.laser_profile_id) {
      auto found = profile_ids.find(*laser.laser_profile_id);
      laser.laser_profile_id =
          found == profile_ids.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    }
    if (auto id = p.lasers.import_laser(std::move(laser))) laser_ids[old_id] = *id;
  }
  for (auto& group : config.output_groups) {
    group.name = imported_name(group_names, std::move(group.name));
    std::vector<std::uint32_t> members;
    for (std::uint32_t old_id : group.laser_ids) {
      if (auto found = laser_ids.find(old_id); found != laser_ids.end()) members.push_back(found->second);
    }
    group.laser_ids = std::move(members);
    const std::uint32_t id = p.output_groups->import_group(std::move(group));
    p.output_groups->adopt_detached_effects(id);
    p.services.output_hooks->invalidate_dmx_output_group(id);
  }
  import_log().info("Imported output settings: {} profiles, {} lasers, {} output groups",
                    config.laser_profiles.size(), config.lasers.size(), config.output_groups.size());
}

void create_profile_for_laser(Pipeline& p, std::uint32_t laser_id) {
  if (refuse_profile_creation(p)) return;
  const auto id = drives_avb_dac(p, laser_id) ? p.laser_profiles.add_avb_default_profile()
                                              : p.laser_profiles.add_profile();
  if (!id) return;
  p.lasers.set_laser_laser_profile(laser_id, *id);
  p.output.bump_laser_epoch(laser_id);
  p.services.output_hooks->capture("laser_profile_created", {});
}

void delete_profile(Pipeline& p, std::uint32_t profile_id) {
  const auto users = p.lasers.laser_ids_with_laser_profile(profile_id);
  // The users fall back to the built-in default profile.
  for (std::uint32_t laser : users) p.lasers.set_laser_laser_profile(laser, std::nullopt);
  p.laser_profiles.remove_profile(profile_id);
  for (std::uint32_t laser : users) p.output.bump_laser_epoch(laser);
  p.services.output_hooks->capture("laser_profile_deleted", {});
}

void set_speed(Pipeline& p, float speed) {
  output_log().info("Speed multiplier = {}%", speed * 100.0f);
  // A NaN speed keeps the current one.
  const float clamped = std::isnan(speed) ? p.speed_multiplier : std::clamp(speed, 0.0f, 8.0f);
  if (clamped != p.speed_multiplier) {
    p.speed_multiplier = clamped;
    ++p.project_revision;
  }
  p.services.output_hooks->send_speed_feedback(p.speed_multiplier);
}

// Profile setters: the profile list clamps and ignores unknown ids; the
// users are bumped unless the field only shapes the preview or is read
// where frames are sent.
template <class C>
void set_profile_field(Pipeline& p, const C& c) {
  auto& profiles = p.laser_profiles;
  bool bump = true;
  if constexpr (std::is_same_v<C, O::SetLaserProfileRed>) {
    profiles.set_red_voltage(c.profile_id, c.min, c.max);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileGreen>) {
    profiles.set_green_voltage(c.profile_id, c.min, c.max);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileBlue>) {
    profiles.set_blue_voltage(c.profile_id, c.min, c.max);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileType>) {
    profiles.set_profile_type(c.profile_id, c.profile_type == 0 ? ProfileType::Ttl : ProfileType::Analog);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileBeamDivergence>) {
    profiles.set_beam_divergence(c.profile_id, c.value);
    bump = false;
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileScanAngle>) {
    profiles.set_scan_angle(c.profile_id, c.value);
    bump = false;
  } else if constexpr (std::is_same_v<C, O::SetLaserProfilePower>) {
    profiles.set_power(c.profile_id, c.value);
    bump = false;
  } else if constexpr (std::is_same_v<C, O::SetLaserProfilePps>) {
    output_log().info("Profile {} PPS = {}", c.profile_id, c.pps);
    profiles.set_pps(c.profile_id, c.pps);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileBlankBeforeTravel>) {
    profiles.set_blank_before_travel_us(c.profile_id, c.micros);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileBlankAfterTravel>) {
    profiles.set_blank_after_travel_us(c.profile_id, c.micros);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileLitAfterTravel>) {
    profiles.set_lit_after_travel_us(c.profile_id, c.micros);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileLitBeforeTravel>) {
    profiles.set_lit_before_travel_us(c.profile_id, c.micros);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileColorShift>) {
    profiles.set_color_shift_us(c.profile_id, c.micros);
    bump = false;
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileRedGamma>) {
    profiles.set_red_gamma(c.profile_id, c.gamma);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileGreenGamma>) {
    profiles.set_green_gamma(c.profile_id, c.gamma);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileBlueGamma>) {
    profiles.set_blue_gamma(c.profile_id, c.gamma);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileScanSpeed>) {
    profiles.set_scan_speed(c.profile_id, c.value);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileMotionResponse>) {
    profiles.set_motion_response(c.profile_id, c.value);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileCornerSettle>) {
    profiles.set_corner_settle_us(c.profile_id, c.micros);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileTravelPeakVelocity>) {
    profiles.set_travel_peak_velocity(c.profile_id, c.value);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileVelocityBrightnessCompensation>) {
    profiles.set_velocity_brightness_compensation(c.profile_id, c.value);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileDotMaxPoints>) {
    profiles.set_dot_max_points(c.profile_id, c.points);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileOptimizePathOrder>) {
    profiles.set_optimize_path_order(c.profile_id, c.on);
  } else if constexpr (std::is_same_v<C, O::SetLaserProfileAllowPathReversal>) {
    profiles.set_allow_path_reversal(c.profile_id, c.on);
  } else {
    static_assert(sizeof(C) == 0, "not a profile setter");
  }
  if (bump) bump_profile_users(p, c.profile_id);
}

}  // namespace

bool ids_fit(std::uint64_t next_id, std::size_t count) {
  if (count > kLargestId) return false;
  return next_id + count <= kLargestId;
}

bool merge_import_fits(const Pipeline& p, const LaserConfigExport& config) {
  return ids_fit(p.lasers.next_id(), config.lasers.size()) &&
         ids_fit(p.laser_profiles.next_id(), config.laser_profiles.size()) &&
         ids_fit(p.output_groups->next_group_id(), config.output_groups.size());
}

void handle_output_command(Pipeline& p, OutputCommand command) {
  OutputHooks& hooks = *p.services.output_hooks;
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, O::SetBlackout>) {
          output_log().info("Blackout = {}", c.on);
          p.output.set_blackout(c.on);
          hooks.invalidate_raster_jobs(p);
          hooks.send_blackout_feedback(c.on);
        } else if constexpr (std::is_same_v<C, O::ArmDac>) {
          output_log().info("Arming DAC '{}'", c.dac_name);
          (void)p.services.dacs->arm_dac(c.dac_name);
        } else if constexpr (std::is_same_v<C, O::DisarmDac>) {
          output_log().info("Disarming DAC '{}'", c.dac_name);
          p.services.dacs->park_and_disarm(c.dac_name, pipeline::DisarmReason::UserRequest);
        } else if constexpr (std::is_same_v<C, O::SetTestMode>) {
          output_log().info("Test mode for laser {} = {}", c.laser_id, c.enabled);
          p.output.set_test_mode(c.laser_id, c.enabled);
        } else if constexpr (std::is_same_v<C, O::SetTestPattern>) {
          output_log().info("Test pattern = {}", engine::test_pattern::name(c.pattern));
          p.output.set_test_pattern(c.pattern);
        } else if constexpr (std::is_same_v<C, O::ClearTestModes>) {
          p.output.clear_all_test_modes();
        } else if constexpr (std::is_same_v<C, O::SetSpeedMultiplier>) {
          set_speed(p, c.speed);
        } else if constexpr (std::is_same_v<C, O::SetMasterIntensity>) {
          // A NaN intensity darkens rather than brightens.
          p.output.set_output_brightness(std::isnan(c.intensity) ? 0.0f : c.intensity);
        } else if constexpr (std::is_same_v<C, O::CreateLaserProfile>) {
          if (refuse_profile_creation(p)) return;
          if (p.laser_profiles.add_profile()) hooks.capture("laser_profile_created", {});
        } else if constexpr (std::is_same_v<C, O::CreateLaserProfileForLaser>) {
          create_profile_for_laser(p, c.laser_id);
        } else if constexpr (std::is_same_v<C, O::DeleteLaserProfile>) {
          delete_profile(p, c.profile_id);
        } else if constexpr (std::is_same_v<C, O::DuplicateLaserProfile>) {
          if (refuse_profile_creation(p)) return;
          (void)p.laser_profiles.duplicate_profile(c.profile_id);
        } else if constexpr (std::is_same_v<C, O::RenameLaserProfile>) {
          p.laser_profiles.rename_profile(c.profile_id, std::move(c.name));
        } else if constexpr (std::is_same_v<C, O::ImportLaserConfig>) {
          if (c.config) import_laser_config(p, std::move(*c.config));
        } else {
          set_profile_field(p, c);
        }
      },
      command.value);
}

}  // namespace quorvexia::runtime::handlers
