// Branch-free, call-free forms of library functions for the per-point loops
// the compiler vectorises (`#pragma omp simd`, see engine/CMakeLists.txt):
// each gives the library function's result bit for bit.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {

// std::floor(x) bit for bit, also for -0, infinities and NaN. Without
// SSE4.1's rounding instruction std::floor is a library call, which keeps a
// loop from being vectorised; this needs only conversions and selects.
inline float floor_exact(float x) noexcept {
  constexpr float kIntegral = 8388608.0f;  // 2^23: every float from here on is an integer
  const bool fractional = std::fabs(x) < kIntegral;
  // Truncated through 32 bits, exact below 2^23 (anything else is swapped
  // for 0 first, so the conversion never overflows).
  const float truncated = static_cast<float>(static_cast<std::int32_t>(select_bits(fractional, x, 0.0f)));
  const float down = truncated - select_bits(truncated > x, 1.0f, 0.0f);
  // Only -0 itself gives +0 here where floor keeps -0; every other result
  // already has the sign of x.
  return select_bits(fractional, std::copysign(down, x), x);
}

// std::floor's result converted like saturating_cast<std::int32_t> (NaN
// gives 0, beyond the range its ends), chosen by masks.
inline std::int32_t saturated_int32(float integral) noexcept {
  constexpr float kLimit = 2147483648.0f;  // 2^31
  const std::int32_t in_range = -static_cast<std::int32_t>(std::fabs(integral) < kLimit);
  const std::int32_t truncated = static_cast<std::int32_t>(select_bits(in_range != 0, integral, 0.0f));
  const std::int32_t above = -static_cast<std::int32_t>(integral > 0.0f);
  const std::int32_t below = -static_cast<std::int32_t>(integral < 0.0f);
  const std::int32_t saturated =
      (std::numeric_limits<std::int32_t>::max() & above) | (std::numeric_limits<std::int32_t>::min() & below);
  return (truncated & in_range) | (saturated & ~in_range);
}

// One input of a vectorised loop: the same value at every point, or one
// value per point from an array at least as long as the loop.
struct RepeatedValue {
  float value;
  float operator[](std::size_t) const { return value; }
};
struct ValueArray {
  const float* values;
  float operator[](std::size_t i) const { return values[i]; }
};

}  // namespace quorvexia::engine::graph
