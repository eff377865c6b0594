#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "engine/frame/path_order.hpp"
#include "engine/tests/frame_test_support.hpp"

namespace quorvexia::engine {
namespace frame_path_order_test {

using quorvexia::engine::test::dark;
using quorvexia::engine::test::line;
using quorvexia::engine::test::lit;
using quorvexia::engine::test::reversed;

Stroke of_points(std::vector<PathPoint> pts, bool trimmed = false, bool preordered = false) {
  return Stroke{std::move(pts), trimmed, preordered};
}

// Each output stroke is an input stroke, forwards or reversed, and each input
// stroke appears once.
void expect_same_strokes(const PathFrame& in, const PathFrame& out) {
  ASSERT_EQ(in.size(), out.size());
  std::vector<bool> used(in.size(), false);
  for (const Stroke& s : out) {
    bool found = false;
    for (std::size_t k = 0; k < in.size() && !found; ++k) {
      if (used[k]) continue;
      if (in[k] == s || (!in[k].is_closed() && reversed(in[k]) == s)) {
        used[k] = true;
        found = true;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(SplitDarkRuns, LongRunSplitsShortRunStays) {
  // lit, dark, dark, lit, dark, dark, dark, lit, dark
  const PathFrame in{of_points({lit(0, 0), dark(1, 0), dark(2, 0), lit(3, 0), dark(4, 0), dark(5, 0),
                                dark(6, 0), lit(7, 0), dark(8, 0)},
                               false, true)};
  const PathFrame out = split_dark_runs(in, 3);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].points, (std::vector<PathPoint>{lit(0, 0), dark(1, 0), dark(2, 0), lit(3, 0)}));
  EXPECT_EQ(out[1].points, (std::vector<PathPoint>{lit(7, 0)}));
  for (const Stroke& s : out) {
    EXPECT_TRUE(s.trimmed);
    EXPECT_FALSE(s.preordered);
  }
}

TEST(SplitDarkRuns, TrimmingDroppingAndMinimumRunZero) {
  // Without a long run the dark ends are trimmed and the flags stay.
  PathFrame out = split_dark_runs({of_points({dark(0, 0), lit(1, 0), lit(2, 0), dark(3, 0)}, true, true)}, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], of_points({lit(1, 0), lit(2, 0)}, true, true));

  // A stroke without dark ends passes unchanged; empty and all-dark strokes vanish.
  const Stroke plain = of_points({lit(0, 0), dark(1, 0), lit(2, 0)}, false, true);
  out = split_dark_runs({Stroke{}, of_points({dark(0, 0), dark(1, 0)}), plain}, 8);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], plain);

  // With 0 every dark point splits, as with 1.
  for (std::uint64_t min_run : {0u, 1u}) {
    out = split_dark_runs({of_points({lit(0, 0), dark(1, 0), lit(2, 0), lit(3, 0), dark(4, 0)})}, min_run);
    ASSERT_EQ(out.size(), 2u) << min_run;
    EXPECT_EQ(out[0], of_points({lit(0, 0)}, true, false));
    EXPECT_EQ(out[1], of_points({lit(2, 0), lit(3, 0)}, true, false));
  }

  // A long leading run: the piece after it starts at the next lit point.
  out = split_dark_runs({of_points({dark(0, 0), dark(1, 0), lit(2, 0), dark(3, 0), lit(4, 0)})}, 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], of_points({lit(2, 0), dark(3, 0), lit(4, 0)}, true, false));
}

TEST(SplitDarkRuns, EmitTrimmedSegment) {
  const std::vector<PathPoint> pts{dark(0, 0), lit(1, 0), dark(2, 0), lit(3, 0), dark(4, 0), dark(5, 0)};
  PathFrame out;
  emit_trimmed_segment(pts, 0, pts.size(), out);
  emit_trimmed_segment(pts, 4, 6, out);  // no lit point: nothing
  emit_trimmed_segment(pts, 2, 4, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], of_points({lit(1, 0), dark(2, 0), lit(3, 0)}, true, false));
  EXPECT_EQ(out[1], of_points({lit(3, 0)}, true, false));
}

TEST(NearestNeighbour, ReversesOpenStrokesOnlyAndBreaksTiesInOrder) {
  const Stroke a = line({{1, 0}, {2, 0}});
  const Stroke b = line({{0.5f, 0}, {0.1f, 0}});
  EXPECT_EQ(nn_with_optional_2opt({a, b}), (PathFrame{reversed(b), a}));

  // A closed stroke whose end is nearest keeps its direction.
  const Stroke ring = line({{0.1f, 0.0005f}, {1, 1}, {0.1f, 0}});
  const Stroke far = line({{3, 3}, {4, 4}});
  ASSERT_TRUE(ring.is_closed());
  EXPECT_EQ(nn_with_optional_2opt({far, ring}), (PathFrame{ring, far}));
  // Trimmed, the same stroke is open and is reversed.
  Stroke cut = ring;
  cut.trimmed = true;
  EXPECT_EQ(nn_with_optional_2opt({far, cut}), (PathFrame{reversed(cut), far}));

  // Equal distances: the earlier stroke and its first point win.
  const Stroke left = line({{-1, 0}, {-1, 5}});
  const Stroke right = line({{1, 0}, {1, 5}});
  EXPECT_EQ(nn_with_optional_2opt({right, left}).front(), right);
  EXPECT_EQ(nn_with_optional_2opt({left, right}).front(), left);
}

TEST(NearestNeighbour, TwoOptUndoesGreedyDetour) {
  // Greedy from the origin takes (2,0), (3,-2), (3,-3), then crosses back
  // to (-1,2); 2-opt reverses the whole route to start at (-1,2).
  const Stroke p0 = line({{3, -3}});
  const Stroke p1 = line({{2, 0}});
  const Stroke p2 = line({{-1, 2}});
  const Stroke p3 = line({{3, -2}});
  EXPECT_EQ(nn_with_optional_2opt({p0, p1, p2, p3}), (PathFrame{p2, p1, p3, p0}));
}

TEST(NearestNeighbour, EmptyStrokesNeverReachTheSearch) {
  const Stroke a = line({{1, 0}, {2, 0}});
  const Stroke b = line({{0.5f, 0}, {0.1f, 0}});
  EXPECT_EQ(nn_with_optional_2opt({Stroke{}, a, Stroke{}, b, Stroke{}}), (PathFrame{reversed(b), a}));
  EXPECT_EQ(nn_with_optional_2opt({Stroke{}, Stroke{}}), PathFrame{});
  EXPECT_EQ(nn_with_optional_2opt({Stroke{}}), PathFrame{Stroke{}});
}

TEST(NearestNeighbour, RandomFramesKeepEveryStrokeAndAreTwoOptStable) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  for (std::size_t n : {3u, 17u, 120u}) {
    PathFrame in;
    for (std::size_t k = 0; k < n; ++k) {
      Stroke s = line({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}});
      if (k % 5 == 0) s.points.push_back(s.points.front());  // closed
      in.push_back(s);
    }
    const PathFrame out = nn_with_optional_2opt(in);
    expect_same_strokes(in, out);
    for (const Stroke& s : out) {
      if (!s.is_closed()) continue;
      EXPECT_NE(std::find(in.begin(), in.end(), s), in.end());
    }
    // No single span reversal shortens the open route from the origin.
    auto dist = [](float px, float py, const PathPoint& q) {
      return std::sqrt((px - q.x) * (px - q.x) + (py - q.y) * (py - q.y));
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const float px = i == 0 ? 0.0f : out[i - 1].points.back().x;
        const float py = i == 0 ? 0.0f : out[i - 1].points.back().y;
        float cur = dist(px, py, out[i].points.front());
        float rev = dist(px, py, out[j].points.back());
        if (j + 1 < n) {
          const PathPoint& d = out[j + 1].points.front();
          cur += dist(out[j].points.back().x, out[j].points.back().y, d);
          rev += dist(out[i].points.front().x, out[i].points.front().y, d);
        }
        EXPECT_LE(cur, rev + 1e-6f) << n << " " << i << " " << j;
      }
    }
  }
}

TEST(RouteRespectingInputOrder, SettingsAndKeepDecision) {
  const Stroke a = line({{0, 0}, {0.5f, 0}}, false, true);
  const Stroke b = line({{0.5f, 0}, {1, 0}}, false, true);

  RoutedPaths r = route_paths_respecting_input_order({b, Stroke{}, a}, false, true);
  EXPECT_EQ(r.strokes, (PathFrame{b, a}));
  EXPECT_FALSE(r.kept_input_order);

  // Preordered and as good as the optimised order: kept.
  r = route_paths_respecting_input_order({b, a}, true, false);
  EXPECT_EQ(r.strokes, (PathFrame{b, a}));
  EXPECT_TRUE(r.kept_input_order);

  // Not every stroke preordered: the greedy order wins.
  Stroke a_free = a;
  a_free.preordered = false;
  r = route_paths_respecting_input_order({b, a_free}, true, false);
  EXPECT_EQ(r.strokes, (PathFrame{a_free, b}));
  EXPECT_FALSE(r.kept_input_order);

  // More jumps than the optimised order: not kept.
  const Stroke c = line({{0.9f, 0.9f}, {0.9f, 0.8f}}, false, true);
  const Stroke a2 = line({{0, 0}, {0.1f, 0}}, false, true);
  const Stroke b2 = line({{0.1f, 0}, {0.2f, 0}}, false, true);
  r = route_paths_respecting_input_order({a2, c, b2}, true, false);
  EXPECT_EQ(r.strokes, (PathFrame{a2, b2, c}));
  EXPECT_FALSE(r.kept_input_order);

  // Greedy without reversal picks by first points only.
  const Stroke back = line({{0.9f, 0}, {0.05f, 0}});
  const Stroke near = line({{0.1f, 0}, {0.2f, 0}});
  r = route_paths_respecting_input_order({back, near}, true, false);
  EXPECT_EQ(r.strokes, (PathFrame{near, back}));
  // With reversal allowed the route may turn strokes round.
  r = route_paths_respecting_input_order({back, near}, true, true);
  EXPECT_EQ(r.strokes, (PathFrame{reversed(back), reversed(near)}));
}

TEST(CyclicMeasures, GapsJumpsAndTotals) {
  const Stroke a = line({{0, 0}, {1, 0}});
  const Stroke b = line({{1, 0.5f}, {0, 0}});
  EXPECT_EQ(cyclic_route_cost(PathFrame{a, b}), (CyclicRouteCost{1, 0.5f}));
  EXPECT_EQ(cyclic_transition_distance(PathFrame{a, b}), 0.5f);
  EXPECT_EQ(cyclic_route_cost(PathFrame{}), (CyclicRouteCost{0, 0.0f}));
  // One stroke: its end back to its own start; the larger axis counts.
  EXPECT_EQ(cyclic_route_cost(PathFrame{line({{0, 0}, {0.3f, -0.7f}})}), (CyclicRouteCost{1, 0.7f}));
  // A gap of exactly 0.001 is not a jump.
  EXPECT_EQ(cyclic_route_cost(PathFrame{line({{0, 0}, {0.001f, 0}})}).jumps, 0u);
  // A NaN on the x axis leaves the y distance.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(cyclic_route_cost(PathFrame{line({{nan, 0}, {0, 0.25f}})}).total, 0.25f);
  // Empty strokes take no part.
  EXPECT_EQ(cyclic_route_cost(PathFrame{a, Stroke{}, b, Stroke{}}), (CyclicRouteCost{1, 0.5f}));
}

// The edges of a regular polygon, each stroke from corner k to corner k + 1.
PathFrame polygon_edges(std::size_t n) {
  PathFrame out;
  for (std::size_t k = 0; k < n; ++k) {
    const float t0 = 6.2831855f * static_cast<float>(k) / static_cast<float>(n);
    const float t1 = 6.2831855f * static_cast<float>((k + 1) % n) / static_cast<float>(n);
    out.push_back(line({{std::cos(t0), std::sin(t0)}, {std::cos(t1), std::sin(t1)}}));
  }
  return out;
}

TEST(CyclicAlternatives, SizeRangeAndOptimalRoutes) {
  for (std::size_t n : {7u, 33u}) {
    PathFrame route = polygon_edges(n);
    route[2] = reversed(route[2]);
    EXPECT_TRUE(cyclic_route_alternatives(route, true).empty()) << n;
  }
  EXPECT_TRUE(cyclic_route_alternatives(polygon_edges(8), true).empty());
  EXPECT_TRUE(cyclic_route_alternatives(polygon_edges(32), false).empty());
}

TEST(CyclicAlternatives, ReversalThenRelocation) {
  const PathFrame polygon = polygon_edges(10);

  // One stroke turned round: the reversal phase restores it; relocation has
  // nothing left to improve.
  PathFrame route = polygon;
  route[3] = reversed(route[3]);
  std::vector<PathFrame> alts = cyclic_route_alternatives(route, true);
  ASSERT_EQ(alts.size(), 1u);
  EXPECT_EQ(alts[0], polygon);

  // Two strokes swapped, reversal not allowed: one relocation restores the chain.
  route = polygon;
  std::swap(route[4], route[5]);
  alts = cyclic_route_alternatives(route, false);
  ASSERT_EQ(alts.size(), 1u);
  EXPECT_EQ(alts[0], polygon);

  // Both faults: the reversal route first, then the fully improved one.
  route = polygon;
  route[1] = reversed(route[1]);
  std::swap(route[6], route[7]);
  alts = cyclic_route_alternatives(route, true);
  ASSERT_EQ(alts.size(), 2u);
  EXPECT_LT(cyclic_transition_distance(alts[0]), cyclic_transition_distance(route));
  EXPECT_EQ(cyclic_route_cost(alts[1]).jumps, 0u);
  expect_same_strokes(route, alts[1]);

  // Closed strokes are never reversed.
  PathFrame rings;
  for (int k = 0; k < 8; ++k) {
    const float x = static_cast<float>(k);
    rings.push_back(line({{x, 0}, {x + 0.5f, 1}, {x, 0}}));
  }
  for (const PathFrame& alt : cyclic_route_alternatives(rings, true)) {
    for (const Stroke& s : alt) EXPECT_NE(std::find(rings.begin(), rings.end(), s), rings.end());
  }
}

TEST(CyclicAlternatives, EmptyStrokesAreLeftOut) {
  PathFrame route = polygon_edges(8);
  route[3] = reversed(route[3]);
  route.insert(route.begin() + 2, Stroke{});
  const std::vector<PathFrame> alts = cyclic_route_alternatives(route, true);
  ASSERT_EQ(alts.size(), 1u);
  EXPECT_EQ(alts[0], polygon_edges(8));
}

TEST(FlattenWithBlanking, BlankTravelPoints) {
  using Kind = int;  // 0 lit, 1 blank
  auto kinds = [](const std::vector<FlatPoint>& pts) {
    std::vector<Kind> out;
    for (const FlatPoint& p : pts) {
      EXPECT_EQ(p.blank, !p.colour.has_value());
      out.push_back(p.blank ? 1 : 0);
    }
    return out;
  };
  const Stroke two = of_points({PathPoint{0, 0, 0, 1, 2, 3}, dark(1, 0)});
  const Stroke one = line({{5, 5}});

  std::vector<FlatPoint> flat = flatten_paths_with_blanking(PathFrame{two, Stroke{}, one});
  EXPECT_EQ(kinds(flat), (std::vector<Kind>{0, 0, 1, 1, 0}));
  EXPECT_EQ(flat[0].colour, (Rgb8{1, 2, 3}));
  EXPECT_EQ(flat[1].colour, (Rgb8{0, 0, 0}));  // dark points keep their black
  EXPECT_EQ(flat[2].x, 1.0f);
  EXPECT_EQ(flat[3].x, 5.0f);

  EXPECT_EQ(kinds(flatten_paths_with_blanking(PathFrame{two, Stroke{}})), (std::vector<Kind>{0, 0, 1}));
  EXPECT_EQ(kinds(flatten_paths_with_blanking(PathFrame{Stroke{}, one})), (std::vector<Kind>{1, 0}));
  EXPECT_EQ(kinds(flatten_paths_with_blanking(PathFrame{two})), (std::vector<Kind>{0, 0}));
  EXPECT_TRUE(flatten_paths_with_blanking(PathFrame{}).empty());
}

}  // namespace frame_path_order_test
}  // namespace quorvexia::engine

namespace quorvexia::engine {
namespace frame_path_order_test {

// Straightforward versions of the ordering searches, recounting every cost in
// full, against which the optimised ones must agree bit for bit.
namespace naive {

float gap(const PathPoint& p, const PathPoint& q) {
  return std::fmax(std::fabs(p.x - q.x), std::fabs(p.y - q.y));
}

float total(const PathFrame& w) {
  float t = 0.0f;
  for (std::size_t k = 0; k < w.size(); ++k)
    t += gap(w[k].points.back(), w[(k + 1) % w.size()].points.front());
  return t;
}

std::vector<PathFrame> alternatives(PathFrame w, bool allow_reversal) {
  std::vector<PathFrame> out;
  const std::size_t n = w.size();
  if (n < 8 || n > 32) return out;
  if (allow_reversal) {
    bool any = false;
    for (int it = 0; it < 32; ++it) {
      const float base = total(w);
      bool found = false;
      std::size_t best = 0;
      float best_total = 0.0f;
      for (std::size_t i = 0; i < n; ++i) {
        if (w[i].is_closed()) continue;
        w[i] = reversed(w[i]);
        const float t = total(w);
        w[i] = reversed(w[i]);
        if (base > t + 1e-6f && (!found || t < best_total)) {
          found = true;
          best = i;
          best_total = t;
        }
      }
      if (!found) break;
      w[best] = reversed(w[best]);
      any = true;
    }
    if (any) out.push_back(w);
  }
  bool moved = false;
  for (int it = 0; it < 32; ++it) {
    const float base = total(w);
    bool found = false;
    std::size_t bi = 0, bj = 0;
    float best_total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        PathFrame t = w;
        Stroke s = t[i];
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(j), s);
        const float tt = total(t);
        if (base > tt + 1e-6f && (!found || tt < best_total)) {
          found = true;
          bi = i;
          bj = j;
          best_total = tt;
        }
      }
    }
    if (!found) break;
    Stroke s = w[bi];
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(bi));
    w.insert(w.begin() + static_cast<std::ptrdiff_t>(bj), s);
    moved = true;
  }
  if (moved) out.push_back(w);
  return out;
}

float dist(const PathPoint& p, const PathPoint& q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

PathFrame nn_2opt(PathFrame rem) {
  PathFrame seq;
  PathPoint cur{};
  while (!rem.empty()) {
    std::size_t best = 0;
    bool last = false;
    float bd = std::numeric_limits<float>::infinity();
    for (std::size_t k = 0; k < rem.size(); ++k) {
      const float df = (cur.x - rem[k].points.front().x) * (cur.x - rem[k].points.front().x) +
                       (cur.y - rem[k].points.front().y) * (cur.y - rem[k].points.front().y);
      if (df < bd) {
        bd = df;
        best = k;
        last = false;
      }
      const float dl = (cur.x - rem[k].points.back().x) * (cur.x - rem[k].points.back().x) +
                       (cur.y - rem[k].points.back().y) * (cur.y - rem[k].points.back().y);
      if (dl < bd) {
        bd = dl;
        best = k;
        last = true;
      }
    }
    Stroke s = rem[best];
    rem[best] = rem.back();
    rem.pop_back();
    if (last && !s.is_closed()) s = reversed(s);
    cur = s.points.back();
    seq.push_back(s);
  }
  const std::size_t n = seq.size();
  if (n < 3 || n > 256) return seq;
  for (int pass = 0; pass < 32; ++pass) {
    bool changed = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const PathPoint p = i == 0 ? PathPoint{} : seq[i - 1].points.back();
        const PathPoint a = seq[i].points.front();
        const PathPoint b = seq[j].points.back();
        float c = dist(p, a), r = dist(p, b);
        if (j + 1 < n) {
          const PathPoint d = seq[j + 1].points.front();
          c = c + dist(b, d);
          r = r + dist(a, d);
        }
        if (c > r + 1e-6f) {
          std::reverse(seq.begin() + static_cast<std::ptrdiff_t>(i),
                       seq.begin() + static_cast<std::ptrdiff_t>(j) + 1);
          for (std::size_t k = i; k <= j; ++k) {
            if (!seq[k].is_closed()) seq[k] = reversed(seq[k]);
          }
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  return seq;
}

}  // namespace naive

// odd_values: 0 none, 1 NaN and infinities among others, 2 huge and tiny finite values.
PathFrame random_frame(std::mt19937& rng, std::size_t n, float spread, int odd_values = 0) {
  std::uniform_real_distribution<float> coord(-spread, spread);
  std::uniform_int_distribution<int> coarse(-3, 3);
  PathFrame frame;
  for (std::size_t k = 0; k < n; ++k) {
    Stroke s;
    if (k % 3 == 0) {
      // Ends on a coarse lattice so that ties and touching ends occur.
      s = line({{coarse(rng) * 0.25f, coarse(rng) * 0.25f},
                {coord(rng), coord(rng)},
                {coarse(rng) * 0.25f, coarse(rng) * 0.25f}});
    } else {
      s = line({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}});
    }
    if (k % 7 == 0) s.points.push_back(s.points.front());
    if (odd_values == 1 && k % 5 == 1) {
      const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 3e19f, 1e-30f};
      s.points[k % 2].x = odd[(k / 5) % 5];
    }
    if (odd_values == 2 && k % 4 == 1) {
      const float odd[] = {3e19f, -1e10f, 1e-30f, 12345.678f};
      s.points[k % 2].y = odd[(k / 4) % 4];
    }
    frame.push_back(s);
  }
  return frame;
}

TEST(OrderingAgreesWithPlainRecount, CyclicAlternatives) {
  std::mt19937 rng(3);
  for (int round = 0; round < 26; ++round) {
    const std::size_t n = 8 + static_cast<std::size_t>(round);
    const PathFrame frame = random_frame(rng, n, round % 2 ? 1.0f : 0.01f, round % 3);
    for (bool reversal : {false, true}) {
      const auto got = cyclic_route_alternatives(frame, reversal);
      const auto want = naive::alternatives(frame, reversal);
      ASSERT_EQ(got.size(), want.size()) << "round " << round << " reversal " << reversal;
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_TRUE(test::same(got[k], want[k])) << "round " << round << " reversal " << reversal;
      }
    }
  }
}

TEST(OrderingAgreesWithPlainRecount, NearestNeighbourTwoOpt) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(round) * 5;
    const PathFrame frame = random_frame(rng, n, round % 2 ? 1.0f : 0.01f, round % 3);
    EXPECT_TRUE(test::same(nn_with_optional_2opt(frame), naive::nn_2opt(frame))) << "round " << round;
  }
}

// Frames where the nearest end is often tied or the ends line up: ends on a
// coarse lattice, duplicated strokes, every stroke at one point, every end
// on one horizontal or vertical line, tight clusters far apart, and a few
// non-finite or huge ends among many strokes.
PathFrame tie_frame(std::mt19937& rng, std::size_t n, int shape) {
  std::uniform_int_distribution<int> lattice(-4, 4);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  std::uniform_real_distribution<float> tight(-1e-4f, 1e-4f);
  PathFrame frame;
  for (std::size_t k = 0; k < n; ++k) {
    PathPoint a{}, b{};
    switch (shape) {
      case 0:  // lattice
        a = lit(lattice(rng) * 0.125f, lattice(rng) * 0.125f);
        b = lit(lattice(rng) * 0.125f, lattice(rng) * 0.125f);
        break;
      case 1:  // one point
        a = b = lit(0.3f, -0.2f);
        break;
      case 2:  // one horizontal line, lattice steps
        a = lit(lattice(rng) * 0.25f, 0.5f);
        b = lit(coord(rng), 0.5f);
        break;
      case 3:  // one vertical line
        a = lit(-0.75f, coord(rng));
        b = lit(-0.75f, lattice(rng) * 0.25f);
        break;
      case 4: {  // clusters far apart, with exact duplicates
        const float cx = (k % 3) * 0.9f - 0.9f;
        a = lit(cx + tight(rng), tight(rng));
        b = k % 4 == 0 ? a : lit(cx + tight(rng), 0.5f + tight(rng));
        break;
      }
      default: {  // scattered, a few odd ends
        a = lit(coord(rng), coord(rng));
        b = lit(coord(rng), coord(rng));
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             3e19f, -1e10f};
        if (k % 37 == 5) a.x = odd[(k / 37) % 4];
        break;
      }
    }
    Stroke s = line({{a.x, a.y}, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, {b.x, b.y}});
    if (k % 11 == 3) s.points.push_back(s.points.front());  // closed
    frame.push_back(s);
    if (k % 13 == 7 && frame.size() < n) {
      frame.push_back(s);  // an exact duplicate
      ++k;
    }
  }
  return frame;
}

// The nearest-neighbour search answers from a grid of the ends on larger
// frames; its choices, ties included, must be those of a plain scan. Above
// 256 strokes no 2-opt follows, so the nearest-neighbour order is compared
// on its own.
TEST(OrderingAgreesWithPlainRecount, NearestNeighbourTiesAndDegenerateFrames) {
  std::mt19937 rng(11);
  for (int round = 0; round < 48; ++round) {
    const int shape = round % 6;
    for (std::size_t n : {47, 48, 90, 257, 600}) {
      const PathFrame frame = tie_frame(rng, n, shape);
      EXPECT_TRUE(test::same(nn_with_optional_2opt(frame), naive::nn_2opt(frame)))
          << "round " << round << " shape " << shape << " strokes " << n;
    }
  }
}

}  // namespace frame_path_order_test
}  // namespace quorvexia::engine
