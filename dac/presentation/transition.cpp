#include "dac/presentation/transition.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::dac {

namespace {

std::size_t dwell_points(std::uint32_t pps, double micros) {
  return engine::saturating_cast<std::size_t>(
      engine::round_half_away(static_cast<double>(pps) * micros / 1e6));
}

// Quintic ease-in-out.
float ease(float s) {
  if (s < 0.5f) return 16.0f * s * s * s * s * s;
  const float u = 2.0f * s - 2.0f;
  return 0.5f * u * u * u * u * u + 1.0f;
}

}  // namespace

std::vector<LaserPoint> default_transition(const LaserPoint& from, const LaserPoint& to, std::uint32_t pps) {
  const std::size_t n_from = dwell_points(pps, 100.0);
  const std::size_t n_to = dwell_points(pps, 400.0);
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float distance = std::isnan(std::fabs(dx)) ? std::fabs(dy) : std::max(std::fabs(dx), std::fabs(dy));
  const std::size_t n_move =
      std::min<std::size_t>(engine::saturating_cast<std::size_t>(std::ceil(distance * 32.0f)), 64);

  std::vector<LaserPoint> out;
  out.reserve(n_from + n_move + n_to);
  out.insert(out.end(), n_from, LaserPoint::blank_at(from.x, from.y));
  for (std::size_t k = 0; k < n_move; ++k) {
    const float s = static_cast<float>(k + 1) / static_cast<float>(n_move + 1);
    const float e = ease(s);
    out.push_back(LaserPoint::blank_at(from.x + e * dx, from.y + e * dy));
  }
  out.insert(out.end(), n_to, LaserPoint::blank_at(to.x, to.y));
  return out;
}

}  // namespace quorvexia::dac
