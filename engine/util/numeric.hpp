#pragma once

// Numeric conversions shared by the engine: saturating float-to-integer
// casts, rounding of halves away from zero, the remainder by one and
// wrapping into [0, 1) (inline, for the per-point kernels) and 8-bit colour
// channels, rounded or truncated.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace quorvexia::engine {

// Converts a floating-point value to the integer type I the way a cast does
// (truncating toward zero) but without undefined behaviour: NaN gives 0,
// values below the range (and -inf) give the minimum, values above the range
// (and +inf) give the maximum.
template <std::integral I, std::floating_point F>
requires(!std::same_as<I, bool>) constexpr I saturating_cast(F v) noexcept {
  using limits = std::numeric_limits<I>;
  // 2^digits is one past the maximum and exactly representable in F; the
  // minimum (0 or -2^digits) is exactly representable as well.
  constexpr F upper = F(2) * static_cast<F>(limits::max() / 2 + 1);
  constexpr F lower = static_cast<F>(limits::min());
  if (v != v) {
    return I{0};
  }
  if (v >= upper) {
    return limits::max();
  }
  // Everything in (lower - 1, lower] truncates to the minimum anyway.
  if (v <= lower) {
    return limits::min();
  }
  return static_cast<I>(v);
}

// Rounds to the nearest integer, halves away from zero (2.5 -> 3,
// -2.5 -> -3). NaN and infinities are returned unchanged.
inline float round_half_away(float v) noexcept { return std::round(v); }
inline double round_half_away(double v) noexcept { return std::round(v); }

// round_half_away followed by saturating_cast: the nearest integer of type I,
// halves away from zero, held to I's range; NaN gives 0.
template <std::integral I, std::floating_point F>
requires(!std::same_as<I, bool>) I saturating_round(F v) noexcept {
  return saturating_cast<I>(round_half_away(v));
}

// `if_true` where `condition` holds, else `if_false`, chosen by bit mask
// rather than by a branch, so that loops over it stay branch-free and can
// be vectorised; both values are computed either way.
inline float select_bits(bool condition, float if_true, float if_false) noexcept {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(condition);
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(if_true) & mask) |
                              (std::bit_cast<std::uint32_t>(if_false) & ~mask));
}

// std::fmod(x, 1.0f) bit for bit (-0 for a negative integer, the same NaN
// for an infinity or a NaN), computed inline without a library call.
inline float fmod_unit(float x) noexcept {
  constexpr float kIntegral = 8388608.0f;  // 2^23: every float from here on is an integer
  const float a = std::fabs(x);
  // a + 2^23 - 2^23 is a rounded to the nearest integer, exactly, below 2^23.
  const float nearest = (a + kIntegral) - kIntegral;
  const float truncated = nearest - select_bits(nearest > a, 1.0f, 0.0f);
  const float whole = select_bits(a < kIntegral, truncated, a);
  // The fractional part of |x| is exact; the remainder takes the sign of x.
  const float remainder = std::copysign(a - whole, x);
  return select_bits(a <= std::numeric_limits<float>::max(), remainder, x - x);
}

// x mod 1 as a truncated remainder moved into [0, 1).
inline float wrap_unit(float x) noexcept {
  const float r = fmod_unit(x);
  const float up = select_bits(r < 0.0f, r + 1.0f, r);
  // A tiny negative remainder plus 1 rounds to 1 in 32 bits.
  return select_bits(up >= 1.0f, 0.0f, up);
}
inline double wrap_unit(double x) noexcept {
  double r = std::fmod(x, 1.0);
  if (r < 0.0) r += 1.0;
  if (r >= 1.0) r = 0.0;
  return r;
}

// An 8-bit colour channel from a value already on the 0..255 scale: rounded
// half away from zero and clamped to 0..255; NaN gives 0.
inline std::uint8_t color_channel_u8(float v) noexcept {
  // Everything below 0.5 rounds to 0 or below (NaN fails the comparison).
  if (!(v >= 0.5f)) {
    return 0;
  }
  if (v >= 254.5f) {
    return 255;
  }
  // For v in [0.5, 254.5) the sum v + 0.5f either is exact or rounds into
  // the next binade without passing the next integer, so truncating it
  // yields round-half-away-from-zero.
  return static_cast<std::uint8_t>(static_cast<int>(v + 0.5f));
}

// saturating_cast<std::uint16_t>(round_half_away(v)) bit for bit, inline and
// without the library's rounding call: a 16-bit level rounded half away from
// zero and held to 0..65535; NaN gives 0.
inline std::uint16_t rounded_u16(float v) noexcept {
  // Everything below 0.5 rounds to 0 or below (NaN fails the comparison).
  if (!(v >= 0.5f)) {
    return 0;
  }
  if (v >= 65534.5f) {
    return 65535;
  }
  // Below 2^16 the fraction v - trunc(v) is exact, so comparing it with a
  // half decides the rounding exactly.
  const auto whole = static_cast<std::uint32_t>(v);
  return static_cast<std::uint16_t>(whole + (v - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

// An 8-bit colour channel truncated toward zero into 0..255, as a clamp
// followed by a cast would give, except that NaN gives 0: a clamp passes NaN
// through and converting NaN to an integer is undefined.
inline std::uint8_t truncated_channel(float v) noexcept {
  if (!(v > 0.0f)) {
    return 0;
  }
  return static_cast<std::uint8_t>(v < 255.0f ? v : 255.0f);
}

}  // namespace quorvexia::engine
