#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/trim.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_trim_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

PathPoint pt(float x, float y, float z = 0.0f, std::uint8_t c = 255) { return PathPoint{x, y, z, c, c, c}; }

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  Stroke s;
  s.points = std::move(pts);
  s.trimmed = trimmed;
  s.preordered = preordered;
  return FrameSegment{std::move(s)};
}

FrameSegment point(float x, float y) { return FrameSegment{FrameSegment::Point{x, y, 200, 100, 50}}; }

// Horizontal line from (x0, y) to (x0 + 1, y) through `n` points.
FrameSegment unit_line(float x0, float y, int n = 2) {
  std::vector<PathPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back(pt(x0 + static_cast<float>(i) / static_cast<float>(n - 1), y));
  return stroke(std::move(pts));
}

// A closed unit circle of `n` steps starting at (1, 0), counter-clockwise.
FrameSegment circle(int n = 64) {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= n; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i % n) / static_cast<float>(n);
    pts.push_back(pt(std::cos(a), std::sin(a)));
  }
  return stroke(std::move(pts));
}

const Stroke& as_stroke(const FrameSegment& s) { return std::get<Stroke>(s.value); }

float length(const Stroke& s) {
  float len = 0.0f;
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    const float dx = s.points[i].x - s.points[i - 1].x;
    const float dy = s.points[i].y - s.points[i - 1].y;
    const float dz = s.points[i].z - s.points[i - 1].z;
    len += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return len;
}

TEST(TrimPath, DegenerateRangesAndParametersGiveEmptyFrames) {
  const FrameGraph frame{unit_line(0, 0), point(0.5f, 0.5f)};
  struct Case {
    const char* name;
    float start, end, fade;
  };
  const Case cases[] = {
      {"reversed range", 0.6f, 0.4f, 0.0f}, {"start equals end", 0.3f, 0.3f, 0.0f},
      {"NaN start", kNaN, 1.0f, 0.0f},      {"infinite end", 0.0f, kInf, 0.0f},
      {"NaN tail fade", 0.0f, 0.5f, kNaN},  {"reversed after clamping", 1.5f, 1.2f, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(apply_animated_trim_path(frame, c.start, c.end, c.fade).empty()) << c.name;
  }
  EXPECT_TRUE(apply_trim_path(frame, kNaN, 1.0f).empty());
  EXPECT_TRUE(apply_trim_path({}, 0.2f, 0.7f).empty());
  EXPECT_TRUE(apply_animated_trim_path({}, 0.2f, 0.7f, 1.0f).empty());
}

TEST(TrimPath, FullRangeCopiesTheFrameWithItsFlags) {
  const FrameGraph frame{
      stroke({pt(0, 0), pt(1, 0)}, true, true), point(0.5f, 0.5f),
      FrameSegment{FrameSegment::Authored{{{0, 0, 1, 2, 3, false}, {1, 1, 1, 2, 3, true}}}}};
  EXPECT_EQ(apply_trim_path(frame, -1.0f, 2.0f), frame);
  EXPECT_EQ(apply_trim_path(frame, 0.0f, 1.0f), frame);
}

TEST(TrimPath, ClosedCircleToHalfGivesOpenHalfCircle) {
  const FrameGraph frame{circle()};
  const FrameGraph out = apply_trim_path(frame, 0.0f, 0.5f);
  ASSERT_EQ(out.size(), 1u);
  const Stroke& half = as_stroke(out[0]);
  EXPECT_TRUE(half.trimmed);
  EXPECT_FALSE(half.preordered);
  EXPECT_EQ(half.points.front(), as_stroke(frame[0]).points.front());
  EXPECT_NEAR(half.points.back().x, -1.0f, 1e-4f);
  EXPECT_NEAR(half.points.back().y, 0.0f, 1e-4f);
  EXPECT_NEAR(length(half), length(as_stroke(frame[0])) / 2.0f, 1e-4f);
  for (const PathPoint& p : half.points) EXPECT_GE(p.y, -1e-5f);
}

TEST(TrimPath, OnlyTheStrokesAtTheRangeEndsAreCut) {
  // Three unit lines end to end: total 3; keep 0.5 .. 2.5. The last has
  // steps of its own length, so it is cut by its own steps.
  const FrameGraph frame{unit_line(0, 0, 3), unit_line(0, 1, 3), unit_line(0, 2, 5)};
  const FrameGraph out = apply_trim_path(frame, 0.5f / 3.0f, 2.5f / 3.0f);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], frame[1]);
  const Stroke& first = as_stroke(out[0]);
  const Stroke& last = as_stroke(out[2]);
  EXPECT_TRUE(first.trimmed);
  EXPECT_TRUE(last.trimmed);
  EXPECT_NEAR(first.points.front().x, 0.5f, 1e-5f);
  EXPECT_EQ(first.points.back(), as_stroke(frame[0]).points.back());
  EXPECT_EQ(last.points.front(), as_stroke(frame[2]).points.front());
  EXPECT_NEAR(last.points.back().x, 0.5f, 1e-5f);
  // The cut at an interior vertex keeps no duplicate point.
  EXPECT_EQ(first.points.size(), 2u);
  EXPECT_EQ(last.points.size(), 3u);
}

TEST(TrimPath, PointSegmentsAreKeptByTheirPosition) {
  const FrameGraph only_points{point(0, 0), point(1, 1)};
  EXPECT_EQ(apply_trim_path(only_points, 0.0f, 0.5f), only_points);
  EXPECT_TRUE(apply_trim_path(only_points, 0.1f, 0.5f).empty());

  // Line of length 1, point at position 1, line of length 1: total 2.
  const FrameGraph frame{unit_line(0, 0), point(5, 5), unit_line(0, 1)};
  struct Case {
    float start, end;
    bool kept;
  };
  const Case cases[] = {{0.0f, 0.51f, true}, {0.5f, 0.9f, true}, {0.0f, 0.5f, false}, {0.51f, 1.0f, false}};
  for (const Case& c : cases) {
    const FrameGraph out = apply_trim_path(frame, c.start, c.end);
    bool has_point = false;
    for (const FrameSegment& s : out) has_point |= std::holds_alternative<FrameSegment::Point>(s.value);
    EXPECT_EQ(has_point, c.kept) << c.start << ".." << c.end;
  }
}

TEST(TrimPath, PiecesShorterThanAMillimetreOfPathVanish) {
  // Line of length 1 then line of length 1000: 0 .. 1.0005/1001 keeps a
  // 0.0005 piece of the second stroke, which is dropped.
  FrameGraph frame{unit_line(0, 0), stroke({pt(0, 1), pt(1000, 1)})};
  const FrameGraph out = apply_trim_path(frame, 0.0f, 1.0005f / 1001.0f);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], frame[0]);
}

TEST(TrimPath, StrokesCountDepthAuthoredRunsIgnoreBlankedSteps) {
  // Stroke of length 2 (mostly in z), then a run whose lit length is 2: its
  // blanked jump of 100 units counts nothing.
  const FrameGraph frame{
      stroke({pt(0, 0, 0), pt(0, 0, 2)}),
      FrameSegment{FrameSegment::Authored{{{0, 0, 9, 9, 9, false},
                                           {1, 0, 9, 9, 9, false},
                                           {100, 0, 0, 0, 0, true},
                                           {100, 1, 9, 9, 9, false},
                                           {101, 1, 9, 9, 9, false}}}},
  };
  // Half of total 4 is exactly the end of the stroke.
  const FrameGraph first_half = apply_trim_path(frame, 0.0f, 0.5f);
  ASSERT_EQ(first_half.size(), 1u);
  EXPECT_EQ(first_half[0], frame[0]);

  // 0.625 .. 0.875 is 0.5 .. 1.5 of the run: the second half of the first
  // lit stretch, the blank, and the first half of the second.
  const FrameGraph mid = apply_trim_path(frame, 0.625f, 0.875f);
  ASSERT_EQ(mid.size(), 1u);
  const auto& run = std::get<FrameSegment::Authored>(mid[0].value).points;
  ASSERT_EQ(run.size(), 5u);
  EXPECT_FLOAT_EQ(run[0].x, 0.5f);
  EXPECT_FLOAT_EQ(run[1].x, 1.0f);
  EXPECT_TRUE(run[2].blanked);
  EXPECT_FLOAT_EQ(run[3].x, 100.0f);
  EXPECT_FLOAT_EQ(run[4].x, 100.5f);
  EXPECT_FALSE(run[4].blanked);
}

TEST(TrimPath, TailFadeDimsTowardsTheStart) {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= 10; ++i) pts.push_back(PathPoint{static_cast<float>(i) / 10.0f, 0, 0, 255, 128, 0});
  FrameGraph frame{stroke(pts), stroke({PathPoint{0, 1, 0, 20, 10, 0}, PathPoint{1, 1, 0, 20, 10, 0}})};
  const FrameGraph out = apply_animated_trim_path(frame, 0.0f, 1.0f, 1.0f);
  ASSERT_EQ(out.size(), 2u);
  const Stroke& s = as_stroke(out[0]);
  // Position 0 of total 2: w = 0, floored to 32 on the brightest channel.
  EXPECT_EQ(s.points[0], (PathPoint{0, 0, 0, 32, 16, 0}));
  // Position 0.5 of 2: w = 0.25.
  EXPECT_EQ(s.points[5], (PathPoint{0.5f, 0, 0, 64, 32, 0}));
  // Position 1 of 2: w = 0.5.
  EXPECT_EQ(s.points[10], (PathPoint{1, 0, 0, 128, 64, 0}));
  // A dim point never changes.
  EXPECT_EQ(out[1], frame[1]);

  // The end of the kept path stays at full brightness.
  const FrameGraph single{stroke(pts)};
  const FrameGraph faded = apply_animated_trim_path(single, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(as_stroke(faded[0]).points.back(), pts.back());
  // A tail fade of zero is the plain trim.
  EXPECT_EQ(apply_animated_trim_path(single, 0.0f, 0.5f, 0.0f), apply_trim_path(single, 0.0f, 0.5f));
}

}  // namespace graph_ops_trim_test
}  // namespace quorvexia::engine::graph
