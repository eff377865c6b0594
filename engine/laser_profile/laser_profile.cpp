#include "engine/laser_profile/laser_profile.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvexia::engine::laser_profile {

namespace {

constexpr float kAvbTolerance = 1.1920929e-7f;

bool near(float a, float b) { return std::fabs(a - b) <= kAvbTolerance; }

bool is_full_range(const VoltageRange& v) { return near(v.min, 0.0f) && near(v.max, 1.0f); }

}  // namespace

const LaserProfile& default_laser_profile() {
  static const LaserProfile profile{};
  return profile;
}

LaserProfile avb_default_profile(std::uint32_t id, std::string name) {
  LaserProfile p;
  p.id = id;
  p.name = std::move(name);
  p.travel_dwells = TravelDwells{200, 0, 0, 0};
  p.travel_profile.peak_velocity = 1500.0f;
  p.scan_speed = 400.0f;
  p.color_shift_us = 116;
  p.dot_max_points = 1;
  return p;
}

bool matches_avb_default_profile(const LaserProfile& p) {
  return p.profile_type == ProfileType::Analog && near(p.red_gamma, 2.2f) && near(p.green_gamma, 2.2f) &&
         near(p.blue_gamma, 2.2f) && is_full_range(p.red_voltage) && is_full_range(p.green_voltage) &&
         is_full_range(p.blue_voltage) && p.travel_dwells == TravelDwells{200, 0, 0, 0} && p.pps == 30000 &&
         near(p.travel_profile.peak_velocity, 1500.0f) && p.color_shift_us == 116 &&
         near(p.scan_speed, 400.0f) && near(p.motion_response, 50.0f) && p.corner_settle_us == 200 &&
         near(p.velocity_brightness_compensation, 1.0f) && p.dot_max_points == 1 && p.optimize_path_order &&
         p.allow_path_reversal;
}

const LaserProfile& resolve_profile(std::optional<std::uint32_t> id, std::span<const LaserProfile> profiles) {
  if (id) {
    for (const LaserProfile& p : profiles) {
      if (p.id == *id) return p;
    }
  }
  return default_laser_profile();
}

float clamp_gamma(float gamma) { return std::clamp(gamma, 1.0f, 4.0f); }

std::uint32_t clamp_pps(std::uint32_t pps) { return std::clamp(pps, kMinPps, kMaxPps); }

std::uint32_t clamp_dot_max_points(std::uint32_t points) { return std::clamp(points, 1u, kMaxDotPoints); }

std::uint16_t clamp_corner_settle_us(std::uint16_t us) { return std::min(us, kMaxCornerSettleUs); }

}  // namespace quorvexia::engine::laser_profile
