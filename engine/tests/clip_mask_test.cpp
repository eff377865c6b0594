// Mask outlines: signed distances, segment crossings, the corner-radius
// clamp, and the JSON forms of the outline and the mode.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/clip/mask.hpp"
#include "engine/tests/json_test_support.hpp"
#include "testing/alloc_counter.hpp"

namespace clip_mask_test {

namespace qc = quorvexia::engine::clip;
namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine::test;
using qc::MaskCircle;
using qc::MaskEllipse;
using qc::MaskRect;
using qc::MaskShape;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

MaskShape circle(float cx, float cy, float r) { return MaskShape{MaskCircle{cx, cy, r}}; }
MaskShape ellipse(float cx, float cy, float rx, float ry, float rot) {
  return MaskShape{MaskEllipse{cx, cy, rx, ry, rot}};
}
MaskShape rect(float cx, float cy, float hw, float hh, float rot, float corner) {
  return MaskShape{MaskRect{cx, cy, hw, hh, rot, corner}};
}

TEST(ClipMaskGeometry, SignedDistances) {
  struct Case {
    MaskShape shape;
    float x, y;
    float expected;
  };
  const Case cases[] = {
      {circle(0, 0, 0.5f), 1, 0, 0.5f},
      {circle(0, 0, 0.5f), 0, 0, -0.5f},
      {circle(0, 0, -0.5f), 0, 0, 0.5f},  // a negative radius leaves every point outside
      {ellipse(0, 0, 0.5f, 0.25f, 0), 0, 0.5f, 0.25f},
      {ellipse(0, 0, 0.5f, 0.25f, 0), 1, 0, 0.25f},  // an approximation: the true distance is 0.5
      {rect(0, 0, 0.5f, 0.25f, 0, 0.1f), 0, 0, -0.25f},
      {rect(0, 0, 0.5f, 0.25f, 0, 0.1f), 1, 0, 0.5f},
      {rect(0, 0, 0.5f, 0.25f, 0, 0.1f), 1, 1, std::hypot(0.6f, 0.85f) - 0.1f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.shape.signed_distance(c.x, c.y), c.expected, 1e-6f) << c.x << "," << c.y;
  EXPECT_NEAR(rect(0, 0, 0.5f, 0.25f, 0, 0.1f).signed_distance(1, 1), 0.940f, 5e-4f);
  // An ellipse with a zero semi-axis is a sliver of epsilon width, and stays finite.
  const float sliver = ellipse(0, 0, 0, 0.5f, 0).signed_distance(0.1f, 0);
  EXPECT_TRUE(std::isfinite(sliver));
  EXPECT_GT(sliver, 0.0f);
  EXPECT_LT(ellipse(0, 0, 0, 0.5f, 0).signed_distance(0, 0.1f), 0.0f);
}

TEST(ClipMaskGeometry, RotatedRectangleSwapsItsExtents) {
  const MaskShape turned = rect(0, 0, 0.5f, 0.25f, std::numbers::pi_v<float> / 2, 0);
  const MaskShape upright = rect(0, 0, 0.25f, 0.5f, 0, 0);
  for (float x = -1; x <= 1; x += 0.25f)
    for (float y = -1; y <= 1; y += 0.25f)
      EXPECT_NEAR(turned.signed_distance(x, y), upright.signed_distance(x, y), 1e-6f) << x << "," << y;
}

TEST(ClipMaskGeometry, ClampedCornerRadius) {
  struct Case {
    float hw, hh, c, expected;
  };
  const Case cases[] = {
      {0.5f, 0.25f, 0.4f, 0.25f}, {0.5f, 0.25f, -1, 0},       {-0.5f, 0.25f, 0.1f, 0},
      {0.5f, 0.25f, 0.1f, 0.1f},  {kNaN, 0.25f, 0.4f, 0.25f}, {0.5f, kNaN, 0.4f, 0.4f},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskShape::clamped_corner_radius(c.hw, c.hh, c.c), c.expected);
  EXPECT_TRUE(std::isnan(MaskShape::clamped_corner_radius(0.5f, 0.25f, kNaN)));
}

TEST(ClipMaskGeometry, CircleAndEllipseCrossings) {
  struct Case {
    MaskShape shape;
    float ax, ay, bx, by;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {circle(0, 0, 0.5f), -1, 0, 1, 0, {0.25f, 0.75f}},
      {circle(0, 0, 0.5f), 0, 0, 1, 0, {0.5f}},
      {circle(0, 0, 0.5f), 0.5f, -1, 0.5f, 1, {}},  // tangent
      {circle(0, 0, 0.5f), 0.5f, 0, 2, 0, {}},      // starts on the outline
      {circle(0, 0, 0.5f), 1, 0, -1, 0, {0.25f, 0.75f}},
      {circle(0, 0, 0), -1, 0, 1, 0, {}},
      {circle(0, 0, 0.5f), 0.2f, 0, 0.2f + 1e-7f, 0, {}},  // a point
      {ellipse(0, 0, 0.5f, 0.25f, 0), -1, 0, 1, 0, {0.25f, 0.75f}},
      {ellipse(0, 0, 0.5f, 0.25f, 0), 0, -1, 0, 1, {0.375f, 0.625f}},
      {ellipse(0, 0, 0.5f, 0.25f, std::numbers::pi_v<float> / 2), 0, -1, 0, 1, {0.25f, 0.75f}},
  };
  for (const Case& c : cases) {
    const auto got = c.shape.boundary_crossings(c.ax, c.ay, c.bx, c.by);
    ASSERT_EQ(got.size(), c.expected.size()) << c.ax << "," << c.ay << " -> " << c.bx << "," << c.by;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-6f);
  }
}

TEST(ClipMaskGeometry, RectangleCrossings) {
  const MaskShape box = rect(0, 0, 0.5f, 0.25f, 0, 0.1f);
  auto got = box.boundary_crossings(-1, 0, 1, 0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0], 0.25f, 1e-6f);
  EXPECT_NEAR(got[1], 0.75f, 1e-6f);
  // Through the rounded corner: the crossings lie where the distance is zero.
  got = box.boundary_crossings(0, 0, 1, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(box.signed_distance(got[0], got[0]), 0.0f, 1e-6f);
  EXPECT_TRUE(box.boundary_crossings(-1, 1, 1, 1).empty());
  EXPECT_TRUE(box.boundary_crossings(2, 2, 3, 2).empty());
  EXPECT_TRUE(box.boundary_crossings(-0.1f, 0, 0.1f, 0).empty());  // wholly inside
  // A crossing exactly on a sample point (distance 0 there) is reported once.
  const MaskShape square = rect(0, 0, 0.5f, 0.5f, 0, 0);
  got = square.boundary_crossings(0, 0, 1, 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0], 0.5f, 1e-6f);
  // Touching a corner exactly at a sample point from outside is no crossing.
  EXPECT_TRUE(square.boundary_crossings(0, 1, 1, 0).empty());
  EXPECT_TRUE(box.boundary_crossings(0.2f, 0, 0.2f + 1e-7f, 0).empty());
}

TEST(ClipMaskGeometry, ShallowCornerCutInsideOneSampleInterval) {
  // A segment of length 2 cutting the corner (0.5, 0.5) of a square only
  // 0.01 deep. It runs along x + y = 0.99 from (-0.01, 1) ... choose it so
  // that both crossings fall near t = 0.475 and 0.485, inside the interval
  // 15/32..16/32 whose ends are both outside.
  const MaskShape square = rect(0, 0, 0.5f, 0.5f, 0, 0);
  // Direction (1, -1)/sqrt2 scaled to length 2; the square's corner region
  // is crossed where x in [0.49, 0.5]: solve for a.
  const float s = 2.0f / std::sqrt(2.0f);
  const float ax = 0.49f - 0.475f * s;
  const float ay = 0.99f - ax;
  const float bx = ax + s;
  const float by = ay - s;
  const auto got = square.boundary_crossings(ax, ay, bx, by);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0], 0.475f, 1e-4f);
  EXPECT_NEAR(got[1], 0.48207f, 1e-3f);
  EXPECT_GT(square.signed_distance(ax + 15.0f / 32 * s, ay - 15.0f / 32 * s), 0.0f);
  EXPECT_GT(square.signed_distance(ax + 16.0f / 32 * s, ay - 16.0f / 32 * s), 0.0f);
}

TEST(ClipMaskGeometry, CrossingListsKeepTheirStorage) {
  std::vector<float> out;
  out.reserve(16);
  const float* storage = out.data();
  const std::size_t allocations = quorvexia::heap::allocation_count();
  const MaskShape shapes[] = {circle(0, 0, 0.5f), ellipse(0, 0, 0.5f, 0.25f, 0.3f),
                              rect(0, 0, 0.5f, 0.25f, 0.2f, 0.1f)};
  for (const MaskShape& s : shapes) {
    s.boundary_crossings_into(-1, -0.1f, 1, 0.1f, out);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out.data(), storage);
    EXPECT_LT(s.signed_distance(0, 0), 0.0f);
  }
  EXPECT_EQ(quorvexia::heap::allocation_count(), allocations);
}

TEST(ClipMaskJson, ShapeForm) {
  const JsonCase cases[] = {
      {R"({"Rect":{"cx":0,"cy":0,"hw":0.5,"hh":0.25,"rotation":0,"corner_radius":0.1}})",
       R"({"Rect":{"cx":0.0,"cy":0.0,"hw":0.5,"hh":0.25,"rotation":0.0,"corner_radius":0.1}})"},
      {R"({"Circle":[0.1,-0.2,0.3]})", R"({"Circle":{"cx":0.1,"cy":-0.2,"r":0.3}})"},
      {R"({"Circle":{"cx":0,"cy":0,"r":0.5,"rotation":1}})", R"({"Circle":{"cx":0.0,"cy":0.0,"r":0.5}})"},
      {R"({"Circle":{"cx":0,"cy":0}})", "!missing field `r`"},
      {R"({"Ellipse":{"cx":0,"cy":0,"r":0.5,"rotation":0}})", "!missing field `rx`"},
      {R"({"Rect":{"cx":0,"cy":0,"hw":0.5,"hh":0.25,"rotation":0}})", "!missing field `corner_radius`"},
      {R"({"Circle":[0,0]})", "!invalid length 2, expected struct variant MaskShape::Circle with 3 elements"},
      {R"({"Ellipse":[0,0,1]})",
       "!invalid length 3, expected struct variant MaskShape::Ellipse with 5 elements"},
      {R"({"Rect":[]})", "!invalid length 0, expected struct variant MaskShape::Rect with 6 elements"},
      {R"({"Circle":[0,0,1,2]})", "!invalid length 4, expected fewer elements in array",
       "!invalid length 4, expected 3 elements in sequence"},
      {R"({"Square":{}})", "!unknown variant `Square`, expected one of `Circle`, `Ellipse`, `Rect`"},
      {R"({"circle":{}})", "!unknown variant `circle`, expected one of `Circle`, `Ellipse`, `Rect`"},
      {R"("Circle")", "!invalid type: unit variant, expected struct variant"},
      {R"({})", "!invalid value: map, expected map with a single key"},
      {R"({"Circle":{"cx":0,"cy":0,"r":0.5},"Rect":{}})",
       "!invalid value: map, expected map with a single key"},
      {R"({"Circle":{"cx":0,"cy":0,"r":null}})", "!invalid type: unit value, expected f32"},
      {R"({"Circle":{"cx":0,"cx":1,"cy":0,"r":1}})", R"({"Circle":{"cx":1.0,"cy":0.0,"r":1.0}})",
       "!duplicate field `cx`"},
  };
  run_json_cases<MaskShape>(cases);
  EXPECT_EQ(tree_text(circle(0.1f, 0, 0.5f)), R"({"Circle":{"cx":0.10000000149011612,"cy":0.0,"r":0.5}})");
  EXPECT_EQ(
      tree_text(rect(0, 0, 0.5f, 0.25f, 0, 0.1f)),
      R"({"Rect":{"corner_radius":0.10000000149011612,"cx":0.0,"cy":0.0,"hh":0.25,"hw":0.5,"rotation":0.0}})");
  EXPECT_EQ(tree_text(MaskShape{}), R"({"Circle":{"cx":0.0,"cy":0.0,"r":0.5}})");
}

TEST(ClipMaskJson, NonFiniteMembersAreNullExceptInFiles) {
  const MaskShape bad = circle(0, 0, kNaN);
  const std::string plain = tree_text(bad);
  EXPECT_EQ(plain, R"({"Circle":{"cx":0.0,"cy":0.0,"r":null}})");
  EXPECT_FALSE(qj::from_text_tree<MaskShape>(plain).has_value());
  // A file gets 0: an inert mask that reads back.
  qj::TreeWriter w;
  w.set_persistent(true);
  write_json(w, bad);
  auto back = qj::from_tree<MaskShape>(w.take());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, circle(0, 0, 0));
  auto file = qj::from_text<MaskShape>(
      qj::to_file_text(rect(0, 0, 0.5f, 0.5f, 0, std::numeric_limits<float>::infinity())));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(*file, rect(0, 0, 0.5f, 0.5f, 0, 0));
}

TEST(ClipMaskJson, ModeForm) {
  const JsonCase cases[] = {
      {R"("KeepInside")", R"("KeepInside")"},
      {R"({"KeepOutside":null})", R"("KeepOutside")"},
      {R"("keepinside")", "!unknown variant `keepinside`, expected `KeepInside` or `KeepOutside`"},
  };
  run_json_cases<qc::MaskMode>(cases);
}

}  // namespace clip_mask_test
