// The exact orders and reversals of the stroke ordering pinned by hash on
// many frames of the shapes the output meets: strokes meeting on a lattice
// (junctions for the Eulerian router), scattered strokes (nearest neighbour
// with 2-opt) and closed strokes among them. The searches are tuned for
// speed; their answers must never move.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "engine/frame/euler.hpp"
#include "engine/frame/path_order.hpp"

namespace quorvexia::engine {
namespace {

struct Hash {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  void u64(std::uint64_t v) {
    h = (h ^ v) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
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

// `strokes` polylines of `points` points; connected frames put every end on
// a coarse lattice so that many ends meet, scattered ones place them freely.
PathFrame make_frame(std::mt19937& rng, std::size_t strokes, std::size_t points, bool connected) {
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  std::uniform_int_distribution<int> lattice(-6, 6);
  std::uniform_real_distribution<float> wiggle(-0.02f, 0.02f);
  PathFrame frame;
  for (std::size_t s = 0; s < strokes; ++s) {
    float x0, y0, x1, y1;
    if (connected) {
      x0 = static_cast<float>(lattice(rng)) * 0.15f;
      y0 = static_cast<float>(lattice(rng)) * 0.15f;
      x1 = x0 + (rng() % 2 ? 0.15f : -0.15f);
      y1 = y0 + (rng() % 2 ? 0.15f : 0.0f);
    } else {
      x0 = coord(rng);
      y0 = coord(rng);
      x1 = x0 + wiggle(rng) * 10.0f;
      y1 = y0 + wiggle(rng) * 10.0f;
    }
    Stroke stroke;
    for (std::size_t k = 0; k < points; ++k) {
      const float t = points > 1 ? static_cast<float>(k) / static_cast<float>(points - 1) : 0.0f;
      const bool end = k == 0 || k + 1 == points;
      const float jx = end ? 0.0f : wiggle(rng);
      const float jy = end ? 0.0f : wiggle(rng);
      stroke.points.push_back(PathPoint{x0 + (x1 - x0) * t + jx, y0 + (y1 - y0) * t + jy, 0.0f, 255,
                                        static_cast<std::uint8_t>(s), 64});
    }
    if (s % 9 == 4) stroke.points.push_back(stroke.points.front());  // closed
    frame.push_back(std::move(stroke));
  }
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
