// Branch-free, call-free forms of library functions for the per-point loops
// the compiler vectorises (`#pragma omp simd`, see engine/CMakeLists.txt):
// each gives the library function's result bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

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

}  // namespace quorvexia::engine::graph
