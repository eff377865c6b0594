#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/pipeline/transitions.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_transitions_test {

const TravelDwells kDefaultDwells{100, 0, 600, 65};

LaserPoint lit(float x, float y, std::uint16_t r = 65535, std::uint16_t g = 65535, std::uint16_t b = 65535) {
  return LaserPoint{x, y, r, g, b, 65535};
}

TEST(Transitions, MicrosecondsRoundHalfUp) {
  EXPECT_EQ(us_to_points(30000, 100), 3u);
  EXPECT_EQ(us_to_points(30000, 600), 18u);
  EXPECT_EQ(us_to_points(30000, 65), 2u);  // 1.95 + rounding: 2.45 -> 2
  EXPECT_EQ(us_to_points(30000, 50), 2u);  // 1.5 rounds up
  EXPECT_EQ(us_to_points(0, 600), 0u);
}

TEST(Transitions, FullJumpAcrossTheField) {
  const LaserPoint from = lit(-1, 0, 65535, 0, 0);
  const LaserPoint to = lit(1, 0, 0, 65535, 0);
  EXPECT_FLOAT_EQ(travel_step(600, 30000), 0.02f);
  const auto t = compute_transition(from, to, kDefaultDwells, 600, 30000);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->size(), 3u + 2 + 187 + 18 + 2);
  EXPECT_EQ(transition_point_count(from, to, kDefaultDwells, 600, 30000), 212u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*t)[i], from);
  for (int i = 3; i < 5; ++i) EXPECT_EQ((*t)[i], LaserPoint::blank_at(-1, 0));
  for (int i = 192; i < 210; ++i) EXPECT_EQ((*t)[i], LaserPoint::blank_at(1, 0));
  EXPECT_EQ((*t)[210], to);
  EXPECT_EQ((*t)[211], to);
  // The travel itself: blanked, monotone, no step above one travel step.
  float prev = -1.0f;
  for (int i = 5; i < 192; ++i) {
    EXPECT_TRUE((*t)[i].is_blank());
    EXPECT_GT((*t)[i].x, prev);
    EXPECT_LE((*t)[i].x - prev, 0.02f + 1e-6f) << i;
    prev = (*t)[i].x;
  }
}

TEST(Transitions, NearPointsAndColourTolerance) {
  const LaserPoint a = lit(0, 0, 1000, 1000, 1000);
  // Within 0.001 and the same colour: nothing.
  EXPECT_FALSE(compute_transition(a, lit(0.0009f, 0, 1000, 1000, 1000), kDefaultDwells, 600, 30000));
  EXPECT_FALSE(transition_point_count(a, lit(0.0009f, 0, 1000, 1000, 1000), kDefaultDwells, 600, 30000));
  // 514 apart on every channel is the same colour, 515 is not.
  EXPECT_FALSE(compute_transition(a, lit(0, 0, 1514, 486, 1514), kDefaultDwells, 600, 30000));
  const auto cut = compute_transition(a, lit(0, 0, 1515, 1000, 1000), kDefaultDwells, 600, 30000);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->size(), 1u);  // max(count(0 us), 1)
  EXPECT_EQ((*cut)[0], LaserPoint::blank_at(0, 0));
  const auto red_off =
      compute_transition(lit(0, 0, 65535, 0, 0), lit(0.0009f, 0, 0, 0, 0), kDefaultDwells, 600, 30000);
  ASSERT_TRUE(red_off);
  EXPECT_EQ(red_off->size(), 1u);
}

TEST(Transitions, TravelLimitsAndWarnings) {
  // A non-finite peak velocity behaves as 600.
  EXPECT_EQ(travel_sample_count(std::numeric_limits<float>::quiet_NaN(), 30000, 2.0f),
            travel_sample_count(600, 30000, 2.0f));
  EXPECT_EQ(travel_sample_count(600, 0, 2.0f), 0u);
  EXPECT_EQ(travel_sample_count(600, 30000, 0.0005f), 0u);

  testing::internal::CaptureStderr();
  EXPECT_EQ(travel_sample_count(1, 1000, 2.0f), 1000u);  // 3749 capped at one second
  EXPECT_EQ(travel_sample_count(1, 1000, 2.0f), 1000u);
  const LaserPoint from = LaserPoint::blank_at(-1, 0);
  const LaserPoint to = LaserPoint::blank_at(1, 0);
  build_travel_samples(from, to, 4000, 30000);  // step 0.133: near the slew backstop
  build_travel_samples(from, to, 4000, 30000);
  const std::string log = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("travel sample count 3749 exceeds 1-second cap 1000 (peak_velocity=1 u/s)"), 1u) << log;
  EXPECT_EQ(count("travel max step 0.1333 (peak_velocity=4000 u/s @ pps=30000)"), 1u) << log;
}

TEST(Transitions, BoundedTravel) {
  const LaserPoint from = LaserPoint::blank_at(0, 0);
  const LaserPoint to = LaserPoint::blank_at(1, 0);
  const auto eased = build_bounded_blanked_travel(from, to, 30000, 14, 0.125f);
  ASSERT_EQ(eased.size(), 14u);
  const auto even = build_bounded_blanked_travel(from, to, 30000, 13, 0.125f);
  ASSERT_EQ(even.size(), 7u);
  for (std::size_t i = 0; i < even.size(); ++i) {
    EXPECT_FLOAT_EQ(even[i].x, static_cast<float>(i + 1) / 8.0f);
    EXPECT_TRUE(even[i].is_blank());
  }
  EXPECT_TRUE(build_bounded_blanked_travel(from, to, 30000, 100, 0.0f).empty());
  EXPECT_TRUE(build_bounded_blanked_travel(from, from, 30000, 100, 0.125f).empty());
}

TEST(Transitions, PresentedFrame) {
  LaserPoints pts(100, lit(0.5f, 0.5f));
  laser::LaserFrame frame = laser::LaserFrame::make(30000, pts);
  EXPECT_EQ(presented_frame_point_count(frame, kDefaultDwells, 600), 99u);
  const auto fps = optical_fps_from_presented_frame(frame, kDefaultDwells, 600);
  ASSERT_TRUE(fps);
  EXPECT_NEAR(*fps, 303.03f, 0.01f);
  EXPECT_FALSE(presented_frame_point_count(laser::LaserFrame::make(30000, {}), kDefaultDwells, 600));
  EXPECT_EQ(presented_frame_point_count(laser::LaserFrame::make(30000, {lit(0, 0)}), kDefaultDwells, 600),
            1u);
  frame = laser::LaserFrame::make(30000, {lit(-1, 0), lit(1, 0)});
  EXPECT_EQ(presented_frame_point_count(frame, kDefaultDwells, 600), 2u + 212u);
}

}  // namespace pipeline_transitions_test
}  // namespace quorvexia::engine::pipeline
