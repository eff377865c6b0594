// Range fractions.
#include "engine/util/range.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::engine::range {

float inverse_lerp(float first, float second, float value) {
  const float d = second - first;
  if (std::fabs(d) < std::numeric_limits<float>::epsilon()) return 0.0f;
  const float t = (value - first) / d;
  // A NaN value has no fraction; the low end is the safe answer for feedback.
  if (std::isnan(t)) return 0.0f;
  return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace quorvexia::engine::range
