#include "engine/graph/ops/chase.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
void ChaseRandomState::shuffle(std::span<std::uint32_t> list) {
  if (list.size() < 2) return;
  for (std::size_t i = list.size() - 1; i >= 1; --i) {
    const std::size_t j = rng.below(static_cast<std::uint32_t>(i + 1));
    std::swap(list[i], list[j]);
  }
}

float apply_chase_direction(ChaseDirection direction, std::uint32_t count, ChaseRandomState& state,
                            float phase) {
  switch (direction) {
    case ChaseDirection::Forward:
      return phase;
    case ChaseDirection::Reverse:
      return 1.0f - phase;
    case ChaseDirection::Bounce: {
      const float twice = 2.0f * phase;
      return twice <= 1.0f ? twice : 2.0f - twice;
    }
    case ChaseDirection::Random: {
      if (count == 0) return 0.0f;
      const std::uint32_t slot =
          std::min(saturating_cast<std::uint32_t>(std::floor(phase * static_cast<float>(count))), count - 1);
      if (state.order.size() != count) {
        state.order.resize(count);
        std::iota(state.order.begin(), state.order.end(), 0u);
        state.shuffle(state.order);
      } else if (state.last_slot && slot < *state.last_slot) {
        state.shuffle(state.order);
      }
      state.last_slot = slot;
      return static_cast<float>(state.order[slot]) / static_cast<float>(count);
    }
  }
  return phase;
}

float chase_laser_opacity(std::uint32_t index, std::uint32_t count, float p, float w, float f) {
  const float half = w * 0.5f;
  const float edge = f * half;
  const float c = static_cast<float>(count);
  float d = (static_cast<float>(index) + 0.5f) - p * c;
  if (d > c / 2.0f) d -= c;
  if (d <= -c / 2.0f) d += c;
  const float reach = half + edge;
  if (d <= -reach || d > reach) return 0.0f;
  if (edge > 0.0f) {
    const float a = std::fabs(d);
    if (a <= half) return 1.0f;
    return 1.0f - std::min(std::max((a - half) / edge, 0.0f), 1.0f);
  }
  return 1.0f;
}

float laser_chase_brightness(ChaseDirection direction, std::uint32_t laser_index, std::uint32_t laser_count,
                             ChaseRandomState& state, float phase, float width, float fade) {
  if (laser_count < 2) return 1.0f;
  const float p = apply_chase_direction(direction, laser_count, state, phase);
  return chase_laser_opacity(laser_index, laser_count, p, width, fade);
}

}  // namespace quorvexia::engine::graph
