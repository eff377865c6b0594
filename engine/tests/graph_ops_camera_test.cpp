#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/camera.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_camera_test {

PathPoint pt(float x, float y, float z, std::uint8_t c = 200) { return PathPoint{x, y, z, c, c, c}; }

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false) {
  Stroke s;
  s.points = std::move(pts);
  s.trimmed = trimmed;
  s.preordered = true;
  return FrameSegment{std::move(s)};
}

const Stroke& as_stroke(const FrameSegment& s) { return std::get<Stroke>(s.value); }

TEST(Camera, ZeroParametersProjectThroughTheDefaultCamera) {
  EXPECT_TRUE(apply_camera_to_frame_per_point({}, {}).empty());
  const std::vector<PathPoint> pts{pt(0.5f, 0.25f, 0), pt(-1, 1, 1), pt(0.3f, -0.7f, -1), pt(2, 2, 6)};
  const FrameGraph out = apply_camera_to_frame_per_point({stroke(pts, true)}, {});
  ASSERT_EQ(out.size(), 1u);
  const Stroke& s = as_stroke(out[0]);
  EXPECT_TRUE(s.trimmed);
  EXPECT_FALSE(s.preordered);
  ASSERT_EQ(s.points.size(), pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const PathPoint& p = pts[i];
    EXPECT_NEAR(s.points[i].x, 2 * p.x / (p.z + 2), 1e-6f) << i;
    EXPECT_NEAR(s.points[i].y, -2 * p.y / (p.z + 2), 1e-6f) << i;
    EXPECT_EQ(s.points[i].z, 0.0f);
    EXPECT_EQ(s.points[i].r, 200);
  }
  // A flat frame keeps its size exactly.
  EXPECT_EQ(s.points[0], (PathPoint{0.5f, -0.25f, 0, 200, 200, 200}));
}

TEST(Camera, MovingCloserEnlargesAndTheNearPlaneIsExclusive) {
  CameraParams closer;
  closer.translate_z.uniform = 1.0f;
  const FrameGraph out =
      apply_camera_to_frame_per_point({FrameSegment{FrameSegment::Point{0.25f, 0.5f, 1, 2, 3}}}, closer);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::get<FrameSegment::Point>(out[0].value), (FrameSegment::Point{0.5f, -1.0f, 1, 2, 3}));

  // z and translate_z chosen so that the depth is exactly 0.05.
  const float z = -1.9f;
  CameraParams at_near;
  at_near.translate_z.uniform = (z + 2.0f) - 0.05f;
  ASSERT_EQ((z + 2.0f) - at_near.translate_z.uniform, 0.05f);
  EXPECT_TRUE(apply_camera_to_frame_per_point({stroke({pt(0, 0, z), pt(0, 0, z)})}, at_near).empty());
}

TEST(Camera, StrokesAreSplitAtTheNearPlane) {
  struct Case {
    const char* name;
    std::vector<float> depths_z;  // z of points at x = 0.5, y = 0
    std::vector<std::size_t> stroke_sizes;
  };
  const Case cases[] = {
      {"middle behind", {0, -4, 0}, {2, 2}},
      {"wholly behind", {-4, -3, -5}, {}},
      {"single point", {0}, {}},
      {"only the middle visible", {-4, 0, -4}, {3}},
      {"all visible", {0, 1, 0}, {3}},
  };
  for (const Case& c : cases) {
    std::vector<PathPoint> pts;
    for (float z : c.depths_z) pts.push_back(pt(0.5f, 0, z));
    const FrameGraph out = apply_camera_to_frame_per_point({stroke(pts)}, {});
    ASSERT_EQ(out.size(), c.stroke_sizes.size()) << c.name;
    for (std::size_t k = 0; k < out.size(); ++k) {
      const Stroke& s = as_stroke(out[k]);
      EXPECT_EQ(s.points.size(), c.stroke_sizes[k]) << c.name;
      for (const PathPoint& p : s.points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
      }
    }
  }
  // The crossing of (0.5, 0, 0) -> (0.5, 0, -4) lies on the near plane: x at scale 40.
  const FrameGraph split =
      apply_camera_to_frame_per_point({stroke({pt(0.5f, 0, 0), pt(0.5f, 0, -4), pt(0.5f, 0, 0)})}, {});
  ASSERT_EQ(split.size(), 2u);
  EXPECT_FLOAT_EQ(as_stroke(split[0]).points.back().x, 20.0f);
  EXPECT_FLOAT_EQ(as_stroke(split[1]).points.front().x, 20.0f);
  EXPECT_FLOAT_EQ(as_stroke(split[1]).points.back().x, 0.5f);
}

TEST(Camera, HiddenAuthoredPointsAreBlankedAndHiddenSinglePointsDropped) {
  CameraParams params;
  const std::vector<float> tz{0.0f, 3.0f, 0.0f};  // the second counted point is behind
  params.translate_z.per_point = tz;
  const FrameGraph frame{
      FrameSegment{FrameSegment::Authored{
          {{0.1f, 0, 5, 5, 5, false}, {0.1f, 0, 0, 0, 0, true}, {0.1f, 0.1f, 5, 5, 5, false}}}},
      FrameSegment{FrameSegment::Point{0.2f, 0.2f, 9, 9, 9}},
  };
  const FrameGraph out = apply_camera_to_frame_per_point(frame, params);
  ASSERT_EQ(out.size(), 2u);
  const auto& run = std::get<FrameSegment::Authored>(out[0].value).points;
  ASSERT_EQ(run.size(), 3u);
  EXPECT_FALSE(run[0].blanked);
  EXPECT_FLOAT_EQ(run[0].x, 0.1f);
  // The blanked point reads the values of the next counted point (hidden).
  EXPECT_TRUE(run[1].blanked);
  EXPECT_TRUE(run[2].blanked);
  EXPECT_FLOAT_EQ(run[2].y, -4.0f);  // near-plane scale 40
  EXPECT_TRUE(std::isfinite(run[2].x));
  // The single point is counted third and visible.
  EXPECT_EQ(std::get<FrameSegment::Point>(out[1].value), (FrameSegment::Point{0.2f, -0.2f, 9, 9, 9}));

  // Hidden single points vanish.
  CameraParams behind;
  behind.translate_z.uniform = 5.0f;
  EXPECT_TRUE(apply_camera_to_frame_per_point({frame[1]}, behind).empty());
}

TEST(Camera, PerPointRollTwistsAlongThePath) {
  const FrameGraph frame{stroke({pt(1, 0, 0), pt(1, 0, 0), pt(1, 0, 0)})};
  CameraParams params;
  const std::vector<float> roll{0.0f, 90.0f, 180.0f};
  params.roll.per_point = roll;
  const FrameGraph out = apply_camera_to_frame_per_point(frame, params);
  ASSERT_EQ(out.size(), 1u);
  const Stroke& s = as_stroke(out[0]);
  const float expected[3][2] = {{1, 0}, {0, -1}, {-1, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.points[i].x, expected[i][0], 1e-6f) << i;
    EXPECT_NEAR(s.points[i].y, expected[i][1], 1e-6f) << i;
  }
  // Tilt turns about x, pan about y: both move depth, tilt 90 lifts (0, 1, 0) to z = 1.
  CameraParams tilt;
  tilt.tilt.uniform = 90.0f;
  const auto tilted = apply_camera_to_frame_per_point({stroke({pt(0.5f, 1, 0), pt(0, 1, 0)})}, tilt);
  EXPECT_NEAR(as_stroke(tilted[0]).points[0].x, 0.5f * 2.0f / 3.0f, 1e-6f);
}

}  // namespace graph_ops_camera_test
}  // namespace quorvexia::engine::graph
