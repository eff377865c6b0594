#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/frame/homography.hpp"

namespace quorvexia::engine {
namespace frame_homography_test {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

LaserCorners quad(Point2 tl, Point2 tr, Point2 bl, Point2 br) { return LaserCorners{tl, tr, bl, br}; }

TEST(LaserCorners, DefaultQuad) {
  const LaserCorners d;
  EXPECT_TRUE(d.is_default());
  EXPECT_EQ(d.sanitized(), d);
  EXPECT_TRUE(d.is_valid_for_blind_zone());
  const Homography h = Homography::from_corners(d);
  EXPECT_FLOAT_EQ(h.a, 0.3f);
  EXPECT_FLOAT_EQ(h.e, 0.3f);
  EXPECT_EQ(h.c, 0.35f);
  EXPECT_EQ(h.f, 0.35f);
  EXPECT_EQ(h.b, 0.0f);
  EXPECT_EQ(h.d, 0.0f);
  EXPECT_EQ(h.g, 0.0f);
  EXPECT_EQ(h.h, 0.0f);
  const auto centre = h.map(0.5f, 0.5f);
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ((*centre)[0], 0.5f);
  EXPECT_FLOAT_EQ((*centre)[1], 0.5f);

  // Any coordinate moved by one step is no longer the default.
  for (int k = 0; k < 8; ++k) {
    LaserCorners c;
    Point2* corners[] = {&c.top_left, &c.top_right, &c.bottom_left, &c.bottom_right};
    float& v = (*corners[k / 2])[k % 2];
    v = std::nextafter(v, 1.0f);
    EXPECT_FALSE(c.is_default()) << k;
    v = kNan;
    EXPECT_FALSE(c.is_default()) << k;
    EXPECT_FALSE(c.is_finite()) << k;
  }
}

TEST(LaserCorners, Sanitized) {
  LaserCorners c = quad({0.1f, kNan}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f});
  EXPECT_EQ(c.sanitized(), quad({0.1f, 0.5f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}));

  c = quad({-0.2f, -kInf}, {1.5f, 0}, {0, 1}, {1, 1});
  EXPECT_EQ(c.sanitized(), quad({0, 0.5f}, {1, 0}, {0, 1}, {1, 1}));
  c = quad({-0.2f, 0}, {1.5f, 0}, {0, 1}, {1, 1});
  EXPECT_EQ(c.sanitized(), quad({0, 0}, {1, 0}, {0, 1}, {1, 1}));

  // No area left: the default quad.
  EXPECT_TRUE(quad({0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f}).sanitized().is_default());
  EXPECT_TRUE(quad({0, 0}, {0.5f, 0.5f}, {0.25f, 0.25f}, {1, 1}).sanitized().is_default());
  EXPECT_TRUE(quad({kNan, kNan}, {kNan, kNan}, {kNan, kNan}, {kNan, kNan}).sanitized().is_default());

  // A self-crossing quad with area survives.
  const LaserCorners bow = quad({0, 0}, {1, 0}, {0.5f, 1}, {0, 1});
  EXPECT_EQ(bow.sanitized(), bow);
}

TEST(LaserCorners, AreaConvexityAndBlindZones) {
  struct Case {
    const char* name;
    LaserCorners corners;
    bool valid;
  };
  const std::vector<Case> cases{
      {"anticlockwise square", quad({0, 0}, {1, 0}, {0, 1}, {1, 1}), true},
      {"clockwise square", quad({0, 0}, {0, 1}, {1, 0}, {1, 1}), true},
      {"reaching outside", quad({-0.5f, -0.5f}, {1.5f, -0.5f}, {-0.5f, 1.5f}, {1.5f, 1.5f}), true},
      {"three on a line", quad({0, 0}, {0.5f, 0}, {0, 1}, {1, 0}), true},
      {"collinear", quad({0, 0}, {0.5f, 0.5f}, {0.25f, 0.25f}, {1, 1}), false},
      {"self-crossing", quad({0, 0}, {1, 0}, {1, 1}, {0, 1}), false},
      {"infinite", quad({0, 0}, {kInf, 0}, {0, 1}, {1, 1}), false},
      {"NaN", quad({0, 0}, {1, 0}, {0, kNan}, {1, 1}), false},
      {"concave", quad({0, 0}, {1, 0}, {0, 1}, {0.3f, 0.3f}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.corners.is_valid_for_blind_zone(), c.valid) << c.name;

  const LaserCorners unit = quad({0, 0}, {1, 0}, {0, 1}, {1, 1});
  EXPECT_EQ(unit.signed_area(), 1.0f);
  EXPECT_EQ(quad({0, 0}, {0, 1}, {1, 0}, {1, 1}).signed_area(), -1.0f);
  EXPECT_TRUE(quad({0, 0}, {1, 0}, {1, 1}, {0, 1}).is_finite());
  EXPECT_FALSE(quad({0, 0}, {1, 0}, {1, 1}, {0, 1}).is_convex());
}

TEST(LaserCorners, Contains) {
  const LaserCorners anticlockwise = quad({0, 0}, {1, 0}, {0, 1}, {1, 1});
  const LaserCorners clockwise = quad({0, 0}, {0, 1}, {1, 0}, {1, 1});
  for (const LaserCorners& c : {anticlockwise, clockwise}) {
    for (const Point2& p : {Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{1, 1}, Point2{0.5f, 0},
                            Point2{1, 0.25f}, Point2{0.5f, 0.5f}}) {
      EXPECT_TRUE(c.contains(p[0], p[1])) << p[0] << "," << p[1];
    }
    EXPECT_FALSE(c.contains(0.5f, std::nextafter(1.0f, 2.0f)));
    EXPECT_FALSE(c.contains(-1e-6f, 0.5f));
    EXPECT_FALSE(c.contains(kNan, 0.5f));
  }
}

TEST(Homography, TrapezoidIsProjective) {
  const LaserCorners trapezoid = quad({0.25f, 0}, {0.75f, 0}, {0, 1}, {1, 1});
  const Homography h = Homography::from_corners(trapezoid);
  EXPECT_EQ(h, (Homography{0.5f, -0.25f, 0.25f, 0, 0.5f, 0, 0, -0.5f}));

  const std::vector<std::pair<Point2, Point2>> corners{{{0, 0}, trapezoid.top_left},
                                                       {{1, 0}, trapezoid.top_right},
                                                       {{0, 1}, trapezoid.bottom_left},
                                                       {{1, 1}, trapezoid.bottom_right}};
  for (const auto& [uv, expected] : corners) {
    EXPECT_EQ(h.map(uv[0], uv[1]), expected) << uv[0] << "," << uv[1];
    EXPECT_EQ(trapezoid.map_bilinear(uv[0], uv[1]), expected);
  }
  const auto centre = h.map(0.5f, 0.5f);
  ASSERT_TRUE(centre);
  EXPECT_FLOAT_EQ((*centre)[0], 0.5f);
  EXPECT_FLOAT_EQ((*centre)[1], 1.0f / 3.0f);
  EXPECT_EQ(trapezoid.map_bilinear(0.5f, 0.5f), (Point2{0.5f, 0.5f}));
}

TEST(Homography, GeneralQuadHitsItsCorners) {
  const LaserCorners q = quad({0.1f, 0.2f}, {0.8f, 0.05f}, {0.2f, 0.9f}, {0.95f, 0.7f});
  const Homography h = Homography::from_corners(q);
  EXPECT_NE(h.g, 0.0f);
  const std::vector<std::pair<Point2, Point2>> corners{
      {{0, 0}, q.top_left}, {{1, 0}, q.top_right}, {{0, 1}, q.bottom_left}, {{1, 1}, q.bottom_right}};
  for (const auto& [uv, expected] : corners) {
    const auto p = h.map(uv[0], uv[1]);
    ASSERT_TRUE(p);
    EXPECT_NEAR((*p)[0], expected[0], 1e-6f);
    EXPECT_NEAR((*p)[1], expected[1], 1e-6f);
  }
}

TEST(Homography, DegenerateCornersFallBackToAffine) {
  // bottom_right halfway between top_right and bottom_left: determinant 0.
  const Homography h = Homography::from_corners(quad({0, 0}, {1, 0}, {0, 1}, {0.5f, 0.5f}));
  EXPECT_EQ(h, (Homography{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(h.map(1, 1), (Point2{1, 1}));

  // A parallelogram is affine too.
  const Homography p = Homography::from_corners(quad({0, 0}, {1, 0.5f}, {0.25f, 1}, {1.25f, 1.5f}));
  EXPECT_EQ(p, (Homography{1, 0.25f, 0, 0.5f, 1, 0, 0, 0}));
}

TEST(Homography, NonFiniteResultsAreEmpty) {
  const Homography h = Homography::from_corners(quad({0.25f, 0}, {0.75f, 0}, {0, 1}, {1, 1}));
  EXPECT_EQ(h.map(0.0f, 2.0f), std::nullopt);  // on the line where w = 0
  EXPECT_EQ(h.map(kNan, 0.5f), std::nullopt);
  EXPECT_EQ(h.map(0.5f, kInf), std::nullopt);
  EXPECT_TRUE(h.map(0.5f, 1.5f).has_value());

  const LaserCorners broken = quad({kNan, 0}, {1, 0}, {0, 1}, {1, 1});
  EXPECT_EQ(broken.map_bilinear(0.5f, 0.5f), std::nullopt);
  EXPECT_EQ(LaserCorners{}.map_bilinear(kInf, 0.5f), std::nullopt);
  EXPECT_EQ(Homography::from_corners(broken).map(0.5f, 0.5f), std::nullopt);
}

}  // namespace frame_homography_test
}  // namespace quorvexia::engine
