#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/dotter.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_dotter_test {

FrameSegment stroke(std::vector<std::pair<float, float>> xy, bool trimmed = false) {
  Stroke s;
  for (auto [x, y] : xy) s.points.push_back(PathPoint{x, y, 0, 200, 100, 50});
  s.trimmed = trimmed;
  return FrameSegment{std::move(s)};
}

std::vector<FrameSegment::Point> dots_of(const FrameGraph& out) {
  std::vector<FrameSegment::Point> dots;
  for (const FrameSegment& s : out) {
    if (const auto* p = std::get_if<FrameSegment::Point>(&s.value)) dots.push_back(*p);
  }
  return dots;
}

std::size_t strokes_of(const FrameGraph& out) {
  std::size_t n = 0;
  for (const FrameSegment& s : out) n += std::holds_alternative<Stroke>(s.value);
  return n;
}

DotterParams with_count(float count, float phase = 0.0f) {
  DotterParams p;
  p.count = count;
  p.phase = phase;
  return p;
}

TEST(Dotter, DotsAreSharedOutByLength) {
  const FrameGraph three{stroke({{0, 0}, {1, 0}}), stroke({{0, 1}, {1, 1}}), stroke({{0, 2}, {1, 2}})};
  struct Case {
    float count;
    std::vector<std::size_t> per_path;
  };
  const Case cases[] = {{10.0f, {4, 3, 3}}, {0.4f, {1, 1, 1}}, {3.0f, {1, 1, 1}}, {500.0f, {67, 67, 66}}};
  for (const Case& c : cases) {
    const auto dots = dots_of(apply_dotter(three, with_count(c.count)));
    std::vector<std::size_t> per_path(3, 0);
    for (const auto& d : dots) ++per_path[static_cast<std::size_t>(std::lround(d.y))];
    EXPECT_EQ(per_path, c.per_path) << c.count;
  }
  // One long and one short path: the minimum of one dot per path.
  const FrameGraph uneven{stroke({{0, 0}, {100, 0}}), stroke({{0, 1}, {0.01f, 1}}),
                          stroke({{0, 2}, {0.01f, 2}})};
  EXPECT_EQ(dots_of(apply_dotter(uneven, with_count(2))).size(), 3u);
  EXPECT_EQ(dots_of(apply_dotter({stroke({{0, 0}, {1, 0}})}, with_count(500))).size(), 200u);
}

TEST(Dotter, UniformPositionsAndPhase) {
  const FrameGraph line{stroke({{0, 0}, {1, 0}})};
  struct Case {
    float phase;
    std::vector<float> xs;
  };
  const Case cases[] = {{0.0f, {0, 0.25f, 0.5f, 0.75f}},
                        {1.25f, {0.0625f, 0.3125f, 0.5625f, 0.8125f}},
                        {-0.25f, {0.1875f, 0.4375f, 0.6875f, 0.9375f}}};
  for (const Case& c : cases) {
    const auto dots = dots_of(apply_dotter(line, with_count(4, c.phase)));
    ASSERT_EQ(dots.size(), c.xs.size()) << c.phase;
    for (std::size_t i = 0; i < dots.size(); ++i) EXPECT_FLOAT_EQ(dots[i].x, c.xs[i]) << c.phase;
  }
  // A closed square of length 4 gets its dots on the corners.
  const FrameGraph square{stroke({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})};
  const auto dots = dots_of(apply_dotter(square, with_count(4)));
  const float expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ASSERT_EQ(dots.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(dots[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(dots[i].y, expected[i][1]);
  }
  // Open paths never get a dot past their end; closed ones wrap round.
  EXPECT_EQ(compute_uniform_dot_positions(4, false, 1.0f, 1.5f),
            (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f}));
  EXPECT_EQ(compute_uniform_dot_positions(4, true, 1.0f, 1.5f),
            (std::vector<float>{0.125f, 0.375f, 0.625f, 0.875f}));
  EXPECT_TRUE(compute_uniform_dot_positions(0, true, 1.0f, 0.0f).empty());
}

TEST(Dotter, PathMixBalancesDotsAndLines) {
  const FrameGraph line{stroke({{0, 0}, {1, 0}})};
  struct Case {
    float mix;
    std::size_t dots;
    std::uint8_t dot_red;
    std::size_t strokes;
    std::uint8_t path_red;
  };
  const Case cases[] = {{0.0f, 2, 200, 0, 0},
                        {0.5f, 2, 200, 1, 200},
                        {0.75f, 2, 100, 1, 200},
                        {1.0f, 0, 0, 1, 200},
                        {0.25f, 2, 200, 1, 100}};
  for (const Case& c : cases) {
    DotterParams p = with_count(2);
    p.path_mix = c.mix;
    const FrameGraph out = apply_dotter(line, p);
    const auto dots = dots_of(out);
    ASSERT_EQ(dots.size(), c.dots) << c.mix;
    if (!dots.empty()) {
      EXPECT_EQ(dots[0].r, c.dot_red) << c.mix;
    }
    ASSERT_EQ(strokes_of(out), c.strokes) << c.mix;
    if (c.strokes > 0) {
      // Dots come first, the dimmed path after them.
      EXPECT_TRUE(std::holds_alternative<Stroke>(out.back().value));
      EXPECT_EQ(std::get<Stroke>(out.back().value).points[0].r, c.path_red) << c.mix;
    }
  }
}

TEST(Dotter, CornerModeAnchorsDotsOnCorners) {
  const FrameGraph open{stroke({{0, 0}, {1, 0}, {1, 1}, {0, 1}})};
  DotterParams p = with_count(4);
  p.corner_mode = true;
  p.corner_threshold = 30.0f;
  const auto four = dots_of(apply_dotter(open, p));
  ASSERT_EQ(four.size(), 4u);
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(four[i].x, corners[i][0]);
    EXPECT_FLOAT_EQ(four[i].y, corners[i][1]);
  }
  p.count = 7;
  const auto seven = dots_of(apply_dotter(open, p));
  ASSERT_EQ(seven.size(), 7u);
  EXPECT_FLOAT_EQ(seven[1].x, 0.5f);  // middle of the first gap
  EXPECT_FLOAT_EQ(seven[1].y, 0.0f);

  // The closed square wraps its gaps; marked as cut open it gains its end anchor.
  const std::vector<std::pair<float, float>> sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  p.count = 8;
  EXPECT_EQ(dots_of(apply_dotter({stroke(sq)}, p)).size(), 8u);
  EXPECT_EQ(dots_of(apply_dotter({stroke(sq, true)}, p)).size(), 9u);

  // Threshold 200 means 170: a right angle is no corner; gentle turns count with 0.
  p.count = 2;
  p.corner_threshold = 200.0f;
  const auto none = dots_of(apply_dotter(open, p));
  EXPECT_EQ(none.size(), 2u);                                    // the two ends only
  const FrameGraph gentle{stroke({{0, 0}, {1, 0}, {2, 0.2f}})};  // turns by about 11 degrees
  p.count = 3;
  p.corner_threshold = 0.0f;
  const auto bent = dots_of(apply_dotter(gentle, p));
  ASSERT_EQ(bent.size(), 3u);
  EXPECT_FLOAT_EQ(bent[1].x, 1.0f);
}

TEST(Dotter, SinglePointsRunsAndColours) {
  const FrameGraph single{FrameSegment{FrameSegment::Point{0.3f, 0.4f, 1, 2, 3}}};
  EXPECT_EQ(apply_dotter(single, with_count(5)), single);
  EXPECT_TRUE(apply_dotter({}, with_count(5)).empty());

  // A run of blanked points only: one black dot at the origin, or one of the given colour.
  const FrameGraph blank{FrameSegment{FrameSegment::Authored{{{0.5f, 0.5f, 9, 9, 9, true}}}}};
  EXPECT_EQ(apply_dotter(blank, with_count(5)),
            (FrameGraph{FrameSegment{FrameSegment::Point{0, 0, 0, 0, 0}}}));
  DotterParams coloured = with_count(5);
  coloured.color = ColorArg{ColorArg::Uniform{RgbF{0, 1, 0}, 1}};
  EXPECT_EQ(apply_dotter(blank, coloured), (FrameGraph{FrameSegment{FrameSegment::Point{0, 0, 0, 255, 0}}}));

  // A colour list is read by dot index and its last entry repeats; black
  // parts of a path get no dots but still use up an index.
  Stroke s;
  s.points = {PathPoint{0, 0, 0, 0, 0, 0}, PathPoint{1, 0, 0, 0, 0, 0}, PathPoint{2, 0, 0, 255, 255, 255},
              PathPoint{3, 0, 0, 255, 255, 255}};
  const std::vector<RgbF> list{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  DotterParams listed = with_count(6);
  listed.color = ColorArg{std::span<const RgbF>(list)};
  const auto dots = dots_of(apply_dotter({FrameSegment{s}}, listed));
  // Positions 0, 0.5, 1, 1.5, 2, 2.5: the first three lie on black.
  ASSERT_EQ(dots.size(), 3u);
  for (const auto& d : dots) EXPECT_EQ((Rgb8{d.r, d.g, d.b}), (Rgb8{0, 0, 255}));
  EXPECT_FLOAT_EQ(dots[0].x, 1.5f);
}

}  // namespace graph_ops_dotter_test
}  // namespace quorvexia::engine::graph
