// Small helpers shared by the shape generators (internal to this folder).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/graph/scalar/scalar.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph::shape_math {

inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;

// min(1, max(0, v)): NaN gives 0.
inline float clamp01(float v) {
  const float lo = 0.0f < v ? v : 0.0f;
  return lo < 1.0f ? lo : 1.0f;
}

// v clamped into lo..hi; NaN gives lo.
inline float limit(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

// A finite value, or 0.
inline float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// A count from a float: truncated toward zero; negative and NaN give 0,
// values beyond the range the largest count.
inline std::uint64_t count_from(float v) { return saturating_cast<std::uint64_t>(v); }

// Value i of a per-point list, when present and long enough.
inline std::optional<float> per_point(const std::optional<RcVec>& list, std::size_t i) {
  if (list && i < list->size()) return (*list)[i];
  return std::nullopt;
}

// The strokes of a frame holding only stroke segments, moved out.
inline std::vector<Stroke> strokes_of(FrameGraph&& frame) {
  std::vector<Stroke> out;
  out.reserve(frame.size());
  for (FrameSegment& seg : frame) out.push_back(std::move(std::get<Stroke>(seg.value)));
  return out;
}

inline PathPoint white(float x, float y, float z = 0.0f) { return PathPoint{x, y, z, 255, 255, 255}; }

}  // namespace quorvexia::engine::graph::shape_math
