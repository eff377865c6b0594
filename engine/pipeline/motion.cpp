#include "engine/pipeline/motion.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::pipeline {

namespace {

// One axis against the reference: a non-finite value stays at the
// reference, anything beyond one step is held to it; both count as limited.
float limit_axis(float value, float reference, float step, bool& limited) {
  if (!std::isfinite(value)) {
    limited = true;
    return reference;
  }
  if (value < reference - step || value > reference + step) limited = true;
  return std::clamp(value, reference - step, reference + step);
}

}  // namespace

void SmootherState::reset(std::optional<LaserPoint> seed) {
  ring_position = 0;
  if (seed) {
    for (std::size_t i = 0; i < taps_used(); ++i) history[i] = *seed;
    filled = taps_used();
  } else {
    filled = 0;
  }
}

MotionResult apply_motion_safety_pipeline(std::span<LaserPoint> points, MotionCarry& carry,
                                          std::uint32_t samples_per_swing, SmootherState& smoother) {
  MotionResult result;
  if (points.empty()) return result;
  float px = carry.has_last ? carry.last_x : points[0].x;
  float py = carry.has_last ? carry.last_y : points[0].y;
  if (!std::isfinite(px)) px = 0.0f;
  if (!std::isfinite(py)) py = 0.0f;
  const float step = 2.0f / static_cast<float>(std::max<std::uint32_t>(samples_per_swing, 1));

  const std::size_t used = smoother.taps_used();
  if (smoother.filled < used) {
    LaserPoint seed = points[0];
    seed.x = std::isfinite(seed.x) ? std::clamp(seed.x, px - step, px + step) : px;
    seed.y = std::isfinite(seed.y) ? std::clamp(seed.y, py - step, py + step) : py;
    for (std::size_t i = smoother.filled; i < used; ++i) {
      smoother.history[(smoother.ring_position + i) % used] = seed;
    }
    smoother.filled = used;
  }

  for (LaserPoint& p : points) {
    bool limited = false;
    px = limit_axis(p.x, px, step, limited);
    py = limit_axis(p.y, py, step, limited);
    if (limited) ++result.limited;

    // History from oldest to newest, the limited position as the newest sample.
    const std::size_t base = static_cast<std::size_t>(smoother.ring_position % used);
    auto h = [&](std::size_t k) -> const LaserPoint& { return smoother.history[(base + k) % used]; };
    LaserPoint out;
    if (used == 4) {
      float x = std::fma(4.0f, h(1).x, h(0).x);
      x = std::fma(6.0f, h(2).x, x);
      x = std::fma(4.0f, h(3).x, x);
      float y = std::fma(4.0f, h(1).y, h(0).y);
      y = std::fma(6.0f, h(2).y, y);
      y = std::fma(4.0f, h(3).y, y);
      out = h(2);
      out.x = (x + px) / 16.0f;
      out.y = (y + py) / 16.0f;
    } else {
      const float x = std::fma(2.0f, h(1).x, h(0).x);
      const float y = std::fma(2.0f, h(1).y, h(0).y);
      out = h(1);
      out.x = (x + px) / 4.0f;
      out.y = (y + py) / 4.0f;
    }
    LaserPoint newest = p;
    newest.x = px;
    newest.y = py;
    smoother.history[base] = newest;  // the oldest entry becomes the newest
    smoother.ring_position = (smoother.ring_position + 1) % used;
    p = out;
  }

  carry.has_last = true;
  carry.last_x = px;
  carry.last_y = py;
  smoother.processed += points.size();
  result.violated = result.limited > 0;
  return result;
}

}  // namespace quorvexia::engine::pipeline
