#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/pipeline/scanner_traversal/speed_profile.hpp"
#include "engine/pipeline/scanner_traversal/traversal.hpp"

namespace quorvexia::engine::pipeline {
namespace pipeline_traversal_test {

PathPoint white(float x, float y) { return PathPoint{x, y, 0.0f, 255, 255, 255}; }

Stroke polyline(std::initializer_list<std::array<float, 2>> pts) {
  Stroke s;
  for (auto [x, y] : pts) s.points.push_back(white(x, y));
  return s;
}

Stroke circle(float cx, float cy, float r, int n) {
  Stroke s;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    s.points.push_back(
        white(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))));
  }
  s.points.back() = s.points.front();
  return s;
}

Stroke square(float side) {
  const float h = side / 2;
  return polyline({{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}});
}

TraversalParams defaults(std::uint32_t pps = 30000) {
  TraversalParams p;
  p.max_points = pps;
  p.scan_speed = 200.0f;
  p.motion_accel = motion_accel_for_response(50.0f);
  p.pps = pps;
  p.corner_settle_us = 200;
  return p;
}

const PreparedTraversal::Full& full(const PreparedTraversal& t) {
  return std::get<PreparedTraversal::Full>(t.value);
}

// The inline minimum and maximum give the C library's bits on every pair,
// signed zeros, infinities and NaNs included.
TEST(ScannerTraversal, InlineMinimumAndMaximumAreTheLibrarys) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, 1e-300, -1e300, inf, -inf, nan, -nan};
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const double a : values) {
    for (const double b : values) {
      EXPECT_EQ(bits(fmin_inline(a, b)), bits(std::fmin(a, b))) << a << " " << b;
      EXPECT_EQ(bits(fmax_inline(a, b)), bits(std::fmax(a, b))) << a << " " << b;
    }
  }
}

TEST(ScannerTraversal, MotionFactorAndAcceleration) {
  EXPECT_FLOAT_EQ(motion_accel_for_response(50.0f), 100.0f);
  EXPECT_FLOAT_EQ(motion_accel_for_response(0.0f), 25.0f);
  EXPECT_FLOAT_EQ(motion_accel_for_response(200.0f), 400.0f);
  EXPECT_DOUBLE_EQ(defaults().acceleration_limit(), 4'000'000.0);
}

TEST(ScannerTraversal, LoopDetection) {
  ScannerScratch scratch;
  Stroke tri = polyline({{0, 0}, {0.5f, 0}, {0.0005f, 0}});
  PreparedTraversal t = prepare_traversal(tri, defaults(), scratch);
  EXPECT_TRUE(full(t).path.closed);
  EXPECT_EQ(full(t).path.points.size(), 2u);
  tri.trimmed = true;
  PreparedTraversal open = prepare_traversal(tri, defaults(), scratch);
  EXPECT_FALSE(full(open).path.closed);
  EXPECT_TRUE(std::holds_alternative<PreparedTraversal::Empty>(
      prepare_traversal(Stroke{}, defaults(), scratch).value));
  const PreparedTraversal single =
      prepare_traversal(polyline({{0.3f, 0.3f}, {0.3f, 0.3f}}), defaults(), scratch);
  ASSERT_TRUE(std::holds_alternative<PreparedTraversal::Single>(single.value));
}

TEST(ScannerTraversal, AnalysisSampleCounts) {
  ScannerScratch scratch;
  EXPECT_EQ(full(prepare_traversal(polyline({{0, 0}, {1, 0}}), defaults(), scratch)).analysis.points.size(),
            335u);
  EXPECT_EQ(full(prepare_traversal(square(25.0f), defaults(), scratch)).analysis.points.size(), 4096u);
  EXPECT_EQ(full(prepare_traversal(square(0.0025f), defaults(), scratch)).analysis.points.size(), 16u);
}

TEST(ScannerTraversal, SpeedProfile) {
  ScannerScratch scratch;
  // A curve of radius 0.005 (curvature 200) runs at about sqrt(4e6 / 200).
  const PreparedTraversal tight = prepare_traversal(circle(0, 0, 0.005f, 64), defaults(), scratch);
  const auto& speeds = full(tight).speeds;
  EXPECT_NEAR(*std::max_element(speeds.begin(), speeds.end()), 141.4, 3.0);
  EXPECT_NEAR(*std::min_element(speeds.begin(), speeds.end()), 141.4, 3.0);

  // An open path starts and ends at rest and cruises in the middle.
  const PreparedTraversal line = prepare_traversal(polyline({{-0.5f, 0}, {0.5f, 0}}), defaults(), scratch);
  EXPECT_EQ(full(line).speeds.front(), 0.0);
  EXPECT_EQ(full(line).speeds.back(), 0.0);
  EXPECT_DOUBLE_EQ(full(line).speeds[full(line).speeds.size() / 2], 200.0);

  // The corners of a square loop are held to half the scan speed.
  const PreparedTraversal sq = prepare_traversal(square(0.5f), defaults(), scratch);
  const auto& f = full(sq);
  std::size_t cursor = 0;
  for (std::size_t v = 0; v < f.path.points.size(); ++v) {
    cursor = 0;
    const std::size_t k = nearest_analysis_sample_from_cursor(f.analysis, cursor, f.path.arc_lengths[v]);
    EXPECT_LE(f.speeds[k], 100.0 + 1e-9) << v;
  }
  // It starts on an edge, clear of the corners, not at one.
  for (double corner : f.path.arc_lengths) {
    const double d = std::fabs(f.start_s - corner);
    EXPECT_GE(std::min(d, f.path.total_length - d), 0.02) << corner;
  }
}

TEST(ScannerTraversal, CornerDwells) {
  ScannerScratch scratch;
  // An open path with a 90-degree corner and a reversal.
  const Stroke s = polyline({{-0.5f, 0}, {0, 0}, {0, 0.5f}, {0, 0}});
  const PreparedTraversal t = prepare_traversal(s, defaults(), scratch);
  const auto& dwells = full(t).dwells;
  ASSERT_EQ(dwells.size(), 2u);
  EXPECT_EQ(dwells[0].dwell_count, 3);
  EXPECT_EQ(dwells[1].dwell_count, 6);
  EXPECT_LE(dwells[0].s, dwells[1].s);

  TraversalParams slow = defaults(100000);
  slow.corner_settle_us = 1000;
  const PreparedTraversal slow_t = prepare_traversal(s, slow, scratch);
  const auto& capped = full(slow_t).dwells;
  ASSERT_EQ(capped.size(), 2u);
  EXPECT_EQ(capped[0].dwell_count, 9);
  EXPECT_EQ(capped[1].dwell_count, 9);

  TraversalParams off = defaults();
  off.corner_settle_us = 0;
  EXPECT_TRUE(full(prepare_traversal(s, off, scratch)).dwells.empty());
}

TEST(ScannerTraversal, OpenLineEmission) {
  ScannerScratch scratch;
  const Stroke s = polyline({{-0.5f, 0}, {0.5f, 0}});
  const PreparedTraversal t = prepare_traversal(s, defaults(), scratch);
  std::vector<PathPoint> pts;
  std::vector<float> speeds;
  EXPECT_FALSE(traverse_prepared_into(t, defaults(), SeamSettings{}, pts, speeds));
  ASSERT_EQ(pts.size(), speeds.size());
  ASSERT_GT(pts.size(), 150u);
  EXPECT_EQ(pts.back(), s.points.back());
  EXPECT_EQ(pts.front().x, -0.5f);
  const std::size_t mid = pts.size() / 2;
  EXPECT_NEAR(pts[mid + 1].x - pts[mid].x, 200.0f / 30000.0f, 1e-5f);
  // Closer spaced at both ends than in the middle: the first step runs at the
  // planned speed of the second analysis sample, the last ones brake.
  EXPECT_LT(pts[1].x - pts[0].x, 0.006f);
  EXPECT_LT(pts[pts.size() - 1].x - pts[pts.size() - 2].x, 0.002f);
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_GE(pts[i].x, pts[i - 1].x);
}

TEST(ScannerTraversal, ClosedLoopWithAndWithoutSeam) {
  ScannerScratch scratch;
  const Stroke c = circle(0, 0, 0.5f, 64);
  const PreparedTraversal t = prepare_traversal(c, defaults(), scratch);
  const auto& f = full(t);
  std::vector<PathPoint> pts;
  std::vector<float> speeds;

  ASSERT_FALSE(traverse_prepared_into(t, defaults(), SeamSettings{true, 600, 100}, pts, speeds));
  std::size_t first_lit = 0;
  while (first_lit < pts.size() && pts[first_lit].is_dark()) ++first_lit;
  std::size_t last_lit = pts.size() - 1;
  while (pts[last_lit].is_dark()) --last_lit;
  EXPECT_GE(first_lit, 18u);                 // the dark run-in
  EXPECT_GE(pts.size() - 1 - last_lit, 3u);  // the dark run-out with its braking
  const PathPoint start = interpolate_at_arc_length(f.path, f.start_s);
  EXPECT_NEAR(pts[first_lit].x, start.x, 1e-6f);
  EXPECT_NEAR(pts[last_lit].x, start.x, 1e-4f);
  EXPECT_NEAR(pts[last_lit].y, start.y, 1e-4f);
  EXPECT_EQ(speeds[0], 0.0f);
  EXPECT_EQ(speeds.back(), 0.0f);

  ASSERT_FALSE(traverse_prepared_into(t, defaults(), SeamSettings{}, pts, speeds));
  EXPECT_FALSE(pts.front().is_dark());
  EXPECT_EQ(pts.back(), pts.front());
}

TEST(ScannerTraversal, BudgetAndSinglePoints) {
  ScannerScratch scratch;
  TraversalParams p = defaults();
  std::vector<PathPoint> pts;
  std::vector<float> speeds;
  const PreparedTraversal single{PreparedTraversal::Single{white(0.1f, 0.2f)}};
  EXPECT_FALSE(traverse_prepared_into(single, p, SeamSettings{}, pts, speeds));
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(speeds[0], 200.0f);

  p.max_points = 0;
  EXPECT_TRUE(traverse_prepared_into(single, p, SeamSettings{}, pts, speeds));
  EXPECT_TRUE(pts.empty());

  p.max_points = 50;
  const PreparedTraversal long_line = prepare_traversal(polyline({{-1, 0}, {1, 0}}), p, scratch);
  EXPECT_TRUE(traverse_prepared_into(long_line, p, SeamSettings{}, pts, speeds));
  EXPECT_EQ(pts.size(), 50u);
}

TEST(ScannerTraversal, DwellsPileUpToNineAtOnePlace) {
  ScannerScratch scratch;
  TraversalParams p = defaults(100000);
  p.corner_settle_us = 1000;
  // Reversals at the same place twice: the second dwell only adds what is left of nine.
  Stroke s = polyline({{-0.3f, 0}, {0, 0}, {-0.3f, 0.0f}});
  s.trimmed = true;  // open: a cut piece is never a loop
  const PreparedTraversal t = prepare_traversal(s, p, scratch);
  std::vector<PathPoint> pts;
  std::vector<float> speeds;
  traverse_prepared_into(t, p, SeamSettings{}, pts, speeds);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < pts.size();) {
    std::size_t j = i;
    while (j < pts.size() && pts[j] == pts[i]) ++j;
    longest = std::max(longest, j - i);
    i = j;
  }
  EXPECT_LE(longest, 10u);  // nine dwell samples plus the walked sample on the corner
  EXPECT_GE(longest, 9u);
}

TEST(ScannerTraversal, GapFilling) {
  auto colored = [](std::uint8_t v) { return PathPoint{0, 0, 0, v, v, v}; };
  std::vector<PathPoint> two{colored(9), colored(0), colored(0), colored(7)};
  fill_dark_gaps(two);
  EXPECT_EQ(two[1].r, 9);
  EXPECT_EQ(two[2].r, 9);
  std::vector<PathPoint> four{colored(9), colored(0), colored(0), colored(0), colored(0), colored(7)};
  fill_dark_gaps(four);
  EXPECT_TRUE(four[1].is_dark() && four[4].is_dark());
  std::vector<PathPoint> edge{colored(0), colored(0), colored(7), colored(0)};
  fill_dark_gaps(edge);
  EXPECT_TRUE(edge[0].is_dark() && edge[3].is_dark());
}

TEST(ArcGeometry, InterpolateBetweenPointsNeverRoundsToDark) {
  const PathPoint a{0, 0, 0, 1, 0, 0};
  const PathPoint b{1, 2, 4, 0, 0, 0};
  const PathPoint mid = interpolate_between_points(a, b, 0.75f);
  EXPECT_FLOAT_EQ(mid.x, 0.75f);
  EXPECT_FLOAT_EQ(mid.z, 3.0f);
  EXPECT_EQ(mid.r, 1);  // only a lit: a's colour for t < 1
  EXPECT_TRUE(interpolate_between_points(a, b, 1.0f).is_dark());
  EXPECT_EQ(interpolate_between_points(b, a, 0.2f).r, 1);  // only b lit: b's colour for t > 0
  EXPECT_TRUE(interpolate_between_points(b, a, 0.0f).is_dark());
  const PathPoint c{0, 0, 0, 0, 1, 0};
  EXPECT_EQ(interpolate_between_points(a, c, 0.5f).r, 1);  // both lit, dark midway: the nearer end
  EXPECT_EQ(interpolate_between_points(a, c, 0.6f).g, 1);
  const PathPoint d{0, 0, 0, 100, 200, 0};
  const PathPoint e{0, 0, 0, 200, 100, 0};
  const PathPoint m = interpolate_between_points(d, e, 0.5f);
  EXPECT_EQ(m.r, 150);
  EXPECT_EQ(m.g, 150);
}

TEST(ArcGeometry, ExactArcPositionsBorrowLitColour) {
  PreparedPath path;
  path.points = {PathPoint{0, 0, 0, 0, 0, 0}, PathPoint{1, 0, 0, 10, 20, 30}, PathPoint{2, 0, 0, 0, 0, 0}};
  path.arc_lengths = {0, 1, 2};
  path.total_length = 2;
  EXPECT_EQ(interpolate_at_arc_length(path, 0).r, 10);          // dark first point takes its next lit one
  EXPECT_EQ(interpolate_at_arc_length(path, 2).g, 20);          // dark last point takes its previous lit one
  EXPECT_FLOAT_EQ(interpolate_at_arc_length(path, 5).x, 2.0f);  // open: held to the end
  path.closed = true;
  path.total_length = 4;  // closing segment of length 2
  EXPECT_FLOAT_EQ(interpolate_at_arc_length(path, 3).x, 1.0f);
  EXPECT_FLOAT_EQ(interpolate_at_arc_length(path, 4.5).x, 0.5f);
  EXPECT_FLOAT_EQ(interpolate_at_arc_length(path, -1).x, 1.0f);
}

}  // namespace pipeline_traversal_test
}  // namespace quorvexia::engine::pipeline
