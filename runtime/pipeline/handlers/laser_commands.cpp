// The laser commands. A change of what a laser outputs (geometry, blind
// zones, profile) bumps its change epoch once, after the change, so no
// frame converted for the old setup is sent again; pasting settings parks
// and disarms every DAC first.
#include "runtime/pipeline/handlers/laser_commands.hpp"

#include <algorithm>
#include <limits>

#include "engine/util/log.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/laser_command.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime::handlers {

namespace {

using L = LaserCommand;

// The whole output range, which sound-card lasers start with.
constexpr engine::LaserCorners kAvbCorners{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

const engine::log::Logger& laser_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::laser");
  return logger;
}

bool refuse_laser_creation(const Pipeline& p) {
  if (p.lasers.next_id() < std::numeric_limits<std::uint32_t>::max()) return false;
  laser_log().warn("Refusing laser creation: ID space exhausted");
  return true;
}

void set_dac(Pipeline& p, std::uint32_t laser_id, std::optional<std::string> dac_name) {
  const auto* laser = p.lasers.get_laser(laser_id);
  const bool has_profile = laser && laser->laser_profile_id;
  if (!can_assign_dac(p, has_profile, dac_name)) {
    laser_log().warn("Refusing AVB DAC assignment: profile ID space exhausted");
    return;
  }
  const std::optional<std::string> old_dac = laser ? laser->dac : std::nullopt;
  bool avb_corners = false;
  bool avb_profile = false;
  if (dac_name && is_discovered_avb_dac(p, *dac_name)) {
    avb_corners = laser && laser->corners.is_default();
    avb_profile = laser && !laser->laser_profile_id;
  }
  p.lasers.set_laser_dac(laser_id, dac_name);
  if (avb_corners) {
    p.lasers.get_laser_mut(laser_id)->corners = kAvbCorners;
    p.lasers.mark_dirty();
    p.output.bump_laser_epoch(laser_id);
  }
  if (avb_profile) {
    if (auto profile = p.laser_profiles.ensure_avb_default_profile()) {
      p.lasers.set_laser_laser_profile(laser_id, *profile);
      p.output.bump_laser_epoch(laser_id);
    }
  }
  if (old_dac && old_dac != dac_name && p.services.dacs->is_connected_by_name(*old_dac)) {
    laser_log().info("Stopping output for DAC '{}' (unassigned from laser)", *old_dac);
    p.services.dacs->stop_output(*old_dac);
  }
}

void remove_laser(Pipeline& p, std::uint32_t laser_id) {
  laser_log().info("Removing laser {}", laser_id);
  p.lasers.remove_laser(laser_id);
  for (const auto& group : p.output_groups->groups()) {
    if (std::find(group.laser_ids.begin(), group.laser_ids.end(), laser_id) != group.laser_ids.end()) {
      p.output_groups->remove_laser(group.id, laser_id);
    }
  }
  p.output.remove_laser_epoch(laser_id);
}

void paste_settings(Pipeline& p, std::uint32_t laser_id, const engine::laser::Laser* source) {
  if (auto* target = p.lasers.get_laser_mut(laser_id); target && source) {
    target->corners = source->corners;
    target->perspective_correction = source->perspective_correction;
    target->ndi = source->ndi;
    target->syphon = source->syphon;
    target->spout = source->spout;
    target->raster_output_style = source->raster_output_style;
    target->laser_profile_id = source->laser_profile_id;
    target->laser_cube_position = source->laser_cube_position;
    target->blind_zones = source->blind_zones;
  }
  park_all_for_config_change(p);
  p.lasers.mark_dirty();
  p.output.bump_laser_epoch(laser_id);
}

}  // namespace

bool is_discovered_avb_dac(Pipeline& p, const std::string& dac_name) {
  const auto devices = p.services.dacs->devices();
  return std::any_of(devices.begin(), devices.end(), [&](const dac::DacDevice& d) {
    return d.stable_id == dac_name && d.dac_type.family() == ::quorvexia::dac::DacFamily::Avb;
  });
}

bool can_assign_dac(Pipeline& p, bool laser_has_profile, const std::optional<std::string>& dac_name) {
  if (laser_has_profile || !dac_name) return true;
  if (is_discovered_avb_dac(p, *dac_name)) return p.laser_profiles.can_ensure_avb_default_profile();
  return true;
}

void park_all_for_config_change(Pipeline& p) {
  p.services.dacs->park_and_disarm_all(pipeline::DisarmReason::SafetyConfigChange);
}

void handle_laser_command(Pipeline& p, LaserCommand command) {
  auto& lasers = p.lasers;
  std::visit(
      [&](auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, L::AddLaser>) {
          if (refuse_laser_creation(p)) return;
          laser_log().info("Adding laser");
          (void)lasers.add_laser();
        } else if constexpr (std::is_same_v<C, L::RemoveLaser>) {
          remove_laser(p, c.laser_id);
        } else if constexpr (std::is_same_v<C, L::DuplicateLaser>) {
          if (refuse_laser_creation(p)) return;
          laser_log().info("Duplicating laser {}", c.laser_id);
          (void)lasers.duplicate_laser(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::RenameLaser>) {
          if (auto* laser = lasers.get_laser_mut(c.laser_id)) laser->name = std::move(c.name);
          lasers.mark_dirty();
        } else if constexpr (std::is_same_v<C, L::SetLaserDac>) {
          set_dac(p, c.laser_id, std::move(c.dac_name));
        } else if constexpr (std::is_same_v<C, L::SetLaserCorners>) {
          if (auto* laser = lasers.get_laser_mut(c.laser_id)) laser->corners = c.corners.sanitized();
          lasers.mark_dirty();
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetLaserPerspectiveCorrection>) {
          if (auto* laser = lasers.get_laser_mut(c.laser_id)) laser->perspective_correction = c.on;
          lasers.mark_dirty();
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetLaserCornersAndPerspective>) {
          if (auto* laser = lasers.get_laser_mut(c.laser_id)) {
            laser->corners = c.corners.sanitized();
            laser->perspective_correction = c.perspective_correction;
          }
          lasers.mark_dirty();
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetLaserNdiOutput>) {
          lasers.set_laser_ndi_output(c.laser_id, c.on);
        } else if constexpr (std::is_same_v<C, L::SetLaserNdiResolution>) {
          lasers.set_laser_ndi_resolution(c.laser_id, c.width, c.height);
        } else if constexpr (std::is_same_v<C, L::SetLaserRasterOutputStyle>) {
          lasers.set_laser_raster_output_style(c.laser_id, c.style);
        } else if constexpr (std::is_same_v<C, L::SetLaserPonkOutput>) {
          lasers.set_laser_ponk_output(c.laser_id, c.on);
        } else if constexpr (std::is_same_v<C, L::SetLaserProfile>) {
          lasers.set_laser_laser_profile(c.laser_id, c.profile_id);
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetLaserCubePosition>) {
          lasers.set_laser_cube_position(c.laser_id, c.position ? std::optional(*c.position) : std::nullopt);
        } else if constexpr (std::is_same_v<C, L::AddBlindZone>) {
          laser_log().info("Adding blind zone to laser {}", c.laser_id);
          if (lasers.add_blind_zone(c.laser_id)) {
            p.output.bump_laser_epoch(c.laser_id);
            p.services.output_hooks->capture("blind_zone_created", {});
          } else {
            laser_log().warn("Refusing blind zone creation: missing laser or exhausted IDs");
          }
        } else if constexpr (std::is_same_v<C, L::RemoveBlindZone>) {
          laser_log().info("Removing blind zone {} from laser {}", c.zone_id, c.laser_id);
          lasers.remove_blind_zone(c.laser_id, c.zone_id);
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetBlindZoneCorners>) {
          lasers.set_blind_zone_corners(c.laser_id, c.zone_id, c.corners);
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::SetBlindZonePowerReduction>) {
          lasers.set_blind_zone_power_reduction(c.laser_id, c.zone_id, c.reduction);
          p.output.bump_laser_epoch(c.laser_id);
        } else if constexpr (std::is_same_v<C, L::PasteLaserSettings>) {
          paste_settings(p, c.laser_id, c.source.get());
        }
      },
      command.value);
}

}  // namespace quorvexia::runtime::handlers
