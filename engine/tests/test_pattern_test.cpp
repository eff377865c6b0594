#include <gtest/gtest.h>

#include "engine/test_pattern/test_pattern.hpp"

namespace quorvexia::engine::test_pattern {
namespace test_pattern_test {

std::vector<std::size_t> sizes(const PathFrame& f) {
  std::vector<std::size_t> out;
  for (const Stroke& s : f) out.push_back(s.points.size());
  return out;
}

TEST(TestPatterns, StrokeCounts) {
  struct Case {
    TestPattern pattern;
    std::size_t strokes;
  };
  for (const Case c : {Case{TestPattern::BoundaryDiagonals, 6}, Case{TestPattern::GridCircles, 14},
                       Case{TestPattern::HorizontalFocus, 27}, Case{TestPattern::VerticalFocus, 27},
                       Case{TestPattern::ColorCalibrationRed, 5}, Case{TestPattern::ColorCalibrationWhite, 5},
                       Case{TestPattern::CornerDots, 4}, Case{TestPattern::VelocityTest, 2},
                       Case{TestPattern::ColorCalibrationRgb, 15},
                       Case{TestPattern::ColorCalibrationRgbw, 20}, Case{TestPattern::ColorShift, 3}}) {
    EXPECT_EQ(frame(c.pattern).size(), c.strokes) << name(c.pattern);
  }
  EXPECT_EQ(sizes(frame(TestPattern::BoundaryDiagonals)), (std::vector<std::size_t>{40, 40, 40, 40, 60, 60}));
  EXPECT_EQ(sizes(frame(TestPattern::VelocityTest)), (std::vector<std::size_t>{81, 81}));
  EXPECT_EQ(sizes(frame(TestPattern::ColorShift)), (std::vector<std::size_t>{40, 61, 61}));
  EXPECT_EQ(sizes(frame(TestPattern::CornerDots)), (std::vector<std::size_t>{1, 1, 1, 1}));
  const PathFrame& grid = frame(TestPattern::GridCircles);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(grid[i].points.size(), 30u);
  for (std::size_t i = 10; i < 14; ++i) EXPECT_EQ(grid[i].points.size(), 65u);
  EXPECT_FLOAT_EQ(grid[13].points.back().x, 1.0f);
  EXPECT_FLOAT_EQ(grid[13].points.back().y, 1.7484555e-7f);
  EXPECT_EQ(&frame(TestPattern::GridCircles), &grid);
}

TEST(TestPatterns, CalibrationColumns) {
  const CalibrationColumn white{-0.8f, 255, 255, 255, 0.8f};
  const PathFrame f = gen_color_calibration_columns(std::span(&white, 1));
  EXPECT_EQ(sizes(f), (std::vector<std::size_t>{160, 100, 66, 50, 40}));
  EXPECT_EQ(f[2].points[0].r, 153);
  EXPECT_FLOAT_EQ(f[0].points.front().y, -0.8f);
  EXPECT_FLOAT_EQ(f[4].points.back().x, 0.8f);
}

TEST(TestPatterns, ShapesOfTheGenerators) {
  const PathFrame star = gen_velocity_test();
  EXPECT_NEAR(star[0].points.front().x, star[0].points.back().x, 1e-6f);  // the star closes
  EXPECT_NEAR(star[0].points.front().y, -0.45f, 1e-6f);
  EXPECT_FLOAT_EQ(star[1].points.back().x, 0.95f);
  const PathFrame shift = gen_color_shift();
  EXPECT_EQ(shift[1].points[30].r, 255);  // x = 0 is white on the upper line
  EXPECT_EQ(shift[1].points[31].r, 0);
  EXPECT_EQ(shift[2].points[29].r, 0);
  EXPECT_EQ(shift[2].points[30].r, 255);
  const PathFrame focus = gen_focus_pattern(true);
  EXPECT_FLOAT_EQ(focus[9].points[0].x, -1.03f);
  EXPECT_EQ(focus[9].points[0].g, 255);
  EXPECT_EQ(focus[9].points[0].b, 0);
}

TEST(TestPatterns, FrameGraphs) {
  const FrameGraph ilda = frame_graph(TestPattern::IldaTest);
  ASSERT_EQ(ilda.size(), 1u);
  EXPECT_EQ(std::get<FrameSegment::Authored>(ilda[0].value).points.size(), 1191u);
  EXPECT_FALSE(frame(TestPattern::IldaTest).empty());

  const FrameGraph shift = frame_graph(TestPattern::ColorShift);
  ASSERT_EQ(shift.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Stroke>(shift[0].value));
  const auto& low = std::get<FrameSegment::Authored>(shift[1].value).points;
  EXPECT_EQ(low.size(), 61u);
  for (const AuthoredPoint& p : low) EXPECT_FALSE(p.blanked);
  EXPECT_TRUE(std::holds_alternative<FrameSegment::Authored>(shift[2].value));

  EXPECT_EQ(frame_graph(TestPattern::GridCircles).size(), 14u);
  EXPECT_EQ(name(TestPattern::ColorCalibrationRgbw), "ColorCalibrationRgbw");
}

}  // namespace test_pattern_test
}  // namespace quorvexia::engine::test_pattern
