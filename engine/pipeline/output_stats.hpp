// Measuring what a laser is really sent: lit and blanked points, beam speed
// and acceleration, blanked travel and static runs of one batch of DAC
// points, against the limits the laser's profile implies.
#pragma once

#include <cstdint>
#include <span>

#include "engine/laser/laser_point.hpp"
#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::pipeline {

struct StatsLimits {
  double lit_accel_limit = 0.0;       // units per second squared
  float max_blank_step_limit = 0.0f;  // units per sample
  float max_step_limit = 0.125f;

  static StatsLimits for_profile(const laser_profile::LaserProfile& profile, std::uint32_t pps);
};

struct PointStats {
  double lit_accel_max = 0.0;
  double lit_accel_p99 = 0.0;
  double lit_accel_limit = 0.0;
  std::uint64_t lit_accel_over_limit_points = 0;
  std::uint64_t blank_jumps = 0;
  std::uint64_t color_cuts = 0;
  std::uint64_t max_static_lit_run = 0;
  float lit_speed_max = 0.0f;
  float lit_speed_p95 = 0.0f;
  float blank_jumps_per_sec = 0.0f;
  float largest_blank_jump = 0.0f;
  float total_blank_travel = 0.0f;
  float max_blank_step = 0.0f;
  float max_blank_step_limit = 0.0f;
  float max_step = 0.0f;
  float max_step_limit = 0.0f;
  float max_static_lit_run_us = 0.0f;
  std::uint64_t points = 0;
  std::uint64_t lit = 0;
  std::uint64_t blanked = 0;
  std::uint64_t dim_lit_under_5pct = 0;
  std::uint64_t lit_but_black = 0;
  std::uint64_t blanked_but_colored = 0;
  std::uint64_t out_of_range = 0;

  static PointStats from_points(std::span<const LaserPoint> points, std::uint32_t pps,
                                const StatsLimits& limits);
};

}  // namespace quorvexia::engine::pipeline
