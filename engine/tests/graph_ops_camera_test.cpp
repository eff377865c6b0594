#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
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

// The projection written plainly: the whole rotation (roll * pan) * tilt
// built for every point, each entry summed left to right.
using Mat3 = std::array<std::array<float, 3>, 3>;
Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}
std::array<float, 3> plain_camera_point(float x, float y, float z, float tilt_deg, float pan_deg,
                                        float roll_deg) {
  const auto radians = [](float d) { return d * std::numbers::pi_v<float> / 180.0f; };
  const float cx = std::cos(radians(tilt_deg)), sx = std::sin(radians(tilt_deg));
  const float cy = std::cos(radians(pan_deg)), sy = std::sin(radians(pan_deg));
  const float cz = std::cos(radians(roll_deg)), sz = std::sin(radians(roll_deg));
  const Mat3 rx{{{1.0f, 0.0f, 0.0f}, {0.0f, cx, -sx}, {0.0f, sx, cx}}};
  const Mat3 ry{{{cy, 0.0f, sy}, {0.0f, 1.0f, 0.0f}, {-sy, 0.0f, cy}}};
  const Mat3 rz{{{cz, -sz, 0.0f}, {sz, cz, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  const Mat3 m = product(product(rz, ry), rx);
  return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
          m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

// Equal bits, zero signs included; a NaN matches any NaN (which of two NaN
// operands an operation passes on depends on the compiler's operand order).
bool same_bits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(Camera, PerPointAnglesGiveTheBitsOfTheWholeRotationBuiltPerPoint) {
  // Tilt changes from point to point (the reused part of the rotation),
  // pan and roll now and then, including zeros of both signs, NaN, infinite
  // and huge angles, whose zero and NaN entries must come out as when the
  // whole product is built.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<float> angles_tilt{0.0f, -0.0f, 90.0f, 12.5f,  -0.0f, nan,  180.0f, 1e30f,  -37.0f, 0.0f,
                                       inf,  0.25f, 0.5f,  -90.0f, 7.0f,  0.0f, -0.0f,  270.0f, 45.0f,  3.0f};
  const std::vector<float> angles_pan{0.0f, 0.0f, 0.0f,  -0.0f, -0.0f, -0.0f, -0.0f, 30.0f, 30.0f, nan,
                                      nan,  0.0f, 90.0f, 90.0f, 1e30f, -0.0f, -0.0f, 0.0f,  inf,   -180.0f};
  const std::vector<float> angles_roll{0.0f, 0.0f, 0.0f, 0.0f, -0.0f, -0.0f, -0.0f, 45.0f, 45.0f, 45.0f,
                                       0.0f, 0.0f, nan,  nan,  -0.0f, 0.0f,  -0.0f, 10.0f, 10.0f, -0.0f};
  // Each angle set three times: on a point off the axes, and on the origin
  // with either zero sign, where the result is a sum of zeros and shows the
  // zero signs of the matrix (the translation is -0, which keeps them).
  std::vector<float> tilt, pan, roll;
  FrameSegment::Authored run;
  for (int kind = 0; kind < 3; ++kind) {
    for (std::size_t i = 0; i < angles_tilt.size(); ++i) {
      tilt.push_back(angles_tilt[i]);
      pan.push_back(angles_pan[i]);
      roll.push_back(angles_roll[i]);
      const float f = static_cast<float>(i), zero = kind == 2 ? -0.0f : 0.0f;
      run.points.push_back(kind == 0 ? AuthoredPoint{0.3f - 0.05f * f, -0.2f + 0.03f * f, 9, 9, 9, false}
                                     : AuthoredPoint{zero, zero, 9, 9, 9, false});
    }
  }
  const std::size_t n = tilt.size();
  for (bool per_point_pan : {false, true}) {
    CameraParams params;
    params.tilt.per_point = tilt;
    params.roll.per_point = roll;
    params.translate_x.uniform = -0.0f;
    params.translate_y.uniform = -0.0f;
    params.translate_z.uniform = -1.0f;
    if (per_point_pan) {
      params.pan.per_point = pan;
    } else {
      params.pan.uniform = -0.0f;
    }
    const FrameGraph out = apply_camera_to_frame_per_point({FrameSegment{run}}, params);
    ASSERT_EQ(out.size(), 1u);
    const auto& points = std::get<FrameSegment::Authored>(out[0].value).points;
    ASSERT_EQ(points.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const AuthoredPoint& p = run.points[i];
      const auto c = plain_camera_point(p.x, p.y, 0.0f, tilt[i], params.pan.at(i), roll[i]);
      const float x = c[0] + -0.0f, y = c[1] + -0.0f, depth = c[2] + 2.0f - -1.0f;
      const bool visible = depth > 0.05f;
      const float s = visible ? 2.0f / depth : 40.0f;
      EXPECT_TRUE(same_bits(points[i].x, x * s)) << i << " pan per point " << per_point_pan;
      EXPECT_TRUE(same_bits(points[i].y, -(y * s))) << i << " pan per point " << per_point_pan;
      EXPECT_EQ(points[i].blanked, !visible) << i;
    }
  }
  // Strokes carry a depth of their own; finite angles keep every point in
  // front of the camera here. A tilt of 180 or -90 with no pan and roll
  // makes (-0, 0, -0) a sum of -0s.
  std::vector<PathPoint> pts;
  std::vector<float> finite_tilt, finite_pan, finite_roll;
  const auto finite = [](float a) { return std::isfinite(a) && std::fabs(a) < 1e6f ? a : -0.0f; };
  for (std::size_t i = 0; i < n; ++i) {
    const float f = static_cast<float>(i);
    pts.push_back(i < n / 3 ? pt(0.4f - 0.04f * f, 0.1f * std::sin(f), -0.3f + 0.02f * f)
                            : pt(-0.0f, 0.0f, -0.0f));
    finite_tilt.push_back(finite(tilt[i]));
    finite_pan.push_back(finite(pan[i]));
    finite_roll.push_back(finite(roll[i]));
  }
  CameraParams params;
  params.tilt.per_point = finite_tilt;
  params.pan.per_point = finite_pan;
  params.roll.per_point = finite_roll;
  params.translate_x.uniform = -0.0f;
  params.translate_y.uniform = -0.0f;
  params.translate_z.uniform = -3.0f;
  const FrameGraph out = apply_camera_to_frame_per_point({stroke(pts)}, params);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(as_stroke(out[0]).points.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c =
        plain_camera_point(pts[i].x, pts[i].y, pts[i].z, finite_tilt[i], finite_pan[i], finite_roll[i]);
    const float s = 2.0f / (c[2] + 2.0f - -3.0f);
    EXPECT_TRUE(same_bits(as_stroke(out[0]).points[i].x, (c[0] + -0.0f) * s)) << i;
    EXPECT_TRUE(same_bits(as_stroke(out[0]).points[i].y, -((c[1] + -0.0f) * s))) << i;
  }
}

}  // namespace graph_ops_camera_test
}  // namespace quorvexia::engine::graph
