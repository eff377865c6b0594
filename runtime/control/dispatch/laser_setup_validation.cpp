#include "runtime/control/dispatch/laser_setup_validation.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/util/utf8.hpp"

namespace quorvexia::runtime::laser_setup_validation {

namespace {

using engine::laser_profile::LaserProfile;

constexpr float kLargest = std::numeric_limits<float>::max();
constexpr std::uint32_t kNoId = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kMaxVideoSide = 8192;

std::unexpected<ControlError> bad(std::string message) {
  return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(message)});
}

#define QV_CHECK(expr)                                         \
  do {                                                         \
    if (auto qv_check_ = (expr); !qv_check_) return qv_check_; \
  } while (0)

// Shortest fixed decimal that reads back as the same f32: 0, 1, 100000,
// and the largest float as all its 39 digits.
std::string bound_text(float bound) {
  std::array<char, 64> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), bound, std::chars_format::fixed);
  return std::string(buffer.data(), written.ptr);
}

Check voltage(std::string_view name, const engine::laser_profile::VoltageRange& v) {
  QV_CHECK(range(name, v.min, 0.0f, 1.0f));
  QV_CHECK(range(name, v.max, 0.0f, 1.0f));
  if (v.min > v.max) return bad(fmt::format("{}.min must not exceed max", name));
  return {};
}

Check resolution(std::uint32_t width, std::uint32_t height) {
  const auto fits = [](std::uint32_t side) { return side >= 1 && side <= kMaxVideoSide; };
  if (!fits(width) || !fits(height)) return bad("video dimensions must be in 1..=8192");
  return {};
}

Check stream(const std::optional<StreamPatch>& patch) {
  if (patch && patch->resolution) return resolution(patch->resolution->width, patch->resolution->height);
  return {};
}

Check cube_position(const engine::laser::LaserCubePosition& position) {
  bool finite = std::isfinite(position.y_offset) && std::isfinite(position.z_offset) &&
                std::isfinite(position.rotation[0]) && std::isfinite(position.rotation[1]);
  if (const auto* pinned = std::get_if<engine::laser::BeamViewPlacement::Pinned>(&position.placement.value)) {
    finite = finite && std::isfinite(pinned->x);
  }
  if (!finite) return bad("preview position must be finite");
  return {};
}

// Each id differs from u32::MAX and from every earlier one.
template <class List>
Check unique_ids(const List& list) {
  std::set<std::uint32_t> seen;
  for (const auto& item : list) {
    if (item.id == kNoId || !seen.insert(item.id).second) return bad("IDs must be unique and below u32::MAX");
  }
  return {};
}

}  // namespace

Check range(std::string_view name, float value, float lo, float hi) {
  if (std::isfinite(value) && value >= lo && value <= hi) return {};
  return bad(fmt::format("{} must be finite and in {}..={}", name, bound_text(lo), bound_text(hi)));
}

Check validate_name(std::string_view name) {
  if (name.size() > 256 || engine::trim_unicode_whitespace(name).empty()) {
    return bad("name must contain 1..=256 bytes");
  }
  return {};
}

Check validate_corners(const engine::LaserCorners& c) {
  const bool shape_ok =
      c.is_finite() && std::fabs(c.signed_area()) > engine::kCornerTolerance && c.is_convex();
  if (!shape_ok) return bad("corners must form a finite convex quadrilateral with nonzero area");
  for (const auto& point : {c.top_left, c.top_right, c.bottom_left, c.bottom_right}) {
    QV_CHECK(range("corner coordinate", point[0], 0.0f, 1.0f));
    QV_CHECK(range("corner coordinate", point[1], 0.0f, 1.0f));
  }
  return {};
}

Check validate_style(const engine::laser::RasterOutputStyle& style) {
  QV_CHECK(range("line_width", style.line_width, 1.0f, 20.0f));
  QV_CHECK(range("afterglow", style.afterglow, 0.0f, 1.0f));
  QV_CHECK(range("afterglow_blur", style.afterglow_blur, 0.0f, 1.0f));
  return range("glow", style.glow, 0.0f, 1.0f);
}

Check validate_zone(const ZonePatch& patch) {
  if (patch.corners) QV_CHECK(validate_corners(*patch.corners));
  if (patch.power_reduction) QV_CHECK(range("power_reduction", *patch.power_reduction, 0.0f, 1.0f));
  return {};
}

Check validate_laser_patch(const LaserPatch& patch, const std::vector<LaserProfile>& profiles) {
  if (patch.name) QV_CHECK(validate_name(*patch.name));
  if (patch.dac && *patch.dac && engine::trim_unicode_whitespace(**patch.dac).empty()) {
    return bad("dac must be a nonempty device name or null");
  }
  if (patch.corners) QV_CHECK(validate_corners(*patch.corners));
  if (patch.laser_profile_id && *patch.laser_profile_id) {
    const std::uint32_t id = **patch.laser_profile_id;
    bool found = false;
    for (const auto& profile : profiles) found = found || profile.id == id;
    if (!found) {
      return std::unexpected(
          ControlError{ErrorCode::LaserProfileNotFound, fmt::format("laser profile {} not found", id)});
    }
  }
  QV_CHECK(stream(patch.ndi));
  QV_CHECK(stream(patch.syphon));
  QV_CHECK(stream(patch.spout));
  // These outputs exist only on other operating systems; a configuration may
  // still carry their settings, a request may not change them.
  if (patch.syphon) return bad("Syphon output is available only on macOS");
  if (patch.spout) return bad("Spout output is available only on Windows");
  if (patch.raster_output_style) QV_CHECK(validate_style(*patch.raster_output_style));
  if (patch.laser_cube_position && *patch.laser_cube_position)
    QV_CHECK(cube_position(**patch.laser_cube_position));
  return {};
}

Check validate_profile_patch(const ProfilePatch& p) {
  if (p.name) QV_CHECK(validate_name(*p.name));
  if (p.red_voltage) QV_CHECK(voltage("red_voltage", *p.red_voltage));
  if (p.green_voltage) QV_CHECK(voltage("green_voltage", *p.green_voltage));
  if (p.blue_voltage) QV_CHECK(voltage("blue_voltage", *p.blue_voltage));
  // One name for the three channels: the message does not say which.
  for (const auto& gamma : {p.red_gamma, p.green_gamma, p.blue_gamma}) {
    if (gamma) QV_CHECK(range("gamma", *gamma, 1.0f, 4.0f));
  }
  if (p.pps && (*p.pps < engine::laser_profile::kMinPps || *p.pps > engine::laser_profile::kMaxPps)) {
    return bad("pps must be in 1000..=100000");
  }
  if (p.scan_speed) QV_CHECK(range("scan_speed", *p.scan_speed, 10.0f, kLargest));
  if (p.motion_response) QV_CHECK(range("motion_response", *p.motion_response, 0.0f, 100.0f));
  if (p.corner_settle_us && *p.corner_settle_us > engine::laser_profile::kMaxCornerSettleUs) {
    return bad("corner_settle_us must be in 0..=1000");
  }
  if (p.velocity_brightness_compensation) {
    QV_CHECK(range("velocity_brightness_compensation", *p.velocity_brightness_compensation, 0.0f, 1.0f));
  }
  if (p.dot_max_points &&
      (*p.dot_max_points < 1 || *p.dot_max_points > engine::laser_profile::kMaxDotPoints)) {
    return bad("dot_max_points must be in 1..=50");
  }
  if (p.travel_profile && p.travel_profile->peak_velocity) {
    QV_CHECK(range("peak_velocity", *p.travel_profile->peak_velocity, 1.0f, 100000.0f));
  }
  if (p.beam_appearance) {
    const AppearancePatch& a = *p.beam_appearance;
    if (a.beam_divergence) QV_CHECK(range("beam_divergence", *a.beam_divergence, 0.0f, kLargest));
    if (a.scan_angle) QV_CHECK(range("scan_angle", *a.scan_angle, 0.0f, kLargest));
    if (a.power) QV_CHECK(range("power", *a.power, 0.0f, kLargest));
  }
  return {};
}

ProfilePatch full_patch(const LaserProfile& profile) {
  ProfilePatch p;
  p.name = profile.name;
  p.profile_type = profile.profile_type;
  p.red_voltage = profile.red_voltage;
  p.green_voltage = profile.green_voltage;
  p.blue_voltage = profile.blue_voltage;
  p.red_gamma = profile.red_gamma;
  p.green_gamma = profile.green_gamma;
  p.blue_gamma = profile.blue_gamma;
  p.beam_appearance = AppearancePatch{profile.beam_appearance.beam_divergence,
                                      profile.beam_appearance.scan_angle, profile.beam_appearance.power};
  p.pps = profile.pps;
  p.travel_dwells =
      DwellPatch{profile.travel_dwells.lit_before_travel_us, profile.travel_dwells.blank_before_travel_us,
                 profile.travel_dwells.blank_after_travel_us, profile.travel_dwells.lit_after_travel_us};
  p.travel_profile = TravelPatch{profile.travel_profile.peak_velocity};
  p.color_shift_us = profile.color_shift_us;
  p.scan_speed = profile.scan_speed;
  p.motion_response = profile.motion_response;
  p.corner_settle_us = profile.corner_settle_us;
  p.velocity_brightness_compensation = profile.velocity_brightness_compensation;
  p.dot_max_points = profile.dot_max_points;
  p.optimize_path_order = profile.optimize_path_order;
  p.allow_path_reversal = profile.allow_path_reversal;
  return p;
}

Check validate_config(const LaserConfigExport& config) {
  if (config.version > kLaserConfigExportVersion) return bad("unsupported laser config version");
  QV_CHECK(unique_ids(config.laser_profiles));
  QV_CHECK(unique_ids(config.lasers));
  QV_CHECK(unique_ids(config.output_groups));
  for (const auto& profile : config.laser_profiles) QV_CHECK(validate_profile_patch(full_patch(profile)));

  std::set<std::uint32_t> profile_ids;
  for (const auto& profile : config.laser_profiles) profile_ids.insert(profile.id);
  for (const auto& laser : config.lasers) {
    QV_CHECK(validate_name(laser.name));
    QV_CHECK(validate_corners(laser.corners));
    QV_CHECK(validate_style(laser.raster_output_style));
    // Every stream's size counts here, on or off, for every platform: the
    // configuration may travel on to one where the stream exists.
    for (const auto* video : {&laser.ndi, &laser.syphon, &laser.spout}) {
      QV_CHECK(resolution(video->resolution.width, video->resolution.height));
    }
    if (laser.laser_profile_id && !profile_ids.contains(*laser.laser_profile_id)) {
      return bad("laser profile reference does not exist in config");
    }
    QV_CHECK(unique_ids(laser.blind_zones));
    for (const auto& zone : laser.blind_zones) {
      QV_CHECK(validate_corners(zone.corners));
      QV_CHECK(range("power_reduction", zone.power_reduction, 0.0f, 1.0f));
    }
    if (laser.laser_cube_position) QV_CHECK(cube_position(*laser.laser_cube_position));
  }

  std::set<std::uint32_t> laser_ids;
  for (const auto& laser : config.lasers) laser_ids.insert(laser.id);
  for (const auto& group : config.output_groups) {
    QV_CHECK(validate_name(group.name));
    QV_CHECK(range("opacity", group.opacity, 0.0f, 1.0f));
    std::set<std::uint32_t> members;
    for (const std::uint32_t id : group.laser_ids) {
      if (!laser_ids.contains(id) || !members.insert(id).second) {
        return bad("group laser references must exist in config and be unique");
      }
    }
  }
  return {};
}

}  // namespace quorvexia::runtime::laser_setup_validation

#undef QV_CHECK
