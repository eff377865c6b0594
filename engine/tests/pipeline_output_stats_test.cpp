#include <gtest/gtest.h>

#include "engine/pipeline/output_stats.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_output_stats_test {

LaserPoint lit(float x, float y, std::uint16_t c = 65535) { return LaserPoint{x, y, c, 0, 0, 65535}; }

TEST(PointStats, LimitsOfTheDefaultProfile) {
  const StatsLimits l = StatsLimits::for_profile(laser_profile::default_laser_profile(), 30000);
  EXPECT_DOUBLE_EQ(l.lit_accel_limit, 4'000'000.0);
  EXPECT_FLOAT_EQ(l.max_blank_step_limit, 0.02f);
  EXPECT_FLOAT_EQ(l.max_step_limit, 0.125f);
}

TEST(PointStats, PerPointCounts) {
  const StatsLimits l = StatsLimits::for_profile(laser_profile::default_laser_profile(), 30000);
  const std::vector<LaserPoint> pts{LaserPoint{0, 0, 100, 0, 0, 0}, LaserPoint{0, 0, 0, 0, 0, 65535},
                                    lit(0, 0, 3276), lit(0, 0, 3277), lit(1.5f, 0)};
  const PointStats s = PointStats::from_points(pts, 30000, l);
  EXPECT_EQ(s.points, 5u);
  EXPECT_EQ(s.lit, 3u);
  EXPECT_EQ(s.blanked, 2u);
  EXPECT_EQ(s.blanked_but_colored, 1u);
  EXPECT_EQ(s.lit_but_black, 1u);
  EXPECT_EQ(s.dim_lit_under_5pct, 1u);
  EXPECT_EQ(s.out_of_range, 1u);

  const PointStats empty = PointStats::from_points({}, 30000, l);
  EXPECT_EQ(empty.points, 0u);
  EXPECT_EQ(empty.max_step, 0.0f);
  EXPECT_DOUBLE_EQ(empty.lit_accel_limit, l.lit_accel_limit);
}

TEST(PointStats, JumpsCutsAndStaticRuns) {
  const StatsLimits l = StatsLimits::for_profile(laser_profile::default_laser_profile(), 30000);
  const std::vector<LaserPoint> cut{lit(0, 0), LaserPoint::blank_at(0, 0), lit(0.0005f, 0)};
  EXPECT_EQ(PointStats::from_points(cut, 30000, l).color_cuts, 1u);
  const std::vector<LaserPoint> jump{lit(0, 0), LaserPoint::blank_at(0.2f, 0), lit(0.5f, 0)};
  const PointStats j = PointStats::from_points(jump, 30000, l);
  EXPECT_EQ(j.blank_jumps, 1u);
  EXPECT_FLOAT_EQ(j.largest_blank_jump, 0.5f);
  EXPECT_FLOAT_EQ(j.max_blank_step, 0.3f);
  EXPECT_FLOAT_EQ(j.blank_jumps_per_sec, 10000.0f);

  const std::vector<LaserPoint> still(9, lit(0.1f, 0.1f));
  const PointStats s = PointStats::from_points(still, 30000, l);
  EXPECT_EQ(s.max_static_lit_run, 9u);
  EXPECT_FLOAT_EQ(s.max_static_lit_run_us, 300.0f);
  EXPECT_EQ(s.lit_speed_max, 0.0f);

  std::vector<LaserPoint> line;
  for (int i = 0; i < 5; ++i) line.push_back(lit(0.001f * static_cast<float>(i * i), 0));
  const PointStats a = PointStats::from_points(line, 1000, l);
  EXPECT_NEAR(a.lit_accel_max, 0.002 * 1e6, 1.0);
  EXPECT_NEAR(a.lit_speed_max, 7.0f, 1e-3f);
}

}  // namespace pipeline_output_stats_test
}  // namespace quorvexia::engine::pipeline
