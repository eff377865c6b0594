// The "_into" forms of trim path, duplicator and dotter: written over a
// list that held something else they give exactly the plain result, and
// written again over their own last result they allocate nothing.

#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/frame.hpp"
#include "engine/graph/ops/dotter.hpp"
#include "engine/graph/ops/duplicator.hpp"
#include "engine/graph/ops/trim.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::graph {
namespace graph_ops_into_path_test {

using clip::MirrorMode;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::size_t allocations() { return quorvexia::heap::allocation_count(); }

PathPoint pt(float x, float y, std::uint8_t r = 200, std::uint8_t g = 120, std::uint8_t b = 40) {
  return PathPoint{x, y, 0.0f, r, g, b};
}

FrameSegment stroke(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  return FrameSegment{Stroke{std::move(pts), trimmed, preordered}};
}

// A line from (x0, y) to (x0 + 1, y) through n points.
FrameSegment line(float x0, float y, int n = 2) {
  std::vector<PathPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back(pt(x0 + static_cast<float>(i) / static_cast<float>(n - 1), y));
  return stroke(std::move(pts));
}

// A closed circle of radius 0.5 in n steps, its first point repeated at the end.
FrameSegment circle(int n = 24) {
  std::vector<PathPoint> pts;
  for (int i = 0; i <= n; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i % n) / static_cast<float>(n);
    pts.push_back(pt(0.5f * std::cos(a), 0.5f * std::sin(a), 255, 255, 255));
  }
  return stroke(std::move(pts));
}

FrameSegment open_square() { return stroke({pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)}); }

FrameSegment run(std::vector<AuthoredPoint> pts) {
  return FrameSegment{FrameSegment::Authored{std::move(pts)}};
}

// Two lit stretches separated by a blanked point.
FrameSegment run_with_blank() {
  return run({{0, 0, 255, 0, 0, false},
              {0.5f, 0, 255, 0, 0, false},
              {0.5f, 0.5f, 0, 0, 0, true},
              {0, 0.5f, 0, 255, 0, false},
              {-0.5f, 0.5f, 0, 255, 0, false}});
}

FrameSegment single(float x, float y) { return FrameSegment{FrameSegment::Point{x, y, 90, 80, 70}}; }

// Strokes, authored runs and single points, all.
FrameGraph mixed() {
  return FrameGraph{line(-1, 0, 5), single(0.1f, 0.2f),  run_with_blank(),
                    circle(),       single(-0.3f, 0.4f), stroke({pt(0, 0), pt(0, 0.5f)}, true, true)};
}

// What `out` holds before the first call: longer than most results, and
// with a different mix of segment kinds at every position.
FrameGraph dirty_frame() {
  FrameGraph f;
  for (int i = 0; i < 10; ++i) {
    const float y = static_cast<float>(i) * 0.1f;
    f.push_back(single(y, -y));
    f.push_back(line(-0.5f, y, 30));
    f.push_back(run({{0, y, 1, 2, 3, false}, {1, y, 4, 5, 6, true}, {0.5f, y, 7, 8, 9, false}}));
  }
  return f;
}

// Writes over a dirty list and expects the plain result, then writes over
// that result again and expects no allocation and the same result.
template <class Into>
void expect_into_steady(const std::string& name, const FrameGraph& expected, Into into) {
  FrameGraph out = dirty_frame();
  into(out);
  EXPECT_EQ(out, expected) << name;
  const std::size_t before = allocations();
  into(out);
  const std::size_t during = allocations() - before;
  EXPECT_EQ(during, 0u) << name;
  EXPECT_EQ(out, expected) << name;
}

TEST(GraphOpsIntoPath, TrimPathIntoMatchesAndStopsAllocating) {
  struct Case {
    std::string name;
    FrameGraph frame;
    float start, end, fade;
  };
  const Case cases[] = {
      {"middle of a mixed frame", mixed(), 0.2f, 0.8f, 0.6f},
      {"cut inside the authored run", mixed(), 0.25f, 0.33f, 1.0f},
      {"whole range", mixed(), -1.0f, 2.0f, 0.5f},
      {"from the start, full fade", mixed(), 0.0f, 0.5f, 1.0f},
      {"closed circle", FrameGraph{circle()}, 0.1f, 0.6f, 0.3f},
      {"empty range", mixed(), 0.6f, 0.4f, 0.2f},
      {"non-finite end", mixed(), 0.0f, kNaN, 0.2f},
      {"non-finite fade", mixed(), 0.2f, 0.8f, kInf},
      {"only single points", FrameGraph{single(0, 0), single(1, 1)}, 0.0f, 0.5f, 0.5f},
      {"empty and one-point strokes", FrameGraph{stroke({}), stroke({pt(1, 1)}), line(0, 0)}, 0.3f, 0.9f,
       0.4f},
      {"empty frame", FrameGraph{}, 0.2f, 0.8f, 0.5f},
  };
  for (const Case& c : cases) {
    expect_into_steady(c.name + " (static)", apply_trim_path(c.frame, c.start, c.end),
                       [&](FrameGraph& out) { apply_trim_path_into(c.frame, c.start, c.end, out); });
    expect_into_steady(
        c.name + " (animated)", apply_animated_trim_path(c.frame, c.start, c.end, c.fade),
        [&](FrameGraph& out) { apply_animated_trim_path_into(c.frame, c.start, c.end, c.fade, out); });
  }
}

TEST(GraphOpsIntoPath, DuplicatorIntoMatchesAndStopsAllocating) {
  struct Case {
    std::string name;
    FrameGraph frame;
    MirrorMode mirror;
    float amount, rotation, scale, shift_x, shift_y;
    std::size_t budget;
  };
  const Case cases[] = {
      {"three mirrored copies", mixed(), MirrorMode::Horizontal, 3.0f, 90.0f, 0.8f, 0.1f, -0.2f,
       kFramePointBudget},
      {"vertical mirror, growing", mixed(), MirrorMode::Vertical, 4.4f, -30.0f, 1.1f, 0.0f, 0.05f,
       kFramePointBudget},
      {"one copy", mixed(), MirrorMode::Off, 1.0f, 45.0f, 2.0f, 1.0f, 1.0f, kFramePointBudget},
      {"NaN amount", mixed(), MirrorMode::Off, kNaN, 45.0f, 2.0f, 1.0f, 1.0f, kFramePointBudget},
      {"budget leaves two copies", FrameGraph{line(0, 0, 10), single(0, 0)}, MirrorMode::Horizontal, 8.0f,
       180.0f, 0.5f, 0.2f, 0.2f, 25},
      {"empty stroke and points", FrameGraph{stroke({}), single(0.5f, 0.5f)}, MirrorMode::Off, 2.0f, 10.0f,
       1.0f, 0.1f, 0.0f, kFramePointBudget},
      {"empty frame", FrameGraph{}, MirrorMode::Off, 5.0f, 10.0f, 1.0f, 0.0f, 0.0f, kFramePointBudget},
  };
  for (const Case& c : cases) {
    expect_into_steady(
        c.name,
        apply_duplicator(c.frame, c.mirror, c.amount, c.rotation, c.scale, c.shift_x, c.shift_y, c.budget),
        [&](FrameGraph& out) {
          apply_duplicator_into(c.frame, c.mirror, c.amount, c.rotation, c.scale, c.shift_x, c.shift_y,
                                c.budget, out);
        });
  }
}

DotterParams dotter(float count, float phase, float path_mix, bool corner_mode = false) {
  DotterParams p;
  p.count = count;
  p.phase = phase;
  p.path_mix = path_mix;
  p.corner_threshold = 30.0f;
  p.corner_mode = corner_mode;
  return p;
}

FrameGraph many_lines(int n) {
  FrameGraph f;
  for (int i = 0; i < n; ++i) f.push_back(line(0, static_cast<float>(i) * 0.05f, 2 + i % 3));
  return f;
}

TEST(GraphOpsIntoPath, DotterIntoMatchesAndStopsAllocating) {
  const std::vector<RgbF> palette{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  DotterParams coloured = dotter(9, 0.0f, 0.25f);
  coloured.color = ColorArg{std::span<const RgbF>(palette)};
  DotterParams uniform_colour = dotter(5, 0.5f, 0.5f, true);
  uniform_colour.color = ColorArg{ColorArg::Uniform{RgbF{0.2f, 0.4f, 0.6f}, 1}};

  struct Case {
    std::string name;
    FrameGraph frame;
    DotterParams params;
  };
  const Case cases[] = {
      {"even dots on a mixed frame", mixed(), dotter(20, 0.25f, 0.0f)},
      {"corners of an open square with the path", FrameGraph{open_square()}, dotter(7, 0.0f, 0.5f, true)},
      {"closed circle without corners", FrameGraph{circle()}, dotter(12, 0.5f, 0.0f, true)},
      {"corners of a mixed frame", mixed(), uniform_colour},
      {"path only", mixed(), dotter(20, 0.0f, 1.0f)},
      {"colour list", mixed(), coloured},
      {"many paths share 200 dots", many_lines(24), dotter(200, 0.75f, 0.6f)},
      {"one long path, 150 dots", FrameGraph{circle(90)}, dotter(150, 0.3f, 0.0f)},
      {"all-blanked run and empty stroke",
       FrameGraph{run({{0.2f, 0.3f, 9, 9, 9, true}}), stroke({}), single(0, 0)}, dotter(4, 0.0f, 0.5f)},
      {"NaN count", mixed(), dotter(kNaN, kNaN, kNaN)},
      {"only single points", FrameGraph{single(0, 0), single(1, 1)}, dotter(10, 0.0f, 0.0f)},
      {"empty frame", FrameGraph{}, dotter(10, 0.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    expect_into_steady(c.name, apply_dotter(c.frame, c.params),
                       [&](FrameGraph& out) { apply_dotter_into(c.frame, c.params, out); });
  }

  struct Positions {
    std::size_t n;
    bool closed;
    float length, phase;
  };
  const Positions positions[] = {{4, true, 2.0f, 0.0f},
                                 {40, true, 3.0f, 0.9f},
                                 {40, false, 3.0f, 0.9f},
                                 {7, false, 1.0f, -0.5f},
                                 {0, false, 1.0f, 0.0f}};
  for (const Positions& p : positions) {
    const std::vector<float> expected = compute_uniform_dot_positions(p.n, p.closed, p.length, p.phase);
    std::vector<float> out(100, -1.0f);
    compute_uniform_dot_positions_into(p.n, p.closed, p.length, p.phase, out);
    EXPECT_EQ(out, expected) << p.n << (p.closed ? " closed" : " open");
    const std::size_t before = allocations();
    compute_uniform_dot_positions_into(p.n, p.closed, p.length, p.phase, out);
    const std::size_t during = allocations() - before;
    EXPECT_EQ(during, 0u) << p.n;
  }
}

// A path whose length is not finite (its squared steps overflow, or its
// coordinates are infinite or NaN) spoils the shares of the dots; no path
// then gets more than the whole total, instead of a count without bound.
TEST(GraphOpsIntoPath, DotterBoundsDotsOfHugeAndNonFinitePaths) {
  struct Case {
    float far_x;
    std::size_t dots_on_long_path, dots_on_short_path;
  };
  const Case cases[] = {
      {3e38f, 0, 1},  // infinite length: its positions are not numbers, so no dots
      {kInf, 0, 1},
      {kNaN, 0, 10},  // NaN length spoils every share; each is held at the total
  };
  for (const Case& c : cases) {
    const FrameGraph frame{stroke({pt(0, 0), pt(c.far_x, 0)}), stroke({pt(0, 1), pt(1, 1)})};
    FrameGraph out;
    ASSERT_NO_THROW(apply_dotter_into(frame, dotter(10, 0.0f, 0.0f), out)) << c.far_x;
    std::size_t long_path = 0;
    std::size_t short_path = 0;
    for (const FrameSegment& seg : out) {
      const auto& p = std::get<FrameSegment::Point>(seg.value);
      (p.y == 1.0f ? short_path : long_path) += 1;
    }
    EXPECT_EQ(long_path, c.dots_on_long_path) << c.far_x;
    EXPECT_EQ(short_path, c.dots_on_short_path) << c.far_x;
  }
}

}  // namespace graph_ops_into_path_test
}  // namespace quorvexia::engine::graph
