// The stroke frames of the ordering benchmark, shared with the test that
// pins the orders on them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/frame/frame.hpp"

namespace quorvexia::bench {

using quorvexia::engine::PathFrame;
using quorvexia::engine::PathPoint;
using quorvexia::engine::Stroke;

// A stroke of `points` points from (x0, y0) to (x1, y1), its inner points
// moved a little off the line, coloured by its index.
inline Stroke wiggled_line(std::mt19937& rng, std::uniform_real_distribution<float>& wiggle, float x0,
                           float y0, float x1, float y1, std::size_t points, std::size_t index) {
  Stroke stroke;
  stroke.points.reserve(points);
  for (std::size_t k = 0; k < points; ++k) {
    const float t = points > 1 ? static_cast<float>(k) / static_cast<float>(points - 1) : 0.0f;
    const bool end = k == 0 || k + 1 == points;
    const float jx = end ? 0.0f : wiggle(rng);
    const float jy = end ? 0.0f : wiggle(rng);
    stroke.points.push_back(PathPoint{x0 + (x1 - x0) * t + jx, y0 + (y1 - y0) * t + jy, 0.0f, 255,
                                      static_cast<std::uint8_t>(index), 64});
  }
  return stroke;
}

// `strokes` polylines of `points` points each. Scattered frames place strokes
// anywhere; connected frames put every stroke end on a coarse lattice, so many
// ends meet and the router has junctions to work with.
inline PathFrame stroke_frame(std::mt19937& rng, std::size_t strokes, std::size_t points, bool connected) {
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  std::uniform_int_distribution<int> lattice(-6, 6);
  std::uniform_real_distribution<float> wiggle(-0.02f, 0.02f);
  PathFrame frame;
  frame.reserve(strokes);
  for (std::size_t s = 0; s < strokes; ++s) {
    float x0, y0, x1, y1;
    if (connected) {
      x0 = lattice(rng) * 0.15f;
      y0 = lattice(rng) * 0.15f;
      x1 = x0 + (rng() % 2 ? 0.15f : -0.15f);
      y1 = y0 + (rng() % 2 ? 0.15f : 0.0f);
    } else {
      x0 = coord(rng);
      y0 = coord(rng);
      x1 = x0 + wiggle(rng) * 10.0f;
      y1 = y0 + wiggle(rng) * 10.0f;
    }
    frame.push_back(wiggled_line(rng, wiggle, x0, y0, x1, y1, points, s));
  }
  return frame;
}

// `strokes` polylines of `points` points each between scattered junctions:
// about one junction for every two strokes, each stroke joining a junction to
// one of the next few in order of x, so most junctions meet three or more
// strokes and the Eulerian router walks rather than falling back.
inline PathFrame junction_frame(std::mt19937& rng, std::size_t strokes, std::size_t points) {
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  std::uniform_real_distribution<float> wiggle(-0.02f, 0.02f);
  const std::size_t count = std::max<std::size_t>(strokes / 2, 2);
  std::vector<std::pair<float, float>> junctions(count);
  for (auto& [x, y] : junctions) {
    x = coord(rng);
    y = coord(rng);
  }
  std::sort(junctions.begin(), junctions.end());
  PathFrame frame;
  frame.reserve(strokes);
  for (std::size_t s = 0; s < strokes; ++s) {
    const std::size_t a = rng() % count;
    const std::size_t b = (a + 1 + rng() % 3) % count;
    const auto [x0, y0] = junctions[a];
    const auto [x1, y1] = junctions[b];
    frame.push_back(wiggled_line(rng, wiggle, x0, y0, x1, y1, points, s));
  }
  return frame;
}

}  // namespace quorvexia::bench
