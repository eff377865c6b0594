#pragma once

// Even-spacing resampling of a 2-D polyline into path points, shared by SVG
// drawings and text.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/input/vec.hpp"

namespace quorvexia::engine::input {

// Calls `emit` with the polyline's first point, then a point at every multiple
// of `spacing` of arc length, then its last point unless the previous sample
// already lies on it (squared distance 1e-10). Segments shorter than 1e-8 are
// stepped over. A spacing that is not a positive number places no
// intermediate points.
template <class Emit>
void walk_evenly(std::span<const Vec2> points, float spacing, Emit&& emit) {
  if (points.empty()) return;
  emit(points.front());
  if (points.size() == 1) return;
  Vec2 last = points.front();
  const bool stepping = spacing > 0.0f && std::isfinite(spacing);
  float travelled = 0.0f;  // arc length since the last sample
  for (std::size_t i = 1; i < points.size() && stepping; ++i) {
    const Vec2 a = points[i - 1], b = points[i];
    const float len = length(b - a);
    if (len < 1e-8f) continue;
    for (float k = 1.0f;; k += 1.0f) {
      const float t = k * spacing - travelled;
      if (!(t <= len)) break;
      last = a + (b - a) * (t / len);
      emit(last);
    }
    travelled = std::fmod(travelled + len, spacing);
  }
  if (length_squared(points.back() - last) >= 1e-10f) emit(points.back());
}

// Appends the evenly spaced samples as path points with z = 0 and the colour.
void sample_polyline_to_path_points(std::span<const Vec2> points, std::uint8_t r, std::uint8_t g,
                                    std::uint8_t b, std::vector<PathPoint>& out, float spacing);

}  // namespace quorvexia::engine::input
