#include "engine/graph/ops/map_range.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::graph {

double map_range(MapRangeLimit limit, double v, double from_low, double from_high, double to_low,
                 double to_high) {
  const double d = from_high - from_low;
  double t = std::fabs(d) < 1e-10 ? 0.0 : (v - from_low) / d;
  switch (limit) {
    case MapRangeLimit::Off:
      break;
    case MapRangeLimit::Clamp:
      t = std::clamp(t, 0.0, 1.0);
      break;
    case MapRangeLimit::Loop:
      t = std::fmod(t, 1.0);
      if (t < 0.0) t += 1.0;
      break;
    case MapRangeLimit::Zigzag: {
      double w = std::fmod(t, 2.0);
      if (w < 0.0) w += 2.0;
      t = w <= 1.0 ? w : 2.0 - w;
      break;
    }
  }
  return to_low + (to_high - to_low) * t;
}

}  // namespace quorvexia::engine::graph
