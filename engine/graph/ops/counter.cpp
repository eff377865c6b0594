#include "engine/graph/ops/counter.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::engine::graph {

CounterBounds CounterBounds::from(float min, float max) {
  const bool min_ok = std::isfinite(min);
  const bool max_ok = std::isfinite(max);
  if (min_ok && max_ok) return CounterBounds{std::min(min, max), std::max(min, max)};
  if (min_ok) return CounterBounds{min, min};
  if (max_ok) return CounterBounds{max, max};
  return CounterBounds{};
}

CounterState CounterState::fresh(const CounterInputs& in) {
  return CounterState{std::floor(in.beat_position), CounterBounds::from(in.min, in.max).start(in.step), false,
                      in.trigger >= 0.5f};
}

float CounterState::advance(const CounterInputs& in, CountOn count_on, MapRangeLimit limit) {
  const double beat = std::floor(in.beat_position);
  const bool new_beat = beat != last_beat;
  last_beat = beat;

  const bool high = in.trigger >= 0.5f;
  const bool step_event = count_on == CountOn::Beat ? new_beat : (high && !trigger_high);
  trigger_high = high;

  const CounterBounds b = CounterBounds::from(in.min, in.max);
  if (in.reset >= 0.5f) {
    current = b.start(in.step);
    reversed = false;
  } else if (step_event && std::isfinite(in.step)) {
    const float v = current;
    const float step = in.step;
    switch (limit) {
      case MapRangeLimit::Off:
        current = v + step;
        break;
      case MapRangeLimit::Clamp:
        current = std::clamp(v + step, b.lo, b.hi);
        break;
      case MapRangeLimit::Loop: {
        const float n = v + step;
        current = n > b.hi ? b.lo : (n < b.lo ? b.hi : n);
        break;
      }
      case MapRangeLimit::Zigzag: {
        float n = reversed ? v - step : v + step;
        if (n > b.hi) {
          n = std::max(b.lo, 2.0f * b.hi - n);
          reversed = !reversed;
        } else if (n < b.lo) {
          n = std::min(b.hi, 2.0f * b.lo - n);
          reversed = !reversed;
        }
        current = n;
        break;
      }
    }
  }
  if (limit == MapRangeLimit::Off) return current;
  return std::clamp(current, b.lo, b.hi);
}

}  // namespace quorvexia::engine::graph
