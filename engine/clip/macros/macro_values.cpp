// Macro link values.
#include "engine/clip/macros/macro_values.hpp"

#include <cmath>
#include <limits>

namespace quorvexia::engine::clip {

float macro_inverse_lerp(float a, float b, float v) {
  const float d = b - a;
  if (std::fabs(d) < std::numeric_limits<float>::epsilon()) return 0.5f;
  float t = (v - a) / d;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return t;
}

}  // namespace quorvexia::engine::clip
