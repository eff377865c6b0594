#include <gtest/gtest.h>

#include "engine/graph/ops/frame_helpers.hpp"

namespace quorvexia::engine::graph {
namespace graph_eval_frame_helpers_test {

FrameSegment stroke(std::vector<PathPoint> points) { return FrameSegment{Stroke{std::move(points)}}; }
FrameSegment point(float x, float y, std::uint8_t r = 255, std::uint8_t g = 255, std::uint8_t b = 255) {
  return FrameSegment{FrameSegment::Point{x, y, r, g, b}};
}

TEST(GraphEvalFrameHelpers, BrightnessRoundsAndClamps) {
  const FrameGraph frame = {point(0, 0, 255, 128, 1)};
  EXPECT_EQ(apply_brightness(frame, 0.5f), (FrameGraph{point(0, 0, 128, 64, 1)}));
  EXPECT_EQ(apply_brightness({point(0, 0, 200, 0, 0)}, 2.0f), (FrameGraph{point(0, 0, 255, 0, 0)}));
  EXPECT_EQ(apply_brightness(frame, -1.0f), (FrameGraph{point(0, 0, 0, 0, 0)}));
  EXPECT_TRUE(apply_brightness({}, 0.5f).empty());
  EXPECT_EQ(apply_brightness({stroke({})}, 0.5f), (FrameGraph{stroke({})}));
  FrameSegment::Authored run{{AuthoredPoint{1, 2, 100, 50, 10, true}}};
  const FrameGraph dimmed = apply_brightness({FrameSegment{run}}, 0.5f);
  EXPECT_EQ(std::get<FrameSegment::Authored>(dimmed[0].value).points[0],
            (AuthoredPoint{1, 2, 50, 25, 5, true}));
}

TEST(GraphEvalFrameHelpers, OutputTransformRotatesScalesShiftsAndDropsEmptyStrokes) {
  OutputTransform quarter;
  quarter.rotation = 90.0f;
  const FrameGraph turned = apply_output_transform({point(1, 0)}, quarter);
  const auto& p = std::get<FrameSegment::Point>(turned[0].value);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, -1.0f, 1e-6f);

  OutputTransform scaled;
  scaled.scale_x = 2.0f;
  scaled.shift_x = 0.1f;
  const FrameGraph moved = apply_output_transform({stroke({PathPoint{0.5f, 0.5f, 0.3f, 1, 2, 3}})}, scaled);
  const auto& s = std::get<Stroke>(moved[0].value).points[0];
  EXPECT_FLOAT_EQ(s.x, 1.1f);
  EXPECT_EQ(s.y, 0.5f);
  EXPECT_EQ(s.z, 0.3f);
  EXPECT_EQ(s.b, 3);

  const FrameGraph kept = apply_output_transform(
      {stroke({}), FrameSegment{FrameSegment::Authored{}}, point(0, 0)}, OutputTransform{});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<FrameSegment::Authored>(kept[0].value));
  EXPECT_EQ(kept[1], point(0, 0));
}

TEST(GraphEvalFrameHelpers, PointCountsAndArcLengths) {
  FrameSegment::Authored run{{AuthoredPoint{}, AuthoredPoint{0, 0, 0, 0, 0, true}, AuthoredPoint{}}};
  EXPECT_EQ(count_frame_points({FrameSegment{run}}), 2u);
  EXPECT_EQ(count_frame_points({point(0, 0), stroke(std::vector<PathPoint>(10))}), 11u);
  EXPECT_EQ(count_frame_points({}), 0u);

  const std::vector<PathPoint> pts = {PathPoint{0, 0, 0}, PathPoint{3, 4, 0}, PathPoint{3, 4, 12}};
  EXPECT_EQ(compute_arc_lengths(pts), (std::vector<float>{0, 5, 17}));
  EXPECT_EQ(compute_arc_lengths(std::span<const PathPoint>(pts.data(), 1)), std::vector<float>{0});
  EXPECT_EQ(compute_arc_lengths({}), std::vector<float>{0});
}

TEST(GraphEvalFrameHelpers, Corners) {
  const std::vector<PathPoint> bend = {PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{1, 1}};
  const auto corners = detect_corners_with_angles(bend, false, 100.0f);
  ASSERT_EQ(corners.size(), 1u);
  EXPECT_EQ(corners[0].index, 1u);
  EXPECT_FLOAT_EQ(corners[0].angle, 90.0f);
  EXPECT_TRUE(detect_corners_with_angles(bend, false, 90.0f).empty());
  const std::vector<PathPoint> straight = {PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{2, 0}};
  EXPECT_TRUE(detect_corners_with_angles(straight, false, 180.0f).empty());

  const std::vector<PathPoint> square = {PathPoint{0, 0}, PathPoint{1, 0}, PathPoint{1, 1}, PathPoint{0, 1},
                                         PathPoint{0, 0}};
  const auto sq = detect_corners_with_angles(square, true, 100.0f);
  ASSERT_EQ(sq.size(), 4u);
  const std::size_t order[] = {1, 2, 3, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sq[i].index, order[i]);
    EXPECT_FLOAT_EQ(sq[i].angle, 90.0f);
  }
}

}  // namespace graph_eval_frame_helpers_test
}  // namespace quorvexia::engine::graph
