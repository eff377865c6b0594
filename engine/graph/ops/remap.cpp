#include "engine/graph/ops/remap.hpp"

#include <cmath>

#include "engine/graph/ops/envelope.hpp"

namespace quorvexia::engine::graph {

float remap(std::span<const clip::SequencerKeyframe> curve, bool bipolar, float x) {
  const float a = bipolar ? (x + 1.0f) * 0.5f : x;
  float r;
  if (curve.empty()) {
    r = a;
  } else if (std::isnan(a) || a <= curve.front().phase) {
    r = curve.front().value;
  } else if (a >= curve.back().phase) {
    r = curve.back().value;
  } else {
    r = interpolate_keyframes(curve, a);
  }
  return bipolar ? r * 2.0f - 1.0f : r;
}

}  // namespace quorvexia::engine::graph
