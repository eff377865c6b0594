#pragma once

#include <cstdint>

namespace quorvexia::engine {

// An 8-bit colour as frames carry it.
struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  bool operator==(const Rgb8&) const = default;
};

// Packed RGB, 0xBBGGRR: red in bits 0-7, green in bits 8-15, blue in bits
// 16-23, the top byte zero.
constexpr std::uint32_t pack_rgb(Rgb8 c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16);
}
// The channels of a packed value; the top byte is ignored.
constexpr Rgb8 unpack_rgb(std::uint32_t v) {
  return Rgb8{static_cast<std::uint8_t>(v & 0xFFu), static_cast<std::uint8_t>((v >> 8) & 0xFFu),
              static_cast<std::uint8_t>((v >> 16) & 0xFFu)};
}

}  // namespace quorvexia::engine
