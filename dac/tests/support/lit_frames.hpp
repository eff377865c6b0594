// Frames for sessions against network peers: a lit circle.
#pragma once

#include <cmath>
#include <memory>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac::testing {

inline engine::SharedLaserPoints lit_circle(std::size_t n) {
  auto points = std::make_shared<engine::LaserPoints>();
  for (std::size_t i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    points->push_back(engine::LaserPoint{0.5f * std::cos(a), 0.5f * std::sin(a), 65535, 65535, 65535, 65535});
  }
  return points;
}

}  // namespace quorvexia::dac::testing
