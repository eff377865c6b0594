#include "engine/input/point_budget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::input {

float points_per_unit(clip::ResolutionSetting level) {
  switch (level) {
    case clip::ResolutionSetting::Low:
      return 12.0f;
    case clip::ResolutionSetting::Medium:
      return 20.0f;
    case clip::ResolutionSetting::High:
      return 32.0f;
    case clip::ResolutionSetting::VeryHigh:
      return 80.0f;
  }
  return 32.0f;
}

std::size_t frame_point_budget(float length, clip::ResolutionSetting level) {
  const auto n = saturating_cast<std::size_t>(std::ceil(length * points_per_unit(level)));
  return std::clamp(n, kMinFramePoints, kMaxFramePoints);
}

}  // namespace quorvexia::engine::input
