#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/duplicator.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_duplicator_test {

using clip::MirrorMode;

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  Stroke s;
  s.points = std::move(pts);
  s.trimmed = trimmed;
  s.preordered = preordered;
  return FrameSegment{std::move(s)};
}

FrameSegment stroke_of(std::size_t n) {
  std::vector<PathPoint> pts(n, PathPoint{0.5f, 0.25f, 0.1f, 255, 0, 0});
  return stroke(std::move(pts));
}

const PathPoint& first_point(const FrameSegment& s) { return std::get<Stroke>(s.value).points.front(); }

TEST(Duplicator, AmountIsRoundedAndLimited) {
  const FrameGraph frame{stroke({PathPoint{1, 0, 0, 255, 255, 255}})};
  struct Case {
    float amount;
    std::size_t copies;
  };
  const Case cases[] = {{1.4f, 1},
                        {1.5f, 2},
                        {3.0f, 3},
                        {250.0f, 100},
                        {-5.0f, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 1},
                        {std::numeric_limits<float>::infinity(), 100}};
  for (const Case& c : cases) {
    const FrameGraph out = apply_duplicator(frame, MirrorMode::Off, c.amount, 360.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(out.size(), c.copies) << c.amount;
    EXPECT_EQ(out.front(), frame.front()) << c.amount;  // copy 0 is the input
  }
  EXPECT_TRUE(apply_duplicator({}, MirrorMode::Off, 10.0f, 360.0f, 1.0f, 0.0f, 0.0f).empty());
}

TEST(Duplicator, CopiesTurnScaleAndShiftStepByStep) {
  const FrameGraph frame{stroke({PathPoint{1, 0, 0.5f, 10, 20, 30}}, true, true)};

  // Four copies round a full turn, turned clockwise: (1, 0) -> (0, -1) -> (-1, 0) -> (0, 1).
  const FrameGraph ring = apply_duplicator(frame, MirrorMode::Off, 4.0f, 360.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_EQ(ring.size(), 4u);
  const float expected[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
  for (std::size_t k = 0; k < 4; ++k) {
    const PathPoint& p = first_point(ring[k]);
    EXPECT_NEAR(p.x, expected[k][0], 1e-6f) << k;
    EXPECT_NEAR(p.y, expected[k][1], 1e-6f) << k;
    EXPECT_EQ(p.z, 0.5f);
    EXPECT_EQ((Rgb8{p.r, p.g, p.b}), (Rgb8{10, 20, 30}));
    EXPECT_TRUE(std::get<Stroke>(ring[k].value).trimmed);
    EXPECT_TRUE(std::get<Stroke>(ring[k].value).preordered);
  }

  // A row stepping 0.1 to the right.
  const FrameGraph row = apply_duplicator(frame, MirrorMode::Off, 3.0f, 0.0f, 1.0f, 0.1f, 0.0f);
  ASSERT_EQ(row.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_FLOAT_EQ(first_point(row[k]).x, 1.0f + 0.1f * static_cast<float>(k));

  // Scale 0.5: copy 3 is an eighth of the size, its shift applied unscaled.
  const FrameGraph shrink = apply_duplicator(frame, MirrorMode::Off, 4.0f, 0.0f, 0.5f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(first_point(shrink[3]).x, 0.125f);
  EXPECT_FLOAT_EQ(first_point(shrink[3]).y, 3.0f);
}

TEST(Duplicator, OddCopiesAreMirroredAfterTheirShift) {
  const FrameGraph frame{FrameSegment{FrameSegment::Point{0.1f, 0.2f, 1, 2, 3}}};
  struct Case {
    MirrorMode mode;
    float x1, y1, x2, y2;
  };
  const Case cases[] = {
      {MirrorMode::Off, 0.6f, 0.7f, 1.1f, 1.2f},
      {MirrorMode::Horizontal, -0.6f, 0.7f, 1.1f, 1.2f},
      {MirrorMode::Vertical, 0.6f, -0.7f, 1.1f, 1.2f},
  };
  for (const Case& c : cases) {
    const FrameGraph out = apply_duplicator(frame, c.mode, 3.0f, 0.0f, 1.0f, 0.5f, 0.5f);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], frame[0]);
    const auto& p1 = std::get<FrameSegment::Point>(out[1].value);
    const auto& p2 = std::get<FrameSegment::Point>(out[2].value);
    EXPECT_FLOAT_EQ(p1.x, c.x1);
    EXPECT_FLOAT_EQ(p1.y, c.y1);
    EXPECT_FLOAT_EQ(p2.x, c.x2);
    EXPECT_FLOAT_EQ(p2.y, c.y2);
  }
}

TEST(Duplicator, CopiesFollowTheirSegmentAndAuthoredRunsPassOnce) {
  const FrameSegment a = stroke({PathPoint{1, 0, 0, 255, 0, 0}});
  const FrameSegment run{FrameSegment::Authored{{{0.3f, 0.3f, 1, 1, 1, false}}}};
  const FrameSegment b = stroke({PathPoint{0, 1, 0, 0, 255, 0}});
  const FrameGraph out = apply_duplicator({a, run, b}, MirrorMode::Off, 3.0f, 90.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0], a);
  EXPECT_EQ(out[3], run);
  EXPECT_EQ(out[4], b);
  for (std::size_t k : {1u, 2u}) EXPECT_EQ(first_point(out[k]).r, 255);
  for (std::size_t k : {5u, 6u}) EXPECT_EQ(first_point(out[k]).g, 255);
}

TEST(Duplicator, ChainedCopiesStayWithinThePointBudget) {
  // 100 points -> 10,000 -> 1,000,000 -> would be 100,000,000.
  FrameGraph frame{stroke_of(100)};
  for (int stage = 0; stage < 3; ++stage) {
    frame = apply_duplicator(frame, MirrorMode::Off, 100.0f, 360.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_LE(stored_point_count(frame), kFramePointBudget) << stage;
  }
  // With a budget of 50,000: 10,000 -> 5 copies of it -> no more copies.
  FrameGraph small{stroke_of(100)};
  const std::size_t expected[] = {10'000, 50'000, 50'000};
  for (std::size_t stage = 0; stage < 3; ++stage) {
    small = apply_duplicator(small, MirrorMode::Off, 100.0f, 360.0f, 1.0f, 0.0f, 0.0f, 50'000);
    EXPECT_EQ(stored_point_count(small), expected[stage]) << stage;
  }

  // With a small budget whole copies are dropped and the authored run stays.
  const FrameGraph mixed{stroke_of(100),
                         FrameSegment{FrameSegment::Authored{std::vector<AuthoredPoint>(50)}}};
  const FrameGraph capped = apply_duplicator(mixed, MirrorMode::Off, 50.0f, 360.0f, 1.0f, 0.0f, 0.0f, 1'000);
  EXPECT_EQ(capped.size(), 10u);  // (1000 - 50) / 100 = 9 copies, then the run
  EXPECT_LE(stored_point_count(capped), 1'000u);
  // The kept copies keep the step angle of the requested count.
  EXPECT_NE(first_point(capped[1]), first_point(mixed[0]));
  const FrameGraph uncapped = apply_duplicator(mixed, MirrorMode::Off, 50.0f, 360.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(capped[8], uncapped[8]);

  // A single stroke over the budget is still passed on as copy 0.
  EXPECT_EQ(apply_duplicator({stroke_of(100)}, MirrorMode::Off, 5.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10).size(), 1u);
}

TEST(Duplicator, BudgetDropsTrailingSegments) {
  FrameGraph frame{stroke_of(40), stroke_of(40), FrameSegment{FrameSegment::Point{}}, stroke_of(40)};
  EXPECT_FALSE(enforce_frame_point_budget(frame, 121));
  EXPECT_EQ(frame.size(), 4u);
  EXPECT_TRUE(enforce_frame_point_budget(frame, 100));
  ASSERT_EQ(frame.size(), 3u);
  EXPECT_EQ(stored_point_count(frame), 81u);
  EXPECT_TRUE(enforce_frame_point_budget(frame, 50));
  EXPECT_EQ(frame.size(), 1u);
}

}  // namespace graph_ops_duplicator_test
}  // namespace quorvexia::engine::graph
