#include "engine/graph/ops/channels.hpp"

#include <cmath>

namespace quorvexia::engine::graph {
namespace {

constexpr float kTau = 6.2831855f;

// An angle in radians as a turn in [0, 1). A tiny negative angle would
// round up to exactly one turn after adding 1; that is the same direction
// as 0 and is reported as 0.
float to_turn(float radians) {
  float t = radians / kTau;
  if (t < 0.0f) t += 1.0f;
  if (t >= 1.0f) t = 0.0f;
  return t;
}

}  // namespace

std::array<float, 3> from_polar(float r, float phase, float elevation) {
  const float theta = kTau * phase;
  const float phi = kTau * elevation;
  const float sin_phi = std::sin(phi);
  return {r * sin_phi * std::cos(theta), r * sin_phi * std::sin(theta), r * std::cos(phi)};
}

std::array<float, 3> to_polar(float x, float y, float z) {
  const float planar_sq = x * x + y * y;
  const float r = std::sqrt(planar_sq + z * z);
  return {r, to_turn(std::atan2(y, x)), to_turn(std::atan2(std::sqrt(planar_sq), z))};
}

void split_rgb(std::span<const RgbF> colours, std::span<float> r, std::span<float> g, std::span<float> b) {
  for (std::size_t i = 0; i < r.size(); ++i) {
    const RgbF c = colours.empty() ? RgbF{} : colours[i < colours.size() ? i : colours.size() - 1];
    r[i] = c.r;
    g[i] = c.g;
    b[i] = c.b;
  }
}

}  // namespace quorvexia::engine::graph
