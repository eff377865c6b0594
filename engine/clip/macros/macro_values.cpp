// Macro link values.
#include "engine/clip/macros/macro_values.hpp"

#include <algorithm>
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

float macro_lerp(float lo, float hi, float x) {
  const float d = hi - lo;
  const float scaled = d * x;
  const float result = scaled + lo;
  if (std::isfinite(result)) return result;
  constexpr double kMax = std::numeric_limits<float>::max();
  const double wide = (static_cast<double>(hi) - lo) * x + lo;
  if (std::isnan(wide)) return result;
  return static_cast<float>(std::clamp(wide, -kMax, kMax));
}

}  // namespace quorvexia::engine::clip
