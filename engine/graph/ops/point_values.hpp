// A read-only view of the values of one scalar input at the points of an
// evaluation: either one value that holds for every point or one value per
// point. The node operations take their inputs in this form so that they do
// not depend on how the evaluator stores scalars.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace quorvexia::engine::graph {

struct PointValues {
  std::span<const float> values;  // 1 value: uniform; more: one per point

  PointValues() = default;
  PointValues(std::span<const float> v) : values(v) {}  // NOLINT: implicit by design

  bool is_uniform() const { return values.size() <= 1; }

  // The value at point i; the last value stands for points past the end and
  // an empty view reads 0.
  float at(std::size_t i) const {
    if (values.empty()) return 0.0f;
    return i < values.size() ? values[i] : values.back();
  }
  float first() const { return values.empty() ? 0.0f : values.front(); }
};

// Position of point i of n along a frame: the override when one is given,
// else i / max(n - 1, 1).
inline float point_position_at(std::size_t i, std::size_t n, std::optional<float> override_position) {
  if (override_position) return *override_position;
  const std::size_t denom = n > 1 ? n - 1 : 1;
  return static_cast<float>(i) / static_cast<float>(denom);
}

}  // namespace quorvexia::engine::graph
