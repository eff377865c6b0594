// The last word on every batch of points on its way to a DAC: positions are
// finite and inside -1..1. A point with a non-finite coordinate is parked
// and blanked; one outside the square is held to its edge.
#pragma once

#include <cstdint>
#include <span>

#include "engine/laser/laser_point.hpp"

namespace quorvexia::engine::pipeline {

struct RepairStats {
  std::uint64_t clamped = 0;
  std::uint64_t blanked = 0;
  bool clean = true;
};

RepairStats repair_points_in_place(std::span<LaserPoint> points, float park_x, float park_y);

}  // namespace quorvexia::engine::pipeline
