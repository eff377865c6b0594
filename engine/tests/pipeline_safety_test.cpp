#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pipeline/energy.hpp"
#include "engine/pipeline/motion.hpp"
#include "engine/pipeline/output_invariants.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_safety_test {

LaserPoint lit(float x, float y, std::uint16_t level = 65535) {
  return LaserPoint{x, y, level, level, level, 65535};
}

TEST(MotionSafety, SlewLimitReachesAFullSwingOnSampleN) {
  MotionCarry carry{true, -1.0f, 0.0f};
  SmootherState smoother;
  std::uint64_t limited = 0;
  for (int i = 1; i <= 20; ++i) {
    LaserPoint p = lit(1.0f, 0.0f);
    limited += apply_motion_safety_pipeline(std::span(&p, 1), carry, 16, smoother).limited;
    if (i < 16) {
      EXPECT_LT(carry.last_x, 1.0f) << i;
    } else {
      EXPECT_EQ(carry.last_x, 1.0f) << i;
    }
  }
  EXPECT_EQ(limited, 15u);
  // N = 0 is treated as 1: two units per sample, no practical limit.
  MotionCarry wide{true, -1.0f, 0.0f};
  LaserPoint jump = lit(1.0f, 0.0f);
  EXPECT_FALSE(apply_motion_safety_pipeline(std::span(&jump, 1), wide, 0, smoother).violated);
}

TEST(MotionSafety, SmootherWeightsAndColourDelay) {
  for (bool long_taps : {true, false}) {
    SmootherState smoother;
    smoother.long_smoother = long_taps;
    smoother.reset(LaserPoint{0, 0, 1, 1, 1, 1});
    MotionCarry carry{true, 0, 0};
    std::vector<LaserPoint> pts(7, LaserPoint{0, 0, 1, 1, 1, 1});
    pts[0] = LaserPoint{0.016f, 0, 7, 7, 7, 7};  // a spike with its own colour
    apply_motion_safety_pipeline(pts, carry, 1, smoother);
    const std::vector<float> weights =
        long_taps ? std::vector<float>{1, 4, 6, 4, 1} : std::vector<float>{1, 2, 1};
    const float sum = long_taps ? 16.0f : 4.0f;
    for (std::size_t i = 0; i < weights.size(); ++i)
      EXPECT_FLOAT_EQ(pts[i].x, 0.016f * weights[i] / sum) << i;
    EXPECT_EQ(pts[weights.size()].x, 0.0f);
    // The spike's colour comes out with the middle tap: 2 (or 1) samples late.
    const std::size_t delay = long_taps ? 2 : 1;
    EXPECT_EQ(pts[delay].r, 7);
    EXPECT_EQ(pts[delay - 1].r, 1);
  }
}

TEST(MotionSafety, ConstantInputPassesAndEmptySmootherRefills) {
  SmootherState smoother;
  MotionCarry carry;
  std::vector<LaserPoint> pts(5, lit(0.3f, -0.2f));
  apply_motion_safety_pipeline(pts, carry, 16, smoother);
  for (const LaserPoint& p : pts) EXPECT_EQ(p, lit(0.3f, -0.2f));
  EXPECT_EQ(smoother.processed, 5u);
  std::vector<LaserPoint> none;
  EXPECT_EQ(apply_motion_safety_pipeline(none, carry, 16, smoother).limited, 0u);
  // A non-finite coordinate stays at the reference and counts as limited.
  LaserPoint bad = lit(std::numeric_limits<float>::quiet_NaN(), 0.5f);
  EXPECT_TRUE(apply_motion_safety_pipeline(std::span(&bad, 1), carry, 16, smoother).violated);
  EXPECT_TRUE(std::isfinite(bad.x));
}

TEST(EnergySafety, StandingBeamIsBlankedFromTheEleventhPoint) {
  EnergyState state;
  const EnergySafetyConfig config;
  std::vector<LaserPoint> pts(15, lit(0.2f, 0.2f));
  const EnergySafetyResult r = apply_energy_safety(pts, 30000, state, config);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_FALSE(pts[i].is_blank()) << i;
  for (std::size_t i = 10; i < 15; ++i) EXPECT_TRUE(pts[i].is_blank()) << i;
  EXPECT_EQ(r.blanked_static, 5u);
  EXPECT_EQ(r.near_run, 14u);

  // Moving more than 2e-4 resets the run; a dark point resets it too.
  EnergyState fresh;
  std::vector<LaserPoint> moving;
  for (int i = 0; i < 15; ++i) moving.push_back(lit(0.2f + (i == 8 ? 0.001f : 0.0f), 0.2f));
  EXPECT_EQ(apply_energy_safety(moving, 30000, fresh, config).blanked_static, 0u);
  EnergyState carried;
  carried.near_run = 9;
  carried.last_point = lit(0.2f, 0.2f);
  std::vector<LaserPoint> one{lit(0.2f, 0.2f), LaserPoint::blank_at(0.2f, 0.2f), lit(0.2f, 0.2f)};
  const EnergySafetyResult c = apply_energy_safety(one, 30000, carried, config);
  EXPECT_TRUE(one[0].is_blank());  // the carried run reached 10
  EXPECT_EQ(c.near_run, 1u);       // restarted after the dark point
}

TEST(EnergySafety, SmallFootprintIsDimmed) {
  const EnergySafetyConfig config;
  auto figure = [](int n) {
    std::vector<LaserPoint> pts;
    for (int i = 0; i < n; ++i)
      pts.push_back(lit(0.01f * static_cast<float>(i % 2), 0.01f * static_cast<float>((i / 2) % 2), 40000));
    return pts;
  };
  EnergyState state;
  std::vector<LaserPoint> small = figure(12);
  const EnergySafetyResult r = apply_energy_safety(small, 30000, state, config);
  EXPECT_TRUE(r.dimmed);
  EXPECT_NEAR(r.footprint_diagonal, 0.01414f, 1e-4f);
  EXPECT_EQ(small[0].r, 10000);
  EXPECT_EQ(small[0].intensity, 16383);

  EnergyState few;
  std::vector<LaserPoint> nine = figure(9);
  const EnergySafetyResult n = apply_energy_safety(nine, 30000, few, config);
  EXPECT_FALSE(n.dimmed);
  EXPECT_EQ(n.footprint_diagonal, std::numeric_limits<float>::max());

  // Level 600 is not lit for the footprint, but a standing beam of it is blanked.
  EnergyState faint;
  std::vector<LaserPoint> dim(12, LaserPoint{0.1f, 0.1f, 600, 600, 600, 65535});
  const EnergySafetyResult f = apply_energy_safety(dim, 30000, faint, config);
  EXPECT_FALSE(f.dimmed);
  EXPECT_EQ(f.blanked_static, 2u);
}

TEST(EnergySafety, FootprintWindowCarriesAcrossBatches) {
  const EnergySafetyConfig config;
  EnergyState state;
  // 1500 samples make a window at 30000 pps; half of it rotates the windows.
  std::vector<LaserPoint> first(5, lit(0.0f, 0.0f));
  first[1].x = 0.005f;
  first[3].x = 0.004f;
  apply_energy_safety(first, 30000, state, config);
  std::vector<LaserPoint> second(5, lit(0.005f, 0.005f));
  second[2].y = 0.0f;
  EXPECT_TRUE(apply_energy_safety(second, 30000, state, config).dimmed);
  state.reset();
  EXPECT_FALSE(state.current.valid);
  EXPECT_EQ(state.near_run, 0u);
}

TEST(OutputInvariants, Repairs) {
  std::vector<LaserPoint> pts{lit(std::numeric_limits<float>::infinity(), 0.3f), lit(1.5f, 0),
                              lit(0.2f, -0.2f)};
  const RepairStats s = repair_points_in_place(pts, -0.7f, 0.1f);
  EXPECT_EQ(pts[0], LaserPoint::blank_at(-0.7f, 0.3f));
  EXPECT_EQ(pts[1].x, 1.0f);
  EXPECT_EQ(pts[1].intensity, 65535);
  EXPECT_EQ(s.blanked, 1u);
  EXPECT_EQ(s.clamped, 1u);
  EXPECT_FALSE(s.clean);
  std::vector<LaserPoint> good{lit(1, -1), lit(0, 0)};
  EXPECT_TRUE(repair_points_in_place(good, 0, 0).clean);
}

}  // namespace pipeline_safety_test
}  // namespace quorvexia::engine::pipeline
