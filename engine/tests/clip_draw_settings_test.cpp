// A draw layer's settings, flattening draw objects into polylines, straight
// objects and the debug texts of anchors and objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/clip/draw_settings.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_draw_settings_test {

namespace qc = quorvexia::engine::clip;
using namespace quorvexia::engine::test;
using qc::Anchor;
using qc::DrawObject;
using qc::Point2;

TEST(ClipDrawSettings, JsonForm) {
  constexpr std::string_view kDefault =
      R"({"objects":[],"reveal_progress":1.0,"trail":1.0,"tail_fade":0.0,"explode":0.0})";
  const JsonCase cases[] = {
      {"{}", kDefault},
      {"[]", kDefault},
      {R"({"objects":[{"id":4}]})",
       R"({"objects":[{"id":4,"anchors":[],"closed":false,"color":[255,255,255]}],"reveal_progress":1.0,)"
       R"("trail":1.0,"tail_fade":0.0,"explode":0.0})"},
      {R"({"reveal_progress":2.5,"explode":-1,"trail":1})",
       R"({"objects":[],"reveal_progress":2.5,"trail":1.0,"tail_fade":0.0,"explode":-1.0})"},
      {R"({"objects":{}})", "!invalid type: map, expected a sequence"},
      {R"({"trail":1,"trail":0.5})",
       R"({"objects":[],"reveal_progress":1.0,"trail":0.5,"tail_fade":0.0,"explode":0.0})",
       "!duplicate field `trail`"},
      {R"({"objects":[{"anchors":[]}]})", "!missing field `id`"},
      {"5", "!invalid type: integer `5`, expected struct DrawSettings"},
      {"[[],1,1,0,0,0]", "!invalid length 6, expected fewer elements in array",
       "!invalid length 6, expected 5 elements in sequence"},
  };
  run_json_cases<qc::DrawSettings>(cases);
  qc::DrawSettings s;
  s.trail = 0.3f;
  EXPECT_EQ(tree_text(s), R"({"explode":0.0,"objects":[],"reveal_progress":1.0,"tail_fade":0.0,)"
                          R"("trail":0.30000001192092896})");
}

TEST(ClipDrawSettings, DefaultTestAndDeepCopies) {
  EXPECT_TRUE(qc::DrawSettings{}.is_default());
  qc::DrawSettings s;
  s.tail_fade = -0.0f;  // compares equal to 0
  EXPECT_TRUE(s.is_default());
  s.explode = 0.001f;
  EXPECT_FALSE(s.is_default());
  qc::DrawSettings with_object;
  with_object.objects.push_back(DrawObject::line(1, {0, 0}, {1, 1}, {255, 255, 255}));
  EXPECT_FALSE(with_object.is_default());
  qc::DrawSettings copy = with_object;
  copy.objects[0].closed = true;
  EXPECT_FALSE(with_object.objects[0].closed);
}

TEST(ClipDrawFlatten, PointCounts) {
  const DrawObject two = DrawObject::line(1, {0, 0}, {1, 0}, {255, 0, 0});
  EXPECT_EQ(two.flatten(24).size(), 25u);
  DrawObject closed = two;
  closed.closed = true;
  const auto loop = closed.flatten(24);
  ASSERT_EQ(loop.size(), 49u);
  EXPECT_EQ(loop.front(), loop.back());
  // Samples 0 count as 1: the anchor points alone.
  EXPECT_EQ(two.flatten(0), (std::vector<Point2>{{0, 0}, {1, 0}}));
  DrawObject one{.id = 2, .anchors = {Anchor{{0.5f, 0.5f}, {0, 0}, {1, 1}}}, .closed = true};
  EXPECT_EQ(one.flatten(24), (std::vector<Point2>{{0.5f, 0.5f}}));
  EXPECT_TRUE(DrawObject{}.flatten(24).empty());
}

TEST(ClipDrawFlatten, LineStaysOnItsSegmentAndBunchesAtTheEnds) {
  const DrawObject l = DrawObject::line(7, {-0.5f, 0.25f}, {0.5f, -0.25f}, {0, 255, 0});
  EXPECT_EQ(l.id, 7u);
  EXPECT_FALSE(l.closed);
  ASSERT_EQ(l.anchors.size(), 2u);
  EXPECT_EQ(l.anchors[0].in_handle, l.anchors[0].point);
  EXPECT_EQ(l.anchors[1].out_handle, l.anchors[1].point);
  const auto pts = l.flatten(24);
  ASSERT_EQ(pts.size(), 25u);
  for (const Point2& p : pts) EXPECT_NEAR(p[1], -0.5f * p[0], 1e-6f) << p[0];
  const float first_step = std::hypot(pts[1][0] - pts[0][0], pts[1][1] - pts[0][1]);
  const float middle_step = std::hypot(pts[13][0] - pts[12][0], pts[13][1] - pts[12][1]);
  EXPECT_LT(first_step, middle_step);
  EXPECT_EQ(pts.back(), (Point2{0.5f, -0.25f}));
}

TEST(ClipDrawFlatten, CurveFollowsTheCubic) {
  // One segment: p0 (0,0), c1 (0,1), c2 (1,1), p3 (1,0); at t = 1/2 the
  // cubic is at (0.5, 0.75).
  DrawObject o{.id = 1, .anchors = {Anchor{{0, 0}, {0, 0}, {0, 1}}, Anchor{{1, 0}, {1, 1}, {1, 0}}}};
  const auto pts = o.flatten(2);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1], (Point2{0.5f, 0.75f}));
  std::vector<Point2> reused;
  reused.reserve(64);
  const auto* storage = reused.data();
  o.flatten_into(24, reused);
  EXPECT_EQ(reused.size(), 25u);
  EXPECT_EQ(reused.data(), storage);
}

TEST(ClipDrawObject, DebugTexts) {
  const Anchor a{{0, 0}, {0, 0}, {0.2f, 0}};
  EXPECT_EQ(qc::to_string(a), "Anchor { point: [0.0, 0.0], in_handle: [0.0, 0.0], out_handle: [0.2, 0.0] }");
  const DrawObject o{.id = 3, .anchors = {a}, .closed = false, .color = {255, 0, 0}};
  EXPECT_EQ(qc::to_string(o),
            "DrawObject { id: 3, anchors: [Anchor { point: [0.0, 0.0], in_handle: [0.0, 0.0], out_handle: "
            "[0.2, 0.0] }], closed: false, color: [255, 0, 0] }");
}

}  // namespace clip_draw_settings_test
