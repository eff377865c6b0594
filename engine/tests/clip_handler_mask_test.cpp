// Mask application: early exits, cuts at the outline, opacity, feathered
// edges within the point budget, the rejoin of closed outlines, authored
// runs, single points and content too dim to draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/clip_handler/mask.hpp"

namespace clip_handler_mask_test {

namespace qc = quorvexia::engine::clip;
namespace qh = quorvexia::engine::clip_handler;
using quorvexia::engine::FrameGraph;
using quorvexia::engine::FrameSegment;
using quorvexia::engine::PathPoint;
using quorvexia::engine::Stroke;

constexpr std::uint8_t kWhite = 255;

qh::MaskEntry circle_mask(float r, qc::MaskMode mode = qc::MaskMode::KeepInside, float opacity = 1.0f,
                          float feather = 0.0f) {
  return qh::MaskEntry{qc::MaskShape{qc::MaskCircle{0.0f, 0.0f, r}}, feather, opacity, mode};
}

PathPoint white(float x, float y) { return PathPoint{x, y, 0.0f, kWhite, kWhite, kWhite}; }

FrameSegment stroke(std::vector<PathPoint> points, bool trimmed = false, bool preordered = false) {
  return FrameSegment{Stroke{std::move(points), trimmed, preordered}};
}

const Stroke& stroke_at(const FrameGraph& frame, std::size_t i) {
  return std::get<Stroke>(frame.at(i).value);
}

TEST(ClipHandlerMask, EarlyExitsLeaveEverySegmentUntouched) {
  const qh::MaskEntry cases[] = {
      circle_mask(0.5f, qc::MaskMode::KeepInside, 1e-4f),
      circle_mask(0.0f),
      qh::MaskEntry{qc::MaskShape{qc::MaskEllipse{0, 0, 0.0f, 0.5f, 0}}, 0, 1, qc::MaskMode::KeepInside},
      qh::MaskEntry{qc::MaskShape{qc::MaskRect{0, 0, 0.5f, -0.1f, 0, 0}}, 0, 1, qc::MaskMode::KeepInside},
  };
  for (const auto& mask : cases) {
    FrameGraph frame{stroke({white(-1, 0), white(1, 0)}), stroke({white(2, 2)})};
    const FrameGraph before = frame;
    qh::apply_mask(frame, mask);
    EXPECT_EQ(frame, before);
  }
}

TEST(ClipHandlerMask, CircleCutsAStrokeOnEitherSide) {
  FrameGraph inside{stroke({white(-1, 0), white(1, 0)}, false, true), stroke({white(0, 0)})};
  qh::apply_mask(inside, circle_mask(0.5f));
  ASSERT_EQ(inside.size(), 1u);  // the single-point stroke went although it lies inside
  EXPECT_EQ(stroke_at(inside, 0), (Stroke{{white(-0.5f, 0), white(0.5f, 0)}, false, false}));

  FrameGraph outside{stroke({white(-1, 0), white(1, 0)})};
  qh::apply_mask(outside, circle_mask(0.5f, qc::MaskMode::KeepOutside));
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(stroke_at(outside, 0).points, (std::vector{white(-1, 0), white(-0.5f, 0)}));
  EXPECT_EQ(stroke_at(outside, 1).points, (std::vector{white(0.5f, 0), white(1, 0)}));

  FrameGraph dimmed{stroke({white(-1, 0), white(1, 0)})};
  qh::apply_mask(dimmed, circle_mask(0.5f, qc::MaskMode::KeepInside, 0.5f));
  ASSERT_EQ(dimmed.size(), 1u);
  for (const PathPoint& p : stroke_at(dimmed, 0).points) {
    EXPECT_EQ((std::array{p.r, p.g, p.b}), (std::array<std::uint8_t, 3>{128, 128, 128}));  // 127.5 rounds up
  }
}

TEST(ClipHandlerMask, EdgesTouchingTheOutlineGoByTheirEnds) {
  struct Case {
    PathPoint a, b;
    std::size_t strokes;
  };
  const Case cases[] = {
      {white(0.5f, -1), white(0.5f, 1), 0},  // tangent: both ends outside
      {white(0, 0), white(0.5f, 0), 1},      // ends on the outline: kept whole
  };
  for (const auto& c : cases) {
    FrameGraph frame{stroke({c.a, c.b})};
    qh::apply_mask(frame, circle_mask(0.5f));
    ASSERT_EQ(frame.size(), c.strokes);
    if (c.strokes == 1) {
      EXPECT_EQ(stroke_at(frame, 0).points.size(), 2u);
    }
  }
}

TEST(ClipHandlerMask, FeatherSamplesTheSoftEdgeAndDropsItsDarkStart) {
  // From the outline 0.2 straight inwards: 15 points inserted 0.0125 apart,
  // the outline point itself dark and dropped.
  FrameGraph frame{stroke({white(0.5f, 0), white(0.3f, 0)})};
  qh::apply_mask(frame, circle_mask(0.5f, qc::MaskMode::KeepInside, 1.0f, 0.1f));
  ASSERT_EQ(frame.size(), 1u);
  const auto& pts = stroke_at(frame, 0).points;
  ASSERT_EQ(pts.size(), 16u);
  EXPECT_NEAR(pts.front().x, 0.4875f, 1e-5f);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    EXPECT_NEAR(pts[i - 1].x - pts[i].x, 0.0125f, 1e-5f);
    EXPECT_LE(pts[i - 1].r, pts[i].r);  // brighter with depth
  }
  EXPECT_GT(pts.front().r, 2);
  EXPECT_LT(pts.front().r, 30);
  EXPECT_EQ(pts[7].r, kWhite);  // depth 0.1: full strength
  EXPECT_EQ(pts.back(), white(0.3f, 0));
}

TEST(ClipHandlerMask, FeatherAddsNoPointsPastTheBudget) {
  // An edge within the band from depth 0.02 to 0.08 wants 4 more points.
  struct Case {
    std::size_t budget;
    std::size_t points;
  };
  for (const auto& c : {Case{5, 2}, Case{6, 6}}) {
    FrameGraph frame{stroke({white(0.48f, 0), white(0.42f, 0)})};
    qh::MaskScratch scratch;
    qh::apply_mask(frame, circle_mask(0.5f, qc::MaskMode::KeepInside, 1.0f, 0.1f), scratch, c.budget);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(stroke_at(frame, 0).points.size(), c.points) << c.budget;
    EXPECT_EQ(scratch.budget_warned, c.points == 2);
  }
}

TEST(ClipHandlerMask, ClosedOutlineStaysWholeThroughItsStart) {
  // The square's far corner lies outside the circle; its start corner inside.
  const std::vector<PathPoint> square{white(0, 0), white(1, 0), white(1, 1), white(0, 1), white(0, 0)};
  const float c = std::sqrt(1.44f - 1.0f);
  FrameGraph closed{stroke(square)};
  qh::apply_mask(closed, circle_mask(1.2f));
  ASSERT_EQ(closed.size(), 1u);
  const auto& pts = stroke_at(closed, 0).points;
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_NEAR(pts[0].x, c, 1e-5f);
  EXPECT_EQ(pts[2], white(0, 0));
  EXPECT_NEAR(pts[4].y, c, 1e-5f);

  FrameGraph trimmed{stroke(square, true)};
  qh::apply_mask(trimmed, circle_mask(1.2f));
  ASSERT_EQ(trimmed.size(), 2u);
  EXPECT_TRUE(stroke_at(trimmed, 0).trimmed);
  EXPECT_EQ(stroke_at(trimmed, 0).points.front(), white(0, 0));
}

TEST(ClipHandlerMask, AuthoredRunsKeepTheirLengthAndSinglePointsDimOrGo) {
  using Authored = FrameSegment::Authored;
  using quorvexia::engine::AuthoredPoint;
  using Point = FrameSegment::Point;
  FrameGraph frame{
      FrameSegment{
          Authored{{{0, 0, 200, 100, 50, false}, {0.9f, 0, 255, 255, 255, false}, {0, 0, 5, 5, 5, true}}}},
      FrameSegment{Point{0.9f, 0, 255, 255, 255}},
      FrameSegment{Point{0.1f, 0, 255, 0, 100}},
  };
  qh::apply_mask(frame, circle_mask(0.5f, qc::MaskMode::KeepInside, 0.5f));
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(std::get<Authored>(frame[0].value).points,
            (std::vector<AuthoredPoint>{
                {0, 0, 100, 50, 25, false}, {0.9f, 0, 0, 0, 0, true}, {0, 0, 5, 5, 5, true}}));
  EXPECT_EQ(std::get<Point>(frame[1].value), (Point{0.1f, 0, 128, 0, 50}));
}

TEST(ClipHandlerMask, ContentTooDimToDrawDisappearsOnTheKeptSide) {
  using Authored = FrameSegment::Authored;
  const PathPoint dim{0, 0, 0, 2, 2, 2};
  const PathPoint dim2{0.1f, 0, 0, 2, 2, 2};
  FrameGraph frame{stroke({dim, dim2}), FrameSegment{FrameSegment::Point{0, 0, 2, 2, 2}},
                   FrameSegment{Authored{{{0, 0, 2, 2, 2, false}}}}};
  qh::apply_mask(frame, circle_mask(0.5f));
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(std::get<Authored>(frame[0].value).points[0],
            (quorvexia::engine::AuthoredPoint{0, 0, 0, 0, 0, true}));
}

TEST(ClipHandlerMask, ReusedScratchGivesTheSameCut) {
  qh::MaskScratch scratch;
  const FrameGraph input{stroke({white(-1, 0), white(1, 0), white(1, 1)}),
                         stroke({white(-1, -1), white(1, 1)})};
  FrameGraph first = input;
  qh::apply_mask(first, circle_mask(0.5f, qc::MaskMode::KeepOutside), scratch);
  for (int i = 0; i < 3; ++i) {
    FrameGraph again = input;
    qh::apply_mask(again, circle_mask(0.5f, qc::MaskMode::KeepOutside), scratch);
    EXPECT_EQ(again, first);
  }
}

}  // namespace clip_handler_mask_test
