// The exact orders and reversals of the stroke ordering pinned by hash on
// many frames of the shapes the output meets: strokes meeting on a lattice
// (junctions for the Eulerian router), scattered strokes (nearest neighbour
// with 2-opt) and closed strokes among them. The searches are tuned for
// speed; their answers must never move.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>

#include "bench/stroke_frames.hpp"
#include "engine/frame/euler.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/tests/bit_hash.hpp"

namespace quorvexia::engine {
namespace {

struct Hash : quorvexia::engine::test::BitHash {
  void frame(const PathFrame& f) {
    u64(f.size());
    for (const Stroke& s : f) {
      u64(s.points.size() | (s.trimmed ? 1ULL << 40 : 0) | (s.preordered ? 1ULL << 41 : 0));
      for (const PathPoint& p : s.points) {
        u64(std::bit_cast<std::uint32_t>(p.x) | std::uint64_t{std::bit_cast<std::uint32_t>(p.y)} << 32);
        u64(std::bit_cast<std::uint32_t>(p.z) | std::uint64_t{p.r} << 32 | std::uint64_t{p.g} << 40 |
            std::uint64_t{p.b} << 48);
      }
    }
  }
};

// The benchmark's frames, with every ninth stroke closed.
PathFrame make_frame(std::mt19937& rng, std::size_t strokes, std::size_t points, bool connected) {
  PathFrame frame = bench::stroke_frame(rng, strokes, points, connected);
  for (std::size_t s = 4; s < frame.size(); s += 9) frame[s].points.push_back(frame[s].points.front());
  return frame;
}

TEST(OrderingPinned, OrdersAndReversalsOfManyFrames) {
  std::mt19937 rng(2024);
  Hash euler, nearest, routed;
  for (std::size_t strokes : {3, 10, 40, 100, 200, 260, 400}) {
    for (std::size_t points : {1, 2, 4, 7}) {
      for (bool connected : {true, false}) {
        const PathFrame frame = make_frame(rng, strokes, points, connected);
        euler.frame(route_eulerian(frame));
        nearest.frame(nn_with_optional_2opt(frame));
        for (bool reversal : {false, true}) {
          const RoutedPaths r = route_paths_respecting_input_order(frame, true, reversal);
          routed.frame(r.strokes);
          routed.u64(r.kept_input_order);
        }
      }
    }
  }
  EXPECT_EQ(euler.h, 0x4abd1ab4712d97bcULL) << std::hex << euler.h;
  EXPECT_EQ(nearest.h, 0xf2900b3390ac8456ULL) << std::hex << nearest.h;
  EXPECT_EQ(routed.h, 0x7217f530b4aa41a7ULL) << std::hex << routed.h;
}

// Scattered junctions shared by several strokes: the router's walk on
// frames unlike the lattice's.
TEST(OrderingPinned, OrdersAndReversalsOfJunctionFrames) {
  std::mt19937 rng(2025);
  Hash euler, routed;
  for (std::size_t strokes : {3, 10, 40, 100, 200, 400}) {
    for (std::size_t points : {1, 2, 4, 7}) {
      const PathFrame frame = bench::junction_frame(rng, strokes, points);
      euler.frame(route_eulerian(frame));
      const RoutedPaths r = route_paths_respecting_input_order(frame, true, true);
      routed.frame(r.strokes);
      routed.u64(r.kept_input_order);
    }
  }
  EXPECT_EQ(euler.h, 0xff7c69d9299a745fULL) << std::hex << euler.h;
  EXPECT_EQ(routed.h, 0x208d2011701659f2ULL) << std::hex << routed.h;
}

bool has_junction(const PathFrame& frame) {
  const euler::Graph graph = euler::Graph::build(frame);
  return std::any_of(graph.degree.begin(), graph.degree.end(), [](std::uint32_t d) { return d >= 3; });
}

// The benchmark's frames exercise the paths their names promise: scattered
// strokes leave the router without a junction (nearest neighbour and 2-opt),
// lattice and junction frames give it junctions to walk through.
TEST(OrderingPinned, BenchmarkFramesReachTheirPaths) {
  for (std::size_t points : {4, 300}) {
    std::mt19937 rng(1234);
    EXPECT_FALSE(has_junction(bench::stroke_frame(rng, 200, points, false))) << points;
    rng.seed(1234);
    EXPECT_TRUE(has_junction(bench::stroke_frame(rng, 200, points, true))) << points;
    rng.seed(1234);
    EXPECT_TRUE(has_junction(bench::junction_frame(rng, 200, points))) << points;
  }
}

}  // namespace
}  // namespace quorvexia::engine
