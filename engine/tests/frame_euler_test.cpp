#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/euler.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/tests/frame_test_support.hpp"

namespace quorvexia::engine {
namespace frame_euler_test {

using quorvexia::engine::test::line;
using quorvexia::engine::test::reversed;
using quorvexia::engine::test::same;

// Transitions between consecutive strokes whose ends do not meet.
std::size_t open_jumps(const PathFrame& frame) {
  std::size_t jumps = 0;
  for (std::size_t k = 0; k + 1 < frame.size(); ++k) {
    const PathPoint& a = frame[k].points.back();
    const PathPoint& b = frame[k + 1].points.front();
    if (std::fmax(std::fabs(a.x - b.x), std::fabs(a.y - b.y)) > 0.001f) ++jumps;
  }
  return jumps;
}

// Every input stroke with points appears once, forwards or reversed.
void expect_each_stroke_once(const PathFrame& in, const PathFrame& out) {
  PathFrame drawn;
  for (const Stroke& s : in) {
    if (!s.points.empty()) drawn.push_back(s);
  }
  ASSERT_EQ(out.size(), drawn.size());
  std::vector<bool> used(drawn.size(), false);
  for (const Stroke& s : out) {
    bool found = false;
    for (std::size_t k = 0; k < drawn.size() && !found; ++k) {
      if (!used[k] && (same(drawn[k], s) || same(reversed(drawn[k]), s))) {
        used[k] = true;
        found = true;
      }
    }
    EXPECT_TRUE(found);
  }
}

PathFrame plus_sign(float cx, float cy) {
  return {line({{cx, cy}, {cx + 0.5f, cy}}), line({{cx, cy}, {cx - 0.5f, cy}}),
          line({{cx, cy}, {cx, cy + 0.5f}}), line({{cx, cy}, {cx, cy - 0.5f}})};
}

TEST(EulerGraph, GridCells) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(euler::grid_cell_of(0.0005f, -0.0015f), (euler::GridCell{1, -1}));  // 0.5 and -1.4999999
  EXPECT_EQ(euler::grid_cell_of(0.25f, -0.25f), (euler::GridCell{250, -250}));
  EXPECT_EQ(euler::grid_cell_of(nan, inf), (euler::GridCell{0, std::numeric_limits<std::int32_t>::max()}));
  EXPECT_EQ(euler::grid_cell_of(-inf, 1e30f), (euler::GridCell{std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()}));
  EXPECT_LT((euler::GridCell{-1, 5}), (euler::GridCell{0, -5}));
}

TEST(EulerGraph, SnappingAndVertexLookup) {
  struct Case {
    float gap;
    std::size_t vertices;
  };
  for (const Case c : {Case{0.0005f, 3}, Case{0.0015f, 4}, Case{0.0009f, 3}}) {
    const PathFrame strokes{line({{0, 0}, {0.1f, 0}}), line({{0.1f + c.gap, 0}, {0.2f, 0}})};
    const euler::Graph g = euler::Graph::build(strokes);
    EXPECT_EQ(g.cells.size(), c.vertices) << c.gap;
    EXPECT_EQ(g.edges[1].a == g.edges[0].b, c.vertices == 3) << c.gap;
  }

  // Only the most recent vertex of a cell can be found.
  euler::Graph g;
  euler::GridIndex grid;
  EXPECT_EQ(g.intern_vertex(grid, 0.0004f, 0.0004f), 0u);
  EXPECT_EQ(g.intern_vertex(grid, -0.0004f, -0.0004f), 1u);  // same cell, too far
  EXPECT_EQ(g.intern_vertex(grid, -0.0003f, -0.0004f), 1u);
  EXPECT_EQ(g.intern_vertex(grid, 0.0004f, 0.0005f), 2u);  // near vertex 0, which is hidden
  // A vertex in a neighbouring cell is found; the match is by position.
  EXPECT_EQ(g.intern_vertex(grid, 0.0006f, 0.0005f), 2u);
  EXPECT_EQ(g.positions[2], (std::array<float, 2>{0.0004f, 0.0005f}));
  EXPECT_EQ(g.cells[1], (euler::GridCell{0, 0}));
}

// The block index answers for the nine cells around a cell what a plain map
// of cells would: cells on both sides of block and sign boundaries, cells
// assigned again (the later vertex wins), the index growing from a small
// start, a reset hiding everything before it, and cells at the 32-bit edges
// whose neighbours wrap round.
TEST(EulerGraph, GridIndexAroundAgreesWithAPlainMap) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  const euler::GridCell edges[] = {{lo, 0},  {hi, 0},  {0, lo},  {0, hi},
                                   {hi, hi}, {lo, lo}, {hi, lo}, {lo + 1, hi - 1}};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> near(-6, 6);
  euler::GridIndex grid;
  for (int round = 0; round < 2; ++round) {
    grid.reset(8);
    std::map<std::pair<std::int32_t, std::int32_t>, std::uint32_t> plain;
    std::vector<euler::GridCell> cells;
    for (int i = 0; i < 150; ++i) cells.push_back({near(rng), near(rng)});
    if (round == 1) cells.insert(cells.end(), std::begin(edges), std::end(edges));
    for (std::uint32_t v = 0; v < cells.size(); ++v) {
      grid.assign(cells[v], v);
      plain[{cells[v].x, cells[v].y}] = v;
    }
    std::vector<euler::GridCell> probes = cells;
    probes.insert(probes.end(), std::begin(edges), std::end(edges));
    for (int i = 0; i < 100; ++i) probes.push_back({near(rng) * 3, near(rng) * 3});
    for (const euler::GridCell p : probes) {
      std::array<std::uint32_t, 9> got;
      grid.around(p, got);
      std::size_t k = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx, ++k) {
          const auto wrap = [](std::int32_t c, int d) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(d));
          };
          const euler::GridCell cell{wrap(p.x, dx), wrap(p.y, dy)};
          const auto found = plain.find({cell.x, cell.y});
          const std::uint32_t want = found == plain.end() ? euler::GridIndex::kNoVertex : found->second;
          EXPECT_EQ(got[k], want) << round << ": " << cell.x << ", " << cell.y;
          EXPECT_EQ(grid.find(cell).value_or(euler::GridIndex::kNoVertex), want);
        }
      }
    }
  }
}

TEST(EulerGraph, EdgesDirectionsAndDegrees) {
  const PathFrame strokes{
      test::line({{0, 0}, {0, 0}, {3, 4}, {3, 5}}),  // zero-length first step
      test::line({{3, 5}, {4, 5}, {3, 5.0004f}}),    // loop
      test::line({{7, 7}}),                          // one point: loop
  };
  const euler::Graph g = euler::Graph::build(strokes);
  ASSERT_EQ(g.edges.size(), 3u);
  EXPECT_EQ(g.edges[0].start_direction, (euler::Direction{0, 0}));
  EXPECT_EQ(g.edges[0].end_direction, (euler::Direction{0, 1}));
  EXPECT_TRUE(g.edges[1].is_loop());
  EXPECT_TRUE(g.edges[2].is_loop());
  EXPECT_EQ(g.edges[2].start_direction, (euler::Direction{0, 0}));
  EXPECT_EQ(g.degree, (std::vector<std::uint32_t>{1, 3, 2}));
  const std::span<const std::uint32_t> at_junction = g.edges_of(1);
  EXPECT_EQ(std::vector<std::uint32_t>(at_junction.begin(), at_junction.end()),
            (std::vector<std::uint32_t>{0, 1}));  // a loop is listed once
}

TEST(RouteEulerian, FewStrokesAndEmptyStrokes) {
  const Stroke a = line({{1, 0}, {2, 0}});
  EXPECT_EQ(route_eulerian({Stroke{}, a, Stroke{}}), PathFrame{a});
  EXPECT_EQ(route_eulerian({Stroke{}}), PathFrame{});
  EXPECT_EQ(route_eulerian({}), PathFrame{});
}

TEST(RouteEulerian, WithoutJunctionFallsBackToNearestNeighbour) {
  const PathFrame v{line({{0.5f, 0.5f}, {0, 0}}), line({{0, 0}, {-0.5f, 0.5f}}),
                    line({{0.9f, 0.9f}, {0.8f, 0.7f}})};
  EXPECT_EQ(route_eulerian(v), nn_with_optional_2opt(v));
}

TEST(RouteEulerian, PlusSignIsTwoStraightLinesAndOneJump) {
  const PathFrame plus = plus_sign(0, 0);  // right, left, up, down
  const PathFrame out = route_eulerian(plus);
  // Pairing links the left arm end (smallest cell) to the down arm end; the
  // walk starts at the up arm end, runs straight down, jumps to the left
  // end and runs straight right.
  EXPECT_EQ(out, (PathFrame{reversed(plus[2]), plus[3], reversed(plus[1]), plus[0]}));
  EXPECT_EQ(open_jumps(out), 1u);
}

TEST(RouteEulerian, ClosedFiguresAndComponents) {
  // A square with both diagonals: four odd corners, one blank jump.
  const PathFrame square{line({{0, 0}, {1, 0}}), line({{1, 0}, {1, 1}}), line({{1, 1}, {0, 1}}),
                         line({{0, 1}, {0, 0}}), line({{0, 0}, {1, 1}}), line({{1, 0}, {0, 1}})};
  PathFrame out = route_eulerian(square);
  expect_each_stroke_once(square, out);
  EXPECT_EQ(open_jumps(out), 1u);

  // Two plus signs: one jump inside each, one between them; each drawn whole.
  PathFrame two = plus_sign(3, 0);
  for (const Stroke& s : plus_sign(0, 0)) two.push_back(s);
  out = route_eulerian(two);
  expect_each_stroke_once(two, out);
  EXPECT_EQ(open_jumps(out), 3u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_LT(out[k].points[0].x + out[k].points[1].x, 2.0f) << "left plus first: " << k;
  }

  // A loop hanging off a junction is drawn as it was given.
  PathFrame with_loop = plus_sign(0, 0);
  const Stroke loop = line({{0.5f, 0}, {0.6f, 0.1f}, {0.7f, -0.1f}, {0.5f, 0.0005f}});
  with_loop.insert(with_loop.begin(), loop);
  out = route_eulerian(with_loop);
  expect_each_stroke_once(with_loop, out);
  EXPECT_NE(std::find(out.begin(), out.end(), loop), out.end());
}

TEST(RouteEulerian, RandomFramesDrawEveryStrokeOnce) {
  std::mt19937 rng(11);
  // Coarse coordinates so that many ends meet.
  std::uniform_int_distribution<int> coord(-4, 4);
  auto pt = [&] { return std::pair<float, float>{coord(rng) * 0.25f, coord(rng) * 0.25f}; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int round = 0; round < 40; ++round) {
    PathFrame in;
    const int n = 2 + round * 3;
    for (int k = 0; k < n; ++k) {
      switch (k % 7) {
        case 0:
          in.push_back(Stroke{});
          break;
        case 1:
          in.push_back(line({pt()}));
          break;
        case 2: {
          auto [x, y] = pt();
          in.push_back(line({{x, y}, {x + 0.1f, y + 0.2f}, {x, y}}));  // closed
          break;
        }
        case 3:
          if (round % 5 == 0) {
            in.push_back(line({{nan, 0}, pt()}));
            break;
          }
          [[fallthrough]];
        default:
          in.push_back(line({pt(), pt(), pt()}));
          break;
      }
    }
    const PathFrame out = route_eulerian(in);
    expect_each_stroke_once(in, out);
    for (const Stroke& s : in) {
      if (s.points.size() == 3 && s.points.front() == s.points.back()) {
        EXPECT_NE(std::find(out.begin(), out.end(), s), out.end()) << "loop reversed";
      }
    }
  }
}

TEST(OrderAndReversePaths, DropsEmptyStrokesAndRoutes) {
  const PathFrame plus = plus_sign(0, 0);
  PathFrame in = plus;
  in.insert(in.begin() + 1, Stroke{});
  EXPECT_EQ(order_and_reverse_paths(in), route_eulerian(plus));
  EXPECT_EQ(order_and_reverse_paths({Stroke{}, plus[0]}), PathFrame{plus[0]});
}

}  // namespace frame_euler_test
}  // namespace quorvexia::engine
