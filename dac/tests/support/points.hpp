// Small helpers for building and reading point lists in tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac::testing {

using engine::LaserPoint;

// A lit point whose red level tells points apart.
inline LaserPoint lit(float x, float y, std::uint16_t tag) { return LaserPoint{x, y, tag, 100, 100, 65535}; }

// A frame of n lit points tagged first, first + 1, ... along x.
inline engine::SharedLaserPoints frame_of(std::size_t n, std::uint16_t first = 1) {
  auto points = std::make_shared<engine::LaserPoints>();
  for (std::size_t i = 0; i < n; ++i) {
    points->push_back(
        lit(-0.5f + 0.01f * static_cast<float>(i), 0.25f, static_cast<std::uint16_t>(first + i)));
  }
  return points;
}

inline std::vector<std::uint16_t> tags(const std::vector<LaserPoint>& points) {
  std::vector<std::uint16_t> out;
  for (const LaserPoint& p : points) out.push_back(p.r);
  return out;
}

}  // namespace quorvexia::dac::testing
