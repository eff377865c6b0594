// The exact orders and reversals of the stroke ordering pinned by hash on
// many frames of the shapes the output meets: strokes meeting on a lattice
// (junctions for the Eulerian router), scattered strokes (nearest neighbour
// with 2-opt) and closed strokes among them. The searches are tuned for
// speed; their answers must never move.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvexia::engine
