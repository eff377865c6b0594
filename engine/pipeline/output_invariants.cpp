#include "engine/pipeline/output_invariants.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::pipeline {

RepairStats repair_points_in_place(std::span<LaserPoint> points, float park_x, float park_y) {
  RepairStats stats;
  for (LaserPoint& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      p.x = std::isfinite(p.x) ? std::clamp(p.x, -1.0f, 1.0f) : park_x;
      p.y = std::isfinite(p.y) ? std::clamp(p.y, -1.0f, 1.0f) : park_y;
      p.r = p.g = p.b = p.intensity = 0;
      ++stats.blanked;
      continue;
    }
    const float x = std::clamp(p.x, -1.0f, 1.0f);
    const float y = std::clamp(p.y, -1.0f, 1.0f);
    if (x != p.x || y != p.y) {
      p.x = x;
      p.y = y;
      ++stats.clamped;
    }
  }
  stats.clean = stats.clamped == 0 && stats.blanked == 0;
  return stats;
}

}  // namespace quorvexia::engine::pipeline
